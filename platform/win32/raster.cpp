// The software raster: binary and ternary raster operations, brushes, lines, shapes, pixels and
// block transfers. Every primitive works on surface coordinates clipped by the DC's rectangles,
// with integer arithmetic only, so the same calls always give the same pixels.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/win32/gdi_internal.h"
#include "platform/win32/screen.h"

using namespace GdiDetail;

namespace {

// The truth table of a binary operation indexed by (pen << 1) | dest, as a ternary operation's
// byte (indexed by (pattern << 2) | (source << 1) | dest), so both kinds share one evaluator.
uint8_t Rop3OfRop2(int Rop2) {
    // Binary operations are numbered 1 to 16, so T is a 4-bit truth table indexed by (pen << 1) |
    // dest. Each ternary index copies the bit for its pattern and dest bits and ignores the source
    // bit. R2_COPYPEN (13) gives T = 0b1100, set wherever P = 1, so Code = 0xF0. R2_NOT (6) gives
    // T = 0b0101, set where D = 0, so Code = 0x55.
    const int T = Rop2 - 1;
    uint8_t Code = 0;
    for (int i = 0; i < 8; ++i) {
        const int P = (i >> 2) & 1, D = i & 1;
        if ((T >> ((P << 1) | D)) & 1) Code |= static_cast<uint8_t>(1 << i);
    }
    return Code;
}

// Common codes take a shortcut. Any other code is evaluated as a sum of its minterms, bitwise on
// all 24 bits at once. For 0xC0, only bits 6 and 7 are set: P&S&~D | P&S&D = P&S. The mask removes
// the high bits set by ~.
uint32_t Rop3(uint8_t Code, uint32_t P, uint32_t S, uint32_t D) {
    switch (Code) {
        case 0x00:
            return 0;
        case 0xFF:
            return 0xFFFFFF;
        case 0xCC:
            return S;
        case 0xF0:
            return P;
        case 0xAA:
            return D;
        case 0x88:
            return S & D;
        case 0xEE:
            return S | D;
        case 0x66:
            return S ^ D;
        case 0x55:
            return ~D & 0xFFFFFF;
        case 0x5A:
            return P ^ D;
        case 0x33:
            return ~S & 0xFFFFFF;
        default:
            break;
    }
    uint32_t R = 0;
    for (int i = 0; i < 8; ++i) {
        if (!((Code >> i) & 1)) continue;
        R |= ((i & 4) ? P : ~P) & ((i & 2) ? S : ~S) & ((i & 1) ? D : ~D);
    }
    return R & 0xFFFFFF;
}

// Shifting the code by 2 pairs each truth-table index with the one whose source bit differs. If
// the paired bits are equal, the result does not depend on S. For 0xF0, both sides give 0x30, so
// no source is used; for 0xCC, they give 0x33 and 0x00, so the source is used.
bool UsesSource(uint8_t Code) {
    return ((Code >> 2) & 0x33) != (Code & 0x33);
}
// The same test on the pattern bit, which sits 4 places apart: 0xF0 gives 0x0F and 0x00, so the
// pattern is used; 0xAA gives 0x0A on both sides, so it is not.
bool UsesPattern(uint8_t Code) {
    return ((Code >> 4) & 0x0F) != (Code & 0x0F);
}

// Coordinates wrap to an 8x8 cell; an unknown hatch style sets no pixel.
bool HatchBit(int Hatch, int x, int y) {
    x &= 7;
    y &= 7;
    switch (Hatch) {
        case HS_HORIZONTAL:
            return y == 7;
        case HS_VERTICAL:
            return x == 7;
        case HS_FDIAGONAL:
            return x == y;
        case HS_BDIAGONAL:
            return x + y == 7;
        case HS_CROSS:
            return x == 7 || y == 7;
        case HS_DIAGCROSS:
            return x == y || x + y == 7;
    }
    return false;
}

// The brush's colour at a surface pixel; false where the brush leaves the pixel alone (the
// gaps of a hatch in transparent mode).
bool BrushPixel(const TDC& DC, const TBrush& B, int x, int y, uint32_t& Out) {
    // Patterns are aligned to the DC's own origin, so a window's pattern does not shift when
    // the window moves on the screen.
    const int bx = x - DC.Origin.x - DC.S.BrushOrg.x;
    // Out is a plain colour; callers pass it through ForSurface for mono surfaces.
    const int by = y - DC.Origin.y - DC.S.BrushOrg.y;
    switch (B.Style) {
        case BS_SOLID:
            Out = ToPixel(B.Color);
            return true;
        case BS_HATCHED:
            if (HatchBit(B.Hatch, bx, by)) {
                Out = ToPixel(B.Color);
                return true;
            }
            if (DC.S.BkMode == TRANSPARENT) return false;
            Out = ToPixel(DC.S.BkColor);
            return true;
        case BS_PATTERN: {
            const TSurface& P = *B.Pattern;
            // The double modulo wraps negative offsets into the tile: bx = -3 with width 8 gives
            // ((-3 % 8) + 8) % 8 = 5.
            const int px = ((bx % P.Width) + P.Width) % P.Width;
            const int py = ((by % P.Height) + P.Height) % P.Height;
            const uint32_t V = P.Row(py)[px];
            // In a mono pattern, a set pixel takes the background colour and a clear one the text
            // colour.
            Out = P.Mono ? ToPixel(V ? DC.S.BkColor : DC.S.TextColor) : V;
            return true;
        }
    }
    // A null brush, or any style not handled above, leaves the pixel alone.
    return false;
}

// A DC with no pen selected counts as having a null pen; NullBrush treats a missing brush the same
// way.
bool NullPen(const TDC& DC) {
    return !DC.S.Pen || DC.S.Pen->Style == PS_NULL;
}
bool NullBrush(const TDC& DC) {
    return !DC.S.Brush || DC.S.Brush->Style == BS_NULL;
}

// Plots one surface pixel through the clipping with the pen and the binary operation.
void PlotPen(TDC& DC, const std::vector<RECT>& Clips, int x, int y, uint32_t Pen) {
    // Only the first clip rectangle that holds the pixel is used, so overlapping rectangles never
    // apply a non-copy operation twice.
    for (const RECT& C : Clips)
        if (x >= C.left && x < C.right && y >= C.top && y < C.bottom) {
            Rop2Span(*DC.Surface, y, x, x + 1, Pen, DC.S.Rop2);
            return;
        }
}

// One pen point: a square of the pen's width centred on the point.
void PenPoint(TDC& DC, const std::vector<RECT>& Clips, int x, int y, uint32_t Pen) {
    const int W = DC.S.Pen->Width;
    if (W <= 1) {
        PlotPen(DC, Clips, x, y, Pen);
        return;
    }
    // For even widths, the square leans up and left: W = 4 at x = 10 covers x from 8 to 11.
    const int x0 = x - W / 2, y0 = y - W / 2;
    for (int yy = y0; yy < y0 + W; ++yy)
        for (const RECT& C : Clips) {
            if (yy < C.top || yy >= C.bottom) continue;
            const int a = std::max<int>(x0, C.left), b = std::min<int>(x0 + W, C.right);
            if (a < b) Rop2Span(*DC.Surface, yy, a, b, Pen, DC.S.Rop2);
        }
}

// The dash pattern of a styled pen: whether the n-th pixel of a line is drawn.
bool StyleOn(int Style, int n) {
    // Periods in pixels: a dash is 18 on and 6 off; a dot is 3 on and 3 off; dash-dot adds 3 on
    // and 3 off after the dash; dash-dot-dot adds two such dots. Every other style is always on.
    switch (Style) {
        case PS_DASH:
            return n % 24 < 18;
        case PS_DOT:
            return n % 6 < 3;
        case PS_DASHDOT: {
            const int m = n % 30;
            return m < 18 || (m >= 24 && m < 27);
        }
        case PS_DASHDOTDOT: {
            const int m = n % 36;
            return m < 18 || (m >= 24 && m < 27) || (m >= 30 && m < 33);
        }
    }
    return true;
}

// A Bresenham line in surface coordinates, without its last point.
void SurfaceLine(TDC& DC, const std::vector<RECT>& Clips, int x0, int y0, int x1, int y1) {
    if (NullPen(DC)) return;
    const uint32_t Pen = ForSurface(*DC.Surface, ToPixel(DC.S.Pen->Color));
    const uint32_t Gap = ForSurface(*DC.Surface, ToPixel(DC.S.BkColor));
    const int Style = DC.S.Pen->Style;
    // n counts every point of this segment, so the dash pattern restarts with each segment.
    int n = 0;
    ForEachLinePoint(x0, y0, x1, y1, [&](int x, int y) {
        // Off pixels of a styled pen are drawn in the background colour only in opaque mode.
        if (StyleOn(Style, n))
            PenPoint(DC, Clips, x, y, Pen);
        else if (DC.S.BkMode == OPAQUE)
            PenPoint(DC, Clips, x, y, Gap);
        ++n;
    });
}

// A filled shape given as one span per row (surface coordinates, x1 exclusive; empty rows have
// x0 >= x1). Pixels of the span with a 4-neighbour outside the shape form the outline, drawn
// with the pen; the rest is filled with the brush. Both use the DC's binary operation.
void DrawSpans(TDC& DC, int Top, const std::vector<std::pair<int, int>>& Spans) {
    const auto Clips = ClipRects(DC);
    const bool Pen = !NullPen(DC), Brush = !NullBrush(DC);
    const uint32_t PenPixel = Pen ? ForSurface(*DC.Surface, ToPixel(DC.S.Pen->Color)) : 0;
    // The binary operation as a ternary code, with the brush colour as the pattern.
    const uint8_t Code = Rop3OfRop2(DC.S.Rop2);
    const int N = static_cast<int>(Spans.size());
    // The common case, a solid brush copied, fills whole runs.
    const bool SolidCopy = Brush && DC.S.Brush->Style == BS_SOLID && DC.S.Rop2 == R2_COPYPEN;
    const uint32_t SolidPixel = SolidCopy ? ForSurface(*DC.Surface, ToPixel(DC.S.Brush->Color)) : 0;
    auto Fill = [&](int y, int a, int b) {
        if (a >= b || !Brush) return;
        for (const RECT& C : Clips) {
            if (y < C.top || y >= C.bottom) continue;
            const int l = std::max<int>(a, C.left), r = std::min<int>(b, C.right);
            if (l < r && SolidCopy) {
                std::fill(DC.Surface->Row(y) + l, DC.Surface->Row(y) + r, SolidPixel);
                continue;
            }
            for (int x = l; x < r; ++x) {
                uint32_t P;
                if (!BrushPixel(DC, *DC.S.Brush, x, y, P)) continue;
                uint32_t& D = DC.Surface->Row(y)[x];
                D = Rop3(Code, ForSurface(*DC.Surface, P), 0, D);
            }
        }
    };
    auto Outline = [&](int y, int a, int b) {
        if (a >= b) return;
        // Without a pen, the outline pixels take the brush, so the shape keeps its full size.
        if (!Pen) {
            Fill(y, a, b);
            return;
        }
        for (const RECT& C : Clips) {
            if (y < C.top || y >= C.bottom) continue;
            const int l = std::max<int>(a, C.left), r = std::min<int>(b, C.right);
            if (l < r) Rop2Span(*DC.Surface, y, l, r, PenPixel, DC.S.Rop2);
        }
    };
    for (int i = 0; i < N; ++i) {
        const auto [x0, x1] = Spans[static_cast<size_t>(i)];
        if (x0 >= x1) continue;
        const int y = Top + i;
        // The first and last rows have no row beyond them, so every pixel of them is outline.
        if (i == 0 || i == N - 1) {
            Outline(y, x0, x1);
            continue;
        }
        const auto Up = Spans[static_cast<size_t>(i - 1)], Down = Spans[static_cast<size_t>(i + 1)];
        // The interior of a row is what the rows above and below both cover, inset one pixel at
        // each end. With this row [2,10), the row above [3,9) and the row below [2,10): In0 =
        // max(3,3,2) = 3 and In1 = min(9,9,10) = 9. That gives outline [2,3), fill [3,9) and
        // outline [9,10).
        const int In0 = std::max({x0 + 1, Up.first, Down.first});
        const int In1 = std::min({x1 - 1, Up.second, Down.second});
        if (In0 >= In1) {
            Outline(y, x0, x1);
            continue;
        }
        Outline(y, x0, In0);
        Fill(y, In0, In1);
        Outline(y, In1, x1);
    }
}

// Logical to surface coordinates of a rectangle's corners, normalised.
RECT Normal(const TDC& DC, int l, int t, int r, int b) {
    // The corners are ordered before the DC offset is added, so a rectangle given right-to-left or
    // bottom-to-top covers the same pixels.
    return RECT{std::min(l, r) + DC.DX(), std::min(t, b) + DC.DY(), std::max(l, r) + DC.DX(),
                std::max(t, b) + DC.DY()};
}

std::shared_ptr<TBrush> BrushOfHandle(HBRUSH hbr) {
    // Handles 1 to 31 are the system colours plus one, as window classes use them.
    const uintptr_t V = reinterpret_cast<uintptr_t>(hbr);
    // Handle 6, for example, gives a solid brush of system colour 5. Any other value is looked up
    // as a brush object.
    if (V >= 1 && V <= static_cast<uintptr_t>(COLOR_ENDCOLORS) + 1)
        return SolidBrush(GetSysColor(static_cast<int>(V) - 1));
    return Find<TBrush>(hbr, OBJ_BRUSH);
}

// The pixel mapping of a block transfer along one axis: destination offset i of a span of
// |DstLen| reads source offset Map(i) of |SrcLen|; opposite signs mirror.
int MapAxis(int i, int DstLen, int SrcLen) {
    // Each destination pixel samples the source at its centre: j = floor((2i + 1) * S / (2D)), in
    // 64 bits so the product cannot overflow. With D = 4 and S = 2, i = 0..3 gives j = 0, 0, 1, 1.
    // When mirrored, j becomes S - 1 - j.
    const int64_t D = std::abs(DstLen), S = std::abs(SrcLen);
    int j = static_cast<int>((2 * int64_t{i} + 1) * S / (2 * D));
    if ((DstLen < 0) != (SrcLen < 0)) j = static_cast<int>(S) - 1 - j;
    return j;
}

}  // namespace

