// State shared by the drawing files of the OS model (raster.cpp, fonts_freetype.cpp,
// draw3d.cpp, bitmapfiles.cpp, screen.cpp, ...). Not part of the API.
//
// Objects live in one handle table guarded by a lock; a device context and the objects selected
// into it are used by one thread at a time (the one that paints), as on the platform.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "platform/win32/gdi.h"

namespace GdiDetail {

// A pixel buffer of 0x00RRGGBB words. Row y starts at Row0 + y * Stride (a negative stride
// holds bottom-up rows); the words belong to Owned, or to someone else (a DIB section's caller
// sees the same memory).
struct TSurface {
    int Width = 0;
    int Height = 0;
    bool Mono = false;  // a monochrome bitmap: every pixel is 0 or 0xFFFFFF
    std::vector<uint32_t> Owned;
    uint32_t* Row0 = nullptr;
    ptrdiff_t Stride = 0;

    uint32_t* Row(int y) { return Row0 + y * Stride; }
    const uint32_t* Row(int y) const { return Row0 + y * Stride; }
    void Allocate(int W, int H, uint32_t Fill = 0);
};

inline uint32_t ToPixel(COLORREF C) {
    return ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF);
}
inline COLORREF ToColor(uint32_t P) {
    return ((P & 0xFF) << 16) | (P & 0xFF00) | ((P >> 16) & 0xFF);
}
// A system-colour COLORREF is never produced here; plain colours only.
inline uint32_t MonoOf(uint32_t Pixel) {
    return Pixel ? 0xFFFFFF : 0;
}

struct TGdiObject {
    virtual ~TGdiObject() = default;
    int Type = 0;  // OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_BITMAP
    bool Stock = false;
};

struct TPen : TGdiObject {
    int Style = PS_SOLID;
    int Width = 1;
    COLORREF Color = 0;
};

struct TBrush : TGdiObject {
    UINT Style = BS_SOLID;
    COLORREF Color = 0;
    int Hatch = 0;
    std::shared_ptr<TSurface> Pattern;  // copy of the pattern bitmap
};

struct TFontFace;  // fonts_freetype.cpp
struct TFont : TGdiObject {
    LOGFONT Log{};
    std::shared_ptr<TFontFace> Face;  // resolved on first use
};

struct TBitmapObj : TGdiObject {
    std::shared_ptr<TSurface> Surface;
    bool Selected = false;  // a bitmap is selected into at most one DC
};

struct TIconObj {
    bool IsIcon = true;
    DWORD HotX = 0, HotY = 0;
    std::shared_ptr<TSurface> Mask;   // monochrome
    std::shared_ptr<TSurface> Color;  // may be empty (monochrome icon: mask holds both halves)
};

// The drawing state a DC keeps, saved and restored by SaveDC/RestoreDC.
struct TDCState {
    std::shared_ptr<TPen> Pen;
    std::shared_ptr<TBrush> Brush;
    std::shared_ptr<TFont> Font;
    COLORREF TextColor = 0;
    COLORREF BkColor = 0xFFFFFF;
    int BkMode = OPAQUE;
    int Rop2 = R2_COPYPEN;
    int StretchMode = BLACKONWHITE;
    UINT TextAlign = 0;
    POINT Pos{0, 0};
    POINT BrushOrg{0, 0};
    POINT ViewportOrg{0, 0};
    POINT WindowOrg{0, 0};
    bool HasClip = false;
    std::vector<RECT> Clip;  // in surface coordinates, when HasClip
};

struct TDC {
    bool Memory = false;
    HWND Window = nullptr;
    // The surface drawn on: the selected bitmap's, or the screen's.
    std::shared_ptr<TSurface> Surface;
    std::shared_ptr<TBitmapObj> Bitmap;  // memory DCs
    // Where logical (0, 0) lies on the surface before the viewport origin, and what of the
    // surface the DC may touch (the visible part of a window; the whole bitmap).
    POINT Origin{0, 0};
    std::vector<RECT> Visible;
    bool WholeSurface = true;
    TDCState S;
    std::vector<TDCState> Saved;

    // Logical to surface coordinates.
    int DX() const { return Origin.x + S.ViewportOrg.x - S.WindowOrg.x; }
    int DY() const { return Origin.y + S.ViewportOrg.y - S.WindowOrg.y; }
};

// Handle table.
std::shared_ptr<TGdiObject> FindObject(HGDIOBJ H);
HGDIOBJ AddObject(std::shared_ptr<TGdiObject> Obj);
template <class T>
std::shared_ptr<T> Find(HGDIOBJ H, int Type) {
    auto O = FindObject(H);
    return O && O->Type == Type ? std::static_pointer_cast<T>(O) : nullptr;
}
std::shared_ptr<TDC> FindDC(HDC H);
HDC AddDC(std::shared_ptr<TDC> DC);
void RemoveDC(HDC H);
std::shared_ptr<TIconObj> FindIcon(HICON H);
HICON AddIcon(std::shared_ptr<TIconObj> Icon);
std::shared_ptr<TSurface> SurfaceOf(HBITMAP H);
HBITMAP AddSurface(std::shared_ptr<TSurface> Surface);

