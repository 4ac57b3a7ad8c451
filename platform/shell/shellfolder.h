// The shell namespace over the real file system.
//
// The desktop is the root. Below it are the virtual folders (the computer, whose items are the
// drives, that is the mount points; the network; the control panel; the printers; the trash)
// and the files of the user's desktop folder. Below a drive, and below every file-system folder,
// are the real files and folders, named by their exact bytes: names compare case-sensitively,
// so "a" and "A" are two items. Attributes are read from the real file at each call.
#pragma once

#include <cstdint>

#include "platform/rtl/types.h"
#include "platform/shell/itemidlist.h"
#include "platform/shell/shellids.h"
#include "platform/win32/com.h"
#include "platform/win32/kernel.h"
#include "platform/win32/machine.h"

struct IBindCtx;  // bind contexts are not used by this shell: always null

// Display names: where and how a name is asked for.
inline constexpr DWORD SHGDN_NORMAL = 0x0000;
inline constexpr DWORD SHGDN_INFOLDER = 0x0001;
inline constexpr DWORD SHGDN_FOREDITING = 0x1000;
inline constexpr DWORD SHGDN_FORADDRESSBAR = 0x4000;
inline constexpr DWORD SHGDN_FORPARSING = 0x8000;

// What an enumeration returns.
inline constexpr DWORD SHCONTF_FOLDERS = 0x0020;
inline constexpr DWORD SHCONTF_NONFOLDERS = 0x0040;
inline constexpr DWORD SHCONTF_INCLUDEHIDDEN = 0x0080;

// Attributes of items.
inline constexpr DWORD SFGAO_CANCOPY = 0x00000001;
inline constexpr DWORD SFGAO_CANMOVE = 0x00000002;
inline constexpr DWORD SFGAO_CANLINK = 0x00000004;
inline constexpr DWORD SFGAO_CANRENAME = 0x00000010;
inline constexpr DWORD SFGAO_CANDELETE = 0x00000020;
inline constexpr DWORD SFGAO_HASPROPSHEET = 0x00000040;
inline constexpr DWORD SFGAO_DROPTARGET = 0x00000100;
inline constexpr DWORD SFGAO_CAPABILITYMASK = 0x00000177;
inline constexpr DWORD SFGAO_GHOSTED = 0x00008000;
inline constexpr DWORD SFGAO_LINK = 0x00010000;
inline constexpr DWORD SFGAO_SHARE = 0x00020000;
inline constexpr DWORD SFGAO_READONLY = 0x00040000;
inline constexpr DWORD SFGAO_HIDDEN = 0x00080000;
inline constexpr DWORD SFGAO_DISPLAYATTRMASK = 0x000FC000;
inline constexpr DWORD SFGAO_NONENUMERATED = 0x00100000;
inline constexpr DWORD SFGAO_NEWCONTENT = 0x00200000;
inline constexpr DWORD SFGAO_CANMONIKER = 0x00400000;
inline constexpr DWORD SFGAO_STREAM = 0x00400000;
inline constexpr DWORD SFGAO_VALIDATE = 0x01000000;
inline constexpr DWORD SFGAO_REMOVABLE = 0x02000000;
inline constexpr DWORD SFGAO_COMPRESSED = 0x04000000;
inline constexpr DWORD SFGAO_BROWSABLE = 0x08000000;
inline constexpr DWORD SFGAO_FILESYSANCESTOR = 0x10000000;
inline constexpr DWORD SFGAO_FOLDER = 0x20000000;
inline constexpr DWORD SFGAO_FILESYSTEM = 0x40000000;
inline constexpr DWORD SFGAO_HASSUBFOLDER = 0x80000000;
inline constexpr DWORD SFGAO_CONTENTSMASK = 0x80000000;

// A string handed back by a folder: a wide string from the shell allocator (the receiver frees
// it), an offset into the item's own record, or an inline buffer.
inline constexpr UINT STRRET_WSTR = 0;
inline constexpr UINT STRRET_OFFSET = 1;
inline constexpr UINT STRRET_CSTR = 2;
inline constexpr UINT ZYN_STRRET_CSTR_SIZE = 260;
struct STRRET {
    UINT uType;
    union {
        LPWSTR pOleStr;
        UINT uOffset;
        char cStr[ZYN_STRRET_CSTR_SIZE];
    };
};

