// The system image lists: the shell's own icons, 16x16 and 32x32, shared by the whole process.
#pragma once

#include "platform/win32/imagelist.h"

// The images of both lists, at the same index in each.
enum TZynShellIcon : int {
    ZynIconDocument,
    ZynIconFolder,
    ZynIconFolderOpen,
    ZynIconProgram,
    ZynIconDrive,
    ZynIconTrash,
    ZynIconComputer,
    ZynIconPrinter,
    ZynIconNetwork,
    ZynIconControlPanel,
    ZynIconShareOverlay,
    ZynIconLinkOverlay,
    ZynIconCount
};

// The overlay numbers of the lists (for INDEXTOOVERLAYMASK).
inline constexpr UINT ZYN_OVERLAY_SHARE = 1;
inline constexpr UINT ZYN_OVERLAY_LINK = 2;

// The small (16x16) or large (32x32) system list, made on first use and kept for the life of
// the process; a list that a caller destroyed anyway is made again, with every icon added so far.
HIMAGELIST ZynSystemImageList(bool Small);

// The index in both lists of the icon an ICO file holds (the image nearest to each list's size),
// added after the shell's own on first use and kept by its path for the life of the process;
// -1 when the file cannot be read or holds no icon.
int ZynSystemIconOfFile(const String& IcoPath);
