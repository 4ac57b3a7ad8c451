// Folder change notification. A notification handle is signalled when a change of one of the
// kinds in its filter happens in the folder (or, with bWatchSubtree, anywhere below it, new
// sub-folders included); it stays signalled until FindNextChangeNotification re-arms it.
// Changes that happen meanwhile are kept and signal the handle again after re-arming.
#pragma once

#include "platform/win32/kernel.h"

inline constexpr DWORD FILE_NOTIFY_CHANGE_FILE_NAME = 0x001;
inline constexpr DWORD FILE_NOTIFY_CHANGE_DIR_NAME = 0x002;
inline constexpr DWORD FILE_NOTIFY_CHANGE_ATTRIBUTES = 0x004;
inline constexpr DWORD FILE_NOTIFY_CHANGE_SIZE = 0x008;
inline constexpr DWORD FILE_NOTIFY_CHANGE_LAST_WRITE = 0x010;
inline constexpr DWORD FILE_NOTIFY_CHANGE_LAST_ACCESS = 0x020;
inline constexpr DWORD FILE_NOTIFY_CHANGE_CREATION = 0x040;
inline constexpr DWORD FILE_NOTIFY_CHANGE_SECURITY = 0x100;

// INVALID_HANDLE_VALUE on failure (a missing folder: ERROR_PATH_NOT_FOUND or
// ERROR_FILE_NOT_FOUND; an empty filter: ERROR_INVALID_PARAMETER).
HANDLE FindFirstChangeNotificationA(LPCSTR lpPathName, BOOL bWatchSubtree, DWORD dwNotifyFilter);
BOOL FindNextChangeNotification(HANDLE hChangeHandle);
BOOL FindCloseChangeNotification(HANDLE hChangeHandle);
