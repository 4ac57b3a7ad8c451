/*
 * Wraps a colour-picking window in a component and registers its properties for the form file. The
 * options object and the More, custom and Apply button objects report every change through
 * OnChange to OptionsChanged, which re-lays out the window once it exists and loading is over.
 * Current is the committed colour and Selected the one highlighted in the window. Prepare resets
 * Selected to Current before each showing, and Select and ApplyColor are private, reachable from
 * the window class as a friend. The RGB helper reads and writes bytes of Current through the
 * popup, so every write goes through SetCurrent and its event.
 */
#include "dialogs/zyntcolorpopup.h"

#include <cctype>

#include "dialogs/zyndialogconst.h"
#include "dialogs/zyntcolorform.h"
#include "platform/classes/published.h"
#include "platform/rtl/colors.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strings.h"

ZYN_PROPERTIES(TZYNColorOptions, TPersistent) {
    using C = TZYNColorOptions;
    P.Add("Selection", &C::GetSelection, &C::SetSelection).Default(AdvancedColors);
    P.Add("SystemColors", &C::GetSystemColors, &C::SetSystemColors).Default(false);
    P.Add("Advanced", &C::GetAdvanced, &C::SetAdvanced).Default(true);
    P.Add("Edges", &C::GetEdges, &C::SetEdges).Default(ceNormal);
}

ZYN_PROPERTIES(TZYNClrButton, TPersistent) {
    // Visible starts false here and true for a custom button, so it is always stored.
    P.Add("Visible", &TZYNClrButton::GetVisible, &TZYNClrButton::SetVisible).NoDefault();
    P.Add("Caption", &TZYNClrButton::GetCaption, &TZYNClrButton::SetCaption);
}

ZYN_PROPERTIES(TZYNClrDetailBtn, TZYNClrButton) {
    P.Add("Color", &TZYNClrDetailBtn::GetColor, &TZYNClrDetailBtn::SetColor).Default(clBlack);
}

ZYN_PROPERTIES(TZYNColorRGB, TPersistent) {
    using C = TZYNColorRGB;
    P.Add("RValue", &C::GetRValue, &C::SetRValue).Stored(false);
    P.Add("GValue", &C::GetGValue, &C::SetGValue).Stored(false);
    P.Add("BValue", &C::GetBValue, &C::SetBValue).Stored(false);
}

ZYN_PROPERTIES(TZYNColorPopup, TZYNDialogComponent) {
    using C = TZYNColorPopup;
    P.Add("Caption", &C::GetCaption, &C::SetCaption).Type("TCaption");
    P.Add("Current", &C::GetCurrent, &C::SetCurrent).Default(clBlack);
    // The text forms and the RGB object are views of Current, so only Current itself is written
    // out.
    P.Add("CurrentAsHTML", &C::GetCurrentAsHTML, &C::SetCurrentAsHTML).Stored(false);
    P.Add("CurrentAsHELP", &C::GetCurrentAsHELP, &C::SetCurrentAsHELP).Stored(false);
    P.Add("CurrentAsRGB", &C::GetCurrentAsRGB).Stored(false);
    P.Add("Options", &C::GetOptions);
    P.Add("More", &C::GetMore);
    P.Add("CustomBtn1", &C::GetCustomBtn1);
    P.Add("CustomBtn2", &C::GetCustomBtn2);
    P.Add("Apply", &C::GetApply);
    P.Add("AutoClose", &C::GetAutoClose, &C::SetAutoClose).Default(false);
    P.Add("OnCustomBtn1", &C::GetOnCustomBtn1, &C::SetOnCustomBtn1);
    P.Add("OnCustomBtn2", &C::GetOnCustomBtn2, &C::SetOnCustomBtn2);
    P.Add("OnApply", &C::GetOnApply, &C::SetOnApply);
    P.Add("OnColorChange", &C::GetOnColorChange, &C::SetOnColorChange);
    P.Add("OnSelectionChange", &C::GetOnSelectionChange, &C::SetOnSelectionChange);
}

// ---------------------------------------------------------------------------------------------
// Settings objects

void TZYNColorOptions::SetSelection(TZYNColorTypes Value) {
    FSelection = Value;
    Changed();
}

void TZYNColorOptions::SetSystemColors(bool Value) {
    FSystemColors = Value;
    Changed();
}

void TZYNColorOptions::SetAdvanced(bool Value) {
    FAdvanced = Value;
    Changed();
}

void TZYNColorOptions::SetEdges(TZYNColorEdges Value) {
    FEdges = Value;
    Changed();
}

