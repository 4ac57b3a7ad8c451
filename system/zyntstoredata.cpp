/*
 * Reads and writes single named values as text in one section of either the registry or an INI
 * file, as the data store settings choose. Every public read and write goes through Operate, which
 * checks the settings afresh at each call and then runs one operation on the chosen medium. An INI
 * file is opened and closed within the call. The registry is kept open in FRegistryMedium and
 * reopened when the root or path changes or the key was deleted. Typed reads share ReadAs, which
 * converts the stored text and fires OnError when the result equals the default. The crypt pair
 * shifts every byte and appends the password as a check.
 */
#include "system/zyntstoredata.h"

#include "platform/classes/formfile.h"
#include "platform/classes/inifiles.h"
#include "platform/classes/published.h"
#include "platform/classes/registry.h"
#include "platform/rtl/colors.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/strings.h"

ZYN_PROPERTIES(TZYNRegistry, TPersistent) {
    P.Add("Rootkey", &TZYNRegistry::GetRootkey, &TZYNRegistry::SetRootkey).Default(hkeyCurrentUser);
    P.Add("Path", &TZYNRegistry::GetPath, &TZYNRegistry::SetPath).Default(sZYNDefaultRegistryPath);
}

ZYN_PROPERTIES(TZYNIniFile, TPersistent) {
    P.Add("IniFilename", &TZYNIniFile::GetIniFilename, &TZYNIniFile::SetIniFilename)
        .Default(sZYNDefaultIniFile);
}

ZYN_PROPERTIES(TZYNDataStore, TPersistent) {
    P.Add("Enabled", &TZYNDataStore::GetEnabled, &TZYNDataStore::SetEnabled).Default(true);
    P.Add("Section", &TZYNDataStore::GetSection, &TZYNDataStore::SetSection)
        .Default(sZYNDefaultSection);
    P.Add("Password", &TZYNDataStore::GetPassword, &TZYNDataStore::SetPassword)
        .Default(sZYNDefaultPassword);
    P.Add("Datatype", &TZYNDataStore::GetDatatype, &TZYNDataStore::SetDatatype).Default(sRegistry);
    P.Add("Registry", &TZYNDataStore::GetRegistry);
    P.Add("Inifile", &TZYNDataStore::GetInifile);
    P.Add("OnError", &TZYNDataStore::GetOnError, &TZYNDataStore::SetOnError);
}

ZYN_PROPERTIES(TZYNStoreData, TZYNSystemComponent) {
    P.Add("DataStore", &TZYNStoreData::GetDataStore);
    P.Add("OnError", &TZYNStoreData::GetOnError, &TZYNStoreData::SetOnError);
}

namespace {

// The scrambling of WriteCrypt and its inverse: every byte shifted by 71, modulo 256.
constexpr int CryptShift = 71;

// Adding to the byte and casting back wraps modulo 256, so Shift with -By undoes Shift with By:
// byte 200 plus 71 is 271, kept as 15, and 15 minus 71 is -56, read back as 200.
String Shift(const String& S, int By) {
    String Result = S;
    for (char& C : Result) C = static_cast<char>(static_cast<Byte>(C) + By);
    return Result;
}

}  // namespace

// --- settings --------------------------------------------------------------------------------

void TZYNRegistry::SetPath(const String& Value) {
    FPath = Value;
    // The empty path stays empty, which makes Operate skip the registry medium.
    if (FPath.empty()) return;
    // Example: "Software/Tools" becomes "\Software\Tools"; a path that already starts with a
    // backslash keeps just that one.
    FPath = StringReplace(FPath, "/", "\\", TReplaceFlags{rfReplaceAll});
    if (FPath[0] != '\\') FPath = "\\" + FPath;
}

void TZYNRegistry::Assign(TPersistent* Source) {
    // The fields are copied as they are; any other source type goes to TPersistent::Assign.
    if (auto* S = dynamic_cast<TZYNRegistry*>(Source)) {
        FRootkey = S->FRootkey;
        FPath = S->FPath;
        return;
    }
    TPersistent::Assign(Source);
}

