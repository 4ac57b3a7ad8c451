// Starting the programs of the registry's Run keys as a session start does. The Run keys stay
// the interface programs write to (see docs/shell.md for mirroring them as autostart files).
#pragma once

#include <vector>

#include "platform/rtl/types.h"
#include "platform/win32/windef.h"

// One entry that a logon started (or tried to).
struct TZynLogonStart {
    String Key;          // "HKLM\...\Run" and the like
    String Name;         // the value's name
    String CommandLine;  // the value's data
    bool Started = false;
    DWORD Error = 0;     // GetLastError of a start that failed
    DWORD ProcessId = 0;
};

// Runs the entries, in this order: RunServices, RunServicesOnce, Run and RunOnce of
// HKEY_LOCAL_MACHINE, then Run and RunOnce of HKEY_CURRENT_USER, each key's values in their
// order. A RunOnce entry is deleted before its program starts, so it runs once even when the
// start fails. A value that names an existing program whole (blanks and all) runs that program;
// any other is a command line.
std::vector<TZynLogonStart> ZynRunLogonEntries();