void TZYNColorOptions::Assign(TPersistent* Source) {
    auto* From = dynamic_cast<TZYNColorOptions*>(Source);
    // Any other source goes to the base class; on a match all four settings are copied and
    // OnChange fires once, not once per field.
    if (!From) return TGraphicsObject::Assign(Source);
    FSelection = From->FSelection;
    FSystemColors = From->FSystemColors;
    FAdvanced = From->FAdvanced;
    FEdges = From->FEdges;
    Changed();
}

void TZYNClrButton::SetVisible(bool Value) {
    FVisible = Value;
    Changed();
}

void TZYNClrButton::SetCaption(const String& Value) {
    FCaption = Value;
    Changed();
}

void TZYNClrButton::Assign(TPersistent* Source) {
    auto* From = dynamic_cast<TZYNClrButton*>(Source);
    if (!From) return TGraphicsObject::Assign(Source);
    FVisible = From->FVisible;
    FCaption = From->FCaption;
    Changed();
}

void TZYNClrDetailBtn::SetColor(TColor Value) {
    FColor = Value;
    Changed();
}

void TZYNClrDetailBtn::Assign(TPersistent* Source) {
    // The colour is copied before the base Assign, so the single Changed it fires already sees the
    // new colour.
    if (auto* From = dynamic_cast<TZYNClrDetailBtn*>(Source)) FColor = From->FColor;
    TZYNClrButton::Assign(Source);
}

Byte TZYNColorRGB::Channel(int Shift) const {
    // Shifts 0, 8 and 16 pick red, green and blue from the RGB value, with system colours resolved
    // by ColorToRGB; with no popup every channel reads 0.
    return FPopup ? static_cast<Byte>(ColorToRGB(FPopup->GetCurrent()) >> Shift) : 0;
}

void TZYNColorRGB::SetChannel(int Shift, Byte Value) {
    if (!FPopup) return;
    // Clears the target byte and keeps the other two: Current 0x123456 with green (shift 8) set to
    // 0xAB gives Others 0x120056, then 0x12AB56, passed to SetCurrent so OnColorChange fires. A
    // system colour is replaced by its resolved RGB value.
    const Integer Others = ColorToRGB(FPopup->GetCurrent()) & ~(0xFF << Shift);
    FPopup->SetCurrent(static_cast<TColor>(Others | Value << Shift));
}

// ---------------------------------------------------------------------------------------------
// The component

namespace {

bool IsHexDigit(char C) {
    return std::isxdigit(static_cast<unsigned char>(C)) != 0;
}

}  // namespace

TZYNColorPopup::TZYNColorPopup(TComponent* AOwner)
    : TZYNDialogComponent(AOwner),
      FRGB(std::make_unique<TZYNColorRGB>(this)),
      FOptions(std::make_unique<TZYNColorOptions>()),
      FMore(std::make_unique<TZYNClrButton>()),
      FCustomBtn1(std::make_unique<TZYNClrDetailBtn>()),
      FCustomBtn2(std::make_unique<TZYNClrDetailBtn>()),
      FApply(std::make_unique<TZYNClrButton>()) {
    ZynSpectrumAcquire();
    FMore->SetVisible(true);
    FMore->SetCaption(sZYNMoreColors);
    FCustomBtn1->SetCaption(sZYNDefaultColor);
    FCustomBtn2->SetCaption(sZYNNoColor);
    FApply->SetCaption(sZYNApplyColor);
    // One handler for all five settings objects; it captures this, so the destructor removes it
    // again.
    const TNotifyEvent Notify = [this](TObject*) { OptionsChanged(); };
    for (TGraphicsObject* O :
         {static_cast<TGraphicsObject*>(FOptions.get()), static_cast<TGraphicsObject*>(FMore.get()),
          static_cast<TGraphicsObject*>(FCustomBtn1.get()),
          static_cast<TGraphicsObject*>(FCustomBtn2.get()),
          static_cast<TGraphicsObject*>(FApply.get())})
        O->SetOnChange(Notify);
}

TZYNColorPopup::~TZYNColorPopup() {
    // Handlers are cleared before the unique_ptr members are destroyed after this body, so their
    // OnChange no longer reaches this popup.
    for (TGraphicsObject* O :
         {static_cast<TGraphicsObject*>(FOptions.get()), static_cast<TGraphicsObject*>(FMore.get()),
          static_cast<TGraphicsObject*>(FCustomBtn1.get()),
          static_cast<TGraphicsObject*>(FCustomBtn2.get()),
          static_cast<TGraphicsObject*>(FApply.get())})
        O->SetOnChange(nullptr);
    // The popup owns the window through this raw pointer; it stays null when nothing was ever
    // shown.
    delete FForm;
    ZynSpectrumRelease();
}

