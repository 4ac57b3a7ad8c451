/*
 * Tests the display-mode component against a list of six modes set in SetUp. Each mode also says
 * whether switching to it succeeds, needs a restart, or fails. Watch hooks every event to append a
 * word to Events, so each test compares one string that shows which events fired and in what
 * order. In the shown cases a switch attempt reports AfterChange with the chosen text, then its
 * outcome. Registry writability and the log of session ends come from the helpers in the platform
 * headers.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/display.h"
#include "platform/win32/registry.h"
#include "platform/win32/security.h"
#include "platform/win32/session.h"
#include "system/zyntdisplaymanager.h"

namespace {

class DisplayManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The two 1024x768 entries differ only in refresh rate, so they list as the same text;
        // 640x480 fails to switch and 800x600 at 32 bits needs a restart.
        ZynSetDisplayModes({{1024, 768, 32, 60, zmbSwitches},
                            {1024, 768, 32, 75, zmbSwitches},
                            {800, 600, 16, 60, zmbSwitches},
                            {800, 600, 32, 60, zmbNeedsRestart},
                            {640, 480, 8, 60, zmbFails},
                            {1280, 1024, 32, 60, zmbSwitches}});
    }
    // Every event of the manager, in order, as one text.
    void Watch(TZYNDisplayManager& M) {
        // Note builds one handler per event name; What points at a string literal, which lives for
        // the whole program, so capturing the pointer is enough.
        auto Note = [this](const char* What) {
            return [this, What](TObject*) { Events += std::string(What) + " "; };
        };
        M.SetOnAlreadyActive(Note("already"));
        M.SetOnSuccess(Note("success"));
        M.SetOnFailed(Note("failed"));
        M.SetOnNoStore(Note("nostore"));
        M.SetOnRebootFail(Note("rebootfail"));
        M.SetBeforeRestart(Note("beforerestart"));
        M.SetAfterChange([this](TObject*, const String& Mode) { Events += "after(" + Mode + ") "; });
    }
    std::string Events;
};

TEST_F(DisplayManagerTest, ListsTheModesAndTakesOnlyAListedText) {
    TZYNDisplayManager M(nullptr);
    ASSERT_EQ(M.GetModes()->GetCount(), 6);
    EXPECT_EQ(M.GetModes()->Get(0), "1024x768 (32-bit)");
    EXPECT_EQ(M.GetModes()->Get(1), "1024x768 (32-bit)");  // two rates, one text
    EXPECT_EQ(M.GetCurrentMode(), "1024x768 (32-bit)");
    EXPECT_EQ(M.GetMode(), "");
    // Matching is exact text: the upper-case X and the unlisted 320x200 are both rejected, so only
    // the first call changes Mode.
    M.SetMode("800x600 (16-bit)");
    M.SetMode("800X600 (32-bit)");
    M.SetMode("320x200 (8-bit)");
    EXPECT_EQ(M.GetMode(), "800x600 (16-bit)");
    // Setting the current mode does not switch the display, even to a listed text; it still reads
    // as before.
    M.SetCurrentMode("640x480 (8-bit)");
    EXPECT_EQ(M.GetCurrentMode(), "1024x768 (32-bit)");
}

TEST_F(DisplayManagerTest, ExecuteReportsEachOutcome) {
    struct TCase {
        const char* Mode;
        bool Writable;
        bool Result;
        const char* Events;
        const char* CurrentAfter;
    };
    // An empty Mode fires nothing. The current mode fires only "already". A failing switch reports
    // after and then failed, keeping the old mode. A plain switch succeeds. With the registry
    // read-only the switch still happens but cannot be stored, so Execute returns false with
    // nostore.
    const TCase Cases[] = {
        {"", true, false, "", "1024x768 (32-bit)"},
        {"1024x768 (32-bit)", true, false, "already ", "1024x768 (32-bit)"},
        {"640x480 (8-bit)", true, false, "after(640x480 (8-bit)) failed ", "1024x768 (32-bit)"},
        {"800x600 (16-bit)", true, true, "after(800x600 (16-bit)) success ", "800x600 (16-bit)"},
        {"1280x1024 (32-bit)", false, false, "after(1280x1024 (32-bit)) nostore ",
         "1280x1024 (32-bit)"},
    };
    for (const TCase& C : Cases) {
        // A fresh manager per case keeps Mode and handlers from carrying over between rows.
        TZYNDisplayManager M(nullptr);
        Watch(M);
        Events.clear();
        ZynSetDisplayRegistryWritable(C.Writable);
        M.SetMode(C.Mode);
        EXPECT_EQ(M.Execute(), C.Result) << C.Mode;
        EXPECT_EQ(Events, C.Events) << C.Mode;
        EXPECT_EQ(M.GetCurrentMode(), C.CurrentAfter) << C.Mode;
    }
}

TEST_F(DisplayManagerTest, AModeThatNeedsARestartRestartsUnlessTheHandlerSaysNo) {
    TZYNDisplayManager M(nullptr);
    Watch(M);
    M.SetMode("800x600 (32-bit)");
    // RebootNow is true on entry; setting it false cancels the restart, so Execute returns false,
    // BeforeRestart does not fire and no session end is recorded.
    M.SetRestartRequest([this](TObject*, bool& RebootNow) {
        EXPECT_TRUE(RebootNow);
        Events += "request ";
        RebootNow = false;
    });
    EXPECT_FALSE(M.Execute());
    EXPECT_EQ(Events, "after(800x600 (32-bit)) request ");
    EXPECT_TRUE(ZynSessionEnds().empty());

    Events.clear();
    // Leaving RebootNow untouched lets the restart go ahead: BeforeRestart fires, one reboot
    // session end is logged, and Execute returns true.
    M.SetRestartRequest([this](TObject*, bool&) { Events += "request "; });
    EXPECT_TRUE(M.Execute());
    EXPECT_EQ(Events, "after(800x600 (32-bit)) request beforerestart ");
    const auto Ends = ZynSessionEnds();
    ASSERT_EQ(Ends.size(), 1u);
    EXPECT_EQ(Ends[0].Flags, EWX_REBOOT);
    EXPECT_TRUE(Ends[0].Ended);
    // The privilege is given up again, and the restart brought in the stored mode.
    EXPECT_FALSE(ZynPrivilegeEnabled(SE_SHUTDOWN_NAME));
    EXPECT_EQ(M.GetCurrentMode(), "800x600 (32-bit)");
}

}  // namespace
