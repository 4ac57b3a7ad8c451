// Geometry, z-order and showing of the windows of the OS model.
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
// Geometry

BOOL GetWindowRect(HWND hWnd, RECT* lpRect) {
    // The window table is read under the shared lock; a handle CheckLocked rejects, or a null
    // lpRect, makes the call return FALSE and leaves lpRect untouched.
    TGuard G(Lock());
    TWnd* W = CheckLocked(hWnd);
    if (!W || !lpRect) return FALSE;
    *lpRect = ScreenRectLocked(*W);
    return TRUE;
}

// The client rectangle is always reported with its origin at 0,0; only the size of the stored
// Client rectangle is used. For example, a Client of {10,30,210,130} is returned as {0,0,200,100}.
BOOL GetClientRect(HWND hWnd, RECT* lpRect) {
    TGuard G(Lock());
    TWnd* W = CheckLocked(hWnd);
    if (!W || !lpRect) return FALSE;
    *lpRect = RECT{0, 0, Width(W->Client), Height(W->Client)};
    return TRUE;
}

BOOL ClientToScreen(HWND hWnd, POINT* lpPoint) {
    TGuard G(Lock());
    TWnd* W = CheckLocked(hWnd);
    if (!W || !lpPoint) return FALSE;
    // ClientToScreen adds the screen origin of the client area to the point in place, and
    // ScreenToClient subtracts it. The two undo each other while the window stays put: with the
    // client origin at (110,140), the point (5,5) becomes (115,145) and then goes back.
    const RECT C = ScreenClientLocked(*W);
    lpPoint->x += C.left;
    lpPoint->y += C.top;
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, POINT* lpPoint) {
    TGuard G(Lock());
    TWnd* W = CheckLocked(hWnd);
    if (!W || !lpPoint) return FALSE;
    const RECT C = ScreenClientLocked(*W);
    lpPoint->x -= C.left;
    lpPoint->y -= C.top;
    return TRUE;
}

// A null handle on either side stands for the screen, with origin (0,0). A non-null handle that
// CheckLocked rejects returns 0 and leaves every point unchanged.
int MapWindowPoints(HWND hWndFrom, HWND hWndTo, POINT* lpPoints, UINT cPoints) {
    TGuard G(Lock());
    POINT From{0, 0}, To{0, 0};
    if (hWndFrom) {
        TWnd* W = CheckLocked(hWndFrom);
        if (!W) return 0;
        const RECT C = ScreenClientLocked(*W);
        From = POINT{C.left, C.top};
    }
    if (hWndTo) {
        TWnd* W = CheckLocked(hWndTo);
        if (!W) return 0;
        const RECT C = ScreenClientLocked(*W);
        To = POINT{C.left, C.top};
    }
    // The offset is the difference between the two client origins. With From at (100,50) and To at
    // (30,20), Dx=70 and Dy=30 are added to every point.
    const int Dx = From.x - To.x, Dy = From.y - To.y;
    for (UINT I = 0; lpPoints && I < cPoints; ++I) {
        lpPoints[I].x += Dx;
        lpPoints[I].y += Dy;
    }
    // MAKELPARAM packs Dx into the low word and Dy into the high word, each cut to 16 bits. A null
    // lpPoints or a zero cPoints still returns the offset.
    return MAKELPARAM(Dx, Dy);
}

// A client rectangle is grown into the window rectangle for the given styles. The FrameOf border
// widens every side, and the top also gets the caption and, with bMenu, one menu row. For example,
// with border 4, caption 20 and no menu, {0,0,100,50} becomes {-4,-24,104,54}. No window is read,
// so no lock is taken.
BOOL AdjustWindowRectEx(RECT* lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle) {
    if (!lpRect) return FALSE;
    const TFrame F = FrameOf(dwStyle, dwExStyle);
    lpRect->left -= F.Border;
    lpRect->right += F.Border;
    lpRect->top -= F.Border + F.Caption + (bMenu ? Metric(SM_CYMENU) : 0);
    lpRect->bottom += F.Border;
    return TRUE;
}

// The z-order and the activation are kept. bRepaint FALSE becomes SWP_NOREDRAW, so the move
// invalidates nothing.
BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
    return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight,
                        SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