void TZYNIniFile::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TZYNIniFile*>(Source)) {
        FIniFilename = S->FIniFilename;
        return;
    }
    TPersistent::Assign(Source);
}

// Both location objects belong to this store and name it as their owner, so GetOwner leads from
// them back to the store and on to the component.
TZYNDataStore::TZYNDataStore(TPersistent* AOwner)
    : FOwner(AOwner),
      FRegistry(std::make_unique<TZYNRegistry>(this)),
      FInifile(std::make_unique<TZYNIniFile>(this)) {}

TZYNDataStore::~TZYNDataStore() = default;

void TZYNDataStore::SetPassword(const String& Value) {
    // WriteCrypt appends the password, so it always adds at least one character.
    FPassword = Value.empty() ? String(sZYNDefaultPassword) : Value;
}

void TZYNDataStore::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TZYNDataStore*>(Source)) {
        FOnError = S->FOnError;
        FEnabled = S->FEnabled;
        FSection = S->FSection;
        FPassword = S->FPassword;
        FDatatype = S->FDatatype;
        // The location objects are copied by content, so pointers got earlier from GetRegistry and
        // GetInifile stay valid.
        FRegistry->Assign(S->GetRegistry());
        FInifile->Assign(S->GetInifile());
        return;
    }
    TPersistent::Assign(Source);
}

// --- the component ---------------------------------------------------------------------------

// The registry-INI object of the registry medium and the location it was opened for.
struct TZYNStoreData::TRegistryMedium {
    HKEY Root;
    String Path;
    TRegIniFile Reg;

    // The registry-INI object first opens Path below its default root; the key that counts is
    // the one opened again below the chosen root.
    TRegistryMedium(HKEY ARoot, const String& APath) : Root(ARoot), Path(APath), Reg(APath) {
        Reg.SetRootKey(Root);
        // Without the key open, the sections would land right below the root: refuse instead.
        if (!Reg.OpenKey(Path, true)) throw ERegistryException(Format(SRegCreateFailed, {Path}));
    }
};

TZYNStoreData::TZYNStoreData(TComponent* AOwner)
    : TZYNSystemComponent(AOwner), FDataStore(std::make_unique<TZYNDataStore>(this)) {}

TZYNStoreData::~TZYNStoreData() = default;

void TZYNStoreData::DoError() {
    if (FOnError) FOnError(this);
}

template <class R, class Op>
std::optional<R> TZYNStoreData::Operate(Op&& Operation) {
    // The settings are read at each call, so a change in the store takes effect on the next
    // operation.
    const TZYNDataStore& Store = *FDataStore;
    if (!Store.GetEnabled()) return std::nullopt;
    const String Section = Store.GetSection();
    // Only the missing section reports through OnError; a disabled store, an empty file name or an
    // empty path return nothing quietly.
    if (Section.empty()) {
        DoError();
        return std::nullopt;
    }
    // Any datatype other than sIniFile uses the registry.
    if (Store.GetDatatype() == sIniFile) {
        const String FileName = Store.GetInifile()->GetIniFilename();
        if (FileName.empty()) return std::nullopt;
        // The INI object lives only for this call and is destroyed when it returns.
        TIniFile Ini(FileName);
        return Operation(Ini, Section);
    }
    const String Path = Store.GetRegistry()->GetPath();
    if (Path.empty()) return std::nullopt;
    // The root key enumeration is used as an index into ZYNHKeys, whose order follows the
    // enumeration.
    return OnRegistry<R>(ZYNHKeys[Store.GetRegistry()->GetRootkey()], Path, Section,
                         std::forward<Op>(Operation));
}

