// The application manager in one process: settings, the abnormal-end flag, start at logon,
// the service registration, the flash timer and the messages of its utility window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/classes/registry.h"
#include "platform/rtl/cmdline.h"
#include "platform/rtl/formatsettings.h"
#include "platform/vcl/forms.h"
#include "platform/win32/libraries.h"
#include "platform/win32/session.h"
#include "system/zyntappmanager.h"
#include "tests/system/pump.h"
#include "tests/windowfixture.h"

namespace {

// Returns "<missing>" when the HKEY_LOCAL_MACHINE key cannot be opened or the value is absent, so
// tests can tell an absent value from an empty one.
String RunValue(const String& Key, const String& Name) {
    TRegistry Reg;
    Reg.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!Reg.OpenKeyReadOnly(Key) || !Reg.ValueExists(Name)) return "<missing>";
    return Reg.ReadString(Name);
}

struct AppManagerTest : TWindowTest {
    // Each test gets a fresh form and a store at a test-only registry path; the thread count is
    // taken before any manager exists.
    void SetUp() override {
        TWindowTest::SetUp();
        Threads = ThreadCount();
        Application->CreateForm(Form);
        Store = new TZYNStoreData(Form);
        Store->GetDataStore()->GetRegistry()->SetPath("Software\\Tests\\AppManager");
    }
    void TearDown() override {
        // Deleting the form also deletes the components it owns. CheckSynchronize then runs calls
        // their workers queued, before the registry thread is awaited with the count from SetUp.
        delete Form;
        CheckSynchronize(0);
        WaitForRegistryThread(Threads);
        TWindowTest::TearDown();
    }
    // The manager is owned by Form, so TearDown frees it.
    TZYNAppManager* MakeManager() { return Manager = new TZYNAppManager(Form); }

    int Threads = 0;
    TForm* Form = nullptr;
    TZYNStoreData* Store = nullptr;
    TZYNAppManager* Manager = nullptr;
};

TEST_F(AppManagerTest, SettingsReachTheApplicationAndOnlyOneManagerIsAllowed) {
    MakeManager();
    Manager->SetApplicationTitle("Managed");
    Manager->SetHintPause(123);
    Manager->SetShowMainForm(false);
    Manager->SetSysShortDateFormat("yyyy/mm/dd");
    Manager->SetSysCenturyWindow(30);
    Manager->SetSysCenturyWindow(100);  // out of range: nothing changes
    EXPECT_EQ(Application->GetTitle(), "Managed");
    EXPECT_EQ(Application->GetHintPause(), 123);
    EXPECT_FALSE(Application->GetShowMainForm());
    EXPECT_EQ(ShortDateFormat, "yyyy/mm/dd");
    // The rejected 100 left both the property and the global TwoDigitYearCenturyWindow at 30.
    EXPECT_EQ(Manager->GetSysCenturyWindow(), 30);
    EXPECT_EQ(TwoDigitYearCenturyWindow, 30);
    // A second form owned by Application still counts as the same application, so a second manager
    // is refused.
    auto* Other = new TForm(Application, 0);
    EXPECT_THROW(new TZYNAppManager(Other), EZYNDuplicateError);
    delete Other;
    // ShowMainForm is global application state and is restored for later tests.
    Application->SetShowMainForm(true);
}

TEST_F(AppManagerTest, FlashIntervalStaysInTheTimersRange) {
    MakeManager();
    // Values are clamped to 1..65535: 0 and -5 become 1, 70000 becomes 65535, and 250 is kept; the
    // flash timer gets the same number.
    for (auto [Given, Kept] : {std::pair{0, 1}, {-5, 1}, {70000, 65535}, {250, 250}}) {
        Manager->SetFlashInterval(Given);
        EXPECT_EQ(Manager->GetFlashInterval(), Kept);
        EXPECT_EQ(Manager->GetFlashTimer()->GetInterval(), Kept);
    }
}

