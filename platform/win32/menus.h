// Menus of the OS model: menu objects with handles, menu bars in the non-client area of a
// window, popup menus as windows on the screen, and the modal menu loop driven by the mouse
// and the keyboard.
//
// A menu is a list of items (strings, separators, owner-drawn items), each with an id or a
// submenu, a state (checked, disabled, grayed, highlighted, default) and optional check
// bitmaps. Handles are counted upwards and never reused, so a stale handle fails.
#pragma once

#include "platform/win32/gdi.h"
#include "platform/win32/ownerdraw.h"
#include "platform/win32/user.h"

// Messages of menus (owner-drawn items: ownerdraw.h).
inline constexpr UINT WM_MENUCHAR = 0x0120;
inline constexpr UINT WM_UNINITMENUPOPUP = 0x0125;

// Item flags of the older calls (AppendMenu, InsertMenu, ModifyMenu, CheckMenuItem, ...).
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_BITMAP = 0x0004;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_MENUBARBREAK = 0x0020;
inline constexpr UINT MF_MENUBREAK = 0x0040;
inline constexpr UINT MF_HILITE = 0x0080;
inline constexpr UINT MF_OWNERDRAW = 0x0100;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR = 0x0800;
inline constexpr UINT MF_DEFAULT = 0x1000;
inline constexpr UINT MF_SYSMENU = 0x2000;
inline constexpr UINT MF_RIGHTJUSTIFY = 0x4000;
inline constexpr UINT MF_MOUSESELECT = 0x8000;

// MENUITEMINFO
inline constexpr UINT MFT_STRING = MF_STRING;
inline constexpr UINT MFT_BITMAP = MF_BITMAP;
inline constexpr UINT MFT_OWNERDRAW = MF_OWNERDRAW;
inline constexpr UINT MFT_SEPARATOR = MF_SEPARATOR;
inline constexpr UINT MFT_RADIOCHECK = 0x0200;
inline constexpr UINT MFT_RIGHTJUSTIFY = MF_RIGHTJUSTIFY;
inline constexpr UINT MFS_ENABLED = 0x0000;
inline constexpr UINT MFS_UNCHECKED = 0x0000;
inline constexpr UINT MFS_GRAYED = 0x0003;
inline constexpr UINT MFS_DISABLED = MFS_GRAYED;
inline constexpr UINT MFS_CHECKED = MF_CHECKED;
inline constexpr UINT MFS_HILITE = MF_HILITE;
inline constexpr UINT MFS_DEFAULT = MF_DEFAULT;
inline constexpr UINT MIIM_STATE = 0x0001;
inline constexpr UINT MIIM_ID = 0x0002;
inline constexpr UINT MIIM_SUBMENU = 0x0004;
inline constexpr UINT MIIM_CHECKMARKS = 0x0008;
inline constexpr UINT MIIM_TYPE = 0x0010;
inline constexpr UINT MIIM_DATA = 0x0020;
inline constexpr UINT MIIM_STRING = 0x0040;
inline constexpr UINT MIIM_BITMAP = 0x0080;
inline constexpr UINT MIIM_FTYPE = 0x0100;

struct MENUITEMINFO {
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    uintptr_t dwItemData;
    char* dwTypeData;  // the text; when reading, a buffer of cch characters
    UINT cch;
    HBITMAP hbmpItem;
};

// TrackPopupMenu
inline constexpr UINT TPM_LEFTBUTTON = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_CENTERALIGN = 0x0004;
inline constexpr UINT TPM_RIGHTALIGN = 0x0008;
inline constexpr UINT TPM_TOPALIGN = 0x0000;
inline constexpr UINT TPM_VCENTERALIGN = 0x0010;
inline constexpr UINT TPM_BOTTOMALIGN = 0x0020;
inline constexpr UINT TPM_NONOTIFY = 0x0080;
inline constexpr UINT TPM_RETURNCMD = 0x0100;
// WM_MENUCHAR answers (high word; the low word is the item's position).
inline constexpr UINT MNC_IGNORE = 0;
inline constexpr UINT MNC_CLOSE = 1;
inline constexpr UINT MNC_EXECUTE = 2;
inline constexpr UINT MNC_SELECT = 3;

