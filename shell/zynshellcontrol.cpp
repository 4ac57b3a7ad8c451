/*
 * Implements the drag-and-drop base of the shell controls and the shell control built on it. The
 * base registers its window as an OLE drop target. For each drag event it finds the shell item
 * under the cursor, asks that item's parent folder for a drop target and replays the event there
 * to learn the effect. A helper or the image list draws the drag image. As a drop source it ends
 * the drag on the button that started it. The shell control adds change notices through a notifier
 * receiver, keyboard and double-click verbs, context menus and info tips, and tree and view
 * controls link to each other both ways.
 */
#include "shell/zynshellcontrol.h"

#include <cstring>

#include "platform/classes/published.h"
#include "platform/rtl/strings.h"
#include "platform/shell/contextmenu.h"
#include "platform/shell/queryinfo.h"
#include "platform/shell/shelldataobject.h"
#include "platform/vcl/application.h"
#include "platform/vcl/graphics.h"
#include "platform/win32/clock.h"
#include "platform/win32/imagelist.h"
#include "platform/win32/menus.h"
#include "platform/win32/shellapi.h"
#include "platform/win32/stdctrls.h"
#include "shell/zynshellcalls.h"

ZYN_PROPERTIES(TShellCustomDragDrop, TWinControl) {
    using C = TShellCustomDragDrop;
    P.Add("OnXDebug", &C::GetOnXDebug, &C::SetOnXDebug);
}

ZYN_PROPERTIES(TZYNShellControl, TShellCustomDragDrop) {
    using C = TZYNShellControl;
    P.Add("About", &C::GetAbout, &C::SetAbout).Stored(false);
    P.Add("OnSelectionChanged", &C::GetOnSelectionChanged, &C::SetOnSelectionChanged);
    P.Add("OnFileDblClick", &C::GetOnFileDblClick, &C::SetOnFileDblClick);
    P.Add("OnFolderDblClick", &C::GetOnFolderDblClick, &C::SetOnFolderDblClick);
    P.Add("CanFolderChange", &C::GetCanFolderChange, &C::SetCanFolderChange);
}

ZYN_PROPERTIES(TZYNShellTreeControl, TZYNShellControl) {
    P.Add("ShellView", &TZYNShellTreeControl::GetShellView, &TZYNShellTreeControl::SetShellView);
}

ZYN_PROPERTIES(TZYNShellViewControl, TZYNShellControl) {
    P.Add("ShellTree", &TZYNShellViewControl::GetShellTree, &TZYNShellViewControl::SetShellTree);
}

