// Drawing on memory bitmaps: raster operations, shapes, blits, text and 3-D edges, checked
// pixel by pixel.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <vector>

#include "platform/win32/gdi.h"
#include "platform/win32/gdi_internal.h"
#include "platform/win32/shapes.h"
#include "platform/win32/shapes_lines.h"
#include "platform/win32/user.h"

namespace {

// A memory DC over a 32-bit bitmap of the given size, filled white.
struct TCanvasDC {
    HDC DC = nullptr;
    HBITMAP Bitmap = nullptr;
    HGDIOBJ Old = nullptr;
    TCanvasDC(int W, int H) {
        HDC Screen = GetDC(nullptr);
        DC = CreateCompatibleDC(Screen);
        Bitmap = CreateCompatibleBitmap(Screen, W, H);
        ReleaseDC(nullptr, Screen);
        Old = SelectObject(DC, Bitmap);
        PatBlt(DC, 0, 0, W, H, WHITENESS);
    }
    ~TCanvasDC() {
        SelectObject(DC, Old);
        DeleteObject(Bitmap);
        DeleteDC(DC);
    }
    COLORREF operator()(int x, int y) const { return GetPixel(DC, x, y); }
    // The bounding box of the pixels that are not white (right and bottom exclusive).
    RECT Inked(int W, int H) const {
        RECT R{W, H, 0, 0};
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (GetPixel(DC, x, y) != 0xFFFFFF) {
                    R.left = std::min<LONG>(R.left, x);
                    R.top = std::min<LONG>(R.top, y);
                    R.right = std::max<LONG>(R.right, x + 1);
                    R.bottom = std::max<LONG>(R.bottom, y + 1);
                }
        return R;
    }
};

TEST(Gdi, MulDivRoundsHalfAwayFromZero) {
    EXPECT_EQ(MulDiv(5, 1, 2), 3);
    EXPECT_EQ(MulDiv(-5, 1, 2), -3);
    EXPECT_EQ(MulDiv(7, 3, -2), -11);  // -10.5
    EXPECT_EQ(MulDiv(100000, 100000, 1000), 10000000);
    EXPECT_EQ(MulDiv(1, 2, 0), -1);
    EXPECT_EQ(MulDiv(0x7FFFFFFF, 4, 1), -1);
}

TEST(Gdi, AllSixteenBinaryRasterOperations) {
    // Pen 0x0000FF over destination 0x00FF0F per channel, following each mode's truth table.
    const COLORREF P = 0x0F00FF, D = 0x00FF0F;
    const COLORREF Want[16] = {
        0,                    // R2_BLACK
        ~(P | D) & 0xFFFFFF,  // R2_NOTMERGEPEN
        D & ~P & 0xFFFFFF,    // R2_MASKNOTPEN
        ~P & 0xFFFFFF,        // R2_NOTCOPYPEN
        P & ~D & 0xFFFFFF,    // R2_MASKPENNOT
        ~D & 0xFFFFFF,        // R2_NOT
        P ^ D,                // R2_XORPEN
        ~(P & D) & 0xFFFFFF,  // R2_NOTMASKPEN
        P & D,                // R2_MASKPEN
        ~(P ^ D) & 0xFFFFFF,  // R2_NOTXORPEN
        D,                    // R2_NOP
        (D | ~P) & 0xFFFFFF,  // R2_MERGENOTPEN
        P,                    // R2_COPYPEN
        (P | ~D) & 0xFFFFFF,  // R2_MERGEPENNOT
        P | D,                // R2_MERGEPEN
        0xFFFFFF,             // R2_WHITE
    };
    TCanvasDC C(4, 1);
    HPEN Pen = CreatePen(PS_SOLID, 1, P);
    SelectObject(C.DC, Pen);
    for (int Mode = R2_BLACK; Mode <= R2_WHITE; ++Mode) {
        SetPixel(C.DC, 0, 0, D);
        SetROP2(C.DC, Mode);
        MoveToEx(C.DC, 0, 0, nullptr);
        LineTo(C.DC, 1, 0);
        EXPECT_EQ(C(0, 0), Want[Mode - 1]) << "mode " << Mode;
        EXPECT_EQ(C(1, 0), 0xFFFFFFu) << "LineTo leaves its end point";
    }
    SelectObject(C.DC, GetStockObject(BLACK_PEN));
    DeleteObject(Pen);
}

TEST(Gdi, ShapesKeepInsideTheirRectangle) {
    TCanvasDC C(40, 30);
    HBRUSH Red = CreateSolidBrush(0x0000FF);
    SelectObject(C.DC, Red);
    Rectangle(C.DC, 2, 3, 12, 9);
    EXPECT_EQ(C(2, 3), 0u);          // pen on the edge
    EXPECT_EQ(C(11, 8), 0u);         // right and bottom edges are the last inside pixels
    EXPECT_EQ(C(12, 8), 0xFFFFFFu);  // ... and nothing beyond
    EXPECT_EQ(C(5, 5), 0x0000FFu);   // brush inside
    PatBlt(C.DC, 0, 0, 40, 30, WHITENESS);
    Ellipse(C.DC, 5, 5, 25, 21);
    const RECT Box = C.Inked(40, 30);
    EXPECT_EQ(Box.left, 5);
    EXPECT_EQ(Box.top, 5);
    EXPECT_EQ(Box.right, 25);
    EXPECT_EQ(Box.bottom, 21);
    // Symmetric about both axes.
    for (int y = 5; y < 21; ++y)
        for (int x = 5; x < 25; ++x) ASSERT_EQ(C(x, y), C(29 - x, y)) << x << "," << y;
    for (int y = 5; y < 21; ++y)
        for (int x = 5; x < 25; ++x) ASSERT_EQ(C(x, y), C(x, 25 - y)) << x << "," << y;
    EXPECT_EQ(C(15, 13), 0x0000FFu);
    EXPECT_EQ(C(5, 5), 0xFFFFFFu);  // corner outside the ellipse
    SelectObject(C.DC, GetStockObject(WHITE_BRUSH));
    DeleteObject(Red);
}

// Draws each shape of the list in turn with the pen, brush and drawing call it stands for.
void DrawInTurn(HDC DC, const std::vector<ZYNSHAPE>& List) {
    for (const ZYNSHAPE& S : List) {
        HPEN Pen = CreatePen(PS_SOLID, 1, S.Color);
        HBRUSH Brush = CreateSolidBrush(S.Color);
        HGDIOBJ OldPen = SelectObject(DC, Pen), OldBrush = SelectObject(DC, Brush);
        const RECT& B = S.Bounds;
        if (S.Kind == ZYN_SHAPE_RECT)
            PatBlt(DC, B.left, B.top, B.right - B.left, B.bottom - B.top, PATCOPY);
        else if (S.Kind == ZYN_SHAPE_ELLIPSE)
            Ellipse(DC, B.left, B.top, B.right, B.bottom);
        else {
            MoveToEx(DC, B.left, B.top, nullptr);
            LineTo(DC, B.right, B.bottom);
        }
        SelectObject(DC, OldPen);
        SelectObject(DC, OldBrush);
        DeleteObject(Pen);
        DeleteObject(Brush);
    }
}

// Paints the list once with ZynPaintShapes and once shape by shape, on bitmaps of W + 4 by
// H + 3 with a shifted origin, the given clipping rectangles and the area (0, 0, W, H); the
// pictures must be the same pixel for pixel.
void ExpectSameAsInTurn(const std::vector<ZYNSHAPE>& List, const std::vector<RECT>& Clips,
                        int W = 32, int H = 22) {
    TCanvasDC Turn(W + 4, H + 3), Once(W + 4, H + 3);
    const RECT Area{0, 0, W, H};
    for (HDC DC : {Turn.DC, Once.DC}) {
        SetViewportOrgEx(DC, 2, 1, nullptr);
        for (size_t i = 0; i < Clips.size(); ++i) {
            const RECT& C = Clips[i];
            if (i == 0)
                IntersectClipRect(DC, C.left, C.top, C.right, C.bottom);
            else
                ExcludeClipRect(DC, C.left, C.top, C.right, C.bottom);
        }
    }
    IntersectClipRect(Turn.DC, Area.left, Area.top, Area.right, Area.bottom);
    DrawInTurn(Turn.DC, List);
    ASSERT_TRUE(ZynPaintShapes(Once.DC, &Area, List.data(), int(List.size())));
    for (HDC DC : {Turn.DC, Once.DC}) {
        SetViewportOrgEx(DC, 0, 0, nullptr);
        SelectClipRgn(DC, nullptr);
    }
    for (int y = 0; y < H + 3; ++y)
        for (int x = 0; x < W + 4; ++x) ASSERT_EQ(Once(x, y), Turn(x, y)) << x << "," << y;
}

// Painting a list of shapes in one pass gives the picture of drawing them one over another,
// with overlapping (not nested) shapes, shapes past the area, a shifted origin and clipping.
TEST(Gdi, ShapeListPaintsWhatDrawingInTurnPaints) {
    const std::vector<ZYNSHAPE> Lists[] = {
        {{ZYN_SHAPE_RECT, {2, 3, 30, 20}, 0x0000FF},
         {ZYN_SHAPE_ELLIPSE, {25, 1, 5, 22}, 0x00FF00},
         {ZYN_SHAPE_RECT, {-4, 8, 12, 12}, 0xFF0000},
         {ZYN_SHAPE_RECT, {20, 15, 14, 2}, 0x808080},
         {ZYN_SHAPE_ELLIPSE, {10, 10, 40, 13}, 0x00FFFF},
         {ZYN_SHAPE_ELLIPSE, {3, 3, 3, 9}, 0x123456}},
        {{ZYN_SHAPE_LINE, {0, 0, 35, 24}, 0x0000FF},
         {ZYN_SHAPE_RECT, {5, 5, 15, 15}, 0x00FF00},
         {ZYN_SHAPE_LINE, {34, 1, 2, 23}, 0xFF0000},
         {ZYN_SHAPE_LINE, {20, 30, 21, -5}, 0x808080},
         {ZYN_SHAPE_ELLIPSE, {18, 2, 30, 20}, 0x00FFFF}},
    };
    for (const auto& List : Lists) ExpectSameAsInTurn(List, {{1, 0, 31, 21}});
}

// Families of shapes as the gradients list them, each step drawn over the previous ones:
// ellipse pairs growing from opposite corners, ellipses shrinking to the middle and to one
// corner, and bars. The sizes are odd, tiny, tall and wide; the clippings cut the top rows
// off the area and hold a hole.
TEST(Gdi, ShapeListFamiliesMatchDrawingInTurn) {
    const std::pair<int, int> Sizes[] = {{32, 22}, {7, 41}, {63, 5}, {1, 1}, {2, 3}, {17, 17}};
    for (const auto& [W, H] : Sizes) {
        const int Steps = std::max(W, H);
        std::vector<ZYNSHAPE> Pairs{{ZYN_SHAPE_RECT, {0, 0, W, H}, 0x101010}}, Middle = Pairs,
                                                                               Corner = Pairs;
        for (int n = 0; n < Steps; ++n) {
            const COLORREF C = COLORREF(0x0000F0 + n * 0x010305);
            const int dx = n * W / Steps + 1, dy = n * H / Steps + 1;
            Pairs.push_back({ZYN_SHAPE_ELLIPSE, {dx, dy, W, H}, C});
            Pairs.push_back({ZYN_SHAPE_ELLIPSE, {W - dx, H - dy, 0, 0}, C ^ 0xFF00});
            Middle.push_back({ZYN_SHAPE_ELLIPSE, {dx / 2, dy / 2, W - dx / 2, H - dy / 2}, C});
            Corner.push_back({ZYN_SHAPE_ELLIPSE, {dx - 1, dy - 1, W + 3, H + 2}, C});
        }
        // Shapes without height or width paint nothing.
        Pairs.push_back({ZYN_SHAPE_ELLIPSE, {0, H / 2, W, H / 2}, 0xFFFFFF});
        Pairs.push_back({ZYN_SHAPE_RECT, {0, H / 2, W, H / 2}, 0xFFFFFF});
        Pairs.push_back({ZYN_SHAPE_ELLIPSE, {W / 2, 0, W / 2, H}, 0xFFFFFF});
        // Rows repeating the row above: bars laid apart from the middle outwards, over the
        // whole area and over part of it (the covered part several spans).
        std::vector<ZYNSHAPE> Bars{{ZYN_SHAPE_RECT, {0, 0, W, H}, 0x101010}}, Loose;
        for (int n = 0; n < W / 2; ++n) {
            const COLORREF C = COLORREF(0x00F000 + n * 0x030201);
            for (ZYNSHAPE S :
                 {ZYNSHAPE{ZYN_SHAPE_RECT, {W / 2 - 2 * n - 1, 0, W / 2 - 2 * n, H}, C},
                  ZYNSHAPE{ZYN_SHAPE_RECT, {W / 2 + 2 * n, 1, W / 2 + 2 * n + 1, H}, C}}) {
                Bars.insert(Bars.begin() + 1, S);
                Loose.insert(Loose.begin(), S);
            }
        }
        for (const auto* List : {&Pairs, &Middle, &Corner, &Bars, &Loose}) {
            ExpectSameAsInTurn(*List, {{0, 0, W, H}}, W, H);
            ExpectSameAsInTurn(*List, {{1, H / 4, W, H}, {W / 3, H / 2, W / 2 + 1, H - 1}}, W, H);
        }
    }
}

// The painter keeps the spans of the ellipses' upper halves for their lower halves up to a
// bound on memory; ellipses past it work out every row. Many tall ellipses pass the bound.
TEST(Gdi, ShapeListManyTallEllipsesMatchDrawingInTurn) {
    const int W = 40, H = 4000;
    std::vector<ZYNSHAPE> List{{ZYN_SHAPE_RECT, {0, 0, W, H}, 0x101010}};
    for (int n = 0; n < 600; ++n)
        List.push_back({ZYN_SHAPE_ELLIPSE,
                        {n % 17 - 8, n % 5, W - n % 13, H - n % 7},
                        COLORREF(0x0000F0 + n * 0x010305)});
    ExpectSameAsInTurn(List, {{0, 3, W, H}}, W, H);
}

// The painter and Ellipse work out ellipse rows on integers; the spans must be those of the
// floating-point formula for every box, including pixel centres lying exactly on the ellipse,
// boxes far from the origin and boxes too large for the integer arithmetic.
TEST(Gdi, EllipseRowsOnIntegersMatchTheFormula) {
    auto Check = [](int l, int t, int r, int b) {
        const GdiDetail::TEllipseRows Formula(l, t, r, b);
        const GdiDetail::TEllipseRowsExact Exact(l, t, r, b);
        std::vector<std::pair<int, int>> Rows(size_t(b - t));
        Exact.Rows(t, b, INT_MIN, INT_MAX, Rows.data());
        for (int y = t; y < b; ++y) {
            ASSERT_EQ(Exact.Span(y), Formula.Span(y))
                << l << "," << t << "," << r << "," << b << " row " << y;
            ASSERT_EQ(Rows[size_t(y - t)], Formula.Span(y))
                << l << "," << t << "," << r << "," << b << " row " << y;
        }
    };
    for (int A = 1; A <= 48; ++A)
        for (int B = 1; B <= 48; ++B) {
            Check(0, 0, A, B);
            Check(-5, 7, A - 5, B + 7);
        }
    std::mt19937 Random(7);
    for (int k = 0; k < 600; ++k) {
        const bool Huge = k % 100 == 0;
        const int A = 1 + int(Random() % (Huge ? 70000 : 4000));
        const int B = 1 + int(Random() % (Huge ? 70000 : 3000));
        const int l = int(Random() % 2000000) - 1000000, t = int(Random() % 2000000) - 1000000;
        Check(l, t, l + A, t + B);
    }
}

// Lines are painted a row at a time (a column per row when steep, a run when flat): every
// direction and slope, horizontal, vertical and single-point lines, lines leaving the area on
// each side and a line drawn twice, under one clipping rectangle and under a clipping with a
// hole in it.
TEST(Gdi, ShapeListLinesMatchLineTo) {
    std::vector<ZYNSHAPE> List{{ZYN_SHAPE_RECT, {0, 0, 32, 22}, 0x404040}};
    const RECT Lines[] = {{3, 2, 29, 7},    {29, 8, 3, 3},   {4, 20, 30, 15},  {30, 14, 2, 19},
                          {5, 1, 9, 21},    {12, 21, 8, 0},  {20, 3, 16, 20},  {27, 19, 30, 2},
                          {1, 10, 31, 10},  {31, 12, 1, 12}, {15, 0, 15, 22},  {17, 22, 17, 0},
                          {6, 6, 6, 6},     {2, 2, 20, 20},  {20, 2, 2, 20},   {0, 0, 31, 1},
                          {-8, -3, 40, 25}, {40, 5, -10, 9}, {10, -6, 14, 30}, {25, 30, 22, -9},
                          {3, 2, 29, 7}};
    COLORREF Colour = 0x0000F0;
    for (const RECT& L : Lines) {
        List.push_back({ZYN_SHAPE_LINE, L, Colour});
        Colour = (Colour * 7 + 0x1F3D5B) & 0xFFFFFF;
    }
    // A fan of lines through one point, as the circle gradients draw them.
    for (int a = -3; a <= 35; ++a) {
        List.push_back({ZYN_SHAPE_LINE, {a, 0, 32 - a, 22}, Colour});
        Colour = (Colour * 7 + 0x1F3D5B) & 0xFFFFFF;
    }
    // Long lines crossing the area, whose row arithmetic overflows 32 bits.
    List.push_back({ZYN_SHAPE_LINE, {-40000, -60000, 40016, 60000}, 0x00C0C0});
    List.push_back({ZYN_SHAPE_LINE, {-90000, 20, 90000, 2}, 0xC000C0});
    ExpectSameAsInTurn(List, {{1, 0, 31, 21}});
    ExpectSameAsInTurn(List, {{0, 0, 32, 22}, {8, 5, 20, 12}});
}

// Fans of lines through a point near the middle, as the circle gradients draw them, on an
// area taller than the bands it is painted in, and random lines of every slope; lines are
// drawn again with new colours so that later lines hide parts of earlier ones.
TEST(Gdi, ShapeListLineFansMatchLineTo) {
    const int W = 150, H = 290;
    std::vector<ZYNSHAPE> List{{ZYN_SHAPE_RECT, {0, 0, W, H}, 0x404040}};
    COLORREF Colour = 0x0000F0;
    auto Add = [&](RECT L) {
        List.push_back({ZYN_SHAPE_LINE, L, Colour});
        Colour = (Colour * 7 + 0x1F3D5B) & 0xFFFFFF;
    };
    for (int Round = 0; Round < 2; ++Round)
        for (int k = -4; k <= W + 6; ++k) {
            Add({k, 0, W - k, H});
            if (k <= H + 6) Add({0, k, W, H - k});
        }
    uint32_t Seed = 12345;
    auto Next = [&](int Range) {
        Seed = Seed * 1103515245 + 12345;
        return int((Seed >> 8) % uint32_t(Range)) - Range / 4;
    };
    for (int k = 0; k < 300; ++k) Add({Next(2 * W), Next(2 * H), Next(2 * W), Next(2 * H)});
    ExpectSameAsInTurn(List, {{1, 0, W - 1, H - 1}}, W, H);
    ExpectSameAsInTurn(List, {{0, 0, W, H}, {30, 120, 70, 160}}, W, H);
}

// Runs Check with fans walked one position at a time and, where the processor can, eight at a
// time in vectors.
template <class F>
void ForEachFanWalk(F&& Check) {
    const bool Vectors = GdiDetail::FanLanesAllowed();
    for (const bool Lanes : {false, true}) {
        if (Lanes && !Vectors) break;
        GdiDetail::FanLanesAllowed() = Lanes;
        Check();
    }
    GdiDetail::FanLanesAllowed() = Vectors;
}

// The lines of a fan list, as ZynPaintShapes hands them on, must be recognised as fans:
// otherwise the comparisons below would only check the painting in turn.
void ExpectFans(const std::vector<ZYNSHAPE>& List) {
    std::vector<GdiDetail::TListedLine> Lines;
    for (const ZYNSHAPE& S : List)
        if (S.Kind == ZYN_SHAPE_LINE)
            Lines.push_back({S.Bounds.left, S.Bounds.top, S.Bounds.right, S.Bounds.bottom, 0});
    EXPECT_NE(GdiDetail::TLineFans::Find(Lines), nullptr);
}

// Fans through the middle of every small area, as the circle gradients draw them: a fan
// between the top and bottom rows and one between the left and right columns, interleaved,
// with lines past the ends of the edges, lines drawn again later, colours changing from line
// to line, and variants with the lines drawn backwards, with the fans' edges outside the area,
// with lines missing and with the list order shuffled (so that later lines are not the
// outer ones), the last two over an ellipse instead of a rectangle covering the area. Under
// one clipping rectangle and under a clipping with a hole.
void ExpectFansOnSmallAreas() {
    uint32_t Seed = 99;
    auto Random = [&](uint32_t Range) {
        Seed = Seed * 1103515245 + 12345;
        return (Seed >> 8) % Range;
    };
    for (int Variant = 0; Variant < 5; ++Variant)
        for (int H = 1; H <= 13; ++H)
            for (int W = 1; W <= 13; ++W) {
                const int Out = Variant == 2 ? 3 : 0;  // edges beyond the area
                // From the variant with lines missing on, an ellipse that leaves the corners
                // open lies under the lines instead of a rectangle over the whole area.
                std::vector<ZYNSHAPE> List{
                    Variant < 3 ? ZYNSHAPE{ZYN_SHAPE_RECT, {0, 0, W, H}, 0x404040}
                                : ZYNSHAPE{ZYN_SHAPE_ELLIPSE, {-1, -1, W + 1, H}, 0x404040}};
                COLORREF Colour = 0x0000F0;
                auto Add = [&](RECT L) {
                    if (Variant == 1) L = {L.right, L.bottom, L.left, L.top};
                    if (Variant == 3 && Random(3) == 0) return;
                    List.push_back({ZYN_SHAPE_LINE, L, Colour});
                    Colour = (Colour * 7 + 0x1F3D5B) & 0xFFFFFF;
                };
                for (int Round = 0; Round < 2; ++Round)
                    for (int k = -3; k <= std::max(W, H) + 3; ++k) {
                        if (k <= W + 3) Add({k, -Out, W - k, H + Out});
                        if (k <= H + 3) Add({-Out, k, W + Out, H - k});
                    }
                if (Variant == 4)
                    for (size_t i = List.size() - 1; i > 1; --i)
                        std::swap(List[i], List[1 + Random(uint32_t(i))]);
                ExpectFans(List);
                ExpectSameAsInTurn(List, {{0, 0, W, H}}, W, H);
                ExpectSameAsInTurn(List, {{1, 0, W, H - 1}, {W / 3, H / 3, W / 2 + 1, H / 2 + 1}},
                                   W, H);
                if (::testing::Test::HasFatalFailure()) return;
            }
}

TEST(Gdi, ShapeListFansMatchLineToOnEverySmallArea) {
    ForEachFanWalk([] { ExpectFansOnSmallAreas(); });
}

// Fans at the real size of a window, wide and tall, with their crossing point off the middle
// and the area not at the origin of the surface: a few of every size's rows and columns are
// where rounding ties and the turn of the pieces' direction fall.
TEST(Gdi, ShapeListFansMatchLineToOnLargeAreas) {
    ForEachFanWalk([] {
        const int Sizes[][2] = {{300, 171}, {171, 300}, {257, 256}};
        for (const auto& [W, H] : Sizes) {
            std::vector<ZYNSHAPE> List{{ZYN_SHAPE_RECT, {0, 0, W, H}, 0x404040}};
            COLORREF Colour = 0x0000F0;
            for (int k = -2; k <= std::max(W, H) + 9; ++k) {
                if (k <= W + 9) List.push_back({ZYN_SHAPE_LINE, {k, 0, W - 7 - k, H}, Colour});
                if (k <= H + 9)
                    List.push_back({ZYN_SHAPE_LINE, {0, k, W, H + 5 - k}, ~Colour & 0xFFFFFF});
                Colour = (Colour * 7 + 0x1F3D5B) & 0xFFFFFF;
            }
            ExpectFans(List);
            ExpectSameAsInTurn(List, {{0, 0, W, H}}, W, H);
            ExpectSameAsInTurn(
                List, {{2, 1, W - 3, H}, {W / 2 - 9, H / 2 - 7, W / 2 + 8, H / 2 + 9}}, W, H);
        }
    });
}

TEST(Gdi, FocusRectangleTwiceRestores) {
    TCanvasDC C(30, 20);
    HBRUSH B = CreateHatchBrush(HS_DIAGCROSS, 0x336699);
    RECT All{0, 0, 30, 20};
    FillRect(C.DC, &All, B);
    std::vector<COLORREF> Before;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) Before.push_back(C(x, y));
    RECT F{3, 2, 20, 15};
    DrawFocusRect(C.DC, &F);
    int Changed = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) Changed += C(x, y) != Before[static_cast<size_t>(y * 30 + x)];
    EXPECT_GT(Changed, 20);
    DrawFocusRect(C.DC, &F);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(C(x, y), Before[static_cast<size_t>(y * 30 + x)]) << x << "," << y;
    DeleteObject(B);
}