struct TPMPARAMS {
    UINT cbSize;
    RECT rcExclude;  // screen area the menu must not cover
};

HMENU CreateMenu();
HMENU CreatePopupMenu();
// The window menu of a top-level window (Restore, Move, Size, Minimize, Maximize, Close), made
// on first use; bRevert TRUE drops a changed copy and answers nullptr. Alt+Space or a click on
// the caption's icon opens it: the window first gets WM_CANCELMODE and WM_INITMENUPOPUP, and the
// command picked comes as WM_SYSCOMMAND.
HMENU GetSystemMenu(HWND hWnd, BOOL bRevert);
// Destroys the menu and its submenus.
BOOL DestroyMenu(HMENU hMenu);
BOOL IsMenu(HMENU hMenu);

BOOL InsertMenuItem(HMENU hMenu, UINT item, BOOL fByPosition, const MENUITEMINFO* lpmii);
BOOL SetMenuItemInfo(HMENU hMenu, UINT item, BOOL fByPosition, const MENUITEMINFO* lpmii);
BOOL GetMenuItemInfo(HMENU hMenu, UINT item, BOOL fByPosition, MENUITEMINFO* lpmii);
// uIDNewItem is the id, or the submenu's handle with MF_POPUP; lpNewItem the text.
BOOL AppendMenu(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, const char* lpNewItem);
BOOL InsertMenu(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem,
                const char* lpNewItem);
BOOL ModifyMenu(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem,
                const char* lpNewItem);
// RemoveMenu keeps a submenu alive; DeleteMenu destroys it.
BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);

int GetMenuItemCount(HMENU hMenu);          // -1 for an invalid handle
UINT GetMenuItemID(HMENU hMenu, int nPos);  // -1 (as UINT) for a submenu or no item
HMENU GetSubMenu(HMENU hMenu, int nPos);
// The MF_ flags of an item; for a submenu the item count in the high byte. -1 when missing.
UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);
int GetMenuString(HMENU hMenu, UINT uIDItem, char* lpString, int cchMax, UINT flags);
// Returns the previous check state (MF_CHECKED or MF_UNCHECKED), -1 when there is no item.
DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck);
// Checks one item of the range first..last with a radio mark and unchecks the others.
BOOL CheckMenuRadioItem(HMENU hmenu, UINT first, UINT last, UINT check, UINT flags);
// Returns the previous state (MF_ENABLED, MF_GRAYED or MF_DISABLED), -1 when there is no item.
BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);
BOOL HiliteMenuItem(HWND hWnd, HMENU hMenu, UINT uIDHiliteItem, UINT uHilite);
BOOL SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos);
BOOL SetMenuItemBitmaps(HMENU hMenu, UINT uPosition, UINT uFlags, HBITMAP hBitmapUnchecked,
                        HBITMAP hBitmapChecked);
// The size a check bitmap should have (low word width, high word height).
LONG GetMenuCheckMarkDimensions();

// The menu bar of a top-level window. SetMenu re-lays the frame: the client area shrinks by
// the bar's height. A window destroys its menu bar when it is destroyed.
HMENU GetMenu(HWND hWnd);
BOOL SetMenu(HWND hWnd, HMENU hMenu);
BOOL DrawMenuBar(HWND hWnd);
// The screen rectangle of an item of a menu bar of hWnd or of a popup menu that shows now.
BOOL GetMenuItemRect(HWND hWnd, HMENU hMenu, UINT uItem, RECT* lprcItem);

// Shows a popup menu at a screen point and runs the menu loop until an item is chosen or the
// menu is dismissed. With TPM_RETURNCMD the chosen id is returned (0 for none) and no
// WM_COMMAND is sent; otherwise the result is TRUE/FALSE and hWnd gets WM_COMMAND.
BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd,
                    const RECT* prcRect);
BOOL TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hWnd, const TPMPARAMS* lptpm);
// Ends the menu loop that runs in this thread.
BOOL EndMenu();

// Control surface: the menu a popup menu window shows (nullptr for another window), and the
// index of its highlighted item (-1 for none).
HMENU ZynMenuOfPopupWindow(HWND hWnd);
int ZynMenuSelection(HWND hWnd);
// The class name of popup menu windows.
inline constexpr const char* ZYN_MENU_POPUP_CLASS = "MenuPopup";
