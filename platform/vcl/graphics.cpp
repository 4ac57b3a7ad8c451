/*
 * Implements the drawing objects of the class library over GDI: pens, brushes and fonts make their
 * GDI handle lazily and drop it on any change, and a canvas selects those handles into a device
 * context before each drawing call. A change to a pen, brush or font runs its OnChange, which the
 * owning canvas uses to put back the DC's own objects, so that RequiredState selects fresh ones
 * next time. Bitmaps keep one memory DC for their canvas; it is made on first use and freed before
 * the handle is replaced, resized or saved. TPicture owns one bitmap or icon and forwards its
 * changes. Form files hold bitmaps and pictures as length-prefixed binary Data properties.
 */
#include "platform/vcl/graphics.h"

#include <cstring>

#include "platform/classes/formfile.h"
#include "platform/classes/published.h"
#include "platform/classes/streams.h"
#include "platform/rtl/files.h"
#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/strings.h"
#include "platform/win32/bitmapfiles.h"
#include "platform/win32/resources.h"
#include "platform/win32/user.h"

namespace {

// Adapts ColorToIdent to the Int64 form that TIdentMapping takes, so colours can be written by
// name; the value is narrowed to Integer first.
bool ColorToIdentMap(Int64 Value, String& Ident) {
    return ColorToIdent(static_cast<Integer>(Value), Ident);
}
// Reverse of ColorToIdentMap: returns false and leaves Value untouched when Ident names no colour.
bool IdentToColorMap(const String& Ident, Int64& Value) {
    Integer C = 0;
    if (!IdentToColor(Ident, C)) return false;
    Value = C;
    return true;
}

// Deletes the GDI object if there is one and clears the handle, so a second call or an empty
// handle does nothing more.
void DropHandle(HGDIOBJ& Handle) {
    if (Handle) DeleteObject(Handle);
    Handle = nullptr;
}

// Lets typed handles go through DropHandle; DropHandle clears only the copy G, so Handle is
// cleared here as well.
template <class H>
void DropTyped(H& Handle) {
    HGDIOBJ G = Handle;
    DropHandle(G);
    Handle = nullptr;
}

// Turns a pen mode into the raster operation for SetROP2; the table follows TPenMode's declared
// order, so Mode must be one of its 16 entries, and a new pen mode needs an entry at the same
// index.
int Rop2Of(TPenMode Mode) {
    static const int Map[] = {R2_BLACK,       R2_WHITE,      R2_NOP,         R2_NOT,
                              R2_COPYPEN,     R2_NOTCOPYPEN, R2_MERGEPENNOT, R2_MASKPENNOT,
                              R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,    R2_NOTMERGEPEN,
                              R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,      R2_NOTXORPEN};
    return Map[Mode];
}

// The bytes of a whole stream from its position on.
std::vector<Byte> ReadRest(TStream* Stream) {
    // Count can be negative when the position is past the end; the clamp to 0 gives an empty
    // result instead of a huge size_t.
    const Int64 Count = Stream->GetSize() - Stream->GetPosition();
    std::vector<Byte> Data(static_cast<size_t>(std::max<Int64>(0, Count)));
    if (!Data.empty()) Stream->ReadBuffer(Data.data(), static_cast<Integer>(Data.size()));
    return Data;
}

// Bits per pixel used when writing a bitmap: a monochrome bitmap is 1 whatever its format, and
// formats with no case of their own, such as pf16bit, are written as 24.
int BitCountOf(TPixelFormat F, bool Mono) {
    if (Mono) return 1;
    switch (F) {
        case pf1bit:
            return 1;
        case pf4bit:
            return 4;
        case pf8bit:
            return 8;
        case pf32bit:
            return 32;
        default:
            return 24;
    }
}

}  // namespace

// The colour name mapping the published Color properties use, so clBlack and the like are read and
// written by name.
const TIdentMapping ColorIdents{&ColorToIdentMap, &IdentToColorMap};

// --- TGraphicsObject, TPen, TBrush, TFont ---------------------------------------------------

void TGraphicsObject::Changed() {
    // Runs OnChange if set; TCanvas and TPicture hook it to learn that something they hold
    // changed.
    if (FOnChange) FOnChange(this);
}

// Published pen properties; Idents lets Color go by colour name.
ZYN_PROPERTIES(TPen, TGraphicsObject) {
    P.Add("Color", &TPen::GetColor, &TPen::SetColor).Default(clBlack).Idents(&ColorIdents);
    P.Add("Mode", &TPen::GetMode, &TPen::SetMode).Default(pmCopy);
    P.Add("Style", &TPen::GetStyle, &TPen::SetStyle).Default(psSolid);
    P.Add("Width", &TPen::GetWidth, &TPen::SetWidth).Default(1);
}

TPen::~TPen() {
    DropTyped(FHandle);
}

// Copies the four pen settings and calls Changed once, which drops the handle; any other source
// goes to the base Assign.
void TPen::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TPen*>(Source)) {
        FColor = S->FColor;
        FMode = S->FMode;
        FStyle = S->FStyle;
        FWidth = S->FWidth;
        Changed();
        return;
    }
    TGraphicsObject::Assign(Source);
}

// The cached pen is dropped before the listeners run, so GetHandle remakes it with the new
// settings.
void TPen::Changed() {
    DropTyped(FHandle);
    TGraphicsObject::Changed();
}

void TPen::SetColor(TColor Value) {
    if (FColor == Value) return;
    FColor = Value;
    Changed();
}
void TPen::SetMode(TPenMode Value) {
    if (FMode == Value) return;
    FMode = Value;
    Changed();
}
void TPen::SetStyle(TPenStyle Value) {
    if (FStyle == Value) return;
    FStyle = Value;
    Changed();
}
// Negative widths are ignored and the old width kept.
void TPen::SetWidth(Integer Value) {
    if (Value < 0 || FWidth == Value) return;
    FWidth = Value;
    Changed();
}

