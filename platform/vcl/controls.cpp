/*
 * Implements the control tree. TControl holds position, size, font, hint and popup state and turns
 * mouse messages into events; TWinControl adds a window created on demand, child and tab lists,
 * alignment and message routing; TGraphicControl is painted by its windowed parent. A windowed
 * control's messages arrive through its object instance at MainWndProc, pass through FWindowProc,
 * normally WndProc, to Dispatch, which reflects notifications to child windows, passes mouse input
 * to graphic children under the point and ends in the class's default procedure. HandleNeeded
 * makes ancestors' windows first, and UpdateShowing creates, shows and hides windows down the tree
 * as visibility and parents change.
 */
#include "platform/vcl/controls.h"

#include <algorithm>

#include "platform/classes/published.h"
#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/vcl/application.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/graphics.h"
#include "platform/vcl/menus.h"
#include "platform/win32/stdctrls.h"

// Align, ShowHint and Font are streamed only when their Is...Stored predicates allow. Font has no
// setter, so loading writes into the object GetFont returns.
ZYN_PROPERTIES(TControl, TComponent) {
    P.Add("Left", &TControl::GetLeft, &TControl::SetLeft);
    P.Add("Top", &TControl::GetTop, &TControl::SetTop);
    P.Add("Width", &TControl::GetWidth, &TControl::SetWidth);
    P.Add("Height", &TControl::GetHeight, &TControl::SetHeight);
    P.Add("Align", &TControl::GetAlign, &TControl::SetAlign).Stored(&TControl::IsAlignStored);
    P.Add("Enabled", &TControl::GetEnabled, &TControl::SetEnabled).Default(true);
    P.Add("Hint", &TControl::GetHint, &TControl::SetHint);
    P.Add("ParentShowHint", &TControl::GetParentShowHint, &TControl::SetParentShowHint)
        .Default(true);
    P.Add("ShowHint", &TControl::GetShowHint, &TControl::SetShowHint)
        .Stored(&TControl::IsShowHintStored);
    P.Add("ParentFont", &TControl::GetParentFont, &TControl::SetParentFont).Default(true);
    P.Add("Font", &TControl::GetFont).Stored(&TControl::IsFontStored);
    P.Add("PopupMenu", &TControl::GetPopupMenu, &TControl::SetPopupMenu);
    P.Add("OnClick", &TControl::GetOnClick, &TControl::SetOnClick);
    P.Add("OnMouseDown", &TControl::GetOnMouseDown, &TControl::SetOnMouseDown);
    P.Add("OnMouseUp", &TControl::GetOnMouseUp, &TControl::SetOnMouseUp);
    P.Add("OnMouseMove", &TControl::GetOnMouseMove, &TControl::SetOnMouseMove);
    P.Add("OnResize", &TControl::GetOnResize, &TControl::SetOnResize);
}

namespace {

// The control whose window CreateWindowEx is making on this thread: its first message
// installs the control's window procedure.
thread_local TWinControl* CreationControl = nullptr;

// In the Windows message numbering, this range covers moves and the left, right and middle button
// messages; the wheel and the extra buttons lie above it and are not handled as mouse messages
// here.
bool IsMouseMsg(UINT Msg) {
    return Msg >= WM_MOUSEMOVE && Msg <= WM_MBUTTONDBLCLK;
}

// Double clicks count as presses, so they take capture just as the press they replace does.
bool IsButtonDown(UINT Msg) {
    return Msg == WM_LBUTTONDOWN || Msg == WM_RBUTTONDOWN || Msg == WM_MBUTTONDOWN ||
           Msg == WM_LBUTTONDBLCLK || Msg == WM_RBUTTONDBLCLK || Msg == WM_MBUTTONDBLCLK;
}

bool IsButtonUp(UINT Msg) {
    return Msg == WM_LBUTTONUP || Msg == WM_RBUTTONUP || Msg == WM_MBUTTONUP;
}

}  // namespace

// Shift, Ctrl and the buttons come from the message's key flags. Alt is not among those flags, so
// it is read from the keyboard state; a negative GetKeyState means the key is down.
TShiftState KeysToShiftState(WPARAM Keys) {
    TShiftState S;
    if (Keys & MK_SHIFT) S.Include(ssShift);
    if (Keys & MK_CONTROL) S.Include(ssCtrl);
    if (Keys & MK_LBUTTON) S.Include(ssLeft);
    if (Keys & MK_RBUTTON) S.Include(ssRight);
    if (Keys & MK_MBUTTON) S.Include(ssMiddle);
    if (GetKeyState(VK_MENU) < 0) S.Include(ssAlt);
    return S;
}

// Key messages carry no modifier flags, so every modifier comes from the keyboard state.
TShiftState KeyboardStateToShiftState() {
    TShiftState S;
    if (GetKeyState(VK_SHIFT) < 0) S.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0) S.Include(ssCtrl);
    if (GetKeyState(VK_MENU) < 0) S.Include(ssAlt);
    if (GetKeyState(VK_LBUTTON) < 0) S.Include(ssLeft);
    if (GetKeyState(VK_RBUTTON) < 0) S.Include(ssRight);
    if (GetKeyState(VK_MBUTTON) < 0) S.Include(ssMiddle);
    return S;
}

// ---------------------------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
    // FWindowProc starts out as WndProc. Perform and MainWndProc call through it, so replacing it
    // intercepts every message.
    FWindowProc = [this](TMessage& M) { WndProc(M); };
}

TControl::~TControl() {
    // Unlinks from the parent, so the parent's control, tab and mouse pointers never hold this
    // control after it is gone.
    if (FParent) FParent->RemoveControl(this);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    // Forgets the popup menu when that menu is destroyed; SetPopupMenu asked for this notice.
    if (Operation == opRemove && AComponent == FPopupMenu) FPopupMenu = nullptr;
}

bool TControl::GetShowHint() const {
    // While ParentShowHint is set, the parent decides, and so on up the chain to the first control
    // that has its own setting or has no parent.
    if (FParentShowHint && FParent) return FParent->GetShowHint();
    return FShowHint;
}

