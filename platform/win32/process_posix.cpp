/*
 * Backs the model's anonymous pipes and child processes with POSIX pipe descriptors, posix_spawnp
 * and pidfds. Each pipe end and each started process becomes a kernel object registered through
 * ZynAddHandle. The exported functions look that object up by handle and type before acting on it.
 * A process handle and its main-thread handle share one TProcess, so waits on either use the same
 * pidfd and the exit status is collected once. Processes whose objects die unreaped are queued as
 * orphans and collected at the next CreateProcessA. The show command of a STARTUPINFOA reaches the
 * child through an environment variable that GetStartupInfoA reads back.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/rtl/files.h"
#include "platform/win32/kernelobject.h"
#include "platform/win32/process.h"

extern char** environ;

namespace {

// A write to a pipe whose reader has gone must fail with an error, not end this process.
void IgnoreBrokenPipes() {
    // This runs once per process, from CreatePipe. With SIGPIPE ignored, a write whose reader has
    // gone returns an error, which WriteBytes turns into the last error.
    static std::once_flag Once;
    std::call_once(Once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

// One end of an anonymous pipe. Bytes taken by PeekNamedPipe wait in Peeked for ReadFile.
class TPipeEnd : public TKernelObject {
public:
    TPipeEnd(int Fd, bool ReadEnd) : FFd(Fd), FReadEnd(ReadEnd) {}
    ~TPipeEnd() override { close(FFd); }
    // A read end is signalled when data (or the writer's end) is there, a write end when the
    // pipe has room for at least PIPE_BUF bytes.
    int WaitFd() const override { return FFd; }
    // Write ends are waited on for writability and read ends for readability.
    bool WaitsForWrite() const override { return !FReadEnd; }
    bool IsSignalled() override {
        std::lock_guard<std::mutex> Guard(FLock);
        // Bytes already taken by Peek count as readable, even though the descriptor itself may now
        // be empty.
        if (FReadEnd && !FPeeked.empty()) return true;
        // The zero timeout makes this a test of the current state. Poll also reports POLLHUP
        // unasked, so a read end whose writer closed counts as signalled.
        pollfd P{FFd, short(FReadEnd ? POLLIN : POLLOUT), 0};
        return poll(&P, 1, 0) > 0;
    }
    int Fd() const { return FFd; }
    bool IsReadEnd() const { return FReadEnd; }

    BOOL Peek(void* Buffer, DWORD Size, DWORD* Read, DWORD* Avail) {
        std::lock_guard<std::mutex> Guard(FLock);
        int Pending = 0;
        // FIONREAD gives the bytes still in the pipe. A failed ioctl leaves Pending at 0.
        ioctl(FFd, FIONREAD, &Pending);
        // Peeking has to read() the bytes out of the pipe, so they are moved into FPeeked, up to
        // Size bytes in total. For example, with 10 bytes peeked, Size 64 and 100 pending, 54 more
        // are read and Pending drops to 46.
        if (Buffer && FPeeked.size() < Size && Pending > 0) {
            String Chunk(std::min<size_t>(Size - FPeeked.size(), size_t(Pending)), '\0');
            ssize_t N = read(FFd, Chunk.data(), Chunk.size());
            if (N > 0) {
                FPeeked.append(Chunk, 0, size_t(N));
                Pending -= int(N);
            }
        }
        // Total counts both the peeked bytes and the bytes still in the pipe, so a call with a
        // null Buffer still reports what is waiting.
        const DWORD Total = DWORD(FPeeked.size()) + DWORD(Pending);
        // The pipe is reported broken only when nothing at all is left. Bytes peeked from a closed
        // writer are still reported until ReadFile takes them.
        if (Total == 0 && WriterGone()) {
            SetLastError(ERROR_BROKEN_PIPE);
            return FALSE;
        }
        DWORD Copied = 0;
        if (Buffer) {
            // Copies from the start of FPeeked without erasing, so the next ReadFile returns these
            // same bytes first.
            Copied = std::min<DWORD>(Size, DWORD(FPeeked.size()));
            std::copy_n(FPeeked.data(), Copied, static_cast<char*>(Buffer));
        }
        if (Read) *Read = Copied;
        if (Avail) *Avail = Total;
        return TRUE;
    }

    BOOL ReadBytes(void* Buffer, DWORD Size, DWORD* Read) {
        std::unique_lock<std::mutex> Guard(FLock);
        // Peeked bytes are served first and on their own. A call returns only from FPeeked, even
        // when more waits in the pipe, which keeps the bytes in order.
        if (!FPeeked.empty()) {
            const DWORD N = std::min<DWORD>(Size, DWORD(FPeeked.size()));
            std::copy_n(FPeeked.data(), N, static_cast<char*>(Buffer));
            FPeeked.erase(0, N);
            if (Read) *Read = N;
            return TRUE;
        }
        Guard.unlock();  // a blocking read must not hold up PeekNamedPipe of another thread
        ssize_t N;
        // Reads interrupted by a signal are retried. Read blocks until at least one byte or the
        // end of the stream arrives.
        do N = read(FFd, Buffer, Size);
        while (N < 0 && errno == EINTR);
        if (Read) *Read = N > 0 ? DWORD(N) : 0;
        // A zero-size read succeeds with 0 bytes. Otherwise a return of 0 from read means the
        // writer side closed.
        if (N > 0 || Size == 0) return TRUE;
        if (N == 0)
            SetLastError(ERROR_BROKEN_PIPE);
        else
            ZynSetLastErrorFromErrno(errno);
        return FALSE;
    }

    BOOL WriteBytes(const void* Buffer, DWORD Size, DWORD* Written) {
        DWORD Done = 0;
        // A pipe write may take only part of the buffer, so this loops until every byte is
        // written. On an error, Written reports how much went through before it.
        while (Done < Size) {
            ssize_t N = write(FFd, static_cast<const char*>(Buffer) + Done, Size - Done);
            if (N < 0 && errno == EINTR) continue;
            if (N < 0) {
                if (Written) *Written = Done;
                ZynSetLastErrorFromErrno(errno);
                return FALSE;
            }
            Done += DWORD(N);
        }
        if (Written) *Written = Done;
        return TRUE;
    }

private:
    // POLLHUP without POLLIN means the writer closed and the pipe is drained. If POLLIN is still
    // set, data remains to be read first.
    bool WriterGone() const {
        pollfd P{FFd, POLLIN, 0};
        return poll(&P, 1, 0) > 0 && (P.revents & POLLHUP) && !(P.revents & POLLIN);
    }

    int FFd;
    bool FReadEnd;
    std::mutex FLock;
    String FPeeked;
};

// Processes whose last handle was closed before they ended; reaped later so that they do not
// stay zombies.
std::mutex OrphanLock;
// Filled by ~TProcess and drained by ReapOrphans; both hold OrphanLock.
std::vector<pid_t> Orphans;

void ReapOrphans() {
    std::lock_guard<std::mutex> Guard(OrphanLock);
    // Waitpid returns the pid once the child is collected, or -1 when it is no longer a child;
    // either way the entry is dropped. A 0, meaning still running, keeps the entry.
    std::erase_if(Orphans, [](pid_t Pid) { return waitpid(Pid, nullptr, WNOHANG) != 0; });
}

class TProcess : public TKernelObject {
public:
    explicit TProcess(pid_t Pid) : FPid(Pid) {
        // A pidfd becomes readable when the process ends, which gives waits a descriptor to poll.
        // If the call fails, FPidFd is -1.
        FPidFd = static_cast<int>(syscall(SYS_pidfd_open, Pid, 0));
    }
    ~TProcess() override {
        if (FPidFd >= 0) close(FPidFd);
        // An unreaped child would stay a zombie, so its pid goes to the orphan list for a later
        // WNOHANG wait.
        if (!FReaped) {
            std::lock_guard<std::mutex> Guard(OrphanLock);
            Orphans.push_back(FPid);
        }
    }
    int WaitFd() const override { return FPidFd; }
    // Checking the signalled state reaps the process as a side effect once it has ended.
    bool IsSignalled() override { return Reap(); }
    pid_t Pid() const { return FPid; }

    DWORD ExitCode() { return Reap() ? FExitCode : STILL_ACTIVE; }

    bool Terminate(UINT Code) {
        std::lock_guard<std::mutex> Guard(FLock);
        // An already reaped process needs no signal, and its recorded exit code stays as it is.
        if (FReaped) return true;
        if (kill(FPid, SIGKILL) != 0) return false;
        // The code is recorded only after kill succeeded. Reap then reports it in place of the 128
        // + 9 that SIGKILL would give.
        FTerminateCode = Code;
        FTerminated = true;
        return true;
    }

private:
    // Collects the exit status once the process has ended; true from then on.
    bool Reap() {
        std::lock_guard<std::mutex> Guard(FLock);
        if (FReaped) return true;
        int Status = 0;
        // WNOHANG makes this a test, where 0 means still running. A normal exit gives its own
        // code, and a signal gives 128 plus its number, for example 143 for SIGTERM (15).
        pid_t R = waitpid(FPid, &Status, WNOHANG);
        if (R == 0) return false;
        FReaped = true;
        if (R < 0)
            FExitCode = 0;  // reaped elsewhere: the status is lost
        else if (FTerminated)
            FExitCode = FTerminateCode;
        else if (WIFEXITED(Status))
            FExitCode = DWORD(WEXITSTATUS(Status));
        else
            FExitCode = DWORD(128 + WTERMSIG(Status));
        return true;
    }

    pid_t FPid;
    int FPidFd = -1;
    std::mutex FLock;
    bool FReaped = false;
    bool FTerminated = false;
    UINT FTerminateCode = 0;
    // Stays STILL_ACTIVE until Reap sets the final code.
    DWORD FExitCode = STILL_ACTIVE;
};

// The handle of a process's main thread: signalled when the process ends.
class TProcessThread : public TKernelObject {
public:
    // Shares the TProcess with the process handle, so reaping through either handle updates both.
    explicit TProcessThread(std::shared_ptr<TProcess> Process) : FProcess(std::move(Process)) {}
    int WaitFd() const override { return FProcess->WaitFd(); }
    bool IsSignalled() override { return FProcess->IsSignalled(); }
    TProcess& Process() { return *FProcess; }

private:
    std::shared_ptr<TProcess> FProcess;
};

// Backslashes count only before a quote: 2n backslashes and a quote give n backslashes and
// toggle quoting; 2n+1 give n backslashes and a literal quote. Inside quotes, "" is a quote.
// The program name (the first argument) ends at the closing quote or the first blank.
String NextArgument(const String& Line, size_t& Pos, bool First) {
    String Arg;
    if (First) {
        if (Pos < Line.size() && Line[Pos] == '"') {
            // The quoted program name takes no escapes: everything up to the next quote is kept.
            // An unclosed quote runs to the end of the line.
            size_t Close = Line.find('"', Pos + 1);
            Arg = Line.substr(Pos + 1, Close == String::npos ? String::npos : Close - Pos - 1);
            Pos = Close == String::npos ? Line.size() : Close + 1;
        } else {
            while (Pos < Line.size() && Line[Pos] != ' ' && Line[Pos] != '\t') Arg += Line[Pos++];
        }
        return Arg;
    }
    // For every later argument, a blank ends it only outside quotes. For example, a"b c"d gives ab
    // cd.
    bool Quoted = false;
    while (Pos < Line.size()) {
        char C = Line[Pos];
        if (!Quoted && (C == ' ' || C == '\t')) break;
        if (C == '\\') {
            size_t Count = 0;
            while (Pos < Line.size() && Line[Pos] == '\\') ++Count, ++Pos;
            // Three backslashes before a quote give one backslash and a literal quote. Four give
            // two backslashes and leave the quote to toggle quoting on the next pass.
            if (Pos < Line.size() && Line[Pos] == '"') {
                Arg.append(Count / 2, '\\');
                if (Count % 2) {
                    Arg += '"';
                    ++Pos;
                }
            } else {
                // Backslashes that are not before a quote are kept as they are, as in a folder
                // path.
                Arg.append(Count, '\\');
            }
        } else if (C == '"') {
            // Inside quotes, a doubled quote gives one quote and quoting stays on.
            if (Quoted && Pos + 1 < Line.size() && Line[Pos + 1] == '"') {
                Arg += '"';
                Pos += 2;
            } else {
                Quoted = !Quoted;
                ++Pos;
            }
        } else {
            Arg += C;
            ++Pos;
        }
    }
    return Arg;
}

// Only pipe ends map to descriptors. Any other handle, or none, gives -1, which CreateProcessA
// turns into /dev/null.
int FdOfStdHandle(HANDLE Handle) {
    auto Pipe = std::dynamic_pointer_cast<TPipeEnd>(ZynObjectOf(Handle));
    return Pipe ? Pipe->Fd() : -1;
}

std::vector<String> EnvironmentBlock(const char* Block) {
    std::vector<String> Result;
    // The block is a run of NUL-terminated strings ended by an empty one, and the loop stops at
    // that empty string.
    for (const char* P = Block; *P; P += std::strlen(P) + 1) Result.emplace_back(P);
    return Result;
}

std::vector<String> EnvironmentBlock(char** Variables) {
    std::vector<String> Result;
    // Walks a null-terminated pointer array such as environ.
    for (char** P = Variables; *P; ++P) Result.emplace_back(*P);
    return Result;
}

// The show command travels to the child in its environment, where GetStartupInfoA finds it;
// a child started without one must not see its parent's.
constexpr const char* ShowWindowVariable = "ZYN_STARTUP_SHOWWINDOW";

void PassStartupInfo(const STARTUPINFOA& Info, std::vector<String>& Environment) {
    const String Prefix = String(ShowWindowVariable) + "=";
    // Matches only entries that begin with NAME=, so a variable whose name merely starts with the
    // same letters is kept.
    std::erase_if(Environment, [&](const String& E) { return E.rfind(Prefix, 0) == 0; });
    if (Info.dwFlags & STARTF_USESHOWWINDOW)
        Environment.push_back(Prefix + std::to_string(Info.wShowWindow));
}

}  // namespace

// Blanks before and between arguments are skipped, and only the first argument uses the
// program-name rules. An empty or all-blank line gives no arguments.
std::vector<String> ZynSplitCommandLine(const String& CommandLine) {
    std::vector<String> Args;
    size_t Pos = 0;
    auto SkipBlanks = [&] {
        while (Pos < CommandLine.size() && (CommandLine[Pos] == ' ' || CommandLine[Pos] == '\t'))
            ++Pos;
    };
    SkipBlanks();
    while (Pos < CommandLine.size()) {
        Args.push_back(NextArgument(CommandLine, Pos, Args.empty()));
        SkipBlanks();
    }
    return Args;
}

// Both ends are close-on-exec, so a child gets one only through the dup2 in CreateProcessA. The
// security attributes and the size hint are not used.
BOOL CreatePipe(HANDLE* hReadPipe, HANDLE* hWritePipe, LPSECURITY_ATTRIBUTES, DWORD) {
    IgnoreBrokenPipes();
    int Fds[2];
    if (!hReadPipe || !hWritePipe) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (pipe2(Fds, O_CLOEXEC) != 0) {
        ZynSetLastErrorFromErrno(errno);
        return FALSE;
    }
    *hReadPipe = ZynAddHandle(std::make_shared<TPipeEnd>(Fds[0], true));
    *hWritePipe = ZynAddHandle(std::make_shared<TPipeEnd>(Fds[1], false));
    return TRUE;
}

BOOL PeekNamedPipe(HANDLE hNamedPipe, void* lpBuffer, DWORD nBufferSize, DWORD* lpBytesRead,
                   DWORD* lpTotalBytesAvail, DWORD* lpBytesLeftThisMessage) {
    auto Pipe = ZynObjectAs<TPipeEnd>(hNamedPipe);
    if (!Pipe || !Pipe->IsReadEnd()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Anonymous pipes are byte streams, so there is never a message remainder.
    if (lpBytesLeftThisMessage) *lpBytesLeftThisMessage = 0;
    return Pipe->Peek(lpBuffer, nBufferSize, lpBytesRead, lpTotalBytesAvail);
}

BOOL ReadFile(HANDLE hFile, void* lpBuffer, DWORD nNumberOfBytesToRead,
              DWORD* lpNumberOfBytesRead, void*) {
    auto Pipe = ZynObjectAs<TPipeEnd>(hFile);
    // A write end, or a null buffer with a nonzero size, gives ERROR_ACCESS_DENIED. A handle that
    // is not a pipe gives ERROR_INVALID_HANDLE.
    if (!Pipe || !Pipe->IsReadEnd() || (!lpBuffer && nNumberOfBytesToRead)) {
        SetLastError(Pipe ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return Pipe->ReadBytes(lpBuffer, nNumberOfBytesToRead, lpNumberOfBytesRead);
}

BOOL WriteFile(HANDLE hFile, const void* lpBuffer, DWORD nNumberOfBytesToWrite,
               DWORD* lpNumberOfBytesWritten, void*) {
    auto Pipe = ZynObjectAs<TPipeEnd>(hFile);
    if (!Pipe || Pipe->IsReadEnd() || (!lpBuffer && nNumberOfBytesToWrite)) {
        SetLastError(Pipe ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return Pipe->WriteBytes(lpBuffer, nNumberOfBytesToWrite, lpNumberOfBytesWritten);
}

BOOL CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES,
                    LPSECURITY_ATTRIBUTES, BOOL, DWORD, void* lpEnvironment,
                    LPCSTR lpCurrentDirectory, STARTUPINFOA* lpStartupInfo,
                    PROCESS_INFORMATION* lpProcessInformation) {
    // Orphans are collected on each spawn, so zombies of abandoned children last at most until the
    // next CreateProcessA.
    ReapOrphans();
    // cb must be exactly STARTUPINFOA_SIZE; no other layout is accepted.
    if (!lpStartupInfo || lpStartupInfo->cb != STARTUPINFOA_SIZE || !lpProcessInformation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<String> Args = ZynSplitCommandLine(lpCommandLine ? lpCommandLine : "");
    // An explicit application name takes precedence; otherwise the first argument of the command
    // line is the program.
    const String Program = lpApplicationName ? String(lpApplicationName)
                           : Args.empty()    ? String()
                                             : Args[0];
    if (Program.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // When there is only an application name, argv[0] becomes that name.
    if (Args.empty()) Args.push_back(Program);
    if (lpCurrentDirectory && *lpCurrentDirectory && !DirectoryExists(lpCurrentDirectory)) {
        SetLastError(ERROR_DIRECTORY);
        return FALSE;
    }

    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    // Without STARTF_USESTDHANDLES, no file actions are added and the child keeps this process's
    // descriptors 0 to 2.
    if (lpStartupInfo->dwFlags & STARTF_USESTDHANDLES) {
        const HANDLE Std[3] = {lpStartupInfo->hStdInput, lpStartupInfo->hStdOutput,
                               lpStartupInfo->hStdError};
        for (int Target = 0; Target < 3; ++Target) {
            int Fd = FdOfStdHandle(Std[Target]);
            if (Fd >= 0)
                posix_spawn_file_actions_adddup2(&Actions, Fd, Target);
            else  // no handle: the program finds its standard stream closed to nothing
                posix_spawn_file_actions_addopen(&Actions, Target, "/dev/null",
                                                 Target == 0 ? O_RDONLY : O_WRONLY, 0);
        }
    }
    // The child changes directory before the program starts. An empty string keeps the current
    // directory.
    if (lpCurrentDirectory && *lpCurrentDirectory)
        posix_spawn_file_actions_addchdir_np(&Actions, lpCurrentDirectory);

    std::vector<char*> Argv;
    // Argv points into Args and Envp points into EnvStrings, so both vectors must stay unchanged
    // until posix_spawnp returns.
    for (String& A : Args) Argv.push_back(A.data());
    Argv.push_back(nullptr);
    std::vector<String> EnvStrings = lpEnvironment
        ? EnvironmentBlock(static_cast<const char*>(lpEnvironment))
        : EnvironmentBlock(environ);
    PassStartupInfo(*lpStartupInfo, EnvStrings);
    std::vector<char*> Envp;
    for (String& E : EnvStrings) Envp.push_back(E.data());
    Envp.push_back(nullptr);
    char** Env = Envp.data();

    pid_t Pid = 0;
    // Posix_spawnp looks a name without a slash up on PATH. It returns an errno value instead of
    // setting errno.
    int Error = posix_spawnp(&Pid, Program.c_str(), &Actions, nullptr, Argv.data(), Env);
    posix_spawn_file_actions_destroy(&Actions);
    if (Error != 0) {
        ZynSetLastErrorFromErrno(Error);
        return FALSE;
    }
    auto Process = std::make_shared<TProcess>(Pid);
    lpProcessInformation->hProcess = ZynAddHandle(Process);
    lpProcessInformation->hThread = ZynAddHandle(std::make_shared<TProcessThread>(Process));
    lpProcessInformation->dwProcessId = DWORD(Pid);
    // There is no separate main-thread id: both ids are the child's pid.
    lpProcessInformation->dwThreadId = DWORD(Pid);
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE hProcess, DWORD* lpExitCode) {
    auto Process = ZynObjectAs<TProcess>(hProcess);
    if (!Process || !lpExitCode) return FALSE;
    *lpExitCode = Process->ExitCode();
    return TRUE;
}

BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode) {
    auto Process = ZynObjectAs<TProcess>(hProcess);
    if (!Process) return FALSE;
    // Terminate fails only when kill fails, so errno still holds kill's error here.
    if (!Process->Terminate(uExitCode)) {
        ZynSetLastErrorFromErrno(errno);
        return FALSE;
    }
    return TRUE;
}

DWORD GetProcessId(HANDLE Process) {
    auto P = ZynObjectAs<TProcess>(Process);
    return P ? DWORD(P->Pid()) : 0;
}

BOOL TerminateThread(HANDLE hThread, DWORD dwExitCode) {
    auto Thread = ZynObjectAs<TProcessThread>(hThread);
    if (!Thread) return FALSE;
    // Killing the main thread ends the whole process, and dwExitCode becomes the process's exit
    // code.
    return Thread->Process().Terminate(dwExitCode) ? TRUE : FALSE;
}


void GetStartupInfoA(STARTUPINFOA* lpStartupInfo) {
    if (!lpStartupInfo) return;
    *lpStartupInfo = STARTUPINFOA{};
    lpStartupInfo->cb = STARTUPINFOA_SIZE;
    // Only a whole decimal number from 0 to 65535 is accepted. For example, "5" sets the flag with
    // wShowWindow 5, while "5x" or "-1" leaves the flags at 0, as if no show command was given.
    if (const char* Show = std::getenv(ShowWindowVariable); Show && *Show) {
        char* End = nullptr;
        const long Value = std::strtol(Show, &End, 10);
        if (End && *End == '\0' && Value >= 0 && Value <= 0xFFFF) {
            lpStartupInfo->dwFlags |= STARTF_USESHOWWINDOW;
            lpStartupInfo->wShowWindow = WORD(Value);
        }
    }
}
