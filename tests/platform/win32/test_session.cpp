// The desktop session across real processes: windows of another process seen and sent to,
// liveness after kill -9, time-outs on a hung peer, broadcasts, the end-session protocol, hot
// keys, the display mode and the tray.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "platform/win32/display.h"
#include "platform/win32/gdi.h"
#include "platform/win32/registry.h"
#include "platform/win32/security.h"
#include "platform/win32/session.h"
#include "platform/win32/shellapi.h"
#include "tests/helpers/childprocess.h"
#include "tests/platform/win32/testwindow.h"
#include "tests/windowfixture.h"

namespace {

// A child of the session tests, started and waited for until its window is up.
struct TChild {
    std::unique_ptr<TChildProcess> Process;
    HWND Window = nullptr;
    DWORD Pid = 0;

    // Expects the child's first line to be "ready <window in hex> <pid in decimal>", so "ready
    // 1a2b 4321" gives Window 0x1a2b and Pid 4321. strtoull starts after the six characters of
    // "ready " and leaves End at the space, which strtoul skips. If no line comes or it lacks the
    // prefix, Window stays nullptr and Pid 0, which the tests catch with ASSERT_NE.
    explicit TChild(const std::vector<std::string>& Args)
        : Process(std::make_unique<TChildProcess>(ZYN_SESSIONCHILD, Args)) {
        std::string Line;
        // rfind with position 0 can only match at the start, so this is a prefix test.
        if (Process->ReadLine(Line) && Line.rfind("ready ", 0) == 0) {
            char* End = nullptr;
            Window = reinterpret_cast<HWND>(
                static_cast<uintptr_t>(std::strtoull(Line.c_str() + 6, &End, 16)));
            Pid = static_cast<DWORD>(std::strtoul(End, nullptr, 10));
        }
    }
    // The next line the child printed ("" when none came in time).
    std::string Next(int TimeoutMs = 10000) {
        std::string Line;
        return Process->ReadLine(Line, TimeoutMs) ? Line : std::string();
    }
};

// Scans the whole session window list, so it sees windows of every process, not just this one.
bool Listed(HWND H) {
    for (const auto& W : ZynSessionWindows())
        if (W.Handle == H) return true;
    return false;
}

// L carries the address of the vector to fill; returning TRUE lets EnumWindows go on to every
// window.
BOOL CALLBACK_Collect(HWND H, LPARAM L) {
    reinterpret_cast<std::vector<HWND>*>(L)->push_back(H);
    return TRUE;
}

class SessionTest : public TWindowTest {
protected:
    void SetUp() override {
        // The registry's store keeps a thread once written: write before threads are counted.
        HKEY Key{};
        // The key is only created and closed; its contents play no part in the tests.
        RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\ZynSessionTest", 0, nullptr, 0, KEY_ALL_ACCESS,
                       nullptr, &Key, nullptr);
        RegCloseKey(Key);
        TWindowTest::SetUp();
    }
};

TEST_F(SessionTest, AWindowOfAnotherProcessIsSeenAndAnswers) {
    TChild B({"window", "ChildClass", "Child Title"});
    ASSERT_NE(B.Window, nullptr);
    TTestWindow Own(WS_OVERLAPPEDWINDOW);
    EXPECT_NE(Own.Handle, B.Window);
    // Class and title are given in lower case and still match, so the lookup ignores case.
    EXPECT_EQ(FindWindow("childclass", "child title"), B.Window);
    char Text[64] = {};
    // 11 is the length of "Child Title" without its terminating zero.
    EXPECT_EQ(GetWindowText(B.Window, Text, sizeof Text), 11);
    EXPECT_STREQ(Text, "Child Title");
    EXPECT_GT(GetClassName(B.Window, Text, sizeof Text), 0);
    EXPECT_STREQ(Text, "ChildClass");
    DWORD Pid = 0;
    EXPECT_NE(GetWindowThreadProcessId(B.Window, &Pid), 0u);
    EXPECT_EQ(Pid, B.Pid);
    EXPECT_TRUE(IsWindowVisible(B.Window));
    std::vector<HWND> All;
    EnumWindows(CALLBACK_Collect, reinterpret_cast<LPARAM>(&All));
    EXPECT_NE(std::find(All.begin(), All.end(), B.Window), All.end());
    EXPECT_NE(std::find(All.begin(), All.end(), Own.Handle), All.end());

    // The child answers WM_USER + 1 with twice wParam: 21 gives 42 here, and 50 gives 100 below.
    EXPECT_EQ(SendMessage(B.Window, WM_USER + 1, 21, 0), 42);
    DWORD_PTR R = 0;
    EXPECT_TRUE(SendMessageTimeout(B.Window, WM_USER + 1, 50, 0, SMTO_NORMAL, 2000, &R));
    EXPECT_EQ(R, 100u);
    // A post returns before the child handles it; waiting for "posted" shows it arrived.
    EXPECT_TRUE(PostMessage(B.Window, WM_USER + 4, 0, 0));
    EXPECT_EQ(B.Next(), "posted");
    // Operations run in the other process: hiding shows in what it publishes.
    ShowWindow(B.Window, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(B.Window));
}