void TControl::SetShowHint(bool Value) {
    FShowHint = Value;
    // Setting ShowHint by hand stops the control from following its parent.
    FParentShowHint = false;
}

void TControl::SetPopupMenu(TPopupMenu* Value) {
    if (FPopupMenu == Value) return;
    if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = Value;
    if (Value) Value->FreeNotification(this);
}

bool TControl::DoPopup(POINT ScreenPos) {
    // False tells the caller that the control has no menu or that AutoPopup is off, so
    // WM_CONTEXTMENU handling can go on to others.
    if (!FPopupMenu || !FPopupMenu->GetAutoPopup()) return false;
    // From the keyboard the point is (-1, -1): the menu opens at the control's centre.
    if (ScreenPos.x == -1 && ScreenPos.y == -1)
        ScreenPos = ClientToScreen(POINT{FWidth / 2, FHeight / 2});
    FPopupMenu->SetPopupComponent(this);
    FPopupMenu->Popup(ScreenPos.x, ScreenPos.y);
    return true;
}

bool TControl::HasFont() const {
    // Answers without creating a font: true if the control has made one, or if it inherits from a
    // parent that has one.
    return FFont || (FParentFont && FParent && FParent->HasFont());
}

TFont* TControl::GetFont() {
    // Created on first request as a copy of the parent's font when ParentFont is set; otherwise as
    // a default TFont. The change handler is attached after the copy.
    if (!FFont) {
        FFont = std::make_unique<TFont>();
        if (FParentFont && FParent) {
            FUpdatingFont = true;
            FFont->Assign(FParent->GetFont());
            FUpdatingFont = false;
        }
        FFont->SetOnChange([this](TObject*) {
            // A font changed by hand is the control's own from now on.
            if (!FUpdatingFont) FParentFont = false;
            FontChanged();
        });
    }
    return FFont.get();
}

void TControl::SetFont(TFont* Value) {
    // Copies the value into the control's own font; the caller keeps Value.
    GetFont()->Assign(Value);
}

void TControl::SetParentFont(bool Value) {
    if (FParentFont == Value) return;
    FParentFont = Value;
    // Switching ParentFont on copies the parent's font at once; switching it off keeps the current
    // font.
    if (Value) ParentFontChanged();
}

void TControl::ParentFontChanged() {
    // Nothing is copied unless the parent has a font. FUpdatingFont stops the copy from clearing
    // ParentFont in the font's change handler.
    if (!FParentFont || !FParent || !FParent->HasFont()) return;
    TFont* Font = GetFont();
    FUpdatingFont = true;
    Font->Assign(FParent->GetFont());
    FUpdatingFont = false;
    FontChanged();
}

void TControl::FontChanged() {
    Invalidate();
}

void TControl::SetParent(TWinControl* AParent) {
    if (FParent == AParent) return;
    // Only direct self-parenting is rejected here. Removing from the old parent before inserting
    // keeps a control in a single parent's lists.
    if (AParent == this) throw EInvalidOperation("A control cannot have itself as its parent");
    if (FParent) FParent->RemoveControl(this);
    if (AParent)
        AParent->InsertControl(this);
    else if (auto* W = dynamic_cast<TWinControl*>(this))
        W->UpdateShowing();  // a form taken out of its parent shows on its own again
}

// For streaming, a control's parent component is its parent control; SetParentComponent ignores
// values that are not windowed controls.
TComponent* TControl::GetParentComponent() const {
    return FParent;
}

void TControl::SetParentComponent(TComponent* Value) {
    if (auto* P = dynamic_cast<TWinControl*>(Value)) SetParent(P);
}

void TControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    // Does nothing when the bounds are unchanged. Otherwise the old and new areas are both
    // invalidated, Resize fires only when the size changed, and RequestAlign lets an aligned
    // control's parent restack its children.
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
    Invalidate();
    const bool Resized = AWidth != FWidth || AHeight != FHeight;
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    Invalidate();
    if (Resized) Resize();
    RequestAlign();
}

void TControl::SetAlign(TAlign Value) {
    if (FAlign == Value) return;
    const TAlign Old = FAlign;
    FAlign = Value;
    // The parent realigns when either the old or the new value is aligned, so a control leaving
    // alNone gives up its strip at once.
    if (Old != alNone || Value != alNone) {
        if (FParent) FParent->Realign();
    }
}

void TControl::RequestAlign() {
    if (FAlign != alNone && FParent) FParent->Realign();
}

void TControl::SetClientWidth(Integer Value) {
    // Keeps the border: a control 100 wide with a client width of 96 that is asked for 200 becomes
    // 204 wide.
    SetWidth(FWidth - GetClientWidth() + Value);
}

void TControl::SetClientHeight(Integer Value) {
    SetHeight(FHeight - GetClientHeight() + Value);
}

POINT TControl::ClientToScreen(POINT Point) const {
    // A control without a parent has no offset to add, so the point comes back unchanged.
    // Otherwise each level adds its offset until a windowed ancestor with a handle converts
    // through the API.
    if (!FParent) return Point;
    return FParent->ClientToScreen(POINT{Point.x + FLeft, Point.y + FTop});
}

POINT TControl::ScreenToClient(POINT Point) const {
    if (!FParent) return Point;
    const POINT P = FParent->ScreenToClient(Point);
    return POINT{P.x - FLeft, P.y - FTop};
}

void TControl::SetVisible(bool Value) {
    if (FVisible == Value) return;
    VisibleChanging();
    // Invalidate paints only while visible, so calling it before and after the change repaints the
    // area in whichever state is shown.
    Invalidate();
    FVisible = Value;
    Invalidate();
    RequestAlign();
}

void TControl::SetEnabled(bool Value) {
    if (FEnabled == Value) return;
    FEnabled = Value;
    Invalidate();
}

