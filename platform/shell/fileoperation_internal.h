// Inside the file-operation engine: the file-system steps (copying a tree with its modes,
// times and links, removing a tree, comparing places) and the progress window.
#pragma once

#include <sys/types.h>

#include <functional>

#include "platform/rtl/tempfiles.h"
#include "platform/rtl/types.h"
#include "platform/win32/user.h"

// The Win32 error code for an errno value.
Integer ZynErrnoToWin32(int Error);

// What the tree copy asks its caller while it works.
struct TZynCopyHooks {
    // Called before each file or folder is copied (its source path); false stops the copy
    // with ERROR_CANCELLED.
    std::function<bool(const String& Source)> Step;
    // Called when a name below a folder that is being merged already exists at the target
    // (the target path); true replaces it, false skips the item.
    std::function<bool(const String& Target)> Replace;
};

// Copies the file, link, fifo or folder From to To, keeping modes, times and (when allowed)
// owners, links as links. A file reaches To through a temporary name in To's folder, so To is
// never seen half written; Replace allows an existing file at To to be replaced. A folder is
// merged into an existing folder at To. On failure what this call made is removed again, the
// source is never touched, and the error code is returned (0 on success).
Integer ZynCopyTree(const String& From, const String& To, bool Replace, const TZynCopyHooks& Hooks);

// Renames From to To, never replacing what already carries that name (ERROR_ALREADY_EXISTS).
// 0 or an error code.
Integer ZynRenameNoReplace(const String& From, const String& To);

// Removes a file, link or whole folder (links are removed, never followed). 0 or an error.
Integer ZynRemoveTree(const String& Path);

// True when Path is Folder itself or lies below it (both resolved through their links).
bool ZynIsInside(const String& Path, const String& Folder);
// A name lexically made absolute (the current directory before a relative one, "." and ".."
// resolved, no trailing '/').
String ZynAbsolutePath(const String& Path);

// The progress window of one operation (nothing when not shown).
class TZynFileProgress {
public:
    TZynFileProgress(HWND Owner, const String& Title, bool Show, bool ShowNames);
    ~TZynFileProgress();
    TZynFileProgress(const TZynFileProgress&) = delete;
    TZynFileProgress& operator=(const TZynFileProgress&) = delete;
    // Shows the item being worked on and the part done; handles the window's messages.
    // False once the user pressed its Cancel button.
    bool Update(const String& Name, int Done, int Total);
    bool Cancelled();
    HWND Handle() const { return FWindow; }

private:
    HWND FWindow = nullptr;
    HWND FName = nullptr;
    bool FShowNames;
};
