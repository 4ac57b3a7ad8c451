#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/win32/registry.h"
#include "tools/zynreg/regfile.h"

#define ZYN_STORECHILD ZYNREG_EXE
#include "tests/helpers/childprocess.h"

namespace {

struct TRun {
    int Code;
    std::string Output;  // standard output and standard error together
};

// Runs the real tool through the shell, so that arguments, output and exit code are what a
// user gets.
TRun Zynreg(const std::string& Arguments) {
    TChildProcess Shell("/bin/sh", {"-c", std::string(ZYNREG_EXE) + " " + Arguments + " 2>&1"});
    TRun R{0, ""};
    std::string Line;
    while (Shell.ReadLine(Line)) R.Output += Line + "\n";
    R.Code = Shell.Wait();
    return R;
}

String Query(const char* Path, const char* Name, DWORD& Type) {
    HKEY Key{};
    if (RegOpenKeyEx(HKEY_CURRENT_USER, Path, 0, KEY_READ, &Key) != ERROR_SUCCESS)
        return "<no key>";
    char Buffer[256];
    DWORD Size = sizeof Buffer;
    const LONG Rc =
        RegQueryValueEx(Key, Name, nullptr, &Type, reinterpret_cast<Byte*>(Buffer), &Size);
    RegCloseKey(Key);
    return Rc == ERROR_SUCCESS ? String(Buffer, Size) : "<missing>";
}

}  // namespace

TEST(RegFileTest, ReadsEveryFormOfTheFormat) {
    const String Text =
        "REGEDIT4\r\n"
        "; a comment\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Acme]\r\n"
        "\"Quoted \\\"name\\\"\"=\"C:\\\\path \\\"x\\\"\"\r\n"
        "@=\"default\"\r\n"
        "\"Count\"=dword:0000002A\r\n"
        "\"Bytes\"=hex:01,02,\\\r\n"
        "  ff\r\n"
        "\"Expand\"=hex(2):25,48,00\r\n"
        "\"Gone\"=-\r\n"
        "[-HKCU\\Software\\Old]\r\n";
    const auto C = ParseRegFile(Text);
    ASSERT_EQ(C.size(), 8u);
    EXPECT_EQ(C[0].Kind, TRegFileChange::rcCreateKey);
    EXPECT_EQ(C[0].Root, HKEY_CURRENT_USER);
    EXPECT_EQ(C[0].Path, "Software\\Acme");
    EXPECT_EQ(C[1].Name, "Quoted \"name\"");
    EXPECT_EQ(C[1].Data, String("C:\\path \"x\"\0", 12));
    EXPECT_EQ(C[1].Type, REG_SZ);
    EXPECT_EQ(C[2].Name, "");
    EXPECT_EQ(C[3].Data, String("\x2A\0\0\0", 4));
    EXPECT_EQ(C[4].Data, "\x01\x02\xFF");
    EXPECT_EQ(C[4].Type, REG_BINARY);
    EXPECT_EQ(C[5].Type, REG_EXPAND_SZ);
    EXPECT_EQ(C[5].Data, String("%H\0", 3));
    EXPECT_EQ(C[6].Kind, TRegFileChange::rcDeleteValue);
    EXPECT_EQ(C[7].Kind, TRegFileChange::rcDeleteKey);
    EXPECT_EQ(C[7].Path, "Software\\Old");

    // The newer format in UTF-16, whose text data is UTF-16 too.
    const String V5 =
        "Windows Registry Editor Version "
        "5.00\n\n[HKCU\\A]\n\"\xC3\xA9\"=hex(2):41,00,e9,00,00,00\n";
    String Utf16 = "\xFF\xFE";
    for (size_t I = 0; I < V5.size(); ++I) {
        if (V5.compare(I, 2, "\xC3\xA9") == 0) {
            Utf16 += String("\xE9\0", 2);
            ++I;
            continue;
        }
        Utf16 += V5[I];
        Utf16 += '\0';
    }
    const auto U = ParseRegFile(Utf16);
    ASSERT_EQ(U.size(), 2u);
    EXPECT_EQ(U[1].Name, "\xC3\xA9");
    EXPECT_EQ(U[1].Data, String("A\xC3\xA9\0", 4));
}

