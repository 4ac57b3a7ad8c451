/*
 * Records each accepted WinHelp call in one vector under a mutex; ZynHelpRequests returns a copy
 * of it, and ZynClearHelpRequests empties it.
 */
#include "platform/win32/help.h"

#include <mutex>

#include "platform/win32/winerror.h"

namespace {

std::mutex Lock;
std::vector<TZynHelpRequest> Requests;

}  // namespace

BOOL WinHelp(HWND hWndMain, const char* lpszHelp, UINT uCommand, uintptr_t dwData) {
    if ((!lpszHelp || !*lpszHelp) && uCommand != HELP_QUIT) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> Guard(Lock);
    // HELP_QUIT may come without a file; it is stored with an empty file name.
    Requests.push_back({hWndMain, lpszHelp ? lpszHelp : "", uCommand, dwData});
    return TRUE;
}

std::vector<TZynHelpRequest> ZynHelpRequests() {
    std::lock_guard<std::mutex> Guard(Lock);
    return Requests;
}

void ZynClearHelpRequests() {
    std::lock_guard<std::mutex> Guard(Lock);
    Requests.clear();
}
