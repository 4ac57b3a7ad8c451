// The drawing objects of the OS model: the handle table, pens, brushes, bitmaps, stock objects,
// device contexts and their attributes, clipping and the rectangle helpers.
#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/win32/gdi_internal.h"
#include "platform/win32/session_internal.h"
#include "platform/win32/winerror.h"

using namespace GdiDetail;

namespace {

// The mutex is allocated once and never freed, so calls made while other statics are being
// destroyed at exit still find it. It guards the counter and all three maps of the table.
std::mutex& TableLock() {
    static auto* M = new std::mutex;
    return *M;
}

// Handles are numbers counted up from a base, four apart, never reused while the process runs,
// so a stale handle never names a newer object.
struct TTable {
    // One counter serves the object, DC and icon maps alike, so a pen, a DC and an icon never
    // share a number. GetObjectType relies on this when it tries the object map first and then the
    // DC map.
    uintptr_t Next = 0x30000;
    std::map<uintptr_t, std::shared_ptr<TGdiObject>> Objects;
    std::map<uintptr_t, std::shared_ptr<TDC>> DCs;
    std::map<uintptr_t, std::shared_ptr<TIconObj>> Icons;
};

// Allocated once and never freed, like the lock, so the table outlives other statics.
TTable& Table() {
    static auto* T = new TTable;
    return *T;
}

// The caller must hold TableLock. Successive calls give 0x30000, 0x30004, 0x30008, and so on.
uintptr_t NewHandleLocked() {
    const uintptr_t H = Table().Next;
    Table().Next += 4;
    return H;
}

std::shared_ptr<TGdiObject> MakeStock(int Index);

// One slot per stock index, filled on first use by GetStockObject. An index at or above the
// vector's size never names a stock object.
std::vector<HGDIOBJ>& StockHandles() {
    static auto* V = new std::vector<HGDIOBJ>(20, nullptr);
    return *V;
}

// The pen is not registered; the caller adds it to the table when it needs a handle. A width of
// zero or less becomes 1, and the colour's high byte is dropped.
std::shared_ptr<TPen> MakePen(int Style, int Width, COLORREF Color) {
    auto P = std::make_shared<TPen>();
    P->Type = OBJ_PEN;
    P->Style = Style;
    P->Width = std::max(1, Width);
    P->Color = Color & 0xFFFFFF;
    return P;
}

// Like MakePen, the brush is built without a handle, and the colour's high byte is dropped.
std::shared_ptr<TBrush> MakeBrush(UINT Style, COLORREF Color, int Hatch) {
    auto B = std::make_shared<TBrush>();
    B->Type = OBJ_BRUSH;
    B->Style = Style;
    B->Color = Color & 0xFFFFFF;
    B->Hatch = Hatch;
    return B;
}

// An index with no case gives nullptr, and GetStockObject passes that on as a null handle. Every
// font case copies DefaultFont's LOGFONT. The three fixed fonts then get a fixed-pitch face, and
// SYSTEM_FONT gets bold weight.
std::shared_ptr<TGdiObject> MakeStock(int Index) {
    std::shared_ptr<TGdiObject> O;
    switch (Index) {
        case WHITE_BRUSH:
            O = MakeBrush(BS_SOLID, 0xFFFFFF, 0);
            break;
        case LTGRAY_BRUSH:
            O = MakeBrush(BS_SOLID, 0xC0C0C0, 0);
            break;
        case GRAY_BRUSH:
            O = MakeBrush(BS_SOLID, 0x808080, 0);
            break;
        case DKGRAY_BRUSH:
            O = MakeBrush(BS_SOLID, 0x404040, 0);
            break;
        case BLACK_BRUSH:
            O = MakeBrush(BS_SOLID, 0, 0);
            break;
        case NULL_BRUSH:
            O = MakeBrush(BS_NULL, 0, 0);
            break;
        case WHITE_PEN:
            O = MakePen(PS_SOLID, 1, 0xFFFFFF);
            break;
        case BLACK_PEN:
            O = MakePen(PS_SOLID, 1, 0);
            break;
        case NULL_PEN:
            O = MakePen(PS_NULL, 1, 0);
            break;
        case OEM_FIXED_FONT:
        case ANSI_FIXED_FONT:
        case SYSTEM_FIXED_FONT:
        case ANSI_VAR_FONT:
        case SYSTEM_FONT:
        case DEVICE_DEFAULT_FONT:
        case DEFAULT_GUI_FONT: {
            auto F = std::make_shared<TFont>();
            F->Type = OBJ_FONT;
            F->Log = DefaultFont()->Log;
            const bool Fixed =
                Index == OEM_FIXED_FONT || Index == ANSI_FIXED_FONT || Index == SYSTEM_FIXED_FONT;
            if (Fixed) {
                std::strcpy(F->Log.lfFaceName, "Courier New");
                F->Log.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
            }
            if (Index == SYSTEM_FONT) F->Log.lfWeight = FW_BOLD;
            O = F;
            break;
        }
        default:
            return nullptr;
    }
    // The Stock flag makes DeleteObject answer TRUE without removing the object, so a stock handle
    // stays valid for the whole process.
    O->Stock = true;
    return O;
}

// The bitmap every new memory DC starts with, as on the platform: 1 × 1, monochrome.
std::shared_ptr<TBitmapObj> StockBitmap() {
    // A pointer to a shared_ptr that is never freed, so the bitmap survives static destruction. It
    // is one 1 × 1 black monochrome surface, shared by every memory DC that has not selected a
    // bitmap of its own. Because it is Stock, SelectObject never marks it Selected.
    static std::shared_ptr<TBitmapObj>* B = [] {
        auto* P = new std::shared_ptr<TBitmapObj>(std::make_shared<TBitmapObj>());
        (*P)->Type = OBJ_BITMAP;
        (*P)->Stock = true;
        (*P)->Surface = std::make_shared<TSurface>();
        (*P)->Surface->Mono = true;
        (*P)->Surface->Allocate(1, 1, 0);
        return P;
    }();
    return *B;
}

// Registers the stock bitmap on the first call. Without this, HandleOf could not find it, and the
// first SelectObject of a bitmap into a new memory DC would return null instead of the old bitmap.
HGDIOBJ StockBitmapHandle() {
    static HGDIOBJ H = AddObject(StockBitmap());
    return H;
}

// A linear search by object identity, under the lock, costing one step per live object. An object
// whose handle has been deleted while a DC still holds it is no longer in the map, so null comes
// back for it.
HGDIOBJ HandleOf(const std::shared_ptr<TGdiObject>& O) {
    if (!O) return nullptr;
    std::lock_guard<std::mutex> G(TableLock());
    for (const auto& [H, Obj] : Table().Objects)
        if (Obj == O) return reinterpret_cast<HGDIOBJ>(H);
    return nullptr;
}

void SetDefaults(TDC& DC) {
    // These are the defaults of a new DC: the black pen and the white brush. The casts rely on
    // those stock indices yielding a pen and a brush.
    DC.S.Pen = std::static_pointer_cast<TPen>(FindObject(GetStockObject(BLACK_PEN)));
    DC.S.Brush = std::static_pointer_cast<TBrush>(FindObject(GetStockObject(WHITE_BRUSH)));
    DC.S.Font = std::static_pointer_cast<TFont>(FindObject(GetStockObject(SYSTEM_FONT)));
    // The class library's controls and text expect the GUI font, not the bold system font.
    DC.S.Font = std::static_pointer_cast<TFont>(FindObject(GetStockObject(DEFAULT_GUI_FONT)));
}

}  // namespace