// Made on first use after a change; Styles is indexed by TPenStyle in declared order, so the enum
// and this table must keep the same seven entries in step.
HPEN TPen::GetHandle() {
    if (!FHandle) {
        static const int Styles[] = {PS_SOLID,      PS_DASH, PS_DOT,        PS_DASHDOT,
                                     PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
        FHandle = CreatePen(Styles[FStyle], FWidth, ColorRefOf(FColor));
    }
    return FHandle;
}

ZYN_PROPERTIES(TBrush, TGraphicsObject) {
    P.Add("Color", &TBrush::GetColor, &TBrush::SetColor).Default(clWhite).Idents(&ColorIdents);
    P.Add("Style", &TBrush::GetStyle, &TBrush::SetStyle).Default(bsSolid);
}

TBrush::~TBrush() {
    DropTyped(FHandle);
}

// Copies colour, style and FBitmap as they stand, then drops the handle through Changed.
void TBrush::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TBrush*>(Source)) {
        FColor = S->FColor;
        FStyle = S->FStyle;
        FBitmap = S->FBitmap;
        Changed();
        return;
    }
    TGraphicsObject::Assign(Source);
}

void TBrush::Changed() {
    DropTyped(FHandle);
    TGraphicsObject::Changed();
}

// The same colour still goes through while the brush is clear, so that it turns solid:
// SetColor(clRed) on a clear brush that is already red makes it solid red.
void TBrush::SetColor(TColor Value) {
    if (FColor == Value && FStyle != bsClear) return;
    FColor = Value;
    // Giving a colour to a clear brush makes it solid, so that the colour shows.
    if (FStyle == bsClear) FStyle = bsSolid;
    Changed();
}
void TBrush::SetStyle(TBrushStyle Value) {
    if (FStyle == Value) return;
    FStyle = Value;
    Changed();
}
// No equality check: setting the same bitmap again still drops the handle and notifies, which
// picks up a bitmap changed in place.
void TBrush::SetBitmap(TBitmap* Value) {
    FBitmap = Value;
    Changed();
}

// A non-empty pattern bitmap wins over the style; then solid, a null brush for bsClear, and
// otherwise a hatch whose index is the style minus bsHorizontal, so bsHorizontal gives 0
// (HS_HORIZONTAL) and each later style the next hatch constant.
HBRUSH TBrush::GetHandle() {
    if (!FHandle) {
        if (FBitmap && !FBitmap->GetEmpty())
            FHandle = CreatePatternBrush(FBitmap->GetHandle());
        else if (FStyle == bsSolid)
            FHandle = CreateSolidBrush(ColorRefOf(FColor));
        else if (FStyle == bsClear) {
            // A null brush paints nothing, so shapes drawn with it show only their outline.
            LOGBRUSH L{BS_NULL, 0, 0};
            FHandle = CreateBrushIndirect(&L);
        } else {
            FHandle = CreateHatchBrush(static_cast<int>(FStyle) - bsHorizontal, ColorRefOf(FColor));
        }
    }
    return FHandle;
}

// Published font properties; Height has no default and Size is derived from it.
ZYN_PROPERTIES(TFont, TGraphicsObject) {
    P.Add("Charset", &TFont::GetCharset, &TFont::SetCharset).Default(Byte{DEFAULT_CHARSET});
    P.Add("Color", &TFont::GetColor, &TFont::SetColor).Default(clWindowText).Idents(&ColorIdents);
    P.Add("Height", &TFont::GetHeight, &TFont::SetHeight);
    P.Add("Name", &TFont::GetName, &TFont::SetName);
    P.Add("Pitch", &TFont::GetPitch, &TFont::SetPitch).Default(fpDefault);
    P.Add("Style", &TFont::GetStyle, &TFont::SetStyle).Default(TFontStyles());
}

TFont::~TFont() {
    DropTyped(FHandle);
}

void TFont::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TFont*>(Source)) {
        FColor = S->FColor;
        FHeight = S->FHeight;
        FName = S->FName;
        FStyle = S->FStyle;
        FPitch = S->FPitch;
        FCharset = S->FCharset;
        Changed();
        return;
    }
    TGraphicsObject::Assign(Source);
}

void TFont::Changed() {
    DropTyped(FHandle);
    TGraphicsObject::Changed();
}

void TFont::SetColor(TColor Value) {
    if (FColor == Value) return;
    FColor = Value;
    Changed();
}
void TFont::SetHeight(Integer Value) {
    if (FHeight == Value) return;
    FHeight = Value;
    Changed();
}
// Points from the pixel height, where a negative height is the character height in pixels: at 96
// pixels per inch, a height of -16 gives -MulDiv(-16, 72, 96) = 12.
Integer TFont::GetSize() const {
    return -MulDiv(FHeight, 72, GetPixelsPerInch());
}
// Stored as a negative height: 9 points at 96 pixels per inch gives -MulDiv(9, 96, 72) = -12.
void TFont::SetSize(Integer Value) {
    SetHeight(-MulDiv(Value, GetPixelsPerInch(), 72));
}
// An empty name is ignored and the current face name kept.
void TFont::SetName(const String& Value) {
    if (Value.empty() || FName == Value) return;
    FName = Value;
    Changed();
}
void TFont::SetStyle(TFontStyles Value) {
    if (FStyle == Value) return;
    FStyle = Value;
    Changed();
}
void TFont::SetPitch(TFontPitch Value) {
    if (FPitch == Value) return;
    FPitch = Value;
    Changed();
}
void TFont::SetCharset(Byte Value) {
    if (FCharset == Value) return;
    FCharset = Value;
    Changed();
}

// Builds the font from the stored settings on first use after a change; bold maps to FW_BOLD and
// anything else to FW_NORMAL, and width, escapement, orientation, precision and quality are left
// 0.
HFONT TFont::GetHandle() {
    if (!FHandle) {
        const Byte Pitch = FPitch == fpFixed      ? FIXED_PITCH
                           : FPitch == fpVariable ? VARIABLE_PITCH
                                                  : DEFAULT_PITCH;
        FHandle = CreateFont(FHeight, 0, 0, 0, FStyle.Contains(fsBold) ? FW_BOLD : FW_NORMAL,
                             FStyle.Contains(fsItalic), FStyle.Contains(fsUnderline),
                             FStyle.Contains(fsStrikeOut), FCharset, 0, 0, 0, Pitch, FName.c_str());
    }
    return FHandle;
}

