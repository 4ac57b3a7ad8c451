// Non-client painting of DefWindowProc in the classic look: the border for the window's
// style, the caption bar (a gradient in the active or inactive colours) with the title and the
// system buttons, the window's scroll bars and the client edge.
#include <algorithm>
#include <vector>

#include "platform/win32/gdi.h"
#include "platform/win32/menus_internal.h"
#include "platform/win32/user_internal.h"

namespace {

// Each call makes a brush and deletes it again, so no GDI object is left behind. Gradient calls
// this once per one-pixel column.
void Band(HDC DC, const RECT& R, COLORREF C) {
    HBRUSH B = CreateSolidBrush(C);
    FillRect(DC, &R, B);
    DeleteObject(B);
}

// Left to right from one colour to the other, one column at a time.
void Gradient(HDC DC, const RECT& R, COLORREF From, COLORREF To) {
    // The divisor is the width minus one, so the last column gets exactly To. The floor of 1
    // avoids dividing by zero for rectangles one or zero pixels wide. Example: a bar 101 wide
    // gives W = 100, and column n = 100 gets a + (b - a) * 100 / 100 = b.
    const int W = std::max<int>(1, R.right - R.left - 1);
    for (int x = R.left; x < R.right; ++x) {
        const int n = x - R.left;
        auto Mix = [&](int Shift) {
            // Each channel of the COLORREF (shift 0, 8, 16) is interpolated alone and shifted
            // back. Example: red from 0 to 200 with W = 100 gives 100 at n = 50.
            const int a = (From >> Shift) & 0xFF, b = (To >> Shift) & 0xFF;
            return static_cast<DWORD>(a + MulDiv(n, b - a, W)) << Shift;
        };
        Band(DC, RECT{x, R.top, x + 1, R.bottom}, Mix(0) | Mix(8) | Mix(16));
    }
}

// The system buttons from the right end of the caption: close, then maximise and minimise (or
// context help). Returns the left edge of the leftmost button.
int CaptionButtons(HDC DC, const RECT& Bar, DWORD Style, DWORD ExStyle, bool Zoomed, bool Iconic) {
    // With no system menu no buttons are drawn, and returning the bar's right end lets the title
    // use the whole bar.
    if (!(Style & WS_SYSMENU)) return Bar.right;
    const bool Tool = ExStyle & WS_EX_TOOLWINDOW;
    // Buttons are 2 pixels narrower and 4 shorter than the system metrics, and Top centres them
    // vertically in the bar. Tool windows use the small caption metrics.
    const int W = GetSystemMetrics(Tool ? SM_CXSMSIZE : SM_CXSIZE) - 2;
    const int H = GetSystemMetrics(Tool ? SM_CYSMSIZE : SM_CYSIZE) - 4;
    const int Top = Bar.top + (Bar.bottom - Bar.top - H) / 2;
    int Right = Bar.right - 2;
    RECT R{Right - W, Top, Right, Top + H};
    DrawFrameControl(DC, &R, DFC_CAPTION, DFCS_CAPTIONCLOSE);
    int Left = R.left;
    // Tool windows get only the close button.
    if (Tool) return Left;
    // Either box style brings both buttons, and the one not in the style is drawn inactive.
    // Maximise sits 2 pixels left of close, and minimise touches maximise with no gap.
    if (Style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) {
        Right = Left - 2;
        RECT Max{Right - W, Top, Right, Top + H};
        DrawFrameControl(DC, &Max, DFC_CAPTION,
                         (Zoomed ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX) |
                             ((Style & WS_MAXIMIZEBOX) ? 0 : DFCS_INACTIVE));
        RECT Min{Max.left - W, Top, Max.left, Top + H};
        DrawFrameControl(DC, &Min, DFC_CAPTION,
                         (Iconic ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMIN) |
                             ((Style & WS_MINIMIZEBOX) ? 0 : DFCS_INACTIVE));
        Left = Min.left;
    } else if (ExStyle & WS_EX_CONTEXTHELP) {
        Right = Left - 2;
        RECT Help{Right - W, Top, Right, Top + H};
        DrawFrameControl(DC, &Help, DFC_CAPTION, DFCS_CAPTIONHELP);
        Left = Help.left;
    }
    return Left;
}

void Title(HDC DC, RECT R, const String& Text, bool Active, bool Tool) {
    // There is nothing to draw when the text is empty or the buttons leave the rectangle no width.
    if (Text.empty() || R.right <= R.left) return;
    // A negative height asks for that character height: 10 for tool windows, 11 otherwise. The old
    // font is selected back before DeleteObject, so the font is no longer in the DC when it is
    // deleted.
    HFONT F = CreateFont(Tool ? -10 : -11, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0,
                         "MS Sans Serif");
    HGDIOBJ Old = SelectObject(DC, F);
    // The text is drawn without a background, so the gradient shows behind it.
    SetBkMode(DC, TRANSPARENT);
    SetTextColor(DC, GetSysColor(Active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    // The title is one line, centred vertically, and cut with an ellipsis when too long.
    // DT_NOPREFIX keeps '&' from being read as a mnemonic.
    DrawText(DC, Text.c_str(), static_cast<int>(Text.size()), &R,
             DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(DC, Old);
    DeleteObject(F);
}

}  // namespace

namespace UserDetail {

void PaintNonClient(HWND Window, bool Active) {
    // Hidden windows get no non-client painting.
    if (!IsWindowVisible(Window)) return;
    const DWORD Style = static_cast<DWORD>(GetWindowLong(Window, GWL_STYLE));
    const DWORD ExStyle = static_cast<DWORD>(GetWindowLong(Window, GWL_EXSTYLE));
    RECT WR, CR;
    GetWindowRect(Window, &WR);
    GetClientRect(Window, &CR);
    POINT Origin{0, 0};
    // The client origin in screen coordinates, minus the window's top-left corner, places the
    // client in window coordinates. Example: window at (100,50), client origin at (104,73) and a
    // client of 200x100 give {4,23,204,123}.
    ClientToScreen(Window, &Origin);
    // The client rectangle in window coordinates: everything outside it is ours.
    const RECT Client{Origin.x - WR.left, Origin.y - WR.top, Origin.x - WR.left + CR.right,
                      Origin.y - WR.top + CR.bottom};
    const int W = WR.right - WR.left, H = WR.bottom - WR.top;
    // A window whose client covers all of it has no non-client area to paint.
    if (Client.left == 0 && Client.top == 0 && Client.right == W && Client.bottom == H) return;
    HDC DC = GetWindowDC(Window);
    if (!DC) return;
    // Clipping out the client keeps every fill below off the window's contents.
    ExcludeClipRect(DC, Client.left, Client.top, Client.right, Client.bottom);
    RECT R{0, 0, W, H};
    // The whole frame is first filled with the face colour. Whatever later steps leave undrawn
    // keeps it, such as the caption's last row.
    Band(DC, R, GetSysColor(COLOR_BTNFACE));
    // BF_ADJUST shrinks R by the raised edge. The loop then adds one-pixel rings of the border
    // colour for i = 2 up to SM_CXFRAME - 1. Example: SM_CXFRAME = 4 gives two rings.
    if (Style & WS_THICKFRAME) {
        DrawEdge(DC, &R, EDGE_RAISED, BF_RECT | BF_ADJUST);
        const COLORREF Border = GetSysColor(Active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
        for (int i = 2; i < GetSystemMetrics(SM_CXFRAME); ++i) {
            HBRUSH B = CreateSolidBrush(Border);
            FrameRect(DC, &R, B);
            DeleteObject(B);
            InflateRect(&R, -1, -1);
        }
    } else if ((Style & WS_DLGFRAME) || (ExStyle & WS_EX_DLGMODALFRAME)) {
        DrawEdge(DC, &R, EDGE_RAISED, BF_RECT | BF_ADJUST);
        // A dialog frame has no coloured rings: R is only inset, so the gap stays in the face
        // colour.
        for (int i = 2; i < GetSystemMetrics(SM_CXDLGFRAME); ++i) InflateRect(&R, -1, -1);
    } else if (Style & WS_BORDER) {
        HBRUSH B = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
        FrameRect(DC, &R, B);
        DeleteObject(B);
        InflateRect(&R, -1, -1);
    }
    // WS_CAPTION combines two style bits, so both must be set.
    if ((Style & WS_CAPTION) == WS_CAPTION) {
        const bool Tool = ExStyle & WS_EX_TOOLWINDOW;
        const int Height = GetSystemMetrics(Tool ? SM_CYSMCAPTION : SM_CYCAPTION);
        // The caption's last row is a line of the face colour between caption and client.
        const RECT Bar{R.left, R.top, R.right, R.top + Height - 1};
        Gradient(DC, Bar, GetSysColor(Active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION),
                 GetSysColor(Active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION));
        // The buttons are placed first, because their left edge ends the title 2 pixels before
        // them.
        const int ButtonsLeft =
            CaptionButtons(DC, Bar, Style, ExStyle, IsZoomed(Window), IsIconic(Window));
        char Text[512];
        // A title longer than the buffer is truncated. N is the length actually copied.
        const int N = GetWindowText(Window, Text, sizeof Text);
        Title(DC, RECT{Bar.left + 3, Bar.top, ButtonsLeft - 2, Bar.bottom},
              String(Text, static_cast<size_t>(N)), Active, Tool);
    }
    // Scroll bars are placed from the client rectangle in window coordinates.
    PaintWindowScrollBars(Window, DC, Client);
    // The client edge goes around the scroll bars too.
    RECT Edge = Client;
    if (Style & WS_VSCROLL) Edge.right += GetSystemMetrics(SM_CXVSCROLL);
    if (Style & WS_HSCROLL) Edge.bottom += GetSystemMetrics(SM_CYHSCROLL);
    if (ExStyle & WS_EX_CLIENTEDGE) {
        // The edge is pushed outward by the edge metrics, so it lies just outside the client and
        // scroll bars, where the clip still allows drawing.
        InflateRect(&Edge, GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE));
        DrawEdge(DC, &Edge, EDGE_SUNKEN, BF_RECT);
    } else if (ExStyle & WS_EX_STATICEDGE) {
        InflateRect(&Edge, 1, 1);
        DrawEdge(DC, &Edge, BDR_SUNKENOUTER, BF_RECT);
    }
    // The menu bar is drawn last on the same DC, over the face fill, before the DC is released.
    PaintMenuBarOn(Window, DC);
    ReleaseDC(Window, DC);
}

}  // namespace UserDetail
