// The session's lock keys: one byte each ('0' or '1') in the file "lockkeys" of the session
// folder, in the order Caps, Num, Scroll.
#include "platform/win32/lockkeys_internal.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/win32/session.h"
#include "platform/win32/user.h"

namespace UserDetail {

namespace {

int Slot(Byte Vk) {
    return Vk == VK_CAPITAL ? 0 : Vk == VK_NUMLOCK ? 1 : Vk == VK_SCROLL ? 2 : -1;
}

String LockFile() {
    return ZynSessionFolder() + "/lockkeys";
}

}  // namespace

bool IsLockKey(Byte Vk) {
    return Slot(Vk) >= 0;
}

bool SessionLockOn(Byte Vk) {
    const int S = Slot(Vk);
    const int Fd = S < 0 ? -1 : open(LockFile().c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0) return false;
    char C = '0';
    const bool Read = pread(Fd, &C, 1, S) == 1;
    close(Fd);
    return Read && C == '1';
}

void SetSessionLock(Byte Vk, bool On) {
    const int S = Slot(Vk);
    if (S < 0) return;
    const int Fd = open(LockFile().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (Fd < 0) return;
    // All three are written, so that a new file has every slot.
    char All[3] = {'0', '0', '0'};
    if (pread(Fd, All, 3, 0) < 3) All[0] = All[1] = All[2] = '0';
    All[S] = On ? '1' : '0';
    [[maybe_unused]] const ssize_t Written = pwrite(Fd, All, 3, 0);
    close(Fd);
}

}  // namespace UserDetail
