// Item-ID lists: the identity of a shell namespace item as a chain of byte records, each
// starting with its own length (16 bits, the length field included), the chain ending in a
// record of length 0. The desktop is the empty list (just the terminator). An absolute list
// leads from the desktop to the item; a relative list is one record below its parent folder.
//
// Records made by this shell (see docs/shell.md for the layout):
//   [cb:2][kind:1][payload...][0]
// where the kind tells a virtual folder (payload: its folder number), a drive (payload: the
// mount point with a trailing '/') or a file-system folder or file (payload: its name). The
// payload is a zero-terminated byte string, so a name is read straight out of its record.
//
// Lists are allocated through the shell allocator (SHGetMalloc) and freed with ILFree or the
// allocator's Free.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/rtl/types.h"
#include "platform/win32/com.h"

#pragma pack(push, 1)
struct SHITEMID {
    uint16_t cb;
    uint8_t abID[1];
};
struct ITEMIDLIST {
    SHITEMID mkid;
};
#pragma pack(pop)
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;
using PItemIDList = ITEMIDLIST*;
using PCUITEMID_CHILD = const ITEMIDLIST*;

// The shell allocator (the task allocator), with a reference for the caller.
HRESULT SHGetMalloc(IMalloc** ppMalloc);

// The record after pidl's first one; nullptr when pidl is null or already the terminator.
LPITEMIDLIST ILGetNext(LPCITEMIDLIST pidl);
// The last record (the terminator itself for the empty list); nullptr for null.
LPITEMIDLIST ILFindLastID(LPCITEMIDLIST pidl);
// Bytes of the whole list including the 2-byte terminator; 0 for null.
UINT ILGetSize(LPCITEMIDLIST pidl);
// A copy of the whole list / of its first record alone; nullptr for null or no memory.
LPITEMIDLIST ILClone(LPCITEMIDLIST pidl);
LPITEMIDLIST ILCloneFirst(LPCITEMIDLIST pidl);
// A new list: pidl1's records followed by pidl2's (either may be null).
LPITEMIDLIST ILCombine(LPCITEMIDLIST pidl1, LPCITEMIDLIST pidl2);
// A new list with the record pmkid added at the end (fAppend) or the front; frees pidl.
LPITEMIDLIST ILAppendID(LPITEMIDLIST pidl, const SHITEMID* pmkid, BOOL fAppend);
// Cuts the last record off in place; FALSE for null or the empty list.
BOOL ILRemoveLastID(LPITEMIDLIST pidl);
// Whether two lists hold the same records (byte for byte: names compare case-sensitively).
BOOL ILIsEqual(LPCITEMIDLIST pidl1, LPCITEMIDLIST pidl2);
// Whether pidlParent's records start pidlChild (fImmediate: and exactly one record follows).
BOOL ILIsParent(LPCITEMIDLIST pidlParent, LPCITEMIDLIST pidlChild, BOOL fImmediate);
// The part of pidlChild below pidlParent (inside pidlChild), or nullptr when it is not below.
LPITEMIDLIST ILFindChild(LPCITEMIDLIST pidlParent, LPCITEMIDLIST pidlChild);
void ILFree(LPITEMIDLIST pidl);
// The absolute list of a path parsed by the desktop; rgfInOut (may be null) asks for
// attributes and receives them.
HRESULT SHILCreateFromPath(LPCWSTR pszPath, LPITEMIDLIST* ppidl, DWORD* rgfInOut);

// Whether Size bytes at Data hold one well-formed list: every record length at least 3 (its
// length field and one byte) and inside the block, the terminator inside the block. Lists that
// come from outside (a drop, the clipboard, a file) are checked with this before any other
// function reads them.
bool ZynILIsValid(const void* Data, size_t Size);

// Kinds of the records this shell makes.
inline constexpr uint8_t ZYN_IDK_VIRTUAL = 0x1F;  // a virtual folder below the desktop
inline constexpr uint8_t ZYN_IDK_DRIVE = 0x2F;    // a drive (mount point) below the computer
inline constexpr uint8_t ZYN_IDK_FOLDER = 0x31;   // a file-system folder
inline constexpr uint8_t ZYN_IDK_FILE = 0x32;     // a file-system file (anything not a folder)

// A new one-record list of a kind with a zero-terminated payload; nullptr when the payload is
// too long for a record or memory runs out.
LPITEMIDLIST ZynILCreateRecord(uint8_t Kind, const String& Payload);
// The kind of a record (0 for the terminator or a record of another shell) and its payload
// (empty unless the record is one of ours with a terminated payload).
uint8_t ZynILRecordKind(LPCITEMIDLIST pidl);
String ZynILRecordPayload(LPCITEMIDLIST pidl);
// The number of records of a list.
UINT ZynILCount(LPCITEMIDLIST pidl);
