/*
 * Tests TIniFile: typed values are written and the exact file text is checked, then values are
 * read back without regard to case and with defaults for missing or unreadable ones. Further tests
 * list and delete keys and sections, store a long value, and check that a failed write raises
 * EIniFileException.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/classes/inifiles.h"
#include "platform/classes/stringlist.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/formatsettings.h"
#include "platform/win32/profilefolder.h"
#include "tests/helpers/filetext.h"

TEST(TIniFileTest, ConversionsAndSections) {
    TIniFile Ini("app.ini");
    Ini.WriteString("Main", "Name", "Widget");
    Ini.WriteInteger("Main", "Count", -3);
    Ini.WriteBool("Main", "Flag", true);
    Ini.WriteDate("Main", "Day", EncodeDate(2024, 2, 29));
    Ini.WriteFloat("Main", "Ratio", 2.5);
    Ini.WriteString("Main", "Hex", "0x1F");
    Ini.WriteString("Main", "NoDate", "someday");
    Ini.WriteString("Other", "Empty", "");
    // A bare file name is placed in ZynWindowsFolder. True is written as 1, sections are separated
    // by a blank line, and the date text comes from DateToStr, so it follows the current format
    // settings.
    EXPECT_EQ(FileText(ZynWindowsFolder() + "/app.ini"),
              "[Main]\nName=Widget\nCount=-3\nFlag=1\nDay=" + DateToStr(EncodeDate(2024, 2, 29)) +
                  "\nRatio=2.5\nHex=0x1F\nNoDate=someday\n\n[Other]\nEmpty=\n");

    EXPECT_EQ(Ini.ReadInteger("main", "count", 0), -3);
    // The 0x prefix is read as hexadecimal, so 0x1F gives 31; text that is not a number, such as
    // Widget, returns the default.
    EXPECT_EQ(Ini.ReadInteger("Main", "Hex", 0), 31);
    EXPECT_EQ(Ini.ReadInteger("Main", "Name", 8), 8);
    EXPECT_TRUE(Ini.ReadBool("Main", "Flag", false));
    EXPECT_TRUE(Ini.ReadBool("Main", "Missing", true));
    EXPECT_EQ(Ini.ReadDate("Main", "Day", 0), EncodeDate(2024, 2, 29));
    EXPECT_EQ(Ini.ReadDate("Main", "NoDate", 1.0), 1.0);  // no date: the default
    EXPECT_EQ(Ini.ReadFloat("Main", "Ratio", 0), 2.5);
    EXPECT_TRUE(Ini.SectionExists("OTHER"));
    EXPECT_TRUE(Ini.ValueExists("Other", "empty"));
    EXPECT_FALSE(Ini.ValueExists("Other", "Name"));

    TStringList List;
    List.Add("stale");
    // The list is cleared before it is filled, so "stale" does not survive.
    Ini.ReadSectionValues("Other", &List);
    EXPECT_EQ(List.GetText(), "Empty=\n");
    Ini.ReadSections(&List);
    EXPECT_EQ(List.GetText(), "Main\nOther\n");
    Ini.DeleteKey("Main", "NoDate");
    Ini.EraseSection("Other");
    Ini.ReadSections(&List);
    EXPECT_EQ(List.GetText(), "Main\n");
    Ini.ReadSection("Main", &List);
    // Main had seven keys, and one of them, NoDate, was deleted, which leaves six.
    EXPECT_EQ(List.GetCount(), 6);
}

TEST(TIniFileTest, LongValuesAndFailedWrites) {
    TIniFile Ini("long.ini");
    const String Long(10000, 'v');
    Ini.WriteString("S", "K", Long);
    EXPECT_EQ(Ini.ReadString("S", "K", ""), Long);

    // A folder that does not exist makes the write fail, and the message includes the system error
    // text.
    const String Missing = ZynProfileFolder() + "/no/such/folder/x.ini";
    TIniFile Nowhere(Missing);
    try {
        Nowhere.WriteString("S", "K", "v");
        FAIL() << "no error";
    } catch (const EIniFileException& E) {
        EXPECT_EQ(E.GetMessage(),
                  "Unable to write to " + Missing + ": The system cannot find the path specified.");
    }
    // A value containing a line break is refused, and the stored value is left unchanged.
    EXPECT_THROW(Ini.WriteString("S", "K", "two\nlines"), EIniFileException);
    EXPECT_EQ(Ini.ReadString("S", "K", ""), Long);
}
