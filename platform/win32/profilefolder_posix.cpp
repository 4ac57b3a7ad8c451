/*
 * Finds the model's profile folder from environment variables at each call and derives the Windows
 * directory beneath it. It also creates missing folder chains recursively from the top down, and
 * copies the Windows directory out under the Win32 rule of returning the needed size when the
 * buffer is short.
 */
#include "platform/win32/profilefolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

String Env(const char* Name) {
    const char* V = std::getenv(Name);
    return V ? String(V) : String();
}

String WithoutTrailingSlash(String S) {
    while (S.size() > 1 && S.back() == '/') S.pop_back();
    return S;
}

}  // namespace

String ZynProfileFolder() {
    String Folder = Env("ZYN_PROFILE");
    if (Folder.empty()) {
        String Config = Env("XDG_CONFIG_HOME");
        if (Config.empty()) {
            String Home = Env("HOME");
            // Without HOME the folder is relative: ./.config/zyn.
            Config = (Home.empty() ? String(".") : WithoutTrailingSlash(Home)) + "/.config";
        }
        Folder = WithoutTrailingSlash(Config) + "/zyn";
    }
    return WithoutTrailingSlash(Folder);
}

String ZynWindowsFolder() {
    return ZynProfileFolder() + "/windows";
}

bool ZynForceFolder(const String& Folder) {
    if (Folder.empty()) return false;
    struct stat S;
    if (stat(Folder.c_str(), &S) == 0) return S_ISDIR(S.st_mode);
    const auto Slash = Folder.find_last_of('/');
    if (Slash != String::npos && Slash > 0 && !ZynForceFolder(Folder.substr(0, Slash)))
        return false;
    // EEXIST counts as success when the folder was created in the meantime, as long as what exists
    // is a folder.
    return mkdir(Folder.c_str(), 0777) == 0 || (errno == EEXIST && stat(Folder.c_str(), &S) == 0 &&
                                                S_ISDIR(S.st_mode));
}

UINT GetWindowsDirectory(char* lpBuffer, UINT uSize) {
    const String Folder = ZynWindowsFolder();
    const auto Needed = static_cast<UINT>(Folder.size() + 1);
    if (!lpBuffer || uSize < Needed) return Needed;
    std::memcpy(lpBuffer, Folder.c_str(), Needed);
    return Needed - 1;
}
