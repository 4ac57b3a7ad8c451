/*
 * Exercises the window manager model through TTestWindow. Each window logs its own messages and
 * parameters, a shared sequence records the messages of all windows in order, and an Answer hook
 * can handle messages before DefWindowProc. Each test creates windows, drives them through the
 * public API, and then checks the logged message order, geometry, activation, focus and capture
 * state. With the default 200 by 150 rect, WS_OVERLAPPEDWINDOW has a 4-pixel border and a 19-pixel
 * caption, which is why client figures appear as 200 - 8 and 150 - 8 - 19.
 */
#include <gtest/gtest.h>

#include "tests/platform/win32/testwindow.h"
#include "tests/windowfixture.h"

namespace {

using WindowTest = TWindowTest;

// GetWindowRect gives the whole frame in screen coordinates, while GetClientRect below gives the
// client area with its origin at 0,0.
RECT WindowRect(HWND H) {
    RECT R;
    GetWindowRect(H, &R);
    return R;
}

RECT ClientRect(HWND H) {
    RECT R;
    GetClientRect(H, &R);
    return R;
}

}  // namespace

// A's handle must stay invalid after its destructor destroys it, even once B is created. Every
// call through the old handle fails or returns zero, and B's five-character title "newer" shows
// that none of those calls reached B.
TEST_F(WindowTest, AStaleHandleNeverNamesANewerWindow) {
    HWND Old;
    {
        TTestWindow A(WS_OVERLAPPEDWINDOW);
        Old = A.Handle;
        ASSERT_TRUE(IsWindow(Old));
    }
    EXPECT_FALSE(IsWindow(Old));
    TTestWindow B(WS_OVERLAPPEDWINDOW, nullptr, RECT{0, 0, 50, 50}, 0, "newer");
    EXPECT_NE(B.Handle, Old);
    char Text[16] = "x";
    EXPECT_EQ(GetWindowText(Old, Text, sizeof Text), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE(SetWindowPos(Old, nullptr, 1, 1, 1, 1, SWP_NOZORDER));
    EXPECT_EQ(SendMessage(Old, WM_GETTEXTLENGTH, 0, 0), 0);
    EXPECT_FALSE(DestroyWindow(Old));
    EXPECT_EQ(GetWindowTextLength(B.Handle), 5);
}

// Only filters the log down to the listed messages, so this checks their relative order and that
// none is missing or repeated, without failing on other messages in between. Creating a visible
// top-level window activates and focuses it.
TEST_F(WindowTest, CreationShowingAndDestructionSendTheirMessagesInOrder) {
    TTestWindow::Sequence().clear();
    auto* Parent = new TTestWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    EXPECT_EQ(
        Parent->Only({WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW,
                      WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS}),
        (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW,
                           WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS}));
    EXPECT_EQ(GetActiveWindow(), Parent->Handle);
    EXPECT_EQ(GetFocus(), Parent->Handle);
    char Text[8];
    GetWindowText(Parent->Handle, Text, sizeof Text);
    EXPECT_STREQ(Text, "test");

    TTestWindow Child(WS_CHILD | WS_VISIBLE, Parent->Handle, RECT{10, 10, 50, 50});
    EXPECT_EQ(GetParent(Child.Handle), Parent->Handle);
    EXPECT_TRUE(IsChild(Parent->Handle, Child.Handle));
    const HWND P = Parent->Handle, C = Child.Handle;
    // The shared sequence is cleared so it holds only destruction messages. WM_DESTROY goes parent
    // first, then child, and WM_NCDESTROY goes child first, then parent.
    TTestWindow::Sequence().clear();
    // Deleting the parent destroys the child window as well. Child's own destructor later finds
    // the handle invalid and does nothing.
    delete Parent;
    std::vector<std::pair<HWND, UINT>> Destroys;
    for (auto& E : TTestWindow::Sequence())
        if (E.second == WM_DESTROY || E.second == WM_NCDESTROY) Destroys.push_back(E);
    const std::vector<std::pair<HWND, UINT>> Expected{
        {P, WM_DESTROY}, {C, WM_DESTROY}, {C, WM_NCDESTROY}, {P, WM_NCDESTROY}};
    EXPECT_EQ(Destroys, Expected);
    EXPECT_FALSE(IsWindow(C));
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
}

