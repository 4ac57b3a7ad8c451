// Where the desktop session's folder is, for the pieces of the OS model that meet other
// processes there: $ZYN_SESSION, else $XDG_RUNTIME_DIR/zyn-session, else
// /tmp/zyn-session-<uid>. Looked up at each call; not created.
#pragma once

#include "platform/rtl/types.h"

String ZynSessionPath();