// --- TCanvas ------------------------------------------------------------------------------------

TCanvas::TCanvas()
    : FPen(std::make_unique<TPen>()),
      FBrush(std::make_unique<TBrush>()),
      FFont(std::make_unique<TFont>()) {
    // A changed object is selected again before the next drawing (RequiredState).
    auto Reselect = [this](TObject*) {
        // When the canvas has a DC, the DC gets its original objects back, so that the next
        // RequiredState selects the new pen, brush and font.
        if (FHandle) DeselectHandles();
    };
    // The same listener serves all three objects.
    FPen->SetOnChange(Reselect);
    FBrush->SetOnChange(Reselect);
    FFont->SetOnChange(Reselect);
}

TCanvas::~TCanvas() {
    // Setting no DC puts back the objects this canvas selected, so the last DC is left as it was
    // found.
    SetHandle(nullptr);
}

// CreateHandle (TBitmapCanvas overrides it) is asked for a DC only when none is set; if it sets
// none, the handle stays null and RequiredState throws.
HDC TCanvas::GetHandle() {
    if (!FHandle) CreateHandle();
    return FHandle;
}

// Switching DC first restores the old DC's own objects, so the pen, brush and font are not left
// selected in a DC the canvas no longer uses.
void TCanvas::SetHandle(HDC Value) {
    if (FHandle == Value) return;
    if (FHandle) DeselectHandles();
    FHandle = Value;
}

// Selects back the objects RequiredState found in the DC, each only if one was saved, then forgets
// them.
void TCanvas::DeselectHandles() {
    if (!FHandle) return;
    if (FOldPen) SelectObject(FHandle, FOldPen);
    if (FOldBrush) SelectObject(FHandle, FOldBrush);
    if (FOldFont) SelectObject(FHandle, FOldFont);
    FOldPen = FOldBrush = FOldFont = nullptr;
}

// Every drawing call comes here first. Only the first old object of each kind is kept, because
// later ones are this canvas's own earlier handles, and DeselectHandles must restore the DC's
// originals.
void TCanvas::RequiredState() {
    HDC DC = GetHandle();
    if (!DC) throw EInvalidOperation("Canvas does not allow drawing");
    HGDIOBJ Old = SelectObject(DC, FPen->GetHandle());
    if (!FOldPen) FOldPen = Old;
    Old = SelectObject(DC, FBrush->GetHandle());
    if (!FOldBrush) FOldBrush = Old;
    Old = SelectObject(DC, FFont->GetHandle());
    if (!FOldFont) FOldFont = Old;
    SetTextColor(DC, ColorRefOf(FFont->GetColor()));
    SetROP2(DC, Rop2Of(FPen->GetMode()));
    // A clear brush draws text and hatch gaps transparently; others on the brush colour.
    SetBkColor(DC, ColorRefOf(FBrush->GetColor()));
    SetBkMode(DC, FBrush->GetStyle() == bsSolid ? OPAQUE : TRANSPARENT);
}

void TCanvas::Changed() {
    if (FOnChange) FOnChange(this);
}

TPoint TCanvas::GetPenPos() {
    TPoint P{0, 0};
    GetCurrentPositionEx(GetHandle(), &P);
    return P;
}

TColor TCanvas::GetPixel(int X, int Y) {
    const COLORREF C = ::GetPixel(GetHandle(), X, Y);
    // CLR_INVALID, such as for a point outside the clipping region, comes back as clNone; other
    // values are COLORREFs used as TColor.
    return C == CLR_INVALID ? clNone : static_cast<TColor>(C);
}

// Skips RequiredState, since SetPixel takes its colour directly and needs no selected objects.
void TCanvas::SetPixel(int X, int Y, TColor Value) {
    ::SetPixel(GetHandle(), X, Y, ColorRefOf(Value));
    Changed();
}

TRect TCanvas::GetClipRect() {
    TRect R{0, 0, 0, 0};
    GetClipBox(GetHandle(), &R);
    return R;
}

// Moves the current position only; nothing is drawn, so there is neither RequiredState nor
// Changed.
void TCanvas::MoveTo(int X, int Y) {
    MoveToEx(GetHandle(), X, Y, nullptr);
}

// RequiredState has to run before FHandle is used directly: it makes the DC and selects the pen
// that LineTo draws with.
void TCanvas::LineTo(int X, int Y) {
    RequiredState();
    ::LineTo(FHandle, X, Y);
    Changed();
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
    RequiredState();
    ::Rectangle(FHandle, X1, Y1, X2, Y2);
    Changed();
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
    RequiredState();
    ::Ellipse(FHandle, X1, Y1, X2, Y2);
    Changed();
}

void TCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3) {
    RequiredState();
    ::RoundRect(FHandle, X1, Y1, X2, Y2, X3, Y3);
    Changed();
}

void TCanvas::Polygon(const std::vector<TPoint>& Points) {
    RequiredState();
    ::Polygon(FHandle, Points.data(), static_cast<int>(Points.size()));
    Changed();
}

void TCanvas::Polyline(const std::vector<TPoint>& Points) {
    RequiredState();
    ::Polyline(FHandle, Points.data(), static_cast<int>(Points.size()));
    Changed();
}

// The brush handle is passed directly; with bsClear that is a null brush, so nothing shows.
void TCanvas::FillRect(const TRect& R) {
    RequiredState();
    ::FillRect(FHandle, &R, FBrush->GetHandle());
    Changed();
}

void TCanvas::FrameRect(const TRect& R) {
    RequiredState();
    ::FrameRect(FHandle, &R, FBrush->GetHandle());
    Changed();
}

void TCanvas::DrawFocusRect(const TRect& R) {
    RequiredState();
    ::DrawFocusRect(FHandle, &R);
    Changed();
}

