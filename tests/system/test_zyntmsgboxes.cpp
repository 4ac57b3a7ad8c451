// Predefined message boxes shown by index, answered by the scripted user.
#include <gtest/gtest.h>

#include "platform/vcl/application.h"
#include "platform/vcl/stdctrls.h"
#include "platform/win32/scripteduser.h"
#include "platform/win32/sound.h"
#include "system/zyntmsgboxes.h"
#include "tests/windowfixture.h"

using zyntmsgboxes::TZYNMessage;

namespace {

using MsgBoxesTest = TWindowTest;

// The text a shown message dialog displays.
String ShownText(HWND Dialog) {
    // Finds the application form whose window is the dialog and returns the caption of its label
    // named Message; in any other case the test fails without stopping.
    for (Integer I = 0; I < Screen->GetFormCount(); ++I)
        if (Screen->GetForm(I)->GetHandle() == Dialog)
            if (auto* Text = dynamic_cast<TLabel*>(Screen->GetForm(I)->FindComponent("Message")))
                return Text->GetCaption();
    ADD_FAILURE() << "no message dialog";
    return String();
}

}  // namespace

TEST_F(MsgBoxesTest, EveryAnswerFiresItsOwnEvent) {
    // One click per case: the buttons shown, the caption clicked as the dialog spells it with its
    // accelerator mark, the modal result expected and the single event, if any, that must fire.
    struct TCase {
        TMsgDlgButtons Buttons;
        const char* Click;
        Integer Result;
        const char* Event;  // nullptr: none fires
    };
    // The to-all answers still return their results, but no event fires for them.
    const TCase Cases[] = {
        {mbOKCancel, "OK", mrOk, "OnOk"},
        {mbOKCancel, "Cancel", mrCancel, "OnCancel"},
        {mbAbortRetryIgnore, "&Abort", mrAbort, "OnAbort"},
        {mbAbortRetryIgnore, "&Retry", mrRetry, "OnRetry"},
        {mbAbortRetryIgnore, "&Ignore", mrIgnore, "OnIgnore"},
        {mbYesNoCancel, "&Yes", mrYes, "OnYes"},
        {mbYesNoCancel, "&No", mrNo, "OnNo"},
        {mbYesAllNoAllCancel, "Yes to &All", mrYesToAll, nullptr},
        {mbYesAllNoAllCancel, "N&o to All", mrNoToAll, nullptr},
        {TMsgDlgButtons{mbAll, mbCancel}, "&All", mrAll, "OnAll"},
    };
    TZYNMsgBoxes Boxes(nullptr);
    TZYNMessage* Box = Boxes.GetMessages()->Add();
    std::vector<String> Fired;
    // Name is copied into each handler because Record's parameter ends with the call; Fired is
    // shared by reference.
    auto Record = [&](const char* Name) { return [&, Name](TObject*) { Fired.push_back(Name); }; };
    Box->SetOnOk(Record("OnOk"));
    Box->SetOnCancel(Record("OnCancel"));
    Box->SetOnAbort(Record("OnAbort"));
    Box->SetOnRetry(Record("OnRetry"));
    Box->SetOnIgnore(Record("OnIgnore"));
    Box->SetOnYes(Record("OnYes"));
    Box->SetOnNo(Record("OnNo"));
    Box->SetOnAll(Record("OnAll"));
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Click);
        Fired.clear();
        Box->SetButtons(C.Buttons);
        ZynWhenModal().Click(C.Click);
        // Execute returns the answer and also stores it on the item.
        EXPECT_EQ(Boxes.Execute(0), C.Result);
        EXPECT_EQ(Box->GetResult(), C.Result);
        EXPECT_EQ(Fired, C.Event ? std::vector<String>{C.Event} : std::vector<String>{});
    }
}

