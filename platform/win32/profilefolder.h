// The user's profile folder of the OS model: what must outlive a desktop session lives here
// (the registry store, the Windows directory with its INI files).
//
//   $ZYN_PROFILE, else $XDG_CONFIG_HOME/zyn, else $HOME/.config/zyn
//
// The folder is looked up at each call, so a process that changes the variables before it
// touches the registry or an INI file uses the new folder.
#pragma once

#include "platform/rtl/types.h"
#include "platform/win32/windef.h"

// The profile folder, without a trailing '/'. Not created.
String ZynProfileFolder();
// The model's Windows directory, <profile>/windows, without a trailing '/'. Not created.
String ZynWindowsFolder();
// Creates Folder and every missing folder above it; true when it exists afterwards.
bool ZynForceFolder(const String& Folder);

// Copies the Windows directory into lpBuffer. Returns its length without the terminating zero,
// or, when uSize is too small, the size needed with the zero (nothing is copied then).
UINT GetWindowsDirectory(char* lpBuffer, UINT uSize);
