/*
 * Date and time routines over TDateTime, a double whose whole part is the day number counted from
 * 0001-01-01 less DateDelta and whose fraction, taken by its magnitude, is the time of day, so
 * negative values still count their time forward. Most readers go through DateTimeToTimeStamp,
 * which splits a value into that day number and rounded milliseconds of the day; arithmetic and
 * comparison go through ToMs and FromMs onto a straight millisecond line. FormatDateTime walks a
 * format string with TDateFormatter, and the StrTo routines read text with TScanner, both taking
 * separators, names and default formats from the global settings.
 */
#include "platform/rtl/datetime.h"

#include <cmath>

#include "platform/rtl/civildate.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/strings.h"

// Row 0 holds a common year and row 1 a leap year; callers pick the row with the bool from
// IsLeapYear.
const TDayTable MonthDays[2] = {{{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}},
                                {{31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}}};

namespace {

// A TDateTime split as the class library's time stamp: whole days since 0001-01-01 (day 1)
// and milliseconds of the day.
struct TTimeStamp {
    int64_t Date;
    Integer Time;
};

TTimeStamp DateTimeToTimeStamp(TDateTime Value) {
    double Days = std::trunc(Value);
    // Rounding to whole milliseconds can reach MSecsPerDay, e.g. 0.99999999999 rounds up to a full
    // day, which the check below carries into the next date.
    auto Ms = static_cast<int64_t>(std::llround(std::fabs(Value - Days) * MSecsPerDay));
    auto D = static_cast<int64_t>(Days) + DateDelta;
    // A time of day that rounds up to 24:00 is midnight of the next day.
    if (Ms >= MSecsPerDay) {
        Ms = 0;
        D += 1;
    }
    return {D, static_cast<Integer>(Ms)};
}

// Used by DecodeDateFully: T.Date - 1 - 719162 is the day count from 1970-01-01 that CivilFromDays
// expects, so T.Date 1, the first day of year 1, becomes -719162.
constexpr int64_t DaysFrom0001To1970 = 719162;  // day numbers as in TTimeStamp, less one

// Milliseconds on a straight time line (the time of day always counts forward).
int64_t ToMs(TDateTime Value) {
    TTimeStamp T = DateTimeToTimeStamp(Value);
    // e.g. -1.0 maps to -MSecsPerDay but -1.25 (day -1 at 06:00) maps to three quarters of a day
    // below zero, later than -1.0, which keeps the line in time order.
    return (T.Date - DateDelta) * MSecsPerDay + T.Time;
}

TDateTime FromMs(int64_t Ms) {
    // Back to the TDateTime convention: the day is rounded towards zero, the time added away
    // from zero, so that negative values keep a positive time of day.
    int64_t Days = Ms >= 0 ? Ms / MSecsPerDay : -((-Ms + MSecsPerDay - 1) / MSecsPerDay);
    // Rest is always 0 to MSecsPerDay - 1 because Days is a floor division; e.g. minus three
    // quarters of a day gives Days -1 and Rest a quarter day, so -1 - 0.25 = -1.25, the inverse of
    // ToMs.
    int64_t Rest = Ms - Days * MSecsPerDay;
    double Frac = static_cast<double>(Rest) / MSecsPerDay;
    return Days >= 0 ? static_cast<double>(Days) + Frac : static_cast<double>(Days) - Frac;
}

// The message is run through Format with the offending text as its only argument.
[[noreturn]] void RaiseConvert(const char* Msg, const String& S) {
    throw EConvertError(Format(Msg, {S}));
}

// ---- FormatDateTime -----------------------------------------------------------------------

class TDateFormatter {
public:
    // One formatter per call: date and time parts are decoded lazily on first use and reused for
    // every later token, and nested formats append to the same FResult.
    explicit TDateFormatter(TDateTime Value) : FValue(Value) {}

