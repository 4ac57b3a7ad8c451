// The application manager across real processes of one desktop session: the instance limit,
// the abnormal-end flag after kill -9, the tray icon, documents handed to the running instance
// and a vetoed end of the session.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>

#include "platform/win32/ddechannel.h"
#include "platform/win32/session.h"
#include "platform/win32/shellapi.h"
#include "tests/helpers/childprocess.h"

namespace {

const std::string AppChild = ZYN_APPCHILD;

// A manager child; Expect reads its lines up to the one wanted.
struct TManagerChild {
    explicit TManagerChild(std::vector<std::string> Options) {
        Options.insert(Options.begin(), "manager");
        Process = std::make_unique<TChildProcess>(AppChild, Options);
    }
    // Reads lines until Wanted comes; false (with what came) at the end or after the time-out.
    bool Expect(const std::string& Wanted, std::string* Seen = nullptr) {
        std::string Line;
        while (Process->ReadLine(Line)) {
            if (Seen) *Seen += Line + "\n";
            if (Line == Wanted) return true;
        }
        return false;
    }
    std::unique_ptr<TChildProcess> Process;
};

// The visible main form of a manager child ("appchild manager"), or an empty record.
TZynSessionWindow VisibleMainForm() {
    for (const TZynSessionWindow& W : ZynSessionWindows())
        if (W.Title == "appchild manager" && W.Visible) return W;
    return TZynSessionWindow();
}

// Waits until a child's windows are published in the session (after its first message-loop
// turn): its main form titled "appchild manager", shown when Visible.
bool WaitForMainForm(bool Visible = false) {
    for (int I = 0; I < 500; ++I, Sleep(10))
        for (const TZynSessionWindow& W : ZynSessionWindows())
            if (W.Title == "appchild manager" && (W.Visible || !Visible)) return true;
    return false;
}

int MainForms() {
    const auto Windows = ZynSessionWindows();
    return int(std::count_if(Windows.begin(), Windows.end(), [](const TZynSessionWindow& W) {
        return W.Title == "appchild manager";
    }));
}

void Quit() { ZynDdeExecute("zyn_appchild", "ZYNDDEAppManager", "[quit()]"); }

// Closes every manager child's main form, as a person would.
void CloseAll() {
    for (const TZynSessionWindow& W : ZynSessionWindows())
        if (W.Title == "appchild manager") PostMessage(W.Handle, WM_CLOSE, 0, 0);
}

struct AppManagerProcesses : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(ZynJoinSession()) << ZynSessionError(); }
};

TEST_F(AppManagerProcesses, ASecondInstanceRestoresTheFirstAndEnds) {
    TManagerChild First({"--max", "1"});
    std::string Seen;
    ASSERT_TRUE(First.Expect("ready", &Seen)) << Seen;
    EXPECT_EQ(Seen, "newinstance:1\nready\n");
    ASSERT_TRUE(WaitForMainForm(true));
    const TZynSessionWindow Form = VisibleMainForm();
    ASSERT_NE(Form.Handle, nullptr);

    TManagerChild Second({"--max", "1"});
    Seen.clear();
    EXPECT_FALSE(Second.Expect("ready", &Seen));
    EXPECT_EQ(Seen, "newinstance:2\nmaxinstance:2\n");
    EXPECT_EQ(Second.Process->Wait(), 0);

    // The first instance's window is at the front of the session now.
    const auto Windows = ZynSessionWindows();
    const auto Front = std::find_if(Windows.begin(), Windows.end(),
                                    [](const TZynSessionWindow& W) { return W.Foreground; });
    ASSERT_NE(Front, Windows.end());
    EXPECT_EQ(Front->ProcessId, Form.ProcessId);
    Quit();
    EXPECT_EQ(First.Process->Wait(), 0);
}

// Two instances started at the same moment: one stays, the other ends; never both.
TEST_F(AppManagerProcesses, OfTwoInstancesStartedAtOnceExactlyOneStays) {
    for (int Round = 0; Round < 3; ++Round) {
        SCOPED_TRACE(Round);
        TManagerChild A({"--max", "1", "--action", "aExit"});
        TManagerChild B({"--max", "1", "--action", "aExit"});
        const bool AStays = A.Expect("ready");
        const bool BStays = B.Expect("ready");
        EXPECT_NE(AStays, BStays);
        TManagerChild& Gone = AStays ? B : A;
        EXPECT_EQ(Gone.Process->Wait(), 0);
        CloseAll();
        EXPECT_EQ((AStays ? A : B).Process->Wait(), 0);
    }
}

