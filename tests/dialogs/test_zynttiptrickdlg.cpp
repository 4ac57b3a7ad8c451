// The tips window, answered by the scripted user.
#include <gtest/gtest.h>

#include "dialogs/zynttiptrickdlg.h"
#include "platform/vcl/buttons.h"
#include "platform/win32/scripteduser.h"
#include "tests/windowfixture.h"

namespace {

using TipsTest = TWindowTest;

}  // namespace

TEST_F(TipsTest, TwoTipsAlternateAndOkCloses) {
    TZYNTipTricks Tips(nullptr);
    Tips.SetTipDlgCaption("Tip of the day");
    Tips.GetTips()->Add("First tip");
    Tips.GetTips()->Add("Second tip");
    std::vector<Integer> Shown;
    TObject* NewTipSender = nullptr;
    Tips.SetOnNewTip([&](TObject* Sender, Integer TipNo) {
        Shown.push_back(TipNo);
        NewTipSender = Sender;
    });
    bool OkFired = false;
    // OkFired is set only when the sender is the tips window itself, and that is checked while the
    // window still exists.
    Tips.SetOnOk([&](TObject* Sender) { OkFired = Sender == Tips.GetWindow(); });
    // The script is armed before Execute, because Execute shows the window modally and returns
    // only after the scripted Ok closes it.
    ZynWhenModal("Tip of the day")
        .Inspect([&](HWND) {
            EXPECT_EQ(Tips.GetWindow()->GetTipLabel()->GetCaption(),
                      Tips.GetTips()->Get(Tips.GetLastTip()));
        })
        .Click("Next Tip")
        .Click("Next Tip")
        .Click("Next Tip")
        .Click("Ok");
    EXPECT_TRUE(Tips.Execute());
    // One notification for the tip shown on opening plus one per Next Tip click: 1 + 3 = 4.
    ASSERT_EQ(Shown.size(), 4u);
    // With two tips, each click must move to the other tip, so neighbours always differ, as in
    // 0,1,0,1.
    for (size_t I = 1; I < Shown.size(); ++I) EXPECT_NE(Shown[I], Shown[I - 1]);
    EXPECT_NE(NewTipSender, nullptr);
    EXPECT_TRUE(OkFired);
    // Once the window has closed, GetWindow is null and NextTip and CloseTips report false.
    EXPECT_EQ(Tips.GetWindow(), nullptr);
    EXPECT_FALSE(Tips.NextTip());
    EXPECT_FALSE(Tips.CloseTips());
}

TEST_F(TipsTest, NoTipsOneTipAndTheStartupSwitch) {
    TZYNTipTricks Tips(nullptr);
    Tips.SetTipDlgCaption("Tips");
    int NewTips = 0;
    Tips.SetOnNewTip([&](TObject*, Integer) { ++NewTips; });
    ZynWhenModal("Tips")
        .Inspect([&](HWND) {
            EXPECT_EQ(Tips.GetWindow()->GetTipLabel()->GetCaption(), "No more Tips found");
        })
        .Click("Ok");
    EXPECT_TRUE(Tips.Execute());
    // With an empty list, the label shows the fallback text and no new-tip event fires.
    EXPECT_EQ(NewTips, 0);

    // A single tip is shown again instead of searching for another one for ever.
    Tips.GetTips()->Add("The only tip");
    ZynWhenModal("Tips").Click("Next Tip").Click("Next Tip").Click("Ok");
    EXPECT_TRUE(Tips.Execute());
    // One event on opening plus one for each of the two clicks, all landing on the same tip.
    EXPECT_EQ(NewTips, 3);
    // With one tip, index 0 is the only one it can land on.
    EXPECT_EQ(Tips.GetLastTip(), 0);

    // Clearing the check box switches the tips off: the next Execute shows nothing.
    TObject* CheckSender = nullptr;
    Tips.SetOnCheckClick([&](TObject* Sender) { CheckSender = Sender; });
    ZynWhenModal("Tips").Click("Show Tips At Startup").Click("Ok");
    EXPECT_TRUE(Tips.Execute());
    EXPECT_FALSE(Tips.GetSetupCheckbox()->GetChecked());
    EXPECT_NE(CheckSender, nullptr);
    // The cleared box makes Execute return false, so no script is armed for this call.
    EXPECT_FALSE(Tips.Execute());
}

TEST_F(TipsTest, ButtonDetailsReachTheOpenWindowAndThePanelHasItsColour) {
    TZYNTipTricks Tips(nullptr);
    Tips.SetTipDlgCaption("Tips");
    Tips.SetColor(RGB(255, 255, 192));
    Tips.GetCustom1BitBtn()->SetCaption("&Web");
    int Custom = 0;
    Tips.SetOnCustom1([&](TObject*) { ++Custom; });
    ZynWhenModal("Tips")
        .Click("&Web")
        .Inspect([&](HWND Window) {
            // The caption changes after opening, so the finder below only succeeds if the live
            // button follows it.
            Tips.GetCustom2BitBtn()->SetCaption("&Forum");  // while open: the button follows
            POINT At;
            EXPECT_TRUE(ZynFindClickPoint(Window, "&Forum", At));
            // Inside the tip panel, away from text and picture.
            HDC DC = GetWindowDC(Window);
            RECT R;
            GetWindowRect(Window, &R);
            POINT Client{0, 0};
            ClientToScreen(Window, &Client);
            // The window DC counts from the window's top-left, so client point (30,190) is shifted
            // by the client origin minus the window rectangle.
            EXPECT_EQ(GetPixel(DC, Client.x - R.left + 30, Client.y - R.top + 190),
                      RGB(255, 255, 192));
            ReleaseDC(Window, DC);
        })
        .Click("Ok");
    EXPECT_TRUE(Tips.Execute());
    EXPECT_EQ(Custom, 1);
    // The details let go of the window's buttons with the window.
    Tips.GetCustom2BitBtn()->SetCaption("&Help");
    // Setting a caption after closing must not reach the destroyed button.
    EXPECT_EQ(Tips.GetCustom2BitBtn()->GetLinkedButton(), nullptr);
}