void TControl::SetText(const String& Value) {
    if (FText == Value) return;
    FText = Value;
    Invalidate();
}

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
    // Runs the message synchronously through FWindowProc; the result is whatever the handlers put
    // in Result, which starts at 0.
    TMessage M{Msg, WParam, LParam, 0};
    if (FWindowProc)
        FWindowProc(M);
    else
        WndProc(M);
    return M.Result;
}

void TControl::WndProc(TMessage& Message) {
    Dispatch(Message);
}

void TControl::Dispatch(TMessage& Message) {
    // Mouse messages go to HandleMouse. Anything else goes to DefaultHandler, which does nothing
    // for a control without a window.
    if (IsMouseMsg(Message.Msg)) {
        HandleMouse(Message);
        return;
    }
    DefaultHandler(Message);
}

void TControl::DefaultHandler(TMessage&) {}

void TControl::HandleMouse(TMessage& Message) {
    // Coordinates are signed, so points left of or above the control come out negative.
    const int X = GET_X_LPARAM(Message.LParam), Y = GET_Y_LPARAM(Message.LParam);
    TShiftState Shift = KeysToShiftState(Message.WParam);
    switch (Message.Msg) {
        case WM_LBUTTONDBLCLK:
            Shift.Include(ssDouble);
            [[fallthrough]];
        case WM_LBUTTONDOWN:
            // Click fires only on a left release that follows a left press on this control and
            // lands inside the client area. A press dragged off to x -5 and released there gives
            // no Click.
            FClicked = true;
            MouseDown(mbLeft, Shift, X, Y);
            break;
        case WM_LBUTTONUP:
            MouseUp(mbLeft, Shift, X, Y);
            if (FClicked) {
                FClicked = false;
                if (X >= 0 && Y >= 0 && X < GetClientWidth() && Y < GetClientHeight()) Click();
            }
            break;
        case WM_RBUTTONDBLCLK:
            Shift.Include(ssDouble);
            [[fallthrough]];
        case WM_RBUTTONDOWN:
            MouseDown(mbRight, Shift, X, Y);
            break;
        case WM_RBUTTONUP:
            MouseUp(mbRight, Shift, X, Y);
            break;
        case WM_MBUTTONDBLCLK:
            Shift.Include(ssDouble);
            [[fallthrough]];
        case WM_MBUTTONDOWN:
            MouseDown(mbMiddle, Shift, X, Y);
            break;
        case WM_MBUTTONUP:
            MouseUp(mbMiddle, Shift, X, Y);
            break;
        case WM_MOUSEMOVE:
            // The screen position goes to the application's hint handling before OnMouseMove runs.
            if (Application) Application->HintMouseMove(this, ClientToScreen(POINT{X, Y}));
            MouseMove(Shift, X, Y);
            break;
        default:
            break;
    }
}

void TControl::Click() {
    if (FOnClick) FOnClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (FOnMouseDown) FOnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (FOnMouseUp) FOnMouseUp(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
    if (FOnMouseMove) FOnMouseMove(this, Shift, X, Y);
}

void TControl::Resize() {
    if (FOnResize) FOnResize(this);
}

void TControl::Invalidate() {
    // A graphic control repaints by invalidating its rectangle in the parent's window. This
    // happens only while the parent has a window and the control is visible; no window is created
    // just to repaint.
    if (FParent && FParent->HandleAllocated() && FVisible) {
        const RECT R = GetBoundsRect();
        InvalidateRect(FParent->GetHandle(), &R, TRUE);
    }
}

void TControl::Update() {
    // Paints whatever is pending in the parent's window, which includes this control.
    if (FParent) FParent->Update();
}

void TControl::BringToFront() {
    TWinControl* Parent = FParent;  // RemoveControl clears FParent
    if (!Parent) return;
    // Reinserting puts the control last in FControls; ControlAtPos searches from there first, and
    // PaintControls draws it last, so on top.
    Parent->RemoveControl(this);
    Parent->InsertControl(this);
}

// ---------------------------------------------------------------------------------------------
// TWinControl

LRESULT InitWndProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    // The procedure of every class CreateWnd registers. The first message a new window gets, while
    // CreateWindowEx runs, claims the window for CreationControl and swaps in that control's
    // object instance, so later messages bypass this function. A window of the class made with no
    // creation pending gets DefWindowProc.
    TWinControl* Control = CreationControl;
    if (!Control) return DefWindowProc(hWnd, Msg, wParam, lParam);
    // Cleared before forwarding, so a window created while the first message is handled cannot
    // claim this control.
    CreationControl = nullptr;
    Control->FHandle = hWnd;
    SetWindowLong(hWnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(Control->FObjectInstance));
    // The first message is forwarded, so the control sees it like every later one.
    return CallWindowProc(Control->FObjectInstance, hWnd, Msg, wParam, lParam);
}

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {
    // A window procedure bound to this control that routes to MainWndProc; the destructor frees
    // it.
    FObjectInstance = MakeObjectInstance([this](TMessage& M) { MainWndProc(M); });
    // Used until CreateWnd replaces it with the class procedure from CreateParams.
    FDefWndProc = WndProcOf(DefWindowProc);
}

TWinControl::~TWinControl() {
    // Realign and UpdateShowing do nothing while csDestroying is set. Windows go first, then every
    // child still listed is unlinked and deleted, last one first.
    Destroying();
    DestroyHandle();
    while (!FControls.empty()) {
        TControl* Child = FControls.back();
        RemoveControl(Child);
        delete Child;
    }
    if (FParent) FParent->RemoveControl(this);
    FreeObjectInstance(FObjectInstance);
}

HWND TWinControl::GetHandle() {
    // Reading the handle creates the window, and its ancestors' windows, if they do not exist yet.
    HandleNeeded();
    return FHandle;
}

void TWinControl::HandleNeeded() {
    if (FHandle) return;
    // The parent's window must exist first, because CreateParams uses it as WndParent.
    if (FParent) FParent->HandleNeeded();
    CreateHandle();
}

void TWinControl::SetParentWindow(HWND Value) {
    // A control without a parent appears inside a foreign window given here. Changing that window
    // destroys the current one, so UpdateShowing can create it anew under the new owner.
    if (FParentWindow == Value) return;
    FParentWindow = Value;
    if (!FParent && HandleAllocated()) DestroyHandle();
    UpdateShowing();
}

