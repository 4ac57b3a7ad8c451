// The version the modelled system reports: one setting per process, taken from ZYN_WINVER at
// the first question.
#include "platform/win32/sysinfo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/win32/winerror.h"

namespace {

// The mutex is made on the heap and never freed, so it can still be locked while other static
// objects are being destroyed.
std::mutex& VersionLock() {
    static auto* M = new std::mutex;
    return *M;
}

TZynWindowsVersion FromEnvironment() {
    TZynWindowsVersion V;
    if (const char* Text = std::getenv("ZYN_WINVER")) {
        unsigned Major = 0, Minor = 0, Build = 0, Platform = VER_PLATFORM_WIN32_NT;
        // At least the major and minor numbers must parse. "4.10.1998.1" gives 4, 10, 1998 and
        // platform 1, while "4.10" keeps build 0 and the NT platform. With fewer than two numbers,
        // V keeps its defaults of 5.1, build 2600, NT. A service pack never comes from the
        // environment.
        if (std::sscanf(Text, "%u.%u.%u.%u", &Major, &Minor, &Build, &Platform) >= 2) {
            V.Major = Major;
            V.Minor = Minor;
            V.Build = Build;
            V.Platform = Platform;
        }
    }
    return V;
}

TZynWindowsVersion& Current() {
    // The environment is read once, at the first call. Later changes to ZYN_WINVER are not seen.
    static TZynWindowsVersion V = FromEnvironment();
    return V;
}

}  // namespace

BOOL GetVersionEx(OSVERSIONINFO* lpVersionInformation) {
    if (!lpVersionInformation || lpVersionInformation->dwOSVersionInfoSize != OSVERSIONINFO_SIZE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The copy is taken under the lock, so all its fields come from one setting.
    const TZynWindowsVersion V = ZynWindowsVersion();
    lpVersionInformation->dwMajorVersion = V.Major;
    lpVersionInformation->dwMinorVersion = V.Minor;
    lpVersionInformation->dwBuildNumber = V.Build;
    lpVersionInformation->dwPlatformId = V.Platform;
    // The buffer is zeroed first and one byte is kept back, so the text always ends in a
    // terminator. A longer service pack name is cut to 127 characters.
    std::memset(lpVersionInformation->szCSDVersion, 0, sizeof lpVersionInformation->szCSDVersion);
    std::strncpy(lpVersionInformation->szCSDVersion, V.ServicePack.c_str(),
                 sizeof lpVersionInformation->szCSDVersion - 1);
    return TRUE;
}

void ZynSetWindowsVersion(const TZynWindowsVersion& Version) {
    std::lock_guard<std::mutex> G(VersionLock());
    Current() = Version;
}

TZynWindowsVersion ZynWindowsVersion() {
    std::lock_guard<std::mutex> G(VersionLock());
    return Current();
}
