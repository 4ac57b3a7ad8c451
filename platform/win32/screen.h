// The virtual screen's control surface: saving what is on it as PNG pictures and repainting
// it. The screen's size is the SM_CXSCREEN × SM_CYSCREEN metric (1024 × 768 unless changed
// through ZynSetSystemMetric); its pixels are 32-bit.
#pragma once

#include <vector>

#include "platform/rtl/types.h"
#include "platform/win32/gdi.h"

// The whole screen, one window as it shows on the screen (frame included, covered parts
// showing what covers them), a bitmap, or a rectangle of a DC, as a PNG file. FALSE when the
// file cannot be written or the handle is not valid.
BOOL ZynSaveScreenPNG(const String& FileName);
BOOL ZynSaveWindowPNG(HWND hWnd, const String& FileName);
BOOL ZynSaveBitmapPNG(HBITMAP hBitmap, const String& FileName);
// Fills the desktop colour where no window is and has every visible window painted again.
void ZynRepaintScreen();
// A pixel of the screen as COLORREF (CLR_INVALID outside).
COLORREF ZynScreenPixel(int X, int Y);

// While on, every DrawFocusRect on a screen DC (GetDC(nullptr)) is recorded with its screen
// rectangle, so that a test can follow an animation drawn straight on the screen. Turning it
// on empties the record.
void ZynTraceScreenFocusRects(bool On);
std::vector<RECT> ZynScreenFocusRects();
