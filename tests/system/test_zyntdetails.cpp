/*
 * Tests the detail components by comparing their values with what the host reports through shell
 * commands, statvfs, /proc and dladdr. TZYNSystemDetails, TZYNDriveDetails, TZYNFileDetails,
 * TZYNVersionDetails and TZYNResourceDetails are each built with no owner and read directly.
 * Program files carrying version records are built with pefixture and written under HOME.
 * ZynSetWindowsVersion replaces the reported Windows version for one test, which sets it back
 * afterwards. Several tests count OnUpdate or OnError calls to pin down when details are gathered.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "../helpers/pefixture.h"
#include "platform/classes/formfile.h"
#include "platform/classes/registry.h"
#include "platform/rtl/cmdline.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/files.h"
#include "platform/rtl/strings.h"
#include "platform/win32/drives.h"
#include "platform/win32/sysinfo.h"
#include "system/zyntdrivedetails.h"
#include "system/zyntfiledetails.h"
#include "system/zyntresourcedetails.h"
#include "system/zyntsystemdetails.h"
#include "system/zyntversiondetails.h"
#include "tests/helpers/commandoutput.h"

namespace {

std::string Home() {
    return getenv("HOME");
}

// Runs a shell command and trims its output, so it can be compared with a detail's text.
std::string Shell(const std::string& Command) {
    return Trim(CommandOutput(Command));
}

// The stream is a temporary that is closed at the end of the statement, so the file is complete
// before its path is returned.
std::string WriteFile(const std::string& Name, const std::vector<uint8_t>& Bytes) {
    const std::string Path = Home() + "/" + Name;
    std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()),
                                                static_cast<std::streamsize>(Bytes.size()));
    return Path;
}

// The text reported for any version string a file does not carry.
const String NoInfo = "No Version Information available";

TEST(SystemDetails, FactsOfThisMachine) {
    TZYNSystemDetails D(nullptr);
    EXPECT_EQ(D.GetNoOfProcessors(), static_cast<Cardinal>(std::stoi(Shell("nproc"))));
    const std::string Vendor = Shell("grep -m1 '^vendor_id' /proc/cpuinfo | cut -d: -f2");
    // No vendor line in /proc/cpuinfo means there is nothing to compare, and likewise for an empty
    // level.
    if (!Vendor.empty()) {
        EXPECT_EQ(D.GetProcessorID(), Vendor);
    }
    const String Level = D.GetProcessorLevel();
    if (!Level.empty()) {
        EXPECT_EQ(Level.substr(Level.size() - 4), " Mhz");
    }
    EXPECT_EQ(D.GetOperatingSystem(), "Windows XP");
    EXPECT_EQ(D.GetVersionNumber(), "5.1");
    EXPECT_EQ(D.GetBuildNumber(), "2600");
    EXPECT_FALSE(D.GetPlus());
    EXPECT_EQ(D.GetUserName(), Shell("id -un"));
    const std::string Gecos = Shell("getent passwd $(id -un) | cut -d: -f5 | cut -d, -f1");
    // The owner is the first comma-separated GECOS field, or the user name when that field is
    // empty.
    EXPECT_EQ(D.GetRegisteredOwner(), Gecos.empty() ? Shell("id -un") : Gecos);
    EXPECT_EQ(D.GetRegisteredCompany(), "");
    // The computer name is the short host name in upper case, cut to 15 characters.
    EXPECT_EQ(D.GetComputerName(), UpperCase(Shell("hostname -s")).substr(0, 15));
    EXPECT_FALSE(D.GetLanguage().empty());
    EXPECT_EQ(D.GetDirectoryCurrent(), Shell("pwd -P"));
    EXPECT_FALSE(D.GetDirectoryWindows().empty());
    EXPECT_EQ(D.GetDirectorySystem(), D.GetDirectoryWindows() + "/system32");
    EXPECT_EQ(D.GetScreenWidth(), 1024u);
    EXPECT_EQ(D.GetScreenHeight(), 768u);
}

TEST(SystemDetails, OperatingSystemNamesByVersion) {
    const struct {
        DWORD Platform, Major, Minor, Build;
        const char* Name;
        const char* BuildText;
    } Cases[] = {{VER_PLATFORM_WIN32s, 3, 10, 0, "Windows 3.1", ""},
                 {VER_PLATFORM_WIN32_WINDOWS, 4, 0, 0x04000395, "Windows 95", "917"},
                 {VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0x040A07CE, "Windows 98", "1998"},
                 {VER_PLATFORM_WIN32_NT, 4, 0, 1381, "Windows NT", "1381"},
                 {VER_PLATFORM_WIN32_NT, 5, 0, 2195, "Windows 2000", "2195"},
                 {VER_PLATFORM_WIN32_NT, 6, 0, 6000, "Windows NT", "6000"}};
    // The real version is saved so that it can be put back after the table has been run.
    const TZynWindowsVersion Old = ZynWindowsVersion();
    for (const auto& C : Cases) {
        TZynWindowsVersion V;
        V.Platform = C.Platform;
        V.Major = C.Major;
        V.Minor = C.Minor;
        V.Build = C.Build;
        V.ServicePack = "Service Pack 6";
        ZynSetWindowsVersion(V);
        TZYNSystemDetails D(nullptr);
        EXPECT_EQ(D.GetOperatingSystem(), C.Name);
        EXPECT_EQ(D.GetBuildNumber(), C.BuildText) << C.Name;
        EXPECT_EQ(D.GetPlatformCSD(), "Service Pack 6");
        EXPECT_FALSE(D.GetPlus());  // the extension pack is not there
    }
    ZynSetWindowsVersion(Old);
}

TEST(SystemDetails, AMissingProcessorSpeedLeavesTheLevelEmpty) {
    {
        // The first instance writes the CentralProcessor key that the test then edits.
        TZYNSystemDetails First(nullptr);  // writes the hardware description
    }
    TRegistry Reg;
    Reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(Reg.OpenKey("\\HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", false));
    Reg.DeleteValue("~MHz");
    TZYNSystemDetails Missing(nullptr);
    EXPECT_EQ(Missing.GetProcessorLevel(), "");
    // A string in place of the expected integer must not throw, and the level stays empty.
    Reg.WriteString("~MHz", "fast");  // of the wrong type
    EXPECT_NO_THROW(Missing.UpdateDetails());
    EXPECT_EQ(Missing.GetProcessorLevel(), "");
    Reg.WriteInteger("~MHz", 2400);
    Missing.UpdateDetails();
    // An integer 2400 becomes "2400 Mhz" after UpdateDetails.
    EXPECT_EQ(Missing.GetProcessorLevel(), "2400 Mhz");
}

TEST(SystemDetails, ReadingTheCurrentFolderInOnUpdateDoesNotRecurse) {
    TZYNSystemDetails D(nullptr);
    int Updates = 0;
    String Seen;
    // The handler reads the current folder itself. Updates staying 1 shows that this read does not
    // start a second update.
    D.SetOnUpdate([&](TObject*) {
        ++Updates;
        Seen = D.GetDirectoryCurrent();
    });
    // A folder deeper than any fixed buffer would hold.
    std::string Deep = Home();
    // "/folder0".."/folder9" add 8 characters each and "/folder10".."/folder29" add 9 each, 260 in
    // all, on top of HOME.
    for (int I = 0; I < 30; ++I) Deep += "/folder" + std::to_string(I);
    ASSERT_EQ(system(("mkdir -p " + Deep).c_str()), 0);
    ASSERT_EQ(chdir(Deep.c_str()), 0);
    EXPECT_EQ(D.GetDirectoryCurrent(), Deep);
    EXPECT_EQ(Updates, 1);
    EXPECT_EQ(Seen, Deep);
    // Returning to HOME leaves the deep folder as the working folder for no later test.
    ASSERT_EQ(chdir(Home().c_str()), 0);
}

TEST(DriveDetails, TheRootDriveWithItsRealTotals) {
    TZYNDriveDetails D(nullptr);
    EXPECT_EQ(D.GetDrive(), "/");
    EXPECT_EQ(D.GetDriveType(), dFixed);
    const String Serial = D.GetSerialNumber();
    // The serial is two groups of four upper-case hex digits around ':'.
    ASSERT_EQ(Serial.size(), 9u);
    EXPECT_EQ(Serial[4], ':');
    for (size_t I : {0, 1, 2, 3, 5, 6, 7, 8}) EXPECT_TRUE(isxdigit(Serial[I]) && !islower(Serial[I])) << Serial;
    struct statvfs V {};
    ASSERT_EQ(statvfs("/", &V), 0);
    // The total is f_blocks × f_frsize, and used must equal total minus free.
    EXPECT_EQ(D.GetTotalBytes(), IntToStr(static_cast<Int64>(V.f_blocks * V.f_frsize)));
    EXPECT_EQ(std::stoll(D.GetUsedBytes()), std::stoll(D.GetTotalBytes()) - std::stoll(D.GetFreeBytes()));
    EXPECT_EQ(D.GetSystemName(), Shell("findmnt -n -o FSTYPE /"));
    EXPECT_EQ(D.GetMaxFilesLength(), static_cast<Cardinal>(V.f_namemax));
    EXPECT_TRUE(D.GetSystemFlags().Contains(isCaseSensitive));
    EXPECT_TRUE(D.GetSystemFlags().Contains(isPreservedCase));

    // The label belongs to the file system's own tools: a change is refused and not taken.
    const String Label = D.GetVolumeLabel();
    // The label is left unchanged.
    D.SetVolumeLabel("RENAMED");
    EXPECT_EQ(D.GetVolumeLabel(), Label);
}

TEST(DriveDetails, ARamDiskAndAPathThatIsNoDrive) {
    TZYNDriveDetails D(nullptr);
    int Updates = 0;
    D.SetOnUpdate([&](TObject*) { ++Updates; });
    TStringList* Drives = D.GetDrives();
    ASSERT_GT(Drives->GetCount(), 0);
    // The root is always listed first. A RAM disk is checked only if the host has one.
    EXPECT_EQ(Drives->Get(0), "/");
    String Ram;
    for (Integer I = 0; I < Drives->GetCount(); ++I)
        if (::GetDriveType(Drives->Get(I).c_str()) == DRIVE_RAMDISK) Ram = Drives->Get(I);
    if (!Ram.empty()) {
        D.SetDrive(Ram);
        EXPECT_EQ(D.GetDriveType(), dRamDisk);
        EXPECT_EQ(D.GetSystemName(), "tmpfs");
        EXPECT_EQ(Updates, 1);
        // Setting the same drive again gathers nothing and fires no update.
        D.SetDrive(Ram);  // the same text: nothing gathered
        EXPECT_EQ(Updates, 1);
    }
    D.SetDrive("/no/such/drive/");
    EXPECT_EQ(D.GetDriveType(), dNonExisting);
    // A path that is no drive reports -1 for total and free. Used, being total minus free, is "0".
    EXPECT_EQ(D.GetTotalBytes(), "-1");
    EXPECT_EQ(D.GetFreeBytes(), "-1");
    EXPECT_EQ(D.GetUsedBytes(), "0");
    EXPECT_EQ(D.GetSerialNumber(), "");
}

TEST(DriveDetails, TheDriveIsStoredAndGatheredWhenTheFormLoads) {
    // Skipped where /dev/shm is not a RAM disk.
    if (::GetDriveType("/dev/shm/") != DRIVE_RAMDISK) GTEST_SKIP() << "/dev/shm is no RAM disk here";
    TZYNDriveDetails D(nullptr);
    D.SetName("DriveDetails1");
    D.SetDrive("/dev/shm/");
    const String Text = ComponentToText(&D);
    // Only Drive is written to the text, none of the gathered facts.
    EXPECT_NE(Text.find("Drive = '/dev/shm/'"), String::npos) << Text;
    for (const char* Fact : {"SerialNumber", "TotalBytes", "DriveType", "VolumeLabel"})
        EXPECT_EQ(Text.find(Fact), String::npos) << Fact;
    std::unique_ptr<TComponent> Read(TextToComponent(Text));
    auto* Copy = dynamic_cast<TZYNDriveDetails*>(Read.get());
    ASSERT_NE(Copy, nullptr);
    // Reading the text back gathers the RAM disk's facts again.
    EXPECT_EQ(Copy->GetDriveType(), dRamDisk);
    EXPECT_EQ(Copy->GetSystemName(), "tmpfs");
}

// A program file with a version record built from the given parts.
std::string Program(const std::string& Name, const pefixture::Fixed& F,
                    const std::vector<std::pair<std::string, std::vector<pefixture::Node>>>& Tables,
                    const std::vector<std::pair<uint16_t, uint16_t>>& Translations) {
    // The version record is wrapped in a program image and written under HOME.
    return WriteFile(Name, pefixture::Image(pefixture::Record(F, Tables, Translations)));
}

TEST(FileDetails, AMissingFileFiresOnErrorAndShowsTheProgram) {
    TZYNFileDetails D(nullptr);
    // An instance with no file set describes the program itself.
    EXPECT_EQ(D.GetAboutFile(), ParamStr(0));
    int Errors = 0;
    String During;
    D.SetOnError([&](TObject*) {
        ++Errors;
        During = D.GetAboutFile();
    });
    D.SetAboutFile(Home() + "/missing.exe");
    // The missing file fires OnError once, and during the handler AboutFile reads "".
    EXPECT_EQ(Errors, 1);
    EXPECT_EQ(During, "");
    // After the error the program's own path comes back.
    EXPECT_EQ(D.GetAboutFile(), ParamStr(0));
    EXPECT_EQ(D.GetNameandExt(), ExtractFileName(ParamStr(0)));
    D.SetAboutFile("");
    EXPECT_EQ(Errors, 1) << "an empty name is no error";
}

TEST(FileDetails, AttributesTimesAndAFileWithoutARecord) {
    const std::string File = Home() + "/Notes.Txt";
    std::ofstream(File) << "0123456789";
    // The file is made read-only and dated 1975, so the attributes and a time before 1980 can be
    // checked.
    ASSERT_EQ(system(("chmod 444 " + File + " && touch -d '1975-06-01 12:00:00' " + File).c_str()), 0);
    TZYNFileDetails D(nullptr);
    int Updates = 0;
    D.SetOnUpdate([&](TObject*) { ++Updates; });
    D.SetAboutFile(File);
    EXPECT_EQ(Updates, 1);
    EXPECT_EQ(D.GetAttribShort(), "--RA ----");
    EXPECT_EQ(D.GetAttributes(), (TZYNFileAttributeSet{aArchive, aReadOnly}));
    EXPECT_EQ(D.GetFileSize(), 10u);
    EXPECT_EQ(D.GetFilePath(), Home() + "/");
    EXPECT_EQ(D.GetNameandExt(), "Notes.Txt");
    EXPECT_EQ(D.GetFileExt(), ".Txt");
    EXPECT_EQ(D.GetDosFileName(), "Notes.Txt");
    // A time before 1980 is shown as it is, not as now.
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", D.GetLastWriteTime()), "1975-06-01 12:00");
    for (const String& T : {D.GetCompanyName(), D.GetFileDescription(), D.GetFileVersion(), D.GetInternalName(),
                            D.GetLegalCopyright(), D.GetOriginalFilename(), D.GetProductName(),
                            D.GetProductVersion()})
        EXPECT_EQ(T, NoInfo);
    // A file without a record gives NoInfo for the named texts but an empty Comments.
    EXPECT_EQ(D.GetComments(), "");
    EXPECT_EQ(D.GetVersionValue("CompanyName"), NoInfo);
    // Looking up a value the file lacks does not fire OnUpdate.
    EXPECT_EQ(Updates, 1);

    D.SetAboutFile(Home());
    EXPECT_TRUE(D.GetAttributes().Contains(aDirectory));
    // A directory is shown as 'D' at index 5 of the short attribute text.
    EXPECT_EQ(D.GetAttribShort()[5], 'D');

    // 5 GB (sparse): the 32-bit size cannot hold it and shows its largest value, not 1 GB.
    const std::string Big = Home() + "/big.img";
    ASSERT_EQ(system(("truncate -s 5G " + Big).c_str()), 0);
    D.SetAboutFile(Big);
    // 5 GiB minus 4 GiB is 1 GiB, which a 32-bit value would wrap to. The size is held at
    // 0xFFFFFFFF instead.
    EXPECT_EQ(D.GetFileSize(), 0xFFFFFFFFu);
}

TEST(FileDetails, VersionRecordOfAProgram) {
    using namespace pefixture;
    Fixed F;
    // Flags 0x21 is VS_FF_DEBUG (0x01) plus VS_FF_SPECIALBUILD (0x20), giving bDebug and
    // bSpecialBuild.
    F.Flags = 0x21;
    const auto File = Program("app.exe", F,
                              {{"040904E4", {Text("CompanyName", "Acme"), Text("FileVersion", "1.2.3.4"),
                                             Text("LegalCopyright", "(c) Acme"), Text("Comments", "Fast")}}},
                              {{1033, 1252}});
    TZYNFileDetails D(nullptr);
    D.SetAboutFile(File);
    EXPECT_EQ(D.GetCompanyName(), "Acme");
    EXPECT_EQ(D.GetFileVersion(), "1.2.3.4");
    EXPECT_EQ(D.GetLegalCopyright(), "(c) Acme");
    EXPECT_EQ(D.GetComments(), "Fast");
    EXPECT_EQ(D.GetProductName(), NoInfo);
    EXPECT_EQ(D.GetBuildOptions(), (TZYNBuildTypeSet{bDebug, bSpecialBuild}));
    EXPECT_EQ(D.GetFileType(), tApplication);
    int Updates = 0;
    D.SetOnUpdate([&](TObject*) { ++Updates; });
    // The value name is matched without regard to case, and a successful lookup fires OnUpdate
    // once.
    EXPECT_EQ(D.GetVersionValue("comments"), "Fast");
    EXPECT_EQ(Updates, 1);
}

TEST(FileDetails, TheSystemComesFromTheHighHalfOfTheFileOSField) {
    const struct {
        uint32_t FileOS;
        TZYNOSType Expected;
    } Cases[] = {{0x00040004, oNT},   {0x00040000, oNT},    {0x00010001, oDOS},
                 {0x00020002, oOS216}, {0x00030003, oOS232}, {0x00000004, oUnknown},
                 {0x00050000, oUnknown}};
    TZYNFileDetails D(nullptr);
    for (const auto& C : Cases) {
        pefixture::Fixed F;
        F.FileOS = C.FileOS;
        D.SetAboutFile(Program("os.exe", F, {{"040904E4", {pefixture::Text("CompanyName", "x")}}}, {{1033, 1252}}));
        EXPECT_EQ(D.GetOSType(), C.Expected) << std::hex << C.FileOS;
    }
}

TEST(FileDetails, SubTypesOfDriversAndFonts) {
    const struct {
        uint32_t Type, SubType;
        TZYNVerFileType Kind;
        const char* Text;
    } Cases[] = {{3, 5, tDriver, "Mouse"},   {3, 10, tDriver, "Comm"},    {3, 11, tDriver, "11"},
                 {4, 3, tFont, "TrueType"},  {4, 1, tFont, "Raster"},     {4, 0, tFont, "0"},
                 {2, 7, tDLL, "7"},          {7, 0, tStaticLibrary, "0"}, {9, 0, tUnknown, "0"}};
    TZYNFileDetails D(nullptr);
    for (const auto& C : Cases) {
        pefixture::Fixed F;
        F.FileType = C.Type;
        F.SubType = C.SubType;
        // The same file name is rewritten for each case and read again by the same instance.
        D.SetAboutFile(Program("kind.exe", F, {{"040904E4", {pefixture::Text("CompanyName", "x")}}}, {{1033, 1252}}));
        EXPECT_EQ(D.GetFileType(), C.Kind) << C.Type;
        EXPECT_EQ(D.GetFileSubType(), C.Text) << C.Type << "/" << C.SubType;
    }
}

TEST(FileDetails, TranslationTablesChooseTheTexts) {
    using namespace pefixture;
    const struct {
        const char* Name;
        std::vector<std::pair<std::string, std::vector<Node>>> Tables;
        std::vector<std::pair<uint16_t, uint16_t>> Translations;
        const char* Company;
    } Cases[] = {
        {"German only", {{"04070000", {Text("CompanyName", "Firma")}}}, {{1031, 0}}, "Firma"},
        {"English preferred",
         {{"04070000", {Text("CompanyName", "Firma")}}, {"040904B0", {Text("CompanyName", "Company")}}},
         {{1031, 0}, {1033, 1200}},
         "Company"},
        {"last pair without English",
         {{"04070000", {Text("CompanyName", "Firma")}}, {"040C04E4", {Text("CompanyName", "Societe")}}},
         {{1031, 0}, {1036, 1252}},
         "Societe"},
        {"table named otherwise than the list", {{"080904B0", {Text("CompanyName", "British")}}},
         {{1033, 1200}}, "British"},
        {"no translation list", {{"04090000", {Text("CompanyName", "Plain")}}}, {}, "Plain"},
    };
    TZYNVersionDetails V(nullptr);
    TZYNFileDetails D(nullptr);
    for (const auto& C : Cases) {
        const auto File = Program("lang.exe", Fixed{}, C.Tables, C.Translations);
        D.SetAboutFile(File);
        EXPECT_EQ(D.GetCompanyName(), C.Company) << C.Name;
        V.SetAboutFile(File);
        // TZYNVersionDetails must choose the same table as TZYNFileDetails.
        EXPECT_EQ(V.GetCompanyName(), C.Company) << C.Name;
    }
}

TEST(VersionDetails, OurOwnLibraryAndAMissingFile) {
    Dl_info Info{};
    // dladdr gives the path of the shared object that holds ZynSystemPackageLinked, so the record
    // read is the library's own.
    ASSERT_TRUE(dladdr(reinterpret_cast<void*>(&ZynSystemPackageLinked), &Info));
    TZYNVersionDetails V(nullptr);
    int Updates = 0;
    V.SetOnUpdate([&](TObject*) { ++Updates; });
    V.SetAboutFile(Info.dli_fname);
    EXPECT_EQ(Updates, 1);
    EXPECT_EQ(V.GetAboutFile(), Info.dli_fname);
    EXPECT_EQ(V.GetFileDescription(), "zyn system components");
    EXPECT_EQ(V.GetInternalName(), "zynsys_rt");
    EXPECT_EQ(V.GetOriginalFilename(), "libzynsys_rt.so");
    EXPECT_EQ(V.GetValue("ProductName"), "zyn");
    // A text the record lacks gives NoInfo.
    EXPECT_EQ(V.GetValue("NoSuchText"), NoInfo);

    // A missing file: the program's own, which carries no record, and no update.
    V.SetAboutFile(Home() + "/missing.dll");
    EXPECT_EQ(V.GetAboutFile(), ParamStr(0));
    EXPECT_EQ(V.GetCompanyName(), NoInfo);
    // The count is 1 from the first file and 1 from the ProductName lookup. The missing file and
    // the missing text add nothing.
    EXPECT_EQ(Updates, 2) << "only the successful GetValue above";
}

TEST(ResourceDetails, MemoryInKilobytesWithoutA4GBCeiling) {
    TZYNResourceDetails R(nullptr);
    const uint64_t TotalKb = std::stoull(Shell("awk '/^MemTotal:/ {print $2}' /proc/meminfo"));
    // MemTotal in /proc/meminfo is already in kB, and the total must match it without being capped
    // at 4 GB.
    EXPECT_EQ(R.GetTotalPhysical(), static_cast<Cardinal>(TotalKb));
    EXPECT_LE(R.GetAvailPhysical(), R.GetTotalPhysical());
    EXPECT_GE(R.GetTotalPageFile(), R.GetTotalPhysical());
    EXPECT_LE(R.GetMemoryLoad(), 100u);
    // 0x7FFE0000 bytes shifted right by 10 is 2097024 KB.
    EXPECT_EQ(R.GetTotalVirtual(), 0x7FFE0000u >> 10);
    EXPECT_LT(R.GetAvailVirtual(), R.GetTotalVirtual());
}

}  // namespace
