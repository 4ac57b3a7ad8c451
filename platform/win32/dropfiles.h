// Files dropped on a window: a window that accepts files (DragAcceptFiles) gets WM_DROPFILES
// with a drop object holding the paths exactly as dropped and the point of the drop; the
// receiver reads it and releases it with DragFinish.
#pragma once

#include <vector>

#include "platform/rtl/types.h"
#include "platform/win32/globalmem.h"
#include "platform/win32/user.h"

struct HDROP__;
using HDROP = HDROP__*;

// Sets or clears WS_EX_ACCEPTFILES on the window.
void DragAcceptFiles(HWND hWnd, BOOL fAccept);
// iFile 0xFFFFFFFF: the number of files. lpszFile nullptr: the length of file iFile without
// the terminating zero. Otherwise copies at most cch - 1 characters and a zero and answers how
// many characters it copied (0 for a bad handle or index).
UINT DragQueryFile(HDROP hDrop, UINT iFile, char* lpszFile, UINT cch);
// The drop point in client coordinates of the window dropped on; TRUE when it lies in the
// client area.
BOOL DragQueryPoint(HDROP hDrop, POINT* lppt);
// Releases the drop object.
void DragFinish(HDROP hDrop);
// Every name of the drop object, whole and in order.
std::vector<String> ZynDragFiles(HDROP hDrop);
// What a receiver of WM_DROPFILES does: takes every name and the point (client coordinates),
// then releases the drop object.
std::vector<String> ZynTakeDrop(HDROP hDrop, POINT* Point);

// The record of dropped files on a global block (the CF_HDROP clipboard format): a 20-byte
// header, then from pFiles on the names, each ended by a zero, and one more zero after the
// last. Names are single-byte strings, or wide characters (WCHAR) when fWide is set.
struct DROPFILES {
    DWORD pFiles;
    POINT pt;
    BOOL fNC;
    BOOL fWide;
};
static_assert(sizeof(DROPFILES) == 20);
// A new block holding the record of Files (single-byte names, the point 0,0).
HGLOBAL ZynBuildDropFiles(const std::vector<String>& Files);
// Reads a record that came from outside, checking every offset and length against Size: false
// (and nothing read) unless the header fits, pFiles lies inside the block and every name and
// the final zero end inside it.
bool ZynReadDropFiles(const void* Data, size_t Size, std::vector<String>& Files,
                      POINT* Point = nullptr);

// Drops files on a window of any process of the session: WParam is the client point
// (MAKELPARAM), LParam the names, each ended by a line break. The window's default procedure
// drops them there as ZynDropFiles does and answers TRUE when a window took them.
inline constexpr UINT ZYN_DROPFILESAT = 0x03F0;

// The control surface: drops Files at a screen point on the window there or the nearest of its
// ancestors that accepts files, posting WM_DROPFILES to it; FALSE when none accepts them.
BOOL ZynDropFiles(POINT ScreenPoint, const std::vector<String>& Files);
// Drop objects not yet released (a receiver that forgets DragFinish leaves one behind).
int ZynLiveDropCount();
