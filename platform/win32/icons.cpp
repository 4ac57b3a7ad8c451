// Icons of the OS model: a monochrome AND mask and a colour image, drawn as the platform does
// (the mask with SRCAND, then the image with SRCINVERT), so that mask bits of 1 let the
// background show through.
#include <cstring>

#include "platform/win32/gdi_internal.h"
#include "platform/win32/winerror.h"

using namespace GdiDetail;

namespace GdiDetail {
bool RemoveIcon(HICON H);
}

namespace {

// Deep copy of a surface: a new surface of the same size and Mono flag whose rows are memcpy'd
// from S, so later changes to either side do not reach the other.
std::shared_ptr<TSurface> CopyOf(const TSurface& S) {
    auto C = std::make_shared<TSurface>();
    C->Mono = S.Mono;
    C->Allocate(S.Width, S.Height);
    for (int y = 0; y < S.Height; ++y) std::memcpy(C->Row(y), S.Row(y), sizeof(uint32_t) * S.Width);
    return C;
}

}  // namespace

// Fails with ERROR_INVALID_PARAMETER when the mask handle does not resolve, when a colour handle
// is given but does not resolve, or when the two sizes differ. No hbmColor makes a monochrome
// icon. Both bitmaps are copied, so the caller may delete its own afterwards.
HICON CreateIconIndirect(const ICONINFO* piconinfo) {
    if (!piconinfo) return nullptr;
    auto Mask = SurfaceOf(piconinfo->hbmMask);
    auto Color = piconinfo->hbmColor ? SurfaceOf(piconinfo->hbmColor) : nullptr;
    if (!Mask || (piconinfo->hbmColor && !Color) ||
        (Color && (Color->Width != Mask->Width || Color->Height != Mask->Height))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto I = std::make_shared<TIconObj>();
    I->IsIcon = piconinfo->fIcon != 0;
    I->HotX = piconinfo->xHotspot;
    I->HotY = piconinfo->yHotspot;
    I->Mask = CopyOf(*Mask);
    // The mask copy is forced monochrome whatever the source was: it is flagged Mono and every
    // element of its Owned storage goes through MonoOf.
    I->Mask->Mono = true;
    for (auto& P : I->Mask->Owned) P = MonoOf(P);
    if (Color) I->Color = CopyOf(*Color);
    return AddIcon(I);
}

// Each call hands out fresh surfaces copied from the icon, so the caller owns them and changing
// them leaves the icon as it was; hbmColor is nullptr for a monochrome icon.
BOOL GetIconInfo(HICON hIcon, ICONINFO* piconinfo) {
    auto I = FindIcon(hIcon);
    if (!I || !piconinfo) return FALSE;
    piconinfo->fIcon = I->IsIcon ? TRUE : FALSE;
    piconinfo->xHotspot = I->HotX;
    piconinfo->yHotspot = I->HotY;
    piconinfo->hbmMask = AddSurface(CopyOf(*I->Mask));
    piconinfo->hbmColor = I->Color ? AddSurface(CopyOf(*I->Color)) : nullptr;
    return TRUE;
}

HICON CopyIcon(HICON hIcon) {
    auto I = FindIcon(hIcon);
    if (!I) return nullptr;
    // The copy constructor takes the kind and hot spot but would share the surface pointers, so
    // both surfaces are replaced by copies of their own.
    auto C = std::make_shared<TIconObj>(*I);
    C->Mask = CopyOf(*I->Mask);
    if (I->Color) C->Color = CopyOf(*I->Color);
    return AddIcon(C);
}

BOOL DestroyIcon(HICON hIcon) {
    return RemoveIcon(hIcon) ? TRUE : FALSE;
}

BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT, HBRUSH,
                UINT diFlags) {
    auto I = FindIcon(hIcon);
    if (!I || !FindDC(hdc)) return FALSE;
    // Example: a monochrome 32 by 64 mask gives H 32, with the AND rows 0 to 31 and the image rows
    // 32 to 63. A cxWidth or cyWidth of 0 means this natural size; other values stretch.
    const int W = I->Mask->Width;
    // A monochrome icon keeps its AND mask over its XOR image in one bitmap of double height.
    const int H = I->Color ? I->Mask->Height : I->Mask->Height / 2;
    if (cxWidth == 0) cxWidth = W;
    if (cyWidth == 0) cyWidth = H;
    HDC Mem = CreateCompatibleDC(hdc);
    auto MemDC = FindDC(Mem);
    // Surfaces are planted straight into the memory DC rather than selected as bitmaps.
    auto Select = [&](std::shared_ptr<TSurface> S) { MemDC->Surface = std::move(S); };
    // Colours of the monochrome conversions: 0 black, 1 white.
    const COLORREF OldText = SetTextColor(hdc, 0), OldBk = SetBkColor(hdc, 0xFFFFFF);
    if (diFlags & DI_MASK) {
        Select(I->Mask);
        StretchBlt(hdc, xLeft, yTop, cxWidth, cyWidth, Mem, 0, 0, W, H, SRCAND);
    }
    if (diFlags & DI_IMAGE) {
        // SRCINVERT only makes sense over the AND pass just done; drawn alone, the image is copied
        // as it is.
        const DWORD Rop = (diFlags & DI_MASK) ? SRCINVERT : SRCCOPY;
        if (I->Color) {
            Select(I->Color);
            StretchBlt(hdc, xLeft, yTop, cxWidth, cyWidth, Mem, 0, 0, W, H, Rop);
        } else {
            Select(I->Mask);
            StretchBlt(hdc, xLeft, yTop, cxWidth, cyWidth, Mem, 0, H, W, H, Rop);
        }
    }
    SetTextColor(hdc, OldText);
    SetBkColor(hdc, OldBk);
    // The memory DC drops its reference to the icon's surface before the DC is deleted.
    MemDC->Surface.reset();
    DeleteDC(Mem);
    return TRUE;
}

// Draws at natural size with both the mask and the image pass.
BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon) {
    return DrawIconEx(hDC, X, Y, hIcon, 0, 0, 0, nullptr, DI_NORMAL);
}