    void Append(const String& Format, int Level) {
        // Level counts nested expansions (ddddd, dddddd, t, tt, c); a setting that names itself
        // stops adding text at depth 3 instead of recursing without end.
        if (Level >= 3) return;  // ddddd/t/c inside themselves
        const size_t N = Format.size();
        char LastToken = ' ';
        bool Use12HourClock = false;
        size_t I = 0;
        while (I < N) {
            const char Starter = Format[I++];
            char Token = UpCase(Starter);
            if (Token >= 'A' && Token <= 'Z') {
                // An m after an h (the last letter seen, with separators in between ignored) means
                // minutes: in "hh:mm" the second token is N, while "mm/dd" stays months.
                if (Token == 'M' && LastToken == 'H') Token = 'N';
                LastToken = Token;
            }
            // Count consumes the run of the exact same character, case included, so "yyYY" is read
            // as two runs of two.
            auto Count = [&]() {
                Integer C = 1;
                while (I < N && Format[I] == Starter) {
                    ++I;
                    ++C;
                }
                return C;
            };
            switch (Token) {
                case 'Y': {
                    Integer C = Count();
                    DecodeD();
                    // One or two y give the year mod 100 padded to two digits, e.g. 2024 gives
                    // "24"; three or more give four digits.
                    if (C <= 2)
                        Number(FYear % 100, 2);
                    else
                        Number(FYear, 4);
                    break;
                }
                // g always gives the literal era AD.
                case 'G':
                    Count();
                    FResult += "AD";
                    break;
                case 'E': {
                    Integer C = Count();
                    DecodeD();
                    // e and ee print the full year, padded only to one or two digits.
                    Number(FYear, C >= 2 ? 2 : 1);
                    break;
                }
                case 'M': {
                    Integer C = Count();
                    DecodeD();
                    // m and mm are numbers padded to one or two digits, mmm the short month name
                    // and four or more the long name, indexed by the month number.
                    if (C <= 2)
                        Number(FMonth, C);
                    else if (C == 3)
                        FResult += ShortMonthNames[FMonth];
                    else
                        FResult += LongMonthNames[FMonth];
                    break;
                }
                case 'D': {
                    Integer C = Count();
                    DecodeD();
                    // One or two d give the day number; ddd and dddd give names through DayOfWeek;
                    // ddddd expands ShortDateFormat and six or more expand LongDateFormat, one
                    // level deeper.
                    switch (C) {
                        case 1:
                        case 2:
                            Number(FDay, C);
                            break;
                        case 3:
                            FResult += ShortDayNames[DayOfWeek(FValue)];
                            break;
                        case 4:
                            FResult += LongDayNames[DayOfWeek(FValue)];
                            break;
                        case 5:
                            Append(ShortDateFormat, Level + 1);
                            break;
                        default:
                            Append(LongDateFormat, Level + 1);
                            break;
                    }
                    break;
                }
                case 'H': {
                    Integer C = Count();
                    DecodeT();
                    // The hour is on a 12-hour clock when an am/pm specifier follows before
                    // the next hour.
                    bool Quoted = false;
                    // The look-ahead skips quoted text and stops at the next unquoted h or at the
                    // first unquoted a; only an a that starts AM/PM, A/P or AMPM (any case)
                    // switches to the 12-hour clock, so "aaa" does not.
                    for (size_t P = I; P < N; ++P) {
                        char Ch = Format[P];
                        if (Ch == '\'' || Ch == '"') {
                            Quoted = !Quoted;
                        } else if (!Quoted && (Ch == 'A' || Ch == 'a')) {
                            String Rest = UpperCase(Format.substr(P, 5));
                            if (Rest.rfind("AM/PM", 0) == 0 || Rest.rfind("A/P", 0) == 0 ||
                                Rest.rfind("AMPM", 0) == 0)
                                Use12HourClock = true;
                            break;
                        } else if (!Quoted && (Ch == 'H' || Ch == 'h')) {
                            break;
                        }
                    }
                    Word H = FHour;
                    // e.g. hour 0 shows as 12 and 15 as 3; 12 stays 12.
                    if (Use12HourClock) {
                        if (H == 0)
                            H = 12;
                        else if (H > 12)
                            H -= 12;
                    }
                    // Hours, minutes and seconds take at most two digits: one letter pads to one
                    // digit, two or more pad to two.
                    Number(H, C > 2 ? 2 : C);
                    break;
                }
                case 'N': {
                    Integer C = Count();
                    DecodeT();
                    Number(FMin, C > 2 ? 2 : C);
                    break;
                }
                case 'S': {
                    Integer C = Count();
                    DecodeT();
                    Number(FSec, C > 2 ? 2 : C);
                    break;
                }
                case 'Z': {
                    Integer C = Count();
                    DecodeT();
                    // z pads to one digit and zzz or more to three, e.g. 7 ms gives "7" or "007".
                    Number(FMSec, C > 3 ? 3 : C);
                    break;
                }
                case 'T': {
                    Integer C = Count();
                    Append(C == 1 ? ShortTimeFormat : LongTimeFormat, Level + 1);
                    break;
                }
                // c is ShortDateFormat then, only when hours, minutes or seconds are nonzero, a
                // blank and LongTimeFormat; milliseconds alone, e.g. 00:00:00.250, still print the
                // date only.
                case 'C': {
                    Count();
                    Append(ShortDateFormat, Level + 1);
                    DecodeT();
                    if (FHour != 0 || FMin != 0 || FSec != 0) {
                        FResult += ' ';
                        Append(LongTimeFormat, Level + 1);
                    }
                    break;
                }
                case 'A': {
                    DecodeT();
                    const size_t P = I - 1;
                    String Rest = UpperCase(Format.substr(P, 5));
                    if (Rest.rfind("AM/PM", 0) == 0) {
                        FResult += Format.substr(FHour >= 12 ? P + 3 : P, 2);
                        I = P + 5;
                    } else if (Rest.rfind("A/P", 0) == 0) {
                        FResult += Format.substr(FHour >= 12 ? P + 2 : P, 1);
                        I = P + 3;
                    } else if (Rest.rfind("AMPM", 0) == 0) {
                        FResult += FHour < 12 ? TimeAMString : TimePMString;
                        I = P + 4;
                    } else if (Rest.rfind("AAAA", 0) == 0) {
                        FResult += LongDayNames[DayOfWeek(FValue)];
                        I = P + 4;
                    } else if (Rest.rfind("AAA", 0) == 0) {
                        FResult += ShortDayNames[DayOfWeek(FValue)];
                        I = P + 3;
                    } else {
                        // An a that starts no known form is copied as it stands.
                        FResult += Starter;
                    }
                    break;
                }
                case '/':
                    // A NUL separator setting drops the / or : from the output.
                    if (DateSeparator != '\0') FResult += DateSeparator;
                    break;
                case ':':
                    if (TimeSeparator != '\0') FResult += TimeSeparator;
                    break;
                case '\'':
                case '"': {
                    // Quoted text is copied verbatim up to the matching quote; an unclosed quote
                    // runs to the end of the format.
                    size_t End = Format.find(Starter, I);
                    if (End == String::npos) End = N;
                    FResult += Format.substr(I, End - I);
                    I = End < N ? End + 1 : N;
                    break;
                }
                default:
                    // Everything else, unknown letters included, is copied as written.
                    FResult += Starter;
                    break;
            }
        }
    }

