// The registry store over SQLite. One database file holds every root; a key is a row with its
// parent's id and its name, a value a row with its key's id, name, type and bytes. Names use
// SQLite's NOCASE collation, so they compare without regard to (ASCII) case and keep their
// own. Key ids are never reused (AUTOINCREMENT), so the handle of a deleted key cannot come to
// name a newer key of the same name.
//
// The process keeps one connection, opened at the first call. Every call runs in one
// transaction (BEGIN IMMEDIATE for writes, so that two writers queue instead of failing), in
// WAL mode with a busy time-out: readers never wait for writers, and a process killed in the
// middle of a call leaves only an uncommitted tail in the WAL that SQLite discards.
#include "platform/win32/registry.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/rtl/format.h"
#include "platform/win32/profilefolder.h"

namespace {

constexpr int SchemaVersion = 1;
constexpr int BusyTimeoutMs = 15000;
constexpr size_t MaxKeyNameLength = 255;
constexpr size_t MaxValueNameLength = 16383;

// A store failure with the error code the call returns; the text is kept for
// ZynRegistryErrorText().
struct TStoreFailure {
    LONG Code;
    String Text;
};

thread_local String LastStoreError;

struct TOpenKey {
    int64_t Id;
    REGSAM Access;
};

int64_t RootId(HKEY hKey) {
    switch (static_cast<uintptr_t>(hKey)) {
        case 0x80000000u:
            return 1;
        case 0x80000001u:
            return 2;
        case 0x80000002u:
            return 3;
        case 0x80000003u:
            return 4;
        case 0x80000005u:
            return 6;
        case 0x80000006u:
            return 7;
        default:
            return 0;
    }
}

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

// 100-nanosecond ticks since 1601, the platform's file time.
int64_t NowFileTime() {
    using namespace std::chrono;
    const int64_t UnixTicks =
        duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
    return UnixTicks + 116444736000000000LL;
}

FILETIME ToFileTime(int64_t Ticks) {
    return FILETIME{static_cast<uint32_t>(Ticks), static_cast<uint32_t>(Ticks >> 32)};
}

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
    String Blob(int Col) {
        const auto* P = static_cast<const char*>(sqlite3_column_blob(FStmt, Col));
        return P ? String(P, static_cast<size_t>(sqlite3_column_bytes(FStmt, Col))) : String();
    }

private:
    TStore& FStore;
    sqlite3_stmt* FStmt;
};

class TStore {
public:
    ~TStore() { Close(); }

    std::recursive_mutex Lock;
    std::function<void()> WriteHook;
    std::unordered_map<uintptr_t, TOpenKey> Handles;
    uintptr_t NextHandle = 0x100;

    // Opens the connection if needed (again when the profile folder changed).
    void Open() {
        const String File = ZynRegistryStoreFile();
        if (FDb && File == FFile) return;
        Close();
        FFile = File;
        const String Folder = File.substr(0, File.find_last_of('/'));
        if (!ZynForceFolder(Folder))
            throw TStoreFailure{ERROR_CANTOPEN,
                                Format("Registry store %s cannot be opened: its folder cannot be "
                                       "created",
                                       {File})};
        const int Rc = sqlite3_open_v2(
            File.c_str(), &FDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
            nullptr);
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
    }

    void Close() {
        for (auto& [Sql, Stmt] : FCache) sqlite3_finalize(Stmt);
        FCache.clear();
        if (FDb) sqlite3_close_v2(FDb);
        FDb = nullptr;
    }

    const String& File() const { return FFile; }

    sqlite3_stmt* Prepare(const char* Sql) {
        auto It = FCache.find(Sql);
        if (It != FCache.end()) return It->second;
        sqlite3_stmt* Stmt = nullptr;
        const int Rc = sqlite3_prepare_v3(FDb, Sql, -1, SQLITE_PREPARE_PERSISTENT, &Stmt, nullptr);
        if (Rc != SQLITE_OK) Fail(Rc);
        FCache.emplace(Sql, Stmt);
        return Stmt;
    }

