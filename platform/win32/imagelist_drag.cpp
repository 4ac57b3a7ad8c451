// The process's drag image (ImageList_BeginDrag and the drag functions).
#include <mutex>

#include "platform/win32/imagelist.h"
#include "platform/win32/user.h"

namespace {

// Shared state of the single drag image, changed only under Lock. Entered is true between
// ImageList_DragEnter and ImageList_DragLeave; Shown tells whether the image is on screen now, and
// Under is non-null only while it is.
struct TDragImage {
    std::recursive_mutex Lock;
    HIMAGELIST List = nullptr;  // a list of one image: the copy being dragged
    int Width = 0, Height = 0;
    POINT Hotspot{0, 0};
    POINT Position{0, 0};
    HWND Locked = nullptr;
    bool Entered = false;
    bool Shown = false;
    // The pixels the shown image covers, and where.
    HBITMAP Under = nullptr;
    POINT UnderAt{0, 0};
};
TDragImage& Drag() {
    static auto* D = new TDragImage;
    return *D;
}

// A window DC covers the frame too, which is why positions count from the window's outer corner;
// with no window the screen DC is used, and ReleaseDC later gets the same nullptr.
HDC LockedDC(const TDragImage& D) {
    return D.Locked ? GetWindowDC(D.Locked) : GetDC(nullptr);
}

// Puts the saved pixels back at UnderAt, where the image was drawn, not at Position, so Position
// may change before Hide runs.
void Hide(TDragImage& D) {
    if (!D.Shown) return;
    D.Shown = false;
    if (!D.Under) return;
    HDC Dc = LockedDC(D);
    HDC Mem = CreateCompatibleDC(Dc);
    HGDIOBJ Old = SelectObject(Mem, D.Under);
    BitBlt(Dc, D.UnderAt.x, D.UnderAt.y, D.Width, D.Height, Mem, 0, 0, SRCCOPY);
    SelectObject(Mem, Old);
    DeleteDC(Mem);
    ReleaseDC(D.Locked, Dc);
    DeleteObject(D.Under);
    D.Under = nullptr;
}

void Show(TDragImage& D) {
    if (D.Shown || !D.List || !D.Entered) return;
    HDC Dc = LockedDC(D);
    // Example: position 100,50 with hot spot 8,8 puts the image's top-left corner at 92,42.
    D.UnderAt = POINT{D.Position.x - D.Hotspot.x, D.Position.y - D.Hotspot.y};
    D.Under = CreateCompatibleBitmap(Dc, D.Width, D.Height);
    HDC Mem = CreateCompatibleDC(Dc);
    HGDIOBJ Old = SelectObject(Mem, D.Under);
    // The pixels under the image are saved before it is drawn, so Hide can put them back.
    BitBlt(Mem, 0, 0, D.Width, D.Height, Dc, D.UnderAt.x, D.UnderAt.y, SRCCOPY);
    SelectObject(Mem, Old);
    DeleteDC(Mem);
    ImageList_Draw(D.List, 0, Dc, D.UnderAt.x, D.UnderAt.y, ILD_TRANSPARENT);
    ReleaseDC(D.Locked, Dc);
    D.Shown = true;
}

}  // namespace

// The new list is built before ImageList_EndDrag, so a failure leaves an earlier drag image
// untouched. The image travels through a temporary icon into a masked one-image list of the same
// size, which the drag owns.
BOOL ImageList_BeginDrag(HIMAGELIST himlTrack, int iTrack, int dxHotspot, int dyHotspot) {
    int W = 0, H = 0;
    if (!ImageList_GetIconSize(himlTrack, &W, &H) || iTrack < 0 ||
        iTrack >= ImageList_GetImageCount(himlTrack))
        return FALSE;
    HICON Icon = ImageList_GetIcon(himlTrack, iTrack, ILD_TRANSPARENT);
    if (!Icon) return FALSE;
    HIMAGELIST Copy = ImageList_Create(W, H, ILC_MASK | ILC_COLOR32, 1, 0);
    const int Added = Copy ? ImageList_AddIcon(Copy, Icon) : -1;
    DestroyIcon(Icon);
    if (Added < 0) {
        if (Copy) ImageList_Destroy(Copy);
        return FALSE;
    }
    ImageList_EndDrag();
    TDragImage& D = Drag();
    std::lock_guard<std::recursive_mutex> G(D.Lock);
    D.List = Copy;
    D.Width = W;
    D.Height = H;
    D.Hotspot = POINT{dxHotspot, dyHotspot};
    return TRUE;
}

void ImageList_EndDrag() {
    TDragImage& D = Drag();
    std::lock_guard<std::recursive_mutex> G(D.Lock);
    // Hiding comes first, while the list and locked window it draws with are still set.
    Hide(D);
    if (D.List) ImageList_Destroy(D.List);
    D.List = nullptr;
    D.Entered = false;
    D.Locked = nullptr;
}

BOOL ImageList_DragEnter(HWND hwndLock, int x, int y) {
    TDragImage& D = Drag();
    std::lock_guard<std::recursive_mutex> G(D.Lock);
    if (!D.List || (hwndLock && !IsWindow(hwndLock))) return FALSE;
    // The image leaves the old window before the locked window and position change.
    Hide(D);
    D.Locked = hwndLock;
    D.Entered = true;
    D.Position = POINT{x, y};
    Show(D);
    return TRUE;
}

// The window argument is ignored; whichever window is locked is released.
BOOL ImageList_DragLeave(HWND) {
    TDragImage& D = Drag();
    std::lock_guard<std::recursive_mutex> G(D.Lock);
    Hide(D);
    D.Entered = false;
    D.Locked = nullptr;
    return TRUE;
}

BOOL ImageList_DragMove(int x, int y) {
    TDragImage& D = Drag();
    std::lock_guard<std::recursive_mutex> G(D.Lock);
    if (!D.List) return FALSE;
    // A hidden image only records the new position; a shown one is redrawn there.
    const bool WasShown = D.Shown;
    Hide(D);
    D.Position = POINT{x, y};
    if (WasShown) Show(D);
    return TRUE;
}

BOOL ImageList_DragShowNolock(BOOL fShow) {
    TDragImage& D = Drag();
    std::lock_guard<std::recursive_mutex> G(D.Lock);
    if (!D.List) return FALSE;
    // Showing does nothing until ImageList_DragEnter has run.
    if (fShow)
        Show(D);
    else
        Hide(D);
    return TRUE;
}

HIMAGELIST ImageList_GetDragImage(POINT* ppt, POINT* pptHotspot) {
    TDragImage& D = Drag();
    std::lock_guard<std::recursive_mutex> G(D.Lock);
    if (!D.List) return nullptr;
    if (ppt) *ppt = D.Position;
    if (pptHotspot) *pptHotspot = D.Hotspot;
    return D.List;
}
