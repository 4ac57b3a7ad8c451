// What a presenter gets from the model without a display: the screen's damage and pixels, a
// queue wait it can take over, the display mode and the end of the session.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/win32/present.h"
#include "platform/win32/screen.h"
#include "tests/platform/win32/testwindow.h"
#include "tests/windowfixture.h"

namespace {

class PresentModelTest : public TWindowTest {
protected:
    // The hook goes first: hooks set by tests capture their locals by reference, and the repaint
    // below would otherwise call into a finished test. The screen size is reset and repainted so
    // the next test starts from the default screen.
    void TearDown() override {
        ZynSetScreenDamageHook(nullptr);
        ZynResetSystemMetrics();
        ZynRepaintScreen();
        TWindowTest::TearDown();
    }
    // Uses the bounding box of all rectangles, so it tells whether R lies within their extent, not
    // that every point of R was damaged.
    static bool Covers(const std::vector<RECT>& Rects, const RECT& R) {
        RECT All{};
        for (const RECT& D : Rects) UnionRect(&All, &All, &D);
        return All.left <= R.left && All.top <= R.top && All.right >= R.right &&
               All.bottom >= R.bottom;
    }
};

TEST_F(PresentModelTest, DrawingDamagesTheScreenAndWakesTheHookOncePerRound) {
    // Repaint, pump and take the damage once so earlier drawing is gone before the hook is set;
    // otherwise Woken would count it.
    ZynRepaintScreen();
    ZynPumpMessages();
    ZynTakeScreenDamage();
    int Woken = 0;
    ZynSetScreenDamageHook([&] { ++Woken; });
    EXPECT_TRUE(ZynTakeScreenDamage().empty()) << "nothing drawn yet";

    TTestWindow W(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, RECT{50, 60, 250, 160});
    ZynPumpMessages();
    const std::vector<RECT> Damage = ZynTakeScreenDamage();
    EXPECT_TRUE(Covers(Damage, RECT{50, 60, 250, 160})) << "the new window's area";
    // The damage comes as at most 16 rectangles, however much was drawn.
    EXPECT_LE(Damage.size(), 16u);
    EXPECT_EQ(Woken, 1) << "once when the clean screen got damage, not per rectangle";

    // Drawing outside WM_PAINT counts as well, and only where the DC may draw.
    HDC DC = GetDC(W.Handle);
    // A 10 by 10 black square at the client origin, drawn through a DC outside WM_PAINT.
    PatBlt(DC, 0, 0, 10, 10, BLACKNESS);
    ReleaseDC(W.Handle, DC);
    RECT Client;
    GetClientRect(W.Handle, &Client);
    // The client origin in screen coordinates, where the square lands.
    const POINT Origin = ZynClientToScreen(W.Handle, 0, 0);
    const std::vector<RECT> Again = ZynTakeScreenDamage();
    ASSERT_FALSE(Again.empty());
    EXPECT_TRUE(Covers(Again, RECT{Origin.x, Origin.y, Origin.x + 10, Origin.y + 10}));
    // The bounding box stays short of the full 1024 by 768 screen, so the drawing was held to the
    // DC's area.
    EXPECT_FALSE(Covers(Again, RECT{0, 0, 1024, 768})) << "not the whole screen";
    // The previous take left the screen clean, so this drawing wakes the hook a second time.
    EXPECT_EQ(Woken, 2);
}

TEST_F(PresentModelTest, CopiesScreenPixelsAndRejectsRectanglesOffTheScreen) {
    // The test takes this popup's client origin as screen (10,10), so client (5,5) and (6,5) are
    // screen (15,15) and (16,15).
    TTestWindow W(WS_POPUP | WS_VISIBLE, nullptr, RECT{10, 10, 40, 30});
    ZynPumpMessages();
    HDC DC = GetDC(W.Handle);
    PatBlt(DC, 5, 5, 1, 1, BLACKNESS);
    PatBlt(DC, 6, 5, 1, 1, WHITENESS);
    ReleaseDC(W.Handle, DC);
    uint32_t Pixels[2 * 3] = {};
    // The 2 by 3 rectangle fills six pixels row by row with a stride of 8 bytes: index 0 is
    // (15,15), 1 is (16,15) and 2 is (15,16).
    ASSERT_TRUE(ZynCopyScreenPixels(RECT{15, 15, 17, 18}, Pixels, 2 * sizeof(uint32_t)));
    EXPECT_EQ(Pixels[0], 0x000000u);
    EXPECT_EQ(Pixels[1], 0xFFFFFFu);
    // ZynScreenPixel returns a COLORREF with red in the low byte, while the copy holds 0x00RRGGBB,
    // so red and blue change places.
    EXPECT_EQ(Pixels[2], ((ZynScreenPixel(15, 16) & 0xFF) << 16) | (ZynScreenPixel(15, 16) & 0xFF00) |
                             ((ZynScreenPixel(15, 16) >> 16) & 0xFF));
    // Refused: a negative left edge, a right edge of 1025 on a 1024-wide screen, and a rectangle
    // of zero width.
    for (const RECT& Bad : {RECT{-1, 0, 5, 5}, RECT{1000, 700, 1025, 768}, RECT{5, 5, 5, 9}})
        EXPECT_FALSE(ZynCopyScreenPixels(Bad, Pixels, 8)) << Bad;
}

// A waiter that records its waits; Wake may come from another thread.
class TRecordingWaiter : public TZynQueueWaiter {
public:
    // exchange(false) tests and clears the flag in one step, so each Wake releases one Wait, and a
    // Wake that comes before Wait is not lost.
    void Wait(DWORD Timeout) override {
        Timeouts.push_back(Timeout);
        // Stands for the display's blocking wait: returns once woken.
        while (!Woken.exchange(false)) std::this_thread::yield();
    }
    void Wake() override { Woken = true; }
    // Written only by Wait on the waiting thread and read by the test on that same thread.
    std::vector<DWORD> Timeouts;
    std::atomic<bool> Woken{false};
};

TEST_F(PresentModelTest, QueueWaitsGoThroughTheWaiterAndPostsWakeIt) {
    TRecordingWaiter Waiter;
    // With the waiter in place, GetMessage on an empty queue calls Wait instead of blocking by
    // itself.
    ASSERT_TRUE(ZynSetQueueWaiter(GetCurrentThreadId(), &Waiter));
    const DWORD Me = GetCurrentThreadId();
    std::thread Poster([Me] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // A post from another thread calls Wake, which releases the Wait.
        PostThreadMessage(Me, WM_USER + 7, 0, 0);
    });
    MSG M{};
    ASSERT_TRUE(GetMessage(&M, nullptr, 0, 0));
    Poster.join();
    EXPECT_EQ(M.message, WM_USER + 7u);
    ASSERT_FALSE(Waiter.Timeouts.empty()) << "GetMessage waited through the waiter";
    // With no timer there is nothing to bound the wait.
    EXPECT_EQ(Waiter.Timeouts[0], INFINITE);

