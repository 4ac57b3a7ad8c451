// zyndesk notices: the shell's change notices of the session (SHChangeNotify), oldest first.
#include <cstdio>
#include <iostream>

#include "platform/win32/shellapi.h"
#include "tools/zyndesk/zyndesk.h"

namespace {

// Returns null for any event not named here, and the caller then prints the number.
const char* EventName(LONG Event) {
    switch (Event) {
        case SHCNE_ASSOCCHANGED: return "assocchanged";
        case SHCNE_CREATE: return "create";
        case SHCNE_DELETE: return "delete";
        case SHCNE_RENAMEITEM: return "rename";
        case SHCNE_MKDIR: return "mkdir";
        case SHCNE_RMDIR: return "rmdir";
        case SHCNE_UPDATEDIR: return "updatedir";
        case SHCNE_UPDATEITEM: return "updateitem";
        default: return nullptr;
    }
}

int Notices(const TZynDeskArgs& Args) {
    if (!Args.empty()) return ZynDeskUsage("notices", "takes no arguments");
    for (const TZynShellNotice& N : ZynShellNotices()) {
        const char* Name = EventName(N.EventId);
        char Hex[16];
        // Eight zero-padded hex digits, for example 0x800 prints "00000800".
        std::snprintf(Hex, sizeof Hex, "%08x", static_cast<unsigned>(N.EventId));
        std::cout << (Name ? Name : Hex) << "\t" << N.ProcessId << "\t" << N.Path << "\n";
    }
    return ExitDone;
}

const TZynDeskCommands Commands{
    {"notices", "", "the shell's change notices",
     "Lists the change notices programs sent in this session (SHChangeNotify), oldest first:\n"
     "the event (assocchanged, create, delete, ... or its number), the sending process and\n"
     "the path, if the notice named one.\n",
     Notices},
};

}  // namespace
