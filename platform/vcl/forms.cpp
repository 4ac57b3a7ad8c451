/*
 * Runs the top-level form: its published property table, its window styles, showing and
 * positioning, focus, keyboard routing, closing, the modal loop, its canvas and its message
 * handling. Setters that change the window's look call StyleChanged, which recreates the window so
 * that CreateParams turns BorderStyle, BorderIcons, FormStyle and Position into window styles.
 * Showing passes through UpdateShowing and ShowingChanged: OnShow, centring, ShowWindow, then
 * focus to the active control. Keys go to ZynPreviewKey, which tries KeyPreview, then menu
 * shortcuts, then DialogKey for Tab, Enter and Escape. Close and ShowModal share FModal and
 * FModalResult, and Release defers deletion to a posted CM_RELEASE that Dispatch acts on.
 */
#include "platform/vcl/forms.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/classes/published.h"
#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/vcl/application.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/stdctrls.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/modal.h"

// Each entry ties a published name to a getter and setter pair. Visible's default of false matches
// the constructor's FVisible = false.
ZYN_PROPERTIES(TForm, TControl) {
    P.Add("Caption", &TControl::GetCaption, &TControl::SetCaption);
    P.Add("Color", &TCustomForm::GetColor, &TCustomForm::SetColor)
        .Default(clBtnFace)
        .Idents(&ColorIdents);
    P.Add("BorderStyle", &TCustomForm::GetBorderStyle, &TCustomForm::SetBorderStyle)
        .Default(bsSizeable);
    P.Add("BorderIcons", &TCustomForm::GetBorderIcons, &TCustomForm::SetBorderIcons)
        .Default(TBorderIcons{biSystemMenu, biMinimize, biMaximize});
    P.Add("FormStyle", &TCustomForm::GetFormStyle, &TCustomForm::SetFormStyle).Default(fsNormal);
    P.Add("WindowState", &TCustomForm::GetWindowState, &TCustomForm::SetWindowState)
        .Default(wsNormal);
    P.Add("Visible", &TControl::GetVisible, &TControl::SetVisible).Default(false);
    P.Add("Menu", &TCustomForm::GetMenu, &TCustomForm::SetMenu);
    P.Add("Position", &TCustomForm::GetPosition, &TCustomForm::SetPosition).Default(poDesigned);
    P.Add("ActiveControl", &TCustomForm::GetSetActiveControl, &TCustomForm::SetActiveControl);
    P.Add("KeyPreview", &TCustomForm::GetKeyPreview, &TCustomForm::SetKeyPreview).Default(false);
    P.Add("OnEnter", &TWinControl::GetOnEnter, &TWinControl::SetOnEnter);
    P.Add("OnExit", &TWinControl::GetOnExit, &TWinControl::SetOnExit);
    P.Add("OnKeyDown", &TWinControl::GetOnKeyDown, &TWinControl::SetOnKeyDown);
    P.Add("OnKeyUp", &TWinControl::GetOnKeyUp, &TWinControl::SetOnKeyUp);
    P.Add("OnKeyPress", &TWinControl::GetOnKeyPress, &TWinControl::SetOnKeyPress);
    P.Add("OnShow", &TCustomForm::GetOnShow, &TCustomForm::SetOnShow);
    P.Add("OnHide", &TCustomForm::GetOnHide, &TCustomForm::SetOnHide);
    P.Add("OnPaint", &TCustomForm::GetOnPaint, &TCustomForm::SetOnPaint);
    P.Add("OnClose", &TCustomForm::GetOnClose, &TCustomForm::SetOnClose);
    P.Add("OnCloseQuery", &TCustomForm::GetOnCloseQuery, &TCustomForm::SetOnCloseQuery);
    P.Add("OnActivate", &TCustomForm::GetOnActivate, &TCustomForm::SetOnActivate);
    P.Add("OnDeactivate", &TCustomForm::GetOnDeactivate, &TCustomForm::SetOnDeactivate);
}

// Walks up the parent chain and returns the first form it meets. A form passed in is returned as
// itself. A null Control, or a chain that holds no form, gives nullptr.
TCustomForm* GetParentForm(TControl* Control) {
    while (Control && !dynamic_cast<TCustomForm*>(Control)) Control = Control->GetParent();
    return dynamic_cast<TCustomForm*>(Control);
}

