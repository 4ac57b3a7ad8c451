// The context menus of the namespace's folders on real files: what they list for which flags,
// their strings, and the verbs' effects on disk.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/shell/contextmenu.h"
#include "platform/shell/shellfolder.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/dropfiles.h"
#include "platform/win32/globalmem.h"
#include "platform/win32/ole.h"
#include "platform/win32/menus.h"
#include "platform/win32/registry.h"
#include "shell/zynshellcalls.h"
#include "tests/helpers/filetext.h"
#include "tests/windowfixture.h"

namespace fs = std::filesystem;

namespace {

std::string Home() {
    return std::getenv("HOME");
}

std::string Read(const std::string& Path) {
    return FileText(Path, "<missing>");
}

void SetClass(const std::string& Key, const std::string& Value) {
    HKEY K{};
    ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, Key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                             &K, nullptr), ERROR_SUCCESS);
    RegSetValueEx(K, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(Value.c_str()),
                  static_cast<DWORD>(Value.size() + 1));
    RegCloseKey(K);
}

// A folder of the namespace and the relative lists of some of its items.
struct TItems {
    TComPtr<IShellFolder> Folder;
    std::vector<LPITEMIDLIST> Lists;
    TItems(const std::string& FolderPath, const std::vector<std::string>& Names) {
        TComPtr<IShellFolder> Desktop;
        EXPECT_EQ(SHGetDesktopFolder(Desktop.Put()), S_OK);
        std::wstring W(FolderPath.begin(), FolderPath.end());
        LPITEMIDLIST Absolute = nullptr;
        EXPECT_EQ(Desktop->ParseDisplayName(nullptr, nullptr, W.data(), nullptr, &Absolute, nullptr), S_OK);
        EXPECT_EQ(Desktop->BindToObject(Absolute, nullptr, IID_IShellFolder, Folder.PutVoid()), S_OK);
        ILFree(Absolute);
        for (const std::string& N : Names) {
            std::wstring WN(N.begin(), N.end());
            LPITEMIDLIST L = nullptr;
            EXPECT_EQ(Folder->ParseDisplayName(nullptr, nullptr, WN.data(), nullptr, &L, nullptr), S_OK) << N;
            Lists.push_back(L);
        }
    }
    ~TItems() {
        for (LPITEMIDLIST L : Lists) ILFree(L);
    }
    LPCITEMIDLIST* Array() { return const_cast<LPCITEMIDLIST*>(Lists.data()); }
    TComPtr<IContextMenu> Menu() {
        TComPtr<IContextMenu> M;
        EXPECT_EQ(Folder->GetUIObjectOf(nullptr, static_cast<UINT>(Lists.size()), Array(),
                                        IID_IContextMenu, nullptr, M.PutVoid()), S_OK);
        return M;
    }
};

// The captions of a menu ("-" for a separator).
std::vector<std::string> Captions(HMENU Menu) {
    std::vector<std::string> Out;
    for (int I = 0; I < GetMenuItemCount(Menu); ++I) {
        char Text[128] = {};
        GetMenuString(Menu, I, Text, sizeof Text, MF_BYPOSITION);
        Out.push_back(GetMenuItemID(Menu, I) == 0 ? "-" : Text);
    }
    return Out;
}

HRESULT Invoke(IContextMenu* Menu, const char* Verb, DWORD Mask = 0) {
    CMINVOKECOMMANDINFO Info{};
    Info.cbSize = CMINVOKECOMMANDINFO_SIZE;
    Info.fMask = Mask;
    Info.lpVerb = Verb;
    Info.nShow = SW_SHOWNORMAL;
    return Menu->InvokeCommand(&Info);
}

class ContextMenuTest : public TWindowTest {
protected:
    void SetUp() override {
        TWindowTest::SetUp();
        Threads = ThreadCount();
    }
    // The file types written here are folded into the registry by a thread of its own.
    void TearDown() override {
        WaitForRegistryThread(Threads);
        TWindowTest::TearDown();
    }
    int Threads = 0;
};

}  // namespace