void TCanvas::TextOut(int X, int Y, const String& Text) {
    RequiredState();
    ::TextOut(FHandle, X, Y, Text.c_str(), static_cast<int>(Text.size()));
    // Leaves the current position at the end of the text: text 40 pixels wide drawn at X 10 leaves
    // it at X 50, readable through GetPenPos.
    MoveTo(X + TextWidth(Text), Y);
    Changed();
}

void TCanvas::TextRect(const TRect& R, int X, int Y, const String& Text) {
    RequiredState();
    // A clear brush draws only the text; other styles also fill R with the background colour, and
    // ETO_CLIPPED keeps the text inside R.
    const UINT Opaque = FBrush->GetStyle() == bsClear ? 0 : ETO_OPAQUE;
    ExtTextOut(FHandle, X, Y, Opaque | ETO_CLIPPED, &R, Text.c_str(),
               static_cast<UINT>(Text.size()), nullptr);
    Changed();
}

SIZE TCanvas::TextExtent(const String& Text) {
    RequiredState();
    SIZE S{0, 0};
    // Measures with the selected font, which is why RequiredState runs first.
    GetTextExtentPoint32(FHandle, Text.c_str(), static_cast<int>(Text.size()), &S);
    return S;
}

void TCanvas::Draw(int X, int Y, TGraphic* Graphic) {
    if (!Graphic || Graphic->GetEmpty()) return;
    // Draws at the graphic's own width and height through StretchDraw, so with no scaling.
    StretchDraw(Bounds(X, Y, Graphic->GetWidth(), Graphic->GetHeight()), Graphic);
}

void TCanvas::StretchDraw(const TRect& R, TGraphic* Graphic) {
    if (!Graphic || Graphic->GetEmpty()) return;
    RequiredState();
    // Each kind of graphic draws itself on the canvas's DC in its own way.
    Graphic->Draw(this, R);
    Changed();
}

// Both canvases must be able to draw; the sizes may differ, so the copy is stretched, using this
// canvas's CopyMode.
void TCanvas::CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source) {
    RequiredState();
    Canvas->RequiredState();
    StretchBlt(FHandle, Dest.left, Dest.top, Dest.right - Dest.left, Dest.bottom - Dest.top,
               Canvas->FHandle, Source.left, Source.top, Source.right - Source.left,
               Source.bottom - Source.top, FCopyMode);
    Changed();
}

// Copies a part of Bitmap to Dest with every pixel of Color replaced by the current brush,
// stretched to Dest's size; an empty bitmap draws nothing.
void TCanvas::BrushCopy(const TRect& Dest, TBitmap* Bitmap, const TRect& Source, TColor Color) {
    if (!Bitmap || Bitmap->GetEmpty()) return;
    RequiredState();
    const int W = Dest.right - Dest.left, H = Dest.bottom - Dest.top;
    const int SW = Source.right - Source.left, SH = Source.bottom - Source.top;
    HDC Src = Bitmap->GetCanvas()->GetHandle();
    // The mask: 1 where the bitmap has Color.
    HDC MaskDC = CreateCompatibleDC(nullptr);
    HBITMAP Mask = CreateBitmap(SW, SH, 1, 1, nullptr);
    HGDIOBJ OldMask = SelectObject(MaskDC, Mask);
    // When colour is blitted to a monochrome bitmap, pixels equal to the source DC's background
    // colour become 1 and all others 0; this is why Color is made Src's background for the copy.
    const COLORREF OldBk = SetBkColor(Src, ColorRefOf(Color));
    BitBlt(MaskDC, 0, 0, SW, SH, Src, Source.left, Source.top, SRCCOPY);
    SetBkColor(Src, OldBk);
    // The picture where the mask is 0, the brush where it is 1: copy the picture, then
    // ((picture XOR brush) AND mask) XOR picture.
    HDC Tmp = CreateCompatibleDC(FHandle);
    // Tmp holds the picture stretched to Dest's size.
    HBITMAP TmpBmp = CreateBitmap(W, H, 1, 32, nullptr);
    HGDIOBJ OldTmp = SelectObject(Tmp, TmpBmp);
    StretchBlt(Tmp, 0, 0, W, H, Src, Source.left, Source.top, SW, SH, SRCCOPY);
    // The brush is selected for the PatBlt below; black text and a white background make the
    // mask's 0 bits come through as black and its 1 bits as white when the mask is ANDed onto
    // colour.
    SelectObject(Tmp, FBrush->GetHandle());
    SetTextColor(Tmp, 0);
    SetBkColor(Tmp, 0xFFFFFF);
    HDC Plain = CreateCompatibleDC(FHandle);
    HBITMAP PlainBmp = CreateBitmap(W, H, 1, 32, nullptr);
    HGDIOBJ OldPlain = SelectObject(Plain, PlainBmp);
    // Plain keeps an unchanged copy of the picture for the last XOR.
    BitBlt(Plain, 0, 0, W, H, Tmp, 0, 0, SRCCOPY);
    // Tmp becomes picture XOR brush.
    PatBlt(Tmp, 0, 0, W, H, PATINVERT);
    // The AND keeps picture XOR brush where the colour matched and gives 0 elsewhere.
    StretchBlt(Tmp, 0, 0, W, H, MaskDC, 0, 0, SW, SH, SRCAND);
    // XOR with the picture gives the brush where the mask was 1 (picture XOR brush XOR picture)
    // and the picture where it was 0 (0 XOR picture).
    BitBlt(Tmp, 0, 0, W, H, Plain, 0, 0, SRCINVERT);
    BitBlt(FHandle, Dest.left, Dest.top, W, H, Tmp, 0, 0, SRCCOPY);
    // Each DC gets its original bitmap back before its bitmap is deleted, since GDI does not
    // delete a bitmap still selected in a DC.
    SelectObject(Plain, OldPlain);
    DeleteObject(PlainBmp);
    DeleteDC(Plain);
    SelectObject(Tmp, OldTmp);
    DeleteObject(TmpBmp);
    DeleteDC(Tmp);
    SelectObject(MaskDC, OldMask);
    DeleteObject(Mask);
    DeleteDC(MaskDC);
    Changed();
}

// --- TGraphic -----------------------------------------------------------------------------------