// A new form starts hidden at 100,100 with a size of 400 by 300. It joins Screen's list only when
// Screen exists.
TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
    FVisible = false;
    FLeft = 100;
    FTop = 100;
    FWidth = 400;
    FHeight = 300;
    if (Screen) Screen->AddForm(this);
}

// The Integer argument is ignored; construction is the same as with the one-argument constructor.
TCustomForm::TCustomForm(TComponent* AOwner, Integer) : TCustomForm(AOwner) {}

// The canvas DC is released while the window still exists, because FreeCanvasDC only calls
// ReleaseDC when a handle is allocated. The form also leaves Screen's list before its window goes.
TCustomForm::~TCustomForm() {
    Destroying();
    FreeCanvasDC();
    if (Screen) Screen->RemoveForm(this);
    // The form's own message handling must still be there while its window goes.
    DestroyHandle();
}

void TCustomForm::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    // Drops the child, group and tab-stop bits that the base class params may carry. A form only
    // becomes a child below, and only when it has a parent or is an MDI child.
    Params.Style &= ~(WS_CHILD | WS_GROUP | WS_TABSTOP);
    const bool Child = FParent || FFormStyle == fsMDIChild;
    if (Child) {
        Params.Style |= WS_CHILD;
        if (FFormStyle == fsMDIChild) {
            Params.ExStyle |= WS_EX_MDICHILD;
            // An MDI child is parented to the frame's MDIClient window, not to the frame itself.
            // CreateWnd has already thrown if there is no frame.
            if (TCustomForm* Frame = MDIFrame()) Params.WndParent = Frame->GetClientHandle();
        }
    } else if (!FParentWindow) {
        // A top-level form without ParentWindow gets the application window as its owner, or no
        // owner when Application is null.
        Params.WndParent = Application ? Application->GetHandle() : nullptr;
    }
    // bsNone adds WS_POPUP only for a top-level form, so a child form with bsNone has no frame at
    // all.
    switch (FBorderStyle) {
        case bsNone:
            if (!Child) Params.Style |= WS_POPUP;
            break;
        case bsSingle:
        case bsToolWindow:
            Params.Style |= WS_CAPTION | WS_BORDER;
            break;
        case bsSizeable:
        case bsSizeToolWin:
            Params.Style |= WS_CAPTION | WS_THICKFRAME;
            break;
        case bsDialog:
            Params.Style |= WS_POPUP | WS_CAPTION;
            Params.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
            break;
    }
    if (FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin)
        Params.ExStyle |= WS_EX_TOOLWINDOW;
    if (FBorderStyle != bsNone) {
        if (FBorderIcons.Contains(biSystemMenu)) Params.Style |= WS_SYSMENU;
        // Only bsSingle and bsSizeable get minimize and maximize boxes. Tool windows and dialogs
        // never show them, whatever BorderIcons holds.
        if (FBorderStyle == bsSingle || FBorderStyle == bsSizeable) {
            if (FBorderIcons.Contains(biMinimize)) Params.Style |= WS_MINIMIZEBOX;
            if (FBorderIcons.Contains(biMaximize)) Params.Style |= WS_MAXIMIZEBOX;
        }
        // Example: bsSingle with {biSystemMenu, biHelp} gives WS_CAPTION, WS_BORDER and
        // WS_SYSMENU, and no min or max box, so the help button is added. bsSizeable with the
        // default icons plus biHelp gets both boxes, so no help button.
        if (FBorderIcons.Contains(biHelp) &&
            (FBorderStyle == bsDialog || !(Params.Style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))))
            Params.ExStyle |= WS_EX_CONTEXTHELP;
    }
    if (FFormStyle == fsStayOnTop) Params.ExStyle |= WS_EX_TOPMOST;
    // Assigns rather than ORs, so this replaces any class style the base params set.
    Params.WindowClass.style = CS_DBLCLKS;
    // poDefault lets the OS choose both place and size; poDefaultPosOnly only the place,
    // poDefaultSizeOnly only the size. Child forms always keep their own bounds.
    if (!Child && (FPosition == poDefault || FPosition == poDefaultPosOnly))
        Params.X = Params.Y = CW_USEDEFAULT;
    if (!Child && (FPosition == poDefault || FPosition == poDefaultSizeOnly))
        Params.Width = Params.Height = CW_USEDEFAULT;
}

