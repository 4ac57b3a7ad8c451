/*
 * Wraps the registry API around one open current key under a chosen root key. Paths starting with
 * a backslash are taken from the root, others from the current key, or from the root when none is
 * open. Every API result passes through Check, which raises store errors and hands the remaining
 * codes back for callers to map to false or to their own exceptions. Typed reads compare stored
 * type and size before copying. TRegIniFile presents sub-keys as sections and values as entries,
 * making a section current only for the span of one call.
 */
#include "platform/classes/registry.h"

#include <cstring>
#include <vector>

#include "platform/classes/sectionvalues.h"
#include "platform/classes/stringlist.h"
#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/strings.h"

namespace {

// An empty key counts as relative; "\\Software" is absolute and is passed on as "Software".
bool IsRelative(const String& Key) {
    return Key.empty() || Key[0] != '\\';
}

String WithoutLeadingBackslash(const String& Key) {
    return IsRelative(Key) ? Key : Key.substr(1);
}

// Types without a counterpart, such as REG_MULTI_SZ, read as rdUnknown; rdUnknown is written as
// REG_NONE.
TRegDataType DataTypeToRegData(DWORD Value) {
    switch (Value) {
        case REG_SZ:
            return rdString;
        case REG_EXPAND_SZ:
            return rdExpandString;
        case REG_DWORD:
            return rdInteger;
        case REG_BINARY:
            return rdBinary;
        default:
            return rdUnknown;
    }
}

DWORD RegDataToDataType(TRegDataType Value) {
    switch (Value) {
        case rdString:
            return REG_SZ;
        case rdExpandString:
            return REG_EXPAND_SZ;
        case rdInteger:
            return REG_DWORD;
        case rdBinary:
            return REG_BINARY;
        default:
            return REG_NONE;
    }
}

[[noreturn]] void ReadError(const String& Name) {
    throw ERegistryException(Format(SInvalidRegType, {Name}));
}

// The text of a string value as ReadString gives it: an empty value of any type is the empty
// text; otherwise only the terminating zero goes (a zero inside the text is part of the value,
// so that any bytes written with WriteString read back unchanged).
String StringData(const String& Name, DWORD Type, String Data) {
    if (Data.empty()) return Data;
    if (Type != REG_SZ && Type != REG_EXPAND_SZ) ReadError(Name);
    // Only one terminating zero goes: data "ab\0\0" reads back as "ab\0".
    if (Data.back() == '\0') Data.pop_back();
    return Data;
}

// The number of a REG_DWORD value of four bytes; any other raises.
Integer DwordData(const String& Name, DWORD Type, const String& Data) {
    Integer Result;
    if (Type != REG_DWORD || Data.size() != sizeof Result) ReadError(Name);
    // memcpy reads the bytes without assuming any alignment of the string's buffer.
    std::memcpy(&Result, Data.data(), sizeof Result);
    return Result;
}

}  // namespace

TRegistry::TRegistry(LongWord AAccess) : FAccess(AAccess) {}

// Codes accepted by ZynRegistryIsStoreError raise with ZynRegistryErrorText, or with the system
// message when that text is empty; every other code is returned, ERROR_KEY_DELETED also setting
// FKeyDeleted until CloseKey.
LONG TRegistry::Check(LONG Rc) {
    if (ZynRegistryIsStoreError(Rc)) {
        const String Text = ZynRegistryErrorText();
        throw ERegistryException(Text.empty() ? SysErrorMessage(Rc) : Text);
    }
    if (Rc == ERROR_KEY_DELETED) FKeyDeleted = true;
    return Rc;
}

