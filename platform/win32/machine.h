// Facts about the machine and the user, read from the running Linux system: processors and
// memory from /proc, the computer's name from the kernel, the user from the user database, the
// folders from the process and the profile.
//
// The processor description under HKEY_LOCAL_MACHINE\HARDWARE is volatile on the real system
// (rebuilt at every start); here it is written from /proc/cpuinfo the first time a process asks
// for the system information, so that it always describes the machine the program runs on.
#pragma once

#include "platform/rtl/types.h"
#include "platform/win32/kernel.h"

using LANGID = WORD;

inline constexpr WORD PROCESSOR_ARCHITECTURE_INTEL = 0;
inline constexpr WORD PROCESSOR_ARCHITECTURE_ARM = 5;
inline constexpr WORD PROCESSOR_ARCHITECTURE_AMD64 = 9;
inline constexpr WORD PROCESSOR_ARCHITECTURE_ARM64 = 12;
inline constexpr WORD PROCESSOR_ARCHITECTURE_UNKNOWN = 0xFFFF;

struct SYSTEM_INFO {
    WORD wProcessorArchitecture;
    WORD wReserved;
    DWORD dwPageSize;
    void* lpMinimumApplicationAddress;
    void* lpMaximumApplicationAddress;
    DWORD_PTR dwActiveProcessorMask;
    DWORD dwNumberOfProcessors;  // the processors this process may run on
    DWORD dwProcessorType;
    DWORD dwAllocationGranularity;
    WORD wProcessorLevel;  // the processor family
    WORD wProcessorRevision;
};
void GetSystemInfo(SYSTEM_INFO* lpSystemInfo);

// The longest computer name the name functions hand out, without the zero.
inline constexpr DWORD MAX_COMPUTERNAME_LENGTH = 15;
// The host name, upper-cased and cut at the first dot and to MAX_COMPUTERNAME_LENGTH.
// *nSize is the buffer's size with the zero; it returns the length without it, or, with
// ERROR_BUFFER_OVERFLOW, the size needed.
inline constexpr Integer ERROR_BUFFER_OVERFLOW = 111;
BOOL GetComputerName(char* lpBuffer, DWORD* nSize);
// The login name of the process's user. *pcbBuffer is the buffer's size and returns the
// length with the zero; ERROR_INSUFFICIENT_BUFFER (and the size needed) when it is too small.
BOOL GetUserName(char* lpBuffer, DWORD* pcbBuffer);

// Folder functions: the length copied without the zero, or, when the buffer is too small, the
// size needed with the zero (and the buffer untouched); 0 on failure.
// $TMPDIR or /tmp, with a trailing '/'.
DWORD GetTempPath(DWORD nBufferLength, char* lpBuffer);
DWORD GetCurrentDirectory(DWORD nBufferLength, char* lpBuffer);
// The model's system folder: <windows folder>/system32, created when missing.
UINT GetSystemDirectory(char* lpBuffer, UINT uSize);
// A unique file name "<path>/<prefix up to 3 characters><hex number>.tmp". With uUnique 0 the
// number is chosen and the file created empty (the number returned); otherwise the name is only
// built from uUnique. 0 when the folder does not exist. lpTempFileName needs MAX_PATH characters.
inline constexpr DWORD MAX_PATH = 260;
UINT GetTempFileName(const char* lpPathName, const char* lpPrefixString, UINT uUnique,
                     char* lpTempFileName);

// The memory record, version tag 32 in dwLength. Sizes are bytes; a size above 4 GB - 1 reads
// as 0xFFFFFFFF, as the 32-bit record has no room for it.
inline constexpr DWORD MEMORYSTATUS_SIZE = 32;
struct MEMORYSTATUS {
    DWORD dwLength;
    DWORD dwMemoryLoad;  // percent of physical memory in use
    DWORD dwTotalPhys;
    DWORD dwAvailPhys;
    DWORD dwTotalPageFile;  // memory plus swap: what can be committed
    DWORD dwAvailPageFile;
    DWORD dwTotalVirtual;  // the address space a 32-bit process has for itself
    DWORD dwAvailVirtual;
};
void GlobalMemoryStatus(MEMORYSTATUS* lpBuffer);
// The same with 64-bit sizes, version tag 64 in dwLength (FALSE with ERROR_INVALID_PARAMETER
// for another).
inline constexpr DWORD MEMORYSTATUSEX_SIZE = 64;
struct MEMORYSTATUSEX {
    DWORD dwLength;
    DWORD dwMemoryLoad;
    uint64_t ullTotalPhys;
    uint64_t ullAvailPhys;
    uint64_t ullTotalPageFile;
    uint64_t ullAvailPageFile;
    uint64_t ullTotalVirtual;
    uint64_t ullAvailVirtual;
    uint64_t ullAvailExtendedVirtual;
};
BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* lpBuffer);

// The language of the system's locale (LANG, LC_ALL, LC_MESSAGES) as a language id: primary
// language in the low 10 bits, sub-language above. English (United States), 1033, for "C"
// and "POSIX".
LANGID GetSystemDefaultLangID();
// The language's name ("English (United States)"); the length copied without the zero, cut to
// the buffer. An unknown id gives "Language Neutral".
DWORD VerLanguageName(DWORD wLang, char* szLang, DWORD nSize);

// Writes the hardware description and, when they are missing, the registered owner (the user's
// full name from the user database) and organisation again now.
void ZynDescribeMachine();