// Returns the main form only when it is an MDI frame and is not this form.
TCustomForm* TCustomForm::MDIFrame() const {
    TCustomForm* Main = Application ? Application->GetMainForm() : nullptr;
    return Main && Main != this && Main->GetFormStyle() == fsMDIForm ? Main : nullptr;
}

void TCustomForm::CreateWnd() {
    // An MDI child needs the frame's window, and with it the MDIClient, before its own window can
    // be created under it.
    if (FFormStyle == fsMDIChild) {
        TCustomForm* Frame = MDIFrame();
        if (!Frame) throw EInvalidOperation(SNoMDIForm);
        Frame->HandleNeeded();
    }
    TWinControl::CreateWnd();
    // The menu bar can only be attached once the window handle exists. Before that, SetMenu only
    // stores the menu.
    if (FMenu) {
        ::SetMenu(FHandle, FMenu->GetHandle());
        FMenu->ZynSetWindow(FHandle);
    }
    if (FFormStyle != fsMDIForm) return;
    // The zeroed CLIENTCREATESTRUCT passes no Window menu handle to the MDI client.
    CLIENTCREATESTRUCT CCS{};
    RECT R;
    GetClientRect(FHandle, &R);
    // The MDI client starts out filling the frame's whole client area.
    FClientHandle = CreateWindowEx(WS_EX_CLIENTEDGE, "MDIClient", nullptr,
                                   WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_GROUP | WS_TABSTOP,
                                   0, 0, R.right, R.bottom, FHandle, nullptr, nullptr, &CCS);
    if (!FClientHandle)
        throw EOSError(Format(SOSError, {static_cast<Integer>(GetLastError()),
                                         "Cannot create the MDI client window"}),
                       GetLastError());
}

// A top-level form shows whenever it is Visible. A child form also needs its parent to be showing.
// An MDI child with no FParent only needs Visible.
bool TCustomForm::WantsShowing() const {
    if (FParent || FFormStyle == fsMDIChild) return FVisible && (!FParent || FParent->GetShowing());
    return FVisible;
}

// Without a handle nothing happens. OnShow runs before centring and ShowWindow, so a size set in
// OnShow is the one ApplyPosition centres. FHandle is tested again on hide because OnHide runs
// first.
void TCustomForm::ShowingChanged() {
    if (!FHandle) return;
    if (FShowing) {
        DoShow();
        ApplyPosition();
        // WindowState picks the show command, so a form set to wsMaximized before showing opens
        // maximized.
        int Command = SW_SHOWNORMAL;
        if (FWindowState == wsMinimized) Command = SW_SHOWMINIMIZED;
        if (FWindowState == wsMaximized) Command = SW_SHOWMAXIMIZED;
        ShowWindow(FHandle, Command);
    } else {
        DoHide();
        if (FHandle) ShowWindow(FHandle, SW_HIDE);
    }
}

void TCustomForm::UpdateShowing() {
    const bool Was = FShowing;
    TWinControl::UpdateShowing();
    // The children show after the form: the focus goes to the active control once they do,
    // or to the first tab stop.
    if (Was || !FShowing || FWindowState == wsMinimized) return;
    TWinControl* Target = FActiveControl && FActiveControl->CanFocus()
                              ? FActiveControl
                              : FindNextControl(nullptr, true);
    if (Target) Target->SetFocus();
}

// Example: on a 1920 by 1080 screen, a 400 by 300 form gets X = (1920 - 400) / 2 = 760 and Y =
// (1080 - 300) / 2 = 390. Positions other than the four centring ones leave the bounds as they
// are.
void TCustomForm::ApplyPosition() {
    const int Sw = GetSystemMetrics(SM_CXSCREEN), Sh = GetSystemMetrics(SM_CYSCREEN);
    RECT Around{0, 0, Sw, Sh};
    // Only a form with a handle and a visible window counts as something to centre on. So a hidden
    // owner falls back to the main form, and then to the screen.
    auto FormRect = [](TComponent* C) -> const TCustomForm* {
        auto* F = dynamic_cast<TCustomForm*>(C);
        return F && F->HandleAllocated() && IsWindowVisible(F->FHandle) ? F : nullptr;
    };
    const TCustomForm* Other = nullptr;
    switch (FPosition) {
        case poScreenCenter:
        case poDesktopCenter:
            break;
        case poOwnerFormCenter:
            Other = FormRect(GetOwner());
            [[fallthrough]];
        case poMainFormCenter:
            if (!Other && Application) Other = FormRect(Application->GetMainForm());
            // A form never centres on itself; the screen rectangle is used instead.
            if (Other == this) Other = nullptr;
            if (Other) Around = Other->GetBoundsRect();
            break;
        default:
            return;
    }
    const int X = Around.left + (Around.right - Around.left - FWidth) / 2;
    const int Y = Around.top + (Around.bottom - Around.top - FHeight) / 2;
    // Results are clamped at 0. For example, a 400-wide form centred over a 200-wide owner at left
    // 0 gives X = -100, which becomes 0.
    SetBounds(std::max(0, X), std::max(0, Y), FWidth, FHeight);
}

