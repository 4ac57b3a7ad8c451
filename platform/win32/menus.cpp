// Menu objects of the OS model: handles, items and their states, and the menu a window shows
// as its bar.
#include <map>
#include <memory>

#include "platform/win32/menus_internal.h"
#include "platform/win32/user_internal.h"
#include "platform/win32/winerror.h"

using namespace MenuDetail;

namespace {

// One menu object. Popup is true only for menus made by CreatePopupMenu. Items are kept in display
// order, so an item's position is its index in this vector.
struct TMenu {
    bool Popup = false;
    std::vector<TItem> Items;
};

// A function-local static, so the mutex exists before its first use. It guards the table and every
// item of every menu. Menu code releases it before calling window functions such as Changed, which
// keeps the lock order stated in menus_internal.h.
std::mutex& MenuLock() {
    static std::mutex M;
    return M;
}

// Maps handle values to the menus they own. Next only ever counts upwards, so a destroyed handle's
// value is never handed out again and FindLocked keeps failing for it.
struct TMenuTable {
    std::map<uintptr_t, std::unique_ptr<TMenu>> Menus;
    uintptr_t Next = 0x4D0001;
};

TMenuTable& Table() {
    static TMenuTable T;
    return T;
}

using TGuard = std::lock_guard<std::mutex>;

// Looks the menu up by the handle's numeric value. Unknown or destroyed handles give nullptr and
// leave the last error alone. The caller must hold MenuLock.
TMenu* FindLocked(HMENU Menu) {
    auto It = Table().Menus.find(reinterpret_cast<uintptr_t>(Menu));
    return It == Table().Menus.end() ? nullptr : It->second.get();
}

// Like FindLocked, but sets ERROR_INVALID_MENU_HANDLE on a miss, for the calls that report a bad
// handle.
TMenu* CheckLocked(HMENU Menu) {
    TMenu* M = FindLocked(Menu);
    if (!M) SetLastError(ERROR_INVALID_MENU_HANDLE);
    return M;
}

// Takes the lock itself. The post-increment hands out 0x4D0001 first, then 0x4D0002, and so on.
HMENU Make(bool Popup) {
    TGuard G(MenuLock());
    auto& T = Table();
    const uintptr_t H = T.Next++;
    auto M = std::make_unique<TMenu>();
    M->Popup = Popup;
    T.Menus[H] = std::move(M);
    return reinterpret_cast<HMENU>(H);
}

// The item by command (in this menu or a submenu, depth first) or by position. Lock held.
TItem* ItemLocked(HMENU& Menu, UINT Item, bool ByPosition, int* Index = nullptr) {
    // An unknown handle gives nullptr with no error set. Callers choose the error code themselves.
    TMenu* M = FindLocked(Menu);
    if (!M) return nullptr;
    // By position, Item is an index. Out of range gives nullptr, and Menu is left unchanged.
    if (ByPosition) {
        if (Item >= M->Items.size()) return nullptr;
        if (Index) *Index = static_cast<int>(Item);
        return &M->Items[Item];
    }
    // First pass looks only at this menu's own items. The first plain, non-separator item whose Id
    // matches wins, so a separator never matches by command.
    for (size_t I = 0; I < M->Items.size(); ++I) {
        TItem& It = M->Items[I];
        if (!It.SubMenu && It.Id == Item && !(It.Type & MFT_SEPARATOR)) {
            if (Index) *Index = static_cast<int>(I);
            return &It;
        }
    }
    // Second pass searches each submenu depth first, in item order. On a hit, Menu is rewritten to
    // the submenu that holds the item, and Index is a position in that submenu. For example, a bar
    // whose File submenu holds id 100 returns that item with Menu set to File's handle. Callers
    // compare Menu with their own handle to tell whether the item is a direct one.
    for (TItem& It : M->Items)
        if (It.SubMenu) {
            HMENU Sub = It.SubMenu;
            if (TItem* Found = ItemLocked(Sub, Item, false, Index)) {
                Menu = Sub;
                return Found;
            }
        }
    // A submenu's item can be addressed by the submenu's handle as its command.
    for (size_t I = 0; I < M->Items.size(); ++I)
        if (M->Items[I].SubMenu && reinterpret_cast<uintptr_t>(M->Items[I].SubMenu) == Item) {
            if (Index) *Index = static_cast<int>(I);
            return &M->Items[I];
        }
    // A miss leaves Menu and Index untouched.
    return nullptr;
}

// The entry is moved out of the table and erased before the recursion, so the handle is already
// invalid while its submenus are destroyed. The local unique_ptr frees the menu on return. An
// unknown handle is ignored.
void DestroyLocked(HMENU Menu) {
    auto& T = Table();
    auto It = T.Menus.find(reinterpret_cast<uintptr_t>(Menu));
    if (It == T.Menus.end()) return;
    std::unique_ptr<TMenu> M = std::move(It->second);
    T.Menus.erase(It);
    for (TItem& I : M->Items)
        if (I.SubMenu) DestroyLocked(I.SubMenu);
}

// Fills an item from MENUITEMINFO (only the parts its mask names).
void Apply(TItem& I, const MENUITEMINFO& Info) {
    // Either MIIM_TYPE or MIIM_FTYPE replaces the whole type.
    if (Info.fMask & (MIIM_TYPE | MIIM_FTYPE)) I.Type = Info.fType;
    if (Info.fMask & MIIM_STATE) I.State = Info.fState;
    if (Info.fMask & MIIM_ID) I.Id = Info.wID;
    if (Info.fMask & MIIM_SUBMENU) I.SubMenu = Info.hSubMenu;
    if (Info.fMask & MIIM_CHECKMARKS) {
        I.Checked = Info.hbmpChecked;
        I.Unchecked = Info.hbmpUnchecked;
    }
    if (Info.fMask & MIIM_DATA) I.Data = Info.dwItemData;
    if (Info.fMask & MIIM_BITMAP) I.Bitmap = Info.hbmpItem;
    // Text is written for MIIM_STRING, or for MIIM_TYPE when the type is a text type. For example,
    // MIIM_TYPE with MFT_SEPARATOR leaves the text as it was. A null dwTypeData stores an empty
    // string.
    const bool Text =
        (Info.fMask & MIIM_STRING) ||
        ((Info.fMask & MIIM_TYPE) && !(Info.fType & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW)));
    if (Text) I.Text = Info.dwTypeData ? Info.dwTypeData : "";
}

