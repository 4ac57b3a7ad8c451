/*
 * Holds the COM layer of the OS model: one process-wide task allocator, per-thread COM and OLE
 * counters, a class table from CLSID to factory, and conversion between UTF-8 and wide text. Each
 * allocator block carries a header with its size and a mark. CoCreateInstance needs the calling
 * thread to have called CoInitialize or CoInitializeEx first; it then finds the factory in the
 * table. OleInitialize builds on CoInitializeEx, so each OleUninitialize also undoes one COM
 * count.
 */
#include "platform/win32/com.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/rtl/utf8.h"

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IMalloc = {0x00000002, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace {

// Each block starts with a header that records its size and a mark, so that GetSize and
// DidAlloc can answer and a foreign pointer is never taken for one of ours.
struct alignas(std::max_align_t) TBlockHeader {
    size_t Size;
    uint64_t Mark;
};
constexpr uint64_t BlockMark = 0x7A796E4D616C6C63ull;  // "zynMallc"
// Counts Alloc minus Free across all threads; ZynTaskMemBlocks reads it.
std::atomic<size_t> LiveBlocks{0};

TBlockHeader* HeaderOf(void* pv) { return static_cast<TBlockHeader*>(pv) - 1; }

class TTaskAllocator final : public IMalloc {
public:
    // Answers without AddRef, which makes no difference since the counts are constants.
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IMalloc) {
            *ppv = static_cast<IMalloc*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The allocator lives as long as the process: counting would gain nothing.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }

    // A request of 0 still allocates a header and returns a non-null block unless malloc fails.
    void* Alloc(size_t cb) override {
        auto* H = static_cast<TBlockHeader*>(std::malloc(sizeof(TBlockHeader) + cb));
        if (!H) return nullptr;
        H->Size = cb;
        H->Mark = BlockMark;
        ++LiveBlocks;
        return H + 1;
    }
    // Always moves to a new block and copies the smaller of the two sizes: growing a 16-byte block
    // to 32 copies 16 bytes, shrinking it to 8 copies 8.
    void* Realloc(void* pv, size_t cb) override {
        if (!pv) return Alloc(cb);
        if (cb == 0) {
            Free(pv);
            return nullptr;
        }
        void* N = Alloc(cb);
        if (!N) return nullptr;  // the old block stays valid
        std::memcpy(N, pv, std::min(cb, HeaderOf(pv)->Size));
        Free(pv);
        return N;
    }
    void Free(void* pv) override {
        if (!pv) return;
        TBlockHeader* H = HeaderOf(pv);
        // The mark is cleared before the memory goes back to malloc, so the header no longer holds
        // BlockMark.
        H->Mark = 0;
        --LiveBlocks;
        std::free(H);
    }
    size_t GetSize(void* pv) override { return pv ? HeaderOf(pv)->Size : size_t(-1); }
    int DidAlloc(void* pv) override { return pv ? (HeaderOf(pv)->Mark == BlockMark ? 1 : 0) : -1; }
    void HeapMinimize() override {}
};

TTaskAllocator& TaskAllocator() {
    static TTaskAllocator Allocator;
    return Allocator;
}

// Initialisation of the calling thread.
struct TThreadInit {
    ULONG Com = 0;
    ULONG Ole = 0;
    DWORD Model = 0;
};
thread_local TThreadInit ThreadInit;

// Orders GUIDs by their raw 16 bytes, which have no padding (4 + 2 + 2 + 8), so two keys are
// equivalent exactly when IsEqualGUID holds.
struct TGuidLess {
    bool operator()(const GUID& A, const GUID& B) const { return std::memcmp(&A, &B, sizeof(GUID)) < 0; }
};
std::mutex ClassLock;
std::map<CLSID, TZynClassFactory, TGuidLess>& ClassTable() {
    static std::map<CLSID, TZynClassFactory, TGuidLess> Table;
    return Table;
}

// A wide character as UTF-8; the escapes of bytes that were no valid UTF-8 (U+DC80..U+DCFF)
// go back as the bytes they were, so such file names survive the round trip.
void AppendWideChar(String& Out, uint32_t C) {
    // For example U+DCE9 becomes the single byte 0xE9 again; every other value is encoded as
    // UTF-8.
    if (C >= 0xDC80 && C <= 0xDCFF)
        Out += static_cast<char>(C - 0xDC00);
    else
        AppendUtf8(Out, C);
}

// The code point of a valid UTF-8 sequence at S[I] and its length, or length 0.
uint32_t DecodeUtf8(const String& S, size_t I, size_t& Len) {
    const auto B = [&](size_t K) { return static_cast<uint8_t>(S[I + K]); };
    const uint8_t C = B(0);
    Len = 0;
    if (C < 0x80) { Len = 1; return C; }
    size_t N = C >= 0xF0 && C <= 0xF4 ? 4 : C >= 0xE0 ? 3 : C >= 0xC2 && C < 0xE0 ? 2 : 0;
    if (N == 0 || I + N > S.size()) return 0;
    // 0x7F >> N keeps the lead's payload bits: 0x1F for 2 bytes, 0x0F for 3, 0x07 for 4. For
    // example C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    uint32_t V = C & (0x7F >> N);
    for (size_t K = 1; K < N; ++K) {
        if ((B(K) & 0xC0) != 0x80) return 0;
        V = (V << 6) | (B(K) & 0x3F);
    }
    // Overlong forms, surrogates and values past the last code point are no valid UTF-8.
    static constexpr uint32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
    // For example C0 80 would decode to 0, below Least[2], and is rejected. Surrogates are refused
    // here, so a real U+DC80..U+DCFF never comes out of decoding and the escapes stay unambiguous.
    if (V < Least[N] || (V >= 0xD800 && V <= 0xDFFF) || V > 0x10FFFF) return 0;
    Len = N;
    return V;
}

}  // namespace

