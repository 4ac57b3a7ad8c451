// The taskbar and desktop windows of a desktop shell.
#include "platform/win32/desktopshell.h"

#include "platform/win32/gdi.h"
#include "platform/win32/session.h"
#include "platform/win32/syscolors.h"
#include "platform/win32/sysparams.h"
#include "platform/win32/user.h"

namespace {

constexpr const char* TaskbarClass = "Shell_TrayWnd";
constexpr const char* DesktopClass = "Progman";
constexpr int ButtonWidth = 160;

// One shell per process, made on first use; start and stop both work on this same pair of handles,
// so a second start sees the windows the first one made.
TZynDesktopShell& Shell() {
    static TZynDesktopShell S;
    return S;
}

// Fills the whole bar and raises its top edge, then lays the buttons left to right, 160 pixels
// apart and each 156 wide, inset 3 pixels top and bottom: with the 30-pixel bar a button spans y 3
// to 27. An active button is drawn sunken, the others raised.
void PaintTaskbar(HWND Window) {
    PAINTSTRUCT Paint;
    HDC DC = BeginPaint(Window, &Paint);
    RECT Bar;
    GetClientRect(Window, &Bar);
    FillRect(DC, &Bar, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(DC, &Bar, BDR_RAISEDINNER, BF_TOP);
    SetBkMode(DC, TRANSPARENT);
    int Left = 4;
    for (const TZynTaskbarButton& B : ZynTaskbarButtons()) {
        RECT Button{Left, 3, Left + ButtonWidth - 4, Bar.bottom - 3};
        DrawEdge(DC, &Button, B.Active ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        RECT Text{Button.left + 6, Button.top, Button.right - 4, Button.bottom};
        // The title stays on one line, centred vertically, with an ellipsis when it runs past the
        // button's right edge; & is shown as it is.
        DrawText(DC, B.Title.c_str(), -1, &Text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
        Left += ButtonWidth;
    }
    EndPaint(Window, &Paint);
}

LRESULT TaskbarProc(HWND Window, UINT Msg, WPARAM W, LPARAM L) {
    if (Msg == WM_PAINT) {
        PaintTaskbar(Window);
        return 0;
    }
    return DefWindowProc(Window, Msg, W, L);
}

LRESULT DesktopProc(HWND Window, UINT Msg, WPARAM W, LPARAM L) {
    switch (Msg) {
        case WM_ERASEBKGND:
            // wParam carries the DC to paint into; returning 1 reports the background as erased.
            PaintDesktop(reinterpret_cast<HDC>(W));
            return 1;
        case WM_SETTINGCHANGE:
            // Only a wallpaper change repaints the whole desktop; other setting changes go on to
            // the default handling.
            if (W == SPI_SETDESKWALLPAPER) InvalidateRect(Window, nullptr, TRUE);
            break;
        case WM_WINDOWPOSCHANGING:
            // The desktop stays under every other window.
            reinterpret_cast<WINDOWPOS*>(L)->hwndInsertAfter = HWND_BOTTOM;
            break;
        default:
            break;
    }
    return DefWindowProc(Window, Msg, W, L);
}

void Register(const char* Name, TWndProcFunction Proc) {
    WNDCLASS Class{};
    Class.lpfnWndProc = WndProcOf(Proc);
    Class.lpszClassName = Name;
    RegisterClass(&Class);
}

}  // namespace

TZynDesktopShell ZynStartDesktopShell() {
    TZynDesktopShell& S = Shell();
    // The pair is reused only when both handles are live windows. If one is missing or was
    // destroyed, whatever is left is torn down and both classes are made again.
    if (S.Taskbar && IsWindow(S.Taskbar) && S.Desktop && IsWindow(S.Desktop)) return S;
    ZynStopDesktopShell();
    Register(TaskbarClass, &TaskbarProc);
    Register(DesktopClass, &DesktopProc);
    const int Width = GetSystemMetrics(SM_CXSCREEN), Height = GetSystemMetrics(SM_CYSCREEN);
    S.Desktop = CreateWindowEx(WS_EX_TOOLWINDOW, DesktopClass, "Program Manager", WS_POPUP | WS_VISIBLE, 0, 0,
                               Width, Height, nullptr, nullptr, nullptr, nullptr);
    SetWindowPos(S.Desktop, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The taskbar spans the screen width along its bottom edge: on a 1024 x 768 screen it sits at
    // y 738 and is 30 high, above every window that is not topmost.
    S.Taskbar = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, TaskbarClass, "", WS_POPUP | WS_VISIBLE, 0,
                               Height - ZYN_TASKBAR_HEIGHT, Width, ZYN_TASKBAR_HEIGHT, nullptr, nullptr, nullptr,
                               nullptr);
    // Paints both windows at once rather than waiting for the message loop to reach their paint
    // messages.
    UpdateWindow(S.Desktop);
    UpdateWindow(S.Taskbar);
    return S;
}

void ZynStopDesktopShell() {
    TZynDesktopShell& S = Shell();
    // Both fields are set to null even when their window had already gone, so the next start
    // always rebuilds the pair.
    for (HWND* W : {&S.Taskbar, &S.Desktop}) {
        if (*W && IsWindow(*W)) DestroyWindow(*W);
        *W = nullptr;
    }
    // The classes are released only after their windows are destroyed.
    UnregisterClass(TaskbarClass, nullptr);
    UnregisterClass(DesktopClass, nullptr);
}
