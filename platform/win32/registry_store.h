// The registry store's connection to its SQLite database, shared by the registry functions
// (registry_sqlite.cpp) and the store's upkeep (registry_store.cpp): opening and closing the
// file, cached prepared statements, one transaction per call, and the mapping of SQLite's
// failures to the registry's error codes. Internal to the OS model.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/win32/registry.h"

namespace zynreg {

inline constexpr int BusyTimeoutMs = 15000;

// A store failure with the error code the call returns; the text is kept for
// ZynRegistryErrorText().
struct TStoreFailure {
    LONG Code;
    String Text;
};

// What the last failure of the store on this thread was.
String& LastStoreError();

// A key handle of this process: the key's id, the access it was opened with and the store
// (counted up whenever the store file changes) the id belongs to.
struct TOpenKey {
    int64_t Id;
    REGSAM Access;
    uint64_t Generation;
};

class TStore;

// A prepared statement borrowed from the connection's cache for one use.
class TStatement {
public:
    TStatement(TStore& Store, const char* Sql);
    ~TStatement() {
        sqlite3_reset(FStmt);
        sqlite3_clear_bindings(FStmt);
    }
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    TStatement& Bind(int Index, int64_t Value) {
        sqlite3_bind_int64(FStmt, Index, Value);
        return *this;
    }
    TStatement& Bind(int Index, const String& Value) {
        sqlite3_bind_text(FStmt, Index, Value.data(), static_cast<int>(Value.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    TStatement& BindBlob(int Index, const Byte* Data, DWORD Size) {
        // A zero-length blob must still be a blob, not NULL: the column is NOT NULL.
        static const Byte Empty = 0;
        sqlite3_bind_blob(FStmt, Index, Size ? Data : &Empty, static_cast<int>(Size),
                          SQLITE_TRANSIENT);
        return *this;
    }
    // True for a row, false when done; a failure throws.
    bool Step();
    void Run() {
        while (Step()) {
        }
    }
    int64_t Int(int Col) { return sqlite3_column_int64(FStmt, Col); }
    String Text(int Col) {
        const auto* P = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, Col));
        return P ? String(P, static_cast<size_t>(sqlite3_column_bytes(FStmt, Col))) : String();
    }
    // The column's bytes, valid until the next step or the statement's end.
    const char* BlobData(int Col) {
        return static_cast<const char*>(sqlite3_column_blob(FStmt, Col));
    }
    size_t BlobSize(int Col) { return static_cast<size_t>(sqlite3_column_bytes(FStmt, Col)); }
    String Blob(int Col) {
        const char* P = BlobData(Col);
        return P ? String(P, BlobSize(Col)) : String();
    }

private:
    TStore& FStore;
    sqlite3_stmt* FStmt;
};

class TStore {
public:
    ~TStore() { Close(); }

    std::recursive_timed_mutex Lock;
    std::function<void()> WriteHook;
    std::unordered_map<uintptr_t, TOpenKey> Handles;
    uintptr_t NextHandle = 0x100;
    // Counted up when the store file changes: handles of an earlier store name no key here.
    uint64_t Generation = 1;
    // Calls of this process under way (a write hook may end the process from inside one).
    int Depth = 0;

    // Opens the connection if needed (again when the profile folder changed). A read of a
    // store that does not exist yet runs against an empty stand-in in memory, so that reading
    // never creates the file or its folder; the first write creates them.
    void Open(bool Write);
    // Closes the connection; the last connection of all processes folds the write-ahead log
    // back into the database file.
    void Close();
    bool IsOpen() const { return FDb != nullptr; }
    bool IsStandIn() const { return FStandIn; }
    sqlite3* Db() const { return FDb; }
    const String& File() const { return FFile; }

    sqlite3_stmt* Prepare(const char* Sql);
    void Exec(const char* Sql);
    // Ends a failed transaction; the failure being reported matters more than this one.
    void RollbackQuietly() {
        if (FDb) sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    // Turns an SQLite result into the store failure the caller reports, naming the file.
    [[noreturn]] void Fail(int Rc);
    bool TakeReopen() {
        const bool R = FReopen;
        FReopen = false;
        return R;
    }

    // Copies what the write-ahead log holds into the database file, as far as readers of other
    // processes allow; WaitMs bounds the wait for them (0: none).
    void Checkpoint(int WaitMs);
    // A write was committed: the log is folded back once the store has been quiet a while.
    void NoteWrite();
    // Tells the quiet-time checkpoint to stop, then waits for its thread to end (without Lock
    // held: the thread may be waiting for it).
    void StopCheckpointer();
    void JoinCheckpointer();

private:
    void CreateSchema();
    int UserVersion();
    void CheckpointerLoop();

    sqlite3* FDb = nullptr;
    String FFile;
    bool FReopen = false;
    bool FStandIn = false;
    std::map<const char*, sqlite3_stmt*> FCache;

    // The quiet-time checkpoint: a thread that runs while written pages wait to be folded
    // back, and ends once they are.
    std::mutex FTimerLock;
    std::condition_variable FTimerWake;
    std::chrono::steady_clock::time_point FDue;
    bool FTimerRunning = false;
    bool FTimerStop = false;
    std::thread FTimer;
};

TStore& Store();

// A call's outcome: ERROR_SUCCESS or a registry error code that is not a store failure.
using TBody = std::function<LONG(TStore&)>;

// Runs Body in one transaction under the process lock and turns store failures into their
// codes; a writing body that returns an error is rolled back.
LONG Transact(bool Write, const TBody& Body);
// Runs Body under the process lock with the store open but no transaction begun, turning
// store failures into their codes.
LONG WithStore(bool Write, const TBody& Body);

}  // namespace zynreg
