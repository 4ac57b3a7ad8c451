// Image lists of the class library: equally sized images with masks, drawn on a canvas.
#pragma once

#include "platform/classes/component.h"
#include "platform/vcl/graphics.h"
#include "platform/win32/imagelist.h"

class TCustomImageList : public TComponent {
    ZYN_PUBLISHED
public:
    explicit TCustomImageList(TComponent* AOwner);
    ~TCustomImageList() override;

    // Changing the size or the mask setting empties the list, as it holds images of one size.
    Integer GetWidth() const { return FWidth; }
    void SetWidth(Integer Value);
    Integer GetHeight() const { return FHeight; }
    void SetHeight(Integer Value);
    bool GetMasked() const { return FMasked; }
    void SetMasked(bool Value);
    TColor GetBkColor() const { return FBkColor; }
    void SetBkColor(TColor Value);
    Integer GetCount() const;
    HIMAGELIST GetHandle() const { return FHandle; }
    TNotifyEvent GetOnChange() const { return FOnChange; }
    void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

    // The images of a bitmap as wide as one or more images; returns the first index or -1.
    Integer Add(TBitmap* Image, TBitmap* Mask);
    Integer AddMasked(TBitmap* Image, TColor MaskColor);
    Integer AddIcon(TIcon* Image);
    void Delete(Integer Index);
    void Clear();
    // Draws image Index at (X, Y); a disabled image is drawn greyed (embossed in the 3-D
    // colours).
    void Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, bool Enabled = true);
    void GetBitmap(Integer Index, TBitmap* Image);

private:
    void Recreate();
    void Changed();
    Integer FWidth = 16;
    Integer FHeight = 16;
    bool FMasked = true;
    TColor FBkColor = clNone;
    HIMAGELIST FHandle = nullptr;
    TNotifyEvent FOnChange;
};
