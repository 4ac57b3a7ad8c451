/*
 * Tests the emulated menu API: building menus and changing item states, attaching a bar to a
 * window, and driving menus the way a user would. A menu runs a modal loop inside the call that
 * opens it (a click, a key press or TrackPopupMenu), so every test queues its answers first with
 * ZynWhenModal and only then starts that call. The scripted steps (Key, Click, PickMenu, Inspect)
 * run in order while the menu is open. TTestWindow records the messages each window receives, and
 * Commands reduces these to WM_COMMAND ids. A menu left without a script fails through the
 * callback given to ZynUseScriptedUser once the modal timeout expires.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/win32/menus.h"
#include "platform/win32/modal.h"
#include "platform/win32/screen.h"
#include "platform/win32/scripteduser.h"
#include "platform/win32/syscolors.h"
#include "platform/win32/winerror.h"
#include "tests/platform/win32/testwindow.h"
#include "tests/windowfixture.h"

namespace {

using MenuTest = TWindowTest;

// The ids are distinct across all submenus, because by-command lookups search the whole tree.
constexpr UINT IdNew = 101, IdOpen = 102, IdExit = 103, IdLeft = 201, IdRight = 202, IdGrey = 203,
               IdCut = 301;

// File (New, Open..., -, Exit), View (Align > Left / Right, Disabled), Edit (Cut).
HMENU MakeBar() {
    // The caller owns the returned bar. Its submenus belong to it and are destroyed with it. The
    // "\tCtrl+N" shortcut text is kept as part of the item string.
    HMENU File = CreatePopupMenu();
    AppendMenu(File, MF_STRING, IdNew, "&New\tCtrl+N");
    AppendMenu(File, MF_STRING, IdOpen, "&Open...");
    AppendMenu(File, MF_SEPARATOR, 0, nullptr);
    AppendMenu(File, MF_STRING, IdExit, "E&xit");
    HMENU Align = CreatePopupMenu();
    AppendMenu(Align, MF_STRING, IdLeft, "&Left");
    AppendMenu(Align, MF_STRING, IdRight, "&Right");
    HMENU View = CreatePopupMenu();
    AppendMenu(View, MF_POPUP, reinterpret_cast<UINT_PTR>(Align), "&Align");
    AppendMenu(View, MF_STRING | MF_GRAYED, IdGrey, "&Disabled");
    HMENU Edit = CreatePopupMenu();
    AppendMenu(Edit, MF_STRING, IdCut, "Cu&t");
    HMENU Bar = CreateMenu();
    AppendMenu(Bar, MF_POPUP, reinterpret_cast<UINT_PTR>(File), "&File");
    AppendMenu(Bar, MF_POPUP, reinterpret_cast<UINT_PTR>(View), "&View");
    AppendMenu(Bar, MF_POPUP, reinterpret_cast<UINT_PTR>(Edit), "&Edit");
    return Bar;
}

// The commands a window got, in order.
std::vector<UINT> Commands(const TTestWindow& W) {
    std::vector<UINT> Out;
    for (const MSG& M : W.Details)
        if (M.message == WM_COMMAND) Out.push_back(LOWORD(M.wParam));
    return Out;
}

}  // namespace

TEST_F(MenuTest, ItemsStatesAndHandles) {
    HMENU Bar = MakeBar();
    HMENU File = GetSubMenu(Bar, 0);
    EXPECT_EQ(GetMenuItemCount(Bar), 3);
    EXPECT_EQ(GetMenuItemCount(File), 4);
    EXPECT_EQ(GetMenuItemID(File, 1), IdOpen);
    EXPECT_EQ(GetMenuItemID(Bar, 0), static_cast<UINT>(-1));  // a submenu has no id
    // A submenu entry's state has MF_POPUP set and its item count in the high byte; File has 4
    // items, giving 4 << 8.
    EXPECT_EQ(GetMenuState(Bar, 0, MF_BYPOSITION), MF_POPUP | (4u << 8));
    EXPECT_EQ(GetMenuState(File, 2, MF_BYPOSITION), MF_SEPARATOR);
    // By command, the search goes into submenus.
    EXPECT_EQ(CheckMenuItem(Bar, IdNew, MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(GetMenuState(Bar, IdNew, MF_BYCOMMAND), MF_CHECKED);
    // EnableMenuItem also returns the earlier state, which here is MF_GRAYED.
    EXPECT_EQ(EnableMenuItem(Bar, IdGrey, MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
    EXPECT_EQ(GetMenuState(Bar, IdGrey, MF_BYCOMMAND), 0u);
    // Checks IdRight inside the range IdLeft..IdRight, unchecks the others and gives the item the
    // radio-check type.
    EXPECT_TRUE(CheckMenuRadioItem(Bar, IdLeft, IdRight, IdRight, MF_BYCOMMAND));
    MENUITEMINFO Info{};
    Info.cbSize = sizeof Info;
    Info.fMask = MIIM_STATE | MIIM_FTYPE;
    ASSERT_TRUE(GetMenuItemInfo(Bar, IdRight, FALSE, &Info));
    EXPECT_EQ(Info.fType, MFT_RADIOCHECK);
    EXPECT_EQ(Info.fState, MFS_CHECKED);
    char Text[32];
    // Returns 11, the length of "&New\tCtrl+N" with the '&' and tab counted and the zero left out.
    EXPECT_EQ(GetMenuString(File, IdNew, Text, sizeof Text, MF_BYCOMMAND), 11);
    EXPECT_STREQ(Text, "&New\tCtrl+N");

    // RemoveMenu keeps the submenu alive; DeleteMenu destroys it.
    HMENU Edit = GetSubMenu(Bar, 2), View = GetSubMenu(Bar, 1);
    EXPECT_TRUE(RemoveMenu(Bar, 2, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(Edit));
    EXPECT_TRUE(DeleteMenu(Bar, 1, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(View));
    // Position 7 is past the items still in the bar, so DeleteMenu fails with
    // ERROR_MENU_ITEM_NOT_FOUND.
    EXPECT_FALSE(DeleteMenu(Bar, 7, MF_BYPOSITION));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MENU_ITEM_NOT_FOUND));
    // Edit was detached by RemoveMenu, so it has to be destroyed on its own.
    EXPECT_TRUE(DestroyMenu(Edit));
    EXPECT_TRUE(DestroyMenu(Bar));
    EXPECT_FALSE(IsMenu(File));  // submenus go with their menu
    EXPECT_EQ(GetMenuItemCount(Bar), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
}

TEST_F(MenuTest, TheBarTakesItsRowsFromTheClientAreaAndPaints) {
    TTestWindow W(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    RECT Before, After;
    GetClientRect(W.Handle, &Before);
    HMENU Bar = MakeBar();
    ASSERT_TRUE(SetMenu(W.Handle, Bar));
    // Pumping lets the frame be recalculated and painted before the client area is measured.
    ZynPumpMessages();
    GetClientRect(W.Handle, &After);
    EXPECT_EQ(Before.bottom - After.bottom, GetSystemMetrics(SM_CYMENU));
    EXPECT_EQ(GetMenu(W.Handle), Bar);
    RECT File;
    ASSERT_TRUE(GetMenuItemRect(W.Handle, Bar, 0, &File));
    POINT Origin{0, 0};
    ClientToScreen(W.Handle, &Origin);
    // The bar sits directly above the client area, so the File item's bottom edge meets the client
    // origin.
    EXPECT_EQ(File.bottom, Origin.y);
    EXPECT_EQ(SendMessage(W.Handle, WM_NCHITTEST, 0, MAKELPARAM(File.left + 2, File.top + 2)),
              HTMENU);
    // The bar shows the menu colour and some dark text pixels inside "File".
    EXPECT_EQ(ZynScreenPixel(File.right + 40, File.top + 1), GetSysColor(COLOR_MENU));
    int Ink = 0;
    for (int X = File.left; X < File.right; ++X)
        for (int Y = File.top; Y < File.bottom; ++Y)
            if (ZynScreenPixel(X, Y) == GetSysColor(COLOR_MENUTEXT)) ++Ink;
    EXPECT_GT(Ink, 10);
    // A child window cannot have a bar; the bar goes with its window.
    TTestWindow Child(WS_CHILD | WS_VISIBLE, W.Handle, RECT{0, 0, 20, 20});
    EXPECT_FALSE(SetMenu(Child.Handle, CreateMenu()));
    DestroyWindow(W.Handle);
    // Destroying the window also destroyed the bar it carried.
    EXPECT_FALSE(IsMenu(Bar));
}

TEST_F(MenuTest, TheScriptedUserPicksFromTheBarWithTheMouse) {
    struct TCase {
        const char* Path;
        std::vector<UINT> Expected;
    };
    const TCase Cases[] = {
        {"File|Open...", {IdOpen}},
        {"View|Align|Right", {IdRight}},
        {"Edit|Cut", {IdCut}},
        {"View|Disabled", {}},  // a grayed item does nothing: the user closes the menu
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Path);
        TTestWindow W(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        SetMenu(W.Handle, MakeBar());
        ZynPumpMessages();
        const String Path = C.Path;
        // Everything before the first '|' is the bar item clicked with the mouse; the rest goes to
        // PickMenu, which walks down the submenus.
        const auto Bar = Path.find('|');
        auto& Script = ZynWhenModal().PickMenu(Path.substr(Bar + 1));
        // Picking a grayed item leaves the menu open, so the script presses Escape twice to close
        // it.
        if (C.Expected.empty()) Script.Key(VK_ESCAPE).Key(VK_ESCAPE);
        POINT At;
        ASSERT_TRUE(ZynFindClickPoint(W.Handle, Path.substr(0, Bar), At));
        ZynMouseClick(At);
        ZynPumpMessages();
        EXPECT_EQ(Commands(W), C.Expected);
        // Only keeps just these three messages, so each must appear once and in this order.
        EXPECT_EQ(W.Only({WM_ENTERMENULOOP, WM_INITMENU, WM_EXITMENULOOP}),
                  (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENU, WM_EXITMENULOOP}));
        EXPECT_TRUE(W.Saw(WM_INITMENUPOPUP));
        EXPECT_TRUE(W.Saw(WM_MENUSELECT));
        // When the menu loop ends, it must have released mouse capture.
        EXPECT_EQ(GetCapture(), nullptr);
    }
}

TEST_F(MenuTest, KeysOpenTheBarMoveAndChoose) {
    struct TCase {
        Byte Vk;
        UINT Mods;
        std::vector<Byte> Then;
        UINT Expected;
    };
    const TCase Cases[] = {
        {'F', ZYN_ALT, {VK_DOWN, VK_RETURN}, IdOpen},  // Alt+F opens File on "New"
        {'F', ZYN_ALT, {VK_UP, VK_RETURN}, IdExit},    // up wraps past the separator
        {VK_F10, 0, {VK_RIGHT, VK_RETURN, VK_RETURN, VK_RETURN}, IdLeft},  // View, Align, Left
        {VK_MENU, 0, {VK_LEFT, VK_DOWN, 'T'}, IdCut},  // Alt alone, wrap to Edit, access key
        {'V', ZYN_ALT, {'A', 'R'}, IdRight},           // access keys down the submenus
        {'F', ZYN_ALT, {VK_ESCAPE, VK_ESCAPE}, 0},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(static_cast<int>(C.Vk));
        TTestWindow W(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        SetMenu(W.Handle, MakeBar());
        ZynPumpMessages();
        auto& Script = ZynWhenModal();
        // The keys are queued before the key press that opens the menu loop; the loop consumes
        // them inside ZynKeyPress.
        for (Byte K : C.Then) Script.Key(K);
        ZynKeyPress(C.Vk, C.Mods);
        ZynPumpMessages();
        // An expected id of 0 stands for no command at all.
        EXPECT_EQ(Commands(W), C.Expected ? std::vector<UINT>{C.Expected} : std::vector<UINT>{});
        EXPECT_TRUE(W.Saw(WM_EXITMENULOOP));
    }
}

TEST_F(MenuTest, PopupMenusAlignReturnTheCommandAndPaint) {
    TTestWindow W(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    TTestWindow Holder(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, RECT{500, 400, 600, 500});
    HMENU Popup = CreatePopupMenu();
    AppendMenu(Popup, MF_STRING | MF_CHECKED, IdNew, "&New");
    AppendMenu(Popup, MF_STRING, IdOpen, "&Open");
    // An owner-drawn item's string argument carries item data; the value 77 must come back as
    // itemData in WM_DRAWITEM.
    AppendMenu(Popup, MF_OWNERDRAW, IdExit, reinterpret_cast<const char*>(uintptr_t{77}));
    UINT DrawnData = 0;
    // The handler sets Result and returns true for the messages it handles. The 30-pixel height
    // measured here is checked again when the item is drawn.
    W.Answer = [&](UINT Msg, WPARAM, LPARAM L, LRESULT& Result) {
        if (Msg == WM_MEASUREITEM) {
            auto* M = reinterpret_cast<MEASUREITEMSTRUCT*>(L);
            M->itemWidth = 90;
            M->itemHeight = 30;
            Result = TRUE;
            return true;
        }
        if (Msg == WM_DRAWITEM) {
            auto* D = reinterpret_cast<DRAWITEMSTRUCT*>(L);
            DrawnData = static_cast<UINT>(D->itemData);
            EXPECT_EQ(D->CtlType, ODT_MENU);
            EXPECT_EQ(D->rcItem.bottom - D->rcItem.top, 30);
            Result = TRUE;
            return true;
        }
        return false;
    };
    // Whoever holds the mouse is told to stop when a menu opens.
    SetCapture(Holder.Handle);
    RECT Shown{};
    ZynWhenModal()
        .Inspect([&](HWND Menu) {
            GetWindowRect(Menu, &Shown);
            // Checked "New": the check mark in the menu-text colour at the left.
            int Ink = 0;
            for (int X = Shown.left + 3; X < Shown.left + 20; ++X)
                for (int Y = Shown.top + 3; Y < Shown.top + 20; ++Y)
                    if (ZynScreenPixel(X, Y) == GetSysColor(COLOR_MENUTEXT)) ++Ink;
            EXPECT_GE(Ink, 15);
        })
        .Key(VK_DOWN)
        .Key(VK_DOWN)
        .Inspect([&](HWND Menu) {
            EXPECT_EQ(ZynMenuSelection(Menu), 1);
            RECT Item;
            GetMenuItemRect(W.Handle, Popup, 1, &Item);
            EXPECT_EQ(ZynScreenPixel(Item.right - 3, Item.top + 2), GetSysColor(COLOR_HIGHLIGHT));
        })
        .Key(VK_RETURN);
    // With TPM_RIGHTALIGN and TPM_BOTTOMALIGN, the menu's bottom-right corner is placed at (400,
    // 300), as Shown confirms. TPM_RETURNCMD makes the call return the id.
    const UINT Chosen = static_cast<UINT>(TrackPopupMenu(
        Popup, TPM_RETURNCMD | TPM_RIGHTALIGN | TPM_BOTTOMALIGN, 400, 300, 0, W.Handle, nullptr));
    EXPECT_EQ(Chosen, IdOpen);
    EXPECT_TRUE(Holder.Saw(WM_CANCELMODE));
    EXPECT_EQ(Shown.right, 400);
    EXPECT_EQ(Shown.bottom, 300);
    EXPECT_EQ(DrawnData, 77u);
    ZynPumpMessages();
    EXPECT_TRUE(Commands(W).empty());  // TPM_RETURNCMD: no WM_COMMAND

    // Without TPM_RETURNCMD the owner gets WM_COMMAND; a click outside dismisses.
    ZynWhenModal().Click("New");
    EXPECT_TRUE(TrackPopupMenu(Popup, 0, 10, 10, 0, W.Handle, nullptr));
    ZynPumpMessages();
    EXPECT_EQ(Commands(W), std::vector<UINT>{IdNew});
    // A click far outside the popup dismisses it, so TrackPopupMenu with TPM_RETURNCMD returns 0.
    ZynWhenModal().Inspect([](HWND) { ZynMouseClick(POINT{900, 700}); });
    EXPECT_EQ(TrackPopupMenu(Popup, TPM_RETURNCMD, 10, 10, 0, W.Handle, nullptr), 0);
    DestroyMenu(Popup);
}

TEST_F(MenuTest, AMenuNobodyAnswersFailsWithTheWindowTree) {
    TTestWindow W(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HMENU Popup = CreatePopupMenu();
    AppendMenu(Popup, MF_STRING, IdNew, "&New");
    String Failure;
    // No ZynWhenModal script is queued, so the menu goes unanswered and the failure text reaches
    // this callback.
    ZynUseScriptedUser([&](const String& M) { Failure = M; });
    // The shortened timeout makes the unanswered menu fail quickly; it is put back to 3000
    // afterwards for later tests.
    ZynSetModalTimeout(100);
    EXPECT_EQ(TrackPopupMenu(Popup, TPM_RETURNCMD, 10, 10, 0, W.Handle, nullptr), 0);
    ZynSetModalTimeout(3000);
    EXPECT_NE(Failure.find("not answered"), String::npos) << Failure;
    EXPECT_NE(Failure.find(ZYN_MENU_POPUP_CLASS), String::npos) << Failure;
    DestroyMenu(Popup);
}

TEST_F(MenuTest, TheWindowMenuCancelsModesAndCarriesOutItsCommand) {
    TTestWindow W(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, RECT{100, 100, 400, 300});
    SetActiveWindow(W.Handle);
    // Clearing the logs means Saw only sees messages sent after the window was activated.
    W.Details.clear();
    W.Log.clear();
    // Alt+Space opens it: the window hears WM_CANCELMODE first; "Maximize" is picked by its key.
    ZynWhenModal("").Inspect([&](HWND) {
        EXPECT_TRUE(W.Saw(WM_CANCELMODE));
        EXPECT_TRUE(W.Saw(WM_INITMENUPOPUP));
    }).Key('X');
    // The script answers the window menu: 'X' picks Maximize, as IsZoomed then confirms.
    ZynKeyPress(VK_SPACE, ZYN_ALT);
    ZynPumpMessages();
    EXPECT_TRUE(IsZoomed(W.Handle));
    HMENU M = GetSystemMenu(W.Handle, FALSE);
    ASSERT_TRUE(M);
    EXPECT_EQ(GetMenuItemCount(M), 7);
    // A click on the caption's icon opens it too; Restore is enabled now, Close closes.
    RECT R;
    GetWindowRect(W.Handle, &R);
    ZynWhenModal("").Key('C');
    // The point lies just inside the top-left frame corner, where the caption's icon is.
    ZynMouseClick(POINT{R.left + GetSystemMetrics(SM_CXFRAME) + 4,
                        R.top + GetSystemMetrics(SM_CYFRAME) + 4});
    ZynPumpMessages();
    EXPECT_TRUE(W.Saw(WM_CLOSE));
    // GetSystemMenu with TRUE resets the window menu and returns nullptr.
    EXPECT_EQ(GetSystemMenu(W.Handle, TRUE), nullptr);
}
