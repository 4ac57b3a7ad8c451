// The BUTTON class: push buttons (default ones with a thick frame), check boxes (two and three
// states), radio buttons with their group, group boxes and owner-drawn buttons. A press with
// the mouse or the space bar pushes the button; releasing it over the button clicks.
#include "platform/win32/stdctrls_internal.h"

using namespace StdCtrlDetail;

namespace {

// Per-window button state, looked up by HWND through States() and dropped at WM_NCDESTROY.
struct TButton {
    // Holds BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE as limited by SetCheck. It is returned
    // as is by BM_GETCHECK and forms the low bits of BM_GETSTATE.
    WPARAM Check = BST_UNCHECKED;
    // The sunken look. It is set by a mouse press, a space press or BM_SETSTATE, and cleared on
    // release or focus loss. A release clicks only while it is set.
    bool Pushed = false;
    bool Focus = false;
    bool Tracking = false;  // the left button went down on us and is not up yet
    // Set by a space key-down, so that a key-up clicks only when the press began on this button;
    // focus loss clears it.
    bool SpaceDown = false;
    // Null means the default control font (see FontOf). WM_GETFONT returns the stored handle, so
    // it reports null in that case.
    HFONT Font = nullptr;
};
// The map is allocated once and never deleted, so no static destructor runs for it at exit.
TStates<TButton>& States() {
    static auto* S = new TStates<TButton>;
    return *S;
}

// The type bits decide painting, what a click does and the dialog code.
DWORD Kind(HWND W) {
    return StyleOf(W) & BS_TYPEMASK;
}
// BS_USERBUTTON is painted and reported to dialogs as an ordinary push button.
bool IsPush(DWORD K) {
    return K == BS_PUSHBUTTON || K == BS_DEFPUSHBUTTON || K == BS_USERBUTTON;
}
bool IsRadio(DWORD K) {
    return K == BS_RADIOBUTTON || K == BS_AUTORADIOBUTTON;
}
bool IsCheck(DWORD K) {
    return K == BS_CHECKBOX || K == BS_AUTOCHECKBOX || K == BS_3STATE || K == BS_AUTO3STATE;
}

HFONT FontOf(const TButton& B) {
    return B.Font ? B.Font : DefaultControlFont();
}

// The caption, with the DrawText flags for the alignment styles.
void Caption(HDC DC, HWND W, const TButton& B, RECT R, UINT Flags) {
    const String Text = TextOf(W);
    HGDIOBJ Old = SelectObject(DC, FontOf(B));
    SetBkMode(DC, TRANSPARENT);
    const DWORD S = StyleOf(W);
    // BS_CENTER is tested first because it is BS_LEFT | BS_RIGHT combined; testing BS_RIGHT first
    // would treat a centred caption as right-aligned.
    if ((S & BS_CENTER) == BS_CENTER)
        Flags = (Flags & ~DT_RIGHT) | DT_CENTER;
    else if (S & BS_RIGHT)
        Flags = (Flags & ~DT_CENTER) | DT_RIGHT;
    else if (S & BS_LEFT)
        Flags &= ~(DT_CENTER | DT_RIGHT);
    // DT_WORDBREAK only wraps without DT_SINGLELINE; DT_VCENTER has no effect then, so multiline
    // captions sit at the top.
    if (S & BS_MULTILINE) Flags = (Flags & ~DT_SINGLELINE) | DT_WORDBREAK;
    // Disabled text is embossed: a highlight copy shifted one pixel down and right, then the gray
    // text drawn over it.
    if (!IsWindowEnabled(W)) {
        RECT Shade = R;
        OffsetRect(&Shade, 1, 1);
        SetTextColor(DC, GetSysColor(COLOR_BTNHIGHLIGHT));
        DrawText(DC, Text.c_str(), static_cast<int>(Text.size()), &Shade, Flags);
        SetTextColor(DC, GetSysColor(COLOR_GRAYTEXT));
    }
    DrawText(DC, Text.c_str(), static_cast<int>(Text.size()), &R, Flags);
    // Puts the caller's font back so the DC does not keep ours selected.
    SelectObject(DC, Old);
}

void PaintPush(HDC DC, HWND W, const TButton& B, RECT R) {
    // Lets the parent set the DC colours through WM_CTLCOLORBTN; the face itself comes from
    // DrawFrameControl, so the returned brush is not used.
    ControlColors(W, DC, WM_CTLCOLORBTN, COLOR_BTNFACE);
    const bool Default = Kind(W) == BS_DEFPUSHBUTTON;
    if (Default) {
        // The default button's thick frame: a dark line around the ordinary button.
        HBRUSH Frame = GetSysColorBrush(COLOR_WINDOWFRAME);
        FrameRect(DC, &R, Frame);
        // Shrinks by one so the rest of the button is drawn inside the dark frame.
        InflateRect(&R, -1, -1);
    }
    // A pressed default button is drawn flat, with a shadow line and face fill, instead of the
    // sunken 3D frame.
    if (B.Pushed && Default) {
        FrameRect(DC, &R, GetSysColorBrush(COLOR_BTNSHADOW));
        RECT In = R;
        InflateRect(&In, -1, -1);
        FillRect(DC, &In, GetSysColorBrush(COLOR_BTNFACE));
    } else {
        DrawFrameControl(DC, &R, DFC_BUTTON, DFCS_BUTTONPUSH | (B.Pushed ? DFCS_PUSHED : 0));
    }
    RECT Text = R;
    // The caption moves one pixel down and right while pushed, so it appears pressed in.
    if (B.Pushed) OffsetRect(&Text, 1, 1);
    SetTextColor(DC, GetSysColor(COLOR_BTNTEXT));
    Caption(DC, W, B, Text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (B.Focus) {
        RECT F = R;
        InflateRect(&F, -3, -3);
        DrawFocusRect(DC, &F);
    }
}

// The mark is a 13-pixel column at the left, or at the right with BS_LEFTTEXT, and the text starts
// 4 pixels past it. Example: width 100 without BS_LEFTTEXT gives mark 0..13 and text 17..100.
void PaintCheck(HDC DC, HWND W, const TButton& B, const RECT& R, HBRUSH Back) {
    FillRect(DC, &R, Back);
    const DWORD K = Kind(W);
    const bool LeftText = StyleOf(W) & BS_LEFTTEXT;
    constexpr int Box = 13;
    RECT Mark{LeftText ? R.right - Box : R.left, R.top, LeftText ? R.right : R.left + Box,
              R.bottom};
    UINT State = IsRadio(K) ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
    if (B.Check == BST_CHECKED) State |= DFCS_CHECKED;
    // Indeterminate sets both flags, so DrawFrameControl draws a grayed check.
    if (B.Check == BST_INDETERMINATE) State |= DFCS_CHECKED | DFCS_BUTTON3STATE;
    if (B.Pushed) State |= DFCS_PUSHED;
    if (!IsWindowEnabled(W)) State |= DFCS_INACTIVE;
    DrawFrameControl(DC, &Mark, DFC_BUTTON, State);
    RECT Text{LeftText ? R.left : R.left + Box + 4, R.top, LeftText ? R.right - Box - 4 : R.right,
              R.bottom};
    Caption(DC, W, B, Text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    // The focus rectangle surrounds only the measured caption, not the whole text area. It is
    // measured with the same font Caption uses.
    if (B.Focus && !TextOf(W).empty()) {
        HGDIOBJ Old = SelectObject(DC, FontOf(B));
        RECT F = Text;
        const String S = TextOf(W);
        DrawText(DC, S.c_str(), static_cast<int>(S.size()), &F, DT_CALCRECT | DT_SINGLELINE);
        SelectObject(DC, Old);
        const int H = F.bottom - F.top;
        // Centred to match DT_VCENTER, with a one-pixel margin. Example: R.top 0, R.bottom 20, H
        // 14 gives top 2 and bottom 18.
        F.top = R.top + (R.bottom - R.top - H) / 2 - 1;
        F.bottom = F.top + H + 2;
        F.left -= 1;
        F.right += 1;
        DrawFocusRect(DC, &F);
    }
}

void PaintGroup(HDC DC, HWND W, const TButton& B, const RECT& R, HBRUSH Back) {
    FillRect(DC, &R, Back);
    const String Text = TextOf(W);
    const int H = LineHeight(FontOf(B));
    // The etched frame starts half a line down, so its top edge runs through the middle of the
    // caption.
    RECT Frame{R.left, R.top + H / 2, R.right, R.bottom};
    DrawEdge(DC, &Frame, EDGE_ETCHED, BF_RECT);
    if (Text.empty()) return;
    // The caption strip, 8 pixels in and 4 wider than the text, is refilled with the background to
    // cut the frame line; the text then starts 2 pixels in.
    RECT T{R.left + 8, R.top, R.left + 8 + TextWidth(FontOf(B), Text) + 4, R.top + H};
    FillRect(DC, &T, Back);
    T.left += 2;
    Caption(DC, W, B, T, DT_LEFT | DT_TOP | DT_SINGLELINE);
}

void Paint(HWND W, HDC DC) {
    TButton& B = States().Of(W);
    RECT R;
    GetClientRect(W, &R);
    const DWORD K = Kind(W);
    // Owner-drawn buttons paint nothing themselves; the owner gets the pushed, focus and disabled
    // state.
    if (K == BS_OWNERDRAW) {
        UINT State = 0;
        if (B.Pushed) State |= ODS_SELECTED;
        if (B.Focus) State |= ODS_FOCUS;
        if (!IsWindowEnabled(W)) State |= ODS_DISABLED;
        OwnerDraw(W, ODT_BUTTON, 0, ODA_DRAWENTIRE, State, DC, R, 0);
        return;
    }
    if (IsPush(K)) return PaintPush(DC, W, B, R);
    // Check boxes, radio buttons and group boxes ask for WM_CTLCOLORSTATIC and fill their whole
    // client area with the returned brush.
    HBRUSH Back = ControlColors(W, DC, WM_CTLCOLORSTATIC, COLOR_BTNFACE);
    if (K == BS_GROUPBOX) return PaintGroup(DC, W, B, R, Back);
    PaintCheck(DC, W, B, R, Back);
}

// The auto radio buttons of the group this one is in: the siblings from the one with
// WS_GROUP at or before it up to the next WS_GROUP.
std::vector<HWND> RadioGroup(HWND W) {
    std::vector<HWND> Group;
    HWND Parent = GetParent(W);
    if (!Parent) return Group;
    std::vector<HWND> Siblings;
    // Starting from W's first sibling, this collects every child of the parent, including W.
    for (HWND C = GetWindow(W, GW_HWNDFIRST); C; C = GetWindow(C, GW_HWNDNEXT))
        Siblings.push_back(C);
    // Children are kept top first; creation order is the reverse.
    std::reverse(Siblings.begin(), Siblings.end());
    // W is always among its own siblings, so the search finds it.
    size_t Self = std::find(Siblings.begin(), Siblings.end(), W) - Siblings.begin();
    size_t First = Self;
    while (First > 0 && !(StyleOf(Siblings[First]) & WS_GROUP)) --First;
    for (size_t I = First; I < Siblings.size(); ++I) {
        // The group's first member may carry WS_GROUP itself; the next one with it ends the group.
        // Other kinds inside the range are skipped without ending it. Example: radio A with
        // WS_GROUP, radio B, then C with WS_GROUP: for B the group is A and B.
        if (I > First && (StyleOf(Siblings[I]) & WS_GROUP)) break;
        if ((StyleOf(Siblings[I]) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
            Group.push_back(Siblings[I]);
    }
    return Group;
}

// Ignored for push buttons, group boxes and owner-drawn buttons. Two-state kinds turn
// BST_INDETERMINATE into checked, and any value above BST_INDETERMINATE becomes checked. Repaints
// only on a change.
void SetCheck(HWND W, WPARAM Value) {
    TButton& B = States().Of(W);
    const DWORD K = Kind(W);
    if (!IsCheck(K) && !IsRadio(K)) return;
    if (Value == BST_INDETERMINATE && K != BS_3STATE && K != BS_AUTO3STATE) Value = BST_CHECKED;
    if (Value > BST_INDETERMINATE) Value = BST_CHECKED;
    if (B.Check == Value) return;
    B.Check = Value;
    Repaint(W);
}

// Only the auto kinds change their own check; plain check boxes and radio buttons leave that to
// the parent. BN_CLICKED is sent in every case, also for BM_CLICK.
void Clicked(HWND W) {
    TButton& B = States().Of(W);
    switch (Kind(W)) {
        case BS_AUTOCHECKBOX:
            SetCheck(W, B.Check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
            break;
        case BS_AUTO3STATE:
            // Cycles unchecked, checked, indeterminate, then back to unchecked.
            SetCheck(W, (B.Check + 1) % 3);
            break;
        case BS_AUTORADIOBUTTON:
            // Other radios are cleared through BM_SETCHECK, so each updates and repaints its own
            // state.
            for (HWND Other : RadioGroup(W))
                if (Other != W) SendMessage(Other, BM_SETCHECK, BST_UNCHECKED, 0);
            SetCheck(W, BST_CHECKED);
            break;
        default:
            break;
    }
    ZynNotifyParent(W, BN_CLICKED);
}

// Repaints only on a change, so mouse moves that keep the state cost nothing.
void SetPushed(HWND W, bool Value) {
    TButton& B = States().Of(W);
    if (B.Pushed == Value) return;
    B.Pushed = Value;
    Repaint(W);
}

bool InClient(HWND W, LPARAM L) {
    RECT R;
    GetClientRect(W, &R);
    return PtInRect(&R, POINT{GET_X_LPARAM(L), GET_Y_LPARAM(L)});
}

LRESULT Mouse(HWND W, UINT Msg, LPARAM L) {
    TButton& B = States().Of(W);
    // Group boxes ignore the mouse entirely.
    if (Kind(W) == BS_GROUPBOX) return 0;
    switch (Msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (GetFocus() != W) SetFocus(W);
            B.Tracking = true;
            // With the capture, moves and the release still arrive after the pointer leaves the
            // button.
            SetCapture(W);
            SetPushed(W, true);
            break;
        case WM_MOUSEMOVE:
            // Leaving the button unpushes it, and coming back pushes it again.
            if (B.Tracking) SetPushed(W, InClient(W, L));
            break;
        case WM_LBUTTONUP: {
            if (!B.Tracking) break;
            B.Tracking = false;
            // Decided before the state is reset: a click needs the button still pushed and the
            // release inside it. Tracking is already false, so the WM_CAPTURECHANGED from
            // ReleaseCapture does nothing.
            const bool Click = B.Pushed && InClient(W, L);
            if (GetCapture() == W) ReleaseCapture();
            SetPushed(W, false);
            if (Click) Clicked(W);
            break;
        }
        default:
            break;
    }
    return 0;
}

LRESULT Keys(HWND W, UINT Msg, WPARAM Key) {
    TButton& B = States().Of(W);
    // Only the space bar presses a button; other keys, and every key on group boxes, fall through
    // with 0.
    if (Key != VK_SPACE || Kind(W) == BS_GROUPBOX) return 0;
    if (Msg == WM_KEYDOWN) {
        B.SpaceDown = true;
        SetPushed(W, true);
    } else if (B.SpaceDown) {
        B.SpaceDown = false;
        const bool Click = B.Pushed;
        SetPushed(W, false);
        if (Click) Clicked(W);
    }
    return 0;
}

void Focus(HWND W, bool Gained) {
    TButton& B = States().Of(W);
    B.Focus = Gained;
    // Losing focus cancels a keyboard press without clicking. Pushed is cleared directly because
    // the repaint follows anyway.
    if (!Gained) {
        B.SpaceDown = false;
        B.Pushed = false;
    }
    Repaint(W);
}

// Tells the dialog manager what the control is: the default push button, another push button
// (owner-drawn included), a radio button, a static for group boxes, or a plain button.
LRESULT DlgCode(HWND W) {
    const DWORD K = Kind(W);
    if (K == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    if (IsPush(K) || K == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    if (IsRadio(K)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
    if (K == BS_GROUPBOX) return DLGC_STATIC;
    return DLGC_BUTTON;
}

}  // namespace

namespace StdCtrlDetail {

LRESULT ButtonProc(HWND W, UINT Msg, WPARAM wParam, LPARAM lParam) {
    switch (Msg) {
        case WM_NCDESTROY:
            // WM_NCDESTROY is the last message a window gets, so its state is dropped here.
            States().Drop(W);
            break;
        case WM_PAINT:
            return PaintMessage(W, [W](HDC DC) { Paint(W, DC); });
        case WM_ERASEBKGND:
            // Reports the background as erased; Paint fills the client area itself.
            return 1;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
            return Mouse(W, Msg, lParam);
        case WM_CAPTURECHANGED:
            // Losing the capture in the middle of a mouse press cancels it without a click.
            if (States().Of(W).Tracking) {
                States().Of(W).Tracking = false;
                SetPushed(W, false);
            }
            return 0;
        case WM_KEYDOWN:
        case WM_KEYUP:
            return Keys(W, Msg, wParam);
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            Focus(W, Msg == WM_SETFOCUS);
            return 0;
        case WM_GETDLGCODE:
            return DlgCode(W);
        case BM_CLICK:
            Clicked(W);
            return 0;
        case BM_GETCHECK:
            return static_cast<LRESULT>(States().Of(W).Check);
        case BM_SETCHECK:
            SetCheck(W, wParam);
            return 0;
        case BM_GETSTATE: {
            const TButton& B = States().Of(W);
            // Combines the check value with the BST_PUSHED and BST_FOCUS bits.
            return static_cast<LRESULT>(B.Check) | (B.Pushed ? BST_PUSHED : 0) |
                   (B.Focus ? BST_FOCUS : 0);
        }
        case BM_SETSTATE:
            SetPushed(W, wParam != 0);
            return 0;
        case BM_SETSTYLE:
            // Replaces only the type bits and keeps the other styles. A nonzero lParam asks for a
            // repaint.
            SetWindowLong(W, GWL_STYLE,
                          static_cast<LONG_PTR>((StyleOf(W) & ~BS_TYPEMASK) |
                                                (static_cast<DWORD>(wParam) & BS_TYPEMASK)));
            if (lParam) Repaint(W);
            return 0;
        case WM_SETFONT:
            // Only the handle is stored; the button never deletes the font.
            States().Of(W).Font = reinterpret_cast<HFONT>(wParam);
            if (lParam) Repaint(W);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(States().Of(W).Font);
        case WM_SETTEXT:
        case WM_ENABLE: {
            // The default handling changes the text or enabled state first; the repaint then shows
            // it.
            const LRESULT R = DefWindowProc(W, Msg, wParam, lParam);
            Repaint(W);
            return R;
        }
        default:
            break;
    }
    return DefWindowProc(W, Msg, wParam, lParam);
}

}  // namespace StdCtrlDetail