// The items of one folder, in the order the folder gives them.
struct IEnumIDList : IUnknown {
    // Up to celt new relative lists (the caller frees each); S_FALSE when fewer came.
    virtual HRESULT Next(ULONG celt, LPITEMIDLIST* rgelt, ULONG* pceltFetched) = 0;
    virtual HRESULT Skip(ULONG celt) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumIDList** ppenum) = 0;
};

struct IShellFolder : IUnknown {
    // The list of a display name below this folder (a relative path, or an absolute one at the
    // desktop). The whole name is parsed, however long; a name that names nothing fails with
    // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND). pchEaten receives the characters used.
    virtual HRESULT ParseDisplayName(HWND hwnd, IBindCtx* pbc, LPWSTR pszDisplayName,
                                     ULONG* pchEaten, LPITEMIDLIST* ppidl,
                                     ULONG* pdwAttributes) = 0;
    virtual HRESULT EnumObjects(HWND hwnd, DWORD grfFlags, IEnumIDList** ppenumIDList) = 0;
    // The folder of a relative list of one or more records below this one.
    virtual HRESULT BindToObject(LPCITEMIDLIST pidl, IBindCtx* pbc, REFIID riid, void** ppv) = 0;
    virtual HRESULT BindToStorage(LPCITEMIDLIST pidl, IBindCtx* pbc, REFIID riid, void** ppv) = 0;
    // The order of two relative lists: the low word of a success code read as a signed 16-bit
    // number, negative, zero or positive.
    virtual HRESULT CompareIDs(LPARAM lParam, LPCITEMIDLIST pidl1, LPCITEMIDLIST pidl2) = 0;
    virtual HRESULT CreateViewObject(HWND hwndOwner, REFIID riid, void** ppv) = 0;
    // The attributes asked for in *rgfInOut that every item has.
    virtual HRESULT GetAttributesOf(UINT cidl, LPCITEMIDLIST* apidl, ULONG* rgfInOut) = 0;
    virtual HRESULT GetUIObjectOf(HWND hwndOwner, UINT cidl, LPCITEMIDLIST* apidl, REFIID riid,
                                  UINT* rgfReserved, void** ppv) = 0;
    virtual HRESULT GetDisplayNameOf(LPCITEMIDLIST pidl, DWORD uFlags, STRRET* pName) = 0;
    // Renames the item on disk; ppidlOut (may be null) receives its new relative list.
    virtual HRESULT SetNameOf(HWND hwnd, LPCITEMIDLIST pidl, LPCWSTR pszName, DWORD uFlags,
                              LPITEMIDLIST* ppidlOut) = 0;
};

// Reads a STRRET into a buffer of cch bytes (cut to fit, always terminated) and frees a wide
// string it held. An offset is read only when it lies inside pidl's first record and the
// string ends there; otherwise E_INVALIDARG.
HRESULT StrRetToBuf(STRRET* pstr, LPCITEMIDLIST pidl, char* pszBuf, UINT cchBuf);
// The same into a string, whole.
HRESULT ZynStrRetToStr(STRRET* pstr, LPCITEMIDLIST pidl, String& Out);

HRESULT SHGetDesktopFolder(IShellFolder** ppshf);
// The file-system path of an absolute list into a buffer of MAX_PATH characters; FALSE (and an
// empty buffer) for an item with no path or a path that does not fit.
BOOL SHGetPathFromIDList(LPCITEMIDLIST pidl, char* pszPath);
// The whole path, however long; empty for an item with no path.
String ZynPathFromIDList(LPCITEMIDLIST pidl);

