/*
 * Publishes the properties of seven standard controls so form files can read and write them,
 * registers those classes once at load, and implements the controls over the system's window
 * classes. TSystemControl is the shared base. CreateSubClass copies a system class into the
 * creation parameters, and Dispatch routes reflected CN_ messages: colour questions go to
 * ControlColors, notifications go to Notified, and TScrollBar's scroll codes go to Scrolled. The
 * button-like controls and the edits keep their state in fields. They push it to the window in
 * CreateWnd or their setters, and they re-create the window when a creation-only style changes.
 * TLabel has no window and draws on its parent's DC. TMemoStrings presents a memo's text as lines,
 * splitting and rejoining the whole text on every access.
 */
#include "platform/vcl/stdctrls.h"

#include "platform/classes/formfile.h"
#include "platform/classes/published.h"
#include "platform/vcl/forms.h"
#include "platform/win32/stdctrls.h"

// The defaults match the field initialisers and the constructor's settings: FDefault and FCancel
// false, FModalResult 0, FTabStop true.
ZYN_PROPERTIES(TButton, TControl) {
    P.Add("Caption", &TControl::GetCaption, &TControl::SetCaption).Type("TCaption");
    P.Add("Visible", &TControl::GetVisible, &TControl::SetVisible).Default(true);
    P.Add("TabOrder", &TWinControl::GetTabOrder, &TWinControl::SetTabOrder);
    P.Add("TabStop", &TWinControl::GetTabStop, &TWinControl::SetTabStop).Default(true);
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
    P.Add("TabOrder", &TWinControl::GetTabOrder, &TWinControl::SetTabOrder);
    P.Add("TabStop", &TWinControl::GetTabStop, &TWinControl::SetTabStop).Default(true);
    P.Add("AllowGrayed", &TCheckBox::GetAllowGrayed, &TCheckBox::SetAllowGrayed).Default(false);
    // cbUnchecked matches FState's initialiser.
    P.Add("State", &TCheckBox::GetState, &TCheckBox::SetState).Default(cbUnchecked);
    // State holds the value; Checked is its other face and is not written.
    P.Add("Checked", &TCheckBox::GetChecked, &TCheckBox::SetChecked).Stored(false);
    P.Add("OnEnter", &TWinControl::GetOnEnter, &TWinControl::SetOnEnter);
    P.Add("OnExit", &TWinControl::GetOnExit, &TWinControl::SetOnExit);
}

ZYN_PROPERTIES(TRadioButton, TControl) {
    P.Add("Caption", &TControl::GetCaption, &TControl::SetCaption).Type("TCaption");
    P.Add("Visible", &TControl::GetVisible, &TControl::SetVisible).Default(true);
    P.Add("TabOrder", &TWinControl::GetTabOrder, &TWinControl::SetTabOrder);
    P.Add("TabStop", &TWinControl::GetTabStop, &TWinControl::SetTabStop).Default(false);
    // TabStop defaults to false here, and unlike TButton's and TCheckBox's constructors,
    // TRadioButton's does not set FTabStop.
    P.Add("Checked", &TRadioButton::GetChecked, &TRadioButton::SetChecked).Default(false);
    P.Add("OnEnter", &TWinControl::GetOnEnter, &TWinControl::SetOnEnter);
    P.Add("OnExit", &TWinControl::GetOnExit, &TWinControl::SetOnExit);
}

// An edit publishes Text, not Caption. Color's default clWindow is the value the constructor gives
// through SetSystemColor.
ZYN_PROPERTIES(TEdit, TControl) {
    P.Add("Text", &TControl::GetText, &TControl::SetText).Type("TCaption");
    P.Add("Visible", &TControl::GetVisible, &TControl::SetVisible).Default(true);
    P.Add("TabOrder", &TWinControl::GetTabOrder, &TWinControl::SetTabOrder);
    P.Add("TabStop", &TWinControl::GetTabStop, &TWinControl::SetTabStop).Default(true);
    P.Add("CharCase", &TEdit::GetCharCase, &TEdit::SetCharCase).Default(ecNormal);
    P.Add("MaxLength", &TEdit::GetMaxLength, &TEdit::SetMaxLength).Default(0);
    P.Add("PasswordChar", &TEdit::GetPasswordChar, &TEdit::SetPasswordChar).Default('\0');
    P.Add("ReadOnly", &TEdit::GetReadOnly, &TEdit::SetReadOnly).Default(false);
    P.Add("Color", &TSystemControl::GetColor, &TSystemControl::SetColor)
        .Default(clWindow)
        .Idents(&ColorIdents);
    P.Add("OnChange", &TEdit::GetOnChange, &TEdit::SetOnChange);
    P.Add("OnEnter", &TWinControl::GetOnEnter, &TWinControl::SetOnEnter);
    P.Add("OnExit", &TWinControl::GetOnExit, &TWinControl::SetOnExit);
    P.Add("OnKeyDown", &TWinControl::GetOnKeyDown, &TWinControl::SetOnKeyDown);
    P.Add("OnKeyPress", &TWinControl::GetOnKeyPress, &TWinControl::SetOnKeyPress);
}

