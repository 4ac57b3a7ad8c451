/*
 * Checks the message model of the platform layer on one thread or two: posted and thread messages,
 * WM_QUIT, sends across threads, timers, queue waits, paint regions, atoms and registered
 * messages. Each test runs under the TWindowTest fixture and builds TTestWindow objects whose
 * Answer callback can claim a message and set its result, while Log and Count are read to check
 * what reached the window. A test that uses a second thread publishes that thread's window or id
 * through atomics and spins until they are set before the main thread uses them. Queues are
 * drained with GetMessage, PeekMessage or ZynPumpMessages, so each test asserts only what it
 * queued itself.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/win32/clock.h"
#include "tests/platform/win32/testwindow.h"
#include "tests/windowfixture.h"

namespace {

using MessageTest = TWindowTest;

}  // namespace

TEST_F(MessageTest, PostedMessagesKeepTheirOrderAndFiltersPickAmongThem) {
    TTestWindow W(WS_OVERLAPPEDWINDOW);
    // Each post carries its own number in wParam and is tagged with the test window's handle.
    for (UINT M : {WM_USER + 1, WM_USER + 2, WM_USER + 3}) PostMessage(W.Handle, M, M, 0);
    // Posted to the thread rather than a window, so its hwnd is null; it waits behind the three
    // window messages.
    PostThreadMessage(GetCurrentThreadId(), WM_APP, 0, 0);
    MSG Msg;
    // A range of one message finds WM_USER+2 although another is ahead of it; PM_NOREMOVE leaves
    // it in place, so the drain below still sees all three.
    ASSERT_TRUE(PeekMessage(&Msg, nullptr, WM_USER + 2, WM_USER + 2, PM_NOREMOVE));
    EXPECT_EQ(Msg.message, WM_USER + 2);
    // A window filter of -1 picks only messages posted with no window, so WM_APP comes out
    // although the window's messages were queued earlier.
    ASSERT_TRUE(
        PeekMessage(&Msg, reinterpret_cast<HWND>(static_cast<intptr_t>(-1)), 0, 0, PM_REMOVE));
    EXPECT_EQ(Msg.message, WM_APP);
    EXPECT_EQ(Msg.hwnd, nullptr);
    std::vector<UINT> Order;
    while (PeekMessage(&Msg, W.Handle, 0, 0, PM_REMOVE)) Order.push_back(Msg.message);
    // Filtering on the window yields the three in posting order, including the WM_USER+2 that the
    // peek left where it was.
    EXPECT_EQ(Order, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3}));
    // A window of the past fails as a filter.
    EXPECT_EQ(GetMessage(&Msg, reinterpret_cast<HWND>(0x12345), 0, 0), -1);
}

TEST_F(MessageTest, QuitComesAfterThePostedMessages) {
    TTestWindow W(WS_OVERLAPPEDWINDOW);
    // The quit request comes first but is only reported once no other message is waiting.
    PostQuitMessage(3);
    PostMessage(W.Handle, WM_USER, 0, 0);
    MSG Msg;
    EXPECT_TRUE(GetMessage(&Msg, nullptr, 0, 0));
    EXPECT_EQ(Msg.message, WM_USER);
    // FALSE marks WM_QUIT, and its wParam carries the code 3 given to PostQuitMessage.
    EXPECT_FALSE(GetMessage(&Msg, nullptr, 0, 0));
    EXPECT_EQ(Msg.message, WM_QUIT);
    EXPECT_EQ(Msg.wParam, 3u);
    // The previous call used up the quit request, so nothing is left.
    EXPECT_FALSE(PeekMessage(&Msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageTest, SentMessagesRunInTheThreadThatOwnsTheWindow) {
    TTestWindow Main(WS_OVERLAPPEDWINDOW);
    DWORD RanOn = 0;
    // Runs only when the WM_USER send reaches the main window; it records the thread it ran on and
    // answers 11.
    Main.Answer = [&](UINT M, WPARAM, LPARAM, LRESULT& R) {
        if (M != WM_USER) return false;
        RanOn = GetCurrentThreadId();
        R = 11;
        return true;
    };
    // Atomics because the worker writes these values and the main thread reads them.
    std::atomic<HWND> WorkerWindow{nullptr};
    std::atomic<DWORD> WorkerId{0};
    std::atomic<LRESULT> FromWorker{0};
    std::thread Worker([&] {
        TTestWindow Own(WS_OVERLAPPEDWINDOW);
        // A message sent to this thread's window sends one back to the main thread while
        // the main thread waits for the answer: neither waits for ever.
        Own.Answer = [&](UINT M, WPARAM, LPARAM, LRESULT& R) {
            if (M != WM_USER + 1) return false;
            // The worker's answer is the main window's answer plus one: 11 + 1 = 12 reaches the
            // main thread's SendMessage.
            R = SendMessage(Main.Handle, WM_USER, 0, 0) + 1;
            return true;
        };
        // Set before WorkerWindow: the main thread waits only on WorkerWindow, so WorkerId is
        // already stored when it is read.
        WorkerId = GetCurrentThreadId();
        WorkerWindow = Own.Handle;
        MSG Msg;
        while (GetMessage(&Msg, nullptr, 0, 0) > 0) DispatchMessage(&Msg);
        // Msg still holds the WM_QUIT that ended the loop, and its wParam is the 5 the main thread
        // posts.
        FromWorker = static_cast<LRESULT>(Msg.wParam);
    });
    while (!WorkerWindow) std::this_thread::yield();
    // The main thread blocks here while the worker's handler sends WM_USER back to it; that
    // inbound send runs on the main thread during the wait, which the next check confirms.
    EXPECT_EQ(SendMessage(WorkerWindow, WM_USER + 1, 0, 0), 12);
    EXPECT_EQ(RanOn, GetCurrentThreadId());
    DWORD Pid = 0;
    // The window belongs to the worker thread, and both threads share this process.
    EXPECT_EQ(GetWindowThreadProcessId(WorkerWindow, &Pid), WorkerId.load());
    EXPECT_EQ(Pid, GetCurrentProcessId());
    // Another thread may not destroy the window.
    EXPECT_FALSE(DestroyWindow(WorkerWindow));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // WM_QUIT ends the worker's GetMessage loop, and its TTestWindow goes out of scope as the
    // thread ends.
    EXPECT_TRUE(PostThreadMessage(WorkerId, WM_QUIT, 5, 0));
    Worker.join();
    EXPECT_EQ(FromWorker.load(), 5);
    // The thread's windows went with it; nothing waits for it any more.
    EXPECT_FALSE(IsWindow(WorkerWindow));
    // A send to a window that no longer exists returns 0 at once instead of waiting.
    EXPECT_EQ(SendMessage(WorkerWindow, WM_USER + 1, 0, 0), 0);
    // The thread has ended, so its id is no longer accepted.
    EXPECT_FALSE(PostThreadMessage(WorkerId, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
}

TEST_F(MessageTest, ASenderIsReleasedWhenTheReceivingThreadEnds) {
    std::atomic<HWND> Window{nullptr};
    std::atomic<bool> Leave{false};
    std::thread Worker([&] {
        TTestWindow Own(WS_OVERLAPPEDWINDOW);
        // The answer claims nothing, and the worker never reads its queue, so the send below stays
        // pending.
        Own.Answer = [](UINT, WPARAM, LPARAM, LRESULT&) { return false; };
        Window = Own.Handle;
        while (!Leave) std::this_thread::yield();
        // Ends without reading its queue again: windows and pending sends are dropped.
        Own.Handle = nullptr;
    });
    while (!Window) std::this_thread::yield();
    // Blocks until the worker thread ends; the result is then 0.
    std::thread Sender([&] { EXPECT_EQ(SendMessage(Window, WM_USER, 0, 0), 0); });
    // Gives the sender time to start waiting before the worker is told to leave.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Leave = true;
    Worker.join();
    Sender.join();
    EXPECT_FALSE(IsWindow(Window));
}

TEST_F(MessageTest, TimersPostOnePendingMessageUntilKilled) {
    TTestWindow W(WS_OVERLAPPEDWINDOW);
    // For a window timer, SetTimer returns the id it was given.
    EXPECT_EQ(SetTimer(W.Handle, 7, 20, nullptr), 7u);
    const uint64_t Start = GetTickCount64();
    MSG Msg;
    ASSERT_TRUE(GetMessage(&Msg, nullptr, 0, 0));
    EXPECT_EQ(Msg.message, WM_TIMER);
    EXPECT_EQ(Msg.wParam, 7u);
    // The 20 ms period is checked with 5 ms of slack for tick granularity.
    EXPECT_GE(GetTickCount64() - Start, 15u);
    // Late timers do not pile up.
    std::this_thread::sleep_for(std::chrono::milliseconds(70));
    int Timers = 0;
    while (PeekMessage(&Msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) ++Timers;
    // 70 ms is three to four periods, yet only one WM_TIMER waits: no further timer message is
    // queued while one is pending.
    EXPECT_EQ(Timers, 1);
    EXPECT_TRUE(KillTimer(W.Handle, 7));
    // No timer message arrives in 60 ms, three of the old periods.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 60, QS_TIMER), WAIT_TIMEOUT);
    // The timer is gone, so a second kill fails.
    EXPECT_FALSE(KillTimer(W.Handle, 7));

    // A timer procedure is called by DispatchMessage instead of the window procedure.
    static int Calls;
    // Static and reset here because only a lambda without captures converts to the timer procedure
    // pointer, so it cannot capture a local counter.
    Calls = 0;
    // With no window, SetTimer picks the id itself.
    const UINT_PTR Id = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) { ++Calls; });
    EXPECT_NE(Id, 0u);
    ASSERT_TRUE(GetMessage(&Msg, nullptr, 0, 0));
    // DispatchMessage calls the procedure given to SetTimer, since there is no window procedure
    // for this message.
    DispatchMessage(&Msg);
    EXPECT_EQ(Calls, 1);
    // Killed so it cannot post into later tests.
    KillTimer(nullptr, Id);
    // A window's timers go with the window.
    SetTimer(W.Handle, 1, 10, nullptr);
    DestroyWindow(W.Handle);
    // A 10 ms timer would fire several times in 40 ms; the timeout shows DestroyWindow took the
    // timer away.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 40, QS_TIMER), WAIT_TIMEOUT);
}

TEST_F(MessageTest, WaitingEndsWithAMessageFromAnotherThreadOrTheTimeOut) {
    TTestWindow W(WS_OVERLAPPEDWINDOW);
    const uint64_t Start = GetTickCount64();
    // 50 ms with an empty queue must time out; the check allows 5 ms less for clock granularity.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT), WAIT_TIMEOUT);
    EXPECT_GE(GetTickCount64() - Start, 45u);
    const HWND H = W.Handle;
    // Only the handle is captured, by copy, so the thread does not touch W.
    std::thread Poster([H] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        PostMessage(H, WM_USER, 0, 0);
    });
    // Returns when the post arrives about 20 ms in; with no handles, input is reported as
    // WAIT_OBJECT_0.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_POSTMESSAGE),
              WAIT_OBJECT_0);
    Poster.join();
    // The high word of GetQueueStatus lists the kinds of message now in the queue; the WM_USER
    // post is still unread.
    EXPECT_EQ(HIWORD(GetQueueStatus(QS_ALLINPUT)) & QS_POSTMESSAGE, QS_POSTMESSAGE);
    // A count of one with no handle array is refused rather than waited on.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, nullptr, FALSE, 0, QS_ALLINPUT), WAIT_FAILED);
    // Drains the WM_USER post so it does not stay queued.
    ZynPumpMessages();
}

TEST_F(MessageTest, UpdateRegionsDrivePaintMessages) {
    // A 200 by 100 popup at the screen origin, with a 30 by 30 child in its top-left corner.
    TTestWindow W(WS_POPUP | WS_VISIBLE, nullptr, RECT{0, 0, 200, 100});
    TTestWindow Child(WS_CHILD | WS_VISIBLE, W.Handle, RECT{0, 0, 30, 30});
    // Handles the first paint of both windows so the update regions start empty.
    ZynPumpMessages();
    RECT U;
    EXPECT_FALSE(GetUpdateRect(W.Handle, &U, FALSE));
    const RECT A{10, 10, 20, 20}, B{50, 40, 60, 45};
    InvalidateRect(W.Handle, &A, TRUE);
    InvalidateRect(W.Handle, &B, FALSE);
    EXPECT_TRUE(GetUpdateRect(W.Handle, &U, FALSE));
    // The bounding box of A and B: left and top 10 from A, right 60 and bottom 45 from B.
    EXPECT_EQ(U, (RECT{10, 10, 60, 45}));
    // Without WS_CLIPCHILDREN the child under the rectangle needs painting too.
    EXPECT_TRUE(GetUpdateRect(Child.Handle, &U, FALSE));
    // Only A overlaps the child's 0..30 square, and it lies wholly inside, so the child gets
    // {10,10,20,20}; B starts at x 50, beyond the child.
    EXPECT_EQ(U, (RECT{10, 10, 20, 20}));

    RECT Painted{};
    BOOL Erase = FALSE;
    // Cleared so the counts below see only the next pump's messages.
    W.Log.clear();
    W.Answer = [&](UINT M, WPARAM, LPARAM, LRESULT& R) {
        if (M != WM_PAINT) return false;
        PAINTSTRUCT PS;
        // BeginPaint reports the rectangle and erase flag; EndPaint then leaves the window valid.
        EXPECT_NE(BeginPaint(W.Handle, &PS), nullptr);
        Painted = PS.rcPaint;
        Erase = PS.fErase;
        EndPaint(W.Handle, &PS);
        R = 0;
        return true;
    };
    ZynPumpMessages();
    // One WM_PAINT covers both rectangles, and one WM_ERASEBKGND answers A's erase request.
    EXPECT_EQ(W.Count(WM_PAINT), 1);
    EXPECT_EQ(W.Count(WM_ERASEBKGND), 1);
    EXPECT_EQ(Painted, (RECT{10, 10, 60, 45}));
    EXPECT_FALSE(Erase);  // the class background erased it
    EXPECT_FALSE(GetUpdateRect(W.Handle, &U, FALSE));

    // A procedure that ignores WM_PAINT gets it once, not for ever.
    W.Answer = [](UINT M, WPARAM, LPARAM, LRESULT&) { return M == WM_PAINT; };
    W.Log.clear();
    InvalidateRect(W.Handle, nullptr, FALSE);
    ZynPumpMessages();
    EXPECT_EQ(W.Count(WM_PAINT), 1);

    // A band validated across the whole width comes off the region; UpdateWindow paints now.
    InvalidateRect(W.Handle, nullptr, FALSE);
    const RECT Top{0, 0, 200, 40};
    ValidateRect(W.Handle, &Top);
    GetUpdateRect(W.Handle, &U, FALSE);
    // Removing the full-width band 0..40 leaves a region that is exactly one rectangle, from 40 to
    // 100.
    EXPECT_EQ(U, (RECT{0, 40, 200, 100}));
    W.Log.clear();
    // UpdateWindow delivers WM_PAINT at once, so it is counted without pumping.
    UpdateWindow(W.Handle);
    EXPECT_EQ(W.Count(WM_PAINT), 1);
    // Empty again although this Answer never calls BeginPaint.
    EXPECT_FALSE(GetUpdateRect(W.Handle, &U, FALSE));

    // With WS_CLIPCHILDREN the children keep their own regions.
    ZynPumpMessages();
    // The style is changed after creation through GWL_STYLE; invalidating the whole parent then
    // leaves the child's region empty.
    SetWindowLong(W.Handle, GWL_STYLE, GetWindowLong(W.Handle, GWL_STYLE) | WS_CLIPCHILDREN);
    InvalidateRect(W.Handle, nullptr, FALSE);
    EXPECT_FALSE(GetUpdateRect(Child.Handle, &U, FALSE));
}

TEST_F(MessageTest, AtomsAndRegisteredMessagesAreSharedByName) {
    const ATOM A = GlobalAddAtom("Zyn.Test.Atom");
    // String atoms are numbered from 0xC000 up.
    EXPECT_GE(A, 0xC000);
    // Names compare without regard to case, so another spelling returns the same atom and adds a
    // reference.
    EXPECT_EQ(GlobalAddAtom("zyn.test.atom"), A);
    char Name[32];
    // 13 is the length of the name as first spelled, not as last added.
    EXPECT_EQ(GlobalGetAtomName(A, Name, sizeof Name), 13u);
    EXPECT_STREQ(Name, "Zyn.Test.Atom");
    // GlobalDeleteAtom returns 0 on success; two adds mean the first delete drops only one
    // reference, so the atom is still found.
    EXPECT_EQ(GlobalDeleteAtom(A), 0);
    EXPECT_EQ(GlobalFindAtom("ZYN.TEST.ATOM"), A);
    EXPECT_EQ(GlobalDeleteAtom(A), 0);
    EXPECT_EQ(GlobalFindAtom("Zyn.Test.Atom"), 0);
    // "#" and a decimal number give that number as an integer atom; its name reads back as "#123",
    // 4 characters.
    EXPECT_EQ(GlobalAddAtom("#123"), 123);
    EXPECT_EQ(GlobalGetAtomName(123, Name, sizeof Name), 4u);
    EXPECT_STREQ(Name, "#123");
    // An empty name gives no atom.
    EXPECT_EQ(GlobalAddAtom(""), 0);

    // Registered messages share the 0xC000 range and the case-blind naming of atoms.
    const UINT M = RegisterWindowMessage("ZynShellNotify");
    EXPECT_GE(M, 0xC000u);
    EXPECT_EQ(RegisterWindowMessage("zynshellnotify"), M);
    EXPECT_NE(RegisterWindowMessage("ZynOther"), M);
    // An empty name registers nothing.
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
}