    const String& Result() const { return FResult; }

private:
    // Pads with leading zeros to Digits but never cuts, e.g. (7, 2) gives "07" and (2024, 2) gives
    // "2024".
    void Number(Integer Value, Integer Digits) {
        String S = IntToStr(Value);
        if (Length(S) < Digits) S.insert(0, static_cast<size_t>(Digits - Length(S)), '0');
        FResult += S;
    }
    void DecodeD() {
        if (!FHaveDate) DecodeDate(FValue, FYear, FMonth, FDay);
        FHaveDate = true;
    }
    void DecodeT() {
        if (!FHaveTime) DecodeTime(FValue, FHour, FMin, FSec, FMSec);
        FHaveTime = true;
    }

    TDateTime FValue;
    String FResult;
    bool FHaveDate = false, FHaveTime = false;
    Word FYear = 0, FMonth = 0, FDay = 0, FHour = 0, FMin = 0, FSec = 0, FMSec = 0;
};

// ---- Parsing ------------------------------------------------------------------------------

enum TDateOrder { doMDY, doDMY, doYMD };

// The first E, Y, M or D (any case) in the format decides: "dd/mm/yyyy" gives doDMY, "yyyy-mm-dd"
// doYMD, and a format with none of them falls back to doMDY.
TDateOrder GetDateOrder(const String& DateFormat) {
    for (char C : DateFormat) {
        switch (UpCase(C)) {
            case 'E':
            case 'Y':
                return doYMD;
            case 'M':
                return doMDY;
            case 'D':
                return doDMY;
            default:
                break;
        }
    }
    return doMDY;
}

class TScanner {
public:
    explicit TScanner(const String& S) : FS(S) {}

