// The store's database file on its own, as a user copies it: what registry.db alone holds after
// a process wrote to it, the online backup, and the count of changes left in the log.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/win32/registry.h"
#include "tests/helpers/childprocess.h"

namespace fs = std::filesystem;

namespace {

// Copies File alone (no write-ahead log beside it) as the store of a fresh profile folder and
// reads HKCU\Key's value Name there; "<missing>" when the copy lacks it.
String ValueInCopyOf(const String& File, const char* Key, const char* Name) {
    const String Profile = String(getenv("ZYN_PROFILE"));
    const fs::path Folder = fs::path(Profile).parent_path() / "copy";
    fs::remove_all(Folder);
    fs::create_directories(Folder);
    fs::copy_file(File, Folder / "registry.db");
    setenv("ZYN_PROFILE", Folder.c_str(), 1);
    char Buffer[64] = {};
    DWORD Size = sizeof Buffer;
    const LONG Rc = ZynRegQueryKeyValue(HKEY_CURRENT_USER, Key, Name, nullptr,
                                        reinterpret_cast<Byte*>(Buffer), &Size);
    String Report;
    const bool Sound = ZynRegistryCheckStore(Report);
    ZynRegistryCloseStore();
    setenv("ZYN_PROFILE", Profile.c_str(), 1);
    EXPECT_TRUE(Sound) << Report;
    return Rc == ERROR_SUCCESS ? String(Buffer) : String("<missing>");
}

}  // namespace

TEST(RegistryFileTest, TheDatabaseFileAloneHoldsWhatAProcessWrote) {
    // A process that ended: it folded its log back and closed the store.
    TChildProcess Ended(StoreChild(), {"reg-set", "Software\\Copy", "Ended", "kept"});
    EXPECT_EQ(Ended.Wait(), 0);
    EXPECT_EQ(ValueInCopyOf(ZynRegistryStoreFile(), "Software\\Copy", "Ended"), "kept");

    // A process that still runs folds its log back once it has been left alone a moment.
    TChildProcess Running(StoreChild(), {"reg-set-stay", "Software\\Copy", "Running", "too"});
    std::string Line;
    ASSERT_TRUE(Running.ReadLine(Line) && Line == "done") << Line;
    String Seen = "<missing>";
    for (int I = 0; I < 100 && Seen != "too"; ++I) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Seen = ValueInCopyOf(ZynRegistryStoreFile(), "Software\\Copy", "Running");
    }
    EXPECT_EQ(Seen, "too");
}

TEST(RegistryFileTest, BackupIsCompleteWhileTheLogStillHoldsChanges) {
    // A writer stopped inside its next write keeps its first one only in the log.
    TChildProcess Writer(StoreChild(), {"reg-stall", "Software\\Held"});
    std::string Line;
    ASSERT_TRUE(Writer.ReadLine(Line) && Line == "before") << Line;
    ASSERT_TRUE(Writer.ReadLine(Line) && Line == "stalled") << Line;
    DWORD Pages = 0;
    EXPECT_EQ(ZynRegistryLogBacklog(Pages), ERROR_SUCCESS);
    EXPECT_GT(Pages, 0u);
    EXPECT_EQ(ValueInCopyOf(ZynRegistryStoreFile(), "Software\\Held", "Before"), "<missing>");

    const String Backup = ZynRegistryStoreFile() + ".backup";
    EXPECT_EQ(ZynRegistryBackupStore(Backup), ERROR_SUCCESS) << ZynRegistryErrorText();
    EXPECT_EQ(ValueInCopyOf(Backup, "Software\\Held", "Before"), "1");
    EXPECT_EQ(ZynRegistryBackupStore(ZynRegistryStoreFile()), ERROR_INVALID_PARAMETER);

    // Once the writer is gone, the last connection folds the log back as it closes.
    Writer.Kill();
    EXPECT_EQ(ZynRegistryLogBacklog(Pages), ERROR_SUCCESS);
    ZynRegistryCloseStore();
    EXPECT_EQ(ZynRegistryLogBacklog(Pages), ERROR_SUCCESS);
    EXPECT_EQ(Pages, 0u);
    EXPECT_EQ(ValueInCopyOf(ZynRegistryStoreFile(), "Software\\Held", "Before"), "1");
}

TEST(RegistryFileTest, ReadingNeverCreatesTheStore) {
    HKEY Key{};
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &Key), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, nullptr, 0, KEY_ALL_ACCESS, &Key), ERROR_SUCCESS);
    char Name[16];
    DWORD Len = sizeof Name;
    EXPECT_EQ(RegEnumKeyEx(Key, 0, Name, &Len, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(ZynRegistryBackupStore(ZynRegistryStoreFile() + ".backup"), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(fs::exists(ZynRegistryStoreFile()));

    // The first write creates it, and a root opened before stays usable.
    const Byte Data[] = "v";
    EXPECT_EQ(RegSetValueEx(Key, "Name", 0, REG_SZ, Data, sizeof Data), ERROR_SUCCESS);
    EXPECT_TRUE(fs::exists(ZynRegistryStoreFile()));
    RegCloseKey(Key);
}
