// Uniform data transfer: data objects that offer their contents in formats (FORMATETC) on
// storage media (STGMEDIUM), the enumerator of their formats, and the OLE clipboard that puts
// a data object's formats on the session's clipboard.
//
// TZynDataObject is the data object the OS model hands out: a list of formats, each rendered
// on demand into a new global block by Render, plus (when allowed) formats a caller stores
// with SetData. Shell folders and the clipboard build theirs on it.
#pragma once

#include <atomic>
#include <map>
#include <vector>

#include "platform/win32/clipboard.h"
#include "platform/win32/com.h"
#include "platform/win32/globalmem.h"

inline constexpr DWORD DVASPECT_THUMBNAIL = 2;
inline constexpr DWORD DVASPECT_ICON = 4;
inline constexpr DWORD DVASPECT_DOCPRINT = 8;

inline constexpr DWORD TYMED_NULL = 0;
inline constexpr DWORD TYMED_FILE = 2;
inline constexpr DWORD TYMED_ISTREAM = 4;
inline constexpr DWORD TYMED_ISTORAGE = 8;
inline constexpr DWORD TYMED_GDI = 16;
inline constexpr DWORD TYMED_MFPICT = 32;
inline constexpr DWORD TYMED_ENHMF = 64;

inline constexpr DWORD DATADIR_GET = 1;
inline constexpr DWORD DATADIR_SET = 2;

inline constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = static_cast<HRESULT>(0x80040003u);
inline constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064u);
inline constexpr HRESULT DV_E_DVTARGETDEVICE = static_cast<HRESULT>(0x80040065u);
inline constexpr HRESULT DV_E_STGMEDIUM = static_cast<HRESULT>(0x80040066u);
inline constexpr HRESULT DV_E_LINDEX = static_cast<HRESULT>(0x80040068u);
inline constexpr HRESULT DV_E_TYMED = static_cast<HRESULT>(0x80040069u);
inline constexpr HRESULT DV_E_DVASPECT = static_cast<HRESULT>(0x8004006Bu);
inline constexpr HRESULT CLIPBRD_E_CANT_OPEN = static_cast<HRESULT>(0x800401D0u);
inline constexpr HRESULT CLIPBRD_E_CANT_EMPTY = static_cast<HRESULT>(0x800401D1u);
inline constexpr HRESULT CLIPBRD_E_CANT_SET = static_cast<HRESULT>(0x800401D2u);
inline constexpr HRESULT CLIPBRD_E_BAD_DATA = static_cast<HRESULT>(0x800401D3u);

// A storage medium. Only global blocks are used by this system; a medium whose pUnkForRelease
// is set is released through it, else ReleaseStgMedium frees the block.
struct STGMEDIUM {
    DWORD tymed = TYMED_NULL;
    union {
        HGLOBAL hGlobal;
        LPWSTR lpszFileName;
        IUnknown* pstm;
        IUnknown* pstg;
    };
    IUnknown* pUnkForRelease = nullptr;
    STGMEDIUM() : hGlobal(nullptr) {}
};
void ReleaseStgMedium(STGMEDIUM* pmedium);

struct IEnumFORMATETC : IUnknown {
    // Copies up to celt formats; S_FALSE when fewer came.
    virtual HRESULT Next(ULONG celt, FORMATETC* rgelt, ULONG* pceltFetched) = 0;
    virtual HRESULT Skip(ULONG celt) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumFORMATETC** ppenum) = 0;
};
extern const IID IID_IEnumFORMATETC;

struct IAdviseSink;
struct IEnumSTATDATA;
inline constexpr DWORD ADVF_NODATA = 1;

struct IDataObject : IUnknown {
    virtual HRESULT GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) = 0;
    virtual HRESULT GetDataHere(FORMATETC* pformatetc, STGMEDIUM* pmedium) = 0;
    virtual HRESULT QueryGetData(FORMATETC* pformatetc) = 0;
    virtual HRESULT GetCanonicalFormatEtc(FORMATETC* pformatectIn, FORMATETC* pformatetcOut) = 0;
    virtual HRESULT SetData(FORMATETC* pformatetc, STGMEDIUM* pmedium, BOOL fRelease) = 0;
    virtual HRESULT EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc) = 0;
    virtual HRESULT DAdvise(FORMATETC* pformatetc, DWORD advf, IAdviseSink* pAdvSink,
                            DWORD* pdwConnection) = 0;
    virtual HRESULT DUnadvise(DWORD dwConnection) = 0;
    virtual HRESULT EnumDAdvise(IEnumSTATDATA** ppenumAdvise) = 0;
};
extern const IID IID_IDataObject;

