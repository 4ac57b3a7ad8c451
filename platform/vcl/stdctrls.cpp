#include "platform/vcl/stdctrls.h"

#include "platform/classes/formfile.h"
#include "platform/classes/published.h"
#include "platform/vcl/forms.h"
#include "platform/win32/stdctrls.h"

ZYN_PROPERTIES(TButton, TControl) {
    P.Add("Caption", &TControl::GetCaption, &TControl::SetCaption).Type("TCaption");
    P.Add("Visible", &TControl::GetVisible, &TControl::SetVisible).Default(true);
    P.Add("Default", &TButton::GetDefault, &TButton::SetDefault).Default(false);
    P.Add("Cancel", &TButton::GetCancel, &TButton::SetCancel).Default(false);
    P.Add("ModalResult", &TButton::GetModalResult, &TButton::SetModalResult)
        .Default(0)
        .Type("TModalResult");
    P.Add("OnEnter", &TWinControl::GetOnEnter, &TWinControl::SetOnEnter);
    P.Add("OnExit", &TWinControl::GetOnExit, &TWinControl::SetOnExit);
    P.Add("OnKeyDown", &TWinControl::GetOnKeyDown, &TWinControl::SetOnKeyDown);
}

ZYN_PROPERTIES(TCheckBox, TControl) {
    P.Add("Caption", &TControl::GetCaption, &TControl::SetCaption).Type("TCaption");
    P.Add("Visible", &TControl::GetVisible, &TControl::SetVisible).Default(true);
    P.Add("AllowGrayed", &TCheckBox::GetAllowGrayed, &TCheckBox::SetAllowGrayed).Default(false);
    P.Add("State", &TCheckBox::GetState, &TCheckBox::SetState).Default(cbUnchecked);
    // State holds the value; Checked is its other face and is not written.
    P.Add("Checked", &TCheckBox::GetChecked, &TCheckBox::SetChecked).Stored(false);
    P.Add("OnEnter", &TWinControl::GetOnEnter, &TWinControl::SetOnEnter);
    P.Add("OnExit", &TWinControl::GetOnExit, &TWinControl::SetOnExit);
}

ZYN_PROPERTIES(TRadioButton, TControl) {
    P.Add("Caption", &TControl::GetCaption, &TControl::SetCaption).Type("TCaption");
    P.Add("Visible", &TControl::GetVisible, &TControl::SetVisible).Default(true);
    P.Add("Checked", &TRadioButton::GetChecked, &TRadioButton::SetChecked).Default(false);
    P.Add("OnEnter", &TWinControl::GetOnEnter, &TWinControl::SetOnEnter);
    P.Add("OnExit", &TWinControl::GetOnExit, &TWinControl::SetOnExit);
}

ZYN_PROPERTIES(TEdit, TControl) {
    P.Add("Text", &TControl::GetText, &TControl::SetText).Type("TCaption");
    P.Add("Visible", &TControl::GetVisible, &TControl::SetVisible).Default(true);
    P.Add("CharCase", &TEdit::GetCharCase, &TEdit::SetCharCase).Default(ecNormal);
    P.Add("MaxLength", &TEdit::GetMaxLength, &TEdit::SetMaxLength).Default(0);
    P.Add("PasswordChar", &TEdit::GetPasswordChar, &TEdit::SetPasswordChar).Default('\0');
    P.Add("ReadOnly", &TEdit::GetReadOnly, &TEdit::SetReadOnly).Default(false);
    P.Add("OnChange", &TEdit::GetOnChange, &TEdit::SetOnChange);
    P.Add("OnEnter", &TWinControl::GetOnEnter, &TWinControl::SetOnEnter);
    P.Add("OnExit", &TWinControl::GetOnExit, &TWinControl::SetOnExit);
    P.Add("OnKeyDown", &TWinControl::GetOnKeyDown, &TWinControl::SetOnKeyDown);
    P.Add("OnKeyPress", &TWinControl::GetOnKeyPress, &TWinControl::SetOnKeyPress);
}

