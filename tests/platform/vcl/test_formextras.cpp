// What a form gives its controls besides their own behaviour: hints shown after the pause,
// message boxes of the application answered by a scripted user, and the parent's font.
#include <gtest/gtest.h>

#include <thread>

#include "platform/vcl/application.h"
#include "platform/vcl/graphics.h"
#include "platform/vcl/stdctrls.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/scripteduser.h"
#include "tests/platform/vcl/formfixture.h"

namespace {

using FormExtrasTest = TFormTest;

// Shows the hint of a control that has the mouse, after the pause: the pixel 20 pixels below
// the pointer (where the hint window's top left goes) and a few pixels in.
COLORREF HintPixelAfterPause(TControl* Control, Integer Pause) {
    Application->SetHintPause(static_cast<Integer>(Pause));
    const POINT At = Control->ClientToScreen(POINT{10, 10});
    ZynMouseMoveTo(At);
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(Pause * 3));
    Application->ProcessMessages();
    return ZynScreenPixel(At.x + 4, At.y + 24);
}

// The hint window lives as long as the application: the fixture makes it before it counts the
// windows a test leaves.
class HintTest : public TFormTest {
protected:
    void SetUp() override {
        MakeHintWindow();
        ZynPumpMessages();
        TFormTest::SetUp();
    }
    static void MakeHintWindow() {
        TForm First(nullptr);
        First.SetBounds(300, 300, 200, 100);
        auto* Control = new TButton(&First);
        Control->SetParent(&First);
        Control->SetHint("x");
        Control->SetShowHint(true);
        First.Show();
        HintPixelAfterPause(Control, 10);
        ZynKeyPress(VK_SHIFT);
        Application->ProcessMessages();
    }
    void TearDown() override {
        Application->SetHintPause(500);
        TFormTest::TearDown();
    }
};

TEST_F(HintTest, HintsShowBelowThePointerAfterThePauseAndGoOnAKey) {
    const COLORREF Info = GetSysColor(COLOR_INFOBK);
    auto* Save = Add<TButton>(20, 20, 75, 25, "Save");
    Save->SetHint("Save|Writes the file");
    Save->SetShowHint(true);
    auto* Quiet = Add<TButton>(120, 20, 75, 25, "Quiet");
    Quiet->SetHint("Nothing to say");  // ShowHint off
    EXPECT_NE(HintPixelAfterPause(Quiet, 20), Info);
    EXPECT_EQ(Application->GetHint(), "Nothing to say");
    EXPECT_EQ(HintPixelAfterPause(Save, 20), Info);
    EXPECT_EQ(Application->GetHint(), "Writes the file");
    ZynKeyPress(VK_SHIFT);
    Application->ProcessMessages();
    const POINT At = Save->ClientToScreen(POINT{10, 10});
    EXPECT_NE(ZynScreenPixel(At.x + 4, At.y + 24), Info);
}

TEST_F(FormExtrasTest, ApplicationMessageBoxesAreAnsweredByTheScriptedUser) {
    ZynWhenModal("Confirm").Click("&Yes");
    EXPECT_EQ(Application->MessageBox("Save the file?", "Confirm", MB_YESNO), IDYES);
    // Without a caption the box is titled with the application's title.
    ZynWhenModal(Application->GetTitle()).Click("&No");
    EXPECT_EQ(Application->MessageBox("Again?", "", MB_YESNO), IDNO);
}

TEST_F(FormExtrasTest, ControlsWithParentFontFollowTheirFormUntilGivenTheirOwn) {
    auto* Edit = Add<TEdit>(10, 10, 150, 21, "Edit");
    Form->GetFont()->SetSize(14);
    EXPECT_TRUE(Edit->GetParentFont());
    EXPECT_EQ(Edit->GetFont()->GetSize(), 14);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessage(Edit->GetHandle(), WM_GETFONT, 0, 0)),
              Edit->GetFont()->GetHandle());
    Edit->GetFont()->SetSize(9);
    EXPECT_FALSE(Edit->GetParentFont());
    Form->GetFont()->SetSize(20);
    EXPECT_EQ(Edit->GetFont()->GetSize(), 9);
}

}  // namespace