// TMemo derives from TEdit, so MaxLength, ReadOnly and OnChange bind to TEdit's accessors. Lines
// has only a getter, and the text reaches the form file through it.
ZYN_PROPERTIES(TMemo, TControl) {
    P.Add("Visible", &TControl::GetVisible, &TControl::SetVisible).Default(true);
    P.Add("TabOrder", &TWinControl::GetTabOrder, &TWinControl::SetTabOrder);
    P.Add("TabStop", &TWinControl::GetTabStop, &TWinControl::SetTabStop).Default(true);
    P.Add("Lines", &TMemo::GetLines);
    P.Add("WordWrap", &TMemo::GetWordWrap, &TMemo::SetWordWrap).Default(true);
    P.Add("ScrollBars", &TMemo::GetScrollBars, &TMemo::SetScrollBars).Default(ssNone);
    P.Add("MaxLength", &TEdit::GetMaxLength, &TEdit::SetMaxLength).Default(0);
    P.Add("ReadOnly", &TEdit::GetReadOnly, &TEdit::SetReadOnly).Default(false);
    P.Add("Color", &TSystemControl::GetColor, &TSystemControl::SetColor)
        .Default(clWindow)
        .Idents(&ColorIdents);
    P.Add("OnChange", &TEdit::GetOnChange, &TEdit::SetOnChange);
    P.Add("OnEnter", &TWinControl::GetOnEnter, &TWinControl::SetOnEnter);
    P.Add("OnExit", &TWinControl::GetOnExit, &TWinControl::SetOnExit);
    P.Add("OnKeyDown", &TWinControl::GetOnKeyDown, &TWinControl::SetOnKeyDown);
    P.Add("OnKeyPress", &TWinControl::GetOnKeyPress, &TWinControl::SetOnKeyPress);
}

// Position follows Min, Max and PageSize in this list; its setter clamps against all three.
ZYN_PROPERTIES(TScrollBar, TControl) {
    P.Add("Visible", &TControl::GetVisible, &TControl::SetVisible).Default(true);
    P.Add("TabOrder", &TWinControl::GetTabOrder, &TWinControl::SetTabOrder);
    P.Add("TabStop", &TWinControl::GetTabStop, &TWinControl::SetTabStop).Default(true);
    P.Add("Kind", &TScrollBar::GetKind, &TScrollBar::SetKind).Default(sbHorizontal);
    P.Add("Min", &TScrollBar::GetMin, &TScrollBar::SetMin).Default(0);
    P.Add("Max", &TScrollBar::GetMax, &TScrollBar::SetMax).Default(100);
    P.Add("PageSize", &TScrollBar::GetPageSize, &TScrollBar::SetPageSize).Default(0);
    P.Add("Position", &TScrollBar::GetPosition, &TScrollBar::SetPosition).Default(0);
    P.Add("SmallChange", &TScrollBar::GetSmallChange, &TScrollBar::SetSmallChange).Default(1);
    P.Add("LargeChange", &TScrollBar::GetLargeChange, &TScrollBar::SetLargeChange).Default(1);
    P.Add("OnChange", &TScrollBar::GetOnChange, &TScrollBar::SetOnChange);
    P.Add("OnScroll", &TScrollBar::GetOnScroll, &TScrollBar::SetOnScroll);
    P.Add("OnEnter", &TWinControl::GetOnEnter, &TWinControl::SetOnEnter);
    P.Add("OnExit", &TWinControl::GetOnExit, &TWinControl::SetOnExit);
}