    bool AtEnd() const { return FPos >= FS.size(); }

    // Only spaces are skipped; tabs and other blanks are not.
    void Blanks() {
        while (FPos < FS.size() && FS[FPos] == ' ') ++FPos;
    }

    bool Number(Word& Value, Integer& Digits) {
        Blanks();
        size_t I = FPos;
        Integer N = 0;
        // Digits stop being taken once the value reaches 1000, e.g. "12345" reads 1234 and leaves
        // "5" unread; leading zeros do not count toward that limit. Digits reports how many
        // characters were consumed.
        while (I < FS.size() && FS[I] >= '0' && FS[I] <= '9' && N < 1000)
            N = N * 10 + (FS[I++] - '0');
        if (I == FPos) return false;
        Digits = static_cast<Integer>(I - FPos);
        FPos = I;
        Value = static_cast<Word>(N);
        return true;
    }

    bool Char(char Ch) {
        Blanks();
        if (FPos < FS.size() && FS[FPos] == Ch) {
            ++FPos;
            return true;
        }
        return false;
    }

    // An empty symbol never matches, so an empty TimeAMString falls through to the literal "AM";
    // the comparison ignores case and substr is clipped at the end of the text.
    bool Symbol(const String& Sym) {
        if (Sym.empty()) return false;
        Blanks();
        if (SameText(FS.substr(FPos, Sym.size()), Sym)) {
            FPos += Sym.size();
            return true;
        }
        return false;
    }

    bool Date(TDateTime& Value) {
        const TDateOrder Order = GetDateOrder(ShortDateFormat);
        Word N1, N2, N3, Y, M, D;
        Integer L1, L2, L3, YearLen;
        // Two or three numbers joined by DateSeparator, with blanks allowed before each part.
        if (!(Number(N1, L1) && Char(DateSeparator) && Number(N2, L2))) return false;
        if (Char(DateSeparator)) {
            if (!Number(N3, L3)) return false;
            // Three numbers: the year is last for doMDY and doDMY and first for doYMD, e.g.
            // "3/4/25" is day 3 of month 4 under doDMY and day 4 of month 3 under doMDY.
            switch (Order) {
                case doMDY:
                    Y = N3, YearLen = L3, M = N1, D = N2;
                    break;
                case doDMY:
                    Y = N3, YearLen = L3, M = N2, D = N1;
                    break;
                default:
                    Y = N1, YearLen = L1, M = N2, D = N3;
                    break;
            }
            if (YearLen <= 2) {
                // A one- or two-digit year lands in the century of CenturyBase and moves up one
                // century if that falls below the base; e.g. with a base of 1990, "95" gives 1995
                // and "10" gives 2010. A window of 0 keeps the base's century with no shift.
                const Integer CenturyBase = CurrentYear() - TwoDigitYearCenturyWindow;
                Integer FullYear = Y + CenturyBase / 100 * 100;
                if (TwoDigitYearCenturyWindow > 0 && FullYear < CenturyBase) FullYear += 100;
                Y = static_cast<Word>(FullYear);
            }
        } else {
            // Two numbers take the current year, with the day first only for doDMY; doYMD reads
            // them as month then day.
            Y = CurrentYear();
            if (Order == doDMY)
                D = N1, M = N2;
            else
                M = N1, D = N2;
        }
        // A trailing separator is accepted; TryEncodeDate then rejects impossible dates such as
        // month 2 day 30.
        Char(DateSeparator);
        Blanks();
        return TryEncodeDate(Y, M, D, Value);
    }

