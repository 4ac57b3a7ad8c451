// The version record of the showcase program.
#include "platform/win32/versionblock.h"

ZYN_VERSION_BLOCK("zyn showcase", "zynshowcase", "zynshowcase", "app");
