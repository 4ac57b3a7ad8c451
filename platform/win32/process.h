// Processes and anonymous pipes of the OS model. Programs are real processes; a command line
// is split into arguments the way the platform's programs split theirs, and a program name
// without a folder is looked up on the PATH.
#pragma once

#include <vector>

#include "platform/win32/kernel.h"
#include "platform/win32/windef.h"

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    void* lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// Size tag of the one version of STARTUPINFOA this model knows.
inline constexpr DWORD STARTUPINFOA_SIZE = 68;

struct STARTUPINFOA {
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    BYTE* lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};

inline constexpr DWORD STARTF_USESHOWWINDOW = 0x001;
inline constexpr DWORD STARTF_USESTDHANDLES = 0x100;
inline constexpr DWORD DEBUG_PROCESS = 0x01;
inline constexpr DWORD CREATE_SUSPENDED = 0x04;
inline constexpr DWORD DETACHED_PROCESS = 0x08;
inline constexpr DWORD CREATE_NEW_CONSOLE = 0x10;
inline constexpr DWORD NORMAL_PRIORITY_CLASS = 0x20;
inline constexpr DWORD IDLE_PRIORITY_CLASS = 0x40;
inline constexpr DWORD HIGH_PRIORITY_CLASS = 0x80;
inline constexpr DWORD CREATE_NEW_PROCESS_GROUP = 0x200;
inline constexpr DWORD STILL_ACTIVE = 259;

// A pipe whose read end polls readable when data or the writer's end arrives.
BOOL CreatePipe(HANDLE* hReadPipe, HANDLE* hWritePipe, LPSECURITY_ATTRIBUTES lpPipeAttributes,
                DWORD nSize);
// Copies up to nBufferSize waiting bytes without taking them; reports how many are waiting.
// FALSE with ERROR_BROKEN_PIPE once the writer has gone and nothing is left.
BOOL PeekNamedPipe(HANDLE hNamedPipe, void* lpBuffer, DWORD nBufferSize, DWORD* lpBytesRead,
                   DWORD* lpTotalBytesAvail, DWORD* lpBytesLeftThisMessage);
// Blocks until at least one byte (or the end) is there; FALSE with ERROR_BROKEN_PIPE at the end.
BOOL ReadFile(HANDLE hFile, void* lpBuffer, DWORD nNumberOfBytesToRead,
              DWORD* lpNumberOfBytesRead, void* lpOverlapped);
// Writes every byte; FALSE with ERROR_NO_DATA when the reader has gone. Waiting on a pipe's
// write end returns when the pipe has room for PIPE_BUF (ZYN_PIPE_ATOMIC) bytes, which a
// write of that size then takes without blocking.
inline constexpr DWORD ZYN_PIPE_ATOMIC = 4096;
BOOL WriteFile(HANDLE hFile, const void* lpBuffer, DWORD nNumberOfBytesToWrite,
               DWORD* lpNumberOfBytesWritten, void* lpOverlapped);

// Starts a program. The standard handles of lpStartupInfo are used with STARTF_USESTDHANDLES;
// lpEnvironment is a block of "name=value" strings ending in an empty one, or nullptr for this
// process's environment. Fails with ERROR_FILE_NOT_FOUND for a program that cannot be found,
// ERROR_DIRECTORY for a current directory that does not exist, and ERROR_INVALID_PARAMETER for
// a STARTUPINFOA of an unknown size.
BOOL CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine,
                    LPSECURITY_ATTRIBUTES lpProcessAttributes,
                    LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles,
                    DWORD dwCreationFlags, void* lpEnvironment, LPCSTR lpCurrentDirectory,
                    STARTUPINFOA* lpStartupInfo, PROCESS_INFORMATION* lpProcessInformation);
// How this process was started: with STARTF_USESHOWWINDOW, wShowWindow is the show command
// its starter asked for (CreateProcessA passes it on; the main form honours it).
void GetStartupInfoA(STARTUPINFOA* lpStartupInfo);
inline void GetStartupInfo(STARTUPINFOA* lpStartupInfo) { GetStartupInfoA(lpStartupInfo); }

// STILL_ACTIVE while the process runs, then its exit code (128 + the signal for a process a
// signal ended, unless TerminateProcess gave the code).
BOOL GetExitCodeProcess(HANDLE hProcess, DWORD* lpExitCode);
BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode);
// The id of the process behind a handle; 0 for a handle that is not a process.
DWORD GetProcessId(HANDLE Process);
// The main thread of a process cannot be ended alone here: it ends the process.
BOOL TerminateThread(HANDLE hThread, DWORD dwExitCode);

// The arguments of a command line, split as the platform's programs split theirs.
std::vector<String> ZynSplitCommandLine(const String& CommandLine);