namespace {

// Children are scanned from the front of the list, and the first one that is visible, not
// transparent and whose window rectangle holds the point is taken. With SkipDisabled, a disabled
// hit returns null, so the caller keeps the point at the parent level and siblings further back
// are never tried.
HWND ChildAtLocked(TWnd& W, POINT ScreenPt, bool SkipDisabled) {
    for (HWND H : W.Children) {
        TWnd* C = FindLocked(H);
        if (!C || !(C->Style & WS_VISIBLE) || (C->ExStyle & WS_EX_TRANSPARENT)) continue;
        if (!Contains(ScreenRectLocked(*C), ScreenPt)) continue;
        if (SkipDisabled && (C->Style & WS_DISABLED)) return nullptr;
        // The recursion returns null when no grandchild matches, and then the child itself is the
        // answer.
        HWND Deeper = ChildAtLocked(*C, ScreenPt, SkipDisabled);
        return Deeper ? Deeper : H;
    }
    return nullptr;
}

}  // namespace

namespace UserDetail {

// The window the mouse is over: the topmost visible top-level window containing the point,
// then its deepest visible child there. A disabled child leaves the point to its parent.
HWND WindowAtLocked(POINT ScreenPt) {
    // The first entry of the desktop's child list is treated as topmost. A disabled top-level
    // window takes the point itself, and its children are not searched.
    for (HWND H : DesktopLocked()->Children) {
        TWnd* W = FindLocked(H);
        if (!W || !(W->Style & WS_VISIBLE) || (W->ExStyle & WS_EX_TRANSPARENT)) continue;
        if (!Contains(ScreenRectLocked(*W), ScreenPt)) continue;
        if (W->Style & WS_DISABLED) return H;
        HWND C = ChildAtLocked(*W, ScreenPt, true);
        return C ? C : H;
    }
    return nullptr;
}

}  // namespace UserDetail

// The lock is taken only around WindowAtLocked, which expects it to be held.
HWND WindowFromPoint(POINT Point) {
    TGuard G(Lock());
    return WindowAtLocked(Point);
}

// Point is in the parent's client coordinates and is turned into screen coordinates first. A point
// outside the parent's window rectangle gives null, and a point on no child gives the parent
// itself. Only direct children are tried, and hidden, disabled and transparent children all count.
HWND ChildWindowFromPoint(HWND hWndParent, POINT Point) {
    TGuard G(Lock());
    TWnd* W = CheckLocked(hWndParent);
    if (!W) return nullptr;
    const RECT C = ScreenClientLocked(*W);
    const POINT S{Point.x + C.left, Point.y + C.top};
    if (!Contains(ScreenRectLocked(*W), S)) return nullptr;
    for (HWND H : W->Children) {
        TWnd* K = FindLocked(H);
        if (K && Contains(ScreenRectLocked(*K), S)) return H;
    }
    return hWndParent;
}

// ---------------------------------------------------------------------------------------------
// Position, size, z-order and visibility