bool TRegistry::QueryValue(HKEY Base, const String& SubKey, const String& Name, DWORD& Type,
                           String& Data) {
    // Most values fit the first buffer: one call of the store.
    char Small[256];
    Byte* Buffer = reinterpret_cast<Byte*>(Small);
    DWORD Size = sizeof Small;
    for (;;) {
        const LONG Rc =
            Check(ZynRegQueryKeyValue(Base, SubKey.c_str(), Name.c_str(), &Type, Buffer, &Size));
        // The store reports the needed size in Size, and the call is repeated into Data's own
        // storage, again if the value grew meanwhile: a 1000-byte value fails first with
        // ERROR_MORE_DATA, Data is sized to 1000 and the second call fills it.
        if (Rc == ERROR_MORE_DATA) {
            Data.assign(Size, '\0');
            Buffer = reinterpret_cast<Byte*>(Data.data());
            continue;
        }
        if (Rc != ERROR_SUCCESS) return false;
        // Small still in use means the first call succeeded, so its bytes are copied; otherwise
        // Data already holds them and is trimmed to the size written.
        if (Buffer == reinterpret_cast<Byte*>(Small))
            Data.assign(Small, Size);
        else
            Data.resize(Size);
        return true;
    }
}

TRegistry::~TRegistry() {
    try {
        CloseKey();
    } catch (...) {
        // A destructor must not throw; the key handle is released either way.
    }
}

void TRegistry::CloseKey() {
    // The deleted-key note is cleared even with no key open; the fields are reset before the
    // handle is closed, so the object never refers to a closed handle.
    FKeyDeleted = false;
    if (FCurrentKey == HKEY{}) return;
    const HKEY Key = FCurrentKey;
    FCurrentKey = HKEY{};
    FCurrentPath.clear();
    RegCloseKey(Key);
}

// A new root invalidates the current key and its path, which were relative to the old root, so
// they are closed; setting the same root keeps them.
void TRegistry::SetRootKey(HKEY Value) {
    if (FRootKey == Value) return;
    FRootKey = Value;
    CloseKey();
}

void TRegistry::ChangeKey(HKEY Value, const String& Path) {
    CloseKey();
    FCurrentKey = Value;
    FCurrentPath = Path;
}

HKEY TRegistry::GetBaseKey(bool Relative) const {
    return (FCurrentKey == HKEY{} || !Relative) ? FRootKey : FCurrentKey;
}

// Opens Key with FAccess and returns a handle that the caller must close, or a null handle when
// the open fails without an exception.
HKEY TRegistry::GetKey(const String& Key) {
    const String S = WithoutLeadingBackslash(Key);
    HKEY Result{};
    if (Check(RegOpenKeyEx(GetBaseKey(IsRelative(Key)), S.c_str(), 0, FAccess, &Result)) !=
        ERROR_SUCCESS)
        return HKEY{};
    return Result;
}

bool TRegistry::OpenKey(const String& Key, bool CanCreate) {
    const bool Relative = IsRelative(Key);
    String S = WithoutLeadingBackslash(Key);
    HKEY TempKey{};
    LONG Rc;
    // An empty path is always opened, never created, even with CanCreate.
    if (!CanCreate || S.empty()) {
        Rc = RegOpenKeyEx(GetBaseKey(Relative), S.c_str(), 0, FAccess, &TempKey);
    } else {
        DWORD Disposition;
        Rc = RegCreateKeyEx(GetBaseKey(Relative), S.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            FAccess, nullptr, &TempKey, &Disposition);
    }
    // On failure the current key and path stay as they were.
    if (Check(Rc) != ERROR_SUCCESS) return false;
    // With "Software" open, OpenKey("Acme") records "Software\\Acme", whereas "\\Other" records
    // just "Other".
    if (FCurrentKey != HKEY{} && Relative) S = FCurrentPath + "\\" + S;
    ChangeKey(TempKey, S);
    return true;
}

bool TRegistry::OpenKeyReadOnly(const String& Key) {
    const bool Relative = IsRelative(Key);
    String S = WithoutLeadingBackslash(Key);
    HKEY TempKey{};
    if (Check(RegOpenKeyEx(GetBaseKey(Relative), S.c_str(), 0, KEY_READ, &TempKey)) !=
        ERROR_SUCCESS)
        return false;
    // The access stays KEY_READ afterwards, so later OpenKey and GetKey calls open read-only as
    // well.
    FAccess = KEY_READ;
    if (FCurrentKey != HKEY{} && Relative) S = FCurrentPath + "\\" + S;
    ChangeKey(TempKey, S);
    return true;
}

