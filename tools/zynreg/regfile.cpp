/*
 * Reads registry text files into a list of changes, applies that list to the registry, and writes
 * keys back out as registry file text. ParseRegFile first turns UTF-16 input into UTF-8, drops a
 * leading mark and splits the text into lines. It then walks the lines, keeping the header kind,
 * the current root and path, and whether values may follow, and produces TRegFileChange entries;
 * every parse error is thrown before ApplyRegFile is called. ApplyRegFile carries out the entries
 * in list order. ExportRegKey recurses through sub-keys with ExportKey, formats each value with
 * FormatRegValue, and closes every handle even when an exception passes through.
 */
#include "tools/zynreg/regfile.h"

#include <vector>

#include "platform/classes/registry.h"
#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/utf8.h"

String ERegFileError::Describe(const String& Msg, Integer Line) {
    return ::Format("line %d: %s", {Line, Msg});
}

namespace {

// Pairs a root handle with the long and short names that ParseKeyName accepts; RootKeyName returns
// only the long one.
struct TRootName {
    HKEY Root;
    const char* Long;
    const char* Short;
};

// Both lookups search from the front, so the first entry whose name or handle matches is used.
constexpr TRootName Roots[] = {
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT", "HKCR"},
    {HKEY_CURRENT_USER, "HKEY_CURRENT_USER", "HKCU"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", "HKLM"},
    {HKEY_USERS, "HKEY_USERS", "HKU"},
    {HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG", "HKCC"},
    {HKEY_DYN_DATA, "HKEY_DYN_DATA", "HKDD"},
};

// ParseRegFile compares the first line that is neither blank nor a comment, after trimming,
// exactly with these two; only the second makes hex(1), hex(2) and hex(7) data count as UTF-16.
const char* const Header4 = "REGEDIT4";
const char* const Header5 = "Windows Registry Editor Version 5.00";

// UTF-16 little-endian bytes as UTF-8; a lone surrogate becomes U+FFFD.
String Utf16ToUtf8(const String& Bytes) {
    String Out;
    // An odd final byte is dropped, because the integer division counts only whole units.
    const size_t Units = Bytes.size() / 2;
    auto Unit = [&](size_t I) {
        return static_cast<uint32_t>(static_cast<Byte>(Bytes[2 * I])) |
               static_cast<uint32_t>(static_cast<Byte>(Bytes[2 * I + 1])) << 8;
    };
    for (size_t I = 0; I < Units; ++I) {
        uint32_t C = Unit(I);
        if (C >= 0xD800 && C < 0xDC00 && I + 1 < Units && Unit(I + 1) >= 0xDC00 &&
            Unit(I + 1) < 0xE000) {
            C = 0x10000 + ((C - 0xD800) << 10) + (Unit(I + 1) - 0xDC00);
            ++I;
        } else if (C >= 0xD800 && C < 0xE000) {
            C = 0xFFFD;
        }
        AppendUtf8(Out, C);
    }
    return Out;
}

int HexDigit(char C) {
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    return -1;
}

// Reads the quoted text at Pos (which is on the opening quote), undoing the escapes of
// backslashes and quotes; Pos ends after the closing quote.
bool ReadQuoted(const String& Line, size_t& Pos, String& Text) {
    Text.clear();
    // Pos starts on the opening quote, so that quote is skipped first.
    for (++Pos; Pos < Line.size(); ++Pos) {
        const char C = Line[Pos];
        if (C == '"') {
            ++Pos;
            return true;
        }
        // A backslash makes the next character literal. A backslash at the very end of the line is
        // appended and the loop ends without a closing quote, so the result is false.
        if (C == '\\' && Pos + 1 < Line.size()) ++Pos;
        Text += Line[Pos];
    }
    return false;
}

bool RestIsBlank(const String& Line, size_t Pos) {
    // The min keeps substr from throwing when Pos lies past the end of the line.
    return Trim(Line.substr(std::min(Pos, Line.size()))).empty();
}

// "01,02,ff" as bytes.
bool ReadHexBytes(const String& List, String& Bytes) {
    Bytes.clear();
    const String T = Trim(List);
    // Empty data, as in "hex:", gives zero bytes and is accepted.
    if (T.empty()) return true;
    size_t Start = 0;
    for (;;) {
        const size_t Comma = T.find(',', Start);
        const String Item =
            Trim(T.substr(Start, Comma == String::npos ? String::npos : Comma - Start));
        // An empty last item after at least one byte is a trailing comma, as in "01,02,", and is
        // accepted; an empty item anywhere else fails.
        if (Item.empty() && Comma == String::npos && !Bytes.empty()) return true;  // trailing ','
        // Each item has one or two digits, so "1" gives 0x01 and "100" is rejected.
        if (Item.empty() || Item.size() > 2) return false;
        int Value = 0;
        for (char C : Item) {
            const int D = HexDigit(C);
            if (D < 0) return false;
            Value = Value * 16 + D;
        }
        Bytes += static_cast<char>(Value);
        if (Comma == String::npos) return true;
        Start = Comma + 1;
    }
}

bool ReadHexNumber(const String& Text, uint32_t& Value, size_t MaxDigits) {
    // With MaxDigits at most 8, Value cannot overflow 32 bits. Value may already be changed when
    // false is returned.
    if (Text.empty() || Text.size() > MaxDigits) return false;
    Value = 0;
    for (char C : Text) {
        const int D = HexDigit(C);
        if (D < 0) return false;
        Value = Value * 16 + static_cast<uint32_t>(D);
    }
    return true;
}

std::vector<String> SplitLines(const String& Text) {
    std::vector<String> Lines;
    size_t Start = 0;
    // The <= makes text ending in a newline yield a final empty line, and empty text yields one
    // empty line.
    while (Start <= Text.size()) {
        size_t End = Text.find('\n', Start);
        if (End == String::npos) End = Text.size();
        String Line = Text.substr(Start, End - Start);
        if (!Line.empty() && Line.back() == '\r') Line.pop_back();
        Lines.push_back(Line);
        Start = End + 1;
    }
    return Lines;
}

// Undoes ReadQuoted: only backslashes and quotes get a backslash, and tabs and other characters
// are copied as they are.
String EscapeQuoted(const String& S) {
    String Out = "\"";
    for (char C : S) {
        if (C == '\\' || C == '"') Out += '\\';
        Out += C;
    }
    return Out + "\"";
}

// A REG_SZ value that a quoted string shows exactly: one terminating zero and no other control
// characters than tabs.
bool ShowsAsString(DWORD Type, const String& Data) {
    // The last byte must be the zero that ParseRegFile appends to quoted text, so the quoted form
    // reads back to the same bytes. An empty value, or one without that zero, is written as hex(1)
    // instead.
    if (Type != REG_SZ || Data.empty() || Data.back() != '\0') return false;
    // The final zero is excluded from the check, but any other zero byte is below 0x20 and fails.
    for (size_t I = 0; I + 1 < Data.size(); ++I) {
        const auto C = static_cast<Byte>(Data[I]);
        if (C < 0x20 && C != '\t') return false;
    }
    return true;
}

LONG OpenOrCreate(HKEY Root, const String& Path, HKEY& Key) {
    return RegCreateKeyEx(Root, Path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                          nullptr, &Key, nullptr);
}

// Uses ZynRegistryErrorText when ZynRegistryIsStoreError accepts Rc; otherwise it names the action
// together with the system message for Rc.
[[noreturn]] void StoreFailed(LONG Rc, const String& What) {
    if (ZynRegistryIsStoreError(Rc)) throw ERegistryException(ZynRegistryErrorText());
    throw ERegistryException(What + ": " + SysErrorMessage(Rc));
}

// Writes one section (the bracketed full name, each value line and a blank line), then each
// sub-key's section in turn, depth first.
void ExportKey(HKEY Root, const String& Path, HKEY Key, String& Text) {
    Text += "[" + RootKeyName(Root) + (Path.empty() ? "" : "\\" + Path) + "]\n";
    DWORD SubKeys = 0, MaxSubKey = 0, Values = 0, MaxName = 0, MaxData = 0;
    LONG Rc = RegQueryInfoKey(Key, nullptr, nullptr, nullptr, &SubKeys, &MaxSubKey, nullptr,
                              &Values, &MaxName, &MaxData, nullptr, nullptr);
    if (Rc != ERROR_SUCCESS) StoreFailed(Rc, "Cannot read " + Path);
    // The buffers are sized from the largest name and data that the key reports, plus one for the
    // name's terminating zero, and are reused for every value.
    std::vector<char> Name(MaxName + 1);
    String Data(MaxData, '\0');
    for (DWORD I = 0; I < Values; ++I) {
        // Both lengths are reset on each pass because RegEnumValue overwrites them with the sizes
        // it returned.
        DWORD NameLen = static_cast<DWORD>(Name.size()), Type = 0,
              Size = static_cast<DWORD>(Data.size());
        Rc = RegEnumValue(Key, I, Name.data(), &NameLen, nullptr, &Type,
                          reinterpret_cast<Byte*>(Data.data()), &Size);
        if (Rc == ERROR_NO_MORE_ITEMS) break;  // another process deleted values meanwhile
        if (Rc != ERROR_SUCCESS) StoreFailed(Rc, "Cannot read " + Path);
        // Only the first Size bytes belong to this value; the buffer may still hold longer data
        // from an earlier value.
        Text += FormatRegValue(String(Name.data(), NameLen), Type, Data.substr(0, Size)) + "\n";
    }
    Text += "\n";
    std::vector<char> SubName(MaxSubKey + 1);
    // All names are collected before any sub-key is opened, so the recursion does not run during
    // this enumeration.
    std::vector<String> Children;
    for (DWORD I = 0; I < SubKeys; ++I) {
        DWORD Len = static_cast<DWORD>(SubName.size());
        Rc = RegEnumKeyEx(Key, I, SubName.data(), &Len, nullptr, nullptr, nullptr, nullptr);
        if (Rc == ERROR_NO_MORE_ITEMS) break;
        if (Rc != ERROR_SUCCESS) StoreFailed(Rc, "Cannot read " + Path);
        Children.push_back(String(SubName.data(), Len));
    }
    for (const String& Child : Children) {
        const String ChildPath = Path.empty() ? Child : Path + "\\" + Child;
        HKEY Sub{};
        Rc = RegOpenKeyEx(Key, Child.c_str(), 0, KEY_READ, &Sub);
        // A child that was removed after it was listed is skipped.
        if (Rc == ERROR_FILE_NOT_FOUND) continue;
        if (Rc != ERROR_SUCCESS) StoreFailed(Rc, "Cannot open " + ChildPath);
        try {
            ExportKey(Root, ChildPath, Sub, Text);
        } catch (...) {
            RegCloseKey(Sub);
            throw;
        }
        RegCloseKey(Sub);
    }
}

}  // namespace

bool ParseKeyName(const String& Text, HKEY& Root, String& Path) {
    const size_t Slash = Text.find('\\');
    const String RootText = Text.substr(0, Slash);
    for (const TRootName& R : Roots)
        if (SameText(RootText, R.Long) || SameText(RootText, R.Short)) {
            Root = R.Root;
            Path = Slash == String::npos ? String() : Text.substr(Slash + 1);
            while (!Path.empty() && Path.back() == '\\') Path.pop_back();
            return true;
        }
    return false;
}

String RootKeyName(HKEY Root) {
    for (const TRootName& R : Roots)
        if (R.Root == Root) return R.Long;
    return String();
}

std::vector<TRegFileChange> ParseRegFile(const String& Input) {
    String Text = Input;
    // Once the UTF-16 mark is removed, the rest is converted to UTF-8; a UTF-8 mark is then
    // dropped by the next line.
    if (Text.compare(0, 2, "\xFF\xFE") == 0) Text = Utf16ToUtf8(Text.substr(2));
    if (Text.compare(0, 3, "\xEF\xBB\xBF") == 0) Text.erase(0, 3);
    const std::vector<String> Lines = SplitLines(Text);

    std::vector<TRegFileChange> Changes;
    // InKey is false before the first key line and after a delete-key line, so value lines in
    // those places are rejected.
    bool HeaderSeen = false, Unicode = false, InKey = false;
    HKEY Root{};
    String Path;
    for (size_t Index = 0; Index < Lines.size(); ++Index) {
        // For a hex value that runs over several lines, errors name its first line, because LineNo
        // is computed before Index advances.
        const auto LineNo = static_cast<Integer>(Index + 1);
        const String Line = Trim(Lines[Index]);
        // Lines that are blank or begin with ';' after trimming are skipped, even before the
        // header.
        if (Line.empty() || Line[0] == ';') continue;
        if (!HeaderSeen) {
            if (Line != Header4 && Line != Header5)
                throw ERegFileError("not a registry file: it must start with \"REGEDIT4\" or \"" +
                                        String(Header5) + "\"",
                                    LineNo);
            HeaderSeen = true;
            Unicode = Line == Header5;
            continue;
        }
        if (Line[0] == '[') {
            if (Line.back() != ']') throw ERegFileError("a key line must end with ']'", LineNo);
            String Name = Line.substr(1, Line.size() - 2);
            // A leading '-', as in [-HKCU\Software\Old], asks for the key to be deleted.
            const bool Delete = !Name.empty() && Name[0] == '-';
            if (Delete) Name.erase(0, 1);
            if (!ParseKeyName(Name, Root, Path))
                throw ERegFileError("unknown root key in \"" + Name + "\"", LineNo);
            if (Delete && Path.empty()) throw ERegFileError("a root key cannot be deleted", LineNo);
            // Root and Path stay set for the value lines that follow.
            Changes.push_back({Delete ? TRegFileChange::rcDeleteKey : TRegFileChange::rcCreateKey,
                               Root, Path, "", REG_NONE, ""});
            InKey = !Delete;
            continue;
        }
        if (Line[0] != '"' && Line[0] != '@')
            throw ERegFileError("expected a key in brackets or a value", LineNo);
        // This check comes after the first-character check, so a badly shaped line gets the more
        // specific message.
        if (!InKey) throw ERegFileError("a value must follow the key it belongs to", LineNo);
        TRegFileChange Change{TRegFileChange::rcSetValue, Root, Path, "", REG_NONE, ""};
        size_t Pos = 0;
        // '@' names the default value, which is kept as an empty Name.
        if (Line[0] == '@') {
            Pos = 1;
        } else if (!ReadQuoted(Line, Pos, Change.Name)) {
            throw ERegFileError("the value name has no closing quote", LineNo);
        }
        while (Pos < Line.size() && (Line[Pos] == ' ' || Line[Pos] == '\t')) ++Pos;
        if (Pos >= Line.size() || Line[Pos] != '=')
            throw ERegFileError("expected '=' after the value name", LineNo);
        String Data = TrimLeft(Line.substr(Pos + 1));
        if (Data == "-") {
            Change.Kind = TRegFileChange::rcDeleteValue;
        } else if (!Data.empty() && Data[0] == '"') {
            size_t P = 0;
            if (!ReadQuoted(Data, P, Change.Data) || !RestIsBlank(Data, P))
                throw ERegFileError("a string value must be one quoted text", LineNo);
            Change.Type = REG_SZ;
            // The terminating zero is stored with the text; ShowsAsString relies on it when the
            // value is exported.
            Change.Data += '\0';
        } else if (AnsiStartsText("dword:", Data)) {
            uint32_t Value;
            if (!ReadHexNumber(Trim(Data.substr(6)), Value, 8))
                throw ERegFileError("a dword value needs 1 to 8 hexadecimal digits", LineNo);
            Change.Type = REG_DWORD;
            // The value is stored low byte first, so dword:0000002a becomes the bytes 2a 00 00 00.
            for (int I = 0; I < 4; ++I) Change.Data += static_cast<char>(Value >> (8 * I));
        } else if (AnsiStartsText("hex", Data)) {
            // Long hex data continues on the next lines after a trailing backslash.
            while (!Data.empty() && Data.back() == '\\' && Index + 1 < Lines.size()) {
                // Each trailing backslash is dropped and the trimmed next line is appended,
                // advancing Index so that line is not parsed again. A backslash on the file's last
                // line stays in place and then fails ReadHexBytes.
                Data.pop_back();
                Data += Trim(Lines[++Index]);
            }
            const size_t Colon = Data.find(':');
            if (Colon == String::npos) throw ERegFileError("hex data needs a ':'", LineNo);
            // hex(N) reads N as hexadecimal, so hex(7) gives type 7 and hex(b) gives type 11.
            const String Kind = LowerCase(Trim(Data.substr(0, Colon)));
            uint32_t Type = REG_BINARY;
            if (Kind != "hex") {
                // At least six characters means at least one digit inside the parentheses.
                if (Kind.size() < 6 || Kind.compare(0, 4, "hex(") != 0 || Kind.back() != ')' ||
                    !ReadHexNumber(Kind.substr(4, Kind.size() - 5), Type, 8))
                    throw ERegFileError("expected hex: or hex(type):", LineNo);
            }
            if (!ReadHexBytes(Data.substr(Colon + 1), Change.Data))
                throw ERegFileError("hex data must be bytes of two hex digits separated by commas",
                                    LineNo);
            Change.Type = Type;
            // Text in the files of the newer format is UTF-16.
            if (Unicode && (Type == REG_SZ || Type == REG_EXPAND_SZ || Type == REG_MULTI_SZ)) {
                // Each UTF-16 unit takes two bytes; for example, hex(2) bytes 25,00,48,00 become
                // the UTF-8 text "%H".
                if (Change.Data.size() % 2)
                    throw ERegFileError("text data must have an even number of bytes", LineNo);
                Change.Data = Utf16ToUtf8(Change.Data);
            }
        } else {
            throw ERegFileError("unknown kind of value data", LineNo);
        }
        Changes.push_back(Change);
    }
    if (!HeaderSeen) throw ERegFileError("not a registry file: it is empty", 1);
    return Changes;
}

void ApplyRegFile(const std::vector<TRegFileChange>& Changes) {
    // There is no rollback, so a failure leaves the earlier changes in place.
    for (const TRegFileChange& C : Changes) {
        const String Where = RootKeyName(C.Root) + (C.Path.empty() ? "" : "\\" + C.Path);
        HKEY Key{};
        LONG Rc;
        switch (C.Kind) {
            case TRegFileChange::rcCreateKey:
                Rc = OpenOrCreate(C.Root, C.Path, Key);
                if (Rc != ERROR_SUCCESS) StoreFailed(Rc, "Cannot create " + Where);
                // The handle is only needed to make sure the key exists.
                RegCloseKey(Key);
                break;
            case TRegFileChange::rcDeleteKey:
                // Removes the key with all its sub-keys and values; a key that is already gone
                // counts as success.
                Rc = RegDeleteTree(C.Root, C.Path.c_str());
                if (Rc != ERROR_SUCCESS && Rc != ERROR_FILE_NOT_FOUND)
                    StoreFailed(Rc, "Cannot delete " + Where);
                break;
            case TRegFileChange::rcSetValue:
                // Each value opens or creates its key again, so the value is set even without a
                // preceding create entry.
                Rc = OpenOrCreate(C.Root, C.Path, Key);
                if (Rc != ERROR_SUCCESS) StoreFailed(Rc, "Cannot create " + Where);
                Rc = RegSetValueEx(Key, C.Name.c_str(), 0, C.Type,
                                   reinterpret_cast<const Byte*>(C.Data.data()),
                                   static_cast<DWORD>(C.Data.size()));
                // The handle is closed before any error is raised.
                RegCloseKey(Key);
                if (Rc != ERROR_SUCCESS) StoreFailed(Rc, "Cannot set " + C.Name + " in " + Where);
                break;
            case TRegFileChange::rcDeleteValue:
                Rc = RegOpenKeyEx(C.Root, C.Path.c_str(), 0, KEY_ALL_ACCESS, &Key);
                // A missing key means the value is already gone, which is accepted, as is a
                // missing value further down.
                if (Rc == ERROR_FILE_NOT_FOUND) break;
                if (Rc != ERROR_SUCCESS) StoreFailed(Rc, "Cannot open " + Where);
                Rc = RegDeleteValue(Key, C.Name.c_str());
                RegCloseKey(Key);
                if (Rc != ERROR_SUCCESS && Rc != ERROR_FILE_NOT_FOUND)
                    StoreFailed(Rc, "Cannot delete " + C.Name + " in " + Where);
                break;
        }
    }
}

// Only a missing top key gives false, and failures deeper down throw. Text is overwritten rather
// than appended to.
bool ExportRegKey(HKEY Root, const String& Path, String& Text) {
    HKEY Key{};
    const LONG Rc = RegOpenKeyEx(Root, Path.c_str(), 0, KEY_READ, &Key);
    if (Rc == ERROR_FILE_NOT_FOUND) return false;
    if (Rc != ERROR_SUCCESS) StoreFailed(Rc, "Cannot open " + Path);
    Text = String(Header4) + "\n\n";
    try {
        ExportKey(Root, Path, Key, Text);
    } catch (...) {
        RegCloseKey(Key);
        throw;
    }
    RegCloseKey(Key);
    return true;
}

// Uses a quoted string for REG_SZ data that ShowsAsString accepts, dword: for four-byte REG_DWORD
// data, and hex otherwise. An empty name is written as @.
String FormatRegValue(const String& Name, DWORD Type, const String& Data) {
    String Line = (Name.empty() ? String("@") : EscapeQuoted(Name)) + "=";
    if (ShowsAsString(Type, Data)) return Line + EscapeQuoted(Data.substr(0, Data.size() - 1));
    if (Type == REG_DWORD && Data.size() == 4) {
        uint32_t Value = 0;
        // Reads the four bytes back low byte first, the reverse of what ParseRegFile stores.
        for (int I = 3; I >= 0; --I) Value = Value << 8 | static_cast<Byte>(Data[I]);
        return Line + "dword:" + LowerCase(IntToHex(Value, 8));
    }
    Line += Type == REG_BINARY ? String("hex:") : "hex(" + LowerCase(IntToHex(Type, 1)) + "):";
    // Long data goes on over several lines of at most 80 characters.
    String Out;
    for (size_t I = 0; I < Data.size(); ++I) {
        const String Byte2 =
            LowerCase(IntToHex(static_cast<Integer>(static_cast<Byte>(Data[I])), 2));
        // Wraps when the line is longer than 74 characters, so a line with its byte, comma and
        // backslash stays within 78 characters. Continuation lines start with two spaces, which
        // ParseRegFile trims off.
        if (Line.size() + 3 > 77) {
            Out += Line + "\\\n";
            Line = "  ";
        }
        Line += Byte2;
        // Every wrapped line ends in a comma before its backslash, so the joined text stays a
        // valid list for ReadHexBytes.
        if (I + 1 < Data.size()) Line += ",";
    }
    // Empty data leaves just "hex:" or "hex(N):", which ReadHexBytes reads back as zero bytes.
    return Out + Line;
}
