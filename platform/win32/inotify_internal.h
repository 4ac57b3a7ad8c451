// The one inotify layer of the OS model: folder change notification handles (changenotify.h)
// and the shell's change notification (platform/shell/shchangenotify.h) both read the kernel's
// events through it. Not part of the API.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/types.h"

// One event as the kernel reported it; Name is empty for an event of the watched folder
// itself.
struct TZynInotifyEvent {
    int Wd = -1;
    uint32_t Mask = 0;
    uint32_t Cookie = 0;
    String Name;
};

// An inotify instance, non-blocking and closed on exec.
class TZynInotify {
public:
    TZynInotify();
    ~TZynInotify();
    TZynInotify(const TZynInotify&) = delete;
    TZynInotify& operator=(const TZynInotify&) = delete;

    // The descriptor, which polls readable when events wait; -1 when the kernel refused one
    // (errno says why).
    int Fd() const { return FFd; }
    // The watch descriptor of a folder (the same one again for the same folder), or -1 with
    // errno set (ENOSPC: the user's watch limit is reached).
    int AddWatch(const String& Path, uint32_t Mask);
    void RemoveWatch(int Wd);
    // Appends what is queued, without waiting; false when nothing was.
    bool Read(std::vector<TZynInotifyEvent>& Events);

private:
    int FFd;
};
