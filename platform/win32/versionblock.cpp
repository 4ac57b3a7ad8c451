// The version record of the platform library.
#include "platform/win32/versionblock.h"

ZYN_VERSION_BLOCK("zyn class library and OS model", "zynplatform", "libzynplatform.so", "dll");
