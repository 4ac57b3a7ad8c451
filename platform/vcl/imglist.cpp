/*
 * Wraps an OS image list handle as a component whose width, height, mask flag and background
 * colour follow that handle. Setting the size or the mask flag recreates the handle empty, while
 * the background colour is written to the existing handle. Changes to the handle or its images end
 * in Changed, which fires OnChange. Images come from bitmaps or icons, and drawing goes through
 * the virtual DoDraw, which paints a disabled image greyed.
 */
#include "platform/vcl/imglist.h"

#include "platform/classes/published.h"

// The defaults given here are the fields' initial values.
ZYN_PROPERTIES(TCustomImageList, TComponent) {
    P.Add("BkColor", &TCustomImageList::GetBkColor, &TCustomImageList::SetBkColor)
        .Default(clNone)
        .Idents(&ColorIdents);
    P.Add("Height", &TCustomImageList::GetHeight, &TCustomImageList::SetHeight).Default(16);
    P.Add("Masked", &TCustomImageList::GetMasked, &TCustomImageList::SetMasked).Default(true);
    P.Add("Width", &TCustomImageList::GetWidth, &TCustomImageList::SetWidth).Default(16);
}

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {
    // The handle exists from construction on, so every other method can pass FHandle to the OS
    // calls; it starts as an empty 16 by 16 masked 32-bit list.
    Recreate();
}

TCustomImageList::~TCustomImageList() {
    if (FHandle && !FShareImages) ImageList_Destroy(FHandle);
}

void TCustomImageList::Recreate() {
    // Recreating discards all images, because the new list starts empty; it starts with room for 4
    // images and grows by 4 at a time.
    if (FHandle && !FShareImages) ImageList_Destroy(FHandle);
    FHandle = ImageList_Create(FWidth, FHeight, ILC_COLOR32 | (FMasked ? ILC_MASK : 0), 4, 4);
    // The background colour is set again because it belonged to the discarded handle; clNone
    // becomes the OS no-colour value, so the images stay transparent.
    ImageList_SetBkColor(FHandle, FBkColor == clNone ? CLR_NONE : ColorRefOf(FBkColor));
    Changed();
}

void TCustomImageList::SetHandle(HIMAGELIST Value) {
    if (Value == FHandle) return;
    if (FHandle && !FShareImages) ImageList_Destroy(FHandle);
    FHandle = Value;
    int Cx = 0, Cy = 0;
    // The size follows the new list when its icon size can be read, so a 32 by 24 list sets FWidth
    // 32 and FHeight 24; when that fails, as for a null handle, the old size stays.
    if (ImageList_GetIconSize(FHandle, &Cx, &Cy)) {
        FWidth = Cx;
        FHeight = Cy;
    }
    Changed();
}

void TCustomImageList::SetDrawingStyle(TDrawingStyle Value) {
    if (Value == FDrawingStyle) return;
    FDrawingStyle = Value;
    Changed();
}

void TCustomImageList::Changed() {
    if (FOnChange) FOnChange(this);
}

void TCustomImageList::SetWidth(Integer Value) {
    // A zero, negative or unchanged size is ignored, so the list is not emptied for nothing.
    if (Value <= 0 || Value == FWidth) return;
    FWidth = Value;
    Recreate();
}

void TCustomImageList::SetHeight(Integer Value) {
    if (Value <= 0 || Value == FHeight) return;
    FHeight = Value;
    Recreate();
}

void TCustomImageList::SetMasked(bool Value) {
    if (Value == FMasked) return;
    FMasked = Value;
    Recreate();
}

void TCustomImageList::SetBkColor(TColor Value) {
    // There is no equality check, so the colour is written and OnChange fires even when the value
    // is the same.
    FBkColor = Value;
    ImageList_SetBkColor(FHandle, Value == clNone ? CLR_NONE : ColorRefOf(Value));
    Changed();
}

Integer TCustomImageList::GetCount() const {
    return ImageList_GetImageCount(FHandle);
}

Integer TCustomImageList::Add(TBitmap* Image, TBitmap* Mask) {
    // A missing or empty image adds nothing, returns -1 and fires no OnChange.
    if (!Image || Image->GetEmpty()) return -1;
    const Integer Index =
        ImageList_Add(FHandle, Image->GetHandle(), Mask ? Mask->GetHandle() : nullptr);
    Changed();
    return Index;
}

