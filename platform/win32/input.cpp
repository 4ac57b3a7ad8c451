// Mouse and keyboard of the OS model. Injected events go to the queue of the thread whose
// window should get them (the capture window, the window under the cursor, or the focus
// window); when that thread reads them, hit testing and mouse activation turn them into the
// messages a real user would cause.
#include <algorithm>
#include <cstring>

#include "platform/win32/clock.h"
#include "platform/win32/lockkeys_internal.h"
#include "platform/win32/session_internal.h"
#include "platform/win32/user_internal.h"

using namespace UserDetail;

namespace {

// Set only while this thread runs SetActiveWindow for a mouse click, so ActivationByClick can tell
// a click activation from any other activation. It is per thread because each thread translates
// the input in its own queue.
thread_local bool ClickActivating = false;

// The range includes WM_MOUSEWHEEL, which callers exclude themselves. WM_MOUSELEAVE lies outside
// it, so leave events pass through TranslateInput untouched.
bool IsMouseMessage(UINT Kind) {
    return Kind >= WM_MOUSEFIRST && Kind <= WM_MOUSELAST;
}

// Only the three single presses are listed; the double-click kinds are never queued, since
// TranslateInput derives them.
bool IsButtonDown(UINT Kind) {
    return Kind == WM_LBUTTONDOWN || Kind == WM_RBUTTONDOWN || Kind == WM_MBUTTONDOWN;
}

// Bit 0x80 means held. Masking with 0xFF keeps any int inside the 256-entry table.
bool KeyDown(const TDesktopState& D, int Vk) {
    return (D.Keys[Vk & 0xFF] & 0x80) != 0;
}

// Built from the desktop-wide key table at the moment the event is queued, not from the reading
// thread's queue state.
WPARAM MouseKeysLocked() {
    const auto& D = Desktop();
    WPARAM K = 0;
    if (KeyDown(D, VK_LBUTTON)) K |= MK_LBUTTON;
    if (KeyDown(D, VK_RBUTTON)) K |= MK_RBUTTON;
    if (KeyDown(D, VK_MBUTTON)) K |= MK_MBUTTON;
    if (KeyDown(D, VK_SHIFT)) K |= MK_SHIFT;
    if (KeyDown(D, VK_CONTROL)) K |= MK_CONTROL;
    return K;
}

// Right and bottom are exclusive, so the last reachable pixel is right - 1. std::max keeps the
// upper bound at or above the lower one, which std::clamp requires. Example: screen width 1024, x
// = 2000 gives 1023, and x = -5 gives 0.
POINT ClampCursorLocked(POINT P) {
    const auto& D = Desktop();
    RECT Area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (D.Clipped) Area = D.Clip;
    P.x = std::clamp<LONG>(P.x, Area.left, std::max(Area.left, Area.right - 1));
    P.y = std::clamp<LONG>(P.y, Area.top, std::max(Area.top, Area.bottom - 1));
    return P;
}

// Windows that asked for WM_MOUSELEAVE (TrackMouseEvent).
std::vector<HWND>& LeaveTrackedLocked() {
    // Shared by all threads. Every shown caller holds Lock() while using it.
    static std::vector<HWND> Windows;
    return Windows;
}

// The cursor moved: a tracked window it is no longer over (a child window counts as
// elsewhere) gets WM_MOUSELEAVE in its input, after the moves that came before; a window
// that has the capture keeps the mouse until it lets go.
void PostLeavesLocked() {
    auto& D = Desktop();
    const HWND Under = WindowAtLocked(D.Cursor);
    // Returning true removes the entry, so each tracked window gets at most one WM_MOUSELEAVE and
    // must call TrackMouseEvent again. A window that no longer exists is dropped without a
    // message.
    std::erase_if(LeaveTrackedLocked(), [&](HWND W) {
        if (W == Under || W == D.Capture) return false;
        if (FindLocked(W)) {
            TInput Leave;
            Leave.Target = W;
            Leave.Kind = WM_MOUSELEAVE;
            Leave.Pt = D.Cursor;
            Leave.Time = GetTickCount();
            PostInputLocked(Leave);
        }
        return true;
    });
}

// Queues a mouse event for the capture window or the window under the cursor.
void QueueMouseLocked(UINT Kind, WPARAM Extra = 0) {
    auto& D = Desktop();
    TInput E;
    E.Kind = Kind;
    E.Pt = D.Cursor;
    E.Time = GetTickCount();
    // Current button and modifier flags are combined with Extra, which carries the wheel delta in
    // the high word.
    E.WParam = MouseKeysLocked() | Extra;
    // The wheel ignores both capture and cursor position. It goes to the focus window, or to the
    // active window when nothing has focus.
    if (Kind == WM_MOUSEWHEEL) {
        E.Target = D.Focus ? D.Focus : D.Active;
    } else if (D.Capture) {
        E.Target = D.Capture;
        E.Captured = true;
    } else {
        E.Target = WindowAtLocked(D.Cursor);
    }
    // With no window under the cursor the event is dropped. On a move, leaves are still checked
    // afterwards, so they queue behind the move.
    if (E.Target) PostInputLocked(E);
    if (Kind == WM_MOUSEMOVE) PostLeavesLocked();
}

// Bit 0 flips only on a transition from up to down, so repeated downs while held do not toggle.
// Example: 0x00, then down gives 0x81, down again stays 0x81, up gives 0x01, and the next down
// gives 0x80.
void SetKeyLocked(Byte Vk, bool Down) {
    auto& D = Desktop();
    auto Set = [&](Byte K) {
        if (Down) {
            if (!(D.Keys[K] & 0x80)) D.Keys[K] ^= 1;  // toggled on each new press
            D.Keys[K] |= 0x80;
        } else {
            D.Keys[K] &= static_cast<Byte>(~0x80);
        }
    };
    Set(Vk);
    // The side-specific and the generic modifier keys go together.
    if (Vk == VK_LSHIFT || Vk == VK_RSHIFT) Set(VK_SHIFT);
    if (Vk == VK_LCONTROL || Vk == VK_RCONTROL) Set(VK_CONTROL);
    if (Vk == VK_LMENU || Vk == VK_RMENU) Set(VK_MENU);
}

// One punctuation key of a US layout, with its unshifted and shifted character.
struct TCharKey {
    char Plain;
    char Shifted;
    Byte Vk;
};

const TCharKey Punctuation[] = {
    {';', ':', VK_OEM_1},     {'=', '+', VK_OEM_PLUS},   {',', '<', VK_OEM_COMMA},
    {'-', '_', VK_OEM_MINUS}, {'.', '>', VK_OEM_PERIOD}, {'/', '?', VK_OEM_2},
    {'`', '~', VK_OEM_3},     {'[', '{', VK_OEM_4},      {'\\', '|', VK_OEM_5},
    {']', '}', VK_OEM_6},     {'\'', '"', VK_OEM_7},
};
// Indexed by digit, so entry 0 is what Shift+0 types.
const char ShiftedDigits[] = ")!@#$%^&*(";

// The character a key gives on a US keyboard with the current modifier and lock state, or 0.
char CharOf(Byte Vk, bool Shift, bool Caps, bool Ctrl) {
    // With Ctrl, letters give control codes (A gives 1, Z gives 26) and a few keys give fixed
    // codes. Every other key gives 0, which means no character message. Ctrl+Return gives 10,
    // while plain Return gives 13.
    if (Ctrl) {
        if (Vk >= 'A' && Vk <= 'Z') return static_cast<char>(Vk - 'A' + 1);
        if (Vk == VK_OEM_4) return 27;
        if (Vk == VK_OEM_5) return 28;
        if (Vk == VK_OEM_6) return 29;
        if (Vk == VK_RETURN) return 10;
        if (Vk == VK_BACK) return 127;
        return 0;
    }
    // Letter keys are uppercase ASCII. The result is uppercase when exactly one of Shift and Caps
    // is on; otherwise +32 makes it lowercase. Example: Caps plus Shift gives 'a'.
    if (Vk >= 'A' && Vk <= 'Z') return static_cast<char>((Shift != Caps) ? Vk : Vk + 32);
    if (Vk >= '0' && Vk <= '9') return Shift ? ShiftedDigits[Vk - '0'] : static_cast<char>(Vk);
    // Numpad digits ignore Shift.
    if (Vk >= VK_NUMPAD0 && Vk <= VK_NUMPAD0 + 9) return static_cast<char>('0' + Vk - VK_NUMPAD0);
    switch (Vk) {
        case VK_SPACE:
            return ' ';
        case VK_RETURN:
            return 13;
        case VK_BACK:
            return 8;
        case VK_TAB:
            return 9;
        case VK_ESCAPE:
            return 27;
        case VK_MULTIPLY:
            return '*';
        case VK_ADD:
            return '+';
        case VK_SUBTRACT:
            return '-';
        case VK_DECIMAL:
            return '.';
        case VK_DIVIDE:
            return '/';
        default:
            break;
    }
    for (const TCharKey& K : Punctuation)
        if (K.Vk == Vk) return Shift ? K.Shifted : K.Plain;
    return 0;
}

// The key and shift state that type a character, or false.
bool KeyOf(char C, Byte& Vk, bool& Shift) {
    Shift = false;
    if (C >= 'a' && C <= 'z') {
        // 'a' - 32 is 'A', which is also the virtual key code of A.
        Vk = static_cast<Byte>(C - 32);
        return true;
    }
    if (C >= 'A' && C <= 'Z') {
        Vk = static_cast<Byte>(C);
        Shift = true;
        return true;
    }
    if (C >= '0' && C <= '9') {
        Vk = static_cast<Byte>(C);
        return true;
    }
    // Shifted digits are checked before the punctuation table, so '(' maps to Shift+9.
    for (int I = 0; I < 10; ++I)
        if (ShiftedDigits[I] == C) {
            Vk = static_cast<Byte>('0' + I);
            Shift = true;
            return true;
        }
    switch (C) {
        case ' ':
            Vk = VK_SPACE;
            return true;
        // Both CR and LF type Return, so either one comes back as WM_CHAR 13.
        case '\r':
        case '\n':
            Vk = VK_RETURN;
            return true;
        case '\t':
            Vk = VK_TAB;
            return true;
        case '\b':
            Vk = VK_BACK;
            return true;
        default:
            break;
    }
    for (const TCharKey& K : Punctuation) {
        if (K.Plain == C || K.Shifted == C) {
            Vk = K.Vk;
            // Shift is needed only when C matches the shifted form of the key.
            Shift = K.Shifted == C;
            return true;
        }
    }
    return false;
}

// Each client mouse message lies the same fixed distance above its non-client counterpart, so one
// subtraction maps any kind. For example, WM_LBUTTONDBLCLK becomes WM_NCLBUTTONDBLCLK.
UINT ClientToNonClient(UINT Kind) {
    return Kind - (WM_MOUSEMOVE - WM_NCMOUSEMOVE);
}

}  // namespace

