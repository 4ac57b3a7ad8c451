// The recent documents: what the user opened lately, as the desktop keeps it. This system
// writes the list the Linux desktops read, the XDG "recently-used.xbel" bookmark file in
// $XDG_DATA_HOME, so that a document opened here shows in the file chooser and the desktop's
// recent list of every other program (see docs/shell.md).
#pragma once

#include "platform/rtl/types.h"
#include "platform/win32/windef.h"

inline constexpr UINT SHARD_PIDL = 0x00000001;
inline constexpr UINT SHARD_PATHA = 0x00000002;
inline constexpr UINT SHARD_PATH = SHARD_PATHA;

// Adds the document pv names (an absolute item-ID list with SHARD_PIDL, a path with
// SHARD_PATHA) to the recent documents, or marks it used again when it is there. An item
// without a file-system path, one that does not exist, or a nil pv changes nothing: the list
// is shared with every program of the desktop, so it is never emptied from here.
void SHAddToRecentDocs(UINT uFlags, const void* pv);

// The file the recent documents are kept in.
String ZynRecentDocsFile();
