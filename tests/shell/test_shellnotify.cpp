// The shell's change notification on real folders: what other processes do to a watched
// folder arrives as events with the right lists, and the notifier fans them out to its
// receivers safely.
#include <sys/mount.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/classes/wndmethods.h"
#include "platform/shell/changenotify.h"
#include "platform/win32/session.h"
#include "shell/zynshellcalls.h"
#include "shell/zynshellnotifier.h"
#include "tests/helpers/childprocess.h"
#include "tests/shell/shelltree.h"

namespace {

// Exercises the shell's change notification against real folders under the test tree. TListener
// registers a hidden window through SHChangeNotifyRegister and records each event as a TSeen
// holding the event code and the file system paths of its two lists. PumpUntil drives the thread's
// message loop, because events arrive only as window messages. The fixture enumerates the watched
// folder first, since enumeration is what starts the watch. The tests then cover event kinds made
// by shell commands, flat and recursive registrations, refused registrations, notices from other
// processes, mounts, and TZYNShellNotifier fanning the shell's messages out to TZYNNotifierClass
// receivers by event mask.
struct TSeen {
    LONG Event;
    std::string Path1, Path2;
    bool operator==(const TSeen&) const = default;
};

std::ostream& operator<<(std::ostream& Out, const TSeen& S) {
    // Prints the event in hex so that gtest failures show codes in the same form as the SHCNE
    // constants.
    return Out << std::hex << S.Event << std::dec << " " << S.Path1 << " -> " << S.Path2;
}

std::string PathOf(LPCITEMIDLIST List) {
    char Path[MAX_PATH];
    // An empty string stands for a null list or a list with no file system path, which is how an
    // event's missing second item compares.
    return List && SHGetPathFromIDList(List, Path) ? Path : "";
}

// Reads this thread's messages until Done() or the time runs out.
template <class F>
bool PumpUntil(F Done, int TimeoutMs = 5000) {
    // Each round waits up to 10 ms for input and then dispatches everything queued, so the
    // deadline is checked at least that often. Done is tested before the first wait, so a
    // condition that already holds returns true at once.
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    while (!Done()) {
        if (std::chrono::steady_clock::now() > Deadline) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG M;
        while (PeekMessage(&M, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&M);
    }
    return true;
}

// A private message number for change events, taken from the WM_USER range that a window may use
// for its own messages.
constexpr UINT WM_CHANGE = WM_USER + 77;

// A window registered for changes, keeping what it receives.
class TListener {
public:
    TListener(LPCITEMIDLIST Folder, bool Recursive,
              int Sources = SHCNRF_InterruptLevel | SHCNRF_ShellLevel) {
        // The procedure ignores other messages. For WM_CHANGE, WParam points to the event's two
        // lists and LParam holds the event code.
        FWnd = AllocateHWnd([this](TMessage& M) {
            if (M.Msg != WM_CHANGE) return;
            auto* Items = reinterpret_cast<LPITEMIDLIST*>(M.WParam);
            Seen.push_back({LONG(M.LParam), PathOf(Items[0]), PathOf(Items[1])});
        });
        const SHChangeNotifyEntry Entry{Folder, Recursive};
        // Registers for all events on one entry, with Recursive deciding whether subfolders count;
        // the null folder used by the desktop listeners below hears changes anywhere in the tree.
        // FId stays 0 when registration is refused.
        FId = SHChangeNotifyRegister(FWnd, Sources, SHCNE_ALLEVENTS, WM_CHANGE, 1, &Entry);
    }
    ~TListener() {
        // Deregisters first, so no change is aimed at the window once it is gone.
        SHChangeNotifyDeregister(FId);
        DeallocateHWnd(FWnd);
    }
    bool Has(const TSeen& S) const { return std::find(Seen.begin(), Seen.end(), S) != Seen.end(); }
    ::testing::AssertionResult WaitFor(const TSeen& S, int TimeoutMs = 5000) {
        // On timeout the failure lists every event seen, to tell a wrong path from a missing
        // event.
        if (PumpUntil([&] { return Has(S); }, TimeoutMs)) return ::testing::AssertionSuccess();
        auto Failure = ::testing::AssertionFailure() << "no " << S << "; got:";
        for (const TSeen& Got : Seen) Failure << "\n  " << Got;
        return Failure;
    }

    ULONG FId = 0;
    std::vector<TSeen> Seen;

private:
    HWND FWnd;
};

class TShellNotifyTest : public TShellTreeTest {
protected:
    void SetUp() override {
        TShellTreeTest::SetUp();
        W = (Root / "watched").string();
        fs::create_directories(W);
        Folder = Bind(W);
        // Enumerating a folder is what has it watched.
        Names(Folder.Get(), SHCONTF_FOLDERS | SHCONTF_NONFOLDERS);
        // List is the watched folder's absolute list; the fixture owns it and frees it in
        // TearDown.
        List = Parse(W);
    }
    void TearDown() override { ILFree(List); }

    static int Run(const std::string& Command) { return std::system(Command.c_str()); }

    std::string W;
    TComPtr<IShellFolder> Folder;
    LPITEMIDLIST List = nullptr;
};

TEST_F(TShellNotifyTest, WhatAnotherProcessDoesArrivesWithItsLists) {
    TListener L(List, false);
    ASSERT_NE(L.FId, 0u);
    // The changes are made by a separate shell process, so they reach the listener only through
    // the file system watch.
    ASSERT_EQ(Run("mkdir '" + W + "/d' && touch '" + W + "/f' && mv '" + W + "/f' '" + W + "/g'"),
              0);
    EXPECT_TRUE(L.WaitFor({SHCNE_MKDIR, W + "/d", ""}));
    EXPECT_TRUE(L.WaitFor({SHCNE_CREATE, W + "/f", ""}));
    EXPECT_TRUE(L.WaitFor({SHCNE_RENAMEITEM, W + "/f", W + "/g"}));
    // The lists are the ones the folder's items have.
    LPITEMIDLIST G = Parse(W + "/g");
    bool Same = false;
    // A second registration, for SHCNE_UPDATEITEM only, compares the event's first list with the
    // one that parsing the same path gives.
    HWND Probe = AllocateHWnd([&](TMessage& M) {
        if (M.Msg == WM_CHANGE && M.LParam == SHCNE_UPDATEITEM)
            Same = ILIsEqual(reinterpret_cast<LPITEMIDLIST*>(M.WParam)[0], G);
    });
    const SHChangeNotifyEntry Entry{List, FALSE};
    const ULONG Id = SHChangeNotifyRegister(Probe, SHCNRF_InterruptLevel, SHCNE_UPDATEITEM,
                                            WM_CHANGE, 1, &Entry);
    // Appending to g changes its contents, which is an update of the item.
    ASSERT_EQ(Run("echo x >> '" + W + "/g'"), 0);
    EXPECT_TRUE(PumpUntil([&] { return Same; }));
    SHChangeNotifyDeregister(Id);
    DeallocateHWnd(Probe);
    ILFree(G);
}

TEST_F(TShellNotifyTest, EachKindOfChangeHasItsEvent) {
    fs::create_directories(Root / "elsewhere");
    WriteFile(Root / "elsewhere" / "in", "x");
    WriteFile(W + "/out", "x");
    WriteFile(W + "/gone", "x");
    WriteFile(W + "/mode", "x");
    fs::create_directories(W + "/sub");
    fs::create_directories(W + "/old");
    TListener L(List, false);
    struct TCase {
        std::string Command;
        TSeen Expected;
    };
    const std::string E = (Root / "elsewhere").string();
    // Commands run in order, and each waits for its event before the next, so later cases see the
    // files earlier ones left: mode is first changed with chmod, then written.
    for (const TCase& C : {
             TCase{"rm '" + W + "/gone'", {SHCNE_DELETE, W + "/gone", ""}},
             TCase{"rmdir '" + W + "/sub'", {SHCNE_RMDIR, W + "/sub", ""}},
             TCase{"chmod 600 '" + W + "/mode'", {SHCNE_ATTRIBUTES, W + "/mode", ""}},
             TCase{"echo y >> '" + W + "/mode'", {SHCNE_UPDATEITEM, W + "/mode", ""}},
             TCase{"mv '" + W + "/old' '" + W + "/new'",
                   {SHCNE_RENAMEFOLDER, W + "/old", W + "/new"}},
             // Moves across the watched folder's edge: out is a deletion, in a creation.
             TCase{"mv '" + W + "/out' '" + E + "/out'", {SHCNE_DELETE, W + "/out", ""}},
             TCase{"mv '" + E + "/in' '" + W + "/in'", {SHCNE_CREATE, W + "/in", ""}},
         }) {
        SCOPED_TRACE(C.Command);
        ASSERT_EQ(Run(C.Command), 0);
        EXPECT_TRUE(L.WaitFor(C.Expected));
    }
}

TEST_F(TShellNotifyTest, EntriesChooseTheFoldersAndTheWatchesFollowTheObjects) {
    const std::string Sub = W + "/sub";
    fs::create_directories(Sub);
    TComPtr<IShellFolder> SubFolder = Bind(Sub);
    Names(SubFolder.Get(), SHCONTF_NONFOLDERS);
    // Flat watches W only, Deep watches W and its subfolders, and Desktop watches everything. sub
    // was enumerated above, so it is watched too.
    TListener Flat(List, false), Deep(List, true), Desktop(nullptr, true);
    ASSERT_EQ(Run("touch '" + Sub + "/x' '" + W + "/y'"), 0);
    EXPECT_TRUE(Deep.WaitFor({SHCNE_CREATE, Sub + "/x", ""}));
    EXPECT_TRUE(Desktop.WaitFor({SHCNE_CREATE, Sub + "/x", ""}));
    EXPECT_TRUE(Flat.WaitFor({SHCNE_CREATE, W + "/y", ""}));
    // Pumps 100 ms more, so that a late event for sub/x would have arrived before Flat is checked
    // for its absence.
    PumpUntil([] { return false; }, 100);
    EXPECT_FALSE(Flat.Has({SHCNE_CREATE, Sub + "/x", ""}));

    // A folder is watched while an enumerated folder object of it lives.
    auto Watched = [](const std::string& P) {
        const auto All = ZynShellWatchedFolders();
        return std::find(All.begin(), All.end(), P) != All.end();
    };
    EXPECT_TRUE(Watched(Sub));
    // Dropping the last folder object of sub ends its watch.
    SubFolder.Reset();
    EXPECT_FALSE(Watched(Sub));
    // A registered folder stays watched without any folder object.
    Folder.Reset();
    EXPECT_TRUE(Watched(W));

    // Deregistered windows get nothing more; an unknown number is refused.
    const ULONG Id = Flat.FId;
    // The first deregistration succeeds and a second of the same number fails.
    EXPECT_TRUE(SHChangeNotifyDeregister(Id));
    EXPECT_FALSE(SHChangeNotifyDeregister(Id));
    // FId is cleared because the registration is already gone when the destructor runs.
    Flat.FId = 0;
    Flat.Seen.clear();
    ASSERT_EQ(Run("touch '" + W + "/z'"), 0);
    EXPECT_TRUE(Deep.WaitFor({SHCNE_CREATE, W + "/z", ""}));
    // Again the pump gives a stray event time to arrive before checking that Flat heard nothing.
    PumpUntil([] { return false; }, 50);
    EXPECT_TRUE(Flat.Seen.empty());
}

TEST_F(TShellNotifyTest, RegistrationRefusesWhatItCannotServe) {
    HWND Wnd = AllocateHWnd(nullptr);
    const SHChangeNotifyEntry Entry{nullptr, TRUE};
    // Four refusals, each answered with 0: no window, no source flags, no entries, and
    // SHCNRF_NewDelivery among the sources.
    EXPECT_EQ(
        SHChangeNotifyRegister(nullptr, SHCNRF_ShellLevel, SHCNE_ALLEVENTS, WM_CHANGE, 1, &Entry),
        0u);
    EXPECT_EQ(SHChangeNotifyRegister(Wnd, 0, SHCNE_ALLEVENTS, WM_CHANGE, 1, &Entry), 0u);
    EXPECT_EQ(SHChangeNotifyRegister(Wnd, SHCNRF_ShellLevel, SHCNE_ALLEVENTS, WM_CHANGE, 0, &Entry),
              0u);
    EXPECT_EQ(SHChangeNotifyRegister(Wnd, SHCNRF_ShellLevel | SHCNRF_NewDelivery, SHCNE_ALLEVENTS,
                                     WM_CHANGE, 1, &Entry),
              0u);
    DeallocateHWnd(Wnd);
}

TEST_F(TShellNotifyTest, NoticesOfOtherProcessesArrive) {
    TListener Shell(nullptr, true, SHCNRF_ShellLevel);
    TListener Kernel(nullptr, true, SHCNRF_InterruptLevel);
    // The item need not exist any more: its folder's list and its name make it.
    TChildProcess Child(ZYN_SESSIONCHILD, {"shellnotify", "1", W + "/was", W + "/is"});
    std::string Line;
    // The child prints notified once its notice is written, so waiting for that line orders the
    // checks after the write.
    ASSERT_TRUE(Child.ReadLine(Line));
    EXPECT_EQ(Line, "notified");
    EXPECT_TRUE(Shell.WaitFor({SHCNE_RENAMEITEM, W + "/was", W + "/is"}));
    // This process's own notices arrive once, at once with a flush.
    SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHA | SHCNF_FLUSH, W.c_str(), nullptr);
    // With SHCNF_FLUSH the notice is delivered before SHChangeNotify returns, so the count is
    // already 1 without pumping; after 100 ms of pumping it is still 1, so the notice is not
    // delivered again.
    EXPECT_EQ(std::count(Shell.Seen.begin(), Shell.Seen.end(), TSeen{SHCNE_UPDATEDIR, W, ""}), 1);
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(std::count(Shell.Seen.begin(), Shell.Seen.end(), TSeen{SHCNE_UPDATEDIR, W, ""}), 1);
    // None of them reaches a registration for the kernel's events only (which may hear other
    // processes of the test's session writing their own files meanwhile).
    for (const TSeen& Got : Kernel.Seen)
        EXPECT_NE(Got.Path1.rfind(W, 0), 0u) << "a notice reached the kernel's listener: " << Got;
    // Lines another process could have written badly are passed over.
    {
        // Appends raw lines to the session's notice file as another process would; the braces
        // close the stream, which flushes it before the wait.
        std::ofstream Notices(ZynShellNoticeFile(), std::ios::app | std::ios::binary);
        Notices << "garbage\n00000002 1 #zz\t#0\n00000002 1 #0300\n00000002 1 #1\n"
                << "00000008 1 " << W << "/late\t\n";
    }
    // Only the last line is well formed: its event field, written in hex, is SHCNE_MKDIR's value
    // and its path is W/late. It must still arrive after the bad lines before it.
    EXPECT_TRUE(Shell.WaitFor({SHCNE_MKDIR, W + "/late", ""}));
    // The session's record keeps both paths.
    const auto Notices = ZynShellNotices();
    ASSERT_FALSE(Notices.empty());
    // The oldest notice is the child's rename, with both its old and new paths.
    EXPECT_EQ(Notices.front().Path, W + "/was");
    EXPECT_EQ(Notices.front().Path2, W + "/is");
}

TEST_F(TShellNotifyTest, DrivesMountedAndUnmountedAreAddedAndRemoved) {
    TListener L(nullptr, true);
    const std::string Point = (Root / "mnt").string();
    fs::create_directories(Point);
    // A 1 MiB tmpfs; without mount privileges the test is skipped rather than failed.
    if (::mount("zyntest", Point.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "mounting needs privileges this test does not have";
    // Mount points are reported with a trailing slash.
    EXPECT_TRUE(L.WaitFor({SHCNE_DRIVEADD, Point + "/", ""}));
    ASSERT_EQ(::umount(Point.c_str()), 0);
    EXPECT_TRUE(L.WaitFor({SHCNE_DRIVEREMOVED, Point + "/", ""}));
}

// ---------------------------------------------------------------------------------------------
// The notifier.

class TShellNotifierTest : public TShellNotifyTest {
protected:
    void TearDown() override {
        // Releases the notifier singleton before the base teardown frees List, so each test starts
        // with a new notifier.
        TZYNShellNotifier::ReleaseInstance();
        TShellNotifyTest::TearDown();
    }
    // Hands the notifier one change as the shell does.
    static void Deliver(LONG Event, LPITEMIDLIST Item1 = nullptr, LPITEMIDLIST Item2 = nullptr) {
        // SendMessage runs the notifier's handler before it returns, so Items on the stack stays
        // valid throughout.
        LPITEMIDLIST Items[2] = {Item1, Item2};
        SendMessage(TZYNShellNotifier::Instance()->GetHandle(), WM_ZYN_SHELLNOTIFY,
                    reinterpret_cast<WPARAM>(Items), Event);
    }
};

TEST_F(TShellNotifierTest, ReceiversGetWhatTheirMaskAsksForOnce) {
    TZYNShellNotifier* N = TZYNShellNotifier::Instance();
    EXPECT_EQ(N, TZYNShellNotifier::Instance());
    std::vector<std::string> Calls;
    // Each receiver gets an event mask; Deaf never gets a handler.
    TZYNNotifierClass Creates(SHCNE_CREATE), All(SHCNE_ALLEVENTS), Deaf(SHCNE_ALLEVENTS);
    Creates.SetOnShellUpdate([&](Integer E, PItemIDList, PItemIDList) {
        Calls.push_back("creates " + std::to_string(E));
    });
    All.SetOnShellUpdate([&](Integer E, PItemIDList I1, PItemIDList) {
        Calls.push_back("all " + std::to_string(E) + " " + PathOf(I1));
    });
    EXPECT_EQ(N->RegisterReceiver(&Creates), &Creates);
    N->RegisterReceiver(&All);
    // Registering the same receiver twice keeps one entry, so three receivers remain.
    N->RegisterReceiver(&All);
    N->RegisterReceiver(&Deaf);  // no handler: skipped
    EXPECT_EQ(N->GetReceivers().size(), 3u);
    Deliver(SHCNE_DELETE, List);
    // SHCNE_DELETE (4) reaches only All. SHCNE_CREATE with SHCNE_INTERRUPT reaches Creates and
    // then All, in registration order, and both handlers see 2 because the interrupt bit is
    // removed first.
    Deliver(SHCNE_CREATE | SHCNE_INTERRUPT, List);
    EXPECT_EQ(Calls, (std::vector<std::string>{"all 4 " + W, "creates 2", "all 2 " + W}));

    // A real change in a watched folder reaches the receivers through the shell.
    Calls.clear();
    ASSERT_EQ(Run("touch '" + W + "/new'"), 0);
    // The real change is handled inside PumpUntil's dispatch, since the notifier's window receives
    // it as a message.
    EXPECT_TRUE(PumpUntil([&] {
        return std::find(Calls.begin(), Calls.end(), "all 2 " + W + "/new") != Calls.end();
    }));
}

TEST_F(TShellNotifierTest, ASystemWithoutNotificationRefusesTheNotifier) {
    const auto Bound = zynshellcalls::SHChangeNotifyRegister;
    // With the registration entry point cleared, Instance must throw; the pointer is restored
    // after the try block whichever way it ends.
    zynshellcalls::SHChangeNotifyRegister = nullptr;
    try {
        TZYNShellNotifier::Instance();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& E) {
        EXPECT_EQ(E.GetMessage(), "Can not monitor system for changes.");
    }
    zynshellcalls::SHChangeNotifyRegister = Bound;
    // The failed construction leaves no instance behind, so the next Instance() builds one that
    // monitors.
    EXPECT_EQ(TZYNShellNotifier::AccessInstance(ZYN_ACCESS_CURRENT), nullptr);
    EXPECT_TRUE(TZYNShellNotifier::Instance()->GetMonitoring());
}

TEST_F(TShellNotifierTest, HandlersMayUnregisterAndFreeReceivers) {
    TZYNShellNotifier* N = TZYNShellNotifier::Instance();
    std::vector<std::string> Calls;
    auto* A = new TZYNNotifierClass(SHCNE_ALLEVENTS);
    auto* B = new TZYNNotifierClass(SHCNE_ALLEVENTS);
    TZYNNotifierClass C(SHCNE_ALLEVENTS), D(SHCNE_ALLEVENTS);
    // A leaves and frees B, which comes after it; C registers D, which joins later changes.
    A->SetOnShellUpdate([&](Integer, PItemIDList, PItemIDList) {
        Calls.push_back("A");
        N->UnregisterReceiver(A);
        delete B;
    });
    B->SetOnShellUpdate([&](Integer, PItemIDList, PItemIDList) { Calls.push_back("B"); });
    C.SetOnShellUpdate([&](Integer, PItemIDList, PItemIDList) {
        Calls.push_back("C");
        N->RegisterReceiver(&D);
    });
    D.SetOnShellUpdate([&](Integer, PItemIDList, PItemIDList) { Calls.push_back("D"); });
    // Registration order A, B, C fixes the delivery order. During the first change, B is freed
    // before its turn and must be skipped, and D, added during delivery, waits for the next
    // change.
    for (auto* R : {A, B, &C}) N->RegisterReceiver(R);
    Deliver(SHCNE_CREATE, List);
    EXPECT_EQ(Calls, (std::vector<std::string>{"A", "C"}));
    Calls.clear();
    Deliver(SHCNE_CREATE, List);
    EXPECT_EQ(Calls, (std::vector<std::string>{"C", "D"}));
    // A was only unregistered by its own handler, so the test still frees it.
    delete A;
}

TEST_F(TShellNotifierTest, OnlyAnEndedSessionStopsMonitoring) {
    TZYNShellNotifier* N = TZYNShellNotifier::Instance();
    int Seen = 0;
    TZYNNotifierClass R(SHCNE_CREATE);
    R.SetOnShellUpdate([&](Integer, PItemIDList, PItemIDList) { ++Seen; });
    N->RegisterReceiver(&R);
    // Another window vetoes: the session goes on, and so do the changes.
    HWND Veto = AllocateHWnd([](TMessage& M) { M.Result = 0; });
    // Veto's procedure sets the result of every message to 0, so it refuses the query sent before
    // a logoff and the session goes on.
    EXPECT_FALSE(ZynEndSession(EWX_LOGOFF).Ended);
    EXPECT_TRUE(N->GetMonitoring());
    ASSERT_EQ(Run("touch '" + W + "/a'"), 0);
    // Monitoring continues after the veto: a new file still reaches R.
    EXPECT_TRUE(PumpUntil([&] { return Seen == 1; }));
    DeallocateHWnd(Veto);
    // Ended: no more changes.
    EXPECT_TRUE(ZynEndSession(EWX_LOGOFF).Ended);
    // With the veto window gone, the logoff goes through and monitoring stops.
    EXPECT_FALSE(N->GetMonitoring());
    ASSERT_EQ(Run("touch '" + W + "/b'"), 0);
    // Allows 200 ms for a change to arrive in case monitoring had not stopped.
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(Seen, 1);
}

}  // namespace
