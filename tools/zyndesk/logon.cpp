// zyndesk logon: the programs of the registry's Run keys started as a session start does.
#include <iostream>

#include "platform/win32/logon.h"
#include "tools/zyndesk/zyndesk.h"

namespace {

// Every entry is printed whether it started or not. One failure makes the exit code refused, while
// an empty list exits as done.
int Logon(const TZynDeskArgs& Args) {
    if (!Args.empty()) return ZynDeskUsage("logon", "takes no arguments");
    bool AllStarted = true;
    for (const TZynLogonStart& S : ZynRunLogonEntries()) {
        std::cout << S.Key << "\t" << S.Name << "\t";
        if (S.Started) {
            std::cout << "started " << S.ProcessId << "\t" << S.CommandLine << "\n";
        } else {
            std::cout << "failed (error " << S.Error << ")\t" << S.CommandLine << "\n";
            AllStarted = false;
        }
    }
    return AllStarted ? ExitDone : ExitRefused;
}

const TZynDeskCommands Commands{
    {"logon", "", "starts the programs of the Run keys",
     "Starts the programs listed under the Run keys of the registry as a session start does:\n"
     "RunServices, RunServicesOnce, Run and RunOnce of HKLM, then Run and RunOnce of HKCU\n"
     "(Software\\Microsoft\\Windows\\CurrentVersion). RunOnce entries are removed as they\n"
     "run. Prints key, name, \"started PID\" or \"failed\", and the command line; exit code\n"
     "1 when a program could not be started.\n",
     Logon},
};

}  // namespace