    void Exec(const char* Sql) {
        const int Rc = sqlite3_exec(FDb, Sql, nullptr, nullptr, nullptr);
        if (Rc != SQLITE_OK) Fail(Rc);
    }

    // Ends a failed transaction; the failure being reported matters more than this one.
    void RollbackQuietly() {
        if (FDb) sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
    }

    // Turns an SQLite result into the store failure the caller reports, naming the file.
    [[noreturn]] void Fail(int Rc) {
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
                Text =
                    Format("Registry store %s stayed locked by another process: %s", {FFile, Why});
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

    bool TakeReopen() {
        const bool R = FReopen;
        FReopen = false;
        return R;
    }

private:
    void CreateSchema() {
        if (UserVersion() == SchemaVersion) return;
        Exec("BEGIN IMMEDIATE");
        try {
            const int Version = UserVersion();
            if (Version == 0) {
                Exec(Schema);
                Exec(RootRows);
                Exec("PRAGMA user_version=1");
            } else if (Version != SchemaVersion) {
                throw TStoreFailure{ERROR_BADDB,
                                    Format("Registry store %s has the unknown format version %d",
                                           {FFile, Version})};
            }
            Exec("COMMIT");
        } catch (...) {
            sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    int UserVersion() {
        TStatement S(*this, "PRAGMA user_version");
        return S.Step() ? static_cast<int>(S.Int(0)) : 0;
    }

    sqlite3* FDb = nullptr;
    String FFile;
    bool FReopen = false;
    std::map<const char*, sqlite3_stmt*> FCache;
};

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

// A call's outcome: ERROR_SUCCESS or a registry error code that is not a store failure.
using TBody = std::function<LONG(TStore&)>;

// Runs Body in one transaction under the process lock and turns store failures into their
// codes. Writing transactions take the write lock at once and run the write hook before the
// commit; a body that returns an error is rolled back.
LONG TransactOnce(TStore& S, bool Write, const TBody& Body) {
    if (S.TakeReopen()) S.Close();
    S.Open();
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
    return Result;
}

LONG Transact(bool Write, const TBody& Body) {
    TStore& S = Store();
    std::lock_guard Guard(S.Lock);
    LastStoreError.clear();
    // SQLite answers "busy" without waiting in a few cases (another process creating the
    // store or switching it to WAL, recovering the write-ahead log): the whole transaction,
    // which left nothing behind, is tried again until the busy time-out has passed.
    const auto Deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(BusyTimeoutMs);
    for (int Attempt = 0;; ++Attempt) {
        try {
            return TransactOnce(S, Write, Body);
        } catch (const TStoreFailure& F) {
            if (F.Code == ERROR_BUSY && std::chrono::steady_clock::now() < Deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(std::min(5 + 5 * Attempt, 50)));
                continue;
            }
            LastStoreError = F.Text;
            return F.Code;
        }
    }
}

// Splits a sub-key path at its backslashes. A trailing backslash is allowed; a leading one or
// an empty name in the middle is not.
LONG SplitPath(const char* SubKey, std::vector<String>& Parts) {
    Parts.clear();
    if (!SubKey || !*SubKey) return ERROR_SUCCESS;
    const String Path(SubKey);
    size_t Start = 0;
    while (Start < Path.size()) {
        size_t End = Path.find('\\', Start);
        if (End == String::npos) End = Path.size();
        if (End == Start) return ERROR_BAD_PATHNAME;
        if (End - Start > MaxKeyNameLength) return ERROR_INVALID_PARAMETER;
        Parts.push_back(Path.substr(Start, End - Start));
        Start = End + 1;
    }
    return ERROR_SUCCESS;
}

bool KeyAlive(TStore& S, int64_t Id) {
    TStatement Q(S, "SELECT 1 FROM keys WHERE id = ?");
    return Q.Bind(1, Id).Step();
}

// The key a handle names and the access it was opened with.
LONG Resolve(TStore& S, HKEY hKey, REGSAM Needed, int64_t& Id) {
    if (const int64_t Root = RootId(hKey)) {
        Id = Root;
        return ERROR_SUCCESS;
    }
    auto It = S.Handles.find(static_cast<uintptr_t>(hKey));
    if (It == S.Handles.end()) return ERROR_INVALID_HANDLE;
    if (!KeyAlive(S, It->second.Id)) return ERROR_KEY_DELETED;
    if ((It->second.Access & Needed) != Needed) return ERROR_ACCESS_DENIED;
    Id = It->second.Id;
    return ERROR_SUCCESS;
}

int64_t FindChild(TStore& S, int64_t Parent, const String& Name) {
    TStatement Q(S, "SELECT id FROM keys WHERE parent = ? AND name = ?");
    return Q.Bind(1, Parent).Bind(2, Name).Step() ? Q.Int(0) : 0;
}

HKEY NewHandle(TStore& S, int64_t Id, REGSAM Access) {
    const uintptr_t H = S.NextHandle;
    S.NextHandle += 4;
    S.Handles[H] = TOpenKey{Id, Access};
    return HKEY(H);
}

void Touch(TStore& S, int64_t Id) {
    TStatement Q(S, "UPDATE keys SET written = ? WHERE id = ?");
    Q.Bind(1, NowFileTime()).Bind(2, Id).Run();
}

// Deletes the values of the key and of everything below it, and the keys below it; the key
// itself too when IncludingSelf.
void DeleteSubtree(TStore& S, int64_t Id, bool IncludingSelf) {
    TStatement Vals(S,
                    "WITH RECURSIVE sub(id) AS (SELECT ? UNION ALL"
                    " SELECT k.id FROM keys k JOIN sub ON k.parent = sub.id)"
                    " DELETE FROM vals WHERE key IN sub");
    Vals.Bind(1, Id).Run();
    TStatement Keys(S,
                    "WITH RECURSIVE sub(id) AS (SELECT ? UNION ALL"
                    " SELECT k.id FROM keys k JOIN sub ON k.parent = sub.id)"
                    " DELETE FROM keys WHERE id IN sub AND (? OR id <> ?)");
    Keys.Bind(1, Id).Bind(2, IncludingSelf ? 1 : 0).Bind(3, Id).Run();
}

// Copies Data into a caller's buffer the way the query functions do.
LONG CopyData(const String& Data, Byte* lpData, DWORD* lpcbData) {
    const auto Size = static_cast<DWORD>(Data.size());
    if (!lpData) {
        if (lpcbData) *lpcbData = Size;
        return ERROR_SUCCESS;
    }
    if (!lpcbData) return ERROR_INVALID_PARAMETER;
    const DWORD Room = *lpcbData;
    *lpcbData = Size;
    if (Room < Size) return ERROR_MORE_DATA;
    if (Size) std::memcpy(lpData, Data.data(), Size);
    return ERROR_SUCCESS;
}

// Copies a name into a buffer of *lpcch characters (with the terminating zero).
LONG CopyName(const String& Name, char* lpName, DWORD* lpcch) {
    if (!lpName || !lpcch) return ERROR_INVALID_PARAMETER;
    if (*lpcch < Name.size() + 1) return ERROR_MORE_DATA;
    std::memcpy(lpName, Name.c_str(), Name.size() + 1);
    *lpcch = static_cast<DWORD>(Name.size());
    return ERROR_SUCCESS;
}

String ValueName(const char* lpValueName) {
    return lpValueName ? String(lpValueName) : String();
}

}  // namespace

LONG RegOpenKeyEx(HKEY hKey, const char* lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    std::vector<String> Parts;
    if (LONG Rc = SplitPath(lpSubKey, Parts)) return Rc;
    return Transact(false, [&](TStore& S) -> LONG {
        int64_t Id;
        if (LONG Rc = Resolve(S, hKey, 0, Id)) return Rc;
        for (const String& Part : Parts)
            if (!(Id = FindChild(S, Id, Part))) return ERROR_FILE_NOT_FOUND;
        *phkResult = NewHandle(S, Id, samDesired);
        return ERROR_SUCCESS;
    });
}

LONG RegCreateKeyEx(HKEY hKey, const char* lpSubKey, DWORD, char*, DWORD, REGSAM samDesired,
                    const void*, PHKEY phkResult, DWORD* lpdwDisposition) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    std::vector<String> Parts;
    if (LONG Rc = SplitPath(lpSubKey, Parts)) return Rc;
    // Most calls find the key there already: a read needs no write lock.
    const LONG Existing = Transact(false, [&](TStore& S) -> LONG {
        int64_t Id;
        if (LONG Rc = Resolve(S, hKey, 0, Id)) return Rc;
        for (const String& Part : Parts)
            if (!(Id = FindChild(S, Id, Part))) return ERROR_FILE_NOT_FOUND;
        *phkResult = NewHandle(S, Id, samDesired);
        if (lpdwDisposition) *lpdwDisposition = REG_OPENED_EXISTING_KEY;
        return ERROR_SUCCESS;
    });
    if (Existing != ERROR_FILE_NOT_FOUND) return Existing;
    return Transact(true, [&](TStore& S) -> LONG {
        int64_t Id;
        if (LONG Rc = Resolve(S, hKey, 0, Id)) return Rc;
        DWORD Disposition = REG_OPENED_EXISTING_KEY;
        bool First = true;
        for (const String& Part : Parts) {
            int64_t Child = FindChild(S, Id, Part);
            if (!Child) {
                // Creating below an opened key needs the right to create sub-keys on it.
                if (First && !RootId(hKey) &&
                    !(S.Handles[static_cast<uintptr_t>(hKey)].Access & KEY_CREATE_SUB_KEY))
                    return ERROR_ACCESS_DENIED;
                TStatement Ins(S, "INSERT INTO keys(parent, name, written) VALUES(?, ?, ?)");
                Ins.Bind(1, Id).Bind(2, Part).Bind(3, NowFileTime()).Run();
                TStatement Last(S, "SELECT last_insert_rowid()");
                Last.Step();
                Child = Last.Int(0);
                Disposition = REG_CREATED_NEW_KEY;
            }
            Id = Child;
            First = false;
        }
        *phkResult = NewHandle(S, Id, samDesired);
        if (lpdwDisposition) *lpdwDisposition = Disposition;
        return ERROR_SUCCESS;
    });
}

