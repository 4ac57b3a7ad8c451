// The desktop session against its baseline, measured in the same run between the same two
// processes:
//   SendMessage to a window of another process and its answer, against one round trip over a
//   Unix socket pair (a thread of the other process echoes the bytes back);
//   a broadcast to 50 windows in 5 processes (10 each), answered by all.
// The program starts copies of itself as the other processes ("child" mode).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/session.h"
#include "platform/win32/user.h"

extern char** environ;

namespace {

constexpr UINT WM_BENCH = WM_USER + 1;

LRESULT ChildProc(HWND H, UINT M, WPARAM W, LPARAM L) {
    if (M == WM_BENCH) return static_cast<LRESULT>(W + 1);
    return DefWindowProc(H, M, W, L);
}

// The other process: COUNT windows, and an echo thread on the inherited socket (if any).
int Child(int Count, int EchoFd) {
    if (EchoFd >= 0)
        std::thread([EchoFd] {
            char B[64];
            for (;;) {
                const ssize_t N = read(EchoFd, B, sizeof B);
                if (N <= 0 || write(EchoFd, B, static_cast<size_t>(N)) != N) return;
            }
        }).detach();
    WNDCLASS C{};
    C.lpfnWndProc = WndProcOf(ChildProc);
    C.lpszClassName = "BenchChild";
    RegisterClass(&C);
    for (int I = 0; I < Count; ++I)
        CreateWindowEx(0, "BenchChild", "bench", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                       nullptr);
    ZynJoinSession();
    std::printf("ready\n");
    std::fflush(stdout);
    MSG M;
    while (GetMessage(&M, nullptr, 0, 0) > 0) DispatchMessage(&M);
    return 0;
}

std::string Self;
std::vector<pid_t> Children;

pid_t Start(int Count, int EchoFd) {
    const std::string CountText = std::to_string(Count), FdText = std::to_string(EchoFd);
    char* Argv[] = {Self.data(), const_cast<char*>("child"), const_cast<char*>(CountText.c_str()),
                    const_cast<char*>(FdText.c_str()), nullptr};
    pid_t Pid = -1;
    posix_spawn(&Pid, Self.c_str(), nullptr, nullptr, Argv, environ);
    Children.push_back(Pid);
    return Pid;
}

// Waits until the session lists Count windows of the class.
void AwaitWindows(size_t Count) {
    for (int I = 0; I < 2000; ++I) {
        size_t N = 0;
        for (const auto& W : ZynSessionWindows()) N += W.ClassName == "BenchChild";
        if (N >= Count) return;
        usleep(5000);
    }
}

int EchoEnd = -1;
HWND Peer = nullptr;

void BM_Baseline_SocketPairRoundTrip(benchmark::State& State) {
    char B[32] = "WM_USER+1 and its answer";
    for (auto _ : State) {
        if (write(EchoEnd, B, sizeof B) != sizeof B) State.SkipWithError("write");
        size_t Got = 0;
        while (Got < sizeof B) {
            const ssize_t N = read(EchoEnd, B + Got, sizeof B - Got);
            if (N <= 0) break;
            Got += static_cast<size_t>(N);
        }
    }
}
BENCHMARK(BM_Baseline_SocketPairRoundTrip)->UseRealTime();

void BM_SendMessageToAnotherProcess(benchmark::State& State) {
    WPARAM V = 0;
    for (auto _ : State) V = static_cast<WPARAM>(SendMessage(Peer, WM_BENCH, V, 0));
    if (V != static_cast<WPARAM>(State.iterations())) State.SkipWithError("wrong answers");
}
BENCHMARK(BM_SendMessageToAnotherProcess)->UseRealTime();

void BM_BroadcastTo50WindowsIn5Processes(benchmark::State& State) {
    for (auto _ : State) SendMessage(HWND_BROADCAST, WM_BENCH, 0, 0);
}
BENCHMARK(BM_BroadcastTo50WindowsIn5Processes)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "child") == 0)
        return Child(std::atoi(argv[2]), std::atoi(argv[3]));
    Self = argv[0];
    char Folder[] = "/tmp/zynbench-session-XXXXXX";
    if (!mkdtemp(Folder)) return 1;
    setenv("ZYN_SESSION", Folder, 1);
    ZynJoinSession();
    int Pair[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, Pair);
    EchoEnd = Pair[0];
    Start(1, Pair[1]);
    close(Pair[1]);
    AwaitWindows(1);
    Peer = FindWindow("BenchChild", nullptr);
    // 50 windows in 5 processes: the echoing child has 1, the other four 10, 10, 10 and 19.
    for (int Count : {10, 10, 10, 19}) Start(Count, -1);
    AwaitWindows(50);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (pid_t P : Children) kill(P, SIGKILL);
    for (pid_t P : Children) waitpid(P, nullptr, 0);
    std::string Remove = std::string("rm -rf ") + Folder;
    return std::system(Remove.c_str()) == 0 ? 0 : 1;
}