TEST_F(ContextMenuTest, ItemMenusListTheTypesVerbsAndTheirOwnByTheFlags) {
    SetClass(".zyt", "ZynTest.Doc");
    SetClass("ZynTest.Doc\\shell", "print");
    SetClass("ZynTest.Doc\\shell\\open\\command", "/bin/true %1");
    SetClass("ZynTest.Doc\\shell\\print", "&Print it");
    SetClass("ZynTest.Doc\\shell\\print\\command", "/bin/cp %1 " + Home() + "/printed.txt");
    std::ofstream(Home() + "/a.zyt") << "doc";
    fs::create_directory(Home() + "/sub");
    TItems Items(Home(), {"a.zyt"});
    TComPtr<IContextMenu> Menu = Items.Menu();
    ASSERT_TRUE(Menu);
    TComPtr<IContextMenu3> Menu3;
    EXPECT_EQ(Menu->QueryInterface(IID_IContextMenu3, Menu3.PutVoid()), S_OK);

    struct {
        UINT Flags;
        std::vector<std::string> Expected;
    } const Cases[] = {
        {CMF_NORMAL, {"&Open", "&Print it", "-", "Cu&t", "&Copy", "-", "&Delete", "-", "P&roperties"}},
        {CMF_EXPLORE | CMF_CANRENAME,
         {"&Open", "&Print it", "-", "Cu&t", "&Copy", "-", "&Delete", "Rena&me", "-", "P&roperties"}},
        {CMF_DEFAULTONLY, {"&Print it"}},
        {CMF_VERBSONLY, {"&Open", "&Print it"}},
        {0xFFFF0000 | CMF_NORMAL, {"&Open", "&Print it", "-", "Cu&t", "&Copy", "-", "&Delete", "-", "P&roperties"}},
    };
    for (const auto& C : Cases) {
        HMENU Popup = CreatePopupMenu();
        const HRESULT Hr = Menu->QueryContextMenu(Popup, 0, 10, 0x7FFF, C.Flags);
        EXPECT_TRUE(SUCCEEDED(Hr));
        EXPECT_EQ(Captions(Popup), C.Expected) << std::hex << C.Flags;
        DestroyMenu(Popup);
    }

    HMENU Popup = CreatePopupMenu();
    const HRESULT Hr = Menu->QueryContextMenu(Popup, 0, 10, 0x7FFF, CMF_CANRENAME);
    // The default verb of the type is the menu's default item.
    EXPECT_NE(GetMenuState(Popup, 11, MF_BYCOMMAND) & MF_DEFAULT, 0u);
    // Verbs and help texts by command number, narrow and wide.
    char Verb[64];
    std::vector<std::string> Verbs;
    for (UINT I = 0; I < static_cast<UINT>(Hr & 0xFFFF); ++I) {
        ASSERT_EQ(Menu->GetCommandString(I, GCS_VERBA, nullptr, Verb, sizeof Verb), S_OK);
        Verbs.push_back(Verb);
    }
    EXPECT_EQ(Verbs, (std::vector<std::string>{"open", "print", "cut", "copy", "delete", "rename", "properties"}));
    WCHAR Wide[64];
    ASSERT_EQ(Menu->GetCommandString(4, GCS_HELPTEXTW, nullptr, reinterpret_cast<LPSTR>(Wide), 64), S_OK);
    EXPECT_EQ(std::wstring(Wide), L"Deletes the selected items.");
    ASSERT_EQ(Menu->GetCommandString(4, GCS_VERBA, nullptr, Verb, 4), S_OK);
    EXPECT_STREQ(Verb, "del");  // cut to the buffer, always ended
    EXPECT_EQ(Menu->GetCommandString(99, GCS_VALIDATEA, nullptr, nullptr, 0), S_FALSE);
    // A menu character chooses the command it marks.
    LRESULT Answer = 0;
    EXPECT_EQ(Menu3->HandleMenuMsg2(WM_MENUCHAR, 'M', reinterpret_cast<LPARAM>(Popup), &Answer), S_OK);
    EXPECT_EQ(Answer, MAKELPARAM(7, MNC_EXECUTE));  // "Rena&me", separators counted
    Menu3->HandleMenuMsg2(WM_MENUCHAR, 'z', reinterpret_cast<LPARAM>(Popup), &Answer);
    EXPECT_EQ(Answer, 0);
    DestroyMenu(Popup);

    // The type's verb runs its command on the file.
    EXPECT_EQ(Invoke(Menu.Get(), "PRINT"), S_OK);
    for (int I = 0; I < 250 && !fs::exists(Home() + "/printed.txt"); ++I) usleep(20000);
    EXPECT_EQ(Read(Home() + "/printed.txt"), "doc");
    EXPECT_EQ(Invoke(Menu.Get(), "nonsense"), E_INVALIDARG);

    // A folder's own menu makes new folders in it; virtual items have no menu.
    TItems Sub(Home(), {"sub"});
    TComPtr<IContextMenu> SubMenu = Sub.Menu();
    HMENU P2 = CreatePopupMenu();
    SubMenu->QueryContextMenu(P2, 0, 1, 0x7FFF, 0);
    EXPECT_EQ(Captions(P2), (std::vector<std::string>{"&Open", "-", "Cu&t", "&Copy", "&Paste", "-", "New &Folder", "-",
                                        "&Delete", "-", "P&roperties"}));
    // Nothing on the clipboard yet: paste is offered greyed.
    EXPECT_NE(GetMenuState(P2, 4, MF_BYPOSITION) & MF_GRAYED, 0u);
    DestroyMenu(P2);
}

