// Lines that come in fans, painted without visiting every line in every row (shapes_lines.cpp).
// Not part of the API: ZynPaintShapes uses it for the lines at the end of a shape list.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/win32/gdi_internal.h"

namespace GdiDetail {

// A line as MoveToEx and LineTo draw it with a one-pixel solid pen, in surface coordinates.
struct TListedLine {
    LONG x0, y0, x1, y1;
    uint32_t Pixel;
};

struct TFanGroup;

// Whether fans are walked eight positions at a time in vectors (AVX2): true where the
// processor has them. Tests turn it off to check the other walk.
bool& FanLanesAllowed();

// The lines of a list sorted into fans: lines from one edge to the opposite one whose ends'
// positions add up to the same sum, so that all of them pass through one point. In a row (or
// column) the lines of a fan land on positions that are monotone in the line's position on its
// edge, which lets a row be painted column by column, finding the line each column shows,
// instead of line by line.
class TLineFans {
public:
    // The lines sorted into fans; nullptr when they are too scattered for it to pay (lines
    // painted in turn cost less then).
    static std::unique_ptr<TLineFans> Find(const std::vector<TListedLine>& Lines);
    explicit TLineFans(std::vector<TFanGroup> Groups);
    ~TLineFans();
    TLineFans(const TLineFans&) = delete;
    TLineFans& operator=(const TLineFans&) = delete;

    // Paints the lines in list order, each over the earlier ones, within Area and each of Clips
    // (surface coordinates). With Base, pixels no line covers take that pixel; without, they
    // keep what the surface shows.
    void Paint(TSurface& S, const RECT& Area, const std::vector<RECT>& Clips,
               const uint32_t* Base) const;

private:
    std::vector<TFanGroup> FGroups;
    // Per line id: its list position + 1 (0: no line there) and its pixel.
    std::vector<uint32_t> FList, FColour;
};

}  // namespace GdiDetail
