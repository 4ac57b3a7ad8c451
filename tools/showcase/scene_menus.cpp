// A form with a main menu bar and an open popup menu, saved as a picture beside its window
// tree.
#include "platform/rtl/sysutils.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/stdctrls.h"
#include "platform/win32/screen.h"
#include "platform/win32/scripteduser.h"
#include "platform/win32/windowtree.h"
#include "tools/showcase/showcase.h"

namespace {

// Creates an item owned by Owner, appends it to Parent and returns it, so a setter can be chained
// on, as with the shortcut and the disabled Paste.
TMenuItem* Item(TComponent* Owner, TMenuItem* Parent, const String& Caption) {
    auto* I = new TMenuItem(Owner);
    I->SetCaption(Caption);
    Parent->Add(I);
    return I;
}

TSceneRegistration Menus{
    "Menus: a main menu bar and a popup menu",
    "A form with a TMainMenu as its bar and a TPopupMenu opened over a memo: the open popup "
    "is saved while the scripted user looks at it, next to the form's window tree.",
    "docs/vcl.md", [](TSceneReport& R, const String& OutDir) {
        TForm Form(nullptr);
        Form.SetCaption("Menus");
        Form.SetBounds(60, 60, 380, 240);
        auto* Main = new TMainMenu(&Form);
        TMenuItem* File = Item(&Form, Main->GetItems(), "&File");
        Item(&Form, File, "&Open...")->SetShortCut(ShortCut('O', TShiftState{ssCtrl}));
        // A caption of "-" gives a separator line; & marks the accelerator letter.
        Item(&Form, File, "-");
        Item(&Form, File, "E&xit");
        Item(&Form, Main->GetItems(), "&Edit");
        Item(&Form, Main->GetItems(), "&Help");
        Form.SetMenu(Main);
        auto* Memo = new TMemo(&Form);
        Memo->SetBounds(10, 10, 350, 160);
        Memo->SetParent(&Form);
        Memo->GetLines()->Add("Right-click opens the popup menu.");
        auto* Popup = new TPopupMenu(&Form);
        Item(&Form, Popup->GetItems(), "Cu&t");
        Item(&Form, Popup->GetItems(), "&Copy");
        Item(&Form, Popup->GetItems(), "&Paste")->SetEnabled(false);
        TMenuItem* Wrap = Item(&Form, Popup->GetItems(), "&Word wrap");
        Wrap->SetChecked(true);
        Form.Show();
        ZynPumpMessages();

        // The modal hook is set up before Popup, which runs the menu modally: Inspect saves the
        // form while the popup is open, Close dismisses it, and only then does Popup return to the
        // Saved check.
        const String Picture = IncludeTrailingPathDelimiter(OutDir) + "menus.png";
        bool Saved = false;
        ZynWhenModal()
            .Inspect([&](HWND) { Saved = ZynSaveWindowPNG(Form.GetHandle(), Picture); })
            .Close();
        // The popup opens at memo client point (60,40), turned into screen coordinates.
        const POINT At = Memo->ClientToScreen(POINT{60, 40});
        Popup->Popup(At.x, At.y);
        R.Pictures.push_back("menus.png");
        R.Check(Saved, "the form with its open popup menu saved as menus.png");
        // GetMenu reads the native menu of the form's window, which must be Main's handle after
        // SetMenu.
        R.Check(GetMenu(Form.GetHandle()) == Main->GetHandle(), "the main menu is the form's bar");
        R.Text = ZynWindowTreeText(Form.GetHandle());
    }};

}  // namespace
