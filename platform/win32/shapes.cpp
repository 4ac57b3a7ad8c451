// Painting a list of solid shapes. Rectangles and ellipses are visited from the last to the
// first, each pixel written once: a pixel belongs to the first shape of that walk that covers
// it, which is the shape that would have been drawn over it last. Lines that form fans are
// painted by TLineFans (shapes_lines.cpp); other lists with lines in turn (see PaintInTurn).
#include "platform/win32/shapes.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <tuple>
#include <vector>

#include "platform/win32/gdi_internal.h"
#include "platform/win32/shapes_lines.h"

using namespace GdiDetail;

namespace {

using TSpan = std::pair<int, int>;  // [first, second) of one row

// A shape in surface coordinates, its rectangle normalised as PatBlt and Ellipse do.
struct TPlaced {
    UINT Kind;
    RECT R;
    uint32_t Pixel;
};

// Writes n pixels from p (none when n <= 0). Runs of lines and the pieces of ellipse rows are
// mostly a few pixels long: overlapping stores of two pixels cover them without a loop.
inline void FillRun(uint32_t* p, int64_t n, uint32_t Pixel) {
    if (n > 8) {
        std::fill(p, p + n, Pixel);
        return;
    }
    if (n <= 1) {
        if (n == 1) *p = Pixel;
        return;
    }
    const uint64_t Two = uint64_t(Pixel) << 32 | Pixel;
    std::memcpy(p, &Two, 8);
    std::memcpy(p + n - 2, &Two, 8);
    if (n > 4) {
        std::memcpy(p + 2, &Two, 8);
        std::memcpy(p + n - 4, &Two, 8);
    }
}

// Where the painting goes: the area's rectangle on the surface and the DC's clipping.
struct TTarget {
    TSurface& Surface;
    RECT Area;
    std::vector<RECT> Clips;