// Through the verb runner, as the shell controls use it: delete puts the file into the trash.
TEST_F(ContextMenuTest, DeleteSendsTheFileToTheTrash) {
    const std::string File = Home() + "/doomed.txt";
    std::ofstream(File) << "doomed";
    TItems Items(Home(), {"doomed.txt"});
    ZynWhenModal("Confirm File Delete").Click("&Yes");
    EXPECT_EQ(ExecExplorerCmd(nullptr, Items.Folder.Get(), Items.Array(), "delete", 1), S_OK);
    EXPECT_FALSE(fs::exists(File));
    const std::string Trash = Home() + "/.local/share/Trash";
    EXPECT_EQ(Read(Trash + "/files/doomed.txt"), "doomed");
    EXPECT_NE(Read(Trash + "/info/doomed.txt.trashinfo").find("\nPath=" + File + "\n"), std::string::npos);
}

TEST_F(ContextMenuTest, NewFolderRenameAndProperties) {
    // The folder's background menu and its item menu both make new folders, never reusing one.
    const std::string Dir = Home() + "/work";
    fs::create_directory(Dir);
    TItems Work(Dir, {});
    TComPtr<IContextMenu> Background;
    ASSERT_EQ(Work.Folder->CreateViewObject(nullptr, IID_IContextMenu, Background.PutVoid()), S_OK);
    EXPECT_EQ(Invoke(Background.Get(), "NewFolder"), S_OK);
    TItems Parent(Home(), {"work"});
    EXPECT_EQ(ExecExplorerCmd(nullptr, Parent.Folder.Get(), Parent.Array(), "NewFolder", 1), S_OK);
    EXPECT_TRUE(fs::is_directory(Dir + "/New Folder"));
    EXPECT_TRUE(fs::is_directory(Dir + "/New Folder (2)"));

    // Rename asks for the name.
    std::ofstream(Dir + "/old.txt") << "12345";
    TItems Old(Dir, {"old.txt"});
    ZynWhenModal("Rename").Key('A', MOD_CONTROL).Type("new.txt").Click("OK");
    EXPECT_EQ(Invoke(Old.Menu().Get(), "rename"), S_OK);
    EXPECT_EQ(Read(Dir + "/new.txt"), "12345");
    EXPECT_FALSE(fs::exists(Dir + "/old.txt"));

    // Properties show what the file is until the user closes them.
    TItems New(Dir, {"new.txt"});
    std::vector<std::string> Shown;
    ZynWhenModal("new.txt Properties")
        .Inspect([&Shown](HWND Dialog) {
            for (HWND C = GetWindow(Dialog, GW_CHILD); C; C = GetWindow(C, GW_HWNDNEXT)) {
                char Text[256];
                GetWindowText(C, Text, sizeof Text);
                Shown.push_back(Text);
            }
        })
        .Click("OK");
    EXPECT_EQ(Invoke(New.Menu().Get(), "properties"), S_OK);
    const auto Has = [&Shown](const std::string& T) {
        return std::find(Shown.begin(), Shown.end(), T) != Shown.end();
    };
    EXPECT_TRUE(Has("new.txt"));
    EXPECT_TRUE(Has(Dir));
    EXPECT_TRUE(Has("5 bytes"));
    EXPECT_TRUE(Has("Plain text document") || Has("TXT File"));
}

