// The base of the shell's visual controls (the tree and the view): a windowed control that is
// a drop target and a drop source for its window, finds the shell item under a point, scrolls
// while a drag rests near its edges, and routes shell change notices, keyboard verbs, the
// default action, info tips and the context menu to its descendants.
#pragma once

#include <memory>

#include "platform/shell/draghelper.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/imglist.h"
#include "shell/zynshellitems.h"
#include "shell/zynshellnotifier.h"

// The margins (pixels) and the pause (milliseconds) of scrolling while a drag rests near an
// edge: the right margin is one pixel wider than the left.
inline constexpr int ZYN_SCROLL_MARGIN_LEFT = 25;
inline constexpr int ZYN_SCROLL_MARGIN_RIGHT = 26;
inline constexpr int ZYN_SCROLL_MARGIN_VERTICAL = 20;
inline constexpr uint64_t ZYN_SCROLL_PAUSE = 30;

// A drop target and a drop source for the control's window. The control is registered with
// RegisterDragDrop while its window exists. Its interfaces are not reference-counted: the
// control lives as long as its owner keeps it, as components do.
class TShellCustomDragDrop : public TWinControl, public IDropTarget, public IDropSource {
    ZYN_PUBLISHED
public:
    explicit TShellCustomDragDrop(TComponent* AOwner);
    ~TShellCustomDragDrop() override;

    TZYNDebugMessage GetOnXDebug() const { return FOnXDebug; }
    void SetOnXDebug(TZYNDebugMessage Value) { FOnXDebug = std::move(Value); }

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    // IDropTarget: each runs its virtual ...Ex operation.
    HRESULT DragEnter(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) override;
    HRESULT DragOver(DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) override;
    HRESULT DragLeave() override;
    HRESULT Drop(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) override;
    // IDropSource.
    HRESULT QueryContinueDrag(BOOL fEscapePressed, DWORD grfKeyState) override;
    HRESULT GiveFeedback(DWORD dwEffect) override;

    // The effects the items of a data object allow (their SFGAO_CANCOPY, SFGAO_CANMOVE,
    // SFGAO_CANLINK bits, which equal the effects' bits); 0 without CFSTR_SHELLIDLIST.
    static DWORD GetDropEffectsObj(IDataObject* DataObject);
    // The shell's drag-image helper as a drag source's helper.
    static HRESULT CreateDragSourceHelper(TComPtr<IDragSourceHelper>& Helper);
    // The button that drags now (MK_LBUTTON, MK_RBUTTON or MK_MBUTTON).
    DWORD GetDragButton() const { return FDragButton; }
    // The private image list: one 32x32 image of the window colour, masked by it.
    TCustomImageList* GetImageList() const { return FImageList.get(); }

    // Virtual operations, in the order descendants override them.
    virtual HIMAGELIST GetDragImageHandle();
    virtual HRESULT QueryContinueDragSrc(BOOL fEscapePressed, DWORD grfKeyState);
    virtual HRESULT GiveFeedbackSrc(DWORD dwEffect);
    virtual HRESULT DragEnterEx(IDataObject* DataObj, DWORD KeyState, POINT Pt, DWORD& Effect);
    virtual HRESULT DragOverEx(DWORD KeyState, POINT Pt, DWORD& Effect);
    virtual HRESULT DragLeaveEx();
    virtual HRESULT DropEx(IDataObject* DataObj, DWORD KeyState, POINT Pt, DWORD& Effect);
    virtual void StartDragging(TMouseButton Button);
    // Scrolls one line towards the edge a client point is near, at most every
    // ZYN_SCROLL_PAUSE ms after LastTick (which must be set); LastTick becomes now in every
    // case. Near the top or bottom the control scrolls vertically, else near the left or right
    // horizontally, only along a scroll bar with range left. Whether it scrolled.
    virtual bool AutoScroll(POINT ClientPoint, uint64_t& LastTick);
    virtual TZYNShellItem* GetShellItemAt(int X, int Y) = 0;
    virtual TZYNShellItem* GetShellSpaceItem() = 0;
    virtual TZYNShellItem* GetDropTarget() = 0;
    virtual void SetDropTarget(TZYNShellItem* Item);

protected:
    void CreateWnd() override;
    void DestroyWnd() override;
    // The drop target of the item under a screen point (else of the folder shown), which
    // becomes the highlighted drop target; nullptr when there is none.
    TComPtr<IDropTarget> GetDropTargetIntf(POINT ScreenPoint);
    void ShowDragImage(bool Show);

    TZYNDebugMessage FOnXDebug;
    DWORD FDragButton = MK_LBUTTON;
    // The state of a drag over the control, from DragEnter to DragLeave or Drop.
    TComPtr<IDataObject> FDataObject;
    TComPtr<IDropTargetHelper> FDropHelper;
    DWORD FEnterKeyState = 0;
    uint64_t FLastScrollTick = 0;

private:
    std::unique_ptr<TCustomImageList> FImageList;
    bool FRegistered = false;
};

