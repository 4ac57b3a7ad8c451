// Image lists: each image is a colour surface and a monochrome mask of the list's size.
#include "platform/win32/imagelist.h"

#include <cstring>
#include <map>
#include <mutex>

#include "platform/win32/gdi_internal.h"

using namespace GdiDetail;

namespace {

// One image: a mask pixel of 0 marks an opaque pixel and a white one lets the background through.
struct TImage {
    std::shared_ptr<TSurface> Color, Mask;
};

struct TImageList {
    int Cx = 0, Cy = 0;
    // Set from ILC_MASK; an unmasked list draws by plain copy and ignores mask bitmaps and mask
    // colours.
    bool Masked = false;
    // CLR_NONE means no background colour: masked pixels then show the destination.
    COLORREF Bk = CLR_NONE;
    std::vector<TImage> Images;
    // Image index for each overlay number, -1 for none; entry 0 is never set, as overlay numbers
    // run from 1 to 15.
    int Overlays[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// The lock and the map are allocated with new and never deleted, so calls made while statics are
// destroyed at exit still find them.
std::mutex& ListLock() {
    static auto* M = new std::mutex;
    return *M;
}
std::map<uintptr_t, std::shared_ptr<TImageList>>& Lists() {
    static auto* L = new std::map<uintptr_t, std::shared_ptr<TImageList>>;
    return *L;
}

// The returned shared_ptr keeps the list alive after the lock is released, even if
// ImageList_Destroy removes it meanwhile; the lock guards only the map, not the list's contents.
std::shared_ptr<TImageList> Find(HIMAGELIST H) {
    std::lock_guard<std::mutex> G(ListLock());
    auto It = Lists().find(reinterpret_cast<uintptr_t>(H));
    return It == Lists().end() ? nullptr : It->second;
}

// Copies W by H pixels from column X of S, through MonoOf for a mask; pixels beyond S's width or
// height keep the fill of Allocate. Example: a 48-wide strip with Cx 16 is cut at X = 0, 16 and
// 32.
std::shared_ptr<TSurface> Cut(const TSurface& S, int X, int W, int H, bool Mono) {
    auto C = std::make_shared<TSurface>();
    C->Mono = Mono;
    C->Allocate(W, H, Mono ? 0 : 0);
    for (int y = 0; y < H && y < S.Height; ++y)
        for (int x = 0; x < W && X + x < S.Width; ++x) {
            const uint32_t P = S.Row(y)[X + x];
            C->Row(y)[x] = Mono ? MonoOf(P) : P;
        }
    return C;
}

// Appends the images of a strip; Masker decides the mask of each pixel when there is no mask
// bitmap.
int AddStrip(TImageList& L, const TSurface& Image, const TSurface* Mask,
             const COLORREF* MaskColor) {
    // Returns -1 for a strip narrower than one image.
    if (L.Cx <= 0 || Image.Width < L.Cx) return -1;
    const int First = static_cast<int>(L.Images.size());
    // Each whole Cx-wide slice becomes an image: a strip 50 wide with Cx 16 adds 3 images and
    // drops the last 2 columns.
    for (int X = 0; X + L.Cx <= Image.Width; X += L.Cx) {
        TImage I;
        I.Color = Cut(Image, X, L.Cx, L.Cy, false);
        if (Mask) {
            I.Mask = Cut(*Mask, X, L.Cx, L.Cy, true);
        } else {
            // Without a mask bitmap the mask starts all 0, fully opaque. With a mask colour, each
            // matching pixel turns white in the mask and black in the image, so the SRCAND then
            // SRCPAINT drawing adds nothing to the background there.
            I.Mask = std::make_shared<TSurface>();
            I.Mask->Mono = true;
            I.Mask->Allocate(L.Cx, L.Cy, 0);
            if (MaskColor) {
                // The COLORREF's top byte is dropped before ToPixel converts it, so only the
                // colour bits must match.
                const uint32_t Key = ToPixel(*MaskColor & 0xFFFFFF);
                for (int y = 0; y < L.Cy; ++y)
                    for (int x = 0; x < L.Cx; ++x)
                        if (I.Color->Row(y)[x] == Key) {
                            I.Mask->Row(y)[x] = 0xFFFFFF;
                            I.Color->Row(y)[x] = 0;
                        }
            }
        }
        L.Images.push_back(std::move(I));
    }
    return First;
}

// A memory DC that draws from Surface (the DC does not own it).
struct TSourceDC {
    HDC DC;
    // The memory DC is made with no reference DC and given the surface directly; the destructor
    // deletes only the DC.
    explicit TSourceDC(std::shared_ptr<TSurface> S) : DC(CreateCompatibleDC(nullptr)) {
        FindDC(DC)->Surface = std::move(S);
    }
    ~TSourceDC() { DeleteDC(DC); }
};

}  // namespace

// Refuses sizes of 0 or less and more than 2^24 pixels per image, the product taken in 64 bits so
// it cannot overflow: 4096 by 4096 passes, 4097 by 4096 fails. cInitial and cGrow are ignored.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int) {
    if (cx <= 0 || cy <= 0 || int64_t{cx} * cy > (int64_t{1} << 24)) return nullptr;
    auto L = std::make_shared<TImageList>();
    L->Cx = cx;
    L->Cy = cy;
    L->Masked = flags & ILC_MASK;
    std::lock_guard<std::mutex> G(ListLock());
    // Handles are keys into Lists(), not addresses: the first is 0x50004 and each later one 4
    // higher, so a destroyed list's handle is not handed out again.
    static uintptr_t Next = 0x50000;
    Next += 4;
    Lists()[Next] = L;
    return reinterpret_cast<HIMAGELIST>(Next);
}

// Removes only the map entry; a caller already holding the list from Find keeps a working list
// until it lets go.
BOOL ImageList_Destroy(HIMAGELIST himl) {
    std::lock_guard<std::mutex> G(ListLock());
    return Lists().erase(reinterpret_cast<uintptr_t>(himl)) ? TRUE : FALSE;
}

int ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask) {
    auto L = Find(himl);
    auto Image = SurfaceOf(hbmImage);
    auto Mask = hbmMask ? SurfaceOf(hbmMask) : nullptr;
    if (!L || !Image) return -1;
    // The mask bitmap counts only in an ILC_MASK list; a mask handle that does not resolve counts
    // as none and gives an all-opaque mask.
    return AddStrip(*L, *Image, L->Masked ? Mask.get() : nullptr, nullptr);
}

int ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask) {
    auto L = Find(himl);
    auto Image = SurfaceOf(hbmImage);
    if (!L || !Image) return -1;
    // In an unmasked list crMask is ignored and every pixel keeps its colour.
    return AddStrip(*L, *Image, nullptr, L->Masked ? &crMask : nullptr);
}

int ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon) {
    auto L = Find(himl);
    auto Icon = FindIcon(hicon);
    // i = -1 appends; any other i must name an existing image.
    if (!L || !Icon || i < -1 || i >= static_cast<int>(L->Images.size())) return -1;
    // The icon is drawn into the list's size through its mask.
    auto Color = std::make_shared<TSurface>();
    // Colour starts black and the mask all white, so wherever the stretched icon draws nothing the
    // result stays transparent: the image pass copies (no DI_MASK, so SRCCOPY) and the mask pass
    // ANDs into the white.
    Color->Allocate(L->Cx, L->Cy, 0);
    auto Mask = std::make_shared<TSurface>();
    Mask->Mono = true;
    Mask->Allocate(L->Cx, L->Cy, 0xFFFFFF);
    {
        // The block ends both DCs before the surfaces are stored in the list.
        TSourceDC C(Color), M(Mask);
        DrawIconEx(C.DC, 0, 0, hicon, L->Cx, L->Cy, 0, nullptr, DI_IMAGE);
        DrawIconEx(M.DC, 0, 0, hicon, L->Cx, L->Cy, 0, nullptr, DI_MASK);
    }
    TImage I{Color, Mask};
    if (i == -1) {
        L->Images.push_back(I);
        return static_cast<int>(L->Images.size()) - 1;
    }
    L->Images[static_cast<size_t>(i)] = I;
    return i;
}