void TCustomForm::SetPosition(TPosition Value) {
    if (FPosition == Value) return;
    FPosition = Value;
    // Only the default placements feed CreateParams, so only they force a new window. They only do
    // so while the form is hidden; the centring positions apply at the next show.
    const bool DefaultPlace =
        Value == poDefault || Value == poDefaultPosOnly || Value == poDefaultSizeOnly;
    if (DefaultPlace && !FShowing) StyleChanged();
}

void TCustomForm::SetActiveControl(TWinControl* Value) {
    // Only a control inside this form is accepted. A control on another form raises
    // EInvalidOperation.
    if (Value && GetParentForm(Value) != this)
        throw EInvalidOperation("Invalid control for the form's ActiveControl");
    if (FActiveControl) FActiveControl->RemoveFreeNotification(this);
    FActiveControl = Value;
    FFocused = nullptr;
    if (!Value) return;
    // The free notification lets Notification clear FActiveControl if the control is destroyed.
    Value->FreeNotification(this);
    // Focus moves now only if the form is showing, is not loading, and the control can take focus.
    // Otherwise UpdateShowing focuses it when the form next shows.
    if (FShowing && !GetComponentState().Contains(csLoading) && Value->CanFocus())
        Value->SetFocus();
}

// Tracks the focused control under its own free notification. The previous one keeps its
// notification if it is also the active control, because FActiveControl still needs it. Focus on
// the form itself is ignored.
void TCustomForm::ZynFocusChanged(TWinControl* Control) {
    if (Control == this || FFocused == Control) return;
    if (FFocused && FFocused != FActiveControl) FFocused->RemoveFreeNotification(this);
    FFocused = Control;
    if (Control) Control->FreeNotification(this);
}

void TCustomForm::SetMenu(TMainMenu* Value) {
    if (FMenu == Value) return;
    // The old menu is unhooked from this window before the new one is stored.
    if (FMenu) {
        FMenu->RemoveFreeNotification(this);
        FMenu->ZynSetWindow(nullptr);
    }
    FMenu = Value;
    if (Value) Value->FreeNotification(this);
    if (!FHandle) return;
    ::SetMenu(FHandle, Value ? Value->GetHandle() : nullptr);
    if (Value) Value->ZynSetWindow(FHandle);
    // Adding or removing a menu bar changes the window's client area, so the bounds are read
    // again.
    UpdateBounds();
}

void TCustomForm::DestroyWnd() {
    // The menu bar belongs to the menu: the window must not take it along.
    if (FHandle && ::GetMenu(FHandle)) ::SetMenu(FHandle, nullptr);
    // The menu forgets the window handle that is about to be destroyed.
    if (FMenu) FMenu->ZynSetWindow(nullptr);
    TWinControl::DestroyWnd();
}

// Clears each pointer that refers to a removed component. The menu bar is only detached from the
// window when the form is not itself being destroyed.
void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FActiveControl) FActiveControl = nullptr;
    if (AComponent == FFocused) FFocused = nullptr;
    if (AComponent == FMenu) {
        if (FHandle && !GetComponentState().Contains(csDestroying)) ::SetMenu(FHandle, nullptr);
        FMenu = nullptr;
    }
}

