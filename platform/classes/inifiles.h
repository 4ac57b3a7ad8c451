// TCustomIniFile and TIniFile: the class library's INI files, built on the profile functions of
// the OS model (platform/win32/profile.h), which give them the platform's INI semantics.
#pragma once

#include "platform/rtl/exceptions.h"
#include "platform/rtl/types.h"

class TStrings;

ZYN_EXCEPTION(EIniFileException, Exception);

class TCustomIniFile : public TObject {
public:
    explicit TCustomIniFile(const String& FileName) : FFileName(FileName) {}

    const String& GetFileName() const { return FFileName; }
    bool SectionExists(const String& Section);
    virtual String ReadString(const String& Section, const String& Ident,
                              const String& Default) = 0;
    virtual void WriteString(const String& Section, const String& Ident, const String& Value) = 0;
    // "0x1F" reads as hexadecimal; text that is no number gives Default.
    virtual Integer ReadInteger(const String& Section, const String& Ident, Integer Default);
    virtual void WriteInteger(const String& Section, const String& Ident, Integer Value);
    // Any number but 0 is True; written as "1" / "0".
    virtual bool ReadBool(const String& Section, const String& Ident, bool Default);
    virtual void WriteBool(const String& Section, const String& Ident, bool Value);
    // Texts of the current format settings; a text that does not convert gives Default.
    virtual TDateTime ReadDate(const String& Section, const String& Name, TDateTime Default);
    virtual TDateTime ReadDateTime(const String& Section, const String& Name, TDateTime Default);
    virtual Double ReadFloat(const String& Section, const String& Name, Double Default);
    virtual TDateTime ReadTime(const String& Section, const String& Name, TDateTime Default);
    virtual void WriteDate(const String& Section, const String& Name, TDateTime Value);
    virtual void WriteDateTime(const String& Section, const String& Name, TDateTime Value);
    virtual void WriteFloat(const String& Section, const String& Name, Double Value);
    virtual void WriteTime(const String& Section, const String& Name, TDateTime Value);
    // The names of the section's entries.
    virtual void ReadSection(const String& Section, TStrings* Strings) = 0;
    virtual void ReadSections(TStrings* Strings) = 0;
    // Replaces the list's lines with one "Name=Value" line for every entry of the section.
    virtual void ReadSectionValues(const String& Section, TStrings* Strings);
    virtual void EraseSection(const String& Section) = 0;
    virtual void DeleteKey(const String& Section, const String& Ident) = 0;
    virtual void UpdateFile() = 0;
    virtual bool ValueExists(const String& Section, const String& Ident);

private:
    String FFileName;
};

// An INI file on disk; a file name without a folder is a file of the Windows directory. Every
// call reads or writes the file itself; a write that fails raises EIniFileException with the
// file name and the reason, and leaves the file as it was.
class TIniFile : public TCustomIniFile {
public:
    using TCustomIniFile::TCustomIniFile;

    String ReadString(const String& Section, const String& Ident, const String& Default) override;
    void WriteString(const String& Section, const String& Ident, const String& Value) override;
    void ReadSection(const String& Section, TStrings* Strings) override;
    void ReadSections(TStrings* Strings) override;
    void EraseSection(const String& Section) override;
    void DeleteKey(const String& Section, const String& Ident) override;
    void UpdateFile() override;
};
