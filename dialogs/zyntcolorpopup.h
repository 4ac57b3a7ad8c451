// TZYNColorPopup: a colour picker in a small borderless window, shown modally (Popup, Execute)
// or dropped down under a control (DropDown). The chosen colour is Current, also readable and
// writable as HTML text ("#RRGGBB"), help text ("r" + decimal) and RGB bytes.
//
//   TZYNColorPopup Picker(Owner);
//   Picker.SetOnColorChange([](TObject*, TColor Old, TColor New) { ... });
//   Picker.DropDown(ColorEdit);          // closes itself when another window is activated
//   Picker.SetCurrentAsHTML("#00FF00");  // EConvertError for anything but "#" + 6 hex digits
#pragma once

#include <functional>
#include <memory>

#include "dialogs/zyndialogclass.h"
#include "dialogs/zyntdrawbutton.h"
#include "platform/classes/events.h"
#include "platform/classes/typinfo.h"
#include "platform/vcl/graphics.h"

class TWinControl;
class TZYNColorForm;
class TZYNColorPopup;

ZYN_ENUM(TZYNColorTypes, BasicColors, AdvancedColors);
// The frame drawn around swatches, the spectrum and the brightness bar.
ZYN_ENUM(TZYNColorEdges, ceNormal, ceSoftRaised, ceFlatEtched, ceMonoEtched, ceSoftSunken,
         ceNormSunken, ceERaised, ceESoftRaised, ceSoftBump);

using TZYNOnColorApply = std::function<void(TObject* Sender, TColor OldColor, TColor NewColor)>;
ZYN_EVENT_TYPE(TZYNOnColorApply);

// The palette settings of the picker; every setter fires OnChange.
class TZYNColorOptions : public TGraphicsObject {
    ZYN_PUBLISHED
public:
    TZYNColorTypes GetSelection() const { return FSelection; }
    void SetSelection(TZYNColorTypes Value);
    bool GetSystemColors() const { return FSystemColors; }
    void SetSystemColors(bool Value);
    // Whether the spectrum and brightness bar are available.
    bool GetAdvanced() const { return FAdvanced; }
    void SetAdvanced(bool Value);
    TZYNColorEdges GetEdges() const { return FEdges; }
    void SetEdges(TZYNColorEdges Value);
    void Assign(TPersistent* Source) override;

private:
    TZYNColorTypes FSelection = AdvancedColors;
    bool FSystemColors = false;
    bool FAdvanced = true;
    TZYNColorEdges FEdges = ceNormal;
};

// The settings of a text button of the picker, and where the picker last put it.
class TZYNClrButton : public TGraphicsObject {
    ZYN_PUBLISHED
public:
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool Value);
    const String& GetCaption() const { return FCaption; }
    void SetCaption(const String& Value);
    Integer GetLeft() const { return FLeft; }
    Integer GetTop() const { return FTop; }
    void SetPosition(Integer Left, Integer Top) {
        FLeft = Left;
        FTop = Top;
    }
    void Assign(TPersistent* Source) override;

protected:
    bool FVisible = false;
    String FCaption;
    Integer FLeft = 0;
    Integer FTop = 0;
};

// A custom colour button: a text button with the colour it applies.
class TZYNClrDetailBtn : public TZYNClrButton {
    ZYN_PUBLISHED
public:
    TZYNClrDetailBtn() { FVisible = true; }
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value);
    void Assign(TPersistent* Source) override;

private:
    TColor FColor = clBlack;
};

// Byte access to the channels of the popup's Current colour.
class TZYNColorRGB : public TPersistent {
    ZYN_PUBLISHED
public:
    explicit TZYNColorRGB(TZYNColorPopup* Popup = nullptr) : FPopup(Popup) {}
    Byte GetRValue() const { return Channel(0); }
    void SetRValue(Byte Value) { SetChannel(0, Value); }
    Byte GetGValue() const { return Channel(8); }
    void SetGValue(Byte Value) { SetChannel(8, Value); }
    Byte GetBValue() const { return Channel(16); }
    void SetBValue(Byte Value) { SetChannel(16, Value); }

private:
    Byte Channel(int Shift) const;
    void SetChannel(int Shift, Byte Value);
    TZYNColorPopup* FPopup;
};

class TZYNColorPopup : public TZYNDialogComponent {
    ZYN_PUBLISHED
public:
    explicit TZYNColorPopup(TComponent* AOwner);
    ~TZYNColorPopup() override;