void TGraphic::Changed() {
    if (FOnChange) FOnChange(this);
}

void TGraphic::SetTransparent(bool Value) {
    if (FTransparent == Value) return;
    FTransparent = Value;
    Changed();
}

// fmShareDenyWrite lets others read the file during the load but not write to it.
void TGraphic::LoadFromFile(const String& FileName) {
    TFileStream S(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&S);
}

void TGraphic::SaveToFile(const String& FileName) {
    TFileStream S(FileName, fmCreate);
    SaveToStream(&S);
}

// --- TBitmap ------------------------------------------------------------------------------------

namespace {

// The canvas of a bitmap: a memory DC with the bitmap selected while the canvas is in use.
class TBitmapCanvas : public TCanvas {
public:
    // Make is called each time the canvas needs a DC and has none.
    explicit TBitmapCanvas(std::function<HDC()> Make) : FMake(std::move(Make)) {}

protected:
    // The DC comes from the bitmap, which keeps ownership of it; the canvas only holds it.
    void CreateHandle() override { SetHandle(FMake()); }

private:
    std::function<HDC()> FMake;
};

}  // namespace

// Only Transparent is published; the picture itself goes through the Data binary property.
ZYN_PROPERTIES(TBitmap, TGraphic) {
    P.Add("Transparent", &TBitmap::GetTransparent, &TBitmap::SetTransparent).Default(false);
}

TBitmap::TBitmap() = default;

// The canvas goes first, so that its objects are put back in the DC; then the DC lets go of the
// bitmap, and only then is the bitmap deleted.
TBitmap::~TBitmap() {
    FCanvas.reset();
    FreeCanvasDC();
    DropTyped(FHandle);
}

// Detaches the canvas, so its pen, brush and font are put back, then selects the DC's original
// bitmap back and deletes the DC; the canvas object stays and makes a new DC when next used.
void TBitmap::FreeCanvasDC() {
    if (FCanvas) FCanvas->SetHandle(nullptr);
    if (FCanvasDC) {
        SelectObject(FCanvasDC, FCanvasOld);
        DeleteDC(FCanvasDC);
    }
    FCanvasDC = nullptr;
    FCanvasOld = nullptr;
}

TCanvas* TBitmap::GetCanvas() {
    if (!FCanvas)
        FCanvas = std::make_unique<TBitmapCanvas>([this]() -> HDC {
            if (!FHandle) SetSize(FWidth, FHeight);
            if (!FCanvasDC) {
                FCanvasDC = CreateCompatibleDC(nullptr);
                FCanvasOld = SelectObject(FCanvasDC, FHandle);
            }
            return FCanvasDC;
        });
    return FCanvas.get();
}

// Takes ownership of Value and deletes the old bitmap; the size and monochrome flag come from the
// new bitmap, and a handle that GetObject cannot read gives 0 by 0.
void TBitmap::SetHandle(HBITMAP Value) {
    FreeCanvasDC();
    DropTyped(FHandle);
    FHandle = Value;
    BITMAP B{};
    if (FHandle && GetObject(FHandle, sizeof B, &B)) {
        FWidth = B.bmWidth;
        FHeight = B.bmHeight;
        FMonochrome = B.bmBitsPixel == 1;
    } else {
        FWidth = FHeight = 0;
    }
    Changed();
}

// Hands the bitmap to the caller, who must delete it; the DC is freed first so the bitmap is no
// longer selected, and width and height become 0.
HBITMAP TBitmap::ReleaseHandle() {
    FreeCanvasDC();
    HBITMAP H = FHandle;
    FHandle = nullptr;
    FWidth = FHeight = 0;
    return H;
}

// Negative sizes become 0. The new bitmap is filled white and the old picture copied into its
// top-left corner, cut to the smaller of each size: going from 10 by 10 to 20 by 5 keeps the
// top-left 10 by 5 and leaves the rest white.
void TBitmap::SetSize(Integer AWidth, Integer AHeight) {
    AWidth = std::max(0, AWidth);
    AHeight = std::max(0, AHeight);
    // Skips only when a bitmap already exists, so a call with the stored size still makes the
    // first bitmap, which GetCanvas relies on.
    if (FHandle && AWidth == FWidth && AHeight == FHeight) return;
    // Monochrome bitmaps get 1 bit per pixel, all others 32.
    HBITMAP New = CreateBitmap(AWidth, AHeight, 1, FMonochrome ? 1 : 32, nullptr);
    if (!New) throw EInvalidGraphicOperation("Out of system resources");
    HDC Dst = CreateCompatibleDC(nullptr);
    HGDIOBJ OldDst = SelectObject(Dst, New);
    PatBlt(Dst, 0, 0, AWidth, AHeight, WHITENESS);
    if (FHandle) {
        // The old bitmap can't be selected into Src while the canvas DC still holds it.
        FreeCanvasDC();
        HDC Src = CreateCompatibleDC(nullptr);
        HGDIOBJ OldSrc = SelectObject(Src, FHandle);
        BitBlt(Dst, 0, 0, std::min(AWidth, FWidth), std::min(AHeight, FHeight), Src, 0, 0, SRCCOPY);
        SelectObject(Src, OldSrc);
        DeleteDC(Src);
    }
    SelectObject(Dst, OldDst);
    DeleteDC(Dst);
    FreeCanvasDC();
    DropTyped(FHandle);
    FHandle = New;
    FWidth = AWidth;
    FHeight = AHeight;
    Changed();
}

// Without a bitmap only the flag changes, and the next bitmap SetSize makes is in that format.
void TBitmap::SetMonochrome(bool Value) {
    if (FMonochrome == Value) return;
    FMonochrome = Value;
    if (!FHandle) return;
    // Rebuild in the new format, copying the picture across.
    HBITMAP Old = ReleaseHandle();
    const int W = 0;
    (void)W;
    BITMAP B{};
    GetObject(Old, sizeof B, &B);
    SetSize(B.bmWidth, B.bmHeight);
    HDC Src = CreateCompatibleDC(nullptr), Dst = CreateCompatibleDC(nullptr);
    HGDIOBJ OS = SelectObject(Src, Old), OD = SelectObject(Dst, FHandle);
    BitBlt(Dst, 0, 0, FWidth, FHeight, Src, 0, 0, SRCCOPY);
    SelectObject(Src, OS);
    SelectObject(Dst, OD);
    DeleteDC(Src);
    DeleteDC(Dst);
    DeleteObject(Old);
    Changed();
}

