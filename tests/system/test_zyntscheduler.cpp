/*
 * Tests a scheduler that polls a wall clock the tests can set and fires each active schedule whose
 * date and/or time matches, calling the shared before and after hooks around each trigger. A
 * schedule fires once per match, even though many polls fall within the matching second or day.
 * The allowed days, the scheduler's Enabled flag and the Active flag a handler can clear all hold
 * a schedule back. Every test resets the clock, and the last test checks the date arithmetic
 * helpers.
 */
#include <gtest/gtest.h>

#include "platform/rtl/datetime.h"
#include "platform/win32/clock.h"
#include "system/zyntscheduler.h"
#include "tests/system/pump.h"

namespace {

// Sunday, 13 December 2026.
const TDateTime Sunday = EncodeDate(2026, 12, 13);

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The hooks log every trigger in order; the after hook also logs whether the schedule
        // stays active.
        Scheduler.SetBeforeAnyTrigger([this](TObject*, const String& Id, bool&) {
            Log += "before " + Id + ";";
        });
        Scheduler.SetAfterAnyTrigger([this](TObject*, const String& Id, bool& Active) {
            Log += "after " + Id + (Active ? " active;" : " inactive;");
        });
    }
    // The clock is reset so that later tests see real time again.
    void TearDown() override { ZynResetWallClock(); }

    // Schedules are made inactive; each test activates them when the clock is set.
    TZYNScheduledTime* Schedule(const String& Date, const String& Time, const char* Id = "s") {
        TZYNScheduledTime* S = Scheduler.GetSchedules()->Add();
        S->SetTriggerDate(Date);
        S->SetTriggerTime(Time);
        S->SetScheduleID(Id);
        S->SetOnTrigger([this](TObject*, const String&, bool&) { ++Fired; });
        return S;
    }
    static String At(int H, int M, int Sec) { return TimeToStr(EncodeTime(H, M, Sec, 0)); }

    TZYNScheduler Scheduler{nullptr};
    int Fired = 0;
    String Log;
};

}  // namespace

TEST_F(SchedulerTest, TimeOnlyScheduleFiresOnceInItsSecond) {
    // The clock starts 400 ms before the scheduled second and runs on from there while the test
    // pumps.
    ZynSetWallClock(Sunday + EncodeTime(23, 59, 58, 600));
    Schedule("", At(23, 59, 59))->SetActive(true);
    PumpFor(1800);  // dozens of polls fall into the matching second
    EXPECT_EQ(Fired, 1);
    EXPECT_EQ(Log, "before s;after s active;");
}

TEST_F(SchedulerTest, DateOnlyScheduleFiresOnceThatDay) {
    ZynSetWallClock(Sunday + EncodeTime(10, 0, 0, 0));
    Schedule(DateToStr(Sunday), "")->SetActive(true);
    PumpFor(400);
    EXPECT_EQ(Fired, 1);
}

TEST_F(SchedulerTest, DisallowedDayFiresNothingAndKeepsTheLatch) {
    ZynSetWallClock(Sunday + EncodeTime(10, 0, 0, 0));
    TZYNScheduledTime* S = Schedule(DateToStr(Sunday), "");
    S->SetActive(true);
    ASSERT_TRUE(PumpUntil([&] { return Fired == 1; }));
    S->SetAllowDays({Mon, Tue, Wed, Thu, Fri, Sat});
    // Sunday + 1 is Monday, which does not match the Sunday date.
    ZynSetWallClock(Sunday + 1 + EncodeTime(10, 0, 0, 0));  // Monday, but not the date
    S->SetAllowDays({Tue});
    PumpFor(200);  // Monday is not allowed: the latch is left set
    S->SetAllowDays(ZYNAllDays);
    // Back on Sunday the latch set by the first trigger still holds, so nothing fires again.
    ZynSetWallClock(Sunday + EncodeTime(11, 0, 0, 0));
    PumpFor(200);
    EXPECT_EQ(Fired, 1);

    Fired = 0;
    TZYNScheduledTime* Other = Schedule(DateToStr(Sunday), "", "o");
    // A schedule for a Sunday date that is allowed only on Monday can never fire.
    Other->SetAllowDays({Mon});
    Other->SetActive(true);
    PumpFor(200);
    EXPECT_EQ(Fired, 0);
}

