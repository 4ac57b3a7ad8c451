// The file collector and the file holder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/classes/formfile.h"
#include "platform/classes/streams.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/files.h"
#include "system/zyntfilecollector.h"
#include "system/zyntfileholder.h"
#include "tests/helpers/filetext.h"

namespace fs = std::filesystem;

namespace {

String Home() {
    // The trailing slash lets callers append bare names like "notes.txt".
    return String(std::getenv("HOME")) + "/";
}

void WriteText(const String& Name, const std::string& Text) {
    // Binary mode keeps the newline as one byte, so "embedded\ncontent" is 8 + 1 + 7 = 16 bytes,
    // the size the holder test expects.
    std::ofstream(Name, std::ios::binary) << Text;
}

// --- file collector ----------------------------------------------------------------------------

// root/ b.txt B.txt a.log   sub/ c.txt d.log   sub/back -> root (a loop)   empty/
class FileCollectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Root = Home() + "tree";
        fs::create_directories(Root + "/sub");
        fs::create_directories(Root + "/empty");
        for (const char* Name : {"/b.txt", "/B.txt", "/a.log", "/sub/c.txt", "/sub/d.log"})
            WriteText(Root + Name, Name);
        // The link makes a cycle, sub/back pointing back at Root; the collector is expected to
        // skip it rather than walk the tree again.
        fs::create_directory_symlink(Root, Root + "/sub/back");
        // The doubled delimiter is normalised: GetInitialDirectory later returns Root with a
        // single trailing slash.
        C.SetInitialDirectory(Root + "//");
        C.SetOnDirectoryFound([this](TObject*, const String& Dir, bool&) { Dirs.push_back(Dir); });
        C.SetOnDone([this](TObject*) { ++Done; });
    }
    std::vector<String> Located() const {
        std::vector<String> Out;
        for (Integer I = 0; I < C.GetLocatedObjects()->GetCount(); ++I)
            Out.push_back(C.GetLocatedObjects()->Get(I).substr(Root.size() + 1));
        return Out;
    }
    String Root;
    TZYNFileCollector C{nullptr};
    std::vector<String> Dirs;
    int Done = 0;
};

TEST_F(FileCollectorTest, EachMaskWalksTheTreeOnceWithoutFollowingALoop) {
    // Masks are split at ';' and matched regardless of case, so *.TXT finds .txt files. Each mask
    // runs its own full walk, which is why every folder reaches OnDirectoryFound twice.
    C.SetFileMask("*.TXT;*.log");
    EXPECT_TRUE(C.Execute());
    EXPECT_EQ(C.GetInitialDirectory(), Root + "/");
    // Both case-differing names are kept, sorted per folder, .txt before .log; the link back
    // to the root is not walked.
    EXPECT_EQ(Located(), (std::vector<String>{"B.txt", "b.txt", "sub/c.txt", "a.log", "sub/d.log"}));
    // Folders arrive sorted, each with a trailing delimiter: root, empty, sub; the looping link
    // under sub is not among them.
    const std::vector<String> OneWalk = {Root + "/", Root + "/empty/", Root + "/sub/"};
    std::vector<String> TwoWalks = OneWalk;
    TwoWalks.insert(TwoWalks.end(), OneWalk.begin(), OneWalk.end());
    EXPECT_EQ(Dirs, TwoWalks);
    EXPECT_EQ(Done, 1);
}

TEST_F(FileCollectorTest, AnswersFromEveryMaskAndStopsWhenAHandlerSaysSo) {
    // The first mask finds files only below the start folder, the last none at all.
    C.SetFileMask("c.*;*.none");
    EXPECT_TRUE(C.Execute());
    EXPECT_EQ(Located(), std::vector<String>{"sub/c.txt"});
    C.SetFileMask("*.none");
    EXPECT_FALSE(C.Execute());

    // Without sub-folders only the root's two .txt files are found.
    C.SetDoSubDirectories(false);
    C.SetFileMask("*.txt");
    EXPECT_TRUE(C.Execute());
    EXPECT_EQ(Located(), (std::vector<String>{"B.txt", "b.txt"}));

    C.SetDoSubDirectories(true);
    C.SetFileMask("*.txt;*.log");
    // Setting Continue false stops the whole run after the current file. b.txt is still listed,
    // and neither sub-folders nor the second mask are visited. Execute still returns true because
    // something was found.
    C.SetOnFileFound([](TObject*, const String& File, bool& Continue) {
        if (ExtractFileName(File) == "b.txt") Continue = false;
    });
    Dirs.clear();
    EXPECT_TRUE(C.Execute());
    EXPECT_EQ(Located(), (std::vector<String>{"B.txt", "b.txt"}));
    EXPECT_EQ(Dirs.size(), 1u);  // neither sub-folders nor the second mask
    // This test made four Execute calls, and Done counts each of them.
    EXPECT_EQ(Done, 4);  // every run, the stopped one too
}

