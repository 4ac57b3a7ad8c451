// Message dialogs with input: an extended message box whose bottom part is a labelled edit
// box; Execute returns the text the user typed and the answer goes to the result events.
//
//   TZYNMsgDlgHolder Holder(Form);
//   TZYNMsgDlg* Ask = Holder.GetMessages()->Add();
//   Ask->SetMessage("Name of the new folder:");
//   Ask->GetMsgButton1()->SetModalResult(mrOk);
//   Ask->SetOnmrOk([&](TObject*) { Create(Ask->GetLastText()); });
//   Holder.Execute(0);
#pragma once

#include "system/zyntmsgboxholder.h"

class TZYNMsgDlgHolder;
class TZYNMsgDlg;

// Sender, the text about to be shown and the edit box's first text; both may be changed.
using TZYNMsgDlgEvent = std::function<void(TObject* Sender, String& Message, String& EditText)>;

// A button with a picture (the same settings as the extended boxes' buttons).
class TZYNBaseDlgButtonClass : public TZYNBaseButtonClass {
    ZYN_PUBLISHED
};

// One of the three answer buttons of a dialog.
class TZYNMsgDlgButtonClass : public TZYNBaseDlgButtonClass {
    ZYN_PUBLISHED
public:
    explicit TZYNMsgDlgButtonClass(TZYNMsgDlg* Dialog) : FDialog(Dialog) {}
    TModalResult GetModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult Value) { FModalResult = Value; }
    bool GetDefault() const { return FDefault; }
    // True makes this the only default button of the dialog.
    void SetDefault(bool Value);
    void Assign(TPersistent* Source) override;
    TZYNExButtonLook Look(TNotifyEvent OnClick) const;

private:
    TZYNMsgDlg* FDialog;
    TModalResult FModalResult = mrNone;
    bool FDefault = false;
};

class TZYNDlgHelpButtonClass : public TZYNBaseDlgButtonClass {
    ZYN_PUBLISHED
public:
    Integer GetHelpContext() const { return FHelpContext; }
    void SetHelpContext(Integer Value) { FHelpContext = Value; }
    void Assign(TPersistent* Source) override;

private:
    Integer FHelpContext = 0;
};

// The edit box and its label.
class TZYNDlgEditClass : public TPersistent {
    ZYN_PUBLISHED
public:
    TColor GetFontColor() const { return FFontColor; }
    void SetFontColor(TColor Value) { FFontColor = Value; }
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    const String& GetCaption() const { return FCaption; }
    void SetCaption(const String& Value) { FCaption = Value; }
    char GetPasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(char Value) { FPasswordChar = Value; }
    const String& GetText() const { return FText; }
    void SetText(const String& Value) { FText = Value; }
    Integer GetMaxLength() const { return FMaxLength; }
    void SetMaxLength(Integer Value) { FMaxLength = Value; }
    TEditCharCase GetCharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase Value) { FCharCase = Value; }
    void Assign(TPersistent* Source) override;

private:
    TColor FFontColor = clWindowText;
    TColor FColor = clWindow;
    String FCaption = sZYNEditLabel;
    char FPasswordChar = '\0';
    String FText;
    Integer FMaxLength = 0;
    TEditCharCase FCharCase = ecNormal;
};

// The window of one showing of a dialog.
class TZYNMsgDlgForm : public TZYNExMsgForm {
public:
    using TZYNExMsgForm::TZYNExMsgForm;
    void Build(const TZYNDlgEditClass& Settings, const TZYNExLayout& Layout,
               const String& EditText);
    TEdit* GetEdit() const { return FEdit; }
    TLabel* GetLabel() const { return FLabel; }

private:
    TEdit* FEdit = nullptr;
    TLabel* FLabel = nullptr;
};

// One dialog.
class TZYNMsgDlg : public TCollectionItem, public TZYNExBoxSettings {
    ZYN_PUBLISHED
public:
    explicit TZYNMsgDlg(TCollection* Collection);
    ~TZYNMsgDlg() override;