// Each case gives the frame width per side and the caption height for a style. The 200 by 150
// window leaves a client of 200 - 2*Border by 150 - 2*Border - Caption. For WS_OVERLAPPEDWINDOW
// that is 192 by 119, with the client origin at screen 104,123. AdjustWindowRectEx must grow a 10
// by 10 client by the same amounts, so the table checks the calculation in both directions.
TEST_F(WindowTest, TheClientAreaIsWhatTheFrameOfTheStyleLeaves) {
    struct TCase {
        DWORD Style, ExStyle;
        int Border, Caption;
    };
    const TCase Cases[] = {
        {WS_OVERLAPPEDWINDOW, 0, 4, 19},
        {WS_POPUP | WS_CAPTION, 0, 3, 19},
        {WS_POPUP | WS_CAPTION, WS_EX_TOOLWINDOW, 3, 15},
        {WS_POPUP | WS_BORDER, 0, 1, 0},
        {WS_POPUP | WS_BORDER, WS_EX_CLIENTEDGE, 3, 0},
        {WS_POPUP, 0, 0, 0},
    };
    for (const TCase& T : Cases) {
        TTestWindow W(T.Style, nullptr, RECT{100, 100, 300, 250}, T.ExStyle);
        EXPECT_EQ(ClientRect(W.Handle),
                  (RECT{0, 0, 200 - 2 * T.Border, 150 - 2 * T.Border - T.Caption}))
            << std::hex << T.Style;
        POINT Origin{0, 0};
        ClientToScreen(W.Handle, &Origin);
        EXPECT_EQ(Origin.x, 100 + T.Border);
        EXPECT_EQ(Origin.y, 100 + T.Border + T.Caption);
        RECT R{0, 0, 10, 10};
        AdjustWindowRectEx(&R, T.Style, FALSE, T.ExStyle);
        EXPECT_EQ(R, (RECT{-T.Border, -T.Border - T.Caption, 10 + T.Border, 10 + T.Border}));
    }
    // A metric change takes effect when the frame is recalculated.
    TTestWindow W(WS_OVERLAPPEDWINDOW);
    // The new caption height leaves the existing client area at 150 - 8 - 19 = 123 until
    // SWP_FRAMECHANGED recalculates it to 150 - 8 - 30 = 112.
    ZynSetSystemMetric(SM_CYCAPTION, 30);
    EXPECT_EQ(ClientRect(W.Handle).bottom, 150 - 8 - 19);
    SetWindowPos(W.Handle, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(ClientRect(W.Handle).bottom, 150 - 8 - 30);
    // Resetting the metrics gives later tests the default 19-pixel caption again.
    ZynResetSystemMetrics();
}

// Quiet is added to every case so z-order and activation traffic stays out of the comparison.
// WM_MOVE follows only a real move and WM_SIZE only a real resize. WM_NCCALCSIZE comes with a
// move, a resize or a frame change, but not with a call that changes nothing. SWP_NOSENDCHANGING
// suppresses only WM_WINDOWPOSCHANGING.
TEST_F(WindowTest, SetWindowPosReportsWhatChanged) {
    TTestWindow W(WS_OVERLAPPEDWINDOW);
    const UINT Quiet = SWP_NOZORDER | SWP_NOACTIVATE;
    const std::initializer_list<UINT> Watched{WM_WINDOWPOSCHANGING, WM_NCCALCSIZE,
                                              WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE};
    struct TCase {
        int X, Y, Cx, Cy;
        UINT Flags;
        std::vector<UINT> Expected;
    };
    const TCase Cases[] = {
        {150,
         120,
         0,
         0,
         SWP_NOSIZE,
         {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE}},
        {0,
         0,
         250,
         180,
         SWP_NOMOVE,
         {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_SIZE}},
        {0,
         0,
         0,
         0,
         SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED,
         {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED}},
        {0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}},
        {0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOSENDCHANGING, {WM_WINDOWPOSCHANGED}},
    };
    for (const TCase& T : Cases) {
        W.Log.clear();
        W.Details.clear();
        EXPECT_TRUE(SetWindowPos(W.Handle, nullptr, T.X, T.Y, T.Cx, T.Cy, T.Flags | Quiet));
        EXPECT_EQ(W.Only(Watched), T.Expected) << std::hex << T.Flags;
    }
    // The first case moved the window to 150,120 and the second sized it to 250 by 180, giving a
    // right edge of 400 and a bottom of 300.
    EXPECT_EQ(WindowRect(W.Handle), (RECT{150, 120, 400, 300}));
    // WM_SIZE carries the client size, WM_MOVE the client origin.
    W.Details.clear();
    // Moving to 10,20 at 300 by 200 gives a client of 292 by 173, whose screen origin is 10 + 4 =
    // 14 across and 20 + 4 + 19 = 43 down.
    MoveWindow(W.Handle, 10, 20, 300, 200, TRUE);
    for (const MSG& M : W.Details) {
        if (M.message == WM_SIZE) {
            EXPECT_EQ(LOWORD(M.lParam), 300 - 8);
            EXPECT_EQ(HIWORD(M.lParam), 200 - 8 - 19);
        }
        if (M.message == WM_MOVE) {
            EXPECT_EQ(LOWORD(M.lParam), 14);
            EXPECT_EQ(HIWORD(M.lParam), 20 + 4 + 19);
        }
    }
}

