#include "shell/zynshellitems.h"

#include "platform/rtl/files.h"
#include "platform/shell/recentdocs.h"
#include "platform/win32/shellapi.h"
#include "shell/zynshellcalls.h"
#include "shell/zynshellimages.h"

// The item-ID functions the package bound at start-up.
namespace sc = zynshellcalls;

DWORD ShellEnumTreeFlags(TZYNEnumTreeSet Types) {
    DWORD Flags = 0;
    if (Types.Contains(etHiddenItems)) Flags |= SHCONTF_INCLUDEHIDDEN;
    if (Types.Contains(etFolders)) Flags |= SHCONTF_FOLDERS;
    return Flags;
}

DWORD ShellEnumViewFlags(TZYNEnumViewSet Types) {
    DWORD Flags = 0;
    if (Types.Contains(evNonFolders)) Flags |= SHCONTF_NONFOLDERS;
    if (Types.Contains(evHiddenItems)) Flags |= SHCONTF_INCLUDEHIDDEN;
    if (Types.Contains(evFolders)) Flags |= SHCONTF_FOLDERS;
    return Flags;
}

void TZYNSimpleItem::FreeItemID() {
    ShellFree(FItemID);
    FItemID = nullptr;
}

TZYNShellItem::~TZYNShellItem() {
    ShellFree(FAbsoluteID);
    FAbsoluteID = nullptr;
}

void TZYNShellItem::FreeLists() {
    FreeItemID();
    ShellFree(FAbsoluteID);
    FAbsoluteID = nullptr;
}

void TZYNShellItem::TakeLists(PItemIDList Relative, PItemIDList Absolute) {
    FreeLists();
    FItemID = Relative;
    FAbsoluteID = Absolute;
}

namespace {

// The folder an item of an absolute list lives in: the folder of the list without its last
// record (the desktop for the desktop itself and its direct children).
TComPtr<IShellFolder> FolderHolding(LPCITEMIDLIST Absolute) {
    TComPtr<IShellFolder> Folder;
    PItemIDList Parent = sc::ILClone(Absolute);
    if (Parent) sc::ILRemoveLastID(Parent);
    if (FAILED(ShellGetFolderFromItemID(Parent, Folder))) Folder.Reset();
    ShellFree(Parent);
    return Folder;
}

}  // namespace

void TZYNShellItem::InitItem(IShellFolder* AParentFolder, LPCITEMIDLIST AItemID) {
    TZYNShellItem* ParentItem = GetParent();
    PItemIDList Absolute =
        ParentItem ? sc::ILCombine(ParentItem->GetAbsoluteID(), AItemID) : sc::ILClone(AItemID);
    if (AParentFolder) {
        FParentFolder = AParentFolder;
    } else if (ParentItem) {
        TComPtr<IShellFolder> Folder;
        ParentItem->ShellFolder(Folder);
        FParentFolder = Folder;
    } else {
        // Every call on the item goes to this folder with the item's last record: it must be
        // the folder that holds the item, not the item's own.
        FParentFolder = FolderHolding(Absolute);
    }
    TakeLists(sc::ILClone(sc::ILFindLastID(AItemID)), Absolute);
    Update();
}

void TZYNShellItem::InitItemEx(IShellFolder* AParentFolder, LPCITEMIDLIST AAbsoluteID) {
    FParentFolder =
        AParentFolder ? TComPtr<IShellFolder>(AParentFolder) : FolderHolding(AAbsoluteID);
    TakeLists(sc::ILClone(sc::ILFindLastID(AAbsoluteID)), sc::ILClone(AAbsoluteID));
    FShellFolder.Reset();
    Update();
}

void TZYNShellItem::Update() {
    FShellFolder.Reset();
    FNoItems = false;
    IShellFolder* Folder = FParentFolder.Get();
    FText = ShellGetPath(this, Folder, FItemID, ptText);
    FItemPath = ShellGetPath(this, Folder, FItemID, ptItemPath);
    const ULONG Kinds =
        Attributes(SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR | SFGAO_REMOVABLE);
    FItemType = TZYNItemTypeSet();
    if (Kinds & SFGAO_FOLDER) FItemType.Include(itFolder);
    if (Kinds & SFGAO_FILESYSTEM) FItemType.Include(itFileSystem);
    if (Kinds & SFGAO_FILESYSANCESTOR) FItemType.Include(itFileSysAncestor);
    if (Kinds & SFGAO_REMOVABLE) FItemType.Include(itRemoveable);
}

