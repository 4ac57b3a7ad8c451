// zynshowcase --live: forms of the showcase on the real display, for a person to try. The
// virtual screen shows in one window; the mouse and keyboard there drive the forms as the
// tests drive them.
#include <cstdio>
#include <memory>

#include "platform/vcl/application.h"
#include "platform/vcl/comctrls.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/menus.h"
#include "platform/rtl/sysutils.h"
#include "platform/vcl/stdctrls.h"
#include "system/zyntformbackground.h"
#include "tools/showcase/showcase.h"

namespace {

// Makes a control of type T with Parent as its owner, gives it its bounds, sets the text only when
// one is given, and then places it on Parent.
template <class T>
T* Put(TWinControl* Parent, int X, int Y, int W, int H, const String& Text = String()) {
    auto* C = new T(Parent);
    C->SetBounds(X, Y, W, H);
    if (!Text.empty()) C->SetText(Text);
    C->SetParent(Parent);
    return C;
}

// Makes a menu item owned by Owner under the item Parent; the click handler is set only when one
// is given.
TMenuItem* Item(TComponent* Owner, TMenuItem* Parent, const String& Caption,
                TNotifyEvent OnClick = nullptr) {
    auto* I = new TMenuItem(Owner);
    I->SetCaption(Caption);
    if (OnClick) I->SetOnClick(std::move(OnClick));
    Parent->Add(I);
    return I;
}

// A second form with a gradient that the user can move, size and close.
void ShowGradientForm() {
    // Application owns the form, so nothing here deletes it; each call opens one more form.
    auto* Form = new TForm(Application);
    Form->SetCaption("Gradient background");
    Form->SetBounds(420, 260, 360, 240);
    auto* Back = new TZYNFormBackground(Form);
    Back->SetBackgroundStyle(bGradient);
    Back->GetGradient()->SetFillStyle(RoundMiddle);
    Back->GetGradient()->SetBeginColor(clNavy);
    Back->GetGradient()->SetEndColor(clSkyBlue);
    // Each paint draws the gradient over the client area as it is at that moment.
    Form->SetOnPaint([Form, Back](TObject*) {
        RECT CR;
        GetClientRect(Form->GetHandle(), &CR);
        Back->Draw(Form->GetCanvas()->GetHandle(), CR.right, true, CR.bottom);
    });
    // A resize repaints the whole form, so the gradient is drawn again for the new size.
    Form->SetOnResize([Form](TObject*) { Form->Invalidate(); });
    Form->Show();
}

// The main form: a menu bar, standard controls and a status bar that says what happened.
TForm* MakeMainForm() {
    TForm* Form = nullptr;
    // CreateForm fills in Form, so Form must start as null and is used only after this line.
    Application->CreateForm(Form);
    Form->SetCaption("zyn live");
    Form->SetBounds(80, 60, 480, 290);
    // The status bar starts with no width; Dock gives it its real bounds.
    auto* Status = Put<TStatusBar>(Form, 0, 0, 0, 20);
    Status->SetSimplePanel(true);
    // The status bar keeps to the bottom edge of the form.
    auto Dock = [Form, Status] {
        RECT CR;
        GetClientRect(Form->GetHandle(), &CR);
        Status->SetBounds(0, CR.bottom - 20, CR.right, 20);
    };
    Status->SetSimpleText("Try the controls, the menu and the window frame.");
    auto Say = [Status](const String& Text) { Status->SetSimpleText(Text); };

    auto* Menu = new TMainMenu(Form);
    TMenuItem* File = Item(Form, Menu->GetItems(), "&File");
    Item(Form, File, "&Gradient form", [](TObject*) { ShowGradientForm(); });
    Item(Form, File, "E&xit", [Form](TObject*) { Form->Close(); });
    TMenuItem* Help = Item(Form, Menu->GetItems(), "&Help");
    Item(Form, Help, "&About", [](TObject*) {
        ShowMessage("zyn: the virtual screen of the OS model, shown on this display.");
    });

    Put<TLabel>(Form, 16, 18, 60, 16, "&Name:");
    auto* Name = Put<TEdit>(Form, 80, 14, 200, 24, "");
    auto* Bold = Put<TCheckBox>(Form, 16, 52, 140, 20, "Shout");
    Put<TRadioButton>(Form, 16, 78, 140, 20, "Morning")->SetChecked(true);
    auto* Evening = Put<TRadioButton>(Form, 16, 100, 140, 20, "Evening");
    auto* List = Put<TListBox>(Form, 300, 14, 150, 120);
    auto* Hello = Put<TButton>(Form, 16, 140, 120, 28, "Say &hello");
    Hello->SetDefault(true);
    // The handler copies the control pointers. With Evening checked, the name empty and Shout
    // checked it adds "GOOD EVENING, STRANGER!" to the list and the status bar.
    Hello->SetOnClick([=](TObject*) {
        String Text = String(Evening->GetChecked() ? "Good evening" : "Good morning") + ", " +
                      (Name->GetText().empty() ? String("stranger") : Name->GetText());
        if (Bold->GetChecked()) Text = UpperCase(Text) + "!";
        List->GetItems()->Add(Text);
        Say(Text);
    });
    Put<TButton>(Form, 144, 140, 120, 28, "&Ask...")->SetOnClick([=](TObject*) {
        const Integer R = MessageDlg("Do you like it?", mtConfirmation, mbYesNoCancel, 0);
        // Any answer other than Yes or No, such as Cancel, shows "You did not say.".
        Say(R == mrYes ? "You said yes." : R == mrNo ? "You said no." : "You did not say.");
    });
    Put<TButton>(Form, 272, 140, 120, 28, "&Gradient")->SetOnClick([](TObject*) {
        ShowGradientForm();
    });
    // Every mouse move over the form replaces the status text with the coordinates.
    Form->SetOnMouseMove([Say](TObject*, TShiftState, int X, int Y) {
        Say("Mouse at " + IntToStr(X) + ", " + IntToStr(Y));
    });
    Form->SetOnResize([Dock](TObject*) { Dock(); });
    Form->SetMenu(Menu);
    // Dock runs once here, after the menu is set, as well as on each resize.
    Dock();
    // Closing asks first, and only Yes lets the form close.
    Form->SetOnCloseQuery([](TObject*, bool& CanClose) {
        CanClose = MessageDlg("Leave the live showcase?", mtConfirmation,
                              TMsgDlgButtons{mbYes, mbNo}, 0) == mrYes;
    });
    return Form;
}

}  // namespace

// Opens the main form and runs the message loop until the application ends; if Present throws, the
// error goes to standard error and the exit code is 1 with no loop run.
int RunLive() {
    Application->SetTitle("zyn live");
    MakeMainForm();
    try {
        Application->Present();
    } catch (const Exception& E) {
        std::fprintf(stderr, "zynshowcase --live: %s\n", E.what());
        return 1;
    }
    Application->Run();
    return 0;
}
