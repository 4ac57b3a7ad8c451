// The taskbar and the tray of the desktop session. Tray icons are a table of the session folder
// ("tray", one icon a line: tag, window, id, callback message, icon, process id, tip); taskbar
// buttons follow from the published windows; the flash state is kept with each window.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/win32/session_internal.h"
#include "platform/win32/shellapi.h"
#include "platform/win32/user_internal.h"

using namespace SessionDetail;
using namespace UserDetail;

namespace {

// Tag is the owner's liveness tag from TagOf; LiveEntries drops an entry once TagAlive says that
// tag has ended.
struct TEntry {
    uint32_t Tag = 0;
    TZynTrayIcon Icon;
};

// Each line must split into exactly seven fields, or it is skipped without notice. Numbers are
// decimal except the icon handle, which is parsed as hexadecimal; strtoul turns an unparsable
// field into 0.
std::vector<TEntry> ReadEntries() {
    std::vector<TEntry> Out;
    for (const String& L : ReadLines("tray")) {
        const auto F = SplitFields(L);
        if (F.size() != 7) continue;
        TEntry E;
        E.Tag = static_cast<uint32_t>(std::strtoul(F[0].c_str(), nullptr, 10));
        E.Icon.Window = HandleFrom(F[1]);
        E.Icon.Id = static_cast<UINT>(std::strtoul(F[2].c_str(), nullptr, 10));
        E.Icon.CallbackMessage = static_cast<UINT>(std::strtoul(F[3].c_str(), nullptr, 10));
        E.Icon.Icon = reinterpret_cast<HICON>(static_cast<uintptr_t>(std::strtoull(F[4].c_str(), nullptr, 16)));
        E.Icon.ProcessId = static_cast<DWORD>(std::strtoul(F[5].c_str(), nullptr, 10));
        E.Icon.Tip = Unescape(F[6]);
        Out.push_back(E);
    }
    return Out;
}

// Fields are written in the order ReadEntries expects. The icon handle goes through HandleText
// like a window, and ReadEntries parses that field as hexadecimal, so the two formats must agree.
bool WriteEntries(const std::vector<TEntry>& Entries) {
    std::vector<String> Lines;
    for (const TEntry& E : Entries)
        Lines.push_back(std::to_string(E.Tag) + "\t" + HandleText(E.Icon.Window) + "\t" +
                        std::to_string(E.Icon.Id) + "\t" + std::to_string(E.Icon.CallbackMessage) +
                        "\t" + HandleText(reinterpret_cast<HWND>(E.Icon.Icon)) + "\t" +
                        std::to_string(E.Icon.ProcessId) + "\t" + Escape(E.Icon.Tip));
    return WriteLines("tray", Lines);
}

// An icon stays while its process lives and its window exists.
std::vector<TEntry> LiveEntries() {
    // Pruning happens only in memory; dead lines stay in the file until a Shell_NotifyIcon call
    // rewrites it with the live list.
    auto All = ReadEntries();
    All.erase(std::remove_if(All.begin(), All.end(),
                             [](const TEntry& E) {
                                 return !TagAlive(E.Tag) || !IsWindow(E.Icon.Window);
                             }),
              All.end());
    return All;
}

// Only fields flagged in uFlags change, so NIM_MODIFY with just NIF_TIP keeps the icon and
// callback message. The tip stops at its first NUL or at sizeof szTip - 1 characters, so an
// unterminated buffer is not overread.
void Fill(TEntry& E, const NOTIFYICONDATA& D) {
    if (D.uFlags & NIF_MESSAGE) E.Icon.CallbackMessage = D.uCallbackMessage;
    if (D.uFlags & NIF_ICON) E.Icon.Icon = D.hIcon;
    if (D.uFlags & NIF_TIP) E.Icon.Tip = String(D.szTip, strnlen(D.szTip, sizeof D.szTip - 1));
}

}  // namespace