namespace GdiDetail {

namespace {

uint32_t Luma(uint32_t Pixel) {
    const uint32_t R = (Pixel >> 16) & 0xFF, G = (Pixel >> 8) & 0xFF, B = Pixel & 0xFF;
    // Weights in thousandths; the result lies between 0 and 255.
    return (R * 299 + G * 587 + B * 114) / 1000;
}

}  // namespace

uint32_t ForSurface(const TSurface& S, uint32_t Pixel) {
    // On a mono surface every colour becomes white or black by its luma: 0x808080 has luma 128 and
    // becomes white.
    return S.Mono ? (Luma(Pixel) >= 128 ? 0xFFFFFF : 0) : Pixel;
}

std::vector<std::pair<int, int>> EllipseSpans(int l, int t, int r, int b) {
    std::vector<std::pair<int, int>> Spans;
    const TEllipseRowsExact Rows(l, t, r, b);
    // One span per row from t to b - 1, so element 0 belongs to row t.
    for (int y = t; y < b; ++y) Spans.push_back(Rows.Span(y));
    return Spans;
}

void Rop2Span(TSurface& S, int y, int x0, int x1, uint32_t Pen, int Rop2) {
    uint32_t* Row = S.Row(y);
    // Copying needs no read of the destination; every other operation goes through Rop3 with
    // source 0, which a code from Rop3OfRop2 ignores.
    if (Rop2 == R2_COPYPEN) {
        std::fill(Row + x0, Row + x1, Pen);
        return;
    }
    const uint8_t Code = Rop3OfRop2(Rop2);
    for (int x = x0; x < x1; ++x) Row[x] = Rop3(Code, Pen, 0, Row[x]);
}

void BrushRect(TDC& DC, const TBrush& Brush, RECT R, DWORD Rop) {
    // The ternary code is in bits 16 to 23 of the operation. With a null brush, an operation that
    // reads the pattern draws nothing; one that does not (DSTINVERT, say) runs with pattern 0.
    if (Brush.Style == BS_NULL && UsesPattern(static_cast<uint8_t>(Rop >> 16))) return;
    const uint8_t Code = static_cast<uint8_t>(Rop >> 16);
    TSurface& S = *DC.Surface;
    for (const RECT& C : ClipRects(DC)) {
        const RECT I = Intersection(R, C);
        if (Empty(I)) continue;
        // A solid brush with a pattern copy, black or white fills whole rows; other cases go pixel
        // by pixel.
        if (Brush.Style == BS_SOLID && (Code == 0xF0 || Code == 0x00 || Code == 0xFF)) {
            const uint32_t P = Code == 0xF0   ? ForSurface(S, ToPixel(Brush.Color))
                               : Code == 0xFF ? 0xFFFFFF
                                              : 0;
            for (int y = I.top; y < I.bottom; ++y)
                std::fill(S.Row(y) + I.left, S.Row(y) + I.right, P);
            continue;
        }
        for (int y = I.top; y < I.bottom; ++y) {
            uint32_t* Row = S.Row(y);
            for (int x = I.left; x < I.right; ++x) {
                uint32_t P = 0;
                // Gaps of a transparent hatch are skipped, and the destination keeps its pixel.
                if (Brush.Style != BS_NULL && !BrushPixel(DC, Brush, x, y, P)) continue;
                Row[x] = Rop3(Code, ForSurface(S, P), 0, Row[x]);
            }
        }
    }
}

void FillLogical(TDC& DC, const RECT& Rect, const TBrush& Brush) {
    // The logical rectangle is mapped and normalised, then painted with the brush as a pattern
    // copy.
    BrushRect(DC, Brush, Normal(DC, Rect.left, Rect.top, Rect.right, Rect.bottom), PATCOPY);
}

}  // namespace GdiDetail

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
    auto DC = FindDC(hdc);
    if (!DC || !DC->Surface) return FALSE;
    // A negative width or height is normalised, so the rectangle extends the other way from x, y.
    const RECT R = Normal(*DC, x, y, x + w, y + h);
    static const TBrush None = [] {
        TBrush B;
        B.Style = BS_NULL;
        return B;
    }();
    // With no brush selected, a null brush stands in, so operations that need no pattern still
    // apply.
    BrushRect(*DC, DC->S.Brush ? *DC->S.Brush : None, R, rop);
    return TRUE;
}

