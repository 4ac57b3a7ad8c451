// The folders of the namespace and their enumerators.
#include "platform/shell/shellfolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/rtl/strings.h"
#include "platform/shell/contextmenu_internal.h"
#include "platform/shell/folderdroptarget.h"
#include "platform/shell/namespace_internal.h"
#include "platform/shell/shelldataobject.h"
#include "platform/win32/drives.h"
#include "platform/win32/machine.h"
#include "platform/win32/shellapi.h"
#include "platform/win32/winerror.h"

namespace {

// One item an enumerator will hand out: its record kind (ZYN_IDK_*) and the payload
// ZynILCreateRecord puts in the record, which is a name, a drive root or a one-byte virtual folder
// number.
struct TEntry {
    uint8_t Kind;
    String Payload;
};

// Enumerates a fixed snapshot of entries. Records are created only when Next asks for them, and
// FCursor counts the entries handed out or skipped.
class TEnumIDList final : public TZynRefCounted<IEnumIDList> {
public:
    explicit TEnumIDList(std::vector<TEntry> Entries, size_t Cursor = 0)
        : FEntries(std::move(Entries)), FCursor(Cursor) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return Answer(riid, {&IID_IEnumIDList}, ppv);
    }
    HRESULT Next(ULONG celt, LPITEMIDLIST* rgelt, ULONG* pceltFetched) override {
        // Asking for more than one item requires pceltFetched, so that the caller learns how many
        // came.
        if (!rgelt || (celt > 1 && !pceltFetched)) return E_INVALIDARG;
        ULONG N = 0;
        for (; N < celt && FCursor < FEntries.size(); ++N, ++FCursor) {
            // Each record is a new list that the caller owns and frees with ILFree.
            rgelt[N] = ZynILCreateRecord(FEntries[FCursor].Kind, FEntries[FCursor].Payload);
            if (!rgelt[N]) {
                // On a failed allocation the records made by this call are freed and none is
                // reported, while the cursor stays past the entries they came from.
                for (ULONG K = 0; K < N; ++K) ILFree(rgelt[K]);
                if (pceltFetched) *pceltFetched = 0;
                return E_OUTOFMEMORY;
            }
        }
        if (pceltFetched) *pceltFetched = N;
        // Fewer than celt items means the snapshot ran out: asking for 10 with 3 left gives 3 and
        // S_FALSE.
        return N == celt ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG celt) override {
        // FCursor never passes the end, so Left cannot wrap. Skipping 5 with 3 left moves to the
        // end and answers S_FALSE.
        const size_t Left = FEntries.size() - FCursor;
        FCursor += std::min<size_t>(celt, Left);
        return celt <= Left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override {
        FCursor = 0;
        return S_OK;
    }
    // The clone copies the snapshot and the cursor, so it goes on from the same place on its own.
    HRESULT Clone(IEnumIDList** ppenum) override {
        if (!ppenum) return E_POINTER;
        *ppenum = new TEnumIDList(FEntries, FCursor);
        return S_OK;
    }

private:
    std::vector<TEntry> FEntries;
    size_t FCursor;
};

// The entries of a real folder, by the flags.
HRESULT ReadFolder(const String& Path, DWORD Flags, std::vector<TEntry>& Entries) {
    DIR* D = ::opendir(Path.c_str());
    // A missing folder maps to ERROR_PATH_NOT_FOUND; any other failure to open is reported as
    // access denied.
    if (!D) return HRESULT_FROM_WIN32(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
    while (dirent* E = ::readdir(D)) {
        const String Name = E->d_name;
        if (Name == "." || Name == "..") continue;
        // Dot-names are hidden items and are kept only with SHCONTF_INCLUDEHIDDEN.
        if (Name[0] == '.' && !(Flags & SHCONTF_INCLUDEHIDDEN)) continue;
        bool Folder = E->d_type == DT_DIR;
        // When the directory entry gives no type or names a link, stat follows it to learn whether
        // it is a folder. A link to a folder is therefore listed as a folder, and a broken link as
        // a file.
        if (E->d_type == DT_UNKNOWN || E->d_type == DT_LNK) {
            struct stat St;
            Folder = ::stat(ZynJoinPath(Path, Name).c_str(), &St) == 0 && S_ISDIR(St.st_mode);
        }
        // Folders need SHCONTF_FOLDERS, and everything else needs SHCONTF_NONFOLDERS.
        if (Folder ? !(Flags & SHCONTF_FOLDERS) : !(Flags & SHCONTF_NONFOLDERS)) continue;
        // Entries keep readdir's order; ordering is done by CompareIDs.
        Entries.push_back({Folder ? ZYN_IDK_FOLDER : ZYN_IDK_FILE, Name});
    }
    ::closedir(D);
    return S_OK;
}

void AddVirtual(std::vector<TEntry>& Entries, DWORD Flags, int Number) {
    // The payload is a single byte holding the virtual folder's number. Virtual folders count as
    // folders, so they appear only with SHCONTF_FOLDERS.
    if (Flags & SHCONTF_FOLDERS) Entries.push_back({ZYN_IDK_VIRTUAL, String(1, char(Number))});
}

// Order of records of different kinds: virtual folders, drives, folders, files.
int KindRank(uint8_t Kind) {
    switch (Kind) {
    case ZYN_IDK_VIRTUAL: return 0;
    case ZYN_IDK_DRIVE: return 1;
    case ZYN_IDK_FOLDER: return 2;
    case ZYN_IDK_FILE: return 3;
    // Unknown kinds sort after files.
    default: return 4;
    }
}

// Names sort without regard to case first, so that "a" and "B" stand as a reader expects;
// names that differ only in case still differ, by their bytes.
int CompareNames(const String& A, const String& B) {
    // "README" and "Readme" are equal without regard to case; the byte compare then puts "README"
    // first, because 'E' < 'e'.
    const int I = CompareText(A, B);
    if (I != 0) return I < 0 ? -1 : 1;
    const int S = A.compare(B);
    return S < 0 ? -1 : S > 0 ? 1 : 0;
}

int CompareRecords(LPCITEMIDLIST A, LPCITEMIDLIST B) {
    // Records are ordered by kind rank first, so every virtual folder comes before any drive,
    // folder or file. Only records of equal rank are compared by payload.
    const int RA = KindRank(ZynILRecordKind(A)), RB = KindRank(ZynILRecordKind(B));
    if (RA != RB) return RA < RB ? -1 : 1;
    return CompareNames(ZynILRecordPayload(A), ZynILRecordPayload(B));
}

// Maps the errno of a failed file-system call to an HRESULT; codes not listed become E_FAIL.
HRESULT ErrnoResult(int Error) {
    switch (Error) {
    case ENOENT: return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    case EEXIST:
    case ENOTEMPTY: return HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS);
    case EACCES:
    case EPERM:
    case EROFS: return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    case ENAMETOOLONG: return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    default: return E_FAIL;
    }
}

// Renames without ever replacing what already carries the new name.
HRESULT RenameNoReplace(const String& From, const String& To) {
    if (::renameat2(AT_FDCWD, From.c_str(), AT_FDCWD, To.c_str(), RENAME_NOREPLACE) == 0)
        return S_OK;
    // EINVAL or ENOSYS means the atomic no-replace rename is not available here; any other error
    // is the real answer.
    if (errno != EINVAL && errno != ENOSYS) return ErrnoResult(errno);
    // A file system without the atomic form: check first.
    struct stat St;
    // lstat is used so that a dangling link already named To also counts as taken.
    if (::lstat(To.c_str(), &St) == 0) return HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS);
    return ::rename(From.c_str(), To.c_str()) == 0 ? S_OK : ErrnoResult(errno);
}

