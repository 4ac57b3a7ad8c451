// The MIME types of common file extensions in HKEY_CLASSES_ROOT ("\.pdf", value "Content type"),
// as a freshly installed system has them.
#pragma once

// Adds the key and its "Content type" value for every common extension whose key has none;
// types the registry already holds are left as they are. Runs once per process; later calls
// return at once.
void ZynSeedContentTypes();
