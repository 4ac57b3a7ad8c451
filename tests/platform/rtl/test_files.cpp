/*
 * Checks the file-name helpers on fixed strings, then works on a real folder under HOME named
 * after the running test: making, renaming and deleting files and folders, raw handle reads and
 * writes, searches with masks and attribute filters, and attribute and date stamps. Before each
 * FilesTest test, SetUp builds the folder with a Sub/deeper tree. Its Write helper lays down files
 * through a raw handle, and its Find helper gathers search results into a sorted set so they
 * compare regardless of order.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/files.h"
#include "platform/rtl/strings.h"

namespace {

TEST(FileNamesTest, ExtractAndChange) {
    // Each row gives a full name and its four expected parts. "/a/.bashrc" yields ".bashrc" as the
    // extension because the extension runs from the last dot after the last delimiter, even when
    // that dot starts the name. "/a.b/c" shows that a dot in a folder name is not an extension.
    // "/a/b/" keeps the delimiter in Path and drops it in Dir, but for "/" Dir stays "/".
    struct {
        const char* Name;
        const char* Path;
        const char* Dir;
        const char* File;
        const char* Ext;
    } Cases[] = {
        {"/home/u/doc.txt", "/home/u/", "/home/u", "doc.txt", ".txt"},
        {"/doc", "/", "/", "doc", ""},
        {"doc.tar.gz", "", "", "doc.tar.gz", ".gz"},
        {"/a.b/c", "/a.b/", "/a.b", "c", ""},
        {"/a/.bashrc", "/a/", "/a", ".bashrc", ".bashrc"},
        {"/a/b/", "/a/b/", "/a/b", "", ""},
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(ExtractFilePath(C.Name), C.Path) << C.Name;
        EXPECT_EQ(ExtractFileDir(C.Name), C.Dir) << C.Name;
        EXPECT_EQ(ExtractFileName(C.Name), C.File) << C.Name;
        EXPECT_EQ(ExtractFileExt(C.Name), C.Ext) << C.Name;
    }
    // Only a dot after the last delimiter counts, so "/a.d/doc" gets ".ini" appended rather than
    // replacing "d/doc". An empty new extension strips the old one.
    EXPECT_EQ(ChangeFileExt("/a/doc.txt", ".bak"), "/a/doc.bak");
    EXPECT_EQ(ChangeFileExt("/a.d/doc", ".ini"), "/a.d/doc.ini");
    EXPECT_EQ(ChangeFileExt("doc.txt", ""), "doc");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a/"), "/a/");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/a/"), "/a");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");
    // "." and ".." are resolved, doubled delimiters collapse, and ".." at the root stays at the
    // root. A relative name is joined onto the current directory.
    EXPECT_EQ(ExpandFileName("/a/./b/../c"), "/a/c");
    EXPECT_EQ(ExpandFileName("/../x//y"), "/x/y");
    EXPECT_EQ(ExpandFileName("rel"), IncludeTrailingPathDelimiter(GetCurrentDir()) + "rel");
    // Masks compare without case, and "*.*" also matches a name with no dot. "?" needs exactly one
    // character, so "ab" fails "a?b". "*ab?" on "abcabd" needs the star to move past the first
    // "ab" so that "abd" supplies the last three characters.
    EXPECT_TRUE(MatchesMask("Report.TXT", "*.txt"));
    EXPECT_TRUE(MatchesMask("noext", "*.*"));
    EXPECT_TRUE(MatchesMask("a1b", "a?b"));
    EXPECT_FALSE(MatchesMask("ab", "a?b"));
    EXPECT_TRUE(MatchesMask("abcabd", "*ab?"));
    EXPECT_FALSE(MatchesMask("abc", "*.txt"));
}

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's own name becomes the folder name, so each test gets a separate tree.
        // ForceDirectories makes FDir, Sub and Sub/deeper in one call.
        FDir = IncludeTrailingPathDelimiter(std::getenv("HOME")) +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        ASSERT_TRUE(ForceDirectories(FDir + "Sub/deeper"));
    }
    // Fails the test if the handle is negative or if fewer bytes than Length(Text) are written.
    void Write(const String& Name, const String& Text) {
        Integer H = FileCreate(FDir + Name);
        ASSERT_GE(H, 0);
        ASSERT_EQ(FileWrite(H, Text.data(), static_cast<LongWord>(Text.size())), Length(Text));
        FileClose(H);
    }
    // FindClose is reached only when FindFirst returned 0; otherwise an empty set comes back.
    std::set<String> Find(const String& Mask, Integer Attr) {
        std::set<String> Names;
        TSearchRec F;
        if (FindFirst(FDir + Mask, Attr, F) == 0) {
            do Names.insert(F.Name);
            while (FindNext(F) == 0);
            FindClose(F);
        }
        return Names;
    }
    String FDir;
};

TEST_F(FilesTest, FoldersAndFiles) {
    EXPECT_TRUE(DirectoryExists(FDir + "Sub/deeper"));
    EXPECT_FALSE(FileExists(FDir + "Sub"));
    EXPECT_THROW(ForceDirectories(""), EInOutError);
    Write("one.txt", "hello");
    EXPECT_TRUE(FileExists(FDir + "one.txt"));
    EXPECT_FALSE(DirectoryExists(FDir + "one.txt"));
    Write("two.txt", "x");
    EXPECT_FALSE(RenameFile(FDir + "one.txt", FDir + "two.txt"));  // no overwrite
    EXPECT_TRUE(RenameFile(FDir + "one.txt", FDir + "three.txt"));
    EXPECT_FALSE(FileExists(FDir + "one.txt"));
    // DeleteFile refuses a folder, and deleting the same file a second time fails.
    EXPECT_FALSE(DeleteFile(FDir + "Sub"));
    EXPECT_TRUE(DeleteFile(FDir + "three.txt"));
    EXPECT_FALSE(DeleteFile(FDir + "three.txt"));
    EXPECT_FALSE(RemoveDir(FDir + "Sub"));  // not empty
    EXPECT_TRUE(RemoveDir(FDir + "Sub/deeper"));
    // CreateDir succeeds once and fails while the folder already exists.
    EXPECT_TRUE(CreateDir(FDir + "Sub/new"));
    EXPECT_FALSE(CreateDir(FDir + "Sub/new"));

    Integer H = FileOpen(FDir + "two.txt", fmOpenReadWrite);
    ASSERT_GE(H, 0);
    // Seeking with origin 2 returns the new position 1 because the file holds "x". Writing "yz"
    // there makes 3 bytes, so a read of up to 8 bytes from offset 0 returns 3. Buf was zeroed, so
    // it ends in NUL for EXPECT_STREQ.
    EXPECT_EQ(FileSeek(H, 0, 2), 1);
    EXPECT_EQ(FileWrite(H, "yz", 2), 2);
    char Buf[8] = {};
    EXPECT_EQ(FileSeek(H, 0, 0), 0);
    EXPECT_EQ(FileRead(H, Buf, sizeof Buf), 3);
    EXPECT_STREQ(Buf, "xyz");
    FileClose(H);
    // FileOpen returns -1 both for a missing name and for a folder.
    EXPECT_EQ(FileOpen(FDir + "missing", fmOpenRead), -1);
    EXPECT_EQ(FileOpen(FDir + "Sub", fmOpenRead), -1);
    // Drive 9 reports -1 for free space here, while for drive 1 the size is at least the free
    // space.
    EXPECT_GT(DiskFree(0), 0);
    EXPECT_GE(DiskSize(1), DiskFree(1));
    EXPECT_EQ(DiskFree(9), -1);
}

TEST_F(FilesTest, FindFirstWithAttributeMasks) {
    Write("a.txt", "12345");
    Write("B.TXT", "");
    Write(".hidden", "");
    Write("ro.dat", "");
    ASSERT_EQ(FileSetAttr(FDir + "ro.dat", faReadOnly), 0);

    using S = std::set<String>;
    // With attribute 0, the dot-file, the folders and "." and ".." are left out, but the read-only
    // file is still listed.
    EXPECT_EQ(Find("*", 0), (S{"B.TXT", "a.txt", "ro.dat"}));
    EXPECT_EQ(Find("*.*", faArchive | faReadOnly), (S{"B.TXT", "a.txt", "ro.dat"}));
    EXPECT_EQ(Find("*.txt", 0), (S{"B.TXT", "a.txt"}));
    // "?.TxT" matches without case and "?" takes one character, so only the two one-letter names
    // qualify.
    EXPECT_EQ(Find("?.TxT", 0), (S{"B.TXT", "a.txt"}));
    EXPECT_EQ(Find("*", faHidden), (S{".hidden", "B.TXT", "a.txt", "ro.dat"}));
    // faDirectory adds ".", ".." and Sub but still leaves out the dot-file; only faAnyFile lists
    // everything.
    EXPECT_EQ(Find("*", faDirectory), (S{".", "..", "B.TXT", "Sub", "a.txt", "ro.dat"}));
    EXPECT_EQ(Find("*", faAnyFile), (S{".", "..", ".hidden", "B.TXT", "Sub", "a.txt", "ro.dat"}));
    EXPECT_EQ(Find("sub", faDirectory), (S{"Sub"}));

    TSearchRec F;
    ASSERT_EQ(FindFirst(FDir + "a.txt", faAnyFile, F), 0);
    EXPECT_EQ(F.Name, "a.txt");
    EXPECT_EQ(F.Size, 5);
    // A freshly written file reports only faArchive, and its Time equals FileAge's packed stamp.
    // Converted, that stamp lies within 1.0 of Now.
    EXPECT_EQ(F.Attr, faArchive);
    EXPECT_EQ(F.Time, FileAge(FDir + "a.txt"));
    EXPECT_NEAR(FileDateToDateTime(F.Time), Now(), 1.0);
    // A search for one exact name yields just that entry and then ERROR_NO_MORE_FILES.
    EXPECT_EQ(FindNext(F), ERROR_NO_MORE_FILES);
    FindClose(F);
    ASSERT_EQ(FindFirst(FDir + "Sub", faDirectory, F), 0);
    EXPECT_EQ(F.Attr, faDirectory);
    // No match in an existing folder gives ERROR_FILE_NOT_FOUND, while a missing folder in the
    // path gives ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(FindFirst(FDir + "*.none", faAnyFile, F), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirst(FDir + "nowhere/*", faAnyFile, F), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(FindFirst(FDir + "Sub", 0, F), ERROR_FILE_NOT_FOUND);  // folders need faDirectory
}

TEST_F(FilesTest, AttributesAndDates) {
    Write("f.txt", "x");
    Write(".dot", "x");
    EXPECT_EQ(FileGetAttr(FDir + "f.txt"), faArchive);
    // A name that begins with a dot also reports faHidden.
    EXPECT_EQ(FileGetAttr(FDir + ".dot"), faArchive | faHidden);
    EXPECT_EQ(FileGetAttr(FDir + "Sub"), faDirectory);
    // For a missing name FileGetAttr returns -1, whereas FileSetAttr returns ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(FileGetAttr(FDir + "none"), -1);
    EXPECT_EQ(FileSetAttr(FDir + "f.txt", faReadOnly | faArchive), 0);
    EXPECT_EQ(FileGetAttr(FDir + "f.txt"), faArchive | faReadOnly);
    // Setting faArchive alone clears the read-only bit set just before.
    EXPECT_EQ(FileSetAttr(FDir + "f.txt", faArchive), 0);
    EXPECT_EQ(FileGetAttr(FDir + "f.txt"), faArchive);
    EXPECT_EQ(FileSetAttr(FDir + "none", 0), ERROR_FILE_NOT_FOUND);

    const TDateTime When = EncodeDate(2001, 9, 8) + EncodeTime(7, 6, 4, 0);
    // Packing and unpacking this date and time gives back exactly the same TDateTime, and
    // 1979-12-31 packs to 0.
    const Integer Packed = DateTimeToFileDate(When);
    EXPECT_DOUBLE_EQ(FileDateToDateTime(Packed), When);
    EXPECT_EQ(DateTimeToFileDate(EncodeDate(1979, 12, 31)), 0);
    EXPECT_EQ(FileSetDate(FDir + "f.txt", Packed), 0);
    // FileSetDate stores the packed value that FileAge reads back; FileAge gives -1 for a folder
    // and for a missing name.
    EXPECT_EQ(FileAge(FDir + "f.txt"), Packed);
    EXPECT_EQ(FileAge(FDir + "Sub"), -1);
    EXPECT_EQ(FileAge(FDir + "none"), -1);
    EXPECT_THROW(FileDateToDateTime(0), EConvertError);  // day 0 of month 0
}

}  // namespace