// Puts Text into Out as a wide string allocated with CoTaskMemAlloc, which the receiver frees
// (ZynStrRetToStr does this).
HRESULT SetWide(STRRET* Out, const String& Text) {
    const std::wstring W = ZynWideFromAnsi(Text);
    auto* Buffer = static_cast<LPWSTR>(CoTaskMemAlloc((W.size() + 1) * sizeof(WCHAR)));
    if (!Buffer) return E_OUTOFMEMORY;
    std::memcpy(Buffer, W.c_str(), (W.size() + 1) * sizeof(WCHAR));
    Out->uType = STRRET_WSTR;
    Out->pOleStr = Buffer;
    return S_OK;
}

// Declared ahead because GetUIObjectOf and CreateViewObject use it before its definition.
HRESULT DropTargetOf(const TZynLocation& Where, HWND Owner, void** ppv);

// One folder of the namespace: FWhere is the place it stands for, and FAbsolute is its own
// absolute list from the desktop. Item lists handed to its methods are relative to it, and ZynStep
// resolves each one against FWhere.
class TShellFolder final : public TZynRefCounted<IShellFolder> {
public:
    // Takes a copy of Absolute.
    TShellFolder(const TZynLocation& Where, LPCITEMIDLIST Absolute)
        : FWhere(Where), FAbsolute(ILClone(Absolute)) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return Answer(riid, {&IID_IShellFolder}, ppv);
    }

    HRESULT ParseDisplayName(HWND, IBindCtx*, LPWSTR pszDisplayName, ULONG* pchEaten,
                             LPITEMIDLIST* ppidl, ULONG* pdwAttributes) override;
    HRESULT EnumObjects(HWND, DWORD grfFlags, IEnumIDList** ppenumIDList) override;
    HRESULT BindToObject(LPCITEMIDLIST pidl, IBindCtx*, REFIID riid, void** ppv) override;
    HRESULT BindToStorage(LPCITEMIDLIST, IBindCtx*, REFIID, void** ppv) override {
        if (ppv) *ppv = nullptr;
        return E_NOTIMPL;
    }
    HRESULT CompareIDs(LPARAM, LPCITEMIDLIST pidl1, LPCITEMIDLIST pidl2) override;
    HRESULT CreateViewObject(HWND, REFIID riid, void** ppv) override;
    HRESULT GetAttributesOf(UINT cidl, LPCITEMIDLIST* apidl, ULONG* rgfInOut) override;
    HRESULT GetUIObjectOf(HWND, UINT cidl, LPCITEMIDLIST* apidl, REFIID riid, UINT*,
                          void** ppv) override;
    HRESULT GetDisplayNameOf(LPCITEMIDLIST pidl, DWORD uFlags, STRRET* pName) override;
    HRESULT SetNameOf(HWND, LPCITEMIDLIST pidl, LPCWSTR pszName, DWORD uFlags,
                      LPITEMIDLIST* ppidlOut) override;

