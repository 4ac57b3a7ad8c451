// Windows painting on the virtual screen: class brushes, frames and captions, clipping by the
// windows above and by parents, and pictures of the screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/rtl/files.h"
#include "platform/win32/gdi.h"
#include "platform/win32/screen.h"
#include "platform/win32/user.h"
#include "tests/windowfixture.h"

namespace {

class ScreenTest : public TWindowTest {
protected:
    void SetUp() override {
        TWindowTest::SetUp();
        for (auto [Name, Color] :
             {std::pair{"ZynRed", COLOR_HIGHLIGHT}, {"ZynFace", COLOR_BTNFACE}}) {
            WNDCLASS C{};
            C.lpfnWndProc = WndProcOf(DefWindowProc);
            C.lpszClassName = Name;
            C.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(Color + 1));
            RegisterClass(&C);
        }
    }
    void TearDown() override {
        for (HWND W : FWindows) DestroyWindow(W);
        UnregisterClass("ZynRed", nullptr);
        UnregisterClass("ZynFace", nullptr);
        TWindowTest::TearDown();
    }
    HWND Make(const char* Class, DWORD Style, int X, int Y, int W, int H, HWND Parent = nullptr,
              const char* Title = "") {
        HWND Wnd =
            CreateWindowEx(0, Class, Title, Style, X, Y, W, H, Parent, nullptr, nullptr, nullptr);
        if (!Parent) FWindows.push_back(Wnd);
        return Wnd;
    }
    static POINT ClientOrigin(HWND W) {
        POINT P{0, 0};
        ClientToScreen(W, &P);
        return P;
    }
    std::vector<HWND> FWindows;
};

