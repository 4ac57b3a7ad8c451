// Starting documents and programs through the file types of HKEY_CLASSES_ROOT, and the shell's
// change notices.
//
// ShellExecuteEx finds the document's class from its extension (".txt" -> "txtfile"), the verb's
// command under <class>\shell\<verb>\command, replaces %1 with the file, and starts the program
// as a real process. A verb with a ddeexec key hands its macro to a running server of the
// program first (see ddechannel.h): when one answers, no process starts.
//
// The tray of the desktop session: icons that processes put in the notification area, each
// with a tip and a callback message that reports mouse clicks on the icon to its window.
// The icons live in the session (see session.h for the list and for clicking one).
#pragma once

#include <vector>

#include "platform/rtl/types.h"
#include "platform/win32/kernel.h"
#include "platform/win32/registry.h"
#include "platform/win32/user.h"

// Size tag of the one version of SHELLEXECUTEINFOA this model knows.
inline constexpr DWORD SHELLEXECUTEINFOA_SIZE = 60;

struct SHELLEXECUTEINFOA {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCSTR lpVerb;
    LPCSTR lpFile;
    LPCSTR lpParameters;
    LPCSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;  // > 32 on success, else one of the SE_ERR_ codes
    void* lpIDList;
    LPCSTR lpClass;      // with SEE_MASK_CLASSNAME: the class to use instead of the extension's
    HKEY hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    HANDLE hProcess;     // with SEE_MASK_NOCLOSEPROCESS: the started process (nullptr if none)
};
using SHELLEXECUTEINFO = SHELLEXECUTEINFOA;
using LPSHELLEXECUTEINFOA = SHELLEXECUTEINFOA*;

inline constexpr ULONG SEE_MASK_CLASSNAME = 0x00000001;
inline constexpr ULONG SEE_MASK_CLASSKEY = 0x00000003;
inline constexpr ULONG SEE_MASK_IDLIST = 0x00000004;
inline constexpr ULONG SEE_MASK_INVOKEIDLIST = 0x0000000C;
inline constexpr ULONG SEE_MASK_NOCLOSEPROCESS = 0x00000040;
inline constexpr ULONG SEE_MASK_FLAG_DDEWAIT = 0x00000100;
inline constexpr ULONG SEE_MASK_DOENVSUBST = 0x00000200;
inline constexpr ULONG SEE_MASK_FLAG_NO_UI = 0x00000400;

// hInstApp on failure (and ShellExecute's result).
inline constexpr int SE_ERR_FNF = 2;
inline constexpr int SE_ERR_PNF = 3;
inline constexpr int SE_ERR_ACCESSDENIED = 5;
inline constexpr int SE_ERR_OOM = 8;
inline constexpr int SE_ERR_SHARE = 26;
inline constexpr int SE_ERR_ASSOCINCOMPLETE = 27;
inline constexpr int SE_ERR_DDETIMEOUT = 28;
inline constexpr int SE_ERR_DDEFAIL = 29;
inline constexpr int SE_ERR_DDEBUSY = 30;
inline constexpr int SE_ERR_NOASSOC = 31;
inline constexpr int SE_ERR_DLLNOTFOUND = 32;

inline constexpr Integer ERROR_NO_ASSOCIATION = 1155;
inline constexpr Integer ERROR_DDE_FAIL = 1156;

// Starts lpFile (a document or a program) with the verb lpVerb (nullptr: the class's default
// verb, else "open", else its first verb); with SEE_MASK_IDLIST and no lpFile, the item the
// absolute item-ID list lpIDList names, which must have a path. TRUE on success; FALSE with
// hInstApp and GetLastError saying why: an unknown size tag (ERROR_INVALID_PARAMETER), a missing file
// (SE_ERR_FNF), a folder that does not exist (SE_ERR_PNF), no class or no such verb
// (SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION), a macro the server refused (SE_ERR_DDEFAIL) or that
// reached no server and the program got no file either (SE_ERR_DDETIMEOUT).
BOOL ShellExecuteExA(SHELLEXECUTEINFOA* lpExecInfo);
inline BOOL ShellExecuteEx(SHELLEXECUTEINFOA* lpExecInfo) { return ShellExecuteExA(lpExecInfo); }
// The same without the record: the result is hInstApp (> 32 on success).
HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                        LPCSTR lpDirectory, int nShowCmd);
inline HINSTANCE ShellExecute(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                              LPCSTR lpDirectory, int nShowCmd) {
    return ShellExecuteA(hwnd, lpOperation, lpFile, lpParameters, lpDirectory, nShowCmd);
}

// A string value (Name "" is the default value) of a key below HKEY_CLASSES_ROOT; false when
// the key or the value is missing or holds no string.
bool ZynClassValue(const String& Key, String& Value, const char* Name = "");
// Control surface: how long ShellExecuteEx waits for a program it started for a ddeexec verb
// to open its macro server (10000 ms by default).
void ZynSetShellDdeWait(DWORD Milliseconds);

