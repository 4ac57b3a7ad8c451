// The model wall clock. It follows the real clock until a test (or the desktop tool) sets it;
// from then on it runs at real speed from the time it was set. GetLocalTime and everything
// built on it (Now, Date, Time) read it; GetTickCount, sleeping and time-outs stay on the real
// monotonic clock.
#pragma once

#include "platform/rtl/types.h"

struct SYSTEMTIME {
    Word wYear;
    Word wMonth;      // 1..12
    Word wDayOfWeek;  // 0 = Sunday
    Word wDay;
    Word wHour;
    Word wMinute;
    Word wSecond;
    Word wMilliseconds;
};
using PSYSTEMTIME = SYSTEMTIME*;

void GetLocalTime(SYSTEMTIME* lpSystemTime);
// Coordinated universal time: the model's local time less the real time zone's offset.
void GetSystemTime(SYSTEMTIME* lpSystemTime);
// Milliseconds of the real monotonic clock; wraps after 49.7 days like the platform's.
DWORD GetTickCount();
uint64_t GetTickCount64();

// Control surface: the model's local time becomes LocalTime now and runs on from there.
void ZynSetWallClock(TDateTime LocalTime);
// The model follows the real clock again.
void ZynResetWallClock();
// True while the model clock is set away from the real one.
bool ZynWallClockIsSet();
