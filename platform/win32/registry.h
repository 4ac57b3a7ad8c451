// The registry of the OS model: one store on disk shared by every process of the user (an SQLite
// database in the profile folder), reached through the platform's registry functions with their
// error codes.
//
// Every root of the platform is there. Key and value names compare without regard to case and
// keep the case they were created with; values are typed (REG_SZ, REG_DWORD, REG_BINARY, ...)
// and the default value of a key is the one with the empty name. Each call is one transaction:
// a write is in the store, for every process, when the call returns, and a process that dies
// during a call leaves the store as it was before that call.
//
// A process that only reads never creates the store: reading a store that does not exist
// finds the empty roots. The store's changes are folded back into its database file when it
// has been left alone for a second and when the process ends, so that the file alone holds
// the whole registry.
//
// Failures of the store itself (a damaged or unreadable database file, a full disk, a lock held
// too long by another process) return ERROR_BADDB, ERROR_CANTOPEN, ERROR_CANTWRITE,
// ERROR_REGISTRY_IO_FAILED or ERROR_BUSY; ZynRegistryErrorText() then tells what happened and
// names the file. The store is never replaced or emptied because it could not be read.
#pragma once

#include <functional>

#include "platform/rtl/types.h"
#include "platform/win32/windef.h"
#include "platform/win32/winerror.h"

// A key handle: one of the predefined roots, or a key opened by this process.
enum class HKEY : uintptr_t {};
using PHKEY = HKEY*;
using REGSAM = DWORD;

inline constexpr HKEY HKEY_CLASSES_ROOT = HKEY(0x80000000u);
inline constexpr HKEY HKEY_CURRENT_USER = HKEY(0x80000001u);
inline constexpr HKEY HKEY_LOCAL_MACHINE = HKEY(0x80000002u);
inline constexpr HKEY HKEY_USERS = HKEY(0x80000003u);
inline constexpr HKEY HKEY_PERFORMANCE_DATA = HKEY(0x80000004u);  // not kept by the store
inline constexpr HKEY HKEY_CURRENT_CONFIG = HKEY(0x80000005u);
inline constexpr HKEY HKEY_DYN_DATA = HKEY(0x80000006u);

// Access rights of a key handle.
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;
inline constexpr REGSAM DELETE = 0x00010000;
inline constexpr REGSAM READ_CONTROL = 0x00020000;
inline constexpr REGSAM WRITE_DAC = 0x00040000;
inline constexpr REGSAM WRITE_OWNER = 0x00080000;
inline constexpr REGSAM SYNCHRONIZE = 0x00100000;
inline constexpr REGSAM STANDARD_RIGHTS_READ = READ_CONTROL;
inline constexpr REGSAM STANDARD_RIGHTS_WRITE = READ_CONTROL;
inline constexpr REGSAM STANDARD_RIGHTS_ALL = 0x001F0000;
inline constexpr REGSAM KEY_READ =
    (STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY) & ~SYNCHRONIZE;
inline constexpr REGSAM KEY_WRITE =
    (STANDARD_RIGHTS_WRITE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY) & ~SYNCHRONIZE;
inline constexpr REGSAM KEY_EXECUTE = KEY_READ;
inline constexpr REGSAM KEY_ALL_ACCESS =
    (STANDARD_RIGHTS_ALL | KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY |
     KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY | KEY_CREATE_LINK) &
    ~SYNCHRONIZE;

// Options and dispositions of RegCreateKeyEx. Volatile keys are kept like the others.
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_OPTION_VOLATILE = 1;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Value types.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_DWORD_LITTLE_ENDIAN = 4;
inline constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
inline constexpr DWORD REG_LINK = 6;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

// Opens an existing key below hKey (an empty or null lpSubKey opens hKey again).
// ERROR_FILE_NOT_FOUND when it does not exist.
LONG RegOpenKeyEx(HKEY hKey, const char* lpSubKey, DWORD ulOptions, REGSAM samDesired,
                  PHKEY phkResult);
// Opens a key below hKey, creating it and every missing key on the way. lpdwDisposition (may be
// null) tells whether it was created.
LONG RegCreateKeyEx(HKEY hKey, const char* lpSubKey, DWORD Reserved, char* lpClass, DWORD dwOptions,
                    REGSAM samDesired, const void* lpSecurityAttributes, PHKEY phkResult,
                    DWORD* lpdwDisposition);
// Reads a value (null or "" names the default value). With lpData null only the type and the
// size are returned; a buffer that is too small gives ERROR_MORE_DATA and the size needed.
LONG RegQueryValueEx(HKEY hKey, const char* lpValueName, DWORD* lpReserved, DWORD* lpType,
                     Byte* lpData, DWORD* lpcbData);