    // The inherited beep, then Popup(-1, -1); true if either reported true.
    bool Execute() override;
    // Shows the picker modally at (X, Y), or centred on the screen when either is below 1.
    // False only when the caption bar's close button ended it.
    bool Popup(Integer X, Integer Y);
    // Shows the picker without a modal loop, its top left at Control's bottom left; it closes
    // when it loses activation.
    void DropDown(TWinControl* Control);
    void Loaded() override;

    const String& GetCaption() const { return FCaption; }
    void SetCaption(const String& Value) { FCaption = Value; }
    TColor GetCurrent() const { return FCurrent; }
    // Fires OnColorChange (this, old, new).
    void SetCurrent(TColor Value);
    // "#RRGGBB" of the colour's RGB value (system colours resolved).
    String GetCurrentAsHTML() const;
    // Takes "#" and six hex digits; anything else raises EConvertError and keeps Current.
    void SetCurrentAsHTML(const String& Value);
    // "r" + the decimal RGB value.
    String GetCurrentAsHELP() const;
    void SetCurrentAsHELP(const String& Value);
    TZYNColorRGB* GetCurrentAsRGB() const { return FRGB.get(); }
    TZYNColorOptions* GetOptions() const { return FOptions.get(); }
    TZYNClrButton* GetMore() const { return FMore.get(); }
    TZYNClrDetailBtn* GetCustomBtn1() const { return FCustomBtn1.get(); }
    TZYNClrDetailBtn* GetCustomBtn2() const { return FCustomBtn2.get(); }
    // The apply button's caption; it is always shown whatever its Visible says.
    TZYNClrButton* GetApply() const { return FApply.get(); }
    bool GetAutoClose() const { return FAutoClose; }
    void SetAutoClose(bool Value) { FAutoClose = Value; }

    TZYNOnColorApply GetOnCustomBtn1() const { return FOnCustomBtn1; }
    void SetOnCustomBtn1(TZYNOnColorApply Value) { FOnCustomBtn1 = std::move(Value); }
    TZYNOnColorApply GetOnCustomBtn2() const { return FOnCustomBtn2; }
    void SetOnCustomBtn2(TZYNOnColorApply Value) { FOnCustomBtn2 = std::move(Value); }
    TZYNOnColorApply GetOnApply() const { return FOnApply; }
    void SetOnApply(TZYNOnColorApply Value) { FOnApply = std::move(Value); }
    TZYNOnColorApply GetOnColorChange() const { return FOnColorChange; }
    void SetOnColorChange(TZYNOnColorApply Value) { FOnColorChange = std::move(Value); }
    TZYNOnColorApply GetOnSelectionChange() const { return FOnSelectionChange; }
    void SetOnSelectionChange(TZYNOnColorApply Value) { FOnSelectionChange = std::move(Value); }

    // The picker window (nullptr before the first showing), whether it was shown modally, and
    // the colour picked in it and not yet applied.
    TZYNColorForm* GetForm() const { return FForm; }
    bool GetModal() const { return FModal; }
    TColor GetSelected() const { return FSelected; }

private:
    friend class TZYNColorForm;
    // Makes the window when needed and gets it ready for a showing.
    void Prepare(bool Modal);
    void OptionsChanged();
    // OnSelectionChange (this, old, new), then the selection changes.
    void Select(TColor Color);
    // Sets Current to Color when it differs, telling OnColorChange first as the window's.
    void ApplyColor(TColor Color);

    String FCaption;
    TColor FCurrent = clBlack;
    TColor FSelected = clBlack;
    bool FAutoClose = false;
    bool FModal = false;
    TZYNColorForm* FForm = nullptr;
    std::unique_ptr<TZYNColorRGB> FRGB;
    std::unique_ptr<TZYNColorOptions> FOptions;
    std::unique_ptr<TZYNClrButton> FMore;
    std::unique_ptr<TZYNClrDetailBtn> FCustomBtn1;
    std::unique_ptr<TZYNClrDetailBtn> FCustomBtn2;
    std::unique_ptr<TZYNClrButton> FApply;
    TZYNOnColorApply FOnCustomBtn1;
    TZYNOnColorApply FOnCustomBtn2;
    TZYNOnColorApply FOnApply;
    TZYNOnColorApply FOnColorChange;
    TZYNOnColorApply FOnSelectionChange;
};