namespace {

// The move runs in stages: WM_WINDOWPOSCHANGING, the new rectangle under the lock, WM_NCCALCSIZE
// without it, storing and repainting under the lock, activation, then WM_WINDOWPOSCHANGED. The
// lock is released around each SendMessage and the window is looked up again afterwards, because a
// handler may destroy it. A window gone before the state is stored gives FALSE; one gone later
// gives TRUE.
BOOL SetPosInThread(HWND hWnd, HWND After, int X, int Y, int Cx, int Cy, UINT Flags) {
    WINDOWPOS WP{hWnd, After, X, Y, Cx, Cy, Flags};
    // Handlers get the address of WP. Any change they make to the position, size, insert-after
    // window or flags is what the rest of this function uses.
    if (!(Flags & SWP_NOSENDCHANGING))
        SendMessage(hWnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&WP));
    RECT OldRect, OldClient, NewRect;
    {
        TGuard G(Lock());
        TWnd* W = FindLocked(hWnd);
        if (!W) return FALSE;
        OldRect = W->Rect;
        OldClient = W->Client;
        NewRect = OldRect;
        if (!(WP.flags & SWP_NOMOVE))
            NewRect = Offset(NewRect, WP.x - OldRect.left, WP.y - OldRect.top);
        if (!(WP.flags & SWP_NOSIZE)) {
            // A negative width or height is clamped to zero: cx = -5 makes right equal to left.
            NewRect.right = NewRect.left + std::max(0, WP.cx);
            NewRect.bottom = NewRect.top + std::max(0, WP.cy);
        }
    }
    const bool Resized = Width(NewRect) != Width(OldRect) || Height(NewRect) != Height(OldRect);
    const bool Moved = NewRect.left != OldRect.left || NewRect.top != OldRect.top;
    RECT NewClient = OldClient;
    // WM_NCCALCSIZE is sent only when the frame can have changed. Otherwise the old client
    // rectangle is kept and no message is sent.
    if (Resized || Moved || (WP.flags & SWP_FRAMECHANGED)) {
        NCCALCSIZE_PARAMS P{};
        P.rgrc[0] = NewRect;
        P.rgrc[1] = OldRect;
        P.rgrc[2] = OldClient;
        P.lppos = &WP;
        SendMessage(hWnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&P));
        // Only rgrc[0] is read back, as the client rectangle the window chose; the other two
        // entries are input only.
        NewClient = P.rgrc[0];
    }
    bool Hidden = false, Shown = false, TopLevel = false;
    HWND CaptureLost = nullptr;
    {
        TGuard G(Lock());
        TWnd* W = FindLocked(hWnd);
        if (!W) return FALSE;
        TopLevel = !W->Parent;
        // The old on-screen rectangle is taken before the new one is stored. A window that was not
        // visible records an empty rectangle, so nothing is counted as uncovered.
        const RECT OldScreen = IsVisibleLocked(*W) ? ScreenRectLocked(*W) : RECT{0, 0, 0, 0};
        // A top-level window that moves without changing size takes along the pixels of it
        // that show, and paints the rest again; a window that moves otherwise paints itself
        // again whole at its new place.
        std::vector<TSavedBits> Bits;
        // SaveWindowBitsLocked is the last term, so pixels are saved only when every other
        // condition holds. If saving fails, the move falls back to a full repaint.
        const bool CopyBits = TopLevel && Moved && !Resized && IsVisibleLocked(*W) &&
                              !(WP.flags & (SWP_NOCOPYBITS | SWP_NOREDRAW | SWP_HIDEWINDOW |
                                            SWP_FRAMECHANGED)) &&
                              SaveWindowBitsLocked(*W, Bits);
        W->Rect = NewRect;
        W->Client = NewClient;
        // The restore rectangle follows only moves made in the normal state, so restoring returns
        // to the last normal place.
        if (!(W->Style & (WS_MINIMIZE | WS_MAXIMIZE))) W->NormalRect = NewRect;
        // Message-only windows are never reordered.
        if (!(WP.flags & SWP_NOZORDER) && W->Parent != HWND_MESSAGE)
            ZOrderLocked(*W, WP.hwndInsertAfter, !(WP.flags & SWP_NOOWNERZORDER));
        if ((WP.flags & SWP_SHOWWINDOW) && !(W->Style & WS_VISIBLE)) {
            W->Style |= WS_VISIBLE;
            Shown = true;
        }
        if ((WP.flags & SWP_HIDEWINDOW) && (W->Style & WS_VISIBLE)) {
            W->Style &= ~WS_VISIBLE;
            Hidden = true;
        }
        // These flags are added for WM_WINDOWPOSCHANGED. They are judged from the client
        // rectangles, not the window rectangles, so a frame change that leaves the client area in
        // place reports no client move.
        if (NewClient.left == OldClient.left && NewClient.top == OldClient.top)
            WP.flags |= SWP_NOCLIENTMOVE;
        if (Width(NewClient) == Width(OldClient) && Height(NewClient) == Height(OldClient))
            WP.flags |= SWP_NOCLIENTSIZE;
        if (!(WP.flags & SWP_NOREDRAW)) {
            // The whole window, frame included, is invalidated when it becomes visible, moves
            // without copied pixels, changes client size, or has SWP_FRAMECHANGED.
            if (IsVisibleLocked(*W) &&
                (Shown || (Moved && !CopyBits) || Width(NewClient) != Width(OldClient) ||
                 Height(NewClient) != Height(OldClient) || (WP.flags & SWP_FRAMECHANGED)))
                InvalidateLocked(*W, nullptr, true, true);
            // The pixels move before the desktop paints where the window was.
            if (CopyBits) RestoreWindowBitsLocked(*W, OldScreen, Bits);
            // The area left behind is handed to what it uncovers. This happens for a hidden window
            // and for a visible window that moved or resized.
            if (Hidden || ((Moved || Resized) && IsVisibleLocked(*W)))
                InvalidateUncoveredLocked(*W, OldScreen);
        }
        // If the hidden window or one of its descendants held the mouse capture, the capture is
        // cleared under the lock. WM_CAPTURECHANGED is sent only after the lock is released.
        if (Hidden && InSubtreeLocked(hWnd, Desktop().Capture)) {
            CaptureLost = Desktop().Capture;
            Desktop().Capture = nullptr;
        }
    }
    if (CaptureLost) SendMessage(CaptureLost, WM_CAPTURECHANGED, 0, 0);
    // A top-level window hidden while active passes activation to the window chosen by
    // NextToActivateLocked, which may be null.
    if (Hidden && TopLevel) {
        HWND Next = nullptr;
        bool WasActive;
        {
            TGuard G(Lock());
            WasActive = Desktop().Active == hWnd;
            if (WasActive) Next = NextToActivateLocked(hWnd);
        }
        if (WasActive) SetActiveWindow(Next);
    }
    // A visible top-level window is activated after any call that lacks SWP_NOACTIVATE, even one
    // that only reorders it. A window just hidden never is.
    if (TopLevel && !(WP.flags & SWP_NOACTIVATE) && !Hidden && IsWindowVisible(hWnd))
        SetActiveWindow(hWnd);
    {
        TGuard G(Lock());
        TWnd* W = FindLocked(hWnd);
        if (!W) return TRUE;
        // WP is refreshed from the stored rectangle, since the messages sent above may have moved
        // the window again before the final notice.
        WP.x = W->Rect.left;
        WP.y = W->Rect.top;
        WP.cx = Width(W->Rect);
        WP.cy = Height(W->Rect);
    }
    SendMessage(hWnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&WP));
    return TRUE;
}

}  // namespace

