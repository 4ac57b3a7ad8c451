// Extended message boxes built by the component itself: a word-wrapped text, a picture, three
// freely captioned answer buttons, a help button and a "show this again" check box.
//
//   TZYNMsgBoxHolder Holder(Form);
//   TZYNMessageEx* Box = Holder.GetMessages()->Add();
//   Box->SetMessage("The printer is out of paper.");
//   Box->GetMsgButton1()->SetModalResult(mrRetry);
//   Box->SetOnmrRetry([&](TObject*) { Print(); });
//   Holder.Execute(0);      // 0 without a window once the user cleared the check box
//   Holder.ForceExecute(0); // shows it regardless
//
// The window parts (text, picture, button column, frame) are shared with the input dialogs of
// system/zyntmsgdlgholder.h.
#pragma once

#include <memory>

#include "platform/classes/events.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls.h"
#include "system/zynsystemclass.h"

class TZYNMsgBoxHolder;
class TZYNMessageEx;
class TZYNMsgForm;

// Sender and the text about to be shown, which the handler may change.
using TZYNMessageExEvent = std::function<void(TObject* Sender, String& Message)>;

// The click and result events of an extended box or input dialog. Every event fires with the
// item as Sender.
class TZYNExBoxEvents {
public:
    TNotifyEvent GetOnBtn1Click() const { return FOnBtn1Click; }
    void SetOnBtn1Click(TNotifyEvent Value) { FOnBtn1Click = std::move(Value); }
    TNotifyEvent GetOnBtn2Click() const { return FOnBtn2Click; }
    void SetOnBtn2Click(TNotifyEvent Value) { FOnBtn2Click = std::move(Value); }
    TNotifyEvent GetOnBtn3Click() const { return FOnBtn3Click; }
    void SetOnBtn3Click(TNotifyEvent Value) { FOnBtn3Click = std::move(Value); }
    TNotifyEvent GetOnHelpClick() const { return FOnHelpClick; }
    void SetOnHelpClick(TNotifyEvent Value) { FOnHelpClick = std::move(Value); }
    TNotifyEvent GetOnmrNone() const { return FOnmr[0]; }
    void SetOnmrNone(TNotifyEvent Value) { FOnmr[0] = std::move(Value); }
    TNotifyEvent GetOnmrOk() const { return FOnmr[mrOk]; }
    void SetOnmrOk(TNotifyEvent Value) { FOnmr[mrOk] = std::move(Value); }
    TNotifyEvent GetOnmrCancel() const { return FOnmr[mrCancel]; }
    void SetOnmrCancel(TNotifyEvent Value) { FOnmr[mrCancel] = std::move(Value); }
    TNotifyEvent GetOnmrAbort() const { return FOnmr[mrAbort]; }
    void SetOnmrAbort(TNotifyEvent Value) { FOnmr[mrAbort] = std::move(Value); }
    TNotifyEvent GetOnmrRetry() const { return FOnmr[mrRetry]; }
    void SetOnmrRetry(TNotifyEvent Value) { FOnmr[mrRetry] = std::move(Value); }
    TNotifyEvent GetOnmrIgnore() const { return FOnmr[mrIgnore]; }
    void SetOnmrIgnore(TNotifyEvent Value) { FOnmr[mrIgnore] = std::move(Value); }
    TNotifyEvent GetOnmrYes() const { return FOnmr[mrYes]; }
    void SetOnmrYes(TNotifyEvent Value) { FOnmr[mrYes] = std::move(Value); }
    TNotifyEvent GetOnmrNo() const { return FOnmr[mrNo]; }
    void SetOnmrNo(TNotifyEvent Value) { FOnmr[mrNo] = std::move(Value); }
    TNotifyEvent GetOnmrAll() const { return FOnmr[mrAll]; }
    void SetOnmrAll(TNotifyEvent Value) { FOnmr[mrAll] = std::move(Value); }
    TNotifyEvent GetOnmrNoToAll() const { return FOnmr[mrNoToAll]; }
    void SetOnmrNoToAll(TNotifyEvent Value) { FOnmr[mrNoToAll] = std::move(Value); }
    TNotifyEvent GetOnmrYesToAll() const { return FOnmr[mrYesToAll]; }
    void SetOnmrYesToAll(TNotifyEvent Value) { FOnmr[mrYesToAll] = std::move(Value); }

protected:
    // Fires the one event of the modal result (OnmrNone for a value without its own).
    void FireResult(TObject* Sender, TModalResult Result) const;
    static void Fire(const TNotifyEvent& Event, TObject* Sender) {
        if (Event) Event(Sender);
    }

