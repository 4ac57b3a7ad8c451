/*
 * Builds and shows extended message boxes. Each TZYNMessageEx item holds shared box settings,
 * three result buttons, a help button, a check box and events; Show runs the BeforePopup handlers
 * on the text, turns everything into a TZYNExLayout, has a TZYNMsgForm build the dialog from it
 * (measured text, a column of four buttons, picture, bevel, check box) and shows it modally with a
 * beep before passing the modal result to ProcessMessages. Clicking the check box copies its state
 * back to the item, and Execute shows only while that state is checked. TZYNMsgBoxHolder owns the
 * item collection and adds a BeforePopup of its own.
 */
#include "system/zyntmsgboxholder.h"

#include "platform/classes/published.h"
#include "platform/win32/gdi.h"

// ---------------------------------------------------------------------------------------------
// The parts an extended box and an input dialog share

void TZYNExBoxEvents::FireResult(TObject* Sender, TModalResult Result) const {
    // FOnmr is indexed by the modal result itself; mrNone and any value outside mrOk to mrYesToAll
    // fire the mrNone event.
    Fire(FOnmr[Result >= mrOk && Result <= mrYesToAll ? Result : mrNone], Sender);
}

TZYNExBoxSettings::TZYNExBoxSettings()
    : FFont(std::make_unique<TFont>()), FCustomIcon(std::make_unique<TIcon>()) {}

TZYNExBoxSettings::~TZYNExBoxSettings() = default;

void TZYNExBoxSettings::SetFormWidth(Integer Value) {
    // Values under 320 are ignored and the old width kept: 300 leaves it as it was, so 320, also
    // the published default, is the narrowest box.
    if (Value >= 320) FFormWidth = Value;
}

void TZYNExBoxSettings::CopySettings(const TZYNExBoxSettings& From) {
    static_cast<TZYNExBoxEvents&>(*this) = From;
    FFont->Assign(From.FFont.get());
    // An empty source icon is not assigned; this item gets a new, empty TIcon instead.
    if (From.FCustomIcon->GetEmpty())
        FCustomIcon = std::make_unique<TIcon>();
    else
        FCustomIcon->Assign(From.FCustomIcon.get());
    FButtonwidth = From.FButtonwidth;
    FSound = From.FSound;
    FMsgType = From.FMsgType;
    FFormWidth = From.FFormWidth;
    FMessage = From.FMessage;
    FCaption = From.FCaption;
}

String TZYNExBoxSettings::DisplayName() const {
    return FMessage.empty() ? String(sZYNNoMessageDefined) : FMessage;
}

TZYNExMsgForm::TZYNExMsgForm(TComponent* AOwner) : TForm(AOwner, 0) {}

// Font and width are set before MeasureText, which lays the text out with them, and the buttons
// come after it because their height uses the FLineHeight measured there.
void TZYNExMsgForm::BuildCommon(const TZYNExLayout& Layout) {
    const TZYNExBoxSettings& S = *Layout.Settings;
    FText = Layout.Text;
    FButtonwidth = S.GetButtonwidth();
    SetBorderStyle(bsDialog);
    SetCaption(S.GetCaption());
    SetPosition(poScreenCenter);
    GetFont()->Assign(S.GetFont());
    SetClientWidth(S.GetFormWidth());
    // Provisional height: MeasureText starts its rectangle from it and then sets the real one.
    SetClientHeight(200);
    MeasureText(Layout);
    AddButtons(Layout);
    AddPicture(Layout);
    SetOnPaint([this](TObject*) { DrawText(); });
}