int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
    auto DC = FindDC(hDC);
    auto B = BrushOfHandle(hbr);
    // A missing DC, rectangle or brush returns 0; drawing otherwise returns 1.
    if (!DC || !lprc || !B) return 0;
    // FillRect leaves a rectangle with right <= left (or bottom <= top) alone.
    if (lprc->right <= lprc->left || lprc->bottom <= lprc->top) return 1;
    FillLogical(*DC, *lprc, *B);
    return 1;
}

int FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
    auto DC = FindDC(hDC);
    auto B = BrushOfHandle(hbr);
    if (!DC || !lprc || !B) return 0;
    const RECT& R = *lprc;
    if (R.right <= R.left || R.bottom <= R.top) return 1;
    // Top, bottom, left and right bands, each one pixel thick. The corners are painted twice,
    // which a pattern copy leaves unchanged.
    FillLogical(*DC, RECT{R.left, R.top, R.right, R.top + 1}, *B);
    FillLogical(*DC, RECT{R.left, R.bottom - 1, R.right, R.bottom}, *B);
    FillLogical(*DC, RECT{R.left, R.top, R.left + 1, R.bottom}, *B);
    FillLogical(*DC, RECT{R.right - 1, R.top, R.right, R.bottom}, *B);
    return 1;
}

BOOL InvertRect(HDC hDC, const RECT* lprc) {
    if (!lprc) return FALSE;
    // DSTINVERT reads neither pattern nor source, so the selected brush does not matter.
    return PatBlt(hDC, lprc->left, lprc->top, lprc->right - lprc->left, lprc->bottom - lprc->top,
                  DSTINVERT);
}

