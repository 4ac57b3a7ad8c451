/*
 * Shows a modal dialog with one randomly chosen line of Tips, built fresh for each Execute and
 * destroyed when it closes. The component holds the settings (button details, checkbox info,
 * glyph, colour, fonts); TTipDialog reads them while building its controls and calls back into the
 * component for the next tip, the custom buttons and the checkbox. Changes to button details
 * during a showing reach the live window through ButtonsChanged and UpdateButtons.
 */
#include "dialogs/zynttiptrickdlg.h"

#include "platform/classes/published.h"
#include "platform/rtl/random.h"
#include "platform/vcl/application.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/comctrls.h"
#include "platform/vcl/extctrls.h"

ZYN_PROPERTIES(TZYNCheckBoxInfo, TPersistent) {
    using C = TZYNCheckBoxInfo;
    P.Add("Visible", &C::GetVisible, &C::SetVisible).Default(true);
    P.Add("Enabled", &C::GetEnabled, &C::SetEnabled).Default(true);
    P.Add("Checked", &C::GetChecked, &C::SetChecked).Default(true);
    P.Add("Caption", &C::GetCaption, &C::SetCaption).Default(sZYNShowTipsAtStartup);
}

void TZYNCheckBoxInfo::Assign(TPersistent* Source) {
    auto* From = dynamic_cast<TZYNCheckBoxInfo*>(Source);
    // Any other source goes to TPersistent; unlike the button settings, this copy fires no change
    // notification.
    if (!From) {
        TPersistent::Assign(Source);
        return;
    }
    FVisible = From->FVisible;
    FEnabled = From->FEnabled;
    FChecked = From->FChecked;
    FCaption = From->FCaption;
}

ZYN_PROPERTIES(TZYNTipTricks, TZYNDialogComponent) {
    using C = TZYNTipTricks;
    P.Add("SetupCheckbox", &C::GetSetupCheckbox);
    P.Add("Custom1BitBtn", &C::GetCustom1BitBtn);
    P.Add("Custom2BitBtn", &C::GetCustom2BitBtn);
    P.Add("TipGlyph", &C::GetTipGlyph);
    P.Add("TipAlign", &C::GetTipAlign, &C::SetTipAlign).Default(taCenter);
    P.Add("Color", &C::GetColor, &C::SetColor).Default(0xFFFFFF).Type("TColor");
    P.Add("OkBitBtn", &C::GetOkBitBtn);
    P.Add("NextTipBitBtn", &C::GetNextTipBitBtn);
    P.Add("Tips", &C::GetTips);
    P.Add("OnCustom1", &C::GetOnCustom1, &C::SetOnCustom1);
    P.Add("OnCustom2", &C::GetOnCustom2, &C::SetOnCustom2);
    P.Add("OnOk", &C::GetOnOk, &C::SetOnOk);
    P.Add("OnNext", &C::GetOnNext, &C::SetOnNext);
    P.Add("OnCheckClick", &C::GetOnCheckClick, &C::SetOnCheckClick);
    P.Add("OnNewTip", &C::GetOnNewTip, &C::SetOnNewTip);
    P.Add("TipDlgCaption", &C::GetTipDlgCaption, &C::SetTipDlgCaption);
    P.Add("DidYouKnow", &C::GetDidYouKnow, &C::SetDidYouKnow).Default(sZYNDidYouKnow);
    P.Add("Fonts", &C::GetFonts);
}

