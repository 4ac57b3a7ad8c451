// TZYNColorForm: the window of TZYNColorPopup. Every element is a TZYNDrawButton except the
// spectrum and the brightness bar, which the form paints and answers clicks on itself.
#pragma once

#include <vector>

#include "dialogs/zyntcolorpopup.h"
#include "platform/vcl/forms.h"

// The modal result the caption bar's close button ends a modal showing with.
inline constexpr TModalResult mrZYNColorClose = 3;

// The spectrum shown by every picker of the process: 155 × 100, hue across and darker
// downwards, framed. Filled on first use and again when the frame style changes; it exists
// while any popup does.
inline constexpr int ZynSpectrumWidth = 155;
inline constexpr int ZynSpectrumHeight = 100;
TBitmap* ZynColorSpectrum(TZYNColorEdges Edges);
// Each popup holds the shared bitmap while it lives; the last one frees it.
void ZynSpectrumAcquire();
void ZynSpectrumRelease();
// The spectrum's colour at a column and row, before any frame is drawn over it.
TColor ZynSpectrumColorAt(int X, int Y);
// The brightness bar's colour at a column for a selected colour: 100 columns from white to
// the colour, then 100 from the colour to black.
TColor ZynBrightnessColorAt(TColor Selected, int Column);

class TZYNColorForm : public TForm {
public:
    explicit TZYNColorForm(TZYNColorPopup* Popup);

    // Places every element from the popup's current settings and sizes the window.
    void LayOut();
    // Ends the showing: the modal loop with Result, or the drop-down by hiding.
    void CloseWith(TModalResult Result);

    TZYNDrawButton* GetCustomButton(int Index) const { return Index == 1 ? FCustom1 : FCustom2; }
    TZYNDrawButton* GetMoreButton() const { return FMore; }
    TZYNDrawButton* GetApplyButton() const { return FApply; }
    TZYNDrawButton* GetCloseButton() const { return FClose; }
    // The swatches shown now, in palette order: the palette, then the system colours.
    std::vector<TZYNDrawButton*> VisibleSwatches() const;
    bool GetSpectrumShown() const { return FSpectrumShown; }
    // In client coordinates.
    TRect GetSpectrumRect() const { return Rect(4, FSpectrumTop, 160, FSpectrumTop + 100); }
    TRect GetBarRect() const { return Rect(4, FSpectrumTop + 105, 160, FSpectrumTop + 115); }
    Integer GetMarkerX() const { return FMarkerX; }

protected:
    void CreateParams(TCreateParams& Params) override;
    void Dispatch(TMessage& Message) override;
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;

private:
    TZYNDrawButton* NewButton(Integer GroupIndex, TZYNOnPaintButton OnPaint);
    void MakeSwatches();
    void PaintSwatch(TZYNDrawButton* Button);
    void PaintTextButton(TZYNDrawButton* Button, TColor Swatch, const String& Caption);
    void PaintApply();
    void PaintCaptionBar();
    void PaintBar();
    void PlaceSwatches(std::vector<TZYNDrawButton*>& Row, bool Shown, int Y);
    void InvalidateBar();
    // A swatch, spectrum or bar pick: select, show it on the apply button.
    void Picked(TColor Color);
    void SwatchClick(TObject* Sender);
    void ApplyClick();
    void CustomClick(int Index);

    TZYNColorPopup* FPopup;
    TZYNDrawButton* FClose = nullptr;
    TZYNDrawButton* FCustom1 = nullptr;
    TZYNDrawButton* FCustom2 = nullptr;
    TZYNDrawButton* FMore = nullptr;
    TZYNDrawButton* FApply = nullptr;
    std::vector<TZYNDrawButton*> FAdvanced, FBasic, FSystem;
    bool FSpectrumShown = false;
    Integer FSpectrumTop = 0;
    Integer FMarkerX = 0;
    TColor FBarColor = clBlack;  // the colour the bar's ramps are drawn for
    bool FClosing = false;
};