TEST_F(SessionTest, WindowOperationsRunInTheOwningProcessAndKeysFollowTheForeground) {
    TChild B({"window", "Restorable", "Restorable"});
    ASSERT_NE(B.Window, nullptr);
    // The window owns no popup, so it is its own last active popup.
    EXPECT_EQ(GetLastActivePopup(B.Window), B.Window);
    ShowWindow(B.Window, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(B.Window));
    EXPECT_TRUE(BringWindowToTop(B.Window));
    ShowWindow(B.Window, SW_RESTORE);
    EXPECT_FALSE(IsIconic(B.Window));
    ASSERT_TRUE(SetForegroundWindow(B.Window));
    bool Foreground = false;
    for (const auto& W : ZynSessionWindows())
        if (W.Handle == B.Window) Foreground = W.Foreground;
    EXPECT_TRUE(Foreground);
    // A combination nobody holds goes to the foreground window's process.
    EXPECT_FALSE(ZynPressKeyCombination(0, 'A'));
    EXPECT_EQ(B.Next(), "key 65");
}

TEST_F(SessionTest, AProcessKilledLeavesTheSessionAtOnce) {
    TChild B({"window", "Doomed", "Doomed"});
    ASSERT_TRUE(IsWindow(B.Window));
    ASSERT_TRUE(Listed(B.Window));
    B.Process->Kill();
    // No waiting or pumping comes between Kill and these checks, so removal from the session must
    // be complete when Kill returns.
    EXPECT_FALSE(IsWindow(B.Window));
    EXPECT_EQ(FindWindow("Doomed", nullptr), nullptr);
    EXPECT_FALSE(Listed(B.Window));
    const auto Pids = ZynSessionProcesses();
    EXPECT_EQ(std::find(Pids.begin(), Pids.end(), B.Pid), Pids.end());
    // Sending to it fails at once instead of waiting.
    EXPECT_EQ(SendMessage(B.Window, WM_USER + 1, 1, 0), 0);
}

TEST_F(SessionTest, SendMessageTimeoutReturnsFromAHungPeer) {
    TChild B({"window", "Hung", "Hung"});
    ASSERT_NE(B.Window, nullptr);
    // Answered once, later messages go straight to the window's thread, which is then busy.
    EXPECT_EQ(SendMessage(B.Window, WM_USER + 1, 1, 0), 2);
    // The child stays busy for the wParam in milliseconds and prints "busy" first; the ASSERT
    // waits for it so the timed send lands while the thread is occupied.
    PostMessage(B.Window, WM_USER + 3, 5000, 0);  // busy for 5 seconds
    ASSERT_EQ(B.Next(), "busy");
    const auto Start = std::chrono::steady_clock::now();
    DWORD_PTR R = 0;
    SetLastError(0);
    // The 300 ms time-out must end the wait long before the 5000 ms of work; the 2000 ms bound
    // leaves room for a slow machine.
    EXPECT_FALSE(SendMessageTimeout(B.Window, WM_USER + 1, 1, 0, SMTO_NORMAL, 300, &R));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::milliseconds(2000));
    // What the busy process published is still there to read: it can be found and counted.
    EXPECT_EQ(FindWindow("Hung", nullptr), B.Window);
    char Title[16] = {};
    EXPECT_EQ(GetWindowText(B.Window, Title, sizeof Title), 4);
    EXPECT_STREQ(Title, "Hung");
    // The 3000 ms bound shows that finding and reading the window did not wait on the busy thread.
    EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::milliseconds(3000));
}