// The item the old flag calls describe.
TItem ItemOfFlags(UINT Flags, UINT_PTR IdNew, const char* Text) {
    TItem I;
    // Only the layout bits of the flags become the type. MF_BYPOSITION and MF_POPUP are not
    // stored.
    I.Type = Flags & (MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP | MF_MENUBREAK | MF_MENUBARBREAK |
                      MF_RIGHTJUSTIFY);
    I.State = Flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
    // MF_DISABLED (0x2) widens to MFS_GRAYED (0x3). So MF_DISABLED alone gives State 0x3, the same
    // bits that MF_GRAYED | MF_DISABLED give.
    if (I.State & MF_DISABLED) I.State |= MFS_GRAYED;
    // With MF_POPUP, IdNew is taken as the submenu's handle and Id stays 0. Otherwise IdNew is the
    // command, truncated to UINT.
    if (Flags & MF_POPUP)
        I.SubMenu = reinterpret_cast<HMENU>(IdNew);
    else
        I.Id = static_cast<UINT>(IdNew);
    // For owner-drawn items, the Text pointer's value is kept as item data, not copied as a
    // string.
    if (Flags & MF_OWNERDRAW)
        I.Data = reinterpret_cast<uintptr_t>(Text);
    else if (!(Flags & (MF_SEPARATOR | MF_BITMAP)) && Text)
        I.Text = Text;
    return I;
}

// The menu's item changed: a bar shows it at once.
void Changed(HMENU Menu);

}  // namespace

// ---------------------------------------------------------------------------------------------
// Shared with the bar and the loop