namespace {

// Records, while On, the surface rectangles of focus rectangles drawn on DCs that are neither
// memory nor window DCs. Lock guards both fields, and turning tracing on clears earlier records.
struct TFocusTrace {
    std::mutex Lock;
    bool On = false;
    std::vector<RECT> Rects;
};

TFocusTrace& FocusTrace() {
    static TFocusTrace Trace;
    return Trace;
}

}  // namespace

void ZynTraceScreenFocusRects(bool On) {
    std::lock_guard<std::mutex> G(FocusTrace().Lock);
    FocusTrace().On = On;
    if (On) FocusTrace().Rects.clear();
}

std::vector<RECT> ZynScreenFocusRects() {
    std::lock_guard<std::mutex> G(FocusTrace().Lock);
    return FocusTrace().Rects;
}

BOOL DrawFocusRect(HDC hDC, const RECT* lprc) {
    auto DC = FindDC(hDC);
    if (!DC || !lprc) return FALSE;
    const RECT R = Normal(*DC, lprc->left, lprc->top, lprc->right, lprc->bottom);
    // The rectangle is recorded before the emptiness check, so empty focus rectangles are traced
    // too.
    if (!DC->Memory && !DC->Window) {
        std::lock_guard<std::mutex> G(FocusTrace().Lock);
        if (FocusTrace().On) FocusTrace().Rects.push_back(R);
    }
    if (Empty(R)) return TRUE;
    const auto Clips = ClipRects(*DC);
    // Every other pixel of the frame, counted from the DC's origin, is inverted; each pixel is
    // visited once (corners included), so a second call restores the picture.
    auto Dot = [&](int x, int y) {
        // Pixels whose offsets from the DC origin add up to an even number are left alone: the
        // origin pixel is kept, and the one to its right is inverted.
        if (((x - DC->Origin.x) + (y - DC->Origin.y)) & 1) return;
        for (const RECT& C : Clips)
            if (x >= C.left && x < C.right && y >= C.top && y < C.bottom) {
                uint32_t& P = DC->Surface->Row(y)[x];
                P = ~P & 0xFFFFFF;
                return;
            }
    };
    // Top and bottom rows run the full width; a one-row rectangle is visited once.
    for (int x = R.left; x < R.right; ++x) {
        Dot(x, R.top);
        if (R.bottom - 1 > R.top) Dot(x, R.bottom - 1);
    }
    // The sides skip the corner rows, which the loop above already visited.
    for (int y = R.top + 1; y < R.bottom - 1; ++y) {
        Dot(R.left, y);
        if (R.right - 1 > R.left) Dot(R.right - 1, y);
    }
    return TRUE;
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* lppt) {
    auto DC = FindDC(hdc);
    if (!DC) return FALSE;
    // The old position is returned before the new one is stored. Both are logical coordinates.
    if (lppt) *lppt = DC->S.Pos;
    DC->S.Pos = POINT{x, y};
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, POINT* lppt) {
    auto DC = FindDC(hdc);
    if (!DC || !lppt) return FALSE;
    *lppt = DC->S.Pos;
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
    auto DC = FindDC(hdc);
    if (!DC || !DC->Surface) return FALSE;
    // The line starts at the current position, mapped to the surface.
    SurfaceLine(*DC, ClipRects(*DC), DC->S.Pos.x + DC->DX(), DC->S.Pos.y + DC->DY(), x + DC->DX(),
                y + DC->DY());
    // The position moves to the end point even when nothing was drawn.
    DC->S.Pos = POINT{x, y};
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* apt, int cpt) {
    auto DC = FindDC(hdc);
    // Fewer than two points fail. The current position is neither used nor changed.
    if (!DC || !apt || cpt < 2) return FALSE;
    const auto Clips = ClipRects(*DC);
    for (int i = 0; i + 1 < cpt; ++i)
        SurfaceLine(*DC, Clips, apt[i].x + DC->DX(), apt[i].y + DC->DY(), apt[i + 1].x + DC->DX(),
                    apt[i + 1].y + DC->DY());
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* apt, int cpt) {
    auto DC = FindDC(hdc);
    if (!DC || !apt || cpt < 2) return FALSE;
    const auto Clips = ClipRects(*DC);
    const int dx = DC->DX(), dy = DC->DY();
    // The fill is drawn first; the outline pen then goes over its edges.
    if (!NullBrush(*DC)) {
        // Even-odd scan conversion at pixel centres.
        int Top = INT_MAX, Bottom = INT_MIN;
        for (int i = 0; i < cpt; ++i) {
            Top = std::min<int>(Top, apt[i].y);
            Bottom = std::max<int>(Bottom, apt[i].y);
        }
        const uint8_t Code = Rop3OfRop2(DC->S.Rop2);
        // Rows from Top to Bottom - 1 are sampled at their centres, y + 0.5.
        for (int y = Top; y < Bottom; ++y) {
            const double cy = y + 0.5;
            std::vector<int> Xs;
            for (int i = 0; i < cpt; ++i) {
                const POINT A = apt[i], B = apt[(i + 1) % cpt];
                // An edge counts only when its ends lie on opposite sides of the centre line.
                // Horizontal edges never count, and a shared vertex is counted once.
                if ((A.y <= cy) == (B.y <= cy)) continue;
                const double x = A.x + (cy - A.y) * (B.x - A.x) / double(B.y - A.y);
                // Each crossing is rounded to the first pixel whose centre is at or right of it: x
                // = 3.5 gives 3, and x = 3.6 gives 4.
                Xs.push_back(static_cast<int>(std::ceil(x - 0.5)));
            }
            std::sort(Xs.begin(), Xs.end());
            // Crossings are paired in order, and each pair fills [Xs[k], Xs[k+1]); this gives the
            // even-odd rule.
            for (size_t k = 0; k + 1 < Xs.size(); k += 2)
                for (const RECT& C : Clips) {
                    const int sy = y + dy;
                    if (sy < C.top || sy >= C.bottom) continue;
                    const int l = std::max<int>(Xs[k] + dx, C.left);
                    const int r = std::min<int>(Xs[k + 1] + dx, C.right);
                    for (int x = l; x < r; ++x) {
                        uint32_t P;
                        if (!BrushPixel(*DC, *DC->S.Brush, x, sy, P)) continue;
                        uint32_t& D = DC->Surface->Row(sy)[x];
                        D = Rop3(Code, ForSurface(*DC->Surface, P), 0, D);
                    }
                }
        }
    }
    // The modulo adds the closing edge from the last point back to the first.
    for (int i = 0; i < cpt; ++i)
        SurfaceLine(*DC, Clips, apt[i].x + dx, apt[i].y + dy, apt[(i + 1) % cpt].x + dx,
                    apt[(i + 1) % cpt].y + dy);
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    auto DC = FindDC(hdc);
    if (!DC || !DC->Surface) return FALSE;
    const RECT R = Normal(*DC, left, top, right, bottom);
    if (Empty(R)) return TRUE;
    // The pen's width lies inside the rectangle; the interior takes the brush.
    const int W = NullPen(*DC) ? 0
                               : std::min<int>({DC->S.Pen->Width, (R.right - R.left + 1) / 2,
                                                (R.bottom - R.top + 1) / 2});
    std::vector<std::pair<int, int>> Spans;
    // For a thin or null pen, every row has the same span, and DrawSpans gives a one-pixel
    // outline.
    if (W <= 1) {
        Spans.assign(static_cast<size_t>(R.bottom - R.top), {R.left, R.right});
        DrawSpans(*DC, R.top, Spans);
        return TRUE;
    }
    const auto Clips = ClipRects(*DC);
    const uint32_t Pen = ForSurface(*DC->Surface, ToPixel(DC->S.Pen->Color));
    auto Band = [&](RECT B) {
        for (const RECT& C : Clips) {
            const RECT I = Intersection(B, C);
            for (int y = I.top; y < I.bottom; ++y)
                Rop2Span(*DC->Surface, y, I.left, I.right, Pen, DC->S.Rop2);
        }
    };
    // The top and bottom bands run the full width and the side bands fit between them, so the
    // binary operation touches each pixel once.
    Band(RECT{R.left, R.top, R.right, R.top + W});
    Band(RECT{R.left, R.bottom - W, R.right, R.bottom});
    Band(RECT{R.left, R.top + W, R.left + W, R.bottom - W});
    Band(RECT{R.right - W, R.top + W, R.right, R.bottom - W});
    if (!NullBrush(*DC))
        BrushRect(*DC, *DC->S.Brush, RECT{R.left + W, R.top + W, R.right - W, R.bottom - W},
                  static_cast<DWORD>(Rop3OfRop2(DC->S.Rop2)) << 16);
    return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    auto DC = FindDC(hdc);
    if (!DC || !DC->Surface) return FALSE;
    const RECT R = Normal(*DC, left, top, right, bottom);
    if (Empty(R)) return TRUE;
    DrawSpans(*DC, R.top, EllipseSpans(R.left, R.top, R.right, R.bottom));
    return TRUE;
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
    auto DC = FindDC(hdc);
    if (!DC || !DC->Surface) return FALSE;
    const RECT R = Normal(*DC, left, top, right, bottom);
    if (Empty(R)) return TRUE;
    // The corner ellipse is capped at the rectangle's size; below 2 pixels, a plain rectangle is
    // drawn from the same logical corners.
    const int EW = std::min<int>(std::abs(width), R.right - R.left);
    const int EH = std::min<int>(std::abs(height), R.bottom - R.top);
    if (EW < 2 || EH < 2) return Rectangle(hdc, left, top, right, bottom);
    // The corners are the quarters of an EW × EH ellipse.
    const auto Corner = EllipseSpans(0, 0, EW, EH);
    std::vector<std::pair<int, int>> Spans;
    const int H = R.bottom - R.top;
    for (int i = 0; i < H; ++i) {
        int Inset = 0;
        // The top EH/2 rows use the ellipse's upper rows and the bottom EH/2 rows use its lower
        // rows: with H = 20 and EH = 6, row 17 uses Corner[3] and row 19 uses Corner[5].
        if (i < EH / 2)
            Inset = Corner[static_cast<size_t>(i)].first;
        else if (i >= H - EH / 2)
            Inset = Corner[static_cast<size_t>(EH - (H - i))].first;
        Spans.emplace_back(R.left + Inset, R.right - Inset);
    }
    DrawSpans(*DC, R.top, Spans);
    return TRUE;
}

