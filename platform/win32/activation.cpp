// Activation, focus, capture and enabling of the windows of the OS model, the system
// metrics and the window-tree control surface.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>

#include "platform/rtl/strings.h"
#include "platform/win32/menus_internal.h"
#include "platform/win32/stdctrls_internal.h"
#include "platform/win32/syscolors.h"
#include "platform/win32/session_internal.h"
#include "platform/win32/user_internal.h"
#include "platform/win32/windows_internal.h"

using namespace UserDetail;
using namespace WinDetail;

// ---------------------------------------------------------------------------------------------
// Activation, focus, capture, enabling

HWND GetActiveWindow() {
    TGuard G(Lock());
    return Desktop().Active;
}

HWND GetForegroundWindow() {
    return GetActiveWindow();
}

// A window of another session is handled by that session through a remote call.
BOOL SetForegroundWindow(HWND hWnd) {
    if (SessionDetail::IsForeign(hWnd))
        return static_cast<BOOL>(
            SessionDetail::RemoteCall(hWnd, SessionDetail::opSetForegroundWindow, {}));
    if (!IsWindow(hWnd)) return FALSE;
    SetActiveWindow(hWnd);
    // The session remembers the foreground window: keys nobody holds as hot keys go there.
    HWND Root = GetAncestor(hWnd, GA_ROOT);
    // A window with no root ancestor counts as its own root.
    if (!Root) Root = hWnd;
    const HWND Before = SessionDetail::SessionForeground();
    SessionDetail::SetSessionForeground(Root);
    // Another application comes to the front: the one that was there ends its modes (a
    // capture, a fenced mouse, an open menu), as on a real desktop.
    DWORD BeforeProcess = 0, NowProcess = 0;
    // The cancel is posted, not sent, and only goes to a previous foreground window of a different
    // process.
    if (Before && Before != Root && GetWindowThreadProcessId(Before, &BeforeProcess) &&
        GetWindowThreadProcessId(Root, &NowProcess) && BeforeProcess != NowProcess)
        PostMessage(Before, WM_CANCELMODE, 0, 0);
    return TRUE;
}

// The active window is always a top-level root; the desktop, handles that are not windows and
// message-only windows cannot be activated and give nullptr.
HWND SetActiveWindow(HWND hWnd) {
    HWND Old, FocusLost = nullptr;
    std::vector<HWND> AppWindows;
    {
        TGuard G(Lock());
        if (hWnd) {
            TWnd* W = CheckLocked(hWnd);
            if (!W || W == Table().Desktop) return nullptr;
            hWnd = RootLocked(*W);
            if (W->Parent == HWND_MESSAGE) return nullptr;
        }
        auto& D = Desktop();
        Old = D.Active;
        if (Old == hWnd) return Old;
        // A stale active handle is dropped, so no deactivation messages go to a destroyed window.
        if (Old && !FindLocked(Old)) Old = nullptr;
        D.Active = hWnd;
        if (hWnd) {
            TWnd* W = FindLocked(hWnd);
            // Each owner up the chain records this window as its last active popup.
            for (HWND O = W->Owner; O;) {
                TWnd* OW = FindLocked(O);
                if (!OW) break;
                OW->LastActivePopup = hWnd;
                O = OW->Owner;
            }
        }
        if (Old && InSubtreeLocked(Old, D.Focus)) {
            FocusLost = D.Focus;
            D.Focus = nullptr;
        }
        // WM_ACTIVATEAPP goes to every top-level window only when activation goes from none to
        // some window or back; switching between two windows sends none.
        if (!Old != !hWnd)
            for (HWND H : DesktopLocked()->Children) AppWindows.push_back(H);
    }
    // Messages are sent after the lock is released, so their handlers may call these functions
    // again.
    const bool Minimized = hWnd && IsIconic(hWnd);
    if (Old) {
        SendMessage(Old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(Old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(Old)),
                    reinterpret_cast<LPARAM>(hWnd));
    }
    if (FocusLost) SendMessage(FocusLost, WM_KILLFOCUS, 0, 0);
    for (HWND H : AppWindows) SendMessage(H, WM_ACTIVATEAPP, hWnd ? TRUE : FALSE, 0);
    // Checked again, since the handlers above may have destroyed the window.
    if (hWnd && IsWindow(hWnd)) {
        SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        SendMessage(hWnd, WM_NCACTIVATE, TRUE, 0);
        // The window activated by a click says so: the input code marks it.
        const WORD How = ActivationByClick() ? WA_CLICKACTIVE : WA_ACTIVE;
        SendMessage(hWnd, WM_ACTIVATE, MAKEWPARAM(How, Minimized), reinterpret_cast<LPARAM>(Old));
    }
    return Old;
}

HWND GetFocus() {
    TGuard G(Lock());
    return Desktop().Focus;
}