TEST(RegFileTest, RefusesWhatItDoesNotUnderstandWithTheLine) {
    struct Case {
        String Text;
        Integer Line;
    } Cases[] = {
        {"", 1},
        {"[HKCU\\A]\n", 1},
        {"REGEDIT4\n\"a\"=\"b\"\n", 2},
        {"REGEDIT4\n[HKCU\\A\n", 2},
        {"REGEDIT4\n[HKXX\\A]\n", 2},
        {"REGEDIT4\n[-HKCU]\n", 2},
        {"REGEDIT4\n[HKCU\\A]\n\"a\"=dword:123456789\n", 3},
        {"REGEDIT4\n[HKCU\\A]\n\"a\"=hex:1,2,zz\n", 3},
        {"REGEDIT4\n[HKCU\\A]\n\"a\"=hex(2x):00\n", 3},
        {"REGEDIT4\n[HKCU\\A]\n\"a\"=\"unterminated\n", 3},
        {"REGEDIT4\n[HKCU\\A]\n\"a\" \"b\"\n", 3},
        {"REGEDIT4\n[HKCU\\A]\n\"a\"=\"b\" extra\n", 3},
        {"REGEDIT4\n[HKCU\\A]\n\"a\"=what\n", 3},
        {"REGEDIT4\n[HKCU\\A]\nplain text\n", 3},
        {"REGEDIT4\n[-HKCU\\A]\n\"a\"=\"b\"\n", 3},
        {"Windows Registry Editor Version 5.00\n[HKCU\\A]\n\"a\"=hex(1):41\n", 3},
    };
    for (const Case& C : Cases) {
        try {
            ParseRegFile(C.Text);
            ADD_FAILURE() << "accepted: " << C.Text;
        } catch (const ERegFileError& E) {
            EXPECT_EQ(E.Line, C.Line) << C.Text << " -> " << E.GetMessage();
        }
    }
}

TEST(RegFileTest, ExportAndImportGiveBackTheSameTree) {
    HKEY Key{};
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Acme\\Deep\\Deeper", 0, nullptr, 0,
                             KEY_ALL_ACCESS, nullptr, &Key, nullptr),
              ERROR_SUCCESS);
    struct Value {
        const char* Name;
        DWORD Type;
        String Data;
    } Values[] = {
        {"Plain", REG_SZ, String("text \"q\" \\ b\0", 13)},
        {"", REG_SZ, String("default\0", 8)},
        {"Lines", REG_SZ, String("two\nlines\0", 10)},  // no text form: written as hex(1)
        {"Zero", REG_SZ, String("a\0b\0", 4)},
        {"NoZero", REG_SZ, "unterminated"},
        {"Number", REG_DWORD, String("\x01\x00\x00\x80", 4)},
        {"Blob", REG_BINARY, String(200, '\xAB')},
        {"Empty", REG_BINARY, ""},
        {"Multi", REG_MULTI_SZ, String("a\0b\0\0", 5)},
        {"Q", REG_QWORD, String(8, '\x07')},
    };
    for (const Value& V : Values)
        ASSERT_EQ(
            RegSetValueEx(Key, V.Name, 0, V.Type, reinterpret_cast<const Byte*>(V.Data.data()),
                          static_cast<DWORD>(V.Data.size())),
            ERROR_SUCCESS);
    RegCloseKey(Key);

    String First;
    ASSERT_TRUE(ExportRegKey(HKEY_CURRENT_USER, "Software\\Acme", First));
    EXPECT_NE(First.find("[HKEY_CURRENT_USER\\Software\\Acme\\Deep\\Deeper]\n\"Plain\"=\"text "
                         "\\\"q\\\" \\\\ b\"\n@=\"default\"\n"
                         "\"Lines\"=hex(1):74,77,6f,0a,6c,69,6e,65,73,00\n"),
              String::npos)
        << First;
    EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, "Software\\Acme"), ERROR_SUCCESS);
    ApplyRegFile(ParseRegFile(First));
    String Second;
    ASSERT_TRUE(ExportRegKey(HKEY_CURRENT_USER, "Software\\Acme", Second));
    EXPECT_EQ(Second, First);
    for (const Value& V : Values) {
        DWORD Type = 0;
        EXPECT_EQ(Query("Software\\Acme\\Deep\\Deeper", V.Name, Type), V.Data) << V.Name;
        EXPECT_EQ(Type, V.Type) << V.Name;
    }
    EXPECT_FALSE(ExportRegKey(HKEY_CURRENT_USER, "Software\\Nothing", Second));
}

