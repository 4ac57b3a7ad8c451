// The context-menu holder and the verb runner, against a menu that records what reaches it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/vcl/application.h"
#include "platform/win32/menus.h"
#include "platform/win32/ownerdraw.h"
#include "platform/win32/session.h"
#include "shell/zynshellcalls.h"

namespace {

// A context menu of version 1, 2 or 3.
class TFakeMenu final : public IContextMenu3 {
public:
    // Tests IntMenuHandler, which holds a context menu and relays window messages to it, and
    // ExecExplorerCmd, which runs a verb without showing a menu. TFakeMenu answers QueryInterface
    // for IContextMenu2 and IContextMenu3 only when built with at least that version, so the
    // interface the handler picked shows in whether Handled or Handled2 fills up. It records every
    // call in public fields for the tests to read. TMenuFolder hands that menu out from
    // GetUIObjectOf, and the menu's reference count starts at 1, so a caller that gives back every
    // reference it took leaves it at 1.
    explicit TFakeMenu(int Version) : FVersion(Version) {}
    // Every known interface is served by this one object through the IContextMenu3 cast, which
    // also works for the older versions because IContextMenu3 derives from them.
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        const bool Known = riid == IID_IUnknown || riid == IID_IContextMenu ||
                           (riid == IID_IContextMenu2 && FVersion >= 2) ||
                           (riid == IID_IContextMenu3 && FVersion >= 3);
        *ppv = Known ? static_cast<IContextMenu3*>(this) : nullptr;
        if (Known) AddRef();
        return Known ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++Refs; }
    ULONG Release() override { return --Refs; }  // lives on the test's stack

    // Stores First, Last and Flags for the test to check; a null menu makes the call fail.
    HRESULT QueryContextMenu(HMENU Menu, UINT, UINT First, UINT Last, UINT Flags) override {
        Queried = {First, Last, Flags};
        return Menu ? S_OK : E_FAIL;
    }
    // Keeps the verb, the structure size and the show command that the caller filled in.
    HRESULT InvokeCommand(CMINVOKECOMMANDINFO* Info) override {
        InvokedVerb = Info->lpVerb;
        InvokedSize = Info->cbSize;
        InvokedShow = Info->nShow;
        return S_OK;
    }
    // Help text is given only for GCS_HELPTEXTA while HelpFails is off. The narrow text ends in a
    // zero at byte 16 with 'h' filling the rest of the buffer, so the reader must stop at that
    // zero. WideHelp instead writes UTF-16 into the same buffer, treating Max as a byte count.
    // Both texts end in '&' characters that must not reach the hint.
    HRESULT GetCommandString(UINT_PTR Command, UINT Type, UINT*, LPSTR Name, UINT Max) override {
        AskedCommand = Command;
        if (Type != GCS_HELPTEXTA || HelpFails) return E_FAIL;
        if (WideHelp) {
            std::wcsncpy(reinterpret_cast<WCHAR*>(Name), L"Wide help&&", Max / sizeof(WCHAR));
        } else {
            std::memset(Name, 'h', Max);  // no terminating zero at all
            std::memcpy(Name, "Copy the item&&&", 16);
            Name[16] = 0;
        }
        return S_OK;
    }
    // Messages that arrive through the version-2 call go into Handled, and those through the
    // version-3 call go into Handled2.
    HRESULT HandleMenuMsg(UINT Msg, WPARAM, LPARAM) override {
        Handled.push_back(Msg);
        return S_OK;
    }
    HRESULT HandleMenuMsg2(UINT Msg, WPARAM, LPARAM, LRESULT* Result) override {
        Handled2.push_back(Msg);
        if (Result) *Result = 0x20005;  // MNC_EXECUTE of item 5
        return S_OK;
    }

    int FVersion;
    // Starts at 1, counting the test's own reference.
    ULONG Refs = 1;
    // Queried holds First, Last and Flags from the last QueryContextMenu call, in that order.
    std::vector<UINT> Queried, Handled, Handled2;
    String InvokedVerb;
    DWORD InvokedSize = 0;
    int InvokedShow = 0;
    UINT_PTR AskedCommand = 0;
    bool WideHelp = false, HelpFails = false;
};

