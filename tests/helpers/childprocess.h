// Runs a helper program as a real child process for tests that need more than one process:
// its standard output comes back line by line, and every wait is bounded, so a test never hangs
// on a child (a child that overstays is killed).
#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

extern char** environ;

class TChildProcess {
public:
    // Starts Program with Args; its environment is this process's (so it shares the profile
    // folder of the test).
    TChildProcess(const std::string& Program, const std::vector<std::string>& Args) {
        int Pipe[2];
        if (pipe(Pipe) != 0) return;
        posix_spawn_file_actions_t Actions;
        posix_spawn_file_actions_init(&Actions);
        posix_spawn_file_actions_adddup2(&Actions, Pipe[1], 1);
        posix_spawn_file_actions_addclose(&Actions, Pipe[0]);
        std::vector<char*> Argv;
        Argv.push_back(const_cast<char*>(Program.c_str()));
        for (const std::string& A : Args) Argv.push_back(const_cast<char*>(A.c_str()));
        Argv.push_back(nullptr);
        if (posix_spawn(&FPid, Program.c_str(), &Actions, nullptr, Argv.data(), environ) != 0)
            FPid = -1;
        posix_spawn_file_actions_destroy(&Actions);
        close(Pipe[1]);
        FOut = Pipe[0];
    }
    ~TChildProcess() {
        if (FPid > 0 && !FReaped) {
            kill(FPid, SIGKILL);
            waitpid(FPid, nullptr, 0);
        }
        if (FOut >= 0) close(FOut);
    }
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    bool Started() const { return FPid > 0; }

    // The next line of output (without its '\n'); false at the end of the output or when
    // TimeoutMs passes first.
    bool ReadLine(std::string& Line, int TimeoutMs = 20000) {
        const auto Deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs);
        for (;;) {
            const auto Eol = FBuffer.find('\n');
            if (Eol != std::string::npos) {
                Line = FBuffer.substr(0, Eol);
                FBuffer.erase(0, Eol + 1);
                return true;
            }
            if (FEof) return false;
            const auto Left =
                std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - Clock::now());
            pollfd P{FOut, POLLIN, 0};
            if (poll(&P, 1, static_cast<int>(std::max<long long>(Left.count(), 0))) <= 0) {
                if (Clock::now() >= Deadline) return false;
                continue;
            }
            char Chunk[4096];
            const ssize_t N = read(FOut, Chunk, sizeof Chunk);
            if (N <= 0)
                FEof = true;
            else
                FBuffer.append(Chunk, static_cast<size_t>(N));
        }
    }

    // Waits for the child to end; its exit code, or -1 when it was killed or had to be.
    int Wait(int TimeoutMs = 60000) {
        const auto Deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs);
        int Status = 0;
        for (;;) {
            const pid_t R = waitpid(FPid, &Status, WNOHANG);
            if (R == FPid) break;
            if (Clock::now() > Deadline) {
                kill(FPid, SIGKILL);
                waitpid(FPid, &Status, 0);
                FReaped = true;
                return -1;
            }
            usleep(2000);
        }
        FReaped = true;
        return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    }

    // Kills the child at once (SIGKILL: no handler, no clean-up) and reaps it.
    void Kill() {
        kill(FPid, SIGKILL);
        Wait();
    }

private:
    using Clock = std::chrono::steady_clock;
    pid_t FPid = -1;
    int FOut = -1;
    bool FReaped = false;
    bool FEof = false;
    std::string FBuffer;
};

#ifdef ZYN_STORECHILD
// The helper program built for the tests.
inline std::string StoreChild() {
    return ZYN_STORECHILD;
}
#endif

// A moment a little in the future on the real clock, for children that should start working
// together: pass it as an argument and let each child sleep until then.
inline std::string StartInMs(int Ms) {
    timespec Now;
    clock_gettime(CLOCK_REALTIME, &Now);
    const long long At = Now.tv_sec * 1000LL + Now.tv_nsec / 1000000 + Ms;
    return std::to_string(At);
}
