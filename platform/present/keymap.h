// The display's key codes (SDL key codes, which follow the user's keyboard layout) as the
// model's virtual keys.
#pragma once

#include <cstdint>

#include "platform/rtl/types.h"

struct TZynKeyMapping {
    Byte Vk = 0;             // 0: a key the model has no virtual key for
    bool Extended = false;   // one of the keys a PC keyboard marks as extended
    bool Printable = false;  // the model's keyboard makes a character of it
};

TZynKeyMapping ZynVirtualKeyOf(int32_t KeyCode);