namespace {

// The buttons QueryContinueDragSrc watches: pressing any of them other than the drag button
// cancels the drag.
const DWORD MouseButtons = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON;

POINT FromPointL(POINTL P) {
    return POINT{P.x, P.y};
}
POINTL ToPointL(POINT P) {
    return POINTL{P.x, P.y};
}

// Whether a scroll bar of the window can still move (its range is wider than its page).
bool HasRange(HWND Window, int Bar) {
    SCROLLINFO Info{};
    Info.cbSize = sizeof Info;
    Info.fMask = SIF_ALL;
    // A window without that bar fails here and counts as not scrollable.
    if (!GetScrollInfo(Window, Bar, &Info)) return false;
    // Example: nMin 0, nMax 99 and nPage 40 give 59, so the bar can scroll; a page of 100 or more
    // gives 0 or less, so it cannot.
    return Info.nMax - Info.nMin - static_cast<int>(Info.nPage) > 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TShellCustomDragDrop

TShellCustomDragDrop::TShellCustomDragDrop(TComponent* AOwner)
    : TWinControl(AOwner), FImageList(std::make_unique<TCustomImageList>(nullptr)) {
    // The private list: one image of the window colour, masked by that colour.
    FImageList->SetWidth(32);
    FImageList->SetHeight(32);
    FImageList->SetMasked(true);
    TBitmap Blank;
    Blank.SetSize(32, 32);
    Blank.GetCanvas()->GetBrush()->SetColor(clWindow);
    Blank.GetCanvas()->FillRect(TRect(0, 0, 32, 32));
    // Masking by clWindow makes every pixel of the single image transparent, so the list
    // GetDragImageHandle hands out draws nothing.
    FImageList->AddMasked(&Blank, clWindow);
}

TShellCustomDragDrop::~TShellCustomDragDrop() {
    // DestroyWnd clears FRegistered when the window goes first, so revoking happens only for a
    // live handle that was registered.
    if (FRegistered && HandleAllocated()) RevokeDragDrop(FHandle);
    FRegistered = false;
}

HRESULT TShellCustomDragDrop::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    // IUnknown is answered with the drop-target interface, so every query for IUnknown yields the
    // same pointer.
    if (riid == IID_IUnknown || riid == IID_IDropTarget)
        *ppv = static_cast<IDropTarget*>(this);
    else if (riid == IID_IDropSource)
        *ppv = static_cast<IDropSource*>(this);
    else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    return S_OK;
}

void TShellCustomDragDrop::CreateWnd() {
    TWinControl::CreateWnd();
    // Windows created while designing are never registered, so FRegistered stays false for them.
    if (GetComponentState().Contains(csDesigning)) return;
    // A failed registration leaves FRegistered false, so neither DestroyWnd nor the destructor
    // revokes anything.
    FRegistered = SUCCEEDED(RegisterDragDrop(FHandle, static_cast<IDropTarget*>(this)));
}

void TShellCustomDragDrop::DestroyWnd() {
    // Revoking comes before the base destroys the handle, while FHandle still names the registered
    // window.
    if (FRegistered) RevokeDragDrop(FHandle);
    FRegistered = false;
    TWinControl::DestroyWnd();
}

HRESULT TShellCustomDragDrop::DragEnter(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt,
                                        DWORD* pdwEffect) {
    // The Ex methods take the effect by reference, so a null pointer must be refused before it is
    // dereferenced.
    if (!pdwEffect) return E_INVALIDARG;
    return DragEnterEx(pDataObj, grfKeyState, FromPointL(pt), *pdwEffect);
}
HRESULT TShellCustomDragDrop::DragOver(DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) {
    if (!pdwEffect) return E_INVALIDARG;
    return DragOverEx(grfKeyState, FromPointL(pt), *pdwEffect);
}
HRESULT TShellCustomDragDrop::DragLeave() {
    return DragLeaveEx();
}
HRESULT TShellCustomDragDrop::Drop(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt,
                                   DWORD* pdwEffect) {
    if (!pdwEffect) return E_INVALIDARG;
    return DropEx(pDataObj, grfKeyState, FromPointL(pt), *pdwEffect);
}
HRESULT TShellCustomDragDrop::QueryContinueDrag(BOOL fEscapePressed, DWORD grfKeyState) {
    return QueryContinueDragSrc(fEscapePressed, grfKeyState);
}
HRESULT TShellCustomDragDrop::GiveFeedback(DWORD dwEffect) {
    return GiveFeedbackSrc(dwEffect);
}

HIMAGELIST TShellCustomDragDrop::GetDragImageHandle() {
    return FImageList->GetHandle();
}

HRESULT TShellCustomDragDrop::QueryContinueDragSrc(BOOL fEscapePressed, DWORD grfKeyState) {
    // Example: in a left-button drag (FDragButton is MK_LBUTTON), also pressing the right button
    // leaves MK_RBUTTON after masking and cancels; releasing the left button with no other button
    // down gives DRAGDROP_S_DROP.
    if (fEscapePressed || (grfKeyState & MouseButtons & ~FDragButton)) return DRAGDROP_S_CANCEL;
    return (grfKeyState & FDragButton) ? S_OK : DRAGDROP_S_DROP;
}

HRESULT TShellCustomDragDrop::GiveFeedbackSrc(DWORD) {
    // Lets OLE draw its standard cursor for every effect.
    return DRAGDROP_S_USEDEFAULTCURSORS;
}

void TShellCustomDragDrop::StartDragging(TMouseButton Button) {
    // Must run before the drag starts, since QueryContinueDragSrc reads FDragButton on every poll;
    // any button but left or right counts as middle.
    FDragButton = Button == mbLeft ? MK_LBUTTON : Button == mbRight ? MK_RBUTTON : MK_MBUTTON;
}

// A hook that does nothing here: GetDropTargetIntf passes each newly hovered item, and DragLeaveEx
// and DropEx pass nullptr.
void TShellCustomDragDrop::SetDropTarget(TZYNShellItem*) {}

void TShellCustomDragDrop::ShowDragImage(bool Show) {
    // Uses the helper when DragEnterEx created one, otherwise the image list's drag image.
    if (FDropHelper)
        FDropHelper->Show(Show ? TRUE : FALSE);
    else
        ImageList_DragShowNolock(Show ? TRUE : FALSE);
}

TComPtr<IDropTarget> TShellCustomDragDrop::GetDropTargetIntf(POINT ScreenPoint) {
    TComPtr<IDropTarget> Target;
    // The image stays hidden while the highlight may change and messages are pumped, and it is
    // shown again even when the lookup throws.
    ShowDragImage(false);
    try {
        const POINT Client = ScreenToClient(ScreenPoint);
        TZYNShellItem* Item = GetShellItemAt(Client.x, Client.y);
        // Empty space falls back to the item GetShellSpaceItem returns.
        if (!Item) Item = GetShellSpaceItem();
        IShellFolder* Parent = Item ? Item->GetParentFolder() : nullptr;
        LPCITEMIDLIST Child = Item ? Item->GetItemID() : nullptr;
        // Target is returned whenever the folder gives one; only when the item differs from
        // GetDropTarget() does SetDropTarget run and messages get pumped, so the new highlight
        // paints at once.
        if (Parent && Child &&
            SUCCEEDED(Parent->GetUIObjectOf(GetHandle(), 1, &Child, IID_IDropTarget, nullptr,
                                            Target.PutVoid())) &&
            Target && Item != GetDropTarget()) {
            SetDropTarget(Item);
            if (Application) Application->ProcessMessages();
        }
    } catch (...) {
        Target.Reset();  // a failing item or folder is no target
    }
    ShowDragImage(true);
    return Target;
}

HRESULT TShellCustomDragDrop::DragEnterEx(IDataObject* DataObj, DWORD KeyState, POINT Pt,
                                          DWORD& Effect) {
    // A new helper is created on each entry and released on leave or drop; without one, the image
    // list's drag image is entered at client coordinates, but only if a drag image exists.
    if (FAILED(CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IDropTargetHelper, FDropHelper.PutVoid())))
        FDropHelper.Reset();
    if (FDropHelper) {
        FDropHelper->DragEnter(GetHandle(), DataObj, &Pt, Effect);
    } else if (ImageList_GetDragImage(nullptr, nullptr)) {
        const POINT Client = ScreenToClient(Pt);
        ImageList_DragEnter(GetHandle(), Client.x, Client.y);
    }
    // Kept so that DropEx can put back the button bits, which are already cleared when Drop
    // arrives.
    FEnterKeyState = KeyState;
    FDataObject = DataObj;
    // Seeds AutoScroll's timer, so no scrolling happens on the first DragOver right after entry.
    FLastScrollTick = GetTickCount64();
    // Probe what a drop here would do.
    const DWORD Allowed = Effect;
    Effect = DROPEFFECT_NONE;
    // The item's target is entered and left at once, only to learn the effect it would give; every
    // event repeats this because the item under the cursor can change. No target means
    // DROPEFFECT_NONE.
    if (TComPtr<IDropTarget> Target = GetDropTargetIntf(Pt)) {
        Effect = Allowed;
        if (FAILED(Target->DragEnter(DataObj, KeyState, ToPointL(Pt), &Effect))) Effect = DROPEFFECT_NONE;
        Target->DragLeave();
    }
    return S_OK;
}

