// TRegistry and TRegIniFile: the class library's access to the registry, built on the registry
// functions of the OS model.
//
// TRegistry works on one open key at a time (CurrentKey, below RootKey). Paths starting with
// '\' are taken from the root, others from the open key. Missing keys and values are answered
// with False (or the class library's ERegistryException where it raises one); a failure of the
// store itself (a damaged or unreadable database, a full disk) always raises ERegistryException
// with the store's message, which names the file, so that such a failure is never mistaken for
// a missing value.
#pragma once

#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/win32/registry.h"

class TStrings;

ZYN_EXCEPTION(ERegistryException, Exception);

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

struct TRegKeyInfo {
    Integer NumSubKeys = 0;
    Integer MaxSubKeyLen = 0;
    Integer NumValues = 0;
    Integer MaxValueLen = 0;
    Integer MaxDataLen = 0;
    FILETIME FileTime{};
};

struct TRegDataInfo {
    TRegDataType RegData = rdUnknown;
    Integer DataSize = 0;
};

class TRegistry : public TObject {
public:
    TRegistry() : TRegistry(KEY_ALL_ACCESS) {}
    explicit TRegistry(LongWord AAccess);
    ~TRegistry() override;
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    void CloseKey();
    // Creates the key (and the keys on the way); raises ERegistryException when it cannot.
    bool CreateKey(const String& Key);
    // Deletes the key with everything below it.
    bool DeleteKey(const String& Key);
    bool DeleteValue(const String& Name);
    bool GetDataInfo(const String& ValueName, TRegDataInfo& Value);
    // The size in bytes, or -1 when the value does not exist.
    Integer GetDataSize(const String& ValueName);
    TRegDataType GetDataType(const String& ValueName);
    bool GetKeyInfo(TRegKeyInfo& Value);
    void GetKeyNames(TStrings* Strings);
    void GetValueNames(TStrings* Strings);
    bool HasSubKeys();
    bool KeyExists(const String& Key);
    // Opens Key (creating it when CanCreate) and makes it the current key.
    bool OpenKey(const String& Key, bool CanCreate);
    bool OpenKeyReadOnly(const String& Key);
    void RenameValue(const String& OldName, const String& NewName);
    bool ValueExists(const String& Name);

    // Reading raises ERegistryException for a missing value (strings read as "") and for a
    // value of another type.
    Integer ReadBinaryData(const String& Name, void* Buffer, Integer BufSize);
    bool ReadBool(const String& Name);
    TDateTime ReadDate(const String& Name);
    TDateTime ReadDateTime(const String& Name);
    Double ReadFloat(const String& Name);
    Integer ReadInteger(const String& Name);
    String ReadString(const String& Name);
    TDateTime ReadTime(const String& Name);
    // Writing raises ERegistryException when the value cannot be set.
    void WriteBinaryData(const String& Name, const void* Buffer, Integer BufSize);
    void WriteBool(const String& Name, bool Value);
    void WriteDate(const String& Name, TDateTime Value);
    void WriteDateTime(const String& Name, TDateTime Value);
    void WriteExpandString(const String& Name, const String& Value);
    void WriteFloat(const String& Name, Double Value);
    void WriteInteger(const String& Name, Integer Value);
    void WriteString(const String& Name, const String& Value);
    void WriteTime(const String& Name, TDateTime Value);

    HKEY GetCurrentKey() const { return FCurrentKey; }
    const String& GetCurrentPath() const { return FCurrentPath; }
    bool GetLazyWrite() const { return FLazyWrite; }
    void SetLazyWrite(bool Value) { FLazyWrite = Value; }
    HKEY GetRootKey() const { return FRootKey; }
    // A new root closes the current key.
    void SetRootKey(HKEY Value);
    LongWord GetAccess() const { return FAccess; }
    void SetAccess(LongWord Value) { FAccess = Value; }
    // True once a call found the current key deleted (by this or another process) since it
    // was opened: the object then works on a key that no longer exists.
    bool GetKeyDeleted() const { return FKeyDeleted; }

protected:
    void ChangeKey(HKEY Value, const String& Path);
    HKEY GetBaseKey(bool Relative) const;
    Integer GetData(const String& Name, void* Buffer, Integer BufSize, TRegDataType& RegData);
    // Opens Key with the current access; HKEY{} when it cannot be opened.
    HKEY GetKey(const String& Key);
    void PutData(const String& Name, const void* Buffer, Integer BufSize, TRegDataType RegData);
    void SetCurrentKey(HKEY Value) { FCurrentKey = Value; }
    // Raises the store's own message when the store failed and notes a deleted current key;
    // other codes are the caller's to read.
    LONG Check(LONG Rc);
    // Reads a value of Base's sub-key SubKey ("" for Base itself) in one call of the store;
    // false when the key or the value is missing.
    bool QueryValue(HKEY Base, const String& SubKey, const String& Name, DWORD& Type, String& Data);

private:
    // Reads a value of a fixed size and type: a missing value fails to read, one of another
    // type or size has the wrong type.
    void ReadFixed(const String& Name, void* Buffer, Integer Size, TRegDataType Expected);

    HKEY FCurrentKey{};
    HKEY FRootKey = HKEY_CURRENT_USER;
    bool FKeyDeleted = false;
    bool FLazyWrite = true;
    String FCurrentPath;
    LongWord FAccess;
};

// The registry used like an INI file: the key opened by the constructor plays the file, its
// sub-keys the sections and their string values the entries. Numbers and Booleans are written
// as text ("1"/"0" for Booleans); a number value (REG_DWORD) written by other means reads as its
// decimal text.
class TRegIniFile : public TRegistry {
public:
    // Opens (creating when missing) FileName below HKEY_CURRENT_USER.
    explicit TRegIniFile(const String& FileName) : TRegIniFile(FileName, KEY_ALL_ACCESS) {}
    TRegIniFile(const String& FileName, LongWord AAccess);

    const String& GetFileName() const { return FFileName; }

    using TRegistry::DeleteKey;
    using TRegistry::ReadBool;
    using TRegistry::ReadInteger;
    using TRegistry::ReadString;
    using TRegistry::WriteBool;
    using TRegistry::WriteInteger;
    using TRegistry::WriteString;

    String ReadString(const String& Section, const String& Ident, const String& Default);
    Integer ReadInteger(const String& Section, const String& Ident, Integer Default);
    bool ReadBool(const String& Section, const String& Ident, bool Default);
    // Writing creates the section key when missing.
    void WriteString(const String& Section, const String& Ident, const String& Value);
    void WriteInteger(const String& Section, const String& Ident, Integer Value);
    void WriteBool(const String& Section, const String& Ident, bool Value);
    void ReadSection(const String& Section, TStrings* Strings);
    void ReadSections(TStrings* Strings);
    // Replaces the list's lines with one "Name=Value" line for every value of the section.
    void ReadSectionValues(const String& Section, TStrings* Strings);
    void EraseSection(const String& Section);
    void DeleteKey(const String& Section, const String& Ident);

private:
    // Runs Body with the section's key as the current key and closes that key afterwards;
    // Missing when the section's key cannot be opened.
    template <class R, class F>
    R InSection(const String& Section, R Missing, F&& Body);
    // Reads a value of a section in one call of the store; false when either is missing.
    bool ReadEntry(const String& Section, const String& Ident, DWORD& Type, String& Data);

    String FFileName;
};