// Special folders.
inline constexpr int CSIDL_DESKTOP = 0x0000;
inline constexpr int CSIDL_INTERNET = 0x0001;
inline constexpr int CSIDL_PROGRAMS = 0x0002;
inline constexpr int CSIDL_CONTROLS = 0x0003;
inline constexpr int CSIDL_PRINTERS = 0x0004;
inline constexpr int CSIDL_PERSONAL = 0x0005;
inline constexpr int CSIDL_FAVORITES = 0x0006;
inline constexpr int CSIDL_STARTUP = 0x0007;
inline constexpr int CSIDL_RECENT = 0x0008;
inline constexpr int CSIDL_SENDTO = 0x0009;
inline constexpr int CSIDL_BITBUCKET = 0x000A;
inline constexpr int CSIDL_STARTMENU = 0x000B;
inline constexpr int CSIDL_MYMUSIC = 0x000D;
inline constexpr int CSIDL_MYVIDEO = 0x000E;
inline constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
inline constexpr int CSIDL_DRIVES = 0x0011;
inline constexpr int CSIDL_NETWORK = 0x0012;
inline constexpr int CSIDL_NETHOOD = 0x0013;
inline constexpr int CSIDL_FONTS = 0x0014;
inline constexpr int CSIDL_TEMPLATES = 0x0015;
inline constexpr int CSIDL_COMMON_STARTMENU = 0x0016;
inline constexpr int CSIDL_COMMON_PROGRAMS = 0x0017;
inline constexpr int CSIDL_COMMON_STARTUP = 0x0018;
inline constexpr int CSIDL_COMMON_DESKTOPDIRECTORY = 0x0019;
inline constexpr int CSIDL_APPDATA = 0x001A;
inline constexpr int CSIDL_PRINTHOOD = 0x001B;
inline constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
inline constexpr int CSIDL_ALTSTARTUP = 0x001D;
inline constexpr int CSIDL_COMMON_ALTSTARTUP = 0x001E;
inline constexpr int CSIDL_COMMON_FAVORITES = 0x001F;
inline constexpr int CSIDL_INTERNET_CACHE = 0x0020;
inline constexpr int CSIDL_COOKIES = 0x0021;
inline constexpr int CSIDL_HISTORY = 0x0022;
inline constexpr int CSIDL_MYPICTURES = 0x0027;

// The absolute list of a special folder (see docs/shell.md for where each one is). A folder
// with a place on disk is created when missing. E_INVALIDARG for an unknown number.
HRESULT SHGetSpecialFolderLocation(HWND hwndOwner, int nFolder, LPITEMIDLIST* ppidl);
// The folder's path (empty for a virtual folder or an unknown number), without creating it.
String ZynSpecialFolderPath(int nFolder);

// Information about a file, by path or (SHGFI_PIDL) by absolute list.
inline constexpr UINT SHGFI_ICON = 0x000000100;
inline constexpr UINT SHGFI_DISPLAYNAME = 0x000000200;
inline constexpr UINT SHGFI_TYPENAME = 0x000000400;
inline constexpr UINT SHGFI_ATTRIBUTES = 0x000000800;
inline constexpr UINT SHGFI_EXETYPE = 0x000002000;
inline constexpr UINT SHGFI_SYSICONINDEX = 0x000004000;
inline constexpr UINT SHGFI_LINKOVERLAY = 0x000008000;
inline constexpr UINT SHGFI_LARGEICON = 0x000000000;
inline constexpr UINT SHGFI_SMALLICON = 0x000000001;
inline constexpr UINT SHGFI_OPENICON = 0x000000002;
inline constexpr UINT SHGFI_PIDL = 0x000000008;
inline constexpr UINT SHGFI_USEFILEATTRIBUTES = 0x000000010;
struct SHFILEINFO {
    HICON hIcon;
    int iIcon;
    DWORD dwAttributes;
    char szDisplayName[260];
    char szTypeName[80];
};
// Non-zero on success (for SHGFI_EXETYPE: the kind of executable, 0 for none), 0 on failure.
// With SHGFI_USEFILEATTRIBUTES the file need not exist: dwFileAttributes and the name stand
// for it.
DWORD_PTR SHGetFileInfo(const char* pszPath, DWORD dwFileAttributes, SHFILEINFO* psfi,
                        UINT cbFileInfo, UINT uFlags);
// The type name of a file: the class's text from HKEY_CLASSES_ROOT, else the system's
// description of its content type, else "<EXT> File" (or "File" without an extension);
// "File Folder" for a folder.
// Names are remembered per extension for two seconds; ZynForgetFileTypes drops them at once
// (SHChangeNotify with SHCNE_ASSOCCHANGED calls it).
String ZynFileTypeName(const String& FileName, bool Folder);
void ZynForgetFileTypes();