namespace MenuDetail {

// Copies the items under the lock, so layout and painting can read them without holding it. An
// unknown handle gives Valid false and no items.
TSnapshot Snapshot(HMENU Menu) {
    TGuard G(MenuLock());
    TSnapshot S;
    if (TMenu* M = FindLocked(Menu)) {
        S.Valid = true;
        S.Popup = M->Popup;
        S.Items = M->Items;
    }
    return S;
}

// ItemLocked under the lock. Menu is rewritten to the submenu that holds the item, in the same
// way.
int Locate(HMENU& Menu, UINT Item, bool ByPosition) {
    TGuard G(MenuLock());
    int Index = -1;
    return ItemLocked(Menu, Item, ByPosition, &Index) ? Index : -1;
}

// "Open\tCtrl+O" gives "Open". Text without a tab is returned whole.
String LabelOf(const String& Text) {
    const auto Tab = Text.find('\t');
    return Tab == String::npos ? Text : Text.substr(0, Tab);
}

// "Open\tCtrl+O" gives "Ctrl+O". Only the first tab splits, so later tabs stay in the short-cut.
String ShortCutOf(const String& Text) {
    const auto Tab = Text.find('\t');
    return Tab == String::npos ? String() : Text.substr(Tab + 1);
}

char AccessKeyOf(const String& Text) {
    const String L = LabelOf(Text);
    // Only the label is scanned. The bound I + 1 < size ignores a trailing '&'. "&&" is a literal
    // ampersand and is skipped, so "Save && &Quit" gives 'Q'. The key is returned upper-cased.
    for (size_t I = 0; I + 1 < L.size(); ++I) {
        if (L[I] != '&') continue;
        if (L[I + 1] != '&')
            return static_cast<char>(std::toupper(static_cast<unsigned char>(L[I + 1])));
        ++I;
    }
    return 0;
}

}  // namespace MenuDetail

// ---------------------------------------------------------------------------------------------
// API

HMENU CreateMenu() {
    // A non-popup menu, the kind a window shows as its bar.
    return Make(false);
}

HMENU CreatePopupMenu() {
    return Make(true);
}

BOOL DestroyMenu(HMENU hMenu) {
    TGuard G(MenuLock());
    // A bad handle sets ERROR_INVALID_MENU_HANDLE. A valid one is destroyed together with all its
    // submenus.
    if (!CheckLocked(hMenu)) return FALSE;
    DestroyLocked(hMenu);
    return TRUE;
}

BOOL IsMenu(HMENU hMenu) {
    TGuard G(MenuLock());
    // Sets no error on a miss.
    return FindLocked(hMenu) != nullptr;
}

BOOL InsertMenuItem(HMENU hMenu, UINT item, BOOL fByPosition, const MENUITEMINFO* lpmii) {
    {
        TGuard G(MenuLock());
        TMenu* M = CheckLocked(hMenu);
        if (!M || !lpmii) return FALSE;
        // A submenu handle, if given, must name a live menu. A null hSubMenu is accepted.
        if (lpmii->fMask & MIIM_SUBMENU && lpmii->hSubMenu && !FindLocked(lpmii->hSubMenu)) {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return FALSE;
        }
        size_t At = M->Items.size();
        if (fByPosition) {
            // A position past the end is clamped, so the item is appended.
            At = std::min<size_t>(item, M->Items.size());
        } else {
            // By command, only this menu's plain items are compared, and submenus are not
            // searched. The loop keeps the last match and inserts before it. No match appends
            // without an error.
            for (size_t I = 0; I < M->Items.size(); ++I)
                if (!M->Items[I].SubMenu && M->Items[I].Id == item) At = I;
        }
        TItem I;
        Apply(I, *lpmii);
        M->Items.insert(M->Items.begin() + static_cast<std::ptrdiff_t>(At), I);
    }
    // Called after the lock is released, because Changed takes the window lock and may paint.
    Changed(hMenu);
    return TRUE;
}