TControl* TWinControl::GetControl(Integer Index) const {
    // Out-of-range indices throw EListError rather than reading past the list.
    if (Index < 0 || Index >= GetControlCount()) throw EListError(Format(SListIndexError, {Index}));
    return FControls[static_cast<size_t>(Index)];
}

void TWinControl::InsertControl(TControl* AControl) {
    // Appending sets both the paint order (last is on top) and, for windowed controls, the tab
    // order, which stays in insertion order until SetTabOrder changes it. The parent's font is
    // applied before the child is shown.
    AControl->FParent = this;
    FControls.push_back(AControl);
    AControl->ParentFontChanged();
    if (auto* W = dynamic_cast<TWinControl*>(AControl)) {
        // A window of its own elsewhere (a form docked into this control) is made again as a
        // child of this one.
        if (W->FHandle && FHandle && ::GetParent(W->FHandle) != FHandle) W->DestroyHandle();
        FTabList.push_back(W);
        // No child is shown while this parent is being destroyed.
        if (!GetComponentState().Contains(csDestroying)) W->UpdateShowing();
    } else {
        AControl->Invalidate();
    }
    // An aligned newcomer takes its strip at once.
    if (AControl->FAlign != alNone) Realign();
}

void TWinControl::RemoveControl(TControl* AControl) {
    auto It = std::find(FControls.begin(), FControls.end(), AControl);
    // Controls that are not children are ignored.
    if (It == FControls.end()) return;
    // A windowed child's window is a child of this window, so it is destroyed here; a graphic
    // child just repaints its area before leaving.
    if (auto* W = dynamic_cast<TWinControl*>(AControl))
        W->DestroyHandle();
    else
        AControl->Invalidate();
    FControls.erase(std::find(FControls.begin(), FControls.end(), AControl));
    std::erase(FTabList, AControl);
    AControl->FParent = nullptr;
    // Clears the mouse tracking pointers, so no later mouse message reaches a control that has
    // left.
    if (FMouseControl == AControl) FMouseControl = nullptr;
    if (FMouseInside == AControl) FMouseInside = nullptr;
    if (AControl->FAlign != alNone) Realign();
}

void TWinControl::EnableAlign() {
    // Each disable raises FAlignDisabled. Only the call that ends the last one realigns, and a
    // call while the count is 0 does nothing.
    if (FAlignDisabled > 0 && --FAlignDisabled == 0) Realign();
}

void TWinControl::Realign() {
    // FAligning stops recursion: a child's SetBounds calls RequestAlign, which would otherwise
    // reenter this method. Realign is also skipped while loading, and Loaded runs it afterwards.
    if (FAlignDisabled || FAligning) return;
    if (GetComponentState().Contains(csLoading) || GetComponentState().Contains(csDestroying))
        return;
    FAligning = true;
    // The flag is reset on both the normal path and the exception path, so one failed layout does
    // not block alignment forever.
    try {
        RECT R = GetAlignRect();
        AlignControls(R);
    } catch (...) {
        FAligning = false;
        throw;
    }
    FAligning = false;
}

RECT TWinControl::GetAlignRect() {
    // Aligned controls share the whole client area, starting at (0, 0).
    return RECT{0, 0, GetClientWidth(), GetClientHeight()};
}

namespace {

// The edge a control aligned with Align sits against, in the order the controls stack from
// that edge outward-in: the top, the bottom (from below), the left, the right (from the right).
Integer StackKey(const TControl* C, TAlign Align) {
    // For example, alBottom controls with bottom edges at 300 and 250 get keys -300 and -250, so
    // the lower one is placed first against the bottom.
    switch (Align) {
        case alTop: return C->GetTop();
        case alBottom: return -(C->GetTop() + C->GetHeight());
        case alLeft: return C->GetLeft();
        case alRight: return -(C->GetLeft() + C->GetWidth());
        default: return 0;
    }
}

}  // namespace

// Each aligned control takes its strip of what the ones before it left; controls with the same
// Align keep the order of their present positions, ties in the order they were inserted.
void TWinControl::AlignControls(RECT& R) {
    // Top and bottom strips span the full width, and left and right strips fit between them; for a
    // 400 by 300 client, an alTop of height 30, an alLeft of width 100 and an alClient get
    // (0,0,400,30), (0,30,100,270) and (100,30,300,270). Hidden controls take no space.
    for (TAlign Align : {alTop, alBottom, alLeft, alRight, alClient}) {
        std::vector<TControl*> List;
        for (TControl* C : FControls)
            if (C->FAlign == Align && C->FVisible) List.push_back(C);
        std::stable_sort(List.begin(), List.end(), [Align](TControl* A, TControl* B) {
            return StackKey(A, Align) < StackKey(B, Align);
        });
        for (TControl* C : List) {
            // When the strips overflow the area, the remaining width and height are clamped to 0
            // rather than going negative.
            const Integer Width = std::max<Integer>(0, R.right - R.left);
            const Integer Height = std::max<Integer>(0, R.bottom - R.top);
            switch (Align) {
                case alTop:
                    // Top and bottom strips keep their own height and take the remaining width;
                    // left and right strips keep their width and take the remaining height.
                    C->SetBounds(R.left, R.top, Width, C->FHeight);
                    R.top += C->FHeight;
                    break;
                case alBottom:
                    C->SetBounds(R.left, R.bottom - C->FHeight, Width, C->FHeight);
                    R.bottom -= C->FHeight;
                    break;
                case alLeft:
                    C->SetBounds(R.left, R.top, C->FWidth, Height);
                    R.left += C->FWidth;
                    break;
                case alRight:
                    C->SetBounds(R.right - C->FWidth, R.top, C->FWidth, Height);
                    R.right -= C->FWidth;
                    break;
                default:
                    C->SetBounds(R.left, R.top, Width, Height);
                    break;
            }
        }
    }
}