void TZYNColorPopup::OptionsChanged() {
    // While loading, changes are ignored and Loaded lays out once at the end; before the first
    // showing there is no window to lay out.
    if (GetComponentState().Contains(csLoading) || !FForm) return;
    FForm->LayOut();
}

void TZYNColorPopup::Loaded() {
    TZYNDialogComponent::Loaded();
    if (FForm) FForm->LayOut();
}

void TZYNColorPopup::SetCurrent(TColor Value) {
    const TColor Old = FCurrent;
    FCurrent = Value;
    // The event gets the old and new colour after FCurrent already holds the new one, and it fires
    // even when both are equal.
    if (FOnColorChange) FOnColorChange(this, Old, Value);
}

String TZYNColorPopup::GetCurrentAsHTML() const {
    // TColor keeps red in the low byte, so the bytes are written in reverse order: RGB value
    // 0xFF8000 gives "#0080FF".
    const Integer C = ColorToRGB(FCurrent);
    return "#" + IntToHex(C & 0xFF, 2) + IntToHex((C >> 8) & 0xFF, 2) +
           IntToHex((C >> 16) & 0xFF, 2);
}

void TZYNColorPopup::SetCurrentAsHTML(const String& Value) {
    bool Valid = Value.size() == 7 && Value[0] == '#';
    // All six characters are checked before any conversion, so a bad string throws and leaves
    // Current untouched; "#0080FF" then gives 0x00 | 0x80 << 8 | 0xFF << 16 = 0xFF8000.
    for (size_t I = 1; Valid && I < 7; ++I) Valid = IsHexDigit(Value[I]);
    if (!Valid) throw EConvertError(Format(sZYNInvalidHTMLColor, {Value}));
    const auto Byte = [&Value](int At) { return StrToInt("$" + Value.substr(At, 2)); };
    SetCurrent(static_cast<TColor>(Byte(1) | Byte(3) << 8 | Byte(5) << 16));
}

String TZYNColorPopup::GetCurrentAsHELP() const {
    return "r" + IntToStr(ColorToRGB(FCurrent));
}

void TZYNColorPopup::SetCurrentAsHELP(const String& Value) {
    // The first character is dropped whatever it is and the rest is parsed as decimal: "r255"
    // gives 255, pure red, which reads back as "#FF0000".
    SetCurrent(static_cast<TColor>(StrToInt(Value.substr(Value.empty() ? 0 : 1))));
}

void TZYNColorPopup::Select(TColor Color) {
    // The handler sees the previous selection and the new colour before FSelected changes.
    if (FOnSelectionChange) FOnSelectionChange(this, FSelected, Color);
    FSelected = Color;
}

void TZYNColorPopup::ApplyColor(TColor Color) {
    if (Color == FCurrent) return;
    // Listeners hear the change with the window as sender, then again from SetCurrent with this
    // popup as sender.
    if (FOnColorChange) FOnColorChange(FForm, FCurrent, Color);
    SetCurrent(Color);
    // The selection follows quietly: after a pick it is this colour already.
    FSelected = Color;
}

void TZYNColorPopup::Prepare(bool Modal) {
    FModal = Modal;
    if (!FForm) FForm = new TZYNColorForm(this);
    // A window still showing, such as an earlier drop-down, is hidden first so it can be shown
    // again in the new mode.
    if (FForm->GetVisible()) FForm->Hide();
    FSelected = FCurrent;
    FForm->LayOut();
    ZynColorSpectrum(FOptions->GetEdges());
}

bool TZYNColorPopup::Execute() {
    const bool Beeped = TZYNDialogComponent::Execute();
    const bool Shown = Popup(-1, -1);
    return Beeped || Shown;
}

bool TZYNColorPopup::Popup(Integer X, Integer Y) {
    Prepare(true);
    // Execute passes -1, -1, so it always opens centred.
    if (X < 1 || Y < 1) {
        FForm->SetPosition(poScreenCenter);
    } else {
        FForm->SetPosition(poDesigned);
        FForm->SetBounds(X, Y, FForm->GetWidth(), FForm->GetHeight());
    }
    // Clears any result left from an earlier showing before the modal loop starts.
    FForm->SetModalResult(mrNone);
    return FForm->ShowModal() != mrZYNColorClose;
}

void TZYNColorPopup::DropDown(TWinControl* Control) {
    Prepare(false);
    RECT Below{};
    // GetWindowRect gives screen coordinates, so the window's top left is placed at the control's
    // bottom-left corner on screen.
    GetWindowRect(Control->GetHandle(), &Below);
    FForm->SetPosition(poDesigned);
    FForm->SetBounds(Below.left, Below.bottom, FForm->GetWidth(), FForm->GetHeight());
    // Show returns at once, without a modal loop, so DropDown reports nothing about the outcome.
    FForm->Show();
}
