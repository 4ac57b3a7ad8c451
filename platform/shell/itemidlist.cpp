/*
 * Handles item-ID lists as raw byte chains: every walker steps through records by their leading
 * 16-bit length until a zero length. New lists come from CoTaskMemAlloc, so ILFree can release
 * them. ZynILCreateRecord builds the shell's own records (length, kind byte, zero-terminated
 * payload), and ZynILRecordKind and ZynILRecordPayload read them back. ZynILIsValid bounds-checks
 * a foreign block, while the other walkers trust each length they meet.
 */
#include "platform/shell/itemidlist.h"

#include <cstring>

#include "platform/shell/shellfolder.h"

namespace {

// The terminator is a record whose 16-bit length is zero, so it takes two bytes.
constexpr UINT TerminatorSize = sizeof(uint16_t);
// A record: its length field, the kind byte, then the payload and its zero.
constexpr UINT RecordHead = sizeof(uint16_t) + 1;

const uint8_t* Bytes(LPCITEMIDLIST pidl) { return reinterpret_cast<const uint8_t*>(pidl); }

uint16_t RecordSize(LPCITEMIDLIST pidl) {
    uint16_t Cb;
    std::memcpy(&Cb, pidl, sizeof Cb);  // records sit at any byte offset
    return Cb;
}

// The bytes of the records alone, without the terminator.
UINT RecordsSize(LPCITEMIDLIST pidl) { return pidl ? ILGetSize(pidl) - TerminatorSize : 0; }

LPITEMIDLIST Allocate(UINT Size) {
    return static_cast<LPITEMIDLIST>(CoTaskMemAlloc(Size));
}

void WriteTerminator(uint8_t* At) { std::memset(At, 0, TerminatorSize); }

}  // namespace

HRESULT SHGetMalloc(IMalloc** ppMalloc) { return CoGetMalloc(1, ppMalloc); }

// Steps by the record's own length; a terminator gives nullptr so that loops stop.
LPITEMIDLIST ILGetNext(LPCITEMIDLIST pidl) {
    if (!pidl) return nullptr;
    const uint16_t Cb = RecordSize(pidl);
    if (Cb == 0) return nullptr;
    return reinterpret_cast<LPITEMIDLIST>(const_cast<uint8_t*>(Bytes(pidl) + Cb));
}

LPITEMIDLIST ILFindLastID(LPCITEMIDLIST pidl) {
    if (!pidl) return nullptr;
    LPCITEMIDLIST Last = pidl;
    // Last trails P by one record, so it ends on the final nonzero record, or stays at pidl for
    // the empty list.
    for (LPCITEMIDLIST P = pidl; RecordSize(P) != 0; P = ILGetNext(P)) Last = P;
    return const_cast<LPITEMIDLIST>(Last);
}

UINT ILGetSize(LPCITEMIDLIST pidl) {
    if (!pidl) return 0;
    UINT Size = TerminatorSize;
    // Records of 10 and 6 bytes give 10 + 6 + 2 = 18.
    for (LPCITEMIDLIST P = pidl; RecordSize(P) != 0; P = ILGetNext(P)) Size += RecordSize(P);
    return Size;
}

LPITEMIDLIST ILClone(LPCITEMIDLIST pidl) {
    if (!pidl) return nullptr;
    const UINT Size = ILGetSize(pidl);
    LPITEMIDLIST Copy = Allocate(Size);
    if (Copy) std::memcpy(Copy, pidl, Size);
    return Copy;
}

LPITEMIDLIST ILCloneFirst(LPCITEMIDLIST pidl) {
    if (!pidl) return nullptr;
    const UINT Cb = RecordSize(pidl);
    // A first record of cb 10 gives a 12-byte list of the record and a new terminator; on the
    // empty list it copies nothing and returns a bare terminator.
    LPITEMIDLIST Copy = Allocate(Cb + TerminatorSize);
    if (!Copy) return nullptr;
    std::memcpy(Copy, pidl, Cb);
    WriteTerminator(reinterpret_cast<uint8_t*>(Copy) + Cb);
    return Copy;
}

LPITEMIDLIST ILCombine(LPCITEMIDLIST pidl1, LPCITEMIDLIST pidl2) {
    if (!pidl1 && !pidl2) return nullptr;
    // A null list counts as empty; only record bytes are copied and a single terminator written,
    // so 16 and 6 record bytes give a 24-byte list.
    const UINT Size1 = RecordsSize(pidl1), Size2 = RecordsSize(pidl2);
    LPITEMIDLIST Result = Allocate(Size1 + Size2 + TerminatorSize);
    if (!Result) return nullptr;
    auto* Out = reinterpret_cast<uint8_t*>(Result);
    if (Size1) std::memcpy(Out, pidl1, Size1);
    if (Size2) std::memcpy(Out + Size1, pidl2, Size2);
    WriteTerminator(Out + Size1 + Size2);
    return Result;
}

LPITEMIDLIST ILAppendID(LPITEMIDLIST pidl, const SHITEMID* pmkid, BOOL fAppend) {
    if (!pmkid) return pidl;
    // The record is cloned into a list of its own so that ILCombine can take it.
    ITEMIDLIST* Record = ILCloneFirst(reinterpret_cast<LPCITEMIDLIST>(pmkid));
    if (!Record) return nullptr;
    LPITEMIDLIST Result = fAppend ? ILCombine(pidl, Record) : ILCombine(Record, pidl);
    ILFree(Record);
    // pidl is freed only once the new list exists; on failure the caller still owns it and gets
    // nullptr.
    if (Result) ILFree(pidl);
    return Result;
}