// A format on a global block for the content, as data objects offer them.
inline FORMATETC ZynHGlobalFormat(CLIPFORMAT Format) {
    return FORMATETC{Format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

// An enumerator over a copy of a format list, with a cursor.
class TZynEnumFormatEtc : public TZynRefCounted<IEnumFORMATETC> {
public:
    explicit TZynEnumFormatEtc(std::vector<FORMATETC> Formats, size_t Cursor = 0)
        : FFormats(std::move(Formats)), FCursor(Cursor) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    HRESULT Next(ULONG celt, FORMATETC* rgelt, ULONG* pceltFetched) override;
    HRESULT Skip(ULONG celt) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumFORMATETC** ppenum) override;

protected:
    virtual ~TZynEnumFormatEtc() = default;
    // A new enumerator of the same class at the same cursor (one reference).
    virtual TZynEnumFormatEtc* MakeClone() const;
    std::vector<FORMATETC> FFormats;
    size_t FCursor;
};

// A data object over a list of formats rendered on demand.
//   QueryGetData: another aspect than the content DV_E_FORMATETC; a listed format whose media
//   overlap the request S_OK; the format on other media DV_E_TYMED; else DV_E_FORMATETC.
//   GetData: a new global block from Render (E_OUTOFMEMORY when none comes).
//   EnumFormatEtc(DATADIR_GET): the list; other directions E_NOTIMPL.
//   SetData (when AcceptSetData): keeps a copy of a global block's bytes as the format, offered
//   from then on; otherwise E_NOTIMPL. GetDataHere, GetCanonicalFormatEtc E_NOTIMPL; advise
//   OLE_E_ADVISENOTSUPPORTED.
class TZynDataObject : public TZynRefCounted<IDataObject> {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    HRESULT GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) override;
    HRESULT GetDataHere(FORMATETC* pformatetc, STGMEDIUM* pmedium) override;
    HRESULT QueryGetData(FORMATETC* pformatetc) override;
    HRESULT GetCanonicalFormatEtc(FORMATETC* pformatectIn, FORMATETC* pformatetcOut) override;
    HRESULT SetData(FORMATETC* pformatetc, STGMEDIUM* pmedium, BOOL fRelease) override;
    HRESULT EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc) override;
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override;
    HRESULT DUnadvise(DWORD) override;
    HRESULT EnumDAdvise(IEnumSTATDATA**) override;

    const std::vector<FORMATETC>& Formats() const { return FFormats; }

protected:
    explicit TZynDataObject(bool AcceptSetData = false) : FAcceptSetData(AcceptSetData) {}
    virtual ~TZynDataObject();
    // Adds a format to the list (at the end).
    void AddFormat(const FORMATETC& Format) { FFormats.push_back(Format); }
    // A new global block with the format's data; nullptr when it cannot be made.
    virtual HGLOBAL Render(const FORMATETC& Format);
    // The enumerator EnumFormatEtc hands out (one reference).
    virtual IEnumFORMATETC* MakeEnumerator();

private:
    std::vector<FORMATETC> FFormats;
    std::map<CLIPFORMAT, std::vector<char>> FStored;  // formats given through SetData
    bool FAcceptSetData;
};

// A data object holding fixed bytes for each format, in the order given (one reference).
IDataObject* ZynCreateDataObject(const std::vector<std::pair<CLIPFORMAT, std::vector<char>>>& Formats);
// The bytes of a format of any data object through GetData on a global block; false when it
// has none.
bool ZynDataObjectBytes(IDataObject* Data, CLIPFORMAT Format, std::vector<char>& Bytes);

// The OLE clipboard. OleSetClipboard renders every global-block format of the object onto the
// session's clipboard, so any process reads them, and keeps the object as the current one
// (nullptr empties the clipboard). OleGetClipboard gives a data object over what the session's
// clipboard holds now. OleFlushClipboard lets the current object go and leaves its rendered
// data in place; OleIsCurrentClipboard answers S_OK while the object is still what the
// clipboard holds.
HRESULT OleSetClipboard(IDataObject* pDataObj);
HRESULT OleGetClipboard(IDataObject** ppDataObj);
HRESULT OleFlushClipboard();
HRESULT OleIsCurrentClipboard(IDataObject* pDataObj);