private:
    // Ends the watch begun by the first EnumObjects, if there was one.
    ~TShellFolder() override {
        if (FWatching) ZynShellUnwatchFolder(FWhere.Path);
        ILFree(FAbsolute);
    }

    TZynLocation FWhere;
    LPITEMIDLIST FAbsolute;
    // Whether this object asked for its folder to be watched (it has enumerated it).
    bool FWatching = false;
};

// All three context-menu interfaces are served by the same menu creator.
bool IsContextMenu(REFIID riid) {
    return riid == IID_IContextMenu || riid == IID_IContextMenu2 || riid == IID_IContextMenu3;
}

// The drop target of a place that holds files: a file-system folder, a drive or the desktop.
// Virtual folders (the trash among them) take no drops.
HRESULT DropTargetOf(const TZynLocation& Where, HWND Owner, void** ppv) {
    const bool Holds = Where.Folder && !Where.Path.empty() && Where.Place != TZynPlace::Virtual &&
                       Where.Place != TZynPlace::Computer;
    if (!Holds) return E_NOINTERFACE;
    // The creation reference is released after QueryInterface, so the caller ends up holding the
    // only reference.
    IDropTarget* Target = ZynCreateFolderDropTarget(Where.Path, Owner);
    const HRESULT Hr = Target->QueryInterface(IID_IDropTarget, ppv);
    Target->Release();
    return Hr;
}

