// The switched-on state of the lock keys (Caps, Num and Scroll Lock) is one for the whole
// session, as on a real keyboard: a press in any process switches it for all of them.
#pragma once

#include "platform/rtl/types.h"

namespace UserDetail {
bool IsLockKey(Byte Vk);
// Whether the lock key is switched on in the session.
bool SessionLockOn(Byte Vk);
void SetSessionLock(Byte Vk, bool On);
}  // namespace UserDetail
