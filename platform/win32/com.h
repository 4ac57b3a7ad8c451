// The component object model of the OS model: result codes, interface and class identifiers,
// reference-counted interfaces, per-thread initialisation, in-process class creation and the
// task allocator.
//
// Objects are created in process only: a class is registered in the process's class table with
// a factory, and CoCreateInstance finds it there. Initialisation is counted per thread, as
// callers pair every CoInitialize with one CoUninitialize.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/rtl/types.h"
#include "platform/win32/windef.h"

using HRESULT = int32_t;
using DWORD = uint32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
inline constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
inline constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
inline constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106u);

inline constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline constexpr bool FAILED(HRESULT hr) { return hr < 0; }
// The failure code that carries a system error number (ERROR_FILE_NOT_FOUND, ...).
inline constexpr HRESULT HRESULT_FROM_WIN32(Integer Error) {
    return Error <= 0 ? static_cast<HRESULT>(Error)
                      : static_cast<HRESULT>((static_cast<uint32_t>(Error) & 0xFFFFu) | 0x80070000u);
}
// A success code whose low word carries a value (the order answer of a comparison).
inline constexpr HRESULT MAKE_HRESULT_SUCCESS(uint16_t Code) { return static_cast<HRESULT>(Code); }

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline bool IsEqualGUID(const GUID& A, const GUID& B) {
    if (A.Data1 != B.Data1 || A.Data2 != B.Data2 || A.Data3 != B.Data3) return false;
    for (int I = 0; I < 8; ++I)
        if (A.Data4[I] != B.Data4[I]) return false;
    return true;
}
inline bool IsEqualIID(REFIID A, REFIID B) { return IsEqualGUID(A, B); }
inline bool IsEqualCLSID(REFCLSID A, REFCLSID B) { return IsEqualGUID(A, B); }
inline bool operator==(const GUID& A, const GUID& B) { return IsEqualGUID(A, B); }

// Every interface: identity through QueryInterface, lifetime through the reference count.
struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;  // objects go through Release, never delete
};
extern const IID IID_IUnknown;

// The lifetime of an object that implements Interface: made with one reference, deleted when
// the last one goes (from any thread). Answer serves QueryInterface: IID_IUnknown and each of
// the identifiers given (Interface and the interfaces it derives from) answer the object.
template <class Interface>
class TZynRefCounted : public Interface {
public:
    ULONG AddRef() override { return ++FRefs; }
    ULONG Release() override {
        const ULONG N = --FRefs;
        if (N == 0) delete this;
        return N;
    }

protected:
    virtual ~TZynRefCounted() = default;
    HRESULT Answer(REFIID riid, std::initializer_list<const IID*> Own, void** ppv) {
        if (!ppv) return E_POINTER;
        bool Known = riid == IID_IUnknown;
        for (const IID* I : Own) Known = Known || riid == *I;
        if (!Known) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        *ppv = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
    }

private:
    std::atomic<ULONG> FRefs{1};
};

// The task allocator: memory handed between a caller and a callee that frees it.
struct IMalloc : IUnknown {
    virtual void* Alloc(size_t cb) = 0;
    virtual void* Realloc(void* pv, size_t cb) = 0;
    virtual void Free(void* pv) = 0;
    // The size of a block (size_t(-1) for null), and whether this allocator made it
    // (1 yes, 0 no, -1 cannot tell).
    virtual size_t GetSize(void* pv) = 0;
    virtual int DidAlloc(void* pv) = 0;
    virtual void HeapMinimize() = 0;
};
extern const IID IID_IMalloc;

// The process's one task allocator (with a reference for the caller).
HRESULT CoGetMalloc(DWORD dwMemContext, IMalloc** ppMalloc);
void* CoTaskMemAlloc(size_t cb);
void CoTaskMemFree(void* pv);
// Control surface: blocks of the task allocator that are still allocated (for leak checks).
size_t ZynTaskMemBlocks();

inline constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
inline constexpr DWORD COINIT_MULTITHREADED = 0x0;
// S_OK for the thread's first initialisation, S_FALSE for each further one (each still needs
// its CoUninitialize); RPC_E_CHANGED_MODE when the thread already chose the other model.
HRESULT CoInitialize(void* pvReserved);
HRESULT CoInitializeEx(void* pvReserved, DWORD dwCoInit);
void CoUninitialize();
// OLE on top: the same counting, plus OLE's own count.
HRESULT OleInitialize(void* pvReserved);
void OleUninitialize();
// Control surface: how often the calling thread is initialised now (COM and OLE).
ULONG ZynComInitCount();
ULONG ZynOleInitCount();

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr DWORD CLSCTX_ALL = 0x17;

// A factory of one class: makes a new object and answers riid from it (the object keeps no
// reference for the factory).
using TZynClassFactory = std::function<HRESULT(REFIID riid, void** ppv)>;
// Control surface: adds a class to the process's class table (replacing one with the same
// identifier) or removes it.
void ZynRegisterComClass(REFCLSID rclsid, TZynClassFactory Factory);
void ZynUnregisterComClass(REFCLSID rclsid);
// CO_E_NOTINITIALIZED on a thread without CoInitialize, CLASS_E_NOAGGREGATION for an outer
// object, REGDB_E_CLASSNOTREG for a class not in the table (or a context without in-process
// servers), else what the factory answers.
HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid,
                         void** ppv);

// A format of data exchanged between programs (the clipboard, drag and drop).
using CLIPFORMAT = uint16_t;
struct DVTARGETDEVICE;  // target devices are not used: always null
inline constexpr DWORD DVASPECT_CONTENT = 1;
inline constexpr DWORD TYMED_HGLOBAL = 1;
struct FORMATETC {
    CLIPFORMAT cfFormat;
    DVTARGETDEVICE* ptd;
    DWORD dwAspect;
    LONG lindex;
    DWORD tymed;
};

// Interface pointer that holds one reference.
template <class T>
class TComPtr {
public:
    TComPtr() = default;
    TComPtr(T* P) : FPtr(P) { if (FPtr) FPtr->AddRef(); }
    TComPtr(const TComPtr& O) : TComPtr(O.FPtr) {}
    TComPtr(TComPtr&& O) noexcept : FPtr(O.FPtr) { O.FPtr = nullptr; }
    ~TComPtr() { Reset(); }
    TComPtr& operator=(TComPtr O) noexcept { std::swap(FPtr, O.FPtr); return *this; }
    // Takes over a reference the caller already owns.
    static TComPtr Attach(T* P) { TComPtr R; R.FPtr = P; return R; }
    void Reset() { if (FPtr) { T* P = FPtr; FPtr = nullptr; P->Release(); } }
    T* Get() const { return FPtr; }
    T* operator->() const { return FPtr; }
    explicit operator bool() const { return FPtr != nullptr; }
    // For out-parameters: releases what it holds and gives the address to fill.
    T** Put() { Reset(); return &FPtr; }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }

private:
    T* FPtr = nullptr;
};

// Wide strings of the interfaces: UTF-32 on this platform. Text converts losslessly: a byte that
// is no part of valid UTF-8 becomes U+DC80 + byte and converts back to the same byte, so file
// names that are not UTF-8 survive a trip through a wide string.
using WCHAR = wchar_t;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
std::wstring ZynWideFromAnsi(const String& S);
String ZynAnsiFromWide(const WCHAR* S);
