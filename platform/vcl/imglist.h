// Image lists of the class library: equally sized images with masks, drawn on a canvas.
#pragma once

#include "platform/classes/component.h"
#include "platform/classes/typinfo.h"
#include "platform/vcl/graphics.h"
#include "platform/win32/imagelist.h"

// How images are drawn: kept for the components that choose a style; drawing is transparent.
ZYN_ENUM(TDrawingStyle, dsFocus, dsSelected, dsNormal, dsTransparent);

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
    // Takes a list made elsewhere, with its image size; the list held before is destroyed
    // unless it is shared.
    void SetHandle(HIMAGELIST Value);
    // A shared list belongs to someone else and is never destroyed here.
    bool GetShareImages() const { return FShareImages; }
    void SetShareImages(bool Value) { FShareImages = Value; }
    TDrawingStyle GetDrawingStyle() const { return FDrawingStyle; }
    void SetDrawingStyle(TDrawingStyle Value);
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

protected:
    // Draws an existing image with the image-list style given; descendants that draw from
    // another list override it.
    virtual void DoDraw(Integer Index, TCanvas* Canvas, Integer X, Integer Y, UINT Style,
                        bool Enabled);

private:
    void Recreate();
    void Changed();
    Integer FWidth = 16;
    Integer FHeight = 16;
    bool FMasked = true;
    TColor FBkColor = clNone;
    HIMAGELIST FHandle = nullptr;
    bool FShareImages = false;
    TDrawingStyle FDrawingStyle = dsNormal;
    TNotifyEvent FOnChange;
};
