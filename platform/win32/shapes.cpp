// Painting a list of solid shapes. Rectangles and ellipses are visited from the last to the
// first, each pixel written once: a pixel belongs to the first shape of that walk that covers
// it, which is the shape that would have been drawn over it last. Lists with lines are painted
// in turn (see PaintInTurn).
#include "platform/win32/shapes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

#include "platform/win32/gdi_internal.h"

using namespace GdiDetail;

namespace {

using TSpan = std::pair<int, int>;  // [first, second) of one row

// A shape in surface coordinates, its rectangle normalised as PatBlt and Ellipse do.
struct TPlaced {
    UINT Kind;
    RECT R;
    uint32_t Pixel;
};

// Where the painting goes: the area's rectangle on the surface and the DC's clipping.
struct TTarget {
    TSurface& Surface;
    RECT Area;
    std::vector<RECT> Clips;

    void Write(int y, int a, int b, uint32_t Pixel) const {
        // The area lies within the clipping, so one clipping rectangle holds all of it.
        if (Clips.size() == 1) {
            std::fill(Surface.Row(y) + a, Surface.Row(y) + b, Pixel);
            return;
        }
        for (const RECT& C : Clips) {
            if (y < C.top || y >= C.bottom) continue;
            const int l = std::max<int>(a, C.left), r = std::min<int>(b, C.right);
            if (l < r) std::fill(Surface.Row(y) + l, Surface.Row(y) + r, Pixel);
        }
    }
};

// The span of a rectangle or an ellipse in row y, within the area; empty outside the shape.
TSpan RowSpan(const TPlaced& S, int y, const RECT& Area) {
    if (y < S.R.top || y >= S.R.bottom || S.R.left >= S.R.right) return {0, 0};
    const TSpan Span = S.Kind == ZYN_SHAPE_ELLIPSE
                           ? EllipseRowSpan(S.R.left, S.R.top, S.R.right, S.R.bottom, y)
                           : TSpan{S.R.left, S.R.right};
    return {std::max<int>(Span.first, Area.left), std::min<int>(Span.second, Area.right)};
}

// The covered part of one row: sorted, disjoint, non-touching spans.
class TCovered {
public:
    void Clear() { FSpans.clear(); }
    bool Whole(const RECT& Area) const {
        return FSpans.size() == 1 && FSpans[0].first <= Area.left && FSpans[0].second >= Area.right;
    }
    // Calls Open(a, b) for each part of [a, b) not yet covered, then covers [a, b).
    template <class F>
    void Add(int a, int b, F&& Open) {
        // Nested shapes keep the covered part one span that grows at its ends.
        if (FSpans.size() == 1 && a <= FSpans[0].second && b >= FSpans[0].first) {
            TSpan& C = FSpans[0];
            if (a < C.first) Open(a, C.first);
            if (b > C.second) Open(C.second, b);
            C = {std::min(a, C.first), std::max(b, C.second)};
            return;
        }
        int From = a;
        auto It = FSpans.begin();
        while (It != FSpans.end() && It->second < a) ++It;
        auto First = It;
        for (; It != FSpans.end() && It->first <= b; ++It) {
            if (It->first > From) Open(From, It->first);
            From = std::max(From, It->second);
        }
        if (From < b) Open(From, b);
        // The spans from First to It touch or overlap [a, b): they merge into one.
        TSpan Merged{a, b};
        if (First != It) Merged = {std::min(a, First->first), std::max(b, std::prev(It)->second)};
        if (First == It) {
            FSpans.insert(First, Merged);
            return;
        }
        *First = Merged;
        FSpans.erase(std::next(First), It);
    }

private:
    std::vector<TSpan> FSpans;
};

// Rectangles and ellipses: one span per row each, so each row is painted from the last shape
// back, writing only what the later shapes left open, until the row is full. A rectangle's
// span is the same from its top to its bottom, so a row where no rectangle starts or ends and
// no ellipse passes gets the same pieces as the row above it.
void PaintRows(const TTarget& T, const std::vector<TPlaced>& Shapes) {
    const int Top = T.Area.top, Rows = T.Area.bottom - T.Area.top;
    std::vector<uint8_t> Fresh(size_t(Rows) + 1);
    Fresh[0] = 1;
    auto Mark = [&](int From, int To) {
        for (int y = std::max(From, Top); y <= std::min(To, T.Area.bottom); ++y)
            Fresh[size_t(y - Top)] = 1;
    };
    for (const TPlaced& S : Shapes) {
        if (S.Kind == ZYN_SHAPE_ELLIPSE)
            Mark(S.R.top, S.R.bottom);
        else {
            Mark(S.R.top, S.R.top);
            Mark(S.R.bottom, S.R.bottom);
        }
    }
    struct TPiece {
        int a, b;
        uint32_t Pixel;
    };
    std::vector<TPiece> Pieces;
    TCovered Covered;
    for (int y = Top; y < T.Area.bottom; ++y) {
        if (Fresh[size_t(y - Top)]) {
            Pieces.clear();
            Covered.Clear();
            for (auto S = Shapes.rbegin(); S != Shapes.rend() && !Covered.Whole(T.Area); ++S) {
                const auto [a, b] = RowSpan(*S, y, T.Area);
                if (a < b)
                    Covered.Add(a, b, [&](int l, int r) { Pieces.push_back({l, r, S->Pixel}); });
            }
        }
        for (const TPiece& P : Pieces) T.Write(y, P.a, P.b, P.Pixel);
    }
}

int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Calls Run(y, x0, x1) for each row y in [Top, Bottom) that the line from (x0, y0) to
// (x1, y1) passes, with the columns [x0, x1) that ForEachLinePoint visits in that row. That
// walk steps every time along its longer axis, so with dx, dy the distances and X, Y the
// steps taken from the start, a steep line has the one column X = (2·dx·Y + dy) div (2·dy)
// in row Y and a flat one the columns from (dx·(2Y − 1)) / (2·dy) rounded up to the same for
// Y + 1: both advance by adding a fixed amount per row, so no point is visited one by one.
template <class F>
void ForEachLineRun(int x0, int y0, int x1, int y1, int Top, int Bottom, F&& Run) {
    // Distances and products in 64 bits: a long line crossing the area far from its start
    // would overflow dx·Y in 32.
    const int64_t dx = std::abs(int64_t(x1) - x0), dy = std::abs(int64_t(y1) - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    if (dx == 0 && dy == 0) return;
    const bool Steep = dy > dx;
    // The steps Y of the rows within [Top, Bottom); a flat line has points in its last row.
    const int64_t LastY = Steep ? dy - 1 : dy;
    const int64_t First =
        std::max<int64_t>(sy > 0 ? int64_t(Top) - y0 : int64_t(y0) - (Bottom - 1), 0);
    const int64_t Last =
        std::min<int64_t>(sy > 0 ? int64_t(Bottom) - 1 - y0 : int64_t(y0) - Top, LastY);
    if (First > Last) return;
    // The steps [Xa, Xb) along x in row Y: points of the line, so their columns fit an int.
    auto Emit = [&](int64_t Y, int64_t Xa, int64_t Xb) {
        if (Xa >= Xb) return;
        const int y = int(y0 + sy * Y);
        if (sx > 0)
            Run(y, int(x0 + Xa), int(x0 + Xb));
        else
            Run(y, int(x0 - Xb + 1), int(x0 - Xa + 1));
    };
    if (dy == 0) {
        Emit(0, 0, dx);
        return;
    }
    const int64_t Den = 2 * dy;
    if (Steep) {
        const int64_t Num = 2 * dx * First + dy;  // X = Num div Den, kept as quotient and remainder
        int64_t X = Num / Den, Rem = Num % Den;
        for (int64_t Y = First; Y <= Last; ++Y) {
            Emit(Y, X, X + 1);
            Rem += 2 * dx;
            if (Rem >= Den) {
                Rem -= Den;
                ++X;
            }
        }
        return;
    }
    // The end of row Y's columns (exclusive) is ceil(dx·(2Y + 1) / Den), the start of row
    // Y + 1's; kept as quotient and remainder of dx·(2Y + 1) + Den − 1.
    int64_t Begin = std::max<int64_t>(0, -FloorDiv(-dx * (2 * First - 1), Den));
    const int64_t Num = dx * (2 * First + 1) + Den - 1;
    int64_t End = Num / Den, Rem = Num % Den;
    const int64_t Step = (2 * dx) / Den, StepRem = (2 * dx) % Den;
    for (int64_t Y = First; Y <= Last; ++Y) {
        Emit(Y, Begin, std::min(End, dx));
        Begin = End;
        End += Step;
        Rem += StepRem;
        if (Rem >= Den) {
            Rem -= Den;
            ++End;
        }
    }
}

// With lines among the shapes: every shape painted in order over the previous ones. A line
// owns few pixels of the many it passes, but finding them costs more than painting all its
// runs: a line is painted row by row (one column per row when steep, a run when flat).
// A line drawn again later with the same ends is painted only then, its later drawing hiding
// the earlier one everywhere.
void PaintInTurn(const TTarget& T, const std::vector<TPlaced>& Shapes) {
    std::vector<uint8_t> DrawnLater(Shapes.size());
    std::set<std::array<LONG, 4>> Lines;
    for (size_t i = Shapes.size(); i-- > 0;) {
        const RECT& R = Shapes[i].R;
        if (Shapes[i].Kind == ZYN_SHAPE_LINE)
            DrawnLater[i] = !Lines.insert({R.left, R.top, R.right, R.bottom}).second;
    }
    // Most targets are a bitmap whose clipping is one rectangle holding the whole area.
    const bool OneClip = T.Clips.size() == 1;
    const RECT& A = T.Area;
    for (size_t i = 0; i < Shapes.size(); ++i) {
        const TPlaced& S = Shapes[i];
        if (S.Kind != ZYN_SHAPE_LINE) {
            for (int y = std::max(S.R.top, A.top); y < std::min(S.R.bottom, A.bottom); ++y) {
                const auto [a, b] = RowSpan(S, y, A);
                if (a < b) T.Write(y, a, b, S.Pixel);
            }
            continue;
        }
        if (DrawnLater[i]) continue;
        ForEachLineRun(S.R.left, S.R.top, S.R.right, S.R.bottom, A.top, A.bottom,
                       [&](int y, int a, int b) {
                           a = std::max<int>(a, A.left);
                           b = std::min<int>(b, A.right);
                           if (a >= b) return;
                           if (!OneClip)
                               T.Write(y, a, b, S.Pixel);
                           else if (b - a == 1)
                               T.Surface.Row(y)[a] = S.Pixel;
                           else
                               std::fill(T.Surface.Row(y) + a, T.Surface.Row(y) + b, S.Pixel);
                       });
    }
}

}  // namespace

BOOL ZynPaintShapes(HDC hdc, const RECT* Area, const ZYNSHAPE* Shapes, int Count) {
    auto DC = FindDC(hdc);
    if (!DC || !DC->Surface || !Area || (Count > 0 && !Shapes)) return FALSE;
    const int dx = DC->DX(), dy = DC->DY();
    TTarget T{*DC->Surface,
              RECT{Area->left + dx, Area->top + dy, Area->right + dx, Area->bottom + dy},
              ClipRects(*DC)};
    // Only what the clipping lets through is worked out: a strip repainted after a move costs
    // the strip, not the whole area.
    RECT Visible{0, 0, 0, 0};
    for (const RECT& C : T.Clips) UnionRect(&Visible, &Visible, &C);
    IntersectRect(&T.Area, &T.Area, &Visible);
    if (Empty(T.Area)) return TRUE;
    std::vector<TPlaced> Placed;
    bool Lines = false;
    for (int i = 0; i < Count; ++i) {
        const ZYNSHAPE& S = Shapes[i];
        const RECT& B = S.Bounds;
        const uint32_t Pixel = ForSurface(*DC->Surface, ToPixel(Resolve(S.Color)));
        if (S.Kind == ZYN_SHAPE_LINE) {
            Lines = true;
            Placed.push_back(
                {S.Kind, RECT{B.left + dx, B.top + dy, B.right + dx, B.bottom + dy}, Pixel});
            continue;
        }
        const RECT R{std::min(B.left, B.right) + dx, std::min(B.top, B.bottom) + dy,
                     std::max(B.left, B.right) + dx, std::max(B.top, B.bottom) + dy};
        // A shape wholly outside the area paints nothing there.
        if (R.left < T.Area.right && R.right > T.Area.left && R.top < T.Area.bottom &&
            R.bottom > T.Area.top)
            Placed.push_back({S.Kind, R, Pixel});
    }
    if (Lines)
        PaintInTurn(T, Placed);
    else
        PaintRows(T, Placed);
    return TRUE;
}