// While the box is shown, checks the sound, the placement and the text produced by both
// BeforePopup hooks.
TEST_F(MsgBoxesTest, TextHooksBeepAndPlace) {
    TZYNMsgBoxes Boxes(nullptr);
    TZYNMessage* Box = Boxes.GetMessages()->Add();
    Box->SetCaption("Disk %d is full");
    Box->SetSound(bExclamation);
    Box->SetMsgType(mtWarning);
    Box->SetButtons(TMsgDlgButtons{mbOK});
    Box->SetYPosition(200);
    // The item's handler runs first; both change the same text.
    Box->SetBeforePopup([](TObject*, String& Text) { Text.replace(Text.find("%d"), 2, "2"); });
    Boxes.SetBeforePopup([](TObject* Sender, String& Text) {
        // The holder's hook is called with the message item as sender.
        EXPECT_NE(dynamic_cast<TZYNMessage*>(Sender), nullptr);
        Text += "!";
    });
    const size_t Sounds = ZynPlayedSystemSounds().size();
    ZynWhenModal("Warning")
        .Inspect([](HWND Dialog) {
            EXPECT_EQ(ZynPlayedSystemSounds().back(), MB_ICONEXCLAMATION);  // before showing
            RECT R;
            GetWindowRect(Dialog, &R);
            EXPECT_EQ(R.top, 200);  // a Y of its own places the box though X is -1
            EXPECT_EQ(ShownText(Dialog), "Disk 2 is full!");
        })
        .Click("OK");
    Boxes.Execute(0);
    EXPECT_EQ(ZynPlayedSystemSounds().size(), Sounds + 1);
    EXPECT_EQ(Box->GetCaption(), "Disk %d is full");  // the hooks changed only the shown text
}

TEST_F(MsgBoxesTest, IndexesPositionsDefaultsAndCopies) {
    TZYNMsgBoxes Boxes(nullptr);
    // An index outside the list returns 0 and shows nothing: -1 always, and 0 while the list is
    // empty.
    EXPECT_EQ(Boxes.Execute(-1), 0);
    EXPECT_EQ(Boxes.Execute(0), 0);
    TZYNMessage* Box = Boxes.GetMessages()->Add();
    // One item exists now, so index 1 is still out of range.
    EXPECT_EQ(Boxes.Execute(1), 0);

    // A new item.
    EXPECT_EQ(Box->GetCaption(), "Place your Message here");
    EXPECT_EQ(Box->GetButtons(), mbOKCancel);
    EXPECT_EQ(Box->GetButtons().ToInt(), 12u);
    EXPECT_EQ(Box->GetMsgType(), mtInformation);
    EXPECT_EQ(Box->GetXPosition(), -1);
    EXPECT_EQ(Box->GetYPosition(), -1);
    Box->SetCaption("");
    // An empty caption makes the display name a fixed placeholder.
    EXPECT_EQ(Box->GetDisplayName(), "No message defined");

    // -1 centres both ways; below -1 is ignored.
    Box->SetXPosition(10);
    Box->SetYPosition(200);
    Box->SetXPosition(-5);
    // -5 is below -1, so X keeps 10.
    EXPECT_EQ(Box->GetXPosition(), 10);
    Box->SetXPosition(-1);
    // Setting X to -1 also resets Y from 200.
    EXPECT_EQ(Box->GetYPosition(), -1);

    // A copy sets Y after X, so X = 10 with Y = -1 comes out as both -1.
    Box->SetXPosition(10);
    Box->SetOnYes([](TObject*) {});
    TZYNMessage* Copy = Boxes.GetMessages()->Add();
    Copy->Assign(Box);
    EXPECT_EQ(Copy->GetXPosition(), -1);
    EXPECT_EQ(Copy->GetYPosition(), -1);
    // Assign copies event handlers as well as properties.
    EXPECT_TRUE(static_cast<bool>(Copy->GetOnYes()));

    // Delete never raises: a bad index goes to the application's exception handler.
    String Reported;
    Application->SetOnException([&](TObject*, Exception* E) { Reported = E->GetMessage(); });
    // Index 5 with two items is out of range: the result is false and a message is reported.
    EXPECT_FALSE(Boxes.GetMessages()->Delete(5));
    EXPECT_FALSE(Reported.empty());
    // Index 1 is the copy; the first item remains.
    EXPECT_TRUE(Boxes.GetMessages()->Delete(1));
    EXPECT_EQ(Boxes.GetMessages()->GetCount(), 1);
    // Removes the handler, which refers to the local Reported.
    Application->SetOnException(nullptr);
}

TEST_F(MsgBoxesTest, AnEmptiedTextShowsAnEmptyBox) {
    TZYNMsgBoxes Boxes(nullptr);
    Boxes.GetMessages()->Add();
    // A hook may clear the text completely; the box is still shown with the default OK and Cancel
    // buttons.
    Boxes.SetBeforePopup([](TObject*, String& Text) { Text.clear(); });
    ZynWhenModal("Information")
        .Inspect([](HWND Dialog) { EXPECT_EQ(ShownText(Dialog), ""); })
        .Click("Cancel");
    EXPECT_EQ(Boxes.Execute(0), mrCancel);
}
