// The data store against its baselines, measured in the same run:
//   registry: WriteStr + ReadStr through TZYNStoreData against one INSERT OR REPLACE and one
//             SELECT of a single row on the same SQLite database file (the least the store
//             itself must do);
//   INI file: ReadStr of a value of a 1,000-line file against reading the file's bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "platform/win32/profilefolder.h"
#include "platform/win32/registry.h"
#include "system/zyntstoredata.h"

namespace {

void BM_Baseline_SqliteRow(benchmark::State& State) {
    TZYNStoreData Store(nullptr);
    Store.WriteStr("Value", "created");  // the store's file exists from here on
    sqlite3* Db = nullptr;
    sqlite3_open(ZynRegistryStoreFile().c_str(), &Db);
    sqlite3_busy_timeout(Db, 15000);
    sqlite3_exec(Db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                 "CREATE TABLE IF NOT EXISTS bench(name TEXT PRIMARY KEY, value TEXT)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt *Insert = nullptr, *Select = nullptr;
    sqlite3_prepare_v2(Db, "INSERT OR REPLACE INTO bench VALUES(?, ?)", -1, &Insert, nullptr);
    sqlite3_prepare_v2(Db, "SELECT value FROM bench WHERE name = ?", -1, &Select, nullptr);
    for (auto _ : State) {
        sqlite3_bind_text(Insert, 1, "Value", -1, SQLITE_STATIC);
        sqlite3_bind_text(Insert, 2, "some text", -1, SQLITE_STATIC);
        sqlite3_step(Insert);
        sqlite3_reset(Insert);
        sqlite3_bind_text(Select, 1, "Value", -1, SQLITE_STATIC);
        if (sqlite3_step(Select) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_text(Select, 0));
        sqlite3_reset(Select);
    }
    sqlite3_finalize(Insert);
    sqlite3_finalize(Select);
    sqlite3_close(Db);
}

void BM_StoreData_RegistryWriteReadStr(benchmark::State& State) {
    TZYNStoreData Store(nullptr);
    for (auto _ : State) {
        Store.WriteStr("Value", "some text");
        benchmark::DoNotOptimize(Store.ReadStr("Value", ""));
    }
}

String IniFile() {
    static const String Name = [] {
        std::ofstream Out(ZynWindowsFolder() + "/bench.ini");
        for (int S = 0; S < 50; ++S) {
            Out << "[Section" << S << "]\n";
            for (int K = 0; K < 19; ++K) Out << "Key" << K << "=value " << S << "/" << K << "\n";
        }
        Out << "[MySection]\n";
        for (int K = 0; K < 48; ++K) Out << "Key" << K << "=last section " << K << "\n";
        Out << "Value=wanted\n";
        return String("bench.ini");
    }();
    return Name;
}

void BM_Baseline_ReadIniBytes(benchmark::State& State) {
    const String Path = ZynWindowsFolder() + "/" + IniFile();
    char Buffer[65536];
    for (auto _ : State) {
        const int Fd = open(Path.c_str(), O_RDONLY);
        ssize_t N, Total = 0;
        while ((N = read(Fd, Buffer, sizeof Buffer)) > 0) Total += N;
        close(Fd);
        benchmark::DoNotOptimize(Total);
    }
}

void BM_StoreData_IniReadStr(benchmark::State& State) {
    TZYNStoreData Store(nullptr);
    Store.GetDataStore()->SetDatatype(sIniFile);
    Store.GetDataStore()->GetInifile()->SetIniFilename(IniFile());
    if (Store.ReadStr("Value", "") != "wanted") State.SkipWithError("the value was not found");
    for (auto _ : State) benchmark::DoNotOptimize(Store.ReadStr("Value", ""));
}

}  // namespace

BENCHMARK(BM_Baseline_SqliteRow);
BENCHMARK(BM_StoreData_RegistryWriteReadStr);
BENCHMARK(BM_Baseline_ReadIniBytes);
BENCHMARK(BM_StoreData_IniReadStr);

int main(int argc, char** argv) {
    // A profile folder of its own, so that the benchmark never touches the user's registry.
    char Folder[] = "/tmp/zyn-bench-XXXXXX";
    if (!mkdtemp(Folder)) return 1;
    setenv("ZYN_PROFILE", Folder, 1);
    ZynForceFolder(ZynWindowsFolder());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove((String(Folder) + "/windows/bench.ini").c_str());
    return 0;
}