ULONG TZYNShellItem::Attributes(ULONG Mask) {
    if (!FParentFolder || !FItemID) return 0;
    ULONG Answer = Mask;
    LPCITEMIDLIST Items[] = {FItemID};
    if (FAILED(FParentFolder->GetAttributesOf(1, Items, &Answer))) return 0;
    return Answer;
}

HRESULT TZYNShellItem::ShellFolder(TComPtr<IShellFolder>& Folder) {
    Folder.Reset();
    if (!FShellFolder && GetIsFolder()) {
        HRESULT Hr;
        // The desktop has no record of its own to bind with.
        if (FAbsoluteID && FAbsoluteID->mkid.cb == 0)
            Hr = ShellGetFolderFromItemID(FAbsoluteID, FShellFolder);
        else if (FParentFolder)
            Hr = FParentFolder->BindToObject(FItemID, nullptr, IID_IShellFolder,
                                             FShellFolder.PutVoid());
        else
            Hr = E_FAIL;
        if (FAILED(Hr)) return Hr;
    }
    Folder = FShellFolder;
    return S_OK;
}

bool TZYNShellItem::RenameItem(HWND OwnerWindow, const String& NewName) {
    if (!FParentFolder || !FItemID) return false;
    const std::wstring Wide = ZynWideFromAnsi(NewName);
    PItemIDList NewID = nullptr;
    if (FAILED(FParentFolder->SetNameOf(OwnerWindow, FItemID, Wide.c_str(),
                                        SHGDN_INFOLDER | SHGDN_FORPARSING, &NewID))) {
        ShellFree(NewID);
        return false;
    }
    // A folder that renames without handing back the new record leaves the item as it knew it.
    if (!NewID) NewID = sc::ILClone(FItemID);
    if (!NewID) return false;
    TComPtr<IShellFolder> Folder = FParentFolder;
    if (GetParent()) {
        InitItem(Folder.Get(), NewID);
    } else {
        // Without a parent item InitItem wants the absolute list: the old one with its last
        // record replaced.
        PItemIDList Absolute = sc::ILClone(FAbsoluteID);
        if (Absolute) sc::ILRemoveLastID(Absolute);
        PItemIDList NewAbsolute = Absolute ? sc::ILCombine(Absolute, NewID) : nullptr;
        ShellFree(Absolute);
        if (NewAbsolute) InitItem(Folder.Get(), NewAbsolute);
        ShellFree(NewAbsolute);
    }
    ShellFree(NewID);
    return true;
}

bool TZYNShellItem::Execute(HWND OwnerWindow, int ShowCmd) {
    if (GetIsFolder()) return false;
    SHELLEXECUTEINFO Info{};
    Info.cbSize = SHELLEXECUTEINFOA_SIZE;
    Info.fMask = SEE_MASK_INVOKEIDLIST | SEE_MASK_NOCLOSEPROCESS;
    Info.hwnd = OwnerWindow;
    Info.nShow = ShowCmd;
    Info.lpIDList = FAbsoluteID;
    // The program starts in the folder that holds the item: the in-folder name has no folder
    // part, so the directory comes from the full path.
    const String Directory = FItemPath.empty() ? String() : ExtractFileDir(FullPath());
    if (!Directory.empty()) Info.lpDirectory = Directory.c_str();
    const bool Started = ShellExecuteEx(&Info);
    if (Info.hProcess) CloseHandle(Info.hProcess);
    AddToMRU();
    return Started;
}

void TZYNShellItem::AddToMRU() {
    if (!ShellImages()->GetIsExecuteable(FAbsoluteID)) SHAddToRecentDocs(SHARD_PIDL, FAbsoluteID);
}

void TZYNShellItem::AssignItem(TZYNShellItem* Source) {
    if (!Source || Source == this) return;
    // The source's list is absolute, whatever this item's parent.
    InitItemEx(Source->GetParentFolder(), Source->GetAbsoluteID());
    FShellFolder = Source->FShellFolder;
    FParentFolder = Source->FParentFolder;
}

void TZYNShellItem::Refresh() {
    Attributes(SFGAO_VALIDATE);
}

Integer TZYNShellItem::IconIndex(bool Open) {
    return ShellImages()->GetSmallImageIndex(FAbsoluteID, Open && GetIsFolder());
}

Integer TZYNShellItem::OverLayIndex() {
    if (GetIsShared()) return 0;
    return GetIsLink() ? 1 : -1;
}

String TZYNShellItem::FullPath() {
    return ShellGetPath(this, FParentFolder.Get(), FItemID, ptFullPath);
}

String TZYNShellItem::RenameStr() {
    return ShellGetPath(this, FParentFolder.Get(), FItemID, ptRename);
}