// The first tick comes at once; a new interval takes effect in the middle of a long wait.
TEST_F(AppManagerTest, TheAppTimerTicksInTheGuiThreadAndFollowsItsInterval) {
    TZYNAppTimer Timer;
    int Ticks = 0;
    Timer.SetOnTimer([&](TObject* Sender) {
        EXPECT_EQ(Sender, &Timer);
        EXPECT_EQ(GetCurrentThreadId(), MainThreadID);
        ++Ticks;
    });
    // With a 60000 ms interval, a tick inside PumpUntil's 5000 ms limit can only be the immediate
    // first one.
    Timer.SetInterval(60000);
    Timer.SetEnabled(true);
    EXPECT_TRUE(PumpUntil([&] { return Ticks == 1; }));
    // The shorter interval must cut the minute-long wait short; three more ticks are allowed 2000
    // ms.
    Timer.SetInterval(10);
    EXPECT_TRUE(PumpUntil([&] { return Ticks >= 4; }, 2000));
    Timer.SetEnabled(false);
    // The first pump lets a tick already queued run before the count is taken.
    PumpFor(50);
    const int Stopped = Ticks;
    PumpFor(100);
    EXPECT_EQ(Ticks, Stopped);
}

// The flag is 1 while the program runs; a close that the form refuses is no normal end, one
// that goes ahead is.
TEST_F(AppManagerTest, TheAbnormalEndFlagIsClearedOnlyByACloseThatGoesAhead) {
    MakeManager()->SetParamStore(Store);
    bool Refuse = true;
    Form->SetOnCloseQuery([&](TObject*, bool& CanClose) { CanClose = !Refuse; });
    Manager->Loaded();
    // The default -1 tells a missing value apart from a stored 0.
    EXPECT_EQ(Store->ReadInt("Illegal Abort", -1), 1);
    // The refused close keeps the application running and the flag at 1.
    SendMessage(Form->GetHandle(), WM_CLOSE, 0, 0);
    Application->ProcessMessages();
    EXPECT_FALSE(Application->GetTerminated());
    EXPECT_EQ(Store->ReadInt("Illegal Abort", -1), 1);
    Refuse = false;
    SendMessage(Form->GetHandle(), WM_CLOSE, 0, 0);
    Application->ProcessMessages();
    EXPECT_TRUE(Application->GetTerminated());
    EXPECT_EQ(Store->ReadInt("Illegal Abort", -1), 0);
}

TEST_F(AppManagerTest, ALoneStartAfterAnAbnormalEndReportsIt) {
    // The flag is left at 1, as after a run that died, so Loaded fires OnIllegalAbort once.
    Store->WriteInt("Illegal Abort", 1);
    int Reported = 0;
    MakeManager()->SetParamStore(Store);
    Manager->SetOnIllegalAbort([&](TObject* Sender) {
        EXPECT_EQ(Sender, Manager);
        ++Reported;
    });
    Manager->Loaded();
    EXPECT_EQ(Reported, 1);
    // The store going away while the program runs is no abnormal end either.
    delete Store;
    // A separate reader at the same path shows that 0 was written as the store went, and the
    // manager dropped its pointer to it.
    TZYNStoreData Reader(nullptr);
    Reader.GetDataStore()->GetRegistry()->SetPath("Software\\Tests\\AppManager");
    EXPECT_EQ(Reader.ReadInt("Illegal Abort", -1), 0);
    EXPECT_EQ(Manager->GetParamStore(), nullptr);
}

// A registry that cannot be opened must not keep the main form from loading.
TEST_F(AppManagerTest, AnUnusableRegistryDoesNotStopTheForm) {
    // ZYN_PROFILE must be set. A plain file takes the place of the profile folder, and the store
    // is closed after each change of the variable so it is not kept open across the switch.
    const String Profile = std::getenv("ZYN_PROFILE");
    const String Blocked = Profile + "/blocked";
    std::ofstream(Blocked) << "a file where the profile folder should be";
    setenv("ZYN_PROFILE", Blocked.c_str(), 1);
    ZynRegistryCloseStore();
    EXPECT_NO_THROW(MakeManager());
    Manager->GetAutoStart()->SetUniqueName("Blocked");
    // The unusable registry makes InstallApp return false instead of throwing.
    EXPECT_FALSE(Manager->GetAutoStart()->InstallApp(sOnBoot));
    // The real profile is restored for the tests after this one.
    setenv("ZYN_PROFILE", Profile.c_str(), 1);
    ZynRegistryCloseStore();
}