LONG RegQueryValueEx(HKEY hKey, const char* lpValueName, DWORD*, DWORD* lpType, Byte* lpData,
                     DWORD* lpcbData) {
    if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
    return Transact(false, [&](TStore& S) -> LONG {
        int64_t Id;
        if (LONG Rc = Resolve(S, hKey, KEY_QUERY_VALUE, Id)) return Rc;
        TStatement Q(S, "SELECT type, data FROM vals WHERE key = ? AND name = ?");
        if (!Q.Bind(1, Id).Bind(2, ValueName(lpValueName)).Step()) return ERROR_FILE_NOT_FOUND;
        if (lpType) *lpType = static_cast<DWORD>(Q.Int(0));
        return CopyData(Q.Blob(1), lpData, lpcbData);
    });
}

LONG RegSetValueEx(HKEY hKey, const char* lpValueName, DWORD, DWORD dwType, const Byte* lpData,
                   DWORD cbData) {
    if (cbData && !lpData) return ERROR_INVALID_PARAMETER;
    const String Name = ValueName(lpValueName);
    if (Name.size() > MaxValueNameLength) return ERROR_INVALID_PARAMETER;
    return Transact(true, [&](TStore& S) -> LONG {
        int64_t Id;
        if (LONG Rc = Resolve(S, hKey, KEY_SET_VALUE, Id)) return Rc;
        TStatement Q(S,
                     "INSERT INTO vals(key, name, type, data) VALUES(?, ?, ?, ?)"
                     " ON CONFLICT(key, name) DO UPDATE SET type = excluded.type,"
                     " data = excluded.data");
        Q.Bind(1, Id)
            .Bind(2, Name)
            .Bind(3, static_cast<int64_t>(dwType))
            .BindBlob(4, lpData, cbData);
        Q.Run();
        Touch(S, Id);
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteValue(HKEY hKey, const char* lpValueName) {
    return Transact(true, [&](TStore& S) -> LONG {
        int64_t Id;
        if (LONG Rc = Resolve(S, hKey, KEY_SET_VALUE, Id)) return Rc;
        TStatement Q(S, "DELETE FROM vals WHERE key = ? AND name = ?");
        Q.Bind(1, Id).Bind(2, ValueName(lpValueName)).Run();
        TStatement Changes(S, "SELECT changes()");
        Changes.Step();
        if (Changes.Int(0) == 0) return ERROR_FILE_NOT_FOUND;
        Touch(S, Id);
        return ERROR_SUCCESS;
    });
}

namespace {

LONG DeleteKey(HKEY hKey, const char* lpSubKey, bool Tree) {
    std::vector<String> Parts;
    if (LONG Rc = SplitPath(lpSubKey, Parts)) return Rc;
    return Transact(true, [&](TStore& S) -> LONG {
        int64_t Id;
        if (LONG Rc = Resolve(S, hKey, 0, Id)) return Rc;
        for (const String& Part : Parts)
            if (!(Id = FindChild(S, Id, Part))) return ERROR_FILE_NOT_FOUND;
        const bool IsRoot = Id < 8;
        if (!Tree) {
            // Roots stay, and a key goes only once its sub-keys are gone.
            if (IsRoot) return ERROR_ACCESS_DENIED;
            TStatement Q(S, "SELECT 1 FROM keys WHERE parent = ? LIMIT 1");
            if (Q.Bind(1, Id).Step()) return ERROR_ACCESS_DENIED;
            DeleteSubtree(S, Id, true);
            return ERROR_SUCCESS;
        }
        // Without a sub-key, the values and sub-keys of the handle's key go and the key stays.
        DeleteSubtree(S, Id, !Parts.empty());
        return ERROR_SUCCESS;
    });
}

}  // namespace

LONG RegDeleteKey(HKEY hKey, const char* lpSubKey) {
    return DeleteKey(hKey, lpSubKey, false);
}

LONG RegDeleteTree(HKEY hKey, const char* lpSubKey) {
    return DeleteKey(hKey, lpSubKey, true);
}

LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, char* lpName, DWORD* lpcchName, DWORD*, char* lpClass,
                  DWORD* lpcchClass, FILETIME* lpftLastWriteTime) {
    return Transact(false, [&](TStore& S) -> LONG {
        int64_t Id;
        if (LONG Rc = Resolve(S, hKey, KEY_ENUMERATE_SUB_KEYS, Id)) return Rc;
        TStatement Q(S,
                     "SELECT name, written FROM keys WHERE parent = ?"
                     " ORDER BY name COLLATE NOCASE LIMIT 1 OFFSET ?");
        if (!Q.Bind(1, Id).Bind(2, static_cast<int64_t>(dwIndex)).Step())
            return ERROR_NO_MORE_ITEMS;
        if (LONG Rc = CopyName(Q.Text(0), lpName, lpcchName)) return Rc;
        if (lpClass && lpcchClass && *lpcchClass) *lpClass = '\0';
        if (lpcchClass) *lpcchClass = 0;
        if (lpftLastWriteTime) *lpftLastWriteTime = ToFileTime(Q.Int(1));
        return ERROR_SUCCESS;
    });
}

LONG RegEnumValue(HKEY hKey, DWORD dwIndex, char* lpValueName, DWORD* lpcchValueName, DWORD*,
                  DWORD* lpType, Byte* lpData, DWORD* lpcbData) {
    if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
    return Transact(false, [&](TStore& S) -> LONG {
        int64_t Id;
        if (LONG Rc = Resolve(S, hKey, KEY_QUERY_VALUE, Id)) return Rc;
        TStatement Q(S,
                     "SELECT name, type, data FROM vals WHERE key = ?"
                     " ORDER BY seq LIMIT 1 OFFSET ?");
        if (!Q.Bind(1, Id).Bind(2, static_cast<int64_t>(dwIndex)).Step())
            return ERROR_NO_MORE_ITEMS;
        if (LONG Rc = CopyName(Q.Text(0), lpValueName, lpcchValueName)) return Rc;
        if (lpType) *lpType = static_cast<DWORD>(Q.Int(1));
        return CopyData(Q.Blob(2), lpData, lpcbData);
    });
}

LONG RegQueryInfoKey(HKEY hKey, char* lpClass, DWORD* lpcchClass, DWORD*, DWORD* lpcSubKeys,
                     DWORD* lpcbMaxSubKeyLen, DWORD* lpcbMaxClassLen, DWORD* lpcValues,
                     DWORD* lpcbMaxValueNameLen, DWORD* lpcbMaxValueLen,
                     DWORD* lpcbSecurityDescriptor, FILETIME* lpftLastWriteTime) {
    return Transact(false, [&](TStore& S) -> LONG {
        int64_t Id;
        if (LONG Rc = Resolve(S, hKey, KEY_QUERY_VALUE, Id)) return Rc;
        TStatement K(S,
                     "SELECT count(*), coalesce(max(length(CAST(name AS BLOB))), 0)"
                     " FROM keys WHERE parent = ?");
        K.Bind(1, Id).Step();
        TStatement V(S,
                     "SELECT count(*), coalesce(max(length(CAST(name AS BLOB))), 0),"
                     " coalesce(max(length(data)), 0) FROM vals WHERE key = ?");
        V.Bind(1, Id).Step();
        TStatement W(S, "SELECT written FROM keys WHERE id = ?");
        W.Bind(1, Id).Step();
        if (lpClass && lpcchClass && *lpcchClass) *lpClass = '\0';
        if (lpcchClass) *lpcchClass = 0;
        if (lpcSubKeys) *lpcSubKeys = static_cast<DWORD>(K.Int(0));
        if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = static_cast<DWORD>(K.Int(1));
        if (lpcbMaxClassLen) *lpcbMaxClassLen = 0;
        if (lpcValues) *lpcValues = static_cast<DWORD>(V.Int(0));
        if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = static_cast<DWORD>(V.Int(1));
        if (lpcbMaxValueLen) *lpcbMaxValueLen = static_cast<DWORD>(V.Int(2));
        if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
        if (lpftLastWriteTime) *lpftLastWriteTime = ToFileTime(W.Int(0));
        return ERROR_SUCCESS;
    });
}

LONG RegFlushKey(HKEY hKey) {
    return Transact(false, [&](TStore& S) -> LONG {
        int64_t Id;
        return Resolve(S, hKey, 0, Id);
    });
}

LONG RegCloseKey(HKEY hKey) {
    if (RootId(hKey)) return ERROR_SUCCESS;
    TStore& S = Store();
    std::lock_guard Guard(S.Lock);
    return S.Handles.erase(static_cast<uintptr_t>(hKey)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

String ZynRegistryStoreFile() {
    return ZynProfileFolder() + "/registry.db";
}

String ZynRegistryErrorText() {
    return LastStoreError;
}

bool ZynRegistryIsStoreError(LONG Code) {
    switch (Code) {
        case ERROR_BADDB:
        case ERROR_CANTOPEN:
        case ERROR_CANTREAD:
        case ERROR_CANTWRITE:
        case ERROR_REGISTRY_CORRUPT:
        case ERROR_REGISTRY_IO_FAILED:
        case ERROR_BUSY:
        case ERROR_OUTOFMEMORY:
            return true;
        default:
            return false;
    }
}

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

void ZynRegistrySetWriteHook(std::function<void()> Hook) {
    TStore& S = Store();
    std::lock_guard Guard(S.Lock);
    S.WriteHook = std::move(Hook);
}
