/*
 * Implements the input dialog. Property tables register each setting for publishing, and the
 * button classes turn their settings into TZYNExButtonLook values for the shared window.
 * TZYNMsgDlg::Execute runs the BeforePopup handlers, builds a TZYNMsgDlgForm (the common parts
 * plus an edit box and its label), shows it modally, keeps the typed text in FLastText and then
 * fires the event of the modal result. The holder only forwards Execute by index to its
 * collection.
 */
#include "system/zyntmsgdlgholder.h"

#include "platform/classes/published.h"

// ---------------------------------------------------------------------------------------------
// Button and edit settings

ZYN_PROPERTIES(TZYNBaseDlgButtonClass, TZYNBaseButtonClass) {}

ZYN_PROPERTIES(TZYNMsgDlgButtonClass, TZYNBaseDlgButtonClass) {
    using C = TZYNMsgDlgButtonClass;
    P.Add("ModalResult", &C::GetModalResult, &C::SetModalResult).Default(0).Type("TModalResult");
    P.Add("Default", &C::GetDefault, &C::SetDefault).Default(false);
}

// With Value true, all three buttons of the dialog are cleared, this one included, before its own
// flag is set. False clears only this button, so the dialog can end up with no default. Without a
// dialog, only the own flag changes.
void TZYNMsgDlgButtonClass::SetDefault(bool Value) {
    if (Value && FDialog)
        for (TZYNMsgDlgButtonClass* Other :
             {FDialog->GetMsgButton1(), FDialog->GetMsgButton2(), FDialog->GetMsgButton3()})
            if (Other) Other->FDefault = false;
    FDefault = Value;
}

// The modal result and default flag are copied only from another dialog answer button; from a
// plainer button class only the base settings change.
void TZYNMsgDlgButtonClass::Assign(TPersistent* Source) {
    TZYNBaseDlgButtonClass::Assign(Source);
    if (auto* From = dynamic_cast<TZYNMsgDlgButtonClass*>(Source)) {
        FModalResult = From->FModalResult;
        FDefault = From->FDefault;
    }
}

// Adds the modal result and default flag to the base class's look; the window reads both when it
// places the buttons.
TZYNExButtonLook TZYNMsgDlgButtonClass::Look(TNotifyEvent OnClick) const {
    TZYNExButtonLook Result = TZYNBaseDlgButtonClass::Look(std::move(OnClick));
    Result.ModalResult = FModalResult;
    Result.Default = FDefault;
    return Result;
}

ZYN_PROPERTIES(TZYNDlgHelpButtonClass, TZYNBaseDlgButtonClass) {
    using C = TZYNDlgHelpButtonClass;
    P.Add("HelpContext", &C::GetHelpContext, &C::SetHelpContext).Default(0);
}

// The help context is copied only from another dialog help button.
void TZYNDlgHelpButtonClass::Assign(TPersistent* Source) {
    TZYNBaseDlgButtonClass::Assign(Source);
    if (auto* From = dynamic_cast<TZYNDlgHelpButtonClass*>(Source))
        FHelpContext = From->FHelpContext;
}

ZYN_PROPERTIES(TZYNDlgEditClass, TPersistent) {
    using C = TZYNDlgEditClass;
    P.Add("FontColor", &C::GetFontColor, &C::SetFontColor).Default(clWindowText).Type("TColor");
    P.Add("Color", &C::GetColor, &C::SetColor).Default(clWindow).Type("TColor");
    P.Add("Caption", &C::GetCaption, &C::SetCaption).Default(sZYNEditLabel);
    P.Add("PasswordChar", &C::GetPasswordChar, &C::SetPasswordChar).Default('\0');
    P.Add("Text", &C::GetText, &C::SetText).Default("");
    P.Add("MaxLength", &C::GetMaxLength, &C::SetMaxLength).Default(0);
    P.Add("CharCase", &C::GetCharCase, &C::SetCharCase).Default(ecNormal);
}

// A dialog edit source is copied whole by assignment; any other source goes to
// TPersistent::Assign.
void TZYNDlgEditClass::Assign(TPersistent* Source) {
    auto* From = dynamic_cast<TZYNDlgEditClass*>(Source);
    if (!From) {
        TPersistent::Assign(Source);
        return;
    }
    *this = *From;
}

// ---------------------------------------------------------------------------------------------
// The window