void TWinControl::Resize() {
    // Children are realigned before OnResize, so the handler sees them in place.
    Realign();
    TControl::Resize();
}

void TWinControl::Loaded() {
    TControl::Loaded();
    // Realign is skipped while loading, so this lays out the loaded children once.
    Realign();
}

TControl* TWinControl::ControlAtPos(POINT Pos, bool AllowDisabled) const {
    // Searches from the last control, which is painted on top, back to the first. Invisible
    // controls are skipped, and disabled ones too unless AllowDisabled is set. Pos is in client
    // coordinates and rectangles are half-open.
    for (auto It = FControls.rbegin(); It != FControls.rend(); ++It) {
        TControl* C = *It;
        if (!C->GetVisible() || (!AllowDisabled && !C->GetEnabled())) continue;
        const RECT R = C->GetBoundsRect();
        if (Pos.x >= R.left && Pos.x < R.right && Pos.y >= R.top && Pos.y < R.bottom) return C;
    }
    return nullptr;
}

void TWinControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    // Without a window only the fields change. With one, the window is moved and UpdateBounds
    // reads the fields back, so they hold what the window actually got.
    if (!FHandle) {
        TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
        return;
    }
    if (IsIconic(FHandle)) {
        // A minimised window keeps the new bounds for when it is restored.
        WINDOWPLACEMENT P;
        GetWindowPlacement(FHandle, &P);
        P.rcNormalPosition = RECT{ALeft, ATop, ALeft + AWidth, ATop + AHeight};
        SetWindowPlacement(FHandle, &P);
        FLeft = ALeft;
        FTop = ATop;
        FWidth = AWidth;
        FHeight = AHeight;
        return;
    }
    // Only moves and sizes the window: the z-order and the active window stay as they were.
    SetWindowPos(FHandle, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    UpdateBounds();
    RequestAlign();
}

Integer TWinControl::GetClientWidth() const {
    if (FHandle) {
        RECT R;
        GetClientRect(FHandle, &R);
        return R.right - R.left;
    }
    // Without a window, the client width is the width minus the frame that AdjustWindowRectEx adds
    // for this style. A 2-pixel frame on each side leaves 96 of 100; the result never drops below
    // 0.
    TCreateParams P;
    const_cast<TWinControl*>(this)->CreateParams(P);
    RECT R{0, 0, 0, 0};
    AdjustWindowRectEx(&R, P.Style, FALSE, P.ExStyle);
    return std::max(0, FWidth - (R.right - R.left));
}

Integer TWinControl::GetClientHeight() const {
    if (FHandle) {
        RECT R;
        GetClientRect(FHandle, &R);
        return R.bottom - R.top;
    }
    TCreateParams P;
    const_cast<TWinControl*>(this)->CreateParams(P);
    RECT R{0, 0, 0, 0};
    AdjustWindowRectEx(&R, P.Style, FALSE, P.ExStyle);
    return std::max(0, FHeight - (R.bottom - R.top));
}

String TWinControl::GetText() const {
    // With a window, the text is read live from it. The buffer has room for the terminator and is
    // then cut to the count GetWindowText copied.
    if (!FHandle) return FText;
    const int Length = GetWindowTextLength(FHandle);
    String S(static_cast<size_t>(Length) + 1, '\0');
    S.resize(static_cast<size_t>(GetWindowText(FHandle, S.data(), Length + 1)));
    return S;
}

void TWinControl::SetText(const String& Value) {
    // Compares with the live text, so a change typed by the user still counts as a difference.
    if (GetText() == Value) return;
    FText = Value;
    if (FHandle) SetWindowText(FHandle, Value.c_str());
}

void TWinControl::SetEnabled(bool Value) {
    if (FEnabled == Value) return;
    FEnabled = Value;
    if (FHandle) EnableWindow(FHandle, Value ? TRUE : FALSE);
}

void TWinControl::SetVisible(bool Value) {
    if (FVisible == Value) return;
    VisibleChanging();
    FVisible = Value;
    if (GetComponentState().Contains(csLoading)) return;
    UpdateShowing();
    RequestAlign();
}

POINT TWinControl::ClientToScreen(POINT Point) const {
    if (!FHandle) return TControl::ClientToScreen(Point);
    ::ClientToScreen(FHandle, &Point);
    return Point;
}

POINT TWinControl::ScreenToClient(POINT Point) const {
    if (!FHandle) return TControl::ScreenToClient(Point);
    ::ScreenToClient(FHandle, &Point);
    return Point;
}

bool TWinControl::Focused() const {
    return FHandle && GetFocus() == FHandle;
}

bool TWinControl::CanFocus() const {
    // A control can take focus only while it and every ancestor are visible and enabled.
    for (const TWinControl* C = this; C; C = C->FParent)
        if (!C->FVisible || !C->FEnabled) return false;
    return true;
}

void TWinControl::SetFocus() {
    ::SetFocus(GetHandle());
}

Integer TWinControl::GetTabOrder() const {
    // The index in the parent's FTabList; -1 when there is no parent.
    if (!FParent) return -1;
    const auto& L = FParent->FTabList;
    return static_cast<Integer>(std::find(L.begin(), L.end(), this) - L.begin());
}

void TWinControl::SetTabOrder(Integer Value) {
    if (!FParent) return;
    auto& L = FParent->FTabList;
    std::erase(L, this);
    // Out-of-range values are clamped: -3 puts the control first and 99 puts it last.
    const auto At = static_cast<size_t>(std::clamp<Integer>(Value, 0, Integer(L.size())));
    L.insert(L.begin() + static_cast<std::ptrdiff_t>(At), this);
}

bool TWinControl::GetTabStop() const {
    // Set when either the field or the live window style has WS_TABSTOP.
    return FTabStop || (FHandle && (GetWindowLong(FHandle, GWL_STYLE) & WS_TABSTOP));
}

void TWinControl::SetTabStop(bool Value) {
    FTabStop = Value;
    if (!FHandle) return;
    const LONG Style = GetWindowLong(FHandle, GWL_STYLE);
    SetWindowLong(FHandle, GWL_STYLE, Value ? Style | WS_TABSTOP : Style & ~LONG(WS_TABSTOP));
}

