#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/win32/profile.h"
#include "platform/win32/profilefolder.h"
#include "tests/helpers/filetext.h"

namespace {

void WriteText(const String& Path, const String& Text) {
    std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
    std::ofstream(Path, std::ios::binary) << Text;
}

String Read(const char* Section, const char* Key, const char* Default = "<default>",
            const char* File = "test.ini") {
    char Buffer[512];
    const DWORD N = GetPrivateProfileString(Section, Key, Default, Buffer, sizeof Buffer, File);
    return String(Buffer, N);
}

// A zero-separated list as a vector.
std::vector<String> List(const char* Buffer, DWORD Length) {
    std::vector<String> Items;
    String All(Buffer, Length);
    size_t Start = 0;
    while (Start < All.size()) {
        const size_t End = All.find('\0', Start);
        Items.push_back(All.substr(Start, End - Start));
        Start = End + 1;
    }
    return Items;
}

ino_t Inode(const String& Path) {
    struct stat S;
    return stat(Path.c_str(), &S) == 0 ? S.st_ino : 0;
}

const char* const Sample =
    "; settings of the tool\n"
    "[Main]\n"
    "Name = Widget  \n"
    "name=second, never read\n"
    "Quoted=\"  spaced  \"\n"
    "Single='x'\n"
    ";Hidden=comment\n"
    "Flag\n"
    "Number= -42xyz\n"
    "\n"
    "[other]\n"
    "Key=other value\n"
    "[MAIN]\n"
    "Late=never read either\n";

}  // namespace

TEST(ProfileTest, ReadsWithTheWindowsRules) {
    WriteText(ZynWindowsFolder() + "/test.ini", Sample);
    EXPECT_EQ(ZynIniFilePath("test.ini"), ZynWindowsFolder() + "/test.ini");
    struct Case {
        const char* Section;
        const char* Key;
        String Expected;
    } Cases[] = {
        {"main", "NAME", "Widget"},        // case-insensitive, trimmed, first match wins
        {"Main", "Quoted", "  spaced  "},  // one pair of quotes removed
        {"Main", "Single", "x"},
        {"Main", "Flag", ""},                 // a line without '=' is an empty entry
        {"Main", ";Hidden", "<default>"},     // comments are not entries
        {"Main", "Late", "<default>"},        // only the first section of a name counts
        {" Other ", " key ", "other value"},  // blanks around the arguments do not count
        {"Missing", "Key", "<default>"},
    };
    for (const Case& C : Cases) EXPECT_EQ(Read(C.Section, C.Key), C.Expected) << C.Key;
    EXPECT_EQ(Read("Main", "None", "default  "), "default");  // trailing blanks of the default go
    EXPECT_EQ(Read("Main", "None", nullptr), "");
    EXPECT_EQ(GetPrivateProfileInt("Main", "Number", 7, "test.ini"), static_cast<UINT>(-42));
    EXPECT_EQ(GetPrivateProfileInt("Main", "Name", 7, "test.ini"), 0u);
    EXPECT_EQ(GetPrivateProfileInt("Main", "None", 7, "test.ini"), 7u);
    EXPECT_EQ(Read("Main", "Name", "d", "missing.ini"), "d");

    char Buffer[512];
    DWORD N = GetPrivateProfileSectionNames(Buffer, sizeof Buffer, "test.ini");
    EXPECT_EQ(List(Buffer, N), (std::vector<String>{"Main", "other"}));
    N = GetPrivateProfileString("MAIN", nullptr, "", Buffer, sizeof Buffer, "test.ini");
    EXPECT_EQ(List(Buffer, N), (std::vector<String>{"Name", "Quoted", "Single", "Flag", "Number"}));
    N = GetPrivateProfileSection("other", Buffer, sizeof Buffer, "test.ini");
    EXPECT_EQ(List(Buffer, N), std::vector<String>{"Key=other value"});

    // Buffers that are too small: a value is cut to nSize - 1, a list to nSize - 2.
    EXPECT_EQ(GetPrivateProfileString("Main", "Name", "", Buffer, 4, "test.ini"), 3u);
    EXPECT_STREQ(Buffer, "Wid");
    EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", Buffer, 6, "test.ini"), 4u);
    EXPECT_EQ(String(Buffer, 6), String("Main\0\0", 6));
}

