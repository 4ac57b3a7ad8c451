/*
 * Tests a component that keeps a list of timed items: each enabled item ticks at its own interval,
 * and each tick goes to the owner's OnAnyTimer with the item and to the item's own OnTimer. Ticks
 * are only delivered while the test pumps the GUI thread through PumpFor or PumpUntil. The bounds
 * allow for late ticks but not for extra ones. In designing mode no item ticks.
 */
#include <gtest/gtest.h>

#include <map>

#include "system/zyntmultithread.h"
#include "tests/system/pump.h"

TEST(MultiThreaderTest, TimersTickIntoOnAnyTimerWithTheirOwnItem) {
    TZYNMultiThreader M(nullptr);
    std::map<TZYNTimedThread*, int> Ticks;
    M.SetOnAnyTimer([&](TObject* Sender, TZYNTimedThread* Thread) {
        EXPECT_EQ(Sender, &M);
        ++Ticks[Thread];
    });
    TZYNTimedThread* Fast = M.GetThreads()->Add();
    EXPECT_TRUE(Fast->GetEnabled());
    // A new item is enabled with a 1000 ms interval until changed.
    EXPECT_EQ(Fast->GetInterval(), 1000u);
    Fast->SetInterval(100);
    TZYNTimedThread* Slow = M.GetThreads()->Add();
    Slow->SetInterval(250);
    int OwnTicks = 0;
    Slow->SetOnTimer([&](TObject* Sender) {
        EXPECT_EQ(Sender, Slow);
        ++OwnTicks;
    });
    // In 1150 ms a 100 ms item ticks at most 11 times and a 250 ms item at most 4 times.
    PumpFor(1150);
    // A loaded machine may delay ticks, never add any.
    EXPECT_GE(Ticks[Fast], 4);
    EXPECT_LE(Ticks[Fast], 11);
    EXPECT_GE(Ticks[Slow], 2);
    EXPECT_LE(Ticks[Slow], 4);
    EXPECT_EQ(OwnTicks, Ticks[Slow]);
    // Only the two items ever reach OnAnyTimer, each counted under its own pointer.
    EXPECT_EQ(Ticks.size(), 2u);
}

TEST(MultiThreaderTest, DisabledTimerStopsAndResumes) {
    TZYNMultiThreader M(nullptr);
    int Count = 0;
    TZYNTimedThread* T = M.GetThreads()->Add();
    T->SetInterval(50);
    T->SetOnTimer([&](TObject*) { ++Count; });
    ASSERT_TRUE(PumpUntil([&] { return Count >= 2; }));
    T->SetEnabled(false);
    // The first 100 ms after disabling let a tick already on its way land, so only the next 300 ms
    // must add nothing.
    PumpFor(100);
    const int Paused = Count;
    PumpFor(300);
    EXPECT_EQ(Count, Paused);
    T->SetEnabled(true);
    ASSERT_TRUE(PumpUntil([&] { return Count > Paused; }));
}

TEST(MultiThreaderTest, DisplayNameAndDesigner) {
    TZYNMultiThreader M(nullptr);
    M.SetDesigning(true);
    TZYNTimedThread* T = M.GetThreads()->Add();
    T->SetInterval(500);
    // The display name shows the class name with the interval in brackets.
    EXPECT_EQ(T->GetDisplayName(), "TZYNTimedThread [500]");
    int Count = 0;
    T->SetInterval(30);
    T->SetOnTimer([&](TObject*) { ++Count; });
    // While designing, even a 30 ms item gives no tick in 200 ms.
    PumpFor(200);
    EXPECT_EQ(Count, 0);
}