// Creates or replaces a value with cbData bytes (strings count their terminating zero).
LONG RegSetValueEx(HKEY hKey, const char* lpValueName, DWORD Reserved, DWORD dwType,
                   const Byte* lpData, DWORD cbData);
// Sets a value of the sub-key lpSubKey of hKey (hKey itself when null or empty), creating the
// sub-key and the keys on the way when missing, in one call. Without a sub-key hKey needs
// KEY_SET_VALUE; creating right below an opened key needs KEY_CREATE_SUB_KEY on it.
LONG RegSetKeyValue(HKEY hKey, const char* lpSubKey, const char* lpValueName, DWORD dwType,
                    const void* lpData, DWORD cbData);
LONG RegDeleteValue(HKEY hKey, const char* lpValueName);
// Deletes a key that has no sub-keys (ERROR_ACCESS_DENIED when it has some), with its values.
// Handles still open on it fail with ERROR_KEY_DELETED from then on.
LONG RegDeleteKey(HKEY hKey, const char* lpSubKey);
// Deletes a key with all its sub-keys and values; with an empty lpSubKey, everything below hKey.
LONG RegDeleteTree(HKEY hKey, const char* lpSubKey);
// The sub-key at dwIndex, in alphabetical order ignoring case; ERROR_NO_MORE_ITEMS past the
// end. *lpcchName gives the buffer size in characters with the zero and returns the length.
LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, char* lpName, DWORD* lpcchName, DWORD* lpReserved,
                  char* lpClass, DWORD* lpcchClass, FILETIME* lpftLastWriteTime);
// The value at dwIndex, in the order the values were created.
LONG RegEnumValue(HKEY hKey, DWORD dwIndex, char* lpValueName, DWORD* lpcchValueName,
                  DWORD* lpReserved, DWORD* lpType, Byte* lpData, DWORD* lpcbData);
// Counts and longest lengths (names in characters without the zero, data in bytes). Keys have
// no class and no security descriptor here; both come back as 0.
LONG RegQueryInfoKey(HKEY hKey, char* lpClass, DWORD* lpcchClass, DWORD* lpReserved,
                     DWORD* lpcSubKeys, DWORD* lpcbMaxSubKeyLen, DWORD* lpcbMaxClassLen,
                     DWORD* lpcValues, DWORD* lpcbMaxValueNameLen, DWORD* lpcbMaxValueLen,
                     DWORD* lpcbSecurityDescriptor, FILETIME* lpftLastWriteTime);
// Every call is already on disk when it returns; flushing has nothing left to do.
LONG RegFlushKey(HKEY hKey);
LONG RegCloseKey(HKEY hKey);

// Control surface.
// RegQueryValueEx of a value of the sub-key lpSubKey of hKey (hKey itself when null or empty),
// in one call: ERROR_FILE_NOT_FOUND when the sub-key or the value does not exist.
LONG ZynRegQueryKeyValue(HKEY hKey, const char* lpSubKey, const char* lpValueName, DWORD* lpType,
                         Byte* lpData, DWORD* lpcbData);
// The store's database file: <profile>/registry.db.
String ZynRegistryStoreFile();
// What the last failure of the store on this thread was, naming the file; empty after a call
// that succeeded.
String ZynRegistryErrorText();
// True for the codes that mean the store itself failed (not a missing key or a small buffer).
bool ZynRegistryIsStoreError(LONG Code);
// Closes this process's connection to the store; the next call opens it again. Open key
// handles stay valid.
void ZynRegistryCloseStore();
// Runs the database's full integrity check; true when it is sound, else Report says why.
bool ZynRegistryCheckStore(String& Report);
// How many pages of committed changes are in the store's write-ahead log (registry.db-wal) and
// not yet in registry.db: a copy of registry.db alone lacks them. The store folds the log back
// once it has been left alone for a second and when the process ends; pages stay behind while
// another process is writing, or after a process was killed.
LONG ZynRegistryLogBacklog(DWORD& Pages);
// Copies the whole store, its write-ahead log included, into File as one complete database
// file (an online backup: other processes may go on using the store). An existing database
// File is replaced; any other existing file is refused. ERROR_FILE_NOT_FOUND when there is no
// store yet, ERROR_WRITE_FAULT when File cannot be written, ERROR_INVALID_PARAMETER when File
// is the store itself; ZynRegistryErrorText() tells why.
LONG ZynRegistryBackupStore(const String& File);
// Crash tests: Hook runs inside every writing call after its changes were made and before they
// are committed. An empty function removes it.
void ZynRegistrySetWriteHook(std::function<void()> Hook);
