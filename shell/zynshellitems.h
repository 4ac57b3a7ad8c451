// The item model the shell tree, the shell view and the context menu share: one namespace item
// with its relative and absolute item-ID lists, the folder it lives in, its names and kinds,
// and the operations on it (rename, run, add to the recent documents).
#pragma once

#include <functional>

#include "platform/rtl/tset.h"
#include "platform/shell/shellfolder.h"
#include "platform/win32/user.h"
#include "shell/zynshellclass.h"

// What an item is, read from its attributes in one call.
ZYN_ENUM(TZYNItemType, itFolder, itFileSystem, itFileSysAncestor, itRemoveable);
using TZYNItemTypeSet = TSet<TZYNItemType>;

// What a folder enumeration of the tree and of the view returns.
ZYN_ENUM(TZYNEnumTree, etHiddenItems, etFolders);
ZYN_ENUM(TZYNEnumView, evNonFolders, evHiddenItems, evFolders);
using TZYNEnumTreeSet = TSet<TZYNEnumTree>;
using TZYNEnumViewSet = TSet<TZYNEnumView>;
// The SHCONTF_ flags of a set, for IShellFolder::EnumObjects.
DWORD ShellEnumTreeFlags(TZYNEnumTreeSet Types);
DWORD ShellEnumViewFlags(TZYNEnumViewSet Types);

class TZYNShellItem;

// Events of the shell controls.
using TShellItemDblClick = std::function<void(TObject* Sender, TZYNShellItem* Item, bool& Handled)>;
using TShellCanFolderChange = std::function<void(TObject* Sender, TZYNShellItem* OldFolder,
                                                 TZYNShellItem* NewFolder, bool& AllowChange)>;
using TZYNDebugMessage = std::function<void(TObject* Sender, const String& Str)>;
using TShellItemFeedback = std::function<void(TZYNShellItem* Item)>;

// An item with a parent item and its own relative list, which it owns.
class TZYNSimpleItem : public TObject {
public:
    explicit TZYNSimpleItem(TZYNSimpleItem* AParent) : FParent(AParent) {}
    // Takes ownership of AItemID.
    explicit TZYNSimpleItem(PItemIDList AItemID) : FItemID(AItemID) {}
    ~TZYNSimpleItem() override { FreeItemID(); }

    TZYNSimpleItem* GetParent() const { return FParent; }
    PItemIDList GetItemID() const { return FItemID; }
    // Frees the relative list through the shell allocator.
    void FreeItemID();

protected:
    TZYNSimpleItem* FParent = nullptr;
    PItemIDList FItemID = nullptr;
};

class TZYNShellItem : public TZYNSimpleItem {
public:
    explicit TZYNShellItem(TZYNShellItem* AParent) : TZYNSimpleItem(AParent) {}
    explicit TZYNShellItem(PItemIDList AItemID) : TZYNSimpleItem(AItemID) {}
    ~TZYNShellItem() override;

    // Virtual operations, in the order descendants override them.
    virtual void SetNoItems(bool Value) { FNoItems = Value; }
    virtual bool GetIsDropTarget() { return HasAttribute(SFGAO_DROPTARGET); }
    virtual bool GetDropTarget() { return HasAttribute(SFGAO_DROPTARGET); }
    virtual void SetDropTarget(bool) {}
    virtual bool GetCanRename() { return HasAttribute(SFGAO_CANRENAME); }
    // Makes the item the one AItemID names below AParentFolder (the caller keeps AItemID).
    // With a parent item AItemID is relative to it; without one it is absolute. A nil folder
    // is the folder the item lives in: the parent item's, else the one its list leads to.
    virtual void InitItem(IShellFolder* AParentFolder, LPCITEMIDLIST AItemID);
    // The same for an absolute list whatever the parent item.
    virtual void InitItemEx(IShellFolder* AParentFolder, LPCITEMIDLIST AAbsoluteID);
    // Forgets the item's own folder and reads its names and kinds again.
    virtual void Update();

