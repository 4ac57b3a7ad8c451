// TDateTime and its conversions. A TDateTime counts days since 1899-12-30; the fraction is the
// time of day (for negative values too: -1.25 is 1899-12-29 06:00). The texts follow the
// format settings (formatsettings.h) at the moment of each call; Now, Date and Time read the
// model wall clock (platform/win32/clock.h).
#pragma once

#include "platform/rtl/formatsettings.h"
#include "platform/rtl/types.h"
#include "platform/win32/clock.h"

inline constexpr Integer HoursPerDay = 24;
inline constexpr Integer MinsPerDay = HoursPerDay * 60;
inline constexpr Integer SecsPerDay = MinsPerDay * 60;
inline constexpr Integer MSecsPerDay = SecsPerDay * 1000;
// Days between 0001-01-01 and 1899-12-30.
inline constexpr Integer DateDelta = 693594;

using TDayTable = TBoundedArray<Word, 1, 12>;
// MonthDays[IsLeapYear(Year)][Month].
extern const TDayTable MonthDays[2];

bool IsLeapYear(Word Year);
Word DaysInAMonth(Word Year, Word Month);
Word DaysInMonth(TDateTime Value);

TDateTime EncodeDate(Word Year, Word Month, Word Day);           // EConvertError SDateEncodeError
TDateTime EncodeTime(Word Hour, Word Min, Word Sec, Word MSec);  // EConvertError STimeEncodeError
bool TryEncodeDate(Word Year, Word Month, Word Day, TDateTime& Date);
bool TryEncodeTime(Word Hour, Word Min, Word Sec, Word MSec, TDateTime& Time);
void DecodeDate(TDateTime Date, Word& Year, Word& Month, Word& Day);
// As DecodeDate, also giving the day of the week (1 = Sunday) and whether the year is leap.
bool DecodeDateFully(TDateTime Date, Word& Year, Word& Month, Word& Day, Word& DOW);
void DecodeTime(TDateTime Time, Word& Hour, Word& Min, Word& Sec, Word& MSec);
TDateTime EncodeDateTime(Word Year, Word Month, Word Day, Word Hour, Word Min, Word Sec, Word MSec);
void DecodeDateTime(TDateTime Value, Word& Year, Word& Month, Word& Day, Word& Hour, Word& Min,
                    Word& Sec, Word& MSec);

void DateTimeToSystemTime(TDateTime DateTime, SYSTEMTIME& SystemTime);
TDateTime SystemTimeToDateTime(const SYSTEMTIME& SystemTime);

TDateTime Now();
TDateTime Date();
TDateTime Time();
Word CurrentYear();

Word DayOfWeek(TDateTime Date);      // 1 = Sunday .. 7 = Saturday
Word DayOfTheWeek(TDateTime Value);  // 1 = Monday .. 7 = Sunday
TDateTime IncMonth(TDateTime Date, Integer NumberOfMonths = 1);
void ReplaceTime(TDateTime& DateTime, TDateTime NewTime);
void ReplaceDate(TDateTime& DateTime, TDateTime NewDate);
TDateTime DateOf(TDateTime Value);
TDateTime TimeOf(TDateTime Value);

Word YearOf(TDateTime Value);
Word MonthOf(TDateTime Value);
Word DayOf(TDateTime Value);
Word HourOf(TDateTime Value);
Word MinuteOf(TDateTime Value);
Word SecondOf(TDateTime Value);
Word MilliSecondOf(TDateTime Value);
TDateTime IncYear(TDateTime Value, Integer NumberOfYears = 1);
TDateTime IncWeek(TDateTime Value, Integer NumberOfWeeks = 1);
TDateTime IncDay(TDateTime Value, Integer NumberOfDays = 1);
TDateTime IncHour(TDateTime Value, Int64 NumberOfHours = 1);
TDateTime IncMinute(TDateTime Value, Int64 NumberOfMinutes = 1);
TDateTime IncSecond(TDateTime Value, Int64 NumberOfSeconds = 1);
TDateTime IncMilliSecond(TDateTime Value, Int64 NumberOfMilliSeconds = 1);
// Whole units between two moments (always >= 0), counted in milliseconds so that rounding of
// the fractions never loses a unit.
Int64 MilliSecondsBetween(TDateTime Now, TDateTime Then);
Int64 SecondsBetween(TDateTime Now, TDateTime Then);
Int64 MinutesBetween(TDateTime Now, TDateTime Then);
Int64 HoursBetween(TDateTime Now, TDateTime Then);
Integer DaysBetween(TDateTime Now, TDateTime Then);
bool IsSameDay(TDateTime Value, TDateTime Basis);
bool SameDateTime(TDateTime A, TDateTime B);        // equal to the millisecond
Integer CompareDateTime(TDateTime A, TDateTime B);  // -1, 0, 1 to the millisecond

// Formats with the class library's specifiers: c d dd ddd dddd ddddd dddddd e ee g gg m mm mmm
// mmmm yy yyyy h hh n nn s ss z zzz t tt am/pm a/p ampm / : 'text' "text"; an m right after
// an h means minutes.
String FormatDateTime(const String& Format, TDateTime DateTime);
void DateTimeToString(String& Result, const String& Format, TDateTime DateTime);
String DateToStr(TDateTime Date);          // ShortDateFormat
String TimeToStr(TDateTime Time);          // LongTimeFormat
String DateTimeToStr(TDateTime DateTime);  // "c": the time is left out at midnight

// Parsing: the order of day, month and year comes from ShortDateFormat, the separators from
// DateSeparator and TimeSeparator; a two-digit year falls in the TwoDigitYearCenturyWindow
// around the current year; a date without a year is in the current year; a time may leave out
// the seconds or minutes and may carry AM/PM (or TimeAMString/TimePMString) before or after.
TDateTime StrToDate(const String& S);  // EConvertError "'S' is not a valid date"
TDateTime StrToDateDef(const String& S, TDateTime Default);
bool TryStrToDate(const String& S, TDateTime& Value);
TDateTime StrToTime(const String& S);  // EConvertError "'S' is not a valid time"
TDateTime StrToTimeDef(const String& S, TDateTime Default);
bool TryStrToTime(const String& S, TDateTime& Value);
TDateTime StrToDateTime(const String& S);  // EConvertError "'S' is not a valid date and time"
TDateTime StrToDateTimeDef(const String& S, TDateTime Default);
bool TryStrToDateTime(const String& S, TDateTime& Value);