HWND SetFocus(HWND hWnd) {
    if (hWnd) {
        HWND Root;
        {
            TGuard G(Lock());
            TWnd* W = CheckLocked(hWnd);
            if (!W || W == Table().Desktop) return nullptr;
            Root = RootLocked(*W);
            // The root is activated first unless it is already active or the window is
            // message-only.
            if (Desktop().Active == Root || W->Parent == HWND_MESSAGE) Root = nullptr;
        }
        if (Root) SetActiveWindow(Root);
    }
    HWND Old;
    {
        TGuard G(Lock());
        if (hWnd && !FindLocked(hWnd)) return nullptr;
        Old = Desktop().Focus;
        if (Old == hWnd) return Old;
        Desktop().Focus = hWnd;
    }
    if (Old) SendMessage(Old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    // WM_SETFOCUS is sent only if the kill-focus handler did not move the focus elsewhere.
    if (hWnd && GetFocus() == hWnd)
        SendMessage(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(Old), 0);
    return Old;
}

HWND GetCapture() {
    TGuard G(Lock());
    return Desktop().Capture;
}

HWND SetCapture(HWND hWnd) {
    HWND Old;
    {
        TGuard G(Lock());
        if (hWnd && !CheckLocked(hWnd)) return nullptr;
        Old = Desktop().Capture;
        Desktop().Capture = hWnd;
    }
    // WM_CAPTURECHANGED goes to the window losing the capture, not when the same window takes it
    // again.
    if (Old && Old != hWnd) SendMessage(Old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
    return Old;
}

BOOL ReleaseCapture() {
    HWND Old;
    {
        TGuard G(Lock());
        Old = Desktop().Capture;
        Desktop().Capture = nullptr;
    }
    if (Old) SendMessage(Old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
    bool WasDisabled;
    {
        TGuard G(Lock());
        TWnd* W = CheckLocked(hWnd);
        if (!W) return FALSE;
        WasDisabled = W->Style & WS_DISABLED;
    }
    // No change: the previous disabled state is returned without any messages.
    if (WasDisabled == !bEnable) return WasDisabled;
    // A window being disabled first ends its modes, such as a capture or an open menu.
    if (!bEnable) SendMessage(hWnd, WM_CANCELMODE, 0, 0);
    HWND Focus = nullptr;
    {
        TGuard G(Lock());
        TWnd* W = FindLocked(hWnd);
        if (!W) return WasDisabled;
        if (bEnable)
            W->Style &= ~WS_DISABLED;
        else
            W->Style |= WS_DISABLED;
        if (!bEnable && InSubtreeLocked(hWnd, Desktop().Focus)) Focus = Desktop().Focus;
    }
    SendMessage(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    // Focus inside the disabled subtree is cleared, unless a handler already moved it.
    if (Focus && GetFocus() == Focus) SetFocus(nullptr);
    return WasDisabled;
}

BOOL IsWindowEnabled(HWND hWnd) {
    TGuard G(Lock());
    TWnd* W = FindLocked(hWnd);
    return W && IsEnabledLocked(*W) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------------
// Metrics and the control surface

int GetSystemMetrics(int nIndex) {
    return Metric(nIndex);
}

void ZynSetSystemMetric(int nIndex, int Value) {
    // Out-of-range indexes are ignored; MetricSet marks the value as an override that Metric uses.
    if (nIndex < 0 || nIndex >= SM_CMETRICS) return;
    Metrics[nIndex] = Value;
    MetricSet[nIndex] = true;
}

void ZynResetSystemMetrics() {
    // Only the marks are cleared; the stored values stay but no longer count.
    for (auto& S : MetricSet) S = false;
}

int ZynWindowCount() {
    TGuard G(Lock());
    return Table().Count;
}

namespace {

String Hex(uintptr_t V) {
    return IntToHex(static_cast<uint64_t>(V), 8);
}

// One line per window with handle, class, text, screen rectangle and styles, indented two spaces
// per level, then its children one level deeper.
void DumpLocked(const TWnd& W, int Depth, String& Out) {
    const RECT R = ScreenRectLocked(W);
    Out += StringOfChar(' ', Depth * 2) + Hex(reinterpret_cast<uintptr_t>(W.Handle)) + " \"" +
           W.Class->Name + "\" \"" + W.Text + "\" (" + IntToStr(R.left) + "," + IntToStr(R.top) +
           ")-(" + IntToStr(R.right) + "," + IntToStr(R.bottom) + ") style " +
           IntToHex(static_cast<uint64_t>(W.Style), 8) + " exstyle " +
           IntToHex(static_cast<uint64_t>(W.ExStyle), 8) + "\n";
    for (HWND H : W.Children)
        if (TWnd* C = FindLocked(H)) DumpLocked(*C, Depth + 1, Out);
}

}  // namespace

String ZynDumpWindowTree(HWND Root) {
    TGuard G(Lock());
    String Out;
    // With a root, only its tree is dumped; a null root dumps every top-level window.
    if (Root) {
        if (TWnd* W = FindLocked(Root)) DumpLocked(*W, 0, Out);
        return Out;
    }
    for (HWND H : DesktopLocked()->Children)
        if (TWnd* W = FindLocked(H)) DumpLocked(*W, 0, Out);
    return Out;
}
