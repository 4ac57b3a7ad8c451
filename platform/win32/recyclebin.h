// The recycle bin is the user's freedesktop trash: the home trash ($XDG_DATA_HOME/Trash, by
// default ~/.local/share/Trash) and, on every other drive, "<root>/.Trash/<uid>" (when .Trash
// is a sticky folder and no link) and "<root>/.Trash-<uid>". Each holds files/ (the trashed
// items) and info/ (one "<name>.trashinfo" per item), so items trashed by any freedesktop
// program are seen and emptied here, and the other programs see what is emptied here.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/types.h"
#include "platform/win32/com.h"
#include "platform/win32/kernel.h"


inline constexpr DWORD SHERB_NOCONFIRMATION = 0x1;
inline constexpr DWORD SHERB_NOPROGRESSUI = 0x2;
inline constexpr DWORD SHERB_NOSOUND = 0x4;

// Empties the trash of the drive whose root pszRootPath is (every trash when null or empty).
// Unless SHERB_NOCONFIRMATION, the user is asked first ("Delete Multiple Items" or
// "Delete File", Yes / No, owned by hwnd); "No" leaves everything and returns E_ABORT.
// Unless SHERB_NOSOUND, the system sound for emptying plays (MessageBeep). An empty trash is
// S_OK at once. E_FAIL when an item could not be deleted (the others are gone).
HRESULT SHEmptyRecycleBin(HWND hwnd, const char* pszRootPath, DWORD dwFlags);

// Version tag 24 in cbSize (the record is packed on four bytes).
inline constexpr DWORD SHQUERYRBINFO_SIZE = 24;
struct SHQUERYRBINFO {
    DWORD cbSize;
    uint32_t SizeLow, SizeHigh;   // bytes of the items
    uint32_t ItemsLow, ItemsHigh; // the items: entries of info/ whose item is in files/
    DWORD Reserved;
};
HRESULT SHQueryRecycleBin(const char* pszRootPath, SHQUERYRBINFO* pSHQueryRBInfo);

// Moves a file, link or folder (never followed) into the trash of its own file system: the
// home trash when it lies on the home trash's device, else "<top>/.Trash/<uid>" (when <top>,
// the top folder of the file's file system, has a sticky .Trash that is no link) or
// "<top>/.Trash-<uid>" (made when missing). Writes info/<name>.trashinfo first (the original
// path URL-encoded, absolute for the home trash and relative to <top> otherwise, and the
// deletion date in local time), under a name free in both files/ and info/ ("a.txt",
// "a_2.txt", ...). Returns 0 or a Win32 error code; on failure nothing has moved and no
// .trashinfo is left behind. TrashedAs gets the item's path inside files/.
Integer ZynMoveToTrash(const String& Path, String* TrashedAs = nullptr);

// Control surface: the trash folders that exist now (each with files/ and info/).
std::vector<String> ZynTrashFolders();