HRESULT CoGetMalloc(DWORD, IMalloc** ppMalloc) {
    if (!ppMalloc) return E_INVALIDARG;
    *ppMalloc = &TaskAllocator();
    (*ppMalloc)->AddRef();
    return S_OK;
}
void* CoTaskMemAlloc(size_t cb) { return TaskAllocator().Alloc(cb); }
void CoTaskMemFree(void* pv) { TaskAllocator().Free(pv); }
size_t ZynTaskMemBlocks() { return LiveBlocks.load(); }

// The model is compared only while the count is above 0, so a thread that has fully uninitialised
// may choose the other model. The counters are thread_local, so each thread counts its own calls.
HRESULT CoInitializeEx(void*, DWORD dwCoInit) {
    TThreadInit& T = ThreadInit;
    if (T.Com > 0 && T.Model != dwCoInit) return RPC_E_CHANGED_MODE;
    T.Model = dwCoInit;
    return T.Com++ == 0 ? S_OK : S_FALSE;
}
HRESULT CoInitialize(void* pvReserved) { return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED); }
void CoUninitialize() {
    // Calls past zero are ignored and do not wrap the unsigned count.
    if (ThreadInit.Com > 0) --ThreadInit.Com;
}
HRESULT OleInitialize(void* pvReserved) {
    const HRESULT Hr = CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED);
    if (FAILED(Hr)) return Hr;
    // OLE's count rises only after COM succeeded, so a failed call leaves both counts as they
    // were.
    ++ThreadInit.Ole;
    return Hr;
}
void OleUninitialize() {
    if (ThreadInit.Ole == 0) return;  // unbalanced: leave COM's count alone too
    --ThreadInit.Ole;
    CoUninitialize();
}
ULONG ZynComInitCount() { return ThreadInit.Com; }
ULONG ZynOleInitCount() { return ThreadInit.Ole; }

void ZynRegisterComClass(REFCLSID rclsid, TZynClassFactory Factory) {
    std::lock_guard<std::mutex> Lock(ClassLock);
    ClassTable()[rclsid] = std::move(Factory);
}
void ZynUnregisterComClass(REFCLSID rclsid) {
    std::lock_guard<std::mutex> Lock(ClassLock);
    ClassTable().erase(rclsid);
}

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid,
                         void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (ThreadInit.Com == 0) return CO_E_NOTINITIALIZED;
    if (pUnkOuter) return CLASS_E_NOAGGREGATION;
    if (!(dwClsContext & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
    TZynClassFactory Factory;
    {
        std::lock_guard<std::mutex> Lock(ClassLock);
        auto It = ClassTable().find(rclsid);
        if (It == ClassTable().end()) return REGDB_E_CLASSNOTREG;
        // The factory is copied out and called after the mutex is released, so a factory may
        // itself create, register or unregister classes without locking the non-recursive mutex
        // twice.
        Factory = It->second;
    }
    return Factory(riid, ppv);
}

std::wstring ZynWideFromAnsi(const String& S) {
    std::wstring W;
    W.reserve(S.size());
    for (size_t I = 0; I < S.size();) {
        size_t Len;
        const uint32_t C = DecodeUtf8(S, I, Len);
        if (Len == 0) {
            // An invalid byte becomes 0xDC00 plus the byte: "A\xFF" gives L'A' followed by U+DCFF,
            // which AppendWideChar turns back into 0xFF.
            W += static_cast<WCHAR>(0xDC00 + static_cast<uint8_t>(S[I]));
            ++I;
        } else {
            W += static_cast<WCHAR>(C);
            I += Len;
        }
    }
    return W;
}

String ZynAnsiFromWide(const WCHAR* S) {
    String Out;
    if (!S) return Out;
    for (; *S; ++S) AppendWideChar(Out, static_cast<uint32_t>(*S));
    return Out;
}
