// The shell's change notification: windows register for events of the namespace and receive
// them as a message of their choosing, with wParam pointing at the two absolute item-ID lists
// of the change (valid while the message is handled; the second is nil unless the event has
// two items, as a rename) and lParam the event.
//
// Where the events come from:
// - the file system (SHCNRF_InterruptLevel): the kernel's events for each name in the folders
//   that are watched: a folder is watched while an IShellFolder of it that has enumerated its
//   items lives, or while a registration names it (not the folders below either: see
//   docs/shell.md for the rule and its bounds); and the mounts of the machine (drives added
//   and removed);
// - SHChangeNotify (SHCNRF_ShellLevel), from this process or any other of the session.
//
// Messages go to a window in the thread that registered it, from that thread's message loop:
// a registration made on the GUI thread is served while that thread reads its messages.
#pragma once

#include "platform/shell/itemidlist.h"
#include "platform/win32/shellapi.h"
#include "platform/win32/user.h"

inline constexpr int SHCNRF_InterruptLevel = 0x0001;
inline constexpr int SHCNRF_ShellLevel = 0x0002;
inline constexpr int SHCNRF_RecursiveInterrupt = 0x1000;
inline constexpr int SHCNRF_NewDelivery = 0x8000;

// One folder a registration is about: nil or the empty list is the desktop, that is the whole
// namespace when recursive.
struct SHChangeNotifyEntry {
    LPCITEMIDLIST pidl;
    BOOL fRecursive;
};

// Registers hwnd for the events of fEvents (SHCNE_ flags) from the sources of fSources in the
// folders of the entries, delivered as message wMsg. The registration's number, or 0 for a
// missing window, message or entry, no source, or SHCNRF_NewDelivery (which this model does
// not offer: its messages always carry the lists themselves).
ULONG SHChangeNotifyRegister(HWND hwnd, int fSources, LONG fEvents, UINT wMsg, int cEntries,
                             const SHChangeNotifyEntry* pshcne);
// Ends a registration; FALSE for an unknown number. A message already on its way may still
// arrive.
BOOL SHChangeNotifyDeregister(ULONG ulID);

// The folders watched now (their paths), for tests and diagnostics.
std::vector<String> ZynShellWatchedFolders();