TEST_F(SessionTest, TwoProcessesSendingToEachOtherDoNotDeadlock) {
    TChild B({"window", "Mutual", "Mutual"});
    TTestWindow Own(WS_OVERLAPPEDWINDOW);
    // Our window triples wParam for WM_USER + 1; the child's answer of 31 depends on getting that
    // reply while we are still inside SendMessage.
    Own.Answer = [](UINT Msg, WPARAM W, LPARAM, LRESULT& Result) {
        if (Msg != WM_USER + 1) return false;
        Result = static_cast<LRESULT>(W * 3);
        return true;
    };
    // B answers our message by sending one back to our window while we wait for it; from the
    // second round on, both go straight to the other's thread.
    for (int Round = 0; Round < 3; ++Round)
        EXPECT_EQ(SendMessage(B.Window, WM_USER + 5, reinterpret_cast<WPARAM>(Own.Handle), 0), 31);
}

TEST_F(SessionTest, CopyDataCarriesItsBytesToAnotherProcessOrNothing) {
    TChild B({"window", "Copy", "Copy"});
    ASSERT_NE(B.Window, nullptr);
    TTestWindow Own(WS_OVERLAPPEDWINDOW);
    std::string Bytes(100000, '\0');
    unsigned Sum = 0;
    // Each byte is I * 7 cut to eight bits, so I = 40 stores 280 - 256 = 24. Sum adds the unsigned
    // byte values; at most 255 * 100000 it fits in unsigned.
    for (size_t I = 0; I < Bytes.size(); ++I)
        Sum += static_cast<unsigned char>(Bytes[I] = char(I * 7));
    // dwData 42, the byte count, then the pointer; the child echoes the first two and the sum it
    // computes.
    COPYDATASTRUCT C{42, static_cast<DWORD>(Bytes.size()), Bytes.data()};
    const auto Self = reinterpret_cast<WPARAM>(Own.Handle);
    // The child answers with the number of bytes it received.
    EXPECT_EQ(SendMessage(B.Window, WM_COPYDATA, Self, reinterpret_cast<LPARAM>(&C)), 100000);
    char Sender[32];
    // The sender is printed in lower-case hex with no prefix, the form the child uses after
    // "from".
    std::snprintf(Sender, sizeof Sender, "%llx", static_cast<unsigned long long>(Self));
    EXPECT_EQ(B.Next(), "copydata 42 100000 " + std::to_string(Sum) + " from " + Sender);
    // A zero-length record with a null pointer still arrives: the child reports size 0 and sum 0.
    COPYDATASTRUCT Empty{7, 0, nullptr};
    EXPECT_EQ(SendMessage(B.Window, WM_COPYDATA, Self, reinterpret_cast<LPARAM>(&Empty)), 0);
    EXPECT_EQ(B.Next(), std::string("copydata 7 0 0 from ") + Sender);
    // More than a message can carry is refused whole; nothing arrives.
    std::string Big(ZYN_COPYDATA_MAX + 1, 'x');
    COPYDATASTRUCT Large{1, static_cast<DWORD>(Big.size()), Big.data()};
    SetLastError(0);
    EXPECT_EQ(SendMessage(B.Window, WM_COPYDATA, Self, reinterpret_cast<LPARAM>(&Large)), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // The short wait is enough to show nothing was printed.
    EXPECT_EQ(B.Next(500), "");
}

TEST_F(SessionTest, ManyThreadsSendingAtOnceGetEveryAnswerRight) {
    // More messages at once than a thread's port holds: those that do not fit go through the
    // other process's receiver, and each answer still reaches its own sender.
    TChild B({"window", "Burst", "Burst"});
    ASSERT_NE(B.Window, nullptr);
    std::atomic<int> Wrong{0};
    std::vector<std::thread> Senders;
    for (int T = 0; T < 16; ++T)
        Senders.emplace_back([&, T] {
            for (int I = 0; I < 100; ++I) {
                const WPARAM W = static_cast<WPARAM>(T * 1000 + I);
                const LRESULT R = SendMessage(B.Window, WM_USER + 1, W, 0);
                // Wrong is atomic because all senders count into it at once.
                if (R != static_cast<LRESULT>(W * 2)) ++Wrong;
            }
        });
    for (auto& S : Senders) S.join();
    EXPECT_EQ(Wrong, 0);
}

TEST_F(SessionTest, BroadcastsReachTheWindowsOfOtherProcessesWithTheirRecords) {
    TChild B({"window", "Listener", "Listener"});
    TTestWindow Hidden(WS_POPUP);  // hidden windows get broadcasts too
    // ZynBroadcast returns one record per window with whether it answered and what; the child
    // answers WM_FONTCHANGE with 5.
    const auto Answers = ZynBroadcast(WM_FONTCHANGE, 0, 0);
    bool FromB = false, FromHidden = false;
    for (const auto& A : Answers) {
        if (A.Window == B.Window) FromB = A.Answered && A.Result == 5;
        if (A.Window == Hidden.Handle) FromHidden = A.Answered;
    }
    EXPECT_TRUE(FromB);
    EXPECT_TRUE(FromHidden);
    EXPECT_EQ(B.Next(), "fontchange");

    // Fields are size, device type, reserved, unit mask and flags; 1u << 4 is 16.
    DEV_BROADCAST_VOLUME Volume{sizeof Volume, DBT_DEVTYP_VOLUME, 0, 1u << 4, DBTF_MEDIA};
    SendMessage(HWND_BROADCAST, WM_DEVICECHANGE, DBT_DEVICEARRIVAL,
                reinterpret_cast<LPARAM>(&Volume));
    // The child prints wParam, the device type, the unit mask and the flags, so the record behind
    // lParam was carried across.
    EXPECT_EQ(B.Next(), "device 32768 2 16 1");
    // lParam points at a string in this process; the child can print it only if the text is
    // carried over.
    SendMessage(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>("intl"));
    EXPECT_EQ(B.Next(), "setting intl");
    // Exactly one, so the hidden window got the device change once.
    EXPECT_EQ(Hidden.Count(WM_DEVICECHANGE), 1);
}

TEST_F(SessionTest, OneVetoEndsNothingAndTheShutdownNeedsItsPrivilege) {
    TChild Vetoing({"window", "Veto", "Veto", "veto"});
    TChild Agreeing({"window", "Agree", "Agree"});
    // The call succeeds though a child vetoes; the outcome is recorded in ZynSessionEnds instead.
    ASSERT_TRUE(ExitWindowsEx(EWX_LOGOFF, 0));
    EXPECT_EQ(Vetoing.Next(), "query " + std::to_string(ENDSESSION_LOGOFF));
    EXPECT_EQ(Agreeing.Next(), "query " + std::to_string(ENDSESSION_LOGOFF));
    // The agreeing child still gets WM_ENDSESSION, with 0 since the session goes on.
    EXPECT_EQ(Agreeing.Next(), "endsession 0");
    auto Ends = ZynSessionEnds();
    ASSERT_EQ(Ends.size(), 1u);
    EXPECT_FALSE(Ends[0].Ended);
    bool VetoSeen = false;
    for (const auto& A : Ends[0].Answers)
        if (A.Window == Vetoing.Window) VetoSeen = A.Answered && A.Result == 0;
    EXPECT_TRUE(VetoSeen);

    // Shutting down: refused without the privilege, which is present but disabled.
    SetLastError(0);
    EXPECT_FALSE(ExitWindowsEx(EWX_SHUTDOWN, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRIVILEGE_NOT_HELD));
    HANDLE Token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &Token));
    // One privilege, its LUID zeroed until LookupPrivilegeValue fills it, marked enabled.
    TOKEN_PRIVILEGES P{1, {{{0, 0}, SE_PRIVILEGE_ENABLED}}};
    ASSERT_TRUE(LookupPrivilegeValue(nullptr, SE_SHUTDOWN_NAME, &P.Privileges[0].Luid));
    ASSERT_TRUE(AdjustTokenPrivileges(Token, FALSE, &P, 0, nullptr, nullptr));
    // AdjustTokenPrivileges can return TRUE yet leave a privilege unassigned, so the last error is
    // checked too.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    // The vetoing child goes so its veto cannot stop the shutdown.
    Vetoing.Process->Kill();
    EXPECT_TRUE(ExitWindowsEx(EWX_SHUTDOWN, 7));
    Ends = ZynSessionEnds();
    ASSERT_EQ(Ends.size(), 2u);
    EXPECT_TRUE(Ends[1].Ended);
    EXPECT_EQ(Ends[1].Flags, EWX_SHUTDOWN);
    EXPECT_EQ(Ends[1].Reason, 7u);
    // A shutdown carries 0 where the logoff carried ENDSESSION_LOGOFF; then endsession 1 as the
    // session ends.
    EXPECT_EQ(Agreeing.Next(), "query 0");
    EXPECT_EQ(Agreeing.Next(), "endsession 1");
    CloseHandle(Token);
}

