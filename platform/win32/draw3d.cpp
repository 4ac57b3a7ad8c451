// 3-D edges and frame controls in the classic look: DrawEdge, DrawFrameControl (push buttons,
// check boxes, radio buttons, caption and scroll buttons), drawn from the system colours.
#include <algorithm>

#include "platform/win32/gdi_internal.h"

using namespace GdiDetail;

namespace {

// Coordinates are logical; an empty or inverted rectangle draws nothing.
void Fill(TDC& DC, int l, int t, int r, int b, COLORREF C) {
    if (r <= l || b <= t) return;
    FillLogical(DC, RECT{l, t, r, b}, *SolidBrush(C));
}

// One ring of an edge: top and left in TopLeft, bottom and right in BottomRight.
void Ring(TDC& DC, RECT& R, UINT Flags, COLORREF TopLeft, COLORREF BottomRight) {
    // Each chosen side is a one-pixel line, then R shrinks by one on that side so the next ring
    // lies inside it. Bottom and right are drawn last, so the top-right and bottom-left corner
    // pixels take BottomRight. Example: R {0, 0, 10, 10} with all four sides leaves {1, 1, 9, 9}.
    if (Flags & BF_TOP) Fill(DC, R.left, R.top, R.right, R.top + 1, TopLeft);
    if (Flags & BF_LEFT) Fill(DC, R.left, R.top, R.left + 1, R.bottom, TopLeft);
    if (Flags & BF_BOTTOM) Fill(DC, R.left, R.bottom - 1, R.right, R.bottom, BottomRight);
    if (Flags & BF_RIGHT) Fill(DC, R.right - 1, R.top, R.right, R.bottom, BottomRight);
    if (Flags & BF_LEFT) ++R.left;
    if (Flags & BF_TOP) ++R.top;
    if (Flags & BF_RIGHT) --R.right;
    if (Flags & BF_BOTTOM) --R.bottom;
}

void Line(TDC& DC, HDC H, int x0, int y0, int x1, int y1, COLORREF C) {
    // A pen is made and deleted per line. MoveToEx and LineTo move the position, so DC.S.Pos is
    // put back and a glyph leaves it as the caller had it.
    HPEN P = CreatePen(PS_SOLID, 1, C);
    HGDIOBJ Old = SelectObject(H, P);
    const POINT Pos = DC.S.Pos;
    MoveToEx(H, x0, y0, nullptr);
    LineTo(H, x1, y1);
    DC.S.Pos = Pos;
    SelectObject(H, Old);
    DeleteObject(P);
}

// The glyph of a caption button, drawn in C inside R.
void CaptionGlyph(TDC& DC, HDC H, const RECT& R, UINT Kind, COLORREF C) {
    const int W = R.right - R.left, Ht = R.bottom - R.top;
    // The glyph is the smaller side less 3, at least 3, centred in R: a 16 × 14 rectangle gives S
    // 11 at offsets 2 across and 1 down.
    const int S = std::max(3, std::min(W, Ht) - 3);  // glyph size
    const int x = R.left + (W - S) / 2, y = R.top + (Ht - S) / 2;
    switch (Kind) {
        case DFCS_CAPTIONCLOSE:
            // Two diagonals, each two pixels thick through the k offset; LineTo leaves out its end
            // point, which is why both lines end one pixel past the glyph's corners.
            for (int k = 0; k < 2; ++k) {
                Line(DC, H, x + k, y, x + S + k, y + S, C);
                Line(DC, H, x + k, y + S - 1, x + S + k, y - 1, C);
            }
            break;
        case DFCS_CAPTIONMIN:
            Fill(DC, x, y + S - 2, x + S - 1, y + S, C);
            break;
        case DFCS_CAPTIONMAX:
            Fill(DC, x, y, x + S, y + 2, C);
            Fill(DC, x, y, x + 1, y + S, C);
            Fill(DC, x + S - 1, y, x + S, y + S, C);
            Fill(DC, x, y + S - 1, x + S, y + S, C);
            break;
        case DFCS_CAPTIONRESTORE: {
            // Two overlapping frames of side s (S 11 gives 8). The back one goes top-right, then a
            // face-coloured fill clears the area the front one will cover, then the front one goes
            // bottom-left.
            const int s = S * 2 / 3 + 1;
            auto Box = [&](int bx, int by) {
                Fill(DC, bx, by, bx + s, by + 2, C);
                Fill(DC, bx, by, bx + 1, by + s, C);
                Fill(DC, bx + s - 1, by, bx + s, by + s, C);
                Fill(DC, bx, by + s - 1, bx + s, by + s, C);
            };
            Box(x + S - s, y);
            Fill(DC, x, y + S - s, x + s, y + S, GetSysColor(COLOR_BTNFACE));
            Box(x, y + S - s);
            break;
        }
        case DFCS_CAPTIONHELP: {
            // The "?" is centred in C; background mode and text colour are restored afterwards.
            const int Old = SetBkMode(H, TRANSPARENT);
            const COLORREF OldC = SetTextColor(H, C);
            RECT T = R;
            DrawText(H, "?", 1, &T, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            SetTextColor(H, OldC);
            SetBkMode(H, Old);
            break;
        }
    }
}

// A check mark in C, 7 × 7, with its top-left corner at (x, y).
void CheckMark(TDC& DC, int x, int y, COLORREF C) {
    static const int Drop[7] = {2, 3, 4, 3, 2, 1, 0};  // top of the 3-pixel column
    // Column i is three pixels tall starting Drop[i] rows down: the runs sink to column 2, then
    // rise to the top at column 6, forming the tick.
    for (int i = 0; i < 7; ++i) Fill(DC, x + i, y + Drop[i], x + i + 1, y + Drop[i] + 3, C);
}

void ArrowGlyph(TDC& DC, const RECT& R, UINT Kind, COLORREF C) {
    const int W = R.right - R.left, H = R.bottom - R.top;
    // Row i is 2i + 1 pixels wide, row 0 being the tip. For a 16 × 16 rectangle at the origin, N
    // is 4 and an up arrow fills rows 6 to 9 with widths 1, 3, 5 and 7, centred on column 8.
    const int N = std::max(2, std::min(W, H) / 4);  // rows of the triangle
    const int cx = R.left + W / 2, cy = R.top + H / 2;
    for (int i = 0; i < N; ++i) {
        switch (Kind) {
            case DFCS_SCROLLUP:
                Fill(DC, cx - i, cy - N / 2 + i, cx + i + 1, cy - N / 2 + i + 1, C);
                break;
            case DFCS_SCROLLDOWN:
                Fill(DC, cx - i, cy + N / 2 - i, cx + i + 1, cy + N / 2 - i + 1, C);
                break;
            case DFCS_SCROLLLEFT:
                Fill(DC, cx - N / 2 + i, cy - i, cx - N / 2 + i + 1, cy + i + 1, C);
                break;
            case DFCS_SCROLLRIGHT:
                Fill(DC, cx + N / 2 - i, cy - i, cx + N / 2 - i + 1, cy + i + 1, C);
                break;
        }
    }
}

}  // namespace

BOOL DrawEdge(HDC hdc, RECT* qrc, UINT edge, UINT grfFlags) {
    auto DC = FindDC(hdc);
    if (!DC || !qrc) return FALSE;
    // All drawing works on a copy; the caller's rectangle shrinks by the rings drawn only when
    // BF_ADJUST asks for it.
    RECT R = *qrc;
    const COLORREF Light = GetSysColor(COLOR_3DLIGHT), Hi = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF Shadow = GetSysColor(COLOR_BTNSHADOW), Dark = GetSysColor(COLOR_3DDKSHADOW);
    const COLORREF Face = GetSysColor(COLOR_BTNFACE);
    // BF_MONO wins over BF_FLAT; both draw the outer ring and then the inner one, each ring in one
    // colour.
    if (grfFlags & BF_MONO) {
        if (edge & BDR_OUTER) Ring(*DC, R, grfFlags, Dark, Dark);
        if (edge & BDR_INNER)
            Ring(*DC, R, grfFlags, GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOW));
    } else if (grfFlags & BF_FLAT) {
        if (edge & BDR_OUTER) Ring(*DC, R, grfFlags, Shadow, Shadow);
        if (edge & BDR_INNER) Ring(*DC, R, grfFlags, Face, Face);
    } else {
        const bool Soft = grfFlags & BF_SOFT;
        // The raised bit wins when raised and sunken are both set for a ring. BF_SOFT swaps which
        // of light and highlight, or of shadow and dark, takes the top and left.
        if (edge & BDR_RAISEDOUTER)
            Ring(*DC, R, grfFlags, Soft ? Hi : Light, Dark);
        else if (edge & BDR_SUNKENOUTER)
            Ring(*DC, R, grfFlags, Soft ? Dark : Shadow, Hi);
        if (edge & BDR_RAISEDINNER)
            Ring(*DC, R, grfFlags, Soft ? Light : Hi, Shadow);
        else if (edge & BDR_SUNKENINNER)
            Ring(*DC, R, grfFlags, Soft ? Shadow : Dark, Light);
    }
    // The middle is filled after the rings, so it covers only what they left inside.
    if (grfFlags & BF_MIDDLE)
        Fill(*DC, R.left, R.top, R.right, R.bottom,
             (grfFlags & BF_MONO) ? GetSysColor(COLOR_WINDOW) : Face);
    if (grfFlags & BF_ADJUST) *qrc = R;
    return TRUE;
}