BOOL SetMenuItemInfo(HMENU hMenu, UINT item, BOOL fByPosition, const MENUITEMINFO* lpmii) {
    {
        TGuard G(MenuLock());
        HMENU Where = hMenu;
        // By command, the item may lie in a submenu. The redraw below still uses the handle that
        // was passed in.
        TItem* I = ItemLocked(Where, item, fByPosition);
        // A null lpmii is reported as ERROR_MENU_ITEM_NOT_FOUND as well.
        if (!I || !lpmii) {
            SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
            return FALSE;
        }
        Apply(*I, *lpmii);
    }
    Changed(hMenu);
    return TRUE;
}

BOOL GetMenuItemInfo(HMENU hMenu, UINT item, BOOL fByPosition, MENUITEMINFO* lpmii) {
    TGuard G(MenuLock());
    HMENU Where = hMenu;
    TItem* I = ItemLocked(Where, item, fByPosition);
    if (!I || !lpmii) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    MENUITEMINFO& Out = *lpmii;
    // Only the fields named in the caller's fMask are written. The rest of the struct is left as
    // it was.
    if (Out.fMask & (MIIM_TYPE | MIIM_FTYPE)) Out.fType = I->Type;
    if (Out.fMask & MIIM_STATE) Out.fState = I->State;
    if (Out.fMask & MIIM_ID) Out.wID = I->Id;
    if (Out.fMask & MIIM_SUBMENU) Out.hSubMenu = I->SubMenu;
    if (Out.fMask & MIIM_CHECKMARKS) {
        Out.hbmpChecked = I->Checked;
        Out.hbmpUnchecked = I->Unchecked;
    }
    if (Out.fMask & MIIM_DATA) Out.dwItemData = I->Data;
    if (Out.fMask & MIIM_BITMAP) Out.hbmpItem = I->Bitmap;
    if (Out.fMask & (MIIM_STRING | MIIM_TYPE)) {
        // Text is copied only into a non-empty buffer. cch then receives the text's length, so a
        // call with cch 0 learns the size.
        if (Out.dwTypeData && Out.cch)
            UserDetail::CopyOut(I->Text, Out.dwTypeData, static_cast<int>(Out.cch));
        Out.cch = static_cast<UINT>(I->Text.size());
    }
    return TRUE;
}

BOOL AppendMenu(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, const char* lpNewItem) {
    // UINT(-1) by position clamps to the end in InsertMenu.
    return InsertMenu(hMenu, static_cast<UINT>(-1), uFlags | MF_BYPOSITION, uIDNewItem, lpNewItem);
}

BOOL InsertMenu(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem,
                const char* lpNewItem) {
    {
        TGuard G(MenuLock());
        TMenu* M = CheckLocked(hMenu);
        if (!M) return FALSE;
        const TItem I = ItemOfFlags(uFlags, uIDNewItem, lpNewItem);
        // A MF_POPUP handle must name a live menu.
        if (I.SubMenu && !FindLocked(I.SubMenu)) {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return FALSE;
        }
        size_t At = M->Items.size();
        if (uFlags & MF_BYPOSITION) {
            At = std::min<size_t>(uPosition, M->Items.size());
        } else {
            int Index = -1;
            HMENU Where = hMenu;
            // By command, the anchor must be a direct item of hMenu. A match found only in a
            // submenu changes Where and fails, rather than inserting into a different list. The
            // new item goes before the anchor.
            if (!ItemLocked(Where, uPosition, false, &Index) || Where != hMenu) {
                SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
                return FALSE;
            }
            At = static_cast<size_t>(Index);
        }
        M->Items.insert(M->Items.begin() + static_cast<std::ptrdiff_t>(At), I);
    }
    Changed(hMenu);
    return TRUE;
}

BOOL ModifyMenu(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem,
                const char* lpNewItem) {
    {
        TGuard G(MenuLock());
        HMENU Where = hMnu;
        // By command, this may find an item in a submenu.
        TItem* I = ItemLocked(Where, uPosition, uFlags & MF_BYPOSITION);
        if (!I) {
            SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
            return FALSE;
        }
        const TItem New = ItemOfFlags(uFlags, uIDNewItem, lpNewItem);
        // Check bitmaps and Bitmap are kept. A replaced submenu handle is overwritten and its menu
        // stays in the table.
        I->Type = New.Type;
        I->State = New.State;
        I->Id = New.Id;
        I->SubMenu = New.SubMenu;
        I->Text = New.Text;
        I->Data = New.Data;
    }
    Changed(hMnu);
    return TRUE;
}

