// The version record of the desktop control tool.
#include "platform/win32/versionblock.h"

ZYN_VERSION_BLOCK("zyn desktop control tool", "zyndesk", "zyndesk", "app");