// Searches depth-first through each control's tab list for the control whose handle is Window. The
// form's own handle returns the form. A null Window matches nothing and gives nullptr.
TWinControl* TCustomForm::FindControl(HWND Window) {
    std::function<TWinControl*(TWinControl*)> Search = [&](TWinControl* Parent) -> TWinControl* {
        for (TWinControl* W : Parent->GetTabList()) {
            if (W->HandleAllocated() && W->GetHandle() == Window) return W;
            if (TWinControl* Found = Search(W)) return Found;
        }
        return nullptr;
    };
    if (Window && Window == FHandle) return this;
    return Search(this);
}

// The main menu is tried first. Then each popup menu is tried, from the focused control up through
// its parents. If Focus belongs to no control here, only the main menu is tried.
bool TCustomForm::IsShortCut(Word Key, TShiftState Shift, HWND Focus) {
    if (FMenu && FMenu->IsShortCut(Key, Shift)) return true;
    for (TControl* C = FindControl(Focus); C; C = C->GetParent())
        if (TPopupMenu* Popup = C->GetPopupMenu(); Popup && Popup->IsShortCut(Key, Shift))
            return true;
    return false;
}

bool TCustomForm::ZynPreviewKey(MSG& Msg) {
    // Only key-down messages are previewed. Returning true reports the key as handled.
    if (Msg.message != WM_KEYDOWN && Msg.message != WM_SYSKEYDOWN) return false;
    Word Key = static_cast<Word>(Msg.wParam);
    const TShiftState Shift = KeyboardStateToShiftState();
    // With KeyPreview on, the form's KeyDown sees keys aimed at its children first. Setting Key to
    // 0 swallows the key, and any other change is written back into the message.
    if (FKeyPreview && Msg.hwnd != FHandle) {
        KeyDown(Key, Shift);
        if (Key == 0) return true;
        Msg.wParam = Key;
    }
    if (IsShortCut(Key, Shift, Msg.hwnd)) return true;
    // Dialog keys are only tried for WM_KEYDOWN, so Alt combinations sent as WM_SYSKEYDOWN never
    // reach DialogKey.
    return Msg.message == WM_KEYDOWN && DialogKey(Msg);
}

namespace {

// The first button of the form (any depth) that answers Pick, or nullptr.
TButton* FindButton(TWinControl* Parent, const std::function<bool(TButton*)>& Pick) {
    // Checks each control before its children, in tab order.
    for (TWinControl* W : Parent->GetTabList()) {
        if (auto* B = dynamic_cast<TButton*>(W); B && Pick(B)) return B;
        if (TButton* Found = FindButton(W, Pick)) return Found;
    }
    return nullptr;
}

// A button a key may press: it shows and takes input.
bool Usable(TButton* B) {
    return B && B->CanFocus() && B->HandleAllocated() && IsWindowVisible(B->GetHandle());
}

}  // namespace

