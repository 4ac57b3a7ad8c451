// Controls that paint themselves on a canvas: TCustomControl (a window of its own) and
// TPaintedControl (a graphic control drawn on its parent's window), with a Color.
#pragma once

#include "platform/vcl/controls.h"
#include "platform/vcl/graphics.h"

// A windowed control painted by its Paint on Canvas, which is valid only while it paints.
class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* AOwner);
    TCanvas* GetCanvas() { return &FCanvas; }
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value);

protected:
    void PaintWindow(HDC DC) override;
    TCanvas FCanvas;
    TColor FColor = clBtnFace;
};

// A graphic control painted by its PaintCanvas on Canvas: the parent's window moved to the
// control's top left and clipped to its bounds.
class TPaintedControl : public TGraphicControl {
public:
    explicit TPaintedControl(TComponent* AOwner);
    TCanvas* GetCanvas() { return &FCanvas; }
    void Paint() final;

protected:
    virtual void PaintCanvas() = 0;
    TCanvas FCanvas;
};

// A control's client area from its own top left.
RECT ClientRectOf(const TControl* Control);
