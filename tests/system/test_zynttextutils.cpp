// The list holder, the log file and the text replace.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/classes/formfile.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/textfiles.h"
#include "platform/vcl/forms.h"
#include "system/zyntlistholder.h"
#include "system/zyntlogfile.h"
#include "system/zynttextreplace.h"
#include "tests/helpers/filetext.h"

namespace {

// Builds the home folder path with a trailing slash; the test entry point sets HOME to a fresh
// folder for each test process, so the files below start out absent.
String Home() {
    return String(std::getenv("HOME")) + "/";
}

// Binary mode writes the line breaks byte for byte, and the temporary stream is flushed and closed
// at the end of the statement, before the code under test reads the file.
void WriteText(const String& Name, const std::string& Text) {
    std::ofstream(Name, std::ios::binary) << Text;
}

// --- list holder -------------------------------------------------------------------------------

TEST(ListHolder, ListsSurviveTheFormFileAndAssignKeepsItemsWithLineBreaks) {
    auto H = std::make_unique<TZYNListHolder>(nullptr);
    H->SetName("Lists1");
    // A new list is named "StringList", and its display name follows that name.
    TZYNStrings* L = H->GetLists()->Add();
    EXPECT_EQ(L->GetListName(), "StringList");
    EXPECT_EQ(L->GetDisplayName(), "StringList");
    L->SetListName("Colours");
    // Duplicates are accepted before the items go in, so the second "red" is kept rather than
    // dropped.
    L->SetDuplicates(dupAccept);
    L->GetItems()->Add("red");
    L->GetItems()->Add("two\nlines");
    L->GetItems()->Add("red");
    // Sorting is switched on after the items are added; the checks on the copy show the sorted
    // order "red", "red", "two\nlines".
    L->SetSorted(true);

    TZYNStrings* Copy = H->GetLists()->Add();
    // Assign copies the items, the list name, the sorted flag and the duplicates setting, as the
    // checks below confirm one by one.
    Copy->Assign(L);
    ASSERT_EQ(Copy->GetItems()->GetCount(), 3);  // the duplicate is kept, nothing is split
    EXPECT_EQ(Copy->GetItems()->Get(0), "red");
    EXPECT_EQ(Copy->GetItems()->Get(2), "two\nlines");
    EXPECT_EQ(Copy->GetListName(), "Colours");
    EXPECT_TRUE(Copy->GetSorted());
    EXPECT_EQ(Copy->GetDuplicates(), dupAccept);

    // Round-trips the holder through form-file text; the duplicates setting is written by its enum
    // name, which the search checks.
    const String Text = ComponentToText(H.get());
    EXPECT_NE(Text.find("Duplicates = dupAccept"), String::npos) << Text;
    std::unique_ptr<TComponent> Loaded(TextToComponent(Text));
    auto* H2 = dynamic_cast<TZYNListHolder*>(Loaded.get());
    ASSERT_NE(H2, nullptr);
    // Both the original list and its copy come back from the text.
    ASSERT_EQ(H2->GetLists()->GetCount(), 2);
    TZYNStrings* Back = H2->GetLists()->GetZYNStrings(0);
    EXPECT_EQ(Back->GetListName(), "Colours");
    // Equals compares item by item, so the duplicate and the embedded line break must both survive
    // the text form.
    EXPECT_TRUE(Back->GetItems()->Equals(L->GetItems()));
    EXPECT_TRUE(Back->GetSorted());
}

// --- log file ----------------------------------------------------------------------------------

TEST(LogFile, ComposesTheLineFromTheSwitches) {
    const String Name = Home() + "app.log";
    TZYNLogFile Log(nullptr);
    // With no file name set, Log neither writes nor raises.
    Log.Log("nowhere");  // no file: nothing happens
    Log.SetLogFile(Name);
    Log.SetLogHeader(true);
    Log.Log("first");  // a new file starts with the header
    Log.SetLogHeader(false);
    // The special and date switches combine into "Logged by User <date> second", the middle part
    // of the expected text.
    Log.SetLogSpecial(true);
    Log.SetLogDate(true);
    // The date text is produced with DateToStr, the same conversion the expected line is compared
    // against.
    const String Today = DateToStr(Now());
    Log.Log("second");
    Log.SetLogSpecial(false);
    Log.SetLogDate(false);
    // With only the time switch on, the line becomes " <time> third"; its leading space is why the
    // expected prefix ends with "\n ".
    Log.SetLogTime(true);
    Log.Log("third");
    const std::string Text = FileText(Name);
    const std::string Expected =
        "Generic Log File for my Application\nfirst\nLogged by User " + Today + " second\n ";
    // Only the prefix is compared, because the time text on the last line varies from run to run.
    ASSERT_EQ(Text.substr(0, Expected.size()), Expected);
    // " third\n" is 7 characters long, so the last 7 characters cover the line after its time
    // text.
    EXPECT_EQ(Text.substr(Text.size() - 7), " third\n");  // " <time> third"
}

TEST(LogFile, ClearLogEmptiesOrLeavesTheHeader) {
    const String Name = Home() + "clear.log";
    TZYNLogFile Log(nullptr);
    int Cleared = 0;
    // Counts the OnClear events, to show which ClearLog calls reach the event.
    Log.SetOnClear([&](TObject*) { ++Cleared; });
    Log.ClearLog();  // no file name: not even the event
    EXPECT_EQ(Cleared, 0);
    Log.SetLogFile(Name);
    Log.ClearLog();  // no file yet: the event only
    EXPECT_EQ(Cleared, 1);
    EXPECT_FALSE(std::filesystem::exists(Name));
    Log.Log("a line");
    // Without the header switch, clearing truncates the file to nothing.
    Log.ClearLog();
    EXPECT_EQ(FileText(Name), "");
    Log.SetLogHeader(true);
    // With the header switch on, clearing leaves only the header text and its line break.
    Log.SetHeader("My header");
    Log.Log("again");
    Log.ClearLog();
    EXPECT_EQ(FileText(Name), "My header\n");
}

TEST(LogFile, AnUnwritableFileRaisesTheIOError) {
    TZYNLogFile Log(nullptr);
    // The parent folders do not exist; setting the name succeeds, and the failure only shows when
    // Log tries to write.
    Log.SetLogFile(Home() + "missing/folder/app.log");
    EXPECT_THROW(Log.Log("x"), EInOutError);
}

// --- text replace ------------------------------------------------------------------------------

class TextReplaceTest : public ::testing::Test {
protected:
    // The fixture members are built anew for every test, inside the fresh home folder.
    String From = Home() + "from.txt";
    String To = Home() + "to.txt";
};

TEST_F(TextReplaceTest, EditsDropsAndInsertsLines) {
    WriteText(From, "alpha\nbeta\ngamma\ndelta\n");
    TZYNTextReplace R(nullptr);
    R.SetFileFrom(From);
    R.SetFileTo(To);
    std::string Numbers;
    int After = 0;
    R.SetAfterExecute([&](TObject*) { ++After; });
    // The handler gets the line by reference, so it can rewrite it; it also gets the 1-based line
    // number and a WriteLine flag that drops the line. AddNewString puts a line into the target
    // ahead of the current one.
    R.SetBeforeWrite([&](TObject*, String& Line, Integer LineNo, bool& WriteLine) {
        Numbers += std::to_string(LineNo);
        if (Line == "alpha") Line = "ALPHA";
        if (Line == "beta") WriteLine = false;
        if (Line == "gamma") R.AddNewString("inserted");
        if (Line == "delta") {
            WriteLine = false;
            R.AddNewString("not written: the line was dropped first");
        }
    });
    EXPECT_TRUE(R.Execute());
    EXPECT_EQ(FileText(To), "ALPHA\ninserted\ngamma\n");
    // "1234" shows the handler runs for every source line, dropped lines included.
    EXPECT_EQ(Numbers, "1234");
    // AfterExecute fires once per run.
    EXPECT_EQ(After, 1);
    // With a separate target, the source is only read.
    EXPECT_EQ(FileText(From), "alpha\nbeta\ngamma\ndelta\n");

    // Outside a run there is no target: the call is ignored.
    R.AddNewString("stray");
    EXPECT_EQ(FileText(To), "ALPHA\ninserted\ngamma\n");
}

TEST_F(TextReplaceTest, LimitsTheLinesAndReportsAnEmptySource) {
    WriteText(From, "1\n2\n3\n4\n5\n");
    TZYNTextReplace R(nullptr);
    R.SetFileFrom(From);
    R.SetFileTo(To);
    R.SetUseNoOfLines(true);
    R.SetNoOfLinesOnly(3);
    int Calls = 0;
    R.SetBeforeWrite([&](TObject*, String&, Integer, bool&) { ++Calls; });
    EXPECT_TRUE(R.Execute());
    EXPECT_EQ(FileText(To), "1\n2\n3\n");
    EXPECT_EQ(Calls, 3);

    WriteText(From, "");
    int After = 0;
    R.SetAfterExecute([&](TObject*) { ++After; });
    // An empty source makes Execute return false, but AfterExecute still fires and the target is
    // rewritten empty.
    EXPECT_FALSE(R.Execute());
    EXPECT_EQ(After, 1);
    EXPECT_EQ(FileText(To), "");
}

TEST_F(TextReplaceTest, ASourceThatIsTheTargetLosesNothing) {
    WriteText(From, "keep 1\nchange\nkeep 3\n");
    // Sets 0640 so the check below can show that rewriting the source in place keeps its mode.
    std::filesystem::permissions(From, std::filesystem::perms(0640));
    std::filesystem::create_symlink(From, Home() + "link.txt");
    TZYNTextReplace R(nullptr);
    R.SetFileFrom(From);
    R.SetFileTo(Home() + "link.txt");  // the same file under another name
    R.SetBeforeWrite([](TObject*, String& Line, Integer, bool&) {
        if (Line == "change") Line = "changed";
    });
    EXPECT_TRUE(R.Execute());
    // The run through the link edits the source itself.
    EXPECT_EQ(FileText(From), "keep 1\nchanged\nkeep 3\n");
    EXPECT_EQ(std::filesystem::status(From).permissions(), std::filesystem::perms(0640));

    R.SetFileTo(From);
    R.SetBeforeWrite([](TObject*, String&, Integer LineNo, bool&) {
        if (LineNo == 2) throw std::runtime_error("handler failed");
    });
    EXPECT_THROW(R.Execute(), std::runtime_error);
    // A failed run leaves the file as it was and no temporary file beside it.
    EXPECT_EQ(FileText(From), "keep 1\nchanged\nkeep 3\n");
    int Files = 0;
    // The || counts link.txt once, although is_regular_file follows the link to from.txt.
    for (const auto& E : std::filesystem::directory_iterator(Home().c_str()))
        Files += E.is_regular_file() || E.is_symlink();
    EXPECT_EQ(Files, 2);  // from.txt and link.txt
}

TEST_F(TextReplaceTest, FilesAreClosedAfterAFailureAndRunsDoNotShareState) {
    WriteText(From, "a\nb\n");
    const String Other = Home() + "other.txt";
    WriteText(Other, "x\n");
    TZYNTextReplace First(nullptr), Second(nullptr);
    First.SetFileFrom(From);
    First.SetFileTo(To);
    Second.SetFileFrom(Other);
    Second.SetFileTo(Home() + "other-out.txt");
    // The second run starts inside the first one's handler; each writes only into its own
    // target.
    First.SetBeforeWrite([&](TObject*, String& Line, Integer, bool&) {
        if (Line == "a") {
            // A nested run of another instance, started from inside this handler.
            Second.Execute();
            // First's insert still lands before "a" in First's own target, so the nested run did
            // not take over First's output.
            First.AddNewString("first's insert");
        }
    });
    Second.SetBeforeWrite([&](TObject*, String&, Integer, bool&) { Second.AddNewString("second's insert"); });
    EXPECT_TRUE(First.Execute());
    EXPECT_EQ(FileText(To), "first's insert\na\nb\n");
    EXPECT_EQ(FileText(Home() + "other-out.txt"), "second's insert\nx\n");

    First.SetBeforeWrite([](TObject*, String&, Integer, bool&) { throw std::runtime_error("stop"); });
    // Counts the entries in /proc/self/fd before and after a failing run; equal counts show that
    // both files were closed when the handler threw.
    const auto OpenBefore = std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                          std::filesystem::directory_iterator());
    EXPECT_THROW(First.Execute(), std::runtime_error);
    const auto OpenAfter = std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                         std::filesystem::directory_iterator());
    EXPECT_EQ(OpenAfter, OpenBefore);

    TZYNTextReplace Empty(nullptr);
    Empty.SetFileTo(To);
    // Catching the exception, rather than using EXPECT_THROW, lets the test compare the message
    // raised for a missing source name.
    try {
        Empty.Execute();
        ADD_FAILURE();
    } catch (const Exception& E) {
        EXPECT_EQ(E.GetMessage(), "Filename not supplied");
    }
}

}  // namespace
