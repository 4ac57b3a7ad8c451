/*
 * Checks how simulated mouse, keyboard and file-drop input is routed to windows, by sending it
 * through the Zyn helpers and then inspecting what each TTestWindow recorded in its Details list.
 * Each test follows the same order: inject input, call ZynPumpMessages so queued messages are
 * dispatched, then assert on recorded messages or on window, cursor and key state. Tests clear
 * Details between phases so that earlier messages do not count. A window's Answer hook can take
 * over a message, and returning false lets normal handling continue.
 */
#include <gtest/gtest.h>

#include "platform/win32/dropfiles.h"
#include "tests/platform/win32/testwindow.h"
#include "tests/windowfixture.h"

namespace {

using InputTest = TWindowTest;

// The helper returns the window's screen rectangle by value, so callers can compare its corners
// directly.
RECT WindowRect(HWND H) {
    RECT R;
    GetWindowRect(H, &R);
    return R;
}

// Keeps only messages of one kind, in the order the window recorded them, so tests can check both
// counts and the first or nth occurrence.
std::vector<MSG> Messages(const TTestWindow& W, UINT Msg) {
    std::vector<MSG> Out;
    for (const MSG& M : W.Details)
        if (M.message == Msg) Out.push_back(M);
    return Out;
}

// Gives the typed characters in arrival order; the cast keeps only the low byte of each WM_CHAR
// wParam.
std::vector<char> Chars(const TTestWindow& W) {
    std::vector<char> Out;
    for (const MSG& M : Messages(W, WM_CHAR)) Out.push_back(static_cast<char>(M.wParam));
    return Out;
}

}  // namespace

