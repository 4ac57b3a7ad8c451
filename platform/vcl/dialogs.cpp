/*
 * Builds message dialogs and input boxes as forms made at run time. CreateMessageDialog measures
 * the text in the default GUI font and lays out an optional icon column, a wrapping label and a
 * centred row of buttons in TMsgDlgBtn order, then picks the Enter and Esc buttons. MessageDlgPos
 * hooks up the Help button, places the form and runs it modally. InputQuery lays out a prompt, an
 * edit and right-aligned OK and Cancel buttons, and copies the text back only on OK.
 */
#include "platform/vcl/dialogs.h"

#include <algorithm>
#include <memory>

#include "platform/classes/published.h"
#include "platform/vcl/application.h"
#include "platform/vcl/stdctrls.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/gdi.h"

namespace {

constexpr int Margin = 12, IconSize = 32, ButtonW = 75, ButtonH = 25, ButtonGap = 8;
// Longer lines wrap at this width.
constexpr int TextMax = 400;

// ResultOf and NameOf are indexed by TMsgDlgBtn. The Help button gets mrNone, so pressing it does
// not end the modal loop.
constexpr TModalResult ResultOf[] = {mrYes,    mrNo,  mrOk,      mrCancel,   mrAbort, mrRetry,
                                     mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrNone};
constexpr const char* NameOf[] = {"Yes", "No",      "OK",       "Cancel", "Abort", "Retry",
                                  "Ignore", "All", "NoToAll", "YesToAll", "Help"};
// Indexed by TMsgDlgType. The 0 for mtCustom means no icon and no icon column.
constexpr UINT IconOf[] = {MB_ICONEXCLAMATION, MB_ICONHAND, MB_ICONASTERISK, MB_ICONQUESTION, 0};

// The size of Text in the controls' font, wrapped at TextMax.
SIZE TextExtent(const String& Text) {
    // A memory DC exists only to measure the text, and is deleted before returning.
    HDC DC = CreateCompatibleDC(nullptr);
    HGDIOBJ Old = SelectObject(DC, GetStockObject(DEFAULT_GUI_FONT));
    // With DT_CALCRECT, DrawText draws nothing and sets right to the widest wrapped line and
    // bottom to the total height. A short line comes back narrower than 400.
    RECT R{0, 0, TextMax, 0};
    DrawText(DC, Text.c_str(), static_cast<int>(Text.size()), &R,
             DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(DC, Old);
    DeleteDC(DC);
    return SIZE{R.right, R.bottom};
}

String TitleOf(TMsgDlgType DlgType) {
    switch (DlgType) {
        case mtWarning: return SMsgDlgWarning;
        case mtError: return SMsgDlgError;
        case mtInformation: return SMsgDlgInformation;
        case mtConfirmation: return SMsgDlgConfirm;
        default: return Application->GetTitle();
    }
}

// Enter presses OK, else Yes, else Retry; Esc presses Cancel, else No, else OK.
TMsgDlgBtn DefaultOf(TMsgDlgButtons Buttons) {
    // For mbAbortRetryIgnore this gives Retry. CancelOf gives mbOK there, which is not in the set,
    // so no button answers Esc.
    return Buttons.Contains(mbOK) ? mbOK : Buttons.Contains(mbYes) ? mbYes : mbRetry;
}
TMsgDlgBtn CancelOf(TMsgDlgButtons Buttons) {
    return Buttons.Contains(mbCancel) ? mbCancel : Buttons.Contains(mbNo) ? mbNo : mbOK;
}

TButton* AddButton(TForm* Form, const String& Name, const String& Caption, TModalResult Result,
                   int Left, int Top) {
    auto* Button = new TButton(Form);
    Button->SetName(Name);
    Button->SetParent(Form);
    Button->SetCaption(Caption);
    Button->SetModalResult(Result);
    Button->SetBounds(Left, Top, ButtonW, ButtonH);
    return Button;
}

void CentreOnScreen(TForm* Form, Integer X, Integer Y) {
    // A negative coordinate centres: a 300-wide form on a 1920-wide screen gets X = 810.
    if (X < 0) X = (Screen->GetWidth() - Form->GetWidth()) / 2;
    if (Y < 0) Y = (Screen->GetHeight() - Form->GetHeight()) / 2;
    Form->SetBounds(X, Y, Form->GetWidth(), Form->GetHeight());
}

// Lays out the row of buttons centred under the rest; returns the row's width.
int ButtonRowWidth(int Count) { return Count * ButtonW + (Count - 1) * ButtonGap; }

}  // namespace

TForm* CreateMessageDialog(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons) {
    auto Form = std::make_unique<TForm>(Application);
    Form->SetBorderStyle(bsDialog);
    Form->SetCaption(TitleOf(DlgType));
    const UINT Icon = IconOf[DlgType];
    const SIZE Text = TextExtent(Msg);
    // Text starts at 12, or at 12+32+12 = 56 when there is an icon.
    const int TextLeft = Margin + (Icon ? IconSize + Margin : 0);

    auto* Message = new TLabel(Form.get());
    Message->SetName("Message");
    Message->SetParent(Form.get());
    Message->SetShowAccelChar(false);
    Message->SetWordWrap(true);
    Message->SetBounds(TextLeft, Margin, Text.cx, Text.cy);
    Message->SetCaption(Msg);

    int Count = 0;
    for (int B = mbYes; B <= mbHelp; ++B) Count += Buttons.Contains(TMsgDlgBtn(B)) ? 1 : 0;
    const int BodyHeight = std::max<int>(Icon ? IconSize : 0, Text.cy);
    // Example: text 200 by 30 with an icon gives max(56+200, 241) + 12 = 268 for three buttons.
    const int ClientW = std::max(TextLeft + static_cast<int>(Text.cx), ButtonRowWidth(Count)) + Margin;
    // The button row starts below the taller of icon and text: 12 + max(32, 30) + 12 = 56.
    const int Top = Margin + BodyHeight + Margin;
    // Guarantees a full margin on both sides of the button row: max(268, 241 + 24) = 268.
    Form->SetClientWidth(std::max(ClientW, ButtonRowWidth(Count) + 2 * Margin));
    Form->SetClientHeight(Top + ButtonH + Margin);

    // Centres the row: (268 - 241) / 2 = 13.
    int Left = (Form->GetClientWidth() - ButtonRowWidth(Count)) / 2;
    for (int B = mbYes; B <= mbHelp; ++B) {
        const auto Kind = TMsgDlgBtn(B);
        if (!Buttons.Contains(Kind)) continue;
        // B indexes NameOf, the captions and ResultOf together, so all three must follow the
        // TMsgDlgBtn order.
        TButton* Button = AddButton(Form.get(), NameOf[B], SMsgDlgButtonCaptions[B], ResultOf[B],
                                    Left, Top);
        Button->SetDefault(Kind == DefaultOf(Buttons));
        Button->SetCancel(Kind == CancelOf(Buttons));
        Left += ButtonW + ButtonGap;
    }
    // The handler captures the raw pointer because Form is released below. The form owns the
    // handler, so the pointer is valid whenever the handler runs.
    TForm* Raw = Form.get();
    Form->SetOnPaint([Raw, Icon](TObject*) {
        ZynDrawMessageIcon(Raw->GetCanvas()->GetHandle(), Icon, Margin, Margin);
    });
    // Ownership passes to the caller, who must free the form.
    return Form.release();
}

Integer MessageDlgPos(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                      Integer HelpCtx, Integer X, Integer Y) {
    // The unique_ptr frees the dialog once ShowModal returns.
    std::unique_ptr<TForm> Form(CreateMessageDialog(Msg, DlgType, Buttons));
    // A Help button exists only when mbHelp was in Buttons. It is found by the name
    // CreateMessageDialog gave it.
    if (auto* Help = dynamic_cast<TButton*>(Form->FindComponent("Help")))
        Help->SetOnClick([HelpCtx](TObject*) { Application->HelpContext(HelpCtx); });
    CentreOnScreen(Form.get(), X, Y);
    return Form->ShowModal();
}

Integer MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                   Integer HelpCtx) {
    return MessageDlgPos(Msg, DlgType, Buttons, HelpCtx, -1, -1);
}

