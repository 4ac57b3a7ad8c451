// The OS model's kernel basics: thread and process ids, the last-error code and the global atom
// table.
#pragma once

#include "platform/rtl/files.h"
#include "platform/rtl/types.h"
#include "platform/win32/windef.h"
#include "platform/win32/winerror.h"

// The system's id of the calling thread (the main thread's id is the process id).
DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();

// GetLastError, SetLastError and the common error codes come from winerror.h.
inline constexpr DWORD ERROR_INVALID_FUNCTION = 1;
inline constexpr DWORD ERROR_INVALID_INDEX = 1413;
inline constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
inline constexpr DWORD ERROR_INVALID_THREAD_ID = 1444;
inline constexpr DWORD ERROR_TLW_WITH_WSCHILD = 1406;
inline constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
inline constexpr DWORD ERROR_WINDOW_OF_OTHER_THREAD = 1408;
inline constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
inline constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
inline constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
inline constexpr DWORD ERROR_INVALID_MESSAGE = 1002;
inline constexpr DWORD ERROR_TIMEOUT = 1460;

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
