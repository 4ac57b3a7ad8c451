// The inside of the handle table: what a kernel object must provide. Only the OS model's
// own implementation files include this.
#pragma once

#include <memory>

#include "platform/win32/kernel.h"

class TKernelObject {
public:
    virtual ~TKernelObject() = default;
    // A descriptor that polls readable when the object may have become signalled, or -1 when
    // the object cannot be waited on.
    virtual int WaitFd() const = 0;
    // Whether the descriptor is polled for room to write instead of for data to read.
    virtual bool WaitsForWrite() const { return false; }
    // Whether the object is signalled now; called after WaitFd polled readable (and before
    // waiting, so an object already signalled is seen at once). May consume the events that
    // made the descriptor readable.
    virtual bool IsSignalled() = 0;
};

HANDLE ZynAddHandle(std::shared_ptr<TKernelObject> Object);
// The object behind a handle, or nullptr (with ERROR_INVALID_HANDLE set) for a bad handle.
std::shared_ptr<TKernelObject> ZynObjectOf(HANDLE Handle);

template <class T>
std::shared_ptr<T> ZynObjectAs(HANDLE Handle) {
    auto Object = std::dynamic_pointer_cast<T>(ZynObjectOf(Handle));
    if (!Object) SetLastError(ERROR_INVALID_HANDLE);
    return Object;
}

// Sets the last error from a POSIX errno value.
void ZynSetLastErrorFromErrno(int Errno);
