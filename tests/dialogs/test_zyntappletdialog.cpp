// The applet dialog with the model's control-panel runner, and the access-code query.
#include <gtest/gtest.h>

#include <filesystem>

#include "dialogs/zyntappletdialog.h"
#include "dialogs/zyntqueryaccess.h"
#include "platform/win32/profilefolder.h"
#include "platform/win32/session.h"
#include "platform/win32/scripteduser.h"
#include "tests/windowfixture.h"

namespace {

TEST(AppletDialog, TheTypeDecidesNameAndModuleAndTheRunnersParameters) {
    TZYNAppletDialog Dialog(nullptr);
    // Each case sets both a type and a tab. Printers, control panel and scanner produce no tab in
    // their parameters, which shows the type decides whether the tab is used.
    struct Case {
        TZYNAppletType Type;
        Byte Tab;
        const char* Parameters;
    } Cases[] = {
        {apKeyboard, 2, "shell32.dll,Control_RunDLL Main.cpl,@1,2"},
        {apPrinters, 2, "shell32.dll,Control_RunDLL Main.cpl,@2"},
        {apControlPanel, 0, "shell32.dll,Control_RunDLL "},
        {apScanner2K, 1, "shell32.dll,Control_RunDLL sticpl.cpl"},
        {apFolderOptions2K, 3, "shell32.dll,Control_RunDLL appwiz.cpl,@1,3"},
    };
    // The tab is only ever set inside this loop, so after it the tab is still 3, from the last
    // case.
    for (const Case& C : Cases) {
        Dialog.SetAppletType(C.Type);
        Dialog.SetAppletTab(C.Tab);
        EXPECT_EQ(Dialog.GetParameters(), C.Parameters);
    }
    Dialog.SetAppletType(apDisplay);
    Dialog.SetAppletName("mine");
    // For a type other than apCustom, the name comes from the type's table, whatever was set.
    EXPECT_EQ(Dialog.GetAppletName(), "desk");  // the type's table wins
    Dialog.SetAppletType(apCustom);
    Dialog.SetAppletName("mine");
    Dialog.SetAppletModule(4);
    // A custom applet uses the name given, the module number, and the tab 3 left by the loop.
    EXPECT_EQ(Dialog.GetParameters(), "shell32.dll,Control_RunDLL mine.cpl,@4,3");
}

// The applet opens as a window of the session naming the applet and its page; the result is
// the start's.
TEST(AppletDialog, OpensTheAppletThroughTheSystemsRunner) {
    ASSERT_TRUE(ZynJoinSession());
    TZYNAppletDialog Dialog(nullptr);
    Dialog.SetAppletType(apKeyboard);
    Dialog.SetAppletTab(2);
    // No runner exists in the session's system folder yet, so the start fails and Execute reports
    // false.
    EXPECT_FALSE(Dialog.Execute());  // no runner installed in this system yet

    const String System = ZynWindowsFolder() + "/system32";
    std::filesystem::create_directories(System);
    // The test applet program is linked in as rundll32.exe, so the next Execute starts it.
    std::filesystem::create_symlink(ZYN_APPLET_EXE, System + "/rundll32.exe");
    const size_t Handles = ZynOpenHandleCount();
    EXPECT_TRUE(Dialog.Execute());
    // An unchanged handle count shows that Execute releases every handle the start opened.
    EXPECT_EQ(ZynOpenHandleCount(), Handles);
    HWND Applet = nullptr;
    // This waits up to 500 times 10 ms for a window whose title is the parameters after the
    // runner's name.
    for (int I = 0; I < 500 && !Applet; ++I, Sleep(10))
        for (const TZynSessionWindow& W : ZynSessionWindows())
            if (W.ClassName == "ZynApplet" && W.Title == "Main.cpl,@1,2") Applet = W.Handle;
    ASSERT_NE(Applet, nullptr);
    PostMessage(Applet, WM_CLOSE, 0, 0);
    // Closing the window is checked the same way, with up to 5 seconds of polling.
    for (int I = 0; I < 500 && IsWindow(Applet); ++I) Sleep(10);
    EXPECT_FALSE(IsWindow(Applet));
}

using QueryAccessTest = TWindowTest;

// Both a wrong code and a cancelled query raise OnWrongCode and make Execute false, so Wrong
// counts 2.
TEST_F(QueryAccessTest, TheCodeIsComparedWithoutRegardToCase) {
    TZYNQueryAccess Query(nullptr);
    Query.SetAccessCode("Sesame");
    int Right = 0, Wrong = 0;
    Query.SetOnRightCode([&](TObject*) { ++Right; });
    Query.SetOnWrongCode([&](TObject*) { ++Wrong; });
    ZynWhenModal("Access Code required").Type("sESAME").Key(VK_RETURN);
    EXPECT_TRUE(Query.Execute());
    ZynWhenModal("Access Code required").Type("open").Key(VK_RETURN);
    EXPECT_FALSE(Query.Execute());
    ZynWhenModal("Access Code required").Key(VK_ESCAPE);
    EXPECT_FALSE(Query.Execute());
    EXPECT_EQ(Right, 1);
    EXPECT_EQ(Wrong, 2);
    // An empty code accepts a cancelled query.
    Query.SetAccessCode("");
    ZynWhenModal("Access Code required").Key(VK_ESCAPE);
    // With an empty access code, even Escape makes Execute true.
    EXPECT_TRUE(Query.Execute());
}

}  // namespace