template <class R, class Op>
R TZYNStoreData::OnRegistry(HKEY Root, const String& Path, const String& Section, Op&& Operation) {
    // Each call of the registry is its own transaction and sees what other processes wrote;
    // only the open key is kept. A key deleted meanwhile reads as empty and refuses writes:
    // then the location is opened (and created) again and the operation runs once more.
    for (int Attempt = 0;; ++Attempt) {
        // A medium opened for another root or path is dropped and replaced, so changed settings
        // take effect at once.
        if (!FRegistryMedium || FRegistryMedium->Root != Root || FRegistryMedium->Path != Path) {
            FRegistryMedium.reset();
            FRegistryMedium = std::make_unique<TRegistryMedium>(Root, Path);
        }
        TRegIniFile& Reg = FRegistryMedium->Reg;
        try {
            R Result = Operation(Reg, Section);
            // At most two runs: the first result is kept unless the key was found deleted, the
            // second whatever happens. Example: a read on a deleted key returns empty text with
            // the flag set, so the medium is reopened, the key created again and the read
            // repeated.
            if (!Reg.GetKeyDeleted() || Attempt) return Result;
        } catch (const ERegistryException&) {
            // A failure on a deleted key is retried once; any other failure, or one on the second
            // run, drops the medium so the next call reopens it, and passes the exception on.
            const bool Retry = Reg.GetKeyDeleted() && !Attempt;
            FRegistryMedium.reset();
            if (!Retry) throw;
        }
        // Reached only on the first run with the key deleted; the loop then opens a fresh medium.
        FRegistryMedium.reset();
    }
}

template <class T, class Text, class Convert, class Equal>
T TZYNStoreData::ReadAs(const String& Ident, const T& Default, Text&& DefaultText,
                        Convert&& ToValue, Equal&& IsDefault) {
    // DefaultText is called only when a medium is really read, and its text is what the read gives
    // for a missing name; the converter then turns it into the default value.
    const auto Stored = Operate<String>([&](auto& Medium, const String& Section) {
        return Medium.ReadString(Section, Ident, DefaultText());
    });
    // When no medium ran, Default comes back unconverted and without OnError.
    if (!Stored) return Default;
    // A conversion that throws passes its exception to the caller, and OnError does not fire.
    T Result = ToValue(*Stored);
    if (IsDefault(Result)) DoError();
    return Result;
}

String TZYNStoreData::ReadStr(const String& Ident, const String& Default) {
    return ReadAs(
        Ident, Default, [&] { return Default; }, [](const String& S) { return S; },
        [&](const String& R) { return R == Default; });
}

void TZYNStoreData::WriteStr(const String& Ident, const String& Value) {
    Operate<bool>([&](auto& Medium, const String& Section) {
        Medium.WriteString(Section, Ident, Value);
        return true;
    });
}

void TZYNStoreData::ReadStrs(TStringList* List) {
    Operate<bool>([&](auto& Medium, const String& Section) {
        Medium.ReadSectionValues(Section, List);
        return true;
    });
}

String TZYNStoreData::ReadCrypt(const String& Ident, const String& Default) {
    const String Password = FDataStore->GetPassword();
    return ReadAs(
        Ident, Default, [&] { return Default; },
        [&](const String& Stored) {
            // Example: with password "pw", WriteCrypt stores "abcpw" shifted; reading shifts it
            // back to "abcpw", which ends in "pw", and Copy keeps its first three characters,
            // "abc".
            const String Plain = Shift(Stored, -CryptShift);
            if (AnsiEndsStr(Password, Plain))
                return Copy(Plain, 1, Length(Plain) - Length(Password));
            // Text without the password at its end, such as a value written under another
            // password, gives Default, which then fires OnError.
            return Default;
        },
        [&](const String& R) { return R == Default; });
}

void TZYNStoreData::WriteCrypt(const String& Ident, const String& Value) {
    // Goes through WriteStr, so it shares that call's frame and does nothing on a disabled store.
    WriteStr(Ident, Shift(Value + FDataStore->GetPassword(), CryptShift));
}

Integer TZYNStoreData::ReadInt(const String& Ident, Integer Default) {
    const auto Result = Operate<Integer>([&](auto& Medium, const String& Section) {
        // The medium's ReadInteger is given Default for a missing name, so a missing value and a
        // stored value equal to Default both fire OnError.
        return Medium.ReadInteger(Section, Ident, Default);
    });
    if (!Result) return Default;
    if (*Result == Default) DoError();
    return *Result;
}

void TZYNStoreData::WriteInt(const String& Ident, Integer Value) {
    Operate<bool>([&](auto& Medium, const String& Section) {
        Medium.WriteInteger(Section, Ident, Value);
        return true;
    });
}

