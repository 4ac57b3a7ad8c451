// The standard controls on one form, driven by injected input and saved as a picture.
#include <memory>

#include "platform/rtl/sysutils.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/graphics.h"
#include "platform/vcl/stdctrls.h"
#include "platform/win32/screen.h"
#include "platform/win32/stdctrls.h"
#include "tools/showcase/showcase.h"

namespace {

// The form is passed as the new control's owner and as its parent; bounds and text are set before
// parenting. The caller gets a raw pointer that it never deletes.
template <class T>
T* Put(TForm& Form, int X, int Y, int W, int H, const String& Caption) {
    auto* C = new T(&Form);
    C->SetBounds(X, Y, W, H);
    C->SetText(Caption);
    C->SetParent(&Form);
    return C;
}

TSceneRegistration Controls{
    "Controls: buttons, check boxes, radio buttons, edits, labels and system statics",
    [](TSceneReport& R, const String& OutDir) {
        // The form is shown modeless, not with ShowModal, so the scene drives it itself through
        // injected input and pumped messages.
        TForm Form(nullptr);
        Form.SetCaption("Standard controls");
        Form.SetBounds(60, 60, 360, 250);
        Form.Show();
        // The "&" marks N as the label's accelerator letter.
        Put<TLabel>(Form, 12, 12, 60, 13, "&Name:");
        auto* Name = Put<TEdit>(Form, 80, 10, 150, 21, "");
        // Upper case and a limit of 10 mean that typing "zyn user name" (13 characters) leaves
        // "ZYN USER N", the first ten characters in capitals.
        Name->SetCharCase(ecUpperCase);
        Name->SetMaxLength(10);
        Put<TLabel>(Form, 12, 42, 60, 13, "Password:");
        auto* Secret = Put<TEdit>(Form, 80, 40, 150, 21, "");
        Secret->SetPasswordChar('*');
        auto* Box = Put<TCheckBox>(Form, 12, 75, 150, 17, "Remember me");
        // With grayed allowed the box has three states, but the check below expects one click from
        // unchecked to leave it checked.
        Box->SetAllowGrayed(true);
        auto* Grayed = Put<TCheckBox>(Form, 12, 95, 150, 17, "Partly");
        Grayed->SetAllowGrayed(true);
        Grayed->SetState(cbGrayed);
        // Local starts checked, so the later click on Remote has to take the check from it.
        Put<TRadioButton>(Form, 180, 75, 150, 17, "Local")->SetChecked(true);
        auto* Remote = Put<TRadioButton>(Form, 180, 95, 150, 17, "Remote");
        // These two are raw Win32 children of the form's handle rather than class-library objects,
        // so they are destroyed by hand at the end.
        HWND Group = CreateWindow("BUTTON", "Group box", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 8,
                                  120, 330, 50, Form.GetHandle(), nullptr, nullptr, nullptr);
        HWND Etched = CreateWindow("STATIC", "", WS_CHILD | WS_VISIBLE | SS_ETCHEDHORZ, 8, 180, 330,
                                   2, Form.GetHandle(), nullptr, nullptr, nullptr);
        auto* Ok = Put<TButton>(Form, 180, 190, 75, 25, "OK");
        Ok->SetDefault(true);
        Ok->SetModalResult(mrOk);
        Put<TButton>(Form, 262, 190, 75, 25, "Cancel")->SetCancel(true);
        // Pending messages are handled first, so the controls exist and are painted before any
        // input is injected.
        ZynPumpMessages();

        // Keys go to the window that has the focus when they are typed: each click is handled
        // before typing.
        ZynMouseClick(Name->ClientToScreen(POINT{5, 5}));
        ZynPumpMessages();
        ZynTypeText("zyn user name");
        ZynMouseClick(Secret->ClientToScreen(POINT{5, 5}));
        ZynPumpMessages();
        ZynTypeText("hunter2");
        // Clicks go to the window under the point, so no pumping is needed between these two,
        // unlike the click-then-type pairs above.
        ZynMouseClick(Box->ClientToScreen(POINT{5, 8}));
        ZynMouseClick(Remote->ClientToScreen(POINT{5, 8}));
        ZynPumpMessages();
        R.Check(Name->GetText() == "ZYN USER N",
                "typed into an upper-case edit of 10: " + Name->GetText());
        R.Check(Secret->GetText() == "hunter2", "the password edit holds the text, shows masks");
        R.Check(Box->GetChecked(), "the check box was clicked on");
        R.Check(Remote->GetChecked(), "clicking Remote took the check from Local");
        // The button carries mrOk, so a click sets the form's ModalResult even though the form is
        // not shown modally.
        ZynMouseClick(Ok->ClientToScreen(POINT{10, 10}));
        ZynPumpMessages();
        R.Check(Form.GetModalResult() == mrOk, "the OK button set the form's ModalResult");
        // ModalResult is cleared again once it has been checked.
        Form.SetModalResult(mrNone);
        // Focus returns to the password edit before the picture is taken.
        ZynMouseClick(Secret->ClientToScreen(POINT{5, 5}));
        ZynPumpMessages();
        R.Pictures.push_back("controls.png");
        R.Check(ZynSaveWindowPNG(Form.GetHandle(),
                                 IncludeTrailingPathDelimiter(OutDir) + "controls.png"),
                "the form saved as controls.png");
        // Only the raw windows need explicit destruction; the form and its owned controls go when
        // Form leaves scope.
        DestroyWindow(Group);
        DestroyWindow(Etched);
    }};

TSceneRegistration Lists{
    "Controls: list boxes, combo boxes, a memo and a scroll bar",
    "A list box filled through Items and picked with the mouse, an owner-drawn list painted by "
    "OnDrawItem, a memo whose Lines are its text, a scroll bar moved by a click and a combo box "
    "dropped down over the form.",
    "docs/vcl.md", [](TSceneReport& R, const String& OutDir) {
        TForm Form(nullptr);
        Form.SetCaption("Lists and scroll bars");
        Form.SetBounds(60, 60, 420, 280);
        Form.Show();
        auto* Fruit = Put<TListBox>(Form, 10, 10, 120, 110, "");
        // Sorting turns pear, apple, fig, cherry, plum, kiwi into apple, cherry, fig, kiwi, pear,
        // plum, so index 1 is cherry, as checked below.
        Fruit->SetSorted(true);
        for (const char* S : {"pear", "apple", "fig", "cherry", "plum", "kiwi"})
            Fruit->GetItems()->Add(S);
        auto* Colours = Put<TListBox>(Form, 140, 10, 120, 110, "");
        Colours->SetStyle(lbOwnerDrawFixed);
        Colours->SetItemHeight(18);
        const TColor Swatches[] = {clRed, clGreen, clBlue, clYellow};
        for (const char* S : {"Red", "Green", "Blue", "Yellow"}) Colours->GetItems()->Add(S);
        Colours->SetOnDrawItem([&](TWinControl*, Integer I, TRect Rect, TOwnerDrawState State) {
            TCanvas* C = Colours->GetCanvas();
            // The selected row gets the highlight colour, and the others get the window colour,
            // before the swatch and text are drawn over it.
            C->GetBrush()->SetColor(State.Contains(odSelected) ? clHighlight : clWindow);
            C->FillRect(Rect);
            C->GetBrush()->SetColor(Swatches[I]);
            C->FillRect(TRect{Rect.left + 2, Rect.top + 2, Rect.left + 22, Rect.bottom - 2});
            // A clear brush draws the text without a box behind it, keeping the row's background.
            C->GetBrush()->SetStyle(bsClear);
            C->TextOut(Rect.left + 28, Rect.top + 2, Colours->GetItems()->Get(I));
        });
        auto* Memo = Put<TMemo>(Form, 270, 10, 130, 110, "");
        Memo->SetScrollBars(ssVertical);
        Memo->GetLines()->Add("Lines.Add puts");
        Memo->GetLines()->Add("each line here.");
        auto* Bar = Put<TScrollBar>(Form, 10, 130, 390, 17, "");
        // Position 40 in a range of 0 to 100; with a large change of 20, one click on the track
        // past the thumb pages to 60.
        Bar->SetParams(40, 0, 100);
        Bar->SetLargeChange(20);
        auto* Combo = Put<TComboBox>(Form, 10, 160, 180, 21, "");
        Combo->SetStyle(csDropDownList);
        for (const char* S : {"Small", "Medium", "Large", "Extra large"}) Combo->GetItems()->Add(S);
        // Index 1 is Medium, so one Down followed by Enter later gives Large.
        Combo->SetItemIndex(1);
        ZynPumpMessages();

        ZynMouseClick(Fruit->ClientToScreen(POINT{20, 20}));
        // With rows of 18 pixels, y = 45 falls in row 45 / 18 = 2, which is Blue.
        ZynMouseClick(Colours->ClientToScreen(POINT{40, 45}));
        ZynMouseClick(Bar->ClientToScreen(POINT{300, 8}));
        ZynMouseClick(Memo->ClientToScreen(POINT{100, 80}));
        ZynPumpMessages();
        // The carriage return starts a new line after the two added ones, so Lines ends with three
        // entries, the third being "typed".
        ZynTypeText("\rtyped");
        ZynPumpMessages();
        R.Check(Fruit->GetItemIndex() == 1 && Fruit->GetItems()->Get(1) == "cherry",
                "the sorted list box picked its second item, cherry");
        R.Check(Colours->GetItemIndex() == 2, "the owner-drawn list picked Blue");
        R.Check(Bar->GetPosition() == 60, "a click on the track moved the bar by a page");
        R.Check(Memo->GetLines()->GetCount() == 3 && Memo->GetLines()->Get(2) == "typed",
                "typing in the memo added a line to Lines");
        ZynMouseClick(Combo->ClientToScreen(POINT{170, 10}));
        ZynPumpMessages();
        R.Check(Combo->GetDroppedDown(), "the combo box dropped down");
        // The picture is taken while the list is dropped down, so it shows over the form.
        R.Pictures.push_back("lists.png");
        R.Check(
            ZynSaveWindowPNG(Form.GetHandle(), IncludeTrailingPathDelimiter(OutDir) + "lists.png"),
            "the form with the open list saved as lists.png");
        ZynKeyPress(VK_DOWN);
        ZynKeyPress(VK_RETURN);
        ZynPumpMessages();
        R.Check(Combo->GetText() == "Large", "Down and Enter chose Large: " + Combo->GetText());
    }};

}  // namespace