void TZYNMsgDlgForm::Build(const TZYNDlgEditClass& Settings, const TZYNExLayout& Layout,
                           const String& EditText) {
    // BuildCommon must run first: the client size, line height and text frame read below come from
    // it.
    BuildCommon(Layout);
    const Integer H = GetLineHeight();
    const Integer ButtonWidth = Layout.Settings->GetButtonwidth();
    FEdit = new TEdit(this);
    FEdit->SetParent(this);
    FEdit->SetLeft(10);
    // Bottom-aligned above the frame's inset: client height 200, edit height 21 and frame top 5
    // give a top of 200 - 21 - 5 - 8 = 166.
    FEdit->SetTop(GetClientHeight() - FEdit->GetHeight() - GetTextFrame().top - 8);
    // Leaves room for the button column: a client width of 320 with buttons 80 wide gives 320 - 80
    // - 25 = 215.
    FEdit->SetWidth(GetClientWidth() - ButtonWidth - 25);
    FEdit->SetPasswordChar(Settings.GetPasswordChar());
    FEdit->SetMaxLength(Settings.GetMaxLength());
    FEdit->SetText(EditText);
    FLabel = new TLabel(this);
    FLabel->SetParent(this);
    // The label is one line (H + 2 high) placed H + 4 above the edit and exactly as wide.
    FLabel->SetBounds(10, FEdit->GetTop() - H - 4, FEdit->GetWidth(), H + 2);
    FLabel->SetCaption(Settings.GetCaption());
    FEdit->SetColor(Settings.GetColor());
    FEdit->GetFont()->SetColor(Settings.GetFontColor());
    FEdit->SetCharCase(Settings.GetCharCase());
    // The edit, not a default button, takes the focus, so the user can type at once.
    SetActiveControl(FEdit);
    // The frame runs from the frame top down to 4 pixels above the bottom, enclosing text, label
    // and edit: 200 - 5 - 4 = 191.
    AddBevel(GetClientHeight() - GetTextFrame().top - 4);
}

// ---------------------------------------------------------------------------------------------
// The dialog

ZYN_PROPERTIES(TZYNMsgDlg, TCollectionItem) {
    using C = TZYNMsgDlg;
    P.Add("Buttonwidth", &C::GetButtonwidth, &C::SetButtonwidth).Default(80);
    P.Add("Sound", &C::GetSound, &C::SetSound).Default(bNone);
    P.Add("Editbox", &C::GetEditbox);
    P.Add("MsgButton1", &C::GetMsgButton1);
    P.Add("MsgButton2", &C::GetMsgButton2);
    P.Add("MsgButton3", &C::GetMsgButton3);
    P.Add("MsgType", &C::GetMsgType, &C::SetMsgType).Default(mtInformation);
    P.Add("HelpButton", &C::GetHelpButton);
    P.Add("FormWidth", &C::GetFormWidth, &C::SetFormWidth).Default(320);
    P.Add("Message", &C::GetMessage, &C::SetMessage).Default("");
    P.Add("CustomIcon", &C::GetCustomIcon);
    P.Add("Caption", &C::GetCaption, &C::SetCaption).Default(sZYNMyCaption);
    P.Add("Font", &C::GetFont);
    P.Add("BeforePopup", &C::GetBeforePopup, &C::SetBeforePopup).Type("TZYNMsgDlgEvent");
    P.Add("OnBtn1Click", &C::GetOnBtn1Click, &C::SetOnBtn1Click);
    P.Add("OnBtn2Click", &C::GetOnBtn2Click, &C::SetOnBtn2Click);
    P.Add("OnBtn3Click", &C::GetOnBtn3Click, &C::SetOnBtn3Click);
    P.Add("OnHelpClick", &C::GetOnHelpClick, &C::SetOnHelpClick);
    P.Add("OnmrNone", &C::GetOnmrNone, &C::SetOnmrNone);
    P.Add("OnmrAbort", &C::GetOnmrAbort, &C::SetOnmrAbort);
    P.Add("OnmrAll", &C::GetOnmrAll, &C::SetOnmrAll);
    P.Add("OnmrCancel", &C::GetOnmrCancel, &C::SetOnmrCancel);
    P.Add("OnmrIgnore", &C::GetOnmrIgnore, &C::SetOnmrIgnore);
    P.Add("OnmrNo", &C::GetOnmrNo, &C::SetOnmrNo);
    P.Add("OnmrOk", &C::GetOnmrOk, &C::SetOnmrOk);
    P.Add("OnmrRetry", &C::GetOnmrRetry, &C::SetOnmrRetry);
    P.Add("OnmrYes", &C::GetOnmrYes, &C::SetOnmrYes);
    P.Add("OnmrNoToAll", &C::GetOnmrNoToAll, &C::SetOnmrNoToAll);
    P.Add("OnmrYesToAll", &C::GetOnmrYesToAll, &C::SetOnmrYesToAll);
}

// FHolder stays null when there is no collection or its owner is not a TZYNMsgDlgHolder; Execute
// then skips the holder's BeforePopup. The captions replace the base button default.
TZYNMsgDlg::TZYNMsgDlg(TCollection* Collection)
    : TCollectionItem(Collection),
      FHolder(dynamic_cast<TZYNMsgDlgHolder*>(Collection ? Collection->GetOwner() : nullptr)),
      FEditbox(std::make_unique<TZYNDlgEditClass>()),
      FMsgButton1(std::make_unique<TZYNMsgDlgButtonClass>(this)),
      FMsgButton2(std::make_unique<TZYNMsgDlgButtonClass>(this)),
      FMsgButton3(std::make_unique<TZYNMsgDlgButtonClass>(this)),
      FHelpButton(std::make_unique<TZYNDlgHelpButtonClass>()) {
    FMsgButton1->SetCaption(sZYNOkButton);
    FMsgButton2->SetCaption(sZYNCancelButton);
    FMsgButton3->SetCaption(sZYNCustomButton);
    FHelpButton->SetCaption(sZYNHelpButton);
}

