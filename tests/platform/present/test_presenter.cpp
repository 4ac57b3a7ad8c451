// The presenter on a real X display (a private Xvfb): the window shows the model's screen
// pixel for pixel, the X server's mouse and keyboard reach the model's controls, a resized
// window changes the display mode, and an idle presenter costs no CPU.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <iterator>

#include "platform/rtl/sysutils.h"
#include "platform/vcl/application.h"
#include "platform/vcl/stdctrls.h"
#include "platform/win32/present.h"
#include "platform/win32/screen.h"
#include "tests/helpers/xdisplay.h"
#include "tests/platform/vcl/formfixture.h"

// Defined with Xlib apart from these tests. It sends WM_PROTOCOLS/WM_DELETE_WINDOW to the given
// window id and returns whether XSendEvent accepted the event.
bool ZynXAskToClose(unsigned long WindowId);

namespace {

using namespace ZynX;

// Each test gets its own Xvfb of XWidth by XHeight, a form with one button that counts its clicks,
// and the presenter window found on that display. Tests are skipped when Xvfb is not installed.
class PresenterTest : public TFormTest {
protected:
    // The X server is started before Application->Present(), and the window is looked up only
    // after it. Settle then lets the first frame reach the window before any test captures or
    // clicks it.
    void SetUp() override {
        TFormTest::SetUp();
        if (!TXServer::Installed())
            GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs it)";
        X = std::make_unique<TXServer>(XWidth(), XHeight());
        ASSERT_FALSE(X->Display().empty()) << "Xvfb did not start";
        Button = Add<TButton>(40, 30, 120, 32, "Button1");
        Button->SetCaption("Press me");
        Button->SetOnClick([this](TObject*) { ++Clicks; });
        Application->Present();
        Window = PresenterWindow();
        ASSERT_FALSE(Window.empty()) << "no presenter window on " << X->Display();
        Settle();
    }
    // Presenting stops while the X server still exists. The system metrics are reset and the
    // screen repainted because a resize test changes the display mode. The X server is shut down
    // last.
    void TearDown() override {
        ZynStopPresenting();
        TFormTest::TearDown();
        ZynResetSystemMetrics();
        ZynRepaintScreen();
        X.reset();
    }
    // The X screen: room for the virtual screen at scale 1 only, unless a test wants more.
    virtual int XWidth() const { return 1280; }
    // 1280x1024 holds the 1024x768 screen once but not twice, so the presenter stays at scale 1.
    virtual int XHeight() const { return 1024; }
    // Lets the model paint and the presenter copy what it painted.
    static void Settle() {
        // Turn is repeated twenty times rather than called once, so that both the painting and the
        // copy into the window get to run.
        for (int I = 0; I < 20; ++I) Turn(5);
    }
    // Clicks the X pointer at a point of a control, through the presenter window.
    void ClickOn(TControl* C, int X, int Y, int Scale = 1) {
        // The point goes from client to screen coordinates and is then multiplied by Scale, since
        // at scale 2 each screen pixel covers 2x2 window pixels. For example, screen (100, 46)
        // becomes window (200, 92). --sync waits for the pointer to arrive before the click.
        const POINT P = C->ClientToScreen(POINT{X, Y});
        ASSERT_EQ(RunTool({"xdotool", "mousemove", "--sync", "--window", Window,
                           std::to_string(P.x * Scale), std::to_string(P.y * Scale), "click", "1"}),
                  0);
    }
    // The test's own folder (a fresh HOME, removed afterwards).
    static String Folder() { return std::getenv("HOME"); }
    // Reads the whole file as binary. A file that does not open gives an empty string.
    static std::string Slurp(const String& Path) {
        std::ifstream In(Path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(In), {});
    }
    // A picture as bare RGB bytes, through ImageMagick.
    static std::string RgbOf(const String& Picture) {
        // Both pictures are turned into bare 8-bit RGB, so the comparison ignores file formats.
        // The "xwd:" prefix tells convert how to read a window dump.
        const String Raw = Folder() + "/" + ExtractFileName(Picture) + ".rgb";
        EXPECT_EQ(RunTool({"convert", Picture, "-depth", "8", "rgb:" + Raw}), 0) << Picture;
        return Slurp(Raw);
    }

    std::unique_ptr<TXServer> X;
    TButton* Button = nullptr;
    int Clicks = 0;
    // The presenter window's X id as decimal text. It is passed to xdotool and xwd and parsed with
    // std::stoul when it is asked to close.
    std::string Window;
};