    TNotifyEvent FOnBtn1Click, FOnBtn2Click, FOnBtn3Click, FOnHelpClick;
    TNotifyEvent FOnmr[mrYesToAll + 1];
};

// The settings an extended box and an input dialog share: size, sound, picture, title, text
// and font.
class TZYNExBoxSettings : public TZYNExBoxEvents {
public:
    TZYNExBoxSettings();
    virtual ~TZYNExBoxSettings();

    Integer GetButtonwidth() const { return FButtonwidth; }
    void SetButtonwidth(Integer Value) { FButtonwidth = Value; }
    TZYNBeeptype GetSound() const { return FSound; }
    void SetSound(TZYNBeeptype Value) { FSound = Value; }
    TMsgDlgType GetMsgType() const { return FMsgType; }
    void SetMsgType(TMsgDlgType Value) { FMsgType = Value; }
    Integer GetFormWidth() const { return FFormWidth; }
    // Widths below 320 are ignored.
    void SetFormWidth(Integer Value);
    const String& GetMessage() const { return FMessage; }
    void SetMessage(const String& Value) { FMessage = Value; }
    TIcon* GetCustomIcon() const { return FCustomIcon.get(); }
    void SetCustomIcon(TIcon* Value) { FCustomIcon->Assign(Value); }
    const String& GetCaption() const { return FCaption; }
    void SetCaption(const String& Value) { FCaption = Value; }
    TFont* GetFont() const { return FFont.get(); }
    void SetFont(TFont* Value) { FFont->Assign(Value); }

protected:
    void CopySettings(const TZYNExBoxSettings& From);
    String DisplayName() const;

private:
    std::unique_ptr<TFont> FFont;
    std::unique_ptr<TIcon> FCustomIcon;
    Integer FButtonwidth = 80;
    TZYNBeeptype FSound = bNone;
    TMsgDlgType FMsgType = mtInformation;
    Integer FFormWidth = 320;
    String FMessage;
    String FCaption = sZYNMyCaption;
};

// How one of the four buttons of the column looks and acts.
struct TZYNExButtonLook {
    String Caption;
    bool Visible = true;
    bool Enabled = true;
    bool Default = false;
    TModalResult ModalResult = mrNone;
    TBitmap* Glyph = nullptr;
    Integer NumGlyphs = 1;
    TNotifyEvent OnClick;
};

// What the shared window is built from.
struct TZYNExLayout {
    const TZYNExBoxSettings* Settings = nullptr;
    String Text;
    TZYNExButtonLook Buttons[4];     // the three answers, then help
    const char* PictureFamily = "";  // resource names are this plus WARNING, ERROR, ...
    // A text lower than ShortRows * (h + 10) gets 6 * (h + 10); a longer one gets the text
    // height + ExtraRows * (h + 10) + ExtraPixels.
    Integer ShortRows = 5;
    Integer ExtraRows = 1;
    Integer ExtraPixels = 0;
};

// The window of an extended box or input dialog: laid out once when built; painting only
// draws the text into the rectangle measured then.
class TZYNExMsgForm : public TForm {
public:
    explicit TZYNExMsgForm(TComponent* AOwner);

    // The text shown, as the BeforePopup handlers left it.
    const String& GetMessageText() const { return FText; }
    // Height of "W" in the message's font.
    Integer GetLineHeight() const { return FLineHeight; }
    // The measured text's rectangle, and the frame around it (top 5).
    const RECT& GetTextRect() const { return FTextRect; }
    const RECT& GetTextFrame() const { return FTextFrame; }
    TBitBtn* GetButton(Integer Index) const { return FButtons[Index]; }
    TImage* GetImage() const { return FImage; }
    TBevel* GetBevel() const { return FBevel; }

protected:
    // The title, size, text, button column and picture; the frame comes with AddBevel.
    void BuildCommon(const TZYNExLayout& Layout);
    void AddBevel(Integer Height);
    // The last visible, enabled default button becomes the active control.
    void FocusDefaultButton();

private:
    void MeasureText(const TZYNExLayout& Layout);
    void AddButtons(const TZYNExLayout& Layout);
    void AddPicture(const TZYNExLayout& Layout);
    void DrawText();

