// The holder of a context menu and the verb runner built on it.
#include <cwchar>

#include "platform/classes/wndmethods.h"
#include "platform/vcl/application.h"
#include "platform/win32/menus.h"
#include "platform/win32/ownerdraw.h"
#include "shell/zynshellcalls.h"

namespace {

constexpr UINT HelpTextSize = 1024;

// The help text a menu gives for a command, with every trailing '&' taken off. The menu may
// answer in single bytes or in wide characters: a zero second byte tells the wide form.
bool HelpText(IContextMenu* Menu, UINT_PTR Command, String& Text) {
    alignas(WCHAR) char Buffer[HelpTextSize] = {};
    if (FAILED(Menu->GetCommandString(Command, GCS_HELPTEXTA, nullptr, Buffer, sizeof Buffer)))
        return false;
    // Whatever the menu wrote, the text ends inside the buffer.
    if (Buffer[1] == 0) {
        auto* Wide = reinterpret_cast<WCHAR*>(Buffer);
        Wide[HelpTextSize / sizeof(WCHAR) - 1] = 0;
        Text = ZynAnsiFromWide(Wide);
    } else {
        Buffer[HelpTextSize - 1] = 0;
        Text = Buffer;
    }
    while (!Text.empty() && Text.back() == '&') Text.pop_back();
    return true;
}

}  // namespace

IntMenuHandler::IntMenuHandler() {
    FHandle = AllocateHWnd([this](TMessage& Message) { WndProc(Message); });
}

IntMenuHandler::~IntMenuHandler() {
    if (FHandle) DeallocateHWnd(FHandle);
}

void IntMenuHandler::SetContextMenu(IContextMenu* Menu) {
    FMenu1 = Menu;
    FMenu2.Reset();
    FMenu3.Reset();
    if (!Menu) return;
    Menu->QueryInterface(IID_IContextMenu2, FMenu2.PutVoid());
    Menu->QueryInterface(IID_IContextMenu3, FMenu3.PutVoid());
}

Integer IntMenuHandler::GetContextIndex() const {
    return FMenu3 ? 3 : FMenu2 ? 2 : FMenu1 ? 1 : 0;
}

IContextMenu* IntMenuHandler::GetMenu() const {
    if (FMenu3) return FMenu3.Get();
    if (FMenu2) return FMenu2.Get();
    return FMenu1.Get();
}

void IntMenuHandler::MenuSelect(TMessage& Message) {
    const UINT Item = LOWORD(Message.WParam), Flags = HIWORD(Message.WParam);
    if (Item == 0 || (Flags & MF_POPUP) || !GetMenu() || !Application) return;
    String Text;
    Application->SetHint(HelpText(GetMenu(), Item - 1, Text) ? Text : String());
}

void IntMenuHandler::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_QUERYENDSESSION:
        // Only a question: another window may still refuse, and the menu must keep working.
        Message.Result = 1;
        return;
    case WM_ENDSESSION:
        if (Message.WParam) {
            // The session does end: the window goes now, the holder later.
            HWND Own = FHandle;
            FHandle = nullptr;
            DeallocateHWnd(Own);
        }
        Message.Result = 0;
        return;
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_INITMENUPOPUP:
    case WM_MENUCHAR:
        if (FMenu3 && Message.Msg == WM_MENUCHAR) {
            // Only the third version can answer which item a character chooses.
            LRESULT Answer = 0;
            FMenu3->HandleMenuMsg2(Message.Msg, Message.WParam, Message.LParam, &Answer);
            Message.Result = Answer;
            return;
        }
        if (FMenu2) {
            static_cast<IContextMenu2*>(FMenu3 ? FMenu3.Get() : FMenu2.Get())
                ->HandleMenuMsg(Message.Msg, Message.WParam, Message.LParam);
            Message.Result = Message.Msg == WM_DRAWITEM || Message.Msg == WM_MEASUREITEM;
            return;
        }
        break;
    case WM_MENUSELECT: MenuSelect(Message); break;
    default: break;
    }
    if (FHandle) Message.Result = DefWindowProc(FHandle, Message.Msg, Message.WParam, Message.LParam);
}

HRESULT ExecExplorerCmd(HWND Owner, IShellFolder* Folder, LPCITEMIDLIST* ItemIDs,
                        const String& Verb, UINT Count) {
    if (!Folder) return E_INVALIDARG;
    IntMenuHandler Handler;
    TComPtr<IContextMenu> Menu;
    HRESULT Hr = Folder->GetUIObjectOf(Owner, Count, ItemIDs, IID_IContextMenu, nullptr,
                                       Menu.PutVoid());
    if (FAILED(Hr) || !Menu) return FAILED(Hr) ? Hr : E_FAIL;
    HMENU Popup = CreatePopupMenu();
    Handler.SetContextMenu(Menu.Get());
    Hr = Handler.GetMenu()->QueryContextMenu(Popup, 0, 1, 0x7FFF, 0xFFFF0004);
    if (SUCCEEDED(Hr)) {
        CMINVOKECOMMANDINFO Info{};
        Info.cbSize = CMINVOKECOMMANDINFO_SIZE;
        Info.hwnd = Owner;
        Info.lpVerb = Verb.c_str();
        Info.nShow = SW_SHOWNORMAL;
        Hr = Handler.GetMenu()->InvokeCommand(&Info);
    }
    if (Popup) DestroyMenu(Popup);
    return Hr;
}
