// The version of the modelled system, from one setting of the process: GetVersionEx reports it
// and components that behave differently on older systems read it from there. The default is
// an NT system, version 5.1 (build 2600); ZYN_WINVER ("4.10.1998.1": major, minor, build,
// platform) sets another for a process and the processes it starts.
#pragma once

#include "platform/rtl/types.h"
#include "platform/win32/windef.h"

inline constexpr DWORD VER_PLATFORM_WIN32s = 0;
inline constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

// The size tag of the one OSVERSIONINFO version known.
inline constexpr DWORD OSVERSIONINFO_SIZE = 148;
struct OSVERSIONINFO {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    char szCSDVersion[128];
};
// FALSE with ERROR_INVALID_PARAMETER when the size tag is not OSVERSIONINFO_SIZE.
BOOL GetVersionEx(OSVERSIONINFO* lpVersionInformation);

// Control surface: the version this process reports from now on.
struct TZynWindowsVersion {
    DWORD Major = 5;
    DWORD Minor = 1;
    DWORD Build = 2600;
    DWORD Platform = VER_PLATFORM_WIN32_NT;
    String ServicePack;
};
void ZynSetWindowsVersion(const TZynWindowsVersion& Version);
TZynWindowsVersion ZynWindowsVersion();