    TZYNDlgEditClass* GetEditbox() const { return FEditbox.get(); }
    void SetEditbox(TZYNDlgEditClass* Value) { FEditbox->Assign(Value); }
    TZYNMsgDlgButtonClass* GetMsgButton1() const { return FMsgButton1.get(); }
    void SetMsgButton1(TZYNMsgDlgButtonClass* Value) { FMsgButton1->Assign(Value); }
    TZYNMsgDlgButtonClass* GetMsgButton2() const { return FMsgButton2.get(); }
    void SetMsgButton2(TZYNMsgDlgButtonClass* Value) { FMsgButton2->Assign(Value); }
    TZYNMsgDlgButtonClass* GetMsgButton3() const { return FMsgButton3.get(); }
    void SetMsgButton3(TZYNMsgDlgButtonClass* Value) { FMsgButton3->Assign(Value); }
    TZYNDlgHelpButtonClass* GetHelpButton() const { return FHelpButton.get(); }
    void SetHelpButton(TZYNDlgHelpButtonClass* Value) { FHelpButton->Assign(Value); }
    TZYNMsgDlgEvent GetBeforePopup() const { return FBeforePopup; }
    void SetBeforePopup(TZYNMsgDlgEvent Value) { FBeforePopup = std::move(Value); }

    // Shows the dialog and returns the edit box's text when it closed, whatever closed it;
    // the modal result goes to its event.
    String Execute();
    // The text the last showing returned.
    const String& GetLastText() const { return FLastText; }
    void ProcessMessages(TModalResult ModalResult) { FireResult(this, ModalResult); }
    // The window while this dialog shows, else nullptr.
    TZYNMsgDlgForm* GetWindow() const { return FWindow; }
    String GetDisplayName() const override { return DisplayName(); }
    // Copies every setting and event of another dialog.
    void Assign(TPersistent* Source) override;

    void Button1Click(TObject*) { Fire(FOnBtn1Click, this); }
    void Button2Click(TObject*) { Fire(FOnBtn2Click, this); }
    void Button3Click(TObject*) { Fire(FOnBtn3Click, this); }
    void HelpButtonClick(TObject*);

private:
    TZYNExLayout Layout(const String& Text);

    TZYNMsgDlgHolder* FHolder;
    std::unique_ptr<TZYNDlgEditClass> FEditbox;
    std::unique_ptr<TZYNMsgDlgButtonClass> FMsgButton1, FMsgButton2, FMsgButton3;
    std::unique_ptr<TZYNDlgHelpButtonClass> FHelpButton;
    TZYNMsgDlgEvent FBeforePopup;
    String FLastText;
    TZYNMsgDlgForm* FWindow = nullptr;
};

class TZYNMsgDlgs : public TZYNCollection {
public:
    explicit TZYNMsgDlgs(TZYNMsgDlgHolder* AOwner);
    TZYNMsgDlg* Add() { return static_cast<TZYNMsgDlg*>(TCollection::Add()); }
    TZYNMsgDlg* GetZYNMsgDlg(Integer Index) const {
        return static_cast<TZYNMsgDlg*>(GetItem(Index));
    }
    void SetZYNMsgDlg(Integer Index, TZYNMsgDlg* Value) { SetItem(Index, Value); }
};

class TZYNMsgDlgHolder : public TZYNSystemComponent {
    ZYN_PUBLISHED
public:
    explicit TZYNMsgDlgHolder(TComponent* AOwner);
    ~TZYNMsgDlgHolder() override;

    TZYNMsgDlgs* GetMessages() const { return FMessages.get(); }
    void SetMessages(TZYNMsgDlgs* Value) { FMessages->Assign(Value); }
    TZYNMsgDlgEvent GetBeforePopup() const { return FBeforePopup; }
    void SetBeforePopup(TZYNMsgDlgEvent Value) { FBeforePopup = std::move(Value); }

    // The item's Execute; the empty text (nothing shown) for an index outside the list.
    String Execute(Integer Index);

private:
    std::unique_ptr<TZYNMsgDlgs> FMessages;
    TZYNMsgDlgEvent FBeforePopup;
};
