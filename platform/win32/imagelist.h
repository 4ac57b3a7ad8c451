// Image lists: equally sized images, each with an optional mask, drawn transparently.
#pragma once

#include "platform/win32/gdi.h"

struct HIMAGELIST__;
using HIMAGELIST = HIMAGELIST__*;

inline constexpr UINT ILC_MASK = 0x0001;
inline constexpr UINT ILC_COLOR = 0x0000;
inline constexpr UINT ILC_COLORDDB = 0x00FE;
inline constexpr UINT ILC_COLOR4 = 0x0004;
inline constexpr UINT ILC_COLOR8 = 0x0008;
inline constexpr UINT ILC_COLOR16 = 0x0010;
inline constexpr UINT ILC_COLOR24 = 0x0018;
inline constexpr UINT ILC_COLOR32 = 0x0020;

inline constexpr UINT ILD_NORMAL = 0x0000;
inline constexpr UINT ILD_TRANSPARENT = 0x0001;
inline constexpr UINT ILD_MASK = 0x0010;
// Bits 8 to 11 of a drawing style name an overlay image (1 to 15) drawn over the image.
inline constexpr UINT ILD_OVERLAYMASK = 0x0F00;
constexpr UINT INDEXTOOVERLAYMASK(UINT i) { return i << 8; }
inline constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
inline constexpr COLORREF CLR_DEFAULT = 0xFF000000;

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow);
BOOL ImageList_Destroy(HIMAGELIST himl);
// Adds the images of a bitmap as wide as one or more images; returns the first new index or -1.
int ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask);
// As ImageList_Add, with a mask made of the pixels of crMask (which turn black in the image).
int ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask);
// Adds (i = -1) or replaces image i with an icon; returns its index or -1.
int ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon);
inline int ImageList_AddIcon(HIMAGELIST himl, HICON hicon) {
    return ImageList_ReplaceIcon(himl, -1, hicon);
}
BOOL ImageList_Remove(HIMAGELIST himl, int i);  // -1: all
int ImageList_GetImageCount(HIMAGELIST himl);
BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy);
COLORREF ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk);
COLORREF ImageList_GetBkColor(HIMAGELIST himl);
// Makes image iImage the overlay image iOverlay (1 to 15); FALSE for a number or index out of
// range.
BOOL ImageList_SetOverlayImage(HIMAGELIST himl, int iImage, int iOverlay);
// ILD_TRANSPARENT (or a list without background colour) lets the masked pixels show the DC's
// picture; ILD_NORMAL with a background colour fills them with it; ILD_MASK draws the mask.
// An overlay named in the style is then drawn transparently over the image.
BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle);
HICON ImageList_GetIcon(HIMAGELIST himl, int i, UINT flags);

// The drag image: one per process, a copy of an image that follows the pointer over a locked
// window, drawn over what the window shows and taken away again (the pixels under it are kept
// and put back). Positions are window coordinates of the locked window (its top-left corner,
// frame included, is 0,0); the hot spot is the point of the image that lies at the position.
// Starts a drag image from image iTrack; FALSE for a bad list or index.
BOOL ImageList_BeginDrag(HIMAGELIST himlTrack, int iTrack, int dxHotspot, int dyHotspot);
// Takes the image away and ends the drag image.
void ImageList_EndDrag();
// Locks hwndLock (nullptr: the desktop) and shows the image at x, y.
BOOL ImageList_DragEnter(HWND hwndLock, int x, int y);
// Hides the image and unlocks the window.
BOOL ImageList_DragLeave(HWND hwndLock);
// Moves the image to x, y (also while hidden).
BOOL ImageList_DragMove(int x, int y);
// Shows or hides the image without unlocking the window.
BOOL ImageList_DragShowNolock(BOOL fShow);
// The list holding the drag image (owned by the drag: never destroyed by the caller), its
// position and hot spot; nullptr when no drag image is started.
HIMAGELIST ImageList_GetDragImage(POINT* ppt, POINT* pptHotspot);
