/*
 * Registers the published properties of the dialog package's base classes and implements their
 * behaviour. Execute turns the Sound setting into a MessageBeep, and SetFormProperties copies the
 * stored form settings onto a form the dialog built. TZYNButtonDetails keeps each button setting
 * in its own fields and passes it on to the linked button when that is a TBitBtn or a
 * TSpeedButton. Every setter then calls Changed, which repaints the button and fires OnChange.
 * ApplyTo and Assign push all stored settings at once, so a form made anew can take them over.
 */
#include "dialogs/zyndialogclass.h"

#include "platform/classes/published.h"
#include "platform/vcl/buttons.h"
#include "platform/win32/sound.h"

ZYN_PROPERTIES(TZYNDialogComponent, TComponent) {
    P.Add("About", &TZYNDialogComponent::GetAbout, &TZYNDialogComponent::SetAbout)
        .Stored(false)
        .Type("TZYNAboutDlgsStr");
    P.Add("Sound", &TZYNDialogComponent::GetSound, &TZYNDialogComponent::SetSound)
        .Default(zyndlg::bNone);
}

bool TZYNDialogComponent::Execute() {
    // Indexed by FSound, so the order must follow the enumeration: bExclamation is 3 and gives
    // MB_ICONEXCLAMATION; index 0 is never used because bNone skips the beep.
    static constexpr UINT Sounds[] = {0, MB_OK, MB_ICONASTERISK, MB_ICONEXCLAMATION,
                                      MB_ICONQUESTION, MB_ICONHAND};
    if (FSound != zyndlg::bNone) MessageBeep(Sounds[FSound]);
    return false;
}

ZYN_PROPERTIES(TZYNAdvDialogComponent, TZYNDialogComponent) {
    using C = TZYNAdvDialogComponent;
    P.Add("FormCaption", &C::GetFormCaption, &C::SetFormCaption);
    // These defaults repeat the field initializers in the header and must change together with
    // them.
    P.Add("FormWidth", &C::GetFormWidth, &C::SetFormWidth).Default(500);
    P.Add("FormHeight", &C::GetFormHeight, &C::SetFormHeight).Default(350);
    P.Add("Position", &C::GetPosition, &C::SetPosition).Default(poScreenCenter);
    P.Add("FormTop", &C::GetFormTop, &C::SetFormTop).Default(0);
    P.Add("FormLeft", &C::GetFormLeft, &C::SetFormLeft).Default(0);
    P.Add("HelpContext", &C::GetHelpContext, &C::SetHelpContext).Default(0).Type("THelpContext");
    P.Add("Helpfile", &C::GetHelpfile, &C::SetHelpfile);
    P.Add("BorderStyle", &C::GetBorderStyle, &C::SetBorderStyle).Default(bsDialog);
}

void TZYNAdvDialogComponent::SetFormProperties(TForm* Form) const {
    Form->SetCaption(FFormCaption);
    Form->SetWidth(FFormWidth);
    Form->SetHeight(FFormHeight);
    Form->SetPosition(FPosition);
    Form->SetTop(FFormTop);
    Form->SetLeft(FFormLeft);
    Form->SetHelpContext(FHelpContext);
    Form->SetBorderStyle(FBorderStyle);
}

ZYN_PROPERTIES(TZYNButtonDetails, TPersistent) {
    using C = TZYNButtonDetails;
    P.Add("Glyph", &C::GetGlyph);
    P.Add("Visible", &C::GetVisible, &C::SetVisible).Default(true);
    P.Add("Enabled", &C::GetEnabled, &C::SetEnabled).Default(true);
    P.Add("ConfirmOnPress", &C::GetConfirmOnPress, &C::SetConfirmOnPress).Default(false);
    P.Add("ConfirmMessage", &C::GetConfirmMessage, &C::SetConfirmMessage);
    P.Add("Caption", &C::GetCaption, &C::SetCaption);
    P.Add("Hint", &C::GetHint, &C::SetHint);
    P.Add("ShowHint", &C::GetShowHint, &C::SetShowHint).Default(false);
}

namespace {

// The linked button as a control, when it is one of the two kinds the details look after.
TControl* ButtonControl(TObject* Button) {
    // Any object that is neither kind gives nullptr, so the setters then only store the value.
    if (auto* Bit = dynamic_cast<TBitBtn*>(Button)) return Bit;
    if (auto* Speed = dynamic_cast<TSpeedButton*>(Button)) return Speed;
    return nullptr;
}

}  // namespace

