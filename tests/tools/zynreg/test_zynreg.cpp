/*
 * Checks the registry file format and the zynreg command-line tool. ParseRegFile turns REGEDIT4 or
 * version 5 text (also UTF-16) into a list of TRegFileChange, or throws ERegFileError with the
 * line at fault. ExportRegKey and ApplyRegFile must give back the same tree. The tool is run as a
 * child process, through the shell or with bare arguments, and its output and exit codes are
 * checked. In these tests, 0 means done, 1 means the key or value is not there, 2 means wrong use
 * or a bad file, 3 means a damaged store and 4 means a check found changes held only in the log.
 * Query reads the stored bytes back through the registry calls, so each result is judged by what
 * was really written.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/win32/registry.h"
#include "tools/zynreg/regfile.h"

// The definition has to come before the include for childprocess.h to see it.
#define ZYN_STORECHILD ZYNREG_EXE
#include "tests/helpers/childprocess.h"

namespace {

// The result of one run of the tool.
struct TRun {
    int Code;
    std::string Output;  // standard output and standard error together
};

// Runs the real tool through the shell, so that arguments, output and exit code are what a
// user gets.
TRun Zynreg(const std::string& Arguments) {
    // Arguments are pasted into the shell line as they are, so callers quote keys and paths with
    // single quotes; 2>&1 puts error messages into the same stream.
    TChildProcess Shell("/bin/sh", {"-c", std::string(ZYNREG_EXE) + " " + Arguments + " 2>&1"});
    TRun R{0, ""};
    std::string Line;
    while (Shell.ReadLine(Line)) R.Output += Line + "\n";
    // The exit code is taken only after all output has been read.
    R.Code = Shell.Wait();
    return R;
}

// Gives the raw bytes of a value under HKEY_CURRENT_USER and its type through Type; "<no key>" and
// "<missing>" mark the two failures, and Type is left as it was when the key cannot be opened.
String Query(const char* Path, const char* Name, DWORD& Type) {
    HKEY Key{};
    if (RegOpenKeyEx(HKEY_CURRENT_USER, Path, 0, KEY_READ, &Key) != ERROR_SUCCESS)
        return "<no key>";
    char Buffer[256];
    // Size goes in as the buffer's room and comes back as the byte count of the value, so a value
    // of more than 256 bytes is reported as "<missing>".
    DWORD Size = sizeof Buffer;
    const LONG Rc =
        RegQueryValueEx(Key, Name, nullptr, &Type, reinterpret_cast<Byte*>(Buffer), &Size);
    RegCloseKey(Key);
    // The String is built from the byte count, so inner and trailing zeros are kept: a REG_SZ
    // "default" comes back as 8 bytes.
    return Rc == ERROR_SUCCESS ? String(Buffer, Size) : "<missing>";
}

}  // namespace

// The header, the comment and the blank line give no change; the eight changes are the key, six
// value lines in order (so C[2] is the @ line) and the key deletion.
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
    // The 11 characters of text gain a terminating zero: 12 bytes.
    EXPECT_EQ(C[1].Data, String("C:\\path \"x\"\0", 12));
    EXPECT_EQ(C[1].Type, REG_SZ);
    EXPECT_EQ(C[2].Name, "");
    // dword:0000002A is 42, stored as four bytes with the low byte first.
    EXPECT_EQ(C[3].Data, String("\x2A\0\0\0", 4));
    // The backslash at the end of a line joins the next line to the hex list, so "ff" is the third
    // byte.
    EXPECT_EQ(C[4].Data, "\x01\x02\xFF");
    EXPECT_EQ(C[4].Type, REG_BINARY);
    EXPECT_EQ(C[5].Type, REG_EXPAND_SZ);
    // hex(2) bytes are taken as written: 25,48,00 gives "%H" and its zero.
    EXPECT_EQ(C[5].Data, String("%H\0", 3));
    EXPECT_EQ(C[6].Kind, TRegFileChange::rcDeleteValue);
    EXPECT_EQ(C[7].Kind, TRegFileChange::rcDeleteKey);
    EXPECT_EQ(C[7].Path, "Software\\Old");

    // The newer format in UTF-16, whose text data is UTF-16 too.
    const String V5 =
        "Windows Registry Editor Version "
        "5.00\n\n[HKCU\\A]\n\"\xC3\xA9\"=hex(2):41,00,e9,00,00,00\n";
    // Builds UTF-16 with the low byte first: a byte order mark, then each ASCII byte followed by a
    // zero byte.
    String Utf16 = "\xFF\xFE";
    for (size_t I = 0; I < V5.size(); ++I) {
        // The two bytes of the UTF-8 é become the single unit E9 00, and the loop skips the second
        // byte.
        if (V5.compare(I, 2, "\xC3\xA9") == 0) {
            Utf16 += String("\xE9\0", 2);
            ++I;
            continue;
        }
        Utf16 += V5[I];
        Utf16 += '\0';
    }
    const auto U = ParseRegFile(Utf16);
    // The key line and the value line: two changes.
    ASSERT_EQ(U.size(), 2u);
    // Names and text data of a version 5 file come back as UTF-8: hex(2) 41,00,e9,00,00,00 is "Aé"
    // plus its zero, which is 41 C3 A9 00 in four bytes.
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
            // Reaching this line means the text was accepted.
            ADD_FAILURE() << "accepted: " << C.Text;
        } catch (const ERegFileError& E) {
            EXPECT_EQ(E.Line, C.Line) << C.Text << " -> " << E.GetMessage();
        }
    }
}

// Writes a small tree, exports it, deletes it, imports the export and exports again: both exports
// must be equal, and every value must read back with its type and its exact bytes, including text
// with no terminating zero, inner zeros and empty binary data.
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
    // The export covers the key and every subkey below it, down to Deep\Deeper.
    ASSERT_TRUE(ExportRegKey(HKEY_CURRENT_USER, "Software\\Acme", First));
    // In the text form a quote and a backslash each get a backslash before them, the default value
    // is written as @, and text with a line break is written as hex(1).
    EXPECT_NE(First.find("[HKEY_CURRENT_USER\\Software\\Acme\\Deep\\Deeper]\n\"Plain\"=\"text "
                         "\\\"q\\\" \\\\ b\"\n@=\"default\"\n"
                         "\"Lines\"=hex(1):74,77,6f,0a,6c,69,6e,65,73,00\n"),
              String::npos)
        << First;
    // The whole tree is gone before the import, so the import has to create every key again.
    EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, "Software\\Acme"), ERROR_SUCCESS);
    ApplyRegFile(ParseRegFile(First));
    String Second;
    ASSERT_TRUE(ExportRegKey(HKEY_CURRENT_USER, "Software\\Acme", Second));
    // Equal exports show that reading and writing the format keep every value as it was.
    EXPECT_EQ(Second, First);
    for (const Value& V : Values) {
        DWORD Type = 0;
        EXPECT_EQ(Query("Software\\Acme\\Deep\\Deeper", V.Name, Type), V.Data) << V.Name;
        EXPECT_EQ(Type, V.Type) << V.Name;
    }
    // Exporting a key that does not exist fails.
    EXPECT_FALSE(ExportRegKey(HKEY_CURRENT_USER, "Software\\Nothing", Second));
}

// Sets values with the tool, reads them through the tool and the registry calls, and checks exit
// codes 1 and 2 with the messages that go with them.
TEST(ZynregToolTest, CommandsAndExitCodes) {
    EXPECT_EQ(Zynreg("set 'HKCU\\Software\\Acme' Name 'Widget'").Code, 0);
    // A type name after the data picks the type: 42 as REG_DWORD is stored as 2A 00 00 00.
    EXPECT_EQ(Zynreg("set 'HKCU\\Software\\Acme' Count 42 REG_DWORD").Code, 0);
    EXPECT_EQ(Zynreg("set 'HKCU\\Software\\Acme\\Sub' @ 'default'").Code, 0);
    DWORD Type;
    EXPECT_EQ(Query("Software\\Acme", "Count", Type), String("\x2A\0\0\0", 4));
    EXPECT_EQ(Type, REG_DWORD);

    // Both the long and the short name of the root key are accepted.
    TRun R = Zynreg("query 'HKEY_CURRENT_USER\\Software\\Acme' Name");
    EXPECT_EQ(R.Code, 0);
    EXPECT_EQ(R.Output, "Widget\n");
    R = Zynreg("query 'HKCU\\Software\\Acme'");
    // Without a name the tool prints the values of the key itself, one per line as name, type and
    // data split by tabs; the default value set on Sub belongs to the subkey and is not shown.
    EXPECT_EQ(R.Output, "Name\tREG_SZ\tWidget\nCount\tREG_DWORD\t42\n");
    R = Zynreg("list 'HKCU\\Software\\Acme'");
    // list prints the names of the subkeys.
    EXPECT_EQ(R.Output, "Sub\n");

    // The export file sits beside the store file.
    const String RegFile = ZynRegistryStoreFile() + ".export.reg";
    EXPECT_EQ(Zynreg("export 'HKCU\\Software\\Acme' '" + RegFile + "'").Code, 0);
    EXPECT_EQ(Zynreg("delete 'HKCU\\Software\\Acme'").Code, 0);
    R = Zynreg("query 'HKCU\\Software\\Acme' Name");
    // A key that is not there gives exit code 1 and a message with the key as typed.
    EXPECT_EQ(R.Code, 1);
    EXPECT_EQ(R.Output, "zynreg: HKCU\\Software\\Acme: not found\n");
    EXPECT_EQ(Zynreg("import '" + RegFile + "'").Code, 0);
    EXPECT_EQ(Zynreg("query 'HKCU\\Software\\Acme\\Sub' @").Output, "default\n");
    EXPECT_EQ(Zynreg("delete 'HKCU\\Software\\Acme' Name").Code, 0);
    // The value was deleted by the line before, so deleting it again finds nothing and exits with
    // 1.
    EXPECT_EQ(Zynreg("delete 'HKCU\\Software\\Acme' Name").Code, 1);

    // Wrong use and bad files: exit code 2 and a message that says what is wrong.
    struct Case {
        std::string Args;
        std::string Says;
    } Bad[] = {
        {"", "no command given"},
        {"frobnicate HKCU", "unknown command \"frobnicate\""},
        {"query", "query takes KEY [NAME], not 0 arguments"},
        {"set 'HKCU\\A' N", "set takes KEY NAME DATA [TYPE], not 2 arguments"},
        {"check now", "check takes no arguments, not 1 argument"},
        {"set 'HKCU\\A' N 4294967296 REG_DWORD", "is not a number for REG_DWORD"},
        {"set 'HKCU\\A' N 18446744073709551616 REG_QWORD", "is not a number for REG_QWORD"},
        {"set 'HKCU\\A' N 0g REG_BINARY", "is not hex bytes"},
        {"list 'HKXX\\A'", "unknown root key"},
        {"set 'HKCU\\A' N notanumber REG_DWORD", "is not a number"},
        {"set 'HKCU\\A' N 1 REG_WHAT", "unknown value type"},
        {"delete HKCU", "root key cannot be deleted"},
        {"import /no/such/file.reg", "/no/such/file.reg: cannot be read"},
    };
    // Every wrong use must exit with 2 and say what is wrong; 4294967296 is one more than the
    // largest DWORD and 18446744073709551616 one more than the largest QWORD.
    for (const Case& C : Bad) {
        R = Zynreg(C.Args);
        EXPECT_EQ(R.Code, 2) << C.Args;
        EXPECT_NE(R.Output.find(C.Says), std::string::npos) << C.Args << ": " << R.Output;
    }
    // The export file is overwritten with a file whose third line holds a dword that is not hex.
    std::ofstream(RegFile) << "REGEDIT4\n[HKCU\\A]\n\"x\"=dword:nothex\n";
    R = Zynreg("import '" + RegFile + "'");
    EXPECT_EQ(R.Code, 2);
    // The message names the file and the line of the fault.
    EXPECT_NE(R.Output.find(RegFile + ": line 3:"), std::string::npos) << R.Output;
    // Query gives "<no key>" because key A was never created.
    EXPECT_EQ(Query("A", "x", Type), "<no key>");  // nothing of a bad file is applied
}

// Each of the three forms must print the usage line first and exit with 0.
TEST(ZynregToolTest, HelpGoesToStandardOutput) {
    for (const char* Option : {"--help", "-h", "help"}) {
        // The child's standard output is the only stream read here, so finding the usage line
        // shows it went there.
        TChildProcess Tool(ZYNREG_EXE, {Option});  // standard output only
        std::string Line;
        EXPECT_TRUE(Tool.ReadLine(Line) && Line.find("Usage: zynreg") == 0) << Option << Line;
        EXPECT_EQ(Tool.Wait(), 0) << Option;
    }
}

namespace {

// Runs the tool without a shell; the standard output without its last line break.
TRun ZynregArgs(const std::vector<std::string>& Args) {
    TChildProcess Tool(ZYNREG_EXE, Args);
    TRun R{0, ""};
    std::string Line;
    while (Tool.ReadLine(Line)) R.Output += Line + "\n";
    R.Code = Tool.Wait();
    // Only the break added after the last line is dropped, so output of several lines keeps its
    // inner breaks; empty output stays empty.
    if (!R.Output.empty()) R.Output.pop_back();
    return R;
}

}  // namespace

// For each type and shape of data the value is stored as raw bytes, the tool's printout is read
// twice (alone and from the listing), and each printout is given back to set with the listed type
// name: the stored bytes and the type must come back exactly. Type 8 has no type constant here.
TEST(ZynregToolTest, WhatQueryPrintsSetTakesBack) {
    struct Case {
        const char* Name;
        DWORD Type;
        String Data;
    } Cases[] = {
        {"Text", REG_SZ, String("plain text\0", 11)},
        {"Lines", REG_SZ, String("two\nlines\0", 10)},
        {"Unterminated", REG_SZ, "no zero"},
        {"InnerZero", REG_SZ, String("a\0b\0", 4)},
        {"LooksHex", REG_SZ, String("hex:00\0", 7)},
        {"Expand", REG_EXPAND_SZ, String("%HOME%\0", 7)},
        {"Dword", REG_DWORD, String("\xFF\xFF\xFF\xFF", 4)},
        {"ShortDword", REG_DWORD, String("\x10", 1)},
        {"QwordTop", REG_QWORD, String(8, '\xFF')},
        {"QwordHalf", REG_QWORD, String("\0\0\0\0\0\0\0\x80", 8)},
        {"Multi", REG_MULTI_SZ, String("a\0b c\0\0", 7)},
        {"MultiEmpty", REG_MULTI_SZ, String("\0", 1)},
        {"MultiGap", REG_MULTI_SZ, String("a\0\0b\0\0", 6)},
        {"Binary", REG_BINARY, "\x01\x02\xFF"},
        {"NoBytes", REG_BINARY, ""},
        {"None", REG_NONE, "\x07"},
        {"BigEndian", REG_DWORD_BIG_ENDIAN, String("\0\0\0\x01", 4)},
        {"Link", REG_LINK, "\x41\x00"},
        {"Numbered", 8, "\x01"},
    };
    const String Key = "HKCU\\Software\\Trip";
    for (const Case& C : Cases) {
        ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, "Software\\Trip", C.Name, C.Type, C.Data.data(),
                                 static_cast<DWORD>(C.Data.size())),
                  ERROR_SUCCESS);
        const TRun Shown = ZynregArgs({"query", Key, C.Name});
        ASSERT_EQ(Shown.Code, 0) << C.Name;
        // The listing shows the same on one line, with its type name.
        const TRun Listed = ZynregArgs({"query", Key});
        // The key holds only this value, since each pass below deletes the tree and sets this one
        // value alone, so the last line of the listing is its row.
        const std::string Row = Listed.Output.substr(Listed.Output.rfind('\n') + 1);
        // The type name lies between the first and the last tab of the row, and the data after the
        // last tab: "Count\tREG_DWORD\t42" gives REG_DWORD and 42.
        const std::string TypeName =
            Row.substr(Row.find('\t') + 1, Row.rfind('\t') - Row.find('\t') - 1);
        for (const std::string& Data : {Shown.Output, Row.substr(Row.rfind('\t') + 1)}) {
            // The tree is deleted first, so set has to create the key and the value from nothing.
            ASSERT_EQ(RegDeleteTree(HKEY_CURRENT_USER, "Software\\Trip"), ERROR_SUCCESS);
            const TRun Set = ZynregArgs({"set", Key, C.Name, Data, TypeName});
            EXPECT_EQ(Set.Code, 0) << C.Name << ": set " << Data << " " << TypeName;
            DWORD Type = 0;
            EXPECT_EQ(Query("Software\\Trip", C.Name, Type), C.Data) << C.Name << " from " << Data;
            EXPECT_EQ(Type, C.Type) << C.Name;
        }
    }
}

TEST(ZynregToolTest, CheckFlagsChangesOnlyInTheLogAndBackupCopiesThem) {
    // With no store, check exits with 1 and creates none; a query of the root leaves none behind
    // either.
    EXPECT_EQ(Zynreg("check").Code, 1);  // no store yet, and none is made
    EXPECT_EQ(Zynreg("query HKCU").Code, 0);
    EXPECT_FALSE(std::filesystem::exists(ZynRegistryStoreFile()));

    const Byte Data[] = "logged";
    ASSERT_EQ(
        RegSetKeyValue(HKEY_CURRENT_USER, "Software\\Log", "First", REG_SZ, Data, sizeof Data),
        ERROR_SUCCESS);
    // While this process is inside its next write, the first one is only in the log.
    const String Copy = ZynRegistryStoreFile() + ".copy";
    TRun Check, Backup;
    // The hook runs inside the next registry write of this process, while the first value is held
    // in the log only: check and backup see the store at that moment.
    ZynRegistrySetWriteHook([&] {
        Check = Zynreg("check");
        Backup = Zynreg("backup '" + Copy + "'");
    });
    ASSERT_EQ(
        RegSetKeyValue(HKEY_CURRENT_USER, "Software\\Log", "Second", REG_SZ, Data, sizeof Data),
        ERROR_SUCCESS);
    ZynRegistrySetWriteHook({});
    // Exit code 4 is the check's report, and its output names the log file, the store path with
    // "-wal" added.
    EXPECT_EQ(Check.Code, 4) << Check.Output;
    EXPECT_NE(Check.Output.find(ZynRegistryStoreFile() + "-wal"), std::string::npos)
        << Check.Output;
    EXPECT_EQ(Backup.Code, 0) << Backup.Output;

    // The backup alone, as the store of another profile, holds the first value.
    const std::string Other = ZynRegistryStoreFile() + ".other";
    std::filesystem::create_directories(Other);
    // The backup is put in a folder of its own as registry.db, and ZYN_PROFILE below points a
    // second run of the tool at that folder.
    std::filesystem::copy_file(Copy, Other + "/registry.db");
    // Two runs in one shell line: the first reads the usual store and the second the backup, so
    // two lines "logged" mean each holds the first value.
    const TRun Read = Zynreg("query 'HKCU\\Software\\Log' First 2>&1; ZYN_PROFILE='" + Other +
                             "' " + ZYNREG_EXE + " query 'HKCU\\Software\\Log' First");
    EXPECT_EQ(Read.Output, "logged\nlogged\n");
    // A backup into a folder that does not exist exits with 2.
    EXPECT_EQ(Zynreg("backup /no/such/folder/x.db").Code, 2);
}

TEST(ZynregToolTest, ADamagedStoreIsReportedWithExitCode3) {
    const String File = ZynRegistryStoreFile();
    std::filesystem::create_directories(std::filesystem::path(File).parent_path());
    // 4096 bytes of 'g' stand where the store file should be.
    std::ofstream(File, std::ios::binary) << String(4096, 'g');
    // Reading, writing, checking and exporting must each exit with 3 and name the store file.
    for (const char* Args : {"query HKCU", "set 'HKCU\\A' N v", "check", "export HKCU"}) {
        const TRun R = Zynreg(Args);
        EXPECT_EQ(R.Code, 3) << Args;
        EXPECT_NE(R.Output.find(File), std::string::npos) << Args << ": " << R.Output;
    }
    std::ifstream In(File, std::ios::binary);
    // The damaged file is left byte for byte as it was.
    EXPECT_EQ(String(std::istreambuf_iterator<char>(In), {}), String(4096, 'g'));
}