HRESULT TShellCustomDragDrop::DragOverEx(DWORD KeyState, POINT Pt, DWORD& Effect) {
    const DWORD Allowed = Effect;
    Effect = DROPEFFECT_NONE;
    if (TComPtr<IDropTarget> Target = GetDropTargetIntf(Pt)) {
        Effect = Allowed;
        // Each lookup returns a fresh target, which needs DragEnter before DragOver; if either
        // fails, the drop is refused at this point.
        if (FAILED(Target->DragEnter(FDataObject.Get(), KeyState, ToPointL(Pt), &Effect)) ||
            FAILED(Target->DragOver(KeyState, ToPointL(Pt), &Effect)))
            Effect = DROPEFFECT_NONE;
        Target->DragLeave();
    }
    // Scrolling is reported even where the item refuses the drop, so the cursor still shows the
    // scroll effect.
    if (AutoScroll(ScreenToClient(Pt), FLastScrollTick)) Effect |= DROPEFFECT_SCROLL;
    if (FDropHelper) {
        FDropHelper->DragOver(&Pt, Effect);
    } else {
        const POINT Client = ScreenToClient(Pt);
        ImageList_DragMove(Client.x, Client.y);
    }
    return S_OK;
}

HRESULT TShellCustomDragDrop::DragLeaveEx() {
    if (FDropHelper)
        FDropHelper->DragLeave();
    else
        ImageList_DragLeave(GetHandle());
    // Drops the data object and the helper taken at entry and clears the highlight, so nothing
    // carries over to the next drag.
    FDataObject.Reset();
    FDropHelper.Reset();
    SetDropTarget(nullptr);
    return S_OK;
}

