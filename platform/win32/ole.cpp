/*
 * Implements the format enumerator, the TZynDataObject base, a data object over fixed bytes, and
 * the OLE clipboard on top of the session's clipboard. GetData checks a request with QueryGetData,
 * then serves bytes stored by SetData ahead of the subclass's Render. OleSetClipboard pulls every
 * content format on a global block out of the object (RenderAll, then ZynDataObjectBytes, then
 * GetData) and copies it onto the clipboard. It then keeps a reference to the object and the
 * clipboard's sequence number under one mutex, and OleIsCurrentClipboard compares both.
 * OleGetClipboard copies what the clipboard holds now into a TFixedDataObject.
 */
#include "platform/win32/ole.h"

#include <cstring>
#include <mutex>

// These are the identifiers that QueryInterface matches through Answer.
const IID IID_IEnumFORMATETC = {0x00000103, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IDataObject = {0x0000010E, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// A null medium is ignored. When pUnkForRelease is set, only it is released and the storage is not
// freed directly. The reset afterwards makes a second call on the same medium do nothing.
void ReleaseStgMedium(STGMEDIUM* pmedium) {
    if (!pmedium) return;
    if (pmedium->pUnkForRelease) {
        pmedium->pUnkForRelease->Release();
    } else if (pmedium->tymed == TYMED_HGLOBAL && pmedium->hGlobal) {
        GlobalFree(pmedium->hGlobal);
    } else if (pmedium->tymed == TYMED_FILE && pmedium->lpszFileName) {
        CoTaskMemFree(pmedium->lpszFileName);
    } else if ((pmedium->tymed == TYMED_ISTREAM || pmedium->tymed == TYMED_ISTORAGE) &&
               pmedium->pstm) {
        pmedium->pstm->Release();
    }
    pmedium->tymed = TYMED_NULL;
    pmedium->hGlobal = nullptr;
    pmedium->pUnkForRelease = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The format enumerator

HRESULT TZynEnumFormatEtc::QueryInterface(REFIID riid, void** ppv) {
    return Answer(riid, {&IID_IEnumFORMATETC}, ppv);
}

// A null array is allowed only when celt is 0. Example: 3 formats, cursor at 2, celt 2: one format
// is copied, Fetched is 1, the result is S_FALSE and the cursor ends at 3.
HRESULT TZynEnumFormatEtc::Next(ULONG celt, FORMATETC* rgelt, ULONG* pceltFetched) {
    if (!rgelt && celt) return E_POINTER;
    ULONG Fetched = 0;
    while (Fetched < celt && FCursor < FFormats.size()) rgelt[Fetched++] = FFormats[FCursor++];
    if (pceltFetched) *pceltFetched = Fetched;
    return Fetched == celt ? S_OK : S_FALSE;
}

HRESULT TZynEnumFormatEtc::Skip(ULONG celt) {
    // Skipping past the end leaves the cursor at the end and returns S_FALSE. Example: 5 formats,
    // cursor 3, Skip(4) moves the cursor to 5.
    const size_t Left = FFormats.size() - FCursor;
    if (celt > Left) {
        FCursor = FFormats.size();
        return S_FALSE;
    }
    FCursor += celt;
    return S_OK;
}

HRESULT TZynEnumFormatEtc::Reset() {
    FCursor = 0;
    return S_OK;
}

HRESULT TZynEnumFormatEtc::Clone(IEnumFORMATETC** ppenum) {
    // The clone starts at this cursor but holds its own copy of the list, so the two move on
    // independently. MakeClone is virtual so subclasses clone their own class.
    if (!ppenum) return E_POINTER;
    *ppenum = MakeClone();
    return *ppenum ? S_OK : E_OUTOFMEMORY;
}

TZynEnumFormatEtc* TZynEnumFormatEtc::MakeClone() const {
    return new TZynEnumFormatEtc(FFormats, FCursor);
}

// ---------------------------------------------------------------------------------------------
// The data object

TZynDataObject::~TZynDataObject() = default;

HRESULT TZynDataObject::QueryInterface(REFIID riid, void** ppv) {
    return Answer(riid, {&IID_IDataObject}, ppv);
}

// Example: a format listed only on TYMED_HGLOBAL, asked for on TYMED_ISTREAM, gives DV_E_TYMED.
// Asked for on HGLOBAL|ISTREAM it gives S_OK, because any overlap of media bits is enough.
HRESULT TZynDataObject::QueryGetData(FORMATETC* pformatetc) {
    if (!pformatetc) return E_INVALIDARG;
    if (pformatetc->dwAspect != DVASPECT_CONTENT) return DV_E_FORMATETC;
    bool Known = false;
    for (const FORMATETC& F : FFormats) {
        if (F.cfFormat != pformatetc->cfFormat) continue;
        if (F.tymed & pformatetc->tymed) return S_OK;
        Known = true;
    }
    return Known ? DV_E_TYMED : DV_E_FORMATETC;
}

HRESULT TZynDataObject::GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) {
    if (!pmedium) return E_INVALIDARG;
    // The check comes first, so only listed formats reach FStored or Render.
    const HRESULT Hr = QueryGetData(pformatetcIn);
    if (Hr != S_OK) return Hr;
    HGLOBAL Block;
    auto Stored = FStored.find(pformatetcIn->cfFormat);
    // Bytes stored through SetData take precedence over Render. Each call hands out a new block
    // owned by the caller, and the null pUnkForRelease lets ReleaseStgMedium free it.
    if (Stored != FStored.end())
        Block = ZynGlobalFromBytes(Stored->second.data(), Stored->second.size(),
                                   GMEM_MOVEABLE | GMEM_DDESHARE);
    else
        Block = Render(*pformatetcIn);
    if (!Block) return E_OUTOFMEMORY;
    pmedium->tymed = TYMED_HGLOBAL;
    pmedium->hGlobal = Block;
    pmedium->pUnkForRelease = nullptr;
    return S_OK;
}

// The base class renders nothing, so a listed format with no stored bytes makes GetData fail with
// E_OUTOFMEMORY.
HGLOBAL TZynDataObject::Render(const FORMATETC&) {
    return nullptr;
}

HRESULT TZynDataObject::GetDataHere(FORMATETC*, STGMEDIUM*) {
    return E_NOTIMPL;
}

HRESULT TZynDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* pformatetcOut) {
    // Only the output's target device is cleared.
    if (pformatetcOut) pformatetcOut->ptd = nullptr;
    return E_NOTIMPL;
}

// This needs AcceptSetData at construction and a global block on both the medium and the request.
// All GlobalSize bytes are copied, replacing earlier bytes of the same format. On any early error
// return the caller keeps the medium. It is released only on success and only when fRelease is
// set.
HRESULT TZynDataObject::SetData(FORMATETC* pformatetc, STGMEDIUM* pmedium, BOOL fRelease) {
    if (!FAcceptSetData) return E_NOTIMPL;
    if (!pformatetc || !pmedium) return E_INVALIDARG;
    if (pformatetc->dwAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (pmedium->tymed != TYMED_HGLOBAL || !(pformatetc->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
    const size_t Size = GlobalSize(pmedium->hGlobal);
    const auto* Bytes = static_cast<const char*>(GlobalLock(pmedium->hGlobal));
    if (!Bytes) return DV_E_STGMEDIUM;
    FStored[pformatetc->cfFormat].assign(Bytes, Bytes + Size);
    GlobalUnlock(pmedium->hGlobal);
    bool Listed = false;
    // The scan keeps a format set twice from entering the list twice.
    for (const FORMATETC& F : FFormats) Listed = Listed || F.cfFormat == pformatetc->cfFormat;
    if (!Listed) AddFormat(ZynHGlobalFormat(pformatetc->cfFormat));
    if (fRelease) ReleaseStgMedium(pmedium);
    return S_OK;
}

HRESULT TZynDataObject::EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc) {
    if (!ppenumFormatEtc) return E_INVALIDARG;
    *ppenumFormatEtc = nullptr;
    if (dwDirection != DATADIR_GET) return E_NOTIMPL;
    *ppenumFormatEtc = MakeEnumerator();
    return *ppenumFormatEtc ? S_OK : E_OUTOFMEMORY;
}

IEnumFORMATETC* TZynDataObject::MakeEnumerator() {
    // The enumerator copies the list, so formats added later do not appear in enumerators already
    // handed out.
    return new TZynEnumFormatEtc(FFormats);
}

HRESULT TZynDataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) {
    return OLE_E_ADVISENOTSUPPORTED;
}
HRESULT TZynDataObject::DUnadvise(DWORD) {
    return OLE_E_ADVISENOTSUPPORTED;
}
HRESULT TZynDataObject::EnumDAdvise(IEnumSTATDATA**) {
    return OLE_E_ADVISENOTSUPPORTED;
}

namespace {

// It keeps bytes per format and hands out a fresh copy of them on every GetData. It is built with
// the default AcceptSetData of false, so SetData gives E_NOTIMPL.
class TFixedDataObject final : public TZynDataObject {
public:
    explicit TFixedDataObject(const std::vector<std::pair<CLIPFORMAT, std::vector<char>>>& Formats) {
        for (const auto& [Format, Bytes] : Formats) {
            FBytes[Format] = Bytes;
            AddFormat(ZynHGlobalFormat(Format));
        }
    }

protected:
    HGLOBAL Render(const FORMATETC& Format) override {
        // GetData reaches Render only after QueryGetData found the format in the list, and the
        // constructor stores bytes for every listed format, so this lookup finds an entry.
        const auto& Bytes = FBytes[Format.cfFormat];
        return ZynGlobalFromBytes(Bytes.data(), Bytes.size(), GMEM_MOVEABLE | GMEM_DDESHARE);
    }

private:
    std::map<CLIPFORMAT, std::vector<char>> FBytes;
};

// The object last put on the clipboard by this process and the clipboard's sequence number
// right after, which tells whether somebody has replaced it since.
struct TOleClipboard {
    std::mutex Lock;
    IDataObject* Current = nullptr;
    DWORD Sequence = 0;
};
TOleClipboard& OleBoard() {
    // Allocated once and never deleted, so the object stays valid even while other statics are
    // being destroyed.
    static auto* B = new TOleClipboard;
    return *B;
}

// The pointer is taken out under the lock but released after it. If the object's release calls
// back into the clipboard, it does not wait on the non-recursive mutex this thread holds.
void ForgetCurrent() {
    IDataObject* Old;
    {
        std::lock_guard<std::mutex> G(OleBoard().Lock);
        Old = OleBoard().Current;
        OleBoard().Current = nullptr;
    }
    if (Old) Old->Release();
}

// The formats of the object on global blocks, in its order, rendered now.
bool RenderAll(IDataObject* Data, std::vector<std::pair<CLIPFORMAT, std::vector<char>>>& Out) {
    IEnumFORMATETC* Enum = nullptr;
    if (FAILED(Data->EnumFormatEtc(DATADIR_GET, &Enum)) || !Enum) return false;
    FORMATETC F;
    ULONG Got = 0;
    while (Enum->Next(1, &F, &Got) == S_OK && Got == 1) {
        if (!(F.tymed & TYMED_HGLOBAL) || F.dwAspect != DVASPECT_CONTENT) continue;
        std::vector<char> Bytes;
        if (ZynDataObjectBytes(Data, F.cfFormat, Bytes)) Out.emplace_back(F.cfFormat, std::move(Bytes));
    }
    Enum->Release();
    return true;
}

}  // namespace

IDataObject* ZynCreateDataObject(const std::vector<std::pair<CLIPFORMAT, std::vector<char>>>& Formats) {
    return new TFixedDataObject(Formats);
}

// The medium is released after every successful GetData, even when it is not a global block. The
// result is true only when the block could be locked and copied.
bool ZynDataObjectBytes(IDataObject* Data, CLIPFORMAT Format, std::vector<char>& Bytes) {
    if (!Data) return false;
    FORMATETC F = ZynHGlobalFormat(Format);
    STGMEDIUM M;
    if (Data->GetData(&F, &M) != S_OK) return false;
    bool Done = false;
    if (M.tymed == TYMED_HGLOBAL) {
        const size_t Size = GlobalSize(M.hGlobal);
        if (const auto* P = static_cast<const char*>(GlobalLock(M.hGlobal))) {
            Bytes.assign(P, P + Size);
            GlobalUnlock(M.hGlobal);
            Done = true;
        }
    }
    ReleaseStgMedium(&M);
    return Done;
}

HRESULT OleSetClipboard(IDataObject* pDataObj) {
    // The object is rendered before the clipboard is opened, so its GetData does not run while the
    // clipboard is held. A null object leaves Formats empty, which only empties the clipboard.
    std::vector<std::pair<CLIPFORMAT, std::vector<char>>> Formats;
    if (pDataObj && !RenderAll(pDataObj, Formats)) return CLIPBRD_E_CANT_SET;
    if (!OpenClipboard(nullptr)) return CLIPBRD_E_CANT_OPEN;
    if (!EmptyClipboard()) {
        CloseClipboard();
        return CLIPBRD_E_CANT_EMPTY;
    }
    bool Done = true;
    for (const auto& [Format, Bytes] : Formats)
        Done = SetClipboardData(Format, Bytes.data(), Bytes.size()) != nullptr && Done;
    // The number is read while the clipboard is still open, after the last write. Any later change
    // makes it differ, and OleIsCurrentClipboard then answers S_FALSE.
    const DWORD Sequence = GetClipboardSequenceNumber();
    CloseClipboard();
    // The previous object is dropped even when a write failed, because the clipboard has already
    // been emptied.
    ForgetCurrent();
    if (!Done) return CLIPBRD_E_CANT_SET;
    if (pDataObj) {
        // The reference is held while the object is current. ForgetCurrent releases it on the next
        // set or on flush.
        pDataObj->AddRef();
        std::lock_guard<std::mutex> G(OleBoard().Lock);
        OleBoard().Current = pDataObj;
        OleBoard().Sequence = Sequence;
    }
    return S_OK;
}

HRESULT OleGetClipboard(IDataObject** ppDataObj) {
    if (!ppDataObj) return E_INVALIDARG;
    std::vector<std::pair<CLIPFORMAT, std::vector<char>>> Formats;
    if (!OpenClipboard(nullptr)) {
        *ppDataObj = nullptr;
        return CLIPBRD_E_CANT_OPEN;
    }
    // The result is a snapshot whose bytes are copied now, so later clipboard changes do not reach
    // it. Formats above 0xFFFF do not fit in a CLIPFORMAT and are skipped, as are formats whose
    // bytes cannot be read. An empty clipboard still yields an object, one with no formats.
    for (UINT F = EnumClipboardFormats(0); F; F = EnumClipboardFormats(F)) {
        std::vector<char> Bytes;
        if (F <= 0xFFFF && ZynGetClipboardBytes(F, Bytes))
            Formats.emplace_back(static_cast<CLIPFORMAT>(F), std::move(Bytes));
    }
    CloseClipboard();
    *ppDataObj = ZynCreateDataObject(Formats);
    return S_OK;
}

HRESULT OleFlushClipboard() {
    // Only the reference is dropped: the data went onto the clipboard when the object was set.
    ForgetCurrent();
    return S_OK;
}

HRESULT OleIsCurrentClipboard(IDataObject* pDataObj) {
    std::lock_guard<std::mutex> G(OleBoard().Lock);
    // Both the same pointer and an unchanged sequence number are needed. A null object gives
    // S_FALSE.
    if (!pDataObj || pDataObj != OleBoard().Current) return S_FALSE;
    return GetClipboardSequenceNumber() == OleBoard().Sequence ? S_OK : S_FALSE;
}