TEST_F(AppManagerProcesses, AKilledInstanceLeavesNoCountAndTheNextStartReportsIt) {
    {
        TManagerChild Doomed({"--max", "1", "--store"});
        ASSERT_TRUE(Doomed.Expect("ready"));
        Doomed.Process->Kill();
    }
    TManagerChild Next({"--max", "1", "--store"});
    std::string Seen;
    ASSERT_TRUE(Next.Expect("ready", &Seen)) << Seen;
    EXPECT_EQ(Seen, "newinstance:1\nillegalabort\nready\n");
    // Closing the main form is the normal end.
    ASSERT_TRUE(WaitForMainForm());
    CloseAll();
    EXPECT_EQ(Next.Process->Wait(), 0);

    // That run ended normally: the start after it has nothing to report.
    TManagerChild Clean({"--store"});
    Seen.clear();
    ASSERT_TRUE(Clean.Expect("ready", &Seen));
    EXPECT_EQ(Seen, "ready\n");
    Quit();
    EXPECT_EQ(Clean.Process->Wait(), 0);
}

TEST_F(AppManagerProcesses, ClickingTheTrayIconRestoresTheApplication) {
    TManagerChild App({"--tray", "minimized", "--restore", "single", "--minimized"});
    ASSERT_TRUE(App.Expect("ready"));
    ASSERT_TRUE(App.Expect("minimize"));
    std::vector<TZynTrayIcon> Icons;
    for (int I = 0; I < 250 && Icons.empty(); ++I, Sleep(20)) Icons = ZynTrayIcons();
    ASSERT_EQ(Icons.size(), 1u);
    EXPECT_EQ(VisibleMainForm().Handle, nullptr);

    ASSERT_TRUE(ZynClickTrayIcon(Icons[0].Window, Icons[0].Id, ztcLeft));
    std::string Seen;
    EXPECT_TRUE(App.Expect("trayclick", &Seen)) << Seen;
    EXPECT_NE(Seen.find("restore\n"), std::string::npos) << Seen;
    EXPECT_NE(VisibleMainForm().Handle, nullptr);
    // Restored, the icon that stands for the minimised application goes.
    for (int I = 0; I < 250 && !ZynTrayIcons().empty(); ++I) Sleep(20);
    EXPECT_TRUE(ZynTrayIcons().empty());
    Quit();
    EXPECT_EQ(App.Process->Wait(), 0);
}

// A document opened through the shell verbs while the program runs goes to that instance.
TEST_F(AppManagerProcesses, ADocumentOpenedThroughTheShellReachesTheRunningInstance) {
    TManagerChild App({"--assoc", "Text files:*.txt|"});
    ASSERT_TRUE(App.Expect("ready"));
    const std::string Doc = std::string(std::getenv("HOME")) + "/read me.txt";
    std::ofstream(Doc) << "hello";
    ASSERT_TRUE(WaitForMainForm());

    SHELLEXECUTEINFOA Info{};
    Info.cbSize = SHELLEXECUTEINFOA_SIZE;
    Info.fMask = SEE_MASK_NOCLOSEPROCESS;
    Info.lpFile = Doc.c_str();
    Info.nShow = SW_SHOWNORMAL;
    ASSERT_TRUE(ShellExecuteExA(&Info)) << GetLastError();
    EXPECT_EQ(Info.hProcess, nullptr);
    EXPECT_TRUE(App.Expect("fileopen:" + Doc));
    Sleep(200);
    EXPECT_EQ(MainForms(), 1);  // no second instance
    Quit();
    EXPECT_EQ(App.Process->Wait(), 0);
}

TEST_F(AppManagerProcesses, AVetoedSessionEndEndsNothing) {
    TManagerChild Refusing({"--veto"});
    ASSERT_TRUE(Refusing.Expect("ready"));
    ASSERT_TRUE(WaitForMainForm());
    const TZynSessionEnd End = ZynEndSession(EWX_LOGOFF);
    EXPECT_FALSE(End.Ended);
    EXPECT_TRUE(Refusing.Expect("endwindows:veto"));
    const auto Vetoes = std::count_if(End.Answers.begin(), End.Answers.end(),
                                      [](const TZynBroadcastAnswer& A) {
                                          return A.Answered && A.Result == 0;
                                      });
    EXPECT_EQ(Vetoes, 1);
    // Still running and answering.
    EXPECT_EQ(ZynDdeExecute("zyn_appchild", "ZYNDDEAppManager", "[ping()]"),
              TZynDdeResult::Accepted);
    EXPECT_TRUE(Refusing.Expect("macro:ping "));
    Quit();
    EXPECT_EQ(Refusing.Process->Wait(), 0);
}

}  // namespace