// The command line a verb of a class runs for File (with %1 replaced), as ShellExecuteEx
// would build it; empty when the class has no such verb.
String ZynShellVerbCommand(const String& Class, const String& Verb, const String& File,
                           const String& Parameters = String());

// ---------------------------------------------------------------------------------------------
// Change notices. SHChangeNotify tells the windows of this process that registered for the
// event (platform/shell/changenotify.h) and records the event in the session, where every
// other process (and zyndesk) sees it.

inline constexpr LONG SHCNE_RENAMEITEM = 0x00000001;
inline constexpr LONG SHCNE_CREATE = 0x00000002;
inline constexpr LONG SHCNE_DELETE = 0x00000004;
inline constexpr LONG SHCNE_MKDIR = 0x00000008;
inline constexpr LONG SHCNE_RMDIR = 0x00000010;
inline constexpr LONG SHCNE_MEDIAINSERTED = 0x00000020;
inline constexpr LONG SHCNE_MEDIAREMOVED = 0x00000040;
inline constexpr LONG SHCNE_DRIVEREMOVED = 0x00000080;
inline constexpr LONG SHCNE_DRIVEADD = 0x00000100;
inline constexpr LONG SHCNE_NETSHARE = 0x00000200;
inline constexpr LONG SHCNE_NETUNSHARE = 0x00000400;
inline constexpr LONG SHCNE_ATTRIBUTES = 0x00000800;
inline constexpr LONG SHCNE_UPDATEDIR = 0x00001000;
inline constexpr LONG SHCNE_UPDATEITEM = 0x00002000;
inline constexpr LONG SHCNE_SERVERDISCONNECT = 0x00004000;
inline constexpr LONG SHCNE_UPDATEIMAGE = 0x00008000;
inline constexpr LONG SHCNE_DRIVEADDGUI = 0x00010000;
inline constexpr LONG SHCNE_RENAMEFOLDER = 0x00020000;
inline constexpr LONG SHCNE_FREESPACE = 0x00040000;
inline constexpr LONG SHCNE_EXTENDED_EVENT = 0x04000000;
inline constexpr LONG SHCNE_ASSOCCHANGED = 0x08000000;
inline constexpr LONG SHCNE_DISKEVENTS = 0x0002381F;
inline constexpr LONG SHCNE_GLOBALEVENTS = 0x0C0581E0;
inline constexpr LONG SHCNE_ALLEVENTS = 0x7FFFFFFF;
inline constexpr LONG SHCNE_INTERRUPT = LONG(0x80000000u);

// What the two items of a notice are: absolute item-ID lists, paths, or numbers (not passed
// on). FLUSH: the windows of the calling thread have been told when the call returns.
inline constexpr UINT SHCNF_IDLIST = 0x0000;
inline constexpr UINT SHCNF_PATHA = 0x0001;
inline constexpr UINT SHCNF_PATH = SHCNF_PATHA;
inline constexpr UINT SHCNF_DWORD = 0x0003;
inline constexpr UINT SHCNF_TYPE = 0x00FF;
inline constexpr UINT SHCNF_FLUSH = 0x1000;
inline constexpr UINT SHCNF_FLUSHNOWAIT = 0x2000;

void SHChangeNotify(LONG wEventId, UINT uFlags, const void* dwItem1, const void* dwItem2);

// One recorded change notice: the event, the process that sent it, and the paths of its two
// items (empty for an item without one).
struct TZynShellNotice {
    LONG EventId = 0;
    DWORD ProcessId = 0;
    String Path;
    String Path2;
};
// Every notice of the session so far, oldest first.
std::vector<TZynShellNotice> ZynShellNotices();
// The file the notices are appended to: a process can watch it for changes.
String ZynShellNoticeFile();

// ---------------------------------------------------------------------------------------------
inline constexpr DWORD NIM_ADD = 0x00000000;
inline constexpr DWORD NIM_MODIFY = 0x00000001;
inline constexpr DWORD NIM_DELETE = 0x00000002;

inline constexpr UINT NIF_MESSAGE = 0x00000001;
inline constexpr UINT NIF_ICON = 0x00000002;
inline constexpr UINT NIF_TIP = 0x00000004;

// The size tag of the first form of NOTIFYICONDATA, the only one this model knows; the tip
// holds 63 characters and the terminating zero.
inline constexpr DWORD NOTIFYICONDATA_V1_SIZE = 88;
struct NOTIFYICONDATA {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    char szTip[64];
};

// NIM_ADD adds the icon of hWnd and uID (failing when it exists), NIM_MODIFY changes the parts
// that uFlags names (failing when it does not exist), NIM_DELETE removes it. FALSE with
// ERROR_INVALID_PARAMETER for an unknown size tag or a null record, ERROR_INVALID_WINDOW_HANDLE
// for a window that does not exist.
BOOL Shell_NotifyIcon(DWORD dwMessage, NOTIFYICONDATA* lpData);