// Hands out per-item objects: context menus for items that have paths, a data object for non-null
// items, and a drop target for a single item. Every other interface gets E_NOTIMPL.
HRESULT TShellFolder::GetUIObjectOf(HWND hwndOwner, UINT cidl, LPCITEMIDLIST* apidl, REFIID riid,
                                    UINT*, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (IsContextMenu(riid)) {
        if (cidl == 0 || !apidl) return E_INVALIDARG;
        // Menus act on files: every item needs a place on disk.
        std::vector<String> Paths;
        for (UINT I = 0; I < cidl; ++I) {
            TZynLocation Where;
            if (!apidl[I] || !ZynStep(FWhere, apidl[I], Where)) return E_INVALIDARG;
            // A single item without a file-system path, such as a virtual folder, fails the whole
            // request.
            if (Where.Path.empty()) return E_NOTIMPL;
            Paths.push_back(Where.Path);
        }
        return ZynCreateContextMenu(FAbsolute, FWhere.Path, cidl, apidl, Paths, riid, ppv);
    }
    if (riid == IID_IDataObject) {
        if (cidl == 0 || !apidl) return E_INVALIDARG;
        // The item pointers are checked here and cloned by the data object, so the caller may free
        // them once this returns.
        std::vector<LPCITEMIDLIST> Children(apidl, apidl + cidl);
        for (LPCITEMIDLIST C : Children)
            if (!C) return E_INVALIDARG;
        // The parent list is this folder's own absolute list, so the CIDA names each item relative
        // to it.
        auto* Data = new TZynShellItemsDataObject(FAbsolute, Children);
        const HRESULT Hr = Data->QueryInterface(riid, ppv);
        Data->Release();
        return Hr;
    }
    if (riid == IID_IDropTarget) {
        TZynLocation Item;
        // A drop target is given for exactly one item; whether that item takes drops is decided by
        // DropTargetOf.
        if (cidl != 1 || !apidl || !apidl[0] || !ZynStep(FWhere, apidl[0], Item)) return E_INVALIDARG;
        return DropTargetOf(Item, hwndOwner, ppv);
    }
    return E_NOTIMPL;
}

// Serves the folder's own background: its menu, or its drop target when it holds files.
HRESULT TShellFolder::CreateViewObject(HWND hwndOwner, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (IsContextMenu(riid)) return ZynCreateBackgroundMenu(FAbsolute, FWhere.Path, riid, ppv);
    if (riid == IID_IDropTarget) return DropTargetOf(FWhere, hwndOwner, ppv);
    return E_NOTIMPL;
}