// Measures the wrapped text once; the window's height follows from it.
void TZYNExMsgForm::MeasureText(const TZYNExLayout& Layout) {
    const TZYNExBoxSettings& S = *Layout.Settings;
    TCanvas* Canvas = GetCanvas();
    Canvas->GetFont()->Assign(S.GetFont());
    FLineHeight = Canvas->TextHeight("W");  // also selects the font into the DC
    // Text area: 10 pixels in from each edge, left at 14 without a picture or 57 beside one, with
    // the button column and 18 more pixels kept free on the right. With width 320 and buttons 80
    // wide the right edge is 310 - 98 = 212.
    RECT R{10, 10, GetClientWidth() - 10, GetClientHeight() - 10};
    const bool NoPicture = S.GetMsgType() == mtCustom && S.GetCustomIcon()->GetEmpty();
    R.left = NoPicture ? 14 : R.left + 47;
    R.right -= FButtonwidth + 18;
    SetBkMode(Canvas->GetHandle(), TRANSPARENT);
    ::DrawText(Canvas->GetHandle(), FText.c_str(), -1, &R, DT_CALCRECT | DT_WORDBREAK);
    const Integer TextHeight = R.bottom - R.top;
    const Integer Row = FLineHeight + 10;
    // Short texts get a fixed height of six rows. With FLineHeight 16 a Row is 26; if ShortRows
    // were 3, a 48-pixel text would give 156, while a 100-pixel text with 2 extra rows and 10
    // extra pixels would give 100 + 52 + 10 = 162.
    SetClientHeight(TextHeight < Layout.ShortRows * Row
                        ? 6 * Row
                        : TextHeight + Layout.ExtraRows * Row + Layout.ExtraPixels);
    FTextRect = R;
    // A 5-pixel margin round the text, its right side 5 pixels short of the button column.
    FTextFrame = RECT{R.left - 5, R.top - 5, GetClientWidth() - FButtonwidth - 5, R.bottom + 5};
}

void TZYNExMsgForm::DrawText() {
    TCanvas* Canvas = GetCanvas();
    Canvas->TextHeight("W");  // selects the font and its colour into the painting DC
    SetBkMode(Canvas->GetHandle(), TRANSPARENT);
    RECT R = FTextRect;
    ::DrawText(Canvas->GetHandle(), FText.c_str(), -1, &R, DT_WORDBREAK);
}

void TZYNExMsgForm::AddButtons(const TZYNExLayout& Layout) {
    const Integer Row = FLineHeight + 10;
    // Four buttons are always created, the help button last, even when hidden; they stack down
    // from y = 4 in steps of Row + 2, e.g. 4, 32, 60, 88 for a Row of 26, at x = width -
    // Buttonwidth - 5.
    for (Integer I = 0; I < 4; ++I) {
        const TZYNExButtonLook& Look = Layout.Buttons[I];
        auto* Button = new TBitBtn(this);
        Button->SetParent(this);
        Button->SetBounds(GetClientWidth() - FButtonwidth - 5, 4 + I * (Row + 2), FButtonwidth,
                          Row);
        Button->SetModalResult(Look.ModalResult);
        Button->SetCaption(Look.Caption);
        Button->SetVisible(Look.Visible);
        Button->SetEnabled(Look.Enabled);
        Button->SetDefault(Look.Default);
        if (Look.Glyph) Button->SetGlyph(Look.Glyph);
        Button->SetNumGlyphs(Look.NumGlyphs);
        Button->SetOnClick(Look.OnClick);
        FButtons[I] = Button;
    }
}

void TZYNExMsgForm::AddPicture(const TZYNExLayout& Layout) {
    // Indexed by TMsgDlgType, whose first four values are mtWarning, mtError, mtInformation and
    // mtConfirmation; the resource name is PictureFamily followed by one of these.
    static const char* const Names[] = {"WARNING", "ERROR", "INFORMATION", "CONFIRMATION"};
    const TZYNExBoxSettings& S = *Layout.Settings;
    FImage = new TImage(this);
    FImage->SetParent(this);
    FImage->SetBounds(15, 10, 32, 32);
    FImage->SetTransparent(true);
    // mtCustom takes the custom icon, or leaves the image empty when there is none, which is the
    // case MeasureText treats as no picture.
    if (S.GetMsgType() == mtCustom) {
        if (!S.GetCustomIcon()->GetEmpty()) FImage->GetPicture()->SetIcon(S.GetCustomIcon());
        return;
    }
    TBitmap Picture;
    Picture.LoadFromResourceName(ZynSystemInstance(),
                                 String(Layout.PictureFamily) + Names[S.GetMsgType()]);
    FImage->GetPicture()->SetBitmap(&Picture);
}