// The default limits are built here, and the window may change them through WM_GETMINMAXINFO. A
// child maximises to its parent's client area, while a top-level or message-only window maximises
// to the screen. The maximised rectangle reaches one border past every edge: a screen of 800×600
// with border 4 gives size 808×608 at (-4,-4). An unknown handle returns all zeros and sends
// nothing.
MINMAXINFO UserDetail::MinMaxOf(HWND hWnd) {
    MINMAXINFO MI{};
    bool Child = false;
    RECT ParentClient{};
    DWORD Style = 0, ExStyle = 0;
    {
        TGuard G(Lock());
        TWnd* W = FindLocked(hWnd);
        if (!W) return MI;
        Child = W->Parent && W->Parent != HWND_MESSAGE;
        Style = W->Style;
        ExStyle = W->ExStyle;
        if (Child) {
            TWnd* P = FindLocked(W->Parent);
            if (P) ParentClient = RECT{0, 0, Width(P->Client), Height(P->Client)};
        }
    }
    const int Border = FrameOf(Style, ExStyle).Border;
    const int ScreenW = Child ? Width(ParentClient) : Metric(SM_CXSCREEN);
    const int ScreenH = Child ? Height(ParentClient) : Metric(SM_CYSCREEN);
    MI.ptMaxSize = POINT{ScreenW + 2 * Border, ScreenH + 2 * Border};
    MI.ptMaxPosition = POINT{-Border, -Border};
    MI.ptMinTrackSize = POINT{Metric(SM_CXMINTRACK), Metric(SM_CYMINTRACK)};
    MI.ptMaxTrackSize = POINT{Metric(SM_CXMAXTRACK), Metric(SM_CYMAXTRACK)};
    SendMessage(hWnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&MI));
    return MI;
}