ZYN_PROPERTIES(TLabel, TControl) {
    P.Add("Caption", &TControl::GetCaption, &TControl::SetCaption).Type("TCaption");
    P.Add("Visible", &TControl::GetVisible, &TControl::SetVisible).Default(true);
    P.Add("Alignment", &TLabel::GetAlignment, &TLabel::SetAlignment).Default(taLeftJustify);
    P.Add("AutoSize", &TLabel::GetAutoSize, &TLabel::SetAutoSize).Default(true);
    P.Add("WordWrap", &TLabel::GetWordWrap, &TLabel::SetWordWrap).Default(false);
    P.Add("Transparent", &TLabel::GetTransparent, &TLabel::SetTransparent).Default(false);
    P.Add("ShowAccelChar", &TLabel::GetShowAccelChar, &TLabel::SetShowAccelChar).Default(true);
    P.Add("FocusControl", &TLabel::GetFocusControl, &TLabel::SetFocusControl);
    P.Add("OnPaint", &TGraphicControl::GetOnPaint, &TGraphicControl::SetOnPaint);
}

namespace {

// The class library's standard controls can be read from form files once it is loaded.
const bool Registered = (RegisterClasses<TButton, TCheckBox, TRadioButton, TEdit, TLabel>(), true);

bool IsMouse(UINT Msg) {
    return Msg >= WM_MOUSEMOVE && Msg <= WM_MBUTTONDBLCLK;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TSystemControl

void TSystemControl::CreateSubClass(TCreateParams& Params, const char* SystemClass) {
    WNDCLASS C{};
    if (!GetClassInfo(nullptr, SystemClass, &C)) return;
    Params.WindowClass = C;
    Params.WindowClass.lpszClassName = nullptr;
}

void TSystemControl::Dispatch(TMessage& Message) {
    if (Message.Msg == WM_PAINT) {
        DefaultHandler(Message);  // the system class paints
        return;
    }
    if (Message.Msg == CN_BASE + WM_COMMAND) {
        Notified(HIWORD(Message.WParam));
        return;
    }
    if (IsMouse(Message.Msg)) {
        // The system class tracks the mouse itself; clicks come back as notifications.
        HandleMouse(Message);
        FClicked = false;
        DefaultHandler(Message);
        return;
    }
    TWinControl::Dispatch(Message);
}

// ---------------------------------------------------------------------------------------------
// TButton

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) {
    FWidth = 75;
    FHeight = 25;
}

void TButton::CreateParams(TCreateParams& Params) {
    TButtonControl::CreateParams(Params);
    CreateSubClass(Params, "BUTTON");
    Params.Style |= WS_TABSTOP | (FDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
}

void TButton::SetDefault(bool Value) {
    if (FDefault == Value) return;
    FDefault = Value;
    if (HandleAllocated())
        SendMessage(GetHandle(), BM_SETSTYLE, Value ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TButton::Click() {
    if (FModalResult != mrNone)
        if (TCustomForm* Form = GetParentForm(this)) Form->SetModalResult(FModalResult);
    TButtonControl::Click();
}

void TButton::Notified(int Code) {
    if (Code == BN_CLICKED) Click();
}

// ---------------------------------------------------------------------------------------------
// TCheckBox

TCheckBox::TCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {
    FWidth = 97;
    FHeight = 17;
}

void TCheckBox::CreateParams(TCreateParams& Params) {
    TButtonControl::CreateParams(Params);
    CreateSubClass(Params, "BUTTON");
    // The control steps the state itself, so that AllowGrayed decides about the third one.
    Params.Style |= WS_TABSTOP | BS_3STATE;
}

void TCheckBox::CreateWnd() {
    TButtonControl::CreateWnd();
    SendMessage(FHandle, BM_SETCHECK, static_cast<WPARAM>(FState), 0);
}

void TCheckBox::SetState(TCheckBoxState Value) {
    if (FState == Value) return;
    FState = Value;
    if (HandleAllocated()) SendMessage(FHandle, BM_SETCHECK, static_cast<WPARAM>(Value), 0);
    if (!GetComponentState().Contains(csLoading)) Click();
}

void TCheckBox::Notified(int Code) {
    if (Code != BN_CLICKED) return;
    switch (FState) {
        case cbUnchecked:
            SetState(cbChecked);
            break;
        case cbChecked:
            SetState(FAllowGrayed ? cbGrayed : cbUnchecked);
            break;
        case cbGrayed:
            SetState(cbUnchecked);
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// TRadioButton

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
    FWidth = 113;
    FHeight = 17;
}

void TRadioButton::CreateParams(TCreateParams& Params) {
    TButtonControl::CreateParams(Params);
    CreateSubClass(Params, "BUTTON");
    Params.Style |= BS_RADIOBUTTON;
}

void TRadioButton::CreateWnd() {
    TButtonControl::CreateWnd();
    SendMessage(FHandle, BM_SETCHECK, FChecked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TRadioButton::SetChecked(bool Value) {
    if (FChecked == Value) return;
    FChecked = Value;
    if (HandleAllocated()) SendMessage(FHandle, BM_SETCHECK, Value ? BST_CHECKED : 0, 0);
    if (!Value) return;
    if (FParent)
        for (Integer I = 0; I < FParent->GetControlCount(); ++I)
            if (auto* Other = dynamic_cast<TRadioButton*>(FParent->GetControl(I));
                Other && Other != this)
                Other->SetChecked(false);
    if (!GetComponentState().Contains(csLoading)) Click();
}

void TRadioButton::Notified(int Code) {
    if (Code == BN_CLICKED) SetChecked(true);
}

// ---------------------------------------------------------------------------------------------
// TEdit

TEdit::TEdit(TComponent* AOwner) : TSystemControl(AOwner) {
    FWidth = 121;
    FHeight = 21;
}

void TEdit::CreateParams(TCreateParams& Params) {
    TSystemControl::CreateParams(Params);
    CreateSubClass(Params, "EDIT");
    Params.Style |= WS_TABSTOP | ES_AUTOHSCROLL;
    Params.ExStyle |= WS_EX_CLIENTEDGE;
    if (FCharCase == ecUpperCase) Params.Style |= ES_UPPERCASE;
    if (FCharCase == ecLowerCase) Params.Style |= ES_LOWERCASE;
    if (FPasswordChar) Params.Style |= ES_PASSWORD;
    if (FReadOnly) Params.Style |= ES_READONLY;
}

void TEdit::CreateWnd() {
    TSystemControl::CreateWnd();
    SendMessage(FHandle, EM_LIMITTEXT, static_cast<WPARAM>(FMaxLength), 0);
    if (FPasswordChar)
        SendMessage(FHandle, EM_SETPASSWORDCHAR, static_cast<unsigned char>(FPasswordChar), 0);
}

void TEdit::SetCharCase(TEditCharCase Value) {
    if (FCharCase == Value) return;
    FCharCase = Value;
    // The text follows the new case, as the window converts what it is given.
    if (Value != ecNormal) {
        String T = GetText();
        for (char& C : T)
            C = static_cast<char>(Value == ecUpperCase
                                      ? std::toupper(static_cast<unsigned char>(C))
                                      : std::tolower(static_cast<unsigned char>(C)));
        FText = T;
    }
    RecreateWnd();
    if (!HandleAllocated()) return;
    SetWindowText(FHandle, FText.c_str());
}

void TEdit::SetMaxLength(Integer Value) {
    FMaxLength = Value < 0 ? 0 : Value;
    if (HandleAllocated()) SendMessage(FHandle, EM_LIMITTEXT, static_cast<WPARAM>(FMaxLength), 0);
}

void TEdit::SetPasswordChar(char Value) {
    if (FPasswordChar == Value) return;
    FPasswordChar = Value;
    RecreateWnd();
}

void TEdit::SetReadOnly(bool Value) {
    FReadOnly = Value;
    if (HandleAllocated()) SendMessage(FHandle, EM_SETREADONLY, Value, 0);
}

Integer TEdit::GetSelStart() {
    DWORD Start = 0;
    SendMessage(GetHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&Start), 0);
    return static_cast<Integer>(Start);
}

void TEdit::SetSelStart(Integer Value) {
    SendMessage(GetHandle(), EM_SETSEL, static_cast<WPARAM>(Value), Value);
}

Integer TEdit::GetSelLength() {
    DWORD Start = 0, End = 0;
    SendMessage(GetHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&Start),
                reinterpret_cast<LPARAM>(&End));
    return static_cast<Integer>(End - Start);
}

void TEdit::SetSelLength(Integer Value) {
    const Integer Start = GetSelStart();
    SendMessage(GetHandle(), EM_SETSEL, static_cast<WPARAM>(Start), Start + Value);
}

String TEdit::GetSelText() {
    const Integer Start = GetSelStart();
    return GetText().substr(static_cast<size_t>(Start), static_cast<size_t>(GetSelLength()));
}

void TEdit::SetSelText(const String& Value) {
    SendMessage(GetHandle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(Value.c_str()));
}

void TEdit::SelectAll() {
    SendMessage(GetHandle(), EM_SETSEL, 0, -1);
}

bool TEdit::GetModified() {
    return HandleAllocated() && SendMessage(FHandle, EM_GETMODIFY, 0, 0) != 0;
}

void TEdit::SetModified(bool Value) {
    SendMessage(GetHandle(), EM_SETMODIFY, Value, 0);
}

void TEdit::Notified(int Code) {
    if (Code == EN_CHANGE) Change();
}

void TEdit::Change() {
    if (FOnChange && !GetComponentState().Contains(csLoading)) FOnChange(this);
}

// ---------------------------------------------------------------------------------------------
// TLabel

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    FWidth = 65;
    FHeight = 13;
}

UINT TLabel::TextFlags() const {
    UINT Flags = DT_EXPANDTABS | (FWordWrap ? DT_WORDBREAK : DT_SINGLELINE);
    if (FAlignment == taRightJustify) Flags |= DT_RIGHT;
    if (FAlignment == taCenter) Flags |= DT_CENTER;
    if (!FShowAccelChar) Flags |= DT_NOPREFIX;
    return Flags;
}

void TLabel::Paint() {
    if (!FParent || !FParent->HandleAllocated()) return;
    HDC DC = GetDC(FParent->GetHandle());
    RECT R = GetBoundsRect();
    if (!FTransparent) FillRect(DC, &R, GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ Old = SelectObject(DC, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(DC, TRANSPARENT);
    SetTextColor(DC, GetSysColor(FEnabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    const String Text = GetText();
    DrawText(DC, Text.c_str(), static_cast<int>(Text.size()), &R, TextFlags());
    SelectObject(DC, Old);
    ReleaseDC(FParent->GetHandle(), DC);
    TGraphicControl::Paint();
}

void TLabel::AdjustBounds() {
    if (!FAutoSize || GetComponentState().Contains(csLoading)) return;
    HDC DC = CreateCompatibleDC(nullptr);
    HGDIOBJ Old = SelectObject(DC, GetStockObject(DEFAULT_GUI_FONT));
    RECT R{0, 0, FWordWrap ? FWidth : 0, 0};
    const String Text = GetText().empty() ? String(" ") : GetText();
    DrawText(DC, Text.c_str(), static_cast<int>(Text.size()), &R, TextFlags() | DT_CALCRECT);
    SelectObject(DC, Old);
    DeleteDC(DC);
    SetBounds(FLeft, FTop, FWordWrap ? FWidth : R.right, R.bottom);
}

void TLabel::SetText(const String& Value) {
    TGraphicControl::SetText(Value);
    AdjustBounds();
}

void TLabel::SetAlignment(TAlignment Value) {
    FAlignment = Value;
    Invalidate();
}

void TLabel::SetWordWrap(bool Value) {
    FWordWrap = Value;
    AdjustBounds();
    Invalidate();
}

void TLabel::SetAutoSize(bool Value) {
    FAutoSize = Value;
    AdjustBounds();
}

void TLabel::SetTransparent(bool Value) {
    FTransparent = Value;
    Invalidate();
}

void TLabel::SetShowAccelChar(bool Value) {
    FShowAccelChar = Value;
    AdjustBounds();
    Invalidate();
}

void TLabel::Notification(TComponent* AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}
