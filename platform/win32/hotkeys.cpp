// Hot keys of the desktop session: one table for all its processes (the file "hotkeys" of the
// session folder, one key a line: tag, window, id, modifiers, key, process id), and the key
// presses the desktop hands to their holders.
#include <algorithm>
#include <cstdlib>

#include "platform/rtl/strings.h"
#include "platform/win32/session_internal.h"
#include "platform/win32/user_internal.h"

using namespace SessionDetail;

namespace {

// Bits outside these four are dropped both on registration and on delivery, so they never make two
// keys differ.
constexpr UINT ModifierMask = MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN;

// Tag is the OwnTag of the registering process; TagAlive on it decides, with the window, whether
// the entry still holds.
struct TEntry {
    uint32_t Tag = 0;
    TZynHotKey Key;
};

// A line without exactly six fields is skipped; a field that is not a number reads as 0.
std::vector<TEntry> ReadEntries() {
    std::vector<TEntry> Out;
    for (const String& L : ReadLines("hotkeys")) {
        const auto F = SplitFields(L);
        if (F.size() != 6) continue;
        TEntry E;
        E.Tag = static_cast<uint32_t>(std::strtoul(F[0].c_str(), nullptr, 10));
        E.Key.Window = HandleFrom(F[1]);
        E.Key.Id = std::atoi(F[2].c_str());
        E.Key.Modifiers = static_cast<UINT>(std::strtoul(F[3].c_str(), nullptr, 10));
        E.Key.Key = static_cast<UINT>(std::strtoul(F[4].c_str(), nullptr, 10));
        E.Key.ProcessId = static_cast<DWORD>(std::strtoul(F[5].c_str(), nullptr, 10));
        Out.push_back(E);
    }
    return Out;
}

// Writes the fields tab-separated in the order ReadEntries reads them back.
bool WriteEntries(const std::vector<TEntry>& Entries) {
    std::vector<String> Lines;
    for (const TEntry& E : Entries)
        Lines.push_back(std::to_string(E.Tag) + "\t" + HandleText(E.Key.Window) + "\t" +
                        std::to_string(E.Key.Id) + "\t" + std::to_string(E.Key.Modifiers) + "\t" +
                        std::to_string(E.Key.Key) + "\t" + std::to_string(E.Key.ProcessId));
    return WriteLines("hotkeys", Lines);
}

// A key holds while its process lives and its window exists: a window destroyed without
// giving its keys back gives them back then.
bool Holds(const TEntry& E) {
    return TagAlive(E.Tag) && IsWindow(E.Key.Window);
}

// Dropped entries leave the file only at the next write by RegisterHotKey or UnregisterHotKey.
std::vector<TEntry> LiveEntries() {
    auto All = ReadEntries();
    All.erase(std::remove_if(All.begin(), All.end(), [](const TEntry& E) { return !Holds(E); }),
              All.end());
    return All;
}

}  // namespace