// A fixed colour is used when one is set; otherwise the bottom-left pixel, so a 16 by 16 bitmap
// reads pixel (0, 15). An empty bitmap gives clDefault.
TColor TBitmap::GetTransparentColor() {
    if (FTransparentMode == tmFixed && FTransparentColor != clDefault) return FTransparentColor;
    if (GetEmpty()) return clDefault;
    return GetCanvas()->GetPixel(0, FHeight - 1);
}

// clDefault goes back to the automatic colour; any other value fixes it.
void TBitmap::SetTransparentColor(TColor Value) {
    FTransparentColor = Value;
    FTransparentMode = Value == clDefault ? tmAuto : tmFixed;
    Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode Value) {
    if (Value == tmAuto) FTransparentColor = clDefault;
    FTransparentMode = Value;
    Changed();
}

void TBitmap::Changed() {
    TGraphic::Changed();
}

// Assigning a bitmap to itself does nothing; an empty source leaves this bitmap with no handle but
// with the source's width and height, and nullptr clears it.
void TBitmap::Assign(TPersistent* Source) {
    if (Source == this) return;
    if (auto* S = dynamic_cast<TBitmap*>(Source)) {
        FMonochrome = S->FMonochrome;
        FPixelFormat = S->FPixelFormat;
        FTransparent = S->FTransparent;
        FTransparentColor = S->FTransparentColor;
        FTransparentMode = S->FTransparentMode;
        if (S->GetEmpty()) {
            FreeCanvasDC();
            DropTyped(FHandle);
            FWidth = S->FWidth;
            FHeight = S->FHeight;
            Changed();
            return;
        }
        FreeCanvasDC();
        DropTyped(FHandle);
        // Width and height are zeroed so that SetSize, with no handle, makes a new bitmap of the
        // source's size.
        FWidth = FHeight = 0;
        SetSize(S->FWidth, S->FHeight);
        HDC Src = CreateCompatibleDC(nullptr);
        HGDIOBJ Old = SelectObject(Src, S->FHandle);
        if (!Old) {
            // The source is selected in its own canvas: read through that DC.
            DeleteDC(Src);
            Src = nullptr;
        }
        HDC From = Src ? Src : S->GetCanvas()->GetHandle();
        // Writes through this bitmap's own canvas DC, which GetCanvas makes with the new bitmap
        // selected.
        BitBlt(GetCanvas()->GetHandle(), 0, 0, FWidth, FHeight, From, 0, 0, SRCCOPY);
        if (Src) {
            SelectObject(Src, Old);
            DeleteDC(Src);
        }
        Changed();
        return;
    }
    if (Source == nullptr) {
        SetHandle(nullptr);
        return;
    }
    TGraphic::Assign(Source);
}

// Without Transparent the picture is stretched to R with the canvas's CopyMode; with it, a mask
// keeps the canvas visible wherever the picture has the transparent colour.
void TBitmap::Draw(TCanvas* ACanvas, const TRect& R) {
    if (GetEmpty()) return;
    HDC Src = GetCanvas()->GetHandle();
    HDC Dst = ACanvas->GetHandle();
    const int W = R.right - R.left, H = R.bottom - R.top;
    if (!FTransparent) {
        StretchBlt(Dst, R.left, R.top, W, H, Src, 0, 0, FWidth, FHeight, ACanvas->GetCopyMode());
        return;
    }
    // Transparent: a mask of the transparent colour keeps the canvas there.
    HDC MaskDC = CreateCompatibleDC(nullptr);
    HBITMAP Mask = CreateBitmap(FWidth, FHeight, 1, 1, nullptr);
    HGDIOBJ OldMask = SelectObject(MaskDC, Mask);
    // With the transparent colour as Src's background, the blit to the mono mask gives 1 where a
    // pixel has that colour and 0 elsewhere.
    const COLORREF OldBk = SetBkColor(Src, ColorRefOf(GetTransparentColor()));
    BitBlt(MaskDC, 0, 0, FWidth, FHeight, Src, 0, 0, SRCCOPY);
    SetBkColor(Src, OldBk);
    // The image with black where it is transparent.
    HDC ImgDC = CreateCompatibleDC(nullptr);
    HBITMAP Img = CreateBitmap(FWidth, FHeight, 1, 32, nullptr);
    HGDIOBJ OldImg = SelectObject(ImgDC, Img);
    BitBlt(ImgDC, 0, 0, FWidth, FHeight, Src, 0, 0, SRCCOPY);
    // White text and a black background turn the mask's 0 bits white and its 1 bits black when the
    // mask is ANDed onto the colour image.
    SetTextColor(ImgDC, 0xFFFFFF);
    SetBkColor(ImgDC, 0);
    BitBlt(ImgDC, 0, 0, FWidth, FHeight, MaskDC, 0, 0, SRCAND);  // 1 → 0 (black), 0 → keep
    // On Dst it is the other way round: mask 0 becomes black and mask 1 white.
    const COLORREF OT = SetTextColor(Dst, 0), OB = SetBkColor(Dst, 0xFFFFFF);
    // The AND keeps the canvas under transparent pixels and makes the rest of R black.
    StretchBlt(Dst, R.left, R.top, W, H, MaskDC, 0, 0, FWidth, FHeight, SRCAND);
    // The OR adds the image, which is black where transparent, so the picture shows only where the
    // canvas was blacked out.
    StretchBlt(Dst, R.left, R.top, W, H, ImgDC, 0, 0, FWidth, FHeight, SRCPAINT);
    SetTextColor(Dst, OT);
    SetBkColor(Dst, OB);
    SelectObject(ImgDC, OldImg);
    DeleteObject(Img);
    DeleteDC(ImgDC);
    SelectObject(MaskDC, OldMask);
    DeleteObject(Mask);
    DeleteDC(MaskDC);
}

