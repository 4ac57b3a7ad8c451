// The COMBOBOX class: a field (an EDIT child, or for CBS_DROPDOWNLIST the current item painted
// by the combo box) with a list of items. CBS_SIMPLE keeps the list shown below the field; the
// drop-down kinds show it on demand as a popup over the other windows, holding the capture
// until an item is picked or the user presses elsewhere. The items live in the list (a
// LISTBOX); the combo box keeps which one is current, so a cancelled drop-down changes nothing.
#include <algorithm>

#include "platform/win32/stdctrls_internal.h"

using namespace StdCtrlDetail;

namespace {

// Child ids for the edit and, for CBS_SIMPLE only, the child list.
constexpr int EditId = 1001;
constexpr int ListId = 1000;

struct TCombo {
    HWND Edit = nullptr;
    HWND List = nullptr;
    // Index of the current item, or -1. It is kept in step with inserts and deletes, and stays
    // apart from the list's highlight while dropped.
    int Cur = -1;
    // True while the popup list is shown and holds the capture.
    bool Dropped = false;
    bool Focus = false;
    bool ExtendedUI = false;
    bool Setting = false;  // the combo box itself changes the edit's text
    // Most rows the popup shows; ZYN_CB_SETDROPDOWNCOUNT keeps it at least 1.
    int DropCount = 8;
    HFONT Font = nullptr;
};
TStates<TCombo>& States() {
    static auto* S = new TStates<TCombo>;
    return *S;
}

DWORD Kind(HWND W) {
    // The low two style bits choose CBS_SIMPLE, CBS_DROPDOWN or CBS_DROPDOWNLIST.
    return StyleOf(W) & 3;
}
bool DropsDown(HWND W) {
    return Kind(W) != CBS_SIMPLE;
}

HFONT FontOf(const TCombo& C) {
    return C.Font ? C.Font : DefaultControlFont();
}
// For drop-down kinds the whole client area is the field, since the list is a separate popup.
// CBS_SIMPLE uses one line plus 8, e.g. 24 for a 16-pixel line.
int FieldHeight(HWND W) {
    if (DropsDown(W)) {
        RECT R;
        GetClientRect(W, &R);
        return R.bottom;
    }
    return LineHeight(FontOf(States().Of(W))) + 8;
}
// A scroll-bar-wide arrow inside a 2-pixel border. Example: client 120x24 and SM_CXVSCROLL 17 give
// {101,2,118,22}.
RECT ButtonRect(HWND W) {
    RECT R;
    GetClientRect(W, &R);
    const int B = GetSystemMetrics(SM_CXVSCROLL);
    return RECT{R.right - 2 - B, 2, R.right - 2, R.bottom - 2};
}
RECT FieldRect(HWND W) {
    RECT R;
    GetClientRect(W, &R);
    // CBS_SIMPLE has no arrow: the field spans the width, and the list sits below it.
    if (!DropsDown(W)) return RECT{0, 0, R.right, FieldHeight(W)};
    return RECT{2, 2, ButtonRect(W).left, R.bottom - 2};
}

void Notify(HWND W, int Code) {
    ZynNotifyParent(W, Code);
}

// Asks for the length first and makes room for the terminator, then trims it. A negative length
// such as LB_ERR gives an empty string.
String ItemText(HWND W, int I) {
    const TCombo& C = States().Of(W);
    const LRESULT N = SendMessage(C.List, LB_GETTEXTLEN, static_cast<WPARAM>(I), 0);
    if (N < 0) return "";
    String S(static_cast<size_t>(N) + 1, '\0');
    SendMessage(C.List, LB_GETTEXT, static_cast<WPARAM>(I), reinterpret_cast<LPARAM>(S.data()));
    S.resize(static_cast<size_t>(N));
    return S;
}

// Makes item I (or none) current and shows its text in the field.
void Select(HWND W, int I, bool Notified) {
    TCombo& C = States().Of(W);
    const int N = static_cast<int>(SendMessage(C.List, LB_GETCOUNT, 0, 0));
    // Any out-of-range index means no current item, so CB_SETCURSEL with -1 clears the selection.
    if (I < 0 || I >= N) I = -1;
    const bool Changed = I != C.Cur;
    C.Cur = I;
    SendMessage(C.List, LB_SETCURSEL, static_cast<WPARAM>(I), 0);
    const String Text = I >= 0 ? ItemText(W, I) : String();
    // Sets the combo's own text through DefWindowProc, bypassing SetText, which would search the
    // list or write back into the edit.
    DefWindowProc(W, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Text.c_str()));
    if (C.Edit) {
        C.Setting = true;
        SetWindowText(C.Edit, Text.c_str());
        C.Setting = false;
        // Selects all the edit text if it has the focus, so typing replaces the picked item.
        if (GetFocus() == C.Edit) SendMessage(C.Edit, EM_SETSEL, 0, -1);
    }
    Repaint(W);
    // CBN_SELCHANGE goes out only for user-driven changes, never for CB_SETCURSEL, CB_SELECTSTRING
    // or WM_SETTEXT.
    if (Changed && Notified) Notify(W, CBN_SELCHANGE);
}