class TZYNShellControl : public TShellCustomDragDrop {
    ZYN_PUBLISHED
public:
    explicit TZYNShellControl(TComponent* AOwner);

    const TZYNAboutShellStr& GetAbout() const { return FAbout; }
    void SetAbout(const TZYNAboutShellStr&) {}  // read-only: the caption stays
    TNotifyEvent GetOnSelectionChanged() const { return FOnSelectionChanged; }
    void SetOnSelectionChanged(TNotifyEvent Value) { FOnSelectionChanged = std::move(Value); }
    TShellItemDblClick GetOnFileDblClick() const { return FOnFileDblClick; }
    void SetOnFileDblClick(TShellItemDblClick Value) { FOnFileDblClick = std::move(Value); }
    TShellItemDblClick GetOnFolderDblClick() const { return FOnFolderDblClick; }
    void SetOnFolderDblClick(TShellItemDblClick Value) { FOnFolderDblClick = std::move(Value); }
    TShellCanFolderChange GetCanFolderChange() const { return FCanFolderChange; }
    void SetCanFolderChange(TShellCanFolderChange Value) { FCanFolderChange = std::move(Value); }

    // A shell change notice, routed by its event to the Handle...Event operations.
    virtual void NotifyShellChange(LONG Event, LPCITEMIDLIST Item1, LPCITEMIDLIST Item2);
    virtual void HandleRenameEvent(LPCITEMIDLIST, LPCITEMIDLIST) {}
    virtual void HandleCreateEvent(LPCITEMIDLIST) {}
    virtual void HandleRemoveEvent(LPCITEMIDLIST) {}
    virtual void HandleUpdateItemEvent(LPCITEMIDLIST) {}
    virtual void HandleUpdatePathEvent(LPCITEMIDLIST) {}
    virtual void HandleUpdateEvent() {}
    // Runs a verb ("cut", "copy", "paste", "delete") on the selected item through its context
    // menu; the menu's answer.
    virtual HRESULT ExecContextMenuSelected(const String& Verb);
    // The built-in default action: runs a file; folders are the descendants' business.
    virtual void DoDefaultAction(TZYNShellItem* Item, bool& Handled);
    virtual TZYNShellItem* GetSelectedItem() = 0;
    virtual void SetResponseShellItem(TZYNShellItem*) {}
    virtual TZYNShellItem* GetResponseShellItem() { return nullptr; }
    virtual void DoSelectionChanged();

    // The default action on the selection (Enter, double click): the double-click event of a
    // folder or a file, then, unless handled, DoDefaultAction. Whether it was handled.
    bool TakeDefaultAction();
    // Whether the shown folder may change (CanFolderChange, True when unassigned).
    bool IsCanFolderChange(TZYNShellItem* OldFolder, TZYNShellItem* NewFolder);
    // The item's text, with the folder's info tip on a new line when it adds to it.
    String GetInfoTip(TZYNShellItem* Item);
    // Shows the context menu of Count items of Folder at the cursor and runs the chosen
    // command; a "rename" chosen with a RenameProc calls it instead. The command's answer, S_OK
    // when nothing was chosen, or why there was no menu.
    HRESULT ExecExplorerMenu(IShellFolder* Folder, LPCITEMIDLIST* ItemIDs,
                             const TZYNRenameProc& RenameProc, TZYNShellItem* RenameItem, UINT Count);

    // The control's receiver of the shell notifier: all events, to NotifyShellChange. Freeing
    // it with the control unregisters it.
    TZYNNotifierClass* GetNotifier() const { return FNotifier.get(); }

protected:
    // The receiver is registered with the shell notifier while the window exists (not in the
    // designer).
    void CreateWnd() override;
    void DestroyWnd() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void WndProc(TMessage& Message) override;

private:
    std::unique_ptr<TZYNNotifierClass> FNotifier;
    TZYNAboutShellStr FAbout = sZYNShellCaption;
    TNotifyEvent FOnSelectionChanged;
    TShellItemDblClick FOnFileDblClick;
    TShellItemDblClick FOnFolderDblClick;
    TShellCanFolderChange FCanFolderChange;
};

class TZYNShellViewControl;

// A tree linked to a view: setting the link on one side sets the other's when it has none, and
// a link to a control that is destroyed is cleared.
class TZYNShellTreeControl : public TZYNShellControl {
    ZYN_PUBLISHED
public:
    explicit TZYNShellTreeControl(TComponent* AOwner) : TZYNShellControl(AOwner) {}
    TZYNShellViewControl* GetShellView() const { return FShellView; }
    void SetShellView(TZYNShellViewControl* Value);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TZYNShellViewControl* FShellView = nullptr;
};

class TZYNShellViewControl : public TZYNShellControl {
    ZYN_PUBLISHED
public:
    explicit TZYNShellViewControl(TComponent* AOwner) : TZYNShellControl(AOwner) {}
    TZYNShellTreeControl* GetShellTree() const { return FShellTree; }
    void SetShellTree(TZYNShellTreeControl* Value);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TZYNShellTreeControl* FShellTree = nullptr;
};
