/*
 * Models kernel handles on POSIX: a slot table maps handle values to shared TKernelObject
 * instances, and waits poll the descriptors those objects expose. ZynAddHandle fills a free or new
 * slot and bumps its generation. ZynObjectOf and CloseHandle decode a handle and accept it only
 * when slot, generation and object all match, so a handle is refused once its slot is reused.
 * WaitForMultipleObjects holds its own shared_ptr copies for the whole wait, so a CloseHandle from
 * another thread does not destroy an object in the middle of a wait.
 */
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/rtl/files.h"
#include "platform/win32/kernelobject.h"

namespace {

struct TSlot {
    // Empty after CloseHandle. The slot index then waits in Free until it is reused.
    std::shared_ptr<TKernelObject> Object;
    // Incremented each time the slot is filled, and used as the upper half of the handle value.
    uint32_t Generation = 0;
};

// Handle values are (generation << 32) | (slot + 1): never 0, never -1, and a closed handle
// keeps naming nothing after its slot is reused.
struct THandleTable {
    std::mutex Lock;
    std::vector<TSlot> Slots;
    std::vector<size_t> Free;
    // Count of live handles, read by ZynOpenHandleCount.
    size_t Open = 0;
};

THandleTable& Table() {
    static THandleTable T;
    return T;
}

bool Decode(HANDLE Handle, size_t& Slot, uint32_t& Generation) {
    auto Value = reinterpret_cast<uintptr_t>(Handle);
    if (Value == 0 || Handle == INVALID_HANDLE_VALUE) return false;
    // Slot 0 is encoded as 1, hence the -1. For example, handle value 0x0000000300000001 decodes
    // to slot 0, generation 3.
    Slot = static_cast<size_t>(Value & 0xFFFFFFFFu) - 1;
    Generation = static_cast<uint32_t>(Value >> 32);
    return true;
}

using TClock = std::chrono::steady_clock;

// Milliseconds left until Deadline, as poll wants them (-1: no limit).
int Remaining(DWORD Milliseconds, TClock::time_point Deadline) {
    if (Milliseconds == INFINITE) return -1;
    auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TClock::now());
    // A deadline that has already passed gives 0, which the wait treats as timed out.
    return Left.count() > 0 ? static_cast<int>(Left.count()) : 0;
}

}  // namespace

void ZynSetLastErrorFromErrno(int Errno) {
    switch (Errno) {
        case ENOENT: SetLastError(ERROR_FILE_NOT_FOUND); break;
        case ENOTDIR: SetLastError(ERROR_PATH_NOT_FOUND); break;
        case EACCES: case EPERM: SetLastError(ERROR_ACCESS_DENIED); break;
        case EBADF: SetLastError(ERROR_INVALID_HANDLE); break;
        case ENOMEM: SetLastError(ERROR_NOT_ENOUGH_MEMORY); break;
        case ENOEXEC: SetLastError(ERROR_BAD_FORMAT); break;
        case EPIPE: SetLastError(ERROR_NO_DATA); break;
        // Any errno not listed becomes ERROR_INVALID_PARAMETER.
        default: SetLastError(ERROR_INVALID_PARAMETER); break;
    }
}

HANDLE ZynAddHandle(std::shared_ptr<TKernelObject> Object) {
    auto& T = Table();
    std::lock_guard<std::mutex> Guard(T.Lock);
    size_t Slot;
    if (!T.Free.empty()) {
        // The most recently freed slot is reused first.
        Slot = T.Free.back();
        T.Free.pop_back();
    } else {
        Slot = T.Slots.size();
        T.Slots.emplace_back();
    }
    TSlot& S = T.Slots[Slot];
    S.Object = std::move(Object);
    // A new slot's first handle gets generation 1, and the low half is slot+1, so the value is
    // never 0.
    ++S.Generation;
    ++T.Open;
    return reinterpret_cast<HANDLE>((uintptr_t(S.Generation) << 32) | (Slot + 1));
}

