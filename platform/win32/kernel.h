// Kernel objects of the OS model: handles, waiting, last-error codes.
//
// A HANDLE names an entry of the process's handle table; every entry carries a generation, so
// a closed handle stays invalid even when its slot is reused. Waitable objects (processes,
// pipe ends, change notifications) are waited on with WaitForSingleObject and
// WaitForMultipleObjects, which sleep in the system until the object is signalled.
#pragma once

#include "platform/rtl/types.h"
#include "platform/win32/windef.h"
#include "platform/win32/winerror.h"

using HANDLE = void*;
using BYTE = uint8_t;
using WORD = uint16_t;
using LPSTR = char*;
using LPCSTR = const char*;

inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(intptr_t(-1));

inline constexpr DWORD INFINITE = 0xFFFFFFFF;
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_ABANDONED = 0x80;
inline constexpr DWORD WAIT_TIMEOUT = 258;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
inline constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;


// Closes a handle; the object goes when its last handle is closed.
BOOL CloseHandle(HANDLE hObject);
// WAIT_OBJECT_0 when signalled, WAIT_TIMEOUT, or WAIT_FAILED (GetLastError says why).
DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
// With bWaitAll FALSE: WAIT_OBJECT_0 + the index of the first signalled object.
DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                             DWORD dwMilliseconds);

// The calling thread's system id (the main thread's is the process id).
DWORD GetCurrentThreadId();

void Sleep(DWORD dwMilliseconds);
// Not alertable here: nothing queues calls to a thread, so the result is always 0.
DWORD SleepEx(DWORD dwMilliseconds, BOOL bAlertable);

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
inline constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x04;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
DWORD GetFileAttributesA(LPCSTR lpFileName);

// The number of handles open in this process (for leak checks in tests).
size_t ZynOpenHandleCount();
