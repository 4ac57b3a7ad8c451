/*
 * Checks the version-record reader four ways: against a real PE file read by an independent Python
 * reader, against the record embedded in the library itself, against images built with the
 * pefixture helpers, and against records made from text. RecordOf fetches a file's whole record
 * with the size-then-fetch pair of calls. Query and FixedOf then pull a string or the fixed block
 * out of that buffer through VerQueryValue, and the tests compare their answers. Files and the
 * helper script are written under HOME, so every test needs HOME set to a writable folder.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "../../helpers/pefixture.h"
#include "platform/rtl/strings.h"
#include "platform/win32/version.h"
#include "platform/win32/versionblock.h"
#include "tests/helpers/commandoutput.h"

namespace {

// Handle is seeded with a nonzero value so the expectation proves GetFileVersionInfoSize writes
// zero into it rather than leaving it untouched. A size of zero yields an empty vector, which
// callers treat as having no record, and the fetch is skipped because there is nothing to fill.
std::vector<Byte> RecordOf(const std::string& File) {
    DWORD Handle = 7;
    const DWORD Size = GetFileVersionInfoSize(File.c_str(), &Handle);
    EXPECT_EQ(Handle, 0u);
    std::vector<Byte> Data(Size);
    if (Size) {
        EXPECT_TRUE(GetFileVersionInfo(File.c_str(), Handle, Size, Data.data()));
    }
    return Data;
}

std::string Query(const std::vector<Byte>& Record, const std::string& Path) {
    void* Value = nullptr;
    UINT Length = 0;
    if (!VerQueryValue(Record.data(), Path.c_str(), &Value, &Length)) return "<none>";
    return static_cast<const char*>(Value);
}

// The root path "\\" names the fixed block. It is copied with memcpy rather than cast in place, so
// its alignment inside the byte buffer does not matter. The length check fails the test when the
// block is not exactly one VS_FIXEDFILEINFO.
VS_FIXEDFILEINFO FixedOf(const std::vector<Byte>& Record) {
    void* Value = nullptr;
    UINT Length = 0;
    VS_FIXEDFILEINFO F{};
    EXPECT_TRUE(VerQueryValue(Record.data(), "\\", &Value, &Length));
    EXPECT_EQ(Length, sizeof F);
    std::memcpy(&F, Value, sizeof F);
    return F;
}

// Writes Bytes to HOME/Name, replacing any earlier file of that name. The temporary stream closes
// at the end of the statement, so the file is complete before the path is returned.
std::string WriteFile(const std::string& Name, const std::vector<uint8_t>& Bytes) {
    const std::string Path = std::string(getenv("HOME")) + "/" + Name;
    std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()),
                                                static_cast<std::streamsize>(Bytes.size()));
    return Path;
}

// What an independent reader of the format finds in a PE file: "table key value" lines and
// "fixed name value" lines.
std::string PefileDump(const std::string& File) {
    const std::string Script =
        "import pefile,sys\n"
        "pe=pefile.PE(sys.argv[1])\n"
        "for fi in pe.FileInfo:\n"
        "  for e in fi:\n"
        "    for st in getattr(e,'StringTable',[]):\n"
        "      for k,v in st.entries.items(): print(st.LangID.decode(), k.decode(), v.decode())\n"
        "f=pe.VS_FIXEDFILEINFO[0]\n"
        "for n in ('FileVersionMS','FileVersionLS','FileOS','FileType','FileFlags'): print('fixed', n, getattr(f,n))\n";
    // The script runs from a file with stderr discarded, so a missing pefile module gives empty
    // output, which the test treats as a reason to skip.
    std::ofstream(std::string(getenv("HOME")) + "/dump.py") << Script;
    return CommandOutput("/usr/bin/python3 " + std::string(getenv("HOME")) + "/dump.py " + File +
                         " 2>/dev/null");
}

// Skips unless both the sample executable and the pefile module are present. Each dump line splits
// into its first two words and the trimmed rest, so values containing spaces keep them. Lines
// headed "fixed" are compared with the matching VS_FIXEDFILEINFO field as decimal text, and every
// other line is looked up as \StringFileInfo\table\key.
TEST(Version, ReadsARealPEFileAsAnIndependentReaderDoes) {
    const std::string File = "/usr/lib/python3/dist-packages/distlib/w64.exe";
    if (!std::ifstream(File)) GTEST_SKIP() << "python3-distlib is not installed";
    const std::string Dump = PefileDump(File);
    if (Dump.empty()) GTEST_SKIP() << "python3-pefile is not installed";
    const auto Record = RecordOf(File);
    ASSERT_FALSE(Record.empty());
    const VS_FIXEDFILEINFO Fixed = FixedOf(Record);
    EXPECT_EQ(Fixed.dwSignature, VS_FFI_SIGNATURE);
    std::istringstream Lines(Dump);
    std::string Line;
    int Texts = 0;
    while (std::getline(Lines, Line)) {
        std::istringstream Fields(Line);
        std::string Table, Key, Value;
        Fields >> Table >> Key;
        std::getline(Fields, Value);
        Value = Trim(Value);
        if (Table == "fixed") {
            const std::map<std::string, DWORD> Mine = {{"FileVersionMS", Fixed.dwFileVersionMS},
                                                       {"FileVersionLS", Fixed.dwFileVersionLS},
                                                       {"FileOS", Fixed.dwFileOS},
                                                       {"FileType", Fixed.dwFileType},
                                                       {"FileFlags", Fixed.dwFileFlags}};
            // at() throws for a name missing from the map, so any fixed field the script prints
            // must also be listed here.
            EXPECT_EQ(std::to_string(Mine.at(Key)), Value) << Key;
            continue;
        }
        ++Texts;
        EXPECT_EQ(Query(Record, "\\StringFileInfo\\" + Table + "\\" + Key), Value) << Key;
        // Names of tables and texts compare without regard to case.
        EXPECT_EQ(Query(Record, "\\stringfileinfo\\" + UpperCase(Table) + "\\" + LowerCase(Key)), Value);
    }
    // Requiring at least five texts keeps the loop from passing vacuously when the dump or the
    // record held almost nothing.
    EXPECT_GE(Texts, 5);
    void* Pairs = nullptr;
    UINT Length = 0;
    // The translation value is a list of four-byte language and code-page pairs, so its length
    // must be a multiple of four.
    ASSERT_TRUE(VerQueryValue(Record.data(), "\\VarFileInfo\\Translation", &Pairs, &Length));
    EXPECT_EQ(Length % 4, 0u);
}

// dladdr on VerQueryValue yields the path of the shared library that defines it, so the record
// read is the one built into the library under test.
TEST(Version, OurOwnLibraryCarriesItsRecord) {
    Dl_info Info{};
    ASSERT_TRUE(dladdr(reinterpret_cast<void*>(&VerQueryValue), &Info));
    const auto Record = RecordOf(Info.dli_fname);
    ASSERT_FALSE(Record.empty()) << Info.dli_fname;
    EXPECT_EQ(Query(Record, "\\StringFileInfo\\040904E4\\FileDescription"), "zyn class library and OS model");
    EXPECT_EQ(Query(Record, "\\StringFileInfo\\040904E4\\FileVersion"), ZYN_FILE_VERSION);
    EXPECT_EQ(Query(Record, "\\StringFileInfo\\040904E4\\OriginalFilename"), "libzynplatform.so");
    const VS_FIXEDFILEINFO Fixed = FixedOf(Record);
    EXPECT_EQ(Fixed.dwFileType, VFT_DLL);
    EXPECT_EQ(Fixed.dwFileVersionMS, 0x00000001u);  // 0.1
    EXPECT_EQ(Fixed.dwFileOS, VOS_NT | VOS__WINDOWS32);
}

// A file that exists but has no record reports a missing resource type, while a path that does not
// exist reports a missing file. Both return size zero.
TEST(Version, FilesWithoutARecordAndMissingParts) {
    const std::string Plain = WriteFile("plain.txt", {'h', 'i'});
    DWORD Handle = 0;
    EXPECT_EQ(GetFileVersionInfoSize(Plain.c_str(), &Handle), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
    EXPECT_EQ(GetFileVersionInfoSize("/no/such/file", &Handle), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    using namespace pefixture;
    const auto File = WriteFile("de.exe", Image(Record({}, {{"04070000", {Text("CompanyName", "Firma"), Text("Comments", "")}}},
                                                         {{1031, 0}})));
    const auto R = RecordOf(File);
    ASSERT_FALSE(R.empty());
    EXPECT_EQ(Query(R, "\\StringFileInfo\\04070000\\CompanyName"), "Firma");
    EXPECT_EQ(Query(R, "\\StringFileInfo\\04070000\\Comments"), "");
    EXPECT_EQ(Query(R, "\\StringFileInfo\\04070000\\ProductName"), "<none>");
    EXPECT_EQ(ZynVersionTables(R.data()), std::vector<String>{"04070000"});
    EXPECT_EQ(Query(R, "\\StringFileInfo\\040904E4\\CompanyName"), "<none>");
    // A buffer one byte smaller than the record makes GetFileVersionInfo fail instead of
    // truncating the record.
    std::vector<Byte> Small(R.size() - 1);
    EXPECT_FALSE(GetFileVersionInfo(File.c_str(), 0, static_cast<DWORD>(Small.size()), Small.data()));
}

TEST(Version, DamagedImagesGiveNoRecordAndNeverReadPastTheirEnd) {
    using namespace pefixture;
    const Bytes Good = Image(Record({}, {{"040904B0", {Text("CompanyName", "Acme")}}}, {{1033, 1200}}));
    // The loop covers every prefix length from 0 up to one byte short of the full image, so
    // truncation anywhere, even inside the headers before the record, must give no record.
    ASSERT_TRUE(ZynVersionRecordOf(Good.data(), Good.size()));
    // Every shortened copy sits in its own allocation, so reading past it is caught by the
    // sanitizers.
    for (size_t N = 0; N < Good.size(); ++N) {
        std::vector<uint8_t> Cut(Good.begin(), Good.begin() + static_cast<ptrdiff_t>(N));
        const auto R = ZynVersionRecordOf(Cut.data(), Cut.size());
        EXPECT_FALSE(R) << N;
    }
    // A node that claims to be longer than its parent.
    Bytes Lying = Good;
    // RecordStart and the 0x5C offset follow the layout pefixture::Image produces, so they must
    // change whenever that layout does. The value 0xFFF0 exceeds the size of the enclosing node,
    // so the parent-bounds check must reject the image.
    const size_t RecordStart = 0x200 + 0x58;
    Put16(Lying, RecordStart + 0x5C, 0xFFF0);  // the StringFileInfo node's length
    EXPECT_FALSE(ZynVersionRecordOf(Lying.data(), Lying.size()));
}

}  // namespace

namespace {

TEST(Version, TheTextOfOurOwnFilesMakesTheFixedRecord) {
    const auto App = ZynVersionRecordFromText("FileVersion=1.2.3.4\nFileType=app\nProductVersion=5.6\n= no key\n");
    ASSERT_TRUE(App);
    const VS_FIXEDFILEINFO F = FixedOf(*App);
    EXPECT_EQ(F.dwFileVersionMS, 0x00010002u);
    EXPECT_EQ(F.dwFileVersionLS, 0x00030004u);
    EXPECT_EQ(F.dwProductVersionMS, 0x00050006u);
    EXPECT_EQ(F.dwProductVersionLS, 0u);
    EXPECT_EQ(F.dwFileType, VFT_APP);
    EXPECT_EQ(Query(*App, "\\StringFileInfo\\040904E4\\FileVersion"), "1.2.3.4");
    EXPECT_EQ(Query(*App, "\\StringFileInfo\\040904E4\\FileType"), "<none>");
    EXPECT_FALSE(ZynVersionRecordFromText(""));
    EXPECT_FALSE(ZynVersionRecordFromText("just words\n"));
}

}  // namespace
