// The progress window of a file operation: the name being worked on (a child window whose text
// it is), a bar of the part done, and a Cancel button.
#include <algorithm>

#include "platform/shell/fileoperation.h"
#include "platform/shell/fileoperation_internal.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/gdi.h"
#include "platform/win32/syscolors.h"

namespace DialogDetail {
// Called on every registration, so the class of the Cancel button is in place before the window is
// built.
void RegisterPushButton();
}

namespace {

// The layout in pixels: the name line at the top, the bar 8 below it, and the button at the bottom
// right. The constructor's client height is 12+18+8+16+12+23+12 = 101.
constexpr int Width = 380, Margin = 12, LineH = 18, BarH = 16, ButtonW = 75, ButtonH = 23;

// One per window, reached through GWL_USERDATA; TZynFileProgress creates it and deletes it after
// destroying the window.
struct TState {
    int Done = 0, Total = 0;
    bool Cancelled = false;
};

void Fill(HDC DC, const RECT& R, COLORREF C) {
    HBRUSH B = CreateSolidBrush(C);
    FillRect(DC, &R, B);
    DeleteObject(B);
}

LRESULT TextProc(HWND H, UINT Msg, WPARAM W, LPARAM L) {
    if (Msg != WM_PAINT) return DefWindowProc(H, Msg, W, L);
    PAINTSTRUCT PS;
    if (HDC DC = BeginPaint(H, &PS)) {
        RECT R;
        GetClientRect(H, &R);
        Fill(DC, R, GetSysColor(COLOR_BTNFACE));
        char Text[1024];
        const int N = GetWindowText(H, Text, sizeof Text);
        SetBkMode(DC, TRANSPARENT);
        SetTextColor(DC, GetSysColor(COLOR_WINDOWTEXT));
        // DT_PATH_ELLIPSIS shortens a long path in the middle so the file name stays visible; text
        // beyond the 1024-byte buffer is cut off.
        DrawText(DC, Text, N, &R, DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS);
    }
    EndPaint(H, &PS);
    return 0;
}

RECT BarRect() {
    // Spans x 12 to 368 and y 38 to 54.
    return RECT{Margin, Margin + LineH + 8, Width - Margin, Margin + LineH + 8 + BarH};
}

LRESULT ProgressProc(HWND H, UINT Msg, WPARAM W, LPARAM L) {
    // Null until WM_NCCREATE stores the creation parameter, which is why every handler checks it.
    auto* State = reinterpret_cast<TState*>(GetWindowLong(H, GWL_USERDATA));
    switch (Msg) {
    case WM_NCCREATE:
        SetWindowLong(H, GWL_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCT*>(L)->lpCreateParams));
        return DefWindowProc(H, Msg, W, L);
    // Nothing is erased because WM_PAINT fills the whole client area itself.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT PS;
        if (HDC DC = BeginPaint(H, &PS); DC && State) {
            RECT C;
            GetClientRect(H, &C);
            Fill(DC, C, GetSysColor(COLOR_BTNFACE));
            RECT Bar = BarRect();
            Fill(DC, Bar, GetSysColor(COLOR_WINDOW));
            if (State->Total > 0) {
                RECT Part = Bar;
                // The width is scaled by Done/Total, with Done clamped to Total: Done 3 of Total 4
                // gives 356*3/4 = 267 pixels. A Total of 0 leaves the bar empty.
                Part.right = Bar.left + (Bar.right - Bar.left) * std::min(State->Done, State->Total) /
                                            State->Total;
                Fill(DC, Part, GetSysColor(COLOR_HIGHLIGHT));
            }
        }
        EndPaint(H, &PS);
        return 0;
    }
    case WM_COMMAND:
        // Cancel and the close box only set the flag, and the window stays open; the operation
        // sees the flag through Update or Cancelled.
        if (LOWORD(W) == IDCANCEL && State) State->Cancelled = true;
        return 0;
    case WM_CLOSE:
        if (State) State->Cancelled = true;
        return 0;
    default: return DefWindowProc(H, Msg, W, L);
    }
}

