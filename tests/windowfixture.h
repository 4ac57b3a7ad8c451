// A test fixture for code that makes windows, hooks or threads: at teardown it runs what is
// left in the queue and checks that the test left no window or thread behind.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <thread>

#include "platform/win32/scripteduser.h"
#include "platform/win32/session.h"
#include "platform/win32/user.h"

class TWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZynResetInput();
        ZynPumpMessages();
        // Modal windows are answered by scripts; one nobody answers fails the test.
        ZynUseScriptedUser([](const String& Message) { ADD_FAILURE() << Message; });
        // A sanitizer starts a helper thread of its own with the first thread: let it start
        // before counting.
        std::thread([] {}).join();
        // The session's receiver thread stays for the life of the process once it joined (at
        // its first message loop): join first, so that it is counted before.
        ZynJoinSession();
        FWindows = ZynWindowCount();
        FThreads = ThreadCount();
    }
    void TearDown() override {
        ZynPumpMessages();
        EXPECT_EQ(ZynResetScriptedUser(), 0)
            << "scripts registered for a modal window that never came";
        EXPECT_EQ(ZynWindowCount(), FWindows) << "windows left:\n" << ZynDumpWindowTree();
        // Fewer is fine: a thread counted at the start (the one joined above, still being
        // reaped, or the registry's log folder) may have ended since.
        EXPECT_LE(ThreadCount(), FThreads) << "threads left running";
    }
    // The registry store folds its log back on a thread of its own for a while after a write:
    // tests that write wait for it to end before the count.
    static void WaitForRegistryThread(int Threads) {
        for (int Waited = 0; Waited < 5000 && ThreadCount() > Threads; Waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The threads of this process, as the kernel lists them.
    static int ThreadCount() {
        const std::filesystem::directory_iterator Tasks("/proc/self/task");
        return static_cast<int>(std::distance(begin(Tasks), end(Tasks)));
    }

private:
    int FWindows = 0;
    int FThreads = 0;
};