// The pixel is written directly, with no binary operation. The return value is the colour actually
// stored after mono conversion, or CLR_INVALID when the point is clipped out.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    auto DC = FindDC(hdc);
    if (!DC || !DC->Surface) return CLR_INVALID;
    const int sx = x + DC->DX(), sy = y + DC->DY();
    for (const RECT& C : ClipRects(*DC))
        if (sx >= C.left && sx < C.right && sy >= C.top && sy < C.bottom) {
            const uint32_t P = ForSurface(*DC->Surface, ToPixel(color));
            DC->Surface->Row(sy)[sx] = P;
            return ToColor(P);
        }
    return CLR_INVALID;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    auto DC = FindDC(hdc);
    if (!DC || !DC->Surface) return CLR_INVALID;
    const int sx = x + DC->DX(), sy = y + DC->DY();
    // A point outside every clip rectangle reads as CLR_INVALID.
    for (const RECT& C : ClipRects(*DC))
        if (sx >= C.left && sx < C.right && sy >= C.top && sy < C.bottom)
            return ToColor(DC->Surface->Row(sy)[sx]);
    return CLR_INVALID;
}

BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc,
                int ySrc, int wSrc, int hSrc, DWORD rop) {
    const uint8_t Code = static_cast<uint8_t>(rop >> 16);
    // An operation that does not read the source is a pattern fill of the destination rectangle.
    if (!UsesSource(Code)) return PatBlt(hdcDest, xDest, yDest, wDest, hDest, rop);
    auto D = FindDC(hdcDest);
    auto S = FindDC(hdcSrc);
    if (!D || !S || !D->Surface || !S->Surface || wDest == 0 || hDest == 0 || wSrc == 0 ||
        hSrc == 0)
        return FALSE;
    TSurface& Dst = *D->Surface;
    // Reading and writing the same surface (scrolling): read from a copy.
    std::shared_ptr<TSurface> Copy;
    const TSurface* Src = S->Surface.get();
    if (S->Surface == D->Surface) {
        Copy = std::make_shared<TSurface>();
        Copy->Mono = Src->Mono;
        Copy->Allocate(Src->Width, Src->Height);
        for (int y = 0; y < Src->Height; ++y)
            std::memcpy(Copy->Row(y), Src->Row(y), sizeof(uint32_t) * Src->Width);
        Src = Copy.get();
    }
    // Destination rectangle in surface coordinates; mirrored when the signs differ.
    const int dx0 = std::min(xDest, xDest + wDest) + D->DX();
    const int dy0 = std::min(yDest, yDest + hDest) + D->DY();
    const int sx0 = std::min(xSrc, xSrc + wSrc) + S->DX();
    const int sy0 = std::min(ySrc, ySrc + hSrc) + S->DY();
    const RECT Target{dx0, dy0, dx0 + std::abs(wDest), dy0 + std::abs(hDest)};
    // Mono to colour: 0 becomes the destination's text colour, any other value its background
    // colour. Colour to mono: pixels equal to the source DC's background colour become white, all
    // others black.
    const bool FromMono = Src->Mono && !Dst.Mono, ToMono = !Src->Mono && Dst.Mono;
    const uint32_t MonoZero = ToPixel(D->S.TextColor), MonoOne = ToPixel(D->S.BkColor);
    const uint32_t SrcBk = ToPixel(S->S.BkColor);
    // Plain allows vertical stretching, since rows are still mapped through MapAxis; only columns
    // are copied one to one.
    const bool Plain = Code == 0xCC && !FromMono && !ToMono && std::abs(wDest) == std::abs(wSrc) &&
                       (wDest > 0) == (wSrc > 0);
    // Without a selected brush, the pattern stays 0.
    const bool Pattern = UsesPattern(Code) && D->S.Brush;
    // Column mapping is computed once and shared by all rows.
    std::vector<int> MapX(static_cast<size_t>(std::abs(wDest)));
    for (int i = 0; i < std::abs(wDest); ++i)
        MapX[static_cast<size_t>(i)] = MapAxis(i, wDest, wSrc);
    for (const RECT& C : ClipRects(*D)) {
        const RECT I = Intersection(Target, C);
        if (Empty(I)) continue;
        for (int y = I.top; y < I.bottom; ++y) {
            const int sy = sy0 + MapAxis(y - dy0, hDest, hSrc);
            // Rows mapped outside the source leave the destination unchanged; columns are treated
            // the same way below.
            if (sy < 0 || sy >= Src->Height) continue;
            const uint32_t* SRow = Src->Row(sy);
            uint32_t* DRow = Dst.Row(y);
            if (Plain) {
                // Straight copy: the source columns that exist.
                const int l = std::max<int>(I.left, dx0 - sx0);
                const int r = std::min<int>(I.right, dx0 - sx0 + Src->Width);
                if (l < r)
                    std::memcpy(DRow + l, SRow + (l - dx0 + sx0), sizeof(uint32_t) * (r - l));
                continue;
            }
            if (Code == 0xCC && !FromMono && !ToMono) {
                // A stretched copy: one lookup per pixel.
                for (int x = I.left; x < I.right; ++x) {
                    const int sx = sx0 + MapX[static_cast<size_t>(x - dx0)];
                    if (sx >= 0 && sx < Src->Width) DRow[x] = SRow[sx];
                }
                continue;
            }
            for (int x = I.left; x < I.right; ++x) {
                const int sx = sx0 + MapX[static_cast<size_t>(x - dx0)];
                if (sx < 0 || sx >= Src->Width) continue;
                uint32_t Sv = SRow[sx];
                if (FromMono) Sv = Sv ? MonoOne : MonoZero;
                if (ToMono) Sv = Sv == SrcBk ? 0xFFFFFF : 0;
                uint32_t P = 0;
                // Gaps of a transparent hatch take the destination pixel as the pattern.
                if (Pattern && D->S.Brush->Style != BS_NULL &&
                    !BrushPixel(*D, *D->S.Brush, x, y, P))
                    P = DRow[x];
                DRow[x] = Rop3(Code, ForSurface(Dst, P), Sv, DRow[x]);
            }
        }
    }
    return TRUE;
}

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    // A non-positive size draws nothing and still succeeds.
    if (cx <= 0 || cy <= 0) return TRUE;
    return StretchBlt(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop);
}