bool TZYNStoreData::ReadBool(const String& Ident, bool Default) {
    const auto Result = Operate<bool>([&](auto& Medium, const String& Section) {
        return Medium.ReadBool(Section, Ident, Default);
    });
    // ReadBool fires no OnError, whatever it reads.
    return Result ? *Result : Default;
}

void TZYNStoreData::WriteBool(const String& Ident, bool Value) {
    Operate<bool>([&](auto& Medium, const String& Section) {
        Medium.WriteBool(Section, Ident, Value);
        return true;
    });
}

TColor TZYNStoreData::ReadColor(const String& Ident, TColor Default) {
    return ReadAs(
        Ident, Default, [&] { return ColorToString(Default); },
        [](const String& S) { return StringToColor(S); }, [&](TColor R) { return R == Default; });
}

void TZYNStoreData::WriteColor(const String& Ident, TColor Value) {
    WriteStr(Ident, ColorToString(Value));
}

// A missing date reads as the default's text converted back, which drops what the text does
// not show (the time of a date, the date of a time, milliseconds); that is the value compared
// with, so that a missing value always fires OnError.
TDateTime TZYNStoreData::ReadDate(const String& Ident, TDateTime Default) {
    return ReadAs(
        Ident, Default, [&] { return DateToStr(Default); },
        [](const String& S) { return StrToDate(S); },
        [&](TDateTime R) { return R == Default || R == StrToDate(DateToStr(Default)); });
}

// A missing value reads back as DateTimeToStr of Default converted again; comparing with that as
// well as with Default reports it.
TDateTime TZYNStoreData::ReadDateTime(const String& Ident, TDateTime Default) {
    return ReadAs(
        Ident, Default, [&] { return DateTimeToStr(Default); },
        [](const String& S) { return StrToDateTime(S); },
        [&](TDateTime R) { return R == Default || R == StrToDateTime(DateTimeToStr(Default)); });
}

TDateTime TZYNStoreData::ReadTime(const String& Ident, TDateTime Default) {
    // Example: a default of 8:00:00.500 reads back as 8:00:00 when the time text shows no
    // milliseconds; that equals the second comparison, so OnError still fires.
    return ReadAs(
        Ident, Default, [&] { return TimeToStr(Default); },
        [](const String& S) { return StrToTime(S); },
        [&](TDateTime R) { return R == Default || R == StrToTime(TimeToStr(Default)); });
}

void TZYNStoreData::WriteDate(const String& Ident, TDateTime Value) {
    WriteStr(Ident, DateToStr(Value));
}

void TZYNStoreData::WriteDateTime(const String& Ident, TDateTime Value) {
    WriteStr(Ident, DateTimeToStr(Value));
}

void TZYNStoreData::WriteTime(const String& Ident, TDateTime Value) {
    WriteStr(Ident, TimeToStr(Value));
}

Variant TZYNStoreData::ReadVariant(const String& Ident, const Variant& Default) {
    return ReadAs(
        Ident, Default, [&] { return Default.AsString(); },
        [](const String& S) { return Variant(S); },
        [&](const Variant& R) {
            // Text that cannot be compared with the default (a word against a number) is not
            // the default; the read itself succeeded and must not fail over the comparison.
            try {
                return R == Default;
            } catch (const EVariantError&) {
                return false;
            }
        });
}

void TZYNStoreData::WriteVariant(const String& Ident, const Variant& Value) {
    Operate<bool>([&](auto& Medium, const String& Section) {
        // The variant is written as its text, the same form ReadVariant reads back.
        Medium.WriteString(Section, Ident, Value.AsString());
        return true;
    });
}

void TZYNStoreData::Erase() {
    // The bool result only satisfies Operate's result type; writes and deletions discard it.
    Operate<bool>([&](auto& Medium, const String& Section) {
        Medium.EraseSection(Section);
        return true;
    });
}

void TZYNStoreData::DeleteKey(const String& Ident) {
    Operate<bool>([&](auto& Medium, const String& Section) {
        Medium.DeleteKey(Section, Ident);
        return true;
    });
}