    // A timer bounds the wait.
    Waiter.Timeouts.clear();
    // A 200 ms thread timer; the post at 20 ms ends the wait first.
    const UINT_PTR T = SetTimer(nullptr, 0, 200, nullptr);
    // Clears any wake left from the first round, which would otherwise let Wait return at once.
    Waiter.Woken = false;
    std::thread Later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        PostThreadMessage(Me, WM_USER + 8, 0, 0);
    });
    ASSERT_TRUE(GetMessage(&M, nullptr, 0, 0));
    Later.join();
    KillTimer(nullptr, T);
    ASSERT_FALSE(Waiter.Timeouts.empty());
    EXPECT_GT(Waiter.Timeouts[0], 0u);
    // The timer caps the wait at more than 0 and no more than its 200 ms period.
    EXPECT_LE(Waiter.Timeouts[0], 200u);

    ASSERT_TRUE(ZynSetQueueWaiter(GetCurrentThreadId(), nullptr));
    Waiter.Timeouts.clear();
    PostThreadMessage(Me, WM_USER + 9, 0, 0);
    ASSERT_TRUE(GetMessage(&M, nullptr, 0, 0));
    EXPECT_TRUE(Waiter.Timeouts.empty()) << "removed waiters are not called";
}

TEST_F(PresentModelTest, ScreenSizeChangesTheModeAndTellsTheTopLevelWindows) {
    TTestWindow W(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // One call changes the metrics and the framebuffer and tells the top-level windows.
    ASSERT_TRUE(ZynSetScreenSize(800, 600));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
    EXPECT_NE(ZynScreenPixel(799, 599), CLR_INVALID);
    EXPECT_EQ(ZynScreenPixel(800, 300), CLR_INVALID) << "the framebuffer has the new size";
    ASSERT_EQ(W.Count(WM_DISPLAYCHANGE), 1);
    const auto It = std::find_if(W.Details.begin(), W.Details.end(),
                                 [](const MSG& M) { return M.message == WM_DISPLAYCHANGE; });
    // wParam is the bits per pixel, 32; lParam packs width 800 in the low word and height 600 in
    // the high word.
    EXPECT_EQ(It->wParam, 32u);
    EXPECT_EQ(It->lParam, MAKELPARAM(800, 600));

    // Refused sizes: zero width, width 159, height 119 and width 20000.
    for (auto [X, Y] : {std::pair{0, 600}, {159, 600}, {800, 119}, {20000, 600}})
        EXPECT_FALSE(ZynSetScreenSize(X, Y)) << X << "x" << Y;
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800) << "a refused mode changes nothing";
    // No further WM_DISPLAYCHANGE went out either.
    EXPECT_EQ(W.Count(WM_DISPLAYCHANGE), 1);
}