TEST_F(SessionTest, AHotKeyHeldByOneProcessCannotBeTakenAndReachesItsHolder) {
    // The child registers Ctrl+Alt+K and prints "registered 1" when it succeeds.
    TChild B({"hotkey", "Holder", std::to_string(MOD_CONTROL | MOD_ALT), std::to_string('K')});
    ASSERT_EQ(B.Next(), "registered 1");
    TTestWindow Own(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetFocus(Own.Handle);
    SetLastError(0);
    // A combination held by another process is refused even though window and id differ.
    EXPECT_FALSE(RegisterHotKey(Own.Handle, 1, MOD_CONTROL | MOD_ALT, 'K'));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));
    EXPECT_TRUE(RegisterHotKey(Own.Handle, 1, MOD_CONTROL | MOD_ALT, 'L'));
    // The child's Ctrl+Alt+K and our Ctrl+Alt+L.
    ASSERT_EQ(ZynHotKeys().size(), 2u);

    // Pressed on this process's keyboard: the holder gets it, our focus window does not.
    ZynKeyPress('K', ZYN_CTRL | ZYN_ALT);
    ZynPumpMessages();
    // The child prints the hot key id it registered and lParam, which holds the modifiers in its
    // low word and the key in its high word.
    EXPECT_EQ(B.Next(), "hotkey 7 " + std::to_string(MAKELPARAM(MOD_CONTROL | MOD_ALT, 'K')));
    for (const MSG& M : Own.Details)
        EXPECT_FALSE((M.message == WM_KEYDOWN || M.message == WM_SYSKEYDOWN) && M.wParam == 'K');
    // True here means a hot key took the press, so our window is sent WM_HOTKEY.
    EXPECT_TRUE(ZynPressKeyCombination(MOD_CONTROL | MOD_ALT, 'L'));
    ZynPumpMessages();
    EXPECT_TRUE(Own.Saw(WM_HOTKEY));

    // The holder gone, the combination is free.
    B.Process->Kill();
    EXPECT_TRUE(RegisterHotKey(Own.Handle, 2, MOD_CONTROL | MOD_ALT, 'K'));
    EXPECT_TRUE(UnregisterHotKey(Own.Handle, 1));
    EXPECT_TRUE(UnregisterHotKey(Own.Handle, 2));
    // Id 2 is already gone, so the second unregister fails.
    EXPECT_FALSE(UnregisterHotKey(Own.Handle, 2));
    // Empty also means the killed child's registration was dropped.
    EXPECT_TRUE(ZynHotKeys().empty());
}

