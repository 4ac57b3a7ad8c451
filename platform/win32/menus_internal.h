// State shared by the menu files of the OS model (menus.cpp, menubar.cpp, menuloop.cpp) and
// the hooks the window system calls. Not part of the API.
//
// The menu lock is taken after the window lock, never before: menu code does not call window
// functions while it holds it.
#pragma once

#include <mutex>
#include <vector>

#include "platform/win32/menus.h"

namespace MenuDetail {

struct TItem {
    UINT Type = MFT_STRING;
    UINT State = 0;
    UINT Id = 0;
    HMENU SubMenu = nullptr;
    String Text;
    HBITMAP Checked = nullptr;
    HBITMAP Unchecked = nullptr;
    HBITMAP Bitmap = nullptr;
    uintptr_t Data = 0;
};

// A copy of a menu's items, taken under the lock, for layout and painting.
struct TSnapshot {
    bool Valid = false;
    bool Popup = false;
    std::vector<TItem> Items;
};
TSnapshot Snapshot(HMENU Menu);
// The index of an item by command (searching submenus, returning the menu that holds it) or
// by position; -1 when missing.
int Locate(HMENU& Menu, UINT Item, bool ByPosition);
// The text before a tab and after it (the short-cut column).
String LabelOf(const String& Text);
String ShortCutOf(const String& Text);
// The access key of a text ("&File" -> 'F'), 0 without one.
char AccessKeyOf(const String& Text);

// Layout of one item of a popup menu or a menu bar, in the coordinates of its window.
struct TPlaced {
    RECT Rect{};
};
HFONT MenuFont(bool Bold);
// The popup's item rectangles (client coordinates of the popup window) and its size.
std::vector<TPlaced> LayoutPopup(HWND Owner, HMENU Menu, SIZE& Size);
// The bar's item rectangles in window coordinates of its window.
std::vector<TPlaced> LayoutBar(HWND Window, HMENU Menu);
// The bar's rectangle in window coordinates (empty when the window has no bar).
RECT BarRect(HWND Window);
void PaintPopup(HWND Owner, HMENU Menu, HDC DC, int Selected);
// Paints the bar of a window with the item Selected highlighted (-1: none).
void PaintBar(HWND Window, int Selected, bool Open);
// The owner window of a popup menu window (it measures and draws owner-drawn items).
HWND PopupOwner(HWND PopupWindow);
// The bar selection a running menu loop shows for a window (-1: none).
int BarSelectionOf(HWND Window, bool& Open);

// The menu loop (menuloop.cpp). Bar: the window's menu bar is tracked, starting with item
// Start (or the item under the mouse) open or merely selected; Popup: a popup menu.
UINT TrackBar(HWND Window, int Start, bool Keyboard, bool OpenFirst);
UINT TrackPopup(HMENU Menu, UINT Flags, POINT At, HWND Owner, const RECT* Exclude);

}  // namespace MenuDetail

namespace UserDetail {
// Hooks for the window system: the bar height a window's frame takes, destroying a window's
// bar with it, and the default window procedure's menu keys and clicks.
int MenuBarHeight(HMENU Menu);
void DestroyWindowMenu(HMENU Menu);
void MenuBarClick(HWND Window, POINT ScreenPt);
void MenuKey(HWND Window, WPARAM Char);
void PaintMenuBarOn(HWND Window, HDC WindowDC);
}  // namespace UserDetail