    bool Time(TDateTime& Value) {
        Integer BaseHour = -1;
        // An AM/PM marker may come before the number or after the time, as checked below; the
        // setting's string is tried before the literal "AM" or "PM".
        if (Symbol(TimeAMString) || Symbol("AM"))
            BaseHour = 0;
        else if (Symbol(TimePMString) || Symbol("PM"))
            BaseHour = 12;
        if (BaseHour >= 0) Blanks();
        Word Hour, Min = 0, Sec = 0, MSec = 0;
        Integer Junk;
        // Hour, then optional separator and minutes, separator and seconds, and DecimalSeparator
        // and milliseconds, each only after the one before.
        if (!Number(Hour, Junk)) return false;
        if (Char(TimeSeparator)) {
            if (!Number(Min, Junk)) return false;
            if (Char(TimeSeparator)) {
                if (!Number(Sec, Junk)) return false;
                if (Char(DecimalSeparator) && !Number(MSec, Junk)) return false;
            }
        }
        if (BaseHour < 0) {
            if (Symbol(TimeAMString) || Symbol("AM"))
                BaseHour = 0;
            else if (Symbol(TimePMString) || Symbol("PM"))
                BaseHour = 12;
        }
        if (BaseHour >= 0) {
            // With a marker the hour must be 1 to 12 and 12 counts as 0: "12 AM" gives 0, "12 PM"
            // 12, "3 PM" 15.
            if (Hour == 0 || Hour > 12) return false;
            if (Hour == 12) Hour = 0;
            Hour = static_cast<Word>(Hour + BaseHour);
        }
        Blanks();
        return TryEncodeTime(Hour, Min, Sec, MSec, Value);
    }

private:
    // A reference to the caller's text, which must outlive the scanner; each caller here scans its
    // own parameter.
    const String& FS;
    size_t FPos = 0;
};

}  // namespace

bool IsLeapYear(Word Year) {
    // Gregorian rule: every fourth year, except centuries not divisible by 400, e.g. 1900 is
    // common and 2000 leap.
    return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0);
}

Word DaysInAMonth(Word Year, Word Month) {
    // Gives 0 for a month outside 1 to 12 instead of indexing the table.
    if (Month < 1 || Month > 12) return 0;
    return MonthDays[IsLeapYear(Year)][Month];
}

Word DaysInMonth(TDateTime Value) {
    Word Y, M, D;
    DecodeDate(Value, Y, M, D);
    return DaysInAMonth(Y, M);
}

bool TryEncodeDate(Word Year, Word Month, Word Day, TDateTime& Date) {
    if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 ||
        Day > MonthDays[IsLeapYear(Year)][Month])
        return false;
    Integer DayCount = Day;
    // Day number with the first day of year 1 as day 1: 365 per earlier year, plus their leap
    // days, plus the day of the year; e.g. the second day of year 1 gives I 0 and DayCount 2, so 2
    // - DateDelta.
    for (Integer M = 1; M < Month; ++M) DayCount += MonthDays[IsLeapYear(Year)][M];
    const Integer I = Year - 1;
    Date = static_cast<double>(I * 365 + I / 4 - I / 100 + I / 400 + DayCount - DateDelta);
    return true;
}

TDateTime EncodeDate(Word Year, Word Month, Word Day) {
    TDateTime D;
    if (!TryEncodeDate(Year, Month, Day, D)) throw EConvertError(SDateEncodeError);
    return D;
}

bool TryEncodeTime(Word Hour, Word Min, Word Sec, Word MSec, TDateTime& Time) {
    // 24:00 and other out-of-range parts are rejected; e.g. 6:00 is 21600000 ms, a quarter of the
    // day, 0.25.
    if (Hour >= 24 || Min >= 60 || Sec >= 60 || MSec >= 1000) return false;
    Time = (Hour * 3600000.0 + Min * 60000.0 + Sec * 1000.0 + MSec) / MSecsPerDay;
    return true;
}

TDateTime EncodeTime(Word Hour, Word Min, Word Sec, Word MSec) {
    TDateTime T;
    if (!TryEncodeTime(Hour, Min, Sec, MSec, T)) throw EConvertError(STimeEncodeError);
    return T;
}

bool DecodeDateFully(TDateTime Date, Word& Year, Word& Month, Word& Day, Word& DOW) {
    TTimeStamp T = DateTimeToTimeStamp(Date);
    // Out of range, all four outputs are 0 and the result is false; otherwise the result tells
    // whether the year is a leap year.
    if (T.Date <= 0 || T.Date > 3652059) {  // outside 0001-01-01 .. 9999-12-31
        Year = Month = Day = DOW = 0;
        return false;
    }
    // T.Date is positive here, so a plain % works; day 1 gives 2.
    DOW = static_cast<Word>(T.Date % 7 + 1);
    int64_t Y;
    unsigned M, D;
    CivilFromDays(T.Date - 1 - DaysFrom0001To1970, Y, M, D);
    Year = static_cast<Word>(Y);
    Month = static_cast<Word>(M);
    Day = static_cast<Word>(D);
    return IsLeapYear(Year);
}