TEST_F(InputTest, AClickReachesTheChildUnderTheCursorAndActivatesItsWindow) {
    TTestWindow Other(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, RECT{600, 0, 800, 200});
    TTestWindow Parent(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, RECT{100, 100, 400, 300});
    TTestWindow Child(WS_CHILD | WS_VISIBLE, Parent.Handle, RECT{20, 20, 120, 70});
    // Activating another window first means the click has to switch activation, so Parent's
    // WM_ACTIVATE can report WA_CLICKACTIVE.
    SetActiveWindow(Other.Handle);
    // Drops the activation messages from window creation so only those caused by the click are
    // checked.
    Parent.Details.clear();
    ZynMouseClick(ZynClientToScreen(Child.Handle, 5, 6), zmbLeft, ZYN_SHIFT);
    ZynPumpMessages();
    EXPECT_EQ(GetActiveWindow(), Parent.Handle);
    ASSERT_FALSE(Messages(Parent, WM_ACTIVATE).empty());
    EXPECT_EQ(LOWORD(Messages(Parent, WM_ACTIVATE).front().wParam), WA_CLICKACTIVE);
    // The child asked its parent about activation, then got the click in its own coordinates.
    EXPECT_TRUE(Parent.Saw(WM_MOUSEACTIVATE));
    const auto Downs = Messages(Child, WM_LBUTTONDOWN);
    ASSERT_EQ(Downs.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(Downs[0].lParam), 5);
    EXPECT_EQ(GET_Y_LPARAM(Downs[0].lParam), 6);
    EXPECT_EQ(Downs[0].wParam, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(Messages(Child, WM_LBUTTONUP).size(), 1u);
    EXPECT_FALSE(Parent.Saw(WM_LBUTTONDOWN));
    // A non-negative key state has the high bit clear, so Shift is no longer held once the click
    // has finished.
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

TEST_F(InputTest, CaptureDisabledChildrenAndDoubleClicks) {
    TTestWindow Parent(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, RECT{100, 100, 400, 300});
    TTestWindow Child(WS_CHILD | WS_VISIBLE, Parent.Handle, RECT{20, 20, 120, 70});
    // With the capture, a press anywhere goes to the child, in its coordinates.
    SetCapture(Child.Handle);
    // The point (700, 700) lies outside the parent at 100..400, so only the capture can send the
    // press to the child.
    ZynMouseClick(POINT{700, 700});
    ZynPumpMessages();
    auto Downs = Messages(Child, WM_LBUTTONDOWN);
    ASSERT_EQ(Downs.size(), 1u);
    POINT Expected{700, 700};
    ScreenToClient(Child.Handle, &Expected);
    EXPECT_EQ(GET_X_LPARAM(Downs[0].lParam), Expected.x);
    ReleaseCapture();

    // A disabled child leaves the click to its parent.
    EnableWindow(Child.Handle, FALSE);
    Child.Details.clear();
    ZynMouseClick(ZynClientToScreen(Child.Handle, 5, 5));
    ZynPumpMessages();
    EXPECT_TRUE(Messages(Child, WM_LBUTTONDOWN).empty());
    ASSERT_EQ(Messages(Parent, WM_LBUTTONDOWN).size(), 1u);
    // The child sits at (20, 20) in its parent's client area, so child point (5, 5) becomes 20 + 5
    // = 25 in parent coordinates.
    EXPECT_EQ(GET_X_LPARAM(Messages(Parent, WM_LBUTTONDOWN)[0].lParam), 25);
    EnableWindow(Child.Handle, TRUE);

    // Two quick presses on a class with CS_DBLCLKS make a double click.
    Child.Details.clear();
    ZynMouseDoubleClick(ZynClientToScreen(Child.Handle, 5, 5));
    ZynPumpMessages();
    EXPECT_EQ(Messages(Child, WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(Messages(Child, WM_LBUTTONDBLCLK).size(), 1u);
}

TEST_F(InputTest, DraggingTheCaptionMovesAndTheBorderSizesWithinTheLimits) {
    TTestWindow W(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, RECT{100, 100, 400, 300});
    // Sets a minimum tracking size of 200 x 150 and returns false so normal handling of every
    // other message continues.
    W.Answer = [](UINT Msg, WPARAM, LPARAM L, LRESULT&) {
        if (Msg == WM_GETMINMAXINFO)
            reinterpret_cast<MINMAXINFO*>(L)->ptMinTrackSize = POINT{200, 150};
        return false;
    };
    ZynMouseDrag(POINT{250, 110}, POINT{300, 140});
    ZynPumpMessages();
    RECT R = WindowRect(W.Handle);
    // The drag moves by (300 - 250, 140 - 110) = (50, 30), so the window at (100, 100) ends at
    // (150, 130).
    EXPECT_EQ(R.left, 150);
    EXPECT_EQ(R.top, 130);
    EXPECT_EQ(W.Only({WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}),
              (std::vector<UINT>{WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}));
    EXPECT_TRUE(W.Saw(WM_MOVE));
    EXPECT_EQ(GetCapture(), nullptr);

    // The bottom-right corner, pulled far inwards, stops at the minimum tracking size.
    ZynMouseDrag(POINT{R.right - 1, R.bottom - 1}, POINT{R.left + 10, R.top + 10});
    ZynPumpMessages();
    R = WindowRect(W.Handle);
    EXPECT_EQ(R.right - R.left, 200);
    EXPECT_EQ(R.bottom - R.top, 150);
    // Sizing from the bottom-right corner leaves the top-left where the earlier move put it.
    EXPECT_EQ(R.left, 150);

    // The caption buttons act on release: minimise, then close.
    ShowWindow(W.Handle, SW_RESTORE);
    // The rectangle is read again after restoring because the caption button positions are
    // measured from its right edge.
    R = WindowRect(W.Handle);
    ZynMouseClick(POINT{R.right - 4 - 2 - 18 - 2 - 18 - 9, R.top + 10});
    ZynPumpMessages();
    EXPECT_TRUE(IsIconic(W.Handle));
    ShowWindow(W.Handle, SW_RESTORE);
    R = WindowRect(W.Handle);
    ZynMouseClick(POINT{R.right - 4 - 2 - 9, R.top + 10});
    ZynPumpMessages();
    // A click on the close button destroys the window, so its handle stops being valid.
    EXPECT_FALSE(IsWindow(W.Handle));
}

TEST_F(InputTest, KeysReachTheFocusWindowAndTranslateToCharacters) {
    TTestWindow Parent(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    TTestWindow Child(WS_CHILD | WS_VISIBLE, Parent.Handle, RECT{0, 0, 50, 50});
    SetFocus(Child.Handle);
    ZynTypeText("aB1! ;\"");
    ZynPumpMessages();
    EXPECT_EQ(Chars(Child), (std::vector<char>{'a', 'B', '1', '!', ' ', ';', '"'}));
    // Virtual-key codes for letters are the upper-case ASCII values, so typing 'a' gives a
    // key-down of 'A'.
    EXPECT_EQ(Messages(Child, WM_KEYDOWN).front().wParam, static_cast<WPARAM>('A'));

    // Caps Lock toggles on each press; Ctrl makes control characters.
    Child.Details.clear();
    ZynKeyPress(VK_CAPITAL);
    ZynTypeText("a");
    ZynKeyPress(VK_CAPITAL);
    ZynKeyPress('C', ZYN_CTRL);
    ZynPumpMessages();
    // Caps Lock turns 'a' into 'A', and Ctrl+C gives character 3 because C is the third letter.
    EXPECT_EQ(Chars(Child), (std::vector<char>{'A', 3}));
    // The low bit of the key state is the toggle; two presses leave Caps Lock off.
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);

    // Alt turns key messages into system keys, and Alt+F4 closes the window.
    Child.Details.clear();
    ZynKeyPress(VK_F4, ZYN_ALT);
    ZynPumpMessages();
    EXPECT_FALSE(Messages(Child, WM_SYSKEYDOWN).empty());
    EXPECT_TRUE(Messages(Child, WM_KEYDOWN).empty());
    // Focus is on the child, but Alt+F4 closes the top-level parent that holds it.
    EXPECT_FALSE(IsWindow(Parent.Handle));
}

TEST_F(InputTest, TheCursorStaysInsideItsClipRectangle) {
    const RECT Clip{100, 100, 200, 150};
    EXPECT_TRUE(ClipCursor(&Clip));
    ZynMouseMoveTo(POINT{500, 20});
    POINT P;
    GetCursorPos(&P);
    // The right edge of the clip rectangle is exclusive, so x = 500 is held at 199 and y = 20 is
    // raised to 100.
    EXPECT_EQ(P.x, 199);
    EXPECT_EQ(P.y, 100);
    RECT Got;
    GetClipCursor(&Got);
    EXPECT_EQ(Got.right, 200);
    ClipCursor(nullptr);
    ZynMouseMoveTo(POINT{500, 20});
    GetCursorPos(&P);
    EXPECT_EQ(P.x, 500);
    const RECT Empty{300, 300, 300, 300};
    EXPECT_FALSE(ClipCursor(&Empty));
    // Relative moves add up and stop at the screen's edge.
    mouse_event(MOUSEEVENTF_MOVE, static_cast<DWORD>(-600), 5, 0, 0);
    GetCursorPos(&P);
    EXPECT_EQ(P.x, 0);
    EXPECT_EQ(P.y, 25);
}

TEST_F(InputTest, TrackedWindowsHearTheCursorLeaveOnce) {
    TTestWindow Parent(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, RECT{100, 100, 400, 300});
    TTestWindow Child(WS_CHILD | WS_VISIBLE, Parent.Handle, RECT{20, 20, 120, 70});
    TRACKMOUSEEVENT T{sizeof T, TME_LEAVE, Parent.Handle, 0};
    ZynMouseMoveTo(ZynClientToScreen(Parent.Handle, 200, 150));
    ZynPumpMessages();
    // Tracking is requested while the cursor is over Parent, so the leave message only comes once
    // the cursor moves away.
    ASSERT_TRUE(TrackMouseEvent(&T));
    ZynMouseMoveTo(ZynClientToScreen(Parent.Handle, 210, 150));  // still over it
    ZynPumpMessages();
    EXPECT_EQ(Parent.Count(WM_MOUSELEAVE), 0);
    ZynMouseMoveTo(ZynClientToScreen(Child.Handle, 5, 5));  // a child window is elsewhere
    ZynMouseMoveTo(POINT{700, 700});
    ZynPumpMessages();
    // Two moves away from the client area still produce only one leave, because a request ends
    // once it has been answered.
    EXPECT_EQ(Parent.Count(WM_MOUSELEAVE), 1);  // once per request

    ASSERT_TRUE(TrackMouseEvent(&T));  // asked while not over it: at once
    ZynPumpMessages();
    EXPECT_EQ(Parent.Count(WM_MOUSELEAVE), 2);
    ZynMouseMoveTo(ZynClientToScreen(Parent.Handle, 200, 150));
    ZynPumpMessages();
    ASSERT_TRUE(TrackMouseEvent(&T));
    T.dwFlags = TME_LEAVE | TME_CANCEL;  // taken back
    ASSERT_TRUE(TrackMouseEvent(&T));
    ZynMouseMoveTo(POINT{700, 700});
    ZynPumpMessages();
    EXPECT_EQ(Parent.Count(WM_MOUSELEAVE), 2);

    // A size smaller than TRACKMOUSEEVENT is refused and reported as ERROR_INVALID_PARAMETER.
    T.cbSize = 4;
    EXPECT_FALSE(TrackMouseEvent(&T));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(InputTest, DroppedFilesReachTheWindowThatAcceptsThemWithEveryPath) {
    TTestWindow Parent(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, RECT{100, 100, 400, 300});
    TTestWindow Child(WS_CHILD | WS_VISIBLE, Parent.Handle, RECT{20, 20, 120, 70});
    const POINT OnChild = ZynClientToScreen(Child.Handle, 5, 6);
    // No window has registered for drops yet, so the drop is refused.
    EXPECT_FALSE(ZynDropFiles(OnChild, {"/tmp/a"}));  // nobody accepts files yet
    std::vector<String> Got;
    POINT At{};
    BOOL InClient = FALSE;
    Parent.Answer = [&](UINT Msg, WPARAM W, LPARAM, LRESULT& Result) {
        if (Msg != WM_DROPFILES) return false;
        auto Drop = reinterpret_cast<HDROP>(W);
        // An index of 0xFFFFFFFF asks for the number of files, not for a name.
        const UINT Count = DragQueryFile(Drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT I = 0; I < Count; ++I) {
            // With a null buffer the call returns the name's length without the terminator, which
            // is what the string is sized to.
            String Name(DragQueryFile(Drop, I, nullptr, 0), '\0');
            // The size passed is one more than the length so the terminator fits and the whole
            // name is copied.
            DragQueryFile(Drop, I, Name.data(), static_cast<UINT>(Name.size() + 1));
            Got.push_back(Name);
        }
        InClient = DragQueryPoint(Drop, &At);
        DragFinish(Drop);
        Result = 0;
        return true;
    };
    DragAcceptFiles(Parent.Handle, TRUE);
    EXPECT_TRUE(GetWindowLong(Parent.Handle, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    // The child does not accept files: its parent gets them, with the point in its own client
    // coordinates; long names and names in mixed case arrive as they were dropped.
    const String Long = "/tmp/" + String(300, 'x') + "/Read Me.TXT";
    ASSERT_TRUE(ZynDropFiles(OnChild, {"/home/u/Notes.txt", Long}));
    ZynPumpMessages();
    EXPECT_EQ(Got, (std::vector<String>{"/home/u/Notes.txt", Long}));
    // The child's point (5, 6) plus its offset (20, 20) gives (25, 26) in Parent's client area.
    EXPECT_EQ(At, (POINT{25, 26}));
    EXPECT_TRUE(InClient);
    // The handler called DragFinish, so no drop handle is left open.
    EXPECT_EQ(ZynLiveDropCount(), 0);

    char Short[6];  // a short buffer gets what fits and a zero
    ASSERT_TRUE(ZynDropFiles(OnChild, {"/home/u/Notes.txt"}));
    Parent.Answer = [&](UINT Msg, WPARAM W, LPARAM, LRESULT&) {
        if (Msg != WM_DROPFILES) return false;
        // A buffer of 6 holds five characters and a terminator, so the copy returns 5; index 1 is
        // past the single file and returns 0.
        EXPECT_EQ(DragQueryFile(reinterpret_cast<HDROP>(W), 0, Short, sizeof Short), 5u);
        EXPECT_EQ(DragQueryFile(reinterpret_cast<HDROP>(W), 1, Short, sizeof Short), 0u);
        return true;  // and forgets DragFinish
    };
    ZynPumpMessages();
    EXPECT_STREQ(Short, "/home");
    // This handler never calls DragFinish, so one drop handle is still counted as open.
    EXPECT_EQ(ZynLiveDropCount(), 1);
    DragAcceptFiles(Parent.Handle, FALSE);
    // After Parent stops accepting files, no window along the path takes the drop.
    EXPECT_FALSE(ZynDropFiles(OnChild, {"/tmp/a"}));
}
