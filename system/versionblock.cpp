// The version record of the system components' library.
#include "platform/win32/versionblock.h"

ZYN_VERSION_BLOCK("zyn system components", "zynsys_rt", "libzynsys_rt.so", "dll");
