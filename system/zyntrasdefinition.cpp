/*
 * Picks the sizes of the remote-access records from the Windows platform and version that
 * GetVersionEx reports.
 */
#include "system/zyntrasdefinition.h"

#include "platform/win32/ras.h"
#include "platform/win32/sysinfo.h"

Integer GetRasWinVer() {
    OSVERSIONINFO Info{};
    Info.dwOSVersionInfoSize = OSVERSIONINFO_SIZE;
    if (!GetVersionEx(&Info)) return 0;
    if (Info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) return 400;
    if (Info.dwPlatformId != VER_PLATFORM_WIN32_NT) return 0;
    // Any other NT major version, such as 4 or 6 and above, gives 401. A failed query or an
    // unknown platform gives 0, which the size functions treat like 401.
    if (Info.dwMajorVersion == 5) return Info.dwMinorVersion == 0 ? 500 : 501;
    return 401;
}

Integer GetRasDialParamSize() {
    return GetRasWinVer() == 400 ? static_cast<Integer>(RASDIALPARAMS_SIZE_V400)
                                 : static_cast<Integer>(RASDIALPARAMS_SIZE_V401);
}

Integer GetRasEntrySize() {
    return GetRasWinVer() == 400 ? static_cast<Integer>(RASENTRY_SIZE_V400)
                                 : static_cast<Integer>(RASENTRY_SIZE_V401);
}
