// TZYNStoreData: single named values in one section of the registry or of an INI file.
//
// Where the values live is set in the designer (DataStore: the medium, the section, the
// registry root and path or the INI file name); code then reads and writes typed values by
// name. Every value is stored as text. Each call opens the medium, does its one operation and
// closes it again, so two components (or two processes) on the same section see each other's
// writes at once.
#pragma once

#include <memory>
#include <optional>

#include "platform/classes/events.h"
#include "platform/classes/stringlist.h"
#include "platform/rtl/variant.h"
#include "platform/win32/registry.h"
#include "system/zynsystemclass.h"

ZYN_ENUM(TZYNDatatype, sRegistry, sIniFile);
ZYN_ENUM(TZYNRootKey, hkeyClassesRoot, hkeyCurrentUser, hkeyLocalMachine, hkeyUsers,
         hkeyCurrentConfig, hkeyDynData);

// The registry root of each TZYNRootKey.
inline constexpr HKEY ZYNHKeys[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER,   HKEY_LOCAL_MACHINE,
                                    HKEY_USERS,        HKEY_CURRENT_CONFIG, HKEY_DYN_DATA};

// Where the registry medium keeps the values: Root\Path\Section.
class TZYNRegistry : public TPersistent {
    ZYN_PUBLISHED
public:
    explicit TZYNRegistry(TPersistent* AOwner = nullptr) : FOwner(AOwner) {}

    TZYNRootKey GetRootkey() const { return FRootkey; }
    void SetRootkey(TZYNRootKey Value) { FRootkey = Value; }
    const String& GetPath() const { return FPath; }
    // Stores the text with every '/' turned into '\' and a '\' in front; the empty text stays
    // empty (and turns the registry medium off).
    void SetPath(const String& Value);

    void Assign(TPersistent* Source) override;
    TPersistent* GetOwner() const override { return FOwner; }

private:
    TPersistent* FOwner;
    TZYNRootKey FRootkey = hkeyCurrentUser;
    String FPath = sZYNDefaultRegistryPath;
};

// Where the INI medium keeps the values: a file, by default in the Windows directory.
class TZYNIniFile : public TPersistent {
    ZYN_PUBLISHED
public:
    explicit TZYNIniFile(TPersistent* AOwner = nullptr) : FOwner(AOwner) {}

    const String& GetIniFilename() const { return FIniFilename; }
    void SetIniFilename(const String& Value) { FIniFilename = Value; }

    void Assign(TPersistent* Source) override;
    TPersistent* GetOwner() const override { return FOwner; }

private:
    TPersistent* FOwner;
    String FIniFilename = sZYNDefaultIniFile;
};

// The settings of a data store: medium, section, password and the two locations.
class TZYNDataStore : public TPersistent {
    ZYN_PUBLISHED
public:
    explicit TZYNDataStore(TPersistent* AOwner = nullptr);
    ~TZYNDataStore() override;

    // Kept and copied with the settings; nothing fires it.
    TNotifyEvent GetOnError() const { return FOnError; }
    void SetOnError(TNotifyEvent Value) { FOnError = std::move(Value); }
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    const String& GetSection() const { return FSection; }
    void SetSection(const String& Value) { FSection = Value; }
    const String& GetPassword() const { return FPassword; }
    // The empty text gives back the default word: the password is never empty.
    void SetPassword(const String& Value);
    TZYNDatatype GetDatatype() const { return FDatatype; }
    void SetDatatype(TZYNDatatype Value) { FDatatype = Value; }
    TZYNRegistry* GetRegistry() const { return FRegistry.get(); }
    void SetRegistry(TZYNRegistry* Value) { FRegistry->Assign(Value); }
    TZYNIniFile* GetInifile() const { return FInifile.get(); }
    void SetInifile(TZYNIniFile* Value) { FInifile->Assign(Value); }

