// Inside the context menus of the namespace: how a folder makes one, and the verbs' work.
#pragma once

#include <vector>

#include "platform/rtl/types.h"
#include "platform/shell/contextmenu.h"
#include "platform/shell/itemidlist.h"

// The menu of Count items of the folder whose absolute list is Folder and whose path is
// FolderPath; Paths are the items' file-system paths. Background: the menu of the folder's
// own empty space (no items). The lists are copied.
HRESULT ZynCreateContextMenu(LPCITEMIDLIST Folder, const String& FolderPath, UINT Count,
                             LPCITEMIDLIST* Items, const std::vector<String>& Paths,
                             REFIID riid, void** ppv);
HRESULT ZynCreateBackgroundMenu(LPCITEMIDLIST Folder, const String& FolderPath, REFIID riid,
                                void** ppv);

// A verb of a file type in HKEY_CLASSES_ROOT: its key name and the text the menu shows.
struct TZynTypeVerb {
    String Verb;
    String Caption;
};
// The class of a path ("Folder" for a folder, the class of its extension otherwise; "" for
// none), its verbs in key order and its default verb.
String ZynClassOfPath(const String& Path);
std::vector<TZynTypeVerb> ZynClassVerbs(const String& Class, String& DefaultVerb);

// The verbs' work, each returning an HRESULT.
// Makes "New Folder" (or "New Folder (2)", ...) in Folder; its path in Made.
HRESULT ZynNewFolder(const String& Folder, String& Made);
// Asks for a new name (a modal field dialog) and renames; S_FALSE when the user cancels.
HRESULT ZynAskAndRename(HWND Owner, const String& Path, bool NoUI);
// Shows the properties of the items (a modal dialog) until the user closes it.
HRESULT ZynShowProperties(HWND Owner, const std::vector<String>& Paths);