TZYNTipTricks::TZYNTipTricks(TComponent* AOwner)
    : TZYNDialogComponent(AOwner),
      FSetupCheckbox(std::make_unique<TZYNCheckBoxInfo>()),
      FCustom1(std::make_unique<TZYNButtonDetails>()),
      FCustom2(std::make_unique<TZYNButtonDetails>()),
      FOk(std::make_unique<TZYNButtonDetails>()),
      FNext(std::make_unique<TZYNButtonDetails>()),
      FTipGlyph(std::make_unique<TBitmap>()),
      FTips(std::make_unique<TStringList>()),
      FFonts(std::make_unique<TFont>()) {
    FOk->SetCaption(sZYNTipOk);
    FNext->SetCaption(sZYNNextTip);
    FFonts->SetSize(8);
    // Only the four button details are watched; a change re-applies them to the open window, if
    // any.
    for (TZYNButtonDetails* Details : {FCustom1.get(), FCustom2.get(), FOk.get(), FNext.get()})
        Details->SetOnChange([this](TObject*) { ButtonsChanged(); });
}

TZYNTipTricks::~TZYNTipTricks() = default;

void TZYNTipTricks::ButtonsChanged() {
    if (FWindow) FWindow->UpdateButtons();
}

bool TZYNTipTricks::Execute() {
    // With the startup checkbox unchecked nothing is shown and false is returned.
    if (!FSetupCheckbox->GetChecked()) return false;
    // The window and the buttons the details point at go with this showing, whatever happens.
    struct TShowing {
        TZYNTipTricks* Tips;
        // Runs on a normal return and on an exception from ShowModal or a handler alike, so the
        // next Execute starts with no window and the details point at no freed button.
        ~TShowing() {
            delete Tips->FWindow;
            Tips->FWindow = nullptr;
            for (TZYNButtonDetails* D : {Tips->FCustom1.get(), Tips->FCustom2.get(),
                                         Tips->FOk.get(), Tips->FNext.get()})
                D->SetLinkedButton(nullptr);
        }
    } Showing{this};
    FWindow = new TTipDialog(this);
    FWindow->SetFont(FFonts.get());
    // The first tip is on the label before the window appears, and ShowTip fires OnNext for it as
    // well.
    ShowTip();
    TZYNDialogComponent::Execute();
    FWindow->ShowModal();
    // True once shown, whichever button closed the window.
    return true;
}

bool TZYNTipTricks::NextTip() {
    // Outside a showing there is no window, so NextTip and CloseTips return false and do nothing.
    if (!FWindow) return false;
    ShowTip();
    return true;
}

bool TZYNTipTricks::CloseTips() {
    if (!FWindow) return false;
    FWindow->SetModalResult(mrOk);
    return true;
}

void TZYNTipTricks::ShowTip() {
    // Reseeds on every tip, then OnNext fires with the window as sender before a tip is chosen.
    Randomize();
    if (FOnNext) FOnNext(FWindow);
    const Integer Count = FTips->GetCount();
    // With no tips a fixed message is shown and OnNewTip does not fire.
    if (Count == 0) {
        FWindow->GetTipLabel()->SetCaption(sZYNNoMoreTips);
        return;
    }
    // Another tip than the last one, when there is another: a single tip is shown again.
    Integer Index = Random(Count);
    while (Count > 1 && Index == FLastTip) Index = Random(Count);
    // With two tips and tip 1 shown last, the loop above redraws until it gets 0, so the two tips
    // alternate.
    FLastTip = Index;
    FWindow->GetTipLabel()->SetCaption(FTips->Get(Index));
    // OnNewTip gets the index into Tips of the tip now on the label.
    if (FOnNewTip) FOnNewTip(FWindow, Index);
}

// ---------------------------------------------------------------------------------------------
// The window

namespace {

template <class T>
T* Place(TWinControl* Parent, TComponent* Owner, int X, int Y, int W, int H) {
    // Each control is owned by Owner and placed inside Parent at the given bounds.
    auto* Control = new T(Owner);
    Control->SetParent(Parent);
    Control->SetBounds(X, Y, W, H);
    return Control;
}

}  // namespace