TEST_F(PresentModelTest, EndSessionAsksEveryWindowAndEndsOnlyWhenAllAgree) {
    TTestWindow Agrees(WS_OVERLAPPEDWINDOW);
    TTestWindow Refuses(WS_OVERLAPPEDWINDOW);
    bool Refuse = true;
    // Refuse is read at each query, so the same window refuses in the first round and agrees in
    // the second.
    Refuses.Answer = [&](UINT Msg, WPARAM, LPARAM, LRESULT& Result) {
        if (Msg != WM_QUERYENDSESSION) return false;
        Result = Refuse ? 0 : 1;
        return true;
    };
    // One refusal makes the whole request fail.
    EXPECT_FALSE(ZynRequestEndSession());
    MSG M{};
    EXPECT_FALSE(PeekMessage(&M, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "nobody quits";
    // The test does not fix which windows are asked before the refusal; only a window that was
    // asked must also get WM_ENDSESSION.
    for (TTestWindow* W : {&Agrees, &Refuses}) {
        const auto End = std::find_if(W->Details.begin(), W->Details.end(),
                                      [](const MSG& D) { return D.message == WM_ENDSESSION; });
        if (W->Saw(WM_QUERYENDSESSION)) {
            ASSERT_NE(End, W->Details.end()) << "an asked window hears the session goes on";
            // wParam FALSE tells the window the session goes on.
            EXPECT_EQ(End->wParam, static_cast<WPARAM>(FALSE));
        }
    }
    EXPECT_TRUE(Refuses.Saw(WM_QUERYENDSESSION));

    Refuse = false;
    // A comma expression: both records are cleared so the second round is checked on its own.
    for (TTestWindow* W : {&Agrees, &Refuses}) W->Details.clear(), W->Log.clear();
    EXPECT_TRUE(ZynRequestEndSession());
    for (TTestWindow* W : {&Agrees, &Refuses}) {
        // Only keeps the two session messages, which must come as the query and then the end.
        EXPECT_EQ(W->Only({WM_QUERYENDSESSION, WM_ENDSESSION}),
                  (std::vector<UINT>{WM_QUERYENDSESSION, WM_ENDSESSION}));
        const auto End = std::find_if(W->Details.begin(), W->Details.end(),
                                      [](const MSG& D) { return D.message == WM_ENDSESSION; });
        ASSERT_NE(End, W->Details.end());
        EXPECT_EQ(End->wParam, static_cast<WPARAM>(TRUE));
    }
    // Once the session ends, WM_QUIT waits on this thread, so GetMessage returns FALSE.
    ASSERT_TRUE(GetMessage(&M, nullptr, 0, 0) == FALSE) << "the thread is told to quit";
}

}  // namespace
