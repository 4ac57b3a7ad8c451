// Context menus of shell items: the menu an item's folder hands out (GetUIObjectOf with
// IID_IContextMenu), which fills a popup menu with its commands and runs them by verb or by
// command number. Versions 2 and 3 also draw owner-drawn items and answer menu characters.
#pragma once

#include "platform/win32/com.h"
#include "platform/win32/kernel.h"
#include "platform/win32/user.h"

// The size tag of the one form of CMINVOKECOMMANDINFO this model knows.
inline constexpr DWORD CMINVOKECOMMANDINFO_SIZE = 36;
struct CMINVOKECOMMANDINFO {
    DWORD cbSize;
    DWORD fMask;
    HWND hwnd;
    LPCSTR lpVerb;  // a verb ("copy"), or a command number below 0x10000 (MAKEINTRESOURCE)
    LPCSTR lpParameters;
    LPCSTR lpDirectory;
    int nShow;
    DWORD dwHotKey;
    HANDLE hIcon;
};

// QueryContextMenu flags.
inline constexpr UINT CMF_NORMAL = 0x00000000;
inline constexpr UINT CMF_DEFAULTONLY = 0x00000001;
inline constexpr UINT CMF_VERBSONLY = 0x00000002;
inline constexpr UINT CMF_EXPLORE = 0x00000004;
inline constexpr UINT CMF_CANRENAME = 0x00000010;
// GetCommandString kinds; the wide forms write WCHAR text into the buffer (cchMax characters).
inline constexpr UINT GCS_VERBA = 0x00000000;
inline constexpr UINT GCS_HELPTEXTA = 0x00000001;
inline constexpr UINT GCS_VALIDATEA = 0x00000002;
inline constexpr UINT GCS_UNICODE = 0x00000004;
inline constexpr UINT GCS_VERBW = 0x00000004;
inline constexpr UINT GCS_HELPTEXTW = 0x00000005;
inline constexpr UINT GCS_VALIDATEW = 0x00000006;
// CMINVOKECOMMANDINFO fMask bits: no question, progress or error box; the Shift key was down
// (a delete then removes for good instead of using the trash).
inline constexpr DWORD CMIC_MASK_FLAG_NO_UI = 0x00000400;
inline constexpr DWORD CMIC_MASK_SHIFT_DOWN = 0x10000000;

// The class of the window that the "properties" verb shows (a modal dialog of read-only
// fields: Name, Type, Location, Size, Contains, Modified, Accessed, Created).
inline constexpr const char* ZYN_PROPERTIES_CLASS = "ZynProperties";

struct IContextMenu : IUnknown {
    // Adds the commands to hmenu at indexMenu, numbered from idCmdFirst; the success code's
    // low word is the number of commands used.
    virtual HRESULT QueryContextMenu(HMENU hmenu, UINT indexMenu, UINT idCmdFirst, UINT idCmdLast,
                                     UINT uFlags) = 0;
    virtual HRESULT InvokeCommand(CMINVOKECOMMANDINFO* pici) = 0;
    // The verb or help text of a command (its number from 0) into a buffer of cchMax bytes.
    virtual HRESULT GetCommandString(UINT_PTR idCmd, UINT uType, UINT* pReserved, LPSTR pszName,
                                     UINT cchMax) = 0;
};
struct IContextMenu2 : IContextMenu {
    virtual HRESULT HandleMenuMsg(UINT uMsg, WPARAM wParam, LPARAM lParam) = 0;
};
struct IContextMenu3 : IContextMenu2 {
    virtual HRESULT HandleMenuMsg2(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT* plResult) = 0;
};