void RegisterClasses() {
    // Runs once per process; the result of the first RegisterClass is ignored.
    static const bool Done = [] {
        WNDCLASS C{};
        C.lpfnWndProc = WndProcOf(ProgressProc);
        C.lpszClassName = ZYN_FILEPROGRESS_CLASS;
        RegisterClass(&C);
        WNDCLASS T{};
        T.lpfnWndProc = WndProcOf(TextProc);
        T.lpszClassName = ZYN_FILEPROGRESS_NAME_CLASS;
        return RegisterClass(&T) != 0;
    }();
    (void)Done;
    DialogDetail::RegisterPushButton();
}

}  // namespace

TZynFileProgress::TZynFileProgress(HWND Owner, const String& Title, bool Show, bool ShowNames)
    : FShowNames(ShowNames) {
    // Without Show there is no window: Update then returns true and Cancelled returns false.
    if (!Show) return;
    RegisterClasses();
    const int Height = Margin + LineH + 8 + BarH + Margin + ButtonH + Margin;
    const DWORD Style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    RECT R{0, 0, Width, Height};
    AdjustWindowRectEx(&R, Style, FALSE, WS_EX_DLGMODALFRAME);
    const int W = R.right - R.left, Hh = R.bottom - R.top;
    // Centered on the screen but never placed above or left of its edge; SW_SHOWNOACTIVATE leaves
    // the focus with the owner.
    const int X = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - W) / 2);
    const int Y = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - Hh) / 2);
    FWindow = CreateWindowEx(WS_EX_DLGMODALFRAME, ZYN_FILEPROGRESS_CLASS, Title.c_str(), Style, X, Y,
                             W, Hh, Owner, nullptr, nullptr, new TState);
    if (!FWindow) return;
    FName = CreateWindowEx(0, ZYN_FILEPROGRESS_NAME_CLASS, "", WS_CHILD | WS_VISIBLE, Margin, Margin, Width - 2 * Margin,
                   LineH, FWindow, nullptr, nullptr, nullptr);
    CreateWindowEx(0, ZYN_PUSHBUTTON_CLASS, "Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                   Width - Margin - ButtonW, Height - Margin - ButtonH, ButtonW, ButtonH, FWindow,
                   reinterpret_cast<HMENU>(static_cast<intptr_t>(IDCANCEL)), nullptr, nullptr);
    ShowWindow(FWindow, SW_SHOWNOACTIVATE);
    UpdateWindow(FWindow);
}

TZynFileProgress::~TZynFileProgress() {
    if (!FWindow) return;
    // State is read while the window still exists and deleted only after DestroyWindow, so no
    // message sent during destruction sees freed memory.
    auto* State = reinterpret_cast<TState*>(GetWindowLong(FWindow, GWL_USERDATA));
    DestroyWindow(FWindow);
    delete State;
}

bool TZynFileProgress::Update(const String& Name, int Done, int Total) {
    // Also returns true if the window was destroyed elsewhere. Pumping messages lets the window
    // paint and accept Cancel while the work goes on; once cancelled, every later call returns
    // false.
    if (!FWindow || !IsWindow(FWindow)) return true;
    auto* State = reinterpret_cast<TState*>(GetWindowLong(FWindow, GWL_USERDATA));
    State->Done = Done;
    State->Total = Total;
    if (FShowNames) SetWindowText(FName, Name.c_str());
    InvalidateRect(FWindow, nullptr, FALSE);
    ZynPumpMessages();
    return !State->Cancelled;
}

bool TZynFileProgress::Cancelled() {
    if (!FWindow || !IsWindow(FWindow)) return false;
    // Pumps messages without changing the display, so a Cancel click is noticed between updates.
    ZynPumpMessages();
    return reinterpret_cast<TState*>(GetWindowLong(FWindow, GWL_USERDATA))->Cancelled;
}