BOOL DrawFrameControl(HDC hdc, RECT* lprc, UINT uType, UINT uState) {
    auto DC = FindDC(hdc);
    if (!DC || !lprc) return FALSE;
    RECT R = *lprc;
    // The low byte picks the style within uType and is tested bit by bit.
    const UINT Kind = uState & 0xFF;
    const bool Pushed = uState & DFCS_PUSHED, Checked = uState & DFCS_CHECKED;
    const bool Inactive = uState & DFCS_INACTIVE;
    // DFCS_FLAT wins over DFCS_MONO; the resulting flag is passed on to DrawEdge.
    const UINT Flat = (uState & DFCS_FLAT) ? BF_FLAT : (uState & DFCS_MONO) ? BF_MONO : 0;
    switch (uType) {
        case DFC_BUTTON: {
            if (Kind & DFCS_BUTTONPUSH) {
                if (Pushed || Checked) {
                    // Pushed: a dark frame around a shadow line, the face shifted.
                    Ring(*DC, R, BF_RECT, GetSysColor(COLOR_3DDKSHADOW),
                         GetSysColor(COLOR_3DDKSHADOW));
                    Ring(*DC, R, BF_RECT, GetSysColor(COLOR_BTNSHADOW),
                         GetSysColor(COLOR_BTNSHADOW));
                    Fill(*DC, R.left, R.top, R.right, R.bottom, GetSysColor(COLOR_BTNFACE));
                } else {
                    DrawEdge(hdc, &R, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST | Flat);
                }
                // Only push buttons write the rectangle back with DFCS_ADJUSTRECT; the other kinds
                // return with it unchanged.
                if (uState & DFCS_ADJUSTRECT) *lprc = R;
                return TRUE;
            }
            // Check boxes and radio buttons: a 13 × 13 box centred on the left of the rectangle.
            const int S = std::min<int>({13, R.right - R.left, R.bottom - R.top});
            // The box sits at the left edge, centred vertically: a 20-pixel-tall rectangle puts a
            // 13-pixel box 3 pixels down.
            RECT B{R.left, R.top + (R.bottom - R.top - S) / 2, R.left + S, 0};
            B.bottom = B.top + S;
            // Pushed or disabled boxes take the face colour as ground; a disabled mark is drawn in
            // the shadow colour.
            const COLORREF Ground =
                (Pushed || Inactive) ? GetSysColor(COLOR_BTNFACE) : GetSysColor(COLOR_WINDOW);
            const COLORREF Mark =
                Inactive ? GetSysColor(COLOR_BTNSHADOW) : GetSysColor(COLOR_WINDOWTEXT);
            // Radio styles draw a circle outlined in the shadow colour; each created object is
            // selected out before it is deleted.
            if (Kind & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK)) {
                HPEN P1 = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
                HBRUSH B1 = CreateSolidBrush(Ground);
                HGDIOBJ OP = SelectObject(hdc, P1), OB = SelectObject(hdc, B1);
                Ellipse(hdc, B.left, B.top, B.right, B.bottom);
                SelectObject(hdc, OP);
                SelectObject(hdc, OB);
                DeleteObject(P1);
                DeleteObject(B1);
                if (Checked) {
                    HBRUSH B2 = CreateSolidBrush(Mark);
                    HGDIOBJ NP = SelectObject(hdc, GetStockObject(NULL_PEN));
                    HGDIOBJ OB2 = SelectObject(hdc, B2);
                    // The dot is 4 × 4 around the box's centre, with no outline because of the
                    // null pen.
                    Ellipse(hdc, B.left + S / 2 - 2, B.top + S / 2 - 2, B.left + S / 2 + 2,
                            B.top + S / 2 + 2);
                    SelectObject(hdc, NP);
                    SelectObject(hdc, OB2);
                    DeleteObject(B2);
                }
                return TRUE;
            }
            // The sunken edge shrinks B by its two rings, so the ground fills only the inside: a
            // 13-pixel box leaves 9, and the 7-pixel mark sits one pixel in.
            DrawEdge(hdc, &B, EDGE_SUNKEN, BF_RECT | BF_ADJUST | Flat);
            Fill(*DC, B.left, B.top, B.right, B.bottom, Ground);
            if (Checked) {
                // The three-state style draws its mark in the shadow colour.
                const COLORREF C = (Kind & DFCS_BUTTON3STATE) ? GetSysColor(COLOR_BTNSHADOW) : Mark;
                CheckMark(*DC, B.left + (B.right - B.left - 7) / 2,
                          B.top + (B.bottom - B.top - 7) / 2, C);
            }
            return TRUE;
        }
        case DFC_CAPTION:
        case DFC_SCROLL: {
            // The edge shrinks R, so the glyph is laid out inside it; a pushed glyph then moves
            // one pixel down and right.
            if (Pushed)
                DrawEdge(hdc, &R, EDGE_SUNKEN, BF_RECT | BF_MIDDLE | BF_ADJUST | Flat);
            else
                DrawEdge(hdc, &R, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST | Flat);
            if (Pushed) OffsetRect(&R, 1, 1);
            const COLORREF Ink = GetSysColor(COLOR_BTNTEXT);
            if (Inactive) {
                // Embossed: a highlight copy one pixel down-right under a shadow copy.
                RECT Shade = R;
                OffsetRect(&Shade, 1, 1);
                if (uType == DFC_CAPTION) {
                    CaptionGlyph(*DC, hdc, Shade, Kind, GetSysColor(COLOR_BTNHIGHLIGHT));
                    CaptionGlyph(*DC, hdc, R, Kind, GetSysColor(COLOR_BTNSHADOW));
                } else {
                    ArrowGlyph(*DC, Shade, Kind, GetSysColor(COLOR_BTNHIGHLIGHT));
                    ArrowGlyph(*DC, R, Kind, GetSysColor(COLOR_BTNSHADOW));
                }
            } else if (uType == DFC_CAPTION) {
                CaptionGlyph(*DC, hdc, R, Kind, Ink);
            } else {
                ArrowGlyph(*DC, R, Kind, Ink);
            }
            return TRUE;
        }
        case DFC_MENU: {
            // Menu glyphs are drawn black on white, as the platform does for masks.
            Fill(*DC, R.left, R.top, R.right, R.bottom, 0xFFFFFF);
            // The check mark is drawn whatever Kind asks for.
            CheckMark(*DC, R.left + (R.right - R.left - 7) / 2, R.top + (R.bottom - R.top - 7) / 2,
                      0);
            return TRUE;
        }
    }
    // Any other uType draws nothing.
    return FALSE;
}
