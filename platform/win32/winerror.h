// Error codes of the OS model and the calling thread's last error, with the platform's numbers
// so that code written against the platform compares them as it always did.
#pragma once

#include "platform/rtl/types.h"

// These are Integer constants compared with the DWORD that GetLastError returns. All of them are
// nonnegative, so the conversion keeps their values.
inline constexpr Integer ERROR_SUCCESS = 0;
// Same value as ERROR_SUCCESS, so a test for either one also matches the other.
inline constexpr Integer NO_ERROR = 0;
inline constexpr Integer ERROR_INVALID_FUNCTION = 1;
inline constexpr Integer ERROR_FILE_NOT_FOUND = 2;
inline constexpr Integer ERROR_PATH_NOT_FOUND = 3;
inline constexpr Integer ERROR_ACCESS_DENIED = 5;
inline constexpr Integer ERROR_INVALID_HANDLE = 6;
inline constexpr Integer ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr Integer ERROR_BAD_FORMAT = 11;
inline constexpr Integer ERROR_INVALID_DATA = 13;
inline constexpr Integer ERROR_OUTOFMEMORY = 14;
inline constexpr Integer ERROR_NOT_SAME_DEVICE = 17;
inline constexpr Integer ERROR_NO_MORE_FILES = 18;
inline constexpr Integer ERROR_WRITE_FAULT = 29;
inline constexpr Integer ERROR_READ_FAULT = 30;
inline constexpr Integer ERROR_SHARING_VIOLATION = 32;
inline constexpr Integer ERROR_HANDLE_DISK_FULL = 39;
inline constexpr Integer ERROR_NOT_SUPPORTED = 50;
// ERROR_FILE_EXISTS (80) and ERROR_ALREADY_EXISTS (183) are different codes with different texts,
// so a test for one does not match the other.
inline constexpr Integer ERROR_FILE_EXISTS = 80;
inline constexpr Integer ERROR_INVALID_PARAMETER = 87;
inline constexpr Integer ERROR_BROKEN_PIPE = 109;
// A second full-disk code next to ERROR_HANDLE_DISK_FULL; SysErrorMessage gives both the same
// message.
inline constexpr Integer ERROR_DISK_FULL = 112;
inline constexpr Integer ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr Integer ERROR_INVALID_NAME = 123;
inline constexpr Integer ERROR_NOT_LOCKED = 158;
inline constexpr Integer ERROR_BAD_PATHNAME = 161;
inline constexpr Integer ERROR_BUSY = 170;
inline constexpr Integer ERROR_ALREADY_EXISTS = 183;
inline constexpr Integer ERROR_FILENAME_EXCED_RANGE = 206;
inline constexpr Integer ERROR_NO_DATA = 232;
inline constexpr Integer ERROR_MORE_DATA = 234;
inline constexpr Integer ERROR_NO_MORE_ITEMS = 259;
inline constexpr Integer ERROR_DIRECTORY = 267;
inline constexpr Integer ERROR_INVALID_MESSAGE = 1002;
inline constexpr Integer ERROR_BADDB = 1009;
inline constexpr Integer ERROR_BADKEY = 1010;
inline constexpr Integer ERROR_CANTOPEN = 1011;
inline constexpr Integer ERROR_CANTREAD = 1012;
inline constexpr Integer ERROR_CANTWRITE = 1013;
inline constexpr Integer ERROR_REGISTRY_CORRUPT = 1015;
inline constexpr Integer ERROR_REGISTRY_IO_FAILED = 1016;
inline constexpr Integer ERROR_KEY_DELETED = 1018;
inline constexpr Integer ERROR_CHILD_MUST_BE_VOLATILE = 1021;
// None of the window, menu, class, thread and timeout codes from here through ERROR_TIMEOUT has a
// case in SysErrorMessage, so each prints as "Unknown error" with its number.
inline constexpr Integer ERROR_INVALID_WINDOW_HANDLE = 1400;
inline constexpr Integer ERROR_INVALID_MENU_HANDLE = 1401;
inline constexpr Integer ERROR_CHILD_WINDOW_MENU = 1436;
inline constexpr Integer ERROR_MENU_ITEM_NOT_FOUND = 1456;
inline constexpr Integer ERROR_TLW_WITH_WSCHILD = 1406;
inline constexpr Integer ERROR_CANNOT_FIND_WND_CLASS = 1407;
inline constexpr Integer ERROR_WINDOW_OF_OTHER_THREAD = 1408;
inline constexpr Integer ERROR_CLASS_ALREADY_EXISTS = 1410;
inline constexpr Integer ERROR_CLASS_DOES_NOT_EXIST = 1411;
inline constexpr Integer ERROR_CLASS_HAS_WINDOWS = 1412;
inline constexpr Integer ERROR_INVALID_INDEX = 1413;
inline constexpr Integer ERROR_INVALID_THREAD_ID = 1444;
inline constexpr Integer ERROR_TIMEOUT = 1460;
inline constexpr Integer ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;
inline constexpr Integer ERROR_RESOURCE_NAME_NOT_FOUND = 1814;
// The list is not sorted by value: 1223 comes after the 18xx codes and 1406 after 1456. Find a
// code by its name, not by where it sits in the list.
inline constexpr Integer ERROR_CANCELLED = 1223;

// The last error of the calling thread, as the model's functions leave it.
DWORD GetLastError();
// Overwrites only the calling thread's code; the next GetLastError on that thread returns exactly
// this value.
void SetLastError(DWORD dwErrCode);

// The platform's text for an error code ("The system cannot find the file specified.").
String SysErrorMessage(Integer ErrorCode);