// Copy and cut put the items on the clipboard; paste copies them, moves them after a cut, and
// makes "Copy of" names in the items' own folder.
TEST_F(ContextMenuTest, CopyCutAndPasteThroughTheClipboard) {
    const std::string Src = Home() + "/src", Dst = Home() + "/dst";
    fs::create_directories(Src);
    fs::create_directories(Dst);
    std::ofstream(Src + "/a.txt") << "a";
    std::ofstream(Src + "/b.txt") << "b";
    TItems A(Src, {"a.txt"});
    TItems DstFolder(Dst, {});
    TComPtr<IContextMenu> DstMenu;
    ASSERT_EQ(DstFolder.Folder->CreateViewObject(nullptr, IID_IContextMenu, DstMenu.PutVoid()), S_OK);

    EXPECT_EQ(ExecExplorerCmd(nullptr, A.Folder.Get(), A.Array(), "copy", 1), S_OK);
    EXPECT_EQ(Invoke(DstMenu.Get(), "paste"), S_OK);
    EXPECT_EQ(Read(Dst + "/a.txt"), "a");
    EXPECT_EQ(Read(Src + "/a.txt"), "a");
    // The same clipboard pasted where the item is makes a copy beside it.
    TItems SrcFolder(Src, {});
    TComPtr<IContextMenu> SrcMenu;
    ASSERT_EQ(SrcFolder.Folder->CreateViewObject(nullptr, IID_IContextMenu, SrcMenu.PutVoid()), S_OK);
    EXPECT_EQ(Invoke(SrcMenu.Get(), "paste"), S_OK);
    EXPECT_EQ(Read(Src + "/Copy of a.txt"), "a");

    TItems B(Src, {"b.txt"});
    EXPECT_EQ(ExecExplorerCmd(nullptr, B.Folder.Get(), B.Array(), "cut", 1), S_OK);
    EXPECT_EQ(Invoke(DstMenu.Get(), "paste"), S_OK);
    EXPECT_EQ(Read(Dst + "/b.txt"), "b");
    EXPECT_FALSE(fs::exists(Src + "/b.txt"));
    // After a move the clipboard no longer offers the moved items.
    EXPECT_EQ(Invoke(DstMenu.Get(), "paste"), E_FAIL);

    // A plain file list from another program pastes too.
    const std::vector<String> Files{Src + "/a.txt"};
    HGLOBAL Block = ZynBuildDropFiles(Files);
    const auto* Locked = static_cast<const char*>(GlobalLock(Block));
    std::vector<char> Bytes(Locked, Locked + GlobalSize(Block));
    GlobalUnlock(Block);
    GlobalFree(Block);
    IDataObject* List = ZynCreateDataObject({{CF_HDROP, Bytes}});
    ASSERT_EQ(OleSetClipboard(List), S_OK);
    List->Release();
    fs::remove(Dst + "/a.txt");
    EXPECT_EQ(Invoke(DstMenu.Get(), "paste"), S_OK);
    EXPECT_EQ(Read(Dst + "/a.txt"), "a");
    OleSetClipboard(nullptr);
}
