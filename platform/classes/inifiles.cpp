/*
 * Gives INI file access through the profile functions. TCustomIniFile builds integer, boolean,
 * date, time and float reads and writes on top of the text that ReadString and WriteString give.
 * TIniFile supplies those two, plus the section and key operations, by calling
 * GetPrivateProfileString and WritePrivateProfileString on the file named by GetFileName. Reads
 * grow their buffer until the result fits. A failed write raises EIniFileException carrying the
 * system's message. SectionExists and ValueExists read the section's name list again on each call.
 */
#include "platform/classes/inifiles.h"

#include <cstring>
#include <vector>

#include "platform/classes/sectionvalues.h"
#include "platform/classes/stringlist.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/strings.h"
#include "platform/win32/profile.h"

namespace {

[[noreturn]] void WriteError(const String& FileName) {
    // The error code is taken first, before Format or string building run.
    const DWORD Code = GetLastError();
    throw EIniFileException(Format(SIniFileWriteError, {FileName}) + ": " +
                            SysErrorMessage(static_cast<Integer>(Code)));
}

// Reads a zero-separated list (section or entry names), growing the buffer until it fits: a
// list that does not fit comes back cut to nSize - 2 characters.
void ReadList(const char* Section, const String& FileName, TStrings* Strings) {
    std::vector<char> Buffer(16384);
    DWORD N;
    for (;;) {
        N = GetPrivateProfileString(Section, nullptr, nullptr, Buffer.data(),
                                    static_cast<DWORD>(Buffer.size()), FileName.c_str());
        // N + 2 < size means the list fit. Otherwise the buffer doubles from 16384 and the whole
        // list is read again.
        if (N + 2 < Buffer.size()) break;
        Buffer.resize(Buffer.size() * 2);
    }
    Strings->BeginUpdate();
    Strings->Clear();
    // Stops at N or at an empty name, the double zero that ends the list.
    for (const char* P = Buffer.data(); P < Buffer.data() + N && *P; P += std::strlen(P) + 1)
        Strings->Add(P);
    Strings->EndUpdate();
}

}  // namespace

bool TCustomIniFile::SectionExists(const String& Section) {
    TStringList S;
    ReadSection(Section, &S);
    return S.GetCount() > 0;
}

Integer TCustomIniFile::ReadInteger(const String& Section, const String& Ident, Integer Default) {
    String IntStr = ReadString(Section, Ident, "");
    // "0x1F" becomes "$1F" and reads as 31. Plain "0x" has length 2, is left as it is and gives
    // Default.
    if (Length(IntStr) > 2 && IntStr[0] == '0' && (IntStr[1] == 'X' || IntStr[1] == 'x'))
        IntStr.replace(0, 2, 1, '$');  // "0x1F" reads as the class library's "$1F"
    return StrToIntDef(IntStr, Default);
}

void TCustomIniFile::WriteInteger(const String& Section, const String& Ident, Integer Value) {
    WriteString(Section, Ident, IntToStr(Value));
}

bool TCustomIniFile::ReadBool(const String& Section, const String& Ident, bool Default) {
    // Default goes in as 1 or 0. "2" reads true, and text that is not a number gives Default.
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const String& Section, const String& Ident, bool Value) {
    WriteString(Section, Ident, Value ? "1" : "0");
}

namespace {

template <class F>
TDateTime ReadConverted(const String& Text, TDateTime Default, F Convert) {
    // Empty text gives Default without trying to convert. Only EConvertError is turned into
    // Default; other exceptions pass on.
    if (Text.empty()) return Default;
    try {
        return Convert(Text);
    } catch (const EConvertError&) {
        return Default;
    }
}

}  // namespace

TDateTime TCustomIniFile::ReadDate(const String& Section, const String& Name, TDateTime Default) {
    return ReadConverted(ReadString(Section, Name, ""), Default,
                         [](const String& S) { return StrToDate(S); });
}

TDateTime TCustomIniFile::ReadDateTime(const String& Section, const String& Name,
                                       TDateTime Default) {
    return ReadConverted(ReadString(Section, Name, ""), Default,
                         [](const String& S) { return StrToDateTime(S); });
}

Double TCustomIniFile::ReadFloat(const String& Section, const String& Name, Double Default) {
    return ReadConverted(ReadString(Section, Name, ""), Default,
                         [](const String& S) { return StrToFloat(S); });
}

TDateTime TCustomIniFile::ReadTime(const String& Section, const String& Name, TDateTime Default) {
    return ReadConverted(ReadString(Section, Name, ""), Default,
                         [](const String& S) { return StrToTime(S); });
}

void TCustomIniFile::WriteDate(const String& Section, const String& Name, TDateTime Value) {
    WriteString(Section, Name, DateToStr(Value));
}

void TCustomIniFile::WriteDateTime(const String& Section, const String& Name, TDateTime Value) {
    WriteString(Section, Name, DateTimeToStr(Value));
}

void TCustomIniFile::WriteFloat(const String& Section, const String& Name, Double Value) {
    WriteString(Section, Name, FloatToStr(Value));
}

void TCustomIniFile::WriteTime(const String& Section, const String& Name, TDateTime Value) {
    WriteString(Section, Name, TimeToStr(Value));
}

void TCustomIniFile::ReadSectionValues(const String& Section, TStrings* Strings) {
    ReadSectionValuesOf(*this, Section, Strings);
}

bool TCustomIniFile::ValueExists(const String& Section, const String& Ident) {
    TStringList S;
    ReadSection(Section, &S);
    // Only entry names are compared, so an entry with an empty value still exists.
    return S.IndexOf(Ident) > -1;
}

String TIniFile::ReadString(const String& Section, const String& Ident, const String& Default) {
    // Grow the buffer until the value fits: a cut value would read back as another value.
    std::vector<char> Buffer(2048);
    for (;;) {
        const DWORD N =
            GetPrivateProfileString(Section.c_str(), Ident.c_str(), Default.c_str(), Buffer.data(),
                                    static_cast<DWORD>(Buffer.size()), GetFileName().c_str());
        // A value that fills the buffer comes back as size - 1 characters, so that case may be
        // cut. A 2047-character value gives N = 2047, which is not below 2048, so the buffer grows
        // to 4096 and the value is read again.
        if (N + 1 < Buffer.size()) return String(Buffer.data(), N);
        Buffer.resize(Buffer.size() * 2);
    }
}

void TIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
    if (!WritePrivateProfileString(Section.c_str(), Ident.c_str(), Value.c_str(),
                                   GetFileName().c_str()))
        WriteError(GetFileName());
}

void TIniFile::ReadSection(const String& Section, TStrings* Strings) {
    ReadList(Section.c_str(), GetFileName(), Strings);
}

void TIniFile::ReadSections(TStrings* Strings) {
    ReadList(nullptr, GetFileName(), Strings);
}

void TIniFile::EraseSection(const String& Section) {
    // A null key removes the whole section.
    if (!WritePrivateProfileString(Section.c_str(), nullptr, nullptr, GetFileName().c_str()))
        WriteError(GetFileName());
}

void TIniFile::DeleteKey(const String& Section, const String& Ident) {
    // A null value removes just this key.
    if (!WritePrivateProfileString(Section.c_str(), Ident.c_str(), nullptr, GetFileName().c_str()))
        WriteError(GetFileName());
}

void TIniFile::UpdateFile() {
    // An all-null call asks the profile functions to flush their cached copy of the file.
    WritePrivateProfileString(nullptr, nullptr, nullptr, GetFileName().c_str());
}