HRESULT TShellCustomDragDrop::DropEx(IDataObject* DataObj, DWORD KeyState, POINT Pt, DWORD& Effect) {
    // The buttons are up by now: a drag made with the right one still asks the target what
    // to do.
    KeyState |= FEnterKeyState & (MK_LBUTTON | MK_RBUTTON);
    // The drag image is taken down and messages are pumped so that it is off the screen before the
    // real target runs.
    if (FDropHelper)
        FDropHelper->Drop(DataObj, &Pt, Effect);
    else
        ImageList_DragLeave(GetHandle());
    if (Application) Application->ProcessMessages();
    const DWORD Allowed = Effect;
    Effect = DROPEFFECT_NONE;
    if (TComPtr<IDropTarget> Target = GetDropTargetIntf(Pt)) {
        DWORD Chosen = Allowed;
        // The target is entered and dragged over once before Drop, like any OLE drop target; if it
        // refuses, it is only left.
        if (SUCCEEDED(Target->DragEnter(DataObj, KeyState, ToPointL(Pt), &Chosen)) &&
            SUCCEEDED(Target->DragOver(KeyState, ToPointL(Pt), &Chosen))) {
            // A drop does no more than the dragged items allow.
            Effect = Allowed & GetDropEffectsObj(DataObj);
            // Example: the source allows copy and move but the items' attributes allow only copy,
            // so Effect enters Drop as DROPEFFECT_COPY; a failing Drop reports DROPEFFECT_NONE to
            // the source.
            if (FAILED(Target->Drop(DataObj, KeyState, ToPointL(Pt), &Effect))) Effect = DROPEFFECT_NONE;
        } else {
            Target->DragLeave();
        }
    }
    // Clears the drag state as DragLeaveEx does, since OLE sends no DragLeave after a Drop.
    FDataObject.Reset();
    FDropHelper.Reset();
    SetDropTarget(nullptr);
    return S_OK;
}

bool TShellCustomDragDrop::AutoScroll(POINT ClientPoint, uint64_t& LastTick) {
    const uint64_t Now = GetTickCount64();
    bool Scrolled = false;
    // A LastTick of 0 means no drag has been entered. Because LastTick is reset on every call, the
    // pause is measured from the previous call, and at most one line scrolls per call.
    if (LastTick && Now - LastTick > ZYN_SCROLL_PAUSE && HandleAllocated()) {
        const int Width = GetClientWidth(), Height = GetClientHeight();
        const HWND H = FHandle;
        // Margins are tried top, bottom, left, then right, and the first one with room to scroll
        // wins, so a point in the top-left corner scrolls up only.
        if (ClientPoint.y < ZYN_SCROLL_MARGIN_VERTICAL && HasRange(H, SB_VERT)) {
            SendMessage(H, WM_VSCROLL, SB_LINEUP, 0);
            Scrolled = true;
        } else if (ClientPoint.y >= Height - ZYN_SCROLL_MARGIN_VERTICAL && HasRange(H, SB_VERT)) {
            SendMessage(H, WM_VSCROLL, SB_LINEDOWN, 0);
            Scrolled = true;
        } else if (ClientPoint.x < ZYN_SCROLL_MARGIN_LEFT && HasRange(H, SB_HORZ)) {
            SendMessage(H, WM_HSCROLL, SB_LINELEFT, 0);
            Scrolled = true;
        } else if (ClientPoint.x >= Width - ZYN_SCROLL_MARGIN_RIGHT && HasRange(H, SB_HORZ)) {
            SendMessage(H, WM_HSCROLL, SB_LINERIGHT, 0);
            Scrolled = true;
        }
    }
    LastTick = Now;
    return Scrolled;
}