TZYNMsgDlg::~TZYNMsgDlg() = default;

// The unique_ptr frees the window on return and on an exception from the modal loop.
String TZYNMsgDlg::Execute() {
    auto Window = std::make_unique<TZYNMsgDlgForm>(Application);
    // Copies, so the handlers change only this showing, never the stored message or edit text. The
    // item's handler runs first and the holder's handler sees its changes.
    String Text = GetMessage();
    String EditText = FEditbox->GetText();
    if (FBeforePopup) FBeforePopup(this, Text, EditText);
    if (FHolder && FHolder->GetBeforePopup()) FHolder->GetBeforePopup()(this, Text, EditText);
    Window->Build(*FEditbox, Layout(Text), EditText);
    // Saving the outer window keeps GetWindow right if the dialog is shown again from inside its
    // own handlers.
    TZYNMsgDlgForm* const Outer = FWindow;
    FWindow = Window.get();
    TModalResult Result;
    try {
        Result = ZYNShowExWindow(*Window, GetSound());
        // Read while the window still exists; if showing throws, FLastText keeps the previous
        // showing's text.
        FLastText = Window->GetEdit()->GetText();
    } catch (...) {
        FWindow = Outer;
        throw;
    }
    FWindow = Outer;
    Window.reset();
    // The result event fires after the window is freed, so its handlers see GetWindow() as the
    // outer value, normally nullptr.
    ProcessMessages(Result);
    return FLastText;
}

TZYNExLayout TZYNMsgDlg::Layout(const String& Text) {
    TZYNExLayout Result;
    Result.Settings = this;
    Result.Text = Text;
    // The handlers capture this, so these looks must not outlive the dialog.
    Result.Buttons[0] = FMsgButton1->Look([this](TObject* S) { Button1Click(S); });
    Result.Buttons[1] = FMsgButton2->Look([this](TObject* S) { Button2Click(S); });
    Result.Buttons[2] = FMsgButton3->Look([this](TObject* S) { Button3Click(S); });
    Result.Buttons[3] = FHelpButton->Look([this](TObject* S) { HelpButtonClick(S); });
    // The dialog's rows differ from the defaults to make room for label and edit. With h = 13 a
    // row is 23: a text lower than 69 gets 138, a 100-pixel text gets 100 + 46 + 30 = 176.
    Result.PictureFamily = "ZYNDLGEX";
    Result.ShortRows = 3;
    Result.ExtraRows = 2;
    Result.ExtraPixels = 30;
    return Result;
}

void TZYNMsgDlg::HelpButtonClick(TObject*) {
    // The help context opens before OnHelpClick fires.
    Application->HelpContext(FHelpButton->GetHelpContext());
    Fire(FOnHelpClick, this);
}

void TZYNMsgDlg::Assign(TPersistent* Source) {
    auto* From = dynamic_cast<TZYNMsgDlg*>(Source);
    if (!From) {
        TCollectionItem::Assign(Source);
        return;
    }
    // FLastText, FWindow and FHolder stay as they were; only settings, edit box, buttons and
    // BeforePopup come from Source.
    CopySettings(*From);
    FEditbox->Assign(From->FEditbox.get());
    FMsgButton1->Assign(From->FMsgButton1.get());
    FMsgButton2->Assign(From->FMsgButton2.get());
    FMsgButton3->Assign(From->FMsgButton3.get());
    FHelpButton->Assign(From->FHelpButton.get());
    FBeforePopup = From->FBeforePopup;
}

TZYNMsgDlgs::TZYNMsgDlgs(TZYNMsgDlgHolder* AOwner)
    : TZYNCollection(AOwner, ItemClass<TZYNMsgDlg>()) {}

// ---------------------------------------------------------------------------------------------
// The component

ZYN_PROPERTIES(TZYNMsgDlgHolder, TZYNSystemComponent) {
    using C = TZYNMsgDlgHolder;
    P.Add("BeforePopup", &C::GetBeforePopup, &C::SetBeforePopup).Type("TZYNMsgDlgEvent");
    P.Add("Messages", &C::GetMessages);
}

TZYNMsgDlgHolder::TZYNMsgDlgHolder(TComponent* AOwner)
    : TZYNSystemComponent(AOwner), FMessages(std::make_unique<TZYNMsgDlgs>(this)) {}

TZYNMsgDlgHolder::~TZYNMsgDlgHolder() = default;

String TZYNMsgDlgHolder::Execute(Integer Index) {
    // An index outside the list shows nothing and gives the same empty text as a dialog closed
    // with an empty edit.
    if (Index < 0 || Index >= FMessages->GetCount()) return String();
    return FMessages->GetZYNMsgDlg(Index)->Execute();
}
