/*
 * Checks that the multithreader, scheduler and disk monitor components stop their worker threads
 * without leaving work behind. The first test destroys each one while its worker is blocked in
 * Synchronize. The second test uses the design state, both from the start and switched on while
 * workers run. Event handlers bump a counter, and ProcessThreadCount from pump.h counts live
 * threads. CheckSynchronize, PumpFor and PumpUntil are the only places where handed-over calls
 * run, so each sleep without pumping leaves workers waiting on purpose.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/rtl/datetime.h"
#include "platform/rtl/files.h"
#include "system/zyntdiskmonitor.h"
#include "system/zyntmultithread.h"
#include "system/zyntscheduler.h"
#include "tests/system/pump.h"

// Each component is destroyed while its worker waits in Synchronize for the GUI thread, which
// is busy elsewhere: destruction ends cleanly and no event arrives afterwards.
TEST(ThreadedTeardownTest, ComponentsDestroyedWhileTheirWorkersWaitInSynchronize) {
    int Events = 0;
    // Sleeping without pumping leaves each worker's Synchronize call unserved, so the delete that
    // follows meets a blocked worker.
    auto LetWorkersBlock = [] {
        CheckSynchronize(0);  // starts the workers
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };

    auto* Timers = new TZYNMultiThreader(nullptr);
    TZYNTimedThread* T = Timers->GetThreads()->Add();
    T->SetInterval(5);
    T->SetOnTimer([&](TObject*) { ++Events; });
    LetWorkersBlock();
    delete Timers;

    auto* Scheduler = new TZYNScheduler(nullptr);
    TZYNScheduledTime* S = Scheduler->GetSchedules()->Add();
    S->SetTriggerDate(DateToStr(Date()));
    S->SetOnTrigger([&](TObject*, const String&, bool&) { ++Events; });
    S->SetActive(true);
    LetWorkersBlock();
    delete Scheduler;

    // HOME must be set; ForceDirectories creates the folder if it is missing, so reruns reuse it.
    const String Folder = IncludeTrailingPathDelimiter(std::getenv("HOME")) + "teardown";
    ForceDirectories(Folder);
    auto* Monitor = new TZYNDiskMonitor(nullptr);
    TZYNDiskLocation* L = Monitor->GetLocations()->Add();
    L->SetLocation(Folder);
    L->SetOnChangeOccured([&](TObject*) { ++Events; });
    CheckSynchronize(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // Writing a file in the watched folder gives the monitor a change to report, which sends its
    // worker into Synchronize before the delete.
    std::ofstream(Folder + "/x.txt") << "x";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the worker now waits
    delete Monitor;

    // Pumping after all three deletes would run any call still queued; Events staying 0 shows that
    // none was left.
    PumpFor(100);
    EXPECT_EQ(Events, 0);
}

// No worker thread exists for a component being designed; one that goes into the designer ends
// its workers.
TEST(ThreadedTeardownTest, ComponentsInTheDesignerRunNoThreads) {
    const String Folder = IncludeTrailingPathDelimiter(std::getenv("HOME")) + "designed";
    ForceDirectories(Folder);
    // Pumping first lets threads from earlier tests finish before the baseline count is taken.
    PumpFor(50);
    const size_t Before = ProcessThreadCount();
    {
        TComponent Form(nullptr);
        Form.SetDesigning(true);
        auto* Timers = new TZYNMultiThreader(&Form);
        auto* Monitor = new TZYNDiskMonitor(&Form);
        for (int I = 0; I < 3; ++I) {
            Timers->GetThreads()->Add()->SetInterval(20);
            TZYNDiskLocation* L = Monitor->GetLocations()->Add();
            L->SetLocation(Folder);
            // Priority and an Enabled toggle are calls that could start a worker; while designing
            // none may appear.
            L->SetPriority(tpHigher);
            L->SetEnabled(false);
            L->SetEnabled(true);
            EXPECT_FALSE(L->HasWorker());
            EXPECT_FALSE(Timers->GetThreads()->GetZYNTimedThread(I)->HasWorker());
        }
        PumpFor(100);
        EXPECT_EQ(ProcessThreadCount(), Before);
    }

    TZYNMultiThreader Timers(nullptr);
    TZYNDiskMonitor Monitor(nullptr);
    int Events = 0;
    for (int I = 0; I < 2; ++I) {
        TZYNTimedThread* T = Timers.GetThreads()->Add();
        T->SetInterval(20);
        T->SetOnTimer([&](TObject*) { ++Events; });
        TZYNDiskLocation* L = Monitor.GetLocations()->Add();
        L->SetLocation(Folder);
        L->SetOnChangeOccured([&](TObject*) { ++Events; });
    }
    // Two timed threads and two locations each get one worker, so the count rises by exactly four.
    ASSERT_TRUE(PumpUntil([&] { return ProcessThreadCount() == Before + 4; }));
    Timers.SetDesigning(true);
    Monitor.SetDesigning(true);
    std::ofstream(Folder + "/wake.txt") << "x";  // the watchers end at their next signal
    ASSERT_TRUE(PumpUntil([&] { return ProcessThreadCount() == Before; }));
    // Events counted up to the switch may vary; only growth after the threads are gone fails.
    const int Seen = Events;
    PumpFor(100);
    EXPECT_EQ(Events, Seen);
}
