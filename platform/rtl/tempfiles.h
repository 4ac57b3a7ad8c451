// Temporary files that no other process can claim, replacing a file by another in one step,
// and telling whether two names lead to one file or folder.
#pragma once

#include "platform/rtl/types.h"

// The folder for temporary files ($TMPDIR, else /tmp), with a trailing '/'.
String ZynTempFolder();
// Creates a new, empty file Folder + Prefix + a unique part + Extension (Folder empty: the
// temporary folder) that did not exist before, and returns its name; "" when it cannot. The
// name is claimed atomically, so two processes never get the same one.
String ZynCreateTempFile(const String& Folder, const String& Prefix, const String& Extension);
// Creates a new, empty folder Prefix + a unique part in the temporary folder and returns its
// name with a trailing '/'; "" when it cannot.
String ZynCreateTempFolder(const String& Prefix);
// Renames Source over Target, replacing Target atomically when it exists; the result keeps
// Target's permissions.
bool ZynReplaceFile(const String& Source, const String& Target);
// Whether two names lead to the same file on disk (through links, "..", different spellings).
bool ZynSameFile(const String& A, const String& B);
// The absolute name of a file or folder with every symbolic link resolved; "" when it does not
// exist. Two names of one folder give the same text.
String ZynRealPath(const String& Name);