TEST_F(SchedulerTest, DisabledSchedulerFiresWhenEnabledWithinTheSecond) {
    // The scheduler is disabled for about the first 300 ms of the second 9:00:00, so enabling it
    // still leaves part of that second to match.
    ZynSetWallClock(Sunday + EncodeTime(9, 0, 0, 100));
    Scheduler.SetEnabled(false);
    Schedule("", At(9, 0, 0))->SetActive(true);
    PumpFor(300);
    EXPECT_EQ(Fired, 0);
    Scheduler.SetEnabled(true);
    ASSERT_TRUE(PumpUntil([&] { return Fired == 1; }, 500));
}

TEST_F(SchedulerTest, HandlerClearingActiveStopsTheScheduleUntilReactivated) {
    ZynSetWallClock(Sunday + EncodeTime(8, 0, 0, 100));
    TZYNScheduledTime* S = Schedule(DateToStr(Sunday), "", "x");
    S->SetOnTrigger([this](TObject*, const String&, bool& Active) {
        ++Fired;
        Active = false;
    });
    S->SetActive(true);
    ASSERT_TRUE(PumpUntil([&] { return Fired == 1; }));
    // The handler's false reaches the after hook and stays in the schedule's Active flag.
    EXPECT_EQ(Log, "before x;after x inactive;");
    EXPECT_FALSE(S->GetActive());
    // The next second would match, but the schedule is off.
    ZynSetWallClock(Sunday + EncodeTime(8, 0, 0, 500));
    S->SetTriggerDate("");
    S->SetTriggerTime(At(8, 0, 1));
    PumpFor(800);
    EXPECT_EQ(Fired, 1);
    // The clock is moved back so that 8:00:01 comes round again within the 2000 ms.
    ZynSetWallClock(Sunday + EncodeTime(8, 0, 0, 500));
    S->SetActive(true);  // polling starts again
    ASSERT_TRUE(PumpUntil([&] { return Fired == 2; }, 2000));
}

TEST_F(SchedulerTest, TextsAreNormalisedOrEmptied) {
    TZYNScheduledTime* S = Scheduler.GetSchedules()->Add();
    EXPECT_EQ(S->GetDisplayName(), "No time scheduled");
    // Text that does not parse empties the field, and "7:5" is stored in the full time format.
    S->SetTriggerTime("abc");
    EXPECT_EQ(S->GetTriggerTime(), "");
    S->SetTriggerTime("7:5");
    EXPECT_EQ(S->GetTriggerTime(), At(7, 5, 0));
    EXPECT_EQ(S->GetDisplayName(), "Every day at " + At(7, 5, 0));
    S->SetTriggerDate(DateToStr(Sunday));
    EXPECT_EQ(S->GetDisplayName(), "On the " + DateToStr(Sunday) + " at " + At(7, 5, 0));
    S->SetTriggerTime("");
    EXPECT_EQ(S->GetDisplayName(), "On the " + DateToStr(Sunday));
    S->SetTriggerDate("no date");
    EXPECT_EQ(S->GetTriggerDate(), "");
}

TEST(SchedulerArithmeticTest, AddToDateTime) {
    const TDateTime T = EncodeDate(2026, 3, 1) + EncodeTime(22, 58, 0, 0);
    // The arguments are days, hours, minutes and seconds: 1 March 22:58:00 plus 1 day, 2 h, 3 min
    // and 4 s is 3 March 01:01:04; the tolerance absorbs floating-point error in day fractions.
    EXPECT_NEAR(ZYNAddToDateTime(T, 1, 2, 3, 4),
                EncodeDate(2026, 3, 3) + EncodeTime(1, 1, 4, 0), 1e-9);
    // 61 seconds carry over into one minute and one second.
    EXPECT_NEAR(ZYNAddToTime(T, 0, 0, 61), T + EncodeTime(0, 1, 1, 0), 1e-9);
}
