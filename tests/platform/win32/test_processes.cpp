// The registry store and INI files shared by real processes: concurrent writers, readers during
// writes, and writers killed in the middle of a write.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/win32/profile.h"
#include "platform/win32/profilefolder.h"
#include "platform/win32/registry.h"
#include "tests/helpers/childprocess.h"
#include "tests/helpers/filetext.h"

namespace {

// Reads into a zeroed 64-byte buffer; any failure, such as a missing value, returns "<missing>" so
// tests can compare it like a value.
String QueryString(HKEY Key, const String& Name) {
    char Buffer[64] = {};
    DWORD Size = sizeof Buffer;
    if (RegQueryValueEx(Key, Name.c_str(), nullptr, nullptr, reinterpret_cast<Byte*>(Buffer),
                        &Size) != ERROR_SUCCESS)
        return "<missing>";
    return Buffer;
}

// A failure is reported with the registry's error text, but the test goes on with whatever key
// came back.
HKEY OpenRead(const char* Path) {
    HKEY Key{};
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, Path, 0, KEY_READ, &Key), ERROR_SUCCESS)
        << ZynRegistryErrorText();
    return Key;
}

}  // namespace

TEST(StoreProcessesTest, TwoWritersOnOneKeyLoseNothing) {
    constexpr int Count = 200;
    // Both children get the same start time, 300 ms from now, so their writes overlap.
    const std::string Start = StartInMs(300);
    // Each writer stores Count values named by its prefix and index, holding the index as text,
    // then prints "done".
    TChildProcess A(StoreChild(),
                    {"reg-write", "Software\\Race", "a", std::to_string(Count), Start});
    TChildProcess B(StoreChild(),
                    {"reg-write", "Software\\Race", "b", std::to_string(Count), Start});
    ASSERT_TRUE(A.Started() && B.Started());
    std::string Line;
    EXPECT_TRUE(A.ReadLine(Line) && Line == "done") << Line;
    EXPECT_TRUE(B.ReadLine(Line) && Line == "done") << Line;
    EXPECT_EQ(A.Wait(), 0);
    EXPECT_EQ(B.Wait(), 0);

    HKEY Key = OpenRead("Software\\Race");
    DWORD Values = 0;
    EXPECT_EQ(RegQueryInfoKey(Key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &Values,
                              nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    // 200 from each writer; fewer would mean one writer's value was lost to the other.
    EXPECT_EQ(Values, static_cast<DWORD>(2 * Count));
    for (int I = 0; I < Count; ++I) {
        EXPECT_EQ(QueryString(Key, "a" + std::to_string(I)), std::to_string(I));
        EXPECT_EQ(QueryString(Key, "b" + std::to_string(I)), std::to_string(I));
    }
    RegCloseKey(Key);
}

TEST(StoreProcessesTest, AWriterKilledInsideItsTransactionLeavesTheStoreSound) {
    // The child commits Before and prints "before", then prints "stalled" while inside a
    // transaction that writes During.
    TChildProcess Child(StoreChild(), {"reg-stall", "Software\\Crash"});
    std::string Line;
    ASSERT_TRUE(Child.ReadLine(Line) && Line == "before") << Line;
    ASSERT_TRUE(Child.ReadLine(Line) && Line == "stalled") << Line;
    Child.Kill();

    String Report;
    // After the kill the store passes its own consistency check; Report says what is wrong if it
    // fails.
    EXPECT_TRUE(ZynRegistryCheckStore(Report)) << Report;
    HKEY Key = OpenRead("Software\\Crash");
    EXPECT_EQ(QueryString(Key, "Before"), "1");
    // The cut-off transaction left nothing behind.
    EXPECT_EQ(QueryString(Key, "During"), "<missing>");
    // The dead writer's lock is gone: this process writes at once.
    HKEY Write{};
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Crash", 0, nullptr, 0, KEY_ALL_ACCESS,
                             nullptr, &Write, nullptr),
              ERROR_SUCCESS);
    const Byte Two[] = "2";
    // Two bytes: the digit and its terminator.
    EXPECT_EQ(RegSetValueEx(Write, "After", 0, REG_SZ, Two, 2), ERROR_SUCCESS);
    // Read through the other open key, so the write shows at once.
    EXPECT_EQ(QueryString(Key, "After"), "2");
    RegCloseKey(Write);
    RegCloseKey(Key);
}

TEST(StoreProcessesTest, AWriterKilledAtAnyMomentKeepsEveryCompletedWrite) {
    // The same kill test runs against the registry and then against an INI file.
    for (const char* Medium : {"reg", "ini"}) {
        TChildProcess Child(StoreChild(), {"store-loop", Medium, "v"});
        std::string Line;
        int Last = -1;
        // Let it get going, then kill it wherever it is.
        while (Last < 40 && Child.ReadLine(Line)) Last = std::stoi(Line);
        Child.Kill();
        while (Child.ReadLine(Line, 1000)) Last = std::stoi(Line);
        ASSERT_GE(Last, 40) << Medium;

        if (String(Medium) == "reg") {
            String Report;
            EXPECT_TRUE(ZynRegistryCheckStore(Report)) << Report;
            HKEY Key = OpenRead("Software\\Company\\Product\\MySection");
            // Every write up to the last one reported must be there with its value.
            for (int I = 0; I <= Last; ++I)
                EXPECT_EQ(QueryString(Key, "v" + std::to_string(I)), std::to_string(I));
            RegCloseKey(Key);
        } else {
            for (int I = 0; I <= Last; ++I)
                EXPECT_EQ(GetPrivateProfileInt("MySection", ("v" + std::to_string(I)).c_str(), -1,
                                               "MyFile.ini"),
                          static_cast<UINT>(I));
        }
    }
}