bool TRegistry::CreateKey(const String& Key) {
    const String S = WithoutLeadingBackslash(Key);
    HKEY TempKey{};
    DWORD Disposition;
    // Creates with KEY_ALL_ACCESS whatever FAccess is and closes the new key at once, leaving the
    // current key untouched; failure throws, so a returned value is always true.
    const LONG Rc = Check(RegCreateKeyEx(GetBaseKey(IsRelative(Key)), S.c_str(), 0, nullptr,
                                         REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &TempKey,
                                         &Disposition));
    if (Rc != ERROR_SUCCESS) throw ERegistryException(Format(SRegCreateFailed, {Key}));
    RegCloseKey(TempKey);
    return true;
}

bool TRegistry::DeleteKey(const String& Key) {
    const bool Relative = IsRelative(Key);
    const String S = WithoutLeadingBackslash(Key);
    const HKEY OldKey = FCurrentKey;
    const HKEY Doomed = GetKey(Key);
    if (Doomed != HKEY{}) {
        // Sub-keys first, deepest first: a key goes only once it has none.
        SetCurrentKey(Doomed);
        try {
            TStringList Names;
            GetKeyNames(&Names);
            for (Integer I = Names.GetCount() - 1; I >= 0; --I) DeleteKey(Names.Get(I));
        } catch (...) {
            SetCurrentKey(OldKey);
            RegCloseKey(Doomed);
            throw;
        }
        SetCurrentKey(OldKey);
        RegCloseKey(Doomed);
    }
    // Relative was taken before the recursion and the earlier current key has been put back, so S
    // resolves against the same base GetKey used.
    return Check(RegDeleteKey(GetBaseKey(Relative), S.c_str())) == ERROR_SUCCESS;
}

bool TRegistry::DeleteValue(const String& Name) {
    return Check(RegDeleteValue(FCurrentKey, Name.c_str())) == ERROR_SUCCESS;
}

bool TRegistry::GetDataInfo(const String& ValueName, TRegDataInfo& Value) {
    DWORD DataType = 0, Size = 0;
    // Value is reset first, so a false return leaves a zeroed info; the null buffer asks only for
    // type and size.
    Value = TRegDataInfo{};
    if (Check(RegQueryValueEx(FCurrentKey, ValueName.c_str(), nullptr, &DataType, nullptr,
                              &Size)) != ERROR_SUCCESS)
        return false;
    Value.RegData = DataTypeToRegData(DataType);
    Value.DataSize = static_cast<Integer>(Size);
    return true;
}

Integer TRegistry::GetDataSize(const String& ValueName) {
    TRegDataInfo Info;
    return GetDataInfo(ValueName, Info) ? Info.DataSize : -1;
}

TRegDataType TRegistry::GetDataType(const String& ValueName) {
    TRegDataInfo Info;
    return GetDataInfo(ValueName, Info) ? Info.RegData : rdUnknown;
}

bool TRegistry::GetKeyInfo(TRegKeyInfo& Value) {
    Value = TRegKeyInfo{};
    DWORD SubKeys, MaxSubKeyLen, Values, MaxValueLen, MaxDataLen;
    if (Check(RegQueryInfoKey(FCurrentKey, nullptr, nullptr, nullptr, &SubKeys, &MaxSubKeyLen,
                              nullptr, &Values, &MaxValueLen, &MaxDataLen, nullptr,
                              &Value.FileTime)) != ERROR_SUCCESS)
        return false;
    Value.NumSubKeys = static_cast<Integer>(SubKeys);
    Value.MaxSubKeyLen = static_cast<Integer>(MaxSubKeyLen);
    Value.NumValues = static_cast<Integer>(Values);
    Value.MaxValueLen = static_cast<Integer>(MaxValueLen);
    Value.MaxDataLen = static_cast<Integer>(MaxDataLen);
    return true;
}

void TRegistry::GetKeyNames(TStrings* Strings) {
    Strings->Clear();
    TRegKeyInfo Info;
    if (!GetKeyInfo(Info)) return;
    // One extra char for the terminating zero; Len is reset each turn because the call overwrites
    // it with the length written, and an index that fails without an exception is skipped.
    std::vector<char> Name(static_cast<size_t>(Info.MaxSubKeyLen) + 1);
    for (DWORD I = 0; I < static_cast<DWORD>(Info.NumSubKeys); ++I) {
        DWORD Len = static_cast<DWORD>(Name.size());
        if (Check(RegEnumKeyEx(FCurrentKey, I, Name.data(), &Len, nullptr, nullptr, nullptr,
                               nullptr)) == ERROR_SUCCESS)
            Strings->Add(String(Name.data(), Len));
    }
}