BOOL ILRemoveLastID(LPITEMIDLIST pidl) {
    if (!pidl || RecordSize(pidl) == 0) return FALSE;
    // A terminator written over the last record's length shortens the list in place; the
    // allocation keeps its size.
    WriteTerminator(reinterpret_cast<uint8_t*>(ILFindLastID(pidl)));
    return TRUE;
}

BOOL ILIsEqual(LPCITEMIDLIST pidl1, LPCITEMIDLIST pidl2) {
    // Two nulls are equal; a single null never equals a list.
    if (!pidl1 || !pidl2) return pidl1 == pidl2;
    const UINT Size = ILGetSize(pidl1);
    return Size == ILGetSize(pidl2) && std::memcmp(pidl1, pidl2, Size) == 0;
}

LPITEMIDLIST ILFindChild(LPCITEMIDLIST pidlParent, LPCITEMIDLIST pidlChild) {
    if (!pidlParent || !pidlChild) return nullptr;
    LPCITEMIDLIST P = pidlParent, C = pidlChild;
    // Walks the parent's and the child's records in step; a record of another length or other
    // bytes ends the match, as does a child that runs out first.
    for (; RecordSize(P) != 0; P = ILGetNext(P), C = ILGetNext(C)) {
        const uint16_t Cb = RecordSize(P);
        if (RecordSize(C) != Cb || std::memcmp(P, C, Cb) != 0) return nullptr;
    }
    // The rest of the child after the parent's records: the child itself for an empty parent, its
    // terminator when both lists are equal.
    return const_cast<LPITEMIDLIST>(C);
}

BOOL ILIsParent(LPCITEMIDLIST pidlParent, LPCITEMIDLIST pidlChild, BOOL fImmediate) {
    LPCITEMIDLIST Rest = ILFindChild(pidlParent, pidlChild);
    // An equal list leaves only the terminator and is no parent; fImmediate also needs the record
    // after Rest to be the terminator.
    if (!Rest || RecordSize(Rest) == 0) return FALSE;
    return !fImmediate || RecordSize(ILGetNext(Rest)) == 0;
}

void ILFree(LPITEMIDLIST pidl) { CoTaskMemFree(pidl); }

HRESULT SHILCreateFromPath(LPCWSTR pszPath, LPITEMIDLIST* ppidl, DWORD* rgfInOut) {
    if (!ppidl) return E_INVALIDARG;
    *ppidl = nullptr;
    TComPtr<IShellFolder> Desktop;
    HRESULT Hr = SHGetDesktopFolder(Desktop.Put());
    if (FAILED(Hr)) return Hr;
    // ParseDisplayName takes a non-const string; rgfInOut is passed through as given.
    return Desktop->ParseDisplayName(nullptr, nullptr, const_cast<LPWSTR>(pszPath), nullptr, ppidl,
                                     rgfInOut);
}

bool ZynILIsValid(const void* Data, size_t Size) {
    const auto* P = static_cast<const uint8_t*>(Data);
    if (!P) return false;
    size_t At = 0;
    while (true) {
        // At never passes Size, because each accepted length fits in what is left, so Size - At
        // cannot wrap; under two bytes left means no room for the terminator.
        if (Size - At < TerminatorSize) return false;
        uint16_t Cb;
        std::memcpy(&Cb, P + At, sizeof Cb);
        if (Cb == 0) return true;
        // A length under 3 holds no kind byte; a length past the block's end would lead the walk
        // out of it.
        if (Cb < RecordHead || Cb > Size - At) return false;
        At += Cb;
    }
}

LPITEMIDLIST ZynILCreateRecord(uint8_t Kind, const String& Payload) {
    // Payload "abc" gives 2 + 1 + 3 + 1 = 7 record bytes, 9 with the terminator; the cap is the
    // largest 16-bit length.
    const size_t Cb = RecordHead + Payload.size() + 1;
    if (Cb > 0xFFFF) return nullptr;
    LPITEMIDLIST Result = Allocate(static_cast<UINT>(Cb) + TerminatorSize);
    if (!Result) return nullptr;
    auto* Out = reinterpret_cast<uint8_t*>(Result);
    const auto Cb16 = static_cast<uint16_t>(Cb);
    std::memcpy(Out, &Cb16, sizeof Cb16);
    Out[2] = Kind;
    std::memcpy(Out + RecordHead, Payload.data(), Payload.size());
    Out[RecordHead + Payload.size()] = 0;
    WriteTerminator(Out + Cb);
    return Result;
}

uint8_t ZynILRecordKind(LPCITEMIDLIST pidl) {
    // A record shorter than its head has no kind byte to read.
    if (!pidl || RecordSize(pidl) < RecordHead) return 0;
    const uint8_t Kind = Bytes(pidl)[2];
    switch (Kind) {
    // Only the four known kinds are passed on; any other byte reads as 0, the same as the
    // terminator.
    case ZYN_IDK_VIRTUAL: case ZYN_IDK_DRIVE: case ZYN_IDK_FOLDER: case ZYN_IDK_FILE: return Kind;
    default: return 0;
    }
}

String ZynILRecordPayload(LPCITEMIDLIST pidl) {
    if (ZynILRecordKind(pidl) == 0) return String();
    const uint16_t Cb = RecordSize(pidl);
    const auto* Begin = reinterpret_cast<const char*>(Bytes(pidl) + RecordHead);
    // Searches only the payload bytes inside the record: cb 7 searches 4 bytes.
    const void* Zero = std::memchr(Begin, 0, Cb - RecordHead);
    // A record without its zero is not ours to read past.
    if (!Zero) return String();
    return String(Begin, static_cast<const char*>(Zero));
}

UINT ZynILCount(LPCITEMIDLIST pidl) {
    UINT N = 0;
    // A null list counts as having no records.
    for (LPCITEMIDLIST P = pidl; P && RecordSize(P) != 0; P = ILGetNext(P)) ++N;
    return N;
}