    String FText;
    Integer FLineHeight = 0;
    Integer FButtonwidth = 80;
    RECT FTextRect{};
    RECT FTextFrame{};
    TBitBtn* FButtons[4] = {};
    TImage* FImage = nullptr;
    TBevel* FBevel = nullptr;
};

// Shows Form modally after the beep of Sound and returns the modal result; the caller holds
// the form, so that it is freed also when the modal loop ends by an exception.
TModalResult ZYNShowExWindow(TZYNExMsgForm& Form, TZYNBeeptype Sound);

// Settings every button-like part shares.
class TZYNButtonClass : public TPersistent {
    ZYN_PUBLISHED
public:
    const String& GetCaption() const { return FCaption; }
    void SetCaption(const String& Value) { FCaption = Value; }
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool Value) { FVisible = Value; }
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    void Assign(TPersistent* Source) override;

private:
    String FCaption = sZYNMsgBtn;
    bool FVisible = true;
    bool FEnabled = true;
};

// A button with a picture.
class TZYNBaseButtonClass : public TZYNButtonClass {
    ZYN_PUBLISHED
public:
    TZYNBaseButtonClass();
    ~TZYNBaseButtonClass() override;
    TBitmap* GetGlyph() const { return FGlyph.get(); }
    void SetGlyph(TBitmap* Value) { FGlyph->Assign(Value); }
    Integer GetNumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(Integer Value) { FNumGlyphs = Value; }
    void Assign(TPersistent* Source) override;
    // The look of the window's button, with the settings of this class.
    TZYNExButtonLook Look(TNotifyEvent OnClick) const;

private:
    std::unique_ptr<TBitmap> FGlyph;
    Integer FNumGlyphs = 1;
};

// One of the three answer buttons of a message.
class TZYNMsgButtonClass : public TZYNBaseButtonClass {
    ZYN_PUBLISHED
public:
    explicit TZYNMsgButtonClass(TZYNMessageEx* Message) : FMessage(Message) {}
    TModalResult GetModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult Value) { FModalResult = Value; }
    bool GetDefault() const { return FDefault; }
    // True makes this the only default button of the message.
    void SetDefault(bool Value);
    void Assign(TPersistent* Source) override;
    TZYNExButtonLook Look(TNotifyEvent OnClick) const;

private:
    TZYNMessageEx* FMessage;
    TModalResult FModalResult = mrNone;
    bool FDefault = false;
};

class TZYNHelpButtonClass : public TZYNBaseButtonClass {
    ZYN_PUBLISHED
public:
    Integer GetHelpContext() const { return FHelpContext; }
    void SetHelpContext(Integer Value) { FHelpContext = Value; }
    void Assign(TPersistent* Source) override;

private:
    Integer FHelpContext = 0;
};

// The "show this again" check box. Checked is the switch Execute tests; it is the State
// cbChecked, so the two never disagree. While the message's own window shows, the setters also
// change its check box.
class TZYNCheckButtonClass : public TZYNButtonClass {
    ZYN_PUBLISHED
public:
    explicit TZYNCheckButtonClass(TZYNMessageEx* Message) : FMessage(Message) {}
    TCheckBoxState GetState() const { return FState; }
    void SetState(TCheckBoxState Value);
    bool GetChecked() const { return FState == cbChecked; }
    void SetChecked(bool Value) { SetState(Value ? cbChecked : cbUnchecked); }
    bool GetAllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool Value);
    void Assign(TPersistent* Source) override;

private:
    TCheckBox* ShownCheckBox() const;
    TZYNMessageEx* FMessage;
    TCheckBoxState FState = cbChecked;
    bool FAllowGrayed = false;
};

// One extended message box.
class TZYNMessageEx : public TCollectionItem, public TZYNExBoxSettings {
    ZYN_PUBLISHED
public:
    explicit TZYNMessageEx(TCollection* Collection);
    ~TZYNMessageEx() override;

