/*
 * Exercises the registry API against its on-disk store, through small helpers that create keys,
 * set and query string values and list sub-key and value names by index. The tests cover typed
 * values and case-insensitive names, enumeration order and key info, the error codes for bad
 * paths, handles and deleted keys, tree deletion, persistence after the store connection closes,
 * and how a damaged or unopenable store file is reported and left in place. Every key is reached
 * from a predefined root, so the tests share whatever store ZynRegistryStoreFile names.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/win32/registry.h"
#include "tests/helpers/filetext.h"

namespace {

// Opens the key if it exists, otherwise creates it. A failure is recorded with the store's error
// text but does not stop the test, and the zero-initialised handle is returned in that case.
HKEY Create(HKEY Root, const char* Path, REGSAM Access = KEY_ALL_ACCESS) {
    HKEY Key{};
    DWORD Disposition = 0;
    EXPECT_EQ(RegCreateKeyEx(Root, Path, 0, nullptr, REG_OPTION_NON_VOLATILE, Access, nullptr, &Key,
                             &Disposition),
              ERROR_SUCCESS)
        << ZynRegistryErrorText();
    return Key;
}

// The size includes the terminating zero, so "hello" is stored as 6 bytes. This is why MaxData
// below is 12 for "the default".
LONG SetString(HKEY Key, const char* Name, const String& Value) {
    return RegSetValueEx(Key, Name, 0, REG_SZ, reinterpret_cast<const Byte*>(Value.c_str()),
                         static_cast<DWORD>(Value.size() + 1));
}

// Because the buffer starts zeroed, String(Buffer) stops at the data's own zero. Any failure gives
// "<missing>", including ERROR_MORE_DATA for a value over 256 bytes, and the returned Type is not
// checked.
String QueryString(HKEY Key, const char* Name) {
    char Buffer[256] = {};
    DWORD Size = sizeof Buffer, Type = 0;
    if (RegQueryValueEx(Key, Name, nullptr, &Type, reinterpret_cast<Byte*>(Buffer), &Size) !=
        ERROR_SUCCESS)
        return "<missing>";
    return String(Buffer);
}

std::vector<String> KeyNames(HKEY Key) {
    std::vector<String> Names;
    char Name[256];
    for (DWORD I = 0;; ++I) {
        // Len must be reset on each pass because the call overwrites it with the length of the
        // name it returned, which excludes the zero.
        DWORD Len = sizeof Name;
        const LONG Rc = RegEnumKeyEx(Key, I, Name, &Len, nullptr, nullptr, nullptr, nullptr);
        // Only ERROR_NO_MORE_ITEMS ends the loop, so the index simply walks 0, 1, 2, … until the
        // key runs out of entries.
        if (Rc == ERROR_NO_MORE_ITEMS) break;
        EXPECT_EQ(Rc, ERROR_SUCCESS);
        Names.push_back(String(Name, Len));
    }
    return Names;
}

std::vector<String> ValueNames(HKEY Key) {
    std::vector<String> Names;
    char Name[256];
    for (DWORD I = 0;; ++I) {
        DWORD Len = sizeof Name;
        const LONG Rc = RegEnumValue(Key, I, Name, &Len, nullptr, nullptr, nullptr, nullptr);
        if (Rc == ERROR_NO_MORE_ITEMS) break;
        EXPECT_EQ(Rc, ERROR_SUCCESS);
        Names.push_back(String(Name, Len));
    }
    return Names;
}

}  // namespace

TEST(RegistryTest, TypedValuesRoundTripAndNamesIgnoreCaseButKeepIt) {
    HKEY Key = Create(HKEY_CURRENT_USER, "Software\\Acme\\Tool");
    EXPECT_EQ(SetString(Key, "Greeting", "hello"), ERROR_SUCCESS);
    // A null name writes the key's default value, which is read back below under the empty name.
    EXPECT_EQ(SetString(Key, nullptr, "the default"), ERROR_SUCCESS);
    const DWORD Number = 0xDEADBEEF;
    EXPECT_EQ(RegSetValueEx(Key, "Number", 0, REG_DWORD, reinterpret_cast<const Byte*>(&Number), 4),
              ERROR_SUCCESS);
    const Byte Blob[] = {0, 1, 2, 255};
    EXPECT_EQ(RegSetValueEx(Key, "Blob", 0, REG_BINARY, Blob, 4), ERROR_SUCCESS);
    // A zero-length binary value with no data pointer is accepted. It reads back with Size 0.
    EXPECT_EQ(RegSetValueEx(Key, "Empty", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(Key), ERROR_SUCCESS);

    // Another handle, another spelling of the path.
    HKEY Again{};
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\acme\\TOOL", 0, KEY_READ, &Again),
              ERROR_SUCCESS);
    EXPECT_EQ(QueryString(Again, "GREETING"), "hello");
    EXPECT_EQ(QueryString(Again, ""), "the default");
    DWORD Type = 0, Got = 0, Size = 4;
    EXPECT_EQ(
        RegQueryValueEx(Again, "number", nullptr, &Type, reinterpret_cast<Byte*>(&Got), &Size),
        ERROR_SUCCESS);
    EXPECT_EQ(Type, REG_DWORD);
    EXPECT_EQ(Got, Number);
    // Size query, a buffer too small, and the exact bytes of binary data.
    Size = 0;
    // With no data buffer, only Size is filled in with the bytes needed.
    EXPECT_EQ(RegQueryValueEx(Again, "Blob", nullptr, &Type, nullptr, &Size), ERROR_SUCCESS);
    EXPECT_EQ(Size, 4u);
    Byte Small[2];
    Size = 2;
    // A 2-byte buffer for 4 bytes of data gives ERROR_MORE_DATA and sets Size to 4. That Size is
    // reused by the next call.
    EXPECT_EQ(RegQueryValueEx(Again, "Blob", nullptr, nullptr, Small, &Size), ERROR_MORE_DATA);
    EXPECT_EQ(Size, 4u);
    Byte Read[4];
    EXPECT_EQ(RegQueryValueEx(Again, "Blob", nullptr, &Type, Read, &Size), ERROR_SUCCESS);
    EXPECT_EQ(Type, REG_BINARY);
    EXPECT_EQ(std::vector<Byte>(Read, Read + 4), std::vector<Byte>(Blob, Blob + 4));
    // Size is the capacity going in (10) and the stored length coming out (0).
    Size = 10;
    EXPECT_EQ(RegQueryValueEx(Again, "Empty", nullptr, &Type, Read, &Size), ERROR_SUCCESS);
    EXPECT_EQ(Size, 0u);
    EXPECT_EQ(RegQueryValueEx(Again, "Nothing", nullptr, &Type, Read, &Size), ERROR_FILE_NOT_FOUND);

    // Keys enumerate alphabetically, values in the order they were created, names as written.
    EXPECT_EQ(KeyNames(HKEY_CURRENT_USER), std::vector<String>{"Software"});
    // The lower-case path opens the existing key rather than making a second one.
    HKEY Parent = Create(HKEY_CURRENT_USER, "software\\acme");
    RegCloseKey(Create(Parent, "beta"));
    RegCloseKey(Create(Parent, "Alpha"));
    // The order ignores case. With plain byte order, "Tool" would sort before "beta".
    EXPECT_EQ(KeyNames(Parent), (std::vector<String>{"Alpha", "beta", "Tool"}));
    EXPECT_EQ(ValueNames(Again), (std::vector<String>{"Greeting", "", "Number", "Blob", "Empty"}));
    DWORD SubKeys, MaxSub, Values, MaxName, MaxData;
    EXPECT_EQ(RegQueryInfoKey(Again, nullptr, nullptr, nullptr, &SubKeys, &MaxSub, nullptr, &Values,
                              &MaxName, &MaxData, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(SubKeys, 0u);
    EXPECT_EQ(Values, 5u);
    // Name lengths exclude the zero. Data sizes include it: "the default" is 11 + 1 = 12.
    EXPECT_EQ(MaxName, 8u);   // "Greeting"
    EXPECT_EQ(MaxData, 12u);  // "the default" and its zero
    EXPECT_EQ(RegQueryInfoKey(Parent, nullptr, nullptr, nullptr, &SubKeys, &MaxSub, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(SubKeys, 3u);
    // "Alpha" is the longest of the three sub-key names, at 5 characters.
    EXPECT_EQ(MaxSub, 5u);
    RegCloseKey(Parent);
    RegCloseKey(Again);

    // The roots are separate trees.
    HKEY Machine{};
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Acme", 0, KEY_READ, &Machine),
              ERROR_FILE_NOT_FOUND);
}

TEST(RegistryTest, ErrorCodes) {
    HKEY Key = Create(HKEY_CURRENT_USER, "A\\B");
    HKEY Out{};
    DWORD Disposition = 0;
    // A trailing backslash is accepted, and the existing key is opened.
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "A\\B\\", 0, nullptr, 0, KEY_READ, nullptr, &Out,
                             &Disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(Disposition, REG_OPENED_EXISTING_KEY);
    // A read-only handle may read but not write or create.
    EXPECT_EQ(SetString(Out, "X", "y"), ERROR_ACCESS_DENIED);
    // The close that follows succeeds, so the refused create must leave Out holding the read-only
    // handle.
    EXPECT_EQ(RegCreateKeyEx(Out, "C", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &Out, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCloseKey(Out), ERROR_SUCCESS);
    // A handle closed once is invalid from then on.
    EXPECT_EQ(RegCloseKey(Out), ERROR_INVALID_HANDLE);
    // A leading backslash and an empty path component are both refused as bad path names.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "\\A", 0, KEY_READ, &Out), ERROR_BAD_PATHNAME);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "A\\\\B", 0, KEY_READ, &Out), ERROR_BAD_PATHNAME);
    // A single path component of 256 characters is refused as an invalid parameter.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, String(256, 'k').c_str(), 0, KEY_READ, &Out),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegOpenKeyEx(HKEY_PERFORMANCE_DATA, "", 0, KEY_READ, &Out), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegDeleteValue(Key, "none"), ERROR_FILE_NOT_FOUND);

    // A key with sub-keys stays; roots always stay.
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "A"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);
    // Deleting the key behind an open handle: the handle fails from then on, also after a new
    // key of the same name appears.
    EXPECT_EQ(SetString(Key, "V", "1"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "a\\b"), ERROR_SUCCESS);
    EXPECT_EQ(SetString(Key, "V", "2"), ERROR_KEY_DELETED);
    // The new A\B is a separate key: it holds none of the old values, and the old handle keeps
    // failing.
    HKEY Newer = Create(HKEY_CURRENT_USER, "A\\B");
    EXPECT_EQ(QueryString(Newer, "V"), "<missing>");
    EXPECT_EQ(SetString(Key, "V", "3"), ERROR_KEY_DELETED);
    EXPECT_EQ(RegCloseKey(Key), ERROR_SUCCESS);

    // Enumeration past the end, and a name buffer that is too small.
    char Name[2];
    DWORD Len = sizeof Name;
    // Newer has no sub-keys, so index 0 is already past the end.
    EXPECT_EQ(RegEnumKeyEx(Newer, 0, Name, &Len, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
    HKEY Parent = Create(HKEY_CURRENT_USER, "A");
    RegCloseKey(Create(Parent, "Longer"));
    // Index 1 under A is "Longer" (after "B"). It needs 7 characters, but the buffer holds only 2.
    EXPECT_EQ(RegEnumKeyEx(Parent, 1, Name, &Len, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);
    RegCloseKey(Parent);
    RegCloseKey(Newer);
}

TEST(RegistryTest, DeleteTreeRemovesEverythingBelow) {
    HKEY Top = Create(HKEY_CURRENT_USER, "Tree");
    RegCloseKey(Create(Top, "One\\Two\\Three"));
    RegCloseKey(Create(Top, "Other"));
    EXPECT_EQ(SetString(Top, "Kept", "yes"), ERROR_SUCCESS);
    // One, Two and Three go, while the sibling Other and Top's value Kept stay.
    EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, "Tree\\One"), ERROR_SUCCESS);
    EXPECT_EQ(KeyNames(Top), std::vector<String>{"Other"});
    // Without a sub-key, everything below the handle's key goes and the key stays.
    EXPECT_EQ(RegDeleteTree(Top, nullptr), ERROR_SUCCESS);
    EXPECT_TRUE(KeyNames(Top).empty());
    EXPECT_TRUE(ValueNames(Top).empty());
    EXPECT_EQ(SetString(Top, "Again", "fine"), ERROR_SUCCESS);
    RegCloseKey(Top);
}

TEST(RegistryTest, ValuesAreOnDiskAtOnce) {
    HKEY Key = Create(HKEY_USERS, "Persist");
    EXPECT_EQ(SetString(Key, "Kept", "on disk"), ERROR_SUCCESS);
    // A fresh connection reads the file, not anything this process holds.
    ZynRegistryCloseStore();
    EXPECT_EQ(QueryString(Key, "Kept"), "on disk");
    EXPECT_TRUE(std::filesystem::exists(ZynRegistryStoreFile()));
    String Report;
    EXPECT_TRUE(ZynRegistryCheckStore(Report)) << Report;
    RegCloseKey(Key);
}

TEST(RegistryTest, DamagedStoreIsReportedAndNeverReplaced) {
    const String File = ZynRegistryStoreFile();
    std::filesystem::create_directories(std::filesystem::path(File).parent_path());
    // A store file of 4096 bytes of 'x' cannot be read as a database.
    const String Garbage(4096, 'x');
    std::ofstream(File, std::ios::binary) << Garbage;

    HKEY Key{};
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                             &Key, nullptr),
              ERROR_BADDB);
    // The error text has to name the file and call it damaged.
    EXPECT_NE(ZynRegistryErrorText().find(File), String::npos) << ZynRegistryErrorText();
    EXPECT_NE(ZynRegistryErrorText().find("damaged"), String::npos);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &Key), ERROR_BADDB);
    EXPECT_TRUE(ZynRegistryIsStoreError(ERROR_BADDB));
    // The failed calls must leave the damaged bytes untouched.
    EXPECT_EQ(FileText(File), Garbage);

    // Once the file is replaced by hand, the store works again without a restart.
    std::filesystem::remove(File);
    // Once the file is removed, the next create builds a new store and clears the error text.
    Key = Create(HKEY_CURRENT_USER, "Software");
    EXPECT_EQ(ZynRegistryErrorText(), "");
    RegCloseKey(Key);
}

TEST(RegistryTest, UnopenableStoreNamesTheFile) {
    const String File = ZynRegistryStoreFile();
    // A folder stands at the store path. Only the class of the error is checked, not a specific
    // code, and the folder must survive the failed open.
    std::filesystem::create_directories(File);  // a folder where the file should be
    HKEY Key{};
    const LONG Rc = RegOpenKeyEx(HKEY_CURRENT_USER, "", 0, KEY_READ, &Key);
    EXPECT_TRUE(ZynRegistryIsStoreError(Rc)) << Rc;
    EXPECT_NE(ZynRegistryErrorText().find(File), String::npos) << ZynRegistryErrorText();
    EXPECT_TRUE(std::filesystem::is_directory(File));
}
