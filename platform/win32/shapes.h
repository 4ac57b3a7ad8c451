// Solid shapes painted one over another in a single pass: the picture is the one that drawing
// each shape in turn gives. Without lines every pixel is written once, by the last shape
// covering it; lines are painted row by row in turn.
#pragma once

#include "platform/win32/gdi.h"

// A rectangle as PatBlt with a solid brush and PATCOPY fills it (the corners in any order);
// an ellipse as Ellipse draws it with a one-pixel pen and a brush of the same colour; a line
// as MoveToEx and LineTo draw it with a one-pixel solid pen, from (left, top) to (right,
// bottom) without the last point.
inline constexpr UINT ZYN_SHAPE_RECT = 0;
inline constexpr UINT ZYN_SHAPE_ELLIPSE = 1;
inline constexpr UINT ZYN_SHAPE_LINE = 2;

struct ZYNSHAPE {
    UINT Kind;
    RECT Bounds;  // logical coordinates
    COLORREF Color;
};

// Paints the shapes in order within Area (logical coordinates) and the DC's clipping; pixels
// no shape covers keep their colour. The DC's pen, brush, raster mode and current position
// are neither used nor changed.
BOOL ZynPaintShapes(HDC hdc, const RECT* Area, const ZYNSHAPE* Shapes, int Count);