void DecodeDate(TDateTime Date, Word& Year, Word& Month, Word& Day) {
    Word DOW;
    DecodeDateFully(Date, Year, Month, Day, DOW);
}

void DecodeTime(TDateTime Time, Word& Hour, Word& Min, Word& Sec, Word& MSec) {
    // From the rounded milliseconds, e.g. 0.75 gives 64800000 ms, 18:00:00.000; the date part is
    // ignored.
    Integer Ms = DateTimeToTimeStamp(Time).Time;
    Hour = static_cast<Word>(Ms / 3600000);
    Min = static_cast<Word>(Ms / 60000 % 60);
    Sec = static_cast<Word>(Ms / 1000 % 60);
    MSec = static_cast<Word>(Ms % 1000);
}

TDateTime EncodeDateTime(Word Year, Word Month, Word Day, Word Hour, Word Min, Word Sec,
                         Word MSec) {
    TDateTime D = EncodeDate(Year, Month, Day);
    TDateTime T = EncodeTime(Hour, Min, Sec, MSec);
    // A negative date takes the time subtracted, so its fraction still reads as the time of day;
    // e.g. date -2 and 06:00 give -2.25.
    return D >= 0 ? D + T : D - T;
}

void DecodeDateTime(TDateTime Value, Word& Year, Word& Month, Word& Day, Word& Hour, Word& Min,
                    Word& Sec, Word& MSec) {
    DecodeDate(Value, Year, Month, Day);
    DecodeTime(Value, Hour, Min, Sec, MSec);
}

void DateTimeToSystemTime(TDateTime DateTime, SYSTEMTIME& SystemTime) {
    Word DOW;
    DecodeDateFully(DateTime, SystemTime.wYear, SystemTime.wMonth, SystemTime.wDay, DOW);
    // DecodeDateFully counts 1 to 7 and SYSTEMTIME 0 to 6; an out-of-range date's 0 stays 0.
    SystemTime.wDayOfWeek = static_cast<Word>(DOW > 0 ? DOW - 1 : 0);
    DecodeTime(DateTime, SystemTime.wHour, SystemTime.wMinute, SystemTime.wSecond,
               SystemTime.wMilliseconds);
}

TDateTime SystemTimeToDateTime(const SYSTEMTIME& SystemTime) {
    return EncodeDateTime(SystemTime.wYear, SystemTime.wMonth, SystemTime.wDay, SystemTime.wHour,
                          SystemTime.wMinute, SystemTime.wSecond, SystemTime.wMilliseconds);
}

TDateTime Now() {
    SYSTEMTIME St;
    GetLocalTime(&St);
    // Goes through EncodeDateTime, so a clock reading outside the encodable range throws
    // EConvertError.
    return SystemTimeToDateTime(St);
}

TDateTime Date() {
    SYSTEMTIME St;
    GetLocalTime(&St);
    return EncodeDate(St.wYear, St.wMonth, St.wDay);
}

TDateTime Time() {
    SYSTEMTIME St;
    GetLocalTime(&St);
    return EncodeTime(St.wHour, St.wMinute, St.wSecond, St.wMilliseconds);
}

Word CurrentYear() {
    SYSTEMTIME St;
    GetLocalTime(&St);
    return St.wYear;
}

Word DayOfWeek(TDateTime Date) {
    // The double modulo maps negative day numbers into 0 to 6 before adding 1, e.g. -1 % 7 is -1,
    // then 6, giving 7.
    return static_cast<Word>(((DateTimeToTimeStamp(Date).Date % 7) + 7) % 7 + 1);
}

Word DayOfTheWeek(TDateTime Value) {
    Word D = DayOfWeek(Value);
    // DayOfWeek 1 becomes 7 and the rest move down by one.
    return D == 1 ? 7 : static_cast<Word>(D - 1);
}

