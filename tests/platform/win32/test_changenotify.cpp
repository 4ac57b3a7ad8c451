/*
 * Tests the folder change notifications. A handle from FindFirstChangeNotificationA is signalled
 * when a change matching its filter happens in the watched folder, or, with the subtree flag, in
 * its subfolders. The handle stays signalled until FindNextChangeNotification re-arms it, and it
 * keeps changes that arrive in the meantime. Before each test the fixture makes HOME/watched with
 * a sub folder, and Touch creates files in it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/rtl/files.h"
#include "platform/win32/changenotify.h"

namespace {

class ChangeNotifyTest : public ::testing::Test {
protected:
    void SetUp() override {
        Root = IncludeTrailingPathDelimiter(std::getenv("HOME")) + "watched";
        ForceDirectories(Root + "/sub");
    }
    // Opening the stream creates the file, which is a file name change and so what
    // FILE_NOTIFY_CHANGE_FILE_NAME watches.
    void Touch(const String& Name) { std::ofstream(Root + "/" + Name) << "x"; }
    String Root;
};

}  // namespace

TEST_F(ChangeNotifyTest, SignalsOncePerArmingAndKeepsLaterChanges) {
    HANDLE H = FindFirstChangeNotificationA(Root.c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME);
    ASSERT_NE(H, INVALID_HANDLE_VALUE);
    // Nothing has changed yet, so a short wait times out.
    EXPECT_EQ(WaitForSingleObject(H, 50), WAIT_TIMEOUT);
    Touch("a.txt");
    EXPECT_EQ(WaitForSingleObject(H, 2000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(H, 0), WAIT_OBJECT_0);  // stays signalled until re-armed
    Touch("b.txt");  // happens while signalled: kept for after re-arming
    ASSERT_TRUE(FindNextChangeNotification(H));
    EXPECT_EQ(WaitForSingleObject(H, 2000), WAIT_OBJECT_0);
    ASSERT_TRUE(FindNextChangeNotification(H));
    // The wait after the first re-arm consumed b.txt, so nothing is pending after this re-arm.
    EXPECT_EQ(WaitForSingleObject(H, 100), WAIT_TIMEOUT);
    ASSERT_TRUE(RenameFile(Root + "/a.txt", Root + "/c.txt"));
    EXPECT_EQ(WaitForSingleObject(H, 2000), WAIT_OBJECT_0);
    EXPECT_TRUE(FindCloseChangeNotification(H));
}

TEST_F(ChangeNotifyTest, FilterAndSubtreeDecideWhatCounts) {
    HANDLE Flat = FindFirstChangeNotificationA(Root.c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME);
    HANDLE Deep = FindFirstChangeNotificationA(Root.c_str(), TRUE, FILE_NOTIFY_CHANGE_FILE_NAME);
    HANDLE Dirs = FindFirstChangeNotificationA(Root.c_str(), FALSE, FILE_NOTIFY_CHANGE_DIR_NAME);
    Touch("sub/inner.txt");
    EXPECT_EQ(WaitForSingleObject(Deep, 2000), WAIT_OBJECT_0);
    // inner.txt is in sub, so only the subtree watch sees it; the directory filter ignores file
    // names.
    EXPECT_EQ(WaitForSingleObject(Flat, 100), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(Dirs, 0), WAIT_TIMEOUT);

    // A folder made after the watch started is followed too.
    ASSERT_TRUE(ForceDirectories(Root + "/new"));
    EXPECT_EQ(WaitForSingleObject(Dirs, 2000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(Flat, 100), WAIT_TIMEOUT);
    // The first re-arm and wait drain any signal Deep still holds. The second re-arm then leaves
    // it clear, so the next signal must come from late.txt.
    FindNextChangeNotification(Deep);
    WaitForSingleObject(Deep, 100);  // lets the watch see the new folder
    FindNextChangeNotification(Deep);
    Touch("new/late.txt");
    EXPECT_EQ(WaitForSingleObject(Deep, 2000), WAIT_OBJECT_0);
    for (HANDLE H : {Flat, Deep, Dirs}) FindCloseChangeNotification(H);
}

TEST_F(ChangeNotifyTest, BadArgumentsFail) {
    // A nonzero filter on a missing folder fails on the path; a zero filter on a real folder fails
    // as a bad parameter.
    EXPECT_EQ(FindFirstChangeNotificationA((Root + "/missing").c_str(), FALSE, 1),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(FindFirstChangeNotificationA(Root.c_str(), FALSE, 0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}
