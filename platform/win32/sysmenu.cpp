// The window menu of top-level windows: made on first use, its items enabled for the window's
// state, opened by Alt+Space or the caption's icon.
#include <map>
#include <mutex>

#include "platform/win32/menus.h"
#include "platform/win32/user_internal.h"

namespace {

struct TSystemMenus {
    std::mutex Lock;
    std::map<HWND, HMENU> Menus;
};

TSystemMenus& SystemMenus() {
    static TSystemMenus M;
    return M;
}

HMENU MakeSystemMenu() {
    HMENU M = CreatePopupMenu();
    AppendMenu(M, MF_STRING, SC_RESTORE, "&Restore");
    AppendMenu(M, MF_STRING, SC_MOVE, "&Move");
    AppendMenu(M, MF_STRING, SC_SIZE, "&Size");
    AppendMenu(M, MF_STRING, SC_MINIMIZE, "Mi&nimize");
    AppendMenu(M, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
    AppendMenu(M, MF_SEPARATOR, 0, nullptr);
    AppendMenu(M, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    return M;
}

// Only what the window can do now is enabled.
void EnableFor(HMENU M, HWND W) {
    const auto Style = static_cast<DWORD>(GetWindowLong(W, GWL_STYLE));
    const bool Iconic = IsIconic(W), Zoomed = IsZoomed(W), Normal = !Iconic && !Zoomed;
    const auto Set = [&](UINT Id, bool On) { EnableMenuItem(M, Id, MF_BYCOMMAND | (On ? 0 : MF_GRAYED)); };
    Set(SC_RESTORE, !Normal);
    Set(SC_MOVE, !Zoomed);
    Set(SC_SIZE, Normal && (Style & WS_THICKFRAME));
    Set(SC_MINIMIZE, !Iconic && (Style & WS_MINIMIZEBOX));
    Set(SC_MAXIMIZE, !Zoomed && (Style & WS_MAXIMIZEBOX));
}

}  // namespace

HMENU GetSystemMenu(HWND hWnd, BOOL bRevert) {
    if (!IsWindow(hWnd)) return nullptr;
    auto& S = SystemMenus();
    std::lock_guard<std::mutex> G(S.Lock);
    // Menus of windows that are gone are dropped on the way.
    for (auto It = S.Menus.begin(); It != S.Menus.end();)
        if (!IsWindow(It->first)) {
            DestroyMenu(It->second);
            It = S.Menus.erase(It);
        } else {
            ++It;
        }
    auto It = S.Menus.find(hWnd);
    if (bRevert) {
        if (It != S.Menus.end()) {
            DestroyMenu(It->second);
            S.Menus.erase(It);
        }
        return nullptr;
    }
    if (It == S.Menus.end()) It = S.Menus.emplace(hWnd, MakeSystemMenu()).first;
    return It->second;
}

namespace UserDetail {

// Opens the window menu under the caption's icon (or at At) and carries out the command picked.
void TrackSystemMenu(HWND hWnd) {
    const HWND W = GetAncestor(hWnd, GA_ROOT) ? GetAncestor(hWnd, GA_ROOT) : hWnd;
    if (!(GetWindowLong(W, GWL_STYLE) & WS_SYSMENU)) return;
    HMENU M = GetSystemMenu(W, FALSE);
    if (!M) return;
    SendMessage(W, WM_CANCELMODE, 0, 0);
    EnableFor(M, W);
    SendMessage(W, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(M), MAKELPARAM(0, TRUE));
    RECT R;
    GetWindowRect(W, &R);
    const int Top = R.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION);
    const UINT Command = static_cast<UINT>(
        TrackPopupMenu(M, TPM_RETURNCMD | TPM_LEFTALIGN, R.left + GetSystemMetrics(SM_CXFRAME),
                       Top, 0, W, nullptr));
    if (Command && IsWindow(W)) SendMessage(W, WM_SYSCOMMAND, Command, 0);
}

}  // namespace UserDetail
