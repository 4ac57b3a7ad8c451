#include "platform/win32/clock.h"

#include <time.h>

#include <chrono>
#include <cmath>
#include <mutex>

#include "platform/rtl/civildate.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;
using std::chrono::system_clock;

constexpr int64_t MSecsPerDay = 86400000;
// Days from 0001-01-01 (proleptic Gregorian) to the TDateTime epoch 1899-12-30.
constexpr int64_t DateDelta = 693594;

std::mutex ClockLock;
bool ClockSet = false;
int64_t SetLocalMs = 0;  // the model's local time when set, in ms since the TDateTime epoch
steady_clock::time_point SetAt;

// 1970-01-01 is day 25569 of the TDateTime epoch.
constexpr int64_t UnixEpochDays = 25569;

// The real local time in ms since the TDateTime epoch, and the zone's offset in ms.
int64_t RealLocalMs(int64_t& ZoneOffsetMs) {
    auto Now = system_clock::now();
    int64_t UnixMs = std::chrono::duration_cast<milliseconds>(Now.time_since_epoch()).count();
    time_t Secs = static_cast<time_t>(UnixMs / 1000);
    struct tm Local;
    localtime_r(&Secs, &Local);
    ZoneOffsetMs = static_cast<int64_t>(Local.tm_gmtoff) * 1000;
    return UnixMs + ZoneOffsetMs + UnixEpochDays * MSecsPerDay;
}

int64_t ModelLocalMs(int64_t& ZoneOffsetMs) {
    int64_t Real = RealLocalMs(ZoneOffsetMs);
    std::lock_guard<std::mutex> Guard(ClockLock);
    if (!ClockSet) return Real;
    auto Elapsed = std::chrono::duration_cast<milliseconds>(steady_clock::now() - SetAt).count();
    return SetLocalMs + Elapsed;
}

void Fill(int64_t Ms, SYSTEMTIME* St) {
    int64_t Days = Ms >= 0 ? Ms / MSecsPerDay : -((-Ms + MSecsPerDay - 1) / MSecsPerDay);
    int64_t Rest = Ms - Days * MSecsPerDay;
    int64_t Y;
    unsigned M, D;
    CivilFromDays(Days - UnixEpochDays, Y, M, D);
    St->wYear = static_cast<Word>(Y);
    St->wMonth = static_cast<Word>(M);
    St->wDay = static_cast<Word>(D);
    // The TDateTime epoch (day 0) was a Saturday.
    St->wDayOfWeek = static_cast<Word>(((Days + DateDelta) % 7 + 7) % 7);
    St->wHour = static_cast<Word>(Rest / 3600000);
    St->wMinute = static_cast<Word>(Rest / 60000 % 60);
    St->wSecond = static_cast<Word>(Rest / 1000 % 60);
    St->wMilliseconds = static_cast<Word>(Rest % 1000);
}

}  // namespace

void GetLocalTime(SYSTEMTIME* lpSystemTime) {
    if (!lpSystemTime) return;
    int64_t Zone;
    Fill(ModelLocalMs(Zone), lpSystemTime);
}

void GetSystemTime(SYSTEMTIME* lpSystemTime) {
    if (!lpSystemTime) return;
    int64_t Zone;
    int64_t Local = ModelLocalMs(Zone);
    Fill(Local - Zone, lpSystemTime);
}

uint64_t GetTickCount64() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

DWORD GetTickCount() {
    return static_cast<DWORD>(GetTickCount64());
}

void ZynSetWallClock(TDateTime LocalTime) {
    // TDateTime counts the time of day as a positive fraction even before the epoch.
    double Days = std::trunc(LocalTime);
    double Frac = std::fabs(LocalTime - Days);
    int64_t Ms = static_cast<int64_t>(Days) * MSecsPerDay +
                 static_cast<int64_t>(std::llround(Frac * MSecsPerDay));
    std::lock_guard<std::mutex> Guard(ClockLock);
    ClockSet = true;
    SetLocalMs = Ms;
    SetAt = steady_clock::now();
}

void ZynResetWallClock() {
    std::lock_guard<std::mutex> Guard(ClockLock);
    ClockSet = false;
}

bool ZynWallClockIsSet() {
    std::lock_guard<std::mutex> Guard(ClockLock);
    return ClockSet;
}