void TRegistry::GetValueNames(TStrings* Strings) {
    Strings->Clear();
    TRegKeyInfo Info;
    if (!GetKeyInfo(Info)) return;
    std::vector<char> Name(static_cast<size_t>(Info.MaxValueLen) + 1);
    for (DWORD I = 0; I < static_cast<DWORD>(Info.NumValues); ++I) {
        DWORD Len = static_cast<DWORD>(Name.size());
        if (Check(RegEnumValue(FCurrentKey, I, Name.data(), &Len, nullptr, nullptr, nullptr,
                               nullptr)) == ERROR_SUCCESS)
            Strings->Add(String(Name.data(), Len));
    }
}

bool TRegistry::HasSubKeys() {
    TRegKeyInfo Info;
    return GetKeyInfo(Info) && Info.NumSubKeys > 0;
}

bool TRegistry::KeyExists(const String& Key) {
    const LongWord OldAccess = FAccess;
    // Existence is tested with query and enumerate rights only, so a key that would not open with
    // the full FAccess still counts; FAccess is restored on every path.
    FAccess = STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS;
    HKEY TempKey;
    try {
        TempKey = GetKey(Key);
    } catch (...) {
        FAccess = OldAccess;
        throw;
    }
    FAccess = OldAccess;
    if (TempKey != HKEY{}) RegCloseKey(TempKey);
    return TempKey != HKEY{};
}

bool TRegistry::ValueExists(const String& Name) {
    TRegDataInfo Info;
    return GetDataInfo(Name, Info);
}

void TRegistry::RenameValue(const String& OldName, const String& NewName) {
    // Does nothing when the old value is missing or the new name is taken; the old name is removed
    // only after the new value is written, so a failed write leaves it in place.
    if (!ValueExists(OldName) || ValueExists(NewName)) return;
    DWORD Type = 0, Size = 0;
    Check(RegQueryValueEx(FCurrentKey, OldName.c_str(), nullptr, &Type, nullptr, &Size));
    std::vector<Byte> Data(Size);
    if (Check(RegQueryValueEx(FCurrentKey, OldName.c_str(), nullptr, &Type, Data.data(), &Size)) !=
        ERROR_SUCCESS)
        return;
    if (Check(RegSetValueEx(FCurrentKey, NewName.c_str(), 0, Type, Data.data(), Size)) ==
        ERROR_SUCCESS)
        DeleteValue(OldName);
}

Integer TRegistry::GetData(const String& Name, void* Buffer, Integer BufSize,
                           TRegDataType& RegData) {
    DWORD DataType = REG_NONE;
    // Size goes in as the buffer's capacity and comes back as the bytes written, which is the
    // result.
    auto Size = static_cast<DWORD>(BufSize);
    if (Check(RegQueryValueEx(FCurrentKey, Name.c_str(), nullptr, &DataType,
                              static_cast<Byte*>(Buffer), &Size)) != ERROR_SUCCESS)
        throw ERegistryException(Format(SRegGetDataFailed, {Name}));
    RegData = DataTypeToRegData(DataType);
    return static_cast<Integer>(Size);
}

void TRegistry::PutData(const String& Name, const void* Buffer, Integer BufSize,
                        TRegDataType RegData) {
    if (Check(RegSetValueEx(FCurrentKey, Name.c_str(), 0, RegDataToDataType(RegData),
                            static_cast<const Byte*>(Buffer), static_cast<DWORD>(BufSize))) !=
        ERROR_SUCCESS)
        throw ERegistryException(Format(SRegSetDataFailed, {Name}));
}

String TRegistry::ReadString(const String& Name) {
    DWORD Type = REG_NONE;
    String Data;
    if (!QueryValue(FCurrentKey, String(), Name, Type, Data)) return String();
    return StringData(Name, Type, std::move(Data));
}

