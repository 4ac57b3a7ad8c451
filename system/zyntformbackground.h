// The painted background of a form's client area: a multi-colour gradient in one of thirteen
// shapes, a bitmap (tiled, centred or stretched, with an optional transparent colour), or a
// hatch pattern. The form manager owns one and calls Draw when the form erases its background.
#pragma once

#include <memory>

#include "platform/classes/stringlist.h"
#include "platform/vcl/graphics.h"
#include "system/zynsystemclass.h"

class TWinControl;

ZYN_ENUM(TZYNFormBackStyle, bNormal, bGradient, bTexture, bBrushFillUseCurrent,
         bBrushFillFormColor);
ZYN_ENUM(TZYNFormFillStyle, Circle, Horizontal, Vertical, LeftBottom, RoundMiddle, SquareMiddle,
         Spectral, DoppelFlash, Singleflash, MiddleHBar, MiddleVBar, VerticalDoppelBar,
         HorizontalDoppelBar);
ZYN_ENUM(TZYNFormImageStyle, isTile, isCenter, isStretched);

class TZYNFormGradient : public TGraphicsObject {
    ZYN_PUBLISHED
public:
    TZYNFormGradient();
    ~TZYNFormGradient() override;
    void Assign(TPersistent* Source) override;

    TColor GetBeginColor() const { return FBeginColor; }
    void SetBeginColor(TColor Value);
    TColor GetEndColor() const { return FEndColor; }
    void SetEndColor(TColor Value);
    TZYNFormFillStyle GetFillStyle() const { return FFillStyle; }
    void SetFillStyle(TZYNFormFillStyle Value);
    // Steps per pair of colours, 2 to 255; other values leave the old one (Changed still fires).
    Integer GetColorCount() const { return FColorCount; }
    void SetColorCount(Integer Value);
    // Colour texts (names or numbers) between BeginColor and EndColor, one per line. Lines that
    // name no colour are left out of the gradient.
    TStrings* GetColorsInBetween() const { return FColorsInBetween.get(); }
    void SetColorsInBetween(TStrings* Value);

    // Paints the gradient on DC over (0, 0, Width, Height); Forward runs from BeginColor to
    // EndColor. BaseColor fills the picture first.
    void MultiDraw(HDC DC, Integer Width, bool Forward, TColor BaseColor, TStrings* Colors,
                   Integer Height);

private:
    TColor FBeginColor = clBtnShadow;
    TColor FEndColor = clBtnHighlight;
    TZYNFormFillStyle FFillStyle = Horizontal;
    Integer FColorCount = 255;
    std::unique_ptr<TStringList> FColorsInBetween;
};

class TZYNFormTexture : public TGraphicsObject {
    ZYN_PUBLISHED
public:
    TZYNFormTexture();
    ~TZYNFormTexture() override;
    void Assign(TPersistent* Source) override;

    TBitmap* GetImage() const { return FImage.get(); }
    void SetImage(TBitmap* Value);
    TZYNFormImageStyle GetImageStyle() const { return FImageStyle; }
    void SetImageStyle(TZYNFormImageStyle Value);
    // clNone: no transparency.
    TColor GetTransparentColor() const { return FTransparentColor; }
    void SetTransparentColor(TColor Value);
    TColor GetTransparentBackground() const { return FTransparentBackground; }
    void SetTransparentBackground(TColor Value);

    // Paints the image on DC over (0, 0, Width, Height); nothing for an empty image.
    void Draw(HDC DC, Integer Width, TColor BackColor, Integer Height);

private:
    std::unique_ptr<TBitmap> FImage;
    TZYNFormImageStyle FImageStyle = isTile;
    TColor FTransparentColor = clNone;
    TColor FTransparentBackground = clBtnFace;
};

class TZYNFormBrushFill : public TGraphicsObject {
    ZYN_PUBLISHED
public:
    void Assign(TPersistent* Source) override;
    TBrushStyle GetBrushStyle() const { return FBrushStyle; }
    void SetBrushStyle(TBrushStyle Value);
    TColor GetBrushColor() const { return FBrushColor; }
    void SetBrushColor(TColor Value);

private:
    TBrushStyle FBrushStyle = bsSolid;
    TColor FBrushColor = clBtnFace;
};

class TZYNFormBackground : public TPersistent {
    ZYN_PUBLISHED
public:
    // Form: the control whose background is painted (its Color fills gradients and textures;
    // its design state matters to Draw); may be nullptr.
    explicit TZYNFormBackground(TWinControl* Form = nullptr);
    ~TZYNFormBackground() override;
    void Assign(TPersistent* Source) override;

    TZYNFormTexture* GetTexture() const { return FTexture.get(); }
    void SetTexture(TZYNFormTexture* Value);
    TZYNFormGradient* GetGradient() const { return FGradient.get(); }
    void SetGradient(TZYNFormGradient* Value);
    TZYNFormBrushFill* GetBrushFill() const { return FBrushFill.get(); }
    void SetBrushFill(TZYNFormBrushFill* Value);
    TZYNFormBackStyle GetBackgroundStyle() const { return FBackgroundStyle; }
    void SetBackgroundStyle(TZYNFormBackStyle Value);
    TNotifyEvent GetOnChanged() const { return FOnChanged; }
    void SetOnChanged(TNotifyEvent Value) { FOnChanged = std::move(Value); }
    // Whether the background is painted while the form is being designed (the form manager's
    // preview setting).
    bool GetDesignPreview() const { return FDesignPreview; }
    void SetDesignPreview(bool Value) { FDesignPreview = Value; }

    // Paints on DC and returns true, or returns false when nothing was painted.
    bool Draw(HDC DC, Integer Width, bool Forward, Integer Height);
    // Paints the background under the picture on Canvas, MaskColor being the picture's
    // transparent colour.
    void DrawTrans(TCanvas* Canvas, Integer Width, TColor MaskColor, bool Forward, Integer Height);

private:
    void Changed();
    TColor FormColor() const;
    bool Designing() const;
    void DrawBrushFill(HDC DC, Integer Width, Integer Height);

    TWinControl* FForm;
    std::unique_ptr<TZYNFormTexture> FTexture;
    std::unique_ptr<TZYNFormGradient> FGradient;
    std::unique_ptr<TZYNFormBrushFill> FBrushFill;
    TZYNFormBackStyle FBackgroundStyle = bNormal;
    TNotifyEvent FOnChanged;
    bool FDesignPreview = false;
};
