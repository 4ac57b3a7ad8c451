// zynreg: lists, queries, sets, deletes, exports and imports keys of the registry store.
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "platform/classes/registry.h"
#include "platform/classes/stringlist.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strings.h"
#include "tools/zynreg/regfile.h"

namespace {

// A command-line tool for the registry store. main collects the arguments, FindCommand checks the
// command name and its argument count, and Run calls the matching handler. Every failure is thrown
// as a TExit by Exit, WrongUse or Check and turned into a message and exit code in main, so the
// handlers only ever return ExitOk. Value data goes from bytes to text through ShowValue and
// ShowData, and from text to bytes through ParseData, ParseNumber, ParseHex and MultiString.
// ShowValue prints a text form only when it parses back to the same bytes, so query output can be
// handed to set. PrintUsage completes the last sentence of Usage with the store file.
const char* const Usage =
    "Usage: zynreg COMMAND ARGUMENTS\n"
    "  list KEY                  the sub-keys of KEY, one a line\n"
    "  query KEY                 every value of KEY: name, type and data, separated by tabs\n"
    "  query KEY NAME            the data of one value\n"
    "  set KEY NAME DATA [TYPE]  sets a value, creating the key; TYPE is REG_SZ (the default),\n"
    "                            REG_EXPAND_SZ, REG_DWORD, REG_QWORD, REG_BINARY (hex bytes)\n"
    "                            or REG_MULTI_SZ (one item a line)\n"
    "  delete KEY [NAME]         deletes a value, or the key with everything below it\n"
    "  export KEY [FILE]         writes the key and everything below it as a .reg file\n"
    "                            (to standard output without FILE or with '-')\n"
    "  import FILE               makes the changes a .reg file describes ('-': standard input)\n"
    "  backup FILE               copies the whole store into FILE, a complete database file\n"
    "  check                     checks the store file for damage, and that it holds every\n"
    "                            change (none left only in its write-ahead log)\n"
    "DATA as query shows it can be given back to set: any TYPE also takes 'hex:' and the\n"
    "bytes, and REG_MULTI_SZ items may be separated by '\\0' too.\n"
    "KEY is ROOT\\path with ROOT one of HKEY_CLASSES_ROOT (HKCR), HKEY_CURRENT_USER (HKCU),\n"
    "HKEY_LOCAL_MACHINE (HKLM), HKEY_USERS (HKU), HKEY_CURRENT_CONFIG (HKCC), HKEY_DYN_DATA\n"
    "(HKDD). NAME '@' is the default value of the key. The store is ";

// Exit codes.
constexpr int ExitOk = 0;
// A key, value or store file that is missing; Check maps ERROR_FILE_NOT_FOUND to this code.
constexpr int ExitNotFound = 1;
constexpr int ExitUsage = 2;
// A failure of the store itself, also used by main for any exception it catches other than TExit.
constexpr int ExitStore = 3;
// Used only by CheckStore, when changes remain in the write-ahead log.
constexpr int ExitBacklog = 4;

// The exception that carries an exit code and message up to main; ShowUsage adds the usage text
// after the message.
struct TExit {
    int Code;
    String Message;
    bool ShowUsage = false;
};

// Never returns, so callers need no return statement after it.
[[noreturn]] void Exit(int Code, const String& Message) {
    throw TExit{Code, Message};
}

// A command line the tool cannot take: what is wrong, then the usage.
[[noreturn]] void WrongUse(const String& Why) {
    // The literal 2 is the same code as ExitUsage.
    throw TExit{2, Why, true};
}

// Turns a failed call into the tool's exit: store failures, missing keys or values, the rest.
void Check(LONG Rc, const String& What) {
    // The order matters: store errors become 3 before a not-found result can become 1, and any
    // other code is reported as 2 with the system's message text.
    if (Rc == ERROR_SUCCESS) return;
    if (ZynRegistryIsStoreError(Rc)) Exit(ExitStore, ZynRegistryErrorText());
    if (Rc == ERROR_FILE_NOT_FOUND) Exit(ExitNotFound, What + ": not found");
    Exit(ExitUsage, What + ": " + SysErrorMessage(Rc));
}

// Text keeps the key exactly as typed, for error messages.
struct TKey {
    HKEY Root;
    String Path;
    String Text;
};

// Root starts as an empty HKEY and is filled in by ParseKeyName; an unknown root ends the tool
// with ExitUsage.
TKey ParseKey(const String& Text) {
    TKey Key{HKEY{}, "", Text};
    if (!ParseKeyName(Text, Key.Root, Key.Path))
        Exit(ExitUsage, "unknown root key in \"" + Text + "\" (HKCU, HKLM, HKCR, HKU, HKCC, HKDD)");
    return Key;
}

// Returns only an opened handle, and the caller closes it. A failure exits through Check, naming
// the key as typed.
HKEY Open(const TKey& Key, REGSAM Access) {
    HKEY H{};
    Check(RegOpenKeyEx(Key.Root, Key.Path.c_str(), 0, Access, &H), Key.Text);
    return H;
}

// The error_code overload is used, so a path that cannot be examined reads as "does not exist"
// instead of throwing.
bool FileExists(const String& File) {
    std::error_code Ignored;
    return std::filesystem::exists(File.c_str(), Ignored);
}

// "@" selects the key's default value, whose name is empty.
String ValueName(const String& Arg) {
    return Arg == "@" ? String() : Arg;
}

// Unlisted types print as "REG_" and their number, such as "REG_11", and ParseType reads that form
// back.
String TypeName(DWORD Type) {
    switch (Type) {
        case REG_NONE:
            return "REG_NONE";
        case REG_SZ:
            return "REG_SZ";
        case REG_EXPAND_SZ:
            return "REG_EXPAND_SZ";
        case REG_BINARY:
            return "REG_BINARY";
        case REG_DWORD:
            return "REG_DWORD";
        case REG_DWORD_BIG_ENDIAN:
            return "REG_DWORD_BIG_ENDIAN";
        case REG_LINK:
            return "REG_LINK";
        case REG_MULTI_SZ:
            return "REG_MULTI_SZ";
        case REG_QWORD:
            return "REG_QWORD";
        default:
            return "REG_" + IntToStr(static_cast<Integer>(Type));
    }
}

// Byte 0 is the least significant. For example the bytes 01 02 give 0x0201 = 513; more than 8
// bytes would shift the first ones out.
uint64_t LittleEndian(const String& Data) {
    uint64_t V = 0;
    for (size_t I = Data.size(); I-- > 0;) V = V << 8 | static_cast<Byte>(Data[I]);
    return V;
}

// Two lowercase hex digits a byte, separated by commas, for example "01,ff,0a".
String HexBytes(const String& Data) {
    String Out;
    for (size_t I = 0; I < Data.size(); ++I) {
        if (I) Out += ",";
        Out += LowerCase(IntToHex(static_cast<Integer>(static_cast<Byte>(Data[I])), 2));
    }
    return Out;
}

// The data as a person reads it; ItemBreak separates the items of a REG_MULTI_SZ value.
String ShowData(DWORD Type, const String& Data, const String& ItemBreak) {
    // REG_SZ and REG_EXPAND_SZ stop at the first NUL. A REG_DWORD or REG_QWORD of the wrong size,
    // and every other type, is shown as hex bytes.
    switch (Type) {
        case REG_SZ:
        case REG_EXPAND_SZ:
            return Data.substr(0, Data.find('\0'));
        case REG_DWORD:
            // Shown as an unsigned number, so the bytes FF FF FF FF print as 4294967295.
            if (Data.size() == 4) return IntToStr(static_cast<uint64_t>(LittleEndian(Data)));
            break;
        case REG_QWORD:
            if (Data.size() == 8) return IntToStr(LittleEndian(Data));
            break;
        case REG_MULTI_SZ: {
            String Out, Item;
            for (char C : Data) {
                if (C != '\0') {
                    Item += C;
                    continue;
                }
                // An empty item, meaning two NULs in a row, ends the list. For example "a\0b\0\0"
                // with ItemBreak "\\0" shows as "a\0b".
                if (Item.empty()) break;
                Out += (Out.empty() ? "" : ItemBreak) + Item;
                Item.clear();
            }
            // A last item with no NUL after it is still shown.
            return Out + (Item.empty() ? "" : (Out.empty() ? "" : ItemBreak) + Item);
        }
    }
    return HexBytes(Data);
}

// A number for a value of Bytes bytes: a signed or unsigned decimal that fits them.
bool ParseNumber(const String& Text, int Bytes, String& Out) {
    uint64_t V = 0;
    const bool Negative = !Text.empty() && Text[0] == '-';
    const size_t First = Negative ? 1 : 0;
    // An empty number, a lone "-" or more than 20 digits is refused before any arithmetic.
    if (Text.size() == First || Text.size() - First > 20) return false;
    for (size_t I = First; I < Text.size(); ++I) {
        if (Text[I] < '0' || Text[I] > '9') return false;
        const unsigned Digit = static_cast<unsigned>(Text[I] - '0');
        // This check stops V * 10 + Digit from wrapping past UINT64_MAX.
        if (V > (UINT64_MAX - Digit) / 10) return false;
        V = V * 10 + Digit;
    }
    const uint64_t Max = Bytes == 8 ? UINT64_MAX : 0xFFFFFFFFu;
    // A negative number may reach 2^31 for 4 bytes or 2^63 for 8, so "-2147483648" fits a
    // REG_DWORD but "-2147483649" does not.
    const uint64_t MaxNegative = Bytes == 8 ? (1ull << 63) : (1ull << 31);
    if (Negative ? V > MaxNegative : V > Max) return false;
    // The two's complement: "-1" becomes 0xFFFF...FF, and its low 4 bytes are FF FF FF FF.
    if (Negative) V = ~V + 1;
    Out.clear();
    // Written least significant byte first; for example "256" with 4 bytes gives 00 01 00 00.
    for (int I = 0; I < Bytes; ++I) Out += static_cast<char>(V >> (8 * I));
    return true;
}

// Hex bytes, two digits each, optionally separated by commas or blanks.
bool ParseHex(const String& Text, String& Out) {
    String Hex;
    for (char C : Text)
        if (C != ',' && C != ' ') Hex += C;
    // An odd count of digits, such as "abc", cannot be split into bytes.
    if (Hex.size() % 2) return false;
    Out.clear();
    for (size_t I = 0; I < Hex.size(); I += 2) {
        Integer B;
        // Both characters are checked with isxdigit before the '$'-prefixed text goes to
        // TryStrToInt, so only two hex digits are converted.
        if (!std::isxdigit(static_cast<unsigned char>(Hex[I])) ||
            !std::isxdigit(static_cast<unsigned char>(Hex[I + 1])) ||
            !TryStrToInt("$" + Hex.substr(I, 2), B))
            return false;
        Out += static_cast<char>(B);
    }
    return true;
}

// REG_MULTI_SZ items, separated by line breaks or by the two characters \0.
String MultiString(const String& Text) {
    String Out, Item;
    // The loop runs one step past the end so that the last item is finished as well.
    for (size_t I = 0; I <= Text.size(); ++I) {
        const bool End = I == Text.size();
        if (End || Text[I] == '\n' || Text.compare(I, 2, "\\0") == 0) {
            // Skips the '0' of the two-character "\0" separator.
            if (!End && Text[I] == '\\') ++I;
            // A trailing '\r' is dropped, so text with CRLF line ends gives the same items as text
            // with LF.
            if (!Item.empty() && Item.back() == '\r') Item.pop_back();
            // Only an empty item at the very end is dropped. For example "a\n" gives "a\0\0",
            // while "a\n\nb" keeps the empty middle item.
            if (!(End && Item.empty())) Out += Item + '\0';
            Item.clear();
            continue;
        }
        Item += Text[I];
    }
    // The extra NUL ends the list, as ShowData expects.
    return Out + '\0';
}

// The bytes of DATA for a value of Type, as the set command takes them; Why says what is wrong
// when it returns false.
bool ParseData(const String& Data, DWORD Type, String& Out, String& Why) {
    // A "hex:" prefix, or any type other than these five, means the data are hex bytes, with or
    // without that prefix.
    if (Data.compare(0, 4, "hex:") == 0 ||
        !(Type == REG_SZ || Type == REG_EXPAND_SZ || Type == REG_DWORD || Type == REG_QWORD ||
          Type == REG_MULTI_SZ)) {
        if (ParseHex(Data.compare(0, 4, "hex:") == 0 ? Data.substr(4) : Data, Out)) return true;
        Why = "\"" + Data + "\" is not hex bytes (two hex digits a byte)";
        return false;
    }
    switch (Type) {
        case REG_DWORD:
        case REG_QWORD:
            if (ParseNumber(Data, Type == REG_DWORD ? 4 : 8, Out)) return true;
            Why = "\"" + Data + "\" is not a number for " + TypeName(Type);
            return false;
        case REG_MULTI_SZ:
            Out = MultiString(Data);
            return true;
        default:
            // REG_SZ and REG_EXPAND_SZ are stored with one terminating NUL.
            Out = Data + '\0';
            return true;
    }
}

// "REG_SZ", ... as query shows them, and "REG_" with any type number.
bool ParseType(const String& Text, DWORD& Type) {
    // The match is case-insensitive, because the text is upper-cased before comparing.
    const String T = UpperCase(Text);
    for (DWORD Known : {REG_NONE, REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD,
                        REG_DWORD_BIG_ENDIAN, REG_LINK, REG_MULTI_SZ, REG_QWORD})
        if (T == TypeName(Known)) {
            Type = Known;
            return true;
        }
    String Number;
    // After "REG_" there must be a number of at most 32 bits. The '-' test refuses negative
    // numbers, which ParseNumber would accept; reading T[4] is in range because ParseNumber has
    // just accepted a non-empty text.
    if (T.compare(0, 4, "REG_") != 0 || !ParseNumber(T.substr(4), 4, Number) || T[4] == '-')
        return false;
    Type = static_cast<DWORD>(LittleEndian(Number));
    return true;
}

// The data as query prints it: the value's text form when set gives back exactly these bytes
// from it, else "hex:" and the bytes. OneLine keeps a value to one line of the listing.
String ShowValue(DWORD Type, const String& Data, bool OneLine) {
    // With OneLine, REG_MULTI_SZ items are joined by "\\0", which MultiString also takes apart.
    const String Shown = ShowData(Type, Data, OneLine ? "\\0" : "\n");
    String Back, Why;
    const bool Fits = !OneLine || Shown.find_first_of("\t\r\n") == String::npos;
    // The shown text is parsed back for the same type and compared byte for byte. For example a
    // REG_SZ "abc\0" prints as "abc", but "abc" stored without its NUL would come back as "abc\0",
    // so it prints as "hex:61,62,63".
    if (Fits && ParseData(Shown, Type, Back, Why) && Back == Data) return Shown;
    return "hex:" + HexBytes(Data);
}

int List(const TKey& Key) {
    HKEY H = Open(Key, KEY_READ);
    // Sub-key names longer than the buffer are reported as an error by Check and end the listing.
    char Name[256];
    for (DWORD I = 0;; ++I) {
        // Len is reset on every pass because RegEnumKeyEx overwrites it with the name's length.
        DWORD Len = sizeof Name;
        const LONG Rc = RegEnumKeyEx(H, I, Name, &Len, nullptr, nullptr, nullptr, nullptr);
        if (Rc == ERROR_NO_MORE_ITEMS) break;
        Check(Rc, Key.Text);
        std::cout << String(Name, Len) << "\n";
    }
    RegCloseKey(H);
    return ExitOk;
}

// Returns false once Index is past the last value. The buffers are sized again on every call from
// the key's largest name and data, with one extra character for the name's NUL, and Data is then
// cut to the size actually read.
bool ReadValue(HKEY H, DWORD Index, String& Name, DWORD& Type, String& Data, const String& What) {
    DWORD MaxName = 0, MaxData = 0;
    Check(RegQueryInfoKey(H, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          &MaxName, &MaxData, nullptr, nullptr),
          What);
    std::vector<char> NameBuf(MaxName + 1);
    Data.assign(MaxData, '\0');
    DWORD NameLen = static_cast<DWORD>(NameBuf.size()), Size = MaxData;
    const LONG Rc = RegEnumValue(H, Index, NameBuf.data(), &NameLen, nullptr, &Type,
                                 reinterpret_cast<Byte*>(Data.data()), &Size);
    if (Rc == ERROR_NO_MORE_ITEMS) return false;
    Check(Rc, What);
    Name.assign(NameBuf.data(), NameLen);
    Data.resize(Size);
    return true;
}

int Query(const TKey& Key, const std::vector<String>& Args) {
    HKEY H = Open(Key, KEY_READ);
    // One value: its size is asked for first, then the data are read into a buffer of that size.
    if (Args.size() == 3) {
        const String Name = ValueName(Args[2]);
        DWORD Type = 0, Size = 0;
        Check(RegQueryValueEx(H, Name.c_str(), nullptr, &Type, nullptr, &Size),
              Key.Text + " " + Args[2]);
        String Data(Size, '\0');
        Check(RegQueryValueEx(H, Name.c_str(), nullptr, &Type, reinterpret_cast<Byte*>(Data.data()),
                              &Size),
              Key.Text + " " + Args[2]);
        // Only the bytes the second call reports are shown, in multi-line form.
        std::cout << ShowValue(Type, Data.substr(0, Size), false) << "\n";
    } else {
        String Name, Data;
        DWORD Type;
        // Every value, on one tab-separated line each, with "@" for the default value.
        for (DWORD I = 0; ReadValue(H, I, Name, Type, Data, Key.Text); ++I)
            std::cout << (Name.empty() ? "@" : Name) << "\t" << TypeName(Type) << "\t"
                      << ShowValue(Type, Data, true) << "\n";
    }
    RegCloseKey(H);
    return ExitOk;
}

int Set(const TKey& Key, const std::vector<String>& Args) {
    DWORD Type = REG_SZ;
    // The type and data are checked before the key is created, so a bad command line creates no
    // key.
    if (Args.size() > 4 && !ParseType(Args[4], Type))
        Exit(ExitUsage, "unknown value type " + Args[4] + " (REG_SZ, REG_DWORD, ... or REG_n)");
    String Data, Why;
    if (!ParseData(Args[3], Type, Data, Why)) Exit(ExitUsage, Why);
    HKEY H{};
    Check(RegCreateKeyEx(Key.Root, Key.Path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                         KEY_ALL_ACCESS, nullptr, &H, nullptr),
          Key.Text);
    const LONG Rc =
        RegSetValueEx(H, ValueName(Args[2]).c_str(), 0, Type,
                      reinterpret_cast<const Byte*>(Data.data()), static_cast<DWORD>(Data.size()));
    // The key is closed before Check, because Check may throw and would otherwise leave the handle
    // open.
    RegCloseKey(H);
    Check(Rc, Key.Text + " " + Args[2]);
    return ExitOk;
}

int Delete(const TKey& Key, const std::vector<String>& Args) {
    // The key is opened first, even for a tree deletion, so that a missing key is reported as not
    // found.
    HKEY H = Open(Key, KEY_ALL_ACCESS);
    if (Args.size() == 3) {
        const LONG Rc = RegDeleteValue(H, ValueName(Args[2]).c_str());
        RegCloseKey(H);
        Check(Rc, Key.Text + " " + Args[2]);
        return ExitOk;
    }
    RegCloseKey(H);
    // An empty path means the root itself, which is refused.
    if (Key.Path.empty()) Exit(ExitUsage, "a root key cannot be deleted");
    Check(RegDeleteTree(Key.Root, Key.Path.c_str()), Key.Text);
    return ExitOk;
}

// Nothing is created for a store that does not exist.
void NeedStore() {
    // Checking for the file first makes a store that was never written report ExitNotFound instead
    // of being created.
    const String File = ZynRegistryStoreFile();
    if (!FileExists(File)) Exit(ExitNotFound, File + ": not found (nothing was stored yet)");
}

int CheckStore() {
    NeedStore();
    String Report;
    // A damaged store exits with 3 and the report's text, without its trailing blanks.
    if (!ZynRegistryCheckStore(Report)) Exit(ExitStore, TrimRight(Report));
    DWORD Pages = 0;
    Check(ZynRegistryLogBacklog(Pages), ZynRegistryStoreFile());
    const String File = ZynRegistryStoreFile();
    // The store is sound, but changes that are only in the log give exit 4.
    if (Pages)
        Exit(ExitBacklog,
             Format("%s is sound, but %d pages of changes are only in %s-wal: a copy of %s alone "
                    "lacks them (zynreg backup FILE copies the whole store)",
                    {File, static_cast<Integer>(Pages), File, File}));
    std::cout << File << ": ok\n";
    return ExitOk;
}

int Backup(const String& File) {
    NeedStore();
    const LONG Rc = ZynRegistryBackupStore(File);
    // On a not-found result, a store file that is now gone is reported as not found; otherwise the
    // code goes on to the checks below.
    if (Rc == ERROR_FILE_NOT_FOUND) NeedStore();
    // Failures that are not store errors are reported as 2 with the registry's error text; store
    // errors go to Check and become 3.
    if (Rc != ERROR_SUCCESS && !ZynRegistryIsStoreError(Rc))
        Exit(ExitUsage, ZynRegistryErrorText());
    Check(Rc, File);
    return ExitOk;
}

int Export(const TKey& Key, const std::vector<String>& Args) {
    String Text;
    // ExportRegKey returning false is always reported as the key not being found.
    if (!ExportRegKey(Key.Root, Key.Path, Text)) Exit(ExitNotFound, Key.Text + ": not found");
    const String File = Args.size() > 2 ? Args[2] : "-";
    if (File == "-") {
        std::cout << Text;
        return ExitOk;
    }
    std::ofstream Out(File, std::ios::binary);
    Out << Text;
    Out.close();
    // The stream is checked after close, so a failed final write also exits with 2 and the errno
    // text.
    if (!Out) Exit(ExitUsage, File + ": cannot be written: " + std::strerror(errno));
    return ExitOk;
}

int Import(const String& File) {
    std::stringstream Buffer;
    if (File == "-") {
        // "-" reads all of standard input before parsing.
        Buffer << std::cin.rdbuf();
    } else {
        std::ifstream In(File, std::ios::binary);
        if (!In) Exit(ExitUsage, File + ": cannot be read: " + std::strerror(errno));
        Buffer << In.rdbuf();
    }
    try {
        ApplyRegFile(ParseRegFile(Buffer.str()));
    } catch (const ERegFileError& E) {
        Exit(ExitUsage, (File == "-" ? String("standard input") : File) + ": " + E.GetMessage());
    }
    return ExitOk;
}

struct TCommand {
    const char* Name;
    size_t Min, Max;  // arguments after the command
    const char* Arguments;
};

// Min and Max count only the arguments after the command word.
const TCommand Commands[] = {
    {"list", 1, 1, "KEY"},
    {"query", 1, 2, "KEY [NAME]"},
    {"set", 3, 4, "KEY NAME DATA [TYPE]"},
    {"delete", 1, 2, "KEY [NAME]"},
    {"export", 1, 2, "KEY [FILE]"},
    {"import", 1, 1, "FILE"},
    {"backup", 1, 1, "FILE"},
    {"check", 0, 0, "no arguments"},
};

// The command, once its number of arguments was checked.
const TCommand& FindCommand(const std::vector<String>& Args) {
    // Each WrongUse call throws, so the function never runs past its end.
    if (Args.empty()) WrongUse("no command given");
    for (const TCommand& C : Commands) {
        if (Args[0] != C.Name) continue;
        const size_t N = Args.size() - 1;
        // For example "query HKCU\x a b" gives "query takes KEY [NAME], not 3 arguments".
        if (N < C.Min || N > C.Max)
            WrongUse(Format("%s takes %s, not %d argument%s",
                            {C.Name, C.Arguments, static_cast<Integer>(N), N == 1 ? "" : "s"}));
        return C;
    }
    WrongUse("unknown command \"" + Args[0] + "\"");
}

int Run(const std::vector<String>& Args) {
    // FindCommand has already checked the argument count, so Args[1] exists for every command that
    // reads it.
    const String Cmd = FindCommand(Args).Name;
    if (Cmd == "check") return CheckStore();
    if (Cmd == "import") return Import(Args[1]);
    if (Cmd == "backup") return Backup(Args[1]);
    // Every command from here on takes KEY as its first argument.
    const TKey Key = ParseKey(Args[1]);
    if (Cmd == "list") return List(Key);
    if (Cmd == "query") return Query(Key, Args);
    if (Cmd == "set") return Set(Key, Args);
    if (Cmd == "delete") return Delete(Key, Args);
    // Only export is left, because FindCommand accepts no other name.
    return Export(Key, Args);
}

void PrintUsage(std::ostream& Out) {
    Out << Usage << ZynRegistryStoreFile() << ".\n"
        << "Exit codes: 0 done, 1 key, value or store not found, 2 wrong use or a bad file, 3 the "
           "store failed, 4 (check) changes are still only in the store's write-ahead log.\n";
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<String> Args(argv + 1, argv + argc);
    // Help is shown only when it is the single argument.
    if (Args.size() == 1 && (Args[0] == "--help" || Args[0] == "-h" || Args[0] == "help")) {
        PrintUsage(std::cout);
        return ExitOk;
    }
    try {
        return Run(Args);
    } catch (const TExit& E) {
        std::cerr << "zynreg: " << E.Message << "\n";
        if (E.ShowUsage) PrintUsage(std::cerr);
        return E.Code;
    } catch (const ERegistryException& E) {
        std::cerr << "zynreg: " << E.GetMessage() << "\n";
        return ExitStore;
    } catch (const std::exception& E) {
        std::cerr << "zynreg: " << E.what() << "\n";
        return ExitStore;
    }
}
