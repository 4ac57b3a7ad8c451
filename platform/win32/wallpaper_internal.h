// The desktop picture, drawn by the screen's desktop painter (the window lock is held).
#pragma once

#include <vector>

#include "platform/win32/gdi_internal.h"
#include "platform/win32/windef.h"

namespace UserDetail {
// Draws the wallpaper, if there is one, on the given screen rectangles.
void PaintWallpaperLocked(GdiDetail::TSurface& Screen, const std::vector<RECT>& Areas);
}  // namespace UserDetail