namespace {

// Checks a BITMAPINFO for GetDIBits/SetDIBits: 24 or 32 bits, uncompressed.
bool DIBFormat(const BITMAPINFO* Info, int& Bits, int& RowBytes, bool& BottomUp) {
    if (!Info) return false;
    const auto& H = Info->bmiHeader;
    if ((H.biBitCount != 24 && H.biBitCount != 32) || H.biCompression != BI_RGB || H.biWidth <= 0 ||
        H.biHeight == 0)
        return false;
    Bits = H.biBitCount;
    // Rows are padded to a multiple of 4 bytes: 3 pixels at 24 bits are 9 bytes, stored in 12.
    RowBytes = ((H.biWidth * Bits + 31) / 32) * 4;
    // A positive height means the first stored row is the bottom one; a negative height means
    // top-down.
    BottomUp = H.biHeight > 0;
    return true;
}

}  // namespace

int GetDIBits(HDC, HBITMAP hbm, UINT start, UINT cLines, void* lpvBits, BITMAPINFO* lpbmi, UINT) {
    auto S = SurfaceOf(hbm);
    if (!S || !lpbmi) return 0;
    // With no buffer, only the header is filled and the surface's height is returned. It reports
    // 32 bits (1 for mono) and a size of width * 4 * height.
    if (!lpvBits) {
        // Fills in the header only.
        lpbmi->bmiHeader.biWidth = S->Width;
        lpbmi->bmiHeader.biHeight = S->Height;
        lpbmi->bmiHeader.biPlanes = 1;
        lpbmi->bmiHeader.biBitCount = S->Mono ? 1 : 32;
        lpbmi->bmiHeader.biCompression = BI_RGB;
        lpbmi->bmiHeader.biSizeImage = static_cast<DWORD>(S->Width * 4 * S->Height);
        return S->Height;
    }
    int Bits, RowBytes;
    bool BottomUp;
    // The caller's width must equal the surface's. Rows are copied from DIB row start on, at most
    // cLines of them, stopping at the last row; the count copied is returned.
    if (!DIBFormat(lpbmi, Bits, RowBytes, BottomUp) || lpbmi->bmiHeader.biWidth != S->Width)
        return 0;
    Byte* Out = static_cast<Byte*>(lpvBits);
    int Done = 0;
    for (UINT i = 0; i < cLines; ++i) {
        const int Line = static_cast<int>(start + i);  // DIB row index
        if (Line >= S->Height) break;
        // A bottom-up DIB counts from the bottom: with height 10, DIB row 0 is surface row 9.
        const int y = BottomUp ? S->Height - 1 - Line : Line;
        Byte* Row = Out + static_cast<size_t>(i) * RowBytes;
        for (int x = 0; x < S->Width; ++x) {
            const uint32_t P = S->Row(y)[x];
            Byte* Px = Row + x * (Bits / 8);
            // Bytes are stored blue, green, red, low byte first, with a zero fourth byte at 32
            // bits.
            Px[0] = static_cast<Byte>(P);
            Px[1] = static_cast<Byte>(P >> 8);
            Px[2] = static_cast<Byte>(P >> 16);
            if (Bits == 32) Px[3] = 0;
        }
        ++Done;
    }
    return Done;
}

