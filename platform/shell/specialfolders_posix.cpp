// Special folders: the user's folders of the desktop (the XDG user directories), the freedesktop
// trash, the computer's drives, virtual folders without a path, and profile folders for the
// rest. See docs/shell.md for the table.
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <filesystem>

#include "platform/shell/namespace_internal.h"
#include "platform/shell/shellfolder.h"
#include "platform/win32/profilefolder.h"

namespace {

// An unset variable and a variable set to the empty string both give an empty result, so callers
// treat them the same.
String Env(const char* Name) {
    const char* V = std::getenv(Name);
    return V ? String(V) : String();
}

String Home() { return Env("HOME"); }

// Only an absolute value is accepted. A relative value such as "cfg" gives Home() + Default, so
// Default must begin with "/".
String XdgHome(const char* Variable, const char* Default) {
    const String V = Env(Variable);
    return !V.empty() && V[0] == '/' ? V : Home() + Default;
}

// A user directory (DESKTOP, DOCUMENTS, ...): the environment's XDG_<NAME>_DIR, else the line
// of user-dirs.dirs, else $HOME/<Fallback>.
String UserDirectory(const String& Name, const char* Fallback) {
    // For example, Name "DESKTOP" gives the key "XDG_DESKTOP_DIR". The environment wins, and the
    // file is read only when the variable is empty.
    const String Key = "XDG_" + Name + "_DIR";
    String Value = Env(Key.c_str());
    if (Value.empty()) {
        // When the file is missing the stream fails and the loop never runs, so Value stays empty
        // and the fallback below applies.
        std::ifstream In(XdgHome("XDG_CONFIG_HOME", "/.config") + "/user-dirs.dirs");
        String Line;
        // The loop reads to the end of the file, so the last matching line wins.
        while (std::getline(In, Line)) {
            // XDG_DESKTOP_DIR="$HOME/Desktop"
            if (Line.compare(0, Key.size() + 1, Key + "=") != 0) continue;
            // The text after "=" is kept, and quotes are stripped only when they sit at both ends:
            // "\"$HOME/Desktop\"" becomes "$HOME/Desktop".
            Value = Line.substr(Key.size() + 1);
            if (Value.size() >= 2 && Value.front() == '"' && Value.back() == '"')
                Value = Value.substr(1, Value.size() - 2);
        }
    }
    // Only a leading $HOME is expanded. With HOME=/home/u, "$HOME/Desktop" becomes
    // "/home/u/Desktop".
    if (Value.compare(0, 5, "$HOME") == 0) Value = Home() + Value.substr(5);
    // An empty or relative value, including one that starts with another variable, falls back to
    // $HOME/<Fallback>.
    if (Value.empty() || Value[0] != '/') Value = Home() + "/" + Fallback;
    // "$HOME/" alone means the home folder itself.
    while (Value.size() > 1 && Value.back() == '/') Value.pop_back();
    return Value;
}

String Profile(const char* Name) { return ZynProfileFolder() + "/" + Name; }

}  // namespace

