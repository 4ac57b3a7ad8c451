// The tray of the desktop session: icons that processes put in the notification area, each
// with a tip and a callback message that reports mouse clicks on the icon to its window.
// The icons live in the session (see session.h for the list and for clicking one).
#pragma once

#include "platform/rtl/types.h"
#include "platform/win32/user.h"

inline constexpr DWORD NIM_ADD = 0x00000000;
inline constexpr DWORD NIM_MODIFY = 0x00000001;
inline constexpr DWORD NIM_DELETE = 0x00000002;

inline constexpr UINT NIF_MESSAGE = 0x00000001;
inline constexpr UINT NIF_ICON = 0x00000002;
inline constexpr UINT NIF_TIP = 0x00000004;

// The size tag of the first form of NOTIFYICONDATA, the only one this model knows; the tip
// holds 63 characters and the terminating zero.
inline constexpr DWORD NOTIFYICONDATA_V1_SIZE = 88;
struct NOTIFYICONDATA {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    char szTip[64];
};

// NIM_ADD adds the icon of hWnd and uID (failing when it exists), NIM_MODIFY changes the parts
// that uFlags names (failing when it does not exist), NIM_DELETE removes it. FALSE with
// ERROR_INVALID_PARAMETER for an unknown size tag or a null record, ERROR_INVALID_WINDOW_HANDLE
// for a window that does not exist.
BOOL Shell_NotifyIcon(DWORD dwMessage, NOTIFYICONDATA* lpData);
