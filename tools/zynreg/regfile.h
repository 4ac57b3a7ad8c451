// Registry text files in the familiar .reg format, and the key names the zynreg tool takes.
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\Company\Product]
//   "Name"="text with \"quotes\" and \\ backslashes"
//   @="the default value"
//   "Count"=dword:0000002a
//   "Data"=hex:01,02,ff
//   "Path"=hex(2):25,48,4f,4d,45,25,00
//   "Gone"=-
//
//   [-HKEY_CURRENT_USER\Software\Old]
//
// Files we write start with "REGEDIT4" and keep the bytes of every value as they are. Files
// starting with "Windows Registry Editor Version 5.00" are read too, also in UTF-16 with a byte
// order mark; their hex(2), hex(7) and hex(1) data is UTF-16 and becomes UTF-8.
#pragma once

#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/win32/registry.h"

// A file that is not a registry file, with the line at fault.
class ERegFileError : public Exception {
public:
    ERegFileError(const String& Msg, Integer ALine)
        : Exception(Describe(Msg, ALine)), Line(ALine) {}
    Integer Line;

private:
    static String Describe(const String& Msg, Integer Line);
};

// "HKEY_CURRENT_USER\Software\X" or "HKCU\Software\X": the root and the path below it (without
// a leading backslash). False for an unknown root.
bool ParseKeyName(const String& Text, HKEY& Root, String& Path);
// "HKEY_CURRENT_USER" for a root handle.
String RootKeyName(HKEY Root);

// One change a registry file asks for.
struct TRegFileChange {
    enum TKind { rcCreateKey, rcDeleteKey, rcSetValue, rcDeleteValue };
    TKind Kind;
    HKEY Root;
    String Path;
    String Name;  // value name, "" for the default value
    DWORD Type = REG_NONE;
    String Data;  // the value's bytes
};

// Reads a whole registry file; raises ERegFileError naming the line for anything it does not
// understand, before any change is made.
std::vector<TRegFileChange> ParseRegFile(const String& Text);
// Makes the changes in the registry. Raises ERegistryException when the store fails, and
// ERegFileError when a key cannot be created.
void ApplyRegFile(const std::vector<TRegFileChange>& Changes);

// The key with all its values and sub-keys as registry file text (REGEDIT4). False when the key
// does not exist.
bool ExportRegKey(HKEY Root, const String& Path, String& Text);
// One value as a line of a registry file ("\"Name\"=dword:00000001").
String FormatRegValue(const String& Name, DWORD Type, const String& Data);
