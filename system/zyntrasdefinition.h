// The versions of the remote-access records: which size tags this system's RAS expects.
#pragma once

#include "platform/rtl/types.h"

// 400 for the 9x family, 401 for NT 4, 500 and 501 for NT 5.0 and later 5.x; 0 for others.
Integer GetRasWinVer();
// The size tag of the dial parameters and of an entry for this system. The newer systems take
// the NT 4 records (which they still accept), so every system that has RAS gets a size.
Integer GetRasDialParamSize();
Integer GetRasEntrySize();