TEST(ProfileTest, WritesKeepTheRestOfTheFile) {
    const String Path = ZynWindowsFolder() + "/test.ini";
    WriteText(Path, "; keep me\r\n[Main]\r\nA=1\r\n\r\n[Next]\r\nB=2\r\n");
    ASSERT_TRUE(WritePrivateProfileString("main", "a", "one", "test.ini"));
    ASSERT_TRUE(WritePrivateProfileString("Main", "C", "three", "test.ini"));
    ASSERT_TRUE(WritePrivateProfileString("New", "D", "four", "test.ini"));
    // The entry keeps its spelling, a new entry follows the section's last one, a new section
    // goes at the end, and the file's CR LF line breaks are kept.
    EXPECT_EQ(FileText(Path),
              "; keep me\r\n[Main]\r\nA=one\r\nC=three\r\n\r\n[Next]\r\nB=2\r\n\r\n[New]\r\n"
              "D=four\r\n");

    // Writing what is already there does not touch the file.
    const ino_t Before = Inode(Path);
    ASSERT_TRUE(WritePrivateProfileString("Main", "A", "one", "test.ini"));
    EXPECT_EQ(Inode(Path), Before);

    // Deleting removes every entry and section of the name, so nothing of it is read again.
    WriteText(Path, "[S]\nK=1\nK=2\n[T]\nx=1\n[s]\nk=3\n");
    ASSERT_TRUE(WritePrivateProfileString("S", "K", nullptr, "test.ini"));
    EXPECT_EQ(FileText(Path), "[S]\n[T]\nx=1\n[s]\n");
    ASSERT_TRUE(WritePrivateProfileString("s", nullptr, nullptr, "test.ini"));
    EXPECT_EQ(FileText(Path), "[T]\nx=1\n");
    ASSERT_TRUE(WritePrivateProfileSection("T", String("a=1\0b=2\0", 9).c_str(), "test.ini"));
    EXPECT_EQ(FileText(Path), "[T]\na=1\nb=2\n");
    EXPECT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, "test.ini"));

    // No temporary file is left behind.
    int Files = 0;
    for (const auto& E : std::filesystem::directory_iterator(ZynWindowsFolder())) {
        (void)E;
        ++Files;
    }
    EXPECT_EQ(Files, 1);
}

TEST(ProfileTest, ValuesReadBackAsWritten) {
    for (const String& Value : {String("  leading"), String("trailing "), String("\"quoted\""),
                                String("'single'"), String("a=b;c"), String(""), String("\"")}) {
        ASSERT_TRUE(WritePrivateProfileString("Round", "Trip", Value.c_str(), "round.ini"));
        EXPECT_EQ(Read("Round", "Trip", "<default>", "round.ini"), Value);
    }
    // A file in a folder of its own is used as named; its folder is not created.
    const String Own = ZynProfileFolder() + "/own/settings.ini";
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "v", Own.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    std::filesystem::create_directories(ZynProfileFolder() + "/own");
    EXPECT_TRUE(WritePrivateProfileString("S", "K", "v", Own.c_str()));
    EXPECT_EQ(FileText(Own), "[S]\nK=v\n");
}

TEST(ProfileTest, RefusesWhatTheFormatCannotHoldAndLosesNothing) {
    const String Path = ZynWindowsFolder() + "/test.ini";
    WriteText(Path, "[A]\nB=1\n");
    struct Case {
        const char* Section;
        const char* Key;
        const char* Value;
    } Cases[] = {
        {"A", "B", "two\nlines"}, {"A", "B", "cr\r"}, {"A\n[B]", "K", "v"},
        {"A]", "K", "v"},         {"A", "K=V", "v"},  {"A", ";K", "v"},
        {"A", "[K", "v"},         {"", "K", "v"},     {"A", "", "v"},
    };
    for (const Case& C : Cases) {
        EXPECT_FALSE(WritePrivateProfileString(C.Section, C.Key, C.Value, "test.ini"))
            << C.Section << "/" << C.Key;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    EXPECT_EQ(FileText(Path), "[A]\nB=1\n");

    // An existing file that cannot be read is never replaced by one with only the new value.
    std::filesystem::create_directories(ZynWindowsFolder() + "/folder.ini");
    EXPECT_FALSE(WritePrivateProfileString("A", "B", "1", "folder.ini"));
    EXPECT_TRUE(std::filesystem::is_directory(ZynWindowsFolder() + "/folder.ini"));
}

TEST(ProfileTest, ReadersSeeTheOldFileUntilTheNewOneIsComplete) {
    const String Path = ZynWindowsFolder() + "/test.ini";
    WriteText(Path, "[A]\nB=old\n");
    String DuringWrite, ValueDuringWrite;
    ZynIniSetWriteHook([&] {
        DuringWrite = FileText(Path);
        ValueDuringWrite = Read("A", "B");
    });
    ASSERT_TRUE(WritePrivateProfileString("A", "B", "new", "test.ini"));
    ZynIniSetWriteHook(nullptr);
    EXPECT_EQ(DuringWrite, "[A]\nB=old\n");
    EXPECT_EQ(ValueDuringWrite, "old");
    EXPECT_EQ(FileText(Path), "[A]\nB=new\n");
}

TEST(ProfileTest, WinIniAndTheWindowsDirectory) {
    ASSERT_TRUE(WriteProfileString("Desktop", "Wallpaper", "(None)"));
    char Buffer[64];
    EXPECT_EQ(GetProfileString("desktop", "wallpaper", "", Buffer, sizeof Buffer), 6u);
    EXPECT_STREQ(Buffer, "(None)");
    EXPECT_TRUE(std::filesystem::exists(ZynWindowsFolder() + "/win.ini"));
    const UINT Needed = GetWindowsDirectory(nullptr, 0);
    EXPECT_EQ(Needed, ZynWindowsFolder().size() + 1);
    String Dir(Needed, '\0');
    EXPECT_EQ(GetWindowsDirectory(Dir.data(), Needed), Needed - 1);
    EXPECT_EQ(Dir.c_str(), ZynWindowsFolder());
    EXPECT_EQ(ZynWindowsFolder(), String(getenv("ZYN_PROFILE")) + "/windows");
}