// The focused window's WM_GETDLGCODE answer decides which keys it keeps. DLGC_WANTALLKEYS leaves
// every key to that control.
bool TCustomForm::DialogKey(const MSG& Msg) {
    const HWND Focus = GetFocus();
    MSG Copy = Msg;
    const LRESULT Code =
        Focus ? SendMessage(Focus, WM_GETDLGCODE, Msg.wParam, reinterpret_cast<LPARAM>(&Copy)) : 0;
    if (Code & DLGC_WANTALLKEYS) return false;
    const bool Ctrl = GetKeyState(VK_CONTROL) < 0, Alt = GetKeyState(VK_MENU) < 0;
    switch (Msg.wParam) {
        case VK_TAB: {
            TWinControl* Current = FindControl(Focus);
            // Ctrl+Tab is offered through CM_DIALOGKEY to each ancestor of the focused control,
            // nearest first. The first one that answers nonzero takes it.
            if (Ctrl && !Alt) {
                for (TWinControl* W = Current ? Current->GetParent() : nullptr; W;
                     W = W->GetParent())
                    if (W->Perform(CM_DIALOGKEY, Msg.wParam, 0)) return true;
                return false;
            }
            if ((Code & DLGC_WANTTAB) || Alt) return false;
            // Tab moves forward and Shift+Tab backward, because a GetKeyState value of 0 or more
            // means Shift is up. Focus on the form itself starts the search from the beginning.
            if (TWinControl* Next = FindNextControl(Current == this ? nullptr : Current,
                                                    GetKeyState(VK_SHIFT) >= 0))
                Next->SetFocus();
            return true;
        }
        case VK_RETURN: {
            // A focused push button is pressed itself (the OS model's dialog-key handling
            // does that); otherwise the default button, when it can be pressed.
            if (Focus && (Code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
                return ZynDialogKey(::GetParent(Focus), Msg);
            TButton* Default = FindButton(this, [](TButton* B) { return B->GetDefault(); });
            if (!Default) return false;
            // A default button that exists but is hidden or disabled still swallows Enter without
            // a click. The same rule holds for the cancel button and Escape.
            if (Usable(Default)) Default->Click();
            return true;
        }
        case VK_ESCAPE: {
            TButton* Cancel = FindButton(this, [](TButton* B) { return B->GetCancel(); });
            if (!Cancel) return false;
            if (Usable(Cancel)) Cancel->Click();
            return true;
        }
        default:
            return false;
    }
}

// While loading, Visible is only recorded. Loaded applies it once streaming ends, so the form
// never shows half loaded.
void TCustomForm::SetVisible(bool Value) {
    if (GetComponentState().Contains(csLoading)) {
        FShowWhenLoaded = Value;
        return;
    }
    TWinControl::SetVisible(Value);
}

void TCustomForm::Loaded() {
    TWinControl::Loaded();
    if (FShowWhenLoaded) {
        FShowWhenLoaded = false;
        SetVisible(true);
    }
}

void TCustomForm::Show() {
    SetVisible(true);
    // BringToFront does nothing until the window exists and is showing.
    BringToFront();
}

void TCustomForm::Hide() {
    SetVisible(false);
}

void TCustomForm::BringToFront() {
    if (FHandle && FShowing) SetWindowPos(FHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Closing is allowed unless an OnCloseQuery handler sets CanClose to false.
bool TCustomForm::CloseQuery() {
    bool CanClose = true;
    if (FOnCloseQuery) FOnCloseQuery(this, CanClose);
    return CanClose;
}

void TCustomForm::DoClose(TCloseAction& Action) {
    if (FOnClose) FOnClose(this, Action);
}

void TCustomForm::Close() {
    // During ShowModal, Close only sets mrCancel. The modal loop then runs CloseQuery and OnClose
    // itself.
    if (FModal) {
        FModalResult = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction Action = caHide;
    // An MDI child minimizes when it has a minimize icon, and otherwise stays open unless OnClose
    // picks another action.
    if (FFormStyle == fsMDIChild) Action = FBorderIcons.Contains(biMinimize) ? caMinimize : caNone;
    DoClose(Action);
    if (Action == caNone) return;
    // Closing the main form ends the application, whatever action OnClose chose, unless it chose
    // caNone.
    if (Application && Application->GetMainForm() == this) {
        Application->Terminate();
        return;
    }
    switch (Action) {
        case caHide:
            Hide();
            break;
        case caMinimize:
            SetWindowState(wsMinimized);
            break;
        case caFree:
            Release();
            break;
        default:
            break;
    }
}

// Deletion waits for CM_RELEASE to come through the message queue, so the form is not deleted
// while its own code is still on the stack.
void TCustomForm::Release() {
    PostMessage(GetHandle(), CM_RELEASE, 0, 0);
}

TModalResult TCustomForm::ShowModal() {
    // A form can only go modal while it is hidden, enabled, not already modal and not an MDI
    // child.
    if (FVisible || !FEnabled || FModal || FFormStyle == fsMDIChild)
        throw EInvalidOperation(SCannotShowModal);
    if (HWND Capture = GetCapture()) SendMessage(Capture, WM_CANCELMODE, 0, 0);
    ReleaseCapture();
    // The handle is taken before showing, so the form can leave itself out of the windows it
    // disables.
    const HWND Self = GetHandle();
    const HWND ActiveBefore = GetActiveWindow();
    // The other windows of the thread are disabled while the form is up.
    struct TCollect {
        HWND Self;
        std::vector<HWND> Windows;
    } Collect{Self, {}};
    // Collects the thread's visible, enabled top-level windows. Only these are disabled, and only
    // these are re-enabled, by Finish.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND H, LPARAM L) -> BOOL {
            auto* C = reinterpret_cast<TCollect*>(L);
            if (H != C->Self && IsWindowVisible(H) && IsWindowEnabled(H)) C->Windows.push_back(H);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&Collect));
    for (HWND H : Collect.Windows) EnableWindow(H, FALSE);
    FModal = true;
    auto Finish = [&] {
        FModal = false;
        for (HWND H : Collect.Windows)
            if (IsWindow(H)) EnableWindow(H, TRUE);
        if (ActiveBefore && IsWindow(ActiveBefore)) SetActiveWindow(ActiveBefore);
    };
    try {
        FModalResult = mrNone;
        Show();
        do {
            // A scripted user acts while the loop has nothing to do.
            if (!ZynModalWait(Self)) FModalResult = mrCancel;
            MSG Waiting;
            // Waits for one message only while no result is set and a message is waiting. So the
            // loop never blocks once Close or a button has set the result.
            if (FModalResult == mrNone && PeekMessage(&Waiting, nullptr, 0, 0, PM_NOREMOVE))
                Application->HandleMessage();
            // Ending the application cancels the modal loop without asking CloseQuery.
            if (Application->GetTerminated()) {
                FModalResult = mrCancel;
            } else if (FModalResult != mrNone) {
                TCloseAction Action = caNone;
                if (CloseQuery()) {
                    Action = caHide;
                    DoClose(Action);
                }
                // A refused CloseQuery, or caNone from OnClose, resets the result, and the loop
                // keeps running.
                if (Action == caNone) FModalResult = mrNone;
                // caFree posts the release, but the result is still returned. The form is deleted
                // later, when the caller's message loop handles CM_RELEASE.
                if (Action == caFree) Release();
            }
        } while (FModalResult == mrNone);
        FModal = false;
        Hide();
    } catch (...) {
        Finish();
        throw;
    }
    Finish();
    return FModalResult;
}

// Recreates the window so that CreateParams applies the new styles. This is skipped while loading,
// designing or destroying.
void TCustomForm::StyleChanged() {
    const TComponentState S = GetComponentState();
    if (S.Contains(csLoading) || S.Contains(csDesigning) || S.Contains(csDestroying)) return;
    RecreateWnd();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
    if (FBorderStyle == Value) return;
    FBorderStyle = Value;
    StyleChanged();
}

void TCustomForm::SetBorderIcons(TBorderIcons Value) {
    if (FBorderIcons == Value) return;
    FBorderIcons = Value;
    StyleChanged();
}

void TCustomForm::SetFormStyle(TFormStyle Value) {
    if (FFormStyle == Value) return;
    FFormStyle = Value;
    StyleChanged();
}

void TCustomForm::SetWindowState(TWindowState Value) {
    if (FWindowState == Value) return;
    FWindowState = Value;
    // Without a handle or while hidden, only the field changes. ShowingChanged applies it at the
    // next show.
    if (!FHandle || !FShowing) return;
    ShowWindow(FHandle, Value == wsMinimized   ? SW_MINIMIZE
                        : Value == wsMaximized ? SW_SHOWMAXIMIZED
                                               : SW_RESTORE);
}

void TCustomForm::DoShow() {
    if (FOnShow) FOnShow(this);
}

void TCustomForm::DoHide() {
    if (FOnHide) FOnHide(this);
}

void TCustomForm::Paint() {
    if (FOnPaint) FOnPaint(this);
}

namespace {

// The form's canvas: asks the form for a DC when it needs one outside painting.
class TFormCanvas : public TCanvas {
public:
    explicit TFormCanvas(std::function<HDC()> Make) : FMake(std::move(Make)) {}

protected:
    void CreateHandle() override { SetHandle(FMake()); }

private:
    std::function<HDC()> FMake;
};

}  // namespace

// Created on first use. Outside painting, the canvas gets its DC from GetDC on the form's window
// and keeps it in FCanvasDC until FreeCanvasDC releases it.
TCanvas* TCustomForm::GetCanvas() {
    if (!FCanvas)
        FCanvas = std::make_unique<TFormCanvas>([this]() -> HDC {
            if (!FCanvasDC && GetHandle()) FCanvasDC = ::GetDC(GetHandle());
            return FCanvasDC;
        });
    return FCanvas.get();
}

void TCustomForm::FreeCanvasDC() {
    // The canvas is detached first, so it never keeps a DC that has already been released.
    if (FCanvas) FCanvas->SetHandle(nullptr);
    if (FCanvasDC && HandleAllocated()) ::ReleaseDC(GetHandle(), FCanvasDC);
    FCanvasDC = nullptr;
}

void TCustomForm::PaintWindow(HDC DC) {
    // Paint draws through the canvas on the painting DC, whose clipping is the update area.
    FreeCanvasDC();
    TCanvas* C = GetCanvas();
    C->SetHandle(DC);
    try {
        Paint();
    } catch (...) {
        C->SetHandle(nullptr);
        throw;
    }
    C->SetHandle(nullptr);
}

void TCustomForm::SetColor(TColor Value) {
    if (FColor == Value) return;
    FColor = Value;
    Invalidate();
}

void TCustomForm::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case WM_ERASEBKGND: {
            // The form's own colour, not the class brush.
            RECT R{0, 0, 0, 0};
            ::GetClientRect(GetHandle(), &R);
            HBRUSH B = CreateSolidBrush(ColorRefOf(FColor));
            FillRect(reinterpret_cast<HDC>(Message.WParam), &R, B);
            DeleteObject(B);
            Message.Result = 1;
            return;
        }
        // Sends the close through Close, so that CloseQuery, OnClose and the modal rules apply.
        case WM_CLOSE:
            Close();
            Message.Result = 0;
            return;
        case WM_COMMAND:
            // Menu commands come with no window; the items find themselves by id.
            if (Message.LParam == 0 && HIWORD(Message.WParam) <= 1 && FMenu &&
                FMenu->DispatchCommand(LOWORD(Message.WParam)))
                return;
            break;
        case WM_INITMENUPOPUP:
            if (FMenu) FMenu->DispatchPopup(reinterpret_cast<HMENU>(Message.WParam));
            break;
        case WM_ACTIVATE:
            FActive = LOWORD(Message.WParam) != WA_INACTIVE;
            if (FActive && FOnActivate) FOnActivate(this);
            if (!FActive && FOnDeactivate) FOnDeactivate(this);
            // Goes straight to DefaultHandler, skipping the base class dispatch.
            DefaultHandler(Message);
            return;
        case WM_SIZE:
            // Keeps WindowState in step when the user minimizes, maximizes or restores the window.
            if (Message.WParam == SIZE_MINIMIZED)
                FWindowState = wsMinimized;
            else if (Message.WParam == SIZE_MAXIMIZED)
                FWindowState = wsMaximized;
            else if (FHandle && !IsIconic(FHandle))
                FWindowState = wsNormal;
            break;
        case WM_SYSCOMMAND:
            // The low four bits of the command are masked off before comparing. Minimizing the
            // main form minimizes the application instead.
            if ((Message.WParam & 0xFFF0) == SC_MINIMIZE && Application &&
                Application->GetMainForm() == this) {
                Application->Minimize();
                return;
            }
            break;
        case WM_QUERYENDSESSION:
            // Nonzero allows the session to end; a refused CloseQuery blocks it.
            Message.Result = CloseQuery() ? 1 : 0;
            return;
        case WM_NCDESTROY:
            // The base class runs first. After it, the MDI client handle and the active flag are
            // cleared.
            TWinControl::Dispatch(Message);
            FClientHandle = nullptr;
            FActive = false;
            return;
        case CM_RELEASE:
            // Nothing may touch the form's members after this line.
            delete this;
            return;
        default:
            break;
    }
    TWinControl::Dispatch(Message);
}

// MDI frames and MDI children must pass unhandled messages to DefFrameProc or DefMDIChildProc for
// MDI to work. Without a handle, the result is left untouched.
void TCustomForm::DefaultHandler(TMessage& Message) {
    if (!FHandle) return;
    if (FFormStyle == fsMDIForm)
        Message.Result =
            DefFrameProc(FHandle, FClientHandle, Message.Msg, Message.WParam, Message.LParam);
    else if (FFormStyle == fsMDIChild)
        Message.Result = DefMDIChildProc(FHandle, Message.Msg, Message.WParam, Message.LParam);
    else
        TWinControl::DefaultHandler(Message);
}

void TCustomForm::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    for (Integer I = 0; I < GetComponentCount(); ++I) {
        TComponent* C = GetComponent(I);
        // Owned components with no parent that are not subcomponents are listed first. The base
        // class then adds the parented controls.
        if (!C->HasParent() && !C->IsSubComponent()) Proc(C);
    }
    TWinControl::GetChildren(Proc, Root);
}
