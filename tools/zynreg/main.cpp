// zynreg: lists, queries, sets, deletes, exports and imports keys of the registry store.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "platform/classes/registry.h"
#include "platform/classes/stringlist.h"
#include "platform/rtl/strings.h"
#include "tools/zynreg/regfile.h"

namespace {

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
    "  check                     checks the store file for damage\n"
    "KEY is ROOT\\path with ROOT one of HKEY_CLASSES_ROOT (HKCR), HKEY_CURRENT_USER (HKCU),\n"
    "HKEY_LOCAL_MACHINE (HKLM), HKEY_USERS (HKU), HKEY_CURRENT_CONFIG (HKCC), HKEY_DYN_DATA\n"
    "(HKDD). NAME '@' is the default value of the key. The store is ";

// Exit codes.
constexpr int ExitOk = 0;
constexpr int ExitNotFound = 1;
constexpr int ExitUsage = 2;
constexpr int ExitStore = 3;

struct TExit {
    int Code;
    String Message;
};

[[noreturn]] void Exit(int Code, const String& Message) {
    throw TExit{Code, Message};
}

// Turns a failed call into the tool's exit: store failures, missing keys or values, the rest.
void Check(LONG Rc, const String& What) {
    if (Rc == ERROR_SUCCESS) return;
    if (ZynRegistryIsStoreError(Rc)) Exit(ExitStore, ZynRegistryErrorText());
    if (Rc == ERROR_FILE_NOT_FOUND) Exit(ExitNotFound, What + ": not found");
    Exit(ExitUsage, What + ": " + SysErrorMessage(Rc));
}

struct TKey {
    HKEY Root;
    String Path;
    String Text;
};

TKey ParseKey(const String& Text) {
    TKey Key{HKEY{}, "", Text};
    if (!ParseKeyName(Text, Key.Root, Key.Path))
        Exit(ExitUsage, "unknown root key in \"" + Text + "\" (HKCU, HKLM, HKCR, HKU, HKCC, HKDD)");
    return Key;
}

HKEY Open(const TKey& Key, REGSAM Access) {
    HKEY H{};
    Check(RegOpenKeyEx(Key.Root, Key.Path.c_str(), 0, Access, &H), Key.Text);
    return H;
}

String ValueName(const String& Arg) {
    return Arg == "@" ? String() : Arg;
}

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

uint64_t LittleEndian(const String& Data) {
    uint64_t V = 0;
    for (size_t I = Data.size(); I-- > 0;) V = V << 8 | static_cast<Byte>(Data[I]);
    return V;
}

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
    switch (Type) {
        case REG_SZ:
        case REG_EXPAND_SZ:
            return Data.substr(0, Data.find('\0'));
        case REG_DWORD:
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
                if (Item.empty()) break;
                Out += (Out.empty() ? "" : ItemBreak) + Item;
                Item.clear();
            }
            return Out + (Item.empty() ? "" : (Out.empty() ? "" : ItemBreak) + Item);
        }
    }
    return HexBytes(Data);
}

// The bytes of DATA for a value of TYPE, as the set command takes them.
String ParseData(const String& Data, const String& TypeText, DWORD& Type) {
    const String T = UpperCase(TypeText);
    auto Number = [&](int Bytes) {
        Int64 V;
        const bool Ok =
            TryStrToInt64(Data, V) && (Bytes == 8 || (V >= -2147483648LL && V <= 4294967295LL));
        if (!Ok) Exit(ExitUsage, "\"" + Data + "\" is not a number for " + T);
        String Out;
        for (int I = 0; I < Bytes; ++I)
            Out += static_cast<char>(static_cast<uint64_t>(V) >> (8 * I));
        return Out;
    };
    if (T == "REG_SZ" || T == "REG_EXPAND_SZ") {
        Type = T == "REG_SZ" ? REG_SZ : REG_EXPAND_SZ;
        return Data + '\0';
    }
    if (T == "REG_DWORD") {
        Type = REG_DWORD;
        return Number(4);
    }
    if (T == "REG_QWORD") {
        Type = REG_QWORD;
        return Number(8);
    }
    if (T == "REG_MULTI_SZ") {
        Type = REG_MULTI_SZ;
        String Out;
        TStringList Items;
        Items.SetText(Data);
        for (Integer I = 0; I < Items.GetCount(); ++I) Out += Items.Get(I) + '\0';
        return Out + '\0';
    }
    if (T == "REG_BINARY") {
        Type = REG_BINARY;
        String Hex;
        for (char C : Data)
            if (C != ',' && C != ' ') Hex += C;
        if (Hex.size() % 2) Exit(ExitUsage, "binary data needs two hex digits a byte");
        String Out;
        for (size_t I = 0; I < Hex.size(); I += 2) {
            Integer B;
            if (!TryStrToInt("$" + Hex.substr(I, 2), B))
                Exit(ExitUsage, "\"" + Data + "\" is not hex bytes");
            Out += static_cast<char>(B);
        }
        return Out;
    }
    Exit(ExitUsage, "unknown value type " + TypeText);
}