namespace GdiDetail {

// Negative sizes become 0. Row0 and Stride are reset after assign because the vector may move, and
// this also drops any earlier bottom-up layout. For example, 3 × 2 holds 6 words, and Row(1) is
// Row0 + 3.
void TSurface::Allocate(int W, int H, uint32_t Fill) {
    Width = std::max(0, W);
    Height = std::max(0, H);
    Owned.assign(static_cast<size_t>(Width) * Height, Fill);
    Row0 = Owned.data();
    Stride = Width;
}

// Handing out a shared_ptr keeps the object alive for the caller even if DeleteObject erases its
// entry meanwhile. A DC or icon handle is not found here, because they live in separate maps.
std::shared_ptr<TGdiObject> FindObject(HGDIOBJ H) {
    std::lock_guard<std::mutex> G(TableLock());
    auto It = Table().Objects.find(reinterpret_cast<uintptr_t>(H));
    return It == Table().Objects.end() ? nullptr : It->second;
}

HGDIOBJ AddObject(std::shared_ptr<TGdiObject> Obj) {
    std::lock_guard<std::mutex> G(TableLock());
    const uintptr_t H = NewHandleLocked();
    Table().Objects[H] = std::move(Obj);
    return reinterpret_cast<HGDIOBJ>(H);
}

std::shared_ptr<TDC> FindDC(HDC H) {
    std::lock_guard<std::mutex> G(TableLock());
    auto It = Table().DCs.find(reinterpret_cast<uintptr_t>(H));
    return It == Table().DCs.end() ? nullptr : It->second;
}

HDC AddDC(std::shared_ptr<TDC> DC) {
    std::lock_guard<std::mutex> G(TableLock());
    const uintptr_t H = NewHandleLocked();
    Table().DCs[H] = std::move(DC);
    return reinterpret_cast<HDC>(H);
}

// The DC is copied out under the lock and its bitmap released afterwards. Once the DC is gone, its
// bitmap is no longer Selected, so DeleteObject will remove it. The stock bitmap's flag is never
// set, so clearing it changes nothing.
void RemoveDC(HDC H) {
    std::shared_ptr<TDC> DC;
    {
        std::lock_guard<std::mutex> G(TableLock());
        auto It = Table().DCs.find(reinterpret_cast<uintptr_t>(H));
        if (It == Table().DCs.end()) return;
        DC = It->second;
        Table().DCs.erase(It);
    }
    if (DC->Bitmap) DC->Bitmap->Selected = false;
}

std::shared_ptr<TIconObj> FindIcon(HICON H) {
    std::lock_guard<std::mutex> G(TableLock());
    auto It = Table().Icons.find(reinterpret_cast<uintptr_t>(H));
    return It == Table().Icons.end() ? nullptr : It->second;
}

HICON AddIcon(std::shared_ptr<TIconObj> Icon) {
    std::lock_guard<std::mutex> G(TableLock());
    const uintptr_t H = NewHandleLocked();
    Table().Icons[H] = std::move(Icon);
    return reinterpret_cast<HICON>(H);
}

// True only when the handle named an icon that is now removed.
bool RemoveIcon(HICON H) {
    std::lock_guard<std::mutex> G(TableLock());
    return Table().Icons.erase(reinterpret_cast<uintptr_t>(H)) > 0;
}

// Find checks the type, so a pen or brush handle gives null here rather than a wrong cast.
std::shared_ptr<TSurface> SurfaceOf(HBITMAP H) {
    auto B = Find<TBitmapObj>(H, OBJ_BITMAP);
    return B ? B->Surface : nullptr;
}

// The new bitmap object is neither stock nor selected, so it can be selected into a DC and
// deleted.
HBITMAP AddSurface(std::shared_ptr<TSurface> Surface) {
    auto B = std::make_shared<TBitmapObj>();
    B->Type = OBJ_BITMAP;
    B->Surface = std::move(Surface);
    return static_cast<HBITMAP>(AddObject(B));
}

// Zero width or height counts as empty, and so do inverted edges, such as right < left.
bool Empty(const RECT& R) {
    return R.right <= R.left || R.bottom <= R.top;
}

// An empty result is normalised to all zeros, so callers can compare and union it plainly. For
// example, {0,0,10,10} ∩ {5,5,20,20} gives {5,5,10,10}, and {0,0,5,5} ∩ {6,6,9,9} gives {0,0,0,0}.
RECT Intersection(const RECT& A, const RECT& B) {
    RECT R{std::max(A.left, B.left), std::max(A.top, B.top), std::min(A.right, B.right),
           std::min(A.bottom, B.bottom)};
    if (Empty(R)) R = RECT{0, 0, 0, 0};
    return R;
}

// The pieces never overlap: the bands above and below span the full width of R, while the left and
// right pieces cover only the hole's rows. For example, R {0,0,10,10} minus hole {3,4,6,7} gives
// {0,0,10,4}, {0,7,10,10}, {0,4,3,7} and {6,4,10,7}.
std::vector<RECT> Subtract(const std::vector<RECT>& From, const RECT& Hole) {
    std::vector<RECT> Out;
    for (const RECT& R : From) {
        const RECT I = Intersection(R, Hole);
        if (Empty(I)) {
            Out.push_back(R);
            continue;
        }
        // Up to four pieces: the band above, the band below, and left and right of the hole.
        if (R.top < I.top) Out.push_back(RECT{R.left, R.top, R.right, I.top});
        if (I.bottom < R.bottom) Out.push_back(RECT{R.left, I.bottom, R.right, R.bottom});
        if (R.left < I.left) Out.push_back(RECT{R.left, I.top, I.left, I.bottom});
        if (I.right < R.right) Out.push_back(RECT{I.right, I.top, R.right, I.bottom});
    }
    return Out;
}

// Parts that are empty after the cut are dropped, so the result may be shorter than List.
std::vector<RECT> IntersectAll(const std::vector<RECT>& List, const RECT& With) {
    std::vector<RECT> Out;
    for (const RECT& R : List) {
        const RECT I = Intersection(R, With);
        if (!Empty(I)) Out.push_back(I);
    }
    return Out;
}

// The base is either the whole surface or the visible rectangles cut to the surface. A DC without
// a surface gets a zero-sized base and so an empty list. With HasClip set, each clip rectangle is
// cut against each base rectangle. An empty Clip then means nothing is drawn at all.
std::vector<RECT> ClipRects(const TDC& DC) {
    std::vector<RECT> Base;
    const RECT Whole{0, 0, DC.Surface ? DC.Surface->Width : 0, DC.Surface ? DC.Surface->Height : 0};
    if (DC.WholeSurface)
        Base.push_back(Whole);
    else
        Base = IntersectAll(DC.Visible, Whole);
    if (!DC.S.HasClip) return Base;
    std::vector<RECT> Out;
    for (const RECT& C : DC.S.Clip) {
        auto Part = IntersectAll(Base, C);
        Out.insert(Out.end(), Part.begin(), Part.end());
    }
    return Out;
}

COLORREF Resolve(COLORREF C) {
    // Colours with the high byte set (palette-relative forms) are taken by their RGB part.
    return C & 0xFFFFFF;
}

// The brush has no handle, so it lives only as long as the caller holds it.
std::shared_ptr<TBrush> SolidBrush(COLORREF C) {
    return MakeBrush(BS_SOLID, C, 0);
}

}  // namespace GdiDetail

