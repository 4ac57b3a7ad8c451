/*
 * Tests TThread through TTestThread, whose Execute runs a supplied function. Covered are starting
 * suspended or running, Suspend and Resume, Synchronize and CheckSynchronize, destruction wherever
 * the thread waits, WaitForReadable results, FreeOnTerminate, exceptions and priority. The main
 * thread serves synchronized calls by pumping CheckSynchronize in PumpUntil or PumpFor, or inside
 * WaitFor. Bodies record results in captured variables or atomics that the test reads after
 * waiting, and several tests delete a thread directly and time how long that takes.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

#include "platform/classes/thread.h"
#include "platform/rtl/exceptions.h"

namespace {

using Clock = std::chrono::steady_clock;

// A thread whose Execute is given as a function; the protected helpers are opened for it.
class TTestThread : public TThread {
public:
    using TBody = std::function<void(TTestThread&)>;
    // Destroyed, when given, is set by the destructor, letting a test see when a self-freeing
    // thread is gone.
    TTestThread(bool CreateSuspended, TBody Body, std::atomic<bool>* Destroyed = nullptr)
        : TThread(CreateSuspended), FBody(std::move(Body)), FDestroyed(Destroyed) {}
    ~TTestThread() override {
        if (FDestroyed) *FDestroyed = true;
    }
    using TThread::CheckSuspended;
    using TThread::SetReturnValue;
    using TThread::Sleep;
    using TThread::Synchronize;
    using TThread::WaitForReadable;

protected:
    // Runs the body on the thread, passing the object so the body can call the opened helpers.
    void Execute() override { FBody(*this); }

private:
    TBody FBody;
    std::atomic<bool>* FDestroyed;
};

// Runs the main thread's side, as a message loop would, until Done or five seconds passed.
bool PumpUntil(const std::function<bool()>& Done) {
    // The five-second limit turns a hang into a failure, and Done is checked again after the loop
    // so a late success still counts.
    const auto Limit = Clock::now() + std::chrono::seconds(5);
    while (!Done() && Clock::now() < Limit) CheckSynchronize(5);
    return Done();
}

// Serves synchronized calls for the whole span, for checks that nothing further arrives.
void PumpFor(std::chrono::milliseconds Span) {
    const auto Limit = Clock::now() + Span;
    while (Clock::now() < Limit) CheckSynchronize(5);
}

// A thread that ticks a counter in the main thread after every short sleep.
TTestThread::TBody Ticker(int& Ticks) {
    // Ticks is captured by reference and changed only inside Synchronize, so counting happens in
    // the main thread; the loop ends once the thread is terminated.
    return [&Ticks](TTestThread& T) {
        while (!T.GetTerminated()) {
            T.Sleep(1);
            T.Synchronize([&Ticks] { ++Ticks; });
        }
    };
}

}  // namespace

TEST(TThreadTest, SuspendStopsTheTicksAndResumeRestartsThem) {
    int Ticks = 0;  // touched only in the main thread, through Synchronize
    // Created suspended, so Ticks stays 0 although the main thread pumps.
    auto T = std::make_unique<TTestThread>(true, Ticker(Ticks));
    PumpFor(std::chrono::milliseconds(30));
    EXPECT_EQ(Ticks, 0) << "a thread created suspended must not run";

    T->Resume();
    ASSERT_TRUE(PumpUntil([&] { return Ticks >= 3; }));
    // Suspend stops the thread between ticks; the pumps below show no new ticks arrive.
    T->Suspend();
    EXPECT_TRUE(T->GetSuspended());
    PumpFor(std::chrono::milliseconds(50));  // a call queued before Suspend may still arrive
    const int Paused = Ticks;
    PumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(Ticks, Paused);

    T->Resume();
    EXPECT_FALSE(T->GetSuspended());
    EXPECT_TRUE(PumpUntil([&] { return Ticks >= Paused + 3; }));
    T.reset();  // terminates, waits and joins
}

TEST(TThreadTest, ThreadCreatedRunningSeesItsCompleteObject) {
    // The body is a member of the derived class: the thread must not start before it is set.
    std::atomic<int> Ran{0};
    auto T = std::make_unique<TTestThread>(false, [&](TTestThread&) { ++Ran; });
    // Returns 0 when the body set no return value.
    EXPECT_EQ(T->WaitFor(), 0u);
    EXPECT_EQ(Ran, 1);
    EXPECT_FALSE(T->GetFatalException());
}

TEST(TThreadTest, WaitForRunsSynchronizedCallsAndReturnsTheReturnValue) {
    const auto Main = std::this_thread::get_id();
    int Calls = 0;
    bool AllInMain = true;
    auto T = std::make_unique<TTestThread>(false, [&](TTestThread& Self) {
        for (int I = 0; I < 5; ++I)
            Self.Synchronize([&] {
                ++Calls;
                AllInMain = AllInMain && std::this_thread::get_id() == Main;
            });
        Self.SetReturnValue(42);
    });
    EXPECT_EQ(T->WaitFor(), 42u);  // no CheckSynchronize here: WaitFor serves the calls
    EXPECT_EQ(Calls, 5);
    EXPECT_TRUE(AllInMain);
    EXPECT_TRUE(T->GetFinished());
}

TEST(TThreadTest, DestroyWhileBlockedInSynchronizeCancelsTheCall) {
    std::atomic<bool> Queued{false};
    // Only records that a call was queued; nothing serves the queue, so Synchronize stays blocked.
    WakeMainThread = [&] { Queued = true; };
    bool MethodRan = false;
    std::atomic<bool> SynchronizeReturned{false};
    auto* T = new TTestThread(false, [&](TTestThread& Self) {
        Self.Synchronize([&] { MethodRan = true; });
        SynchronizeReturned = true;
        Self.Sleep(60000);  // ends at once: the thread is terminated
    });
    T->Resume();
    const auto Limit = Clock::now() + std::chrono::seconds(5);
    while (!Queued && Clock::now() < Limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(Queued);

    const auto Start = Clock::now();
    // Destroying terminates the thread and releases it from Synchronize without running the
    // method, and the following Sleep ends at once, so delete returns within 2 seconds.
    delete T;
    EXPECT_LT(Clock::now() - Start, std::chrono::seconds(2));
    EXPECT_TRUE(SynchronizeReturned);
    EXPECT_FALSE(CheckSynchronize());  // nothing left in the queue
    EXPECT_FALSE(MethodRan);
    // Reset so later queued calls do not write to this test's destroyed Queued.
    WakeMainThread = nullptr;
}

TEST(TThreadTest, DestroyFromInsideItsOwnSynchronizedCallDoesNotDeadlock) {
    TTestThread* T = nullptr;
    std::atomic<bool> Destroyed{false};
    int Calls = 0;
    T = new TTestThread(
        false,
        [&](TTestThread& Self) {
            // The first synchronized call deletes the thread, which terminates it, so Calls must
            // stay 1.
            while (!Self.GetTerminated())
                Self.Synchronize([&] {
                    ++Calls;
                    delete T;  // a component freeing itself from its own event
                });
        },
        &Destroyed);
    // Destroyed proves delete completed from inside CheckSynchronize instead of waiting on a
    // thread that waits for it.
    EXPECT_TRUE(PumpUntil([&] { return Destroyed.load(); }));
    EXPECT_EQ(Calls, 1);
}

TEST(TThreadTest, DestroyEndsTheThreadWhereverItWaits) {
    // The pipe is never written, so that wait ends only through termination.
    int Pipe[2];
    ASSERT_EQ(pipe(Pipe), 0);
    struct {
        const char* Name;
        bool CreateSuspended;
        bool SuspendAfterStart;
        TTestThread::TBody Body;
    } Cases[] = {
        {"sleeping", false, false, [](TTestThread& T) { T.Sleep(60000); }},
        {"suspended in its sleep", false, true,
         [](TTestThread& T) {
             while (!T.GetTerminated()) T.Sleep(1);
         }},
        {"waiting on a descriptor", false, false,
         [&](TTestThread& T) { T.WaitForReadable(Pipe[0], 0xFFFFFFFF); }},
        {"never resumed", true, false, [](TTestThread& T) { T.Sleep(60000); }},
    };
    for (auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        std::atomic<bool> Started{false};
        auto Body = Case.Body;
        // Started shows the body has begun, so the delete meets the thread in its wait rather than
        // before it.
        auto* T = new TTestThread(Case.CreateSuspended, [&, Body](TTestThread& Self) {
            Started = true;
            Body(Self);
        });
        if (!Case.CreateSuspended) {
            T->Resume();
            const auto Limit = Clock::now() + std::chrono::seconds(5);
            while (!Started && Clock::now() < Limit)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // This case suspends the thread while it loops on short sleeps.
            if (Case.SuspendAfterStart) T->Suspend();
        }
        const auto Start = Clock::now();
        // Each way of waiting, including never being resumed, must end within 2 seconds.
        delete T;
        EXPECT_LT(Clock::now() - Start, std::chrono::seconds(2));
    }
    close(Pipe[0]);
    close(Pipe[1]);
}

TEST(TThreadTest, WaitForReadableReportsDataTimeoutAndTermination) {
    int Pipe[2];
    ASSERT_EQ(pipe(Pipe), 0);
    // Runs one wait on the pipe's read end while Meanwhile acts from the main thread, then returns
    // what the wait reported.
    auto WaitResult = [&](Cardinal Timeout, const std::function<void(TThread&)>& Meanwhile) {
        std::atomic<int> Result{-1};
        TTestThread T(false,
                      [&](TTestThread& Self) { Result = Self.WaitForReadable(Pipe[0], Timeout); });
        T.Resume();
        Meanwhile(T);
        T.WaitFor();
        return static_cast<TWaitResult>(Result.load());
    };
    // No data arrives within the timeout of 20, so the wait times out.
    EXPECT_EQ(WaitResult(20, [](TThread&) {}), wrTimeout);
    EXPECT_EQ(WaitResult(0xFFFFFFFF, [&](TThread&) { ASSERT_EQ(write(Pipe[1], "x", 1), 1); }),
              wrSignaled);
    char Byte;
    // Drains the byte so the pipe is empty again for the termination case.
    ASSERT_EQ(read(Pipe[0], &Byte, 1), 1);
    // Terminate ends the wait with wrAbandoned although no data arrives.
    EXPECT_EQ(WaitResult(0xFFFFFFFF, [](TThread& T) { T.Terminate(); }), wrAbandoned);
    close(Pipe[0]);
    close(Pipe[1]);
}

TEST(TThreadTest, FreeOnTerminateFreesTheThreadAfterOnTerminateRanInTheMainThread) {
    const auto Main = std::this_thread::get_id();
    std::atomic<bool> Destroyed{false};
    bool TerminateInMain = false;
    TObject* Sender = nullptr;
    auto* T = new TTestThread(
        true, [](TTestThread&) {}, &Destroyed);
    // With FreeOnTerminate the thread deletes itself after finishing, so afterwards T is only
    // compared as a pointer value.
    T->SetFreeOnTerminate(true);
    T->SetOnTerminate([&](TObject* S) {
        Sender = S;
        TerminateInMain = std::this_thread::get_id() == Main;
    });
    T->Resume();
    // OnTerminate runs in the main thread, so the pump must serve it before the thread is freed.
    EXPECT_TRUE(PumpUntil([&] { return Destroyed.load(); }));
    EXPECT_EQ(Sender, T);
    EXPECT_TRUE(TerminateInMain);
}

TEST(TThreadTest, ExceptionsAreKeptOrPassedBack) {
    // One escaping Execute is kept in FatalException.
    TTestThread Failing(false, [](TTestThread&) { throw EConvertError("bad value"); });
    // WaitFor returns normally and the exception stays in the thread object.
    Failing.WaitFor();
    ASSERT_TRUE(Failing.GetFatalException());
    EXPECT_THROW(std::rethrow_exception(Failing.GetFatalException()), EConvertError);

    // One raised by a synchronized call is raised again in the thread.
    String Caught;
    TTestThread Caller(false, [&](TTestThread& Self) {
        try {
            // Raised in the main thread while serving the call, the error is thrown again from
            // Synchronize in the worker, where the body catches it, so nothing is fatal.
            Self.Synchronize([] { throw std::runtime_error("from the main thread"); });
        } catch (const std::runtime_error& E) {
            Caught = E.what();
        }
    });
    Caller.WaitFor();
    EXPECT_EQ(Caught, "from the main thread");
    EXPECT_FALSE(Caller.GetFatalException());
}

TEST(TThreadTest, MainThreadRulesAndPriority) {
    // Synchronize from the main thread runs at once; CheckSynchronize belongs to the main
    // thread.
    const auto Main = std::this_thread::get_id();
    std::atomic<bool> Raised{false};
    std::atomic<int> Nice{0};
    // Created suspended so the priority can be set before it runs.
    TTestThread T(true, [&](TTestThread&) {
        try {
            // Off the main thread, CheckSynchronize raises EThread.
            CheckSynchronize();
        } catch (const EThread&) {
            Raised = true;
        }
        Nice = getpriority(PRIO_PROCESS, 0);  // the calling thread's own nice value
    });
    bool RanHere = false;
    // From the main thread the method runs directly, though T was never resumed.
    T.Synchronize([&] { RanHere = std::this_thread::get_id() == Main; });
    EXPECT_TRUE(RanHere);
    // MainThreadID equals the process id, which on Linux is also the main thread's id.
    EXPECT_EQ(MainThreadID, static_cast<Cardinal>(getpid()));

    EXPECT_EQ(T.GetPriority(), tpNormal);
    // Set while suspended; the setting survives the run, and the thread reads its own nice value
    // to show it was applied.
    T.SetPriority(tpLowest);
    T.Resume();
    T.WaitFor();
    EXPECT_TRUE(Raised);
    EXPECT_EQ(T.GetPriority(), tpLowest);
    EXPECT_EQ(Nice, 10);  // lowering a priority needs no privilege
}