DWORD TShellCustomDragDrop::GetDropEffectsObj(IDataObject* DataObject) {
    TZynCIDAContents Items;
    // Reads the dragged items as a shell ID-list array (parent plus children); a data object
    // without one, or with no children, permits nothing.
    if (!DataObject || !ZynReadCIDA(DataObject, Items) || Items.Count() == 0) return DROPEFFECT_NONE;
    // The copied parent list is the folder's absolute list.
    TComPtr<IShellFolder> Folder;
    if (FAILED(ShellGetFolderFromItemID(Items.Parent(), Folder)) || !Folder) return DROPEFFECT_NONE;
    std::vector<LPCITEMIDLIST> Children = Items.Children();
    // Only these three attributes are asked for; GetAttributesOf keeps just those all the items
    // share, so the result is what every item allows.
    ULONG Attributes = SFGAO_CANCOPY | SFGAO_CANMOVE | SFGAO_CANLINK;
    if (FAILED(Folder->GetAttributesOf(static_cast<UINT>(Children.size()), Children.data(), &Attributes)))
        return DROPEFFECT_NONE;
    // SFGAO_CANCOPY, CANMOVE and CANLINK have the same bit values as DROPEFFECT_COPY, MOVE and
    // LINK, so the mask converts them directly.
    return Attributes & (DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
}

HRESULT TShellCustomDragDrop::CreateDragSourceHelper(TComPtr<IDragSourceHelper>& Helper) {
    // The caller owns the helper put into Helper; the HRESULT tells whether one was created.
    return CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER,
                            IID_IDragSourceHelper, Helper.PutVoid());
}

// ---------------------------------------------------------------------------------------------
// TZYNShellControl

TZYNShellControl::TZYNShellControl(TComponent* AOwner)
    : TShellCustomDragDrop(AOwner), FNotifier(std::make_unique<TZYNNotifierClass>(SHCNE_ALLEVENTS)) {
    // Notices from the notifier go straight to NotifyShellChange; the receiver exists from
    // construction but is registered only once a window exists.
    FNotifier->SetOnShellUpdate([this](Integer ChangeType, PItemIDList Item1, PItemIDList Item2) {
        NotifyShellChange(ChangeType, Item1, Item2);
    });
}

void TZYNShellControl::CreateWnd() {
    TShellCustomDragDrop::CreateWnd();
    if (GetComponentState().Contains(csDesigning)) return;
    try {
        // Instance() creates the process-wide notifier on first use; each control registers its
        // own receiver on every window creation, matched by the unregistration in DestroyWnd.
        TZYNShellNotifier::Instance()->RegisterReceiver(FNotifier.get());
    } catch (const Exception&) {
        // A shell that cannot watch for changes leaves the control without notices.
    }
}

void TZYNShellControl::DestroyWnd() {
    // ZYN_ACCESS_CURRENT never creates, so if the notifier is already gone or never existed,
    // nothing happens here.
    if (auto* Notifier = TZYNShellNotifier::AccessInstance(ZYN_ACCESS_CURRENT))
        Notifier->UnregisterReceiver(FNotifier.get());
    TShellCustomDragDrop::DestroyWnd();
}

void TZYNShellControl::NotifyShellChange(LONG Event, LPCITEMIDLIST Item1, LPCITEMIDLIST Item2) {
    // Each event goes to one handler: renames pass both lists, old one first; an image update
    // needs no item; events not listed are ignored.
    switch (Event) {
        case SHCNE_RENAMEITEM:
        case SHCNE_RENAMEFOLDER:
            HandleRenameEvent(Item1, Item2);
            break;
        case SHCNE_CREATE:
        case SHCNE_MKDIR:
        case SHCNE_DRIVEADD:
            HandleCreateEvent(Item1);
            break;
        case SHCNE_DELETE:
        case SHCNE_RMDIR:
        case SHCNE_DRIVEREMOVED:
            HandleRemoveEvent(Item1);
            break;
        case SHCNE_MEDIAINSERTED:
        case SHCNE_MEDIAREMOVED:
        case SHCNE_NETSHARE:
        case SHCNE_ATTRIBUTES:
        case SHCNE_UPDATEITEM:
        case SHCNE_ASSOCCHANGED:
            HandleUpdateItemEvent(Item1);
            break;
        case SHCNE_UPDATEDIR:
            HandleUpdatePathEvent(Item1);
            break;
        case SHCNE_UPDATEIMAGE:
            HandleUpdateEvent();
            break;
        default:
            break;
    }
}