// Type and exact size are checked first, so Buffer receives exactly Size bytes: ReadInteger
// accepts only a four-byte rdInteger, and a text value "5" raises through ReadError.
void TRegistry::ReadFixed(const String& Name, void* Buffer, Integer Size, TRegDataType Expected) {
    TRegDataInfo Info;
    if (!GetDataInfo(Name, Info)) throw ERegistryException(Format(SRegGetDataFailed, {Name}));
    if (Info.RegData != Expected || Info.DataSize != Size) ReadError(Name);
    TRegDataType RegData;
    GetData(Name, Buffer, Size, RegData);
}

Integer TRegistry::ReadInteger(const String& Name) {
    Integer Result = 0;
    ReadFixed(Name, &Result, sizeof Result, rdInteger);
    return Result;
}

bool TRegistry::ReadBool(const String& Name) {
    return ReadInteger(Name) != 0;
}

Double TRegistry::ReadFloat(const String& Name) {
    Double Result = 0;
    // A float is stored as binary data of exactly sizeof(Double) bytes, so binary values of any
    // other size raise.
    ReadFixed(Name, &Result, sizeof Result, rdBinary);
    return Result;
}

TDateTime TRegistry::ReadDateTime(const String& Name) {
    return ReadFloat(Name);
}

TDateTime TRegistry::ReadDate(const String& Name) {
    return ReadDateTime(Name);
}

TDateTime TRegistry::ReadTime(const String& Name) {
    return ReadDateTime(Name);
}

Integer TRegistry::ReadBinaryData(const String& Name, void* Buffer, Integer BufSize) {
    TRegDataInfo Info;
    if (!GetDataInfo(Name, Info)) throw ERegistryException(Format(SRegGetDataFailed, {Name}));
    // Unknown types are accepted as raw bytes too; only the value's own size is read, which must
    // fit BufSize.
    if ((Info.RegData != rdBinary && Info.RegData != rdUnknown) || Info.DataSize > BufSize)
        ReadError(Name);
    TRegDataType RegData;
    return GetData(Name, Buffer, Info.DataSize, RegData);
}

void TRegistry::WriteString(const String& Name, const String& Value) {
    // The length plus one includes the terminating zero, which StringData strips on reading.
    PutData(Name, Value.c_str(), Length(Value) + 1, rdString);
}

void TRegistry::WriteExpandString(const String& Name, const String& Value) {
    PutData(Name, Value.c_str(), Length(Value) + 1, rdExpandString);
}

void TRegistry::WriteInteger(const String& Name, Integer Value) {
    PutData(Name, &Value, sizeof Value, rdInteger);
}

void TRegistry::WriteBool(const String& Name, bool Value) {
    WriteInteger(Name, Value ? 1 : 0);
}

void TRegistry::WriteFloat(const String& Name, Double Value) {
    PutData(Name, &Value, sizeof Value, rdBinary);
}

void TRegistry::WriteDateTime(const String& Name, TDateTime Value) {
    WriteFloat(Name, Value);
}

void TRegistry::WriteDate(const String& Name, TDateTime Value) {
    WriteDateTime(Name, Value);
}

void TRegistry::WriteTime(const String& Name, TDateTime Value) {
    WriteDateTime(Name, Value);
}

void TRegistry::WriteBinaryData(const String& Name, const void* Buffer, Integer BufSize) {
    PutData(Name, Buffer, BufSize, rdBinary);
}

// --- TRegIniFile ---------------------------------------------------------------------------

template <class R, class F>
R TRegIniFile::InSection(const String& Section, R Missing, F&& Body) {
    // Returns Missing without calling Body when the section key cannot be opened. Body runs with
    // the section as current key; on both the normal and the exception path the old key is
    // restored before the section handle is closed.
    const HKEY Key = GetKey(Section);
    if (Key == HKEY{}) return Missing;
    const HKEY OldKey = GetCurrentKey();
    SetCurrentKey(Key);
    try {
        R Result = Body();
        SetCurrentKey(OldKey);
        RegCloseKey(Key);
        return Result;
    } catch (...) {
        SetCurrentKey(OldKey);
        RegCloseKey(Key);
        throw;
    }
}

