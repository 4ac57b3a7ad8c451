// The shell package's foundation: the special-folder table, display-name helpers, the bound
// item-ID functions, the singleton access pattern and the base classes.
#include "shell/zynshellcalls.h"
#include "tests/shell/shelltree.h"

namespace {

// Static counters record each construction and destruction so the tests can see how often Instance
// builds and ReleaseInstance frees. They are never reset, so Made == 1 below holds only if nothing
// else built one first.
class TTestSingleton : public TObject, public TZYNShellSingleton<TTestSingleton> {
public:
    TTestSingleton() { ++Made; }
    ~TTestSingleton() override { ++Freed; }
    static inline int Made = 0, Freed = 0;
};

}  // namespace

TEST(ZynShellClass, SpecialFolderTableSkipsTheUnusedNumbers) {
    // Thirty numbers: 0 to 11, 16 to 27 and 29 to 34. Since 12 to 15 and 28 are skipped, an
    // SFCSIDL index equals its CSIDL number only up to 11; for example, index 12 holds 16.
    const std::vector<int> Expected = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 16, 17, 18,
                                       19, 20, 21, 22, 23, 24, 25, 26, 27, 29, 30, 31, 32, 33, 34};
    EXPECT_EQ(std::vector<int>(std::begin(IntShellFolder), std::end(IntShellFolder)), Expected);
    EXPECT_EQ(IntShellFolder[SFCSIDL_DRIVES], CSIDL_DRIVES);
    EXPECT_EQ(EnumName(SFCSIDL_COMMON_FAVORITES), "SFCSIDL_COMMON_FAVORITES");
    // ptItemPath and ptRename map to the same flags, so both ask the shell for the same kind of
    // name.
    EXPECT_EQ(ShellPathFlags[ptText], 0x4001u);
    EXPECT_EQ(ShellPathFlags[ptItemPath], 0x8001u);
    EXPECT_EQ(ShellPathFlags[ptFullPath], 0x8000u);
    EXPECT_EQ(ShellPathFlags[ptRename], 0x8001u);
}

TEST(ZynShellClass, SingletonsAreReachedThroughInstanceOnly) {
    // Request 0 only reads the stored pointer and creates nothing, so it gives null before the
    // first Instance call.
    EXPECT_EQ(TTestSingleton::AccessInstance(0), nullptr);
    TTestSingleton* First = TTestSingleton::Instance();
    EXPECT_EQ(TTestSingleton::Instance(), First);
    EXPECT_EQ(TTestSingleton::Made, 1);
    try {
        // Building the object outside Instance throws, and the message names the class.
        TTestSingleton Direct;
        FAIL() << "direct construction was allowed";
    } catch (const Exception& E) {
        EXPECT_EQ(E.GetMessage(), "Access class TTestSingleton through Instance only");
    }
    try {
        TTestSingleton::AccessInstance(3);
        FAIL() << "request 3 was accepted";
    } catch (const Exception& E) {
        EXPECT_EQ(E.GetMessage(), "Illegal Request 3 in AccessInstance");
    }
    // ReleaseInstance destroys the stored object and clears the pointer, so request 0 reads null
    // again. A second call with nothing stored changes nothing.
    TTestSingleton::ReleaseInstance();
    EXPECT_EQ(TTestSingleton::Freed, 1);
    EXPECT_EQ(TTestSingleton::AccessInstance(0), nullptr);
    TTestSingleton::ReleaseInstance();  // nothing left: nothing happens
    EXPECT_EQ(TTestSingleton::Freed, 1);
    // Deleting the instance directly also makes it forget itself.
    delete TTestSingleton::Instance();
    EXPECT_EQ(TTestSingleton::AccessInstance(0), nullptr);
}

TEST(ZynShellCalls, PackageStartUpBindsTheNumberedFunctions) {
    ASSERT_NE(InternalShellMalloc, nullptr);
    EXPECT_GE(ZynComInitCount(), 1u);  // the library's start-up ran on this thread
    EXPECT_EQ(zynshellcalls::ILClone, &::ILClone);
    EXPECT_EQ(zynshellcalls::ILGetNext, &::ILGetNext);
    EXPECT_EQ(zynshellcalls::ILGetSize, &::ILGetSize);
    EXPECT_EQ(zynshellcalls::SHILCreateFromPath, &::SHILCreateFromPath);
    // Counted: a second start-up and its shut-down leave everything bound.
    ZynShellUnitStartup();
    ZynShellUnitShutdown();
    EXPECT_NE(InternalShellMalloc, nullptr);
    EXPECT_NE(zynshellcalls::ILCombine, nullptr);
}