void TZYNExMsgForm::AddBevel(Integer Height) {
    FBevel = new TBevel(this);
    FBevel->SetParent(this);
    FBevel->SetShape(bsFrame);
    FBevel->SetBounds(5, 5, GetClientWidth() - FButtonwidth - 15, Height);
}

// Scans every component, so if several visible, enabled buttons are default, the last one found
// gets the focus.
void TZYNExMsgForm::FocusDefaultButton() {
    // A hidden or disabled button cannot hold the focus: it is passed over.
    for (Integer I = 0; I < GetComponentCount(); ++I)
        if (auto* Button = dynamic_cast<TBitBtn*>(GetComponent(I)))
            if (Button->GetDefault() && Button->GetVisible() && Button->GetEnabled())
                SetActiveControl(Button);
}

TModalResult ZYNShowExWindow(TZYNExMsgForm& Form, TZYNBeeptype Sound) {
    // The beep sounds from OnShow, as the window appears; this replaces any OnShow handler the
    // form already had.
    Form.SetOnShow([Sound](TObject*) { ZYNPlayBeep(Sound); });
    return Form.ShowModal();
}

// ---------------------------------------------------------------------------------------------
// Button settings

ZYN_PROPERTIES(TZYNButtonClass, TPersistent) {
    using C = TZYNButtonClass;
    P.Add("Caption", &C::GetCaption, &C::SetCaption).Default(sZYNMsgBtn);
    P.Add("Visible", &C::GetVisible, &C::SetVisible).Default(true);
    P.Add("Enabled", &C::GetEnabled, &C::SetEnabled).Default(true);
}

void TZYNButtonClass::Assign(TPersistent* Source) {
    auto* From = dynamic_cast<TZYNButtonClass*>(Source);
    if (!From) {
        TPersistent::Assign(Source);
        return;
    }
    FCaption = From->FCaption;
    FVisible = From->FVisible;
    FEnabled = From->FEnabled;
}

ZYN_PROPERTIES(TZYNBaseButtonClass, TZYNButtonClass) {
    using C = TZYNBaseButtonClass;
    P.Add("Glyph", &C::GetGlyph);
    P.Add("NumGlyphs", &C::GetNumGlyphs, &C::SetNumGlyphs).Default(1);
}

TZYNBaseButtonClass::TZYNBaseButtonClass() : FGlyph(std::make_unique<TBitmap>()) {}
TZYNBaseButtonClass::~TZYNBaseButtonClass() = default;

// Each button class calls its parent's Assign and copies its own fields only from a source of its
// own class: a TZYNMsgButtonClass assigned from a TZYNHelpButtonClass takes caption, visibility,
// enabling and glyph but keeps its ModalResult and Default.
void TZYNBaseButtonClass::Assign(TPersistent* Source) {
    TZYNButtonClass::Assign(Source);
    if (auto* From = dynamic_cast<TZYNBaseButtonClass*>(Source)) {
        FGlyph->Assign(From->FGlyph.get());
        FNumGlyphs = From->FNumGlyphs;
    }
}

TZYNExButtonLook TZYNBaseButtonClass::Look(TNotifyEvent OnClick) const {
    TZYNExButtonLook Result;
    Result.Caption = GetCaption();
    Result.Visible = GetVisible();
    Result.Enabled = GetEnabled();
    // An empty glyph is passed as null, and AddButtons then leaves the button's glyph unset.
    Result.Glyph = FGlyph->GetEmpty() ? nullptr : FGlyph.get();
    Result.NumGlyphs = FNumGlyphs;
    Result.OnClick = std::move(OnClick);
    return Result;
}

ZYN_PROPERTIES(TZYNMsgButtonClass, TZYNBaseButtonClass) {
    using C = TZYNMsgButtonClass;
    P.Add("ModalResult", &C::GetModalResult, &C::SetModalResult).Default(0).Type("TModalResult");
    P.Add("Default", &C::GetDefault, &C::SetDefault).Default(false);
}

