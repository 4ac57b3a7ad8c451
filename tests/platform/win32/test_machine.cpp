/*
 * Checks that the emulated machine, folder, memory, locale, drive and file-search calls report
 * facts about the host Linux system, comparing each against a shell command run through
 * CommandOutput, a /proc file, stat or statvfs. Many checks also pin down the buffer protocol: a
 * call given too small a buffer returns the size it needs including the terminating zero, while a
 * call that succeeds returns the length without it. TMPDIR and LC_ALL are set for single checks
 * and unset afterwards. The file-search test leaves its files in a folder under HOME.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/files.h"
#include "platform/rtl/strings.h"
#include "platform/win32/drives.h"
#include "platform/win32/findfile.h"
#include "platform/win32/machine.h"
#include "platform/win32/registry.h"
#include "tests/helpers/commandoutput.h"

namespace {

// The first call with no buffer returns the size needed including the final zero; the second
// returns the length without it. The buffer holds zero-terminated roots followed by an empty one,
// e.g. "/", "/tmp/" gives size 9 and length 8, and the loop stops at the empty string.
std::vector<std::string> DriveRoots() {
    std::vector<char> Buffer(GetLogicalDriveStrings(0, nullptr));
    const DWORD Length = GetLogicalDriveStrings(static_cast<DWORD>(Buffer.size()), Buffer.data());
    EXPECT_EQ(Length + 1, Buffer.size());
    std::vector<std::string> Roots;
    for (const char* P = Buffer.data(); *P; P += std::strlen(P) + 1) Roots.emplace_back(P);
    return Roots;
}

TEST(Machine, FactsComeFromTheRunningSystem) {
    SYSTEM_INFO Info{};
    GetSystemInfo(&Info);
    EXPECT_EQ(Info.dwNumberOfProcessors, static_cast<DWORD>(std::stoi(CommandOutput("nproc"))));
    EXPECT_EQ(Info.dwPageSize, static_cast<DWORD>(sysconf(_SC_PAGESIZE)));

    char Host[256] = {};
    gethostname(Host, sizeof Host);
    // The host name is cut at its first dot and upper-cased, e.g. "box.local" becomes "BOX", then
    // truncated to MAX_COMPUTERNAME_LENGTH.
    std::string Expected = UpperCase(std::string(Host).substr(0, std::string(Host).find('.')));
    Expected = Expected.substr(0, MAX_COMPUTERNAME_LENGTH);
    char Name[MAX_COMPUTERNAME_LENGTH + 1];
    // On success Size comes back as the name's length without the zero; when the buffer is too
    // small it comes back as the size needed, including the zero.
    DWORD Size = sizeof Name;
    ASSERT_TRUE(GetComputerName(Name, &Size));
    EXPECT_EQ(std::string(Name), Expected);
    EXPECT_EQ(Size, Expected.size());
    Size = 2;  // too small: the size needed comes back
    EXPECT_FALSE(GetComputerName(Name, &Size));
    EXPECT_EQ(Size, Expected.size() + 1);

    char User[64];
    DWORD UserSize = sizeof User;
    ASSERT_TRUE(GetUserName(User, &UserSize));
    EXPECT_EQ(std::string(User), Trim(CommandOutput("id -un")));
    // Unlike GetComputerName, a successful GetUserName returns a size that counts the zero.
    EXPECT_EQ(UserSize, std::strlen(User) + 1);

    // The hardware description was written from /proc/cpuinfo by GetSystemInfo.
    char Vendor[128] = {};
    // This value depends on the GetSystemInfo call at the top of this test having run.
    DWORD VendorSize = sizeof Vendor;
    ASSERT_EQ(ZynRegQueryKeyValue(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0",
                                  "VendorIdentifier", nullptr, reinterpret_cast<Byte*>(Vendor), &VendorSize),
              ERROR_SUCCESS);
    const std::string CpuVendor = Trim(CommandOutput("grep -m1 '^vendor_id' /proc/cpuinfo | cut -d: -f2"));
    // When grep finds no vendor_id line, the comparison is skipped.
    if (!CpuVendor.empty()) {
        EXPECT_EQ(std::string(Vendor), CpuVendor);
    }
}

TEST(Machine, FolderFunctionsReportTheSizeTheyNeed) {
    setenv("TMPDIR", "/var/tmp", 1);
    char Small[4];
    // GetTempPath appends a slash to TMPDIR, giving 8 + 1 = 9 characters. A 4-byte buffer gets
    // back the 10 bytes needed, while a large enough one gets the length 9.
    EXPECT_EQ(GetTempPath(sizeof Small, Small), 10u);  // "/var/tmp/" and its zero
    char Temp[64];
    EXPECT_EQ(GetTempPath(sizeof Temp, Temp), 9u);
    EXPECT_STREQ(Temp, "/var/tmp/");
    unsetenv("TMPDIR");

    char Current[4096];
    ASSERT_GT(GetCurrentDirectory(sizeof Current, Current), 0u);
    char* Cwd = getcwd(nullptr, 0);
    EXPECT_STREQ(Current, Cwd);
    free(Cwd);

    char System[4096];
    const UINT N = GetSystemDirectory(System, sizeof System);
    ASSERT_GT(N, 0u);
    struct stat St {};
    EXPECT_EQ(stat(System, &St), 0) << System;

    char TempName[MAX_PATH];
    // With 0 as the number, the function chooses one, creates the file and returns the number. The
    // name is the prefix, then that number in hex without padding, then ".tmp".
    const UINT Unique = GetTempFileName(Current, "zy", 0, TempName);
    ASSERT_NE(Unique, 0u);
    EXPECT_EQ(stat(TempName, &St), 0) << "the file is created";
    EXPECT_EQ(ExtractFileName(TempName), "zy" + IntToHex(static_cast<Integer>(Unique), 1) + ".tmp");
    unlink(TempName);
    // A folder that does not exist makes the call return 0 instead of a number.
    EXPECT_EQ(GetTempFileName("/no/such/folder", "zy", 0, TempName), 0u);
}

TEST(Machine, MemoryMatchesProcMeminfo) {
    MEMORYSTATUSEX Ex{};
    // dwLength must be MEMORYSTATUSEX_SIZE; the 32 tried at the end of this test is refused.
    Ex.dwLength = MEMORYSTATUSEX_SIZE;
    ASSERT_TRUE(GlobalMemoryStatusEx(&Ex));
    // MemTotal is given in KiB, so it is multiplied by 1024 to get bytes.
    const uint64_t Total = std::stoull(CommandOutput("awk '/^MemTotal:/ {print $2}' /proc/meminfo")) * 1024;
    EXPECT_EQ(Ex.ullTotalPhys, Total);
    EXPECT_LE(Ex.ullAvailPhys, Ex.ullTotalPhys);
    EXPECT_LE(Ex.dwMemoryLoad, 100u);

    MEMORYSTATUS Old{};
    GlobalMemoryStatus(&Old);
    EXPECT_EQ(Old.dwLength, MEMORYSTATUS_SIZE);
    // The older structure's 32-bit field saturates: a host with 16 GiB reports 0xFFFFFFFF.
    EXPECT_EQ(Old.dwTotalPhys, Total > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(Total));

    MEMORYSTATUSEX Wrong{};
    Wrong.dwLength = 32;
    EXPECT_FALSE(GlobalMemoryStatusEx(&Wrong));
}

TEST(Machine, LanguageOfTheLocale) {
    const struct {
        const char* Lang;
        LANGID Id;
        const char* Name;
    } Cases[] = {{"C", 1033, "English (United States)"},
                 {"de_DE.UTF-8", 1031, "German (Germany)"},
                 {"fr_BE.UTF-8", 1036, "French (France)"},
                 {"xx_YY", 1033, "English (United States)"}};
    for (const auto& C : Cases) {
        setenv("LC_ALL", C.Lang, 1);
        const LANGID Id = GetSystemDefaultLangID();
        EXPECT_EQ(Id, C.Id) << C.Lang;
        char Name[256];
        VerLanguageName(Id, Name, sizeof Name);
        EXPECT_STREQ(Name, C.Name);
    }
    unsetenv("LC_ALL");
    char Cut[8];
    // An 8-byte buffer holds 7 characters and the zero, so the name is cut to "English" and 7 is
    // returned.
    EXPECT_EQ(VerLanguageName(1033, Cut, sizeof Cut), 7u);
    EXPECT_STREQ(Cut, "English");
}

TEST(Drives, RootIsFirstWithItsRealSizesAndSerial) {
    const auto Roots = DriveRoots();
    ASSERT_FALSE(Roots.empty());
    EXPECT_EQ(Roots[0], "/");
    for (const std::string& R : Roots) {
        EXPECT_EQ(R.back(), '/');
        // Roots under /proc and /sys are not offered as drives.
        EXPECT_TRUE(R.rfind("/proc/", 0) != 0 && R.rfind("/sys/", 0) != 0) << R;
    }

    uint64_t Available = 0, Total = 0, Free = 0;
    ASSERT_TRUE(GetDiskFreeSpaceEx("/", &Available, &Total, &Free));
    struct statvfs V {};
    ASSERT_EQ(statvfs("/", &V), 0);
    // The total is f_blocks times f_frsize; Available may be below Free when blocks are reserved.
    EXPECT_EQ(Total, static_cast<uint64_t>(V.f_blocks) * V.f_frsize);
    EXPECT_LE(Available, Free);
    // df counts 1-K blocks of the same file system.
    const uint64_t DfTotal = std::stoull(CommandOutput("df -k --output=size / | tail -1")) * 1024;
    EXPECT_EQ(Total, DfTotal);

    char Label[64], System[64];
    DWORD Serial = 0, MaxLength = 0, Flags = 0;
    ASSERT_TRUE(GetVolumeInformation("/", Label, sizeof Label, &Serial, &MaxLength, &Flags, System, sizeof System));
    EXPECT_EQ(std::string(System), Trim(CommandOutput("findmnt -n -o FSTYPE /")));
    EXPECT_EQ(MaxLength, static_cast<DWORD>(V.f_namemax));
    // The serial number folds the two halves of the file-system id that stat -f shows.
    const uint64_t Fsid = std::stoull(Trim(CommandOutput("stat -f -c %i /")), nullptr, 16);
    // For example, a file-system id of 0x1234567800000001 folds to 0x12345679. When the fold is 0,
    // only a nonzero serial is required.
    const DWORD Folded = static_cast<DWORD>(Fsid) ^ static_cast<DWORD>(Fsid >> 32);
    if (Folded != 0) {
        EXPECT_EQ(Serial, Folded);
    }
    EXPECT_NE(Serial, 0u);
    EXPECT_TRUE(Flags & FILE_CASE_SENSITIVE_SEARCH);
    EXPECT_TRUE(Flags & FILE_CASE_PRESERVED_NAMES);
    EXPECT_EQ(GetDriveType("/"), DRIVE_FIXED);
    EXPECT_EQ(GetDriveType(nullptr), GetDriveType("/"));  // the current folder's drive

    char Tiny[2];
    // Label and the other outputs may be null; only the 2-byte name buffer is too small, giving
    // ERROR_MORE_DATA.
    EXPECT_FALSE(GetVolumeInformation("/", nullptr, 0, nullptr, nullptr, nullptr, Tiny, sizeof Tiny));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MORE_DATA));
}

TEST(Drives, TmpfsIsARamDiskAndOtherPathsAreNoDrives) {
    std::string RamRoot;
    // If several tmpfs mounts exist, the last one listed is used; with none, the test is skipped.
    for (const TZynDrive& D : ZynDrives())
        if (D.FileSystem == "tmpfs") RamRoot = D.Root;
    if (RamRoot.empty()) GTEST_SKIP() << "no tmpfs mounted";
    EXPECT_EQ(GetDriveType(RamRoot.c_str()), DRIVE_RAMDISK);
    // The root gives the same answer with or without its trailing delimiter.
    EXPECT_EQ(GetDriveType(ExcludeTrailingPathDelimiter(RamRoot).c_str()), DRIVE_RAMDISK);
    char System[32];
    ASSERT_TRUE(GetVolumeInformation(RamRoot.c_str(), nullptr, 0, nullptr, nullptr, nullptr, System, sizeof System));
    EXPECT_STREQ(System, "tmpfs");

    EXPECT_EQ(GetDriveType("/no/such/folder/"), DRIVE_NO_ROOT_DIR);
    // /proc is no drive, matching its absence from the drive strings.
    EXPECT_EQ(GetDriveType("/proc/"), DRIVE_NO_ROOT_DIR);
    EXPECT_FALSE(GetVolumeInformation("/no/such/", nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(SetVolumeLabel("/", "NEW"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(FindFile, FindsEntriesWithTheirSizesAndTimes) {
    // Makes a.txt with 5 bytes, B.TXT with 1 byte, old.dat with an old time stamp and an empty sub
    // folder. The command must succeed before any search runs.
    const std::string Folder = std::string(getenv("HOME")) + "/find/";
    ASSERT_EQ(system(("mkdir -p " + Folder + "sub && printf 12345 > " + Folder + "a.txt && printf x > " +
                      Folder + "B.TXT && touch -d '1975-06-01 12:00:00' " + Folder + "old.dat")
                         .c_str()),
              0);
    WIN32_FIND_DATA Data{};
    // "*.txt" also matches "B.TXT", so the pattern ignores case. The order of entries is not
    // fixed, which is why the names are sorted before they are compared.
    HANDLE H = FindFirstFile((Folder + "*.txt").c_str(), &Data);
    ASSERT_NE(H, INVALID_HANDLE_VALUE);
    std::vector<std::string> Names{Data.cFileName};
    while (FindNextFile(H, &Data)) Names.emplace_back(Data.cFileName);
    // The end of the search shows as FindNextFile returning FALSE with ERROR_NO_MORE_FILES.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(H));
    std::sort(Names.begin(), Names.end());
    EXPECT_EQ(Names, (std::vector<std::string>{"B.TXT", "a.txt"}));

    H = FindFirstFile((Folder + "a.txt").c_str(), &Data);
    ASSERT_NE(H, INVALID_HANDLE_VALUE);
    // Data was filled in by FindFirstFile, so it stays readable after the handle is closed.
    FindClose(H);
    EXPECT_EQ(Data.nFileSizeLow, 5u);
    EXPECT_EQ(Data.dwFileAttributes & FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(Data.cAlternateFileName[0], 0);
    struct stat St {};
    stat((Folder + "a.txt").c_str(), &St);
    const TDateTime Written = ZynFileTimeToDateTime(Data.ftLastWriteTime);
    // The TDateTime is converted to Unix seconds by subtracting 25569, the 1970-01-01 value listed
    // in the next test, and multiplying by 86400. It must lie within one second of st_mtime.
    EXPECT_NEAR((Written - 25569.0) * 86400.0, static_cast<double>(St.st_mtime), 1.0);

    // A trailing slash finds the folder itself, reported by its name without the slash.
    H = FindFirstFile((Folder + "sub/").c_str(), &Data);
    ASSERT_NE(H, INVALID_HANDLE_VALUE);
    FindClose(H);
    EXPECT_STREQ(Data.cFileName, "sub");
    EXPECT_TRUE(Data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);

    EXPECT_EQ(FindFirstFile((Folder + "*.none").c_str(), &Data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(FindFirstFile("/no/such/folder/*", &Data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // 300 characters is longer than MAX_PATH, so the search fails with ERROR_FILENAME_EXCED_RANGE.
    EXPECT_EQ(FindFirstFile(std::string(300, 'a').c_str(), &Data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
}

TEST(FindFile, DosDateTimesCoverOnly1980To2107) {
    const struct {
        const char* When;  // a calendar reading, as FileTimeToDosDateTime takes it
        double DateTime;
        bool Converts;
        WORD Date, Time;
    } Cases[] = {
        {"1980-01-01 00:00:00", 29221.0, true, (0 << 9) | (1 << 5) | 1, 0},
        {"2024-02-29 13:45:58", 45351.0 + (13 * 3600 + 45 * 60 + 58) / 86400.0, true,
         (44 << 9) | (2 << 5) | 29, (13 << 11) | (45 << 5) | 29},
        {"1979-12-31 23:59:59", 29220.0 + 86399 / 86400.0, false, 0, 0},
        {"1970-01-01 00:00:00", 25569.0, false, 0, 0},
        {"2108-01-01 00:00:00", 75972.0, false, 0, 0},
    };
    for (const auto& C : Cases) {
        const FILETIME T = ZynDateTimeToFileTime(C.DateTime);
        // 0xFFFF marks the outputs, so that a refused conversion can be shown to leave them
        // unwritten.
        WORD Date = 0xFFFF, Time = 0xFFFF;
        EXPECT_EQ(FileTimeToDosDateTime(&T, &Date, &Time) != FALSE, C.Converts) << C.When;
        if (C.Converts) {
            EXPECT_EQ(Date, C.Date) << C.When;
            EXPECT_EQ(Time, C.Time) << C.When;
        } else {
            EXPECT_EQ(Date, 0xFFFF) << "untouched: " << C.When;
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        }
        // The round trip through FILETIME must hold even for dates the DOS form refuses.
        EXPECT_NEAR(ZynFileTimeToDateTime(T), C.DateTime, 1e-9) << C.When;
    }
}

}  // namespace