namespace {

// The windowed descendants of a control, each followed by its own, in tab order.
void TabOrderList(const TWinControl* Parent, std::vector<TWinControl*>& Out) {
    for (TWinControl* W : Parent->GetTabList()) {
        Out.push_back(W);
        TabOrderList(W, Out);
    }
}

}  // namespace

// Flattens the tree depth-first, reverses it for backward moves, and walks around from just after
// Current. If Current is absent, From is N - 1, so the walk starts at index 0. Example: [A, B, C]
// forward from B checks C, then A, then B, which is skipped. An empty list runs no steps and gives
// nullptr.
TWinControl* TWinControl::FindNextControl(TWinControl* Current, bool GoForward) {
    std::vector<TWinControl*> List;
    TabOrderList(this, List);
    if (!GoForward) std::reverse(List.begin(), List.end());
    const auto Start = std::find(List.begin(), List.end(), Current);
    const size_t N = List.size(), From = Start == List.end() ? N - 1 : size_t(Start - List.begin());
    for (size_t K = 1; K <= N; ++K) {
        TWinControl* W = List[(From + K) % N];
        // A candidate must be a tab stop, able to take focus, and have a visible window.
        if (W != Current && W->GetTabStop() && W->CanFocus() && W->HandleAllocated() &&
            IsWindowVisible(W->FHandle))
            return W;
    }
    return nullptr;
}

void TWinControl::CreateParams(TCreateParams& Params) {
    // Starts from defaults for a child window at the stored bounds. GetHandle on the parent
    // creates the parent's window if needed.
    Params = TCreateParams{};
    Params.Caption = FText;
    Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
    if (!FEnabled) Params.Style |= WS_DISABLED;
    if (FTabStop) Params.Style |= WS_TABSTOP;
    Params.X = FLeft;
    Params.Y = FTop;
    Params.Width = FWidth;
    Params.Height = FHeight;
    if (FParent)
        Params.WndParent = FParent->GetHandle();
    else
        Params.WndParent = FParentWindow;
    Params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    Params.WindowClass.lpfnWndProc = WndProcOf(DefWindowProc);
    Params.WindowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(16));
    // The class name is the control's class name, so all controls of one class share one
    // registered window class.
    Params.WinClassName = ClassName();
}

void TWinControl::CreateWnd() {
    TCreateParams Params;
    CreateParams(Params);
    // A child style with no parent window cannot be created, so it fails early with the control's
    // name.
    if ((Params.Style & WS_CHILD) && !Params.WndParent)
        throw EInvalidOperation(Format("Control '%s' has no parent window", {GetName()}));
    // The class's real procedure is kept for DefaultHandler, while the class itself is registered
    // with InitWndProc.
    FDefWndProc = Params.WindowClass.lpfnWndProc;
    WNDCLASS Existing;
    // Each class name is registered only once; later controls of the class reuse the registration.
    if (!GetClassInfo(nullptr, Params.WinClassName.c_str(), &Existing)) {
        WNDCLASS C = Params.WindowClass;
        C.lpfnWndProc = WndProcOf(InitWndProc);
        C.lpszClassName = Params.WinClassName.c_str();
        if (!RegisterClass(&C))
            throw EOSError(Format(SOSError, {static_cast<Integer>(GetLastError()),
                                             "Cannot register the window class"}),
                           GetLastError());
    }
    // Set only around the creation call, so InitWndProc can claim the new window; it is cleared on
    // both paths.
    CreationControl = this;
    try {
        CreateWindowHandle(Params);
    } catch (...) {
        CreationControl = nullptr;
        throw;
    }
    CreationControl = nullptr;
    // FHandle is set only by InitWndProc, so a null value means the window was never made.
    if (!FHandle)
        throw EOSError(
            Format(SOSError, {static_cast<Integer>(GetLastError()), "Cannot create the window"}),
            GetLastError());
}

void TWinControl::CreateWindowHandle(const TCreateParams& Params) {
    CreateWindowEx(Params.ExStyle, Params.WinClassName.c_str(), Params.Caption.c_str(),
                   Params.Style, Params.X, Params.Y, Params.Width, Params.Height, Params.WndParent,
                   nullptr, nullptr, Params.Param);
}

void TWinControl::CreateHandle() {
    if (FHandle) return;
    CreateWnd();
    UpdateBounds();
    // The window is created, then its bounds are read back and the children aligned, then the font
    // is sent, in that order.
    Realign();  // the client area is known exactly now
    // A control with no font of its own or inherited sends nothing and keeps the window's default
    // font.
    if (HasFont())
        SendMessage(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(GetFont()->GetHandle()), 0);
}

void TWinControl::FontChanged() {
    // Sends the font to the window with a redraw, then lets children that follow their parent copy
    // it. A copy of the list is walked, in case a handler changes the children.
    if (FHandle)
        SendMessage(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(GetFont()->GetHandle()), TRUE);
    TControl::FontChanged();
    for (TControl* C : std::vector<TControl*>(FControls)) C->ParentFontChanged();
}

void TWinControl::DestroyWnd() {
    if (!FHandle) return;
    // Saves the text first, so it survives when the window is made again.
    FText = GetText();
    DestroyWindow(FHandle);
    FHandle = nullptr;
    FShowing = false;
}

void TWinControl::DestroyHandle() {
    if (!FHandle) return;
    // Children go first, so each saves its own text before this window and the windows under it
    // are destroyed.
    for (TControl* C : FControls)
        if (auto* W = dynamic_cast<TWinControl*>(C)) W->DestroyHandle();
    DestroyWnd();
}

void TWinControl::RecreateWnd() {
    // Does nothing without a window; otherwise UpdateShowing makes it again if the control should
    // show.
    if (!FHandle) return;
    DestroyHandle();
    UpdateShowing();
}