// Turns a display name into a list relative to this folder. Only the desktop knows virtual folder
// names, only the desktop and the computer take absolute paths, and any other name is resolved
// under the folder's path.
HRESULT TShellFolder::ParseDisplayName(HWND, IBindCtx*, LPWSTR pszDisplayName, ULONG* pchEaten,
                                       LPITEMIDLIST* ppidl, ULONG* pdwAttributes) {
    if (!ppidl) return E_INVALIDARG;
    *ppidl = nullptr;
    if (!pszDisplayName || !*pszDisplayName) return E_INVALIDARG;
    const String Name = ZynAnsiFromWide(pszDisplayName);
    HRESULT Hr;
    LPITEMIDLIST Result = nullptr;
    const int Virtual = ZynVirtualFolderByParsingName(Name);
    // A virtual folder's parsing name is recognized only when parsing from the desktop.
    if (FWhere.Place == TZynPlace::Desktop && Virtual >= 0) {
        // The computer's own virtual folders stand inside it.
        const bool InComputer = Virtual == ZYN_VF_CONTROLS || Virtual == ZYN_VF_PRINTERS;
        LPITEMIDLIST Computer = InComputer ? ZynVirtualRecord(ZYN_VF_COMPUTER) : nullptr;
        LPITEMIDLIST Own = ZynVirtualRecord(Virtual);
        // The printers folder parses to the computer's record followed by its own, while the trash
        // is its own record alone.
        Result = Own ? (InComputer ? ILCombine(Computer, Own) : ILClone(Own)) : nullptr;
        ILFree(Computer);
        ILFree(Own);
        Hr = Result ? S_OK : E_OUTOFMEMORY;
    } else if (Name[0] == '/' &&
               (FWhere.Place == TZynPlace::Desktop || FWhere.Place == TZynPlace::Computer)) {
        Hr = ZynParseFileSystemPath(Name, &Result);
        if (SUCCEEDED(Hr) && FWhere.Place == TZynPlace::Computer) {
            // Below the computer: the same list without the computer's own record.
            LPITEMIDLIST Below = ILClone(ILGetNext(Result));
            ILFree(Result);
            Result = Below;
            Hr = Result ? S_OK : E_OUTOFMEMORY;
        }
    } else if (!FWhere.Path.empty() && FWhere.Place != TZynPlace::Computer) {
        Hr = ZynParseRelativePath(FWhere.Path, Name, &Result);
    } else {
        Hr = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    }
    if (FAILED(Hr)) return Hr;
    // The whole name is always reported as eaten.
    if (pchEaten) *pchEaten = static_cast<ULONG>(std::wcslen(pszDisplayName));
    // Attributes are asked for only when the caller passed a nonzero mask; a failure there frees
    // the new list and fails the parse.
    if (pdwAttributes && *pdwAttributes) {
        LPCITEMIDLIST Item = Result;
        Hr = GetAttributesOf(1, &Item, pdwAttributes);
        if (FAILED(Hr)) {
            ILFree(Result);
            return Hr;
        }
    }
    *ppidl = Result;
    return S_OK;
}

// Collects the entries of this place into a snapshot and hands it to a new enumerator.
HRESULT TShellFolder::EnumObjects(HWND, DWORD grfFlags, IEnumIDList** ppenumIDList) {
    if (!ppenumIDList) return E_INVALIDARG;
    *ppenumIDList = nullptr;
    std::vector<TEntry> Entries;
    switch (FWhere.Place) {
    case TZynPlace::Desktop:
        // The desktop lists the computer, the trash and the network first, then the contents of
        // the desktop folder; a failed read of that folder is ignored.
        for (int Number : {ZYN_VF_COMPUTER, ZYN_VF_TRASH, ZYN_VF_NETWORK})
            AddVirtual(Entries, grfFlags, Number);
        // The desktop folder may be missing: the desktop still shows its virtual folders.
        ReadFolder(FWhere.Path, grfFlags, Entries);
        break;
    case TZynPlace::Computer:
        // Drives are folders, so they are listed only with SHCONTF_FOLDERS, and they come ahead of
        // the control panel and the printers.
        if (grfFlags & SHCONTF_FOLDERS)
            for (const TZynDrive& D : ZynDrives()) Entries.push_back({ZYN_IDK_DRIVE, D.Root});
        AddVirtual(Entries, grfFlags, ZYN_VF_CONTROLS);
        AddVirtual(Entries, grfFlags, ZYN_VF_PRINTERS);
        break;
    case TZynPlace::Virtual:
        // A virtual folder shows contents only when it has a backing path, and a failed read
        // leaves it empty.
        if (!FWhere.Path.empty()) ReadFolder(FWhere.Path, grfFlags, Entries);
        break;
    case TZynPlace::Drive:
    case TZynPlace::FileSystem: {
        // Only real folders and drives report a failure to read.
        const HRESULT Hr = ReadFolder(FWhere.Path, grfFlags, Entries);
        if (FAILED(Hr)) return Hr;
        break;
    }
    }
    // What was shown may change: the folder is watched while this object lives.
    if (!FWatching && !FWhere.Path.empty() && FWhere.Place != TZynPlace::Computer) {
        // The watch starts once per object and is ended by the destructor.
        ZynShellWatchFolder(FWhere.Path, FAbsolute);
        FWatching = true;
    }
    *ppenumIDList = new TEnumIDList(std::move(Entries));
    return S_OK;
}

