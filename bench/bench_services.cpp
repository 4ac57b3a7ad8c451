// The command pipe and the disk monitor against the raw system calls they stand on, measured in
// the same run:
//   - 100 MiB from `cat` through TZYNCmdPipe to OnReceiveData, against reading the same
//     program's output pipe directly;
//   - the CPU time the process spends while a piped program sleeps (should be near zero);
//   - the latency from a file creation to OnChangeOccured, against waiting on the change
//     notification directly.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "platform/rtl/files.h"
#include "platform/win32/changenotify.h"
#include "platform/win32/process.h"
#include "system/zyntcmdpipe.h"
#include "system/zyntdiskmonitor.h"

namespace {

// 100 << 20 is 104,857,600 bytes, exactly 100 of the 1 MiB blocks written below.
constexpr size_t PayloadSize = 100u << 20;

const String& Payload() {
    // The function-local static writes the file only on the first call in the process; later
    // benchmarks reuse its name.
    static const String File = [] {
        String Name = "/tmp/zyn-bench-payload.bin";
        std::ofstream Out(Name, std::ios::binary);
        String Block(1 << 20, 'x');
        for (size_t I = 0; I < PayloadSize / Block.size(); ++I) Out << Block;
        return Name;
    }();
    return File;
}

void BM_Baseline_PipeReadDirect(benchmark::State& State) {
    for (auto _ : State) {
        HANDLE Read, Write;
        CreatePipe(&Read, &Write, nullptr, 0);
        STARTUPINFOA Si{};
        Si.cb = STARTUPINFOA_SIZE;
        Si.dwFlags = STARTF_USESTDHANDLES;
        Si.hStdOutput = Write;
        PROCESS_INFORMATION Pi{};
        String Line = "cat " + Payload();
        CreateProcessA(nullptr, Line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &Si, &Pi);
        // The parent closes its copy of the write end, so ReadFile fails and ends the loop once
        // cat exits.
        CloseHandle(Write);
        static char Buffer[1023];
        size_t Total = 0;
        DWORD N = 0;
        while (ReadFile(Read, Buffer, sizeof Buffer, &N, nullptr)) Total += N;
        benchmark::DoNotOptimize(Total);
        CloseHandle(Read);
        CloseHandle(Pi.hProcess);
        CloseHandle(Pi.hThread);
    }
    // With Iterations(3), 3 × 104,857,600 bytes are reported.
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(PayloadSize));
}

void BM_CmdPipeReceive(benchmark::State& State) {
    for (auto _ : State) {
        TZYNCmdPipe Pipe(nullptr);
        size_t Total = 0;
        bool Done = false;
        // Total must reach PayloadSize by the time OnFinished has run, or the iteration is marked
        // as lost output.
        Pipe.SetOnReceiveData([&](TObject*, const String& Data) { Total += Data.size(); });
        Pipe.SetOnFinished([&](TObject*) { Done = true; });
        Pipe.Execute("cat " + Payload(), "");
        while (!Done) CheckSynchronize(10);
        if (Total != PayloadSize) State.SkipWithError("lost output");
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(PayloadSize));
}

// CPU seconds of the whole process per wall second while the child sleeps.
void BM_CmdPipeIdleCpu(benchmark::State& State) {
    for (auto _ : State) {
        TZYNCmdPipe Pipe(nullptr);
        bool Done = false;
        Pipe.SetOnFinished([&](TObject*) { Done = true; });
        const std::clock_t Cpu0 = std::clock();
        const auto Wall0 = std::chrono::steady_clock::now();
        Pipe.Execute("sleep 1", "");
        while (!Done) CheckSynchronize(50);
        // std::clock counts CPU time of the whole process; 0.02 s of CPU over 1.0 s of wall time
        // gives 0.02.
        const double Cpu = double(std::clock() - Cpu0) / CLOCKS_PER_SEC;
        const double Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - Wall0).count();
        // The counter is assigned in each iteration, so the last iteration's value is the one
        // reported.
        State.counters["cpu_per_wall"] = Cpu / Wall;
    }
}

String WatchedFolder() {
    String Folder = "/tmp/zyn-bench-watch";
    ForceDirectories(Folder);
    return Folder;
}

void BM_Baseline_ChangeNotificationLatency(benchmark::State& State) {
    const String Folder = WatchedFolder();
    // With FALSE, only file-name changes in the folder itself signal the handle.
    HANDLE H = FindFirstChangeNotificationA(Folder.c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME);
    int I = 0;
    for (auto _ : State) {
        const String Name = Folder + "/f" + std::to_string(I++);
        std::ofstream(Name) << "x";
        WaitForSingleObject(H, 5000);
        // Re-arms the handle for the next change; each wait gives up after 5000 ms.
        FindNextChangeNotification(H);
        State.PauseTiming();
        // The deletion's notification is consumed with timing paused, so the next timed wait
        // cannot return on it.
        DeleteFile(Name);
        WaitForSingleObject(H, 5000);
        FindNextChangeNotification(H);
        State.ResumeTiming();
    }
    FindCloseChangeNotification(H);
}

void BM_DiskMonitorLatency(benchmark::State& State) {
    const String Folder = WatchedFolder();
    TZYNDiskMonitor Monitor(nullptr);
    TZYNDiskLocation* L = Monitor.GetLocations()->Add();
    L->SetLocation(Folder);
    int Changes = 0;
    L->SetOnChangeOccured([&](TObject*) { ++Changes; });
    // Up to 200 ms of synchronizing before timing starts, so the monitor is watching before the
    // first file appears.
    for (int Settle = 0; Settle < 20; ++Settle) CheckSynchronize(10);
    int I = 0;
    for (auto _ : State) {
        const String Name = Folder + "/m" + std::to_string(I++);
        const int Before = Changes;
        std::ofstream(Name) << "x";
        while (Changes == Before) CheckSynchronize(1);
        State.PauseTiming();
        DeleteFile(Name);
        // Waiting for the deletion's change keeps it from ending the next timed wait early.
        const int AfterCreate = Changes;
        while (Changes == AfterCreate) CheckSynchronize(1);
        State.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_Baseline_PipeReadDirect)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CmdPipeReceive)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CmdPipeIdleCpu)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Baseline_ChangeNotificationLatency)->Unit(benchmark::kMicrosecond)->Iterations(50);
BENCHMARK(BM_DiskMonitorLatency)->Unit(benchmark::kMicrosecond)->Iterations(50);
BENCHMARK_MAIN();
