// Message dialogs and input boxes, answered by the scripted user through injected input.
#include <gtest/gtest.h>

#include <memory>

#include "platform/vcl/application.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/stdctrls.h"
#include "platform/win32/help.h"
#include "platform/win32/scripteduser.h"
#include "platform/win32/windowtree.h"
#include "tests/windowfixture.h"

namespace {

using MessageDlgTest = TWindowTest;

}  // namespace

// Each case pairs a dialog type with a button set. The title the script waits for follows the
// type, so mtConfirmation gives "Confirm" and mtError gives "Error". The clicked caption must map
// to the expected modal result.
TEST_F(MessageDlgTest, EachButtonAnswersItsModalResult) {
    struct TCase {
        TMsgDlgType Type;
        TMsgDlgButtons Buttons;
        const char* Title;
        const char* Click;
        TModalResult Expected;
    };
    const TCase Cases[] = {
        {mtConfirmation, mbYesNoCancel, "Confirm", "&Yes", mrYes},
        {mtConfirmation, mbYesNoCancel, "Confirm", "&No", mrNo},
        {mtWarning, mbOKCancel, "Warning", "Cancel", mrCancel},
        {mtError, mbAbortRetryIgnore, "Error", "&Retry", mrRetry},
        {mtError, mbAbortRetryIgnore, "Error", "&Abort", mrAbort},
        {mtInformation, TMsgDlgButtons{mbOK}, "Information", "OK", mrOk},
        {mtConfirmation, mbYesAllNoAllCancel, "Confirm", "Yes to &All", mrYesToAll},
        {mtConfirmation, mbYesAllNoAllCancel, "Confirm", "N&o to All", mrNoToAll},
        {mtConfirmation, TMsgDlgButtons{mbAll, mbIgnore}, "Confirm", "&All", mrAll},
    };
    for (const TCase& C : Cases) {
        // SCOPED_TRACE tags any failure inside the loop with the button caption, so a failing case
        // can be told apart from the others.
        SCOPED_TRACE(C.Click);
        // The script has to be set up before MessageDlg is called, because MessageDlg blocks until
        // the dialog ends. The captions carry their access-key ampersands, as in "&Yes".
        ZynWhenModal(C.Title).Click(C.Click);
        EXPECT_EQ(MessageDlg("Replace the file?", C.Type, C.Buttons, 0), C.Expected);
    }
}

TEST_F(MessageDlgTest, TheDialogShowsItsTextIconAndButtonsInOrder) {
    // CreateMessageDialog builds the form without running it. The unique_ptr frees it at the end
    // of the test.
    std::unique_ptr<TForm> Dialog(
        CreateMessageDialog("Replace the file?", mtConfirmation, mbYesNoCancel));
    EXPECT_EQ(Dialog->GetCaption(), "Confirm");
    const char* Names[] = {"Yes", "No", "Cancel"};
    // Starting at -1 lets the first button pass at any left position of 0 or more. Each later
    // button must then lie strictly right of the one before it.
    Integer Left = -1;
    for (const char* Name : Names) {
        auto* Button = dynamic_cast<TButton*>(Dialog->FindComponent(Name));
        ASSERT_NE(Button, nullptr) << Name;
        EXPECT_GT(Button->GetLeft(), Left) << Name;  // left to right in the order of the kinds
        Left = Button->GetLeft();
    }
    EXPECT_TRUE(static_cast<TButton*>(Dialog->FindComponent("Yes"))->GetDefault());
    EXPECT_TRUE(static_cast<TButton*>(Dialog->FindComponent("Cancel"))->GetCancel());
    // Only the requested kinds get a button: mbYesNoCancel has no OK.
    EXPECT_EQ(Dialog->FindComponent("OK"), nullptr);
    auto* Text = dynamic_cast<TLabel*>(Dialog->FindComponent("Message"));
    ASSERT_NE(Text, nullptr);
    EXPECT_EQ(Text->GetCaption(), "Replace the file?");
    // The icon sits left of the text; the picture is the confirmation one (blue disc).
    Dialog->Show();
    // The dialog must be shown and its messages pumped so that it has painted before any pixel is
    // read.
    ZynPumpMessages();
    // The text must start at x of at least 12 + 32 = 44, which keeps it clear of the icon.
    EXPECT_GE(Text->GetLeft(), 12 + 32);
    // Each GetDC is paired with the ReleaseDC below.
    HDC DC = GetDC(Dialog->GetHandle());
    EXPECT_EQ(GetPixel(DC, 12 + 4, 12 + 16), RGB(0, 64, 192));
    ReleaseDC(Dialog->GetHandle(), DC);
    Dialog->Hide();
}

TEST_F(MessageDlgTest, PositionHelpAndShowMessage) {
    // At a given place.
    ZynWhenModal("Information").Inspect([](HWND Box) {
        RECT R;
        GetWindowRect(Box, &R);
        EXPECT_EQ(R.left, 40);
        EXPECT_EQ(R.top, 30);
    }).Click("OK");
    EXPECT_EQ(MessageDlgPos("Placed", mtInformation, TMsgDlgButtons{mbOK}, 0, 40, 30), mrOk);

    // The help button asks the viewer for the topic and leaves the dialog open.
    Application->SetHelpFile("/usr/share/doc/editor.hlp");
    ZynClearHelpRequests();
    // Help is clicked first; because it leaves the dialog open, the chained OK click then ends it
    // with mrOk.
    ZynWhenModal("Warning").Click("&Help").Click("OK");
    EXPECT_EQ(MessageDlg("Low on disk", mtWarning, TMsgDlgButtons{mbOK, mbHelp}, 701), mrOk);
    const auto Requests = ZynHelpRequests();
    ASSERT_EQ(Requests.size(), 1u);
    EXPECT_EQ(Requests[0].HelpFile, "/usr/share/doc/editor.hlp");
    EXPECT_EQ(Requests[0].Command, HELP_CONTEXT);
    // Data is the help context 701 that was passed as MessageDlg's last argument.
    EXPECT_EQ(Requests[0].Data, 701u);
    Application->SetHelpFile("");

    // ShowMessage is titled with the application's title.
    ZynWhenModal(Application->GetTitle()).Click("OK");
    ShowMessage("Done.");
}

TEST_F(MessageDlgTest, InputQueryReturnsTheTypedTextOnlyForOK) {
    String Value = "draft";
    // The text is typed before OK is clicked, so "report" replaces the selected "draft".
    ZynWhenModal("Save as").Type("report").Click("OK");
    EXPECT_TRUE(InputQuery("Save as", "File name:", Value));
    EXPECT_EQ(Value, "report");  // the old text was selected: typing replaced it

    // Cancel returns false and leaves Value untouched, even though "lost" was typed.
    ZynWhenModal("Save as").Type("lost").Click("Cancel");
    EXPECT_FALSE(InputQuery("Save as", "File name:", Value));
    EXPECT_EQ(Value, "report");

    // Closing the box without any button makes InputBox return its default, "old".
    ZynWhenModal("Rename").Close();
    EXPECT_EQ(InputBox("Rename", "New name:", "old"), "old");
}
