// zyndesk against a session with real processes: what it lists, what it clicks and presses,
// the session end it runs and the display mode it sets, and its answers to bad command lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/win32/session.h"
#include "tests/helpers/childprocess.h"
#include "tests/tools/zyndesk/deskrun.h"

namespace {

// Starts a session child and reads its first line; for "ready 42 DeskApp", Handle becomes "42",
// the text from column 6 up to the next space. If no such line comes, Handle stays empty, and the
// tests assert on that.
struct TSessionChild {
    TChildProcess Process;
    std::string Handle;
    explicit TSessionChild(const std::vector<std::string>& Args) : Process(ZYN_SESSIONCHILD, Args) {
        std::string Line;
        if (Process.ReadLine(Line) && Line.rfind("ready ", 0) == 0)
            Handle = Line.substr(6, Line.find(' ', 6) - 6);
    }
    // Returns the child's next line, or an empty string if none arrives within the timeout, so a
    // missing answer fails a check instead of hanging the test.
    std::string Next() {
        std::string Line;
        return Process.ReadLine(Line, 10000) ? Line : std::string();
    }
};

bool Contains(const std::string& Text, const std::string& Part) {
    return Text.find(Part) != std::string::npos;
}

TEST(ZynDeskTest, ListsWindowsTaskbarAndTrayAndClicksAnIcon) {
    TSessionChild App({"tray", "DeskApp", "Desk tip"});
    ASSERT_FALSE(App.Handle.empty());
    const TDeskRun Windows = RunDesk({"windows"});
    EXPECT_EQ(Windows.Code, 0);
    // Window lines are tab-separated, with the handle first.
    EXPECT_TRUE(Contains(Windows.Out, App.Handle + "\t")) << Windows.Out;
    EXPECT_TRUE(Contains(Windows.Out, "\tDeskApp\tDeskApp\n")) << Windows.Out;
    EXPECT_TRUE(Contains(RunDesk({"taskbar"}).Out, "\tDeskApp\n"));
    // The tray listing shows the owner's handle followed by icon id 3.
    EXPECT_TRUE(Contains(RunDesk({"tray"}).Out, App.Handle + "\t3\t"));

    const TDeskRun Click = RunDesk({"click-tray", "Desk tip", "--right"});
    EXPECT_EQ(Click.Code, 0);
    // A right click reaches the icon as two messages for id 3, in this order.
    EXPECT_EQ(App.Next(), "tray 3 516");
    EXPECT_EQ(App.Next(), "tray 3 517");
    // An unknown tip gives exit code 1, while bad command lines give 2.
    EXPECT_EQ(RunDesk({"click-tray", "No such tip"}).Code, 1);
}

TEST(ZynDeskTest, DropsFilesInOrderWithTheirExactPaths) {
    TSessionChild App({"dropfiles", "Dropper"});
    ASSERT_FALSE(App.Handle.empty());
    // A 300-character folder name, a space and mixed case check that each path reaches the window
    // unshortened and unchanged.
    const std::string Long = "/srv/" + std::string(300, 'n') + "/Q3 Report.PDF";
    const TDeskRun Dropped = RunDesk({"drop", "Dropper", "--at", "12,34", "/home/u/a b.txt", Long,
                               "/tmp/Zed"});
    EXPECT_EQ(Dropped.Code, 0) << Dropped.Out;
    // zyndesk prints one summary line with the file count and the target handle.
    EXPECT_EQ(Dropped.Out, "dropped 3 on " + App.Handle + "\n");
    // The child reports the drop point and the count first, then each file in the order given.
    EXPECT_EQ(App.Next(), "drop 12 34 3");
    EXPECT_EQ(App.Next(), "file /home/u/a b.txt");
    EXPECT_EQ(App.Next(), "file " + Long);
    EXPECT_EQ(App.Next(), "file /tmp/Zed");
    EXPECT_EQ(RunDesk({"drop", "No such window", "/tmp/x"}).Code, 1);
    // A drop with no files is a usage error (2), while an unknown window gives 1.
    EXPECT_EQ(RunDesk({"drop", "Dropper"}).Code, 2);
}

TEST(ZynDeskTest, PressesHotKeysAndEndsTheSessionAsTheWindowsAnswer) {
    TSessionChild Holder({"hotkey", "KeyHolder", std::to_string(MOD_CONTROL | MOD_SHIFT),
                          std::to_string('H')});
    ASSERT_EQ(Holder.Next(), "registered 1");
    EXPECT_TRUE(Contains(RunDesk({"hotkeys"}).Out, "Ctrl+Shift+H\t" + Holder.Handle));
    const TDeskRun Key = RunDesk({"key", "ctrl+shift+h"});
    EXPECT_EQ(Key.Code, 0);
    EXPECT_EQ(Key.Out, "hot key Ctrl+Shift+H\n");
    // MAKELPARAM packs the modifiers in the low word and the key in the high word.
    EXPECT_EQ(Holder.Next(), "hotkey 7 " + std::to_string(MAKELPARAM(MOD_CONTROL | MOD_SHIFT, 'H')));

    TSessionChild Vetoing({"window", "Keeper", "Keeper", "veto"});
    // A window that vetoes makes the session end fail with code 1, and the output names that
    // window.
    const TDeskRun Vetoed = RunDesk({"end", "shutdown"});
    EXPECT_EQ(Vetoed.Code, 1);
    EXPECT_TRUE(Contains(Vetoed.Out, Vetoing.Handle + "\t")) << Vetoed.Out;
    EXPECT_TRUE(Contains(Vetoed.Out, "vetoed\n"));
    Vetoing.Process.Kill();
    const TDeskRun Ended = RunDesk({"end"});
    EXPECT_EQ(Ended.Code, 0);
    EXPECT_TRUE(Contains(Ended.Out, "ended\n"));
    // Both the vetoed and the completed attempt are recorded as session ends.
    EXPECT_EQ(ZynSessionEnds().size(), 2u);
}

TEST(ZynDeskTest, ChangesTheDisplayModeForEveryProcess) {
    TSessionChild App({"window", "Viewer", "Viewer"});
    const TDeskRun Set = RunDesk({"display", "set", "800x600x32", "--store"});
    EXPECT_EQ(Set.Code, 0);
    EXPECT_EQ(Set.Out, "changed\n");
    // The running child sees the new mode: 32 bits, 800 by 600.
    EXPECT_EQ(App.Next(), "display 32 800 600 800 600");
    // The mode list marks the mode now in use as current.
    EXPECT_TRUE(Contains(RunDesk({"display"}).Out, "800x600x32@60\tswitches\tcurrent\n"));
    EXPECT_EQ(RunDesk({"display", "current"}).Out, "800x600x32@60\n");
    // A mode the display does not offer gives exit code 1 and a single line of output.
    const TDeskRun Bad = RunDesk({"display", "set", "333x222x8"});
    EXPECT_EQ(Bad.Code, 1);
    EXPECT_EQ(Bad.Out, "no such mode\n");
}

TEST(ZynDeskTest, BroadcastsReportEveryAnswer) {
    TSessionChild App({"window", "Ears", "Ears"});
    const TDeskRun R = RunDesk({"broadcast", "media-arrival", "e"});
    EXPECT_EQ(R.Code, 0);
    // Each window's answer is printed on a line that starts with its handle.
    EXPECT_TRUE(Contains(R.Out, App.Handle + "\t")) << R.Out;
    EXPECT_EQ(App.Next(), "device 32768 2 16 1");
    EXPECT_EQ(RunDesk({"broadcast", "fontchange"}).Code, 0);
    EXPECT_EQ(App.Next(), "fontchange");
}

TEST(ZynDeskTest, BadCommandLinesGetUsageAndExitCodeTwo) {
    const char* Bad[][3] = {
        {"", nullptr, nullptr},         {"frobnicate", nullptr, nullptr},
        {"key", nullptr, nullptr},      {"key", "Ctrl+Nope", nullptr},
        {"display", "set", "huge"},     {"broadcast", "media-arrival", nullptr},
        {"end", "sideways", nullptr},   {"click-tray", nullptr, nullptr},
    };
    // Null and empty entries are skipped, so the first row runs zyndesk with no arguments at all.
    for (const auto& B : Bad) {
        std::vector<std::string> Args;
        for (const char* A : B)
            if (A && *A) Args.push_back(A);
        // B[0] is checked for null before it is streamed into the failure message.
        EXPECT_EQ(RunDesk(Args).Code, 2) << (B[0] ? B[0] : "");
    }
    const TDeskRun Help = RunDesk({"--help"});
    EXPECT_EQ(Help.Code, 0);
    EXPECT_TRUE(Contains(Help.Out, "click-tray"));
    EXPECT_TRUE(Contains(RunDesk({"end", "--help"}).Out, "Usage: zyndesk end"));
}

}  // namespace