TEST_F(SessionTest, ADisplayChangeReachesAnotherProcess) {
    TChild B({"window", "Screen", "Screen"});
    DEVMODE D{};
    ASSERT_TRUE(EnumDisplaySettings(nullptr, ENUM_CURRENT_SETTINGS, &D));
    // The session starts at 1024 wide, and the record's size is DEVMODE_SIZE.
    EXPECT_EQ(D.dmPelsWidth, 1024u);
    EXPECT_EQ(D.dmSize, DEVMODE_SIZE);
    D.dmPelsWidth = 800;
    D.dmPelsHeight = 600;
    D.dmBitsPerPel = 16;
    D.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
    // CDS_UPDATEREGISTRY also stores the mode, which ENUM_REGISTRY_SETTINGS reads back below.
    EXPECT_EQ(ChangeDisplaySettings(&D, CDS_UPDATEREGISTRY), DISP_CHANGE_SUCCESSFUL);
    // The child prints the message's bits, width and height, then the screen size it sees.
    EXPECT_EQ(B.Next(), "display 16 800 600 800 600");
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    HDC Screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(Screen, BITSPIXEL), 16);
    EXPECT_EQ(GetDeviceCaps(Screen, HORZRES), 800);
    ReleaseDC(nullptr, Screen);
    DEVMODE Stored{};
    ASSERT_TRUE(EnumDisplaySettings(nullptr, ENUM_REGISTRY_SETTINGS, &Stored));
    EXPECT_EQ(Stored.dmPelsHeight, 600u);
    // Anyone may broadcast the message with any numbers: the screen keeps the session's mode.
    ZynBroadcast(WM_DISPLAYCHANGE, 32, MAKELPARAM(60000, 60000));
    EXPECT_EQ(B.Next(), "display 32 60000 60000 800 600");
}

