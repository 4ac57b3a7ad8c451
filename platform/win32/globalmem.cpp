/*
 * Keeps global memory blocks as plain heap allocations, recorded in one process-wide map from
 * their address to size, flags and lock count, with one mutex guarding the map. GlobalAlloc adds
 * an entry, GlobalLock and GlobalUnlock move its lock count, GlobalReAlloc moves the entry to a
 * new address, and GlobalFree removes the entry before releasing the bytes. Each call taking a
 * handle looks it up in the map first, so a handle the map does not hold gets an error and is
 * never dereferenced.
 */
#include "platform/win32/globalmem.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/win32/winerror.h"

namespace {

// Size is the size asked for, even when 0 bytes were asked and 1 was allocated; Flags never holds
// GMEM_ZEROINIT.
struct TBlock {
    size_t Size = 0;
    UINT Flags = 0;
    UINT Locks = 0;
};

// Blocks by the address of their bytes. A block of 0 bytes still gets an address of its own.
struct TBlocks {
    std::mutex Lock;
    std::map<void*, TBlock> Live;
};
TBlocks& Blocks() {
    // Allocated and never deleted, so the map still exists for calls made while static objects are
    // being destroyed.
    static auto* B = new TBlocks;
    return *B;
}

void* NewBytes(size_t Size, bool Zero) {
    // A request for 0 bytes allocates 1, so malloc cannot answer nullptr and be taken for running
    // out of memory.
    const size_t N = Size ? Size : 1;
    return Zero ? std::calloc(N, 1) : std::malloc(N);
}

}  // namespace

HGLOBAL GlobalAlloc(UINT uFlags, size_t dwBytes) {
    void* P = NewBytes(dwBytes, (uFlags & GMEM_ZEROINIT) != 0);
    if (!P) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::lock_guard<std::mutex> G(Blocks().Lock);
    // GMEM_ZEROINIT only matters for the first filling, so it is not kept and GlobalFlags never
    // reports it.
    Blocks().Live[P] = TBlock{dwBytes, uFlags & ~GMEM_ZEROINIT, 0};
    return P;
}

void* GlobalLock(HGLOBAL hMem) {
    std::lock_guard<std::mutex> G(Blocks().Lock);
    auto It = Blocks().Live.find(hMem);
    if (It == Blocks().Live.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    ++It->second.Locks;
    return hMem;
}

BOOL GlobalUnlock(HGLOBAL hMem) {
    std::lock_guard<std::mutex> G(Blocks().Lock);
    auto It = Blocks().Live.find(hMem);
    if (It == Blocks().Live.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (It->second.Locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    // With two locks, the first unlock answers TRUE (one left); the second answers FALSE with
    // NO_ERROR, which tells it apart from the failures above.
    if (--It->second.Locks > 0) return TRUE;
    SetLastError(NO_ERROR);
    return FALSE;
}

size_t GlobalSize(HGLOBAL hMem) {
    std::lock_guard<std::mutex> G(Blocks().Lock);
    auto It = Blocks().Live.find(hMem);
    if (It == Blocks().Live.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return It->second.Size;
}

UINT GlobalFlags(HGLOBAL hMem) {
    std::lock_guard<std::mutex> G(Blocks().Lock);
    auto It = Blocks().Live.find(hMem);
    if (It == Blocks().Live.end()) return GMEM_INVALID_HANDLE;
    // For a GMEM_DDESHARE block with 3 locks this gives 0x2003; flag bits in the low byte
    // (GMEM_MOVEABLE) are dropped, and a count above 255 shows only its low byte.
    return (It->second.Flags & ~0xFFu) | (It->second.Locks & 0xFFu);
}

HGLOBAL GlobalFree(HGLOBAL hMem) {
    {
        std::lock_guard<std::mutex> G(Blocks().Lock);
        // After the erase no other call can find the handle, so the bytes can be freed outside the
        // lock.
        if (!Blocks().Live.erase(hMem)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return hMem;
        }
    }
    std::free(hMem);
    return nullptr;
}

HGLOBAL GlobalReAlloc(HGLOBAL hMem, size_t dwBytes, UINT uFlags) {
    std::lock_guard<std::mutex> G(Blocks().Lock);
    auto It = Blocks().Live.find(hMem);
    if (It == Blocks().Live.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (uFlags & GMEM_MODIFY) {
        // Only the GMEM_DDESHARE bit changes; size and bytes stay, and this works even on a locked
        // block.
        It->second.Flags = (It->second.Flags & ~GMEM_DDESHARE) | (uFlags & GMEM_DDESHARE);
        return hMem;
    }
    // Resizing gives the block a new address, which would leave a locked caller's pointer
    // dangling.
    if (It->second.Locks > 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    void* P = NewBytes(dwBytes, (uFlags & GMEM_ZEROINIT) != 0);
    if (!P) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Copied before the erase because the erase invalidates It; the old flags are kept and the new
    // uFlags are not recorded.
    TBlock B = It->second;
    // Growing 4 bytes to 10 copies 4, and the other 6 are zero only with GMEM_ZEROINIT; shrinking
    // 10 to 4 copies 4.
    std::memcpy(P, hMem, B.Size < dwBytes ? B.Size : dwBytes);
    Blocks().Live.erase(It);
    std::free(hMem);
    B.Size = dwBytes;
    Blocks().Live[P] = B;
    return P;
}

size_t ZynGlobalBlocks() {
    std::lock_guard<std::mutex> G(Blocks().Lock);
    return Blocks().Live.size();
}

HGLOBAL ZynGlobalFromBytes(const void* Data, size_t Size, UINT uFlags) {
    // Null Data with Size 0 still makes an empty block.
    if (!Data && Size) return nullptr;
    HGLOBAL H = GlobalAlloc(uFlags, Size);
    if (H && Size) std::memcpy(H, Data, Size);
    return H;
}
