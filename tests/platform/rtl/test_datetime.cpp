/*
 * Tests the date-time library. Dates are day numbers from 30 December 1899, with the time of day
 * as the fraction. The tests cover FormatDateTime's specifiers, parsing that reads the global
 * format settings at each call, and a model wall clock that can be set and then runs on in real
 * time. The fixture puts the C locale's settings in the globals before each test. Afterwards it
 * reloads them from the locale and restores the real clock, so tests may change them freely.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strings.h"

namespace {

// Fixed, known settings (the C locale's), restored after each test; the model clock is put
// back on the real one.
class DateTimeTest : public ::testing::Test {
protected:
    // The settings are written directly rather than read from the locale, so the expected texts do
    // not depend on the machine's locale.
    void SetUp() override {
        ShortDateFormat = "m/d/yyyy";
        LongDateFormat = "dddd, mmmm d, yyyy";
        ShortTimeFormat = "hh:nn";
        LongTimeFormat = "hh:nn:ss";
        DateSeparator = '/';
        TimeSeparator = ':';
        DecimalSeparator = '.';
        TimeAMString = "AM";
        TimePMString = "PM";
    }
    // Reloading from the locale undoes any settings a test changed, including
    // TwoDigitYearCenturyWindow.
    void TearDown() override {
        GetLocaleFormatSettings();
        ZynResetWallClock();
    }
};

TEST_F(DateTimeTest, EncodeAndDecode) {
    // Day 0 is 30 December 1899, so 1 January 1900 is 2. The time is a fraction of a day: 6:00 is
    // 6/24 = 0.25.
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
    EXPECT_EQ(EncodeDate(2000, 3, 1), 36586);
    EXPECT_EQ(EncodeDate(1, 1, 1), -693593);
    EXPECT_DOUBLE_EQ(EncodeTime(6, 0, 0, 0), 0.25);
    struct {
        Word Y, M, D;
    } Dates[] = {{1, 1, 1},     {1600, 2, 29},  {1899, 12, 29}, {1970, 1, 1},
                 {2000, 2, 29}, {2024, 12, 31}, {9999, 12, 31}};
    for (const auto& C : Dates) {
        Word Y, M, D;
        // The date carries an 18:00 time to show that the time part does not shift the decoded
        // day. Packing the date as Y*10000+M*100+D makes a failure read as, for example, 20241231.
        DecodeDate(EncodeDateTime(C.Y, C.M, C.D, 18, 0, 0, 0), Y, M, D);
        EXPECT_EQ(Y * 10000 + M * 100 + D, C.Y * 10000 + C.M * 100 + C.D);
    }
    Word H, N, S, Ms;
    DecodeTime(EncodeTime(23, 59, 58, 999), H, N, S, Ms);
    EXPECT_EQ((std::vector<Word>{H, N, S, Ms}), (std::vector<Word>{23, 59, 58, 999}));
    // Before the epoch the fraction is still the time of day.
    DecodeTime(-1.25, H, N, S, Ms);
    EXPECT_EQ(H, 6);
    try {
        EncodeDate(2023, 2, 29);
        FAIL();
    } catch (const EConvertError& E) {
        // The exception text itself is checked, not only its type.
        EXPECT_STREQ(E.what(), "Invalid argument to date encode");
    }
    EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(1, 60, 0, 0), EConvertError);
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_EQ(DaysInAMonth(2024, 2), 29);
    EXPECT_EQ(DaysInMonth(EncodeDate(2023, 2, 10)), 28);
    // Indexed first by the leap-year flag and then by month from 1.
    EXPECT_EQ(MonthDays[true][2], 29);
}

TEST_F(DateTimeTest, DayOfWeekAndCalendarArithmetic) {
    // DayOfWeek counts Sunday as 1 through Saturday as 7, while DayOfTheWeek counts Monday as 1
    // through Sunday as 7. Day 0 was a Saturday.
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 6, 2)), 1);  // a Sunday
    EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 30)), 7);
    EXPECT_EQ(DayOfTheWeek(EncodeDate(2024, 6, 2)), 7);
    // The day is clamped to the target month's length: 31 January plus one month gives 29 February
    // in 2024. The time part is kept.
    EXPECT_EQ(IncMonth(EncodeDate(2024, 1, 31), 1), EncodeDate(2024, 2, 29));
    EXPECT_EQ(IncMonth(EncodeDate(2024, 3, 15), -3), EncodeDate(2023, 12, 15));
    TDateTime T = EncodeDate(2020, 5, 5) + EncodeTime(10, 0, 0, 0);
    EXPECT_DOUBLE_EQ(IncMonth(T, 12), EncodeDate(2021, 5, 5) + EncodeTime(10, 0, 0, 0));
    // ReplaceTime keeps the date and ReplaceDate keeps the time. Both change T in place.
    ReplaceTime(T, EncodeTime(12, 0, 0, 0));
    EXPECT_DOUBLE_EQ(T, EncodeDate(2020, 5, 5) + 0.5);
    ReplaceDate(T, EncodeDate(2021, 1, 1));
    EXPECT_DOUBLE_EQ(T, EncodeDate(2021, 1, 1) + 0.5);
    EXPECT_EQ(IncSecond(EncodeDate(2024, 12, 31) + EncodeTime(23, 59, 59, 0), 1),
              EncodeDate(2025, 1, 1));
    // The arguments are given in reverse order, yet the result is still 60, so the difference is
    // taken without sign.
    EXPECT_EQ(SecondsBetween(EncodeTime(10, 0, 0, 0), EncodeTime(9, 59, 0, 0)), 60);
    EXPECT_EQ(DaysBetween(EncodeDate(2024, 1, 1), EncodeDate(2023, 1, 1)), 365);
    SYSTEMTIME St;
    DateTimeToSystemTime(EncodeDate(2024, 6, 2) + EncodeTime(13, 14, 15, 16), St);
    // SYSTEMTIME counts Sunday as 0, unlike DayOfWeek's 1.
    EXPECT_EQ(St.wDayOfWeek, 0);
    EXPECT_EQ(St.wHour, 13);
    EXPECT_EQ(St.wMilliseconds, 16);
    EXPECT_DOUBLE_EQ(SystemTimeToDateTime(St), EncodeDate(2024, 6, 2) + EncodeTime(13, 14, 15, 16));
}

TEST_F(DateTimeTest, FormatDateTimeSpecifiers) {
    // Sunday, 2 June 2024, 15:04:05.007
    const TDateTime T = EncodeDate(2024, 6, 2) + EncodeTime(15, 4, 5, 7);
    struct {
        const char* Format;
        const char* Expected;
    } Cases[] = {
        {"d dd ddd dddd", "2 02 Sun Sunday"},
        {"ddddd", "6/2/2024"},
        {"dddddd", "Sunday, June 2, 2024"},
        {"m mm mmm mmmm", "6 06 Jun June"},
        {"yy yyyy", "24 2024"},
        {"e ee", "2024 2024"},
        {"h hh n nn s ss", "15 15 4 04 5 05"},
        {"z zzz", "7 007"},
        {"hh:mm", "15:04"},  // m after h is the minute
        {"hh:mm dd/mm", "15:04 02/06"},
        {"h:nn am/pm", "3:04 pm"},
        {"h:nn AM/PM", "3:04 PM"},
        {"h:nn a/p", "3:04 p"},
        {"hh:nn ampm", "03:04 PM"},
        {"t", "15:04"},
        {"tt", "15:04:05"},
        {"c", "6/2/2024 15:04:05"},
        {"'d' \"m\" yyyy", "d m 2024"},
        {"yyyy-mm-dd", "2024-06-02"},
        {"aaa aaaa", "Sun Sunday"},
    };
    for (const auto& C : Cases) EXPECT_EQ(FormatDateTime(C.Format, T), C.Expected) << C.Format;
    // With a zero time part, "c" prints only the date.
    EXPECT_EQ(FormatDateTime("c", EncodeDate(2024, 6, 2)), "6/2/2024");  // midnight: no time
    // On the 12-hour clock both hour 0 and hour 12 show as 12.
    EXPECT_EQ(FormatDateTime("h:nn ampm", EncodeTime(0, 30, 0, 0)), "12:30 AM");
    EXPECT_EQ(FormatDateTime("h:nn ampm", EncodeTime(12, 30, 0, 0)), "12:30 PM");
}

TEST_F(DateTimeTest, TextsFollowTheSettingsAtTheMomentOfTheCall) {
    const TDateTime D = EncodeDate(2024, 3, 7);
    EXPECT_EQ(DateToStr(D), "3/7/2024");
    // The separator and format are read at each call, so a change applies at once. Parsing accepts
    // days and months without leading zeros.
    DateSeparator = '-';
    EXPECT_EQ(DateToStr(D), "3-7-2024");
    ShortDateFormat = "dd/mm/yyyy";
    DateSeparator = '.';
    EXPECT_EQ(DateToStr(D), "07.03.2024");
    EXPECT_EQ(StrToDate("07.03.2024"), D);
    EXPECT_EQ(StrToDate("7.3.2024"), D);
    ShortDateFormat = "yyyy/mm/dd";
    DateSeparator = '/';
    EXPECT_EQ(DateToStr(D), "2024/03/07");
    EXPECT_EQ(StrToDate("2024/3/7"), D);
    LongTimeFormat = "h:nn:ss AMPM";
    TimeSeparator = '.';
    // ':' in a format stands for TimeSeparator, so 17:05:09 becomes 5.05.09 PM.
    EXPECT_EQ(TimeToStr(EncodeTime(17, 5, 9, 0)), "5.05.09 PM");
    EXPECT_DOUBLE_EQ(StrToTime("5.05.09 PM"), EncodeTime(17, 5, 9, 0));
}

TEST_F(DateTimeTest, RoundTripsAcrossFormats) {
    const char* Formats[] = {"m/d/yyyy", "dd/mm/yyyy", "yyyy/mm/dd", "d/m/yy"};
    const TDateTime T = EncodeDate(2031, 11, 9) + EncodeTime(8, 7, 6, 0);
    // Two-digit years are resolved relative to the model clock, so "yy" in d/m/yy gives back 2031.
    ZynSetWallClock(EncodeDate(2030, 1, 1));
    for (const char* F : Formats) {
        ShortDateFormat = F;
        EXPECT_DOUBLE_EQ(StrToDate(DateToStr(T)), EncodeDate(2031, 11, 9)) << F;
        EXPECT_DOUBLE_EQ(StrToDateTime(DateTimeToStr(T)), T) << F;
    }
    EXPECT_DOUBLE_EQ(StrToTime(TimeToStr(T)), EncodeTime(8, 7, 6, 0));
}

TEST_F(DateTimeTest, ParsingRules) {
    // With the clock in 2025 and the fixture's window of 50, two-digit years map into 1975..2074:
    // 24 gives 2024, 74 gives 2074 and 75 gives 1975.
    ZynSetWallClock(EncodeDate(2025, 7, 1) + 0.5);
    struct {
        const char* Text;
        TDateTime Expected;
    } Dates[] = {
        {"12/31/1999", EncodeDate(1999, 12, 31)},
        {" 1 / 2 / 2003 ", EncodeDate(2003, 1, 2)},
        {"1/2/24", EncodeDate(2024, 1, 2)},  // window 1975..2074
        {"1/2/74", EncodeDate(2074, 1, 2)},
        {"1/2/75", EncodeDate(1975, 1, 2)},
        {"1/2/99", EncodeDate(1999, 1, 2)},
        {"1/2/0024", EncodeDate(24, 1, 2)},  // four digits are taken as written
        {"3/4", EncodeDate(2025, 3, 4)},     // no year: the current one
    };
    for (const auto& C : Dates) EXPECT_EQ(StrToDate(C.Text), C.Expected) << C.Text;
    // A window of 0 puts two-digit years in the current century, so 80 gives 2080.
    TwoDigitYearCenturyWindow = 0;
    EXPECT_EQ(StrToDate("1/2/80"), EncodeDate(2080, 1, 2));

    struct {
        const char* Text;
        TDateTime Expected;
    } Times[] = {
        {"13:45", EncodeTime(13, 45, 0, 0)},   {"13:45:30", EncodeTime(13, 45, 30, 0)},
        {"7", EncodeTime(7, 0, 0, 0)},         {"1:05 pm", EncodeTime(13, 5, 0, 0)},
        {"12:00 AM", EncodeTime(0, 0, 0, 0)},  {"12:00 PM", EncodeTime(12, 0, 0, 0)},
        {"PM 3:15", EncodeTime(15, 15, 0, 0)},
    };
    for (const auto& C : Times) EXPECT_DOUBLE_EQ(StrToTime(C.Text), C.Expected) << C.Text;
    // 6 PM is 18/24 = 0.75 of the day.
    EXPECT_DOUBLE_EQ(StrToDateTime("2/29/2024 6:00 PM"), EncodeDate(2024, 2, 29) + 0.75);
    // A time alone gives day 0.
    EXPECT_DOUBLE_EQ(StrToDateTime("18:00"), 0.75);

    struct {
        const char* Text;
        TDateTime (*Parse)(const String&);
        const char* Message;
    } Bad[] = {
        {"abc", StrToDate, "'abc' is not a valid date"},
        {"2/30/2024", StrToDate, "'2/30/2024' is not a valid date"},
        {"1/2/2024x", StrToDate, "'1/2/2024x' is not a valid date"},
        {"", StrToDate, "'' is not a valid date"},
        {"25:00", StrToTime, "'25:00' is not a valid time"},
        {"13:00 PM", StrToTime, "'13:00 PM' is not a valid time"},
        {"10:", StrToTime, "'10:' is not a valid time"},
        {"1/2/2024 10:00 junk", StrToDateTime,
         "'1/2/2024 10:00 junk' is not a valid date and time"},
    };
    // ADD_FAILURE records a parse that did not throw and lets the loop go on with the other cases.
    for (const auto& C : Bad) {
        try {
            C.Parse(C.Text);
            ADD_FAILURE() << C.Text;
        } catch (const EConvertError& E) {
            EXPECT_STREQ(E.what(), C.Message);
        }
    }
    TDateTime V = 1;
    // The Try form returns false and leaves V unchanged, and the Def forms return their default.
    EXPECT_FALSE(TryStrToDate("x", V));
    EXPECT_EQ(V, 1);
    EXPECT_EQ(StrToDateDef("x", 5), 5);
    EXPECT_EQ(StrToTimeDef("x", 0.5), 0.5);
    EXPECT_EQ(StrToDateTimeDef("x", 7), 7);
}

TEST_F(DateTimeTest, ModelClockIsSettableAndRunsOn) {
    const TDateTime Sunday = EncodeDate(2024, 6, 2) + EncodeTime(23, 59, 58, 0);
    // The model clock is set two seconds before midnight on a Sunday.
    ZynSetWallClock(Sunday);
    EXPECT_TRUE(ZynWallClockIsSet());
    TDateTime N = Now();
    EXPECT_GE(N, Sunday);
    EXPECT_LT(MilliSecondsBetween(N, Sunday), 500);
    EXPECT_EQ(DayOfWeek(N), 1);
    EXPECT_EQ(Date(), EncodeDate(2024, 6, 2));
    EXPECT_EQ(CurrentYear(), 2024);
    SYSTEMTIME St;
    GetLocalTime(&St);
    EXPECT_EQ(St.wDayOfWeek, 0);
    EXPECT_EQ(St.wHour, 23);
    // It runs on at real speed, across midnight into Monday.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    N = Now();
    EXPECT_EQ(DayOfWeek(N), 2);
    EXPECT_EQ(Date(), EncodeDate(2024, 6, 3));
    // 23:59:58 plus about 2.1 s is about 00:00:00.1.
    EXPECT_LT(Time(), EncodeTime(0, 0, 1, 0));
    EXPECT_NEAR(MilliSecondsBetween(N, Sunday), 2100, 400);

    ZynResetWallClock();
    EXPECT_FALSE(ZynWallClockIsSet());
    EXPECT_GT(YearOf(Now()), 2023);
    DWORD T0 = GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // 19 rather than 20 leaves room for the tick count's rounding.
    EXPECT_GE(GetTickCount() - T0, 19u);
}

TEST_F(DateTimeTest, SystemTimeIsLocalLessTheZone) {
    // GetSystemTime is the model's local time plus five hours here: 22:00 on the 15th becomes
    // 03:00 on the 16th.
    setenv("TZ", "EST5", 1);  // five hours behind UTC, no daylight saving
    tzset();
    ZynSetWallClock(EncodeDate(2024, 1, 15) + EncodeTime(22, 0, 0, 0));
    SYSTEMTIME Utc;
    GetSystemTime(&Utc);
    EXPECT_EQ(Utc.wDay, 16);
    EXPECT_EQ(Utc.wHour, 3);
    unsetenv("TZ");
    tzset();
}

TEST_F(DateTimeTest, LocalePatternsTranslate) {
    EXPECT_EQ(LocalePatternToFormat("%m/%d/%y"), "mm/dd/yy");
    EXPECT_EQ(LocalePatternToFormat("%d.%m.%Y"), "dd.mm.yyyy");
    EXPECT_EQ(LocalePatternToFormat("%H:%M:%S"), "hh:nn:ss");
    EXPECT_EQ(LocalePatternToFormat("%I:%M:%S %p"), "hh:nn:ss AMPM");
    EXPECT_EQ(LocalePatternToFormat("%e de %B de %Y"), "d\" de \"mmmm\" de \"yyyy");
    EXPECT_EQ(LocalePatternToFormat("%T"), "hh:nn:ss");
    // The C locale gives the documented fallbacks.
    setenv("LC_ALL", "C", 1);
    GetLocaleFormatSettings();
    unsetenv("LC_ALL");
    EXPECT_EQ(ShortDateFormat, "m/d/yyyy");
    EXPECT_EQ(LongTimeFormat, "hh:nn:ss");
    EXPECT_EQ(DecimalSeparator, '.');
    EXPECT_EQ(LongMonthNames[12], "December");
    EXPECT_EQ(ShortDayNames[1], "Sun");
    EXPECT_EQ(TwoDigitYearCenturyWindow, 50);
}

}  // namespace

namespace {

// A real locale, compiled into the test's HOME when the machine has the locale sources.
TEST_F(DateTimeTest, SettingsComeFromAGermanLocale) {
    const String Home = std::getenv("HOME");
    // localedef builds de_DE into the test's HOME, and LOCPATH then points the C library there.
    // The test is skipped when the build fails.
    const String Cmd = "localedef -i de_DE -f UTF-8 " + Home + "/de_DE.UTF-8 >/dev/null 2>&1";
    if (std::system(Cmd.c_str()) != 0) GTEST_SKIP() << "no locale sources on this machine";
    setenv("LOCPATH", Home.c_str(), 1);
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    GetLocaleFormatSettings();
    unsetenv("LC_ALL");
    unsetenv("LOCPATH");
    EXPECT_EQ(ShortDateFormat, "dd/mm/yyyy");
    EXPECT_EQ(DateSeparator, '.');
    EXPECT_EQ(LongTimeFormat, "hh:nn:ss");
    EXPECT_EQ(DecimalSeparator, ',');
    EXPECT_EQ(ThousandSeparator, '.');
    EXPECT_EQ(LongMonthNames[3], "M\xc3\xa4rz");
    EXPECT_EQ(LongDayNames[1], "Sonntag");
    const TDateTime T = EncodeDate(2024, 3, 7) + EncodeTime(15, 4, 5, 0);
    // The locale's date separator and field order apply to both output and parsing, and parsing
    // accepts the date without leading zeros.
    EXPECT_EQ(DateTimeToStr(T), "07.03.2024 15:04:05");
    EXPECT_DOUBLE_EQ(StrToDateTime("7.3.2024 15:04:05"), T);
    // FloatToStr uses the locale's DecimalSeparator.
    EXPECT_EQ(FloatToStr(1.5), "1,5");
}

}  // namespace
