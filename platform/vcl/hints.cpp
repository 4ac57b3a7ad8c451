// The application's hints (a small window with the short hint of the control under the mouse,
// shown after a pause) and its message box.
#include <algorithm>

#include "platform/vcl/application.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/gdi.h"
#include "platform/win32/syscolors.h"

namespace {

// HintTimer handles only these two ids on FHandle and returns false for any other, so the caller
// can pass other timers on.
constexpr UINT_PTR HintShowTimer = 0x4854;  // waits HintPause
constexpr UINT_PTR HintHideTimer = 0x4855;  // hides after HintHidePause
const char* const HintWindowClass = "THintWindow";
constexpr int HintPadX = 3, HintPadY = 2;

// The short hint is the text before the first '|', and the long hint the text after it;
// "Open|Opens a file" gives "Open" and "Opens a file", and a hint without a bar is used whole for
// both.
String ShortHint(const String& Hint) {
    const auto Bar = Hint.find('|');
    return Bar == String::npos ? Hint : Hint.substr(0, Bar);
}

String LongHint(const String& Hint) {
    const auto Bar = Hint.find('|');
    return Bar == String::npos ? Hint : Hint.substr(Bar + 1);
}

// Each call makes a new font that the caller must deselect and delete; painting and measuring both
// use it, so the measured size fits the drawn text.
HFONT HintFont() {
    return CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
}

// Info-tip colours, a black frame and the text.
LRESULT HintProc(HWND H, UINT Msg, WPARAM W, LPARAM L) {
    // HTTRANSPARENT passes mouse hits to the window beneath, so the hint never becomes the control
    // under the pointer.
    if (Msg == WM_NCHITTEST) return HTTRANSPARENT;
    if (Msg != WM_PAINT) return DefWindowProc(H, Msg, W, L);
    PAINTSTRUCT PS;
    HDC DC = BeginPaint(H, &PS);
    RECT R;
    GetClientRect(H, &R);
    HBRUSH Back = CreateSolidBrush(GetSysColor(COLOR_INFOBK));
    FillRect(DC, &R, Back);
    DeleteObject(Back);
    HBRUSH Frame = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
    FrameRect(DC, &R, Frame);
    DeleteObject(Frame);
    char Text[1024];
    const int N = GetWindowText(H, Text, sizeof Text);
    HFONT F = HintFont();
    HGDIOBJ Old = SelectObject(DC, F);
    SetBkMode(DC, TRANSPARENT);
    SetTextColor(DC, GetSysColor(COLOR_INFOTEXT));
    // The text is inset by the same padding HintSize adds, so it wraps at the width that was
    // measured.
    InflateRect(&R, -HintPadX, -HintPadY);
    DrawText(DC, Text, N, &R, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
    SelectObject(DC, Old);
    DeleteObject(F);
    EndPaint(H, &PS);
    return 0;
}

SIZE HintSize(const String& Text, int MaxWidth) {
    HDC DC = GetDC(nullptr);
    HFONT F = HintFont();
    HGDIOBJ Old = SelectObject(DC, F);
    // With DT_CALCRECT, DrawText wraps at MaxWidth without drawing and writes the needed right and
    // bottom into R; text measuring 100 by 13 gives a window of 106 by 17.
    RECT R{0, 0, MaxWidth, 0};
    DrawText(DC, Text.c_str(), static_cast<int>(Text.size()), &R,
             DT_CALCRECT | DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
    SelectObject(DC, Old);
    DeleteObject(F);
    ReleaseDC(nullptr, DC);
    return SIZE{R.right + 2 * HintPadX, R.bottom + 2 * HintPadY};
}

}  // namespace

// Moves within the same control only update the cursor position; a new control cancels the old
// hint first, and the show timer starts only when both the application and the control show hints
// and the short hint is not empty.
void TApplication::HintMouseMove(TControl* Control, POINT ScreenPos) {
    FHintCursor = ScreenPos;
    if (Control == FHintControl) return;
    CancelHint();
    FHintControl = Control;
    if (!Control) return;
    Control->FreeNotification(this);
    // The long part is published even when no hint window will appear.
    SetHint(LongHint(Control->GetHint()));
    if (FShowHint && Control->GetShowHint() && !ShortHint(Control->GetHint()).empty())
        SetTimer(FHandle, HintShowTimer, static_cast<UINT>(std::max<Integer>(FHintPause, 1)),
                 nullptr);
}

void TApplication::CancelHint() {
    KillTimer(FHandle, HintShowTimer);
    KillTimer(FHandle, HintHideTimer);
    if (FHintWindow && IsWindowVisible(FHintWindow)) ShowWindow(FHintWindow, SW_HIDE);
    // This balances the FreeNotification taken in HintMouseMove.
    if (FHintControl) FHintControl->RemoveFreeNotification(this);
    FHintControl = nullptr;
}

void TApplication::ActivateHint() {
    KillTimer(FHandle, HintShowTimer);
    if (!FHintControl) return;
    THintInfo Info;
    Info.HintControl = FHintControl;
    Info.CursorPos = FHintCursor;
    Info.HintPos = POINT{FHintCursor.x, FHintCursor.y + 20};  // below the pointer
    Info.HintMaxWidth = GetSystemMetrics(SM_CXSCREEN);
    Info.HintColor = FHintColor;
    Info.HideTimeout = FHintHidePause;
    Info.HintStr = ShortHint(FHintControl->GetHint());
    bool CanShow = true;
    // OnShowHint may change the text, position or timeout, or refuse; an empty result also shows
    // nothing.
    if (FOnShowHint) FOnShowHint(Info.HintStr, CanShow, Info);
    if (!CanShow || Info.HintStr.empty()) return;
    // The window class and window are made once and reused for every later hint.
    if (!FHintWindow) {
        WNDCLASS C{};
        C.lpfnWndProc = WndProcOf(HintProc);
        C.lpszClassName = HintWindowClass;
        RegisterClass(&C);
        FHintWindow = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, HintWindowClass, "",
                                     WS_POPUP, 0, 0, 0, 0, FHandle, nullptr, nullptr, nullptr);
    }
    const SIZE Size = HintSize(Info.HintStr, Info.HintMaxWidth);
    SetWindowText(FHintWindow, Info.HintStr.c_str());
    SetWindowPos(FHintWindow, HWND_TOPMOST, Info.HintPos.x, Info.HintPos.y, Size.cx, Size.cy,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    InvalidateRect(FHintWindow, nullptr, TRUE);
    UpdateWindow(FHintWindow);
    // A timeout of zero or less keeps the hint up until CancelHint.
    if (Info.HideTimeout > 0)
        SetTimer(FHandle, HintHideTimer, static_cast<UINT>(Info.HideTimeout), nullptr);
}

bool TApplication::HintTimer(UINT_PTR Id) {
    if (Id == HintShowTimer) {
        ActivateHint();
        return true;
    }
    if (Id == HintHideTimer) {
        KillTimer(FHandle, HintHideTimer);
        if (FHintWindow) ShowWindow(FHintWindow, SW_HIDE);
        return true;
    }
    return false;
}

int TApplication::MessageBox(const String& Text, const String& Caption, UINT Flags) {
    HWND Owner = FHandle;
    // The active form, when there is one, owns the box instead of the application window; an empty
    // caption falls back to the application title.
    if (Screen)
        if (TCustomForm* Active = Screen->GetActiveForm()) Owner = Active->GetHandle();
    const String Title = Caption.empty() ? GetTitle() : Caption;
    return ::MessageBox(Owner, Text.c_str(), Title.c_str(), Flags);
}
