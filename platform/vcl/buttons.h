// Buttons with pictures: TBitBtn (an owner-drawn push button with a glyph and stock kinds) and
// TSpeedButton (a graphic control that can stay down, alone or in a group).
#pragma once

#include <memory>

#include "platform/classes/typinfo.h"
#include "platform/vcl/customctrl.h"
#include "platform/vcl/stdctrls.h"

ZYN_ENUM(TButtonLayout, blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom);
ZYN_ENUM(TBitBtnKind, bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry,
         bkIgnore, bkAll);
// The pictures of a glyph strip, in order: up, disabled, down, held down.
enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };
using TNumGlyphs = Integer;

// The glyph, caption and layout settings TBitBtn and TSpeedButton share, and their drawing.
class TButtonGlyph {
public:
    TButtonGlyph();
    TBitmap* GetGlyph() const { return FGlyph.get(); }
    // Kept as given; drawing uses it clamped to 1..4.
    TNumGlyphs NumGlyphs = 1;
    TButtonLayout Layout = blGlyphLeft;
    Integer Margin = -1;  // -1: the glyph and caption centred together
    Integer Spacing = 4;  // -1: the caption centred in the room the glyph leaves
    // Draws Glyph (or Fallback when Glyph is empty) and Caption inside Client.
    void Draw(TCanvas* Canvas, const TRect& Client, const String& Caption, TButtonState State,
              TBitmap* Fallback) const;

private:
    std::unique_ptr<TBitmap> FGlyph;
};

// How many pictures a strip of Count glyphs side by side really holds: 1..4.
Integer ClampNumGlyphs(Integer Count);
// Draws picture Index of a strip of Count, its bottom-left colour left out; disabled
// pictures without their own image are drawn embossed.
void DrawGlyph(TCanvas* Canvas, TBitmap* Glyph, Integer Count, TButtonState State, int X, int Y);

class TBitBtn : public TButton {
    ZYN_PUBLISHED
public:
    explicit TBitBtn(TComponent* AOwner);
    ~TBitBtn() override;

    TBitmap* GetGlyph() const { return FLook.GetGlyph(); }
    void SetGlyph(TBitmap* Value);
    TNumGlyphs GetNumGlyphs() const { return FLook.NumGlyphs; }
    void SetNumGlyphs(TNumGlyphs Value);
    // A stock kind sets caption, ModalResult, Default/Cancel and draws its own glyph while
    // Glyph is empty.
    TBitBtnKind GetKind() const { return FKind; }
    void SetKind(TBitBtnKind Value);
    TButtonLayout GetLayout() const { return FLook.Layout; }
    void SetLayout(TButtonLayout Value);
    Integer GetMargin() const { return FLook.Margin; }
    void SetMargin(Integer Value);
    Integer GetSpacing() const { return FLook.Spacing; }
    void SetSpacing(Integer Value);
    void Click() override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void Dispatch(TMessage& Message) override;

private:
    void DrawItem(const struct DRAWITEMSTRUCT& Item);
    void Changed();
    TButtonGlyph FLook;
    TBitBtnKind FKind = bkCustom;
    std::unique_ptr<TBitmap> FKindGlyph;
};

class TSpeedButton : public TPaintedControl {
    ZYN_PUBLISHED
public:
    explicit TSpeedButton(TComponent* AOwner);

    TBitmap* GetGlyph() const { return FLook.GetGlyph(); }
    void SetGlyph(TBitmap* Value);
    TNumGlyphs GetNumGlyphs() const { return FLook.NumGlyphs; }
    void SetNumGlyphs(TNumGlyphs Value);
    TButtonLayout GetLayout() const { return FLook.Layout; }
    void SetLayout(TButtonLayout Value);
    Integer GetMargin() const { return FLook.Margin; }
    void SetMargin(Integer Value);
    Integer GetSpacing() const { return FLook.Spacing; }
    void SetSpacing(Integer Value);
    // Buttons of one parent with the same GroupIndex (not 0) are down one at a time.
    Integer GetGroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(Integer Value);
    bool GetDown() const { return FDown; }
    void SetDown(bool Value);
    // Whether the down button of a group goes up when clicked again.
    bool GetAllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool Value);
    // A flat button shows no frame while it is up.
    bool GetFlat() const { return FFlat; }
    void SetFlat(bool Value);
    void Click() override;

protected:
    void PaintCanvas() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void Dispatch(TMessage& Message) override;

private:
    void UpdateGroup();
    TButtonGlyph FLook;
    Integer FGroupIndex = 0;
    bool FDown = false;
    bool FAllowAllUp = false;
    bool FFlat = false;
    bool FPressed = false;  // the mouse holds it down and is over it
    bool FDragging = false;
    bool FMouseInControl = false;  // a flat button shows its frame while the mouse is over it
};