// The rectangles (surface coordinates) a DC draws into: its visible part and its clipping.
std::vector<RECT> ClipRects(const TDC& DC);
// Resolves a COLORREF that may name a palette-less system colour; plain colours pass.
COLORREF Resolve(COLORREF C);

// A colour as drawn on the surface: black or white by its brightness on a monochrome one.
uint32_t ForSurface(const TSurface& S, uint32_t Pixel);

// The span [x0, x1) of row y of the ellipse inscribed in [l, r) × [t, b) (surface
// coordinates): pixels whose centres lie inside the ellipse, widened so that no row of a thin
// ellipse is empty. EllipseSpans gives every row from t to b.
// Inline, with floor and ceil done on integers (exact for values an int holds): painting a
// list of ellipses asks for one span per ellipse and row, and a library call per rounding
// costs more than the square root.
// TEllipseRows gives the same spans with the centre and radii worked out once, for callers
// asking for many rows of one ellipse.
struct TEllipseRows {
    int l, r;
    bool Odd;  // an odd width: the span of a row the ellipse misses is one pixel, else two
    double cx, cy, rx, ry;
    TEllipseRows(int L, int t, int R, int b)
        : l(L),
          r(R),
          Odd((R - L) % 2 != 0),
          cx((L + R) / 2.0),
          cy((t + b) / 2.0),
          rx((R - L) / 2.0),
          ry((b - t) / 2.0) {}
    std::pair<int, int> Span(int y) const {
        const double v = (y + 0.5 - cy) / ry;
        const double w = v * v >= 1 ? 0 : rx * std::sqrt(1 - v * v);
        const double Left = cx - w - 0.5, Right = cx + w - 0.5;
        const int LeftT = static_cast<int>(Left), RightT = static_cast<int>(Right);
        int x0 = LeftT + (Left > LeftT ? 1 : 0);         // ceil(Left)
        int x1 = RightT - (Right < RightT ? 1 : 0) + 1;  // floor(Right) + 1
        if (x1 <= x0) {
            const double Mid = cx - 0.5;
            const int MidT = static_cast<int>(Mid);
            x0 = MidT - (Mid < MidT ? 1 : 0);  // floor(Mid)
            x1 = x0 + (Odd ? 1 : 2);
        }
        return {std::max(x0, l), std::min(x1, r)};
    }
};
// The spans of TEllipseRows, exact on integers. With A, B the box's width and height and
// X = 2x + 1 - (l + r), Y = 2y + 1 - (t + b) the doubled distances of a pixel centre from the
// centre, the pixel is inside when D = A^2 (B^2 - Y^2) - X^2 B^2 >= 0; a row's span is the |X|
// up to the widest inside one, M. A square root estimates M and two products confirm it (the
// estimate is off only when the boundary lies a hair from a pixel centre, and then a step
// mends it), so no division is needed and a row costs one square root. The floating-point
// arithmetic of TEllipseRows can only judge a pixel otherwise when |D| is within its rounding
// error (Near, a bound worked out from the box); such rows, and boxes too large for 64-bit
// products, take TEllipseRows' answer, so both always agree.
class TEllipseRowsExact {
public:
    TEllipseRowsExact(int L, int T, int R, int B) : FFloat(L, T, R, B), FSum(int64_t(L) + R - 1) {
        const int64_t A = int64_t(R) - L, H = int64_t(B) - T;
        FMid = int64_t(T) + B;
        FExact = A >= 1 && H >= 1 && A <= Limit && H <= Limit && std::abs(FSum) <= Limit * Limit &&
                 std::abs(FMid) <= Limit * Limit;
        if (!FExact) return;
        FA2 = A * A;
        FB2 = H * H;
        FInvB2 = 1.0 / double(FB2);
        FP = A % 2 == 0 ? 1 : 0;
        // The rounding error of TEllipseRows' ends is below
        // 2^-53 (A (2.01 sqrt(B) + 2.01) + 2 |cx| + 2); a pixel that close to the boundary
        // has |D| <= 4 B^2 (A + 1) times that. Twice the bound keeps clear of it.
        const double Err = std::ldexp(
            double(A) * (2.01 * std::sqrt(double(H)) + 2.01) + double(std::abs(FSum + 1)) + 2, -53);
        const double Bound = 2 * 4 * double(FB2) * double(A + 1) * Err;
        FExact = Bound < 1e15;
        FNear = int64_t(Bound) + 1;
    }
    // The span of row y (within the box).
    std::pair<int, int> Span(int y) const {
        if (!FExact) return FFloat.Span(y);
        const int64_t Y = 2 * int64_t(y) + 1 - FMid;
        const int64_t K = FA2 * (FB2 - Y * Y);
        if (K <= 0) return FFloat.Span(y);  // a row outside the box
        int64_t M = int64_t(std::sqrt(double(K) * FInvB2));
        M -= (M - FP) & 1;  // |X| has the parity of A + 1
        // In = K - M^2 B^2 >= 0 (M inside) and In < Step = (M + 2)^2 B^2 - M^2 B^2 (M + 2 not).
        int64_t In = K - M * M * FB2, Step = (4 * M + 4) * FB2;
        if (In < 0 || In >= Step) [[unlikely]]
            Mend(M, In, Step);
        if ((M >= FP && In <= FNear) || Step - In <= FNear) [[unlikely]]
            return FFloat.Span(y);
        if (M < FP) {  // no pixel centre inside: the middle one or two, as TEllipseRows
            const int x0 = int(FSum >> 1);
            return {std::max(x0, FFloat.l), std::min(x0 + (FFloat.Odd ? 1 : 2), FFloat.r)};
        }
        return {int((FSum - M) >> 1), int((FSum + M) >> 1) + 1};
    }

