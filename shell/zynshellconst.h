// The shell package's user-visible texts, in one place so that they can be translated.
#pragma once

// The caption every shell component shows as its About text.
inline constexpr const char* sZYNShellCaption =
    "ZYN Shell Components for the desktop, version 1.0";

// Collection editor.
inline constexpr const char* sZYNAdd = "&Add";
// An '&' marks the following letter as the keyboard accelerator of the editor's button or menu
// item, as Windows menus and buttons do.
inline constexpr const char* sZYNDelete = "&Delete";
inline constexpr const char* sZYNMoveUp = "Move &Up  ";
inline constexpr const char* sZYNMoveDown = "Move &Down";
inline constexpr const char* sZYNClose = "&Close";

// Singletons of the package.
inline constexpr const char* sZYNIllegalRequest = "Illegal Request %d in AccessInstance";
// Format fills %s with the class name when a TZYNShellSingleton subclass is constructed outside
// AccessInstance; the message above it takes the rejected request number through %d.
inline constexpr const char* sZYNAccessThroughInstance = "Access class %s through Instance only";

// The shell notifier.
inline constexpr const char* sZYNCannotMonitor = "Can not monitor system for changes.";

inline constexpr const char* sZYNRootFolderNotCreated = "The Root Folder could not be created";

// Context menus.
inline constexpr const char* sZYNUndoCopy = "Undo Copy";
inline constexpr const char* sZYNNew = "New";
inline constexpr const char* sZYNFolder = "Folder";
inline constexpr const char* sZYNShortcut = "Shortcut";
inline constexpr const char* sZYNProperties = "Properties";
inline constexpr const char* sZYNEditShortcuts = "Edit Shortcuts...";
// The shell library's name, given without an extension.
inline constexpr const char* sZYNShellLibraryName = "Shell32";

// File operations.
inline constexpr const char* sZYNCopyInvalid = "Information for copying of file(s) is invalid";
inline constexpr const char* sZYNDeleteInvalid = "Information for deleteing of file(s) is invalid";
inline constexpr const char* sZYNRenameInvalid = "Information for renaming of file(s) is invalid";
inline constexpr const char* sZYNMoveInvalid = "Information for moving of file(s) is invalid";
// Progress captions for the same four operations whose invalid-information messages precede them.
inline constexpr const char* sZYNCopying = "Copying...";
inline constexpr const char* sZYNDeleting = "Deleteing...";
inline constexpr const char* sZYNMoving = "Moving...";
inline constexpr const char* sZYNRenaming = "Renaming...";
// Ends in a space, so text appended to it stays separated from the word.
inline constexpr const char* sZYNEditing = "Editing ";

// The view's menu.
inline constexpr const char* sZYNView = "&View";
// Captions of the view menu's display-style entries.
inline constexpr const char* sZYNSmallIcons = "Small Icons";
inline constexpr const char* sZYNLargeIcons = "Large Icons";
inline constexpr const char* sZYNList = "List";
inline constexpr const char* sZYNDetails = "Details";
inline constexpr const char* sZYNArrangeIcons = "Arrange Icons";
// A format with one %s, which must be filled in through Format before the text is shown.
inline constexpr const char* sZYNArrangeBy = "by %s";
inline constexpr const char* sZYNAutoArrange = "Auto Arrange";
inline constexpr const char* sZYNLineUpIcons = "Line Up Icons";
inline constexpr const char* sZYNRefresh = "Refresh";
// The view menu's clipboard entries, for a plain paste and for pasting as a shortcut.
inline constexpr const char* sZYNPaste = "Paste";
inline constexpr const char* sZYNPasteShortcut = "Paste Shortcut";
