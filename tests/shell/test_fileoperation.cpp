// The file-operation engine on real files: trees copied faithfully, moves that lose nothing,
// the user's answers, the progress and error windows.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/shell/fileoperation.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/stdctrls.h"
#include "platform/win32/winerror.h"
#include "tests/helpers/filetext.h"
#include "tests/windowfixture.h"

namespace fs = std::filesystem;

namespace {

// Drives SHFileOperationA on real files under the folder named by HOME, then checks the results on
// disk with std::filesystem and stat. Each test builds its own tree with Write and passes
// double-NUL name lists made by List. Run rebuilds the shared Op structure on every call, so
// anything the engine writes back, such as fAnyOperationsAborted or hNameMappings, belongs to the
// most recent call. Dialog answers are set up with ZynWhenModal before the Run that raises them,
// and they are used in the order the questions appear.
std::string Home() {
    return std::getenv("HOME");
}

void Write(const std::string& Path, const std::string& Text) {
    // Parent folders are made first, so a test can write a deep path such as src/tree/sub/b.txt in
    // one call; binary mode writes NUL and 0xff bytes unchanged.
    fs::create_directories(fs::path(Path).parent_path());
    std::ofstream(Path, std::ios::binary) << Text;
}

std::string Read(const std::string& Path) {
    return FileText(Path, "<missing>");
}

// A double-NUL list of names.
std::string List(std::initializer_list<std::string> Names) {
    std::string L;
    // Each name gets its own NUL and one more NUL ends the list, so {"a","b"} becomes "a\0b\0\0";
    // an empty list is a single NUL, which c_str follows with a second.
    for (const auto& N : Names) L += N + '\0';
    return L + '\0';
}

class FileOperationTest : public TWindowTest {
protected:
    // Op is reset to all zeros on each call, so no flag, title or mapping handle from an earlier
    // call reaches the next; pFrom and pTo point into From and To, which live for the whole call.
    int Run(UINT Function, const std::string& From, const std::string& To, FILEOP_FLAGS Flags,
            const char* Title = nullptr) {
        Op = SHFILEOPSTRUCTA{};
        Op.wFunc = Function;
        Op.pFrom = From.c_str();
        // An empty To becomes a null pTo, which deletes use because they have no target; List
        // never returns an empty string, so only a literal "" takes this path.
        Op.pTo = To.empty() ? nullptr : To.c_str();
        Op.fFlags = Flags;
        Op.lpszProgressTitle = Title;
        return SHFileOperationA(&Op);
    }
    // A member rather than a local, so tests can read what the engine wrote into it after Run
    // returns.
    SHFILEOPSTRUCTA Op{};
    // Turns off the progress window, confirmations and error boxes, so tests that set up no dialog
    // answers never wait on a window.
    const FILEOP_FLAGS Quiet = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
};

}  // namespace

