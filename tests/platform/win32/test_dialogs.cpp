/*
 * Drives MessageBox through a scripted user. ZynWhenModal queues inspections, clicks on buttons by
 * caption and key presses that run against the next modal box, or only against one with the given
 * title. The script is therefore set up before MessageBox blocks. The tests check the returned
 * button ID, that the owner is disabled while the box is up and active again afterwards, the icon,
 * the default button and focus, and the box's window tree as text.
 */
#include <gtest/gtest.h>

#include "platform/win32/dialogs.h"
#include "platform/win32/screen.h"
#include "platform/win32/scripteduser.h"
#include "platform/win32/windowtree.h"
#include "tests/platform/win32/testwindow.h"
#include "tests/windowfixture.h"

namespace {

using DialogTest = TWindowTest;

}  // namespace

TEST_F(DialogTest, MessageBoxesAnswerEachButtonAndTheirKeys) {
    struct TCase {
        UINT Type;
        const char* Click;  // nullptr: press Key instead
        Byte Key;
        int Expected;
    };
    const TCase Cases[] = {
        {MB_OK, "OK", 0, IDOK},
        {MB_OK, nullptr, VK_ESCAPE, IDOK},
        {MB_OKCANCEL, "Cancel", 0, IDCANCEL},
        {MB_OKCANCEL, nullptr, VK_RETURN, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, nullptr, VK_RETURN, IDCANCEL},
        {MB_YESNO, "No", 0, IDNO},
        {MB_YESNO | MB_ICONQUESTION, nullptr, VK_RETURN, IDYES},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, nullptr, VK_RETURN, IDCANCEL},
        {MB_YESNOCANCEL, nullptr, VK_ESCAPE, IDCANCEL},
        {MB_RETRYCANCEL | MB_ICONEXCLAMATION, "Retry", 0, IDRETRY},
        {MB_ABORTRETRYIGNORE | MB_ICONHAND, "Ignore", 0, IDIGNORE},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, nullptr, VK_RETURN, IDRETRY},
        // Tab moves the focus to the next button; Enter presses the focused one.
        {MB_YESNO, nullptr, VK_TAB, IDNO},
    };
    TTestWindow Owner(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(::testing::Message() << "type " << C.Type << " click "
                                          << (C.Click ? C.Click : "-") << " key " << int(C.Key));
        // Inspect runs while the box is showing, when the owner must be disabled and must own the
        // box.
        auto& Script = ZynWhenModal("Question").Inspect([&](HWND Box) {
            EXPECT_FALSE(IsWindowEnabled(Owner.Handle));
            EXPECT_EQ(GetWindow(Box, GW_OWNER), Owner.Handle);
        });
        // Clicks pick a button by its caption; Tab is followed by Enter so that the button Tab
        // focused gets pressed.
        if (C.Click)
            Script.Click(C.Click);
        else if (C.Key == VK_TAB)
            Script.Key(VK_TAB).Key(VK_RETURN);
        else
            Script.Key(C.Key);
        EXPECT_EQ(MessageBox(Owner.Handle, "Proceed with the change?", "Question", C.Type),
                  C.Expected);
        // Ending the box re-enables the owner and gives the activation back to it.
        EXPECT_TRUE(IsWindowEnabled(Owner.Handle));
        EXPECT_EQ(GetActiveWindow(), Owner.Handle);
    }
}

TEST_F(DialogTest, EscapeAndTheCloseBoxDoNothingWithoutACancelButton) {
    // Without a Cancel button neither Escape nor the close box ends the box, so only the click on
    // No decides the result.
    ZynWhenModal().Key(VK_ESCAPE).Close().Click("No");
    EXPECT_EQ(MessageBox(nullptr, "Keep?", "Question", MB_YESNO), IDNO);
}

TEST_F(DialogTest, TheBoxShowsItsIconTextAndButtons) {
    ZynWhenModal()
        .Inspect([](HWND Box) {
            RECT R;
            GetClientRect(Box, &R);
            // The point is converted to screen coordinates because the pixel is read from the
            // screen.
            POINT Icon = ZynClientToScreen(Box, 12 + 16, 12 + 16);
            EXPECT_EQ(ZynScreenPixel(Icon.x, Icon.y - 12), RGB(192, 0, 0));  // the red disc
            EXPECT_NE(GetDlgItem(Box, IDRETRY), nullptr);
            EXPECT_NE(GetDlgItem(Box, IDCANCEL), nullptr);
            // With no MB_DEFBUTTON flag the first button, Retry, is the default and holds the
            // focus.
            EXPECT_EQ(GetWindowLong(GetDlgItem(Box, IDRETRY), GWL_STYLE) & BS_DEFPUSHBUTTON,
                      static_cast<LONG_PTR>(BS_DEFPUSHBUTTON));
            EXPECT_EQ(GetFocus(), GetDlgItem(Box, IDRETRY));
        })
        .Click("Cancel");
    EXPECT_EQ(MessageBox(nullptr, "The disk is not ready.", "Drive", MB_RETRYCANCEL | MB_ICONERROR),
              IDCANCEL);
}

TEST_F(DialogTest, TheWindowTreeOfAMessageBoxIsStableText) {
    String Tree;
    // The tree is taken inside Inspect because the box is gone once MessageBox returns.
    ZynWhenModal().Inspect([&](HWND Box) { Tree = ZynWindowTreeText(Box); }).Click("Yes");
    MessageBox(nullptr, "Delete the file?", "Confirm", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    // MB_DEFBUTTON2 makes No the default: its style carries BS_DEFPUSHBUTTON, shown as 00000001,
    // and it heads the z-order. Ids 7 and 6 are IDNO and IDYES.
    EXPECT_EQ(Tree,
              "MessageBox \"Confirm\" (0,0)-(186,116) visible POPUP|CAPTION|SYSMENU ex "
              "DLGMODALFRAME|TOPMOST\n"
              "  PushButton \"&No\" (96,78)-(171,101) z0 visible CHILD|TABSTOP|00000001 id 7\n"
              "  PushButton \"&Yes\" (15,78)-(90,101) z1 visible CHILD|TABSTOP id 6\n");
}