TEST(ZynregToolTest, CommandsAndExitCodes) {
    EXPECT_EQ(Zynreg("set 'HKCU\\Software\\Acme' Name 'Widget'").Code, 0);
    EXPECT_EQ(Zynreg("set 'HKCU\\Software\\Acme' Count 42 REG_DWORD").Code, 0);
    EXPECT_EQ(Zynreg("set 'HKCU\\Software\\Acme\\Sub' @ 'default'").Code, 0);
    DWORD Type;
    EXPECT_EQ(Query("Software\\Acme", "Count", Type), String("\x2A\0\0\0", 4));
    EXPECT_EQ(Type, REG_DWORD);

    TRun R = Zynreg("query 'HKEY_CURRENT_USER\\Software\\Acme' Name");
    EXPECT_EQ(R.Code, 0);
    EXPECT_EQ(R.Output, "Widget\n");
    R = Zynreg("query 'HKCU\\Software\\Acme'");
    EXPECT_EQ(R.Output, "Name\tREG_SZ\tWidget\nCount\tREG_DWORD\t42\n");
    R = Zynreg("list 'HKCU\\Software\\Acme'");
    EXPECT_EQ(R.Output, "Sub\n");

    const String RegFile = ZynRegistryStoreFile() + ".export.reg";
    EXPECT_EQ(Zynreg("export 'HKCU\\Software\\Acme' '" + RegFile + "'").Code, 0);
    EXPECT_EQ(Zynreg("delete 'HKCU\\Software\\Acme'").Code, 0);
    R = Zynreg("query 'HKCU\\Software\\Acme' Name");
    EXPECT_EQ(R.Code, 1);
    EXPECT_EQ(R.Output, "zynreg: HKCU\\Software\\Acme: not found\n");
    EXPECT_EQ(Zynreg("import '" + RegFile + "'").Code, 0);
    EXPECT_EQ(Zynreg("query 'HKCU\\Software\\Acme\\Sub' @").Output, "default\n");
    EXPECT_EQ(Zynreg("delete 'HKCU\\Software\\Acme' Name").Code, 0);
    EXPECT_EQ(Zynreg("delete 'HKCU\\Software\\Acme' Name").Code, 1);

    // Wrong use and bad files: exit code 2 and a message that says what is wrong.
    struct Case {
        std::string Args;
        std::string Says;
    } Bad[] = {
        {"", "Usage:"},
        {"frobnicate HKCU", "wrong use"},
        {"list 'HKXX\\A'", "unknown root key"},
        {"set 'HKCU\\A' N notanumber REG_DWORD", "is not a number"},
        {"set 'HKCU\\A' N 1 REG_WHAT", "unknown value type"},
        {"delete HKCU", "root key cannot be deleted"},
        {"import /no/such/file.reg", "/no/such/file.reg: cannot be read"},
    };
    for (const Case& C : Bad) {
        R = Zynreg(C.Args);
        EXPECT_EQ(R.Code, 2) << C.Args;
        EXPECT_NE(R.Output.find(C.Says), std::string::npos) << C.Args << ": " << R.Output;
    }
    std::ofstream(RegFile) << "REGEDIT4\n[HKCU\\A]\n\"x\"=dword:nothex\n";
    R = Zynreg("import '" + RegFile + "'");
    EXPECT_EQ(R.Code, 2);
    EXPECT_NE(R.Output.find(RegFile + ": line 3:"), std::string::npos) << R.Output;
    EXPECT_EQ(Query("A", "x", Type), "<no key>");  // nothing of a bad file is applied
    EXPECT_EQ(Zynreg("--help").Code, 0);
}

TEST(ZynregToolTest, ADamagedStoreIsReportedWithExitCode3) {
    const String File = ZynRegistryStoreFile();
    std::filesystem::create_directories(std::filesystem::path(File).parent_path());
    std::ofstream(File, std::ios::binary) << String(4096, 'g');
    for (const char* Args : {"query HKCU", "set 'HKCU\\A' N v", "check", "export HKCU"}) {
        const TRun R = Zynreg(Args);
        EXPECT_EQ(R.Code, 3) << Args;
        EXPECT_NE(R.Output.find(File), std::string::npos) << Args << ": " << R.Output;
    }
    std::ifstream In(File, std::ios::binary);
    EXPECT_EQ(String(std::istreambuf_iterator<char>(In), {}), String(4096, 'g'));
}