// --- arithmetic and rectangles ------------------------------------------------------------------

int MulDiv(int nNumber, int nNumerator, int nDenominator) {
    // A zero denominator gives -1, and so does a result outside the int range, so -1 is also the
    // error value. The product is formed in 64 bits, so it cannot overflow. For example, MulDiv(5,
    // 1, 2) gives (5 + 1) / 2 = 3, and MulDiv(-5, 1, 2) gives -3.
    if (nDenominator == 0) return -1;
    const int64_t P = static_cast<int64_t>(nNumber) * nNumerator;
    const int64_t AbsP = P < 0 ? -P : P;
    const int64_t AbsD = nDenominator < 0 ? -int64_t{nDenominator} : int64_t{nDenominator};
    // Rounds half away from zero.
    int64_t R = (AbsP + AbsD / 2) / AbsD;
    if ((P < 0) != (nDenominator < 0)) R = -R;
    if (R > INT_MAX || R < INT_MIN) return -1;
    return static_cast<int>(R);
}

BOOL SetRect(RECT* lprc, int xLeft, int yTop, int xRight, int yBottom) {
    if (!lprc) return FALSE;
    *lprc = RECT{xLeft, yTop, xRight, yBottom};
    return TRUE;
}

BOOL SetRectEmpty(RECT* lprc) {
    return SetRect(lprc, 0, 0, 0, 0);
}