    void Assign(TPersistent* Source) override;
    TPersistent* GetOwner() const override { return FOwner; }

private:
    TPersistent* FOwner;
    TNotifyEvent FOnError;
    bool FEnabled = true;
    String FSection = sZYNDefaultSection;
    String FPassword = sZYNDefaultPassword;
    TZYNDatatype FDatatype = sRegistry;
    std::unique_ptr<TZYNRegistry> FRegistry;
    std::unique_ptr<TZYNIniFile> FInifile;
};

class TZYNStoreData : public TZYNSystemComponent {
    ZYN_PUBLISHED
public:
    explicit TZYNStoreData(TComponent* AOwner);
    ~TZYNStoreData() override;

    // Fired when an operation finds no section name, and after a read (other than ReadBool
    // and ReadStrs) whose result equals the default: a missing value and a stored value equal
    // to the default are reported alike.
    TNotifyEvent GetOnError() const { return FOnError; }
    void SetOnError(TNotifyEvent Value) { FOnError = std::move(Value); }
    TZYNDataStore* GetDataStore() const { return FDataStore.get(); }
    void SetDataStore(TZYNDataStore* Value) { FDataStore->Assign(Value); }

    String ReadStr(const String& Ident, const String& Default);
    void WriteStr(const String& Ident, const String& Value);
    // Replaces the list's lines with the whole section as "Name=Value" lines.
    void ReadStrs(TStringList* List);
    // Light scrambling that hides a text from a casual reader of the medium; no protection
    // against anyone who knows the method. A text written under another password reads back
    // as Default.
    String ReadCrypt(const String& Ident, const String& Default);
    void WriteCrypt(const String& Ident, const String& Value);
    Integer ReadInt(const String& Ident, Integer Default);
    void WriteInt(const String& Ident, Integer Value);
    bool ReadBool(const String& Ident, bool Default);
    void WriteBool(const String& Ident, bool Value);
    // Colour names ("clRed") or "$00BBGGRR"; a stored text that is neither raises
    // EConvertError.
    TColor ReadColor(const String& Ident, TColor Default);
    void WriteColor(const String& Ident, TColor Value);
    // Texts of the format settings at the moment of the call; a stored text that does not
    // convert raises EConvertError.
    TDateTime ReadDate(const String& Ident, TDateTime Default);
    TDateTime ReadDateTime(const String& Ident, TDateTime Default);
    TDateTime ReadTime(const String& Ident, TDateTime Default);
    void WriteDate(const String& Ident, TDateTime Value);
    void WriteDateTime(const String& Ident, TDateTime Value);
    void WriteTime(const String& Ident, TDateTime Value);
    // The stored text as a string variant; a default or value that has no text (Null) raises
    // EVariantTypeCastError.
    Variant ReadVariant(const String& Ident, const Variant& Default);
    void WriteVariant(const String& Ident, const Variant& Value);
    // Deletes the whole section.
    void Erase();
    void DeleteKey(const String& Ident);

private:
    // Runs Operation(Medium, Section) in the frame every call shares; nothing when the store
    // is disabled, has no section (OnError fires) or has no file name or path.
    template <class R, class Op>
    std::optional<R> Operate(Op&& Operation);
    // Reads the stored text (DefaultText() when missing), converts it with ToValue and fires
    // OnError when IsDefault says the result is the default.
    template <class T, class Text, class Convert, class Equal>
    T ReadAs(const String& Ident, const T& Default, Text&& DefaultText, Convert&& ToValue,
             Equal&& IsDefault);
    void DoError();
    // Runs Operation on the registry medium, opened (creating Root\Path) at the first call and
    // kept open for the next; opened again when the settings changed or when the key turned
    // out to be deleted (by another process, say) or a key of another store.
    template <class R, class Op>
    R OnRegistry(HKEY Root, const String& Path, const String& Section, Op&& Operation);

    std::unique_ptr<TZYNDataStore> FDataStore;
    TNotifyEvent FOnError;
    struct TRegistryMedium;
    std::unique_ptr<TRegistryMedium> FRegistryMedium;
};