int List(const TKey& Key) {
    HKEY H = Open(Key, KEY_READ);
    char Name[256];
    for (DWORD I = 0;; ++I) {
        DWORD Len = sizeof Name;
        const LONG Rc = RegEnumKeyEx(H, I, Name, &Len, nullptr, nullptr, nullptr, nullptr);
        if (Rc == ERROR_NO_MORE_ITEMS) break;
        Check(Rc, Key.Text);
        std::cout << String(Name, Len) << "\n";
    }
    RegCloseKey(H);
    return ExitOk;
}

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
    if (Args.size() == 3) {
        const String Name = ValueName(Args[2]);
        DWORD Type = 0, Size = 0;
        Check(RegQueryValueEx(H, Name.c_str(), nullptr, &Type, nullptr, &Size),
              Key.Text + " " + Args[2]);
        String Data(Size, '\0');
        Check(RegQueryValueEx(H, Name.c_str(), nullptr, &Type, reinterpret_cast<Byte*>(Data.data()),
                              &Size),
              Key.Text + " " + Args[2]);
        std::cout << ShowData(Type, Data.substr(0, Size), "\n") << "\n";
    } else {
        String Name, Data;
        DWORD Type;
        for (DWORD I = 0; ReadValue(H, I, Name, Type, Data, Key.Text); ++I)
            std::cout << (Name.empty() ? "@" : Name) << "\t" << TypeName(Type) << "\t"
                      << ShowData(Type, Data, "\\0") << "\n";
    }
    RegCloseKey(H);
    return ExitOk;
}

int Set(const TKey& Key, const std::vector<String>& Args) {
    DWORD Type;
    const String Data = ParseData(Args[3], Args.size() > 4 ? Args[4] : "REG_SZ", Type);
    HKEY H{};
    Check(RegCreateKeyEx(Key.Root, Key.Path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                         KEY_ALL_ACCESS, nullptr, &H, nullptr),
          Key.Text);
    const LONG Rc =
        RegSetValueEx(H, ValueName(Args[2]).c_str(), 0, Type,
                      reinterpret_cast<const Byte*>(Data.data()), static_cast<DWORD>(Data.size()));
    RegCloseKey(H);
    Check(Rc, Key.Text + " " + Args[2]);
    return ExitOk;
}

int Delete(const TKey& Key, const std::vector<String>& Args) {
    if (Args.size() == 3) {
        HKEY H = Open(Key, KEY_ALL_ACCESS);
        const LONG Rc = RegDeleteValue(H, ValueName(Args[2]).c_str());
        RegCloseKey(H);
        Check(Rc, Key.Text + " " + Args[2]);
        return ExitOk;
    }
    if (Key.Path.empty()) Exit(ExitUsage, "a root key cannot be deleted");
    Check(RegDeleteTree(Key.Root, Key.Path.c_str()), Key.Text);
    return ExitOk;
}

int Export(const TKey& Key, const std::vector<String>& Args) {
    String Text;
    if (!ExportRegKey(Key.Root, Key.Path, Text)) Exit(ExitNotFound, Key.Text + ": not found");
    const String File = Args.size() > 2 ? Args[2] : "-";
    if (File == "-") {
        std::cout << Text;
        return ExitOk;
    }
    std::ofstream Out(File, std::ios::binary);
    Out << Text;
    Out.close();
    if (!Out) Exit(ExitUsage, File + ": cannot be written: " + std::strerror(errno));
    return ExitOk;
}

int Import(const String& File) {
    std::stringstream Buffer;
    if (File == "-") {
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

int Run(const std::vector<String>& Args) {
    const String Cmd = Args.empty() ? String() : Args[0];
    const size_t N = Args.size();
    if (Cmd == "check" && N == 1) {
        String Report;
        if (!ZynRegistryCheckStore(Report)) Exit(ExitStore, TrimRight(Report));
        std::cout << ZynRegistryStoreFile() << ": ok\n";
        return ExitOk;
    }
    if (Cmd == "import" && N == 2) return Import(Args[1]);
    if (N < 2) Exit(ExitUsage, Cmd.empty() || Cmd == "help" || Cmd == "--help" ? "" : "wrong use");
    const TKey Key = ParseKey(Args[1]);
    if (Cmd == "list" && N == 2) return List(Key);
    if (Cmd == "query" && (N == 2 || N == 3)) return Query(Key, Args);
    if (Cmd == "set" && (N == 4 || N == 5)) return Set(Key, Args);
    if (Cmd == "delete" && (N == 2 || N == 3)) return Delete(Key, Args);
    if (Cmd == "export" && (N == 2 || N == 3)) return Export(Key, Args);
    Exit(ExitUsage, "wrong use");
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<String> Args(argv + 1, argv + argc);
    try {
        return Run(Args);
    } catch (const TExit& E) {
        if (E.Code == ExitUsage && (E.Message.empty() || E.Message == "wrong use")) {
            if (!E.Message.empty()) std::cerr << "zynreg: " << E.Message << "\n";
            std::cerr << Usage << ZynRegistryStoreFile() << ".\n"
                      << "Exit codes: 0 done, 1 key or value not found, 2 wrong use or a bad "
                         "file, 3 the store failed.\n";
            return E.Message.empty() && !Args.empty() ? ExitOk : ExitUsage;
        }
        std::cerr << "zynreg: " << E.Message << "\n";
        return E.Code;
    } catch (const ERegistryException& E) {
        std::cerr << "zynreg: " << E.GetMessage() << "\n";
        return ExitStore;
    } catch (const std::exception& E) {
        std::cerr << "zynreg: " << E.what() << "\n";
        return ExitStore;
    }
}
