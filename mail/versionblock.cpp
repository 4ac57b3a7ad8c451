// The version record of the mail components' library.
#include "platform/win32/versionblock.h"

ZYN_VERSION_BLOCK("zyn mail components", "zynmail_rt", "libzynmail_rt.so", "dll");