TEST_F(PresenterTest, WindowShowsTheScreenPixelForPixel) {
    ASSERT_EQ(RunTool({"xwd", "-silent", "-id", Window, "-out", Folder() + "/shot.xwd"}), 0);
    ASSERT_TRUE(ZynSaveScreenPNG(Folder() + "/screen.png"));
    const std::string Shot = RgbOf("xwd:" + Folder() + "/shot.xwd");
    const std::string Model = RgbOf(Folder() + "/screen.png");
    ASSERT_EQ(Model.size(), 1024u * 768 * 3) << "the model's screen";
    ASSERT_EQ(Shot.size(), Model.size()) << "the window is the screen's size at scale 1";
    size_t Differ = 0, First = 0;
    for (size_t I = 0; I < Shot.size(); I += 3)
        if (Shot.compare(I, 3, Model, I, 3) != 0 && Differ++ == 0) First = I / 3;
    EXPECT_EQ(Differ, 0u) << "first at x " << First % 1024 << " y " << First / 1024;

    // Drawn later, shown later: only the damage travels, and it arrives, even from a DC
    // held while the loop waited.
    HDC DC = GetDC(Button->GetHandle());
    // The DC is held across a Settle before drawing, to show that drawing through a DC taken while
    // the loop waited still reaches the window.
    Settle();
    PatBlt(DC, 2, 2, 8, 8, BLACKNESS);
    ReleaseDC(Button->GetHandle(), DC);
    Settle();
    ASSERT_EQ(RunTool({"xwd", "-silent", "-id", Window, "-out", Folder() + "/later.xwd"}), 0);
    const std::string Later = RgbOf("xwd:" + Folder() + "/later.xwd");
    const POINT P = Button->ClientToScreen(POINT{4, 4});
    ASSERT_EQ(Later.size(), Model.size());
    // The pixel offset is (y * 1024 + x) * 3. Client (4, 4) lies inside the 8x8 BLACKNESS square
    // at (2, 2), so all three bytes must be zero.
    EXPECT_EQ(Later.substr((P.y * 1024 + P.x) * 3, 3), std::string(3, '\0'));
}

TEST_F(PresenterTest, XPointerAndKeyboardReachTheControls) {
    ClickOn(Button, 60, 16);
    EXPECT_TRUE(TurnUntil([&] { return Clicks == 1; })) << "OnClick through the X pointer";

    auto* Edit = Add<TEdit>(40, 90, 200, 24, "Edit1");
    Edit->SetText("");
    Settle();
    ClickOn(Edit, 20, 12);
    // Typing starts only once the edit has focus; otherwise the keystrokes would go to another
    // control.
    ASSERT_TRUE(TurnUntil([&] { return GetFocus() == Edit->GetHandle(); }));
    ASSERT_EQ(RunTool({"xdotool", "type", "--delay", "20", "Hello, World 42"}), 0);
    EXPECT_TRUE(TurnUntil([&] { return Edit->GetText() == "Hello, World 42"; }))
        << "typed: '" << Edit->GetText() << "'";
    EXPECT_EQ(Clicks, 1);
    // The capital letters need Shift, and every press must be matched by a release.
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT), 0) << "no key left down";
}

// After xdotool resizes the window to 800x600, the model's screen metrics and Screen follow it.
// The captured window must then equal the model's screen saved at the new size.
TEST_F(PresenterTest, ResizingTheWindowChangesTheDisplayMode) {
    ASSERT_EQ(RunTool({"xdotool", "windowsize", Window, "800", "600"}), 0);
    EXPECT_TRUE(TurnUntil([] {
        return GetSystemMetrics(SM_CXSCREEN) == 800 && GetSystemMetrics(SM_CYSCREEN) == 600;
    }));
    EXPECT_EQ(Screen->GetWidth(), 800);
    Settle();
    ASSERT_TRUE(ZynSaveScreenPNG(Folder() + "/small.png"));
    ASSERT_EQ(RunTool({"xwd", "-silent", "-id", Window, "-out", Folder() + "/small.xwd"}), 0);
    EXPECT_EQ(RgbOf("xwd:" + Folder() + "/small.xwd"),
              RgbOf(Folder() + "/small.png"));
}

