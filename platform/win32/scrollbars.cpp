// Scroll bars: the standard bars of any window (WS_HSCROLL/WS_VSCROLL, in the non-client area
// beside the client rectangle) and the SCROLLBAR class. Both keep the same state and share the
// geometry, the painting and the mouse tracking; a window's bar reports to the window itself
// (lParam 0), a SCROLLBAR control to its parent (lParam the control).
#include <algorithm>

#include "platform/win32/stdctrls_internal.h"
#include "platform/win32/user_internal.h"

using namespace StdCtrlDetail;

namespace {

// Min and Max bound the range inclusively. Pos stays within Min..MaxPos after every SetInfo, and
// Disabled holds ESB_ flags. Pressed holds a TPart value, spNone when nothing is held.
struct TBar {
    int Min = 0;
    int Max = 100;
    int Page = 0;
    int Pos = 0;
    int TrackPos = 0;
    bool Tracking = false;  // the thumb is being dragged: it shows at TrackPos
    UINT Disabled = ESB_ENABLE_BOTH;
    int Pressed = 0;  // the part held down, for painting
};
// There is one slot each for SB_HORZ, SB_VERT and SB_CTL, indexed by those values. The control's
// slot starts with range 0..0, so a new SCROLLBAR cannot scroll until it gets a range; a window's
// bars start at 0..100.
struct TBars {
    TBar Bar[3] = {TBar{}, TBar{}, TBar{0, 0}};
};
TStates<TBars>& States() {
    static auto* S = new TStates<TBars>;
    return *S;
}
TBar& BarOf(HWND W, int Bar) {
    return States().Of(W).Bar[std::clamp(Bar, 0, 2)];
}

// The parts are in order from top or left, and their values index the Codes table in Track.
enum TPart { spNone, spLineUp, spPageUp, spThumb, spPageDown, spLineDown };

// The last position at which the page still fits is Max less Page-1, never below Min. Min 0, Max
// 99 and Page 10 give 90; Page 0 or 1 gives 99.
int MaxPos(const TBar& B) {
    return std::max(B.Min, B.Max - std::max(B.Page - 1, 0));
}
bool CanScroll(const TBar& B) {
    return MaxPos(B) > B.Min && B.Disabled != ESB_DISABLE_BOTH;
}

// The parts of a bar along its axis.
struct TGeometry {
    bool Vert = true;
    RECT Whole{};
    int Start = 0, End = 0;  // the whole bar
    int Arrow = 0;
    int ThumbStart = 0, ThumbLen = 0;  // no thumb when ThumbLen is 0
    int TrackStart() const { return Start + Arrow; }
    int TrackEnd() const { return End - Arrow; }
    RECT Span(int From, int To) const {
        return Vert ? RECT{Whole.left, From, Whole.right, To}
                    : RECT{From, Whole.top, To, Whole.bottom};
    }
};

// Each arrow takes the system metric, capped at half the length so both fit. There is no thumb
// when the bar cannot scroll, the track is under 8 pixels, or the thumb would fill it; CanScroll
// also keeps MaxPos-Min above zero for the division. With a track of 100, Min 0, Max 99 and Page
// 10, Range is 100, the thumb is 10 and MaxPos is 90, so Pos 45 puts the thumb 45 pixels into the
// track.
TGeometry Measure(const TBar& B, const RECT& R, bool Vert) {
    TGeometry G;
    G.Vert = Vert;
    G.Whole = R;
    G.Start = Vert ? R.top : R.left;
    G.End = Vert ? R.bottom : R.right;
    const int Len = G.End - G.Start;
    G.Arrow = std::min(GetSystemMetrics(Vert ? SM_CXVSCROLL : SM_CYHSCROLL), Len / 2);
    const int Track = G.TrackEnd() - G.TrackStart();
    if (!CanScroll(B) || Track < 8) return G;
    const int Range = B.Max - B.Min + 1;
    int Thumb = B.Page ? std::max(8, MulDiv(Track, B.Page, Range)) : G.Arrow;
    if (Thumb >= Track) return G;
    const int Pos = B.Tracking ? B.TrackPos : B.Pos;
    G.ThumbLen = Thumb;
    G.ThumbStart = G.TrackStart() + MulDiv(Pos - B.Min, Track - Thumb, MaxPos(B) - B.Min);
    return G;
}

TPart PartAt(const TGeometry& G, POINT P) {
    const int A = G.Vert ? P.y : P.x;
    if (A < G.Start || A >= G.End) return spNone;
    if (A < G.TrackStart()) return spLineUp;
    if (A >= G.TrackEnd()) return spLineDown;
    if (!G.ThumbLen) return spNone;
    if (A < G.ThumbStart) return spPageUp;
    if (A >= G.ThumbStart + G.ThumbLen) return spPageDown;
    return spThumb;
}

// The classic track: a checker of the highlight and face colours.
void PaintTrack(HDC DC, const RECT& R) {
    const COLORREF Face = GetSysColor(COLOR_BTNFACE), Hi = GetSysColor(COLOR_BTNHIGHLIGHT);
    for (int Y = R.top; Y < R.bottom; ++Y)
        for (int X = R.left; X < R.right; ++X) SetPixel(DC, X, Y, ((X + Y) & 1) ? Face : Hi);
}

// Arrows draw inactive when the whole bar cannot scroll or their own ESB_ flag is set, and pushed
// and flat while pressed. The thumb is drawn last, over the track and any darkened page area.
void PaintBar(HDC DC, const TBar& B, const RECT& R, bool Vert) {
    const TGeometry G = Measure(B, R, Vert);
    const bool Off = !CanScroll(B);
    RECT Up = G.Span(G.Start, G.TrackStart()), Down = G.Span(G.TrackEnd(), G.End);
    const UINT UpDisabled = Off || (B.Disabled & ESB_DISABLE_LTUP) ? DFCS_INACTIVE : 0;
    const UINT DownDisabled = Off || (B.Disabled & ESB_DISABLE_RTDN) ? DFCS_INACTIVE : 0;
    DrawFrameControl(DC, &Up, DFC_SCROLL,
                     (Vert ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | UpDisabled |
                         (B.Pressed == spLineUp ? DFCS_PUSHED | DFCS_FLAT : 0));
    DrawFrameControl(DC, &Down, DFC_SCROLL,
                     (Vert ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | DownDisabled |
                         (B.Pressed == spLineDown ? DFCS_PUSHED | DFCS_FLAT : 0));
    PaintTrack(DC, G.Span(G.TrackStart(), G.TrackEnd()));
    if (!G.ThumbLen) return;
    // A page press darkens the track between the thumb and the press.
    if (B.Pressed == spPageUp || B.Pressed == spPageDown) {
        const RECT Dark = B.Pressed == spPageUp ? G.Span(G.TrackStart(), G.ThumbStart)
                                                : G.Span(G.ThumbStart + G.ThumbLen, G.TrackEnd());
        FillRect(DC, &Dark, GetSysColorBrush(COLOR_3DDKSHADOW));
    }
    RECT Thumb = G.Span(G.ThumbStart, G.ThumbStart + G.ThumbLen);
    DrawEdge(DC, &Thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
}

bool IsVert(HWND W, int Bar) {
    return Bar == SB_CTL ? (StyleOf(W) & SBS_VERT) != 0 : Bar == SB_VERT;
}

// The client rectangle in window coordinates.
RECT ClientInWindow(HWND W) {
    RECT WR, CR;
    GetWindowRect(W, &WR);
    GetClientRect(W, &CR);
    POINT O{0, 0};
    ClientToScreen(W, &O);
    return RECT{O.x - WR.left, O.y - WR.top, O.x - WR.left + CR.right, O.y - WR.top + CR.bottom};
}

// Where a bar is: window coordinates for a window's bars, client ones for a control.
RECT BarRect(HWND W, int Bar) {
    if (Bar == SB_CTL) {
        RECT R;
        GetClientRect(W, &R);
        return R;
    }
    const RECT C = ClientInWindow(W);
    if (Bar == SB_VERT)
        return RECT{C.right, C.top, C.right + GetSystemMetrics(SM_CXVSCROLL), C.bottom};
    return RECT{C.left, C.bottom, C.right, C.bottom + GetSystemMetrics(SM_CYHSCROLL)};
}

bool Shown(HWND W, int Bar) {
    if (Bar == SB_CTL) return true;
    return StyleOf(W) & (Bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL);
}

// A control repaints through its own WM_PAINT. A window's bar is drawn at once on the window DC,
// and only while its style bit is set and the window shows.
void Redraw(HWND W, int Bar) {
    if (Bar == SB_CTL) return Repaint(W);
    if (!Shown(W, Bar) || !IsWindowVisible(W)) return;
    HDC DC = GetWindowDC(W);
    if (!DC) return;
    PaintBar(DC, BarOf(W, Bar), BarRect(W, Bar), Bar == SB_VERT);
    ReleaseDC(W, DC);
}

// The code goes in the low word of wParam and the position in the high word; a control's parent
// learns which control sent it through lParam.
void Notify(HWND W, int Bar, int Code, int Pos) {
    const UINT Msg = IsVert(W, Bar) ? WM_VSCROLL : WM_HSCROLL;
    const WPARAM WP = MAKEWPARAM(Code, Pos);
    if (Bar == SB_CTL) {
        if (HWND Parent = GetParent(W)) SendMessage(Parent, Msg, WP, reinterpret_cast<LPARAM>(W));
    } else {
        SendMessage(W, Msg, WP, 0);
    }
}

// The position the thumb stands for when its leading edge is at Lead.
int PosForThumb(const TBar& B, const TGeometry& G, int Lead) {
    const int Room = G.TrackEnd() - G.TrackStart() - G.ThumbLen;
    if (Room <= 0) return B.Pos;
    const int Offset = std::clamp(Lead - G.TrackStart(), 0, Room);
    return B.Min + MulDiv(Offset, MaxPos(B) - B.Min, Room);
}

// A point of a mouse message in the bar's coordinates.
POINT BarPoint(HWND W, int Bar, POINT Screen) {
    if (Bar == SB_CTL) {
        ScreenToClient(W, &Screen);
        return Screen;
    }
    RECT WR;
    GetWindowRect(W, &WR);
    return POINT{Screen.x - WR.left, Screen.y - WR.top};
}

// Sends the code of the pressed part (once: no auto-repeat), follows a dragged thumb with
// SB_THUMBTRACK, and ends with SB_THUMBPOSITION for a thumb and SB_ENDSCROLL for every press.
void Track(HWND W, int Bar, POINT Screen) {
    TBar& B = BarOf(W, Bar);
    if (!CanScroll(B)) return;
    const bool Vert = IsVert(W, Bar);
    const TGeometry G = Measure(B, BarRect(W, Bar), Vert);
    const POINT P = BarPoint(W, Bar, Screen);
    const TPart Part = PartAt(G, P);
    if (Part == spNone) return;
    if ((Part == spLineUp && (B.Disabled & ESB_DISABLE_LTUP)) ||
        (Part == spLineDown && (B.Disabled & ESB_DISABLE_RTDN)))
        return;
    // Records where in the thumb the press fell, so the dragged thumb follows the mouse at that
    // offset; other parts don't use it.
    const int Grab = (Vert ? P.y : P.x) - G.ThumbStart;
    B.Pressed = Part;
    if (Part == spThumb) {
        B.Tracking = true;
        B.TrackPos = B.Pos;
    }
    Redraw(W, Bar);
    static const int Codes[] = {0, SB_LINEUP, SB_PAGEUP, 0, SB_PAGEDOWN, SB_LINEDOWN};
    if (Part != spThumb) Notify(W, Bar, Codes[Part], 0);
    SetCapture(W);
    for (;;) {
        MSG M;
        // WM_QUIT or an error ends tracking, and the quit is posted again so the outer loop still
        // sees it.
        if (GetMessage(&M, nullptr, 0, 0) <= 0) {
            PostQuitMessage(static_cast<int>(M.wParam));
            break;
        }
        // Another window took the capture or this one was destroyed, so the message is handled
        // normally and tracking stops.
        if (GetCapture() != W || !IsWindow(W)) {
            TranslateMessage(&M);
            DispatchMessage(&M);
            break;
        }
        if (M.message == WM_LBUTTONUP) break;
        if (M.message == WM_MOUSEMOVE) {
            if (Part != spThumb) continue;
            const POINT Q = BarPoint(W, Bar, M.pt);
            // The state is looked up and measured again on each move, since the handlers of the
            // notifications already sent may have changed the range or page.
            TBar& Now = BarOf(W, Bar);
            const int Pos =
                PosForThumb(Now, Measure(Now, BarRect(W, Bar), Vert), (Vert ? Q.y : Q.x) - Grab);
            if (Pos == Now.TrackPos) continue;
            Now.TrackPos = Pos;
            Redraw(W, Bar);
            Notify(W, Bar, SB_THUMBTRACK, Pos);
            continue;
        }
        TranslateMessage(&M);
        DispatchMessage(&M);
    }
    if (!IsWindow(W)) return;
    if (GetCapture() == W) ReleaseCapture();
    TBar& End = BarOf(W, Bar);
    End.Pressed = spNone;
    const bool Thumb = End.Tracking;
    End.Tracking = false;
    // At the end, SB_THUMBPOSITION with the last track position follows a drag. Then comes a
    // redraw with nothing pressed, and then SB_ENDSCROLL for every press.
    if (Thumb) Notify(W, Bar, SB_THUMBPOSITION, End.TrackPos);
    Redraw(W, Bar);
    Notify(W, Bar, SB_ENDSCROLL, 0);
}

// A control is shown or hidden without activation. A window's bars are style bits, and
// SWP_FRAMECHANGED has the non-client area computed again, so the client rectangle gives up or
// regains the bar's room; an unchanged style returns before that.
void SetShown(HWND W, int Bar, bool Show) {
    if (Bar == SB_CTL) {
        ShowWindow(W, Show ? SW_SHOWNA : SW_HIDE);
        return;
    }
    const DWORD Bits = Bar == SB_BOTH   ? (WS_HSCROLL | WS_VSCROLL)
                       : Bar == SB_VERT ? WS_VSCROLL
                                        : WS_HSCROLL;
    const DWORD Old = StyleOf(W);
    const DWORD New = Show ? Old | Bits : Old & ~Bits;
    if (New == Old) return;
    SetWindowLong(W, GWL_STYLE, static_cast<LONG_PTR>(New));
    SetWindowPos(W, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool ValidBar(HWND W, int Bar) {
    return IsWindow(W) && Bar >= SB_HORZ && Bar <= SB_CTL;
}

// Max is raised to Min if it is below it, Page is held in 0..range size, and Pos is clamped on
// every call, even when only the page changed. For example, Min 0, Max 99, Page 20 and Pos 95 give
// MaxPos 80, so Pos becomes 80.
int SetInfo(HWND W, int Bar, const SCROLLINFO& SI, bool Draw) {
    TBar& B = BarOf(W, Bar);
    if (SI.fMask & SIF_RANGE) {
        B.Min = SI.nMin;
        B.Max = std::max(SI.nMin, SI.nMax);
    }
    if (SI.fMask & SIF_PAGE) B.Page = static_cast<int>(SI.nPage);
    B.Page = std::clamp(B.Page, 0, B.Max - B.Min + 1);
    if (SI.fMask & SIF_POS) B.Pos = SI.nPos;
    B.Pos = std::clamp(B.Pos, B.Min, MaxPos(B));
    // Read before SetShown, whose SetWindowPos may send messages that change the bar.
    const int Pos = B.Pos;
    // Only a change of range or page shows or hides a window's bar. SIF_DISABLENOSCROLL leaves an
    // unneeded bar as it is but never hides a needed one, and control bars are never hidden here.
    if (Bar != SB_CTL && (SI.fMask & (SIF_RANGE | SIF_PAGE))) {
        // Nothing to scroll: a window's bar goes, unless asked to stay (disabled).
        const bool Needed = MaxPos(B) > B.Min;
        if (Needed || !(SI.fMask & SIF_DISABLENOSCROLL)) SetShown(W, Bar, Needed);
    }
    if (Draw) Redraw(W, Bar);
    return Pos;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The API

int SetScrollInfo(HWND hWnd, int nBar, const SCROLLINFO* lpsi, BOOL redraw) {
    if (!lpsi || !ValidBar(hWnd, nBar)) return 0;
    return SetInfo(hWnd, nBar, *lpsi, redraw);
}

BOOL GetScrollInfo(HWND hWnd, int nBar, SCROLLINFO* lpsi) {
    if (!lpsi || !ValidBar(hWnd, nBar)) return FALSE;
    const TBar& B = BarOf(hWnd, nBar);
    if (lpsi->fMask & SIF_RANGE) {
        lpsi->nMin = B.Min;
        lpsi->nMax = B.Max;
    }
    if (lpsi->fMask & SIF_PAGE) lpsi->nPage = static_cast<UINT>(B.Page);
    if (lpsi->fMask & SIF_POS) lpsi->nPos = B.Pos;
    if (lpsi->fMask & SIF_TRACKPOS) lpsi->nTrackPos = B.Tracking ? B.TrackPos : B.Pos;
    return TRUE;
}

int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw) {
    if (!ValidBar(hWnd, nBar)) return 0;
    const int Old = BarOf(hWnd, nBar).Pos;
    SCROLLINFO SI{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, nPos, 0};
    SetInfo(hWnd, nBar, SI, bRedraw);
    return Old;
}

int GetScrollPos(HWND hWnd, int nBar) {
    return ValidBar(hWnd, nBar) ? BarOf(hWnd, nBar).Pos : 0;
}

BOOL SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
    if (!ValidBar(hWnd, nBar)) return FALSE;
    // Only the range is set: the page stays but is held to the new range, Pos is clamped, and a
    // window's bar may show or hide.
    SCROLLINFO SI{sizeof(SCROLLINFO), SIF_RANGE, nMinPos, nMaxPos, 0, 0, 0};
    SetInfo(hWnd, nBar, SI, bRedraw);
    return TRUE;
}

BOOL GetScrollRange(HWND hWnd, int nBar, int* lpMinPos, int* lpMaxPos) {
    if (!ValidBar(hWnd, nBar)) return FALSE;
    const TBar& B = BarOf(hWnd, nBar);
    if (lpMinPos) *lpMinPos = B.Min;
    if (lpMaxPos) *lpMaxPos = B.Max;
    return TRUE;
}

BOOL ShowScrollBar(HWND hWnd, int wBar, BOOL bShow) {
    // Unlike the calls that go through ValidBar, this one accepts SB_BOTH, which SetShown turns
    // into both style bits.
    if (!IsWindow(hWnd) || wBar < SB_HORZ || wBar > SB_BOTH) return FALSE;
    SetShown(hWnd, wBar, bShow != 0);
    return TRUE;
}

BOOL EnableScrollBar(HWND hWnd, UINT wSBflags, UINT wArrows) {
    // SB_BOTH sets the horizontal and vertical slots, never the control's, and other values set
    // only their own slot. Only the ESB_DISABLE_BOTH bits of wArrows are kept.
    if (!IsWindow(hWnd) || wSBflags > SB_BOTH) return FALSE;
    const int Bar = static_cast<int>(wSBflags);
    for (int B : {SB_HORZ, SB_VERT, SB_CTL}) {
        if (Bar != B && !(Bar == SB_BOTH && B != SB_CTL)) continue;
        BarOf(hWnd, B).Disabled = wArrows & ESB_DISABLE_BOTH;
        Redraw(hWnd, B);
    }
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// The window's own bars, for the non-client code

namespace UserDetail {

// The bars are drawn beside Client in the DC's coordinates, with the same sizes as BarRect, and
// the corner where both meet is filled with the button face.
void PaintWindowScrollBars(HWND Window, HDC DC, const RECT& Client) {
    const DWORD Style = StyleOf(Window);
    const int CX = GetSystemMetrics(SM_CXVSCROLL), CY = GetSystemMetrics(SM_CYHSCROLL);
    if (Style & WS_VSCROLL)
        PaintBar(DC, BarOf(Window, SB_VERT),
                 RECT{Client.right, Client.top, Client.right + CX, Client.bottom}, true);
    if (Style & WS_HSCROLL)
        PaintBar(DC, BarOf(Window, SB_HORZ),
                 RECT{Client.left, Client.bottom, Client.right, Client.bottom + CY}, false);
    if ((Style & WS_VSCROLL) && (Style & WS_HSCROLL)) {
        const RECT Corner{Client.right, Client.bottom, Client.right + CX, Client.bottom + CY};
        FillRect(DC, &Corner, GetSysColorBrush(COLOR_BTNFACE));
    }
}

LRESULT ScrollBarHitTest(HWND Window, POINT ScreenPt) {
    const DWORD Style = StyleOf(Window);
    if (!(Style & (WS_VSCROLL | WS_HSCROLL))) return HTNOWHERE;
    // Any bar other than SB_CTL gives window coordinates, so one conversion serves both bars. The
    // vertical bar is tested first; the corner lies in neither rectangle and gives HTNOWHERE.
    const POINT P = BarPoint(Window, SB_VERT, ScreenPt);
    for (int Bar : {SB_VERT, SB_HORZ}) {
        const RECT R = BarRect(Window, Bar);
        if (Shown(Window, Bar) && PtInRect(&R, P)) return Bar == SB_VERT ? HTVSCROLL : HTHSCROLL;
    }
    return HTNOWHERE;
}

void TrackWindowScrollBar(HWND Window, LRESULT Hit, POINT ScreenPt) {
    Track(Window, Hit == HTVSCROLL ? SB_VERT : SB_HORZ, ScreenPt);
}

void DropScrollBars(HWND Window) {
    States().Drop(Window);
}

}  // namespace UserDetail

// ---------------------------------------------------------------------------------------------
// The SCROLLBAR class

namespace StdCtrlDetail {

LRESULT ScrollBarProc(HWND W, UINT Msg, WPARAM wParam, LPARAM lParam) {
    switch (Msg) {
        case WM_NCDESTROY:
            States().Drop(W);
            break;
        case WM_PAINT:
            return PaintMessage(W, [W](HDC DC) {
                PaintBar(DC, BarOf(W, SB_CTL), BarRect(W, SB_CTL), IsVert(W, SB_CTL));
            });
        case WM_ERASEBKGND:
            // PaintBar covers the whole client area, so erasing is reported done without drawing.
            return 1;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            // A double click counts as a press like any other; the point goes to screen
            // coordinates because Track expects them.
            POINT P{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ClientToScreen(W, &P);
            Track(W, SB_CTL, P);
            return 0;
        }
        case WM_KEYDOWN: {
            static const struct {
                WPARAM Key;
                int Code;
            } Keys[] = {{VK_UP, SB_LINEUP},      {VK_LEFT, SB_LINEUP},  {VK_DOWN, SB_LINEDOWN},
                        {VK_RIGHT, SB_LINEDOWN}, {VK_PRIOR, SB_PAGEUP}, {VK_NEXT, SB_PAGEDOWN},
                        {VK_HOME, SB_TOP},       {VK_END, SB_BOTTOM}};
            // Each known key sends its code and then SB_ENDSCROLL. The position does not move
            // here, so the parent has to set it.
            for (const auto& K : Keys)
                if (K.Key == wParam) {
                    Notify(W, SB_CTL, K.Code, 0);
                    Notify(W, SB_CTL, SB_ENDSCROLL, 0);
                }
            return 0;
        }
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS;
        case SBM_SETPOS:
            return SetScrollPos(W, SB_CTL, static_cast<int>(wParam), lParam != 0);
        case SBM_GETPOS:
            return GetScrollPos(W, SB_CTL);
        case SBM_SETRANGE:
            SetScrollRange(W, SB_CTL, static_cast<int>(wParam), static_cast<int>(lParam), FALSE);
            return 0;
        case SBM_GETRANGE:
            return GetScrollRange(W, SB_CTL, reinterpret_cast<int*>(wParam),
                                  reinterpret_cast<int*>(lParam));
        case SBM_ENABLE_ARROWS:
            return EnableScrollBar(W, SB_CTL, static_cast<UINT>(wParam));
        case SBM_SETSCROLLINFO:
            return SetScrollInfo(W, SB_CTL, reinterpret_cast<const SCROLLINFO*>(lParam),
                                 static_cast<BOOL>(wParam));
        case SBM_GETSCROLLINFO:
            return GetScrollInfo(W, SB_CTL, reinterpret_cast<SCROLLINFO*>(lParam));
        default:
            break;
    }
    return DefWindowProc(W, Msg, wParam, lParam);
}

}  // namespace StdCtrlDetail
