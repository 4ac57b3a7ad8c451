// Message dialogs with input: the scripted user types and answers.
#include <gtest/gtest.h>

#include "platform/vcl/application.h"
#include "platform/vcl/graphics.h"
#include "platform/win32/screen.h"
#include "platform/win32/scripteduser.h"
#include "platform/win32/user.h"
#include "system/zyntmsgdlgholder.h"
#include "tests/windowfixture.h"

namespace {

// Each test starts with a holder that has no owner and one dialog item, which becomes index 0 for
// Execute.
class MsgDlgHolderTest : public TWindowTest {
protected:
    TZYNMsgDlgHolder Holder{nullptr};
    // Added in the member initialiser, after Holder is built, so Dlg points at the item that
    // Execute(0) shows.
    TZYNMsgDlg* Dlg = Holder.GetMessages()->Add();
};

}  // namespace

// The three cases run in order on the same item, so each case resets Fired and sets its own char
// case before the dialog opens.
TEST_F(MsgDlgHolderTest, TheTypedTextIsReturnedUnderEachCharCase) {
    struct TCase {
        TEditCharCase CharCase;
        const char* Button;
        TModalResult Result;
        const char* Text;
    };
    // The expected text is the typed "Report 7b" after the edit's char case is applied, for
    // example ecUpperCase gives "REPORT 7B"; the cancelled cases still expect the text.
    const TCase Cases[] = {{ecNormal, "&Ok", mrOk, "Report 7b"},
                           {ecUpperCase, "&Cancel", mrCancel, "REPORT 7B"},
                           {ecLowerCase, "&Custom..", mrNone, "report 7b"}};
    // Only the first two buttons get a modal result, so clicking "&Custom.." leaves the dialog
    // open.
    Dlg->GetMsgButton1()->SetModalResult(mrOk);
    Dlg->GetMsgButton2()->SetModalResult(mrCancel);
    std::vector<String> Fired;
    // The sender of the item's events is the item itself, not the holder.
    Dlg->SetOnmrOk([&](TObject* S) {
        EXPECT_EQ(S, Dlg);
        Fired.push_back("OnmrOk");
    });
    Dlg->SetOnmrCancel([&](TObject*) { Fired.push_back("OnmrCancel"); });
    Dlg->SetOnmrNone([&](TObject*) { Fired.push_back("OnmrNone"); });
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Button);
        Fired.clear();
        Dlg->GetEditbox()->SetCharCase(C.CharCase);
        // The script is set up before Execute, because Execute does not return until the dialog is
        // closed.
        TZynScript& User = ZynWhenModal("My Caption").Type("Report 7b").Click(C.Button);
        if (C.Result == mrNone) User.Close();  // the third button has no result
        // Execute returns the typed text whichever button ended the dialog, and the item keeps it
        // as GetLastText.
        EXPECT_EQ(Holder.Execute(0), C.Text);
        EXPECT_EQ(Dlg->GetLastText(), C.Text);
        // Closing the window after the button without a result counts as a cancel, so OnmrCancel
        // is expected there and OnmrNone never fires.
        const char* Event = C.Result == mrOk ? "OnmrOk" : "OnmrCancel";
        EXPECT_EQ(Fired, std::vector<String>{Event});
    }
    // Indexes outside the message list give an empty string and open no dialog.
    EXPECT_EQ(Holder.Execute(1), "");
    EXPECT_EQ(Holder.Execute(-1), "");
}