Integer TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor) {
    if (!Image || Image->GetEmpty()) return -1;
    // Pixels of MaskColor in the image become transparent in the list's mask.
    const Integer Index = ImageList_AddMasked(FHandle, Image->GetHandle(), ColorRefOf(MaskColor));
    Changed();
    return Index;
}

Integer TCustomImageList::AddIcon(TIcon* Image) {
    if (!Image || Image->GetEmpty()) return -1;
    const Integer Index = ImageList_AddIcon(FHandle, Image->GetHandle());
    Changed();
    return Index;
}

void TCustomImageList::Delete(Integer Index) {
    // A bad index throws here, while Draw and GetBitmap return quietly.
    if (Index < 0 || Index >= GetCount()) throw EInvalidOperation("Invalid ImageList Index");
    ImageList_Remove(FHandle, Index);
    Changed();
}

void TCustomImageList::Clear() {
    // Index -1 removes every image at once.
    ImageList_Remove(FHandle, -1);
    Changed();
}

void TCustomImageList::Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, bool Enabled) {
    // A null canvas or an index outside 0..Count-1 draws nothing.
    if (!Canvas || Index < 0 || Index >= GetCount()) return;
    DoDraw(Index, Canvas, X, Y, ILD_TRANSPARENT, Enabled);
}

void TCustomImageList::DoDraw(Integer Index, TCanvas* Canvas, Integer X, Integer Y, UINT Style,
                              bool Enabled) {
    HDC DC = Canvas->GetHandle();
    if (Enabled) {
        ImageList_Draw(FHandle, Index, DC, X, Y, Style);
        return;
    }
    // Greyed: the image's shape (its mask) in the highlight colour one pixel down-right, then in
    // the shadow colour; a pixel is part of the shape where the image is dark.
    TBitmap Shape;
    Shape.SetMonochrome(true);
    Shape.SetSize(FWidth, FHeight);
    {
        TBitmap Colour;
        Colour.SetSize(FWidth, FHeight);
        Colour.GetCanvas()->GetBrush()->SetColor(clWhite);
        Colour.GetCanvas()->FillRect(Rect(0, 0, FWidth, FHeight));
        // The image is drawn onto white; with white as the background colour, the copy into the
        // monochrome bitmap turns white pixels into 1 and all others into 0, so 0 marks the shape.
        ImageList_Draw(FHandle, Index, Colour.GetCanvas()->GetHandle(), 0, 0, ILD_TRANSPARENT);
        ::SetBkColor(Colour.GetCanvas()->GetHandle(), 0xFFFFFF);
        BitBlt(Shape.GetCanvas()->GetHandle(), 0, 0, FWidth, FHeight,
               Colour.GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
    }
    HDC Mask = Shape.GetCanvas()->GetHandle();
    // Black text and a white background on the target fix how the monochrome source's bits map
    // during the blits; both colours are put back at the end.
    const COLORREF OldText = SetTextColor(DC, 0), OldBk = ::SetBkColor(DC, 0xFFFFFF);
    // Where the shape is 0 the brush is painted, elsewhere the canvas stays (DSPDxax).
    constexpr DWORD PaintWhereZero = 0x00B8074A;
    // The offset-1 highlight pass goes first so that the offset-0 shadow pass covers it, leaving
    // only a one-pixel highlight edge at the bottom and right.
    for (auto [Offset, Colour] : {std::pair{1, clBtnHighlight}, {0, clBtnShadow}}) {
        HBRUSH B = CreateSolidBrush(ColorRefOf(Colour));
        HGDIOBJ Old = SelectObject(DC, B);
        BitBlt(DC, X + Offset, Y + Offset, FWidth, FHeight, Mask, 0, 0, PaintWhereZero);
        SelectObject(DC, Old);
        DeleteObject(B);
    }
    SetTextColor(DC, OldText);
    ::SetBkColor(DC, OldBk);
}

void TCustomImageList::GetBitmap(Integer Index, TBitmap* Image) {
    if (!Image || Index < 0 || Index >= GetCount()) return;
    Image->SetSize(FWidth, FHeight);
    TCanvas* C = Image->GetCanvas();
    // A list with no background colour puts black behind its transparent pixels.
    C->GetBrush()->SetColor(FBkColor == clNone ? clBlack : FBkColor);
    C->FillRect(Rect(0, 0, FWidth, FHeight));
    ImageList_Draw(FHandle, Index, C->GetHandle(), 0, 0, ILD_TRANSPARENT);
}
