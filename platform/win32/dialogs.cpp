// Dialog keys (IsDialogMessage and its helpers) and a minimal push button window for the
// model's own dialogs.
#include "platform/win32/dialogs.h"

#include <vector>

#include "platform/win32/gdi.h"
#include "platform/win32/syscolors.h"

namespace {

std::vector<HWND> Children(HWND Parent) {
    std::vector<HWND> Out;
    // Collects only the direct children, in z-order, into a snapshot, so callers can send messages
    // while walking it.
    for (HWND H = GetWindow(Parent, GW_CHILD); H; H = GetWindow(H, GW_HWNDNEXT)) Out.push_back(H);
    return Out;
}

DWORD StyleOf(HWND H) {
    return static_cast<DWORD>(GetWindowLong(H, GWL_STYLE));
}

bool Usable(HWND H) {
    return H && IsWindowVisible(H) && IsWindowEnabled(H);
}

// The child that holds the focus, or the focus itself when it is inside the dialog.
HWND FocusIn(HWND hDlg) {
    const HWND F = GetFocus();
    return F && (F == hDlg || IsChild(hDlg, F)) ? F : nullptr;
}

// The default push button: the dialog's DM_GETDEFID answer, or a child with BS_DEFPUSHBUTTON
// (or answering DLGC_DEFPUSHBUTTON), or IDOK.
HWND DefaultButton(HWND hDlg) {
    const LRESULT Def = SendMessage(hDlg, DM_GETDEFID, 0, 0);
    // A dialog that names a default id is trusted even when no child has that id; the result is
    // then null and Enter presses nothing.
    if (HIWORD(static_cast<DWORD>(Def)) == DC_HASDEFID)
        return GetDlgItem(hDlg, LOWORD(static_cast<DWORD>(Def)));
    // The first child in z-order that reports itself as the default push button wins.
    for (HWND H : Children(hDlg))
        if (SendMessage(H, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) return H;
    return GetDlgItem(hDlg, IDOK);
}

void Press(HWND Button) {
    // A null, hidden or disabled button is not pressed, so callers can pass lookups that failed.
    if (Usable(Button)) SendMessage(Button, BM_CLICK, 0, 0);
}

}  // namespace

HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
    // Only direct children are searched; with duplicate ids the first in z-order is returned.
    for (HWND H : Children(hDlg))
        if (GetWindowLong(H, GWL_ID) == nIDDlgItem) return H;
    return nullptr;
}

int GetDlgCtrlID(HWND hWnd) {
    return static_cast<int>(GetWindowLong(hWnd, GWL_ID));
}

HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
    std::vector<HWND> Stops;
    for (HWND H : Children(hDlg))
        if ((StyleOf(H) & WS_TABSTOP) && Usable(H)) Stops.push_back(H);
    if (Stops.empty()) return nullptr;
    // The child of the dialog that contains hCtl.
    while (hCtl && GetParent(hCtl) != hDlg) hCtl = GetParent(hCtl);
    auto It = std::find(Stops.begin(), Stops.end(), hCtl);
    // A control that is not a stop, such as a disabled one or null, starts the cycle at an end:
    // the first stop going forward, the last going back.
    if (It == Stops.end()) return bPrevious ? Stops.back() : Stops.front();
    const size_t I = static_cast<size_t>(It - Stops.begin()), N = Stops.size();
    // Wraps both ways: with stops A, B, C, going back from A gives (0 + 3 - 1) % 3 = 2, which is
    // C, and going forward from C gives (2 + 1) % 3 = 0, which is A.
    return Stops[bPrevious ? (I + N - 1) % N : (I + 1) % N];
}