TEST_F(AppManagerTest, StartAtLogonWritesAndRemovesTheRunEntryOnce) {
    auto* Auto = MakeManager()->GetAutoStart();
    const String Run = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    EXPECT_FALSE(Auto->InstallApp(sOnBoot));  // no name: nothing done
    Auto->SetUniqueName("ZynTest");
    EXPECT_TRUE(Auto->InstallApp(sOnBoot));
    // The Run value holds the executable path.
    EXPECT_EQ(RunValue(Run, "ZynTest"), Application->GetExeName());
    EXPECT_FALSE(Auto->InstallApp(sOnBoot));  // an existing entry is never rewritten
    // sNever removes the entry and returns true; a second sNever has nothing to remove and returns
    // false.
    EXPECT_TRUE(Auto->InstallApp(sNever));
    EXPECT_EQ(RunValue(Run, "ZynTest"), "<missing>");
    EXPECT_FALSE(Auto->InstallApp(sNever));
    // The AutoStart property goes through the same path and writes the entry again.
    Auto->SetAutoStart(sOnBoot);
    EXPECT_EQ(RunValue(Run, "ZynTest"), Application->GetExeName());
}

// Counts calls and returns Type + 1, so a registration yields a nonzero result.
DWORD ServiceCalls = 0;
DWORD FakeRegisterServiceProcess(DWORD, DWORD Type) {
    ++ServiceCalls;
    return Type + 1;
}

TEST_F(AppManagerTest, ServiceRegistrationNeedsTheSystemCall) {
    const String Key = "Software\\Microsoft\\Windows\\CurrentVersion\\RunServices";
    {
        TRegistry Reg;
        Reg.SetRootKey(HKEY_LOCAL_MACHINE);
        // The key is created first, so a missing value after the next call comes from the absent
        // system call, not from an absent key.
        ASSERT_TRUE(Reg.OpenKey(Key, true));
    }
    MakeManager()->SetAsService95(true);  // a system without the call: nothing happens
    EXPECT_EQ(RunValue(Key, Application->GetTitle()), "<missing>");
    // The fake is registered under the kernel library and function name, so the manager's lookup
    // finds it.
    ZynAddProcAddress("Kernel32.dll", "RegisterServiceProcess",
                      reinterpret_cast<FARPROC>(&FakeRegisterServiceProcess));
    Manager->SetAsService95(true);
    EXPECT_EQ(ServiceCalls, 1u);
    EXPECT_EQ(RunValue(Key, Application->GetTitle()), Application->GetExeName());
    Manager->SetAsService95(false);
    EXPECT_EQ(RunValue(Key, Application->GetTitle()), "<missing>");
    // The fake is dropped so later tests see a system without the call.
    ZynResetLibraries();
}

// The system broadcasts reach the manager through its utility window.
TEST_F(AppManagerTest, BroadcastsBecomeEvents) {
    MakeManager();
    const HWND Utility = Manager->GetTrayIcon()->GetUtilityWindow();
    std::vector<String> Seen;
    bool Answer = true;
    Manager->SetOnUserLogoff([&](TObject*) { Seen.push_back("logoff"); });
    Manager->SetOnEndWindows([&](TObject*, bool& End) {
        EXPECT_TRUE(End);
        End = Answer;
        Seen.push_back("end");
    });
    Manager->SetOnSysMemLow([&](TObject*, Cardinal Ratio) { Seen.push_back("mem " + IntToStr(Ratio)); });
    Manager->SetOnDisplayChange([&](TObject*, Integer Bits, Word W, Word H) {
        Seen.push_back("display " + IntToStr(Bits) + " " + IntToStr(W) + "x" + IntToStr(H));
    });
    Manager->SetOnAPMResume([&](TObject*) { Seen.push_back("resume"); });
    Manager->SetOnAPMBatteryLow([&](TObject*) { Seen.push_back("battery"); });
    Manager->SetOnCDRemove([&](TObject*, Char Drive) { Seen.push_back(String("cd out ") + Drive); });

    // The answer follows the End flag left by the handler: true gives 1, false gives 0. With
    // ENDSESSION_LOGOFF, "logoff" comes before "end".
    EXPECT_EQ(SendMessage(Utility, WM_QUERYENDSESSION, 0, 0), 1);
    Answer = false;
    EXPECT_EQ(SendMessage(Utility, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), 0);
    // The wParam 40 arrives as Ratio.
    SendMessage(Utility, WM_COMPACTING, 40, 0);
    // MAKELPARAM packs 800 in the low word and 600 in the high word.
    SendMessage(Utility, WM_DISPLAYCHANGE, 16, MAKELPARAM(800, 600));
    // Both resume kinds give "resume", low battery gives "battery", and the suspend query adds
    // nothing.
    for (WPARAM Power : {PBT_APMRESUMECRITICAL, PBT_APMRESUMEAUTOMATIC, PBT_APMBATTERYLOW,
                         PBT_APMQUERYSUSPEND})
        SendMessage(Utility, WM_POWERBROADCAST, Power, 0);
    // The unit mask 1 << 4 has bit 4 set, so counting from A at bit 0 gives E. Arrival adds
    // nothing, removal of a medium gives "cd out E", and the network flag adds nothing.
    DEV_BROADCAST_VOLUME Volume{sizeof Volume, DBT_DEVTYP_VOLUME, 0, 1u << 4, DBTF_MEDIA};
    SendMessage(Utility, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(&Volume));
    SendMessage(Utility, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<LPARAM>(&Volume));
    Volume.dbcv_flags = DBTF_NET;  // not a medium
    SendMessage(Utility, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<LPARAM>(&Volume));
    EXPECT_EQ(Seen, (std::vector<String>{"end", "logoff", "end", "mem 40", "display 16 800x600",
                                         "resume", "resume", "battery", "cd out E"}));
    // In 0b1100, bits 2 and 3 are set; the lowest is bit 2, which is C.
    EXPECT_EQ(TZYNAppManager::GetFirstDriveLetter(0b1100), 'C');
}

