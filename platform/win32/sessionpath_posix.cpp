/*
 * Reads the session folder path from the environment, treating empty variables the same as unset
 * ones.
 */
#include <unistd.h>

#include <cstdlib>

#include "platform/win32/sessionpath.h"

String ZynSessionPath() {
    if (const char* S = std::getenv("ZYN_SESSION"); S && *S) return S;
    if (const char* R = std::getenv("XDG_RUNTIME_DIR"); R && *R) return String(R) + "/zyn-session";
    // The user id gives each user a separate fallback folder.
    return "/tmp/zyn-session-" + std::to_string(getuid());
}