void ShowMessage(const String& Msg) { MessageDlg(Msg, mtCustom, TMsgDlgButtons{mbOK}, 0); }

bool InputQuery(const String& ACaption, const String& APrompt, String& Value) {
    constexpr int EditW = 260, EditH = 21;
    auto Form = std::make_unique<TForm>(Application);
    Form->SetBorderStyle(bsDialog);
    Form->SetCaption(ACaption);
    const SIZE Text = TextExtent(APrompt);
    // The width is at least 260, at least the prompt's width, and at least the two-button row of
    // 158.
    const int Width = std::max<int>(EditW, std::max<int>(Text.cx, ButtonRowWidth(2)));

    auto* Prompt = new TLabel(Form.get());
    Prompt->SetName("Prompt");
    Prompt->SetParent(Form.get());
    Prompt->SetWordWrap(true);
    Prompt->SetBounds(Margin, Margin, Width, Text.cy);
    Prompt->SetCaption(APrompt);

    auto* Edit = new TEdit(Form.get());
    Edit->SetName("Edit");
    Edit->SetParent(Form.get());
    const int EditTop = Margin + Text.cy + 4;
    Edit->SetBounds(Margin, EditTop, Width, EditH);
    Edit->SetText(Value);
    Prompt->SetFocusControl(Edit);

    const int Top = EditTop + EditH + Margin;
    // Right-aligns OK and Cancel under the edit: with width 260, Left = 12 + 260 - 158 = 114.
    const int Left = Margin + Width - ButtonRowWidth(2);
    AddButton(Form.get(), "OK", SMsgDlgButtonCaptions[mbOK], mrOk, Left, Top)->SetDefault(true);
    AddButton(Form.get(), "Cancel", SMsgDlgButtonCaptions[mbCancel], mrCancel,
              Left + ButtonW + ButtonGap, Top)
        ->SetCancel(true);
    Form->SetClientWidth(Width + 2 * Margin);
    Form->SetClientHeight(Top + ButtonH + Margin);
    CentreOnScreen(Form.get(), -1, -1);
    // The text is selected and typing replaces it, as soon as the dialog shows.
    Form->SetOnShow([Edit](TObject*) {
        Edit->SetFocus();
        Edit->SelectAll();
    });
    // Any result other than OK, including closing the window, leaves Value untouched.
    if (Form->ShowModal() != mrOk) return false;
    Value = Edit->GetText();
    return true;
}

String InputBox(const String& ACaption, const String& APrompt, const String& ADefault) {
    String Value = ADefault;
    // The result is ignored: on cancel, Value still holds ADefault.
    InputQuery(ACaption, APrompt, Value);
    return Value;
}