TDateTime IncMonth(TDateTime Date, Integer NumberOfMonths) {
    Word Y, M, D;
    DecodeDate(Date, Y, M, D);
    // Months counted from year 0 with month index 0: e.g. month 11 plus 3 gives index 13 past the
    // start of the year, so the next year and month 2; a day beyond the new month's length is cut
    // to its last day, and the time of day is kept.
    Integer Months = Y * 12 + (M - 1) + NumberOfMonths;
    Integer NewYear = Months / 12, NewMonth = Months % 12 + 1;
    if (NewYear < 1 || NewYear > 9999) throw EConvertError(SDateEncodeError);
    Word Days = DaysInAMonth(static_cast<Word>(NewYear), static_cast<Word>(NewMonth));
    TDateTime Result =
        EncodeDate(static_cast<Word>(NewYear), static_cast<Word>(NewMonth), D > Days ? Days : D);
    ReplaceTime(Result, Date);
    return Result;
}

void ReplaceTime(TDateTime& DateTime, TDateTime NewTime) {
    // Keeps the whole day, then applies NewTime's fraction by magnitude with the sign of the date,
    // e.g. -3 with 0.25 gives -3.25.
    DateTime = std::trunc(DateTime);
    double Frac = std::fabs(NewTime - std::trunc(NewTime));
    DateTime = DateTime >= 0 ? DateTime + Frac : DateTime - Frac;
}

void ReplaceDate(TDateTime& DateTime, TDateTime NewDate) {
    // NewDate's day with DateTime's time, through ReplaceTime.
    TDateTime Temp = NewDate;
    ReplaceTime(Temp, DateTime);
    DateTime = Temp;
}

TDateTime DateOf(TDateTime Value) {
    return std::trunc(Value);
}
TDateTime TimeOf(TDateTime Value) {
    // The magnitude of the fraction, so -1.25 gives 0.25.
    return std::fabs(Value - std::trunc(Value));
}

Word YearOf(TDateTime Value) {
    Word Y, M, D;
    DecodeDate(Value, Y, M, D);
    return Y;
}
Word MonthOf(TDateTime Value) {
    Word Y, M, D;
    DecodeDate(Value, Y, M, D);
    return M;
}
Word DayOf(TDateTime Value) {
    Word Y, M, D;
    DecodeDate(Value, Y, M, D);
    return D;
}
Word HourOf(TDateTime Value) {
    // Hour and the parts below come from the rounded milliseconds, so a time a hair before
    // midnight reads as hour 0.
    return static_cast<Word>(DateTimeToTimeStamp(Value).Time / 3600000);
}
Word MinuteOf(TDateTime Value) {
    return static_cast<Word>(DateTimeToTimeStamp(Value).Time / 60000 % 60);
}
Word SecondOf(TDateTime Value) {
    return static_cast<Word>(DateTimeToTimeStamp(Value).Time / 1000 % 60);
}
Word MilliSecondOf(TDateTime Value) {
    return static_cast<Word>(DateTimeToTimeStamp(Value).Time % 1000);
}

TDateTime IncYear(TDateTime Value, Integer NumberOfYears) {
    return IncMonth(Value, NumberOfYears * 12);
}
TDateTime IncWeek(TDateTime Value, Integer NumberOfWeeks) {
    return IncMilliSecond(Value, Int64(NumberOfWeeks) * 7 * MSecsPerDay);
}
TDateTime IncDay(TDateTime Value, Integer NumberOfDays) {
    // The count is widened to Int64 before multiplying by MSecsPerDay, so the product is computed
    // in 64 bits.
    return IncMilliSecond(Value, Int64(NumberOfDays) * MSecsPerDay);
}
TDateTime IncHour(TDateTime Value, Int64 NumberOfHours) {
    return IncMilliSecond(Value, NumberOfHours * 3600000);
}
TDateTime IncMinute(TDateTime Value, Int64 NumberOfMinutes) {
    return IncMilliSecond(Value, NumberOfMinutes * 60000);
}
TDateTime IncSecond(TDateTime Value, Int64 NumberOfSeconds) {
    return IncMilliSecond(Value, NumberOfSeconds * 1000);
}
TDateTime IncMilliSecond(TDateTime Value, Int64 NumberOfMilliSeconds) {
    // On the straight millisecond line, -1.25 (day -1, 06:00) plus half a day is -1.75 (day -1,
    // 18:00), where adding 0.5 to the double would give -0.75, a different day.
    return FromMs(ToMs(Value) + NumberOfMilliSeconds);
}

