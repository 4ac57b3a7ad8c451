/*
 * Checks TRegistry and TRegIniFile against the store they share. Keys open by absolute path from
 * the root or relative to the open key, typed values round-trip and raise ERegistryException with
 * the value name on a type mismatch, and switching roots closes the open key. A damaged store file
 * makes opens, reads and the TRegIniFile constructor raise with the file's path in the message.
 * TRegIniFile maps sections to subkeys under its path and keeps numbers and Booleans as text,
 * which a TRegistry opened on that subkey reads back, and values written by TRegistry are then
 * read through the ini view.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/classes/registry.h"
#include "platform/classes/stringlist.h"

namespace {

// Returns the list as one string with each item ended by a newline, so a whole list is compared in
// one expectation.
String Lines(TStrings& S) {
    return S.GetText();
}

// Runs Call and returns the message of an E it raises, or a fixed marker when nothing is raised,
// so a missing exception fails the comparison; exceptions of other types pass through.
template <class E, class F>
String MessageOf(F&& Call) {
    try {
        Call();
    } catch (const E& Error) {
        return Error.GetMessage();
    }
    return "<no exception>";
}

}  // namespace

TEST(TRegistryTest, KeysPathsAndTypedValues) {
    TRegistry Reg;
    EXPECT_EQ(Reg.GetRootKey(), HKEY_CURRENT_USER);
    // With false, OpenKey reports a missing key instead of creating it; the leading backslash
    // makes the path absolute, and the stored current path drops it.
    EXPECT_FALSE(Reg.OpenKey("\\Software\\Acme", false));
    ASSERT_TRUE(Reg.OpenKey("\\Software\\Acme", true));
    EXPECT_EQ(Reg.GetCurrentPath(), "Software\\Acme");
    ASSERT_TRUE(Reg.OpenKey("Tool", true));  // relative to the open key
    EXPECT_EQ(Reg.GetCurrentPath(), "Software\\Acme\\Tool");

    Reg.WriteString("Name", "Widget");
    Reg.WriteString("Zero", String("a\0b", 3));  // every byte comes back
    Reg.WriteExpandString("Path", "%HOME%/x");
    Reg.WriteInteger("Count", -5);
    Reg.WriteBool("Flag", true);
    Reg.WriteFloat("Ratio", 0.25);
    Reg.WriteDateTime("When", 45000.5);
    const Byte Blob[] = {9, 8, 7};
    Reg.WriteBinaryData("Blob", Blob, 3);

    // Value names match regardless of case, so "name" finds Name.
    EXPECT_EQ(Reg.ReadString("name"), "Widget");
    EXPECT_EQ(Reg.ReadString("Zero"), String("a\0b", 3));
    EXPECT_EQ(Reg.ReadString("Path"), "%HOME%/x");
    // The expand-string type is kept even though ReadString returned the text unexpanded.
    EXPECT_EQ(Reg.GetDataType("Path"), rdExpandString);
    EXPECT_EQ(Reg.ReadInteger("Count"), -5);
    EXPECT_TRUE(Reg.ReadBool("Flag"));
    EXPECT_EQ(Reg.ReadFloat("Ratio"), 0.25);
    EXPECT_EQ(Reg.ReadDateTime("When"), 45000.5);
    Byte Read[8] = {};
    // Returns the 3 stored bytes although the buffer holds 8, and the rest of Read stays zero.
    EXPECT_EQ(Reg.ReadBinaryData("Blob", Read, sizeof Read), 3);
    EXPECT_EQ(Read[2], 7);
    // ReadString and GetDataSize report a missing value as empty text and -1, whereas ReadInteger
    // raises for the same name.
    EXPECT_EQ(Reg.ReadString("Missing"), "");
    EXPECT_EQ(Reg.GetDataSize("Missing"), -1);
    EXPECT_EQ(MessageOf<ERegistryException>([&] { Reg.ReadInteger("Missing"); }),
              "Failed to get data for 'Missing'");
    // The type is checked both ways: an integer read of a string and a string read of an integer
    // each raise with the value name.
    EXPECT_EQ(MessageOf<ERegistryException>([&] { Reg.ReadInteger("Name"); }),
              "Invalid data type for 'Name'");
    EXPECT_EQ(MessageOf<ERegistryException>([&] { Reg.ReadString("Count"); }),
              "Invalid data type for 'Count'");

    // The data moves to the new name, so the old name no longer exists.
    Reg.RenameValue("Name", "Title");
    EXPECT_FALSE(Reg.ValueExists("Name"));
    EXPECT_EQ(Reg.ReadString("Title"), "Widget");
    EXPECT_TRUE(Reg.DeleteValue("Title"));
    // A second delete of the same value returns false rather than raising.
    EXPECT_FALSE(Reg.DeleteValue("Title"));
    TStringList Names;
    Reg.GetValueNames(&Names);
    // The names come in the order the values were written, with the deleted one gone.
    EXPECT_EQ(Lines(Names), "Zero\nPath\nCount\nFlag\nRatio\nWhen\nBlob\n");

    // Keys from the root, whatever key is open; deleting a key takes everything below it.
    EXPECT_TRUE(Reg.CreateKey("\\Software\\Acme\\Other\\Deep\\Deeper"));
    // Key paths match regardless of case.
    EXPECT_TRUE(Reg.KeyExists("\\SOFTWARE\\acme\\other"));
    ASSERT_TRUE(Reg.OpenKey("\\Software\\Acme", false));
    // Names is reused: GetKeyNames replaces the earlier value names rather than appending, and
    // lists Other before Tool although Tool was created first.
    Reg.GetKeyNames(&Names);
    EXPECT_EQ(Lines(Names), "Other\nTool\n");
    EXPECT_TRUE(Reg.HasSubKeys());
    // The relative name removes Other with Deep and Deeper beneath it, so a second delete returns
    // false.
    EXPECT_TRUE(Reg.DeleteKey("Other"));
    EXPECT_FALSE(Reg.KeyExists("Other"));
    EXPECT_FALSE(Reg.DeleteKey("Other"));

    // Another root closes the open key; the same path there is another key.
    Reg.SetRootKey(HKEY_LOCAL_MACHINE);
    // A value-initialized HKEY means no key is open.
    EXPECT_EQ(Reg.GetCurrentKey(), HKEY{});
    EXPECT_EQ(Reg.GetCurrentPath(), "");
    EXPECT_FALSE(Reg.KeyExists("\\Software\\Acme"));
    // The root itself opens read-only, and a write through that handle then raises.
    EXPECT_TRUE(Reg.OpenKeyReadOnly("\\"));
    EXPECT_EQ(MessageOf<ERegistryException>([&] { Reg.WriteString("X", "y"); }),
              "Failed to set data for 'X'");
}

TEST(TRegistryTest, StoreFailuresRaiseWithTheFileName) {
    // The path from ZynRegistryStoreFile is the file every message below must name.
    const String File = ZynRegistryStoreFile();
    std::filesystem::create_directories(std::filesystem::path(File).parent_path());
    // Replaces the store with 8192 identical bytes that do not form a valid store.
    std::ofstream(File, std::ios::binary) << String(8192, '\x5A');
    TRegistry Reg;
    // Opening with create fails on the damaged store instead of starting over, and the message
    // includes the path.
    const String Message = MessageOf<ERegistryException>([&] { Reg.OpenKey("\\Software", true); });
    EXPECT_NE(Message.find(File), String::npos) << Message;
    // A read raises too: a damaged store is not a missing value.
    EXPECT_NE(MessageOf<ERegistryException>([&] { Reg.KeyExists("\\Software"); }).find(File),
              String::npos);
    // TRegIniFile opens its key in the constructor, so the damage surfaces there.
    EXPECT_NE(MessageOf<ERegistryException>([] { TRegIniFile Ini("\\Software"); }).find(File),
              String::npos);
}

TEST(TRegIniFileTest, SectionsAreSubKeysAndValuesAreText) {
    {
        // The enclosing block closes Ini before TRegistry reads, showing the writes persist beyond
        // the object.
        TRegIniFile Ini("\\Software\\Acme\\Ini");
        // GetFileName returns the path as given, leading backslash included, while GetCurrentPath
        // drops it.
        EXPECT_EQ(Ini.GetFileName(), "\\Software\\Acme\\Ini");
        EXPECT_EQ(Ini.GetCurrentPath(), "Software\\Acme\\Ini");
        // Before any write, each of these reads returns its default.
        EXPECT_EQ(Ini.ReadString("Main", "Name", "dflt"), "dflt");
        EXPECT_EQ(Ini.ReadInteger("Main", "Count", 7), 7);
        EXPECT_TRUE(Ini.ReadBool("Main", "Flag", true));
        Ini.WriteString("Main", "Name", "Widget");
        Ini.WriteInteger("Main", "Count", 42);
        Ini.WriteBool("Main", "Flag", false);
        // An empty string is still stored, and ReadSectionValues later lists it as Empty=.
        Ini.WriteString("Main", "Empty", "");
        Ini.WriteString("Other", "X", "1");
    }
    TRegistry Reg;
    // The section Main is a subkey under the ini path.
    ASSERT_TRUE(Reg.OpenKey("\\Software\\Acme\\Ini\\Main", false));
    // Numbers and Booleans are stored as text.
    EXPECT_EQ(Reg.ReadString("Count"), "42");
    EXPECT_EQ(Reg.ReadString("Flag"), "0");
    // An integer-typed value and text that is not a number, written directly, show how the ini
    // view reads values it did not write.
    Reg.WriteInteger("Dword", 9);
    Reg.WriteString("NotANumber", "abc");

    TRegIniFile Ini("\\Software\\Acme\\Ini");
    // Section and value names match regardless of case.
    EXPECT_EQ(Ini.ReadString("MAIN", "name", ""), "Widget");
    EXPECT_EQ(Ini.ReadInteger("Main", "Count", 0), 42);
    // ReadInteger accepts an integer-typed value as well as numeric text.
    EXPECT_EQ(Ini.ReadInteger("Main", "Dword", 0), 9);
    // Text that does not parse as a number yields the default instead of raising.
    EXPECT_EQ(Ini.ReadInteger("Main", "NotANumber", -1), -1);
    EXPECT_FALSE(Ini.ReadBool("Main", "Flag", true));
    TStringList List;
    List.Add("stale line");
    Ini.ReadSectionValues("Main", &List);
    // The list is replaced; empty values are listed; a number value reads as its text.
    EXPECT_EQ(List.GetText(), "Name=Widget\nCount=42\nFlag=0\nEmpty=\nDword=9\nNotANumber=abc\n");
    // Sections are the subkeys, Main before Other, and ReadSections also replaces the list's
    // contents.
    Ini.ReadSections(&List);
    EXPECT_EQ(List.GetText(), "Main\nOther\n");
    // Here DeleteKey removes one value from the section, not a registry key.
    Ini.DeleteKey("Main", "Name");
    EXPECT_EQ(Ini.ReadString("Main", "Name", "gone"), "gone");
    // EraseSection removes the whole Main subkey, so it drops out of the sections and reads as
    // empty.
    Ini.EraseSection("Main");
    Ini.ReadSections(&List);
    EXPECT_EQ(List.GetText(), "Other\n");
    Ini.ReadSectionValues("Main", &List);
    // Reading a missing section gives an empty list rather than raising.
    EXPECT_EQ(List.GetCount(), 0);
}