HRESULT TZYNShellControl::ExecContextMenuSelected(const String& Verb) {
    TZYNShellItem* Item = GetSelectedItem();
    // Keyboard verbs act on the single selected item only; no selection or no parent folder gives
    // E_FAIL.
    if (!Item || !Item->GetParentFolder()) return E_FAIL;
    LPCITEMIDLIST Child = Item->GetItemID();
    return ExecExplorerCmd(GetHandle(), Item->GetParentFolder(), &Child, Verb, 1);
}

void TZYNShellControl::DoDefaultAction(TZYNShellItem* Item, bool& Handled) {
    // Folders are never handled here; a file is run through its item, and Handled reports whether
    // that succeeded.
    if (Item && !Item->GetIsFolder()) Handled = Item->Execute(GetHandle(), SW_SHOWNORMAL);
}

void TZYNShellControl::DoSelectionChanged() {
    if (FOnSelectionChanged) FOnSelectionChanged(this);
}

bool TZYNShellControl::TakeDefaultAction() {
    TZYNShellItem* Item = GetSelectedItem();
    if (!Item) return false;
    bool Handled = false;
    // The user's handler for this kind of item runs first and may set Handled; the default action
    // runs only if it did not.
    const TShellItemDblClick& Event = Item->GetIsFolder() ? FOnFolderDblClick : FOnFileDblClick;
    if (Event) Event(this, Item, Handled);
    if (!Handled) DoDefaultAction(Item, Handled);
    return Handled;
}

bool TZYNShellControl::IsCanFolderChange(TZYNShellItem* OldFolder, TZYNShellItem* NewFolder) {
    bool AllowChange = true;
    // Without a handler every change is allowed.
    if (FCanFolderChange) FCanFolderChange(this, OldFolder, NewFolder, AllowChange);
    return AllowChange;
}

String TZYNShellControl::GetInfoTip(TZYNShellItem* Item) {
    if (!Item) return String();
    const String Text = Item->GetText();
    IShellFolder* Parent = Item->GetParentFolder();
    LPCITEMIDLIST Child = Item->GetItemID();
    TComPtr<IQueryInfo> Info;
    // Without a parent folder or an info-tip interface, the tip is just the caption.
    if (!Parent || FAILED(Parent->GetUIObjectOf(GetHandle(), 1, &Child, IID_IQueryInfo, nullptr,
                                                Info.PutVoid())) || !Info)
        return Text;
    LPWSTR Wide = nullptr;
    String Tip;
    if (SUCCEEDED(Info->GetInfoTip(0, &Wide)) && Wide) {
        Tip = ZynAnsiFromWide(Wide);
        if (Tip.size() > 1300) Tip.resize(1300);
        CoTaskMemFree(Wide);
    }
    // Example: caption "Readme" and tip "Type: Text Document" give two lines; a tip that already
    // contains the caption gives just the caption, so nothing is shown twice.
    if (Tip.empty() || Pos(Tip, Text) > 0) return Text;
    return Text + sLineBreak + Tip;
}

HRESULT TZYNShellControl::ExecExplorerMenu(IShellFolder* Folder, LPCITEMIDLIST* ItemIDs,
                                           const TZYNRenameProc& RenameProc,
                                           TZYNShellItem* RenameItem, UINT Count) {
    if (!Folder) return E_INVALIDARG;
    IntMenuHandler Handler;
    TComPtr<IContextMenu> Menu;
    HRESULT Hr = Folder->GetUIObjectOf(GetHandle(), Count, ItemIDs, IID_IContextMenu, nullptr,
                                       Menu.PutVoid());
    if (FAILED(Hr) || !Menu) return FAILED(Hr) ? Hr : E_FAIL;
    HMENU Popup = CreatePopupMenu();
    Handler.SetContextMenu(Menu.Get());
    // CMF_CANRENAME lets the menu offer its rename entry only when a rename procedure exists to
    // carry it out.
    const UINT Flags = RenameProc ? CMF_EXPLORE | CMF_CANRENAME : CMF_EXPLORE;
    // Command IDs start at 1, so a 0 from TrackPopupMenuEx means nothing was chosen; ID minus 1 is
    // the offset the menu expects back (ID 5 is offset 4).
    Hr = Handler.GetMenu()->QueryContextMenu(Popup, 0, 1, 0x7FFF, Flags);
    if (SUCCEEDED(Hr)) {
        POINT At;
        GetCursorPos(&At);
        const auto Command = static_cast<UINT>(TrackPopupMenuEx(
            Popup, TPM_RETURNCMD | TPM_RIGHTBUTTON, At.x, At.y, Handler.GetHandle(), nullptr));
        Hr = S_OK;
        if (Command > 0) {
            char Verb[255] = {};
            // If the handler fails or writes no verb, the buffer stays zeroed, so only a real
            // "rename" verb reaches RenameProc.
            Handler.GetMenu()->GetCommandString(Command - 1, GCS_VERBA, nullptr, Verb, sizeof Verb);
            Verb[sizeof Verb - 1] = '\0';
            if (RenameProc && SameText(Verb, "rename")) {
                (void)RenameItem;  // the procedure knows the item it edits
                RenameProc();
            } else {
                CMINVOKECOMMANDINFO Info{};
                Info.cbSize = CMINVOKECOMMANDINFO_SIZE;
                Info.hwnd = GetHandle();
                // The command is passed as an offset in lpVerb's low word, the form InvokeCommand
                // accepts for a command chosen from the menu.
                Info.lpVerb = reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(Command - 1));
                Info.nShow = SW_SHOWNORMAL;
                Hr = Handler.GetMenu()->InvokeCommand(&Info);
            }
        }
    }
    if (Popup) DestroyMenu(Popup);
    return Hr;
}

