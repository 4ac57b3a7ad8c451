// The registry functions over the SQLite store (registry_store.h). One database file holds
// every root; a key is a row with its parent's id and its name, a value a row with its key's
// id, name, type and bytes. Names use SQLite's NOCASE collation, so they compare without regard
// to (ASCII) case and keep their own. Key ids are never reused (AUTOINCREMENT), so the handle
// of a deleted key cannot come to name a newer key of the same name.
//
// Every call runs in one transaction (BEGIN IMMEDIATE for writes, so that two writers queue
// instead of failing), in WAL mode with a busy time-out: readers never wait for writers, and a
// process killed in the middle of a call leaves only an uncommitted tail in the WAL that SQLite
// discards.
#include "platform/win32/registry.h"

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/win32/profilefolder.h"
#include "platform/win32/registry_store.h"

using namespace zynreg;

namespace {

constexpr size_t MaxKeyNameLength = 255;
constexpr size_t MaxValueNameLength = 16383;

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
    // A key of another store file (the profile folder changed) is gone for this one.
    if (It->second.Generation != S.Generation || !KeyAlive(S, It->second.Id))
        return ERROR_KEY_DELETED;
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
    S.Handles[H] = TOpenKey{Id, Access, S.Generation};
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
LONG CopyData(const char* Data, size_t Length, Byte* lpData, DWORD* lpcbData) {
    const auto Size = static_cast<DWORD>(Length);
    if (!lpData) {
        if (lpcbData) *lpcbData = Size;
        return ERROR_SUCCESS;
    }
    if (!lpcbData) return ERROR_INVALID_PARAMETER;
    const DWORD Room = *lpcbData;
    *lpcbData = Size;
    if (Room < Size) return ERROR_MORE_DATA;
    if (Size) std::memcpy(lpData, Data, Size);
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

// The key Parts leads to from hKey: ERROR_FILE_NOT_FOUND when one on the way is missing.
LONG FindPath(TStore& S, HKEY hKey, const std::vector<String>& Parts, REGSAM Needed, int64_t& Id) {
    if (LONG Rc = Resolve(S, hKey, Needed, Id)) return Rc;
    for (const String& Part : Parts)
        if (!(Id = FindChild(S, Id, Part))) return ERROR_FILE_NOT_FOUND;
    return ERROR_SUCCESS;
}

// The key Parts leads to from hKey, creating the missing ones; creating right below an opened
// key needs the right to create sub-keys on it.
LONG CreatePath(TStore& S, HKEY hKey, const std::vector<String>& Parts, int64_t& Id,
                DWORD& Disposition) {
    if (LONG Rc = Resolve(S, hKey, 0, Id)) return Rc;
    Disposition = REG_OPENED_EXISTING_KEY;
    bool First = true;
    for (const String& Part : Parts) {
        int64_t Child = FindChild(S, Id, Part);
        if (!Child) {
            if (First && !RootId(hKey) &&
                !(S.Handles[static_cast<uintptr_t>(hKey)].Access & KEY_CREATE_SUB_KEY))
                return ERROR_ACCESS_DENIED;
            TStatement Ins(S, "INSERT INTO keys(parent, name, written) VALUES(?, ?, ?)");
            Ins.Bind(1, Id).Bind(2, Part).Bind(3, NowFileTime()).Run();
            Child = sqlite3_last_insert_rowid(S.Db());
            Disposition = REG_CREATED_NEW_KEY;
        }
        Id = Child;
        First = false;
    }
    return ERROR_SUCCESS;
}

LONG QueryValue(TStore& S, int64_t Id, const String& Name, DWORD* lpType, Byte* lpData,
                DWORD* lpcbData) {
    TStatement Q(S, "SELECT type, data FROM vals WHERE key = ? AND name = ?");
    if (!Q.Bind(1, Id).Bind(2, Name).Step()) return ERROR_FILE_NOT_FOUND;
    if (lpType) *lpType = static_cast<DWORD>(Q.Int(0));
    return CopyData(Q.BlobData(1), Q.BlobSize(1), lpData, lpcbData);
}

void SetValue(TStore& S, int64_t Id, const String& Name, DWORD Type, const Byte* Data, DWORD Size) {
    TStatement Q(S,
                 "INSERT INTO vals(key, name, type, data) VALUES(?, ?, ?, ?)"
                 " ON CONFLICT(key, name) DO UPDATE SET type = excluded.type,"
                 " data = excluded.data");
    Q.Bind(1, Id).Bind(2, Name).Bind(3, static_cast<int64_t>(Type)).BindBlob(4, Data, Size);
    Q.Run();
    Touch(S, Id);
}

// Value names longer than this are refused.
LONG CheckValueName(const String& Name) {
    return Name.size() > MaxValueNameLength ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
}

}  // namespace

LONG RegOpenKeyEx(HKEY hKey, const char* lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    std::vector<String> Parts;
    if (LONG Rc = SplitPath(lpSubKey, Parts)) return Rc;
    return Transact(false, [&](TStore& S) -> LONG {
        int64_t Id;
        if (LONG Rc = FindPath(S, hKey, Parts, 0, Id)) return Rc;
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
    const LONG Existing = RegOpenKeyEx(hKey, lpSubKey, 0, samDesired, phkResult);
    if (Existing != ERROR_FILE_NOT_FOUND) {
        if (Existing == ERROR_SUCCESS && lpdwDisposition)
            *lpdwDisposition = REG_OPENED_EXISTING_KEY;
        return Existing;
    }
    return Transact(true, [&](TStore& S) -> LONG {
        int64_t Id;
        DWORD Disposition;
        if (LONG Rc = CreatePath(S, hKey, Parts, Id, Disposition)) return Rc;
        *phkResult = NewHandle(S, Id, samDesired);
        if (lpdwDisposition) *lpdwDisposition = Disposition;
        return ERROR_SUCCESS;
    });
}

LONG RegQueryValueEx(HKEY hKey, const char* lpValueName, DWORD*, DWORD* lpType, Byte* lpData,
                     DWORD* lpcbData) {
    return ZynRegQueryKeyValue(hKey, nullptr, lpValueName, lpType, lpData, lpcbData);
}

LONG ZynRegQueryKeyValue(HKEY hKey, const char* lpSubKey, const char* lpValueName, DWORD* lpType,
                         Byte* lpData, DWORD* lpcbData) {
    if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
    std::vector<String> Parts;
    if (LONG Rc = SplitPath(lpSubKey, Parts)) return Rc;
    const String Name = ValueName(lpValueName);
    return Transact(false, [&](TStore& S) -> LONG {
        int64_t Id;
        // Through a sub-key the handle only needs to be valid, as when opening that sub-key.
        if (LONG Rc = FindPath(S, hKey, Parts, Parts.empty() ? KEY_QUERY_VALUE : 0, Id)) return Rc;
        return QueryValue(S, Id, Name, lpType, lpData, lpcbData);
    });
}

LONG RegSetValueEx(HKEY hKey, const char* lpValueName, DWORD, DWORD dwType, const Byte* lpData,
                   DWORD cbData) {
    return RegSetKeyValue(hKey, nullptr, lpValueName, dwType, lpData, cbData);
}

LONG RegSetKeyValue(HKEY hKey, const char* lpSubKey, const char* lpValueName, DWORD dwType,
                    const void* lpData, DWORD cbData) {
    if (cbData && !lpData) return ERROR_INVALID_PARAMETER;
    const String Name = ValueName(lpValueName);
    if (LONG Rc = CheckValueName(Name)) return Rc;
    std::vector<String> Parts;
    if (LONG Rc = SplitPath(lpSubKey, Parts)) return Rc;
    return Transact(true, [&](TStore& S) -> LONG {
        int64_t Id;
        if (Parts.empty()) {
            if (LONG Rc = Resolve(S, hKey, KEY_SET_VALUE, Id)) return Rc;
        } else {
            DWORD Disposition;
            if (LONG Rc = CreatePath(S, hKey, Parts, Id, Disposition)) return Rc;
        }
        SetValue(S, Id, Name, dwType, static_cast<const Byte*>(lpData), cbData);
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
        return CopyData(Q.BlobData(2), Q.BlobSize(2), lpData, lpcbData);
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
    return LastStoreError();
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
