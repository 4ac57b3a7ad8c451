// The standard controls of the class library over the OS model's window classes: TButton,
// TCheckBox, TRadioButton, TEdit (BUTTON and EDIT windows) and TLabel (drawn on its parent).
#pragma once

#include "platform/classes/typinfo.h"
#include "platform/vcl/controls.h"

ZYN_ENUM(TCheckBoxState, cbUnchecked, cbChecked, cbGrayed);
ZYN_ENUM(TEditCharCase, ecNormal, ecUpperCase, ecLowerCase);
ZYN_ENUM(TAlignment, taLeftJustify, taRightJustify, taCenter);

// A control whose window belongs to one of the OS model's standard classes: the class paints
// it and handles its keys and mouse, and its notifications come back as CN_ messages.
class TSystemControl : public TWinControl {
public:
    using TWinControl::TWinControl;
    void Dispatch(TMessage& Message) override;

protected:
    // Makes the window of the system class SystemClass under this control's class name.
    void CreateSubClass(TCreateParams& Params, const char* SystemClass);
    // A WM_COMMAND the window sent its parent: the notification code.
    virtual void Notified(int Code) { (void)Code; }
};

class TButtonControl : public TSystemControl {
public:
    using TSystemControl::TSystemControl;
    // Clicks as the user does: OnClick and what the button does with it.
    void Click() override { TSystemControl::Click(); }
};

using TModalResultValue = Integer;

class TButton : public TButtonControl {
    ZYN_PUBLISHED
public:
    explicit TButton(TComponent* AOwner);

    // The button Enter presses in its form (a thick frame shows it).
    bool GetDefault() const { return FDefault; }
    void SetDefault(bool Value);
    // The button Esc presses in its form.
    bool GetCancel() const { return FCancel; }
    void SetCancel(bool Value) { FCancel = Value; }
    // Given to the parent form's ModalResult when the button is clicked (mrNone: nothing).
    TModalResultValue GetModalResult() const { return FModalResult; }
    void SetModalResult(TModalResultValue Value) { FModalResult = Value; }
    void Click() override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void Notified(int Code) override;

private:
    bool FDefault = false;
    bool FCancel = false;
    TModalResultValue FModalResult = 0;
};

class TCheckBox : public TButtonControl {
    ZYN_PUBLISHED
public:
    explicit TCheckBox(TComponent* AOwner);

    TCheckBoxState GetState() const { return FState; }
    void SetState(TCheckBoxState Value);
    bool GetChecked() const { return FState == cbChecked; }
    void SetChecked(bool Value) { SetState(Value ? cbChecked : cbUnchecked); }
    // Whether a click goes through the grayed state (unchecked, checked, grayed).
    bool GetAllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Notified(int Code) override;

private:
    TCheckBoxState FState = cbUnchecked;
    bool FAllowGrayed = false;
};

class TRadioButton : public TButtonControl {
    ZYN_PUBLISHED
public:
    explicit TRadioButton(TComponent* AOwner);

    // Checking one unchecks the other radio buttons of the same parent.
    bool GetChecked() const { return FChecked; }
    void SetChecked(bool Value);

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Notified(int Code) override;

private:
    bool FChecked = false;
};

class TEdit : public TSystemControl {
    ZYN_PUBLISHED
public:
    explicit TEdit(TComponent* AOwner);

    TEditCharCase GetCharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase Value);
    // 0: no limit.
    Integer GetMaxLength() const { return FMaxLength; }
    void SetMaxLength(Integer Value);
    // #0: the text shows; any other character masks every character.
    char GetPasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(char Value);
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    Integer GetSelStart();
    void SetSelStart(Integer Value);
    Integer GetSelLength();
    void SetSelLength(Integer Value);
    String GetSelText();
    void SetSelText(const String& Value);
    void SelectAll();
    bool GetModified();
    void SetModified(bool Value);
    TNotifyEvent GetOnChange() const { return FOnChange; }
    void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Notified(int Code) override;
    virtual void Change();

private:
    TEditCharCase FCharCase = ecNormal;
    Integer FMaxLength = 0;
    char FPasswordChar = 0;
    bool FReadOnly = false;
    TNotifyEvent FOnChange;
};

// Text drawn on the parent's window: no window of its own.
class TLabel : public TGraphicControl {
    ZYN_PUBLISHED
public:
    explicit TLabel(TComponent* AOwner);

    void SetText(const String& Value) override;
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    // The label takes the size of its text (the width stays with WordWrap).
    bool GetAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    // Without it the label fills its rectangle with the parent's face colour first.
    bool GetTransparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    // The control the label's accelerator (&X) focuses.
    TWinControl* GetFocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* Value) {
        FFocusControl = Value;
        if (Value) Value->FreeNotification(this);
    }
    bool GetShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool Value);
    void Paint() override;
    // Fits the bounds to the text when AutoSize is set.
    void AdjustBounds();

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    UINT TextFlags() const;
    TAlignment FAlignment = taLeftJustify;
    bool FWordWrap = false;
    bool FAutoSize = true;
    bool FTransparent = false;
    bool FShowAccelChar = true;
    TWinControl* FFocusControl = nullptr;
};