TEST(Gdi, HatchBrushHonoursBackgroundMode) {
    TCanvasDC C(8, 8);
    HBRUSH B = CreateHatchBrush(HS_HORIZONTAL, 0x0000FF);
    SelectObject(C.DC, B);
    SetBkColor(C.DC, 0x00FF00);
    PatBlt(C.DC, 0, 0, 8, 8, PATCOPY);
    EXPECT_EQ(C(0, 7), 0x0000FFu);
    EXPECT_EQ(C(0, 0), 0x00FF00u);
    PatBlt(C.DC, 0, 0, 8, 8, WHITENESS);
    SetBkMode(C.DC, TRANSPARENT);
    PatBlt(C.DC, 0, 0, 8, 8, PATCOPY);
    EXPECT_EQ(C(3, 7), 0x0000FFu);
    EXPECT_EQ(C(3, 0), 0xFFFFFFu);
    SelectObject(C.DC, GetStockObject(WHITE_BRUSH));
    DeleteObject(B);
}

TEST(Gdi, BlitsConvertBetweenMonochromeAndColour) {
    TCanvasDC Colour(4, 1);
    SetPixel(Colour.DC, 0, 0, 0x123456);
    SetPixel(Colour.DC, 1, 0, 0xABCDEF);
    // Colour to monochrome: the source's background colour becomes 1 (white).
    HDC MonoDC = CreateCompatibleDC(nullptr);
    HBITMAP Mono = CreateBitmap(4, 1, 1, 1, nullptr);
    HGDIOBJ Old = SelectObject(MonoDC, Mono);
    SetBkColor(Colour.DC, 0xABCDEF);
    BitBlt(MonoDC, 0, 0, 4, 1, Colour.DC, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(MonoDC, 0, 0), 0u);
    EXPECT_EQ(GetPixel(MonoDC, 1, 0), 0xFFFFFFu);
    // Monochrome to colour: 0 takes the text colour, 1 the background colour.
    SetTextColor(Colour.DC, 0x0000FF);
    SetBkColor(Colour.DC, 0x00FF00);
    BitBlt(Colour.DC, 2, 0, 2, 1, MonoDC, 0, 0, SRCCOPY);
    EXPECT_EQ(Colour(2, 0), 0x0000FFu);
    EXPECT_EQ(Colour(3, 0), 0x00FF00u);
    SelectObject(MonoDC, Old);
    DeleteObject(Mono);
    DeleteDC(MonoDC);
}

