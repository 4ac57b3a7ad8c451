// Painting a list of solid shapes with each pixel written once. Shapes are visited from the
// last to the first: a pixel belongs to the first shape of that walk that covers it, which is
// the shape that would have been drawn over it last.
#include "platform/win32/shapes.h"

#include <algorithm>
#include <array>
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

// With lines among the shapes: from the last shape back, pixel by pixel, with a mark for each
// pixel of the area already taken.
void PaintPixels(const TTarget& T, const std::vector<TPlaced>& Shapes) {
    const int W = T.Area.right - T.Area.left;
    std::vector<uint8_t> Taken(size_t(W) * size_t(T.Area.bottom - T.Area.top));
    auto Point = [&](int x, int y, uint32_t Pixel) {
        if (x < T.Area.left || x >= T.Area.right || y < T.Area.top || y >= T.Area.bottom) return;
        uint8_t& Mark = Taken[size_t(y - T.Area.top) * size_t(W) + size_t(x - T.Area.left)];
        if (Mark) return;
        Mark = 1;
        T.Write(y, x, x + 1, Pixel);
    };
    // A line drawn again later (same ends) is hidden by its later drawing everywhere.
    std::set<std::array<LONG, 4>> LaterLines;
    for (auto S = Shapes.rbegin(); S != Shapes.rend(); ++S) {
        if (S->Kind == ZYN_SHAPE_LINE) {
            if (!LaterLines.insert({S->R.left, S->R.top, S->R.right, S->R.bottom}).second) continue;
            ForEachLinePoint(S->R.left, S->R.top, S->R.right, S->R.bottom,
                             [&](int x, int y) { Point(x, y, S->Pixel); });
            continue;
        }
        for (int y = std::max(S->R.top, T.Area.top); y < std::min(S->R.bottom, T.Area.bottom);
             ++y) {
            const auto [a, b] = RowSpan(*S, y, T.Area);
            for (int x = a; x < b; ++x) Point(x, y, S->Pixel);
        }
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
        PaintPixels(T, Placed);
    else
        PaintRows(T, Placed);
    return TRUE;
}
