// The time zone as the OS model reports it, taken from the C library's zone (TZ or the system
// setting) at the moment of the call.
#pragma once

#include "platform/win32/clock.h"
#include "platform/win32/windef.h"

// Offsets are in minutes, local time = UTC - bias. StandardDate and DaylightDate give the
// moments of this year's changes as absolute dates (wYear set); both are zero for a zone
// without daylight saving time. The names are the zone's abbreviations ("CET", "CEST").
struct TIME_ZONE_INFORMATION {
    LONG Bias;
    char StandardName[32];
    SYSTEMTIME StandardDate;
    LONG StandardBias;
    char DaylightName[32];
    SYSTEMTIME DaylightDate;
    LONG DaylightBias;
};
using LPTIME_ZONE_INFORMATION = TIME_ZONE_INFORMATION*;

inline constexpr DWORD TIME_ZONE_ID_UNKNOWN = 0;  // the zone has no daylight saving time
inline constexpr DWORD TIME_ZONE_ID_STANDARD = 1;
inline constexpr DWORD TIME_ZONE_ID_DAYLIGHT = 2;
inline constexpr DWORD TIME_ZONE_ID_INVALID = 0xFFFFFFFF;

// Fills the record and tells which of the zone's times is in force now.
DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION lpTimeZoneInformation);