TEST_F(SessionTest, DisplayModesThatSwitchNeedARestartOrFail) {
    // Four modes with the outcome each gives when chosen.
    ZynSetDisplayModes({{1024, 768, 32, 60, zmbSwitches},
                        {800, 600, 32, 60, zmbNeedsRestart},
                        {640, 480, 32, 60, zmbFails},
                        {1280, 1024, 32, 60, zmbSwitches}});
    struct TCase {
        DWORD Width;
        DWORD Flags;
        bool Writable;
        LONG Result;
        DWORD WidthAfter;
    };
    const TCase Cases[] = {
        {800, CDS_UPDATEREGISTRY, true, DISP_CHANGE_RESTART, 1024},
        {640, 0, true, DISP_CHANGE_FAILED, 1024},
        {1600, 0, true, DISP_CHANGE_BADMODE, 1024},
        {1280, CDS_TEST, true, DISP_CHANGE_SUCCESSFUL, 1024},
        {1280, CDS_UPDATEREGISTRY, false, DISP_CHANGE_NOTUPDATED, 1280},
        {1024, 0x100, true, DISP_CHANGE_BADFLAGS, 1280},
    };
    for (const TCase& C : Cases) {
        ZynSetDisplayRegistryWritable(C.Writable);
        DEVMODE D{};
        D.dmSize = DEVMODE_SIZE;
        D.dmPelsWidth = C.Width;
        // Height is three quarters of width, so 800 gives 600 and 1600 gives 1200, a mode not
        // listed; for 1280 that would be 960, so 1024 is used to match the listed mode.
        D.dmPelsHeight = C.Width * 3 / 4 == 960 ? 1024 : C.Width * 3 / 4;
        D.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
        // The width labels any failure with its case.
        EXPECT_EQ(ChangeDisplaySettings(&D, C.Flags), C.Result) << C.Width;
        EXPECT_EQ(ZynCurrentDisplayMode().Width, C.WidthAfter) << C.Width;
    }
    // The mode that needed a restart was stored; a restart of the session brings it in.
    ZynSetDisplayRegistryWritable(true);
    DEVMODE Stored{};
    ASSERT_TRUE(EnumDisplaySettings(nullptr, ENUM_REGISTRY_SETTINGS, &Stored));
    // 800 is the mode stored by the restart case; the later 1280 change came while the registry
    // was not writable, so it did not replace it.
    EXPECT_EQ(Stored.dmPelsWidth, 800u);
    DEVMODE Mode{};
    int Count = 0;
    while (EnumDisplaySettings(nullptr, static_cast<DWORD>(Count), &Mode)) ++Count;
    EXPECT_EQ(Count, 4);
}

