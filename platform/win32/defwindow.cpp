// The default window procedure of the OS model: text, the non-client frame (hit testing,
// caption buttons, scroll bars, moving and sizing with the mouse), system commands, closing, size
// limits, WM_MOVE/WM_SIZE after a position change, activation and focus defaults.
#include <algorithm>

#include "platform/win32/dropfiles.h"
#include "platform/win32/gdi.h"
#include "platform/win32/menus_internal.h"
#include "platform/win32/stdctrls.h"
#include "platform/win32/user_internal.h"

using namespace UserDetail;

namespace {

// Half-open test: the right and bottom edges lie outside, so for a rectangle {0,0,10,10} the point
// (10,5) misses.
bool Inside(const RECT& R, POINT P) {
    return P.x >= R.left && P.x < R.right && P.y >= R.top && P.y < R.bottom;
}

// Tests regions from the outside in, and the first match wins: outside the window, a minimized
// top-level window (all caption), the client area, the scroll bars, the resize borders, the
// caption strip and its buttons, the menu bar, and finally plain border.
LRESULT HitTest(HWND hWnd, POINT Pt) {
    TGuard G(Lock());
    TWnd* W = FindLocked(hWnd);
    if (!W) return HTNOWHERE;
    const RECT R = ScreenRectLocked(*W);
    if (!Inside(R, Pt)) return HTNOWHERE;
    // A window whose parent is the message-only window counts as top-level, like one with no
    // parent.
    const bool TopLevel = !W->Parent || W->Parent == HWND_MESSAGE;
    if ((W->Style & WS_MINIMIZE) && TopLevel) return HTCAPTION;
    if (Inside(ScreenClientLocked(*W), Pt)) return HTCLIENT;
    // The guard is released for the scroll-bar test. Afterwards the window is looked up again
    // rather than trusting W, and a window that is gone by then hits nothing.
    if (W->Style & (WS_HSCROLL | WS_VSCROLL)) {
        G.unlock();
        // A nonzero scroll-bar part wins; zero falls through to the frame tests.
        if (LRESULT Bar = ScrollBarHitTest(hWnd, Pt)) return Bar;
        G.lock();
        W = FindLocked(hWnd);
        if (!W) return HTNOWHERE;
    }
    const TFrame F = FrameOf(W->Style, W->ExStyle);
    // Resize borders exist only on thick-frame windows that are not maximized. A stretch SM_CXSIZE
    // long at each end of an edge counts as a corner. With top 100 and Corner 18, a point on the
    // left border at y 110 gives HTTOPLEFT.
    if ((W->Style & WS_THICKFRAME) && !(W->Style & WS_MAXIMIZE)) {
        const int Corner = GetSystemMetrics(SM_CXSIZE);
        const bool Left = Pt.x < R.left + F.Border, Right = Pt.x >= R.right - F.Border;
        const bool Top = Pt.y < R.top + F.Border, Bottom = Pt.y >= R.bottom - F.Border;
        if (Left || Right) {
            if (Pt.y < R.top + Corner) return Left ? HTTOPLEFT : HTTOPRIGHT;
            if (Pt.y >= R.bottom - Corner) return Left ? HTBOTTOMLEFT : HTBOTTOMRIGHT;
            return Left ? HTLEFT : HTRIGHT;
        }
        if (Top || Bottom) {
            if (Pt.x < R.left + Corner) return Top ? HTTOPLEFT : HTBOTTOMLEFT;
            if (Pt.x >= R.right - Corner) return Top ? HTTOPRIGHT : HTBOTTOMRIGHT;
            return Top ? HTTOP : HTBOTTOM;
        }
    }
    // Buttons are placed from the right, starting 2 pixels inside the border. With right 500,
    // Border 4 and Button 18: close covers 476..493, max 456..473, min 438..455. Anything else in
    // the strip is caption.
    if (F.Caption && Pt.y >= R.top + F.Border && Pt.y < R.top + F.Border + F.Caption) {
        const bool Tool = W->ExStyle & WS_EX_TOOLWINDOW;
        const int Button = GetSystemMetrics(Tool ? SM_CXSMSIZE : SM_CXSIZE);
        int X = R.right - F.Border - 2;
        if (W->Style & WS_SYSMENU) {
            if (Pt.x >= X - Button && Pt.x < X) return HTCLOSE;
            X -= Button + 2;
            // Both box positions are tested when either box style is set. Tool windows get only
            // the close button.
            if ((W->Style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) && !Tool) {
                if (Pt.x >= X - Button && Pt.x < X) return HTMAXBUTTON;
                X -= Button;
                if (Pt.x >= X - Button && Pt.x < X) return HTMINBUTTON;
            }
            // The system-menu icon is the leftmost button-wide part of the caption.
            if (!Tool && Pt.x < R.left + F.Border + Button) return HTSYSMENU;
        }
        return HTCAPTION;
    }
    // Only top-level windows have a menu bar, and it sits directly below the caption.
    const int Bar = TopLevel ? MenuBarHeight(W->Menu) : 0;
    const int BarTop = R.top + F.Border + F.Caption;
    if (Bar && Pt.y >= BarTop && Pt.y < BarTop + Bar) return HTMENU;
    return HTBORDER;
}

// Runs a nested loop until the left button comes up, handing everything else on; moving
// the mouse calls Track with the cursor's offset from where the loop began.
template <class TTrack>
bool MouseLoop(HWND hWnd, TTrack Track) {
    // Offsets count from where the press happened, which the mouse may have left already.
    const DWORD Pos = GetMessagePos();
    const POINT Start{GET_X_LPARAM(static_cast<LPARAM>(Pos)),
                      GET_Y_LPARAM(static_cast<LPARAM>(Pos))};
    // Capture keeps mouse messages coming to hWnd while the cursor is dragged outside it.
    SetCapture(hWnd);
    bool Cancelled = false;
    for (;;) {
        MSG M;
        const BOOL R = GetMessage(&M, nullptr, 0, 0);
        // GetMessage returns 0 on WM_QUIT, and the quit is posted again so that the outer loop
        // also ends. Either 0 or -1 counts as a cancel.
        if (R <= 0) {
            if (R == 0) PostQuitMessage(static_cast<int>(M.wParam));
            Cancelled = true;
            break;
        }
        // Another window took the capture: this message is still delivered, and the loop ends as
        // cancelled.
        if (GetCapture() != hWnd) {
            TranslateMessage(&M);
            DispatchMessage(&M);
            Cancelled = true;
            break;
        }
        if (M.message == WM_MOUSEMOVE && M.hwnd == hWnd) {
            Track(M.pt.x - Start.x, M.pt.y - Start.y);
        } else if (M.message == WM_LBUTTONUP && M.hwnd == hWnd) {
            break;
        } else if (M.message == WM_KEYDOWN && M.wParam == VK_ESCAPE) {
            Cancelled = true;
            break;
        } else {
            TranslateMessage(&M);
            DispatchMessage(&M);
        }
    }
    if (GetCapture() == hWnd) ReleaseCapture();
    // True only when the left button came up over hWnd.
    return !Cancelled;
}

// The window's stored rectangle, all zero once the window is gone. MoveOrSize hands it back to
// SetWindowPos as position and size.
RECT ParentRect(HWND hWnd) {
    TGuard G(Lock());
    TWnd* W = FindLocked(hWnd);
    return W ? W->Rect : RECT{0, 0, 0, 0};
}

// A maximized window is not moved by its caption. Every mouse move recomputes the rectangle from
// Start plus the total offset, so clamping never accumulates over steps.
void MoveOrSize(HWND hWnd, LRESULT Hit) {
    if (Hit == HTCAPTION && IsZoomed(hWnd)) return;
    const RECT Start = ParentRect(hWnd);
    const MINMAXINFO MI = MinMaxOf(hWnd);
    SendMessage(hWnd, WM_ENTERSIZEMOVE, 0, 0);
    const bool Done = MouseLoop(hWnd, [&](int Dx, int Dy) {
        RECT R = Start;
        if (Hit == HTCAPTION) {
            R = RECT{R.left + Dx, R.top + Dy, R.right + Dx, R.bottom + Dy};
            // WM_MOVING may change R before it is applied.
            SendMessage(hWnd, WM_MOVING, 0, reinterpret_cast<LPARAM>(&R));
            SetWindowPos(hWnd, nullptr, R.left, R.top, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            return;
        }
        const bool Left = Hit == HTLEFT || Hit == HTTOPLEFT || Hit == HTBOTTOMLEFT;
        const bool Right = Hit == HTRIGHT || Hit == HTTOPRIGHT || Hit == HTBOTTOMRIGHT;
        const bool Top = Hit == HTTOP || Hit == HTTOPLEFT || Hit == HTTOPRIGHT;
        const bool Bottom = Hit == HTBOTTOM || Hit == HTBOTTOMLEFT || Hit == HTBOTTOMRIGHT;
        // Raising the upper bound to at least Min keeps std::clamp's precondition when the maximum
        // track size is below the minimum.
        auto Clamp = [](int V, LONG Min, LONG Max) {
            return std::clamp<int>(V, Min, std::max(Min, Max));
        };
        // The width is clamped with the opposite edge held fixed. With left 100, right 400,
        // minimum width 200 and Dx +150, the width 150 becomes 200, so left is 200.
        if (Left)
            R.left =
                R.right - Clamp(R.right - (R.left + Dx), MI.ptMinTrackSize.x, MI.ptMaxTrackSize.x);
        if (Right)
            R.right =
                R.left + Clamp(R.right + Dx - R.left, MI.ptMinTrackSize.x, MI.ptMaxTrackSize.x);
        if (Top)
            R.top =
                R.bottom - Clamp(R.bottom - (R.top + Dy), MI.ptMinTrackSize.y, MI.ptMaxTrackSize.y);
        if (Bottom)
            R.bottom =
                R.top + Clamp(R.bottom + Dy - R.top, MI.ptMinTrackSize.y, MI.ptMaxTrackSize.y);
        // Hit - HTLEFT + 1 maps HTLEFT..HTBOTTOMRIGHT onto the WMSZ_ values 1..8, which follow the
        // same order.
        SendMessage(hWnd, WM_SIZING, static_cast<WPARAM>(Hit - HTLEFT + 1),
                    reinterpret_cast<LPARAM>(&R));
        SetWindowPos(hWnd, nullptr, R.left, R.top, R.right - R.left, R.bottom - R.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    });
    // A cancelled drag puts the window back where it started, if it still exists.
    if (!Done && IsWindow(hWnd))
        SetWindowPos(hWnd, nullptr, Start.left, Start.top, Start.right - Start.left,
                     Start.bottom - Start.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // Always sent, so it pairs with WM_ENTERSIZEMOVE even after a cancel.
    SendMessage(hWnd, WM_EXITSIZEMOVE, 0, 0);
}

// A caption button acts when the button is released over it again.
void TrackButton(HWND hWnd, LRESULT Hit, LPARAM lParam) {
    // Tracking ignores movement; a cancelled press does nothing.
    if (!MouseLoop(hWnd, [](int, int) {})) return;
    // After the loop this is the position of the last message taken, the button-up.
    const LPARAM Released = static_cast<LPARAM>(GetMessagePos());
    // The window's own hit test decides, so a release that moved off the button does nothing.
    if (!IsWindow(hWnd) || SendMessage(hWnd, WM_NCHITTEST, 0, Released) != Hit) return;
    // The maximize button toggles between maximize and restore.
    WPARAM Command = Hit == HTCLOSE       ? SC_CLOSE
                     : Hit == HTMINBUTTON ? SC_MINIMIZE
                     : IsZoomed(hWnd)     ? SC_RESTORE
                                          : SC_MAXIMIZE;
    SendMessage(hWnd, WM_SYSCOMMAND, Command, lParam);
}

// Alt went down and nothing else happened before it came up (per thread: keys reach the
// windows of one thread in order).
thread_local bool AltAlone = false;

DWORD StyleOf(HWND hWnd) {
    return static_cast<DWORD>(GetWindowLong(hWnd, GWL_STYLE));
}

// Returns null for top-level windows, including those under the message-only window, which ends
// the forwarding to parents below.
HWND ParentOf(HWND hWnd) {
    TGuard G(Lock());
    TWnd* W = FindLocked(hWnd);
    return W && W->Parent && W->Parent != HWND_MESSAGE ? W->Parent : nullptr;
}

LRESULT SysCommand(HWND hWnd, WPARAM wParam, LPARAM lParam) {
    // The low four bits are masked off. For SC_SIZE they carry the edge: SC_SIZE|3 gives Edge 3,
    // which maps to HTLEFT + 2, that is HTTOP.
    switch (wParam & 0xFFF0) {
        case SC_MINIMIZE:
            ShowWindow(hWnd, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(hWnd, SW_MAXIMIZE);
            break;
        case SC_RESTORE:
            ShowWindow(hWnd, SW_RESTORE);
            break;
        case SC_CLOSE: {
            // The class style is read under the lock, and WM_CLOSE is sent only after the lock is
            // released. A CS_NOCLOSE class ignores the command.
            UINT ClassStyle = 0;
            {
                TGuard G(Lock());
                if (TWnd* W = FindLocked(hWnd)) ClassStyle = W->Class->Style;
            }
            if (!(ClassStyle & CS_NOCLOSE)) SendMessage(hWnd, WM_CLOSE, 0, 0);
            break;
        }
        case SC_MOVE:
            MoveOrSize(hWnd, HTCAPTION);
            break;
        case SC_KEYMENU:
            // A space from Alt+Space opens the system menu; any other character, including the 0
            // sent for F10 and a lone Alt, goes to MenuKey.
            if (lParam == ' ')
                TrackSystemMenu(hWnd);
            else
                MenuKey(hWnd, static_cast<WPARAM>(lParam));
            break;
        case SC_MOUSEMENU:
            TrackSystemMenu(hWnd);
            break;
        case SC_SIZE: {
            const int Edge = static_cast<int>(wParam & 0xF);
            if (Edge >= 1 && Edge <= 8) MoveOrSize(hWnd, HTLEFT + Edge - 1);
            break;
        }
        default:
            break;
    }
    (void)lParam;
    return 0;
}

// Dragging, sizing and the system menu go through WM_SYSCOMMAND, so a window procedure that
// handles that message sees them too.
LRESULT NcLButtonDown(HWND hWnd, WPARAM Hit, LPARAM lParam) {
    switch (static_cast<LRESULT>(Hit)) {
        case HTCAPTION:
            SendMessage(hWnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
            break;
        case HTSYSMENU:
            SendMessage(hWnd, WM_SYSCOMMAND, SC_MOUSEMENU, lParam);
            break;
        case HTLEFT:
        case HTRIGHT:
        case HTTOP:
        case HTTOPLEFT:
        case HTTOPRIGHT:
        case HTBOTTOM:
        case HTBOTTOMLEFT:
        case HTBOTTOMRIGHT:
            if (StyleOf(hWnd) & WS_THICKFRAME)
                SendMessage(hWnd, WM_SYSCOMMAND, SC_SIZE | (Hit - HTLEFT + 1), lParam);
            break;
        case HTCLOSE:
        case HTMINBUTTON:
        case HTMAXBUTTON:
            TrackButton(hWnd, static_cast<LRESULT>(Hit), lParam);
            break;
        case HTHSCROLL:
        case HTVSCROLL:
            TrackWindowScrollBar(hWnd, static_cast<LRESULT>(Hit),
                                 POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            break;
        case HTMENU:
            MenuBarClick(hWnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            break;
        default:
            break;
    }
    return 0;
}

// HiddenByOwner marks only the windows hidden because their owner closed. Reopening shows those
// alone, and a window already hidden stays hidden. The flag changes under the lock; SetWindowPos
// runs after it is released.
void ShowByOwner(HWND hWnd, bool Show) {
    {
        TGuard G(Lock());
        TWnd* W = FindLocked(hWnd);
        if (!W) return;
        if (Show) {
            if (!W->HiddenByOwner) return;
            W->HiddenByOwner = false;
        } else {
            if (!(W->Style & WS_VISIBLE)) return;
            W->HiddenByOwner = true;
        }
    }
    SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                 (Show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER |
                     SWP_NOACTIVATE);
}

}  // namespace

LRESULT DefWindowProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    switch (Msg) {
        case WM_NCCREATE: {
            const auto* CS = reinterpret_cast<const CREATESTRUCT*>(lParam);
            TGuard G(Lock());
            // Keeps the creation title; TRUE lets creation go on.
            if (TWnd* W = FindLocked(hWnd); W && CS && CS->lpszName) W->Text = CS->lpszName;
            return TRUE;
        }
        case WM_NCCALCSIZE: {
            auto* R = reinterpret_cast<RECT*>(lParam);
            TGuard G(Lock());
            TWnd* W = FindLocked(hWnd);
            if (!W || !R) return 0;
            const TFrame F = FrameOf(W->Style, W->ExStyle);
            // The client area is the window minus border and caption, minus the menu bar for
            // non-child windows, minus the scroll bars. With rect 0,0,300,200, border 4, caption
            // 20 and a 16-pixel vertical bar, it is {4,24,280,196}.
            RECT C{R->left + F.Border, R->top + F.Border + F.Caption, R->right - F.Border,
                   R->bottom - F.Border};
            if (!(W->Style & WS_CHILD)) C.top += MenuBarHeight(W->Menu);
            if (W->Style & WS_VSCROLL) C.right -= GetSystemMetrics(SM_CXVSCROLL);
            if (W->Style & WS_HSCROLL) C.bottom -= GetSystemMetrics(SM_CYHSCROLL);
            // A minimized top-level window has an empty client area at its top-left corner.
            if ((W->Style & WS_MINIMIZE) && !(W->Style & WS_CHILD))
                C = RECT{R->left, R->top, R->left, R->top};
            // Keeps width and height from going negative when the frame is larger than the window.
            C.right = std::max(C.right, C.left);
            C.bottom = std::max(C.bottom, C.top);
            *R = C;
            return 0;
        }
        case WM_NCDESTROY:
            DropScrollBars(hWnd);
            return 0;
        case WM_NCHITTEST:
            return HitTest(hWnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        case WM_NCLBUTTONDOWN:
            return NcLButtonDown(hWnd, wParam, lParam);
        case WM_NCLBUTTONDBLCLK:
            // Double-clicking the caption toggles maximize, and restores an icon.
            if (static_cast<LRESULT>(wParam) == HTCAPTION && (StyleOf(hWnd) & WS_MAXIMIZEBOX))
                SendMessage(hWnd, WM_SYSCOMMAND,
                            IsZoomed(hWnd) || IsIconic(hWnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
            return 0;
        case ZYN_DROPFILESAT: {
            if (!lParam) return FALSE;
            std::vector<String> Files;
            String Names = reinterpret_cast<const char*>(lParam);
            // Each name must end in a newline, so "a\nb\n" gives two files, while "a\nb" gives
            // only "a".
            for (size_t At = 0, End; (End = Names.find('\n', At)) != String::npos; At = End + 1)
                Files.push_back(Names.substr(At, End - At));
            // wParam carries the drop point in client coordinates.
            POINT P{GET_X_LPARAM(wParam), GET_Y_LPARAM(wParam)};
            ClientToScreen(hWnd, &P);
            return ZynDropFiles(P, Files);
        }
        case WM_SETTEXT: {
            TGuard G(Lock());
            TWnd* W = FindLocked(hWnd);
            if (!W) return FALSE;
            // A null text sets an empty title.
            W->Text = lParam ? reinterpret_cast<const char*>(lParam) : "";
            // A new title shows at once in the caption.
            if ((W->Style & WS_CAPTION) == WS_CAPTION && IsVisibleLocked(*W)) {
                const bool Active = Desktop().Active == hWnd;
                // The lock is released before painting.
                G.unlock();
                PaintNonClient(hWnd, Active);
            }
            return TRUE;
        }
        case WM_GETTEXT: {
            TGuard G(Lock());
            TWnd* W = FindLocked(hWnd);
            if (!W) return 0;
            return CopyOut(W->Text, reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
        }
        case WM_GETTEXTLENGTH: {
            TGuard G(Lock());
            TWnd* W = FindLocked(hWnd);
            return W ? static_cast<LRESULT>(W->Text.size()) : 0;
        }
        case WM_CLOSE:
            DestroyWindow(hWnd);
            return 0;
        case WM_SYSCOMMAND:
            return SysCommand(hWnd, wParam, lParam);
        case WM_WINDOWPOSCHANGING: {
            auto* WP = reinterpret_cast<WINDOWPOS*>(lParam);
            const DWORD Style = StyleOf(hWnd);
            // Only resizable or dialog-frame windows that are neither minimized nor maximized are
            // held to their track sizes, with the same guard against a maximum below the minimum.
            if (WP && !(WP->flags & SWP_NOSIZE) && (Style & (WS_THICKFRAME | WS_DLGFRAME)) &&
                !(Style & (WS_MINIMIZE | WS_MAXIMIZE))) {
                const MINMAXINFO MI = MinMaxOf(hWnd);
                WP->cx = std::clamp<int>(WP->cx, MI.ptMinTrackSize.x,
                                         std::max(MI.ptMinTrackSize.x, MI.ptMaxTrackSize.x));
                WP->cy = std::clamp<int>(WP->cy, MI.ptMinTrackSize.y,
                                         std::max(MI.ptMinTrackSize.y, MI.ptMaxTrackSize.y));
            }
            return 0;
        }
        case WM_WINDOWPOSCHANGED: {
            const auto* WP = reinterpret_cast<const WINDOWPOS*>(lParam);
            RECT C;
            DWORD Style;
            {
                // Client rectangle and style are copied under the lock so that WM_MOVE and WM_SIZE
                // are sent without it.
                TGuard G(Lock());
                TWnd* W = FindLocked(hWnd);
                if (!W || !WP) return 0;
                C = W->Client;
                Style = W->Style;
            }
            if (!(WP->flags & SWP_NOCLIENTMOVE))
                SendMessage(hWnd, WM_MOVE, 0, MAKELPARAM(C.left, C.top));
            if (!(WP->flags & SWP_NOCLIENTSIZE))
                SendMessage(hWnd, WM_SIZE,
                            (Style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                            : (Style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                                    : SIZE_RESTORED,
                            MAKELPARAM(C.right - C.left, C.bottom - C.top));
            return 0;
        }
        case WM_ACTIVATE:
            // A nonzero high word means the window is minimized; it then gets no focus.
            if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) SetFocus(hWnd);
            return 0;
        case WM_MOUSEACTIVATE:
            // The parent chain is asked first, and a nonzero answer wins.
            if (HWND P = ParentOf(hWnd))
                if (LRESULT R = SendMessage(P, WM_MOUSEACTIVATE, wParam, lParam)) return R;
            return MA_ACTIVATE;
        case WM_SETCURSOR:
            if (HWND P = ParentOf(hWnd))
                if (SendMessage(P, WM_SETCURSOR, wParam, lParam)) return TRUE;
            return FALSE;
        case WM_SHOWWINDOW:
            if (lParam == SW_PARENTCLOSING && !wParam) ShowByOwner(hWnd, false);
            if (lParam == SW_PARENTOPENING && wParam) ShowByOwner(hWnd, true);
            return 0;
        case WM_CANCELMODE:
            if (GetCapture() == hWnd) ReleaseCapture();
            return 0;
        case WM_ERASEBKGND: {
            HBRUSH Brush;
            {
                TGuard G(Lock());
                TWnd* W = FindLocked(hWnd);
                Brush = W ? W->Class->Background : nullptr;
            }
            // Without a class brush, 0 reports the background as not erased.
            if (!Brush) return 0;
            RECT R;
            GetClientRect(hWnd, &R);
            FillRect(reinterpret_cast<HDC>(wParam), &R, Brush);
            return 1;
        }
        case WM_NCPAINT: {
            bool Active;
            {
                TGuard G(Lock());
                Active = Desktop().Active == hWnd;
            }
            PaintNonClient(hWnd, Active);
            return 0;
        }
        case WM_PAINT: {
            PAINTSTRUCT PS;
            // BeginPaint and EndPaint validate the update region, so WM_PAINT does not come again
            // for it.
            if (BeginPaint(hWnd, &PS)) EndPaint(hWnd, &PS);
            return 0;
        }
        case WM_QUERYENDSESSION:
        case WM_QUERYOPEN:
        case WM_NCACTIVATE:
            // wParam nonzero paints the frame as active.
            PaintNonClient(hWnd, wParam != 0);
            return TRUE;
        case WM_SYSKEYDOWN:
            // Alt pressed and released alone, or F10, opens the menu bar with the keyboard.
            AltAlone = wParam == VK_MENU && !(lParam & (1 << 30));
            if (wParam == VK_F4 && (lParam & (1 << 29)))
                PostMessage(GetAncestor(hWnd, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
            if (wParam == VK_F10)
                SendMessage(GetAncestor(hWnd, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, 0);
            return 0;
        case WM_KEYDOWN:
            // Any other key between Alt down and up cancels the lone-Alt menu.
            AltAlone = false;
            return 0;
        case WM_SYSKEYUP:
            if (wParam == VK_MENU && AltAlone) {
                AltAlone = false;
                SendMessage(GetAncestor(hWnd, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, 0);
            }
            return 0;
        case WM_SYSCHAR:
            AltAlone = false;
            // The character typed with Alt is handed on for menu mnemonic lookup.
            SendMessage(GetAncestor(hWnd, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU,
                        static_cast<LPARAM>(wParam));
            return 0;
        case WM_RBUTTONUP: {
            POINT P{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ClientToScreen(hWnd, &P);
            // The click point is turned into screen coordinates, which WM_CONTEXTMENU carries.
            SendMessage(hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd), MAKELPARAM(P.x, P.y));
            return 0;
        }
        case WM_CONTEXTMENU:
        case WM_MOUSEWHEEL:
            // Unhandled context menus and wheel turns pass up to the parent; a top-level window
            // drops them.
            if (HWND P = ParentOf(hWnd)) return SendMessage(P, Msg, wParam, lParam);
            return 0;
        default:
            return 0;
    }
}
