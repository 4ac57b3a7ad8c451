/*
 * Tests the time trigger against a settable wall clock. The trigger checks the time from a timer
 * that only runs while the message loop is pumped, so each test sets the clock, arms the trigger
 * and pumps messages for a fixed stretch of real time. The fixture hooks OnTrigger to a counter
 * and checks that the sender is the trigger itself. TearDown resets the wall clock so that later
 * tests see real time.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "platform/rtl/datetime.h"
#include "platform/vcl/application.h"
#include "platform/win32/clock.h"
#include "platform/win32/user.h"
#include "system/zynttimetrigger.h"

namespace {

// Runs the message loop (and so the trigger's timer) for a while.
void RunMessagesFor(int Milliseconds) {
    // The steady clock measures real elapsed time, apart from the wall clock the tests set.
    const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(Milliseconds);
    while (std::chrono::steady_clock::now() < End) {
        Application->ProcessMessages();
        // Sleeps up to 10 ms or until input arrives, so the loop waits instead of spinning.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

const TDateTime Day = EncodeDate(2026, 12, 14);

class TimeTriggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Trigger.SetOnTrigger([this](TObject* Sender) {
            EXPECT_EQ(Sender, &Trigger);
            ++Fired;
        });
    }
    void TearDown() override { ZynResetWallClock(); }
    TZYNTimeTrigger Trigger{nullptr};
    int Fired = 0;
};

}  // namespace

TEST_F(TimeTriggerTest, ArmedTriggerFiresOnceThenStaysDisarmed) {
    // The clock starts 0.7 s before the trigger time of 12:00:01; 1.6 s of pumping carries it to
    // about 12:00:01.900, past the trigger.
    ZynSetWallClock(Day + EncodeTime(12, 0, 0, 300));
    Trigger.SetTriggerDate(DateToStr(Day));
    Trigger.SetTriggerTime(TimeToStr(EncodeTime(12, 0, 1, 0)));
    Trigger.SetCheckForTrigger(true);
    RunMessagesFor(1600);
    EXPECT_EQ(Fired, 1);
    // Firing disarms the trigger, so it fires once even though the loop keeps running.
    EXPECT_FALSE(Trigger.GetCheckForTrigger());
    EXPECT_EQ(Trigger.GetCurrentDate(), DateToStr(Day));
}

TEST_F(TimeTriggerTest, DateWithoutTimeNeverFires) {
    ZynSetWallClock(Day + EncodeTime(12, 0, 0, 0));
    Trigger.SetTriggerDate(DateToStr(Day));
    // Only a date is set here; with no trigger time, the trigger stays armed without firing.
    Trigger.SetCheckForTrigger(true);
    RunMessagesFor(500);
    EXPECT_EQ(Fired, 0);
    EXPECT_TRUE(Trigger.GetCheckForTrigger());
}

TEST_F(TimeTriggerTest, UnparsableTextsRaiseAndKeepTheOldValue) {
    Trigger.SetTriggerTime("10:30");
    const String Old = Trigger.GetTriggerTime();
    EXPECT_EQ(Old, TimeToStr(EncodeTime(10, 30, 0, 0)));
    // A text that cannot be parsed raises EConvertError and keeps the earlier time.
    EXPECT_THROW(Trigger.SetTriggerTime("abc"), EConvertError);
    EXPECT_EQ(Trigger.GetTriggerTime(), Old);
    EXPECT_THROW(Trigger.SetTriggerDate("no date"), EConvertError);
    // The date was never set successfully, so it stays empty.
    EXPECT_EQ(Trigger.GetTriggerDate(), "");
}

TEST_F(TimeTriggerTest, NewTimeAndNewDateFireOncePerChange) {
    // Starts 1.5 s before midnight: 300 ms of warm-up, then 1400 ms of pumping, takes the clock to
    // about 00:00:00.200.
    ZynSetWallClock(Day + EncodeTime(23, 59, 58, 500));
    int NewTimes = 0, NewDates = 0;
    Trigger.SetOnNewTime([&](TObject*) { ++NewTimes; });
    Trigger.SetOnNewDate([&](TObject*) { ++NewDates; });
    RunMessagesFor(300);  // the first tick replaces the initial previous texts
    NewTimes = NewDates = 0;
    RunMessagesFor(1400);  // crosses midnight: one new second at least, one new date
    // The range of one to two new times allows for where the timer ticks fall against the second
    // boundaries.
    EXPECT_GE(NewTimes, 1);
    EXPECT_LE(NewTimes, 2);
    EXPECT_EQ(NewDates, 1);
}
