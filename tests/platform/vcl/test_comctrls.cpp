// Status bars and page controls: panel texts read from the screen, pages switched by injected
// clicks and keys.
#include <gtest/gtest.h>

#include "platform/vcl/application.h"
#include "platform/vcl/comctrls.h"
#include "platform/vcl/stdctrls.h"
#include "tests/platform/vcl/formfixture.h"

namespace {

// Adds a pixel counter to the form fixture so the tests can tell whether text was drawn in a
// region.
class ComCtrlsTest : public TFormTest {
protected:
    // Pixels of button text inside R of a control.
    static int InkIn(TControl* C, const TRect& R) {
        // Counts only pixels exactly equal to COLOR_BTNTEXT; R is half-open, so its right column
        // and bottom row are left out.
        int N = 0;
        for (int Y = R.top; Y < R.bottom; ++Y)
            for (int X = R.left; X < R.right; ++X)
                N += PixelAt(C, X, Y) == GetSysColor(COLOR_BTNTEXT);
        return N;
    }
};

TEST_F(ComCtrlsTest, StatusBarPaintsItsPanelsOrTheSimpleText) {
    auto* Bar = Add<TStatusBar>(0, 250, 400, 19, "Bar");
    const struct {
        const char* Text;
        int Width;
        TStatusPanelBevel Bevel;
    } Panels[] = {{"Ready", 100, pbLowered}, {"", 80, pbRaised}, {"Line 12", 50, pbNone}};
    // Panels are added in order. The middle one has no text, so its rectangle must hold no ink;
    // the last has no bevel.
    for (const auto& P : Panels) {
        TStatusPanel* Panel = Bar->GetPanels()->Add();
        Panel->SetText(P.Text);
        Panel->SetWidth(P.Width);
        Panel->SetBevel(P.Bevel);
    }
    Repaint();
    EXPECT_GT(InkIn(Bar, Bar->PanelRect(0)), 10);
    EXPECT_EQ(InkIn(Bar, Bar->PanelRect(1)), 0);
    // The third panel is checked over a band from its left edge to x 380 because it stretches to
    // fill the rest of the bar.
    EXPECT_GT(InkIn(Bar, Rect(Bar->PanelRect(2).left, 2, 380, 19)), 10);
    // A status bar sits along the bottom of its form.
    const int W = Form->GetClientWidth();
    // Although it was created at 0, 250 with width 400, the bar is aligned to the bottom and
    // stretched to the client width.
    EXPECT_EQ(Bar->GetLeft(), 0);
    EXPECT_EQ(Bar->GetWidth(), W);
    EXPECT_EQ(Bar->GetTop() + Bar->GetHeight(), Form->GetClientHeight());
    EXPECT_EQ(Bar->PanelRect(2).right, W);                        // the last panel takes the rest
    // x 0 falls on the first panel's lowered bevel, and x 102 lies just inside the second panel,
    // which starts at 100 after the first panel's width.
    EXPECT_EQ(PixelAt(Bar, 0, 2), GetSysColor(COLOR_BTNSHADOW));  // lowered
    EXPECT_EQ(PixelAt(Bar, 102, 2), GetSysColor(COLOR_BTNHIGHLIGHT));     // raised
    // The two pixels at the bottom right fall on the size grip's alternating highlight and shadow
    // lines.
    EXPECT_EQ(PixelAt(Bar, W - 1, 17), GetSysColor(COLOR_BTNHIGHLIGHT));  // the size grip
    EXPECT_EQ(PixelAt(Bar, W - 2, 17), GetSysColor(COLOR_BTNSHADOW));
    Bar->SetSimpleText("Working");
    // In simple mode only SimpleText is drawn, at the left. The panel bevels are gone, so x 0
    // shows the plain face colour.
    Bar->SetSimplePanel(true);
    Repaint();
    EXPECT_GT(InkIn(Bar, Rect(0, 0, 60, 19)), 10);
    EXPECT_EQ(InkIn(Bar, Rect(100, 0, 390, 19)), 0);
    EXPECT_EQ(PixelAt(Bar, 0, 2), GetSysColor(COLOR_BTNFACE));
}

TEST_F(ComCtrlsTest, PageControlSwitchesPagesByClicksAndCtrlTab) {
    auto* Pages = Add<TPageControl>(10, 10, 300, 200, "Pages");
    TTabSheet* Sheets[3];
    const char* Captions[] = {"General", "Advanced", "About"};
    for (int I = 0; I < 3; ++I) {
        // Each sheet is owned by the form and joins the page control through SetPageControl.
        Sheets[I] = new TTabSheet(Form.get());
        Sheets[I]->SetCaption(Captions[I]);
        Sheets[I]->SetPageControl(Pages);
    }
    ZynPumpMessages();
    EXPECT_EQ(Pages->GetActivePage(), Sheets[0]);  // the first page shows at once
    std::vector<String> Events;
    bool Allow = true;
    // OnChanging can refuse a change by leaving A false; Allow is read on each call, so the test
    // can switch it between clicks.
    Pages->SetOnChanging([&](TObject*, bool& A) {
        Events.push_back("changing");
        A = Allow;
    });
    Pages->SetOnChange([&](TObject*) { Events.push_back("change"); });
    auto ClickTab = [&](int I) {
        const TRect R = Pages->TabRect(I);
        ClickAt(Pages, (R.left + R.right) / 2, (R.top + R.bottom) / 2);
    };
    ClickTab(1);
    EXPECT_EQ(Pages->GetActivePage(), Sheets[1]);
    EXPECT_TRUE(IsWindowVisible(Sheets[1]->GetHandle()));
    EXPECT_FALSE(Sheets[0]->GetVisible());
    EXPECT_EQ(Events, (std::vector<String>{"changing", "change"}));
    Allow = false;
    ClickTab(2);
    // With Allow false, the click on the third tab is refused and the second tab stays active.
    EXPECT_EQ(Pages->GetActivePage(), Sheets[1]);
    Allow = true;
    // Ctrl+Tab moves to the next visible tab: from index 1 to 2 here, then round from 2 to 0.
    ZynKeyPress(VK_TAB, ZYN_CTRL);
    ZynPumpMessages();
    EXPECT_EQ(Pages->GetActivePage(), Sheets[2]);
    ZynKeyPress(VK_TAB, ZYN_CTRL);  // round to the first
    ZynPumpMessages();
    EXPECT_EQ(Pages->GetActivePage(), Sheets[0]);
    Sheets[1]->SetTabVisible(false);  // skipped
    ZynKeyPress(VK_TAB, ZYN_CTRL);
    ZynPumpMessages();
    // With sheet 1 hidden, Ctrl+Tab from index 0 lands on 2.
    EXPECT_EQ(Pages->GetActivePage(), Sheets[2]);
    // Moving sheet 2 to index 0 pushes the others down one place, so sheet 0 now sits at index 1.
    Sheets[2]->SetPageIndex(0);
    EXPECT_EQ(Pages->GetPage(0), Sheets[2]);
    EXPECT_EQ(Sheets[0]->GetPageIndex(), 1);
    // The active tab is drawn raised above the others: its top edge is 2 pixels higher.
    Repaint();
    const TRect Active = Pages->TabRect(0), Other = Pages->TabRect(1);
    // Row 0 holds the active tab's light top edge. An inactive tab shows the face colour there and
    // has its light edge at row 2.
    EXPECT_EQ(PixelAt(Pages, Active.left + 5, 0), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(PixelAt(Pages, Other.left + 5, 0), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(PixelAt(Pages, Other.left + 5, 2), GetSysColor(COLOR_3DLIGHT));
}

TEST_F(ComCtrlsTest, CtrlTabTurnsThePagesFromAControlInsideThem) {
    auto* Pages = Add<TPageControl>(10, 10, 300, 200, "Pages");
    TTabSheet* Sheets[2];
    for (auto*& Sheet : Sheets) {
        Sheet = new TTabSheet(Form.get());
        Sheet->SetPageControl(Pages);
    }
    // The edit is placed inside the first sheet, so focus sits within the page control.
    auto* Edit = Add<TEdit>(10, 10, 100, 21, "Edit", Sheets[0]);
    auto* Outside = Add<TEdit>(10, 230, 100, 21, "Outside");
    Edit->SetFocus();
    ZynKeyPress(VK_TAB, ZYN_CTRL);
    Application->ProcessMessages();  // the form's dialog keys
    EXPECT_EQ(Pages->GetActivePage(), Sheets[1]);
    Pages->SetActivePage(Sheets[0]);  // back; Ctrl+Shift+Tab goes backwards round to the last
    Edit->SetFocus();
    // With two sheets, going backwards from index 0 wraps round to index 1.
    ZynKeyPress(VK_TAB, ZYN_CTRL | ZYN_SHIFT);
    Application->ProcessMessages();
    EXPECT_EQ(Pages->GetActivePage(), Sheets[1]);
    Outside->SetFocus();  // outside the page control Ctrl+Tab turns nothing
    ZynKeyPress(VK_TAB, ZYN_CTRL);
    Application->ProcessMessages();
    EXPECT_EQ(Pages->GetActivePage(), Sheets[1]);
}

}  // namespace
