// The OS model's basic declarations, shared by its function families.
#pragma once

#include <cstdint>

using BOOL = int;
using UINT = unsigned int;
using LONG = int32_t;
using ULONG = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// A moment as 100-nanosecond intervals since 1601-01-01 (UTC), split in two halves.
struct FILETIME {
    uint32_t dwLowDateTime;
    uint32_t dwHighDateTime;
};
using PFILETIME = FILETIME*;
