/*
 * Tests for TZYNStoreData, run against the registry and against an INI file. The default location
 * the tests expect is the registry key Software\Company\Product\MySection and the INI file
 * MyFile.ini with section MySection. The parameterised fixture selects the medium and counts
 * OnError events. It then checks four things for each typed write and read: the exact text that
 * lands on the medium, what the read returns, when an event fires, and what the disabled,
 * section-less and location-less states do. The plain tests cover registry paths, INI quoting,
 * damaged stores, sharing between components and form-file streaming.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "platform/classes/formfile.h"
#include "platform/classes/inifiles.h"
#include "platform/classes/registry.h"
#include "platform/rtl/colors.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/formatsettings.h"
#include "platform/win32/profilefolder.h"
#include "system/zyntstoredata.h"
#include "tests/helpers/filetext.h"

namespace {

// The raw text the registry holds for a value of the default location, or "<missing>".
String RegistryText(const String& Ident, HKEY Root = HKEY_CURRENT_USER,
                    const String& Key = "\\Software\\Company\\Product\\MySection") {
    // Opening read-only means a probe never creates the key. An absent key and an absent value
    // both give the same marker, so a test can tell absence from an empty string.
    TRegistry Reg;
    Reg.SetRootKey(Root);
    if (!Reg.OpenKeyReadOnly(Key) || !Reg.ValueExists(Ident)) return "<missing>";
    return Reg.ReadString(Ident);
}

// A data store on one medium that counts its OnError events.
class StoreDataTest : public ::testing::TestWithParam<TZYNDatatype> {
protected:
    void SetUp() override {
        // The medium is chosen before any test body runs. The handler checks that the component
        // itself is the sender, then counts one error.
        Store.GetDataStore()->SetDatatype(GetParam());
        Store.SetOnError([this](TObject* Sender) {
            EXPECT_EQ(Sender, &Store);
            ++Errors;
        });
    }
    // The raw text of a value on the medium under test.
    String Stored(const String& Ident) {
        // Reads the medium directly, not through the component, so the test sees what any other
        // reader would see. The INI fallback matches RegistryText's marker, so both media report
        // absence alike.
        if (GetParam() == sRegistry) return RegistryText(Ident);
        TIniFile Ini("MyFile.ini");
        return Ini.ReadString("MySection", Ident, "<missing>");
    }
    // Counts only the events raised while Call runs, as the counter after the call minus the
    // counter before it.
    int ErrorsOf(const std::function<void()>& Call) {
        const int Before = Errors;
        Call();
        return Errors - Before;
    }

    // Has no owner, so the fixture's own lifetime ends it.
    TZYNStoreData Store{nullptr};
    int Errors = 0;
};

}  // namespace

TEST_P(StoreDataTest, TypedValuesAreStoredAsText) {
    Store.WriteStr("Name", "Widget");
    Store.WriteInt("Count", -12);
    Store.WriteBool("Flag", true);
    Store.WriteBool("Off", false);
    Store.WriteColor("Named", clRed);
    // 0x123456 has no colour name, so it is stored in hex form; clRed is stored by its name.
    Store.WriteColor("Custom", 0x123456);
    const TDateTime Day = EncodeDate(2024, 2, 29);
    const TDateTime Moment = Day + EncodeTime(13, 45, 30, 0);
    Store.WriteDate("Day", Day);
    Store.WriteDateTime("Moment", Moment);
    Store.WriteTime("Clock", EncodeTime(7, 5, 0, 0));
    Store.WriteVariant("Variant", Variant(42));

    // What a reader of the medium sees.
    EXPECT_EQ(Stored("Name"), "Widget");
    EXPECT_EQ(Stored("Count"), "-12");
    EXPECT_EQ(Stored("Flag"), "1");
    EXPECT_EQ(Stored("Off"), "0");
    EXPECT_EQ(Stored("Named"), "clRed");
    EXPECT_EQ(Stored("Custom"), "$00123456");
    EXPECT_EQ(Stored("Day"), DateToStr(Day));
    EXPECT_EQ(Stored("Moment"), DateTimeToStr(Moment));
    EXPECT_EQ(Stored("Variant"), "42");

    // What the matching reads give back, without an event.
    EXPECT_EQ(Store.ReadStr("Name", ""), "Widget");
    EXPECT_EQ(Store.ReadInt("Count", 0), -12);
    EXPECT_TRUE(Store.ReadBool("Flag", false));
    EXPECT_FALSE(Store.ReadBool("Off", true));
    EXPECT_EQ(Store.ReadColor("Named", clBlack), clRed);
    EXPECT_EQ(Store.ReadColor("Custom", clBlack), 0x123456);
    EXPECT_EQ(Store.ReadDate("Day", 0), Day);
    EXPECT_EQ(Store.ReadDateTime("Moment", 0), Moment);
    EXPECT_EQ(Store.ReadTime("Clock", 0), EncodeTime(7, 5, 0, 0));
    const Variant V = Store.ReadVariant("Variant", Variant(0));
    // A variant comes back as a string variant holding the stored text, not as the integer that
    // was written.
    EXPECT_EQ(V.VarType(), varString);
    EXPECT_EQ(V.AsString(), "42");
    EXPECT_EQ(Errors, 0);

    // The list is filled beforehand so the test shows that ReadStrs replaces the content. The ten
    // written values (Name, Count, Flag, Off, Named, Custom, Day, Moment, Clock, Variant) give ten
    // lines, and "stale" is gone.
    TStringList List;
    List.Add("stale");
    Store.ReadStrs(&List);
    EXPECT_EQ(List.GetCount(), 10);
    EXPECT_EQ(List.GetValue("Count"), "-12");
    // The test expects the first value written to be the first line.
    EXPECT_EQ(List.Get(0), "Name=Widget");

    // DeleteKey removes one value and leaves the others; Erase below removes the whole section, so
    // the next ReadStrs leaves the list empty.
    Store.DeleteKey("Name");
    EXPECT_EQ(Stored("Name"), "<missing>");
    EXPECT_EQ(Stored("Count"), "-12");
    Store.Erase();
    EXPECT_EQ(Stored("Count"), "<missing>");
    Store.ReadStrs(&List);
    EXPECT_EQ(List.GetCount(), 0);
    EXPECT_EQ(Errors, 0);
}

TEST_P(StoreDataTest, OnErrorFiresForMissingAndDefaultValues) {
    Store.WriteStr("Same", "dflt");
    Store.WriteStr("Other", "value");
    // A string read that yields the default fires one event. This also happens when the stored
    // text merely equals the default ("Same"), since the two cases look alike. Stored text that
    // differs ("Other") fires none.
    EXPECT_EQ(ErrorsOf([&] { EXPECT_EQ(Store.ReadStr("Missing", "dflt"), "dflt"); }), 1);
    EXPECT_EQ(ErrorsOf([&] { EXPECT_EQ(Store.ReadStr("Same", "dflt"), "dflt"); }), 1);
    EXPECT_EQ(ErrorsOf([&] { EXPECT_EQ(Store.ReadStr("Other", "dflt"), "value"); }), 0);
    // ReadBool is the one typed read here that returns the default for a missing value without an
    // event.
    EXPECT_EQ(ErrorsOf([&] { EXPECT_TRUE(Store.ReadBool("Missing", true)); }), 0);
    EXPECT_EQ(ErrorsOf([&] { EXPECT_EQ(Store.ReadInt("Missing", 7), 7); }), 1);
    EXPECT_EQ(ErrorsOf([&] { EXPECT_EQ(Store.ReadColor("Missing", clLime), clLime); }), 1);
    EXPECT_EQ(ErrorsOf([&] { EXPECT_EQ(Store.ReadCrypt("Missing", "x"), "x"); }), 1);
    EXPECT_EQ(ErrorsOf([&] { Store.ReadVariant("Missing", Variant(5)); }), 1);
    TStringList List;
    // Reading all values never counts as a missing value.
    EXPECT_EQ(ErrorsOf([&] { Store.ReadStrs(&List); }), 0);
    // A default with a time of day: a missing date reads as the default's date and still counts
    // as missing.
    const TDateTime Moment = EncodeDate(2023, 5, 1) + EncodeTime(10, 30, 15, 250);
    // The default keeps only its date part: 2023-05-01 10:30:15.250 reads back as 2023-05-01.
    EXPECT_EQ(ErrorsOf([&] { EXPECT_EQ(Store.ReadDate("Missing", Moment), DateOf(Moment)); }), 1);
    EXPECT_EQ(ErrorsOf([&] { Store.ReadDateTime("Missing", Moment); }), 1);
    EXPECT_EQ(ErrorsOf([&] { Store.ReadTime("Missing", Moment); }), 1);
    // Text that cannot be compared with a number default is simply not the default.
    EXPECT_EQ(
        ErrorsOf([&] { EXPECT_EQ(Store.ReadVariant("Other", Variant(5)).AsString(), "value"); }),
        0);
    // A Null default has no text.
    EXPECT_THROW(Store.ReadVariant("Other", Null()), EVariantTypeCastError);
    // The failed write raises before touching the medium, so the stored "value" remains.
    EXPECT_THROW(Store.WriteVariant("Other", Null()), EVariantTypeCastError);
    EXPECT_EQ(Stored("Other"), "value");
}

TEST_P(StoreDataTest, DisabledOrWithoutSectionNothingHappens) {
    Store.WriteStr("Kept", "old");
    // Each of the 21 operations below is run once per round; ErrorsOf is used to count the events
    // for each one.
    const std::function<void()> Operations[] = {
        [&] { EXPECT_EQ(Store.ReadStr("Kept", "d"), "d"); },
        [&] { Store.WriteStr("Kept", "new"); },
        [&] {
            TStringList List;
            List.Add("untouched");
            Store.ReadStrs(&List);
            EXPECT_EQ(List.GetText(), "untouched\n");
        },
        [&] { EXPECT_EQ(Store.ReadCrypt("Kept", "d"), "d"); },
        [&] { Store.WriteCrypt("Kept", "new"); },
        [&] { EXPECT_EQ(Store.ReadInt("Kept", 7), 7); },
        [&] { Store.WriteInt("Kept", 1); },
        [&] { EXPECT_TRUE(Store.ReadBool("Kept", true)); },
        [&] { Store.WriteBool("Kept", false); },
        [&] { EXPECT_EQ(Store.ReadColor("Kept", clRed), clRed); },
        [&] { Store.WriteColor("Kept", clRed); },
        [&] { EXPECT_EQ(Store.ReadDate("Kept", 3.0), 3.0); },
        [&] { EXPECT_EQ(Store.ReadDateTime("Kept", 3.5), 3.5); },
        [&] { EXPECT_EQ(Store.ReadTime("Kept", 0.5), 0.5); },
        [&] { Store.WriteDate("Kept", 1); },
        [&] { Store.WriteDateTime("Kept", 1); },
        [&] { Store.WriteTime("Kept", 1); },
        [&] { EXPECT_TRUE(Store.ReadVariant("Kept", Null()).IsNull()); },
        [&] { Store.WriteVariant("Kept", Variant(1)); },
        [&] { Store.Erase(); },
        [&] { Store.DeleteKey("Kept"); },
    };
    TZYNDataStore* Settings = Store.GetDataStore();
    // Disabled: every operation returns its default or does nothing, without a single event.
    Settings->SetEnabled(false);
    for (const auto& Op : Operations) EXPECT_EQ(ErrorsOf(Op), 0);
    Settings->SetEnabled(true);
    // With an empty section, every operation, ReadBool and ReadStrs included, fires exactly one
    // event. The index in the message identifies the one that does not.
    Settings->SetSection("");
    for (size_t I = 0; I < std::size(Operations); ++I)
        EXPECT_EQ(ErrorsOf(Operations[I]), 1) << "operation " << I;
    // Without a path or file name, silently nothing.
    Settings->SetSection("MySection");
    // Both locations are cleared so whichever medium is under test has nowhere to go.
    Settings->GetRegistry()->SetPath("");
    Settings->GetInifile()->SetIniFilename("");
    for (const auto& Op : Operations) EXPECT_EQ(ErrorsOf(Op), 0);
    // "old" outlives all three rounds, so no write in any of them reached the medium.
    EXPECT_EQ(Stored("Kept"), "old");
}

TEST_P(StoreDataTest, CryptRoundTripAndPasswords) {
    TZYNDataStore* Settings = Store.GetDataStore();
    // The password defaults to "Treasure", and setting an empty password keeps the current one.
    EXPECT_EQ(Settings->GetPassword(), "Treasure");
    Settings->SetPassword("");
    EXPECT_EQ(Settings->GetPassword(), "Treasure");

    Store.WriteCrypt("Secret", "open sesame");
    EXPECT_EQ(Store.ReadCrypt("Secret", ""), "open sesame");
    String Shifted;
    // The stored form is the plain text with the password appended and each byte raised by 71. For
    // example, 'o' (111) becomes the byte 182.
    for (char C : String("open sesameTreasure")) Shifted += static_cast<char>(C + 71);
    EXPECT_EQ(Store.ReadStr("Secret", ""), Shifted);
    EXPECT_EQ(Stored("Secret"), Shifted);
    EXPECT_EQ(Errors, 0);

    Settings->SetPassword("Another");
    // With another password the appended check fails, so ReadCrypt returns the default and fires
    // one event.
    EXPECT_EQ(ErrorsOf([&] { EXPECT_EQ(Store.ReadCrypt("Secret", "nope"), "nope"); }), 1);
    // An empty secret round-trips as the empty string, not as the default.
    Store.WriteCrypt("Secret", "");
    EXPECT_EQ(Store.ReadCrypt("Secret", "x"), "");
}

// Each parameterised test runs once per medium, named after the enum value.
INSTANTIATE_TEST_SUITE_P(BothMedia, StoreDataTest, ::testing::Values(sRegistry, sIniFile),
                         [](const auto& Info) { return EnumName(Info.param); });

TEST(StoreDataMediaTest, RegistryLocationAndPath) {
    TZYNStoreData Store(nullptr);
    TZYNRegistry* Registry = Store.GetDataStore()->GetRegistry();
    // SetPath turns forward slashes into backslashes and adds a leading one; a path already in
    // that form is kept as it is.
    Registry->SetPath("Software/Acme/Tool");
    EXPECT_EQ(Registry->GetPath(), "\\Software\\Acme\\Tool");
    Registry->SetPath("\\Already\\Fine");
    EXPECT_EQ(Registry->GetPath(), "\\Already\\Fine");
    Registry->SetPath("Software/Acme/Tool");
    // With the local-machine root, the value goes under HKEY_LOCAL_MACHINE\path\section only, and
    // nothing is written to the current user.
    Registry->SetRootkey(hkeyLocalMachine);
    Store.GetDataStore()->SetSection("Window");
    Store.WriteInt("Left", 10);
    EXPECT_EQ(RegistryText("Left", HKEY_LOCAL_MACHINE, "\\Software\\Acme\\Tool\\Window"), "10");
    EXPECT_EQ(RegistryText("Left", HKEY_CURRENT_USER, "\\Software\\Acme\\Tool\\Window"),
              "<missing>");
    EXPECT_EQ(ZYNHKeys[hkeyDynData], HKEY_DYN_DATA);

    // Every byte survives the registry, also those that scramble to a zero.
    const String Bytes("\xB9\xC3\xA9\x01 end", 8);
    Store.WriteCrypt("Bytes", Bytes);
    EXPECT_EQ(Store.ReadCrypt("Bytes", ""), Bytes);

    // A path the registry cannot hold is an error, not a write somewhere else.
    Registry->SetPath("Software//Acme");
    EXPECT_THROW(Store.WriteStr("X", "y"), ERegistryException);
}

TEST(StoreDataMediaTest, IniFileLocationAndLimits) {
    TZYNStoreData Store(nullptr);
    // The INI file name is relative, and the file lands in ZynWindowsFolder.
    Store.GetDataStore()->SetDatatype(sIniFile);
    Store.GetDataStore()->GetInifile()->SetIniFilename("tool.ini");
    Store.WriteStr("Name", "  padded  ");
    Store.WriteBool("Flag", true);
    // Leading and trailing spaces are kept by quoting the value on write; the read removes the
    // quotes. A true bool is written as 1.
    EXPECT_EQ(FileText(ZynWindowsFolder() + "/tool.ini"),
              "[MySection]\nName=\"  padded  \"\nFlag=1\n");
    EXPECT_EQ(Store.ReadStr("Name", ""), "  padded  ");

    // Text whose scrambled form holds a line break cannot go into a line of an INI file: the
    // write is refused and the file stays as it was.
    EXPECT_THROW(Store.WriteCrypt("Secret", "caf\xC3\xA9"), EIniFileException);
    // The file is byte for byte what it was before the refused write.
    EXPECT_EQ(FileText(ZynWindowsFolder() + "/tool.ini"),
              "[MySection]\nName=\"  padded  \"\nFlag=1\n");
}

// Stored text that does not parse raises EConvertError, rather than giving the default with an
// event.
TEST(StoreDataMediaTest, AStoredDateThatIsNoDateRaises) {
    TZYNStoreData Store(nullptr);
    Store.WriteStr("Day", "not a date");
    EXPECT_THROW(Store.ReadDate("Day", 0), EConvertError);
    Store.WriteStr("Colour", "no colour");
    EXPECT_THROW(Store.ReadColor("Colour", clRed), EConvertError);
}

// The registry store file is filled with 4096 '#' bytes. A read and a write both raise
// ERegistryException with the file's path in the message, no OnError fires, and the file is left
// as it was.
TEST(StoreDataMediaTest, ADamagedStoreRaisesNamingTheFileAndIsKept) {
    const String File = ZynRegistryStoreFile();
    std::filesystem::create_directories(std::filesystem::path(File).parent_path());
    const String Garbage(4096, '#');
    std::ofstream(File, std::ios::binary) << Garbage;
    TZYNStoreData Store(nullptr);
    int Errors = 0;
    Store.SetOnError([&](TObject*) { ++Errors; });
    try {
        Store.ReadStr("Name", "default");
        ADD_FAILURE() << "a damaged store read as a missing value";
    } catch (const ERegistryException& E) {
        EXPECT_NE(E.GetMessage().find(File), String::npos) << E.GetMessage();
    }
    EXPECT_THROW(Store.WriteStr("Name", "value"), ERegistryException);
    EXPECT_EQ(Errors, 0);
    EXPECT_EQ(FileText(File), Garbage);
}

// Two components at the default location see each other's writes at once, so neither serves a
// value from its own copy.
TEST(StoreDataMediaTest, TwoComponentsSeeEachOthersWrites) {
    TZYNStoreData A(nullptr), B(nullptr);
    A.WriteInt("Shared", 1);
    EXPECT_EQ(B.ReadInt("Shared", 0), 1);
    B.WriteInt("Shared", 2);
    EXPECT_EQ(A.ReadInt("Shared", 0), 2);
}

// A component with default settings streams as an empty object; only changed settings are written,
// with the path in its normalised form.
TEST(StoreDataFormFileTest, SettingsStreamAndDefaultsAreNotWritten) {
    TComponent Form(nullptr);
    Form.SetName("Form1");
    auto* Store = new TZYNStoreData(&Form);
    Store->SetName("Store1");
    EXPECT_EQ(ComponentToText(&Form),
              "object Form1: TComponent\n  object Store1: TZYNStoreData\n  end\nend\n");

    TZYNDataStore* S = Store->GetDataStore();
    S->SetEnabled(false);
    S->SetSection("Window");
    S->SetPassword("Different");
    S->SetDatatype(sIniFile);
    S->GetRegistry()->SetRootkey(hkeyLocalMachine);
    S->GetRegistry()->SetPath("Software/Acme");
    S->GetInifile()->SetIniFilename("acme.ini");
    const String Text = ComponentToText(Store);
    EXPECT_EQ(Text,
              "object Store1: TZYNStoreData\n"
              "  DataStore.Enabled = False\n"
              "  DataStore.Section = 'Window'\n"
              "  DataStore.Password = 'Different'\n"
              "  DataStore.Datatype = sIniFile\n"
              "  DataStore.Registry.Rootkey = hkeyLocalMachine\n"
              "  DataStore.Registry.Path = '\\Software\\Acme'\n"
              "  DataStore.Inifile.IniFilename = 'acme.ini'\n"
              "end\n");
    // Reading the text back and writing it again gives the same text.
    std::unique_ptr<TComponent> Copy(TextToComponent(Text));
    auto* Read = dynamic_cast<TZYNStoreData*>(Copy.get());
    ASSERT_NE(Read, nullptr);
    EXPECT_EQ(ComponentToText(Read), Text);
    EXPECT_EQ(Read->GetDataStore()->GetRegistry()->GetPath(), "\\Software\\Acme");
    // A path written by hand with forward slashes is normalised when read.
    std::unique_ptr<TComponent> Hand(
        TextToComponent("object S: TZYNStoreData\n  DataStore.Registry.Path = 'A/B'\nend\n"));
    EXPECT_EQ(dynamic_cast<TZYNStoreData*>(Hand.get())->GetDataStore()->GetRegistry()->GetPath(),
              "\\A\\B");

    // Assign copies every setting into the owned objects.
    TZYNStoreData Other(nullptr);
    // SetDataStore copies values into the component's own objects, so the registry object stays a
    // different instance. The streamed text matches except for the header line, because Other has
    // no name.
    Other.SetDataStore(S);
    EXPECT_EQ(Other.GetDataStore()->GetInifile()->GetIniFilename(), "acme.ini");
    EXPECT_NE(Other.GetDataStore()->GetRegistry(), S->GetRegistry());
    EXPECT_EQ(ComponentToText(&Other), "object TZYNStoreData\n" + Text.substr(Text.find('\n') + 1));
}