void DropDown(HWND W) {
    TCombo& C = States().Of(W);
    if (C.Dropped || !DropsDown(W)) return;
    Notify(W, CBN_DROPDOWN);
    // The parent may destroy the combo box while handling CBN_DROPDOWN; nothing more is done then.
    if (!IsWindow(W)) return;
    const int N = static_cast<int>(SendMessage(C.List, LB_GETCOUNT, 0, 0));
    const int ItemH = static_cast<int>(SendMessage(C.List, LB_GETITEMHEIGHT, 0, 0));
    // Rows are the item count clamped to 1..DropCount, plus 2 for the border. Example: 20 items,
    // DropCount 8 and item height 16 give 130; an empty list gives 18.
    const int Height = std::clamp(N, 1, std::max(1, C.DropCount)) * ItemH + 2;
    RECT R;
    GetWindowRect(W, &R);
    int Y = R.bottom;
    // Opens above the combo box when below would pass the screen bottom and above still fits.
    if (Y + Height > GetSystemMetrics(SM_CYSCREEN) && R.top - Height >= 0) Y = R.top - Height;
    C.Dropped = true;
    // The list is a top-level popup, so the screen coordinates from GetWindowRect place it
    // directly under the combo box.
    SetWindowPos(C.List, HWND_TOPMOST, R.left, Y, R.right - R.left, Height,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    SendMessage(C.List, LB_SETTOPINDEX, 0, 0);
    // Resets the highlight to the current item, since a cancelled drop-down can leave another one
    // highlighted.
    SendMessage(C.List, LB_SETCURSEL, static_cast<WPARAM>(C.Cur), 0);
    UpdateWindow(C.List);
    // With the capture on the list, a press anywhere reaches it; it reports ZYN_LBN_OUTSIDE or
    // ZYN_LBN_PICKED back through WM_COMMAND.
    SetCapture(C.List);
    Repaint(W);
}

// Hides the list; Ok makes its highlighted item current.
void CloseUp(HWND W, bool Ok) {
    TCombo& C = States().Of(W);
    // Does nothing when not dropped, so calls from focus loss and EN_KILLFOCUS are harmless.
    if (!C.Dropped) return;
    C.Dropped = false;
    if (GetCapture() == C.List) ReleaseCapture();
    ShowWindow(C.List, SW_HIDE);
    // Read after hiding. Accepting with nothing highlighted keeps the current item.
    const int Picked = static_cast<int>(SendMessage(C.List, LB_GETCURSEL, 0, 0));
    if (Ok && Picked >= 0) Select(W, Picked, true);
    // Select may notify a parent that destroys the combo box.
    if (!IsWindow(W)) return;
    Notify(W, Ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
    Notify(W, CBN_CLOSEUP);
    Repaint(W);
}

void Toggle(HWND W) {
    // Closing through the toggle accepts the highlighted item.
    if (States().Of(W).Dropped)
        CloseUp(W, true);
    else
        DropDown(W);
}

// Keys for the combo box, from itself or its edit; false for keys it leaves alone.
bool ComboKey(HWND W, WPARAM Vk, bool Alt) {
    TCombo& C = States().Of(W);
    const bool Drops = DropsDown(W);
    // F4 (unless extended UI is on) or Alt with Up or Down toggles the list; with extended UI,
    // Down only opens a closed list.
    if (Drops &&
        ((Vk == VK_F4 && !Alt && !C.ExtendedUI) || (Alt && (Vk == VK_DOWN || Vk == VK_UP)) ||
         (C.ExtendedUI && Vk == VK_DOWN && !C.Dropped))) {
        Toggle(W);
        return true;
    }
    // Other Alt combinations are left to default handling, e.g. menus.
    if (Alt) return false;
    if (C.Dropped) {
        if (Vk == VK_RETURN || Vk == VK_ESCAPE) {
            CloseUp(W, Vk == VK_RETURN);
            return true;
        }
        // While dropped, these keys move only the list's highlight; Cur changes only when the list
        // closes with Ok. Home and End go to the list only without an edit, where they would move
        // the caret.
        if (Vk == VK_UP || Vk == VK_DOWN || Vk == VK_PRIOR || Vk == VK_NEXT ||
            ((Vk == VK_HOME || Vk == VK_END) && !C.Edit)) {
            SendMessage(C.List, WM_KEYDOWN, Vk, 0);
            return true;
        }
        return false;
    }
    // Closed: arrows step the current item, clamped to the list. Example: Cur -1 and Up gives -2,
    // clamped to 0; Down on the last item keeps it, so Select sends no notification.
    const int N = static_cast<int>(SendMessage(C.List, LB_GETCOUNT, 0, 0));
    int To;
    switch (Vk) {
        case VK_UP:
            To = C.Cur - 1;
            break;
        case VK_DOWN:
            To = C.Cur + 1;
            break;
        case VK_HOME:
            To = 0;
            break;
        case VK_END:
            To = N - 1;
            break;
        default:
            return false;
    }
    // With an edit, Home and End move its caret instead.
    if (C.Edit && (Vk == VK_HOME || Vk == VK_END)) return false;
    // An empty list consumes the key without selecting anything.
    if (N > 0) Select(W, std::clamp(To, 0, N - 1), true);
    return true;
}

// The edit of a combo box hands the combo box its keys first.
LRESULT ComboEditProc(HWND E, UINT Msg, WPARAM wParam, LPARAM lParam) {
    HWND W = GetParent(E);
    // Alt counts as held if the message is a system key or the Alt key's state has its sign bit
    // set.
    if ((Msg == WM_KEYDOWN || Msg == WM_SYSKEYDOWN) &&
        ComboKey(W, wParam, Msg == WM_SYSKEYDOWN || GetKeyState(VK_MENU) < 0))
        return 0;
    // While the list is shown, Enter and Escape characters do not reach the edit.
    if (Msg == WM_CHAR && (wParam == '\r' || wParam == 27) && States().Of(W).Dropped) return 0;
    return EditProc(E, Msg, wParam, lParam);
}

void Layout(HWND W) {
    TCombo& C = States().Of(W);
    RECT R;
    GetClientRect(W, &R);
    const RECT F = FieldRect(W);
    // Drop-down kinds inset the edit one pixel inside the field; the simple kind's edit fills the
    // field, with its own border.
    if (C.Edit)
        SetWindowPos(C.Edit, nullptr, F.left + (DropsDown(W) ? 1 : 0),
                     F.top + (DropsDown(W) ? 1 : 0), F.right - F.left - (DropsDown(W) ? 1 : 0),
                     F.bottom - F.top - (DropsDown(W) ? 2 : 0), SWP_NOZORDER | SWP_NOACTIVATE);
    // Only CBS_SIMPLE lays out its list, filling the rest of the client area; the popup is placed
    // by DropDown.
    if (!DropsDown(W))
        SetWindowPos(C.List, nullptr, 0, F.bottom, R.right, std::max(0, R.bottom - F.bottom),
                     SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT Create(HWND W) {
    TCombo& C = States().Of(W);
    const DWORD Style = StyleOf(W);
    // LBS_NOTIFY makes the list report selection changes and double clicks through WM_COMMAND,
    // which Command relies on.
    const DWORD ListStyle = WS_VSCROLL | WS_BORDER | LBS_NOTIFY | LBS_HASSTRINGS |
                            ((Style & CBS_SORT) ? LBS_SORT : 0) |
                            (DropsDown(W) ? WS_POPUP : WS_CHILD | WS_VISIBLE);
    // Drop-down kinds create the list as a popup owned by the top-level window, and
    // WS_EX_TOOLWINDOW keeps it off the taskbar; CBS_SIMPLE makes it a visible child.
    HWND Owner = DropsDown(W) ? GetAncestor(W, GA_ROOT) : W;
    C.List = CreateWindowEx(DropsDown(W) ? WS_EX_TOOLWINDOW : 0, "ComboLBox", "", ListStyle, 0, 0,
                            10, 10, Owner, DropsDown(W) ? nullptr : reinterpret_cast<HMENU>(ListId),
                            nullptr, nullptr);
    // Returning -1 from WM_CREATE makes the window creation fail.
    if (!C.List) return -1;
    AttachListToCombo(C.List, W);
    if (Kind(W) != CBS_DROPDOWNLIST) {
        DWORD EditStyle = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL |
                          ((Style & CBS_UPPERCASE) ? ES_UPPERCASE : 0) |
                          ((Style & CBS_LOWERCASE) ? ES_LOWERCASE : 0);
        if (!DropsDown(W)) EditStyle |= WS_BORDER;
        C.Edit = CreateWindowEx(0, "EDIT", TextOf(W).c_str(), EditStyle, 0, 0, 10, 10, W,
                                reinterpret_cast<HMENU>(EditId), nullptr, nullptr);
        if (!C.Edit) return -1;
        // The edit's procedure is replaced by ComboEditProc, so the combo box sees its keys first;
        // other messages go on to EditProc.
        SetWindowLong(C.Edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(WndProcOf(ComboEditProc)));
    }
    Layout(W);
    return 0;
}

void Paint(HWND W, HDC DC) {
    TCombo& C = States().Of(W);
    RECT R;
    GetClientRect(W, &R);
    // The parent is asked for edit colours through WM_CTLCOLOREDIT; the brush fills the field.
    HBRUSH Back = ControlColors(W, DC, WM_CTLCOLOREDIT, COLOR_WINDOW);
    // CBS_SIMPLE only paints the face colour; its edit and list children draw themselves.
    if (!DropsDown(W)) {
        FillRect(DC, &R, GetSysColorBrush(COLOR_BTNFACE));
        return;
    }
    DrawEdge(DC, &R, EDGE_SUNKEN, BF_RECT);
    RECT F = FieldRect(W);
    FillRect(DC, &F, Back);
    RECT B = ButtonRect(W);
    DrawFrameControl(DC, &B, DFC_SCROLL,
                     DFCS_SCROLLDOWN | (IsWindowEnabled(W) ? 0 : DFCS_INACTIVE));
    // With an edit, the edit draws the text.
    if (C.Edit) return;
    // The current item, highlighted while the combo box has the focus.
    RECT Item{F.left + 1, F.top + 1, F.right - 1, F.bottom - 1};
    // Not highlighted while dropped, since the list then shows the highlight.
    const bool Lit = C.Focus && !C.Dropped;
    if (Lit) {
        FillRect(DC, &Item, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(DC, GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    if (!IsWindowEnabled(W)) SetTextColor(DC, GetSysColor(COLOR_GRAYTEXT));
    const String Text = C.Cur >= 0 ? ItemText(W, C.Cur) : String();
    HGDIOBJ Old = SelectObject(DC, FontOf(C));
    SetBkMode(DC, TRANSPARENT);
    RECT T{Item.left + 2, Item.top, Item.right, Item.bottom};
    DrawText(DC, Text.c_str(), static_cast<int>(Text.size()), &T,
             DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
    SelectObject(DC, Old);
    if (Lit) DrawFocusRect(DC, &Item);
}

// What the list and the edit report.
LRESULT Command(HWND W, WPARAM wParam, LPARAM lParam) {
    TCombo& C = States().Of(W);
    const HWND From = reinterpret_cast<HWND>(lParam);
    const int Code = HIWORD(wParam);
    if (From == C.List) {
        // The list's own codes: a pick accepts, a press outside cancels.
        if (Code == ZYN_LBN_PICKED) CloseUp(W, true);
        if (Code == ZYN_LBN_OUTSIDE) CloseUp(W, false);
        // For CBS_SIMPLE the list selection becomes current at once.
        if (Code == LBN_SELCHANGE && !DropsDown(W))
            Select(W, static_cast<int>(SendMessage(C.List, LB_GETCURSEL, 0, 0)), true);
        if (Code == LBN_DBLCLK) Notify(W, CBN_DBLCLK);
        return 0;
    }
    if (From == C.Edit && C.Edit) {
        if (Code == EN_UPDATE && !C.Setting) Notify(W, CBN_EDITUPDATE);
        if (Code == EN_CHANGE) {
            const String Text = TextOf(C.Edit);
            // Mirrors the edit text into the combo's own text, through DefWindowProc so that
            // SetText does not write it back.
            DefWindowProc(W, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Text.c_str()));
            if (!C.Setting) Notify(W, CBN_EDITCHANGE);
        }
        if (Code == EN_KILLFOCUS) {
            HWND Now = GetFocus();
            // Focus moving between the combo box and its edit is not a loss; only going elsewhere
            // closes the list and notifies.
            if (Now != W && Now != C.Edit) {
                CloseUp(W, false);
                Notify(W, CBN_KILLFOCUS);
            }
        }
        if (Code == EN_SETFOCUS) Notify(W, CBN_SETFOCUS);
    }
    return 0;
}

void Focus(HWND W, bool Gained) {
    TCombo& C = States().Of(W);
    // A combo box with an edit passes the focus on and selects all the text. Its focus
    // notifications then come from the edit's EN_SETFOCUS and EN_KILLFOCUS, so its own focus loss
    // is ignored.
    if (Gained && C.Edit) {
        SetFocus(C.Edit);
        SendMessage(C.Edit, EM_SETSEL, 0, -1);
        return;
    }
    if (C.Edit) return;
    C.Focus = Gained;
    if (!Gained) CloseUp(W, false);
    Repaint(W);
    Notify(W, Gained ? CBN_SETFOCUS : CBN_KILLFOCUS);
}

LRESULT LButtonDown(HWND W, LPARAM lParam) {
    TCombo& C = States().Of(W);
    HWND Target = C.Edit ? C.Edit : W;
    if (GetFocus() != Target) SetFocus(Target);
    const POINT P{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const RECT B = ButtonRect(W);
    // CBS_DROPDOWNLIST toggles on a press anywhere, CBS_DROPDOWN only on the arrow, and CBS_SIMPLE
    // never.
    if (DropsDown(W) && (!C.Edit || PtInRect(&B, P))) Toggle(W);
    return 0;
}

// Letters pick the next item starting with them (CBS_DROPDOWNLIST).
void Letter(HWND W, char Ch) {
    TCombo& C = States().Of(W);
    // Control characters are ignored.
    if (static_cast<unsigned char>(Ch) < 32) return;
    const char Text[2] = {Ch, 0};
    // LB_FINDSTRING starts after the given index and wraps around, so repeated letters cycle
    // through the matching items. With Cur -1 it searches from the top.
    const LRESULT I = SendMessage(C.List, LB_FINDSTRING, static_cast<WPARAM>(C.Cur),
                                  reinterpret_cast<LPARAM>(Text));
    if (I == LB_ERR) return;
    // While dropped, only the highlight moves; it becomes current on close.
    if (C.Dropped)
        SendMessage(C.List, LB_SETCURSEL, static_cast<WPARAM>(I), 0);
    else
        Select(W, static_cast<int>(I), true);
}

// The combo box messages forwarded to the list as they are.
UINT ListMessageFor(UINT Msg) {
    switch (Msg) {
        case CB_GETCOUNT:
            return LB_GETCOUNT;
        case CB_GETLBTEXT:
            return LB_GETTEXT;
        case CB_GETLBTEXTLEN:
            return LB_GETTEXTLEN;
        case CB_FINDSTRING:
            return LB_FINDSTRING;
        case CB_FINDSTRINGEXACT:
            return LB_FINDSTRINGEXACT;
        case CB_SETITEMDATA:
            return LB_SETITEMDATA;
        case CB_GETITEMDATA:
            return LB_GETITEMDATA;
        case CB_GETITEMHEIGHT:
            return LB_GETITEMHEIGHT;
        case CB_GETTOPINDEX:
            return LB_GETTOPINDEX;
        case CB_SETTOPINDEX:
            return LB_SETTOPINDEX;
        default:
            return 0;
    }
}

// Marks messages ComboMessage does not handle, so ComboBoxProc passes them to DefWindowProc.
constexpr LRESULT NotOurs = -1000;
LRESULT ComboMessage(HWND W, UINT Msg, WPARAM wParam, LPARAM lParam) {
    TCombo& C = States().Of(W);
    if (UINT L = ListMessageFor(Msg)) return SendMessage(C.List, L, wParam, lParam);
    switch (Msg) {
        case CB_ADDSTRING:
        case CB_INSERTSTRING: {
            const LRESULT I = SendMessage(
                C.List, Msg == CB_ADDSTRING ? LB_ADDSTRING : LB_INSERTSTRING, wParam, lParam);
            // An insert at or before the current item shifts it down one. Example: Cur 3 and an
            // insert at 2 make Cur 4.
            if (I >= 0 && I <= C.Cur) ++C.Cur;
            return I;
        }
        case CB_DELETESTRING: {
            const LRESULT N = SendMessage(C.List, LB_DELETESTRING, wParam, lParam);
            if (N < 0) return CB_ERR;
            const int I = static_cast<int>(wParam);
            // Deleting the current item leaves none, without notifying; deleting an earlier one
            // shifts the index back.
            if (I == C.Cur)
                Select(W, -1, false);
            else if (I < C.Cur)
                --C.Cur;
            return N;
        }
        case CB_RESETCONTENT:
            SendMessage(C.List, LB_RESETCONTENT, 0, 0);
            C.Cur = 0;
            Select(W, -1, false);
            return CB_OKAY;
        case CB_GETCURSEL:
            return C.Cur;
        case CB_SETCURSEL: {
            const int N = static_cast<int>(SendMessage(C.List, LB_GETCOUNT, 0, 0));
            // The count is taken before Select. An out-of-range index clears the selection and
            // returns CB_ERR, so -1 returns CB_ERR too.
            Select(W, static_cast<int>(wParam), false);
            return static_cast<int>(wParam) >= 0 && static_cast<int>(wParam) < N
                       ? static_cast<LRESULT>(wParam)
                       : CB_ERR;
        }
        case CB_SELECTSTRING: {
            // A prefix search after index wParam; a match becomes current without notifying.
            const LRESULT I = SendMessage(C.List, LB_FINDSTRING, wParam, lParam);
            if (I != LB_ERR) Select(W, static_cast<int>(I), false);
            return I;
        }
        case CB_SHOWDROPDOWN:
            if (wParam)
                DropDown(W);
            else
                CloseUp(W, false);
            return TRUE;
        case CB_GETDROPPEDSTATE:
            return C.Dropped;
        case CB_LIMITTEXT:
            if (!C.Edit) return CB_ERR;
            SendMessage(C.Edit, EM_LIMITTEXT, wParam, 0);
            return TRUE;
        case CB_SETEXTENDEDUI:
            C.ExtendedUI = wParam != 0;
            return CB_OKAY;
        case CB_GETEXTENDEDUI:
            return C.ExtendedUI;
        case ZYN_CB_SETDROPDOWNCOUNT:
            // Values below 1 become 1.
            C.DropCount = std::max(1, static_cast<int>(wParam));
            return TRUE;
        case CB_GETDROPPEDCONTROLRECT: {
            RECT R;
            // For drop-down kinds this is the list's window rect, which keeps its last position
            // while hidden.
            GetWindowRect(DropsDown(W) ? C.List : W, &R);
            if (lParam) *reinterpret_cast<RECT*>(lParam) = R;
            return TRUE;
        }
        case CB_GETEDITSEL:
        case CB_SETEDITSEL:
            if (!C.Edit) return CB_ERR;
            return Msg == CB_GETEDITSEL
                       ? SendMessage(C.Edit, EM_GETSEL, wParam, lParam)
                       : SendMessage(C.Edit, EM_SETSEL, LOWORD(lParam), HIWORD(lParam));
        default:
            return NotOurs;
    }
}

LRESULT SetText(HWND W, LPARAM lParam) {
    TCombo& C = States().Of(W);
    if (C.Edit) {
        // The edit's EN_CHANGE copies the text into the combo box; Setting keeps CBN_EDITUPDATE
        // and CBN_EDITCHANGE from being sent.
        C.Setting = true;
        SetWindowText(C.Edit, lParam ? reinterpret_cast<const char*>(lParam) : "");
        C.Setting = false;
        return TRUE;
    }
    // A drop-down list shows only its items: the text picks the item that has it.
    const LRESULT I = SendMessage(C.List, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lParam);
    // No exact match returns CB_ERR and leaves the current item unchanged.
    if (I == LB_ERR) return CB_ERR;
    Select(W, static_cast<int>(I), false);
    return TRUE;
}

}  // namespace

namespace StdCtrlDetail {

LRESULT ComboBoxProc(HWND W, UINT Msg, WPARAM wParam, LPARAM lParam) {
    switch (Msg) {
        case WM_NCCREATE:
            // The scroll bar styles are for the list: the combo box itself has none.
            SetWindowLong(W, GWL_STYLE,
                          static_cast<LONG_PTR>(StyleOf(W) & ~(WS_VSCROLL | WS_HSCROLL)));
            break;
        case WM_CREATE:
            return Create(W);
        case WM_DESTROY: {
            TCombo& C = States().Of(W);
            // A drop-down list is a top-level popup, not a child, so it is destroyed here
            // explicitly; the simple kind's child list goes with the combo box.
            if (C.List && DropsDown(W)) DestroyWindow(C.List);
            C.List = nullptr;
            break;
        }
        case WM_NCDESTROY:
            States().Drop(W);
            break;
        case WM_PAINT:
            return PaintMessage(W, [W](HDC DC) { Paint(W, DC); });
        case WM_ERASEBKGND:
            return 1;
        case WM_SIZE:
            Layout(W);
            return 0;
        case WM_COMMAND:
            return Command(W, wParam, lParam);
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            return LButtonDown(W, lParam);
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            // Keys ComboKey leaves alone go on to DefWindowProc.
            if (ComboKey(W, wParam, Msg == WM_SYSKEYDOWN)) return 0;
            break;
        case WM_CHAR:
            // Only a combo box without an edit takes characters itself; with an edit they go to
            // the edit.
            if (!States().Of(W).Edit) Letter(W, static_cast<char>(wParam));
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            Focus(W, Msg == WM_SETFOCUS);
            return 0;
        case WM_GETDLGCODE:
            // DLGC_WANTARROWS keeps the dialog manager from using the arrows to move between
            // controls.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SETFONT: {
            TCombo& C = States().Of(W);
            C.Font = reinterpret_cast<HFONT>(wParam);
            // The font goes to the edit and the list as well; Layout follows because the simple
            // field's height depends on it.
            if (C.Edit) SendMessage(C.Edit, WM_SETFONT, wParam, lParam);
            SendMessage(C.List, WM_SETFONT, wParam, lParam);
            Layout(W);
            if (lParam) Repaint(W);
            return 0;
        }
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(States().Of(W).Font);
        case WM_SETTEXT:
            return SetText(W, lParam);
        case WM_ENABLE:
            // The edit is enabled or disabled together with the combo box.
            if (HWND E = States().Of(W).Edit) EnableWindow(E, wParam != 0);
            Repaint(W);
            return 0;
        default:
            if (LRESULT R = ComboMessage(W, Msg, wParam, lParam); R != NotOurs) return R;
            break;
    }
    return DefWindowProc(W, Msg, wParam, lParam);
}

}  // namespace StdCtrlDetail