// Binds only to a folder item, and only as IShellFolder or IUnknown; the child gets the resolved
// location and the combined absolute list.
HRESULT TShellFolder::BindToObject(LPCITEMIDLIST pidl, IBindCtx*, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // An empty list would name this folder itself, which is not bound here.
    if (!pidl || pidl->mkid.cb == 0) return E_INVALIDARG;
    TZynLocation Where;
    if (!ZynStep(FWhere, pidl, Where) || !Where.Folder) return E_INVALIDARG;
    if (!(riid == IID_IShellFolder || riid == IID_IUnknown)) return E_NOINTERFACE;
    LPITEMIDLIST Absolute = ILCombine(FAbsolute, pidl);
    if (!Absolute) return E_OUTOFMEMORY;
    // The constructor clones Absolute, so the combined list is freed right after.
    auto* Folder = new TShellFolder(Where, Absolute);
    ILFree(Absolute);
    *ppv = static_cast<IShellFolder*>(Folder);
    return S_OK;
}

// Compares two lists relative to this folder record by record using CompareRecords; the LPARAM
// column is ignored.
HRESULT TShellFolder::CompareIDs(LPARAM, LPCITEMIDLIST pidl1, LPCITEMIDLIST pidl2) {
    if (!pidl1 || !pidl2) return E_INVALIDARG;
    LPCITEMIDLIST A = pidl1, B = pidl2;
    int Order = 0;
    // Record by record; a list that ends first (a parent) comes first.
    while (Order == 0) {
        const bool EndA = A->mkid.cb == 0, EndB = B->mkid.cb == 0;
        if (EndA || EndB) {
            Order = EndA == EndB ? 0 : EndA ? -1 : 1;
            break;
        }
        Order = CompareRecords(A, B);
        A = ILGetNext(A);
        B = ILGetNext(B);
    }
    // The sign goes into the code field as a 16-bit value: -1 becomes 0xFFFF, 1 stays 1, and equal
    // is 0.
    return MAKE_HRESULT_SUCCESS(static_cast<uint16_t>(static_cast<int16_t>(Order)));
}

// On entry *rgfInOut holds the attributes asked about; on return it keeps only those that every
// item has.
HRESULT TShellFolder::GetAttributesOf(UINT cidl, LPCITEMIDLIST* apidl, ULONG* rgfInOut) {
    if (!rgfInOut) return E_INVALIDARG;
    // Common starts with all bits set, so the first item's bits survive the first AND.
    ULONG Common = ~0u;
    if (cidl == 0) {
        // The folder itself.
        ZynAttributesOf(FWhere, String(), *rgfInOut, Common);
    }
    for (UINT I = 0; I < cidl; ++I) {
        if (!apidl || !apidl[I]) return E_INVALIDARG;
        TZynLocation Where;
        if (!ZynStep(FWhere, apidl[I], Where)) return E_INVALIDARG;
        ULONG Own = 0;
        // The name passed on is the payload of the item's last record.
        const String Name = ZynILRecordPayload(ILFindLastID(apidl[I]));
        // If ZynAttributesOf fails for any one item, the whole call fails.
        if (!ZynAttributesOf(Where, Name, *rgfInOut, Own))
            return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        Common &= Own;
    }
    *rgfInOut &= Common & ~SFGAO_VALIDATE;
    return S_OK;
}