bool TWinControl::WantsShowing() const {
    // Visible, and either the parent is showing or, for a control without a parent, a parent
    // window is set.
    if (!FVisible) return false;
    if (FParent) return FParent->FShowing;
    return FParentWindow != nullptr;
}

void TWinControl::UpdateShowing() {
    // Creates the window before showing. FShowing flips only when a window exists or the control
    // is being hidden, and a failing ShowingChanged restores the old value. Children are then
    // updated over a copy of the list.
    const bool Show = WantsShowing() && !GetComponentState().Contains(csDestroying);
    if (Show && !FHandle) CreateHandle();
    if (FShowing != Show && (FHandle || !Show)) {
        FShowing = Show;
        try {
            ShowingChanged();
        } catch (...) {
            FShowing = !Show;
            throw;
        }
    }
    for (TControl* C : std::vector<TControl*>(FControls))
        if (auto* W = dynamic_cast<TWinControl*>(C)) W->UpdateShowing();
}

void TWinControl::ShowingChanged() {
    if (!FHandle) return;
    // Shows or hides the window without moving, resizing, reordering or activating it.
    SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                 (FShowing ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) | SWP_NOSIZE | SWP_NOMOVE |
                     SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWinControl::UpdateBounds() {
    // A minimised window reports its restored placement. A child window's screen rectangle is
    // mapped into its parent's client coordinates, so the fields match SetBounds. Resize fires
    // only on a change of size.
    if (!FHandle) return;
    RECT R;
    if (IsIconic(FHandle)) {
        WINDOWPLACEMENT P;
        GetWindowPlacement(FHandle, &P);
        R = P.rcNormalPosition;
    } else {
        GetWindowRect(FHandle, &R);
        if (GetWindowLong(FHandle, GWL_STYLE) & WS_CHILD) {
            POINT Pts[2] = {{R.left, R.top}, {R.right, R.bottom}};
            MapWindowPoints(nullptr, ::GetParent(FHandle), Pts, 2);
            R = RECT{Pts[0].x, Pts[0].y, Pts[1].x, Pts[1].y};
        }
    }
    const bool Resized = R.right - R.left != FWidth || R.bottom - R.top != FHeight;
    FLeft = R.left;
    FTop = R.top;
    FWidth = R.right - R.left;
    FHeight = R.bottom - R.top;
    if (Resized) Resize();
}

void TWinControl::MainWndProc(TMessage& Message) {
    // The entry point from the object instance. Exceptions are caught here so none leaves through
    // a window procedure, and they are passed to Application when it exists.
    try {
        if (FWindowProc)
            FWindowProc(Message);
        else
            WndProc(Message);
    } catch (...) {
        if (Application) Application->HandleException(this);
    }
}

void TWinControl::DefaultHandler(TMessage& Message) {
    // Forwards to the class's own procedure, kept by CreateWnd; without a window the message is
    // dropped.
    if (FHandle)
        Message.Result =
            CallWindowProc(FDefWndProc, FHandle, Message.Msg, Message.WParam, Message.LParam);
}

bool TWinControl::IsControlMouseMsg(TMessage& Message) {
    // Handles mouse input for graphic children only; windowed children get messages through their
    // own windows.
    if (!IsMouseMsg(Message.Msg) || !FHandle) return false;
    const POINT Pos{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
    // While a press holds capture, its control gets every message even outside its bounds.
    // Otherwise the control under the point does.
    TControl* C = (FMouseControl && GetCapture() == FHandle) ? FMouseControl : ControlAtPos(Pos);
    if (!C || dynamic_cast<TWinControl*>(C)) return false;
    if (IsButtonDown(Message.Msg)) {
        FMouseControl = C;
        SetCapture(FHandle);
    }
    // Coordinates become the child's: the point (50, 40) over a child at (30, 10) arrives as (20,
    // 30).
    Message.Result = C->Perform(Message.Msg, Message.WParam,
                                MAKELPARAM(Pos.x - C->GetLeft(), Pos.y - C->GetTop()));
    // The release of the captured control ends capture.
    if (IsButtonUp(Message.Msg) && FMouseControl == C) {
        FMouseControl = nullptr;
        if (GetCapture() == FHandle) ReleaseCapture();
    }
    return true;
}

void TWinControl::WndProc(TMessage& Message) {
    // Enter and leave tracking runs before routing, so it also covers moves that go on to graphic
    // children.
    if (Message.Msg == WM_MOUSEMOVE && FHandle) {
        TrackMouseInside(POINT{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
    } else if (Message.Msg == WM_MOUSELEAVE) {
        FLeaveTracked = false;
        SetMouseInside(nullptr);
    }
    if (IsControlMouseMsg(Message)) return;
    TControl::WndProc(Message);
}

// The mouse is over this window at a client point: over a graphic child there, or over the
// control itself. The window asks for WM_MOUSELEAVE so that the last one hears it go.
void TWinControl::TrackMouseInside(POINT Pos) {
    TControl* Child = ControlAtPos(Pos);
    SetMouseInside(Child && !dynamic_cast<TWinControl*>(Child) ? Child : this);
    // WM_MOUSELEAVE is requested once, and its arrival clears FLeaveTracked so the next move asks
    // again.
    if (FLeaveTracked) return;
    TRACKMOUSEEVENT T{sizeof(TRACKMOUSEEVENT), TME_LEAVE, FHandle, 0};
    FLeaveTracked = TrackMouseEvent(&T);
}

void TWinControl::SetMouseInside(TControl* Control) {
    // The old control hears of the leave before the new one hears of the enter.
    if (FMouseInside == Control) return;
    TControl* Old = FMouseInside;
    FMouseInside = Control;
    if (Old) Old->Perform(CM_MOUSELEAVE, 0, 0);
    if (Control) Control->Perform(CM_MOUSEENTER, 0, 0);
}

bool TWinControl::ReflectNotification(TMessage& Message) {
    HWND Child = nullptr;
    int Id = -1;
    // Finds the child a notification is about: WM_DRAWITEM names its window; WM_MEASUREITEM gives
    // only a control ID, which is matched against GWL_ID; the others carry the window in LParam.
    // With neither, the message is not reflected.
    if (Message.Msg == WM_DRAWITEM && Message.LParam)
        Child = reinterpret_cast<const DRAWITEMSTRUCT*>(Message.LParam)->hwndItem;
    else if (Message.Msg == WM_MEASUREITEM && Message.LParam)
        Id = static_cast<int>(reinterpret_cast<const MEASUREITEMSTRUCT*>(Message.LParam)->CtlID);
    else
        Child = reinterpret_cast<HWND>(Message.LParam);
    if (!Child && Id < 0) return false;
    for (TControl* C : FControls) {
        auto* W = dynamic_cast<TWinControl*>(C);
        if (!W || !W->FHandle) continue;
        if (W->FHandle == Child || (Id >= 0 && GetWindowLong(W->FHandle, GWL_ID) == Id)) {
            // The child receives the message as CN_BASE plus the original number, and its result
            // becomes the parent's reply.
            Message.Result = W->Perform(CN_BASE + Message.Msg, Message.WParam, Message.LParam);
            return true;
        }
    }
    return false;
}

void TWinControl::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case WM_COMMAND:
        case WM_DRAWITEM:
        case WM_MEASUREITEM:
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORSTATIC:
            if (ReflectNotification(Message)) return;
            break;
        case WM_NCDESTROY:
            DefaultHandler(Message);
            // After the last message of the window the handle is cleared, so the control never
            // uses a window Windows has already destroyed.
            FHandle = nullptr;
            FShowing = false;
            return;
        case WM_WINDOWPOSCHANGED:
            // Syncs the fields whenever the window moves or resizes, including moves by the user
            // or the system.
            UpdateBounds();
            DefaultHandler(Message);
            return;
        case WM_PAINT: {
            PAINTSTRUCT PS;
            HDC DC = BeginPaint(FHandle, &PS);
            try {
                // The control paints itself first and its graphic children on top; EndPaint runs
                // on every path.
                PaintWindow(DC);
                PaintControls();
            } catch (...) {
                EndPaint(FHandle, &PS);
                throw;
            }
            EndPaint(FHandle, &PS);
            Message.Result = 0;
            return;
        }
        case WM_SETFOCUS:
            DefaultHandler(Message);
            // The parent form hears of the focus change before OnEnter runs.
            if (TCustomForm* Form = GetParentForm(this); Form && Form != this)
                Form->ZynFocusChanged(this);
            DoEnter();
            return;
        case WM_CONTEXTMENU: {
            // A graphic child under the point has the first say, then this control; otherwise
            // the parent window is asked.
            const POINT At{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
            // The point arrives in screen coordinates, so it is converted before the child lookup;
            // DoPopup still gets the screen point.
            TControl* Child = ControlAtPos(ScreenToClient(At));
            if (Child && !dynamic_cast<TWinControl*>(Child) && Child->DoPopup(At)) return;
            if (DoPopup(At)) return;
            break;
        }
        case WM_KILLFOCUS:
            DefaultHandler(Message);
            DoExit();
            return;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYUP: {
            // Handlers may change Key; a Key of 0 swallows the message so the default procedure
            // never sees it.
            Word Key = static_cast<Word>(Message.WParam);
            if (Message.Msg == WM_KEYDOWN || Message.Msg == WM_SYSKEYDOWN)
                KeyDown(Key, KeyboardStateToShiftState());
            else
                KeyUp(Key, KeyboardStateToShiftState());
            if (Key == 0) return;
            Message.WParam = Key;
            DefaultHandler(Message);
            return;
        }
        case WM_CHAR: {
            // Likewise, a character set to 0 by KeyPress is swallowed.
            char Key = static_cast<char>(Message.WParam);
            KeyPress(Key);
            if (Key == 0) return;
            Message.WParam = static_cast<unsigned char>(Key);
            DefaultHandler(Message);
            return;
        }
        default:
            break;
    }
    if (IsMouseMsg(Message.Msg)) {
        if (Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) {
            // A left press focuses a child control that can take focus and captures the mouse, so
            // the release arrives even outside the window; capture is released after that release
            // is handled.
            if (FParent && CanFocus() && !Focused()) SetFocus();
            SetCapture(FHandle);
        }
        HandleMouse(Message);
        if (Message.Msg == WM_LBUTTONUP && FHandle && GetCapture() == FHandle) ReleaseCapture();
        DefaultHandler(Message);
        return;
    }
    TControl::Dispatch(Message);
}

void TWinControl::PaintWindow(HDC) {
    Paint();
}

void TWinControl::PaintControls() {
    // Graphic children are drawn in list order, so later ones overlap earlier ones; a copy of the
    // list is walked.
    for (TControl* C : std::vector<TControl*>(FControls))
        if (auto* G = dynamic_cast<TGraphicControl*>(C); G && G->GetVisible()) G->Paint();
}

void TWinControl::KeyDown(Word& Key, TShiftState Shift) {
    if (FOnKeyDown) FOnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(Word& Key, TShiftState Shift) {
    if (FOnKeyUp) FOnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(char& Key) {
    if (FOnKeyPress) FOnKeyPress(this, Key);
}

void TWinControl::DoEnter() {
    if (FOnEnter) FOnEnter(this);
}

void TWinControl::DoExit() {
    if (FOnExit) FOnExit(this);
}

void TWinControl::Invalidate() {
    // Invalidates this control's whole client area in its own window, not a rectangle in the
    // parent.
    if (FHandle) InvalidateRect(FHandle, nullptr, TRUE);
}

void TWinControl::Update() {
    if (FHandle) UpdateWindow(FHandle);
}

void TWinControl::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    // Only children owned by Root are reported, which limits streaming to the root's own
    // components.
    for (TControl* C : FControls)
        if (C->GetOwner() == Root) Proc(C);
}

// ---------------------------------------------------------------------------------------------
// TGraphicControl

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {}

void TGraphicControl::Paint() {
    // Called by the parent's PaintControls while the parent handles WM_PAINT.
    if (FOnPaint) FOnPaint(this);
}