TEST_F(SessionTest, ATrayIconClickedReachesItsWindowInAnotherProcess) {
    TChild B({"tray", "TrayOwner", "Child tip"});
    ASSERT_NE(B.Window, nullptr);
    // The tray child added exactly one icon.
    const auto Icons = ZynTrayIcons();
    ASSERT_EQ(Icons.size(), 1u);
    EXPECT_EQ(Icons[0].Window, B.Window);
    EXPECT_EQ(Icons[0].Tip, "Child tip");
    EXPECT_EQ(Icons[0].ProcessId, B.Pid);
    // Icon id 3, a left double click.
    EXPECT_TRUE(ZynClickTrayIcon(B.Window, 3, ztcLeftDouble));
    // The child prints the id and the mouse message: button down, up, double click, then up again.
    EXPECT_EQ(B.Next(), "tray 3 513");
    EXPECT_EQ(B.Next(), "tray 3 514");
    EXPECT_EQ(B.Next(), "tray 3 515");
    EXPECT_EQ(B.Next(), "tray 3 514");
    // The child has no icon with id 4, so the click fails.
    EXPECT_FALSE(ZynClickTrayIcon(B.Window, 4));
    B.Process->Kill();
    // Killing the owner removes its icon.
    EXPECT_TRUE(ZynTrayIcons().empty());
}

// ---------------------------------------------------------------------------------------------
// Within one process

TEST_F(SessionTest, ShellNotifyIconChecksItsRecordAndKeepsTheTable) {
    TTestWindow Own(WS_POPUP);
    NOTIFYICONDATA D{};
    D.cbSize = 504;  // a later form of the record: unknown here
    D.hWnd = Own.Handle;
    D.uFlags = NIF_TIP;
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &D));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // The version-one size is accepted.
    D.cbSize = NOTIFYICONDATA_V1_SIZE;
    EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &D));  // not there yet
    std::strcpy(D.szTip, "first");
    EXPECT_TRUE(Shell_NotifyIcon(NIM_ADD, &D));
    // Adding the same window and id twice fails.
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &D));
    std::strcpy(D.szTip, "second");
    D.uFlags = NIF_TIP | NIF_MESSAGE;
    D.uCallbackMessage = WM_USER + 9;
    // Modify replaces the tip and sets the callback message.
    EXPECT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &D));
    ASSERT_EQ(ZynTrayIcons().size(), 1u);
    EXPECT_EQ(ZynTrayIcons()[0].Tip, "second");
    EXPECT_TRUE(ZynClickTrayIcon(Own.Handle, 0, ztcRight));
    ZynPumpMessages();
    // A right click sends the callback message twice.
    EXPECT_EQ(Own.Count(WM_USER + 9), 2);
    EXPECT_TRUE(Shell_NotifyIcon(NIM_DELETE, &D));
    // Already removed, so the second delete fails.
    EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &D));
    EXPECT_TRUE(ZynTrayIcons().empty());
}

