// Kernel objects of the OS model: handles, waiting, thread and process ids, global atoms.
//
// A HANDLE names an entry of the process's handle table; every entry carries a generation, so
// a closed handle stays invalid even when its slot is reused. Waitable objects (processes,
// pipe ends, change notifications) are waited on with WaitForSingleObject and
// WaitForMultipleObjects, which sleep in the system until the object is signalled.
#pragma once

#include "platform/rtl/types.h"
#include "platform/win32/windef.h"
#include "platform/win32/winerror.h"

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

// The system's id of the calling thread (the main thread's id is the process id).
DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();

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

// Global atoms: strings shared under a 16-bit number. String atoms are 0xC000 to 0xFFFF and
// counted: each GlobalAddAtom of the same name (compared case-insensitively) needs one
// GlobalDeleteAtom. "#123" names the integer atom 123, which is never counted or stored.
ATOM GlobalAddAtom(const char* lpString);
ATOM GlobalDeleteAtom(ATOM nAtom);  // 0 when done, nAtom when the atom was not found
ATOM GlobalFindAtom(const char* lpString);
UINT GlobalGetAtomName(ATOM nAtom, char* lpBuffer, int nSize);

// The integer atom written as a string pointer (MAKEINTATOM).
inline const char* MAKEINTATOM(ATOM Atom) {
    return reinterpret_cast<const char*>(static_cast<uintptr_t>(Atom));
}
// True when the pointer is an integer atom rather than a string (IS_INTRESOURCE).
inline bool IS_INTRESOURCE(const char* Ptr) {
    return (reinterpret_cast<uintptr_t>(Ptr) >> 16) == 0;
}