// Copies the resource's bytes into a memory stream and loads them as BMP data; a missing resource
// raises EResNotFound with the name.
void TBitmap::LoadFromResourceName(HINSTANCE Instance, const String& ResName) {
    HRSRC Info = FindResource(Instance, ResName.c_str(), RT_BITMAP);
    if (!Info) throw EResNotFound(Format(SResNotFound, {ResName}));
    TMemoryStream Data;
    Data.WriteBuffer(LockResource(LoadResource(Instance, Info)),
                     static_cast<Integer>(SizeofResource(Instance, Info)));
    Data.SetPosition(0);
    LoadFromStream(&Data);
}

// Reads every byte left in the stream; bad data raises EInvalidGraphic with the reader's message
// before SetHandle, so the bitmap keeps its old picture.
void TBitmap::LoadFromStream(TStream* Stream) {
    const auto Data = ReadRest(Stream);
    String Error;
    int Bits = 0;
    HBITMAP H = ZynReadBMP(Data.data(), Data.size(), Error, &Bits);
    if (!H) throw EInvalidGraphic("Bitmap image is not valid: " + Error);
    SetHandle(H);
    // The pixel format follows the file's bit count, so 24 bits gives pf24bit; a count not in the
    // table leaves FPixelFormat unchanged.
    static const TPixelFormat Formats[] = {pf1bit, pf4bit, pf8bit, pf16bit, pf24bit, pf32bit};
    const int Counts[] = {1, 4, 8, 16, 24, 32};
    for (int i = 0; i < 6; ++i)
        if (Counts[i] == Bits) FPixelFormat = Formats[i];
}

// An empty bitmap writes nothing; the canvas DC is freed first so the bitmap is not selected in it
// while ZynWriteBMP reads it.
void TBitmap::SaveToStream(TStream* Stream) {
    if (GetEmpty()) return;
    FreeCanvasDC();
    const auto Data = ZynWriteBMP(FHandle, BitCountOf(FPixelFormat, FMonochrome));
    Stream->WriteBuffer(Data.data(), static_cast<Integer>(Data.size()));
}

// Data is written only when the bitmap is not empty.
void TBitmap::DefineProperties(TFiler* Filer) {
    TGraphic::DefineProperties(Filer);
    Filer->DefineBinaryProperty(
        "Data", [this](TStream* S) { ReadData(S); }, [this](TStream* S) { WriteData(S); },
        !GetEmpty());
}

// Form files hold the bitmap as its BMP file preceded by the file's length (32 bits).
void TBitmap::ReadData(TStream* Stream) {
    // The length is four raw bytes in the machine's byte order, as WriteData writes it.
    uint32_t Size = 0;
    Stream->ReadBuffer(&Size, 4);
    TMemoryStream M;
    // A length beyond the bytes left is refused before allocating; a Size of 1000 with only 600
    // bytes left throws.
    if (Size > Stream->GetSize() - Stream->GetPosition())
        throw EInvalidGraphic("Bitmap image is not valid: the data is cut short");
    M.SetSize(Size);
    if (Size) Stream->ReadBuffer(M.GetMemory(), static_cast<Integer>(Size));
    M.SetPosition(0);
    LoadFromStream(&M);
}

void TBitmap::WriteData(TStream* Stream) {
    TMemoryStream M;
    SaveToStream(&M);
    // The length is counted from the BMP data made in memory, giving the layout ReadData expects.
    const uint32_t Size = static_cast<uint32_t>(M.GetSize());
    Stream->WriteBuffer(&Size, 4);
    if (Size) Stream->WriteBuffer(M.GetMemory(), static_cast<Integer>(Size));
}

// --- TIcon --------------------------------------------------------------------------------------

TIcon::~TIcon() {
    if (FHandle) DestroyIcon(FHandle);
}

void TIcon::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TIcon*>(Source)) {
        // CopyIcon gives this icon a handle of its own, so each object destroys only its own.
        SetHandle(S->FHandle ? CopyIcon(S->FHandle) : nullptr);
        return;
    }
    TGraphic::Assign(Source);
}

// An icon's size comes only from its handle.
void TIcon::SetWidth(Integer) {
    throw EInvalidGraphicOperation("Cannot change the size of an icon");
}
void TIcon::SetHeight(Integer) {
    throw EInvalidGraphicOperation("Cannot change the size of an icon");
}

// Takes ownership of Value, destroying the old icon unless it is the same handle. The size comes
// from the mask bitmap, which for a monochrome icon holds two masks stacked, so a 32-pixel mono
// icon has a 32 by 64 mask and gets height 32.
void TIcon::SetHandle(HICON Value) {
    if (FHandle && FHandle != Value) DestroyIcon(FHandle);
    FHandle = Value;
    ICONINFO I{};
    if (FHandle && GetIconInfo(FHandle, &I)) {
        BITMAP B{};
        GetObject(I.hbmMask, sizeof B, &B);
        FWidth = B.bmWidth;
        FHeight = I.hbmColor ? B.bmHeight : B.bmHeight / 2;
        // GetIconInfo makes bitmaps that the caller must delete.
        DeleteObject(I.hbmMask);
        if (I.hbmColor) DeleteObject(I.hbmColor);
    }
    Changed();
}

// The caller takes the icon and must destroy it; width and height keep their values.
HICON TIcon::ReleaseHandle() {
    HICON H = FHandle;
    FHandle = nullptr;
    return H;
}

void TIcon::Draw(TCanvas* ACanvas, const TRect& R) {
    if (!FHandle) return;
    // Stretches the icon to R, drawn with its mask.
    DrawIconEx(ACanvas->GetHandle(), R.left, R.top, FHandle, R.right - R.left, R.bottom - R.top, 0,
               nullptr, DI_NORMAL);
}

void TIcon::LoadFromStream(TStream* Stream) {
    const auto Data = ReadRest(Stream);
    String Error;
    HICON H = ZynReadICO(Data.data(), Data.size(), Error);
    if (!H) throw EInvalidGraphic("Icon image is not valid: " + Error);
    SetHandle(H);
}