BOOL ImageList_Remove(HIMAGELIST himl, int i) {
    auto L = Find(himl);
    // i = -1 clears the list; removing one image moves every later image down by one index.
    if (!L || i < -1 || i >= static_cast<int>(L->Images.size())) return FALSE;
    if (i == -1)
        L->Images.clear();
    else
        L->Images.erase(L->Images.begin() + i);
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST himl) {
    auto L = Find(himl);
    return L ? static_cast<int>(L->Images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy) {
    auto L = Find(himl);
    if (!L || !cx || !cy) return FALSE;
    *cx = L->Cx;
    *cy = L->Cy;
    return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk) {
    auto L = Find(himl);
    if (!L) return CLR_NONE;
    const COLORREF Old = L->Bk;
    L->Bk = clrBk;
    return Old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST himl) {
    auto L = Find(himl);
    return L ? L->Bk : CLR_NONE;
}

BOOL ImageList_SetOverlayImage(HIMAGELIST himl, int iImage, int iOverlay) {
    auto L = Find(himl);
    // iImage -1 is accepted and unsets the overlay, since drawing skips negative overlay indices.
    if (!L || iOverlay < 1 || iOverlay > 15 || iImage < -1 ||
        iImage >= static_cast<int>(L->Images.size()))
        return FALSE;
    L->Overlays[iOverlay] = iImage;
    return TRUE;
}

namespace {

// Four cases, tested in order: ILD_MASK copies the mask itself; an unmasked list copies the
// colour; a transparent style or no background colour ANDs the mask then ORs the image; otherwise
// the rectangle is first filled with the background colour, which the mask keeps at its
// transparent pixels.
void DrawImage(const TImageList& L, const TImage& I, HDC hdcDst, int x, int y, UINT fStyle) {
    TSourceDC Color(I.Color), Mask(I.Mask);
    if (fStyle & ILD_MASK) {
        BitBlt(hdcDst, x, y, L.Cx, L.Cy, Mask.DC, 0, 0, SRCCOPY);
    } else if (!L.Masked) {
        BitBlt(hdcDst, x, y, L.Cx, L.Cy, Color.DC, 0, 0, SRCCOPY);
    } else if ((fStyle & ILD_TRANSPARENT) || L.Bk == CLR_NONE) {
        // The mask keeps the picture where it is 1; the image, black there, is laid over it.
        BitBlt(hdcDst, x, y, L.Cx, L.Cy, Mask.DC, 0, 0, SRCAND);
        BitBlt(hdcDst, x, y, L.Cx, L.Cy, Color.DC, 0, 0, SRCPAINT);
    } else {
        HBRUSH B = CreateSolidBrush(L.Bk);
        RECT R{x, y, x + L.Cx, y + L.Cy};
        FillRect(hdcDst, &R, B);
        DeleteObject(B);
        BitBlt(hdcDst, x, y, L.Cx, L.Cy, Mask.DC, 0, 0, SRCAND);
        BitBlt(hdcDst, x, y, L.Cx, L.Cy, Color.DC, 0, 0, SRCPAINT);
    }
}

}  // namespace

BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle) {
    auto L = Find(himl);
    if (!L || i < 0 || i >= static_cast<int>(L->Images.size()) || !FindDC(hdcDst)) return FALSE;
    // Black text and white background colour make monochrome masks come out as black for 0 and
    // white for 1 on a colour DC.
    const COLORREF OldText = SetTextColor(hdcDst, 0), OldBk = SetBkColor(hdcDst, 0xFFFFFF);
    DrawImage(*L, L->Images[static_cast<size_t>(i)], hdcDst, x, y, fStyle);
    // The overlay number sits in bits 8 to 11: INDEXTOOVERLAYMASK(3) is 0x300, which selects
    // Overlays[3]; with no overlay bits the index is 0, which the next test skips.
    const int Overlay = L->Overlays[(fStyle & ILD_OVERLAYMASK) >> 8];
    // The overlay is drawn transparently over the image, keeping only ILD_MASK from the caller's
    // style.
    if ((fStyle & ILD_OVERLAYMASK) && Overlay >= 0 &&
        Overlay < static_cast<int>(L->Images.size()))
        DrawImage(*L, L->Images[static_cast<size_t>(Overlay)], hdcDst, x, y,
                  (fStyle & ILD_MASK) | ILD_TRANSPARENT);
    SetTextColor(hdcDst, OldText);
    SetBkColor(hdcDst, OldBk);
    return TRUE;
}

// The icon gets copies of the image's colour and mask, so it stays valid after the list changes or
// is destroyed.
HICON ImageList_GetIcon(HIMAGELIST himl, int i, UINT flags) {
    auto L = Find(himl);
    if (!L || i < 0 || i >= static_cast<int>(L->Images.size())) return nullptr;
    auto Icon = std::make_shared<TIconObj>();
    Icon->Color = Cut(*L->Images[static_cast<size_t>(i)].Color, 0, L->Cx, L->Cy, false);
    Icon->Mask = Cut(*L->Images[static_cast<size_t>(i)].Mask, 0, L->Cx, L->Cy, true);
    // An overlay named in the flags becomes part of the icon: its opaque pixels replace the
    // image's.
    const int Overlay = L->Overlays[(flags & ILD_OVERLAYMASK) >> 8];
    // Where the overlay's mask is 0, its colour replaces the image's and the icon's mask turns
    // opaque; elsewhere the image stays as it was.
    if ((flags & ILD_OVERLAYMASK) && Overlay >= 0 && Overlay < static_cast<int>(L->Images.size())) {
        const TImage& O = L->Images[static_cast<size_t>(Overlay)];
        for (int y = 0; y < L->Cy; ++y)
            for (int x = 0; x < L->Cx; ++x)
                if (O.Mask->Row(y)[x] == 0) {
                    Icon->Color->Row(y)[x] = O.Color->Row(y)[x];
                    Icon->Mask->Row(y)[x] = 0;
                }
    }
    return AddIcon(Icon);
}
