// Copying, moving, deleting and renaming files and whole trees on the real file system, with
// confirmations, a progress window, error boxes and the trash (see docs/shell.md, "File
// operations", for every decision).
//
// pFrom (and pTo) are lists of names, each ended by a NUL, the list ended by one more NUL.
// The last component of a source may hold '*' and '?' (matched without regard to case, "*.*"
// meaning everything). Relative names are taken from the current directory.
#pragma once

#include "platform/rtl/types.h"
#include "platform/win32/kernel.h"
#include "platform/win32/user.h"

inline constexpr UINT FO_MOVE = 0x0001;
inline constexpr UINT FO_COPY = 0x0002;
inline constexpr UINT FO_DELETE = 0x0003;
inline constexpr UINT FO_RENAME = 0x0004;

using FILEOP_FLAGS = WORD;
inline constexpr FILEOP_FLAGS FOF_MULTIDESTFILES = 0x0001;    // pTo holds one name per source
inline constexpr FILEOP_FLAGS FOF_CONFIRMMOUSE = 0x0002;      // kept for callers; no effect
inline constexpr FILEOP_FLAGS FOF_SILENT = 0x0004;            // no progress window
inline constexpr FILEOP_FLAGS FOF_RENAMEONCOLLISION = 0x0008; // "Copy of x" instead of replacing
inline constexpr FILEOP_FLAGS FOF_NOCONFIRMATION = 0x0010;    // "Yes" to every question
inline constexpr FILEOP_FLAGS FOF_WANTMAPPINGHANDLE = 0x0020; // hNameMappings for renamed items
inline constexpr FILEOP_FLAGS FOF_ALLOWUNDO = 0x0040;         // delete into the trash
inline constexpr FILEOP_FLAGS FOF_FILESONLY = 0x0080;         // wildcards match files only
inline constexpr FILEOP_FLAGS FOF_SIMPLEPROGRESS = 0x0100;    // progress without file names
inline constexpr FILEOP_FLAGS FOF_NOCONFIRMMKDIR = 0x0200;    // make a missing target silently
inline constexpr FILEOP_FLAGS FOF_NOERRORUI = 0x0400;         // no error box

struct SHFILEOPSTRUCTA {
    HWND hwnd;                   // owner of the progress window and of every box
    UINT wFunc;                  // FO_MOVE, FO_COPY, FO_DELETE or FO_RENAME
    LPCSTR pFrom;                // double-NUL list of sources
    LPCSTR pTo;                  // double-NUL list: one target folder, or one name per source
    FILEOP_FLAGS fFlags;
    BOOL fAnyOperationsAborted;  // set when the user skipped an item ("No") or cancelled
    void* hNameMappings;         // with FOF_WANTMAPPINGHANDLE: SHNAMEMAPPINGHEADER* or nullptr
    LPCSTR lpszProgressTitle;    // the progress window's title (nullptr: "Copying..." etc.)
};
using SHFILEOPSTRUCT = SHFILEOPSTRUCTA;
using LPSHFILEOPSTRUCTA = SHFILEOPSTRUCTA*;

// One source that got another name at its target (FOF_RENAMEONCOLLISION).
struct SHNAMEMAPPINGA {
    LPSTR pszOldPath;
    LPSTR pszNewPath;
    int cchOldPath;
    int cchNewPath;
};
// What hNameMappings points to; freed with SHFreeNameMappings.
struct SHNAMEMAPPINGHEADER {
    UINT uNumberOfMappings;
    SHNAMEMAPPINGA* lpSHNameMapping;
};

// Runs the operation. 0 on success (also when the user answered "No" to some items: they are
// skipped and fAnyOperationsAborted is set); otherwise a Win32 error code:
//   ERROR_INVALID_PARAMETER  unknown function, empty or malformed lists, wrong target count,
//                            a rename into another folder, a target inside its own source
//   ERROR_FILE_NOT_FOUND     a source that does not exist (a mask matching nothing is no error)
//   ERROR_PATH_NOT_FOUND     a target folder that does not exist and may not be made
//   ERROR_ALREADY_EXISTS     a rename onto an existing name; a file onto a folder or back
//   ERROR_FILE_EXISTS        a copy or move of an item onto itself
//   ERROR_ACCESS_DENIED, ERROR_DISK_FULL, ERROR_NOT_SUPPORTED, ERROR_WRITE_FAULT  file system
//   ERROR_CANCELLED          the user chose "Cancel" (fAnyOperationsAborted is set)
// The operation stops at the first error; what was done before it stays done and no source
// is removed that was not completely copied.
int SHFileOperationA(SHFILEOPSTRUCTA* lpFileOp);
inline int SHFileOperation(SHFILEOPSTRUCTA* lpFileOp) { return SHFileOperationA(lpFileOp); }
void SHFreeNameMappings(void* hNameMappings);

// The class of the progress window (a top-level window of the model) and of its child window
// whose text is the name of the item being worked on.
inline constexpr const char* ZYN_FILEPROGRESS_CLASS = "ZynFileProgress";
inline constexpr const char* ZYN_FILEPROGRESS_NAME_CLASS = "ZynFileProgressName";
