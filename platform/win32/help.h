// The help viewer of the OS model. A request to show help is recorded, in order, so that a test
// or the desktop tool can see which topics an application asked for; no viewer window opens.
//
//   Application->HelpContext(120);      // WinHelp(..., HELP_CONTEXT, 120) reaches the viewer
//   ZynHelpRequests().back().Data == 120
#pragma once

#include <vector>

#include "platform/rtl/types.h"
#include "platform/win32/windef.h"

inline constexpr UINT HELP_CONTEXT = 0x0001;
inline constexpr UINT HELP_QUIT = 0x0002;
inline constexpr UINT HELP_INDEX = 0x0003;
inline constexpr UINT HELP_CONTENTS = 0x0003;
inline constexpr UINT HELP_HELPONHELP = 0x0004;
inline constexpr UINT HELP_SETCONTENTS = 0x0005;
inline constexpr UINT HELP_CONTEXTPOPUP = 0x0008;
inline constexpr UINT HELP_KEY = 0x0101;
inline constexpr UINT HELP_FINDER = 0x000B;

// Asks the viewer for help from HelpFile. Fails (FALSE, ERROR_INVALID_PARAMETER) without a file
// name, except for HELP_QUIT.
BOOL WinHelp(HWND hWndMain, const char* lpszHelp, UINT uCommand, uintptr_t dwData);

// Control surface: what the viewer was asked, oldest first.
struct TZynHelpRequest {
    HWND Window;
    String HelpFile;
    UINT Command;
    uintptr_t Data;
};
std::vector<TZynHelpRequest> ZynHelpRequests();
void ZynClearHelpRequests();
