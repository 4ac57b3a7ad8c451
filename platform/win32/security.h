// Access tokens and privileges of the OS model. Each process has one token; its privileges are
// shared by every handle opened on it. The shutdown privilege is present but disabled until a
// program enables it, as for an ordinary user of the real system.
#pragma once

#include "platform/rtl/types.h"
#include "platform/win32/kernel.h"

// A pseudo-handle for the calling process (never needs closing).
HANDLE GetCurrentProcess();

inline constexpr DWORD TOKEN_ASSIGN_PRIMARY = 0x0001;
inline constexpr DWORD TOKEN_DUPLICATE = 0x0002;
inline constexpr DWORD TOKEN_IMPERSONATE = 0x0004;
inline constexpr DWORD TOKEN_QUERY = 0x0008;
inline constexpr DWORD TOKEN_QUERY_SOURCE = 0x0010;
inline constexpr DWORD TOKEN_ADJUST_PRIVILEGES = 0x0020;
inline constexpr DWORD TOKEN_ADJUST_GROUPS = 0x0040;
inline constexpr DWORD TOKEN_ADJUST_DEFAULT = 0x0080;
inline constexpr DWORD TOKEN_ALL_ACCESS = 0x000F01FF;

inline constexpr const char* SE_SHUTDOWN_NAME = "SeShutdownPrivilege";
inline constexpr const char* SE_CHANGE_NOTIFY_NAME = "SeChangeNotifyPrivilege";
inline constexpr const char* SE_UNDOCK_NAME = "SeUndockPrivilege";
inline constexpr const char* SE_TIME_ZONE_NAME = "SeTimeZonePrivilege";

inline constexpr DWORD SE_PRIVILEGE_ENABLED_BY_DEFAULT = 0x00000001;
inline constexpr DWORD SE_PRIVILEGE_ENABLED = 0x00000002;
inline constexpr DWORD SE_PRIVILEGE_REMOVED = 0x00000004;

inline constexpr Integer ERROR_NO_SUCH_PRIVILEGE = 1313;
inline constexpr Integer ERROR_NOT_ALL_ASSIGNED = 1300;

struct LUID {
    DWORD LowPart;
    LONG HighPart;
};
struct LUID_AND_ATTRIBUTES {
    LUID Luid;
    DWORD Attributes;
};
// A variable-length record: PrivilegeCount entries follow in Privileges.
struct TOKEN_PRIVILEGES {
    DWORD PrivilegeCount;
    LUID_AND_ATTRIBUTES Privileges[1];
};

// Opens the token of a process (only the calling one: GetCurrentProcess()).
BOOL OpenProcessToken(HANDLE ProcessHandle, DWORD DesiredAccess, HANDLE* TokenHandle);
// The number of a privilege by name (lpSystemName must be nullptr or empty).
BOOL LookupPrivilegeValue(const char* lpSystemName, const char* lpName, LUID* lpLuid);
// Enables or disables the privileges named in NewState (or disables all). Succeeds with
// ERROR_NOT_ALL_ASSIGNED as the last error when the token lacks one of them, as the real
// function does; the previous state goes into PreviousState when room is given.
BOOL AdjustTokenPrivileges(HANDLE TokenHandle, BOOL DisableAllPrivileges,
                           const TOKEN_PRIVILEGES* NewState, DWORD BufferLength,
                           TOKEN_PRIVILEGES* PreviousState, DWORD* ReturnLength);

// Control surface: whether a privilege is enabled in this process's token now.
bool ZynPrivilegeEnabled(const char* Name);