TRegIniFile::TRegIniFile(const String& FileName, LongWord AAccess)
    : TRegistry(AAccess), FFileName(FileName) {
    // Opens or creates the key named by FileName as the current key, relative to the root key.
    OpenKey(FileName, true);
}

bool TRegIniFile::ReadEntry(const String& Section, const String& Ident, DWORD& Type, String& Data) {
    // Without KEY_QUERY_VALUE in the access the entry reads as missing, so callers return their
    // default; the section goes to QueryValue as a sub-key, so no key is opened or made current.
    if (!(GetAccess() & KEY_QUERY_VALUE)) return false;
    return QueryValue(GetBaseKey(IsRelative(Section)), WithoutLeadingBackslash(Section), Ident,
                      Type, Data);
}

String TRegIniFile::ReadString(const String& Section, const String& Ident, const String& Default) {
    DWORD Type;
    String Data;
    if (!ReadEntry(Section, Ident, Type, Data)) return Default;
    // Seen as an INI file, every value is text: a number value reads as its digits.
    if (Type == REG_DWORD) return IntToStr(DwordData(Ident, Type, Data));
    return StringData(Ident, Type, std::move(Data));
}

Integer TRegIniFile::ReadInteger(const String& Section, const String& Ident, Integer Default) {
    DWORD Type;
    String Data;
    if (!ReadEntry(Section, Ident, Type, Data)) return Default;
    // Only REG_SZ text is parsed, with Default for text that is not a number ("12" gives 12, "x"
    // gives Default); every other type must be a four-byte REG_DWORD or the read raises.
    if (Type == REG_SZ) return StrToIntDef(StringData(Ident, Type, std::move(Data)), Default);
    return DwordData(Ident, Type, Data);
}

bool TRegIniFile::ReadBool(const String& Section, const String& Ident, bool Default) {
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TRegIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
    if (!(GetAccess() & KEY_SET_VALUE))
        throw ERegistryException(Format(SRegSetDataFailed, {Ident}));
    // The section's key is created when missing, in the same call as the value.
    const String SubKey = WithoutLeadingBackslash(Section);
    const LONG Rc =
        Check(RegSetKeyValue(GetBaseKey(IsRelative(Section)), SubKey.c_str(), Ident.c_str(), REG_SZ,
                             Value.c_str(), static_cast<DWORD>(Length(Value) + 1)));
    // ERROR_BAD_PATHNAME is reported as a failure to create the section; any other failure as a
    // failure to write the entry.
    if (Rc == ERROR_BAD_PATHNAME) throw ERegistryException(Format(SRegCreateFailed, {Section}));
    if (Rc != ERROR_SUCCESS) throw ERegistryException(Format(SRegSetDataFailed, {Ident}));
}

void TRegIniFile::WriteInteger(const String& Section, const String& Ident, Integer Value) {
    // Integers are written as text, which ReadInteger parses back through its REG_SZ branch.
    WriteString(Section, Ident, IntToStr(Value));
}

void TRegIniFile::WriteBool(const String& Section, const String& Ident, bool Value) {
    WriteString(Section, Ident, Value ? "1" : "0");
}

void TRegIniFile::ReadSection(const String& Section, TStrings* Strings) {
    // Cleared here as well, so a section that cannot be opened gives an empty list.
    Strings->Clear();
    InSection(Section, false, [&] {
        GetValueNames(Strings);
        return true;
    });
}

void TRegIniFile::ReadSections(TStrings* Strings) {
    GetKeyNames(Strings);
}

void TRegIniFile::ReadSectionValues(const String& Section, TStrings* Strings) {
    ReadSectionValuesOf(*this, Section, Strings);
}

void TRegIniFile::EraseSection(const String& Section) {
    // Qualified because the two-argument DeleteKey of this class hides the inherited one; the
    // section key goes with all its sub-keys.
    TRegistry::DeleteKey(Section);
}

void TRegIniFile::DeleteKey(const String& Section, const String& Ident) {
    // A missing section is ignored; otherwise the entry is deleted inside it.
    InSection(Section, false, [&] { return DeleteValue(Ident); });
}