TEST(IniProcessesTest, AReaderDuringWritesSeesTheOldOrTheNewFile) {
    // Written straight into the folder where the profile functions look for "big.ini".
    const String Path = ZynWindowsFolder() + "/big.ini";
    String Lines;
    for (int I = 0; I < 300; ++I) Lines += "Line" + std::to_string(I) + "=some text\n";
    std::filesystem::create_directories(ZynWindowsFolder());
    // Over 300 lines, so that a rewrite takes long enough for a read to fall inside it.
    std::ofstream(Path) << "[Data]\nBig=start\n" + Lines + "[End]\nLast=1\n";

    // The child rewrites Big; the checks accept only the starting value or a line of 4000 A's or
    // 4000 B's.
    TChildProcess Child(StoreChild(), {"ini-alternate", "big.ini", "300"});
    int Reads = 0, Whole = 0, SawA = 0, SawB = 0;
    std::string Line;
    // Read as fast as possible until the writer is done.
    for (;;) {
        const String Text = FileText(Path);
        ++Reads;
        // The file must end with the 13 characters of the End section; the size test keeps the
        // offset from wrapping below zero.
        const bool Complete =
            Text.size() > 20 && Text.compare(Text.size() - 13, 13, "[End]\nLast=1\n") == 0;
        const bool OneValue = Text.find("Big=start\n") != String::npos ||
                              Text.find("Big=" + String(4000, 'A') + "\n") != String::npos ||
                              Text.find("Big=" + String(4000, 'B') + "\n") != String::npos;
        // A read counts as whole only when the end is present and Big has one complete value.
        Whole += Complete && OneValue;
        SawA += Text.find("Big=AAAA") != String::npos;
        SawB += Text.find("Big=BBBB") != String::npos;
        if (!(Complete && OneValue)) {
            ADD_FAILURE() << "a half-written file was read: " << Text.size() << " bytes";
            break;
        }
        char Value[8];
        // The profile functions must also read the file correctly while it is being replaced.
        GetPrivateProfileString("End", "Last", "", Value, sizeof Value, "big.ini");
        EXPECT_STREQ(Value, "1");
        // Polls the child every 50 reads without waiting; its "done" ends the loop.
        if (Reads % 50 == 0 && Child.ReadLine(Line, 0)) break;
        // A bound on the loop in case "done" never arrives.
        if (Reads > 200000) break;
    }
    // When the loop ended for another reason, wait for "done" now.
    if (Line != "done") {
        EXPECT_TRUE(Child.ReadLine(Line) && Line == "done") << Line;
    }
    EXPECT_EQ(Child.Wait(), 0);
    EXPECT_EQ(Whole, Reads);
    // The reads really fell between writes: both values were seen.
    EXPECT_GT(SawA, 0);
    EXPECT_GT(SawB, 0);
    // The last value written is the B one.
    EXPECT_NE(FileText(Path).find("Big=" + String(4000, 'B')), String::npos);
}

TEST(IniProcessesTest, AWriterKilledHalfwayLeavesTheOldFile) {
    const String Path = ZynWindowsFolder() + "/kill.ini";
    std::filesystem::create_directories(ZynWindowsFolder());
    std::ofstream(Path) << "[Data]\nBig=old value\n";
    TChildProcess Child(StoreChild(), {"ini-stall", "kill.ini"});
    std::string Line;
    // The child stops partway through rewriting kill.ini and reports "stalled".
    ASSERT_TRUE(Child.ReadLine(Line) && Line == "stalled") << Line;
    Child.Kill();
    // Byte for byte the file as it was before the rewrite began.
    EXPECT_EQ(FileText(Path), "[Data]\nBig=old value\n");
    // The folder lock died with the writer: the next write goes through.
    EXPECT_TRUE(WritePrivateProfileString("Data", "Big", "newer", "kill.ini"));
    // The rewritten file holds only the new value.
    EXPECT_EQ(FileText(Path), "[Data]\nBig=newer\n");
}

TEST(IniProcessesTest, TwoWritersOnOneFileLoseNothing) {
    constexpr int Count = 60;
    // Same start for both children, so their INI writes overlap.
    const std::string Start = StartInMs(300);
    // Writer A stores keys a0 to a59 with value x, writer B keys b0 to b59 with value y.
    TChildProcess A(StoreChild(),
                    {"ini-write", "race.ini", "a", "x", std::to_string(Count), Start});
    TChildProcess B(StoreChild(),
                    {"ini-write", "race.ini", "b", "y", std::to_string(Count), Start});
    EXPECT_EQ(A.Wait(), 0);
    EXPECT_EQ(B.Wait(), 0);
    // Eight bytes hold the one-letter values; a missing key gives the empty default, which fails
    // the check.
    char Buffer[8];
    for (int I = 0; I < Count; ++I) {
        GetPrivateProfileString("Race", ("a" + std::to_string(I)).c_str(), "", Buffer,
                                sizeof Buffer, "race.ini");
        EXPECT_STREQ(Buffer, "x") << I;
        GetPrivateProfileString("Race", ("b" + std::to_string(I)).c_str(), "", Buffer,
                                sizeof Buffer, "race.ini");
        EXPECT_STREQ(Buffer, "y") << I;
    }
}