void TZYNShellControl::KeyDown(Word& Key, TShiftState Shift) {
    // The base handles the key first; Enter then runs the default action and no verb follows.
    TShellCustomDragDrop::KeyDown(Key, Shift);
    const bool Ctrl = Shift.Contains(ssCtrl), ShiftKey = Shift.Contains(ssShift);
    if (Key == VK_RETURN) {
        TakeDefaultAction();
        return;
    }
    const char* Verb = nullptr;
    // The usual clipboard and delete keys map to the shell's verbs, which run on the selection
    // without showing a menu.
    if (Ctrl && Key == 'X')
        Verb = "cut";
    else if (Ctrl && (Key == 'C' || Key == VK_INSERT))
        Verb = "copy";
    else if ((Ctrl && Key == 'V') || (ShiftKey && Key == VK_INSERT))
        Verb = "paste";
    else if (Key == VK_DELETE)
        Verb = "delete";
    if (Verb) ExecContextMenuSelected(Verb);
}

void TZYNShellControl::WndProc(TMessage& Message) {
    // A double-click that the default action handles is consumed; any other goes to the base.
    if (Message.Msg == WM_LBUTTONDBLCLK && TakeDefaultAction()) {
        Message.Result = 0;
        return;
    }
    TShellCustomDragDrop::WndProc(Message);
}

// ---------------------------------------------------------------------------------------------
// The tree and view links

void TZYNShellTreeControl::SetShellView(TZYNShellViewControl* Value) {
    // Linking goes both ways: each setter sets the other side only when that side is empty, so the
    // mutual calls stop after one round and keep any existing link the other control has.
    if (Value == FShellView) return;
    // Free notification moves from the old partner to the new one, so Notification can clear the
    // pointer when the partner is destroyed.
    if (FShellView) FShellView->RemoveFreeNotification(this);
    FShellView = Value;
    if (!Value) return;
    Value->FreeNotification(this);
    if (!Value->GetShellTree()) Value->SetShellTree(this);
}

void TZYNShellTreeControl::Notification(TComponent* AComponent, TOperation Operation) {
    TZYNShellControl::Notification(AComponent, Operation);
    // Clears the link when the linked view is destroyed, so no dangling pointer remains.
    if (Operation == opRemove && AComponent == FShellView) FShellView = nullptr;
}

// Mirrors SetShellView, and the two-way link ends the same way.
void TZYNShellViewControl::SetShellTree(TZYNShellTreeControl* Value) {
    if (Value == FShellTree) return;
    if (FShellTree) FShellTree->RemoveFreeNotification(this);
    FShellTree = Value;
    if (!Value) return;
    Value->FreeNotification(this);
    if (!Value->GetShellView()) Value->SetShellView(this);
}

void TZYNShellViewControl::Notification(TComponent* AComponent, TOperation Operation) {
    TZYNShellControl::Notification(AComponent, Operation);
    // Clears the link when the linked tree is destroyed, as the tree does for its view.
    if (Operation == opRemove && AComponent == FShellTree) FShellTree = nullptr;
}