Int64 MilliSecondsBetween(TDateTime Now, TDateTime Then) {
    // Absolute distance; the larger units below truncate, e.g. 119999 ms is 1 minute.
    Int64 D = ToMs(Now) - ToMs(Then);
    return D < 0 ? -D : D;
}
Int64 SecondsBetween(TDateTime Now, TDateTime Then) {
    return MilliSecondsBetween(Now, Then) / 1000;
}
Int64 MinutesBetween(TDateTime Now, TDateTime Then) {
    return MilliSecondsBetween(Now, Then) / 60000;
}
Int64 HoursBetween(TDateTime Now, TDateTime Then) {
    return MilliSecondsBetween(Now, Then) / 3600000;
}
Integer DaysBetween(TDateTime Now, TDateTime Then) {
    return static_cast<Integer>(MilliSecondsBetween(Now, Then) / MSecsPerDay);
}
bool IsSameDay(TDateTime Value, TDateTime Basis) {
    // Compares day numbers after millisecond rounding, so 23:59:59.9996 counts as the next day.
    return DateTimeToTimeStamp(Value).Date == DateTimeToTimeStamp(Basis).Date;
}
bool SameDateTime(TDateTime A, TDateTime B) {
    // Equal when both round to the same millisecond.
    return ToMs(A) == ToMs(B);
}
Integer CompareDateTime(TDateTime A, TDateTime B) {
    Int64 X = ToMs(A), Y = ToMs(B);
    return X < Y ? -1 : (X > Y ? 1 : 0);
}

String FormatDateTime(const String& Format, TDateTime DateTime) {
    TDateFormatter F(DateTime);
    F.Append(Format, 0);
    return F.Result();
}

void DateTimeToString(String& Result, const String& Format, TDateTime DateTime) {
    Result = FormatDateTime(Format, DateTime);
}

String DateToStr(TDateTime Date) {
    // ddddd expands ShortDateFormat, tt LongTimeFormat, and c the date plus the time when it is
    // not midnight.
    return FormatDateTime("ddddd", Date);
}
String TimeToStr(TDateTime Time) {
    return FormatDateTime("tt", Time);
}
String DateTimeToStr(TDateTime DateTime) {
    return FormatDateTime("c", DateTime);
}

bool TryStrToDate(const String& S, TDateTime& Value) {
    TScanner Scan(S);
    // The date must use all the text, so a date followed by a time fails here.
    return Scan.Date(Value) && Scan.AtEnd();
}

TDateTime StrToDate(const String& S) {
    TDateTime V;
    if (!TryStrToDate(S, V)) RaiseConvert(SInvalidDate, S);
    return V;
}

TDateTime StrToDateDef(const String& S, TDateTime Default) {
    TDateTime V;
    return TryStrToDate(S, V) ? V : Default;
}

bool TryStrToTime(const String& S, TDateTime& Value) {
    TScanner Scan(S);
    return Scan.Time(Value) && Scan.AtEnd();
}

TDateTime StrToTime(const String& S) {
    TDateTime V;
    if (!TryStrToTime(S, V)) RaiseConvert(SInvalidTime, S);
    return V;
}

TDateTime StrToTimeDef(const String& S, TDateTime Default) {
    TDateTime V;
    return TryStrToTime(S, V) ? V : Default;
}

bool TryStrToDateTime(const String& S, TDateTime& Value) {
    TScanner Scan(S);
    TDateTime D, T = 0;
    // When no date reads, the whole text is retried as a time from its start with a fresh scanner.
    if (!Scan.Date(D)) return TryStrToTime(S, Value);
    // Unlike a bare date, whatever follows the date must be a whole time.
    if (!Scan.AtEnd() && !(Scan.Time(T) && Scan.AtEnd())) return TryStrToTime(S, Value);
    // Joined as in EncodeDateTime: a negative date takes the time subtracted.
    Value = D >= 0 ? D + T : D - T;
    return true;
}

TDateTime StrToDateTime(const String& S) {
    TDateTime V;
    if (!TryStrToDateTime(S, V)) RaiseConvert(SInvalidDateTime, S);
    return V;
}

TDateTime StrToDateTimeDef(const String& S, TDateTime Default) {
    TDateTime V;
    return TryStrToDateTime(S, V) ? V : Default;
}