TEST_F(FileOperationTest, CopyKeepsBytesModesTimesAndLinksOfAWholeTree) {
    const std::string Src = Home() + "/src", Dst = Home() + "/dst";
    // The explicit length 10 keeps the leading NUL, which a plain C-string constructor would treat
    // as the end and so produce an empty string.
    Write(Src + "/tree/a.bin", std::string("\0\1binary\xff", 10));
    Write(Src + "/tree/sub/b.txt", "bee");
    // A relative link to a folder: the copy must recreate the link with the target "sub", not
    // follow it and duplicate the folder.
    fs::create_directory_symlink("sub", Src + "/tree/link");
    chmod((Src + "/tree/a.bin").c_str(), 0640);
    chmod((Src + "/tree/sub").c_str(), 0550);  // read-only folder: still copied into
    // Access and modification times are set to one fixed value, so the checks can tell a kept time
    // from the time of the copy.
    const timespec Old[2] = {{1000000000, 0}, {1000000000, 0}};
    utimensat(AT_FDCWD, (Src + "/tree/a.bin").c_str(), Old, 0);
    // Adding b.txt to the copied sub changes its time, and at 0550 nothing can be added to it at
    // all, so its mode and time can only be applied after its contents are written.
    utimensat(AT_FDCWD, (Src + "/tree/sub").c_str(), Old, 0);
    fs::create_directory(Dst);

    // The target names an existing folder, so the tree arrives as dst/tree.
    ASSERT_EQ(Run(FO_COPY, List({Src + "/tree"}), List({Dst}), Quiet), 0);
    EXPECT_FALSE(Op.fAnyOperationsAborted);
    EXPECT_EQ(Read(Dst + "/tree/a.bin"), std::string("\0\1binary\xff", 10));
    EXPECT_EQ(Read(Dst + "/tree/sub/b.txt"), "bee");
    EXPECT_EQ(Read(Src + "/tree/sub/b.txt"), "bee");  // the source stays
    EXPECT_TRUE(fs::is_symlink(Dst + "/tree/link"));
    EXPECT_EQ(fs::read_symlink(Dst + "/tree/link"), "sub");
    struct stat A {}, Sub {};
    ASSERT_EQ(stat((Dst + "/tree/a.bin").c_str(), &A), 0);
    ASSERT_EQ(stat((Dst + "/tree/sub").c_str(), &Sub), 0);
    // Only the permission bits are compared, because st_mode also holds the file-type bits.
    EXPECT_EQ(A.st_mode & 07777, 0640u);
    EXPECT_EQ(Sub.st_mode & 07777, 0550u);
    EXPECT_EQ(A.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(Sub.st_mtim.tv_sec, 1000000000);
    // Nothing of the copy's own making is left behind.
    for (const auto& E : fs::recursive_directory_iterator(Dst))
        EXPECT_EQ(E.path().filename().string().rfind(".zyncopy", 0), std::string::npos) << E.path();
}

// Where items go and the errors that leave everything as it was.
TEST_F(FileOperationTest, TargetsMasksAndRefusals) {
    const std::string H = Home();
    Write(H + "/in/one.txt", "1");
    Write(H + "/in/two.TXT", "2");
    Write(H + "/in/three.doc", "3");
    // A folder whose name matches *.txt shows that FOF_FILESONLY leaves it out.
    fs::create_directory(H + "/in/dir.txt");

    // A single file to a name that does not exist: the copy gets that name.
    EXPECT_EQ(Run(FO_COPY, List({H + "/in/one.txt"}), List({H + "/renamed.txt"}), Quiet), 0);
    EXPECT_EQ(Read(H + "/renamed.txt"), "1");
    // A mask (case ignored), files only, into a folder that is made.
    EXPECT_EQ(Run(FO_COPY, List({H + "/in/*.txt"}), List({H + "/out"}), Quiet | FOF_FILESONLY), 0);
    EXPECT_EQ(Read(H + "/out/one.txt"), "1");
    EXPECT_EQ(Read(H + "/out/two.TXT"), "2");
    EXPECT_FALSE(fs::exists(H + "/out/dir.txt"));
    EXPECT_FALSE(fs::exists(H + "/out/three.doc"));
    // One target per source.
    EXPECT_EQ(Run(FO_COPY, List({H + "/in/one.txt", H + "/in/three.doc"}),
                  List({H + "/m1", H + "/m2"}), Quiet | FOF_MULTIDESTFILES), 0);
    // With FOF_MULTIDESTFILES the n-th target is the full new name of the n-th source, so m1 and
    // m2 are files, not folders.
    EXPECT_EQ(Read(H + "/m1"), "1");
    EXPECT_EQ(Read(H + "/m2"), "3");

    // Every case must fail with its error and change nothing on disk, as the checks after the loop
    // show; all run with Quiet, so no error box waits for an answer.
    struct {
        UINT Function;
        std::string From, To;
        FILEOP_FLAGS Flags;
        int Expected;
    } const Cases[] = {
        {FO_COPY, List({H + "/in/missing"}), List({H + "/out"}), 0, ERROR_FILE_NOT_FOUND},
        {FO_COPY, List({H + "/in/one.txt"}), List({H + "/in"}), 0, ERROR_FILE_EXISTS},
        {FO_MOVE, List({H + "/in"}), List({H + "/in/dir.txt"}), 0, ERROR_INVALID_PARAMETER},
        {FO_COPY, List({H + "/in"}), List({H + "/in/dir.txt"}), 0, ERROR_INVALID_PARAMETER},
        {FO_COPY, List({H + "/in/one.txt", H + "/in/three.doc"}), List({H + "/renamed.txt"}), 0,
         ERROR_DIRECTORY},
        {FO_COPY, List({H + "/in/one.txt", H + "/in/three.doc"}), List({H + "/m1"}),
         FOF_MULTIDESTFILES, ERROR_INVALID_PARAMETER},
        {FO_COPY, std::string(2, '\0'), List({H + "/out"}), 0, ERROR_INVALID_PARAMETER},
        {FO_RENAME, List({H + "/in/one.txt"}), List({"three.doc"}), 0, ERROR_ALREADY_EXISTS},
        {FO_RENAME, List({H + "/in/one.txt"}), List({H + "/out/x.txt"}), 0,
         ERROR_INVALID_PARAMETER},
        {FO_RENAME, List({H + "/in/one.txt"}), List({".."}), 0, ERROR_INVALID_NAME},
        {9, List({H + "/in/one.txt"}), List({H + "/out"}), 0, ERROR_INVALID_PARAMETER},
    };
    // In order, the cases are a missing source; one.txt onto its own folder; a folder moved and
    // then copied into its own subfolder; two sources onto a name that is not a folder; two
    // sources with one target under FOF_MULTIDESTFILES; an empty list; a rename onto the sibling
    // three.doc; a rename into another folder; a rename to ".."; and function code 9.
    for (const auto& C : Cases) {
        EXPECT_EQ(Run(C.Function, C.From, C.To, Quiet | C.Flags), C.Expected)
            << C.Function << " " << C.From.c_str() << " -> " << C.To.c_str();
    }
    // The sources are untouched after the refusals, and nothing was copied into dir.txt.
    EXPECT_EQ(Read(H + "/in/one.txt"), "1");
    EXPECT_EQ(Read(H + "/in/three.doc"), "3");
    EXPECT_TRUE(fs::is_directory(H + "/in/dir.txt"));
    EXPECT_FALSE(fs::exists(H + "/in/dir.txt/in"));

    // A bare target name renames the item inside its own folder.
    EXPECT_EQ(Run(FO_RENAME, List({H + "/in/one.txt"}), List({"uno.txt"}), Quiet), 0);
    EXPECT_EQ(Read(H + "/in/uno.txt"), "1");
    EXPECT_FALSE(fs::exists(H + "/in/one.txt"));
}

TEST_F(FileOperationTest, RenameOnCollisionNamesCopiesAndHandsOutTheMappings) {
    const std::string H = Home();
    Write(H + "/f/x.txt", "x");
    // In the first round the copy is named "Copy of x.txt"; in the second that name is taken, so
    // numbering starts at 2.
    for (int I = 0; I < 2; ++I) {
        ASSERT_EQ(Run(FO_COPY, List({H + "/f/x.txt"}), List({H + "/f"}),
                      Quiet | FOF_RENAMEONCOLLISION | FOF_WANTMAPPINGHANDLE), 0);
        // The handle is filled only because FOF_WANTMAPPINGHANDLE was given; its header counts the
        // renamed items, here the single copy.
        auto* Map = static_cast<SHNAMEMAPPINGHEADER*>(Op.hNameMappings);
        ASSERT_NE(Map, nullptr);
        ASSERT_EQ(Map->uNumberOfMappings, 1u);
        EXPECT_STREQ(Map->lpSHNameMapping[0].pszOldPath, (H + "/f/x.txt").c_str());
        EXPECT_STREQ(Map->lpSHNameMapping[0].pszNewPath,
                     (H + (I == 0 ? "/f/Copy of x.txt" : "/f/Copy (2) of x.txt")).c_str());
        // The handle is freed each round, because the next Run zeros Op and would lose it.
        SHFreeNameMappings(Op.hNameMappings);
    }
    EXPECT_EQ(Read(H + "/f/Copy of x.txt"), "x");
    EXPECT_EQ(Read(H + "/f/Copy (2) of x.txt"), "x");
    EXPECT_EQ(Read(H + "/f/x.txt"), "x");
}

TEST_F(FileOperationTest, TheUsersAnswersReplaceSkipOrCancel) {
    const std::string H = Home();
    Write(H + "/s/a", "new a");
    Write(H + "/s/b", "new b");
    Write(H + "/t/a", "old a");
    Write(H + "/t/b", "old b");
    // Both targets already exist, so each source raises its own replace question; FOF_SILENT alone
    // still leaves confirmations on.
    const std::string From = List({H + "/s/a", H + "/s/b"}), To = List({H + "/t"});

    // Cancel at the first question: nothing replaced, the whole operation aborted.
    ZynWhenModal("Confirm File Replace").Click("Cancel");
    EXPECT_EQ(Run(FO_COPY, From, To, FOF_SILENT), ERROR_CANCELLED);
    // A cancel marks the operation as aborted, and the call returns ERROR_CANCELLED.
    EXPECT_TRUE(Op.fAnyOperationsAborted);
    EXPECT_EQ(Read(H + "/t/a"), "old a");
    EXPECT_EQ(Read(H + "/t/b"), "old b");

    // "No" skips one item, "Yes" replaces the other.
    ZynWhenModal("Confirm File Replace").Click("&No");
    ZynWhenModal("Confirm File Replace").Click("&Yes");
    EXPECT_EQ(Run(FO_MOVE, From, To, FOF_SILENT), 0);
    // A skipped item also sets fAnyOperationsAborted, even though the call returns 0.
    EXPECT_TRUE(Op.fAnyOperationsAborted);
    EXPECT_EQ(Read(H + "/t/a"), "old a");
    // The skipped source stays where it was, while the moved b is gone from s.
    EXPECT_EQ(Read(H + "/s/a"), "new a");
    EXPECT_EQ(Read(H + "/t/b"), "new b");
    EXPECT_FALSE(fs::exists(H + "/s/b"));

    // A folder onto a folder: one question, then its files are merged in.
    Write(H + "/s2/d/a", "merged");
    Write(H + "/s2/d/c", "c");
    Write(H + "/t2/d/a", "old");
    Write(H + "/t2/d/keep", "keep");
    // After the single answer, a is replaced, and keep, which only the target had, survives the
    // merge.
    ZynWhenModal("Confirm Folder Replace").Click("&Yes");
    EXPECT_EQ(Run(FO_MOVE, List({H + "/s2/d"}), List({H + "/t2"}), FOF_SILENT), 0);
    EXPECT_EQ(Read(H + "/t2/d/a"), "merged");
    EXPECT_EQ(Read(H + "/t2/d/c"), "c");
    EXPECT_EQ(Read(H + "/t2/d/keep"), "keep");
    // The source folder is removed once its contents have moved.
    EXPECT_FALSE(fs::exists(H + "/s2/d"));

    // Deleting asks once; "No" keeps everything.
    ZynWhenModal("Confirm File Delete").Click("&No");
    EXPECT_EQ(Run(FO_DELETE, List({H + "/t/a"}), "", FOF_SILENT), 0);
    EXPECT_TRUE(Op.fAnyOperationsAborted);
    EXPECT_TRUE(fs::exists(H + "/t/a"));
    // A mask that names several items raises a different dialog from the single-file delete.
    ZynWhenModal("Confirm Multiple File Delete").Click("&Yes");
    EXPECT_EQ(Run(FO_DELETE, List({H + "/t/*"}), "", FOF_SILENT), 0);
    EXPECT_TRUE(fs::is_empty(H + "/t"));
}

TEST_F(FileOperationTest, ProgressWindowShowsTheTitleAndTheNameUnlessSilentOrSimple) {
    const std::string H = Home();
    Write(H + "/p/item.txt", "p");
    Write(H + "/q/item.txt", "q");
    auto Seen = [](std::string& Title, std::string& Name) {
        return [&Title, &Name](HWND) {
            HWND W = FindWindow(ZYN_FILEPROGRESS_CLASS, nullptr);
            Title = Name = "<none>";
            if (!W) return;
            char Text[256];
            GetWindowText(W, Text, sizeof Text);
            Title = Text;
            GetWindowText(FindWindowEx(W, nullptr, ZYN_FILEPROGRESS_NAME_CLASS, nullptr), Text,
                          sizeof Text);
            Name = Text;
        };
    };
    std::string Title, Name;
    // Answering No leaves q/item.txt as it was, so all three runs meet the same collision.
    ZynWhenModal("Confirm File Replace").Inspect(Seen(Title, Name)).Click("&No");
    EXPECT_EQ(Run(FO_COPY, List({H + "/p/item.txt"}), List({H + "/q"}), 0, "Backing up"), 0);
    EXPECT_EQ(Title, "Backing up");
    EXPECT_EQ(Name, "item.txt");
    ZynWhenModal("Confirm File Replace").Inspect(Seen(Title, Name)).Click("&No");
    // No title is given here, so the default caption appears, and the simple style shows no item
    // name.
    EXPECT_EQ(Run(FO_COPY, List({H + "/p/item.txt"}), List({H + "/q"}), FOF_SIMPLEPROGRESS), 0);
    EXPECT_EQ(Title, "Copying...");
    EXPECT_EQ(Name, "");
    ZynWhenModal("Confirm File Replace").Inspect(Seen(Title, Name)).Click("&No");
    // With FOF_SILENT no progress window is created, so only Title is checked.
    EXPECT_EQ(Run(FO_COPY, List({H + "/p/item.txt"}), List({H + "/q"}), FOF_SILENT), 0);
    EXPECT_EQ(Title, "<none>");
    EXPECT_EQ(FindWindow(ZYN_FILEPROGRESS_CLASS, nullptr), nullptr);  // gone afterwards
}

// The progress window's Cancel button stops the operation before its next item.
TEST_F(FileOperationTest, TheProgressWindowsCancelButtonStopsTheOperation) {
    const std::string H = Home();
    Write(H + "/c/1", "new 1");
    Write(H + "/c/2", "new 2");
    Write(H + "/d/1", "old 1");
    // While the question for item 1 is open, a Cancel click is posted to the progress window
    // rather than sent, so it waits in the queue; then "&Yes" replaces item 1, and the pending
    // cancel stops the run before item 2.
    ZynWhenModal("Confirm File Replace")
        .Inspect([](HWND) {
            HWND Progress = FindWindow(ZYN_FILEPROGRESS_CLASS, nullptr);
            ASSERT_NE(Progress, nullptr);
            // The button is found by its caption, and its handle goes in lParam, as a real button
            // click sends it.
            HWND Cancel = FindWindowEx(Progress, nullptr, nullptr, "Cancel");
            ASSERT_NE(Cancel, nullptr);
            PostMessage(Progress, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                        reinterpret_cast<LPARAM>(Cancel));
        })
        .Click("&Yes");
    EXPECT_EQ(Run(FO_COPY, List({H + "/c/1", H + "/c/2"}), List({H + "/d"}), 0), ERROR_CANCELLED);
    EXPECT_TRUE(Op.fAnyOperationsAborted);
    EXPECT_FALSE(fs::exists(H + "/d/2"));
}

TEST_F(FileOperationTest, ErrorsAreShownUnlessSuppressed) {
    const std::string H = Home();
    // With FOF_SILENT but without FOF_NOERRORUI, the missing source raises the error box, which is
    // answered OK; the error code is still returned.
    ZynWhenModal("Error Copying File or Folder").Click("OK");
    EXPECT_EQ(Run(FO_COPY, List({H + "/nothing"}), List({H + "/x"}), FOF_SILENT),
              ERROR_FILE_NOT_FOUND);
    // Suppressed: an unanswered box would fail the test.
    EXPECT_EQ(Run(FO_COPY, List({H + "/nothing"}), List({H + "/x"}), FOF_SILENT | FOF_NOERRORUI),
              ERROR_FILE_NOT_FOUND);
}

// A move to another file system copies and only then removes; a copy that fails half way
// leaves the source whole and no half copy.
TEST_F(FileOperationTest, MoveAcrossFileSystemsLosesNothing) {
    struct stat HomeSt {}, ShmSt {};
    // Skips unless /dev/shm exists, is writable and is on a different device from HOME, because
    // only then does a move have to copy instead of rename.
    if (stat("/dev/shm", &ShmSt) != 0 || access("/dev/shm", W_OK) != 0 ||
        (stat(Home().c_str(), &HomeSt), HomeSt.st_dev == ShmSt.st_dev))
        GTEST_SKIP() << "no second writable file system";
    const std::string H = Home();
    // mkdtemp replaces the XXXXXX in place with a unique suffix, giving a fresh folder on each
    // run.
    char Pattern[] = "/dev/shm/zynmove-XXXXXX";
    ASSERT_NE(mkdtemp(Pattern), nullptr);
    const std::string Other = Pattern;

    Write(H + "/good/f.txt", "moved");
    Write(H + "/good/sub/g.txt", "g");
    // The whole tree arrives under Other/good, and the source is removed only afterwards.
    ASSERT_EQ(Run(FO_MOVE, List({H + "/good"}), List({Other}), Quiet), 0);
    EXPECT_EQ(Read(Other + "/good/f.txt"), "moved");
    EXPECT_EQ(Read(Other + "/good/sub/g.txt"), "g");
    EXPECT_FALSE(fs::exists(H + "/good"));

    // A socket cannot be copied: the move fails after the files before it were copied.
    Write(H + "/bad/a.txt", "a");
    Write(H + "/bad/z.txt", "z");
    // Binding creates a socket file on disk, which the copy step cannot reproduce.
    const int S = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un Addr{};
    Addr.sun_family = AF_UNIX;
    const std::string Sock = H + "/bad/m.sock";
    // strncpy leaves room for a terminator, and Addr was zeroed, so sun_path ends in NUL even when
    // the path is cut short.
    std::strncpy(Addr.sun_path, Sock.c_str(), sizeof Addr.sun_path - 1);
    ASSERT_EQ(bind(S, reinterpret_cast<sockaddr*>(&Addr), sizeof Addr), 0);
    // The failed move must discard its partial copy: the checks below find every source file, the
    // socket included, and no bad folder on the other file system.
    EXPECT_EQ(Run(FO_MOVE, List({H + "/bad"}), List({Other}), Quiet), ERROR_NOT_SUPPORTED);
    close(S);
    EXPECT_EQ(Read(H + "/bad/a.txt"), "a");
    EXPECT_EQ(Read(H + "/bad/z.txt"), "z");
    EXPECT_TRUE(fs::exists(fs::symlink_status(Sock)));
    EXPECT_FALSE(fs::exists(Other + "/bad"));
    // The temporary folder is on the other file system, so it is removed here by hand.
    fs::remove_all(Other);
}
