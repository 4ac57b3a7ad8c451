// Deleting into the freedesktop trash, checked with the trash program other desktops use.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/shell/fileoperation.h"
#include "platform/win32/recyclebin.h"
#include "tests/helpers/filetext.h"
#include "tests/windowfixture.h"
#include "tests/helpers/commandoutput.h"

namespace fs = std::filesystem;

namespace {

std::string Home() {
    return std::getenv("HOME");
}

std::string Read(const std::string& Path) {
    return FileText(Path, "<missing>");
}

// The entries trash-list shows for items that came from below Folder (other file systems'
// trashes may hold items of tests running beside this one).
int ListedFrom(const std::string& Folder) {
    std::istringstream Lines(CommandOutput("trash-list 2>&1"));
    int Count = 0;
    for (std::string Line; std::getline(Lines, Line);)
        Count += Line.find(" " + Folder + "/") != std::string::npos;
    return Count;
}

int Delete(const std::string& Path, FILEOP_FLAGS Flags) {
    const std::string From = Path + '\0' + '\0';
    SHFILEOPSTRUCTA Op{};
    Op.wFunc = FO_DELETE;
    Op.pFrom = From.c_str();
    Op.fFlags = Flags;
    return SHFileOperationA(&Op);
}

const FILEOP_FLAGS Quiet = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;

class TrashTest : public TWindowTest {};

}  // namespace

// trash-cli lists what we trashed with its original path and restores it; names that need
// escaping and names that are taken both come through.
TEST_F(TrashTest, TrashedItemsAreListedAndRestoredByTheTrashProgram) {
    ASSERT_FALSE(CommandOutput("command -v trash-list").empty()) << "trash-cli is missing (scripts/setup.sh)";
    const std::string Dir = Home() + "/docs";
    const std::string Odd = Dir + "/50% off & m\xc3\xa9nu.txt";
    fs::create_directories(Dir + "/folder");
    std::ofstream(Dir + "/folder/inner.txt") << "inner";
    std::ofstream(Odd) << "odd";
    std::ofstream(Dir + "/same.txt") << "first";
    ASSERT_EQ(Delete(Dir + "/same.txt", Quiet | FOF_ALLOWUNDO), 0);
    std::ofstream(Dir + "/same.txt") << "second";
    ASSERT_EQ(Delete(Dir + "/same.txt", Quiet | FOF_ALLOWUNDO), 0);
    ASSERT_EQ(Delete(Odd, Quiet | FOF_ALLOWUNDO), 0);
    ASSERT_EQ(Delete(Dir + "/folder", Quiet | FOF_ALLOWUNDO), 0);
    EXPECT_FALSE(fs::exists(Odd));
    EXPECT_FALSE(fs::exists(Dir + "/folder"));

    const std::string Trash = Home() + "/.local/share/Trash";
    EXPECT_EQ(Read(Trash + "/files/same.txt"), "first");
    EXPECT_EQ(Read(Trash + "/files/same_2.txt"), "second");
    const std::string Info = Read(Trash + "/info/50% off & m\xc3\xa9nu.txt.trashinfo");
    EXPECT_EQ(Info.rfind("[Trash Info]\nPath=" + Dir + "/50%25%20off%20%26%20m%C3%A9nu.txt\n"
                         "DeletionDate=", 0), 0u) << Info;

    const std::string Listed = CommandOutput("trash-list 2>&1");
    EXPECT_NE(Listed.find(" " + Odd + "\n"), std::string::npos) << Listed;
    EXPECT_NE(Listed.find(" " + Dir + "/folder\n"), std::string::npos) << Listed;
    EXPECT_EQ(ListedFrom(Dir), 4) << Listed;

    // Restore the folder (the only item trashed from below that path).
    CommandOutput("cd '" + Dir + "' && echo 0 | trash-restore '" + Dir + "/folder' >/dev/null 2>&1");
    EXPECT_EQ(Read(Dir + "/folder/inner.txt"), "inner");
    EXPECT_EQ(ListedFrom(Dir), 3);
}

// Deleting what is already in the trash removes it with its entry; trashing it again would
// leave an entry pointing at nothing.
TEST_F(TrashTest, DeletingATrashedItemRemovesItAndItsEntry) {
    const std::string File = Home() + "/twice.txt";
    std::ofstream(File) << "twice";
    String TrashedAs;
    ASSERT_EQ(ZynMoveToTrash(File, &TrashedAs), 0);
    ASSERT_EQ(Delete(TrashedAs, Quiet | FOF_ALLOWUNDO), 0);
    const std::string Trash = Home() + "/.local/share/Trash";
    EXPECT_TRUE(fs::is_empty(Trash + "/files"));
    EXPECT_TRUE(fs::is_empty(Trash + "/info"));
    EXPECT_EQ(ListedFrom(Home()), 0);
}

TEST_F(TrashTest, DeleteWithoutUndoRemovesForGoodAndTouchesNoTrash) {
    const std::string Dir = Home() + "/gone";
    fs::create_directories(Dir + "/deep/er");
    std::ofstream(Dir + "/deep/er/f") << "f";
    fs::create_symlink("/etc", Dir + "/deep/etc");  // removed, never followed
    chmod((Dir + "/deep").c_str(), 0500);
    ASSERT_EQ(Delete(Dir, Quiet), 0);
    EXPECT_FALSE(fs::exists(Dir));
    EXPECT_TRUE(fs::exists("/etc/passwd"));
    EXPECT_FALSE(fs::exists(Home() + "/.local/share/Trash/info"));
}

// An item on another file system goes to that file system's own trash, with its path
// relative to the top of that file system.
TEST_F(TrashTest, ItemsOnAnotherFileSystemGoToItsTopTrash) {
    struct stat HomeSt {}, ShmSt {};
    if (stat("/dev/shm", &ShmSt) != 0 || access("/dev/shm", W_OK) != 0 ||
        (stat(Home().c_str(), &HomeSt), HomeSt.st_dev == ShmSt.st_dev))
        GTEST_SKIP() << "no second writable file system";
    char Pattern[] = "/dev/shm/zyntrash-XXXXXX";
    ASSERT_NE(mkdtemp(Pattern), nullptr);
    const std::string Dir = Pattern, File = Dir + "/away.txt";
    std::ofstream(File) << "away";
    String TrashedAs;
    ASSERT_EQ(ZynMoveToTrash(File, &TrashedAs), 0);
    // /dev/shm may itself be the top, or lie inside a larger tmpfs.
    const std::string Top = TrashedAs.substr(0, TrashedAs.find("/.Trash-"));
    EXPECT_EQ(TrashedAs, Top + "/.Trash-" + std::to_string(getuid()) + "/files/away.txt");
    EXPECT_EQ(Read(TrashedAs), "away");
    const std::string InfoPath =
        Top + "/.Trash-" + std::to_string(getuid()) + "/info/away.txt.trashinfo";
    const std::string Info = Read(InfoPath);
    EXPECT_NE(Info.find("\nPath=" + File.substr(Top.size() + 1) + "\n"), std::string::npos) << Info;
    fs::remove(TrashedAs);
    fs::remove(InfoPath);
    fs::remove_all(Dir);
}