    void Write(int y, int a, int b, uint32_t Pixel) const {
        // The area lies within the clipping, so one clipping rectangle holds all of it.
        if (Clips.size() == 1) {
            FillRun(Surface.Row(y) + a, b - a, Pixel);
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
    // The covered part when it is one span.
    bool One() const { return FSpans.size() == 1; }
    TSpan First() const { return FSpans.front(); }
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

// The shapes reaching each row of the area, kept in list order as the rows go down: a shape
// joins at its top row (or the area's) and leaves at its bottom, so a row's walk visits only
// the shapes on it. Tells whether the set changed on the row.
class TActiveShapes {
public:
    TActiveShapes(const std::vector<TPlaced>& Shapes, const RECT& Area) : FShapes(Shapes) {
        for (uint32_t i = 0; i < Shapes.size(); ++i) {
            const RECT& R = Shapes[i].R;
            if (R.left >= R.right || R.top >= R.bottom || R.bottom <= Area.top ||
                R.top >= Area.bottom)
                continue;
            FStarts.push_back({std::max<int>(R.top, Area.top), i});
        }
        std::stable_sort(FStarts.begin(), FStarts.end(),
                         [](const auto& P, const auto& Q) { return P.first < Q.first; });
        for (const auto& S : FStarts) FEnds.push_back(FShapes[S.second].R.bottom);
        std::sort(FEnds.begin(), FEnds.end());
    }
    // Moves to row y (rows asked in increasing order).
    bool MoveTo(int y) {
        bool Changed = false;
        if (FEnd < FEnds.size() && FEnds[FEnd] <= y) {
            while (FEnd < FEnds.size() && FEnds[FEnd] <= y) ++FEnd;
            std::erase_if(FActive, [&](uint32_t i) { return FShapes[i].R.bottom <= y; });
            Changed = true;
        }
        if (FStart < FStarts.size() && FStarts[FStart].first <= y) {
            const size_t Old = FActive.size();
            for (; FStart < FStarts.size() && FStarts[FStart].first <= y; ++FStart)
                FActive.push_back(FStarts[FStart].second);
            std::sort(FActive.begin() + ptrdiff_t(Old), FActive.end());
            std::inplace_merge(FActive.begin(), FActive.begin() + ptrdiff_t(Old), FActive.end());
            Changed = true;
        }
        if (Changed) {
            FEllipses = false;
            for (uint32_t i : FActive)
                FEllipses = FEllipses || FShapes[i].Kind == ZYN_SHAPE_ELLIPSE;
        }
        return Changed;
    }
    // Calls Visit(shape) for every shape that may reach a row before Bottom, from the row
    // after the last MoveTo on: the shapes on that row and those starting later.
    template <class F>
    void ForBand(int Bottom, F&& Visit) const {
        for (uint32_t i : FActive) Visit(i);
        for (size_t k = FStart; k < FStarts.size() && FStarts[k].first < Bottom; ++k)
            Visit(FStarts[k].second);
    }
    const std::vector<uint32_t>& List() const { return FActive; }
    bool Ellipses() const { return FEllipses; }

private:
    const std::vector<TPlaced>& FShapes;
    std::vector<std::pair<int, uint32_t>> FStarts;  // (first row, shape) by first row
    std::vector<int> FEnds;                         // bottoms, sorted
    size_t FStart = 0, FEnd = 0;
    std::vector<uint32_t> FActive;
    bool FEllipses = false;
};

struct TPiece {
    int a, b;
    uint32_t Pixel;
};

// A row's pieces as the walk finds them. While the covered part is one span, a shape adds a
// piece on its left (kept in Left, going leftwards) and one on its right (in Right, going
// rightwards); pieces found while the covered part is several spans go to Apart. Reversed Left
// then Right are in order from left to right, and when the covered part ends as one span the
// Apart pieces cover the rest of it: the holes between them and what lies beyond them.
struct TRowPieces {
    std::vector<TPiece> Left, Right, Apart;
    size_t nl = 0, nr = 0, na = 0;
    bool One = false;  // the covered part ended as one span, [L, R)
    int L = 0, R = 0;

    void Start(size_t Shapes) {
        // A shape adds at most two pieces beside one span, and at most one piece more than
        // the gaps it closes beside several; it closes no more gaps than earlier shapes opened.
        if (Left.size() < Shapes + 1) {
            Left.resize(Shapes + 1);
            Right.resize(Shapes + 1);
            Apart.resize(3 * Shapes + 1);
        }
        nl = nr = na = 0;
    }
};

// The covered part of a row while it is one span, [L, R); L > R when it is not (nothing
// covered yet, or several spans).
struct TRowEnds {
    int L = INT_MAX, R = INT_MIN;
};

// A span apart from the covered part, or a covered part of several spans: the list of spans
// takes over until it is one span again.
TRowEnds AddApart(TCovered& Covered, TRowPieces& P, TRowEnds W, int a, int b, uint32_t Pixel) {
    if (W.L <= W.R) {
        Covered.Clear();
        Covered.Add(W.L, W.R, [](int, int) {});
    }
    Covered.Add(a, b, [&](int l, int r) { P.Apart[P.na++] = {l, r, Pixel}; });
    if (!Covered.One()) return {};
    const auto [L, R] = Covered.First();
    Covered.Clear();
    return {L, R};
}

// One row's walk from the last shape on it back (List holds the shapes on the row in list
// order): what each shape adds to what the later shapes cover. The first shape's span starts
// the one covered span; beside one span a shape's pieces are recorded without branches.
template <class SpanOf>
void WalkRow(const std::vector<uint32_t>& List, SpanOf&& SpanAt, const RECT& Area,
             const std::vector<TPlaced>& Shapes, TRowPieces& P, TCovered& Covered) {
    P.Start(List.size());
    Covered.Clear();
    TRowEnds W;
    size_t i = List.size();
    while (i-- > 0) {
        const auto [a, b] = SpanAt(List[i]);
        if (a >= b) continue;
        P.Right[P.nr++] = {a, b, Shapes[List[i]].Pixel};
        W = {a, b};
        break;
    }
    TPiece* Left = P.Left.data();
    TPiece* Right = P.Right.data();
    size_t nl = 0, nr = P.nr;
    while (!(W.L <= Area.left && W.R >= Area.right) && i-- > 0) {
        const auto [a, b] = SpanAt(List[i]);
        if (a >= b) continue;
        const uint32_t Pixel = Shapes[List[i]].Pixel;
        if (a <= W.R && b >= W.L) {
            Left[nl] = {a, W.L, Pixel};
            nl += a < W.L;
            Right[nr] = {W.R, b, Pixel};
            nr += b > W.R;
            W.L = std::min(a, W.L);
            W.R = std::max(b, W.R);
        } else {
            W = AddApart(Covered, P, W, a, b, Pixel);
        }
    }
    P.nl = nl;
    P.nr = nr;
    P.One = W.L <= W.R;
    P.L = W.L;
    P.R = W.R;
}

// Writes pieces that lie in order from left to right, each ending where the next begins or
// at a hole that is written afterwards, and the last ending at Right: eight pixels a store group,
// each group may run past its piece into what is written after it. Only pieces ending seven or
// more pixels before Right may run over; the last ones are written exactly.
void WriteInOrder(uint32_t* Row, const TPiece* P, size_t n, int Right) {
    size_t i = 0;
    for (; i < n && P[i].b + 7 < Right; ++i) {
        const uint64_t Two = uint64_t(P[i].Pixel) << 32 | P[i].Pixel;
        const uint64_t Eight[4] = {Two, Two, Two, Two};
        int x = P[i].a;
        do {
            std::memcpy(Row + x, Eight, sizeof Eight);
            x += 8;
        } while (x < P[i].b);
    }
    for (; i < n; ++i) FillRun(Row + P[i].a, P[i].b - P[i].a, P[i].Pixel);
}

// The spans of the list's ellipses, worked out a band of rows at a time (TEllipseRowsExact,
// without divisions) before the band's rows are walked, one ellipse after another. An
// ellipse's lower half mirrors its upper half: the spans of its upper rows are kept and its
// lower rows copy them, as long as the kept rows stay within a bound on memory.
class TEllipseBands {
public:
    TEllipseBands(const std::vector<TPlaced>& Shapes, const RECT& Area)
        : FSlot(Shapes.size()), FLeft(Area.left), FRight(Area.right) {
        size_t Kept = 0;
        for (size_t i = 0; i < Shapes.size(); ++i) {
            const TPlaced& S = Shapes[i];
            if (S.Kind != ZYN_SHAPE_ELLIPSE) continue;
            FSlot[i] = uint32_t(FEllipses.size());
            FEllipses.emplace_back(S.R.left, S.R.top, S.R.right, S.R.bottom);
            // The rows above the middle (the middle row of an odd height included).
            THalf H;
            H.Top = S.R.top;
            H.Bottom = S.R.bottom;
            H.First = std::max<int>(S.R.top, Area.top);
            H.Mid = int((int64_t(S.R.top) + S.R.bottom - 1) >> 1) + 1;
            H.Mirror = int64_t(S.R.top) + S.R.bottom - 1;
            H.Offset = Kept;
            const size_t Rows = size_t(std::max(0, std::min<int>(H.Mid, Area.bottom) - H.First));
            if (Kept + Rows > MaxKept) H.Mid = H.First;  // nothing kept
            Kept += H.Mid > H.First ? Rows : 0;
            FHalves.push_back(H);
        }
        FKept.resize(Kept);
        // Bands of up to 32 rows, fewer with many ellipses: the band's spans stay in the cache.
        FBand = std::clamp(int(32768 / std::max<size_t>(FEllipses.size(), 1)), 1, 32);
        FTable.resize(FEllipses.size() * size_t(FBand));
    }
    int Band() const { return FBand; }
    // Works out the spans of the ellipse Shape on rows [y0, y1) (a band, after the previous
    // band's).
    void Fill(uint32_t Shape, int y0, int y1) {
        const uint32_t e = FSlot[Shape];
        const TEllipseRowsExact& E = FEllipses[e];
        const THalf& H = FHalves[e];
        TSpan* Out = &FTable[size_t(e) * size_t(FBand)];  // row y0
        const int From = std::max(y0, H.Top), To = std::min(y1, H.Bottom);
        if (From >= To) return;  // not on the band (an ellipse that ended above it)
        const bool Keeps = H.Mid > H.First;
        // The upper rows, kept for the lower ones.
        const int UpTo = std::min(To, H.Mid);
        if (From < UpTo) {
            E.Rows(From, UpTo, FLeft, FRight, Out + (From - y0));
            if (Keeps)
                std::copy(Out + (From - y0), Out + (UpTo - y0),
                          &FKept[H.Offset + size_t(From - H.First)]);
        }
        // The lower rows whose mirror row was kept, then the others.
        const int Low = std::clamp(H.Mid, From, To);
        const int Copied = Keeps ? int(std::clamp<int64_t>(H.Mirror - H.First + 1, Low, To)) : Low;
        for (int y = Low; y < Copied; ++y)
            Out[y - y0] = FKept[H.Offset + size_t(H.Mirror - y - H.First)];
        if (Copied < To) E.Rows(Copied, To, FLeft, FRight, Out + (Copied - y0));
    }
    // The span of the ellipse Shape on row Row of the band (cut to the area).
    TSpan At(uint32_t Shape, size_t Row) const {
        return FTable[size_t(FSlot[Shape]) * size_t(FBand) + Row];
    }

private:
    static constexpr size_t MaxKept = size_t(1) << 20;
    struct THalf {
        int Top = 0, Bottom = 0;
        int First = 0, Mid = 0;  // the kept rows [First, Mid)
        int64_t Mirror = 0;      // top + bottom - 1: row y mirrors row Mirror - y
        size_t Offset = 0;       // where they are in FKept
    };
    std::vector<uint32_t> FSlot;
    std::vector<TEllipseRowsExact> FEllipses;
    std::vector<THalf> FHalves;
    std::vector<TSpan> FKept, FTable;
    int FBand = 1, FLeft, FRight;
};

// Rectangles and ellipses: one span per row each, so each row is painted from the last shape
// on it back, writing only what the later shapes left open, until the row is full. A
// rectangle's span is the same from its top to its bottom, so a row where no shape starts or
// ends and no ellipse passes gets the same pieces as the row above it. The rows are taken in
// bands: the spans of the ellipses on a band are worked out first, one ellipse after another
// (TEllipseRowsExact, without divisions), then the band's rows are walked.
void PaintRows(const TTarget& T, const std::vector<TPlaced>& Shapes) {
    TEllipseBands Spans(Shapes, T.Area);
    TActiveShapes Active(Shapes, T.Area);
    TRowPieces Walked;
    // The row's pieces, reused by the rows below while no shape starts, ends or bends there.
    // When the covered part is one span, the first Ordered pieces are in order from left to
    // right (up to RowEnd), and the others cover the rest of it.
    std::vector<TPiece> Pieces;
    size_t Ordered = 0;
    int RowEnd = 0;
    TSpan Cover{0, 0};  // what they cover when it is one span
    TCovered Covered;
    const bool OneClip = T.Clips.size() == 1;
    const RECT& Area = T.Area;
    for (int y0 = Area.top; y0 < Area.bottom; y0 += Spans.Band()) {
        const int y1 = std::min(y0 + Spans.Band(), int(Area.bottom));
        Active.ForBand(y1, [&](uint32_t i) {
            if (Shapes[i].Kind == ZYN_SHAPE_ELLIPSE) Spans.Fill(i, y0, y1);
        });
        for (int y = y0; y < y1; ++y) {
            const bool Fresh = Active.MoveTo(y) || Active.Ellipses();
            if (!Fresh && OneClip && Cover.first < Cover.second && y > Area.top) {
                // The same pieces as the row above, which they cover as one span: a copy.
                std::memcpy(T.Surface.Row(y) + Cover.first, T.Surface.Row(y - 1) + Cover.first,
                            size_t(Cover.second - Cover.first) * sizeof(uint32_t));
                continue;
            }
            if (Fresh) {
                const std::vector<uint32_t>& List = Active.List();
                const size_t Row = size_t(y - y0);
                auto SpanAt = [&](uint32_t i) {
                    const TPlaced& S = Shapes[i];
                    return S.Kind == ZYN_SHAPE_ELLIPSE
                               ? Spans.At(i, Row)
                               : TSpan{std::max<int>(S.R.left, Area.left),
                                       std::min<int>(S.R.right, Area.right)};
                };
                WalkRow(List, SpanAt, Area, Shapes, Walked, Covered);
                Pieces.assign(Walked.Left.rbegin() + ptrdiff_t(Walked.Left.size() - Walked.nl),
                              Walked.Left.rend());
                Pieces.insert(Pieces.end(), Walked.Right.begin(),
                              Walked.Right.begin() + ptrdiff_t(Walked.nr));
                Ordered = Walked.One ? Pieces.size() : 0;
                Cover = Walked.One ? TSpan{Walked.L, Walked.R} : TSpan{0, 0};
                RowEnd = Ordered ? Pieces.back().b : 0;
                Pieces.insert(Pieces.end(), Walked.Apart.begin(),
                              Walked.Apart.begin() + ptrdiff_t(Walked.na));
            }
            // The pieces running over into the holes are written before the holes' pieces.
            const size_t Fast = OneClip ? Ordered : 0;
            WriteInOrder(T.Surface.Row(y), Pieces.data(), Fast, RowEnd);
            for (size_t i = Fast; i < Pieces.size(); ++i)
                T.Write(y, Pieces[i].a, Pieces[i].b, Pieces[i].Pixel);
        }
    }
}

// Floor division with a remainder in [0, Den): Den > 0, Num of either sign.
void DivFloor(int64_t Num, int64_t Den, int64_t& Q, int64_t& Rem) {
    Q = Num / Den;
    Rem = Num % Den;
    if (Rem < 0) {
        Rem += Den;
        --Q;
    }
}

// A line painted down the area's rows in bands: the point of the walk LineTo uses
// (ForEachLinePoint) in each row, worked out once with a division and then advanced by
// adding a fixed amount per row, so a band costs no set-up. With dx, dy the distances and X, Y
// the steps taken from the start, a steep line (dy > dx) has the one column
// X = (2·dx·Y + dy) div (2·dy) in row Y; a flat one the columns from E(Y − 1) to E(Y), with
// E(Y) = ceil(dx·(2Y + 1) / (2·dy)), cut to [0, dx]. A line going up is walked from its
// bottom row with the same quantities stepped backwards: its remainder is kept as
// 2·dy − 1 − remainder, which makes the backward step the same code as the forward one.
struct TLineWalk {
    uint32_t Pixel = 0;
    bool Steep = false;
    bool Inside = false;  // every column of the line lies within the area
    int Next = 0;         // the next surface row to paint
    int Last = -1;        // the last surface row to paint
    int64_t Den = 1, Inc = 0, Rem = 0;
    // Steep: the column of row Next and its change when the remainder carries. Flat: the
    // columns between Trail and Lead belong to row Next; Lead moves by Step (and Carry) a row.
    int64_t Col = 0, Carry = 0;
    int64_t Trail = 0, Lead = 0, Step = 0;
    int64_t MinCol = 0, MaxCol = 0;  // the columns [MinCol, MaxCol) the line may touch

    // Prepares the walk of the line (x0, y0) → (x1, y1) within Area; false when it paints no
    // pixel there.
    bool Start(int x0, int y0, int x1, int y1, const RECT& Area, uint32_t APixel) {
        // 64 bits: a long line crossing the area far from its start would overflow dx·Y in 32.
        const int64_t dx = std::abs(int64_t(x1) - x0), dy = std::abs(int64_t(y1) - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        if (dx == 0 && dy == 0) return false;
        Pixel = APixel;
        Steep = dy > dx;
        // Columns the steps X land on: x0 + X going right, x0 − X going left, with X in
        // [0, dx] on a steep line (its last row may round up to dx) and in [0, dx) on a flat
        // one, whose runs are cut there.
        const int64_t Wide = Steep ? dx + 1 : dx;
        const int64_t Lo = sx > 0 ? x0 : int64_t(x0) - Wide + 1, Hi = Lo + Wide;
        MinCol = std::max<int64_t>(Lo, Area.left);
        MaxCol = std::min<int64_t>(Hi, Area.right);
        if (MinCol >= MaxCol) return false;
        Inside = MinCol == Lo && MaxCol == Hi;
        // The steps Y of the rows within the area; a flat line has points in its last row.
        const int64_t LastY = Steep ? dy - 1 : dy;
        const int64_t First =
            std::max<int64_t>(sy > 0 ? int64_t(Area.top) - y0 : int64_t(y0) - (Area.bottom - 1), 0);
        const int64_t End = std::min<int64_t>(
            sy > 0 ? int64_t(Area.bottom) - 1 - y0 : int64_t(y0) - Area.top, LastY);
        if (First > End) return false;
        // Rows are painted downwards: from step First going down, from step End going up.
        const int64_t Y = sy > 0 ? First : End;
        Next = int(y0 + sy * Y);
        Last = int(y0 + sy * (sy > 0 ? End : First));
        const bool Back = sy < 0;
        if (dy == 0) {  // one row, all of it
            Trail = sx > 0 ? x0 : x0 + 1;
            Lead = sx > 0 ? int64_t(x0) + dx : int64_t(x0) + 1 - dx;
            return true;
        }
        Den = 2 * dy;
        int64_t Q;
        if (Steep) {
            Inc = 2 * dx;
            DivFloor(2 * dx * Y + dy, Den, Q, Rem);
            Col = x0 + sx * Q;
            Carry = Back ? -sx : sx;
        } else {
            // E(k) as quotient and remainder of dx·(2k + 1) + Den − 1; the lead is E(Y) going
            // down the line and E(Y − 1) going up it, the trail the other one.
            auto Boundary = [&](int64_t E) { return sx > 0 ? x0 + E : x0 + 1 - E; };
            int64_t QT, RT;
            DivFloor(dx * (2 * (Back ? Y : Y - 1) + 1) + Den - 1, Den, QT, RT);
            DivFloor(dx * (2 * (Back ? Y - 1 : Y) + 1) + Den - 1, Den, Q, Rem);
            Trail = Boundary(QT);
            Lead = Boundary(Q);
            Step = (2 * dx) / Den * (sx > 0 ? 1 : -1) * (Back ? -1 : 1);
            Inc = (2 * dx) % Den;
            Carry = (sx > 0 ? 1 : -1) * (Back ? -1 : 1);
        }
        if (Back) Rem = Den - 1 - Rem;
        return true;
    }

    // Paints the line's rows in [Next, Bottom).
    void Paint(TSurface& S, int Bottom) {
        const int Stop = std::min(Bottom, Last + 1);
        if (Next >= Stop) return;
        if (Steep)
            PaintSteep(S, Stop);
        else
            PaintFlat(S, Stop);
    }

private:
    void PaintSteep(TSurface& S, int Stop) {
        uint32_t* Row = S.Row(Next);
        const ptrdiff_t Stride = S.Stride;
        int64_t c = Col, r = Rem;
        const int64_t d = Den, i = Inc, k = Carry;
        if (Inside) {
            for (int y = Next; y < Stop; ++y, Row += Stride) {
                Row[c] = Pixel;
                r += i;
                const bool Over = r >= d;
                r -= Over ? d : 0;
                c += Over ? k : 0;
            }
        } else {
            for (int y = Next; y < Stop; ++y, Row += Stride) {
                if (c >= MinCol && c < MaxCol) Row[c] = Pixel;
                r += i;
                const bool Over = r >= d;
                r -= Over ? d : 0;
                c += Over ? k : 0;
            }
        }
        Col = c;
        Rem = r;
        Next = Stop;
    }

    void PaintFlat(TSurface& S, int Stop) {
        int64_t t = Trail, l = Lead, r = Rem;
        for (int y = Next; y < Stop; ++y) {
            const int64_t a = std::max(std::min(t, l), MinCol),
                          b = std::min(std::max(t, l), MaxCol);
            if (a < b) FillRun(S.Row(y) + a, b - a, Pixel);
            t = l;
            r += Inc;
            const bool Over = r >= Den;
            r -= Over ? Den : 0;
            l += Step + (Over ? Carry : 0);
        }
        Trail = t;
        Lead = l;
        Rem = r;
        Next = Stop;
    }
};

// With lines among the shapes: every shape painted in order over the previous ones. A line
// owns few pixels of the many it passes, but finding them costs more than painting all its
// runs: a line is painted row by row (one column per row when steep, a run when flat).
// The area is painted in bands of rows, every shape in turn within a band, so the rows being
// painted stay in the cache. A line drawn again later with the same ends is painted only
// then, its later drawing hiding the earlier one everywhere. Each clipping rectangle is
// painted on its own: painting the list again over a pixel gives it the same colour, so
// overlapping rectangles do no harm.
void PaintInTurn(const TTarget& T, const std::vector<TPlaced>& Shapes) {
    std::vector<uint8_t> DrawnLater(Shapes.size());
    std::set<std::array<LONG, 4>> Lines;
    for (size_t i = Shapes.size(); i-- > 0;) {
        const RECT& R = Shapes[i].R;
        if (Shapes[i].Kind == ZYN_SHAPE_LINE)
            DrawnLater[i] = !Lines.insert({R.left, R.top, R.right, R.bottom}).second;
    }
    // Measured on a 1920 × 1080 bitmap: smaller bands lose more to leaving every line's loop
    // once per band, one band of all rows more to cache misses.
    constexpr int Band = 128;
    std::vector<TLineWalk> Walks(Shapes.size());
    std::vector<uint8_t> Paints(Shapes.size());
    for (const RECT& Clip : T.Clips) {
        const RECT A = Intersection(T.Area, Clip);
        if (Empty(A)) continue;
        for (size_t i = 0; i < Shapes.size(); ++i) {
            const TPlaced& S = Shapes[i];
            Paints[i] = S.Kind != ZYN_SHAPE_LINE ||
                        (!DrawnLater[i] &&
                         Walks[i].Start(S.R.left, S.R.top, S.R.right, S.R.bottom, A, S.Pixel));
        }
        for (int Top = A.top; Top < A.bottom; Top += Band) {
            const int Bottom = std::min<int>(Top + Band, A.bottom);
            for (size_t i = 0; i < Shapes.size(); ++i) {
                if (!Paints[i]) continue;
                const TPlaced& S = Shapes[i];
                if (S.Kind == ZYN_SHAPE_LINE) {
                    Walks[i].Paint(T.Surface, Bottom);
                    continue;
                }
                for (int y = std::max<int>(S.R.top, Top); y < std::min<int>(S.R.bottom, Bottom);
                     ++y) {
                    const auto [a, b] = RowSpan(S, y, A);
                    if (a < b) std::fill(T.Surface.Row(y) + a, T.Surface.Row(y) + b, S.Pixel);
                }
            }
        }
    }
}

// Lines after all the filled shapes, in fans (TLineFans): the filled shapes are painted first,
// then the lines in one pass. A rectangle over the whole area hides what comes before it, and
// when it is the last filled shape the lines' pass gives its colour to what they leave open.
// False when the lines are not in fans; nothing is painted then.
bool PaintFans(const TTarget& T, const std::vector<TPlaced>& Shapes) {
    size_t First = 0;
    while (First < Shapes.size() && Shapes[First].Kind != ZYN_SHAPE_LINE) ++First;
    std::vector<TListedLine> Lines;
    Lines.reserve(Shapes.size() - First);
    for (size_t i = First; i < Shapes.size(); ++i) {
        const TPlaced& S = Shapes[i];
        if (S.Kind != ZYN_SHAPE_LINE) return false;
        Lines.push_back({S.R.left, S.R.top, S.R.right, S.R.bottom, S.Pixel});
    }
    const auto Fans = TLineFans::Find(Lines);
    if (!Fans) return false;
    auto Covers = [&](const TPlaced& S) {
        return S.Kind == ZYN_SHAPE_RECT && S.R.left <= T.Area.left && S.R.top <= T.Area.top &&
               S.R.right >= T.Area.right && S.R.bottom >= T.Area.bottom;
    };
    size_t Cover = First;
    while (Cover > 0 && !Covers(Shapes[Cover - 1])) --Cover;
    if (Cover > 0 && Cover == First) {
        Fans->Paint(T.Surface, T.Area, T.Clips, &Shapes[Cover - 1].Pixel);
        return true;
    }
    Cover = Cover > 0 ? Cover - 1 : 0;
    PaintRows(T, std::vector<TPlaced>(Shapes.begin() + ptrdiff_t(Cover),
                                      Shapes.begin() + ptrdiff_t(First)));
    Fans->Paint(T.Surface, T.Area, T.Clips, nullptr);
    return true;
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
    if (!Lines)
        PaintRows(T, Placed);
    else if (!PaintFans(T, Placed))
        PaintInTurn(T, Placed);
    return TRUE;
}