TEST(Gdi, StretchPicksNearestPixelsAndMirrors) {
    TCanvasDC Src(2, 1);
    SetPixel(Src.DC, 0, 0, 0x0000FF);
    SetPixel(Src.DC, 1, 0, 0x00FF00);
    TCanvasDC Dst(4, 2);
    StretchBlt(Dst.DC, 0, 0, 4, 2, Src.DC, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(Dst(0, 0), 0x0000FFu);
    EXPECT_EQ(Dst(1, 1), 0x0000FFu);
    EXPECT_EQ(Dst(2, 0), 0x00FF00u);
    EXPECT_EQ(Dst(3, 1), 0x00FF00u);
    StretchBlt(Dst.DC, 4, 0, -4, 1, Src.DC, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(Dst(0, 0), 0x00FF00u);
    EXPECT_EQ(Dst(3, 0), 0x0000FFu);
}

TEST(Gdi, DrawTextMeasuresWhatItDraws) {
    TCanvasDC C(200, 100);
    HFONT F = CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    SelectObject(C.DC, F);
    SetBkMode(C.DC, TRANSPARENT);
    SetTextColor(C.DC, 0);
    struct TCase {
        const char* Text;
        UINT Format;
        int Lines;
    } Cases[] = {
        {"Hello, world", DT_SINGLELINE, 1},
        {"One two three four five six", DT_WORDBREAK, 3},
        {"First\nSecond line", 0, 2},
        {"&File", DT_SINGLELINE, 1},
    };
    TEXTMETRIC TM;
    GetTextMetrics(C.DC, &TM);
    for (const TCase& T : Cases) {
        PatBlt(C.DC, 0, 0, 200, 100, WHITENESS);
        RECT Calc{10, 10, 110, 10};
        const int H = DrawText(C.DC, T.Text, -1, &Calc, T.Format | DT_CALCRECT);
        EXPECT_EQ(H, T.Lines * TM.tmHeight) << T.Text;
        EXPECT_EQ(Calc.bottom - Calc.top, H) << T.Text;
        EXPECT_LE(Calc.right - Calc.left, 100 + 60) << T.Text;
        RECT Draw = Calc;
        DrawText(C.DC, T.Text, -1, &Draw, T.Format | DT_NOCLIP);
        const RECT Ink = C.Inked(200, 100);
        // Every drawn pixel lies in the measured rectangle, and the ink reaches near its ends.
        EXPECT_GE(Ink.left, Calc.left) << T.Text;
        EXPECT_LE(Ink.right, Calc.right) << T.Text;
        EXPECT_GE(Ink.top, Calc.top) << T.Text;
        EXPECT_LE(Ink.bottom, Calc.bottom) << T.Text;
        EXPECT_LE(Calc.right - Ink.right, 3) << T.Text;
        EXPECT_LE(Ink.left - Calc.left, 2) << T.Text;
    }
    SIZE S;
    GetTextExtentPoint32(C.DC, "Hello", 5, &S);
    SIZE S2;
    GetTextExtentPoint32(C.DC, "HelloHello", 10, &S2);
    EXPECT_EQ(S2.cx, 2 * S.cx);
    EXPECT_EQ(S.cy, TM.tmHeight);
    SelectObject(C.DC, GetStockObject(DEFAULT_GUI_FONT));
    DeleteObject(F);
}

TEST(Gdi, DrawTextCentresAndShortens) {
    TCanvasDC C(120, 40);
    SetBkMode(C.DC, TRANSPARENT);
    RECT R{0, 0, 120, 40};
    DrawText(C.DC, "Mid", 3, &R, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    const RECT Ink = C.Inked(120, 40);
    EXPECT_NEAR((Ink.left + Ink.right) / 2.0, 60, 3);
    EXPECT_NEAR((Ink.top + Ink.bottom) / 2.0, 20, 4);
    RECT Narrow{0, 0, 40, 20};
    RECT Calc = Narrow;
    DrawText(C.DC, "A rather long caption", -1, &Calc,
             DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
    EXPECT_LE(Calc.right, 40);
}

TEST(Gdi, EdgesUseTheSystemColours) {
    TCanvasDC C(10, 10);
    RECT R{0, 0, 10, 10};
    DrawEdge(C.DC, &R, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
    EXPECT_EQ(C(0, 0), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(C(9, 9), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(C(1, 1), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(C(8, 8), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(C(5, 5), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(R.left, 2);
    EXPECT_EQ(R.right, 8);
    RECT Box{0, 0, 13, 13};
    DrawFrameControl(C.DC, &Box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
    EXPECT_EQ(C(0, 0), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(C(2, 2), GetSysColor(COLOR_WINDOW));
    int Marked = 0;
    for (int y = 2; y < 11; ++y)
        for (int x = 2; x < 11; ++x) Marked += C(x, y) == GetSysColor(COLOR_WINDOWTEXT);
    EXPECT_EQ(Marked, 21);  // the 7 × 3 check mark
}

TEST(Gdi, ClippingAndSaveRestore) {
    TCanvasDC C(20, 20);
    const int Saved = SaveDC(C.DC);
    IntersectClipRect(C.DC, 5, 5, 15, 15);
    ExcludeClipRect(C.DC, 8, 8, 10, 10);
    PatBlt(C.DC, 0, 0, 20, 20, BLACKNESS);
    EXPECT_EQ(C(5, 5), 0u);
    EXPECT_EQ(C(4, 4), CLR_INVALID);  // outside the clipping, as the platform answers
    RestoreDC(C.DC, Saved);
    EXPECT_EQ(C(4, 4), 0xFFFFFFu);
    EXPECT_EQ(C(8, 8), 0xFFFFFFu);
    PatBlt(C.DC, 0, 0, 20, 20, BLACKNESS);
    EXPECT_EQ(C(4, 4), 0u);
}

TEST(Gdi, DeviceCapsAndStaleHandles) {
    HDC Screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(Screen, HORZRES), 1024);
    EXPECT_EQ(GetDeviceCaps(Screen, VERTRES), 768);
    EXPECT_EQ(GetDeviceCaps(Screen, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(Screen, LOGPIXELSY), 96);
    ReleaseDC(nullptr, Screen);
    HBRUSH B = CreateSolidBrush(0x123456);
    EXPECT_TRUE(DeleteObject(B));
    EXPECT_FALSE(DeleteObject(B));
    HDC Mem = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(Mem, B), nullptr);
    // A new memory DC holds the 1 × 1 monochrome bitmap, so its compatible bitmaps are
    // monochrome too.
    HBITMAP M = CreateCompatibleBitmap(Mem, 4, 4);
    BITMAP Info;
    ASSERT_EQ(GetObject(M, sizeof Info, &Info), static_cast<int>(sizeof Info));
    EXPECT_EQ(Info.bmBitsPixel, 1);
    DeleteObject(M);
    DeleteDC(Mem);
    EXPECT_FALSE(DeleteDC(Mem));
}

TEST(Gdi, DIBSectionSharesItsBits) {
    BITMAPINFO BI{};
    BI.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    BI.bmiHeader.biWidth = 3;
    BI.bmiHeader.biHeight = 2;  // bottom-up
    BI.bmiHeader.biPlanes = 1;
    BI.bmiHeader.biBitCount = 32;
    void* Bits = nullptr;
    HBITMAP H = CreateDIBSection(nullptr, &BI, DIB_RGB_COLORS, &Bits, nullptr, 0);
    ASSERT_TRUE(H);
    HDC DC = CreateCompatibleDC(nullptr);
    SelectObject(DC, H);
    SetPixel(DC, 0, 0, 0x0000FF);  // top-left: the last row in memory
    auto* Px = static_cast<uint32_t*>(Bits);
    EXPECT_EQ(Px[3], 0xFF0000u);  // blue, green, red bytes: red is the third
    DeleteDC(DC);
    DeleteObject(H);
}

}  // namespace