    TZYNMsgButtonClass* GetMsgButton1() const { return FMsgButton1.get(); }
    void SetMsgButton1(TZYNMsgButtonClass* Value) { FMsgButton1->Assign(Value); }
    TZYNMsgButtonClass* GetMsgButton2() const { return FMsgButton2.get(); }
    void SetMsgButton2(TZYNMsgButtonClass* Value) { FMsgButton2->Assign(Value); }
    TZYNMsgButtonClass* GetMsgButton3() const { return FMsgButton3.get(); }
    void SetMsgButton3(TZYNMsgButtonClass* Value) { FMsgButton3->Assign(Value); }
    TZYNHelpButtonClass* GetHelpButton() const { return FHelpButton.get(); }
    void SetHelpButton(TZYNHelpButtonClass* Value) { FHelpButton->Assign(Value); }
    TZYNCheckButtonClass* GetCheckBox() const { return FCheckBox.get(); }
    void SetCheckBox(TZYNCheckButtonClass* Value) { FCheckBox->Assign(Value); }
    TZYNMessageExEvent GetBeforePopup() const { return FBeforePopup; }
    void SetBeforePopup(TZYNMessageExEvent Value) { FBeforePopup = std::move(Value); }
    TNotifyEvent GetOnCheckClick() const { return FOnCheckClick; }
    void SetOnCheckClick(TNotifyEvent Value) { FOnCheckClick = std::move(Value); }

    // 0 at once (no window, no event) when the user chose not to see the message again;
    // otherwise shows it and returns the modal result.
    Integer Execute();
    // Shows the message regardless, with its check box disabled.
    Integer ForceExecute();
    // Fires the event of ModalResult.
    void ProcessMessages(TModalResult ModalResult) { FireResult(this, ModalResult); }
    // The window while this message shows, else nullptr.
    TZYNMsgForm* GetWindow() const { return FWindow; }
    String GetDisplayName() const override { return DisplayName(); }
    // Copies every setting and event of another message.
    void Assign(TPersistent* Source) override;

    void Button1Click(TObject*) { Fire(FOnBtn1Click, this); }
    void Button2Click(TObject*) { Fire(FOnBtn2Click, this); }
    void Button3Click(TObject*) { Fire(FOnBtn3Click, this); }
    void HelpButtonClick(TObject*);
    void CheckBoxClick(TObject*);

private:
    Integer Show(bool Forced);
    TZYNExLayout Layout(const String& Text);

    TZYNMsgBoxHolder* FHolder;
    std::unique_ptr<TZYNMsgButtonClass> FMsgButton3, FMsgButton2, FMsgButton1;
    std::unique_ptr<TZYNHelpButtonClass> FHelpButton;
    std::unique_ptr<TZYNCheckButtonClass> FCheckBox;
    TZYNMessageExEvent FBeforePopup;
    TNotifyEvent FOnCheckClick;
    TZYNMsgForm* FWindow = nullptr;
};

class TZYNMessagesEx : public TZYNCollection {
public:
    explicit TZYNMessagesEx(TZYNMsgBoxHolder* AOwner);
    TZYNMessageEx* Add() { return static_cast<TZYNMessageEx*>(TCollection::Add()); }
    TZYNMessageEx* GetZYNMessageEx(Integer Index) const {
        return static_cast<TZYNMessageEx*>(GetItem(Index));
    }
    void SetZYNMessageEx(Integer Index, TZYNMessageEx* Value) { SetItem(Index, Value); }
};

// The window of one showing of an extended message box.
class TZYNMsgForm : public TZYNExMsgForm {
public:
    using TZYNExMsgForm::TZYNExMsgForm;
    // Builds the window for Message showing Text; a forced showing disables the check box.
    void Build(TZYNMessageEx* Message, const TZYNExLayout& Layout, bool Forced);
    TCheckBox* GetCheckBox() const { return FCheckBox; }

private:
    TCheckBox* FCheckBox = nullptr;
};

class TZYNMsgBoxHolder : public TZYNSystemComponent {
    ZYN_PUBLISHED
public:
    explicit TZYNMsgBoxHolder(TComponent* AOwner);
    ~TZYNMsgBoxHolder() override;

    TZYNMessagesEx* GetMessages() const { return FMessages.get(); }
    void SetMessages(TZYNMessagesEx* Value) { FMessages->Assign(Value); }
    TZYNMessageExEvent GetBeforePopup() const { return FBeforePopup; }
    void SetBeforePopup(TZYNMessageExEvent Value) { FBeforePopup = std::move(Value); }

    // The item's Execute / ForceExecute; 0 (nothing shown) for an index outside the list.
    Integer Execute(Integer Index);
    Integer ForceExecute(Integer Index);

private:
    std::unique_ptr<TZYNMessagesEx> FMessages;
    TZYNMessageExEvent FBeforePopup;
};
