// Global memory blocks: the blocks handed between programs through the clipboard and drag and
// drop. A block knows its size and counts its locks; the handle is the address of its bytes,
// which never move while the block lives (GlobalReAlloc may answer a new handle). Every block
// alive is counted, so a test can see one that nobody freed.
#pragma once

#include <cstddef>

#include "platform/rtl/types.h"
#include "platform/win32/windef.h"

using HGLOBAL = HANDLE;

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GMEM_MODIFY = 0x0080;
inline constexpr UINT GMEM_DDESHARE = 0x2000;
inline constexpr UINT GMEM_SHARE = GMEM_DDESHARE;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
inline constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// A new block of dwBytes (zeroed with GMEM_ZEROINIT); nullptr when memory runs out
// (ERROR_NOT_ENOUGH_MEMORY).
HGLOBAL GlobalAlloc(UINT uFlags, size_t dwBytes);
// The block's bytes, counting one lock; nullptr for a handle that is no live block
// (ERROR_INVALID_HANDLE).
void* GlobalLock(HGLOBAL hMem);
// Takes one lock away: TRUE while locks remain, FALSE at zero (with NO_ERROR) or for a bad
// handle (ERROR_INVALID_HANDLE) or a block that was not locked (ERROR_NOT_LOCKED).
BOOL GlobalUnlock(HGLOBAL hMem);
// The size asked for; 0 for a bad handle.
size_t GlobalSize(HGLOBAL hMem);
// Frees the block: nullptr when done, hMem when the handle is no live block.
HGLOBAL GlobalFree(HGLOBAL hMem);
// A block of the new size holding the old bytes (the rest zeroed with GMEM_ZEROINIT); the old
// handle is no longer valid when another comes back. nullptr (and the old block untouched) on
// failure. A locked block is not resized.
HGLOBAL GlobalReAlloc(HGLOBAL hMem, size_t dwBytes, UINT uFlags);
// The flags the block was made with and its lock count in the low byte (GMEM_INVALID_HANDLE
// for a bad handle).
inline constexpr UINT GMEM_INVALID_HANDLE = 0x8000;
UINT GlobalFlags(HGLOBAL hMem);

// Control surface: blocks alive now (for leak checks), and a new block holding a copy of Size
// bytes (nullptr when Data is null and Size is not 0, or memory runs out).
size_t ZynGlobalBlocks();
HGLOBAL ZynGlobalFromBytes(const void* Data, size_t Size, UINT uFlags = GMEM_MOVEABLE);