// A null pointer counts as empty.
BOOL IsRectEmpty(const RECT* lprc) {
    return !lprc || Empty(*lprc);
}

// Negative dx or dy shrinks the rectangle; no check keeps it from inverting.
BOOL InflateRect(RECT* lprc, int dx, int dy) {
    if (!lprc) return FALSE;
    lprc->left -= dx;
    lprc->right += dx;
    lprc->top -= dy;
    lprc->bottom += dy;
    return TRUE;
}

BOOL OffsetRect(RECT* lprc, int dx, int dy) {
    if (!lprc) return FALSE;
    lprc->left += dx;
    lprc->right += dx;
    lprc->top += dy;
    lprc->bottom += dy;
    return TRUE;
}

// Disjoint inputs leave zeros in the destination and return FALSE.
BOOL IntersectRect(RECT* lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2) {
    if (!lprcDst || !lprcSrc1 || !lprcSrc2) return FALSE;
    *lprcDst = Intersection(*lprcSrc1, *lprcSrc2);
    return Empty(*lprcDst) ? FALSE : TRUE;
}

// Empty inputs are ignored rather than stretching the union. If both are empty, the destination is
// zeroed and FALSE is returned. GetClipBox relies on this when it starts from an empty box.
BOOL UnionRect(RECT* lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2) {
    if (!lprcDst || !lprcSrc1 || !lprcSrc2) return FALSE;
    if (Empty(*lprcSrc1)) {
        *lprcDst = Empty(*lprcSrc2) ? RECT{0, 0, 0, 0} : *lprcSrc2;
    } else if (Empty(*lprcSrc2)) {
        *lprcDst = *lprcSrc1;
    } else {
        *lprcDst =
            RECT{std::min(lprcSrc1->left, lprcSrc2->left), std::min(lprcSrc1->top, lprcSrc2->top),
                 std::max(lprcSrc1->right, lprcSrc2->right),
                 std::max(lprcSrc1->bottom, lprcSrc2->bottom)};
    }
    return Empty(*lprcDst) ? FALSE : TRUE;
}

// Right and bottom edges are exclusive: {0,0,10,10} holds (9,9) but not (10,5).
BOOL PtInRect(const RECT* lprc, POINT pt) {
    return lprc && pt.x >= lprc->left && pt.x < lprc->right && pt.y >= lprc->top &&
                   pt.y < lprc->bottom
               ? TRUE
               : FALSE;
}

// A null pointer on either side gives FALSE, even when both are null.
BOOL EqualRect(const RECT* lprc1, const RECT* lprc2) {
    return lprc1 && lprc2 && lprc1->left == lprc2->left && lprc1->top == lprc2->top &&
                   lprc1->right == lprc2->right && lprc1->bottom == lprc2->bottom
               ? TRUE
               : FALSE;
}

// --- objects ------------------------------------------------------------------------------------

HPEN CreatePen(int iStyle, int cWidth, COLORREF color) {
    if (iStyle < PS_SOLID || iStyle > PS_INSIDEFRAME) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Wide pens are always solid on the platform.
    if (cWidth > 1 && iStyle >= PS_DASH && iStyle <= PS_DASHDOTDOT) iStyle = PS_SOLID;
    return static_cast<HPEN>(AddObject(MakePen(iStyle, cWidth, color)));
}

