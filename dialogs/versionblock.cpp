// The version record of the dialog components' library.
#include "platform/win32/versionblock.h"

ZYN_VERSION_BLOCK("zyn dialog components", "zyndlg_rt", "libzyndlg_rt.so", "dll");
