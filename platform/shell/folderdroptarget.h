// The drop target of a file-system folder: items dropped on it (a CIDA of shell items, else
// the paths of CF_HDROP) are copied, moved or linked into the folder for real.
//
// The effect of a drop, of those the source allows and the items allow (their SFGAO_CANCOPY,
// SFGAO_CANMOVE, SFGAO_CANLINK attributes):
//   Ctrl+Shift or Alt: link; Ctrl: copy; Shift: move; otherwise the data's
//   CFSTR_PREFERREDDROPEFFECT when it has one, else move within one file system and copy
//   onto another. When the wanted effect is not allowed, the first allowed of copy, move, link.
// Nothing can be dropped into a dropped folder itself or a folder inside it, nor into the
// folder the items are in (no effect). A drop made with the right
// button asks with a menu ("&Move Here", "&Copy Here", "Create &Link Here", "Cancel").
// Copies and moves are file operations (SHFileOperationA, owned by Owner: a taken name asks
// whether to replace it). A link is a symbolic link to the item, named as the item; an item
// whose name is taken is not linked. The drop reports its effect when every item went.
#pragma once

#include "platform/rtl/types.h"
#include "platform/win32/dragdrop.h"

// A new drop target (one reference) for the folder at Path; Owner is the window that owns the
// drop menu.
IDropTarget* ZynCreateFolderDropTarget(const String& Path, HWND Owner);
