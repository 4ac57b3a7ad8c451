// The MIME types of file extensions from the system's shared-mime-info database (the "globs2"
// files under $XDG_DATA_HOME/mime and each $XDG_DATA_DIRS folder's mime/), for extensions the
// registry has no "Content type" for. Reading never writes anything.
#pragma once

#include "platform/rtl/types.h"

// The type the database gives for an extension with its dot (".pdf"), or "" when it gives none.
// Case-sensitive patterns are tried first, then every pattern without regard to case; a folder
// earlier in the search order wins over a later one, and a heavier pattern over a lighter one.
// The files are read once per process.
String ZynSystemContentType(const String& Extension);

// The description the database gives for a type ("text/plain": "plain text document"), from
// its "<type>.xml" file, the text without a language; "" when there is none.
String ZynSystemContentTypeComment(const String& Type);