namespace UserDetail {

// True only during click activation on the calling thread; see ClickActivating.
bool ActivationByClick() {
    return ClickActivating;
}

// Re-chooses the target when the reading thread handles the event. A capture held by this thread
// wins. Otherwise the window under the event's point wins if this thread owns it. Otherwise the
// target chosen at queue time stays. Captured is reset each time, so a capture released after
// queuing leads to normal hit testing.
HWND MouseTargetLocked(const TInput& E, bool& Captured) {
    const DWORD Me = GetCurrentThreadId();
    TWnd* C = FindLocked(Desktop().Capture);
    if (C && C->Thread == Me) {
        Captured = true;
        return C->Handle;
    }
    Captured = false;
    TWnd* Under = FindLocked(WindowAtLocked(E.Pt));
    if (Under && Under->Thread == Me) return Under->Handle;
    return E.Target;
}

// Returns false when the event is to be dropped. Click tracking, WM_SETCURSOR and activation
// happen only when Remove is set, so peeking leaves no trace.
bool TranslateInput(const TInput& Event, MSG& Msg, bool Remove) {
    TInput E = Event;
    if (IsMouseMessage(E.Kind) && E.Kind != WM_MOUSEWHEEL) {
        TGuard G(Lock());
        E.Target = MouseTargetLocked(Event, E.Captured);
    }
    // The target may have been destroyed since the event was queued.
    if (!IsWindow(E.Target)) return false;
    Msg = MSG{E.Target, E.Kind, E.WParam, E.LParam, E.Time, E.Pt};
    if (!IsMouseMessage(E.Kind)) return true;
    if (E.Kind == WM_MOUSEWHEEL) {
        // The wheel's lParam stays in screen coordinates.
        Msg.lParam = MAKELPARAM(E.Pt.x, E.Pt.y);
        return true;
    }
    POINT Client = E.Pt;
    ScreenToClient(E.Target, &Client);
    // Under capture there is no hit testing. Coordinates are client-relative even when the point
    // lies outside the window, so they can be negative.
    if (E.Captured) {
        Msg.lParam = MAKELPARAM(Client.x, Client.y);
        return true;
    }
    // The hit test is sent before the enabled check; a disabled target drops the event.
    const LRESULT Hit = SendMessage(E.Target, WM_NCHITTEST, 0, MAKELPARAM(E.Pt.x, E.Pt.y));
    if (!IsWindowEnabled(E.Target)) return false;
    if (Remove)
        SendMessage(E.Target, WM_SETCURSOR, reinterpret_cast<WPARAM>(E.Target),
                    MAKELPARAM(static_cast<int>(Hit), static_cast<int>(E.Kind)));
    UINT Kind = E.Kind;
    if (IsButtonDown(Kind)) {
        bool Double = false;
        {
            TGuard G(Lock());
            auto Q = CurrentQueueLocked();
            TWnd* W = FindLocked(E.Target);
            // Presses on the non-client area always count for double clicks. Presses in the client
            // area count only when the window's class has CS_DBLCLKS.
            const bool Wants = Hit != HTCLIENT || (W && (W->Class->Style & CS_DBLCLKS));
            // A double click needs the same window and button, at most GetDoubleClickTime ms since
            // the last press, and at most half the double-click metric away on each axis. Example:
            // with SM_CXDOUBLECLK at 4, a press 2 px right of the last one still qualifies.
            Double = Wants && Q->ClickWindow == E.Target && Q->ClickMessage == Kind &&
                     E.Time - Q->ClickTime <= GetDoubleClickTime() &&
                     std::abs(E.Pt.x - Q->ClickPos.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                     std::abs(E.Pt.y - Q->ClickPos.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
            if (Remove) {
                // After a double click the next press starts a new pair.
                Q->ClickWindow = Double ? nullptr : E.Target;
                Q->ClickMessage = Kind;
                Q->ClickTime = E.Time;
                Q->ClickPos = E.Pt;
            }
        }
        // The offset from the press kind to its double-click kind is the same for all three
        // buttons.
        if (Double) Kind += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
        if (Remove) {
            const HWND Root = GetAncestor(E.Target, GA_ROOT);
            // Mouse activation is asked for only when the clicked window's top-level window is not
            // already active.
            if (Root && GetActiveWindow() != Root) {
                const LRESULT R =
                    SendMessage(E.Target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(Root),
                                MAKELPARAM(static_cast<int>(Hit), static_cast<int>(E.Kind)));
                if (R == MA_ACTIVATE || R == MA_ACTIVATEANDEAT) {
                    ClickActivating = true;
                    SetActiveWindow(Root);
                    ClickActivating = false;
                }
                // The "eat" answers swallow the click whether or not activation happened.
                if (R == MA_ACTIVATEANDEAT || R == MA_NOACTIVATEANDEAT) return false;
            }
            // Activation handlers may have destroyed the target.
            if (!IsWindow(E.Target)) return false;
        }
    }
    if (Hit == HTCLIENT) {
        Msg.message = Kind;
        Msg.lParam = MAKELPARAM(Client.x, Client.y);
    } else {
        // These hit codes drop the event rather than passing it to another window.
        if (Hit == HTNOWHERE || Hit == HTERROR || Hit == HTTRANSPARENT) return false;
        // The non-client message carries the hit code in wParam and screen coordinates in lParam.
        Msg.message = ClientToNonClient(Kind);
        Msg.wParam = static_cast<WPARAM>(Hit);
        Msg.lParam = MAKELPARAM(E.Pt.x, E.Pt.y);
    }
    return true;
}

}  // namespace UserDetail

// The move is applied before buttons and wheel, so a click in the same call lands at the new
// position.
void mouse_event(DWORD dwFlags, DWORD dx, DWORD dy, DWORD dwData, uintptr_t) {
    TGuard G(Lock());
    DesktopLocked();
    auto& D = Desktop();
    if (dwFlags & MOUSEEVENTF_MOVE) {
        POINT P = D.Cursor;
        if (dwFlags & MOUSEEVENTF_ABSOLUTE) {
            // Absolute coordinates run from 0 to 65535 across the screen. Example: 32768 on a
            // 1024-pixel width gives 512.
            P.x = static_cast<LONG>(
                (static_cast<uint64_t>(dx & 0xFFFF) * GetSystemMetrics(SM_CXSCREEN)) >> 16);
            P.y = static_cast<LONG>(
                (static_cast<uint64_t>(dy & 0xFFFF) * GetSystemMetrics(SM_CYSCREEN)) >> 16);
        } else {
            // Relative moves reinterpret dx and dy as signed.
            P.x += static_cast<int32_t>(dx);
            P.y += static_cast<int32_t>(dy);
        }
        D.Cursor = ClampCursorLocked(P);
        QueueMouseLocked(WM_MOUSEMOVE);
    }
    // The logical buttons follow the physical ones, swapped when the user asked for it.
    const Byte Left = D.Swapped ? VK_RBUTTON : VK_LBUTTON;
    const Byte Right = D.Swapped ? VK_LBUTTON : VK_RBUTTON;
    struct TButton {
        DWORD Flag;
        Byte Vk;
        bool Down;
    };
    const TButton Buttons[] = {
        {MOUSEEVENTF_LEFTDOWN, Left, true},         {MOUSEEVENTF_LEFTUP, Left, false},
        {MOUSEEVENTF_RIGHTDOWN, Right, true},       {MOUSEEVENTF_RIGHTUP, Right, false},
        {MOUSEEVENTF_MIDDLEDOWN, VK_MBUTTON, true}, {MOUSEEVENTF_MIDDLEUP, VK_MBUTTON, false},
    };
    for (const TButton& B : Buttons) {
        if (!(dwFlags & B.Flag)) continue;
        SetKeyLocked(B.Vk, B.Down);
        const UINT Base = B.Vk == VK_LBUTTON   ? WM_LBUTTONDOWN
                          : B.Vk == VK_RBUTTON ? WM_RBUTTONDOWN
                                               : WM_MBUTTONDOWN;
        // Each button's up message directly follows its down message.
        QueueMouseLocked(B.Down ? Base : Base + 1);
    }
    // The low 16 bits of dwData are a signed delta placed in the high word of wParam. Example:
    // -120 becomes 0xFF88 there.
    if (dwFlags & MOUSEEVENTF_WHEEL)
        QueueMouseLocked(WM_MOUSEWHEEL,
                         static_cast<WPARAM>(static_cast<uint16_t>(static_cast<int16_t>(dwData)))
                             << 16);
}

void keybd_event(Byte bVk, Byte bScan, DWORD dwFlags, uintptr_t) {
    // A combination held as a hot key somewhere in the session goes to its holder instead.
    const bool Modifier = bVk == VK_SHIFT || bVk == VK_CONTROL || bVk == VK_MENU ||
                          (bVk >= VK_LSHIFT && bVk <= VK_RMENU) || bVk == VK_LWIN ||
                          bVk == VK_RWIN;
    // Only presses of non-modifier keys are checked as hot keys. The lock is released before
    // DeliverHotKey is called.
    if (!(dwFlags & KEYEVENTF_KEYUP) && !Modifier) {
        UINT Mods = 0;
        {
            TGuard G(Lock());
            auto& D = Desktop();
            if (KeyDown(D, VK_SHIFT)) Mods |= MOD_SHIFT;
            if (KeyDown(D, VK_CONTROL)) Mods |= MOD_CONTROL;
            if (KeyDown(D, VK_MENU)) Mods |= MOD_ALT;
            if (KeyDown(D, VK_LWIN) || KeyDown(D, VK_RWIN)) Mods |= MOD_WIN;
        }
        // A delivered hot key leaves the key state unchanged. Its later release goes through the
        // normal path below.
        if (SessionDetail::DeliverHotKey(Mods, bVk)) return;
    }
    TGuard G(Lock());
    DesktopLocked();
    auto& D = Desktop();
    const bool Down = !(dwFlags & KEYEVENTF_KEYUP);
    const bool WasDown = KeyDown(D, bVk);
    if (IsLockKey(bVk)) {
        // The lock follows the session's state, which a new press switches for everyone.
        D.Keys[bVk] = static_cast<Byte>((D.Keys[bVk] & 0x80) | (SessionLockOn(bVk) ? 1 : 0));
        SetKeyLocked(bVk, Down);
        if (Down && !WasDown) SetSessionLock(bVk, (D.Keys[bVk] & 1) != 0);
    } else {
        SetKeyLocked(bVk, Down);
    }
    // Releasing Alt itself still counts as Alt, so that release arrives as WM_SYSKEYUP.
    const bool Alt =
        KeyDown(D, VK_MENU) || (!Down && (bVk == VK_MENU || bVk == VK_LMENU || bVk == VK_RMENU));
    const bool Ctrl = KeyDown(D, VK_CONTROL);
    const HWND Target = D.Focus ? D.Focus : D.Active;
    if (!Target) return;
    // With no focus window, keys go to the active window as system keys. F10 is always a system
    // key.
    const bool Sys = (Alt && !Ctrl) || bVk == VK_F10 || !D.Focus;
    TInput E;
    E.Target = Target;
    E.Kind = Down ? (Sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (Sys ? WM_SYSKEYUP : WM_KEYUP);
    E.WParam = bVk;
    // The lParam fields are: repeat count 1 in bits 0-15, scan code in bits 16-23, extended flag
    // in bit 24, Alt context in bit 29, previous state in bit 30, and release in bit 31.
    uint32_t L = 1u | (static_cast<uint32_t>(bScan) << 16);
    if (dwFlags & KEYEVENTF_EXTENDEDKEY) L |= 1u << 24;
    if (Alt && !Ctrl) L |= 1u << 29;
    if (WasDown) L |= 1u << 30;
    if (!Down) L |= 1u << 31;
    // Going through int32_t sign-extends, so bit 31 reads the same in a 64-bit LPARAM.
    E.LParam = static_cast<LPARAM>(static_cast<int32_t>(L));
    E.Pt = D.Cursor;
    E.Time = GetTickCount();
    PostInputLocked(E);
}

// Returns TRUE for every key message, even one with no character. It uses the reading queue's key
// table. Ctrl counts only without Alt, so Ctrl+Alt types the plain character.
BOOL TranslateMessage(const MSG* lpMsg) {
    if (!lpMsg) return FALSE;
    const UINT M = lpMsg->message;
    if (M != WM_KEYDOWN && M != WM_KEYUP && M != WM_SYSKEYDOWN && M != WM_SYSKEYUP) return FALSE;
    if (M == WM_KEYUP || M == WM_SYSKEYUP) return TRUE;
    TGuard G(Lock());
    auto Q = CurrentQueueLocked();
    const Byte* K = Q->Keys;
    auto Down = [K](int Vk) { return (K[Vk] & 0x80) != 0; };
    const char C = CharOf(static_cast<Byte>(lpMsg->wParam), Down(VK_SHIFT),
                          (K[VK_CAPITAL] & 1) != 0, Down(VK_CONTROL) && !Down(VK_MENU));
    if (!C) return TRUE;
    // The character message is read next, before anything posted earlier.
    Q->Posted.push_front(MSG{lpMsg->hwnd, M == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR,
                             static_cast<WPARAM>(static_cast<unsigned char>(C)), lpMsg->lParam,
                             lpMsg->time, lpMsg->pt});
    WakeLocked(*Q);
    return TRUE;
}

// Only TME_LEAVE is accepted, and only for a window owned by the calling thread.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* lpEventTrack) {
    if (!lpEventTrack || lpEventTrack->cbSize != sizeof(TRACKMOUSEEVENT) ||
        !(lpEventTrack->dwFlags & TME_LEAVE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const HWND W = lpEventTrack->hwndTrack;
    TGuard G(Lock());
    TWnd* Wnd = FindLocked(W);
    if (!Wnd || Wnd->Thread != GetCurrentThreadId()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    auto& Tracked = LeaveTrackedLocked();
    // The window is removed first, so tracking again never lists it twice and TME_CANCEL just
    // removes it.
    std::erase(Tracked, W);
    if (lpEventTrack->dwFlags & TME_CANCEL) return TRUE;
    Tracked.push_back(W);
    PostLeavesLocked();  // not over the window now: the leave comes at once
    return TRUE;
}

BOOL GetCursorPos(POINT* lpPoint) {
    if (!lpPoint) return FALSE;
    TGuard G(Lock());
    *lpPoint = Desktop().Cursor;
    return TRUE;
}

BOOL SetCursorPos(int X, int Y) {
    TGuard G(Lock());
    DesktopLocked();
    // A programmatic move posts WM_MOUSEMOVE and leaves just as a mouse move does.
    Desktop().Cursor = ClampCursorLocked(POINT{X, Y});
    QueueMouseLocked(WM_MOUSEMOVE);
    return TRUE;
}

BOOL ClipCursor(const RECT* lpRect) {
    TGuard G(Lock());
    auto& D = Desktop();
    if (!lpRect) {
        D.Clipped = false;
        return TRUE;
    }
    // The rectangle is intersected with the screen; if the result is empty it is rejected.
    RECT R{std::max<LONG>(lpRect->left, 0), std::max<LONG>(lpRect->top, 0),
           std::min<LONG>(lpRect->right, GetSystemMetrics(SM_CXSCREEN)),
           std::min<LONG>(lpRect->bottom, GetSystemMetrics(SM_CYSCREEN))};
    if (R.right <= R.left || R.bottom <= R.top) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    D.Clip = R;
    D.Clipped = true;
    // The cursor is pulled inside the new clip without posting a move.
    D.Cursor = ClampCursorLocked(D.Cursor);
    return TRUE;
}

BOOL GetClipCursor(RECT* lpRect) {
    if (!lpRect) return FALSE;
    TGuard G(Lock());
    const auto& D = Desktop();
    *lpRect = D.Clipped ? D.Clip
                        : RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return TRUE;
}

// The held bit comes from the calling thread's queue; for lock keys the toggle bit comes from the
// session. The result is 0x8000 when held, or-ed with 1 when toggled.
SHORT GetKeyState(int nVirtKey) {
    TGuard G(Lock());
    Byte K = CurrentQueueLocked()->Keys[nVirtKey & 0xFF];
    if (IsLockKey(static_cast<Byte>(nVirtKey)))
        K = static_cast<Byte>((K & 0x80) | (SessionLockOn(static_cast<Byte>(nVirtKey)) ? 1 : 0));
    return static_cast<SHORT>(((K & 0x80) ? 0x8000 : 0) | (K & 1));
}

// Reads the desktop-wide table and reports only whether the key is held, never a toggle.
SHORT GetAsyncKeyState(int vKey) {
    TGuard G(Lock());
    return static_cast<SHORT>((Desktop().Keys[vKey & 0xFF] & 0x80) ? 0x8000 : 0);
}

BOOL GetKeyboardState(Byte* lpKeyState) {
    if (!lpKeyState) return FALSE;
    TGuard G(Lock());
    std::memcpy(lpKeyState, CurrentQueueLocked()->Keys, 256);
    // Lock-key toggles in the copy are replaced with the session's state.
    for (Byte Vk : {VK_CAPITAL, VK_NUMLOCK, VK_SCROLL})
        lpKeyState[Vk] = static_cast<Byte>((lpKeyState[Vk] & 0x80) | (SessionLockOn(Vk) ? 1 : 0));
    return TRUE;
}

BOOL SetKeyboardState(const Byte* lpKeyState) {
    if (!lpKeyState) return FALSE;
    TGuard G(Lock());
    std::memcpy(CurrentQueueLocked()->Keys, lpKeyState, 256);
    // Only the calling queue's table changes. A lock toggle that differs from the session's state
    // switches the session.
    for (Byte Vk : {VK_CAPITAL, VK_NUMLOCK, VK_SCROLL})
        if (((lpKeyState[Vk] & 1) != 0) != SessionLockOn(Vk)) SetSessionLock(Vk, lpKeyState[Vk] & 1);
    return TRUE;
}

UINT GetDoubleClickTime() {
    // Fixed at 500 ms; TranslateInput measures double clicks against it.
    return 500;
}

BOOL SwapMouseButton(BOOL fSwap) {
    TGuard G(Lock());
    // Returns the previous swap state.
    const bool Old = Desktop().Swapped;
    Desktop().Swapped = fSwap != FALSE;
    return Old ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------------
// Control surface

namespace {

// Presses and releases the requested modifiers in the same order: Shift, Ctrl, Alt.
void Modifiers(UINT Mods, bool Down) {
    const DWORD Flag = Down ? 0 : KEYEVENTF_KEYUP;
    if (Mods & ZYN_SHIFT) keybd_event(VK_SHIFT, 0x2A, Flag, 0);
    if (Mods & ZYN_CTRL) keybd_event(VK_CONTROL, 0x1D, Flag, 0);
    if (Mods & ZYN_ALT) keybd_event(VK_MENU, 0x38, Flag, 0);
}

DWORD Normalised(LONG V, int Size) {
    // The inverse of mouse_event's absolute mapping, rounded up so the >>16 there lands back on V.
    // Example: V = 1 and Size = 1000 give 66, and 66 * 1000 >> 16 is 1. Truncating would give 65,
    // which maps back to 0.
    return static_cast<DWORD>((static_cast<int64_t>(V) * 65536 + Size - 1) / Size);
}

}  // namespace

void ZynMouseMoveTo(POINT ScreenPoint) {
    mouse_event(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE,
                Normalised(ScreenPoint.x, GetSystemMetrics(SM_CXSCREEN)),
                Normalised(ScreenPoint.y, GetSystemMetrics(SM_CYSCREEN)), 0, 0);
}

void ZynMouseClick(POINT ScreenPoint, TZynMouseButton Button, UINT Mods) {
    ZynMouseMoveTo(ScreenPoint);
    Modifiers(Mods, true);
    const DWORD Down = Button == zmbLeft    ? MOUSEEVENTF_LEFTDOWN
                       : Button == zmbRight ? MOUSEEVENTF_RIGHTDOWN
                                            : MOUSEEVENTF_MIDDLEDOWN;
    mouse_event(Down, 0, 0, 0, 0);
    // Each up flag is its down flag shifted left by one.
    mouse_event(Down << 1, 0, 0, 0, 0);
    Modifiers(Mods, false);
}

void ZynMouseDoubleClick(POINT ScreenPoint, UINT Mods) {
    // The second press becomes WM_LBUTTONDBLCLK only if it is within GetDoubleClickTime of the
    // first and the target accepts double clicks.
    ZynMouseClick(ScreenPoint, zmbLeft, Mods);
    ZynMouseClick(ScreenPoint, zmbLeft, Mods);
}

void ZynMouseDrag(POINT From, POINT To) {
    ZynMouseMoveTo(From);
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    // The left button is held across four equal moves. Example: from (0,0) to (100,40) the cursor
    // passes (25,10), (50,20), (75,30) and (100,40).
    const int Steps = 4;
    for (int I = 1; I <= Steps; ++I)
        ZynMouseMoveTo(
            POINT{From.x + (To.x - From.x) * I / Steps, From.y + (To.y - From.y) * I / Steps});
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
}

void ZynKeyPress(Byte VirtualKey, UINT Mods) {
    Modifiers(Mods, true);
    keybd_event(VirtualKey, 0, 0, 0);
    keybd_event(VirtualKey, 0, KEYEVENTF_KEYUP, 0);
    Modifiers(Mods, false);
}

void ZynTypeText(const String& Text) {
    for (char C : Text) {
        Byte Vk;
        bool Shift;
        // Each character is a separate press and release with Shift as KeyOf says. Characters
        // KeyOf rejects are skipped.
        if (KeyOf(C, Vk, Shift)) ZynKeyPress(Vk, Shift ? ZYN_SHIFT : 0);
    }
}

// Converts client coordinates of hWnd to a screen point for the mouse helpers.
POINT ZynClientToScreen(HWND hWnd, int X, int Y) {
    POINT P{X, Y};
    ClientToScreen(hWnd, &P);
    return P;
}

// Clears held and toggled bits in the desktop table and in the calling thread's queue only. It
// does not touch the session's lock state or the leave-tracking list, and it centres the cursor
// without posting a move.
void ZynResetInput() {
    TGuard G(Lock());
    auto& D = Desktop();
    std::memset(D.Keys, 0, sizeof D.Keys);
    std::memset(CurrentQueueLocked()->Keys, 0, sizeof D.Keys);
    D.Clipped = false;
    D.Swapped = false;
    D.Cursor = POINT{GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2};
}