// Computes a path only and creates nothing. Virtual folders such as CSIDL_DRIVES and CSIDL_NETWORK
// fall to the default case and give an empty path.
String ZynSpecialFolderPath(int nFolder) {
    switch (nFolder) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: return UserDirectory("DESKTOP", "Desktop");
    case CSIDL_PERSONAL: return UserDirectory("DOCUMENTS", "Documents");
    case CSIDL_MYMUSIC: return UserDirectory("MUSIC", "Music");
    case CSIDL_MYVIDEO: return UserDirectory("VIDEOS", "Videos");
    case CSIDL_MYPICTURES: return UserDirectory("PICTURES", "Pictures");
    case CSIDL_TEMPLATES: return UserDirectory("TEMPLATES", "Templates");
    case CSIDL_PROGRAMS: return XdgHome("XDG_DATA_HOME", "/.local/share") + "/applications";
    case CSIDL_FONTS: return XdgHome("XDG_DATA_HOME", "/.local/share") + "/fonts";
    case CSIDL_LOCAL_APPDATA: return XdgHome("XDG_DATA_HOME", "/.local/share");
    case CSIDL_STARTUP: return XdgHome("XDG_CONFIG_HOME", "/.config") + "/autostart";
    case CSIDL_APPDATA: return XdgHome("XDG_CONFIG_HOME", "/.config");
    case CSIDL_INTERNET_CACHE: return XdgHome("XDG_CACHE_HOME", "/.cache");
    case CSIDL_BITBUCKET: return ZynTrashFilesPath();
    case CSIDL_FAVORITES: return Profile("Favorites");
    case CSIDL_RECENT: return Profile("Recent");
    case CSIDL_SENDTO: return Profile("SendTo");
    case CSIDL_STARTMENU: return Profile("Start Menu");
    case CSIDL_NETHOOD: return Profile("NetHood");
    case CSIDL_PRINTHOOD: return Profile("PrintHood");
    case CSIDL_ALTSTARTUP: return Profile("AltStartup");
    case CSIDL_COOKIES: return Profile("Cookies");
    case CSIDL_HISTORY: return Profile("History");
    case CSIDL_COMMON_STARTMENU: return Profile("All Users/Start Menu");
    case CSIDL_COMMON_PROGRAMS: return Profile("All Users/Programs");
    case CSIDL_COMMON_STARTUP: return Profile("All Users/Startup");
    case CSIDL_COMMON_DESKTOPDIRECTORY: return Profile("All Users/Desktop");
    case CSIDL_COMMON_ALTSTARTUP: return Profile("All Users/AltStartup");
    case CSIDL_COMMON_FAVORITES: return Profile("All Users/Favorites");
    default: return String();
    }
}

HRESULT SHGetSpecialFolderLocation(HWND, int nFolder, LPITEMIDLIST* ppidl) {
    // *ppidl is cleared before any work, so every later failure leaves it null.
    if (!ppidl) return E_INVALIDARG;
    *ppidl = nullptr;
    // Errors from creating folders are discarded. A folder that cannot be made does not fail here;
    // for the default case, any failure shows up in the parse instead.
    std::error_code Ignored;
    switch (nFolder) {
    case CSIDL_DESKTOP:
        // The root itself: the empty list. Its folder is there as every user's desktop is.
        std::filesystem::create_directories(ZynSpecialFolderPath(CSIDL_DESKTOP), Ignored);
        *ppidl = static_cast<LPITEMIDLIST>(CoTaskMemAlloc(2));
        if (!*ppidl) return E_OUTOFMEMORY;
        (*ppidl)->mkid.cb = 0;
        return S_OK;
    case CSIDL_INTERNET:
    case CSIDL_DRIVES:
    case CSIDL_NETWORK:
    case CSIDL_CONTROLS:
    case CSIDL_PRINTERS:
    case CSIDL_BITBUCKET: {
        if (nFolder == CSIDL_BITBUCKET) {
            // The trash is made the way every freedesktop program expects it.
            const String Trash = ZynTrashFilesPath();
            std::filesystem::create_directories(Trash, Ignored);
            // Drops the last five characters, assuming the path ends in "files": ".../Trash/files"
            // becomes ".../Trash/info".
            std::filesystem::create_directories(Trash.substr(0, Trash.size() - 5) + "info", Ignored);
        }
        // Control panel and printers sit below the computer, so their list is the computer's
        // record followed by their own. The other folders here sit directly below the desktop.
        const bool InComputer = nFolder == CSIDL_CONTROLS || nFolder == CSIDL_PRINTERS;
        LPITEMIDLIST Computer = InComputer ? ZynVirtualRecord(ZYN_VF_COMPUTER) : nullptr;
        LPITEMIDLIST Own = ZynVirtualRecord(nFolder);
        *ppidl = Own ? (InComputer ? ILCombine(Computer, Own) : ILClone(Own)) : nullptr;
        ILFree(Computer);
        ILFree(Own);
        // A null record from ZynVirtualRecord is also reported as E_OUTOFMEMORY.
        return *ppidl ? S_OK : E_OUTOFMEMORY;
    }
    default: {
        const String Path = ZynSpecialFolderPath(nFolder);
        // Any number with no entry in ZynSpecialFolderPath, such as 0x000C, ends here.
        if (Path.empty()) return E_INVALIDARG;
        std::filesystem::create_directories(Path, Ignored);
        return ZynParseFileSystemPath(Path, ppidl);
    }
    }
}