TEST_F(TShellTreeTest, HelpersReadNamesAndPaths) {
    const std::string Path = (Root / "Sub/Deeper").string();
    // The path goes to a list and back unchanged, while ShellGetNameFromItemID gives only the last
    // component.
    PItemIDList List = ShellGetItemIDFromPath(0, Path);
    ASSERT_NE(List, nullptr);
    EXPECT_EQ(ShellGetPathFromItemID(List), Path);
    EXPECT_EQ(GetStringPIDL(List), Path);
    EXPECT_EQ(ShellGetNameFromItemID(List), "Deeper");

    TComPtr<IShellFolder> Parent;
    // The clone minus its last ID is the parent's list. ILFindLastID points into List rather than
    // copying, so only ParentList and List are freed.
    PItemIDList ParentList = zynshellcalls::ILClone(List);
    zynshellcalls::ILRemoveLastID(ParentList);
    ASSERT_EQ(ShellGetFolderFromItemID(ParentList, Parent), S_OK);
    LPCITEMIDLIST Child = zynshellcalls::ILFindLastID(List);
    // ptText and ptItemPath give the name relative to Parent, and ptFullPath gives the absolute
    // path. Without a parent folder the result is empty.
    EXPECT_EQ(ShellGetPath(nullptr, Parent.Get(), Child, ptText), "Deeper");
    EXPECT_EQ(ShellGetPath(nullptr, Parent.Get(), Child, ptItemPath), "Deeper");
    EXPECT_EQ(ShellGetPath(nullptr, Parent.Get(), Child, ptFullPath), Path);
    EXPECT_EQ(ShellGetPath(nullptr, nullptr, Child, ptText), "");
    ShellFree(ParentList);
    ShellFree(List);
    ShellFree(nullptr);

    EXPECT_EQ(ShellGetItemIDFromPath(0, (Root / "missing").string()), nullptr);
    // For an unknown extension the name is built from the extension: ".qqx" gives "QQX File".
    EXPECT_EQ(ShellGetFileTypeFromExt(".qqx"), "QQX File");
}

TEST_F(TShellTreeTest, LongPathsAreParsedWhole) {
    // A path past 260 characters whose first 260 name another, existing folder: cutting it
    // would silently give the wrong item.
    fs::path Deep = Root;
    while (Deep.string().size() < 300) Deep /= std::string(60, 'd');
    fs::create_directories(Deep);
    const std::string Cut = Deep.string().substr(0, 260);
    fs::create_directories(Cut);
    PItemIDList List = ShellGetItemIDFromPath(0, Deep.string());
    ASSERT_NE(List, nullptr);
    EXPECT_EQ(GetStringPIDL(List), Deep.string());
    ShellFree(List);
}

TEST(ZynShellCalls, FolderOfNilOrEmptyListIsTheDesktopItself) {
    TComPtr<IShellFolder> Folder;
    // A null list binds the desktop folder. The CSIDL_DESKTOP list is empty, yet it still has the
    // normal name "Desktop".
    ASSERT_EQ(ShellGetFolderFromItemID(nullptr, Folder), S_OK);
    LPITEMIDLIST Empty = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &Empty), S_OK);
    STRRET Name;
    String Text;
    ASSERT_EQ(Folder->GetDisplayNameOf(Empty, SHGDN_NORMAL, &Name), S_OK);
    ZynStrRetToStr(&Name, Empty, Text);
    EXPECT_EQ(Text, "Desktop");
    TComPtr<IShellFolder> FromEmpty;
    ASSERT_EQ(ShellGetFolderFromItemID(Empty, FromEmpty), S_OK);
    EXPECT_TRUE(FromEmpty);
    ShellFree(Empty);
}

TEST(ZynShellCalls, VirtualItemsHaveNoPath) {
    for (int Folder : {CSIDL_CONTROLS, CSIDL_PRINTERS, CSIDL_DRIVES, CSIDL_NETWORK}) {
        LPITEMIDLIST List = nullptr;
        ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, Folder, &List), S_OK);
        // These folders have no file system path, so GetStringPIDL gives "", but each still has a
        // display name.
        EXPECT_EQ(GetStringPIDL(List), "") << Folder;
        EXPECT_NE(ShellGetNameFromItemID(List), "") << Folder;
        ShellFree(List);
    }
}

TEST_F(TShellTreeTest, ParentAndChildOfTheDesktopFolder) {
    PItemIDList Parent = nullptr, Child = nullptr;
    // With a null list the split is of the desktop's own list, so parent plus child combine to the
    // desktop directory.
    ASSERT_EQ(ShellGetParentAndChild(nullptr, Parent, Child), S_OK);
    PItemIDList Whole = zynshellcalls::ILCombine(Parent, Child);
    EXPECT_EQ(GetStringPIDL(Whole), ZynSpecialFolderPath(CSIDL_DESKTOPDIRECTORY));
    // The child is exactly one item plus the two-byte terminator.
    EXPECT_EQ(zynshellcalls::ILGetSize(Child), 2u + Child->mkid.cb);
    for (PItemIDList L : {Parent, Child, Whole}) ShellFree(L);
}

TEST(ZynShellClass, AboutShowsTheCaptionAndIsNotStored) {
    TZYNShellComponent Component(nullptr);
    EXPECT_EQ(Component.GetAbout(), sZYNShellCaption);
    // SetAbout is ignored, and GetAbout always returns the caption.
    Component.SetAbout("something else");
    EXPECT_EQ(Component.GetAbout(), sZYNShellCaption);
}