int SetDIBits(HDC, HBITMAP hbm, UINT start, UINT cLines, const void* lpBits,
              const BITMAPINFO* lpbmi, UINT) {
    auto S = SurfaceOf(hbm);
    int Bits, RowBytes;
    bool BottomUp;
    // Needs a surface, bits and an accepted format whose width equals the surface's; otherwise 0
    // rows are set.
    if (!S || !lpBits || !DIBFormat(lpbmi, Bits, RowBytes, BottomUp) ||
        lpbmi->bmiHeader.biWidth != S->Width)
        return 0;
    const Byte* In = static_cast<const Byte*>(lpBits);
    int Done = 0;
    for (UINT i = 0; i < cLines; ++i) {
        const int Line = static_cast<int>(start + i);
        if (Line >= S->Height) break;
        const int y = BottomUp ? S->Height - 1 - Line : Line;
        const Byte* Row = In + static_cast<size_t>(i) * RowBytes;
        for (int x = 0; x < S->Width; ++x) {
            const Byte* Px = Row + x * (Bits / 8);
            // Blue, green and red bytes are packed as 0xRRGGBB; a fourth byte at 32 bits is
            // ignored.
            const uint32_t P = Px[0] | (Px[1] << 8) | (Px[2] << 16);
            // Mono surfaces store the value MonoOf gives for the colour.
            S->Row(y)[x] = S->Mono ? MonoOf(P) : P;
        }
        ++Done;
    }
    return Done;
}
