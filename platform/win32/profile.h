// INI files of the OS model, with the platform's profile functions and their semantics:
//
//   [Section]          a section header; names compare without regard to case
//   Name=Value         an entry; blanks around the name and the value do not count, and one
//                      pair of matching quotes ("..." or '...') around the value is removed
//   ; comment          comment lines, and blank lines, are kept but never read as entries
//
// The first matching section, and in it the first matching entry, wins. A file name without a
// folder is a file in the model's Windows directory (<profile>/windows). Files are read at
// each call (there is no cache to flush) and every write replaces the whole file at once: the
// new text goes to a temporary file in the same folder, which is then renamed over the old
// one, so a reader sees either the old or the new file and a crash never leaves half a file.
// Writers in different processes queue on a lock of the folder, so no write is lost.
//
// Writes refuse, with ERROR_INVALID_PARAMETER, text the format cannot keep: line breaks in any
// part, a section name holding ']', a name holding '=' or starting with ';' or '['. A value
// with blanks at either end, or itself enclosed in matching quotes, is written inside double
// quotes so that it reads back as it was written.
#pragma once

#include <functional>

#include "platform/rtl/types.h"
#include "platform/win32/windef.h"
#include "platform/win32/winerror.h"

// One value (lpDefault when missing); with lpKeyName null, the names of the section's entries,
// and with lpAppName null the section names, each ending in a zero, with one more zero at the
// end. Returns the characters copied without the final zero; a value that does not fit is cut
// and nSize - 1 returned, a list that does not fit gives nSize - 2.
DWORD GetPrivateProfileString(const char* lpAppName, const char* lpKeyName,
                              const char* lpDefault, char* lpReturnedString, DWORD nSize,
                              const char* lpFileName);
// The value read as a decimal number (digits after an optional '-'; 0 when there are none),
// or nDefault when the entry is missing.
UINT GetPrivateProfileInt(const char* lpAppName, const char* lpKeyName, Integer nDefault,
                          const char* lpFileName);
// Every entry of the section as "Name=Value", each ending in a zero, one more zero at the end.
DWORD GetPrivateProfileSection(const char* lpAppName, char* lpReturnedString, DWORD nSize,
                               const char* lpFileName);
DWORD GetPrivateProfileSectionNames(char* lpszReturnBuffer, DWORD nSize, const char* lpFileName);
// Sets a value, creating the entry, the section and the file as needed. lpString null deletes
// the entry; lpKeyName null deletes the section. Deleting removes every entry (section) of that
// name, so that nothing of that name is left to be read. With every argument but the file name
// null there is nothing to flush and the call succeeds.
BOOL WritePrivateProfileString(const char* lpAppName, const char* lpKeyName,
                               const char* lpString, const char* lpFileName);
// Replaces the entries of a section with lpString, a list of "Name=Value" texts each ending in
// a zero, with one more zero at the end.
BOOL WritePrivateProfileSection(const char* lpAppName, const char* lpString,
                                const char* lpFileName);

// The same on win.ini of the Windows directory.
DWORD GetProfileString(const char* lpAppName, const char* lpKeyName, const char* lpDefault,
                       char* lpReturnedString, DWORD nSize);
UINT GetProfileInt(const char* lpAppName, const char* lpKeyName, Integer nDefault);
BOOL WriteProfileString(const char* lpAppName, const char* lpKeyName, const char* lpString);

// Control surface.
// The file a profile file name stands for: names without a folder are in the Windows directory.
String ZynIniFilePath(const String& FileName);
// Crash tests: Hook runs in every write when half the new file is in the temporary file. An
// empty function removes it.
void ZynIniSetWriteHook(std::function<void()> Hook);
