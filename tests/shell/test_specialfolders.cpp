// Special folders: the XDG user directories, the trash, the drives, the virtual folders and
// the profile folders.
#include "platform/win32/profilefolder.h"
#include "tests/shell/shelltree.h"

namespace {

// The path of a special folder's list; "" for a folder without one.
std::string PathOf(int Folder) {
    LPITEMIDLIST List = nullptr;
    EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, Folder, &List), S_OK) << Folder;
    const std::string Path = ZynPathFromIDList(List);
    ILFree(List);
    return Path;
}

std::string Home() { return std::getenv("HOME"); }

}  // namespace

TEST(SpecialFolders, UserFoldersFollowTheXdgSettings) {
    const std::string Config = std::getenv("XDG_CONFIG_HOME");
    WriteFile(fs::path(Config) / "user-dirs.dirs",
              "# written by the test\n"
              "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
              "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
              "XDG_TEMPLATES_DIR=\"/nonexistent-but-absolute\"\n");
    // The environment wins over the file.
    setenv("XDG_MUSIC_DIR", (Home() + "/Klang").c_str(), 1);
    EXPECT_EQ(PathOf(CSIDL_DESKTOPDIRECTORY), Home() + "/Schreibtisch");
    EXPECT_EQ(PathOf(CSIDL_PERSONAL), Home() + "/Dokumente");
    EXPECT_EQ(PathOf(CSIDL_MYMUSIC), Home() + "/Klang");
    EXPECT_EQ(PathOf(CSIDL_MYPICTURES), Home() + "/Pictures");  // unset: below HOME
    EXPECT_TRUE(fs::is_directory(Home() + "/Schreibtisch"));    // made when asked for
    EXPECT_EQ(ZynSpecialFolderPath(CSIDL_TEMPLATES), "/nonexistent-but-absolute");
    unsetenv("XDG_MUSIC_DIR");

    // The desktop is the root: the empty list, whose path is the desktop folder.
    LPITEMIDLIST Root = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &Root), S_OK);
    EXPECT_EQ(ILGetSize(Root), 2u);
    EXPECT_EQ(ZynPathFromIDList(Root), Home() + "/Schreibtisch");
    ILFree(Root);
}

TEST(SpecialFolders, EachKindResolves) {
    const std::string DataHome = Home() + "/.local/share";
    struct TCase {
        int Folder;
        std::string Path;
    };
    const TCase Cases[] = {
        {CSIDL_CONTROLS, ""},
        {CSIDL_PRINTERS, ""},
        {CSIDL_NETWORK, ""},
        {CSIDL_INTERNET, ""},
        {CSIDL_DRIVES, ""},
        {CSIDL_BITBUCKET, DataHome + "/Trash/files"},
        {CSIDL_PROGRAMS, DataHome + "/applications"},
        {CSIDL_FONTS, DataHome + "/fonts"},
        {CSIDL_APPDATA, std::getenv("XDG_CONFIG_HOME")},
        {CSIDL_STARTUP, std::string(std::getenv("XDG_CONFIG_HOME")) + "/autostart"},
        {CSIDL_RECENT, ZynProfileFolder() + "/Recent"},
        {CSIDL_COMMON_STARTMENU, ZynProfileFolder() + "/All Users/Start Menu"},
    };
    for (const TCase& C : Cases) EXPECT_EQ(PathOf(C.Folder), C.Path) << C.Folder;
    // The trash is made whole, as other programs expect it.
    EXPECT_TRUE(fs::is_directory(DataHome + "/Trash/info"));
    LPITEMIDLIST List = reinterpret_cast<LPITEMIDLIST>(1);
    EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, 12, &List), E_INVALIDARG);
    EXPECT_EQ(List, nullptr);
}