// Names an item by the place it resolves to. SHGDN_FORPARSING without SHGDN_INFOLDER gives the
// full path wherever there is one.
HRESULT TShellFolder::GetDisplayNameOf(LPCITEMIDLIST pidl, DWORD uFlags, STRRET* pName) {
    if (!pName || !pidl) return E_INVALIDARG;
    TZynLocation Where;
    if (!ZynStep(FWhere, pidl, Where)) return E_INVALIDARG;
    const bool InFolder = uFlags & SHGDN_INFOLDER, Parsing = uFlags & SHGDN_FORPARSING;
    LPCITEMIDLIST Last = ILFindLastID(pidl);
    switch (Where.Place) {
    case TZynPlace::Desktop:
        // The desktop shows as "Desktop" except when its full parsing path is asked for.
        return SetWide(pName, Parsing && !InFolder ? Where.Path : String("Desktop"));
    case TZynPlace::Computer:
    case TZynPlace::Virtual:
        if (Parsing && !InFolder && !Where.Path.empty()) return SetWide(pName, Where.Path);
        return SetWide(pName, Parsing ? ZynVirtualFolderParsingName(Where.Virtual)
                                      : ZynVirtualFolderName(Where.Virtual));
    case TZynPlace::Drive:
        if (Parsing) return SetWide(pName, Where.Path);
        // Drive roots end in '/', which the shown name drops: "/mnt/usb/" shows as "/mnt/usb",
        // while "/" stays as it is.
        return SetWide(pName, Where.Path == "/" ? Where.Path
                                                : Where.Path.substr(0, Where.Path.size() - 1));
    case TZynPlace::FileSystem:
        if (Parsing && !InFolder) return SetWide(pName, Where.Path);
        // A single-record list names an item directly in this folder.
        if (Last == pidl) {
            // A name within its folder is read straight out of the item's record.
            pName->uType = STRRET_OFFSET;
            // ZynStrRetToStr reads from byte 3 of that first record up to its zero, so the caller
            // must keep pidl alive until then.
            pName->uOffset = 3;
            return S_OK;
        }
        // A deeper list gets the payload of its last record copied out.
        return SetWide(pName, ZynILRecordPayload(Last));
    }
    return E_INVALIDARG;
}

// Renames a file-system item within its own folder, never over another item, and announces the
// change.
HRESULT TShellFolder::SetNameOf(HWND, LPCITEMIDLIST pidl, LPCWSTR pszName, DWORD,
                                LPITEMIDLIST* ppidlOut) {
    if (ppidlOut) *ppidlOut = nullptr;
    if (!pidl || !pszName) return E_INVALIDARG;
    TZynLocation Where;
    if (!ZynStep(FWhere, pidl, Where) || Where.Place != TZynPlace::FileSystem)
        return E_INVALIDARG;
    const String NewName = ZynAnsiFromWide(pszName);
    // A name containing '/', or a dot-name, would leave the folder or point at it.
    if (NewName.empty() || NewName == "." || NewName == ".." || NewName.find('/') != String::npos)
        return HRESULT_FROM_WIN32(ERROR_INVALID_NAME);
    // Folder keeps its trailing slash: "/home/u/a.txt" gives "/home/u/", and the new path is built
    // in that same folder.
    const String Folder = Where.Path.substr(0, Where.Path.rfind('/') + 1);
    const String NewPath = ZynJoinPath(Folder, NewName);
    const HRESULT Hr = RenameNoReplace(Where.Path, NewPath);
    if (FAILED(Hr)) return Hr;
    // Sent only after the rename has succeeded, with the old path first and the new path second.
    SHChangeNotify(SHCNE_RENAMEITEM, SHCNF_PATHA, Where.Path.c_str(), NewPath.c_str());
    if (ppidlOut) {
        *ppidlOut = ZynILCreateRecord(ZynILRecordKind(ILFindLastID(pidl)), NewName);
        if (!*ppidlOut) return E_OUTOFMEMORY;
    }
    return S_OK;
}

// A list with no records: the 2-byte terminator alone, allocated with CoTaskMemAlloc like any
// other list.
LPITEMIDLIST EmptyList() {
    auto* List = static_cast<LPITEMIDLIST>(CoTaskMemAlloc(2));
    if (List) List->mkid.cb = 0;
    return List;
}

HRESULT CreateDesktop(REFIID riid, void** ppv) {
    // The desktop's absolute list is empty, and TShellFolder keeps its own clone of it.
    LPITEMIDLIST Empty = EmptyList();
    if (!Empty) return E_OUTOFMEMORY;
    auto* Desktop = new TShellFolder(ZynDesktopLocation(), Empty);
    ILFree(Empty);
    // Hands out the interface asked for and drops the creation reference, so a failed
    // QueryInterface frees the object.
    const HRESULT Hr = Desktop->QueryInterface(riid, ppv);
    Desktop->Release();
    return Hr;
}

