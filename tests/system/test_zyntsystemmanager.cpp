/*
 * Tests for TZYNSystemManager, run in the simulated window session of TWindowTest. They cover the
 * lock keys, and which settings go into a form file. They check that option flags read and write
 * the user's registry values, and that the taskbar and desktop windows hide and show. They also
 * cover minimising around a hung program, shutdown with and without confirmation, wallpaper
 * results, and emptying the recycle bin, both through the trash tools and through a replaced shell
 * entry point. The fixture records the thread count first; teardown resets system parameters and
 * library replacements, then waits for the registry thread to finish before the window session
 * ends.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "../helpers/childprocess.h"
#include "platform/classes/formfile.h"
#include "platform/classes/registry.h"
#include "platform/vcl/application.h"
#include "platform/win32/desktopshell.h"
#include "platform/win32/libraries.h"
#include "platform/win32/syscolors.h"
#include "platform/win32/recyclebin.h"
#include "platform/win32/registry.h"
#include "platform/win32/screen.h"
#include "platform/win32/session.h"
#include "platform/win32/sysinfo.h"
#include "platform/win32/sysparams.h"
#include "system/zyntsystemmanager.h"
#include "tests/windowfixture.h"
#include "tests/helpers/commandoutput.h"

namespace {

std::string Home() {
    return getenv("HOME");
}

bool Exists(const std::string& Path) {
    // Gives true for any path stat succeeds on, whatever kind of file it is.
    struct stat St {};
    return stat(Path.c_str(), &St) == 0;
}

// The wallpaper: a 2 × 2 picture whose pixels are all different.
std::string Picture() {
    const std::string Path = Home() + "/paper.bmp";
    const unsigned char Bmp[] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0,
                                 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 0, 0, 0, 0, 0, 0,
                                 // bottom row: blue, white; top row: red, green (BGR, padded to 8)
                                 255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0};
    // Each call writes the same bytes again to the same path and returns that path.
    std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char*>(Bmp), sizeof Bmp);
    return Path;
}

class SystemManagerTest : public TWindowTest {
protected:
    void SetUp() override {
        TWindowTest::SetUp();
        // Recorded before the test so TearDown can wait until threads started during the test are
        // gone.
        Threads = ThreadCount();
        // The home trash of this test, for this process and the trash programs it starts.
        setenv("XDG_DATA_HOME", (Home() + "/.local/share").c_str(), 1);
    }
    void TearDown() override {
        // Replaced system parameters and entry points are undone first, so the next test starts
        // from the plain session.
        ZynResetSystemParameters();
        ZynResetLibraries();
        WaitForRegistryThread(Threads);
        TWindowTest::TearDown();
    }
    int Threads = 0;
};

TEST_F(SystemManagerTest, LockKeysFollowTheToggleNotTheHeldKey) {
    TZYNSystemManager M(nullptr);
    TZYNSysKeys& Keys = *M.GetSystemKeys();
    // The session starts with Num Lock off.
    EXPECT_FALSE(Keys.GetNumLock());
    Keys.SetNumLock(true);
    EXPECT_TRUE(Keys.GetNumLock());
    Keys.SetNumLock(true);  // already on: no press, still on
    EXPECT_TRUE(Keys.GetNumLock());
    // The low bit of GetKeyState is the toggle state.
    EXPECT_TRUE(GetKeyState(VK_NUMLOCK) & 1);
    Keys.SetNumLock(false);
    EXPECT_FALSE(Keys.GetNumLock());

    // Caps Lock switched on, then pressed again and held: it is down but switched off.
    Keys.SetCapsLock(true);
    // A press with no release: the high bit of the async state shows the key held. GetCapsLock
    // follows the toggle, which this second press switched off.
    keybd_event(VK_CAPITAL, 0x3A, 0, 0);
    EXPECT_TRUE(GetAsyncKeyState(VK_CAPITAL) & 0x8000);
    EXPECT_FALSE(Keys.GetCapsLock());
    keybd_event(VK_CAPITAL, 0x3A, KEYEVENTF_KEYUP, 0);
    EXPECT_FALSE(Keys.GetCapsLock());
    EXPECT_FALSE(Keys.GetScrollLock());

    // The other family of the system writes the keyboard state instead of pressing.
    TZynWindowsVersion Old = ZynWindowsVersion();
    TZynWindowsVersion Nine = Old;
    Nine.Platform = VER_PLATFORM_WIN32_WINDOWS;
    Nine.Major = 4;
    Nine.Minor = 10;
    ZynSetWindowsVersion(Nine);
    Keys.SetScrollLock(true);
    EXPECT_TRUE(Keys.GetScrollLock());
    Keys.SetScrollLock(false);
    EXPECT_FALSE(Keys.GetScrollLock());
    ZynSetWindowsVersion(Old);
}

TEST_F(SystemManagerTest, LockKeysAreOneForTheWholeSession) {
    TZYNSystemManager M(nullptr);
    M.GetSystemKeys()->SetCapsLock(true);
    const std::string File = ZynSessionFolder() + "/lockkeys";
    // The session file holds one digit per key: the first is Caps Lock and the second Num Lock, so
    // "100" means only Caps Lock is on.
    EXPECT_EQ(CommandOutput("cat " + File), "100");
    // Another process of the session switches Num Lock on and Caps Lock off.
    std::ofstream(File) << "010";
    EXPECT_FALSE(M.GetSystemKeys()->GetCapsLock());
    EXPECT_TRUE(M.GetSystemKeys()->GetNumLock());
    // A press here starts from the session's state, not from this process's last one.
    M.GetSystemKeys()->SetCapsLock(true);
    // The press starts from the session's "010", so Caps Lock is added to Num Lock.
    EXPECT_EQ(CommandOutput("cat " + File), "110");
}

TEST_F(SystemManagerTest, OnlyTheSettingsObjectsAreStoredInTheFormFile) {
    TZYNSystemManager M(nullptr);
    M.SetName("SystemManager1");
    M.GetShutdown()->SetConfirm(false);
    M.GetShutdown()->SetExittype(xPowerOff);
    M.GetWallPaper()->SetBmpFilename("/pictures/sea.bmp");
    M.GetWallPaper()->SetTiled(false);
    const String Text = ComponentToText(&M);
    EXPECT_NE(Text.find("Shutdown.Confirm = False"), String::npos) << Text;
    EXPECT_NE(Text.find("Shutdown.Exittype = xPowerOff"), String::npos) << Text;
    EXPECT_NE(Text.find("WallPaper.BmpFilename = '/pictures/sea.bmp'"), String::npos) << Text;
    // The live system state is never written to the form file.
    for (const char* Live : {"CapsLock", "Seconds", "pAnimation", "pTaskBar", "pDoMinimizeAll"})
        EXPECT_EQ(Text.find(Live), String::npos) << Live;
    std::unique_ptr<TComponent> Read(TextToComponent(Text));
    auto* Copy = dynamic_cast<TZYNSystemManager*>(Read.get());
    ASSERT_NE(Copy, nullptr);
    EXPECT_EQ(Copy->GetShutdown()->GetExittype(), xPowerOff);
    EXPECT_FALSE(Copy->GetShutdown()->GetConfirm());
    // A confirmation text that was never set keeps its default.
    EXPECT_EQ(Copy->GetShutdown()->GetConfirmation(), "Are you sure you want to reboot your PC now ?");
    EXPECT_FALSE(Copy->GetWallPaper()->GetTiled());
    EXPECT_EQ(Copy->GetWallPaper()->GetBmpFilename(), "/pictures/sea.bmp");
}

// Each flag is set false, then true. The getter must return the value, and the user's registry
// value must hold "1" or "0".
TEST_F(SystemManagerTest, SettingsAreLiveViewsOfTheSystem) {
    TZYNSystemManager M(nullptr);
    TZYNSystemOptions& P = *M.GetProperties();
    const struct {
        const char* Name;
        bool (TZYNSystemOptions::*Get)() const;
        void (TZYNSystemOptions::*Set)(bool);
        const char* Key;
        const char* Value;
    } Cases[] = {
        {"Animation", &TZYNSystemOptions::GetpAnimation, &TZYNSystemOptions::SetpAnimation,
         "Control Panel\\Desktop\\WindowMetrics", "MinAnimate"},
        {"DragFullWindows", &TZYNSystemOptions::GetpDragFullWindows, &TZYNSystemOptions::SetpDragFullWindows,
         "Control Panel\\Desktop", "DragFullWindows"},
        {"FontSmoothing", &TZYNSystemOptions::GetpFontSmoothing, &TZYNSystemOptions::SetpFontSmoothing,
         "Control Panel\\Desktop", "FontSmoothing"},
        {"SnapToDefault", &TZYNSystemOptions::GetpSnapToDefaultBtn, &TZYNSystemOptions::SetpSnapToDefaultBtn,
         "Control Panel\\Mouse", "SnapToDefaultButton"},
        {"Warningbeep", &TZYNSystemOptions::GetpWarningbeep, &TZYNSystemOptions::SetpWarningbeep,
         "Control Panel\\Sound", "Beep"},
    };
    for (const auto& C : Cases) {
        for (bool Value : {false, true}) {
            (P.*C.Set)(Value);
            EXPECT_EQ((P.*C.Get)(), Value) << C.Name;
            // Zero-filled, so the text read back is NUL-terminated for the string comparison.
            char Stored[8] = {};
            DWORD Size = sizeof Stored;
            ASSERT_EQ(ZynRegQueryKeyValue(HKEY_CURRENT_USER, C.Key, C.Value, nullptr,
                                          reinterpret_cast<Byte*>(Stored), &Size),
                      ERROR_SUCCESS)
                << C.Name;
            EXPECT_STREQ(Stored, Value ? "1" : "0") << C.Name;
        }
    }
    P.SetpDoMinimizeAll(true);
    // This flag reads back false even after being set true.
    EXPECT_FALSE(P.GetpDoMinimizeAll());

    TZYNScreenSave& Saver = *M.GetScreenSaver();
    Saver.SetSeconds(120);
    EXPECT_EQ(Saver.GetSeconds(), 120);
    Saver.SetInstalled(false);
    // Whether CallScreenSaver succeeds follows the Installed flag.
    EXPECT_FALSE(M.CallScreenSaver());
    Saver.SetInstalled(true);
    EXPECT_TRUE(M.CallScreenSaver());
}

TEST_F(SystemManagerTest, TaskbarAndDesktopWindowsAreHiddenAndShown) {
    TZYNSystemManager M(nullptr);
    // Before the shell starts there is no tray window to hide, so the call gives false.
    EXPECT_FALSE(M.DoHideWindow("Shell_TrayWnd", false));  // no shell yet
    const TZynDesktopShell Shell = ZynStartDesktopShell();
    ASSERT_EQ(FindWindow("Shell_TrayWnd", nullptr), Shell.Taskbar);
    ASSERT_EQ(FindWindow("Progman", "Program Manager"), Shell.Desktop);
    M.GetWallPaper()->SetBmpFilename(Picture());
    ASSERT_TRUE(M.SetWallPaper());
    ZynPumpMessages();
    // The desktop window paints the wallpaper; the taskbar covers the bottom of the screen.
    EXPECT_EQ(ZynScreenPixel(5, 10), RGB(0, 255, 0));
    // The taskbar covers the bottom rows with the button-face colour; once the taskbar is hidden,
    // the wallpaper shows there instead.
    EXPECT_EQ(ZynScreenPixel(1, 760), GetSysColor(COLOR_BTNFACE));

    M.GetProperties()->SetpTaskBar(false);
    ZynPumpMessages();
    EXPECT_FALSE(IsWindowVisible(Shell.Taskbar));
    EXPECT_FALSE(M.GetProperties()->GetpTaskBar());
    EXPECT_EQ(ZynScreenPixel(1, 760), RGB(0, 255, 0));
    M.GetProperties()->SetpTaskBar(true);
    ZynPumpMessages();
    EXPECT_TRUE(IsWindowVisible(Shell.Taskbar));
    EXPECT_EQ(ZynScreenPixel(1, 760), GetSysColor(COLOR_BTNFACE));

    // The icons flag shows or hides the desktop window itself.
    M.GetProperties()->SetpIcons(false);
    EXPECT_FALSE(IsWindowVisible(Shell.Desktop));
    M.GetProperties()->SetpIcons(true);
    EXPECT_TRUE(IsWindowVisible(Shell.Desktop));
    // No such window: false, and the flag is kept anyway.
    M.GetProperties()->SetpOfficeBar(false);
    EXPECT_FALSE(M.GetProperties()->GetpOfficeBar());
    // Stopping the shell means the next test starts without taskbar and desktop windows.
    ZynStopDesktopShell();
}

TEST_F(SystemManagerTest, MinimizingOthersPassesOverAHungProgram) {
    TChildProcess Busy(ZYN_SESSIONCHILD, {"window", "Busy", "Busy"});
    std::string Line;
    ASSERT_TRUE(Busy.ReadLine(Line));
    const HWND BusyWindow = FindWindow("Busy", nullptr);
    ASSERT_NE(BusyWindow, nullptr);
    HWND Other = CreateWindowEx(0, "Static", "Other program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200,
                                100, nullptr, nullptr, nullptr, nullptr);
    // The second line, "busy", confirms the child is blocked before minimising starts.
    PostMessage(BusyWindow, WM_USER + 3, 8000, 0);  // its program is busy for 8 seconds
    ASSERT_TRUE(Busy.ReadLine(Line));
    ASSERT_EQ(Line, "busy");
    const auto Start = std::chrono::steady_clock::now();
    EXPECT_TRUE(MinimizeAllWindows());
    // The child stays busy for 8 seconds, so finishing within 6 shows that the hung window was not
    // waited for. The other window is minimised and still visible.
    EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(6));
    EXPECT_TRUE(IsIconic(Other));
    EXPECT_TRUE(IsWindowVisible(Other));
    DestroyWindow(Other);
}

TEST_F(SystemManagerTest, ShutdownAsksAndEndsTheSession) {
    TZYNSystemManager M(nullptr);
    int Calls = 0, Errors = 0;
    M.SetOnCallShutdown([&](TObject*) { ++Calls; });
    M.SetOnErrorShutdown([&](TObject*, Integer) { ++Errors; });
    // The answer is arranged before the call, because the confirmation box is modal.
    ZynWhenModal().Click("&No");
    // Declining still reports 0 and fires OnCallShutdown, but ends no session.
    EXPECT_EQ(M.CallShutdown(), 0);
    EXPECT_EQ(Calls, 1);
    EXPECT_EQ(Errors, 0);
    EXPECT_TRUE(ZynSessionEnds().empty());
    Application->ProcessMessages();
    EXPECT_FALSE(Application->GetTerminated());

    M.GetShutdown()->SetConfirm(false);
    M.GetShutdown()->SetExittype(xLogoff);
    EXPECT_EQ(M.CallShutdown(), 0);
    ASSERT_EQ(ZynSessionEnds().size(), 1u);
    // Without confirmation, one session end is requested with the logoff flag, and the application
    // is terminated after its messages are processed.
    EXPECT_EQ(ZynSessionEnds()[0].Flags, static_cast<UINT>(EWX_LOGOFF));
    Application->ProcessMessages();
    EXPECT_TRUE(Application->GetTerminated());
    EXPECT_EQ(Errors, 0);
}

String StoredDesktopValue(const char* Name) {
    TRegistry Reg;
    if (!Reg.OpenKeyReadOnly("\\Control Panel\\desktop") || !Reg.ValueExists(Name)) return "<none>";
    return Reg.ReadString(Name);
}

TEST_F(SystemManagerTest, WallpaperReportsTheResultAndStoresOnlyWhatWasApplied) {
    TZYNSystemManager M(nullptr);
    const std::string File = Picture();
    M.GetWallPaper()->SetBmpFilename(File);
    M.GetWallPaper()->SetTiled(true);
    ASSERT_TRUE(M.SetWallPaper());
    // A tiled wallpaper starts at the screen's origin, so the first pixels show the picture's top
    // row.
    EXPECT_EQ(ZynScreenPixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(ZynScreenPixel(1, 0), RGB(0, 255, 0));
    EXPECT_EQ(ZynScreenPixel(2, 1), RGB(0, 0, 255));
    EXPECT_EQ(ZynScreenPixel(1023, 767), RGB(255, 255, 255));
    EXPECT_EQ(StoredDesktopValue("Wallpaper"), File);
    EXPECT_EQ(StoredDesktopValue("TileWallPaper"), "1");

    // A refused picture: the user is told, the result says so, and nothing stored changes.
    const std::string Bad = Home() + "/notes.txt";
    std::ofstream(Bad) << "no picture";
    M.GetWallPaper()->SetBmpFilename(Bad);
    M.GetWallPaper()->SetTiled(false);
    ZynWhenModal().Click("OK");
    // The refused text file is reported in a box that the test answers with OK. The result is
    // false, and the stored values and the screen keep the earlier picture.
    EXPECT_FALSE(M.SetWallPaper());
    EXPECT_EQ(StoredDesktopValue("Wallpaper"), File);
    EXPECT_EQ(StoredDesktopValue("TileWallPaper"), "1");
    EXPECT_EQ(ZynScreenPixel(0, 0), RGB(255, 0, 0));

    // A name longer than the system takes is refused too, never cut to another name.
    M.GetWallPaper()->SetBmpFilename(Home() + "/" + std::string(300, 'p') + ".bmp");
    ZynWhenModal().Click("OK");
    EXPECT_FALSE(M.SetWallPaper());
    EXPECT_EQ(StoredDesktopValue("Wallpaper"), File);
}

// Trashes a file with the freedesktop trash program; false when it is not installed.
bool TrashPut(const std::string& Name) {
    const std::string Path = Home() + "/" + Name;
    std::ofstream(Path) << Name;
    // Success needs both a zero exit status and the file gone from home. The file's content is its
    // own name.
    return system(("trash-put '" + Path + "' 2>/dev/null").c_str()) == 0 && !Exists(Path);
}

// The entries of this test's own files (trashes of other file systems may hold items of
// tests running beside this one).
int TrashListCount() {
    std::istringstream Lines(CommandOutput("trash-list 2>/dev/null"));
    int Count = 0;
    for (std::string Line; std::getline(Lines, Line);)
        Count += Line.find(" " + Home() + "/") != std::string::npos;
    return Count;
}

int OurCount() {
    SHQUERYRBINFO Info{};
    Info.cbSize = SHQUERYRBINFO_SIZE;
    EXPECT_EQ(SHQueryRecycleBin(nullptr, &Info), S_OK);
    // Only the low part of the item count is read.
    return static_cast<int>(Info.ItemsLow);
}

TEST_F(SystemManagerTest, EmptyBinEmptiesTheUsersTrashWhenTheUserAgrees) {
    if (!TrashPut("one.txt")) GTEST_SKIP() << "trash-cli is not installed";
    ASSERT_TRUE(TrashPut("two.txt"));
    ASSERT_EQ(TrashListCount(), 2);
    EXPECT_EQ(OurCount(), 2);
    const std::string Trash = Home() + "/.local/share/Trash";

    TZYNSystemManager M(nullptr);
    // Declining the box gives false and leaves both files in the trash.
    ZynWhenModal("Delete Multiple Items").Click("&No");
    EXPECT_FALSE(M.EmptyBin(true, true, true));
    EXPECT_EQ(TrashListCount(), 2);
    EXPECT_TRUE(Exists(Trash + "/files/one.txt"));

    ZynWhenModal("Delete Multiple Items").Click("&Yes");
    // Agreeing removes both the trashed files and their info entries.
    EXPECT_TRUE(M.EmptyBin(true, true, true));
    EXPECT_EQ(TrashListCount(), 0);
    EXPECT_EQ(OurCount(), 0);
    EXPECT_FALSE(Exists(Trash + "/files/one.txt"));
    EXPECT_FALSE(Exists(Trash + "/info/two.txt.trashinfo"));

    // Without confirmation nobody is asked (an unanswered box would fail the test).
    ASSERT_TRUE(TrashPut("three.txt"));
    // With every flag false, no box is shown.
    EXPECT_TRUE(M.EmptyBin(false, false, false));
    EXPECT_EQ(TrashListCount(), 0);
}

// The shell entry point the manager calls, replaced to see what it is given.
DWORD GivenFlags = 0xFF;
HRESULT RecordFlags(HWND, const char* Root, DWORD Flags) {
    GivenFlags = Flags;
    // Succeeds only for an empty root string, so a true result shows the manager passed "" for all
    // drives.
    return Root && *Root == 0 ? S_OK : E_FAIL;
}

TEST_F(SystemManagerTest, EmptyBinMapsItsFlagsAndLooksTheEntryUpEachTime) {
    TZYNSystemManager M(nullptr);
    ZynAddProcAddress("shell32", "SHEmptyRecycleBinA", reinterpret_cast<FARPROC>(&RecordFlags));
    // Each false argument sets one bit: the first 1, the second 2, the third 4. So (true, true,
    // true) gives 0, (false, false, false) gives 7, and (true, false, true) gives 2.
    EXPECT_TRUE(M.EmptyBin(true, true, true));
    EXPECT_EQ(GivenFlags, 0u);
    EXPECT_TRUE(M.EmptyBin(false, false, false));
    EXPECT_EQ(GivenFlags, 7u);
    EXPECT_TRUE(M.EmptyBin(true, false, true));
    EXPECT_EQ(GivenFlags, 2u);
    // The library was freed after each call; a system without the entry point now gives false.
    EXPECT_EQ(GetModuleHandle("shell32"), nullptr);
    ZynRemoveProcAddress("shell32", "SHEmptyRecycleBinA");
    EXPECT_FALSE(M.EmptyBin(false, false, false));
    ZynRemoveLibrary("shell32");
    EXPECT_FALSE(M.EmptyBin(false, false, false));
}

}  // namespace