namespace {

BOOL Remove(HMENU hMenu, UINT uPosition, UINT uFlags, bool Destroy) {
    {
        TGuard G(MenuLock());
        HMENU Where = hMenu;
        int Index = -1;
        if (!ItemLocked(Where, uPosition, uFlags & MF_BYPOSITION, &Index)) {
            SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
            return FALSE;
        }
        // The item is erased from the menu that actually holds it, which may be a submenu when
        // looked up by command.
        TMenu* M = FindLocked(Where);
        // Read before the erase, which invalidates references into the vector.
        const HMENU Sub = M->Items[static_cast<size_t>(Index)].SubMenu;
        M->Items.erase(M->Items.begin() + Index);
        // Only DeleteMenu destroys the submenu, after it has left the list.
        if (Destroy && Sub) DestroyLocked(Sub);
    }
    Changed(hMenu);
    return TRUE;
}

}  // namespace

BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
    return Remove(hMenu, uPosition, uFlags, false);
}

BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
    return Remove(hMenu, uPosition, uFlags, true);
}

int GetMenuItemCount(HMENU hMenu) {
    TGuard G(MenuLock());
    TMenu* M = CheckLocked(hMenu);
    // Returns -1 and sets ERROR_INVALID_MENU_HANDLE for a bad handle.
    return M ? static_cast<int>(M->Items.size()) : -1;
}

UINT GetMenuItemID(HMENU hMenu, int nPos) {
    TGuard G(MenuLock());
    TMenu* M = FindLocked(hMenu);
    // A bad handle or position gives UINT(-1) with no error set.
    if (!M || nPos < 0 || static_cast<size_t>(nPos) >= M->Items.size())
        return static_cast<UINT>(-1);
    const TItem& I = M->Items[static_cast<size_t>(nPos)];
    return I.SubMenu ? static_cast<UINT>(-1) : I.Id;
}

HMENU GetSubMenu(HMENU hMenu, int nPos) {
    TGuard G(MenuLock());
    TMenu* M = FindLocked(hMenu);
    if (!M || nPos < 0 || static_cast<size_t>(nPos) >= M->Items.size()) return nullptr;
    // A plain item gives nullptr as well.
    return M->Items[static_cast<size_t>(nPos)].SubMenu;
}

UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
    TGuard G(MenuLock());
    HMENU Where = hMenu;
    TItem* I = ItemLocked(Where, uId, uFlags & MF_BYPOSITION);
    if (!I) return static_cast<UINT>(-1);
    UINT S = I->Type | I->State;
    // MFS_GRAYED is both bits 0x3, and is reported as MF_GRAYED alone. For example, State 0x3 |
    // MF_CHECKED gives 0x0B, then 0x09.
    if ((I->State & MFS_GRAYED) == MFS_GRAYED) S = (S & ~MFS_GRAYED) | MF_GRAYED;
    // For a submenu, only the low byte of the flags is kept, so MF_DEFAULT is dropped. The item
    // count is added from bit 8. Five items with flags 0x09 give 0x10 | 0x09 | 0x500 = 0x519.
    if (I->SubMenu)
        if (TMenu* Sub = FindLocked(I->SubMenu))
            S = MF_POPUP | (S & 0xFF) | (static_cast<UINT>(Sub->Items.size()) << 8);
    return S;
}

int GetMenuString(HMENU hMenu, UINT uIDItem, char* lpString, int cchMax, UINT flags) {
    TGuard G(MenuLock());
    HMENU Where = hMenu;
    TItem* I = ItemLocked(Where, uIDItem, flags & MF_BYPOSITION);
    if (!I) return 0;
    // Without a buffer, the text length is returned. A missing item gives 0.
    if (!lpString || cchMax <= 0) return static_cast<int>(I->Text.size());
    return UserDetail::CopyOut(I->Text, lpString, cchMax);
}

DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck) {
    DWORD Old;
    {
        TGuard G(MenuLock());
        HMENU Where = hMenu;
        TItem* I = ItemLocked(Where, uIDCheckItem, uCheck & MF_BYPOSITION);
        // A missing item returns at once, and no redraw is requested.
        if (!I) return static_cast<DWORD>(-1);
        // Old is MF_CHECKED or 0. Only the MF_CHECKED bit of uCheck is applied.
        Old = I->State & MF_CHECKED;
        I->State = (I->State & ~MF_CHECKED) | (uCheck & MF_CHECKED);
    }
    Changed(hMenu);
    return Old;
}

BOOL CheckMenuRadioItem(HMENU hmenu, UINT first, UINT last, UINT check, UINT flags) {
    {
        TGuard G(MenuLock());
        HMENU Where = hmenu;
        int From = -1, To = -1, Pick = -1;
        // The first item fixes the menu. last and check must resolve to that same menu, or the
        // call fails.
        if (!ItemLocked(Where, first, flags & MF_BYPOSITION, &From)) return FALSE;
        HMENU W2 = hmenu, W3 = hmenu;
        if (!ItemLocked(W2, last, flags & MF_BYPOSITION, &To) || W2 != Where) return FALSE;
        if (!ItemLocked(W3, check, flags & MF_BYPOSITION, &Pick) || W3 != Where) return FALSE;
        // first may come after last, so 5..2 covers positions 2 to 5.
        if (From > To) std::swap(From, To);
        TMenu* M = FindLocked(Where);
        // If check lies outside the range, every item in it is unchecked and none is checked. Only
        // the picked item gains MFT_RADIOCHECK. The others keep their type bits.
        for (int I = From; I <= To; ++I) {
            TItem& It = M->Items[static_cast<size_t>(I)];
            if (I == Pick) {
                It.State |= MF_CHECKED;
                It.Type |= MFT_RADIOCHECK;
            } else {
                It.State &= ~MF_CHECKED;
            }
        }
    }
    Changed(hmenu);
    return TRUE;
}

BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
    UINT Old;
    {
        TGuard G(MenuLock());
        HMENU Where = hMenu;
        TItem* I = ItemLocked(Where, uIDEnableItem, uEnable & MF_BYPOSITION);
        if (!I) return -1;
        const UINT S = I->State & MFS_GRAYED;
        // Both grayed bits (0x3) read back as MF_GRAYED. A single bit is returned as stored.
        Old = S == MFS_GRAYED ? MF_GRAYED : S;
        // The grayed bits are replaced by uEnable's MF_GRAYED and MF_DISABLED bits. MF_ENABLED (0)
        // clears both.
        I->State = (I->State & ~MFS_GRAYED) | (uEnable & (MF_GRAYED | MF_DISABLED));
    }
    Changed(hMenu);
    return static_cast<BOOL>(Old);
}

BOOL HiliteMenuItem(HWND hWnd, HMENU hMenu, UINT uIDHiliteItem, UINT uHilite) {
    {
        TGuard G(MenuLock());
        HMENU Where = hMenu;
        TItem* I = ItemLocked(Where, uIDHiliteItem, uHilite & MF_BYPOSITION);
        if (!I) return FALSE;
        I->State = (I->State & ~MF_HILITE) | (uHilite & MF_HILITE);
    }
    // Called after the lock is released. Only a window whose bar is this menu is redrawn.
    if (GetMenu(hWnd) == hMenu) DrawMenuBar(hWnd);
    return TRUE;
}

