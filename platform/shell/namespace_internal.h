// Inside the shell namespace: where a list leads and how paths become lists.
#pragma once

#include <vector>

#include "platform/rtl/types.h"
#include "platform/shell/itemidlist.h"

// What an item of the namespace is.
enum class TZynPlace { Desktop, Computer, Virtual, Drive, FileSystem };

struct TZynLocation {
    TZynPlace Place = TZynPlace::Desktop;
    int Virtual = -1;   // the folder number of a virtual folder
    String Path;        // the file-system path ("" when it has none)
    bool Folder = true; // whether it can be bound as a folder
};

// The location of the item that a relative list leads to from Base; false when a record does
// not fit where it stands (a drive outside the computer, a name below a file, a foreign record).
bool ZynStep(const TZynLocation& Base, LPCITEMIDLIST Relative, TZynLocation& Out);
TZynLocation ZynDesktopLocation();

// The folders the desktop and the trash stand for (not created).
String ZynDesktopFolderPath();
String ZynTrashFilesPath();

// Joins a folder path and a name.
String ZynJoinPath(const String& Folder, const String& Name);

// The absolute list of an absolute file-system path: the computer, the drive (the longest
// mount point that holds the path) and one record per name. ".." and "." are resolved by name
// first. Fails with HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when a name does not exist.
HRESULT ZynParseFileSystemPath(const String& Path, LPITEMIDLIST* ppidl);
// The records of a path relative to a file-system folder ('/'-separated, ".." only within it).
HRESULT ZynParseRelativePath(const String& Folder, const String& Relative, LPITEMIDLIST* ppidl);

// Virtual folders: their numbers and names.
inline constexpr int ZYN_VF_INTERNET = 1;
inline constexpr int ZYN_VF_CONTROLS = 3;
inline constexpr int ZYN_VF_PRINTERS = 4;
inline constexpr int ZYN_VF_TRASH = 10;
inline constexpr int ZYN_VF_COMPUTER = 17;
inline constexpr int ZYN_VF_NETWORK = 18;
// The name shown for a virtual folder ("" for an unknown number).
String ZynVirtualFolderName(int Number);
String ZynVirtualFolderParsingName(int Number);
// The number of a virtual folder by its parsing name ("::Computer"), -1 for none.
int ZynVirtualFolderByParsingName(const String& Name);
LPITEMIDLIST ZynVirtualRecord(int Number);

// The shell's change notification watches a folder while a folder object that enumerated it
// lives (Absolute: the folder's list as that object knows it); counted per path.
void ZynShellWatchFolder(const String& Path, LPCITEMIDLIST Absolute);
void ZynShellUnwatchFolder(const String& Path);

// The attributes of an item at a location (only those asked for may be costly); false when
// the item no longer exists.
bool ZynAttributesOf(const TZynLocation& L, const String& Name, ULONG Asked, ULONG& Attributes);