// The desktop is a class of the process's class table too.
const bool DesktopRegistered = (ZynRegisterComClass(CLSID_ShellDesktop, CreateDesktop), true);

}  // namespace

// Each call makes a new desktop folder object.
HRESULT SHGetDesktopFolder(IShellFolder** ppshf) {
    if (!ppshf) return E_INVALIDARG;
    return CreateDesktop(IID_IShellFolder, reinterpret_cast<void**>(ppshf));
}

// Turns any STRRET into text. A STRRET_WSTR buffer is freed here and its pointer cleared, so it
// cannot be freed twice through the same STRRET.
HRESULT ZynStrRetToStr(STRRET* pstr, LPCITEMIDLIST pidl, String& Out) {
    Out.clear();
    if (!pstr) return E_INVALIDARG;
    switch (pstr->uType) {
    case STRRET_WSTR:
        Out = ZynAnsiFromWide(pstr->pOleStr);
        CoTaskMemFree(pstr->pOleStr);
        pstr->pOleStr = nullptr;
        return S_OK;
    case STRRET_OFFSET: {
        // The offset must point inside the item's first record, and the text must end there:
        // anything else would read past the record.
        if (!pidl) return E_INVALIDARG;
        const UINT Cb = pidl->mkid.cb;
        // A record with cb 10 and offset 3 leaves 7 bytes to search for the zero; an offset below
        // 2 would fall inside the size field.
        if (pstr->uOffset < sizeof(uint16_t) || pstr->uOffset >= Cb) return E_INVALIDARG;
        const char* Begin = reinterpret_cast<const char*>(pidl) + pstr->uOffset;
        const void* End = std::memchr(Begin, 0, Cb - pstr->uOffset);
        if (!End) return E_INVALIDARG;
        Out.assign(Begin, static_cast<const char*>(End));
        return S_OK;
    }
    case STRRET_CSTR: {
        const void* End = std::memchr(pstr->cStr, 0, sizeof pstr->cStr);
        const char* Begin = pstr->cStr;
        // A cStr with no zero is taken whole, all of its bytes.
        Out.assign(Begin, End ? static_cast<const char*>(End) : Begin + sizeof pstr->cStr);
        return S_OK;
    }
    default:
        return E_INVALIDARG;
    }
}

// Copies the text into the caller's buffer, cut to cchBuf - 1 bytes: "abcdef" into a buffer of 4
// gives "abc". On any failure the buffer holds an empty string.
HRESULT StrRetToBuf(STRRET* pstr, LPCITEMIDLIST pidl, char* pszBuf, UINT cchBuf) {
    if (!pszBuf || cchBuf == 0) return E_INVALIDARG;
    pszBuf[0] = 0;
    String Text;
    const HRESULT Hr = ZynStrRetToStr(pstr, pidl, Text);
    if (FAILED(Hr)) return Hr;
    const size_t N = std::min<size_t>(Text.size(), cchBuf - 1);
    std::memcpy(pszBuf, Text.data(), N);
    pszBuf[N] = 0;
    return S_OK;
}

String ZynPathFromIDList(LPCITEMIDLIST pidl) {
    TZynLocation Where;
    // Resolves the absolute list from the desktop; a list that names no file-system place gives an
    // empty string.
    if (!pidl || !ZynStep(ZynDesktopLocation(), pidl, Where)) return String();
    return Where.Path;
}

BOOL SHGetPathFromIDList(LPCITEMIDLIST pidl, char* pszPath) {
    if (!pszPath) return FALSE;
    pszPath[0] = 0;
    const String Path = ZynPathFromIDList(pidl);
    // A path that would not fit in MAX_PATH with its zero fails rather than being cut.
    if (Path.empty() || Path.size() >= MAX_PATH) return FALSE;
    std::memcpy(pszPath, Path.c_str(), Path.size() + 1);
    return TRUE;
}