// FGlyph is made here and never reset, so the methods below use it without a null check.
TZYNButtonDetails::TZYNButtonDetails(TObject* LinkedButton)
    : FButton(LinkedButton), FGlyph(std::make_unique<TBitmap>()) {}

TZYNButtonDetails::~TZYNButtonDetails() = default;

// The repaint comes before OnChange, and OnChange may be empty.
void TZYNButtonDetails::Changed() {
    if (TControl* Button = ButtonControl(FButton)) Button->Invalidate();
    if (FOnChange) FOnChange(this);
}

void TZYNButtonDetails::SetGlyph(TBitmap* Value) {
    FGlyph->Assign(Value);
    FGlyph->Dormant();
    if (auto* Bit = dynamic_cast<TBitBtn*>(FButton)) Bit->SetGlyph(FGlyph.get());
    if (auto* Speed = dynamic_cast<TSpeedButton*>(FButton)) {
        Speed->SetGlyph(FGlyph.get());
        // The height guard avoids dividing by zero on an empty picture; a 64×16 picture gives 4
        // glyphs.
        if (FGlyph->GetHeight() > 0) Speed->SetNumGlyphs(FGlyph->GetWidth() / FGlyph->GetHeight());
    }
    Changed();
}

void TZYNButtonDetails::SetVisible(bool Value) {
    FVisible = Value;
    if (TControl* Button = ButtonControl(FButton)) Button->SetVisible(Value);
    Changed();
}

void TZYNButtonDetails::SetEnabled(bool Value) {
    FEnabled = Value;
    if (TControl* Button = ButtonControl(FButton)) Button->SetEnabled(Value);
    Changed();
}

void TZYNButtonDetails::SetConfirmOnPress(bool Value) {
    FConfirmOnPress = Value;
    Changed();
}

void TZYNButtonDetails::SetConfirmMessage(const String& Value) {
    FConfirmMessage = Value;
    Changed();
}

void TZYNButtonDetails::SetCaption(const String& Value) {
    FCaption = Value;
    if (TControl* Button = ButtonControl(FButton)) Button->SetCaption(Value);
    Changed();
}

void TZYNButtonDetails::SetHint(const String& Value) {
    FHint = Value;
    if (TControl* Button = ButtonControl(FButton)) Button->SetHint(Value);
    Changed();
}

void TZYNButtonDetails::SetShowHint(bool Value) {
    FShowHint = Value;
    if (auto* Bit = dynamic_cast<TBitBtn*>(FButton)) Bit->SetShowHint(Value);
    Changed();
}

// The details are relinked even when Button is of neither kind; in that case nothing is copied and
// Changed is not called. ConfirmOnPress and ConfirmMessage have no button counterpart and stay in
// the details.
void TZYNButtonDetails::ApplyTo(TObject* Button) {
    FButton = Button;
    TControl* Control = ButtonControl(Button);
    if (!Control) return;
    Control->SetCaption(FCaption);
    Control->SetHint(FHint);
    Control->SetVisible(FVisible);
    Control->SetEnabled(FEnabled);
    if (auto* Bit = dynamic_cast<TBitBtn*>(Button)) Bit->SetShowHint(FShowHint);
    // An empty glyph is not pushed; otherwise SetGlyph also calls Changed.
    if (!FGlyph->GetEmpty()) SetGlyph(FGlyph.get());
}

// The linked button and OnChange are not copied, and the copied settings go to this object's own
// button.
void TZYNButtonDetails::Assign(TPersistent* Source) {
    auto* From = dynamic_cast<TZYNButtonDetails*>(Source);
    if (!From) {
        TPersistent::Assign(Source);
        return;
    }
    FGlyph->Assign(From->FGlyph.get());
    FVisible = From->FVisible;
    FEnabled = From->FEnabled;
    FConfirmOnPress = From->FConfirmOnPress;
    FConfirmMessage = From->FConfirmMessage;
    FCaption = From->FCaption;
    FHint = From->FHint;
    FShowHint = From->FShowHint;
    ApplyTo(FButton);
    Changed();
}