BOOL Shell_NotifyIcon(DWORD dwMessage, NOTIFYICONDATA* lpData) {
    if (!lpData || lpData->cbSize != NOTIFYICONDATA_V1_SIZE ||
        (dwMessage != NIM_ADD && dwMessage != NIM_MODIFY && dwMessage != NIM_DELETE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!IsWindow(lpData->hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // A failed Join returns FALSE without setting a last error here.
    if (!Join()) return FALSE;
    // The read, change and write of the table all happen while Session lives.
    TZynSessionLock Session;
    auto Entries = LiveEntries();
    auto It = std::find_if(Entries.begin(), Entries.end(), [&](const TEntry& E) {
        return E.Icon.Window == lpData->hWnd && E.Icon.Id == lpData->uID;
    });
    const bool Exists = It != Entries.end();
    // Adding a window and id pair that already exists fails, and so does modifying or deleting a
    // pair that is not there.
    if ((dwMessage == NIM_ADD) == Exists) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (dwMessage == NIM_ADD) {
        TEntry E;
        // The tag and process id are fixed when the icon is added; a later NIM_MODIFY keeps them.
        E.Tag = TagOf(lpData->hWnd);
        E.Icon.Window = lpData->hWnd;
        E.Icon.Id = lpData->uID;
        DWORD Pid = 0;
        GetWindowThreadProcessId(lpData->hWnd, &Pid);
        E.Icon.ProcessId = Pid;
        Fill(E, *lpData);
        Entries.push_back(E);
    } else if (dwMessage == NIM_MODIFY) {
        Fill(*It, *lpData);
    } else {
        Entries.erase(It);
    }
    return WriteEntries(Entries) ? TRUE : FALSE;
}

std::vector<TZynTrayIcon> ZynTrayIcons() {
    std::vector<TZynTrayIcon> Out;
    for (const TEntry& E : LiveEntries()) Out.push_back(E.Icon);
    return Out;
}

// Returns true whenever the icon exists, even if nothing is posted. A double left click posts four
// messages: down, up, double-click, up. Each has wParam set to the icon id and lParam set to the
// mouse message.
bool ZynClickTrayIcon(HWND Window, UINT Id, TZynTrayClick Click) {
    for (const TEntry& E : LiveEntries()) {
        if (E.Icon.Window != Window || E.Icon.Id != Id) continue;
        std::vector<UINT> Mouse;
        switch (Click) {
            case ztcLeft:
                Mouse = {WM_LBUTTONDOWN, WM_LBUTTONUP};
                break;
            case ztcLeftDouble:
                Mouse = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP};
                break;
            case ztcRight:
                Mouse = {WM_RBUTTONDOWN, WM_RBUTTONUP};
                break;
        }
        // An icon added without NIF_MESSAGE tells its window nothing.
        if (E.Icon.CallbackMessage)
            for (UINT M : Mouse)
                PostMessage(Window, E.Icon.CallbackMessage, static_cast<WPARAM>(Id),
                            static_cast<LPARAM>(M));
        return true;
    }
    return false;
}

// A visible window gets a button if it has WS_EX_APPWINDOW, or if it is neither a tool window nor
// owned. An owned dialog with WS_EX_APPWINDOW still gets one.
std::vector<TZynTaskbarButton> ZynTaskbarButtons() {
    std::vector<TZynTaskbarButton> Out;
    for (const TZynSessionWindow& W : ZynSessionWindows()) {
        if (!W.Visible) continue;
        const bool App = (W.ExStyle & WS_EX_APPWINDOW) != 0;
        const bool Tool = (W.ExStyle & WS_EX_TOOLWINDOW) != 0;
        if (!App && (Tool || W.Owner)) continue;
        Out.push_back(TZynTaskbarButton{W.Handle, W.Title, W.ProcessId, W.Flashing, W.Foreground});
    }
    return Out;
}

// ---------------------------------------------------------------------------------------------
// Flashing

namespace {

// Returns the flash state before the call. Stop clears it, Invert toggles it, and otherwise it is
// cleared, so FlashWindow(h, FALSE) turns flashing off. Another process's window receives only 1
// or 0 and sets its own state.
BOOL SetFlash(HWND hWnd, bool Invert, bool Stop) {
    if (IsForeign(hWnd))
        return static_cast<BOOL>(RemoteCall(hWnd, opFlashWindow, {Invert && !Stop ? 1 : 0}));
    TGuard G(Lock());
    TWnd* W = CheckLocked(hWnd);
    if (!W) return FALSE;
    const bool Before = W->Flashing;
    W->Flashing = Stop ? false : (Invert ? !Before : false);
    return Before ? TRUE : FALSE;
}

}  // namespace

BOOL FlashWindow(HWND hWnd, BOOL bInvert) {
    return SetFlash(hWnd, bInvert != FALSE, false);
}

BOOL FlashWindowEx(const FLASHWINFO* pfwi) {
    if (!pfwi || pfwi->cbSize != FLASHWINFO_SIZE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Only a dwFlags value exactly equal to FLASHW_STOP stops flashing; any other combination
    // turns it on.
    if (pfwi->dwFlags == FLASHW_STOP) return SetFlash(pfwi->hwnd, false, true);
    // Flashing for a count or until stopped shows as the inverted state until then.
    if (IsForeign(pfwi->hwnd)) return SetFlash(pfwi->hwnd, true, false);
    // Flashing is set rather than toggled, so repeated calls keep it on; the result is the state
    // before the call.
    TGuard G(Lock());
    TWnd* W = CheckLocked(pfwi->hwnd);
    if (!W) return FALSE;
    const bool Before = W->Flashing;
    W->Flashing = true;
    return Before ? TRUE : FALSE;
}