TEST(SpecialFolders, VirtualFoldersHaveNamesAndChildren) {
    TComPtr<IShellFolder> Desktop;
    ASSERT_EQ(SHGetDesktopFolder(Desktop.Put()), S_OK);
    LPITEMIDLIST Computer = nullptr, Controls = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &Computer), S_OK);
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_CONTROLS, &Controls), S_OK);
    EXPECT_TRUE(ILIsParent(Computer, Controls, TRUE));
    STRRET Name;
    String Text;
    ASSERT_EQ(Desktop->GetDisplayNameOf(Controls, SHGDN_NORMAL, &Name), S_OK);
    ZynStrRetToStr(&Name, Controls, Text);
    EXPECT_EQ(Text, "Control Panel");
    // The parsing name of a virtual folder parses back to it.
    ASSERT_EQ(Desktop->GetDisplayNameOf(Controls, SHGDN_FORPARSING, &Name), S_OK);
    ZynStrRetToStr(&Name, Controls, Text);
    std::wstring Wide = ZynWideFromAnsi(Text);
    LPITEMIDLIST Parsed = nullptr;
    ASSERT_EQ(Desktop->ParseDisplayName(nullptr, nullptr, Wide.data(), nullptr, &Parsed, nullptr), S_OK);
    EXPECT_TRUE(ILIsEqual(Parsed, Controls));

    // The computer's drives are the mount points, "/" among them; the root parses to it.
    TComPtr<IShellFolder> Drives;
    ASSERT_EQ(Desktop->BindToObject(Computer, nullptr, IID_IShellFolder, Drives.PutVoid()), S_OK);
    TComPtr<IEnumIDList> Enum;
    ASSERT_EQ(Drives->EnumObjects(nullptr, SHCONTF_FOLDERS, Enum.Put()), S_OK);
    std::set<std::string> Roots;
    LPITEMIDLIST Item;
    while (Enum->Next(1, &Item, nullptr) == S_OK) {
        if (ZynILRecordKind(Item) == ZYN_IDK_DRIVE) Roots.insert(ZynILRecordPayload(Item));
        ILFree(Item);
    }
    EXPECT_TRUE(Roots.count("/"));
    // A file below a drive is bound through the computer like any folder.
    std::wstring Slash = L"/";
    LPITEMIDLIST RootList = nullptr;
    ASSERT_EQ(Desktop->ParseDisplayName(nullptr, nullptr, Slash.data(), nullptr, &RootList, nullptr), S_OK);
    EXPECT_TRUE(ILIsParent(Computer, RootList, TRUE));
    // A virtual folder without a path cannot hold a file.
    TComPtr<IShellFolder> Panel;
    ASSERT_EQ(Desktop->BindToObject(Controls, nullptr, IID_IShellFolder, Panel.PutVoid()), S_OK);
    std::wstring Any = L"anything";
    LPITEMIDLIST None = nullptr;
    EXPECT_TRUE(FAILED(Panel->ParseDisplayName(nullptr, nullptr, Any.data(), nullptr, &None, nullptr)));
    for (LPITEMIDLIST L : {Computer, Controls, Parsed, RootList}) ILFree(L);
}

TEST(SpecialFolders, TheDesktopShowsVirtualFoldersAndItsFiles) {
    const std::string DesktopPath = ZynSpecialFolderPath(CSIDL_DESKTOPDIRECTORY);
    fs::create_directories(DesktopPath);
    WriteFile(fs::path(DesktopPath) / "note.txt", "n");
    TComPtr<IShellFolder> Desktop;
    ASSERT_EQ(SHGetDesktopFolder(Desktop.Put()), S_OK);
    TComPtr<IEnumIDList> Enum;
    ASSERT_EQ(Desktop->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, Enum.Put()), S_OK);
    std::set<std::string> Names;
    LPITEMIDLIST Item;
    while (Enum->Next(1, &Item, nullptr) == S_OK) {
        STRRET Name;
        String Text;
        EXPECT_EQ(Desktop->GetDisplayNameOf(Item, SHGDN_INFOLDER, &Name), S_OK);
        ZynStrRetToStr(&Name, Item, Text);
        Names.insert(Text);
        ILFree(Item);
    }
    EXPECT_EQ(Names, (std::set<std::string>{"Computer", "Trash", "Network", "note.txt"}));
}