TEST_F(SessionTest, TaskbarButtonsFollowTheWindowStylesAndFlashing) {
    TTestWindow Main(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, RECT{0, 0, 100, 100}, 0, "main");
    TTestWindow Tool(WS_POPUP | WS_VISIBLE, nullptr, RECT{0, 0, 10, 10}, WS_EX_TOOLWINDOW, "tool");
    TTestWindow Owned(WS_POPUP | WS_VISIBLE, Main.Handle, RECT{0, 0, 10, 10}, 0, "owned");
    TTestWindow OwnedApp(WS_POPUP | WS_VISIBLE, Main.Handle, RECT{0, 0, 10, 10}, WS_EX_APPWINDOW,
                         "ownedapp");
    TTestWindow Hidden(WS_OVERLAPPEDWINDOW, nullptr, RECT{0, 0, 10, 10}, 0, "hidden");
    auto Titles = [] {
        String All;
        for (const auto& B : ZynTaskbarButtons()) All += B.Title + (B.Flashing ? "*" : "") + " ";
        return All;
    };
    // The tool window, the owned popup without WS_EX_APPWINDOW and the hidden window get no
    // button.
    EXPECT_EQ(Titles(), "ownedapp main ");
    // The return gives the flashing state before the call: not flashing here, flashing at the next
    // call, which stops it.
    EXPECT_FALSE(FlashWindow(Main.Handle, TRUE));
    EXPECT_EQ(Titles(), "ownedapp main* ");
    EXPECT_TRUE(FlashWindow(Main.Handle, FALSE));
    // Size, window, flags, count 0 and time-out 0; FLASHW_TIMERNOFG flashes until the window comes
    // to the front.
    FLASHWINFO F{FLASHWINFO_SIZE, OwnedApp.Handle, FLASHW_ALL | FLASHW_TIMERNOFG, 0, 0};
    EXPECT_FALSE(FlashWindowEx(&F));
    EXPECT_EQ(Titles(), "ownedapp* main ");
    // 16 is not the record's size, so the call is rejected.
    F.cbSize = 16;
    EXPECT_FALSE(FlashWindowEx(&F));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(SessionTest, KeyCombinationsReadAndWrite) {
    struct TCase {
        const char* Text;
        bool Ok;
        UINT Mods;
        UINT Key;
        const char* Back;
    };
    // Parsing ignores case; text is written back in canonical form, and a key without a name
    // becomes "#" with its decimal code, as VK_OEM_PLUS gives #187. An unknown modifier or F25
    // fails.
    const TCase Cases[] = {
        {"Ctrl+Alt+F5", true, MOD_CONTROL | MOD_ALT, VK_F1 + 4, "Ctrl+Alt+F5"},
        {"shift+a", true, MOD_SHIFT, 'A', "Shift+A"},
        {"Win+Space", true, MOD_WIN, VK_SPACE, "Win+Space"},
        {"Ctrl++", true, MOD_CONTROL, VK_OEM_PLUS, "Ctrl+#187"},
        {"Hyper+A", false, 0, 0, ""},
        {"Ctrl+F25", false, 0, 0, ""},
    };
    for (const TCase& C : Cases) {
        UINT Mods = 0, Key = 0;
        EXPECT_EQ(ZynParseKeyCombination(C.Text, Mods, Key), C.Ok) << C.Text;
        if (!C.Ok) continue;
        EXPECT_EQ(Mods, C.Mods) << C.Text;
        EXPECT_EQ(Key, C.Key) << C.Text;
        EXPECT_EQ(ZynKeyCombinationText(Mods, Key), C.Back) << C.Text;
    }
}

}  // namespace

namespace {

TEST_F(SessionTest, AnotherApplicationComingToTheFrontCancelsTheModesOfTheOneThatWasThere) {
    TTestWindow Mine(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, RECT{50, 50, 300, 200});
    ASSERT_TRUE(SetForegroundWindow(Mine.Handle));
    TChild B({"window", "Front", "Front"});
    ASSERT_NE(B.Window, nullptr);
    ASSERT_TRUE(SetForegroundWindow(B.Window));  // carried out in B: B is the front now
    // Activation is carried out in B, so WM_CANCELMODE arrives later; this polls up to 100 times
    // 10 ms.
    for (int I = 0; I < 100 && !Mine.Saw(WM_CANCELMODE); ++I) {
        ZynPumpMessages();
        Sleep(10);
    }
    EXPECT_TRUE(Mine.Saw(WM_CANCELMODE));
    // Clearing the log leaves the check below only the messages sent after this point.
    Mine.Log.clear();
    TTestWindow Other(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, RECT{60, 60, 300, 200});
    SetForegroundWindow(Mine.Handle);
    SetForegroundWindow(Other.Handle);  // a window of the same application: no cancel
    ZynPumpMessages();
    EXPECT_FALSE(Mine.Saw(WM_CANCELMODE));
}

}  // namespace