void TIcon::SaveToStream(TStream* Stream) {
    if (!FHandle) return;
    const auto Data = ZynWriteICO(FHandle);
    Stream->WriteBuffer(Data.data(), static_cast<Integer>(Data.size()));
}

// --- TPicture -----------------------------------------------------------------------------------

TPicture::~TPicture() = default;

void TPicture::Changed() {
    if (FOnChange) FOnChange(this);
}

// Copies Value into a new graphic of the same kind that the picture owns, so the caller keeps
// Value; nullptr clears the picture, and other graphic kinds raise EInvalidGraphic.
void TPicture::SetGraphic(TGraphic* Value) {
    if (!Value) {
        FGraphic.reset();
        Changed();
        return;
    }
    std::unique_ptr<TGraphic> New;
    if (dynamic_cast<TBitmap*>(Value))
        New = std::make_unique<TBitmap>();
    else if (dynamic_cast<TIcon*>(Value))
        New = std::make_unique<TIcon>();
    else
        throw EInvalidGraphic("Unsupported graphic");
    // The copy is made before FGraphic is replaced, so Value may be this picture's own graphic, as
    // when a picture is assigned to itself.
    New->Assign(Value);
    // Changes to the owned graphic show as changes of the picture.
    New->SetOnChange([this](TObject*) { Changed(); });
    FGraphic = std::move(New);
    Changed();
}

// Asking for the bitmap of a picture that holds something else, or nothing, replaces that with a
// new empty bitmap and frees the old graphic.
TBitmap* TPicture::GetBitmap() {
    if (!dynamic_cast<TBitmap*>(FGraphic.get())) {
        FGraphic = std::make_unique<TBitmap>();
        FGraphic->SetOnChange([this](TObject*) { Changed(); });
    }
    return static_cast<TBitmap*>(FGraphic.get());
}

TIcon* TPicture::GetIcon() {
    if (!dynamic_cast<TIcon*>(FGraphic.get())) {
        FGraphic = std::make_unique<TIcon>();
        FGraphic->SetOnChange([this](TObject*) { Changed(); });
    }
    return static_cast<TIcon*>(FGraphic.get());
}

// nullptr clears, a picture's graphic is copied, and a lone graphic is copied; anything else goes
// to the base Assign.
void TPicture::Assign(TPersistent* Source) {
    if (!Source) {
        SetGraphic(nullptr);
    } else if (auto* P = dynamic_cast<TPicture*>(Source)) {
        SetGraphic(P->GetGraphic());
    } else if (auto* G = dynamic_cast<TGraphic*>(Source)) {
        SetGraphic(G);
    } else {
        TPersistent::Assign(Source);
    }
}

// The kind is chosen by the extension in lower case, so .BMP works too; a load that throws leaves
// the current graphic in place.
void TPicture::LoadFromFile(const String& FileName) {
    const String Ext = LowerCase(ExtractFileExt(FileName));
    std::unique_ptr<TGraphic> G;
    if (Ext == ".bmp")
        G = std::make_unique<TBitmap>();
    else if (Ext == ".ico")
        G = std::make_unique<TIcon>();
    else
        throw EInvalidGraphic("Unknown picture file extension (" + Ext + ")");
    G->LoadFromFile(FileName);
    G->SetOnChange([this](TObject*) { Changed(); });
    FGraphic = std::move(G);
    Changed();
}

void TPicture::SaveToFile(const String& FileName) {
    if (FGraphic) FGraphic->SaveToFile(FileName);
}

// "Data" is the class name (a length byte and the name), the file's length (32 bits) and the
// file.
void TPicture::DefineProperties(TFiler* Filer) {
    TPersistent::DefineProperties(Filer);
    // Data is written only when there is a non-empty graphic, which WriteData relies on when it
    // uses FGraphic.
    Filer->DefineBinaryProperty(
        "Data", [this](TStream* S) { ReadData(S); }, [this](TStream* S) { WriteData(S); },
        FGraphic && !FGraphic->GetEmpty());
}

// Reads a name length byte, the name, a 32-bit length and then that many bytes of the graphic's
// file; a bitmap starts with 7 and the seven characters of TBitmap.
void TPicture::ReadData(TStream* Stream) {
    uint8_t Length = 0;
    Stream->ReadBuffer(&Length, 1);
    String Name(Length, '\0');
    if (Length) Stream->ReadBuffer(Name.data(), Length);
    std::unique_ptr<TGraphic> G;
    if (Name == "TBitmap")
        G = std::make_unique<TBitmap>();
    else if (Name == "TIcon")
        G = std::make_unique<TIcon>();
    else
        throw EInvalidGraphic("Unknown picture format (" + Name + ")");
    uint32_t Size = 0;
    Stream->ReadBuffer(&Size, 4);
    // The same length check as for bitmaps, made before the memory is sized.
    if (Size > Stream->GetSize() - Stream->GetPosition())
        throw EInvalidGraphic("Picture data is cut short");
    TMemoryStream M;
    M.SetSize(Size);
    if (Size) Stream->ReadBuffer(M.GetMemory(), static_cast<Integer>(Size));
    M.SetPosition(0);
    // Loaded into a new graphic first, so a failure keeps the current one.
    G->LoadFromStream(&M);
    G->SetOnChange([this](TObject*) { Changed(); });
    FGraphic = std::move(G);
    Changed();
}

void TPicture::WriteData(TStream* Stream) {
    // Anything that is not an icon is named as a bitmap.
    const String Name = dynamic_cast<TIcon*>(FGraphic.get()) ? "TIcon" : "TBitmap";
    const uint8_t Length = static_cast<uint8_t>(Name.size());
    Stream->WriteBuffer(&Length, 1);
    Stream->WriteBuffer(Name.data(), Length);
    TMemoryStream M;
    FGraphic->SaveToStream(&M);
    const uint32_t Size = static_cast<uint32_t>(M.GetSize());
    Stream->WriteBuffer(&Size, 4);
    if (Size) Stream->WriteBuffer(M.GetMemory(), static_cast<Integer>(Size));
}
