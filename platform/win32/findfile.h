// Finding files with their attributes, times and sizes, and converting file times.
#pragma once

#include "platform/rtl/types.h"
#include "platform/win32/kernel.h"
#include "platform/win32/machine.h"

inline constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x100;
inline constexpr DWORD FILE_ATTRIBUTE_COMPRESSED = 0x800;

struct WIN32_FIND_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;  // the file's birth time where the file system keeps one,
                              // otherwise its last status change
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    char cFileName[MAX_PATH];
    // Always empty: POSIX file systems keep no short names, so every name is its own.
    char cAlternateFileName[14];
};

// Finds the first entry of a folder that matches the last part of lpFileName ('*' and '?'
// match case-insensitively; a plain name finds that entry). INVALID_HANDLE_VALUE with
// ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND when there is none. A name longer than MAX_PATH-1
// is not found (ERROR_FILENAME_EXCED_RANGE). Attributes are those of GetFileAttributesA, plus
// FILE_ATTRIBUTE_COMPRESSED for a file the file system compresses.
HANDLE FindFirstFile(const char* lpFileName, WIN32_FIND_DATA* lpFindFileData);
BOOL FindNextFile(HANDLE hFindFile, WIN32_FIND_DATA* lpFindFileData);  // ERROR_NO_MORE_FILES
BOOL FindClose(HANDLE hFindFile);

// Local time of a UTC file time, with the offset in force at that moment.
BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, FILETIME* lpLocalFileTime);
// Packs a file time into a DOS date and time (two-second steps). DOS dates run from 1980 to
// 2107: a time outside fails with ERROR_INVALID_PARAMETER and leaves both untouched.
BOOL FileTimeToDosDateTime(const FILETIME* lpFileTime, WORD* lpFatDate, WORD* lpFatTime);

// Conversions between file times and TDateTime (no time-zone change).
TDateTime ZynFileTimeToDateTime(const FILETIME& Time);
FILETIME ZynDateTimeToFileTime(TDateTime Time);