BOOL ZynDialogKey(HWND hDlg, const MSG& Msg) {
    if (Msg.message != WM_KEYDOWN) return FALSE;
    const HWND Focus = FocusIn(hDlg);
    // The control receives a pointer to the message in lParam, so it gets a copy it may change
    // rather than the caller's const message.
    MSG Copy = Msg;
    const LRESULT Code =
        Focus ? SendMessage(Focus, WM_GETDLGCODE, Msg.wParam, reinterpret_cast<LPARAM>(&Copy)) : 0;
    // With no focused control inside the dialog, Code is 0 and every dialog key is handled. A
    // control that asks for all keys gets them, since FALSE lets IsDialogMessage translate and
    // dispatch the key.
    if (Code & DLGC_WANTALLKEYS) return FALSE;
    switch (Msg.wParam) {
        case VK_TAB: {
            if (Code & DLGC_WANTTAB) return FALSE;
            const bool Back = GetKeyState(VK_SHIFT) < 0;
            if (HWND Next = GetNextDlgTabItem(hDlg, Focus, Back)) SetFocus(Next);
            // Tab is eaten even when there is no stop to move to.
            return TRUE;
        }
        case VK_RETURN:
            // A focused push button is pressed itself; otherwise the default one.
            if (Focus && (Code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
                Press(Focus);
            else
                Press(DefaultButton(hDlg));
            return TRUE;
        case VK_ESCAPE:
            // Esc sends WM_COMMAND IDCANCEL to the dialog only when no IDCANCEL child exists. A
            // hidden or disabled one swallows the key.
            if (HWND Cancel = GetDlgItem(hDlg, IDCANCEL))
                Press(Cancel);
            else
                SendMessage(hDlg, WM_COMMAND, IDCANCEL, 0);
            return TRUE;
        default:
            return FALSE;
    }
}

BOOL IsDialogMessage(HWND hDlg, MSG* lpMsg) {
    // FALSE leaves messages for other windows to the caller's own dispatch.
    if (!lpMsg || !hDlg || (lpMsg->hwnd != hDlg && !IsChild(hDlg, lpMsg->hwnd))) return FALSE;
    if (ZynDialogKey(hDlg, *lpMsg)) return TRUE;
    // Keys that are not dialog keys, and all other messages, are translated and dispatched here;
    // the caller must not dispatch them again.
    TranslateMessage(lpMsg);
    DispatchMessage(lpMsg);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// The push button of the model's own dialogs: raised face, bold frame when it is the default,
// focus rectangle, pressed look while the mouse holds it; BN_CLICKED to the parent.

namespace {

void Clicked(HWND H) {
    SendMessage(GetParent(H), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(H), BN_CLICKED),
                reinterpret_cast<LPARAM>(H));
}

void PaintButton(HWND H, HDC DC) {
    RECT R;
    GetClientRect(H, &R);
    const bool Default = StyleOf(H) & BS_DEFPUSHBUTTON;
    // The mouse capture is set by WM_LBUTTONDOWN, so it shows that the button is being held.
    const bool Pushed = GetCapture() == H;
    if (Default) {
        HBRUSH Black = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
        // The default button gets a 1-pixel frame, and the face is drawn inside it.
        FrameRect(DC, &R, Black);
        DeleteObject(Black);
        InflateRect(&R, -1, -1);
    }
    DrawFrameControl(DC, &R, DFC_BUTTON, DFCS_BUTTONPUSH | (Pushed ? DFCS_PUSHED : 0));
    char Text[128];
    const int N = GetWindowText(H, Text, sizeof Text);
    HFONT F =
        CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    HGDIOBJ Old = SelectObject(DC, F);
    SetBkMode(DC, TRANSPARENT);
    SetTextColor(DC, GetSysColor(COLOR_BTNTEXT));
    RECT T = R;
    if (Pushed) OffsetRect(&T, 1, 1);
    DrawText(DC, Text, N, &T, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    // The old font is selected back before the created one is deleted, so the DC never holds a
    // deleted font.
    SelectObject(DC, Old);
    DeleteObject(F);
    if (GetFocus() == H) {
        InflateRect(&R, -4, -4);
        DrawFocusRect(DC, &R);
    }
}

LRESULT ButtonProc(HWND H, UINT Msg, WPARAM W, LPARAM L) {
    switch (Msg) {
        case WM_GETDLGCODE:
            return DLGC_BUTTON |
                   ((StyleOf(H) & BS_DEFPUSHBUTTON) ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
        case WM_PAINT: {
            PAINTSTRUCT PS;
            if (HDC DC = BeginPaint(H, &PS)) PaintButton(H, DC);
            EndPaint(H, &PS);
            return 0;
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            // Repaints to add or remove the focus rectangle.
            InvalidateRect(H, nullptr, TRUE);
            return 0;
        case WM_LBUTTONDOWN:
            SetFocus(H);
            SetCapture(H);
            InvalidateRect(H, nullptr, TRUE);
            return 0;
        case WM_LBUTTONUP: {
            if (GetCapture() != H) return 0;
            ReleaseCapture();
            InvalidateRect(H, nullptr, TRUE);
            RECT R;
            GetClientRect(H, &R);
            // The click happens only if the mouse is released inside the button; dragging out
            // before release cancels it.
            if (PtInRect(&R, POINT{GET_X_LPARAM(L), GET_Y_LPARAM(L)})) Clicked(H);
            return 0;
        }
        case WM_KEYUP:
            if (W == VK_SPACE) Clicked(H);
            return 0;
        case BM_CLICK:
            // BM_CLICK, the path of the Enter and Esc keys, does nothing on a disabled button.
            if (IsWindowEnabled(H)) Clicked(H);
            return 0;
        default:
            return DefWindowProc(H, Msg, W, L);
    }
}

}  // namespace

namespace DialogDetail {

void RegisterPushButton() {
    // The local static makes registration run once per process; a failed registration is not
    // retried.
    static const bool Done = [] {
        WNDCLASS C{};
        C.lpfnWndProc = WndProcOf(ButtonProc);
        // A system colour index plus one serves as the background brush.
        C.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
        C.lpszClassName = ZYN_PUSHBUTTON_CLASS;
        return RegisterClass(&C) != 0;
    }();
    (void)Done;
}

}  // namespace DialogDetail