std::shared_ptr<TKernelObject> ZynObjectOf(HANDLE Handle) {
    size_t Slot;
    uint32_t Generation;
    auto& T = Table();
    std::lock_guard<std::mutex> Guard(T.Lock);
    if (Decode(Handle, Slot, Generation) && Slot < T.Slots.size() &&
        T.Slots[Slot].Generation == Generation && T.Slots[Slot].Object)
        return T.Slots[Slot].Object;
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

BOOL CloseHandle(HANDLE hObject) {
    // Locals are destroyed in reverse order, which is why this is declared before Guard.
    std::shared_ptr<TKernelObject> Dropped;  // destroyed outside the lock
    size_t Slot;
    uint32_t Generation;
    auto& T = Table();
    std::lock_guard<std::mutex> Guard(T.Lock);
    if (!Decode(hObject, Slot, Generation) || Slot >= T.Slots.size() ||
        T.Slots[Slot].Generation != Generation || !T.Slots[Slot].Object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Dropped = std::move(T.Slots[Slot].Object);
    // The slot keeps its old generation until ZynAddHandle bumps it. Until then the closed handle
    // fails the empty-object check, and afterwards it fails the generation check.
    T.Free.push_back(Slot);
    --T.Open;
    return TRUE;
}

size_t ZynOpenHandleCount() {
    auto& T = Table();
    std::lock_guard<std::mutex> Guard(T.Lock);
    return T.Open;
}

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                             DWORD dwMilliseconds) {
    if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || !lpHandles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<TKernelObject>> Objects;
    for (DWORD I = 0; I < nCount; ++I) {
        Objects.push_back(ZynObjectOf(lpHandles[I]));
        // One bad handle fails the whole wait. ZynObjectOf has already set ERROR_INVALID_HANDLE.
        if (!Objects.back()) return WAIT_FAILED;
    }
    const auto Deadline = TClock::now() + std::chrono::milliseconds(
                                              dwMilliseconds == INFINITE ? 0 : dwMilliseconds);
    std::vector<bool> Done(nCount, false);
    for (;;) {
        DWORD Signalled = 0;
        for (DWORD I = 0; I < nCount; ++I) {
            // Done latches: an object seen signalled once is not asked again, since IsSignalled
            // may consume its events.
            if (!Done[I] && Objects[I]->IsSignalled()) Done[I] = true;
            if (Done[I]) {
                // A wait for any object returns the lowest index signalled in this pass. If
                // objects 0 and 2 are both signalled, the result is WAIT_OBJECT_0.
                if (!bWaitAll) return WAIT_OBJECT_0 + I;
                ++Signalled;
            }
        }
        if (Signalled == nCount) return WAIT_OBJECT_0;
        const int Timeout = Remaining(dwMilliseconds, Deadline);
        // A zero timeout still gets one pass of IsSignalled above, so dwMilliseconds 0 simply
        // checks once.
        if (Timeout == 0) return WAIT_TIMEOUT;
        std::vector<pollfd> Fds;
        for (DWORD I = 0; I < nCount; ++I)
            if (!Done[I] && Objects[I]->WaitFd() >= 0)
                Fds.push_back(pollfd{Objects[I]->WaitFd(),
                                     short(Objects[I]->WaitsForWrite() ? POLLOUT : POLLIN), 0});
        if (Fds.empty()) {
            // Nothing to poll (an object without a descriptor): look again shortly.
            std::this_thread::sleep_for(std::chrono::milliseconds(Timeout < 0 ? 10 : std::min(Timeout, 10)));
            continue;
        }
        // EINTR just loops. A poll timeout also loops: the next pass checks the objects once more
        // and then returns WAIT_TIMEOUT.
        if (poll(Fds.data(), Fds.size(), Timeout) < 0 && errno != EINTR) {
            ZynSetLastErrorFromErrno(errno);
            return WAIT_FAILED;
        }
    }
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    // One object, waiting for any: the result is WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED.
    return WaitForMultipleObjects(1, &hHandle, FALSE, dwMilliseconds);
}

void Sleep(DWORD dwMilliseconds) { SleepEx(dwMilliseconds, FALSE); }

// The alertable flag is ignored, and the call always returns 0.
DWORD SleepEx(DWORD dwMilliseconds, BOOL) {
    std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
    return 0;
}

// The class library's attribute bits are the system's own, so the rtl's reading serves.
DWORD GetFileAttributesA(LPCSTR lpFileName) {
    const Integer Attr = lpFileName ? FileGetAttr(lpFileName) : -1;
    if (Attr < 0) {
        // When FileGetAttr failed without setting errno, the error defaults to file not found.
        ZynSetLastErrorFromErrno(errno ? errno : ENOENT);
        return INVALID_FILE_ATTRIBUTES;
    }
    return static_cast<DWORD>(Attr);
}