// Setting true clears Default on all three buttons of the same message before setting this one, so
// at most one of them is default; false touches only this button, and without a message nothing
// else changes.
void TZYNMsgButtonClass::SetDefault(bool Value) {
    if (Value && FMessage)
        for (TZYNMsgButtonClass* Other :
             {FMessage->GetMsgButton1(), FMessage->GetMsgButton2(), FMessage->GetMsgButton3()})
            if (Other) Other->FDefault = false;
    FDefault = Value;
}

void TZYNMsgButtonClass::Assign(TPersistent* Source) {
    TZYNBaseButtonClass::Assign(Source);
    if (auto* From = dynamic_cast<TZYNMsgButtonClass*>(Source)) {
        FModalResult = From->FModalResult;
        // Copied directly, without SetDefault, so the other buttons' flags are left as they are.
        FDefault = From->FDefault;
    }
}

TZYNExButtonLook TZYNMsgButtonClass::Look(TNotifyEvent OnClick) const {
    TZYNExButtonLook Result = TZYNBaseButtonClass::Look(std::move(OnClick));
    Result.ModalResult = FModalResult;
    Result.Default = FDefault;
    return Result;
}

ZYN_PROPERTIES(TZYNHelpButtonClass, TZYNBaseButtonClass) {
    using C = TZYNHelpButtonClass;
    P.Add("HelpContext", &C::GetHelpContext, &C::SetHelpContext).Default(0);
}

void TZYNHelpButtonClass::Assign(TPersistent* Source) {
    TZYNBaseButtonClass::Assign(Source);
    if (auto* From = dynamic_cast<TZYNHelpButtonClass*>(Source)) FHelpContext = From->FHelpContext;
}

ZYN_PROPERTIES(TZYNCheckButtonClass, TZYNButtonClass) {
    using C = TZYNCheckButtonClass;
    P.Add("State", &C::GetState, &C::SetState).Default(cbChecked);
    P.Add("Checked", &C::GetChecked, &C::SetChecked).Default(true);
    P.Add("AllowGrayed", &C::GetAllowGrayed, &C::SetAllowGrayed).Default(false);
}

TCheckBox* TZYNCheckButtonClass::ShownCheckBox() const {
    // The live check box only when the owning message reports a window; otherwise null, and the
    // setters below change the stored value alone.
    return FMessage && FMessage->GetWindow() ? FMessage->GetWindow()->GetCheckBox() : nullptr;
}

void TZYNCheckButtonClass::SetState(TCheckBoxState Value) {
    FState = Value;
    if (TCheckBox* Box = ShownCheckBox(); Box && Box->GetState() != Value) Box->SetState(Value);
}

void TZYNCheckButtonClass::SetAllowGrayed(bool Value) {
    FAllowGrayed = Value;
    if (TCheckBox* Box = ShownCheckBox()) Box->SetAllowGrayed(Value);
}

void TZYNCheckButtonClass::Assign(TPersistent* Source) {
    TZYNButtonClass::Assign(Source);
    if (auto* From = dynamic_cast<TZYNCheckButtonClass*>(Source)) {
        // Through the setters, so a check box on screen takes the copied AllowGrayed and State at
        // once.
        SetAllowGrayed(From->FAllowGrayed);
        SetState(From->FState);
    }
}

// ---------------------------------------------------------------------------------------------
// The message