namespace {

// The top-level windows owned by Owner are collected under the lock. When showing, these are the
// ones marked HiddenByOwner; when hiding, the ones now visible. Each is then sent WM_SHOWWINDOW
// with the lock released. This function changes no style itself.
void ShowOwnedPopups(HWND Owner, bool Show) {
    std::vector<HWND> Owned;
    {
        TGuard G(Lock());
        for (HWND H : DesktopLocked()->Children)
            if (TWnd* W = FindLocked(H);
                W && W->Owner == Owner && (Show ? W->HiddenByOwner : (W->Style & WS_VISIBLE) != 0))
                Owned.push_back(H);
    }
    for (HWND H : Owned)
        SendMessage(H, WM_SHOWWINDOW, Show ? TRUE : FALSE,
                    Show ? SW_PARENTOPENING : SW_PARENTCLOSING);
}

// Where minimised top-level windows park: side by side along the bottom of the screen.
RECT MinimizedRectLocked(TWnd& W) {
    const int Cx = Metric(SM_CXMINIMIZED), Cy = Metric(SM_CYMINIMIZED);
    // Unless MinPosition is (-1,-1), the stored spot is reused as it is, so the window comes back
    // to the same place each time.
    if (W.MinPosition.x != -1 || W.MinPosition.y != -1)
        return RECT{W.MinPosition.x, W.MinPosition.y, W.MinPosition.x + Cx, W.MinPosition.y + Cy};
    RECT Area = ParentClientScreenLocked(W);
    // For a child, the area is moved to start at 0,0, so the result is in the parent's client
    // coordinates. A top-level window keeps screen coordinates.
    if (W.Parent) Area = RECT{0, 0, Width(Area), Height(Area)};
    // The slot is the count of other minimised siblings.
    int Slot = 0;
    for (HWND H : SiblingsLocked(W)) {
        TWnd* S = FindLocked(H);
        if (S && S != &W && (S->Style & WS_MINIMIZE)) ++Slot;
    }
    // Slots run left to right and wrap by a modulus that is at least Cx. With Cx=160 and width
    // 800, the modulus is 641: slot 4 lands at 640, and slot 5 wraps to 800 % 641 = 159. Every
    // icon sits on the bottom edge.
    const int X = Area.left + (Slot * Cx) % std::max(Cx, Width(Area) - Cx + 1);
    return RECT{X, Area.bottom - Cy, X + Cx, Area.bottom};
}

// The starting state is read once under the lock, and every branch works from those copies. The
// result is whether the window was visible before. The exceptions are SW_HIDE on a hidden window
// and an unknown command, which both return FALSE.
BOOL ShowInThread(HWND hWnd, int nCmdShow) {
    bool WasVisible, Min, Max, TopLevel, RestoreMax;
    {
        TGuard G(Lock());
        TWnd* W = CheckLocked(hWnd);
        // The desktop window can be neither shown nor hidden.
        if (!W || W == Table().Desktop) return FALSE;
        WasVisible = W->Style & WS_VISIBLE;
        Min = W->Style & WS_MINIMIZE;
        Max = W->Style & WS_MAXIMIZE;
        TopLevel = !W->Parent;
        RestoreMax = W->RestoreToMaximized;
    }
    // WM_SHOWWINDOW is sent only for a change from hidden to visible.
    auto ShowMsg = [&] {
        if (!WasVisible) SendMessage(hWnd, WM_SHOWWINDOW, TRUE, 0);
    };
    // A hidden window is made visible in place; a visible one is left alone.
    auto JustShow = [&] {
        if (!WasVisible)
            SetPosInThread(
                hWnd, nullptr, 0, 0, 0, 0,
                SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    auto Activate = [&] {
        if (TopLevel && IsWindow(hWnd)) SetActiveWindow(hWnd);
    };
    // Both state bits are replaced by Set (0 for normal) before the move. SetPosInThread therefore
    // sees the new state and does not record a minimised or maximised rectangle as NormalRect. It
    // always passes SWP_NOACTIVATE, so each command decides activation itself.
    auto ApplyState = [&](DWORD Set, const RECT& R) {
        {
            TGuard G(Lock());
            TWnd* W = FindLocked(hWnd);
            if (!W) return;
            W->Style = (W->Style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | Set;
        }
        SetPosInThread(hWnd, nullptr, R.left, R.top, Width(R), Height(R),
                       SWP_SHOWWINDOW | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOACTIVATE);
    };
    // The current rectangle is saved as the normal one only from the normal state; otherwise
    // NormalRect already holds it. MinMaxOf is called with no lock held because it sends a
    // message.
    auto Maximize = [&] {
        {
            TGuard G(Lock());
            TWnd* W = FindLocked(hWnd);
            if (W && !Min && !Max) W->NormalRect = W->Rect;
        }
        const MINMAXINFO MI = MinMaxOf(hWnd);
        {
            TGuard G(Lock());
            if (TWnd* W = FindLocked(hWnd)) W->MaxPosition = MI.ptMaxPosition;
        }
        ApplyState(WS_MAXIMIZE,
                   RECT{MI.ptMaxPosition.x, MI.ptMaxPosition.y, MI.ptMaxPosition.x + MI.ptMaxSize.x,
                        MI.ptMaxPosition.y + MI.ptMaxSize.y});
        // When the window comes out of the minimised state, the popups hidden with it are shown
        // again.
        if (Min && TopLevel) ShowOwnedPopups(hWnd, true);
    };
    switch (nCmdShow) {
        case SW_HIDE:
            // Hiding a window that is already hidden does nothing and returns FALSE.
            if (!WasVisible) return FALSE;
            SendMessage(hWnd, WM_SHOWWINDOW, FALSE, 0);
            SetPosInThread(
                hWnd, nullptr, 0, 0, 0, 0,
                SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            return TRUE;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
        case SW_FORCEMINIMIZE: {
            ShowMsg();
            if (!Min) {
                RECT R;
                {
                    TGuard G(Lock());
                    TWnd* W = FindLocked(hWnd);
                    if (!W) return FALSE;
                    // A maximised window keeps its earlier normal rectangle and remembers, through
                    // RestoreToMaximized, to come back maximised.
                    if (!Max) W->NormalRect = W->Rect;
                    W->RestoreToMaximized = Max;
                    R = MinimizedRectLocked(*W);
                    // The chosen spot is stored, so later minimise calls reuse it.
                    W->MinPosition = POINT{R.left, R.top};
                }
                ApplyState(WS_MINIMIZE, R);
                if (TopLevel) ShowOwnedPopups(hWnd, false);
            } else {
                JustShow();
            }
            // Only SW_SHOWMINIMIZED activates the window. The other minimise commands pass
            // activation on if the window held it.
            if (nCmdShow == SW_SHOWMINIMIZED) {
                Activate();
            } else if (TopLevel) {
                HWND Next = nullptr;
                bool WasActive;
                {
                    TGuard G(Lock());
                    WasActive = Desktop().Active == hWnd;
                    if (WasActive) Next = NextToActivateLocked(hWnd);
                }
                if (WasActive) SetActiveWindow(Next);
            }
            break;
        }
        case SW_SHOWMAXIMIZED:
            ShowMsg();
            if (!Max)
                Maximize();
            else
                JustShow();
            Activate();
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
        case SW_SHOWDEFAULT:
        case SW_SHOWNOACTIVATE:
            ShowMsg();
            // Only SW_RESTORE honours RestoreToMaximized. SW_SHOWNORMAL and the others put a
            // minimised window back at its normal rectangle.
            if (Min && RestoreMax && nCmdShow == SW_RESTORE) {
                Maximize();
            } else if (Min || Max) {
                RECT R;
                {
                    TGuard G(Lock());
                    TWnd* W = FindLocked(hWnd);
                    if (!W) return FALSE;
                    R = W->NormalRect;
                    // Any restore to normal clears RestoreToMaximized.
                    W->RestoreToMaximized = false;
                }
                ApplyState(0, R);
                if (Min && TopLevel) ShowOwnedPopups(hWnd, true);
            } else {
                JustShow();
            }
            if (nCmdShow != SW_SHOWNOACTIVATE) Activate();
            break;
        case SW_SHOW:
            ShowMsg();
            JustShow();
            Activate();
            break;
        case SW_SHOWNA:
            ShowMsg();
            JustShow();
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
    }
    return WasVisible ? TRUE : FALSE;
}

}  // namespace

// A handle of another process in the session is forwarded with its arguments packed as 64-bit
// integers, and the remote result is returned. A local call checks the handle, refuses the
// desktop, and then runs SetPosInThread through RunInWindowThread.
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
    if (SessionDetail::IsForeign(hWnd))
        return static_cast<BOOL>(SessionDetail::RemoteCall(
            hWnd, SessionDetail::opSetWindowPos,
            {static_cast<int64_t>(reinterpret_cast<intptr_t>(hWndInsertAfter)), X, Y, cx, cy,
             static_cast<int64_t>(uFlags)}));
    {
        TGuard G(Lock());
        TWnd* W = CheckLocked(hWnd);
        if (!W || W == Table().Desktop) return FALSE;
    }
    return static_cast<BOOL>(RunInWindowThread(hWnd, [=] {
        return static_cast<LRESULT>(SetPosInThread(hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags));
    }));
}

// Only the z-order is asked for. Because SWP_NOACTIVATE is absent, SetPosInThread also activates a
// visible top-level window.
BOOL BringWindowToTop(HWND hWnd) {
    return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
    if (SessionDetail::IsForeign(hWnd))
        return static_cast<BOOL>(
            SessionDetail::RemoteCall(hWnd, SessionDetail::opShowWindow, {nCmdShow}));
    // A bad local handle fails with ERROR_INVALID_WINDOW_HANDLE before any thread switch.
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return static_cast<BOOL>(RunInWindowThread(
        hWnd, [=] { return static_cast<LRESULT>(ShowInThread(hWnd, nCmdShow)); }));
}

// A foreign window answers with the visibility its process published; a local one answers through
// IsVisibleLocked.
BOOL IsWindowVisible(HWND hWnd) {
    if (SessionDetail::IsForeign(hWnd)) {
        TZynSessionWindow Info;
        return SessionDetail::ForeignWindow(hWnd, Info) && Info.Visible ? TRUE : FALSE;
    }
    TGuard G(Lock());
    TWnd* W = FindLocked(hWnd);
    return W && IsVisibleLocked(*W) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hWnd) {
    if (SessionDetail::IsForeign(hWnd)) {
        TZynSessionWindow Info;
        return SessionDetail::ForeignWindow(hWnd, Info) && Info.Iconic ? TRUE : FALSE;
    }
    TGuard G(Lock());
    TWnd* W = FindLocked(hWnd);
    return W && (W->Style & WS_MINIMIZE) ? TRUE : FALSE;
}

// Unlike IsIconic, this has no branch for the windows of other processes.
BOOL IsZoomed(HWND hWnd) {
    TGuard G(Lock());
    TWnd* W = FindLocked(hWnd);
    return W && (W->Style & WS_MAXIMIZE) ? TRUE : FALSE;
}

// showCmd is derived from the style, and minimised takes precedence over maximised. The caller's
// length field is overwritten, not checked.
BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* lpwndpl) {
    TGuard G(Lock());
    TWnd* W = CheckLocked(hWnd);
    if (!W || !lpwndpl) return FALSE;
    lpwndpl->length = WINDOWPLACEMENT_SIZE;
    lpwndpl->flags = W->RestoreToMaximized ? WPF_RESTORETOMAXIMIZED : 0;
    lpwndpl->showCmd = (W->Style & WS_MINIMIZE)   ? SW_SHOWMINIMIZED
                       : (W->Style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                                  : SW_SHOWNORMAL;
    lpwndpl->ptMinPosition = W->MinPosition;
    lpwndpl->ptMaxPosition = W->MaxPosition;
    lpwndpl->rcNormalPosition = W->NormalRect;
    return TRUE;
}

// The placement fields are stored first; MinPosition is stored only with WPF_SETMINPOSITION. A
// window in the normal state is moved at once to the new normal rectangle, while a minimised or
// maximised one keeps its place until restored.
BOOL SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* lpwndpl) {
    if (!lpwndpl || lpwndpl->length != WINDOWPLACEMENT_SIZE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool Normal;
    {
        TGuard G(Lock());
        TWnd* W = CheckLocked(hWnd);
        if (!W) return FALSE;
        W->NormalRect = lpwndpl->rcNormalPosition;
        if (lpwndpl->flags & WPF_SETMINPOSITION) W->MinPosition = lpwndpl->ptMinPosition;
        W->MaxPosition = lpwndpl->ptMaxPosition;
        W->RestoreToMaximized = lpwndpl->flags & WPF_RESTORETOMAXIMIZED;
        Normal = !(W->Style & (WS_MINIMIZE | WS_MAXIMIZE));
    }
    const RECT& R = lpwndpl->rcNormalPosition;
    if (Normal)
        SetWindowPos(hWnd, nullptr, R.left, R.top, Width(R), Height(R),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    // The result of ShowWindow is ignored, so the call returns TRUE once the fields are stored.
    ShowWindow(hWnd, static_cast<int>(lpwndpl->showCmd));
    return TRUE;
}
