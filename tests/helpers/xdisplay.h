// A private X display (Xvfb on a display number the server picks itself) for tests and
// benchmarks of the presenter, and the X tools run against it while the model's message loop
// keeps turning: the presenter answers the X server from inside that loop, so a tool that
// waits for the window (xdotool search --sync, xwd) must not block it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/user.h"

extern char** environ;

namespace ZynX {

using Clock = std::chrono::steady_clock;

// Turns the model's message loop for a moment: waits (through the presenter, when one is
// installed) at most Ms milliseconds, then runs what came.
inline void Turn(DWORD Ms = 10) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, Ms, QS_ALLINPUT);
    ZynPumpMessages();
}

// Turns the loop until Done() or TimeoutMs passes; Done()'s last answer.
inline bool TurnUntil(const std::function<bool()>& Done, int TimeoutMs = 10000) {
    const auto Deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs);
    while (!Done()) {
        if (Clock::now() > Deadline) return Done();
        Turn();
    }
    return true;
}

// A program started with its standard output on a pipe.
struct TSpawned {
    pid_t Pid = -1;
    int Out = -1;
};

inline TSpawned Spawn(const std::vector<std::string>& Argv) {
    TSpawned S;
    int Pipe[2];
    if (pipe2(Pipe, O_CLOEXEC) != 0) return S;
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_adddup2(&Actions, Pipe[1], 1);
    std::vector<char*> Args;
    for (const std::string& A : Argv) Args.push_back(const_cast<char*>(A.c_str()));
    Args.push_back(nullptr);
    if (posix_spawnp(&S.Pid, Args[0], &Actions, nullptr, Args.data(), environ) != 0) S.Pid = -1;
    posix_spawn_file_actions_destroy(&Actions);
    close(Pipe[1]);
    S.Out = Pipe[0];
    return S;
}

// Runs a program to its end while the message loop turns; its exit code (-1 when it could
// not start or overstayed TimeoutMs and was killed) and its output.
inline int RunTool(const std::vector<std::string>& Argv, std::string* Output = nullptr,
               int TimeoutMs = 20000) {
    TSpawned S = Spawn(Argv);
    if (S.Pid < 0) return -1;
    fcntl(S.Out, F_SETFL, O_NONBLOCK);
    const auto Deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs);
    int Status = 0;
    std::string Text;
    for (;;) {
        char Chunk[4096];
        for (ssize_t N; (N = read(S.Out, Chunk, sizeof Chunk)) > 0;) Text.append(Chunk, N);
        if (waitpid(S.Pid, &Status, WNOHANG) == S.Pid) break;
        if (Clock::now() > Deadline) {
            kill(S.Pid, SIGKILL);
            waitpid(S.Pid, &Status, 0);
            close(S.Out);
            return -1;
        }
        Turn(5);
    }
    char Chunk[4096];
    for (ssize_t N; (N = read(S.Out, Chunk, sizeof Chunk)) > 0;) Text.append(Chunk, N);
    close(S.Out);
    if (Output) *Output = Text;
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

// Xvfb with one screen of Width × Height at 24 bits; DISPLAY points at it while it lives.
class TXServer {
public:
    static bool Installed() { return std::filesystem::exists("/usr/bin/Xvfb"); }

    TXServer(int Width = 1280, int Height = 1024) {
        int Pipe[2];
        if (pipe(Pipe) != 0) return;
        posix_spawn_file_actions_t Actions;
        posix_spawn_file_actions_init(&Actions);
        posix_spawn_file_actions_addclose(&Actions, Pipe[0]);
        // Quiet: the server's notes are not the test's output.
        posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
        const std::string Fd = std::to_string(Pipe[1]);
        const std::string Screen = std::to_string(Width) + "x" + std::to_string(Height) + "x24";
        const char* Argv[] = {"/usr/bin/Xvfb", "-displayfd", Fd.c_str(), "-screen", "0",
                              Screen.c_str(), "-nolisten", "tcp", "-noreset", nullptr};
        if (posix_spawn(&FPid, Argv[0], &Actions, nullptr, const_cast<char**>(Argv), environ) != 0)
            FPid = -1;
        posix_spawn_file_actions_destroy(&Actions);
        close(Pipe[1]);
        // The server writes its display number when it is ready for clients.
        std::string Number;
        pollfd P{Pipe[0], POLLIN, 0};
        const auto Deadline = Clock::now() + std::chrono::seconds(15);
        while (FPid > 0 && Clock::now() < Deadline && poll(&P, 1, 100) >= 0) {
            char C;
            if (!(P.revents & (POLLIN | POLLHUP))) continue;
            if (read(Pipe[0], &C, 1) != 1 || C == '\n') break;
            Number += C;
        }
        close(Pipe[0]);
        if (Number.empty()) return;
        FDisplay = ":" + Number;
        setenv("DISPLAY", FDisplay.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    ~TXServer() {
        if (FPid > 0) {
            kill(FPid, SIGTERM);
            waitpid(FPid, nullptr, 0);
        }
    }
    TXServer(const TXServer&) = delete;
    TXServer& operator=(const TXServer&) = delete;

    // ":N", or empty when the server did not start.
    const std::string& Display() const { return FDisplay; }

private:
    pid_t FPid = -1;
    std::string FDisplay;
};

// The X window of this process (the presenter's), found by its process id; empty when none
// shows within the time-out.
inline std::string PresenterWindow() {
    std::string Out;
    if (RunTool({"xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(getpid())},
            &Out, 15000) != 0)
        return {};
    return Out.substr(0, Out.find('\n'));
}

}  // namespace ZynX