TEST_F(AppManagerTest, StartParametersArriveOnceOnTheFirstActivation) {
    MakeManager();
    std::vector<String> Params;
    // Pos must equal the number already received, so parameters come in order from 0.
    Manager->SetOnStartParam([&](TObject*, Integer Pos, const String& Param) {
        EXPECT_EQ(Pos, Integer(Params.size()));
        Params.push_back(Param);
    });
    Manager->Loaded();
    Form->Show();
    SetActiveWindow(Form->GetHandle());
    SendMessage(Form->GetHandle(), WM_ACTIVATE, WA_ACTIVE, 0);
    // ParamStr(0) is included, hence ParamCount() + 1 entries.
    ASSERT_EQ(Params.size(), size_t(ParamCount() + 1));
    EXPECT_EQ(Params[0], ParamStr(0));
    // A second activation delivers nothing more.
    SendMessage(Form->GetHandle(), WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(Params.size(), size_t(ParamCount() + 1));
}

TEST_F(AppManagerTest, OffTheTaskbarTheApplicationWindowIsAToolWindow) {
    MakeManager()->Loaded();
    const HWND App = Application->GetHandle();
    // Off the taskbar the window gets WS_EX_TOOLWINDOW and is hidden; back on, the flag goes and
    // WS_EX_APPWINDOW is set.
    Manager->SetOnTaskbar(false);
    EXPECT_TRUE(GetWindowLong(App, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(IsWindowVisible(App));
    Manager->SetOnTaskbar(true);
    EXPECT_FALSE(GetWindowLong(App, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(GetWindowLong(App, GWL_EXSTYLE) & WS_EX_APPWINDOW);
}

// A single click on the tray icon restores the minimised application.
TEST_F(AppManagerTest, ATrayClickRestoresTheApplication) {
    MakeManager();
    Manager->GetTrayIcon()->SetAppRestore(OnSingleClick);
    int Clicks = 0, Restores = 0;
    Manager->SetOnTrayClick([&](TObject*) { ++Clicks; });
    Manager->SetOnRestore([&](TObject* Sender) {
        EXPECT_EQ(Sender, Application);
        ++Restores;
    });
    Manager->Loaded();
    Form->Show();
    Application->Minimize();
    ASSERT_TRUE(IsIconic(Application->GetHandle()));
    // WM_USER + 1 on the utility window, with WM_LBUTTONUP in lParam, is handled as a left button
    // release on the tray icon.
    SendMessage(Manager->GetTrayIcon()->GetUtilityWindow(), WM_USER + 1, 0, WM_LBUTTONUP);
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(Restores, 1);
    EXPECT_FALSE(IsIconic(Application->GetHandle()));
}

}  // namespace