// A folder whose only use here is to hand out the menu.
class TMenuFolder final : public IShellFolder {
public:
    // Only GetUIObjectOf does real work; AddRef and Release return fixed counts and free nothing.
    explicit TMenuFolder(IContextMenu* Menu) : FMenu(Menu) {}
    HRESULT QueryInterface(REFIID, void** ppv) override { *ppv = nullptr; return E_NOINTERFACE; }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT ParseDisplayName(HWND, IBindCtx*, LPWSTR, ULONG*, LPITEMIDLIST*, ULONG*) override { return E_NOTIMPL; }
    HRESULT EnumObjects(HWND, DWORD, IEnumIDList**) override { return E_NOTIMPL; }
    HRESULT BindToObject(LPCITEMIDLIST, IBindCtx*, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT BindToStorage(LPCITEMIDLIST, IBindCtx*, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT CompareIDs(LPARAM, LPCITEMIDLIST, LPCITEMIDLIST) override { return E_NOTIMPL; }
    HRESULT CreateViewObject(HWND, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT GetAttributesOf(UINT, LPCITEMIDLIST*, ULONG*) override { return E_NOTIMPL; }
    // Records how many items were asked for, then hands out the menu with one reference added,
    // which the caller must release; with no menu or another interface it fails with
    // E_NOINTERFACE.
    HRESULT GetUIObjectOf(HWND, UINT Count, LPCITEMIDLIST*, REFIID riid, UINT*, void** ppv) override {
        AskedCount = Count;
        if (!FMenu || !(riid == IID_IContextMenu)) { *ppv = nullptr; return E_NOINTERFACE; }
        FMenu->AddRef();
        *ppv = FMenu;
        return S_OK;
    }
    HRESULT GetDisplayNameOf(LPCITEMIDLIST, DWORD, STRRET*) override { return E_NOTIMPL; }
    HRESULT SetNameOf(HWND, LPCITEMIDLIST, LPCWSTR, DWORD, LPITEMIDLIST*) override { return E_NOTIMPL; }
    IContextMenu* FMenu;
    UINT AskedCount = 0;
};

}  // namespace

TEST(IntMenuHandler, CallsGoToTheHighestVersionHeld) {
    IntMenuHandler Empty;
    // A handler with no menu reports 0; with a menu it reports the highest interface version the
    // menu answers to.
    EXPECT_EQ(Empty.GetContextIndex(), 0);
    for (int Version : {1, 2, 3}) {
        TFakeMenu Menu(Version);
        IntMenuHandler Handler;
        Handler.SetContextMenu(&Menu);
        EXPECT_EQ(Handler.GetContextIndex(), Version);
        // The messages go to the handler's window, which passes them on to the menu.
        for (UINT Msg : {WM_DRAWITEM, WM_MEASUREITEM, WM_INITMENUPOPUP, WM_MENUCHAR})
            SendMessage(Handler.GetHandle(), Msg, 0, 0);
        // Owner-drawn items and menu characters reach only versions 2 and 3.
        if (Version == 1) {
            EXPECT_TRUE(Menu.Handled.empty());
            EXPECT_TRUE(Menu.Handled2.empty());
        } else if (Version == 2) {
            EXPECT_EQ(Menu.Handled, (std::vector<UINT>{WM_DRAWITEM, WM_MEASUREITEM,
                                                       WM_INITMENUPOPUP, WM_MENUCHAR}));
        } else {
            // For version 3, WM_MENUCHAR goes through HandleMenuMsg2 instead, because only that
            // call can return a result.
            EXPECT_EQ(Menu.Handled, (std::vector<UINT>{WM_DRAWITEM, WM_MEASUREITEM, WM_INITMENUPOPUP}));
            // The answer to a menu character comes back from the third version.
            EXPECT_EQ(SendMessage(Handler.GetHandle(), WM_MENUCHAR, 'x', 0), 0x20005);
        }
    }
}

TEST(IntMenuHandler, MenuSelectShowsTheHelpTextAsHint) {
    TFakeMenu Menu(1);
    IntMenuHandler Handler;
    Handler.SetContextMenu(&Menu);
    // The hint is read back from the global Application, so it must exist.
    ASSERT_NE(Application, nullptr);
    SendMessage(Handler.GetHandle(), WM_MENUSELECT, MAKEWPARAM(7, 0), 0);
    EXPECT_EQ(Menu.AskedCommand, 6u);  // commands are numbered from 1 in the menu
    EXPECT_EQ(Application->GetHint(), "Copy the item");  // every trailing '&' removed
    // The wide answer gives the same clean hint, with its trailing "&&" dropped.
    Menu.WideHelp = true;
    SendMessage(Handler.GetHandle(), WM_MENUSELECT, MAKEWPARAM(2, 0), 0);
    EXPECT_EQ(Application->GetHint(), "Wide help");
    // A failing GetCommandString clears the hint instead of keeping the previous one.
    Menu.HelpFails = true;
    SendMessage(Handler.GetHandle(), WM_MENUSELECT, MAKEWPARAM(2, 0), 0);
    EXPECT_EQ(Application->GetHint(), "");
    // A pop-up or no item asks nothing.
    Menu.AskedCommand = 99;
    SendMessage(Handler.GetHandle(), WM_MENUSELECT, MAKEWPARAM(3, MF_POPUP), 0);
    SendMessage(Handler.GetHandle(), WM_MENUSELECT, MAKEWPARAM(0, 0), 0);
    EXPECT_EQ(Menu.AskedCommand, 99u);
}

// Refuses WM_QUERYENDSESSION by returning 0, which holds back any logoff that asks this window;
// every other message gets the default handling.
LRESULT Vetoing(HWND H, UINT Msg, WPARAM W, LPARAM L) {
    return Msg == WM_QUERYENDSESSION ? 0 : DefWindowProc(H, Msg, W, L);
}

// The window agrees to the end of the session but goes only when the session really ends:
// a session that another window kept leaves the menu working.
TEST(IntMenuHandler, OnlyAnEndedSessionFreesTheWindow) {
    TFakeMenu Menu(1);
    IntMenuHandler Handler;
    Handler.SetContextMenu(&Menu);
    HWND Window = Handler.GetHandle();
    ASSERT_TRUE(IsWindow(Window));
    WNDCLASS C{};
    C.lpfnWndProc = WndProcOf(Vetoing);
    C.lpszClassName = "VetoingWindow";
    RegisterClass(&C);
    HWND Veto = CreateWindowEx(0, "VetoingWindow", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               nullptr, nullptr);
    // The vetoing window refuses the first logoff, so the last session end recorded did not end.
    ASSERT_TRUE(ExitWindowsEx(EWX_LOGOFF, 0));
    ASSERT_FALSE(ZynSessionEnds().back().Ended);
    ASSERT_TRUE(IsWindow(Window));
    EXPECT_EQ(Handler.GetHandle(), Window);
    SendMessage(Window, WM_MENUSELECT, MAKEWPARAM(4, 0), 0);
    EXPECT_EQ(Menu.AskedCommand, 3u);  // the menu still answers through the window

    // With the veto gone, the second logoff ends the session, which destroys the handler's window
    // and clears its handle.
    DestroyWindow(Veto);
    ASSERT_TRUE(ExitWindowsEx(EWX_LOGOFF, 0));
    ASSERT_TRUE(ZynSessionEnds().back().Ended);
    EXPECT_FALSE(IsWindow(Window));
    EXPECT_EQ(Handler.GetHandle(), nullptr);
}

TEST(ExecExplorerCmd, RunsTheVerbWithoutAMenuShown) {
    TFakeMenu Menu(3);
    TMenuFolder Folder(&Menu);
    // Two null item pointers: the fake folder never reads them, only their count.
    LPCITEMIDLIST Items[2] = {};
    EXPECT_EQ(ExecExplorerCmd(nullptr, &Folder, Items, "copy", 2), S_OK);
    EXPECT_EQ(Folder.AskedCount, 2u);
    // The runner asks for command ids 1 through 0x7FFF before it invokes the verb by name.
    EXPECT_EQ(Menu.Queried, (std::vector<UINT>{1, 0x7FFF, 0xFFFF0004}));
    EXPECT_EQ(Menu.InvokedVerb, "copy");
    EXPECT_EQ(Menu.InvokedSize, 36u);
    EXPECT_EQ(Menu.InvokedShow, SW_SHOWNORMAL);
    EXPECT_EQ(Menu.Refs, 1u);  // every reference given back

    TMenuFolder NoMenu(nullptr);
    // When the folder hands out no menu, the runner returns E_NOINTERFACE.
    EXPECT_EQ(ExecExplorerCmd(nullptr, &NoMenu, Items, "delete", 1), E_NOINTERFACE);
}