HPEN CreatePenIndirect(const LOGPEN* plpen) {
    if (!plpen) return nullptr;
    // Only the x part of lopnWidth is used.
    return CreatePen(static_cast<int>(plpen->lopnStyle), plpen->lopnWidth.x, plpen->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    return static_cast<HBRUSH>(AddObject(MakeBrush(BS_SOLID, color, 0)));
}

HBRUSH CreateHatchBrush(int iHatch, COLORREF color) {
    if (iHatch < HS_HORIZONTAL || iHatch > HS_DIAGCROSS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return static_cast<HBRUSH>(AddObject(MakeBrush(BS_HATCHED, color, iHatch)));
}

// The copy goes row by row through Row(), and the copy's stride is positive. A bottom-up DIB
// section used as the pattern therefore becomes top-down in the brush.
HBRUSH CreatePatternBrush(HBITMAP hbm) {
    auto S = SurfaceOf(hbm);
    if (!S || S->Width == 0 || S->Height == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto B = MakeBrush(BS_PATTERN, 0, 0);
    // The brush keeps its own copy: the bitmap may be deleted after the brush is made.
    B->Pattern = std::make_shared<TSurface>();
    B->Pattern->Mono = S->Mono;
    B->Pattern->Allocate(S->Width, S->Height);
    for (int y = 0; y < S->Height; ++y)
        std::memcpy(B->Pattern->Row(y), S->Row(y), sizeof(uint32_t) * S->Width);
    return static_cast<HBRUSH>(AddObject(B));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* plbrush) {
    if (!plbrush) return nullptr;
    switch (plbrush->lbStyle) {
        case BS_SOLID:
            return CreateSolidBrush(plbrush->lbColor);
        case BS_NULL:
            return static_cast<HBRUSH>(AddObject(MakeBrush(BS_NULL, 0, 0)));
        case BS_HATCHED:
            return CreateHatchBrush(static_cast<int>(plbrush->lbHatch), plbrush->lbColor);
        case BS_PATTERN:
            // For BS_PATTERN, lbHatch carries the bitmap handle. A BS_NULL brush made here is not
            // stock, unlike NULL_BRUSH, so it can be deleted.
            return CreatePatternBrush(reinterpret_cast<HBITMAP>(plbrush->lbHatch));
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
    }
}

// Only one plane at 1 or 32 bits per pixel is accepted, with at most 2^28 pixels. Zero width or
// height is accepted and yields an empty surface.
HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits) {
    if (nWidth < 0 || nHeight < 0 || nPlanes != 1 || (nBitCount != 1 && nBitCount != 32) ||
        static_cast<int64_t>(nWidth) * nHeight > (int64_t{1} << 28)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto S = std::make_shared<TSurface>();
    S->Mono = nBitCount == 1;
    S->Allocate(nWidth, nHeight, 0);
    if (lpBits) {
        const Byte* Bits = static_cast<const Byte*>(lpBits);
        if (S->Mono) {
            // Monochrome rows are padded to 16-bit words. A width of 17 gives ((17 + 15) / 16) × 2
            // = 4 bytes per row. Bit 7 of each byte is the leftmost pixel, and a set bit means
            // white.
            const int RowBytes = ((nWidth + 15) / 16) * 2;
            for (int y = 0; y < nHeight; ++y)
                for (int x = 0; x < nWidth; ++x)
                    S->Row(y)[x] = (Bits[y * RowBytes + x / 8] & (0x80 >> (x % 8))) ? 0xFFFFFF : 0;
        } else {
            for (int y = 0; y < nHeight; ++y) {
                std::memcpy(S->Row(y), Bits + static_cast<size_t>(y) * nWidth * 4,
                            static_cast<size_t>(nWidth) * 4);
                // The high byte is cleared so that every pixel stays 0x00RRGGBB.
                for (int x = 0; x < nWidth; ++x) S->Row(y)[x] &= 0xFFFFFF;
            }
        }
    }
    return AddSurface(S);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
    auto DC = FindDC(hdc);
    if (!DC || cx < 0 || cy < 0) {
        SetLastError(DC ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Only a memory DC whose current surface is monochrome yields a monochrome bitmap. A fresh
    // memory DC still holds the 1 × 1 monochrome stock bitmap, so its compatible bitmaps are
    // monochrome, while window DCs always get 32-bit ones.
    const bool Mono = DC->Memory && DC->Surface && DC->Surface->Mono;
    return CreateBitmap(cx, cy, 1, Mono ? 1 : 32, nullptr);
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* pbmi, UINT, void** ppvBits, HANDLE, DWORD) {
    // The out pointer is cleared first, so every failure leaves it null.
    if (ppvBits) *ppvBits = nullptr;
    if (!pbmi || pbmi->bmiHeader.biBitCount != 32 || pbmi->bmiHeader.biCompression != BI_RGB ||
        pbmi->bmiHeader.biWidth <= 0 || pbmi->bmiHeader.biHeight == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const int W = pbmi->bmiHeader.biWidth;
    const int H = std::abs(pbmi->bmiHeader.biHeight);
    if (static_cast<int64_t>(W) * H > (int64_t{1} << 28)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto S = std::make_shared<TSurface>();
    S->Allocate(W, H, 0);
    // With a positive height, Row(y) is Owned + (H - 1 - y) × W. For H = 3 and W = 2, Row(0) is
    // Owned + 4 and Row(2) is Owned + 0. The pointer handed back is Owned.data(), the picture's
    // bottom row. A negative height keeps rows top-down.
    if (pbmi->bmiHeader.biHeight > 0) {
        // Bottom-up rows: the caller's first row is the picture's last.
        S->Row0 = S->Owned.data() + static_cast<size_t>(H - 1) * W;
        S->Stride = -W;
    }
    if (ppvBits) *ppvBits = S->Owned.data();
    return AddSurface(S);
}

// An unknown handle gives FALSE, a stock object gives TRUE untouched, and a selected bitmap gives
// FALSE. Pens, brushes and fonts still selected into a DC lose their handle but stay alive through
// the DC's shared_ptr. O holds the object until the lock is released, so a final destructor runs
// outside it.
BOOL DeleteObject(HGDIOBJ ho) {
    std::shared_ptr<TGdiObject> O;
    {
        std::lock_guard<std::mutex> G(TableLock());
        auto It = Table().Objects.find(reinterpret_cast<uintptr_t>(ho));
        if (It == Table().Objects.end()) return FALSE;
        if (It->second->Stock) return TRUE;
        // A selected bitmap cannot be deleted, as on the platform.
        if (It->second->Type == OBJ_BITMAP &&
            std::static_pointer_cast<TBitmapObj>(It->second)->Selected)
            return FALSE;
        O = It->second;
        Table().Objects.erase(It);
    }
    return TRUE;
}

// With pv null, the size needed is returned. A buffer smaller than the structure gives 0 and is
// left unwritten.
int GetObject(HGDIOBJ h, int c, void* pv) {
    auto O = FindObject(h);
    if (!O) return 0;
    switch (O->Type) {
        case OBJ_PEN: {
            if (!pv) return sizeof(LOGPEN);
            if (c < static_cast<int>(sizeof(LOGPEN))) return 0;
            auto P = std::static_pointer_cast<TPen>(O);
            *static_cast<LOGPEN*>(pv) =
                LOGPEN{static_cast<UINT>(P->Style), POINT{P->Width, 0}, P->Color};
            return sizeof(LOGPEN);
        }
        case OBJ_BRUSH: {
            if (!pv) return sizeof(LOGBRUSH);
            if (c < static_cast<int>(sizeof(LOGBRUSH))) return 0;
            auto B = std::static_pointer_cast<TBrush>(O);
            *static_cast<LOGBRUSH*>(pv) =
                LOGBRUSH{B->Style, B->Color, static_cast<uintptr_t>(B->Hatch)};
            return sizeof(LOGBRUSH);
        }
        case OBJ_FONT: {
            if (!pv) return sizeof(LOGFONT);
            if (c < static_cast<int>(sizeof(LOGFONT))) return 0;
            *static_cast<LOGFONT*>(pv) = std::static_pointer_cast<TFont>(O)->Log;
            return sizeof(LOGFONT);
        }
        case OBJ_BITMAP: {
            if (!pv) return sizeof(BITMAP);
            if (c < static_cast<int>(sizeof(BITMAP))) return 0;
            auto& S = *std::static_pointer_cast<TBitmapObj>(O)->Surface;
            BITMAP B{};
            B.bmWidth = S.Width;
            B.bmHeight = S.Height;
            B.bmPlanes = 1;
            B.bmBitsPixel = S.Mono ? 1 : 32;
            // The row width matches the word-padded layout CreateBitmap reads for monochrome data.
            B.bmWidthBytes = S.Mono ? ((S.Width + 15) / 16) * 2 : S.Width * 4;
            // bmBits is null for a zero-sized surface and for a bottom-up DIB section, where Row0
            // is not the start of the memory.
            B.bmBits = S.Owned.empty() || S.Stride < 0 ? nullptr : S.Row0;
            *static_cast<BITMAP*>(pv) = B;
            return sizeof(BITMAP);
        }
    }
    return 0;
}

DWORD GetObjectType(HGDIOBJ h) {
    if (auto O = FindObject(h)) return static_cast<DWORD>(O->Type);
    // DC handles come from the same counter as objects, so the two lookups cannot both match.
    // Icons give 0.
    if (auto DC = FindDC(static_cast<HDC>(h))) return DC->Memory ? OBJ_MEMDC : OBJ_DC;
    return 0;
}

// This mutex is separate from the table lock. AddObject takes the table lock while it is held, so
// the order is always this one first. An index with no stock object leaves its slot null and gives
// null on every call.
HGDIOBJ GetStockObject(int i) {
    if (i < 0 || i >= static_cast<int>(StockHandles().size())) return nullptr;
    static std::mutex M;
    std::lock_guard<std::mutex> G(M);
    HGDIOBJ& H = StockHandles()[static_cast<size_t>(i)];
    if (!H) {
        auto O = MakeStock(i);
        if (!O) return nullptr;
        H = AddObject(O);
    }
    return H;
}

// Index COLOR_ENDCOLORS itself is accepted. The brush is Stock, so DeleteObject ignores it.
HBRUSH GetSysColorBrush(int nIndex) {
    static std::mutex M;
    static auto* Brushes = new std::map<int, HBRUSH>;
    if (nIndex < 0 || nIndex > COLOR_ENDCOLORS) return nullptr;
    std::lock_guard<std::mutex> G(M);
    HBRUSH& H = (*Brushes)[nIndex];
    if (!H) {
        auto B = MakeBrush(BS_SOLID, GetSysColor(nIndex), 0);
        B->Stock = true;
        H = static_cast<HBRUSH>(AddObject(B));
    }
    // The brush follows the scheme when it changes.
    if (auto B = Find<TBrush>(H, OBJ_BRUSH)) B->Color = GetSysColor(nIndex);
    return H;
}

// --- device contexts ----------------------------------------------------------------------------

HDC CreateCompatibleDC(HDC hdc) {
    // The given DC is only validated. Nothing is taken from it, so the new DC has no window, a
    // zero origin and the whole surface.
    if (hdc && !FindDC(hdc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto DC = std::make_shared<TDC>();
    DC->Memory = true;
    DC->Bitmap = StockBitmap();
    DC->Surface = DC->Bitmap->Surface;
    SetDefaults(*DC);
    // Registers the stock bitmap's handle, so that selecting the first bitmap into this DC returns
    // it.
    StockBitmapHandle();
    return AddDC(DC);
}

BOOL DeleteDC(HDC hdc) {
    auto DC = FindDC(hdc);
    if (!DC) return FALSE;
    RemoveDC(hdc);
    return TRUE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    auto DC = FindDC(hdc);
    auto O = FindObject(h);
    if (!DC || !O) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    std::shared_ptr<TGdiObject> Old;
    switch (O->Type) {
        case OBJ_PEN:
            Old = DC->S.Pen;
            DC->S.Pen = std::static_pointer_cast<TPen>(O);
            break;
        case OBJ_BRUSH:
            Old = DC->S.Brush;
            DC->S.Brush = std::static_pointer_cast<TBrush>(O);
            break;
        case OBJ_FONT:
            Old = DC->S.Font;
            DC->S.Font = std::static_pointer_cast<TFont>(O);
            break;
        case OBJ_BITMAP: {
            auto B = std::static_pointer_cast<TBitmapObj>(O);
            // Bitmaps go only into memory DCs. One held by another DC is refused, while
            // reselecting this DC's own bitmap or the stock one is allowed.
            if (!DC->Memory || (B->Selected && B != DC->Bitmap && !B->Stock)) return nullptr;
            Old = DC->Bitmap;
            // The old flag is cleared before the new one is set. Reselecting the DC's own bitmap
            // therefore leaves it still marked Selected.
            if (DC->Bitmap) DC->Bitmap->Selected = false;
            DC->Bitmap = B;
            if (!B->Stock) B->Selected = true;
            // Only the surface changes; clip rectangles and saved states keep their surface
            // coordinates.
            DC->Surface = B->Surface;
            break;
        }
        default:
            return nullptr;
    }
    return HandleOf(Old);
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    auto DC = FindDC(hdc);
    if (!DC) return nullptr;
    switch (type) {
        case OBJ_PEN:
            return HandleOf(DC->S.Pen);
        case OBJ_BRUSH:
            return HandleOf(DC->S.Brush);
        case OBJ_FONT:
            return HandleOf(DC->S.Font);
        case OBJ_BITMAP:
            return HandleOf(DC->Bitmap);
    }
    return nullptr;
}

// The state copy shares the pen, brush and font pointers, so saved objects stay alive. The bitmap
// lies outside TDCState, so RestoreDC does not undo selecting a bitmap. The result is the new
// depth, 1 after the first save.
int SaveDC(HDC hdc) {
    auto DC = FindDC(hdc);
    if (!DC) return 0;
    DC->Saved.push_back(DC->S);
    return static_cast<int>(DC->Saved.size());
}

BOOL RestoreDC(HDC hdc, int nSavedDC) {
    auto DC = FindDC(hdc);
    if (!DC) return FALSE;
    const int Count = static_cast<int>(DC->Saved.size());
    // A positive value names an absolute level, a negative one counts back from the newest. With
    // three states saved, -1 picks index 2 and leaves two saved, while 1 picks index 0 and leaves
    // none. Zero or out-of-range values give FALSE.
    const int Index = nSavedDC < 0 ? Count + nSavedDC : nSavedDC - 1;
    if (Index < 0 || Index >= Count) return FALSE;
    DC->S = DC->Saved[static_cast<size_t>(Index)];
    DC->Saved.resize(static_cast<size_t>(Index));
    return TRUE;
}

// Sizes come from a memory DC's own surface and from the screen for any other DC.
int GetDeviceCaps(HDC hdc, int index) {
    auto DC = FindDC(hdc);
    if (!DC) return 0;
    const bool Mono = DC->Surface && DC->Surface->Mono;
    auto Screen = ScreenSurface();
    switch (index) {
        case HORZRES:
            return DC->Memory ? DC->Surface->Width : Screen->Width;
        case VERTRES:
            return DC->Memory ? DC->Surface->Height : Screen->Height;
        case BITSPIXEL:
            return Mono ? 1 : (DC->Memory ? 32 : static_cast<int>(SessionDetail::ScreenBitsPerPixel()));
        case PLANES:
            return 1;
        case NUMCOLORS:
            return Mono ? 2 : -1;
        case LOGPIXELSX:
        case LOGPIXELSY:
            return 96;
        case HORZSIZE:
            // Millimetres at 96 dots per inch: a width of 1920 gives MulDiv(1920, 254, 960) = 508.
            return MulDiv(DC->Memory ? DC->Surface->Width : Screen->Width, 254, 960);
        case VERTSIZE:
            return MulDiv(DC->Memory ? DC->Surface->Height : Screen->Height, 254, 960);
    }
    return 0;
}

// Set returns the previous value and Get the current one, and an unknown DC gives the Invalid
// value. Values are stored unchecked, so any stretch mode or colour with a high byte is kept as
// passed.
#define ZYN_DC_ATTRIBUTE(Type, SetName, GetName, Field, Invalid) \
    Type SetName(HDC hdc, Type Value) {                          \
        auto DC = FindDC(hdc);                                   \
        if (!DC) return Invalid;                                 \
        const Type Old = DC->S.Field;                            \
        DC->S.Field = Value;                                     \
        return Old;                                              \
    }                                                            \
    Type GetName(HDC hdc) {                                      \
        auto DC = FindDC(hdc);                                   \
        return DC ? DC->S.Field : Invalid;                       \
    }

ZYN_DC_ATTRIBUTE(COLORREF, SetTextColor, GetTextColor, TextColor, CLR_INVALID)
ZYN_DC_ATTRIBUTE(COLORREF, SetBkColor, GetBkColor, BkColor, CLR_INVALID)
ZYN_DC_ATTRIBUTE(UINT, SetTextAlign, GetTextAlign, TextAlign, 0xFFFFFFFF)
ZYN_DC_ATTRIBUTE(int, SetStretchBltMode, GetStretchBltMode, StretchMode, 0)
#undef ZYN_DC_ATTRIBUTE

int SetBkMode(HDC hdc, int mode) {
    auto DC = FindDC(hdc);
    // Any mode other than OPAQUE or TRANSPARENT is refused with 0, and the state is left as it
    // was.
    if (!DC || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
    const int Old = DC->S.BkMode;
    DC->S.BkMode = mode;
    return Old;
}

int GetBkMode(HDC hdc) {
    auto DC = FindDC(hdc);
    return DC ? DC->S.BkMode : 0;
}

int SetROP2(HDC hdc, int rop2) {
    auto DC = FindDC(hdc);
    if (!DC || rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
    const int Old = DC->S.Rop2;
    DC->S.Rop2 = rop2;
    return Old;
}

int GetROP2(HDC hdc) {
    auto DC = FindDC(hdc);
    return DC ? DC->S.Rop2 : 0;
}

namespace {

// The pointer-to-member picks which origin to change. The old value is written out before the
// change. Offset adds to the current point instead of replacing it.
BOOL SetPoint(HDC hdc, POINT TDCState::*Field, int x, int y, POINT* Old, bool Offset) {
    auto DC = FindDC(hdc);
    if (!DC) return FALSE;
    POINT& P = DC->S.*Field;
    if (Old) *Old = P;
    P = Offset ? POINT{P.x + x, P.y + y} : POINT{x, y};
    return TRUE;
}

BOOL GetPoint(HDC hdc, POINT TDCState::*Field, POINT* Out) {
    auto DC = FindDC(hdc);
    if (!DC || !Out) return FALSE;
    *Out = DC->S.*Field;
    return TRUE;
}

// Swapped corners are put in order, then shifted by DX/DY. With Origin (10,20), viewport origin
// (5,0) and window origin (2,3), DX is 13 and DY is 17, so (4,4,0,0) becomes {13,17,17,21}.
RECT ToSurface(const TDC& DC, int l, int t, int r, int b) {
    return RECT{std::min(l, r) + DC.DX(), std::min(t, b) + DC.DY(), std::max(l, r) + DC.DX(),
                std::max(t, b) + DC.DY()};
}

}  // namespace

BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* lppt) {
    return SetPoint(hdc, &TDCState::BrushOrg, x, y, lppt, false);
}
BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* lppt) {
    return SetPoint(hdc, &TDCState::ViewportOrg, x, y, lppt, false);
}
BOOL GetViewportOrgEx(HDC hdc, POINT* lppt) {
    return GetPoint(hdc, &TDCState::ViewportOrg, lppt);
}
BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, POINT* lppt) {
    return SetPoint(hdc, &TDCState::ViewportOrg, x, y, lppt, true);
}
BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* lppt) {
    return SetPoint(hdc, &TDCState::WindowOrg, x, y, lppt, false);
}
BOOL GetWindowOrgEx(HDC hdc, POINT* lppt) {
    return GetPoint(hdc, &TDCState::WindowOrg, lppt);
}

// The rectangle is turned into surface coordinates at call time, so later origin changes do not
// move the clip. The first call turns "no clip" into this one rectangle; later calls cut each
// rectangle already held.
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    auto DC = FindDC(hdc);
    if (!DC) return ERROR;
    const RECT R = ToSurface(*DC, left, top, right, bottom);
    if (!DC->S.HasClip) {
        DC->S.HasClip = true;
        DC->S.Clip = {R};
    } else {
        DC->S.Clip = IntersectAll(DC->S.Clip, R);
    }
    return DC->S.Clip.empty() ? NULLREGION : DC->S.Clip.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    auto DC = FindDC(hdc);
    if (!DC) return ERROR;
    if (!DC->S.HasClip) {
        DC->S.HasClip = true;
        // With no clip yet, the start is a huge rectangle at half the int range. That way right -
        // left is at most INT_MAX and still fits an int.
        DC->S.Clip = {RECT{INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2}};
    }
    // Subtract can split one rectangle into four, so a single exclusion from a lone rectangle
    // reports COMPLEXREGION.
    DC->S.Clip = Subtract(DC->S.Clip, ToSurface(*DC, left, top, right, bottom));
    return DC->S.Clip.empty() ? NULLREGION : DC->S.Clip.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int GetClipBox(HDC hdc, RECT* lprect) {
    auto DC = FindDC(hdc);
    if (!DC || !lprect) return ERROR;
    const auto Rects = ClipRects(*DC);
    RECT Box{0, 0, 0, 0};
    // The box is the bounding rectangle of all parts, turned back into logical coordinates. The
    // region kind counts list entries, so two rectangles that adjoin still report COMPLEXREGION.
    for (const RECT& R : Rects) UnionRect(&Box, &Box, &R);
    if (!Empty(Box)) OffsetRect(&Box, -DC->DX(), -DC->DY());
    *lprect = Box;
    return Rects.empty() ? NULLREGION : Rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int SelectClipRgn(HDC hdc, HRGN hrgn) {
    auto DC = FindDC(hdc);
    // Only a null region is handled: it drops the DC's clipping. Any region handle gives ERROR and
    // leaves the clip unchanged.
    if (!DC || hrgn) return ERROR;
    DC->S.HasClip = false;
    DC->S.Clip.clear();
    return SIMPLEREGION;
}
