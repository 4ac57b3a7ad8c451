// The time zone from the C library: the offsets and names of standard and daylight time and
// this year's changes between them, found by searching the year.
#include <time.h>

#include <cstring>

#include "platform/win32/timezone.h"

namespace {

struct TZoneAt {
    long Offset;  // seconds east of UTC
    bool Daylight;
    String Name;
};

TZoneAt ZoneAt(time_t T) {
    struct tm Local;
    localtime_r(&T, &Local);
    return {Local.tm_gmtoff, Local.tm_isdst > 0, Local.tm_zone ? Local.tm_zone : ""};
}

void CopyName(char (&Target)[32], const String& Name) {
    std::memset(Target, 0, sizeof Target);
    std::strncpy(Target, Name.c_str(), sizeof Target - 1);
}

// The first second after From (at most a year on) whose daylight flag differs from From's;
// From itself when there is none.
time_t NextChange(time_t From) {
    const bool Daylight = ZoneAt(From).Daylight;
    time_t Low = From, High = From;
    const time_t Step = 86400;
    for (int Day = 0; Day < 370; ++Day) {
        High = Low + Step;
        if (ZoneAt(High).Daylight != Daylight) break;
        Low = High;
    }
    if (ZoneAt(High).Daylight == Daylight) return From;
    while (High - Low > 1) {
        const time_t Mid = Low + (High - Low) / 2;
        (ZoneAt(Mid).Daylight == Daylight ? Low : High) = Mid;
    }
    return High;
}

// The local time, in the time that was in force just before the change, at which it happens.
SYSTEMTIME ChangeDate(time_t Change) {
    const time_t Before = Change - 1;
    struct tm Local;
    localtime_r(&Before, &Local);
    SYSTEMTIME S{};
    S.wYear = static_cast<Word>(Local.tm_year + 1900);
    S.wMonth = static_cast<Word>(Local.tm_mon + 1);
    S.wDayOfWeek = static_cast<Word>(Local.tm_wday);
    S.wDay = static_cast<Word>(Local.tm_mday);
    // One second after the last second of the old time.
    Local.tm_sec += 1;
    timegm(&Local);  // normalises the fields without a zone
    S.wHour = static_cast<Word>(Local.tm_hour);
    S.wMinute = static_cast<Word>(Local.tm_min);
    S.wSecond = static_cast<Word>(Local.tm_sec);
    return S;
}

}  // namespace

DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION Info) {
    if (!Info) return TIME_ZONE_ID_INVALID;
    tzset();
    const time_t Now = time(nullptr);
    struct tm Local;
    localtime_r(&Now, &Local);
    Local.tm_mon = 0;
    Local.tm_mday = 1;
    Local.tm_hour = 0;
    Local.tm_min = 0;
    Local.tm_sec = 0;
    Local.tm_isdst = -1;
    const time_t YearStart = mktime(&Local);

    const TZoneAt Current = ZoneAt(Now);
    const time_t First = NextChange(YearStart);
    std::memset(Info, 0, sizeof *Info);
    if (First == YearStart) {
        // No daylight saving time this year.
        Info->Bias = static_cast<LONG>(-Current.Offset / 60);
        CopyName(Info->StandardName, Current.Name);
        CopyName(Info->DaylightName, Current.Name);
        return TIME_ZONE_ID_UNKNOWN;
    }
    const time_t Second = NextChange(First);
    const TZoneAt AtFirst = ZoneAt(First), BeforeFirst = ZoneAt(First - 1);
    const TZoneAt& Standard = AtFirst.Daylight ? BeforeFirst : AtFirst;
    const TZoneAt& Daylight = AtFirst.Daylight ? AtFirst : BeforeFirst;
    Info->Bias = static_cast<LONG>(-Standard.Offset / 60);
    Info->StandardBias = 0;
    Info->DaylightBias = static_cast<LONG>(-(Daylight.Offset - Standard.Offset) / 60);
    CopyName(Info->StandardName, Standard.Name);
    CopyName(Info->DaylightName, Daylight.Name);
    const SYSTEMTIME FirstDate = ChangeDate(First);
    const SYSTEMTIME SecondDate = Second != First ? ChangeDate(Second) : SYSTEMTIME{};
    Info->DaylightDate = AtFirst.Daylight ? FirstDate : SecondDate;
    Info->StandardDate = AtFirst.Daylight ? SecondDate : FirstDate;
    return Current.Daylight ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}
