// The OS model's basic declarations, shared by its function families.
#pragma once

#include <cstdint>

using BOOL = int;
using UINT = unsigned int;
using WORD = uint16_t;
using SHORT = int16_t;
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

using UINT_PTR = uintptr_t;
using DWORD_PTR = uintptr_t;
using ULONG_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using ATOM = uint16_t;

// Handles are pointer-sized opaque values; each kind is a distinct type so that they do not mix.
struct HWND__;
using HWND = HWND__*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
struct HMENU__;
using HMENU = HMENU__*;
struct HDC__;
using HDC = HDC__*;
struct HICON__;
using HICON = HICON__*;
using HCURSOR = HICON;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
using HANDLE = void*;

struct POINT {
    LONG x;
    LONG y;
    friend bool operator==(const POINT&, const POINT&) = default;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
    friend bool operator==(const RECT&, const RECT&) = default;
};

constexpr uint16_t LOWORD(uintptr_t Value) {
    return static_cast<uint16_t>(Value & 0xFFFF);
}
constexpr uint16_t HIWORD(uintptr_t Value) {
    return static_cast<uint16_t>((Value >> 16) & 0xFFFF);
}
constexpr LPARAM MAKELPARAM(int Low, int High) {
    return static_cast<LPARAM>(static_cast<uint32_t>(static_cast<uint16_t>(Low)) |
                               (static_cast<uint32_t>(static_cast<uint16_t>(High)) << 16));
}
constexpr WPARAM MAKEWPARAM(int Low, int High) {
    return static_cast<WPARAM>(MAKELPARAM(Low, High));
}
// Signed coordinates packed into an LPARAM (mouse messages).
constexpr int GET_X_LPARAM(LPARAM Value) {
    return static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(Value)));
}
constexpr int GET_Y_LPARAM(LPARAM Value) {
    return static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(Value)));
}

// How a window is shown (ShowWindow, and a started program's first window).
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_NORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_MAXIMIZE = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;
inline constexpr int SW_SHOWDEFAULT = 10;
inline constexpr int SW_FORCEMINIMIZE = 11;
