// The registry store's connection and upkeep: opening the database, transactions, folding the
// write-ahead log back into the database file (after a quiet time and when the process ends),
// the integrity check and the online backup.
//
// The database runs in WAL mode: a commit appends to registry.db-wal, and only a checkpoint
// copies the pages into registry.db. The file alone is complete only after a checkpoint, so
// the store checkpoints once it has been quiet for a moment and when the process ends, and
// closes its connection then (the last connection of all processes deletes the log).
#include "platform/win32/registry_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/rtl/format.h"
#include "platform/win32/fontfiles.h"
#include "platform/win32/profilefolder.h"
#include "platform/win32/registry.h"

namespace zynreg {

namespace {

constexpr int SchemaVersion = 1;
// How long the store must be left alone before a checkpoint runs, and how often one that
// readers of other processes held up is tried again.
constexpr int QuietMs = 1000;
constexpr int CheckpointTries = 5;
// How long the end of the process waits for other processes' readers and writers.
constexpr int ExitWaitMs = 1000;

const char* const RootRows =
    "INSERT INTO keys(id, parent, name, written) VALUES"
    " (1, 0, 'HKEY_CLASSES_ROOT', 0), (2, 0, 'HKEY_CURRENT_USER', 0),"
    " (3, 0, 'HKEY_LOCAL_MACHINE', 0), (4, 0, 'HKEY_USERS', 0),"
    " (6, 0, 'HKEY_CURRENT_CONFIG', 0), (7, 0, 'HKEY_DYN_DATA', 0);";

const char* const Schema =
    "CREATE TABLE keys("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  parent INTEGER NOT NULL,"
    "  name TEXT NOT NULL COLLATE NOCASE,"
    "  written INTEGER NOT NULL,"
    "  UNIQUE(parent, name));"
    "CREATE TABLE vals("
    "  seq INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  key INTEGER NOT NULL,"
    "  name TEXT NOT NULL COLLATE NOCASE,"
    "  type INTEGER NOT NULL,"
    "  data BLOB NOT NULL,"
    "  UNIQUE(key, name));";

bool FileExists(const String& File) {
    struct stat St;
    return stat(File.c_str(), &St) == 0;
}

// The process that opened the connection; a child made by fork() must not touch it.
pid_t Owner = 0;

void CloseAtExit();

// A new registry lists the system's fonts in its Fonts keys (both the NT and the older
// family's), as an installed system's registry does: "DejaVu Sans Bold (TrueType)" = the file.
void SeedFontsKeys(TStore& S) {
    const char* const Paths[][4] = {{"Software", "Microsoft", "Windows NT", "CurrentVersion"},
                                    {"Software", "Microsoft", "Windows", "CurrentVersion"}};
    for (const auto& Path : Paths) {
        int64_t Id = 3;  // HKEY_LOCAL_MACHINE
        std::vector<String> Parts(std::begin(Path), std::end(Path));
        Parts.push_back("Fonts");
        for (const String& Part : Parts) {
            TStatement Find(S, "SELECT id FROM keys WHERE parent = ? AND name = ?");
            if (Find.Bind(1, Id).Bind(2, Part).Step()) {
                Id = Find.Int(0);
                continue;
            }
            TStatement Ins(S, "INSERT INTO keys(parent, name, written) VALUES(?, ?, 0)");
            Ins.Bind(1, Id).Bind(2, Part).Run();
            Id = sqlite3_last_insert_rowid(S.Db());
        }
        for (const TZynFontFile& F : ZynSystemFontFiles()) {
            const String Data = F.File + '\0';
            TStatement Ins(S, "INSERT OR REPLACE INTO vals(key, name, type, data) VALUES(?, ?, ?, ?)");
            Ins.Bind(1, Id).Bind(2, F.FullName + " (TrueType)").Bind(3, static_cast<int64_t>(REG_SZ));
            Ins.BindBlob(4, reinterpret_cast<const Byte*>(Data.data()), static_cast<DWORD>(Data.size()));
            Ins.Run();
        }
    }
}

}  // namespace

String& LastStoreError() {
    thread_local String Text;
    return Text;
}

// --- the connection --------------------------------------------------------------------------

void TStore::Open(bool Write) {
    const String File = ZynRegistryStoreFile();
    if (FDb && File == FFile && !(FStandIn && (Write || FileExists(File)))) return;
    if (File != FFile && !FFile.empty()) ++Generation;
    Close();
    FFile = File;
    FStandIn = !Write && !FileExists(File);
    if (!FStandIn) {
        const String Folder = File.substr(0, File.find_last_of('/'));
        if (!ZynForceFolder(Folder))
            throw TStoreFailure{ERROR_CANTOPEN,
                                Format("Registry store %s cannot be opened: its folder cannot be "
                                       "created",
                                       {File})};
    }
    const int Rc =
        sqlite3_open_v2(FStandIn ? ":memory:" : File.c_str(), &FDb,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    try {
        if (Rc != SQLITE_OK) Fail(Rc);
        sqlite3_extended_result_codes(FDb, 1);
        sqlite3_busy_timeout(FDb, BusyTimeoutMs);
        Exec("PRAGMA journal_mode=WAL");
        // With WAL, NORMAL loses no committed write when a process dies; only a power cut
        // may take back the last few, and never leaves the file inconsistent.
        Exec("PRAGMA synchronous=NORMAL");
        CreateSchema();
    } catch (...) {
        Close();
        throw;
    }
    if (!Owner) {
        Owner = getpid();
        std::atexit(CloseAtExit);
    }
}

void TStore::Close() {
    for (auto& [Sql, Stmt] : FCache) sqlite3_finalize(Stmt);
    FCache.clear();
    if (FDb) sqlite3_close_v2(FDb);
    FDb = nullptr;
    FStandIn = false;
}

sqlite3_stmt* TStore::Prepare(const char* Sql) {
    auto It = FCache.find(Sql);
    if (It != FCache.end()) return It->second;
    sqlite3_stmt* Stmt = nullptr;
    const int Rc = sqlite3_prepare_v3(FDb, Sql, -1, SQLITE_PREPARE_PERSISTENT, &Stmt, nullptr);
    if (Rc != SQLITE_OK) Fail(Rc);
    FCache.emplace(Sql, Stmt);
    return Stmt;
}

void TStore::Exec(const char* Sql) {
    const int Rc = sqlite3_exec(FDb, Sql, nullptr, nullptr, nullptr);
    if (Rc != SQLITE_OK) Fail(Rc);
}

void TStore::Fail(int Rc) {
    const String Why = FDb ? String(sqlite3_errmsg(FDb)) : String(sqlite3_errstr(Rc));
    LONG Code;
    String Text;
    switch (Rc & 0xFF) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            Code = ERROR_BADDB;
            Text = Format("Registry store %s is damaged: %s", {FFile, Why});
            break;
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            Code = ERROR_CANTOPEN;
            Text = Format("Registry store %s cannot be opened: %s", {FFile, Why});
            break;
        case SQLITE_READONLY:
            Code = ERROR_CANTWRITE;
            Text = Format("Registry store %s cannot be written: %s", {FFile, Why});
            break;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            Code = ERROR_BUSY;
            Text = Format("Registry store %s stayed locked by another process: %s", {FFile, Why});
            break;
        case SQLITE_NOMEM:
            Code = ERROR_OUTOFMEMORY;
            Text = Format("Registry store %s: %s", {FFile, Why});
            break;
        default:
            Code = ERROR_REGISTRY_IO_FAILED;
            Text = Format("Registry store %s: input or output failed: %s", {FFile, Why});
            break;
    }
    // After the file was found damaged or unreadable, start afresh at the next call: the
    // file may have been repaired or replaced meanwhile.
    if (Code == ERROR_BADDB || Code == ERROR_CANTOPEN) FReopen = true;
    throw TStoreFailure{Code, Text};
}

void TStore::CreateSchema() {
    if (UserVersion() == SchemaVersion) return;
    Exec("BEGIN IMMEDIATE");
    try {
        const int Version = UserVersion();
        if (Version == 0) {
            Exec(Schema);
            Exec(RootRows);
            SeedFontsKeys(*this);
            Exec("PRAGMA user_version=1");
        } else if (Version != SchemaVersion) {
            throw TStoreFailure{
                ERROR_BADDB,
                Format("Registry store %s has the unknown format version %d", {FFile, Version})};
        }
        Exec("COMMIT");
    } catch (...) {
        sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

int TStore::UserVersion() {
    TStatement S(*this, "PRAGMA user_version");
    return S.Step() ? static_cast<int>(S.Int(0)) : 0;
}

TStatement::TStatement(TStore& Store, const char* Sql) : FStore(Store), FStmt(Store.Prepare(Sql)) {}

bool TStatement::Step() {
    const int Rc = sqlite3_step(FStmt);
    if (Rc == SQLITE_ROW) return true;
    if (Rc == SQLITE_DONE) return false;
    FStore.Fail(Rc);
}

TStore& Store() {
    static TStore* Instance = new TStore;  // never destroyed: calls may come from static dtors
    return *Instance;
}

// --- transactions ----------------------------------------------------------------------------

namespace {

// Runs Once under the process lock, trying again while SQLite answers "busy" without waiting
// (another process creating the store or switching it to WAL, recovering the write-ahead
// log): the attempt left nothing behind, so it is repeated until the busy time-out passed.
LONG Guarded(const std::function<LONG(TStore&)>& Once) {
    TStore& S = Store();
    std::lock_guard Guard(S.Lock);
    LastStoreError().clear();
    ++S.Depth;
    struct TLeave {
        TStore& S;
        ~TLeave() { --S.Depth; }
    } Leave{S};
    const auto Deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(BusyTimeoutMs);
    for (int Attempt = 0;; ++Attempt) {
        try {
            return Once(S);
        } catch (const TStoreFailure& F) {
            if (F.Code == ERROR_BUSY && std::chrono::steady_clock::now() < Deadline) {
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(std::min(5 + 5 * Attempt, 50)));
                continue;
            }
            LastStoreError() = F.Text;
            return F.Code;
        }
    }
}

void OpenForCall(TStore& S, bool Write) {
    if (S.TakeReopen()) S.Close();
    S.Open(Write);
}

// One transaction: writing ones take the write lock at once and run the write hook before
// the commit; a body that returns an error is rolled back.
LONG TransactOnce(TStore& S, bool Write, const TBody& Body) {
    OpenForCall(S, Write);
    TStatement(S, Write ? "BEGIN IMMEDIATE" : "BEGIN").Run();
    LONG Result;
    try {
        Result = Body(S);
        if (Result == ERROR_SUCCESS && Write && S.WriteHook) S.WriteHook();
        TStatement(S, Result == ERROR_SUCCESS ? "COMMIT" : "ROLLBACK").Run();
    } catch (...) {
        S.RollbackQuietly();
        throw;
    }
    if (Write && Result == ERROR_SUCCESS) S.NoteWrite();
    return Result;
}

}  // namespace

LONG Transact(bool Write, const TBody& Body) {
    return Guarded([&](TStore& S) { return TransactOnce(S, Write, Body); });
}

LONG WithStore(bool Write, const TBody& Body) {
    return Guarded([&](TStore& S) {
        OpenForCall(S, Write);
        return Body(S);
    });
}

// --- folding the log back ----------------------------------------------------------------------

void TStore::Checkpoint(int WaitMs) {
    if (!FDb || FStandIn) return;
    sqlite3_busy_timeout(FDb, WaitMs);
    sqlite3_wal_checkpoint_v2(FDb, nullptr,
                              WaitMs ? SQLITE_CHECKPOINT_FULL : SQLITE_CHECKPOINT_PASSIVE, nullptr,
                              nullptr);
    sqlite3_busy_timeout(FDb, BusyTimeoutMs);
}

void TStore::NoteWrite() {
    std::lock_guard Guard(FTimerLock);
    FDue = std::chrono::steady_clock::now() + std::chrono::milliseconds(QuietMs);
    if (FTimerRunning || FTimerStop) return;
    // The previous timer thread has ended (or is about to): collect it before the next.
    if (FTimer.joinable()) FTimer.join();
    FTimerRunning = true;
    FTimer = std::thread([this] { CheckpointerLoop(); });
}

void TStore::CheckpointerLoop() {
    std::unique_lock Timer(FTimerLock);
    for (int Tries = 0; Tries < CheckpointTries;) {
        if (FTimerStop) break;
        if (std::chrono::steady_clock::now() < FDue) {
            FTimerWake.wait_until(Timer, FDue);
            continue;
        }
        Timer.unlock();
        bool Done = true;
        {
            std::lock_guard Guard(Lock);
            if (FDb && !FStandIn) {
                int Log = 0, Copied = 0;
                sqlite3_wal_checkpoint_v2(FDb, nullptr, SQLITE_CHECKPOINT_PASSIVE, &Log, &Copied);
                Done = Copied >= Log;
            }
        }
        Timer.lock();
        if (std::chrono::steady_clock::now() < FDue) continue;  // written meanwhile
        if (Done) break;
        // A reader of another process held part of the log: try again after another while.
        ++Tries;
        FDue = std::chrono::steady_clock::now() + std::chrono::milliseconds(QuietMs);
    }
    FTimerRunning = false;
}

void TStore::StopCheckpointer() {
    {
        std::lock_guard Guard(FTimerLock);
        FTimerStop = true;
    }
    FTimerWake.notify_all();
}

void TStore::JoinCheckpointer() {
    if (FTimer.joinable()) FTimer.join();
}

namespace {

// The end of the process: fold the log back and close, so that the database file alone holds
// everything. A call still under way on another thread is not waited for long, and one that
// ends the process from inside a call (a write hook) leaves its transaction alone.
// Takes the lock, trying for at most Ms milliseconds. Polled, not a timed wait: the thread
// sanitizer of our compiler does not see a lock taken by a timed wait, and then reports its
// unlock as a fault.
bool LockWithin(std::unique_lock<std::recursive_timed_mutex>& Guard, int Ms) {
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
    while (!Guard.try_lock()) {
        if (std::chrono::steady_clock::now() >= Deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void CloseAtExit() {
    if (getpid() != Owner) return;
    TStore& S = Store();
    S.StopCheckpointer();
    {
        std::unique_lock Guard(S.Lock, std::defer_lock);
        if (!LockWithin(Guard, ExitWaitMs) || S.Depth) return;
        S.Checkpoint(ExitWaitMs);
        S.Close();
    }
    // Joined only now: the thread may have been waiting for the lock.
    S.JoinCheckpointer();
}

// Reads the write-ahead log's shared index: the last frame written (mxFrame) and the frames
// already copied into the database file (nBackfill), at their places in SQLite's documented
// WAL-index layout. Only valid while a connection has the log open.
bool ReadLogIndex(const String& File, uint32_t& Written, uint32_t& Copied) {
    const int Fd = open((File + "-shm").c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0) return false;
    unsigned char Header[136];
    const bool Read = pread(Fd, Header, sizeof Header, 0) == sizeof Header;
    close(Fd);
    uint32_t Version;
    std::memcpy(&Version, Header, 4);
    // Two copies of the header, the same when it is settled; isInit at byte 12.
    if (!Read || Version != 3007000 || !Header[12] || std::memcmp(Header, Header + 48, 48) != 0)
        return false;
    std::memcpy(&Written, Header + 16, 4);
    std::memcpy(&Copied, Header + 96, 4);
    return true;
}

off_t FileSize(const String& File) {
    struct stat St;
    return stat(File.c_str(), &St) == 0 ? St.st_size : 0;
}

}  // namespace

}  // namespace zynreg

using namespace zynreg;

void ZynRegistryCloseStore() {
    TStore& S = Store();
    std::lock_guard Guard(S.Lock);
    S.Close();
}

bool ZynRegistryCheckStore(String& Report) {
    Report.clear();
    const LONG Rc = Transact(false, [&](TStore& S) -> LONG {
        TStatement Q(S, "PRAGMA integrity_check");
        while (Q.Step()) {
            const String Line = Q.Text(0);
            if (Line != "ok") Report += Line + "\n";
        }
        return ERROR_SUCCESS;
    });
    if (Rc != ERROR_SUCCESS) Report = ZynRegistryErrorText();
    return Rc == ERROR_SUCCESS && Report.empty();
}

LONG ZynRegistryLogBacklog(DWORD& Pages) {
    Pages = 0;
    return WithStore(false, [&](TStore& S) -> LONG {
        if (S.IsStandIn()) return ERROR_SUCCESS;
        // A read transaction makes SQLite bring the log's index up to date first.
        TStatement(S, "BEGIN").Run();
        TStatement Q(S, "SELECT count(*) FROM keys WHERE id = 1");
        Q.Step();
        uint32_t Written = 0, Copied = 0;
        if (ReadLogIndex(S.File(), Written, Copied))
            Pages = Written > Copied ? Written - Copied : 0;
        else if (FileSize(S.File() + "-wal") > 32)
            Pages = 1;  // an index this build does not know: count a log with frames as data
        TStatement(S, "COMMIT").Run();
        return ERROR_SUCCESS;
    });
}

LONG ZynRegistryBackupStore(const String& File) {
    return WithStore(false, [&](TStore& S) -> LONG {
        if (S.IsStandIn()) return ERROR_FILE_NOT_FOUND;
        auto Refuse = [&](LONG Code, const String& Why) {
            LastStoreError() = Format("Backup %s: %s", {File, Why});
            return Code;
        };
        struct stat Target, Source;
        const bool Existed = stat(File.c_str(), &Target) == 0;
        if (Existed && stat(S.File().c_str(), &Source) == 0 && Target.st_dev == Source.st_dev &&
            Target.st_ino == Source.st_ino)
            return Refuse(ERROR_INVALID_PARAMETER, "is the registry store itself");
        sqlite3* Copy = nullptr;
        int Rc = sqlite3_open_v2(File.c_str(), &Copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                 nullptr);
        if (Rc == SQLITE_OK) {
            sqlite3_busy_timeout(Copy, BusyTimeoutMs);
            sqlite3_backup* Backup = sqlite3_backup_init(Copy, "main", S.Db(), "main");
            if (Backup) {
                // One step copies every page under one read lock: a consistent picture.
                while ((Rc = sqlite3_backup_step(Backup, -1)) == SQLITE_BUSY || Rc == SQLITE_LOCKED)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                sqlite3_backup_finish(Backup);
            }
            Rc = sqlite3_errcode(Copy);
        }
        const String Why = (Rc & 0xFF) == SQLITE_NOTADB
                               ? String("it is not a database file, so it is not replaced")
                               : String(Copy ? sqlite3_errmsg(Copy) : sqlite3_errstr(Rc));
        // The copy's own connection is its last: closing it leaves one complete file.
        sqlite3_close_v2(Copy);
        if (Rc == SQLITE_OK) return ERROR_SUCCESS;
        if (!Existed) unlink(File.c_str());
        return Refuse(ERROR_WRITE_FAULT, "cannot be written: " + Why);
    });
}

void ZynRegistrySetWriteHook(std::function<void()> Hook) {
    TStore& S = Store();
    std::lock_guard Guard(S.Lock);
    S.WriteHook = std::move(Hook);
}