TEST_F(MsgDlgHolderTest, DefaultsLayoutAndAProposalFromBeforePopup) {
    Dlg->GetEditbox()->SetMaxLength(5);
    Dlg->GetEditbox()->SetColor(clInfoBk);
    Dlg->GetEditbox()->SetFontColor(clMaroon);
    // The handler rewrites both the message and the proposed edit text just before the window is
    // shown.
    Dlg->SetBeforePopup([](TObject*, String& Message, String& EditText) {
        Message = "Name of the folder:";
        EditText = "new";
    });
    ZynWhenModal()
        .Inspect([&](HWND) {
            TZYNMsgDlgForm* W = Dlg->GetWindow();
            ASSERT_NE(W, nullptr);
            const Integer H = W->GetLineHeight();
            // With the defaults the form is 320 wide; the edit is 320 - 80 - 25 = 215 wide at x =
            // 10, and its top is 13 above the client bottom.
            EXPECT_EQ(W->GetClientWidth(), 320);
            EXPECT_EQ(W->GetClientHeight(), 6 * (H + 10));  // a short text
            EXPECT_EQ(W->GetMessageText(), "Name of the folder:");
            EXPECT_EQ(W->GetLabel()->GetCaption(), "Label");
            TEdit* Edit = W->GetEdit();
            EXPECT_EQ(Edit->GetText(), "new");
            EXPECT_EQ(GetFocus(), Edit->GetHandle());
            EXPECT_EQ(Edit->GetLeft(), 10);
            EXPECT_EQ(Edit->GetWidth(), 320 - 80 - 25);
            EXPECT_EQ(Edit->GetTop(), W->GetClientHeight() - Edit->GetHeight() - 13);
            EXPECT_EQ(W->GetLabel()->GetTop(), Edit->GetTop() - H - 4);
            EXPECT_EQ(W->GetBevel()->GetHeight(), W->GetClientHeight() - 9);
            // The edit box paints with the item's colours.
            UpdateWindow(Edit->GetHandle());
            int Back = 0, Ink = 0;
            // Samples the middle row of the edit, leaving out 3 pixels at each side for the
            // border; more than half must show the back colour and at least one pixel the font
            // colour.
            for (int X = 3; X < Edit->GetWidth() - 3; ++X) {
                const POINT P = Edit->ClientToScreen(POINT{X, Edit->GetHeight() / 2});
                Back += ZynScreenPixel(P.x, P.y) == ColorRefOf(clInfoBk);
                Ink += ZynScreenPixel(P.x, P.y) == ColorRefOf(clMaroon);
            }
            EXPECT_GT(Back, Edit->GetWidth() / 2);
            EXPECT_GT(Ink, 0);
        })
        .Key(VK_END)
        .Type("folder")  // the limit of 5 keeps "newfo"
        .Close();
    // VK_END puts the caret after "new", so only the first two letters of "folder" fit in the 5
    // characters.
    EXPECT_EQ(Holder.Execute(0), "newfo");
    EXPECT_EQ(Dlg->GetEditbox()->GetText(), "");  // the proposal was only shown
}

TEST_F(MsgDlgHolderTest, APasswordEditMasksAndAssignCopiesEverything) {
    Dlg->GetEditbox()->SetPasswordChar('*');
    ZynWhenModal()
        .Type("secret")
        .Inspect([&](HWND) {
            // The edit holds all six characters even though it shows them masked, and Execute
            // returns the unmasked text.
            EXPECT_EQ(GetWindowTextLength(Dlg->GetWindow()->GetEdit()->GetHandle()), 6);
            EXPECT_EQ(Dlg->GetWindow()->GetEdit()->GetPasswordChar(), '*');
        })
        .Close();
    EXPECT_EQ(Holder.Execute(0), "secret");

    Dlg->SetMessage("Copied");
    Dlg->SetFormWidth(400);
    Dlg->GetEditbox()->SetCaption("Password:");
    Dlg->GetMsgButton3()->SetDefault(true);
    Dlg->SetOnmrOk([](TObject*) {});
    // SetMessages copies the whole list into a second holder, including the message, width,
    // caption, password character, default button and the OnmrOk handler.
    TZYNMsgDlgHolder Copy(nullptr);
    Copy.SetMessages(Holder.GetMessages());
    TZYNMsgDlg* C = Copy.GetMessages()->GetZYNMsgDlg(0);
    EXPECT_EQ(C->GetMessage(), "Copied");
    EXPECT_EQ(C->GetFormWidth(), 400);
    EXPECT_EQ(C->GetEditbox()->GetCaption(), "Password:");
    EXPECT_EQ(C->GetEditbox()->GetPasswordChar(), '*');
    EXPECT_TRUE(C->GetMsgButton3()->GetDefault());
    EXPECT_TRUE(static_cast<bool>(C->GetOnmrOk()));
}
