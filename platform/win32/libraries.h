// The system libraries of the OS model: a table of library names and their entry points, read
// by LoadLibrary and GetProcAddress as a program reads the real system's libraries. A test can
// take a library or a single entry point away (or add one) to see how a component copes when
// the system lacks it. Names compare case-insensitively; ".dll" may be left out.
//
// Entry points are stored as untyped addresses: the caller casts the FARPROC to the type the
// entry point has, as with the real function.
#pragma once

#include <vector>

#include "platform/rtl/types.h"
#include "platform/win32/kernel.h"

using FARPROC = void (*)();

// A handle to the library (counted: each LoadLibrary needs a FreeLibrary), or nullptr with
// ERROR_MOD_NOT_FOUND.
inline constexpr Integer ERROR_MOD_NOT_FOUND = 126;
inline constexpr Integer ERROR_PROC_NOT_FOUND = 127;
HMODULE LoadLibrary(const char* lpLibFileName);
// The handle of a library already loaded, without counting; nullptr when it is not loaded.
HMODULE GetModuleHandle(const char* lpModuleName);
// nullptr with ERROR_PROC_NOT_FOUND for a name the library lacks.
FARPROC GetProcAddress(HMODULE hModule, const char* lpProcName);
BOOL FreeLibrary(HMODULE hLibModule);

// ---------------------------------------------------------------------------------------------
// Control surface (this process)

// Adds an empty library (no change when it exists).
void ZynAddLibrary(const String& Name);
// Removes a library: LoadLibrary fails for it from now on (handles already given out keep
// working until freed).
void ZynRemoveLibrary(const String& Name);
// Adds or replaces an entry point (adding the library when missing) / removes one.
void ZynAddProcAddress(const String& Library, const String& Name, FARPROC Address);
void ZynRemoveProcAddress(const String& Library, const String& Name);
// The table as the system starts with it.
void ZynResetLibraries();
bool ZynHasLibrary(const String& Name);
std::vector<String> ZynLibraryEntries(const String& Library);