    // The spans of rows [y0, y1) (within the box) cut to [Left, Right), into Out: Span's
    // arithmetic with the checks that hold for every row of the box done once.
    void Rows(int y0, int y1, int Left, int Right, std::pair<int, int>* Out) const {
        if (!FExact) {
            for (int y = y0; y < y1; ++y) *Out++ = Cut(FFloat.Span(y), Left, Right);
            return;
        }
        for (int y = y0; y < y1; ++y) {
            const int64_t Y = 2 * int64_t(y) + 1 - FMid;
            const int64_t K = FA2 * (FB2 - Y * Y);
            int64_t M = int64_t(std::sqrt(double(K) * FInvB2));
            M -= (M - FP) & 1;
            int64_t In = K - M * M * FB2, Step = (4 * M + 4) * FB2;
            // One unsigned comparison each: In in [0, Step), then in (Near, Step - Near).
            if (uint64_t(In) >= uint64_t(Step)) [[unlikely]]
                Mend(M, In, Step);
            if (M < FP || uint64_t(In - FNear - 1) >= uint64_t(Step - 2 * FNear - 1)) [[unlikely]]
                *Out++ = Cut(Span(y), Left, Right);
            else
                *Out++ = Cut({int((FSum - M) >> 1), int((FSum + M) >> 1) + 1}, Left, Right);
        }
    }

private:
    static constexpr int64_t Limit = int64_t(1) << 15;
    TEllipseRows FFloat;

    static std::pair<int, int> Cut(std::pair<int, int> S, int Left, int Right) {
        return {std::max(S.first, Left), std::min(S.second, Right)};
    }
    int64_t FSum, FMid = 0, FA2 = 0, FB2 = 0, FNear = 0, FP = 0;
    double FInvB2 = 0;
    bool FExact = false;

    void Mend(int64_t& M, int64_t& In, int64_t& Step) const {
        while (In >= Step) {
            In -= Step;
            Step += 8 * FB2;
            M += 2;
        }
        while (In < 0 && M >= FP) {
            Step -= 8 * FB2;
            In += Step;
            M -= 2;
        }
    }
};

inline std::pair<int, int> EllipseRowSpan(int l, int t, int r, int b, int y) {
    return TEllipseRows(l, t, r, b).Span(y);
}
std::vector<std::pair<int, int>> EllipseSpans(int l, int t, int r, int b);

// Calls Point(x, y) for each point of the Bresenham line from (x0, y0) to (x1, y1) in order,
// without the last point. Each step moves x, y or both by one, and y only one way, so the
// points of a row are one run of neighbouring columns.
template <class F>
void ForEachLinePoint(int x0, int y0, int x1, int y1, F&& Point) {
    const int dx = x1 > x0 ? x1 - x0 : x0 - x1, dy = -(y1 > y0 ? y1 - y0 : y0 - y1);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    while (x0 != x1 || y0 != y1) {
        Point(x0, y0);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// Drawing primitives in surface coordinates, already clipped by the caller's rectangles.
// A span of one row, drawn with the pen colour and the DC's binary raster operation.
void Rop2Span(TSurface& S, int y, int x0, int x1, uint32_t Pen, int Rop2);
// Brush fill of a surface rectangle with a ternary operation (only P and D take part).
void BrushRect(TDC& DC, const TBrush& Brush, RECT R, DWORD Rop);

// Fills Rect (logical) with the brush through PATCOPY; used by FillRect and 3-D drawing.
void FillLogical(TDC& DC, const RECT& Rect, const TBrush& Brush);
std::shared_ptr<TBrush> SolidBrush(COLORREF C);

// The screen's surface (created at the configured size on first use).
std::shared_ptr<TSurface> ScreenSurface();
// A DC on the screen surface at Origin limited to Visible (screen coordinates).
HDC CreateScreenDC(HWND Window, POINT Origin, std::vector<RECT> Visible);

// Rectangle list arithmetic.
bool Empty(const RECT& R);
RECT Intersection(const RECT& A, const RECT& B);
std::vector<RECT> Subtract(const std::vector<RECT>& From, const RECT& Hole);
std::vector<RECT> IntersectAll(const std::vector<RECT>& List, const RECT& With);

// Fonts (fonts_freetype.cpp).
std::shared_ptr<TFont> DefaultFont();
void ResolveFace(TFont& Font);
// The file of the added face that best fits Log's face name, weight and slant; "" when no
// added font has that face name (fontresources_freetype.cpp).
String AddedFontFile(const LOGFONT& Log);

}  // namespace GdiDetail