// A label has no window, so it publishes no TabOrder or TabStop.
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
const bool Registered =
    (RegisterClasses<TButton, TCheckBox, TRadioButton, TEdit, TMemo, TScrollBar, TLabel>(), true);

// WM_MOUSEMOVE through WM_MBUTTONDBLCLK covers moves and left, right and middle button messages;
// wheel messages lie above this range and are not caught.
bool IsMouse(UINT Msg) {
    return Msg >= WM_MOUSEMOVE && Msg <= WM_MBUTTONDBLCLK;
}

// WM_CTLCOLORSCROLLBAR and WM_CTLCOLORDLG are not among these, so scroll bars keep the colours the
// parent gives them.
bool IsColorMessage(UINT Msg) {
    return Msg == WM_CTLCOLOREDIT || Msg == WM_CTLCOLORLISTBOX || Msg == WM_CTLCOLORBTN ||
           Msg == WM_CTLCOLORSTATIC;
}

// The colour question of the control's own window (reflected by the parent), or of a window
// inside it, such as a combo box's edit field.
bool IsColorQuestion(const TMessage& Message, HWND Own) {
    // A reflected message carries the original number plus CN_BASE, so subtracting CN_BASE
    // recovers the WM_CTLCOLOR... code.
    if (Message.Msg >= CN_BASE && IsColorMessage(Message.Msg - CN_BASE)) return true;
    // An unreflected colour message counts only when the child window in LParam has this control
    // as its parent.
    return IsColorMessage(Message.Msg) &&
           GetParent(reinterpret_cast<HWND>(Message.LParam)) == Own;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TSystemControl

void TSystemControl::CreateSubClass(TCreateParams& Params, const char* SystemClass) {
    WNDCLASS C{};
    // With a null instance, GetClassInfo looks up the system's own classes. If the lookup fails,
    // Params keep what the base CreateParams set.
    if (!GetClassInfo(nullptr, SystemClass, &C)) return;
    // The whole WNDCLASS is copied, including the system window procedure, so the class paints and
    // handles input. Only the name is cleared, so the window takes the control's own class name.
    Params.WindowClass = C;
    Params.WindowClass.lpszClassName = nullptr;
}

TSystemControl::~TSystemControl() {
    // The brush exists only if ControlColors was asked at least once with a custom colour.
    if (FBrush) DeleteObject(FBrush);
}

void TSystemControl::SetColor(TColor Value) {
    if (FColor == Value) return;
    FColor = Value;
    // The cached brush has the old colour. Dropping it makes the next colour question create one
    // of the new colour, and Invalidate makes the window ask again.
    if (FBrush) DeleteObject(FBrush);
    FBrush = nullptr;
    Invalidate();
}

LRESULT TSystemControl::ControlColors(HDC DC) {
    // The font counts only when its colour differs from clWindowText, the system default.
    const bool OwnText = HasFont() && GetFont()->GetColor() != clWindowText;
    // Returning 0 means the question is not answered. For example, a TEdit left at clWindow (equal
    // to FSystemColor) with a default font gets 0, and Dispatch lets the default handler answer.
    if (FColor == FSystemColor && !OwnText) return 0;
    if (OwnText) SetTextColor(DC, ColorRefOf(GetFont()->GetColor()));
    SetBkColor(DC, ColorRefOf(FColor));
    // The brush is created once and reused until SetColor drops it. The control keeps ownership
    // and deletes it in the destructor.
    if (!FBrush) FBrush = CreateSolidBrush(ColorRefOf(FColor));
    return reinterpret_cast<LRESULT>(FBrush);
}

void TSystemControl::Dispatch(TMessage& Message) {
    if (IsColorQuestion(Message, FHandle)) {
        Message.Result = ControlColors(reinterpret_cast<HDC>(Message.WParam));
        // Only unreflected questions fall back to the default handler; a reflected one is left
        // with 0 as its answer.
        if (!Message.Result && Message.Msg < CN_BASE) DefaultHandler(Message);
        return;
    }
    // Paint goes to the system class's procedure and not through TWinControl's paint path.
    if (Message.Msg == WM_PAINT) {
        DefaultHandler(Message);  // the system class paints
        return;
    }
    if (Message.Msg == CN_BASE + WM_COMMAND) {
        // In a reflected WM_COMMAND, the high word of WParam is the notification code, for example
        // BN_CLICKED or EN_CHANGE.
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
    FTabStop = true;
    FWidth = 75;
    FHeight = 25;
}

void TButton::CreateParams(TCreateParams& Params) {
    TButtonControl::CreateParams(Params);
    CreateSubClass(Params, "BUTTON");
    // The default-button look is fixed here at creation; SetDefault changes it on a live window.
    Params.Style |= (FDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
}

void TButton::SetDefault(bool Value) {
    if (FDefault == Value) return;
    FDefault = Value;
    // BM_SETSTYLE with TRUE redraws at once. Without a window only the field changes, and
    // CreateParams applies it later.
    if (HandleAllocated())
        SendMessage(GetHandle(), BM_SETSTYLE, Value ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TButton::Click() {
    // The form's ModalResult is set before the base Click runs, so OnClick already sees it.
    // mrNone, or a button with no parent form, leaves the form alone.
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
    FTabStop = true;
    FWidth = 97;
    FHeight = 17;
}

void TCheckBox::CreateParams(TCreateParams& Params) {
    TButtonControl::CreateParams(Params);
    CreateSubClass(Params, "BUTTON");
    // The control steps the state itself, so that AllowGrayed decides about the third one.
    Params.Style |= BS_3STATE;
}

void TCheckBox::CreateWnd() {
    TButtonControl::CreateWnd();
    // The cast relies on cbUnchecked, cbChecked and cbGrayed being 0, 1 and 2, the values of
    // BST_UNCHECKED, BST_CHECKED and BST_INDETERMINATE.
    SendMessage(FHandle, BM_SETCHECK, static_cast<WPARAM>(FState), 0);
}

void TCheckBox::SetState(TCheckBoxState Value) {
    if (FState == Value) return;
    FState = Value;
    if (HandleAllocated()) SendMessage(FHandle, BM_SETCHECK, static_cast<WPARAM>(Value), 0);
    // Click fires on every change outside loading, so setting State or Checked in code fires it as
    // well as a user click does.
    if (!GetComponentState().Contains(csLoading)) Click();
}

void TCheckBox::Notified(int Code) {
    if (Code != BN_CLICKED) return;
    // Without AllowGrayed the cycle is unchecked, checked, unchecked. With AllowGrayed it is
    // unchecked, checked, grayed, unchecked. A grayed state set in code still goes to unchecked on
    // the next click.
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
    // BS_RADIOBUTTON is not automatic: the window neither checks itself nor clears its siblings,
    // and SetChecked does both.
    Params.Style |= BS_RADIOBUTTON;
}

void TRadioButton::CreateWnd() {
    TButtonControl::CreateWnd();
    SendMessage(FHandle, BM_SETCHECK, FChecked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TRadioButton::SetChecked(bool Value) {
    if (FChecked == Value) return;
    FChecked = Value;
    // 0 here is BST_UNCHECKED.
    if (HandleAllocated()) SendMessage(FHandle, BM_SETCHECK, Value ? BST_CHECKED : 0, 0);
    // Unchecking stops here, with no sibling pass and no Click, so only the button that becomes
    // checked fires Click.
    if (!Value) return;
    // Every other TRadioButton with the same parent is unchecked. Those already unchecked return
    // at once, so the nested calls go no deeper.
    if (FParent)
        for (Integer I = 0; I < FParent->GetControlCount(); ++I)
            if (auto* Other = dynamic_cast<TRadioButton*>(FParent->GetControl(I));
                Other && Other != this)
                Other->SetChecked(false);
    // Click runs after the siblings are cleared, so a handler sees only this button checked.
    if (!GetComponentState().Contains(csLoading)) Click();
}

void TRadioButton::Notified(int Code) {
    // Clicking the already checked button changes nothing and fires no Click, because SetChecked
    // returns early.
    if (Code == BN_CLICKED) SetChecked(true);
}

// ---------------------------------------------------------------------------------------------
// TEdit

TEdit::TEdit(TComponent* AOwner) : TSystemControl(AOwner) {
    // Setting both FColor and FSystemColor to clWindow means an untouched edit answers no colour
    // question.
    SetSystemColor(clWindow);
    FTabStop = true;
    FWidth = 121;
    FHeight = 21;
}

void TEdit::CreateParams(TCreateParams& Params) {
    TSystemControl::CreateParams(Params);
    CreateSubClass(Params, "EDIT");
    // TMemo removes this again when it wraps words.
    Params.Style |= ES_AUTOHSCROLL;
    Params.ExStyle |= WS_EX_CLIENTEDGE;
    // The case, password and read-only styles are fixed at window creation. That is why
    // SetCharCase and SetPasswordChar re-create the window.
    if (FCharCase == ecUpperCase) Params.Style |= ES_UPPERCASE;
    if (FCharCase == ecLowerCase) Params.Style |= ES_LOWERCASE;
    if (FPasswordChar) Params.Style |= ES_PASSWORD;
    if (FReadOnly) Params.Style |= ES_READONLY;
}

void TEdit::CreateWnd() {
    TSystemControl::CreateWnd();
    // With 0, the edit control's limit becomes the system maximum, which is what "no limit" means
    // for MaxLength.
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
        // The text is stored straight into FText, so the re-created window can be given it just
        // below.
        FText = T;
    }
    RecreateWnd();
    if (!HandleAllocated()) return;
    SetWindowText(FHandle, FText.c_str());
}

void TEdit::SetMaxLength(Integer Value) {
    // A negative length is clamped to 0, which means no limit: -5 becomes 0.
    FMaxLength = Value < 0 ? 0 : Value;
    if (HandleAllocated()) SendMessage(FHandle, EM_LIMITTEXT, static_cast<WPARAM>(FMaxLength), 0);
}

void TEdit::SetPasswordChar(char Value) {
    if (FPasswordChar == Value) return;
    FPasswordChar = Value;
    // ES_PASSWORD takes effect only at creation, and CreateWnd then sends the character.
    RecreateWnd();
}

void TEdit::SetReadOnly(bool Value) {
    FReadOnly = Value;
    // Read-only can change on a live window through EM_SETREADONLY, so no re-creation is needed.
    if (HandleAllocated()) SendMessage(FHandle, EM_SETREADONLY, Value, 0);
}

Integer TEdit::GetSelStart() {
    DWORD Start = 0;
    // EM_GETSEL writes the start through the WParam pointer; a null LParam skips the end.
    SendMessage(GetHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&Start), 0);
    return static_cast<Integer>(Start);
}

void TEdit::SetSelStart(Integer Value) {
    // Both ends are set to Value, which collapses the selection to a caret.
    SendMessage(GetHandle(), EM_SETSEL, static_cast<WPARAM>(Value), Value);
}

Integer TEdit::GetSelLength() {
    DWORD Start = 0, End = 0;
    SendMessage(GetHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&Start),
                reinterpret_cast<LPARAM>(&End));
    // The length is the end of the selection minus its start.
    return static_cast<Integer>(End - Start);
}

void TEdit::SetSelLength(Integer Value) {
    const Integer Start = GetSelStart();
    // The start is kept, and the end moves to Start + Value.
    SendMessage(GetHandle(), EM_SETSEL, static_cast<WPARAM>(Start), Start + Value);
}

String TEdit::GetSelText() {
    const Integer Start = GetSelStart();
    // The selected text is cut out of the whole text by the window's start and length.
    return GetText().substr(static_cast<size_t>(Start), static_cast<size_t>(GetSelLength()));
}

void TEdit::SetSelText(const String& Value) {
    // TRUE makes the replacement undoable.
    SendMessage(GetHandle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(Value.c_str()));
}

void TEdit::SelectAll() {
    // Start 0 with end -1 selects all the text.
    SendMessage(GetHandle(), EM_SETSEL, 0, -1);
}

bool TEdit::GetModified() {
    // Without a window this answers false and does not create one.
    return HandleAllocated() && SendMessage(FHandle, EM_GETMODIFY, 0, 0) != 0;
}

void TEdit::SetModified(bool Value) {
    SendMessage(GetHandle(), EM_SETMODIFY, Value, 0);
}

void TEdit::Notified(int Code) {
    if (Code == EN_CHANGE) Change();
}

void TEdit::Change() {
    // OnChange is held back while the form file is being read.
    if (FOnChange && !GetComponentState().Contains(csLoading)) FOnChange(this);
}

// ---------------------------------------------------------------------------------------------
// TLabel

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    FWidth = 65;
    FHeight = 13;
}

UINT TLabel::TextFlags() const {
    // DT_SINGLELINE without WordWrap, DT_WORDBREAK with it. DT_NOPREFIX draws & literally when
    // ShowAccelChar is off.
    UINT Flags = DT_EXPANDTABS | (FWordWrap ? DT_WORDBREAK : DT_SINGLELINE);
    if (FAlignment == taRightJustify) Flags |= DT_RIGHT;
    if (FAlignment == taCenter) Flags |= DT_CENTER;
    if (!FShowAccelChar) Flags |= DT_NOPREFIX;
    return Flags;
}

void TLabel::Paint() {
    // A label paints on its parent's window, so without a parent handle there is nothing to paint
    // on.
    if (!FParent || !FParent->HandleAllocated()) return;
    HDC DC = GetDC(FParent->GetHandle());
    RECT R = GetBoundsRect();
    // Unless the label is transparent, its rectangle is filled with the button-face colour first.
    if (!FTransparent) FillRect(DC, &R, GetSysColorBrush(COLOR_BTNFACE));
    // The stock GUI font is used, the same one AdjustBounds measures with. The old object is
    // restored before the DC is released.
    HGDIOBJ Old = SelectObject(DC, GetStockObject(DEFAULT_GUI_FONT));
    // Transparent text mode keeps DrawText from painting its own background over the fill.
    SetBkMode(DC, TRANSPARENT);
    SetTextColor(DC, GetSysColor(FEnabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    const String Text = GetText();
    DrawText(DC, Text.c_str(), static_cast<int>(Text.size()), &R, TextFlags());
    SelectObject(DC, Old);
    ReleaseDC(FParent->GetHandle(), DC);
    TGraphicControl::Paint();
}

void TLabel::AdjustBounds() {
    // Sizing is skipped while loading, so the bounds read from the form file stay.
    if (!FAutoSize || GetComponentState().Contains(csLoading)) return;
    HDC DC = CreateCompatibleDC(nullptr);
    HGDIOBJ Old = SelectObject(DC, GetStockObject(DEFAULT_GUI_FONT));
    // With WordWrap the width is fixed, so DT_CALCRECT wraps within FWidth and returns the height.
    // Without it the width starts at 0 and DT_CALCRECT returns the text's width.
    RECT R{0, 0, FWordWrap ? FWidth : 0, 0};
    // Empty text is measured as one space, so the label keeps one line's height.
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
    // Alignment does not change the size, so only a repaint is needed.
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
    // Showing or hiding the & changes the measured width.
    AdjustBounds();
    Invalidate();
}

void TLabel::Notification(TComponent* AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    // SetFocusControl registers for FreeNotification, so a freed focus control arrives here and
    // the pointer is cleared.
    if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

// ---------------------------------------------------------------------------------------------
// TMemo

namespace {

// A memo's text as lines: CR LF separates them; a text ending in CR LF ends in an empty line
// only when that line is there in its own right ("a\r\n\r\n" is "a" and "").
std::vector<String> SplitLines(const String& Text) {
    // Examples: "a\r\nb" gives "a","b"; "a\r\n" gives "a" because the loop ends at the text's end;
    // "a\r\n\r\n" gives "a",""; "" gives no lines.
    std::vector<String> Lines;
    size_t From = 0;
    while (From < Text.size()) {
        const size_t Break = Text.find("\r\n", From);
        if (Break == String::npos) {
            Lines.push_back(Text.substr(From));
            break;
        }
        Lines.push_back(Text.substr(From, Break - From));
        From = Break + 2;
    }
    return Lines;
}

String JoinLines(const std::vector<String>& Lines) {
    String Text;
    for (size_t I = 0; I < Lines.size(); ++I) {
        Text += Lines[I];
        // CR LF goes between lines and also after an empty last line, so the line survives
        // SplitLines. For example, {"a",""} gives "a\r\n\r\n", which splits back to "a","", and
        // {"a","b"} gives "a\r\nb".
        if (I + 1 < Lines.size() || Lines[I].empty()) Text += "\r\n";
    }
    return Text;
}

}  // namespace

// The lines of a memo, read from and written to its text each time, so what the user types
// is there at once.
class TMemoStrings : public TStrings {
public:
    explicit TMemoStrings(TMemo* Memo) : FMemo(Memo) {}
    String Get(Integer Index) const override {
        // Each Get splits the whole text again, so reading every line costs the text's length per
        // line.
        const auto Lines = SplitLines(FMemo->GetText());
        if (Index < 0 || Index >= Integer(Lines.size()))
            Error("List index out of bounds (%d)", Index);
        return Lines[static_cast<size_t>(Index)];
    }
    Integer GetCount() const override { return Integer(SplitLines(FMemo->GetText()).size()); }
    void Put(Integer Index, const String& S) override {
        Change([&](std::vector<String>& L) { L.at(static_cast<size_t>(Index)) = S; }, Index);
    }
    void Insert(Integer Index, const String& S) override {
        // Extra 1 also accepts Index equal to Count, which appends a line.
        Change([&](std::vector<String>& L) { L.insert(L.begin() + Index, S); }, Index, 1);
    }
    void Delete(Integer Index) override {
        Change([&](std::vector<String>& L) { L.erase(L.begin() + Index); }, Index);
    }
    void Clear() override { FMemo->SetText(""); }
    // The value is broken into lines by TStringList's rules and then joined with CR LF.
    void SetText(const String& Value) override {
        TStringList Lines;
        Lines.SetText(Value);
        std::vector<String> V;
        for (Integer I = 0; I < Lines.GetCount(); ++I) V.push_back(Lines.Get(I));
        FMemo->SetText(JoinLines(V));
    }

private:
    template <class F>
    void Change(F Edit, Integer Index, Integer Extra = 0) {
        auto Lines = SplitLines(FMemo->GetText());
        if (Index < 0 || Index >= Integer(Lines.size()) + Extra)
            Error("List index out of bounds (%d)", Index);
        Edit(Lines);
        FMemo->SetText(JoinLines(Lines));
    }
    // A back pointer to the memo that owns this object through FLines.
    TMemo* FMemo;
};

// The TEdit constructor has already set the system colour and TabStop; only the size differs here.
TMemo::TMemo(TComponent* AOwner) : TEdit(AOwner), FLines(std::make_unique<TMemoStrings>(this)) {
    FWidth = 185;
    FHeight = 89;
}

TMemo::~TMemo() = default;

void TMemo::CreateParams(TCreateParams& Params) {
    TEdit::CreateParams(Params);
    Params.Style |= ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL;
    // Removing ES_AUTOHSCROLL, which TEdit added, makes long lines break at the width.
    if (FWordWrap) Params.Style &= ~ES_AUTOHSCROLL;
    if (FScrollBars == ssVertical || FScrollBars == ssBoth) Params.Style |= WS_VSCROLL;
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) Params.Style |= WS_HSCROLL;
}

void TMemo::SetWordWrap(bool Value) {
    if (FWordWrap == Value) return;
    FWordWrap = Value;
    RecreateWnd();
}

void TMemo::SetScrollBars(TScrollStyle Value) {
    if (FScrollBars == Value) return;
    FScrollBars = Value;
    RecreateWnd();
}

// ---------------------------------------------------------------------------------------------
// TScrollBar

TScrollBar::TScrollBar(TComponent* AOwner) : TSystemControl(AOwner) {
    FWidth = 121;
    // The height is the system's horizontal scroll bar height.
    FHeight = GetSystemMetrics(SM_CYHSCROLL);
    FTabStop = true;
}

void TScrollBar::CreateParams(TCreateParams& Params) {
    TSystemControl::CreateParams(Params);
    CreateSubClass(Params, "SCROLLBAR");
    // The orientation is fixed at creation, so SetKind re-creates the window.
    Params.Style |= FKind == sbVertical ? SBS_VERT : SBS_HORZ;
}

void TScrollBar::CreateWnd() {
    TSystemControl::CreateWnd();
    // The new window is given the range, page and position held in the fields.
    UpdateWindow();
}

void TScrollBar::UpdateWindow() {
    if (!HandleAllocated()) return;
    // The fields follow SCROLLINFO's order: size, mask, min, max, page, position, track position.
    // TRUE redraws.
    SCROLLINFO Info{sizeof(SCROLLINFO),
                    SIF_RANGE | SIF_PAGE | SIF_POS,
                    FMin,
                    FMax,
                    static_cast<UINT>(FPageSize),
                    FPosition,
                    0};
    SetScrollInfo(FHandle, SB_CTL, &Info, TRUE);
}

void TScrollBar::SetKind(TScrollBarKind Value) {
    if (FKind == Value) return;
    FKind = Value;
    // Width and height are swapped, so a 121 by 17 horizontal bar becomes 17 by 121. While
    // loading, the form file's bounds already fit the kind.
    if (!GetComponentState().Contains(csLoading)) SetBounds(FLeft, FTop, FHeight, FWidth);
    RecreateWnd();
}

void TScrollBar::SetParams(Integer APosition, Integer AMin, Integer AMax) {
    // The exception is thrown before any field changes.
    if (AMax < AMin) throw EInvalidOperation("Scroll bar property out of range");
    // With a page, Last is the highest position at which the page still fits. For example, Min 0,
    // Max 100 and PageSize 10 give 91, so a Position of 95 becomes 91. The max with AMin keeps
    // Last from falling below Min, so the clamp range stays valid.
    const Integer Last = FPageSize > 0 ? std::max(AMin, AMax - FPageSize + 1) : AMax;
    APosition = std::clamp(APosition, AMin, Last);
    // Moved compares with the old position, so changing only Min or Max fires OnChange only if the
    // position had to move.
    const bool Moved = APosition != FPosition;
    FMin = AMin;
    FMax = AMax;
    FPosition = APosition;
    UpdateWindow();
    if (Moved && FOnChange && !GetComponentState().Contains(csLoading)) FOnChange(this);
}

void TScrollBar::SetPageSize(Integer Value) {
    // The page is kept between 0 and the range's size, for example at most 101 for 0..100.
    // SetParams then re-clamps the position for the new page.
    FPageSize = std::clamp<Integer>(Value, 0, FMax - FMin + 1);
    SetParams(FPosition, FMin, FMax);
}

void TScrollBar::Scroll(TScrollCode ScrollCode, Integer& ScrollPos) {
    if (FOnScroll) FOnScroll(this, ScrollCode, ScrollPos);
}

// The steps are not bounded here: from 95 with LargeChange 10 and Max 100 the result is 105, and
// SetPosition pulls it back to 100.
void TScrollBar::Scrolled(int Code) {
    Integer Pos = FPosition;
    switch (Code) {
        case SB_LINEUP:
            Pos -= FSmallChange;
            break;
        case SB_LINEDOWN:
            Pos += FSmallChange;
            break;
        case SB_PAGEUP:
            Pos -= FLargeChange;
            break;
        case SB_PAGEDOWN:
            Pos += FLargeChange;
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: {
            // The 32-bit track position, not the 16 bits of the message.
            SCROLLINFO Info{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
            // SIF_TRACKPOS reads the thumb's position while it is dragged.
            GetScrollInfo(FHandle, SB_CTL, &Info);
            Pos = Info.nTrackPos;
            break;
        }
        case SB_TOP:
            Pos = FMin;
            break;
        case SB_BOTTOM:
            // With a page, SetParams pulls FMax back to the last position that fits.
            Pos = FMax;
            break;
        // SB_ENDSCROLL and unknown codes keep the position.
        default:
            break;
    }
    // SB_LINEUP through SB_ENDSCROLL are 0 to 8, the order of TScrollCode, and larger codes are
    // reported as scEndScroll.
    Scroll(static_cast<TScrollCode>(std::clamp(Code, 0, int(scEndScroll))), Pos);
    // The position is set after OnScroll, so a handler's change to Pos is applied and clamped.
    // OnChange fires only if the position moved.
    SetPosition(Pos);
}

void TScrollBar::Dispatch(TMessage& Message) {
    if (Message.Msg == CN_BASE + WM_HSCROLL || Message.Msg == CN_BASE + WM_VSCROLL) {
        // Only the low word, the scroll code, is used. Thumb positions come from GetScrollInfo in
        // Scrolled.
        Scrolled(LOWORD(Message.WParam));
        return;
    }
    TSystemControl::Dispatch(Message);
}