ZYN_PROPERTIES(TZYNMessageEx, TCollectionItem) {
    using C = TZYNMessageEx;
    P.Add("Buttonwidth", &C::GetButtonwidth, &C::SetButtonwidth).Default(80);
    P.Add("Sound", &C::GetSound, &C::SetSound).Default(bNone);
    P.Add("MsgButton1", &C::GetMsgButton1);
    P.Add("MsgButton2", &C::GetMsgButton2);
    P.Add("MsgButton3", &C::GetMsgButton3);
    P.Add("MsgType", &C::GetMsgType, &C::SetMsgType).Default(mtInformation);
    P.Add("HelpButton", &C::GetHelpButton);
    P.Add("CheckBox", &C::GetCheckBox);
    P.Add("FormWidth", &C::GetFormWidth, &C::SetFormWidth).Default(320);
    P.Add("Message", &C::GetMessage, &C::SetMessage).Default("");
    P.Add("CustomIcon", &C::GetCustomIcon);
    P.Add("Caption", &C::GetCaption, &C::SetCaption).Default(sZYNMyCaption);
    P.Add("Font", &C::GetFont);
    P.Add("BeforePopup", &C::GetBeforePopup, &C::SetBeforePopup).Type("TZYNMessageExEvent");
    P.Add("OnCheckClick", &C::GetOnCheckClick, &C::SetOnCheckClick);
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

TZYNMessageEx::TZYNMessageEx(TCollection* Collection)
    : TCollectionItem(Collection),
      FHolder(dynamic_cast<TZYNMsgBoxHolder*>(Collection ? Collection->GetOwner() : nullptr)),
      FMsgButton3(std::make_unique<TZYNMsgButtonClass>(this)),
      FMsgButton2(std::make_unique<TZYNMsgButtonClass>(this)),
      FMsgButton1(std::make_unique<TZYNMsgButtonClass>(this)),
      FHelpButton(std::make_unique<TZYNHelpButtonClass>()),
      FCheckBox(std::make_unique<TZYNCheckButtonClass>(this)) {
    FMsgButton1->SetCaption(sZYNOkButton);
    FMsgButton2->SetCaption(sZYNCancelButton);
    FMsgButton3->SetCaption(sZYNCustomButton);
    FHelpButton->SetCaption(sZYNHelpButton);
    FCheckBox->SetCaption(sZYNShowAgain);
}

TZYNMessageEx::~TZYNMessageEx() = default;

Integer TZYNMessageEx::Execute() {
    // Shows nothing and returns 0 while the check box setting is not checked, e.g. after the user
    // cleared it in an earlier showing.
    return FCheckBox->GetChecked() ? Show(false) : 0;
}

Integer TZYNMessageEx::ForceExecute() {
    // Shows regardless of the check box, and Build then disables the box so its state cannot
    // change during this showing.
    return Show(true);
}

Integer TZYNMessageEx::Show(bool Forced) {
    // Held from its creation, so that a BeforePopup handler that raises leaves no window.
    auto Window = std::make_unique<TZYNMsgForm>(Application);
    String Text = GetMessage();
    // Each handler gets the same Text in turn, the item's first and the holder's second; the
    // stored Message is not changed.
    if (FBeforePopup) FBeforePopup(this, Text);
    if (FHolder && FHolder->GetBeforePopup()) FHolder->GetBeforePopup()(this, Text);
    Window->Build(this, Layout(Text), Forced);
    TZYNMsgForm* const Outer = FWindow;  // a box shown from an event of this one's window
    // FWindow names the live window only during ShowModal and goes back to Outer on return or
    // exception, so a nested Show from an event restores the outer window.
    FWindow = Window.get();
    TModalResult Result;
    try {
        Result = ZYNShowExWindow(*Window, GetSound());
    } catch (...) {
        FWindow = Outer;
        throw;
    }
    FWindow = Outer;
    // Runs after FWindow is restored, while the window object is still alive; it is freed when
    // Show returns.
    ProcessMessages(Result);
    return Result;
}

TZYNExLayout TZYNMessageEx::Layout(const String& Text) {
    TZYNExLayout Result;
    Result.Settings = this;
    Result.Text = Text;
    // Each button's click calls back into this item; the lambdas capture this, and the window
    // holding them is freed before Show returns.
    Result.Buttons[0] = FMsgButton1->Look([this](TObject* S) { Button1Click(S); });
    Result.Buttons[1] = FMsgButton2->Look([this](TObject* S) { Button2Click(S); });
    Result.Buttons[2] = FMsgButton3->Look([this](TObject* S) { Button3Click(S); });
    Result.Buttons[3] = FHelpButton->Look([this](TObject* S) { HelpButtonClick(S); });
    Result.PictureFamily = "ZYNMSGEX";
    return Result;
}

void TZYNMessageEx::HelpButtonClick(TObject*) {
    Application->HelpContext(FHelpButton->GetHelpContext());
    Fire(FOnHelpClick, this);
}

void TZYNMessageEx::CheckBoxClick(TObject*) {
    // The user's choice outlives the window: the next Execute tests it.
    if (FWindow) FCheckBox->SetState(FWindow->GetCheckBox()->GetState());
    Fire(FOnCheckClick, this);
}

void TZYNMessageEx::Assign(TPersistent* Source) {
    auto* From = dynamic_cast<TZYNMessageEx*>(Source);
    if (!From) {
        TCollectionItem::Assign(Source);
        return;
    }
    // CopySettings covers the shared settings and the modal result events; the buttons, the check
    // box and the item's own handlers follow. FHolder and FWindow stay this item's own.
    CopySettings(*From);
    FMsgButton1->Assign(From->FMsgButton1.get());
    FMsgButton2->Assign(From->FMsgButton2.get());
    FMsgButton3->Assign(From->FMsgButton3.get());
    FHelpButton->Assign(From->FHelpButton.get());
    FCheckBox->Assign(From->FCheckBox.get());
    FBeforePopup = From->FBeforePopup;
    FOnCheckClick = From->FOnCheckClick;
}

TZYNMessagesEx::TZYNMessagesEx(TZYNMsgBoxHolder* AOwner)
    : TZYNCollection(AOwner, ItemClass<TZYNMessageEx>()) {}

// ---------------------------------------------------------------------------------------------
// The window

void TZYNMsgForm::Build(TZYNMessageEx* Message, const TZYNExLayout& Layout, bool Forced) {
    BuildCommon(Layout);
    const Integer H = GetLineHeight();
    // The bevel runs from the text frame's top to just above the check box row: height 156, H 16
    // and top 5 give 127, ending at 132, four pixels above the check box at 136.
    AddBevel(GetClientHeight() - H - 8 - GetTextFrame().top);
    const TZYNCheckButtonClass* Settings = Message->GetCheckBox();
    FCheckBox = new TCheckBox(this);
    FCheckBox->SetParent(this);
    FCheckBox->SetBounds(2, GetClientHeight() - H - 4, GetClientWidth() - 2, H + 2);
    FCheckBox->SetAllowGrayed(Settings->GetAllowGrayed());
    FCheckBox->SetState(Settings->GetState());
    FCheckBox->SetCaption(Settings->GetCaption());
    FCheckBox->SetVisible(Settings->GetVisible());
    // A forced showing disables the box, so the user cannot change the setting that would
    // otherwise have kept the message from showing.
    FCheckBox->SetEnabled(Settings->GetEnabled() && !Forced);
    FCheckBox->SetOnClick([Message](TObject* Sender) { Message->CheckBoxClick(Sender); });
    FocusDefaultButton();
}

// ---------------------------------------------------------------------------------------------
// The component

ZYN_PROPERTIES(TZYNMsgBoxHolder, TZYNSystemComponent) {
    using C = TZYNMsgBoxHolder;
    P.Add("BeforePopup", &C::GetBeforePopup, &C::SetBeforePopup).Type("TZYNMessageExEvent");
    P.Add("Messages", &C::GetMessages);
}

TZYNMsgBoxHolder::TZYNMsgBoxHolder(TComponent* AOwner)
    : TZYNSystemComponent(AOwner), FMessages(std::make_unique<TZYNMessagesEx>(this)) {}

TZYNMsgBoxHolder::~TZYNMsgBoxHolder() = default;

Integer TZYNMsgBoxHolder::Execute(Integer Index) {
    if (Index < 0 || Index >= FMessages->GetCount()) return 0;
    // 0 also comes back when the item's check box keeps it from showing, so the result does not
    // tell a missing item from one not shown.
    return FMessages->GetZYNMessageEx(Index)->Execute();
}

Integer TZYNMsgBoxHolder::ForceExecute(Integer Index) {
    if (Index < 0 || Index >= FMessages->GetCount()) return 0;
    return FMessages->GetZYNMessageEx(Index)->ForceExecute();
}