    TZYNShellItem* GetParent() const { return static_cast<TZYNShellItem*>(FParent); }
    PItemIDList GetAbsoluteID() const { return FAbsoluteID; }
    IShellFolder* GetParentFolder() const { return FParentFolder.Get(); }
    const String& GetText() const { return FText; }
    const String& GetItemPath() const { return FItemPath; }
    TZYNItemTypeSet GetItemType() const { return FItemType; }
    bool GetNoItems() const { return FNoItems; }

    // The item's own folder, bound on first use; S_OK with nil for a non-folder.
    HRESULT ShellFolder(TComPtr<IShellFolder>& Folder);
    // Renames the item on disk. False (and the item as it was) when the folder refuses.
    bool RenameItem(HWND OwnerWindow, const String& NewName);
    // Runs the item's default verb in its own folder; false for a folder or a failure.
    bool Execute(HWND OwnerWindow, int ShowCmd);
    // Adds the item to the recent documents, unless it is a program.
    void AddToMRU();
    // Becomes the item Source is, sharing its folders.
    void AssignItem(TZYNShellItem* Source);
    // Makes the shell read the item's information again.
    void Refresh();

    // Small system image index (the open picture only for a folder asked with Open).
    Integer IconIndex(bool Open);
    // 0 for a shared item, 1 for a link, -1 for neither.
    Integer OverLayIndex();
    String FullPath();
    String RenameStr();

    // Single attributes (false when there is no parent folder).
    bool GetCanCopy() { return HasAttribute(SFGAO_CANCOPY); }
    bool GetCanMove() { return HasAttribute(SFGAO_CANMOVE); }
    bool GetCanLink() { return HasAttribute(SFGAO_CANLINK); }
    // CanRename, IsDropTarget and DropTarget are the virtual accessors above.
    bool GetCanDelete() { return HasAttribute(SFGAO_CANDELETE); }
    bool GetHasPropertySheet() { return HasAttribute(SFGAO_HASPROPSHEET); }
    bool GetIsCompressed() { return HasAttribute(SFGAO_COMPRESSED); }
    bool GetSubFolder() { return HasAttribute(SFGAO_HASSUBFOLDER); }
    bool GetIsLink() { return HasAttribute(SFGAO_LINK); }
    bool GetIsShared() { return HasAttribute(SFGAO_SHARE); }
    bool GetIsReadOnly() { return HasAttribute(SFGAO_READONLY); }
    bool GetIsGhosted() { return HasAttribute(SFGAO_GHOSTED); }
    bool GetIsNonEnumerated() { return HasAttribute(SFGAO_NONENUMERATED); }
    bool GetHasNewContent() { return HasAttribute(SFGAO_NEWCONTENT); }
    bool GetCanMoniker() { return HasAttribute(SFGAO_CANMONIKER); }
    bool GetIsBrowseable() { return HasAttribute(SFGAO_BROWSABLE); }
    // The whole answer for a mask.
    ULONG GetCapabilities() { return Attributes(SFGAO_CAPABILITYMASK); }
    ULONG GetContentsMask() { return Attributes(SFGAO_CONTENTSMASK); }
    ULONG GetDisplayAttributes() { return Attributes(SFGAO_DISPLAYATTRMASK); }
    bool GetIsFolder() const { return FItemType.Contains(itFolder); }
    bool GetIsRemoveable() const { return FItemType.Contains(itRemoveable); }

protected:
    // The attributes of Mask the parent folder reports for the item; 0 without a folder.
    ULONG Attributes(ULONG Mask);
    bool HasAttribute(ULONG Bit) { return (Attributes(Bit) & Bit) != 0; }

    PItemIDList FAbsoluteID = nullptr;
    TComPtr<IShellFolder> FParentFolder;
    TComPtr<IShellFolder> FShellFolder;
    String FText;
    String FItemPath;
    TZYNItemTypeSet FItemType;
    bool FNoItems = false;

private:
    void FreeLists();
    void TakeLists(PItemIDList Relative, PItemIDList Absolute);
};