TTipDialog::TTipDialog(TZYNTipTricks* Tips) : TForm(Application, 0), FTips(Tips) {
    // Client size 371 × 251 holds the 232-high face panel and the 19-high status bar below it.
    SetBounds(262, 185, GetWidth(), GetHeight());
    SetCaption(Tips->GetTipDlgCaption());
    SetBorderIcons(TBorderIcons{biSystemMenu});
    SetBorderStyle(bsDialog);
    SetClientWidth(371);
    SetClientHeight(251);
    SetPosition(poScreenCenter);

    auto* Face = Place<TPanel>(this, this, 0, 0, 371, 232);
    Face->SetBevelOuter(bvLowered);
    Place<TBevel>(Face, this, 8, 8, 257, 201)->SetShape(bsFrame);
    auto* Sheet = Place<TPanel>(Face, this, 16, 16, 241, 185);
    Sheet->SetBevelOuter(bvLowered);
    Sheet->SetColor(Tips->GetColor());
    auto* Picture = Place<TImage>(Sheet, this, 0, 0, 241, 41);
    Picture->SetTransparent(true);
    Picture->GetPicture()->SetBitmap(Tips->GetTipGlyph());
    auto* Heading = Place<TLabel>(Sheet, this, 56, 18, 96, 14);
    Heading->SetAlignment(taCenter);
    Heading->SetTransparent(true);
    Heading->SetCaption(Tips->GetDidYouKnow());
    FTip = Place<TLabel>(Sheet, this, 8, 41, 225, 136);
    FTip->SetName("Tip");
    FTip->SetWordWrap(true);
    FTip->SetAlignment(Tips->GetTipAlign());
    FTip->SetTransparent(true);

    // Indexed like FButtons and the details in UpdateButtons: 0 OK, 1 next tip, 2 and 3 custom.
    TNotifyEvent Clicks[4] = {
        [this](TObject*) {
            if (FTips->GetOnOk()) FTips->GetOnOk()(this);
        },
        [this](TObject*) { FTips->NextTip(); },
        [this](TObject*) {
            if (FTips->GetOnCustom1()) FTips->GetOnCustom1()(this);
        },
        [this](TObject*) {
            if (FTips->GetOnCustom2()) FTips->GetOnCustom2()(this);
        }};
    for (int I = 0; I < 4; ++I) {
        // A column at x 272, one button every 32 pixels from y 8: 8, 40, 72, 104.
        FButtons[I] = Place<TBitBtn>(Face, this, 272, 8 + 32 * I, 89, 27);
        FButtons[I]->SetTabOrder(I);
        FButtons[I]->SetOnClick(Clicks[I]);
    }
    // Only OK carries a modal result and so ends the modal loop; the other buttons leave the
    // window open.
    FButtons[0]->SetModalResult(mrOk);
    UpdateButtons();
    SetActiveControl(FButtons[0]);

    FCheck = Place<TCheckBox>(Face, this, 8, 210, 249, 17);
    FCheck->SetTabOrder(4);
    const TZYNCheckBoxInfo* Info = Tips->GetSetupCheckbox();
    FCheck->SetChecked(Info->GetChecked());
    FCheck->SetCaption(Info->GetCaption());
    FCheck->SetVisible(Info->GetVisible());
    FCheck->SetEnabled(Info->GetEnabled());
    FCheck->SetOnClick([this](TObject*) {
        // The click writes back into the component's setup checkbox, so unchecking it makes the
        // next Execute return false without showing.
        FTips->GetSetupCheckbox()->SetChecked(FCheck->GetChecked());
        if (FTips->GetOnCheckClick()) FTips->GetOnCheckClick()(this);
    });

    auto* Status = Place<TStatusBar>(this, this, 0, 232, 371, 19);
    Status->SetSimplePanel(true);
}

void TTipDialog::UpdateButtons() {
    TZYNButtonDetails* Details[4] = {FTips->GetOkBitBtn(), FTips->GetNextTipBitBtn(),
                                     FTips->GetCustom1BitBtn(), FTips->GetCustom2BitBtn()};
    // Details and FButtons share the same order, so each settings object drives its own button.
    for (int I = 0; I < 4; ++I) Details[I]->ApplyTo(FButtons[I]);
}
