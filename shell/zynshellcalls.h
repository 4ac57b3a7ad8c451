// The shell package's access to the namespace: the shell allocator, the item-ID list functions
// the shell exports by number only (bound when the package loads), and the display-name and
// path helpers every shell component uses.
#pragma once

#include "platform/classes/component.h"
#include "platform/shell/changenotify.h"
#include "platform/shell/contextmenu.h"
#include "platform/win32/user.h"
#include "platform/shell/shellfolder.h"
#include "shell/zynshellclass.h"

// The shell allocator, kept while the package is loaded; item-ID lists are allocated and freed
// only through it.
extern IMalloc* InternalShellMalloc;

// The item-ID list functions, bound from "Shell32.dll" by number at package start-up (nullptr
// when the system lacks one). They have the platform functions' names, so they live in the
// unit's namespace: zynshellcalls::ILClone(...).
namespace zynshellcalls {
using TILGetNext = LPITEMIDLIST (*)(LPCITEMIDLIST);
using TILFindLastID = LPITEMIDLIST (*)(LPCITEMIDLIST);
using TILFindChild = LPITEMIDLIST (*)(LPCITEMIDLIST, LPCITEMIDLIST);
using TILClone = LPITEMIDLIST (*)(LPCITEMIDLIST);
using TILCloneFirst = LPITEMIDLIST (*)(LPCITEMIDLIST);
using TILCombine = LPITEMIDLIST (*)(LPCITEMIDLIST, LPCITEMIDLIST);
using TILAppendID = LPITEMIDLIST (*)(LPITEMIDLIST, const SHITEMID*, BOOL);
using TILRemoveLastID = BOOL (*)(LPITEMIDLIST);
using TILIsEqual = BOOL (*)(LPCITEMIDLIST, LPCITEMIDLIST);
using TILIsParent = BOOL (*)(LPCITEMIDLIST, LPCITEMIDLIST, BOOL);
using TILGetSize = UINT (*)(LPCITEMIDLIST);
using TSHILCreateFromPath = HRESULT (*)(LPCWSTR, LPITEMIDLIST*, DWORD*);
// Change notification (bound when the system offers it).
using TSHChangeNotifyRegister = ULONG (*)(HWND, int, LONG, UINT, int,
                                          const SHChangeNotifyEntry*);
using TSHChangeNotifyDeregister = BOOL (*)(ULONG);

extern TILGetNext ILGetNext;
extern TILFindLastID ILFindLastID;
extern TILFindChild ILFindChild;
extern TILClone ILClone;
extern TILCloneFirst ILCloneFirst;
extern TILCombine ILCombine;
extern TILAppendID ILAppendID;
extern TILRemoveLastID ILRemoveLastID;
extern TILIsEqual ILIsEqual;
extern TILIsParent ILIsParent;
extern TILGetSize ILGetSize;
extern TSHChangeNotifyRegister SHChangeNotifyRegister;
extern TSHChangeNotifyDeregister SHChangeNotifyDeregister;
extern TSHILCreateFromPath SHILCreateFromPath;
}  // namespace zynshellcalls

// Package start-up and shut-down, counted: the first start-up binds the functions above,
// initialises COM on the calling thread and takes the allocator; the last shut-down gives them
// back. The package's library does both when it is loaded and unloaded.
void ZynShellUnitStartup();
void ZynShellUnitShutdown();

// The display name of an absolute list; "" when there is none.
String ShellGetNameFromItemID(LPCITEMIDLIST pidl);
// A display name of a relative list within its parent folder; "" when the folder is nil or
// the folder gives none.
String ShellGetPath(TObject* Owner, IShellFolder* Folder, LPCITEMIDLIST pidl,
                    TZYNShellPathType PathType);
// The absolute list of a path (the caller frees it); nullptr when it cannot be parsed. The
// whole path is parsed, however long.
PItemIDList ShellGetItemIDFromPath(UINT Handle, const String& Path);
// The type name of an extension or file name; "" on failure.
String ShellGetFileTypeFromExt(const String& Ext);
// The full parsing path of an absolute list.
String ShellGetPathFromItemID(LPCITEMIDLIST pidl);
// The folder of an absolute list: the desktop for nil or the empty list, else bound from it.
HRESULT ShellGetFolderFromItemID(LPCITEMIDLIST pidl, TComPtr<IShellFolder>& Folder);
// The system image index of a path that need not exist.
int ShellGetIconIndex(const String& Path, DWORD Attributes);
// The desktop's file-system folder split into its parent's absolute list and its own last
// record (the caller frees both).
HRESULT ShellGetParentAndChild(HWND Owner, PItemIDList& Parent, PItemIDList& Child);
// The file-system path of an absolute list; "" when it has none.
String GetStringPIDL(LPCITEMIDLIST pidl);
// Frees a list through the shell allocator; nothing for nil.
void ShellFree(LPITEMIDLIST pidl);

// The holder of one context menu while it is shown or run: a hidden window for the menu's
// messages and the menu's interfaces of versions 1 to 3. Every call goes to the highest version
// held.
class IntMenuHandler : public TObject {
public:
    IntMenuHandler();
    ~IntMenuHandler() override;
    // The hidden window (nullptr once the session ended).
    HWND GetHandle() const { return FHandle; }
    // Keeps the menu and asks it for versions 2 and 3.
    void SetContextMenu(IContextMenu* Menu);
    // 3, 2 or 1 for the highest version held, 0 for none.
    Integer GetContextIndex() const;
    // The menu at its highest version (nullptr for none).
    IContextMenu* GetMenu() const;

private:
    void WndProc(TMessage& Message);
    void MenuSelect(TMessage& Message);

    HWND FHandle = nullptr;
    TComPtr<IContextMenu> FMenu1;
    TComPtr<IContextMenu2> FMenu2;
    TComPtr<IContextMenu3> FMenu3;
};

// Runs a verb ("copy", "cut", "paste", "delete"...) on Count items of a folder through their
// context menu, without showing it. The result of the menu's InvokeCommand, or why there was
// no menu.
HRESULT ExecExplorerCmd(HWND Owner, IShellFolder* Folder, LPCITEMIDLIST* ItemIDs,
                        const String& Verb, UINT Count);