BOOL RegisterHotKey(HWND hWnd, int id, UINT fsModifiers, UINT vk) {
    if (!hWnd || IsForeign(hWnd) || !IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!Join()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const UINT Mods = fsModifiers & ModifierMask;
    // Session stays in scope from reading the table to writing it, so the duplicate check and the
    // append happen under it.
    TZynSessionLock Session;
    auto Entries = LiveEntries();
    // Only live entries count, so a combination left by a dead process or a destroyed window can
    // be taken again.
    for (const TEntry& E : Entries)
        if (E.Key.Modifiers == Mods && E.Key.Key == vk) {
            SetLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
            return FALSE;
        }
    TEntry New;
    New.Tag = OwnTag();
    New.Key = TZynHotKey{hWnd, id, Mods, vk, GetCurrentProcessId()};
    Entries.push_back(New);
    // Rewriting from the live list also removes stale entries from the file.
    if (!WriteEntries(Entries)) {
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
    }
    return TRUE;
}

BOOL UnregisterHotKey(HWND hWnd, int id) {
    TZynSessionLock Session;
    auto Entries = LiveEntries();
    // Only entries this process registered match, so a process cannot take away another's keys.
    const auto Mine = [&](const TEntry& E) {
        return E.Tag == OwnTag() && E.Key.Window == hWnd && E.Key.Id == id;
    };
    const auto Before = Entries.size();
    Entries.erase(std::remove_if(Entries.begin(), Entries.end(), Mine), Entries.end());
    if (Entries.size() == Before) {
        SetLastError(ERROR_HOTKEY_NOT_REGISTERED);
        return FALSE;
    }
    WriteEntries(Entries);
    return TRUE;
}

std::vector<TZynHotKey> ZynHotKeys() {
    std::vector<TZynHotKey> Out;
    for (const TEntry& E : LiveEntries()) Out.push_back(E.Key);
    return Out;
}

// The first live entry matching the masked modifiers and key gets WM_HOTKEY: Ctrl+Shift+S
// registered with id 7 posts wParam 7 and lParam MAKELPARAM(MOD_CONTROL | MOD_SHIFT, 'S').
bool SessionDetail::DeliverHotKey(UINT Modifiers, UINT VirtualKey) {
    // Most key presses meet an empty table: no file, nothing to ask.
    if (ReadLines("hotkeys").empty()) return false;
    for (const TEntry& E : LiveEntries()) {
        if (E.Key.Modifiers != (Modifiers & ModifierMask) || E.Key.Key != VirtualKey) continue;
        PostMessage(E.Key.Window, WM_HOTKEY, static_cast<WPARAM>(E.Key.Id),
                    MAKELPARAM(E.Key.Modifiers, E.Key.Key));
        return true;
    }
    return false;
}

// A registered hot key wins over the foreground window; only when none matches does the press go
// to the foreground window of another process, or else into this process. True only when a hot key
// took it.
bool ZynPressKeyCombination(UINT Modifiers, UINT VirtualKey) {
    if (DeliverHotKey(Modifiers, VirtualKey)) return true;
    const HWND Fore = SessionForeground();
    if (Fore && IsForeign(Fore)) {
        RemoteCall(Fore, opKeyPress,
                   {static_cast<int64_t>(Modifiers), static_cast<int64_t>(VirtualKey)});
        return false;
    }
    // MOD_WIN has no counterpart here and is dropped for a local press.
    UINT Mods = 0;
    if (Modifiers & MOD_SHIFT) Mods |= ZYN_SHIFT;
    if (Modifiers & MOD_CONTROL) Mods |= ZYN_CTRL;
    if (Modifiers & MOD_ALT) Mods |= ZYN_ALT;
    ZynKeyPress(static_cast<Byte>(VirtualKey), Mods);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Key combinations as text

namespace {

struct TKeyName {
    const char* Name;
    UINT Key;
};

// Several names share one key; turning a key into text takes the first, so VK_RETURN prints as
// "Enter" and VK_PRIOR as "PgUp".
constexpr TKeyName KeyNames[] = {
    {"Space", VK_SPACE},   {"Enter", VK_RETURN},   {"Return", VK_RETURN}, {"Esc", VK_ESCAPE},
    {"Escape", VK_ESCAPE}, {"Tab", VK_TAB},        {"Backspace", VK_BACK}, {"Home", VK_HOME},
    {"End", VK_END},       {"PgUp", VK_PRIOR},     {"PageUp", VK_PRIOR},  {"PgDn", VK_NEXT},
    {"PageDown", VK_NEXT}, {"Ins", VK_INSERT},     {"Insert", VK_INSERT}, {"Del", VK_DELETE},
    {"Delete", VK_DELETE}, {"Left", VK_LEFT},      {"Right", VK_RIGHT},   {"Up", VK_UP},
    {"Down", VK_DOWN},     {"Pause", VK_PAUSE},    {"Apps", VK_APPS},
};

// Tried in order: a single letter or digit, F1 to F24, a name from KeyNames, then "#" with a
// number.
bool KeyFromName(const String& Name, UINT& Key) {
    // Letters are upper-cased, so "a" gives 'A'.
    if (Name.size() == 1 && std::isalnum(static_cast<unsigned char>(Name[0]))) {
        Key = static_cast<UINT>(std::toupper(static_cast<unsigned char>(Name[0])));
        return true;
    }
    if (Name.size() >= 2 && (Name[0] == 'F' || Name[0] == 'f')) {
        const int N = std::atoi(Name.c_str() + 1);
        // The round trip through to_string rejects "F01" and "F1x"; "F12" gives VK_F1 + 11, and
        // "Fx" reads as 0 and goes on to the names.
        if (N >= 1 && N <= 24 && std::to_string(N) == Name.substr(1)) {
            Key = VK_F1 + static_cast<UINT>(N - 1);
            return true;
        }
    }
    for (const TKeyName& K : KeyNames)
        if (SameText(Name, K.Name)) {
            Key = K.Key;
            return true;
        }
    if (Name.size() > 1 && Name[0] == '#') {
        // Base 0 takes decimal, hexadecimal with 0x and octal with a leading 0; only 1 to 255 is
        // accepted.
        const long N = std::strtol(Name.c_str() + 1, nullptr, 0);
        if (N > 0 && N < 256) {
            Key = static_cast<UINT>(N);
            return true;
        }
    }
    return false;
}

}  // namespace

bool ZynParseKeyCombination(const String& Text, UINT& Modifiers, UINT& VirtualKey) {
    Modifiers = 0;
    VirtualKey = 0;
    String Rest = Trim(Text);
    // "Ctrl++" names the plus key: the last part is the key, whatever it is.
    std::vector<String> Parts;
    size_t Start = 0;
    // A '+' right at Start does not split, so "Ctrl++" becomes "Ctrl" and "+": at index 4 "Ctrl"
    // is pushed and Start is 5, and the '+' at index 5 stays in the last part.
    for (size_t I = 0; I < Rest.size(); ++I)
        if (Rest[I] == '+' && I > Start) {
            Parts.push_back(Rest.substr(Start, I - Start));
            Start = I + 1;
        }
    Parts.push_back(Rest.substr(Start));
    // Every part before the last must be a modifier; an unknown word fails, leaving Modifiers
    // holding whatever was already read.
    for (size_t I = 0; I + 1 < Parts.size(); ++I) {
        const String P = Trim(Parts[I]);
        if (SameText(P, "Ctrl") || SameText(P, "Control"))
            Modifiers |= MOD_CONTROL;
        else if (SameText(P, "Alt"))
            Modifiers |= MOD_ALT;
        else if (SameText(P, "Shift"))
            Modifiers |= MOD_SHIFT;
        else if (SameText(P, "Win"))
            Modifiers |= MOD_WIN;
        else
            return false;
    }
    const String Key = Trim(Parts.back());
    // KeyFromName has no entry for the plus key, so it is handled here.
    if (Key == "+") {
        VirtualKey = VK_OEM_PLUS;
        return true;
    }
    return KeyFromName(Key, VirtualKey);
}

// Modifiers always come in the order Ctrl, Alt, Shift, Win, whatever order they were written in;
// the text parses back through ZynParseKeyCombination.
String ZynKeyCombinationText(UINT Modifiers, UINT VirtualKey) {
    String Out;
    if (Modifiers & MOD_CONTROL) Out += "Ctrl+";
    if (Modifiers & MOD_ALT) Out += "Alt+";
    if (Modifiers & MOD_SHIFT) Out += "Shift+";
    if (Modifiers & MOD_WIN) Out += "Win+";
    if ((VirtualKey >= '0' && VirtualKey <= '9') || (VirtualKey >= 'A' && VirtualKey <= 'Z'))
        return Out + static_cast<char>(VirtualKey);
    if (VirtualKey >= VK_F1 && VirtualKey < VK_F1 + 24)
        return Out + "F" + std::to_string(VirtualKey - VK_F1 + 1);
    for (const TKeyName& K : KeyNames)
        if (K.Key == VirtualKey) return Out + K.Name;
    // A key with no name, VK_OEM_PLUS among them, comes out as "#" and its decimal number, which
    // KeyFromName reads back.
    return Out + "#" + std::to_string(VirtualKey);
}