TEST_F(WindowTest, MinMaxInfoLimitsSizingAndMaximizing) {
    TTestWindow W(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // Answer fills MINMAXINFO and returns true, so DefWindowProc never sees WM_GETMINMAXINFO and
    // these are the only limits.
    W.Answer = [](UINT Msg, WPARAM, LPARAM L, LRESULT& Result) {
        if (Msg != WM_GETMINMAXINFO) return false;
        auto* MI = reinterpret_cast<MINMAXINFO*>(L);
        MI->ptMinTrackSize = POINT{250, 180};
        MI->ptMaxTrackSize = POINT{600, 400};
        MI->ptMaxSize = POINT{500, 300};
        MI->ptMaxPosition = POINT{10, 20};
        Result = 0;
        return true;
    };
    // A 100 by 100 request is raised to the 250 by 180 minimum, and the 900 by 900 request below
    // is lowered to the 600 by 400 maximum track size. The top left stays at 100,100 both times.
    SetWindowPos(W.Handle, nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(WindowRect(W.Handle), (RECT{100, 100, 350, 280}));
    SetWindowPos(W.Handle, nullptr, 0, 0, 900, 900, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(WindowRect(W.Handle), (RECT{100, 100, 700, 500}));

    W.Details.clear();
    // Maximizing uses ptMaxPosition and ptMaxSize rather than the track limits, giving 10,20 to
    // 510,320, and WM_SIZE must report SIZE_MAXIMIZED.
    EXPECT_TRUE(ShowWindow(W.Handle, SW_MAXIMIZE));
    EXPECT_TRUE(IsZoomed(W.Handle));
    EXPECT_EQ(WindowRect(W.Handle), (RECT{10, 20, 510, 320}));
    bool SizedMaximized = false;
    for (const MSG& M : W.Details)
        SizedMaximized |= M.message == WM_SIZE && M.wParam == SIZE_MAXIMIZED;
    EXPECT_TRUE(SizedMaximized);
    WINDOWPLACEMENT P{};
    // The placement keeps the last normal rect, so restoring returns exactly to 100,100 to
    // 700,500.
    GetWindowPlacement(W.Handle, &P);
    EXPECT_EQ(P.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    EXPECT_EQ(P.rcNormalPosition, (RECT{100, 100, 700, 500}));

    SendMessage(W.Handle, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsZoomed(W.Handle));
    EXPECT_EQ(WindowRect(W.Handle), (RECT{100, 100, 700, 500}));
    // A placement record of an unknown size is refused.
    P.length = 40;
    EXPECT_FALSE(SetWindowPlacement(W.Handle, &P));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// Hidden is created without WS_VISIBLE, so minimizing and restoring the owner must not show it.
// Only popups that the minimize itself hid are shown again.
TEST_F(WindowTest, MinimizingHidesOwnedPopupsAndRestoringShowsThemAgain) {
    TTestWindow Owner(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    TTestWindow Popup(WS_POPUP | WS_CAPTION | WS_VISIBLE, Owner.Handle, RECT{150, 150, 250, 250});
    TTestWindow Hidden(WS_POPUP | WS_CAPTION, Owner.Handle, RECT{150, 150, 250, 250});
    EXPECT_EQ(GetWindow(Popup.Handle, GW_OWNER), Owner.Handle);
    const RECT Normal = WindowRect(Owner.Handle);

    SendMessage(Owner.Handle, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(Owner.Handle));
    EXPECT_FALSE(IsWindowVisible(Popup.Handle));
    // The minimized owner becomes an SM_CXMINIMIZED-wide icon resting on the bottom of the screen,
    // with an empty client area, and it loses activation.
    const RECT Icon = WindowRect(Owner.Handle);
    EXPECT_EQ(Icon.right - Icon.left, GetSystemMetrics(SM_CXMINIMIZED));
    EXPECT_EQ(Icon.bottom, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(ClientRect(Owner.Handle), (RECT{0, 0, 0, 0}));
    WINDOWPLACEMENT P{};
    GetWindowPlacement(Owner.Handle, &P);
    EXPECT_EQ(P.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
    // The normal rect is kept while minimized, so SW_RESTORE returns to exactly the same rect.
    EXPECT_EQ(P.rcNormalPosition, Normal);
    EXPECT_NE(GetActiveWindow(), Owner.Handle);

    ShowWindow(Owner.Handle, SW_RESTORE);
    EXPECT_FALSE(IsIconic(Owner.Handle));
    EXPECT_EQ(WindowRect(Owner.Handle), Normal);
    EXPECT_TRUE(IsWindowVisible(Popup.Handle));
    // A popup the application hid itself stays hidden.
    EXPECT_FALSE(IsWindowVisible(Hidden.Handle));
}

TEST_F(WindowTest, ActivationZOrderTopmostAndOwnedWindows) {
    TTestWindow A(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, RECT{0, 0, 100, 100}, 0, "a");
    TTestWindow B(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, RECT{0, 0, 100, 100}, 0, "b");
    // B, created last, is active and first in z-order, with A next.
    EXPECT_EQ(GetActiveWindow(), B.Handle);
    EXPECT_EQ(GetWindow(B.Handle, GW_HWNDNEXT), A.Handle);

    A.Details.clear();
    B.Details.clear();
    // Activating A raises it above B. Each window's WM_ACTIVATE names the other window in lParam.
    SetActiveWindow(A.Handle);
    EXPECT_EQ(GetWindow(A.Handle, GW_HWNDNEXT), B.Handle);
    auto ActivateOf = [](const TTestWindow& W) {
        for (const MSG& M : W.Details)
            if (M.message == WM_ACTIVATE) return M;
        return MSG{};
    };
    EXPECT_EQ(LOWORD(ActivateOf(B).wParam), WA_INACTIVE);
    EXPECT_EQ(reinterpret_cast<HWND>(ActivateOf(B).lParam), A.Handle);
    EXPECT_EQ(LOWORD(ActivateOf(A).wParam), WA_ACTIVE);
    EXPECT_EQ(reinterpret_cast<HWND>(ActivateOf(A).lParam), B.Handle);

    // A topmost window stays above whatever is activated; owned windows above their owner.
    TTestWindow Top(WS_POPUP | WS_VISIBLE, nullptr, RECT{0, 0, 10, 10}, WS_EX_TOPMOST, "top");
    auto* Owned = new TTestWindow(WS_POPUP | WS_CAPTION | WS_VISIBLE, A.Handle);
    SetActiveWindow(B.Handle);
    // While B is active, the topmost window still comes first in z-order.
    EXPECT_EQ(GetWindow(Top.Handle, GW_HWNDNEXT), B.Handle);
    // Activating A raises A and its owned popup together, with Owned directly above A and both
    // still below Top.
    SetActiveWindow(A.Handle);
    EXPECT_EQ(GetWindow(Top.Handle, GW_HWNDNEXT), Owned->Handle);
    EXPECT_EQ(GetWindow(Owned->Handle, GW_HWNDNEXT), A.Handle);
    SetActiveWindow(Owned->Handle);
    // GetLastActivePopup names the owned popup that was last active, and falls back to the owner
    // itself once that popup is destroyed.
    EXPECT_EQ(GetLastActivePopup(A.Handle), Owned->Handle);
    delete Owned;
    EXPECT_EQ(GetLastActivePopup(A.Handle), A.Handle);
    // HWND_NOTOPMOST removes WS_EX_TOPMOST from the extended style.
    SetWindowPos(Top.Handle, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_FALSE(GetWindowLong(Top.Handle, GWL_EXSTYLE) & WS_EX_TOPMOST);

    // Enumeration follows the z-order; search by class and title.
    std::vector<HWND> Order;
    // A was activated last, so in the z-order walk it must come before B.
    EnumWindows(
        [](HWND H, LPARAM L) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(L)->push_back(H);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&Order));
    EXPECT_LT(std::find(Order.begin(), Order.end(), A.Handle),
              std::find(Order.begin(), Order.end(), B.Handle));
    // Class names and titles both compare without regard to case: "zyntestwindow" finds
    // ZynTestWindow and "B" finds the title "b". A null class matches any class.
    EXPECT_EQ(FindWindow("zyntestwindow", "B"), B.Handle);
    EXPECT_EQ(FindWindow(nullptr, "top"), Top.Handle);
    EXPECT_EQ(FindWindow("ZynTestWindow", "missing"), nullptr);
    char Class[32];
    // GetClassName returns the number of characters copied, without the terminator: 13 for the
    // registered spelling.
    EXPECT_EQ(GetClassName(A.Handle, Class, sizeof Class), 13);
    EXPECT_STREQ(Class, "ZynTestWindow");
}

TEST_F(WindowTest, FocusCaptureAndEnabling) {
    TTestWindow Parent(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    TTestWindow One(WS_CHILD | WS_VISIBLE, Parent.Handle, RECT{0, 0, 20, 20});
    TTestWindow Two(WS_CHILD | WS_VISIBLE, Parent.Handle, RECT{30, 0, 50, 20});
    // SetFocus returns the previous focus window. The parent held focus as the active window, so
    // the first call returns it.
    EXPECT_EQ(SetFocus(One.Handle), Parent.Handle);
    One.Details.clear();
    EXPECT_EQ(SetFocus(Two.Handle), One.Handle);
    // One receives exactly one message, WM_KILLFOCUS, whose wParam names the window gaining focus.
    ASSERT_EQ(One.Details.size(), 1u);
    EXPECT_EQ(One.Details[0].message, WM_KILLFOCUS);
    EXPECT_EQ(reinterpret_cast<HWND>(One.Details[0].wParam), Two.Handle);

    Two.Log.clear();
    // EnableWindow returns whether the window was already disabled: FALSE here, TRUE when
    // re-enabling below. Disabling the focused child cancels modes, announces the change and takes
    // focus away, leaving no focus at all.
    EXPECT_FALSE(EnableWindow(Two.Handle, FALSE));
    EXPECT_EQ(Two.Only({WM_CANCELMODE, WM_ENABLE, WM_KILLFOCUS}),
              (std::vector<UINT>{WM_CANCELMODE, WM_ENABLE, WM_KILLFOCUS}));
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_FALSE(IsWindowEnabled(Two.Handle));
    EXPECT_TRUE(EnableWindow(Two.Handle, TRUE));

    SetCapture(One.Handle);
    One.Details.clear();
    // Taking capture from One sends it WM_CAPTURECHANGED with the new capture window in lParam.
    SetCapture(Two.Handle);
    EXPECT_EQ(One.Details.back().message, WM_CAPTURECHANGED);
    EXPECT_EQ(reinterpret_cast<HWND>(One.Details.back().lParam), Two.Handle);
    // Hiding the capture window releases the capture.
    ShowWindow(Two.Handle, SW_HIDE);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(Two.Saw(WM_CAPTURECHANGED));
}

TEST_F(WindowTest, SubclassingThroughTheWindowProcedureLong) {
    TTestWindow W(WS_OVERLAPPEDWINDOW);
    const auto Own = reinterpret_cast<WNDPROC>(GetWindowLong(W.Handle, GWL_WNDPROC));
    WNDPROC Mine = MakeWndProc([Own](HWND H, UINT M, WPARAM Wp, LPARAM Lp) -> LRESULT {
        if (M == WM_USER) return 7;
        return CallWindowProc(Own, H, M, Wp, Lp);
    });
    // Setting GWL_WNDPROC returns the previous procedure. Mine answers WM_USER itself and forwards
    // everything else to it, so WM_GETTEXTLENGTH still reports the four characters of "test".
    EXPECT_EQ(SetWindowLong(W.Handle, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(Mine)),
              reinterpret_cast<LONG_PTR>(Own));
    EXPECT_EQ(SendMessage(W.Handle, WM_USER, 0, 0), 7);
    EXPECT_EQ(SendMessage(W.Handle, WM_GETTEXTLENGTH, 0, 0), 4);
    // Something that is not a window procedure is refused.
    int NotAProc = 0;
    // A pointer that is not a known window procedure makes SetWindowLong return zero and leaves
    // Mine installed.
    EXPECT_EQ(SetWindowLong(W.Handle, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&NotAProc)), 0);
    EXPECT_EQ(GetWindowLong(W.Handle, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(Mine));
    // The window's own procedure is restored before Mine is freed, so the window is never left
    // pointing at a freed procedure.
    SetWindowLong(W.Handle, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(Own));
    FreeWndProc(Mine);
    // A freed procedure is never called.
    EXPECT_EQ(CallWindowProc(Mine, W.Handle, WM_USER, 0, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // A style change is announced and reaches the frame with SWP_FRAMECHANGED.
    W.Log.clear();
    const DWORD Style = static_cast<DWORD>(GetWindowLong(W.Handle, GWL_STYLE));
    SetWindowLong(W.Handle, GWL_STYLE, Style & ~WS_THICKFRAME);
    EXPECT_EQ(W.Only({WM_STYLECHANGING, WM_STYLECHANGED}),
              (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED}));
    // Until the frame is recalculated, the client keeps the thick-frame width of 200 - 8 = 192.
    // Afterwards the thinner 3-pixel border gives 200 - 6 = 194.
    EXPECT_EQ(ClientRect(W.Handle).right, 200 - 8);
    SetWindowPos(W.Handle, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(ClientRect(W.Handle).right, 200 - 6);
}

TEST_F(WindowTest, DefaultProcedureClosesAndHitTestsTheFrame) {
    // The frame spans 100,100 to 400,300. Points within 4 pixels of an edge give the sizing edges
    // and corners. Points in the caption give the close, maximize and minimize buttons from the
    // right edge inward and the system menu at the left. A point outside the window gives
    // HTNOWHERE.
    TTestWindow W(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, RECT{100, 100, 400, 300});
    struct TCase {
        int X, Y;
        LRESULT Hit;
    };
    const TCase Cases[] = {
        {250, 200, HTCLIENT},    {250, 110, HTCAPTION},     {101, 200, HTLEFT},
        {398, 200, HTRIGHT},     {250, 101, HTTOP},         {250, 298, HTBOTTOM},
        {101, 101, HTTOPLEFT},   {398, 298, HTBOTTOMRIGHT}, {385, 110, HTCLOSE},
        {365, 110, HTMAXBUTTON}, {347, 110, HTMINBUTTON},   {110, 110, HTSYSMENU},
        {50, 50, HTNOWHERE},
    };
    for (const TCase& T : Cases)
        EXPECT_EQ(SendMessage(W.Handle, WM_NCHITTEST, 0, MAKELPARAM(T.X, T.Y)), T.Hit)
            << T.X << "," << T.Y;

    SendMessage(W.Handle, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(IsZoomed(W.Handle));
    // A maximised window has no sizing border.
    EXPECT_EQ(SendMessage(W.Handle, WM_NCHITTEST, 0, MAKELPARAM(1, 300)), HTCLIENT);
    W.Log.clear();
    // SC_CLOSE goes through WM_CLOSE, whose default handling destroys the window, so the handle is
    // invalid afterwards.
    SendMessage(W.Handle, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(W.Only({WM_CLOSE, WM_DESTROY}), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
    EXPECT_FALSE(IsWindow(W.Handle));
}