TEST_F(PresenterTest, ClosingTheWindowAsksTheFormsWhetherTheSessionMayEnd) {
    bool Allow = false;
    int Asked = 0;
    Form->SetOnCloseQuery([&](TObject*, bool& CanClose) {
        ++Asked;
        CanClose = Allow;
    });
    MSG M{};
    // PM_NOREMOVE only looks, so TurnUntil can check for WM_QUIT repeatedly without taking it.
    auto Quitting = [&M] { return PeekMessage(&M, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != 0; };
    ASSERT_TRUE(ZynXAskToClose(std::stoul(Window)));
    ASSERT_TRUE(TurnUntil([&] { return Asked == 1; })) << "the form is asked";
    Settle();
    // After a refusal from OnCloseQuery no WM_QUIT is posted and the presenter keeps presenting.
    EXPECT_FALSE(Quitting()) << "a refusal keeps the program running";
    EXPECT_TRUE(ZynPresenting());

    Allow = true;
    ASSERT_TRUE(ZynXAskToClose(std::stoul(Window)));
    EXPECT_TRUE(TurnUntil(Quitting)) << "all agreed: the thread is told to quit";
    EXPECT_EQ(Asked, 2);
    // The WM_QUIT is removed so it does not reach later code on this thread.
    PeekMessage(&M, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

// ZynStopPresenting is called from a handler that runs inside the presenter's own event handling.
// Afterwards presenting is off, the loop runs headless, and ZynPresent can open a window again.
TEST_F(PresenterTest, AHandlerMayStopPresentingWhileThePresenterHandlesItsEvent) {
    bool Stopped = false;
    Form->SetOnCloseQuery([&](TObject*, bool& CanClose) {
        ZynStopPresenting();  // runs inside the presenter's own event handling
        Stopped = true;
        CanClose = false;
    });
    ASSERT_TRUE(ZynXAskToClose(std::stoul(Window)));
    ASSERT_TRUE(TurnUntil([&] { return Stopped; }));
    EXPECT_FALSE(ZynPresenting());
    Settle();  // the loop waits headless again
    ASSERT_TRUE(ZynPresent()) << "and can present again";
    EXPECT_FALSE(PresenterWindow().empty());
}

// An X screen with room for twice the virtual screen: the presenter picks scale 2 by itself.
class PresenterScaledTest : public PresenterTest {
protected:
    // A 2200x1700 screen holds 2048x1536 (scale 2) but not 3072x2304 (scale 3).
    int XWidth() const override { return 2200; }
    int XHeight() const override { return 1700; }
};

TEST_F(PresenterScaledTest, AtScaleTwoEachPixelIsASquareAndClicksMapBack) {
    ASSERT_EQ(RunTool({"xwd", "-silent", "-id", Window, "-out", Folder() + "/shot.xwd"}), 0);
    ASSERT_TRUE(ZynSaveScreenPNG(Folder() + "/screen.png"));
    const std::string Shot = RgbOf("xwd:" + Folder() + "/shot.xwd");
    const std::string Model = RgbOf(Folder() + "/screen.png");
    ASSERT_EQ(Shot.size(), 2048u * 1536 * 3) << "the window is twice the screen";
    size_t Differ = 0;
    // Every model pixel (X, Y) must equal the four window pixels (2X+Dx, 2Y+Dy). Model pixel (1,
    // 0), for example, is checked against window pixels (2,0), (3,0), (2,1) and (3,1).
    for (size_t Y = 0; Y < 768; ++Y)
        for (size_t X = 0; X < 1024; ++X)
            for (size_t Dy = 0; Dy < 2; ++Dy)
                for (size_t Dx = 0; Dx < 2; ++Dx)
                    Differ += Shot.compare(((2 * Y + Dy) * 2048 + 2 * X + Dx) * 3, 3, Model,
                                           (Y * 1024 + X) * 3, 3) != 0;
    EXPECT_EQ(Differ, 0u) << "window pixels unlike their screen pixel";

    // Scale 2 doubles the pointer position, and the click must still map back to the button's
    // client point.
    ClickOn(Button, 60, 16, 2);
    EXPECT_TRUE(TurnUntil([&] { return Clicks == 1; })) << "the click lands on the button";
}

TEST_F(PresenterTest, IdlesWithoutUsingTheProcessor) {
    // Process CPU time in milliseconds, counting all threads, so a busy presenter thread would
    // also show up.
    auto CpuMs = [] {
        timespec T{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &T);
        return T.tv_sec * 1000.0 + T.tv_nsec / 1e6;
    };
    const double Before = CpuMs();
    const auto Until = Clock::now() + std::chrono::seconds(1);
    while (Clock::now() < Until) {
        // The time left, but at least 1 ms, so the wait is never given zero, which in Win32 terms
        // means returning at once and spinning.
        const auto Left =
            std::chrono::duration_cast<std::chrono::milliseconds>(Until - Clock::now()).count();
        // The application's idle wait: no time-out of its own.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::max<long>(Left, 1)),
                                  QS_ALLINPUT);
        ZynPumpMessages();
    }
    // A second of waiting and pumping must cost under 20 ms of processor time.
    EXPECT_LT(CpuMs() - Before, 20.0) << "CPU milliseconds spent in a second of idling";
}

}  // namespace