TEST_F(ScreenTest, WindowsPaintTheirClassBrushAndFrame) {
    HWND W = Make("ZynRed", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 120, nullptr, "Title");
    ZynPumpMessages();
    const POINT O = ClientOrigin(W);
    EXPECT_EQ(ZynScreenPixel(O.x + 10, O.y + 10), GetSysColor(COLOR_HIGHLIGHT));
    // Frame: the raised outer edge, then the caption's gradient from the active colour.
    EXPECT_EQ(ZynScreenPixel(100, 100), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(ZynScreenPixel(299, 219), GetSysColor(COLOR_3DDKSHADOW));
    const bool Active = GetActiveWindow() == W;
    EXPECT_EQ(ZynScreenPixel(104, 104),
              GetSysColor(Active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    // The title is written in the caption text colour (some pixel of it is), and the close
    // button sits at the right end.
    int TitleInk = 0;
    for (int x = 105; x < 140; ++x)
        for (int y = 104; y < 104 + GetSystemMetrics(SM_CYCAPTION) - 1; ++y)
            TitleInk += ZynScreenPixel(x, y) == GetSysColor(COLOR_CAPTIONTEXT);
    EXPECT_GT(TitleInk, 5);
    EXPECT_EQ(ZynScreenPixel(299 - 4 - 2 - 15, 104 + 2), GetSysColor(COLOR_3DLIGHT));
    // The desktop shows outside.
    EXPECT_EQ(ZynScreenPixel(99, 99), GetSysColor(COLOR_BACKGROUND));
}

TEST_F(ScreenTest, AMovedWindowShowsWhollyAtItsNewPlace) {
    HWND W = Make("ZynRed", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 120, nullptr, "Moved");
    HWND Child = Make("ZynFace", WS_CHILD | WS_VISIBLE, 10, 10, 40, 30, W);
    ZynPumpMessages();
    // Small moves (old and new places overlap), a far one, half off the screen and back (the
    // part that was off has to be painted), and under a window in front.
    for (auto [Dx, Dy] : {std::pair{8, 0}, {-3, 5}, {150, 200}, {-300, 0}, {300, 0}, {0, -100},
                          {0, 1}, {0, -60}}) {
        if (Dy == 1) {
            Make("ZynFace", WS_POPUP | WS_VISIBLE, 300, 300, 60, 60);
            ZynPumpMessages();
        }
        RECT R;
        GetWindowRect(W, &R);
        SetWindowPos(W, nullptr, R.left + Dx, R.top + Dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        ZynPumpMessages();
        const POINT O = ClientOrigin(W);
        GetWindowRect(W, &R);
        // Points off the screen have no pixel to check.
        auto Expect = [&](int X, int Y, int Index, const char* What) {
            if (X < 0) return;
            EXPECT_EQ(ZynScreenPixel(X, Y), GetSysColor(Index)) << What << " " << Dx;
        };
        Expect(O.x + 100, O.y + 60, COLOR_HIGHLIGHT, "client");
        Expect(O.x + 20, O.y + 20, COLOR_BTNFACE, "child");
        Expect(R.left, R.top, COLOR_3DLIGHT, "frame");
        Expect(R.left - 1, R.top + 20, COLOR_BACKGROUND, "desktop");
    }
    EXPECT_EQ(ZynScreenPixel(330, 310), GetSysColor(COLOR_BTNFACE)) << "the front window stays";
    EXPECT_EQ(ZynScreenPixel(330, 250), GetSysColor(COLOR_HIGHLIGHT)) << "what it covered, painted";
    SetWindowPos(Child, nullptr, 60, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ZynPumpMessages();
    const POINT O = ClientOrigin(W);
    EXPECT_EQ(ZynScreenPixel(O.x + 70, O.y + 50), GetSysColor(COLOR_BTNFACE)) << "child moved";
    EXPECT_EQ(ZynScreenPixel(O.x + 20, O.y + 20), GetSysColor(COLOR_HIGHLIGHT)) << "uncovered";
}

TEST_F(ScreenTest, AMovedWindowTakesItsPixelsAlongInEveryDirection) {
    // A picture with no two pixels alike, drawn once; a window in front splits what shows into
    // several pieces a row. Each small move (old and new places overlap) must bring every pixel
    // that showed before and shows after to its place unchanged, whichever way it goes.
    HWND W = Make("ZynRed", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200);
    HWND Front = Make("ZynFace", WS_POPUP | WS_VISIBLE, 180, 140, 40, 200);
    SetWindowPos(Front, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ZynPumpMessages();
    auto Pattern = [](int X, int Y) {
        return static_cast<COLORREF>((X * 7 + Y * 1031) & 0xFFFFFF);
    };
    auto Draw = [&] {
        ZynPumpMessages();  // what a move uncovered paints first
        HDC DC = GetDC(W);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x) SetPixel(DC, x, y, Pattern(x, y));
        ReleaseDC(W, DC);
    };
    const RECT Covered{180, 140, 220, 340};
    auto Hidden = [&](int X, int Y) {
        return X >= Covered.left && X < Covered.right && Y >= Covered.top && Y < Covered.bottom;
    };
    // The last two go further than the gap between the pieces of a row.
    for (auto [Dx, Dy] :
         {std::pair{5, 3}, {-6, 4}, {7, -2}, {-4, -5}, {9, 0}, {0, -7}, {60, 0}, {-60, 2}}) {
        Draw();
        RECT Old;
        GetWindowRect(W, &Old);
        SetWindowPos(W, nullptr, Old.left + Dx, Old.top + Dy, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        int Wrong = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x) {
                const int Was[2] = {Old.left + x, Old.top + y}, Is[2] = {Was[0] + Dx, Was[1] + Dy};
                if (Hidden(Was[0], Was[1]) || Hidden(Is[0], Is[1])) continue;
                Wrong += ZynScreenPixel(Is[0], Is[1]) != Pattern(x, y);
            }
        EXPECT_EQ(Wrong, 0) << Dx << "," << Dy;
    }
}

TEST_F(ScreenTest, WindowDCsAreClippedByWindowsAboveAndByParents) {
    HWND Below = Make("ZynFace", WS_POPUP | WS_VISIBLE, 50, 50, 100, 100);
    HWND Above = Make("ZynRed", WS_POPUP | WS_VISIBLE, 100, 100, 100, 100);
    SetWindowPos(Above, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ZynPumpMessages();
    HDC DC = GetDC(Below);
    RECT All{0, 0, 100, 100};
    HBRUSH Green = CreateSolidBrush(0x00FF00);
    FillRect(DC, &All, Green);
    ReleaseDC(Below, DC);
    EXPECT_EQ(ZynScreenPixel(60, 60), 0x00FF00u);
    EXPECT_EQ(ZynScreenPixel(120, 120), GetSysColor(COLOR_HIGHLIGHT));  // the window above
    // A child reaching past its parent's client area paints only inside it.
    HWND Child = Make("ZynFace", WS_CHILD | WS_VISIBLE, 80, 80, 50, 50, Above);
    ZynPumpMessages();
    DC = GetDC(Child);
    RECT C{0, 0, 50, 50};
    FillRect(DC, &C, Green);
    ReleaseDC(Child, DC);
    EXPECT_EQ(ZynScreenPixel(185, 185), 0x00FF00u);
    EXPECT_EQ(ZynScreenPixel(205, 205), GetSysColor(COLOR_BACKGROUND));
    DeleteObject(Green);
    // Hiding the window above shows the one below again, painted by its class brush.
    ShowWindow(Above, SW_HIDE);
    ZynPumpMessages();
    EXPECT_EQ(ZynScreenPixel(120, 120), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(ZynScreenPixel(170, 170), GetSysColor(COLOR_BACKGROUND));
}

TEST_F(ScreenTest, AChildPaintedBeforeItsParentShowsAfterTheParentPaints) {
    // The parent does not clip its children, so its painting covers the child's frame and
    // client area; the child painted first (UpdateWindow) must paint again after it.
    HWND Parent = Make("ZynFace", WS_POPUP | WS_VISIBLE, 50, 50, 200, 150);
    HWND Child = Make("ZynRed", WS_CHILD | WS_VISIBLE | WS_BORDER, 20, 20, 100, 60, Parent);
    UpdateWindow(Child);
    ZynPumpMessages();
    EXPECT_EQ(ZynScreenPixel(70 + 10, 70 + 10), GetSysColor(COLOR_HIGHLIGHT));  // client
    EXPECT_EQ(ZynScreenPixel(70, 70), GetSysColor(COLOR_WINDOWFRAME));          // border
    EXPECT_EQ(ZynScreenPixel(60, 60), GetSysColor(COLOR_BTNFACE));              // the parent
}

TEST_F(ScreenTest, FocusRectangleOnTheScreenTwiceLeavesItAsItWas) {
    Make("ZynRed", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr, "Focus");
    ZynPumpMessages();
    const String Before = IncludeTrailingPathDelimiter(String(std::getenv("HOME"))) + "a.png";
    const String After = IncludeTrailingPathDelimiter(String(std::getenv("HOME"))) + "b.png";
    ASSERT_TRUE(ZynSaveScreenPNG(Before));
    HDC DC = GetDC(nullptr);
    SetROP2(DC, R2_NOTXORPEN);
    for (int i = 0; i < 2; ++i)
        for (int Step = 0; Step < 5; ++Step) {
            RECT R{5 + Step * 20, 5 + Step * 10, 250 - Step * 20, 180 - Step * 10};
            DrawFocusRect(DC, &R);
        }
    ReleaseDC(nullptr, DC);
    ASSERT_TRUE(ZynSaveScreenPNG(After));
    auto Bytes = [](const String& F) {
        std::ifstream S(F, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(S), {});
    };
    const std::string A = Bytes(Before);
    EXPECT_EQ(A.substr(1, 3), "PNG");
    // Width and height of the picture in the PNG header: the whole screen.
    auto Big = [&](size_t At) {
        return (uint8_t(A[At]) << 24) | (uint8_t(A[At + 1]) << 16) | (uint8_t(A[At + 2]) << 8) |
               uint8_t(A[At + 3]);
    };
    EXPECT_EQ(Big(16), 1024);
    EXPECT_EQ(Big(20), 768);
    EXPECT_EQ(A, Bytes(After));
    EXPECT_FALSE(ZynSaveScreenPNG("/nonexistent-folder/x.png"));
}

}  // namespace