BOOL SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos) {
    {
        TGuard G(MenuLock());
        TMenu* M = CheckLocked(hMenu);
        if (!M) return FALSE;
        HMENU Where = hMenu;
        int Index = -1;
        // UINT(-1) clears the default. Otherwise the item must be a direct item of hMenu.
        const bool Clear = uItem == static_cast<UINT>(-1);
        if (!Clear && (!ItemLocked(Where, uItem, fByPos, &Index) || Where != hMenu)) return FALSE;
        // Every item loses MFS_DEFAULT, and only the one at Index gets it. When clearing, Index
        // stays -1, so none gets it.
        for (size_t I = 0; I < M->Items.size(); ++I)
            M->Items[I].State = (M->Items[I].State & ~MFS_DEFAULT) |
                                (static_cast<int>(I) == Index ? MFS_DEFAULT : 0);
    }
    Changed(hMenu);
    return TRUE;
}

BOOL SetMenuItemBitmaps(HMENU hMenu, UINT uPosition, UINT uFlags, HBITMAP hBitmapUnchecked,
                        HBITMAP hBitmapChecked) {
    {
        TGuard G(MenuLock());
        HMENU Where = hMenu;
        TItem* I = ItemLocked(Where, uPosition, uFlags & MF_BYPOSITION);
        if (!I) return FALSE;
        I->Unchecked = hBitmapUnchecked;
        I->Checked = hBitmapChecked;
    }
    Changed(hMenu);
    return TRUE;
}

LONG GetMenuCheckMarkDimensions() {
    // Packs width 13 in the low word and height 13 in the high word.
    return static_cast<LONG>(MAKELPARAM(13, 13));
}

// ---------------------------------------------------------------------------------------------
// Menu bars of windows

namespace {

// The window whose bar is this menu, or nullptr.
HWND BarOwner(HMENU Menu) {
    // Takes the window lock and never the menu lock. The first top-level window whose bar is this
    // handle is returned, and child windows are skipped.
    UserDetail::TGuard G(UserDetail::Lock());
    for (UserDetail::TWnd* W : UserDetail::AllWindowsLocked())
        if (W->Menu == Menu && !(W->Style & WS_CHILD)) return W->Handle;
    return nullptr;
}

void Changed(HMENU Menu) {
    // Only a menu shown directly as a bar has an owner, so a change reported for a submenu's
    // handle redraws nothing.
    if (HWND W = BarOwner(Menu)) DrawMenuBar(W);
}

}  // namespace

HMENU GetMenu(HWND hWnd) {
    UserDetail::TGuard G(UserDetail::Lock());
    UserDetail::TWnd* W = UserDetail::CheckLocked(hWnd);
    // A child window, or a bad handle, gives nullptr.
    return W && !(W->Style & WS_CHILD) ? W->Menu : nullptr;
}

BOOL SetMenu(HWND hWnd, HMENU hMenu) {
    // IsMenu takes the menu lock before the window lock is held, keeping the lock order. A null
    // hMenu removes the bar.
    if (hMenu && !IsMenu(hMenu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    {
        UserDetail::TGuard G(UserDetail::Lock());
        UserDetail::TWnd* W = UserDetail::CheckLocked(hWnd);
        if (!W) return FALSE;
        if (W->Style & WS_CHILD) {
            SetLastError(ERROR_CHILD_WINDOW_MENU);
            return FALSE;
        }
        // The previous bar menu is not destroyed.
        W->Menu = hMenu;
    }
    // The client area shrinks or grows by the bar.
    SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

BOOL DrawMenuBar(HWND hWnd) {
    // A window without a bar fails. A hidden window succeeds without painting.
    if (!GetMenu(hWnd)) return FALSE;
    if (!IsWindowVisible(hWnd)) return TRUE;
    bool Open = false;
    // Asks the running menu loop which bar item to show, and whether it is open.
    const int Selected = BarSelectionOf(hWnd, Open);
    PaintBar(hWnd, Selected, Open);
    return TRUE;
}

namespace UserDetail {

int MenuBarHeight(HMENU Menu) {
    // One SM_CYMENU row for a bar, 0 without one.
    return Menu ? GetSystemMetrics(SM_CYMENU) : 0;
}

void DestroyWindowMenu(HMENU Menu) {
    TGuard G(MenuLock());
    // An unknown handle is ignored. Submenus are destroyed with the bar.
    DestroyLocked(Menu);
}

}  // namespace UserDetail