TEST_F(FileCollectorTest, AnEmptyStartFolderMeansTheCurrentOne) {
    ASSERT_TRUE(SetCurrentDir(Root + "/sub"));
    // An empty start folder becomes the current directory with a trailing delimiter.
    C.SetInitialDirectory("");
    C.SetFileMask("*.log");
    EXPECT_TRUE(C.Execute());
    EXPECT_EQ(C.GetInitialDirectory(), Root + "/sub/");
    EXPECT_EQ(C.GetLocatedObjects()->Get(0), Root + "/sub/d.log");
}

// --- file holder -------------------------------------------------------------------------------

TEST(FileHolder, EmbedsAFileInTheFormFileAndWritesItBack) {
    const String Source = Home() + "notes.txt";
    WriteText(Source, "embedded\ncontent");
    auto H = std::make_unique<TZYNFileHolder>(nullptr);
    TZYNStoredFile* F = H->GetFiles()->Add();
    EXPECT_EQ(F->GetDisplayName(), "No File Stored");
    // A missing source raises nothing and leaves the item empty.
    F->LoadFromFile(Home() + "missing.txt");  // changes nothing
    EXPECT_TRUE(F->Empty());
    F->LoadFromFile(Source);
    EXPECT_EQ(F->GetNameOfFile(), "notes.txt");
    // FilePath holds the folder without its trailing delimiter, unlike Home().
    EXPECT_EQ(F->GetFilePath(), Home().substr(0, Home().size() - 1));
    EXPECT_EQ(F->GetFileSize(), 16);
    // The stored date is the source file's age converted to a date-time value.
    EXPECT_EQ(F->GetFileDate(), FileDateToDateTime(FileAge(Source)));
    F->SetNameOfFile("renamed.txt");  // only the form file sets it
    EXPECT_EQ(F->GetDisplayName(), "notes.txt");
    // A second item left empty, to check that only items with data write content.
    H->GetFiles()->Add();  // an empty item: no content written

    const String Text = ComponentToText(H.get());
    // The content is written as a binary block in braces, and only once: the empty item writes no
    // FileContents at all.
    EXPECT_NE(Text.find("FileContents = {"), String::npos);
    EXPECT_EQ(Text.find("FileContents"), Text.rfind("FileContents"));
    std::unique_ptr<TComponent> Loaded(TextToComponent(Text));
    auto* H2 = dynamic_cast<TZYNFileHolder*>(Loaded.get());
    ASSERT_EQ(H2->GetFiles()->GetCount(), 2);
    TZYNStoredFile* Back = H2->GetFiles()->GetZYNStoredFile(0);
    EXPECT_EQ(Back->GetNameOfFile(), "notes.txt");
    EXPECT_EQ(Back->GetFileSize(), 16);
    EXPECT_EQ(Back->GetFileDate(), F->GetFileDate());

    // SaveToFile writes the stored bytes back unchanged.
    H2->SaveToFile(0, Home() + "out.txt");
    EXPECT_EQ(FileText(Home() + "out.txt"), "embedded\ncontent");
    // An empty item and an out-of-range index (5 with two items) both write nothing, and
    // SaveToTempFile on index 2 returns an empty string.
    H2->SaveToFile(1, Home() + "empty.txt");
    H2->SaveToFile(5, Home() + "empty.txt");
    EXPECT_FALSE(fs::exists(Home() + "empty.txt"));
    EXPECT_EQ(H2->SaveToTempFile(2), "");

    // SaveToTempFile places its files under TMPDIR; each call makes a new name starting with
    // "tmp".
    setenv("TMPDIR", Home().c_str(), 1);
    const String Temp1 = H2->SaveToTempFile(0), Temp2 = H2->SaveToTempFile(0);
    EXPECT_NE(Temp1, Temp2);
    EXPECT_EQ(ExtractFilePath(Temp1), Home());
    EXPECT_EQ(ExtractFileName(Temp1).substr(0, 3), "tmp");
    EXPECT_EQ(FileText(Temp2), "embedded\ncontent");

    TMemoryStream M;
    // The stream starts with 26 older bytes. After SaveToStream it holds only the 16 stored bytes,
    // so the content replaces what was there instead of being appended.
    M.Write("old content that is longer", 26);
    Back->SaveToStream(&M);
    EXPECT_EQ(std::string(static_cast<char*>(M.GetMemory()), M.GetSize()), "embedded\ncontent");
    // Clear empties the data, the stored name and the size.
    Back->Clear();
    EXPECT_TRUE(Back->Empty());
    EXPECT_EQ(Back->GetNameOfFile(), "");
    EXPECT_EQ(Back->GetFileSize(), 0);
}

}  // namespace
