// Layout and painting of menus in the classic look: the menu bar in a window's frame and the
// items of popup menus (check marks, radio marks, check bitmaps, separators, disabled text,
// short-cut column, submenu arrows, owner-drawn items).
#include <algorithm>

#include "platform/win32/menus_internal.h"
#include "platform/win32/syscolors.h"
#include "platform/win32/user_internal.h"

using namespace MenuDetail;

namespace {

constexpr int BarPad = 6;        // left and right of a bar item's text
constexpr int CheckColumn = 17;  // the check mark's column at a popup item's left
constexpr int ArrowColumn = 17;  // the submenu arrow's column at the right
constexpr int SeparatorHeight = 9;
constexpr int ShortCutGap = 12;

// A brush is created and deleted on each call, so callers hold no GDI objects between fills.
void Fill(HDC DC, const RECT& R, COLORREF C) {
    HBRUSH B = CreateSolidBrush(C);
    FillRect(DC, &R, B);
    DeleteObject(B);
}

SIZE TextSize(HDC DC, const String& Text) {
    RECT R{0, 0, 0, 0};
    // DT_CALCRECT only measures into R and draws nothing; the result depends on the font currently
    // selected into DC.
    DrawText(DC, Text.c_str(), static_cast<int>(Text.size()), &R, DT_SINGLELINE | DT_CALCRECT);
    return SIZE{R.right - R.left, R.bottom - R.top};
}

int TextItemHeight() {
    // The default height of a text item, two pixels less than the system menu bar height.
    return GetSystemMetrics(SM_CYMENU) - 2;
}

bool Disabled(const TItem& I) {
    return (I.State & MFS_GRAYED) != 0;
}

// Text in its colour, or embossed (highlight one pixel down-right, then grey) when disabled.
void ItemText(HDC DC, const String& Text, RECT R, UINT Format, bool Grey, bool Selected) {
    SetBkMode(DC, TRANSPARENT);
    const int N = static_cast<int>(Text.size());
    // The highlight copy is skipped on a selected row, where it would show against the highlight
    // fill.
    if (Grey && !Selected) {
        RECT Shadow = R;
        OffsetRect(&Shadow, 1, 1);
        SetTextColor(DC, GetSysColor(COLOR_3DHILIGHT));
        DrawText(DC, Text.c_str(), N, &Shadow, Format);
    }
    SetTextColor(DC, Grey ? GetSysColor(COLOR_GRAYTEXT)
                          : GetSysColor(Selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    DrawText(DC, Text.c_str(), N, &R, Format);
}

// A check mark (7 x 7) or a radio dot (6 x 6) centred in the check column.
void CheckMark(HDC DC, const RECT& Column, bool Radio, COLORREF C) {
    const int Cx = (Column.left + Column.right) / 2, Cy = (Column.top + Column.bottom) / 2;
    if (Radio) {
        // Each row gives a start offset and a width from the dot's left edge Cx - 3. Row 0 {1, 4}
        // fills Cx - 2 up to Cx + 2, and row 1 {0, 6} fills Cx - 3 up to Cx + 3.
        static const int Rows[6][2] = {{1, 4}, {0, 6}, {0, 6}, {0, 6}, {0, 6}, {1, 4}};
        for (int Y = 0; Y < 6; ++Y)
            Fill(
                DC,
                RECT{Cx - 3 + Rows[Y][0], Cy - 3 + Y, Cx - 3 + Rows[Y][0] + Rows[Y][1], Cy - 2 + Y},
                C);
        return;
    }
    // Down from the left for three columns, then up to the right: three pixels thick.
    for (int X = 0; X < 7; ++X) {
        // Column tops for X = 0..6 are Cy-1, Cy, Cy+1, Cy, Cy-1, Cy-2, Cy-3, and each column is
        // filled three pixels tall.
        const int Top = X < 3 ? Cy - 1 + X : Cy + 1 - (X - 2);
        Fill(DC, RECT{Cx - 3 + X, Top, Cx - 2 + X, Top + 3}, C);
    }
}

// A right-pointing triangle four pixels wide in the arrow column.
void SubmenuArrow(HDC DC, const RECT& Column, COLORREF C) {
    const int X = Column.left + (Column.right - Column.left - 4) / 2;
    const int Cy = (Column.top + Column.bottom) / 2;
    for (int I = 0; I < 4; ++I) Fill(DC, RECT{X + I, Cy - 3 + I, X + I + 1, Cy + 4 - I}, C);
}

void DrawCheckBitmap(HDC DC, HBITMAP Bitmap, const RECT& Column) {
    BITMAP B{};
    // A handle GetObject cannot describe draws nothing.
    if (!GetObject(Bitmap, sizeof B, &B)) return;
    HDC Mem = CreateCompatibleDC(DC);
    HGDIOBJ Old = SelectObject(Mem, Bitmap);
    // The bitmap is clipped to the column and centred in it.
    const int W = std::min<int>(B.bmWidth, Column.right - Column.left);
    const int H = std::min<int>(B.bmHeight, Column.bottom - Column.top);
    BitBlt(DC, Column.left + (Column.right - Column.left - W) / 2,
           Column.top + (Column.bottom - Column.top - H) / 2, W, H, Mem, 0, 0, SRCCOPY);
    SelectObject(Mem, Old);
    DeleteDC(Mem);
}

UINT OwnerDrawState(const TItem& I, bool Selected) {
    UINT S = Selected ? ODS_SELECTED : 0;
    // An item counts as grey only when every MFS_GRAYED bit is set, and it then reports both
    // ODS_GRAYED and ODS_DISABLED to the owner.
    if ((I.State & MFS_GRAYED) == MFS_GRAYED) S |= ODS_GRAYED | ODS_DISABLED;
    if (I.State & MFS_CHECKED) S |= ODS_CHECKED;
    if (I.State & MFS_DEFAULT) S |= ODS_DEFAULT;
    return S;
}

void OwnerDraw(HWND Owner, HMENU Menu, const TItem& I, HDC DC, const RECT& R, bool Selected) {
    DRAWITEMSTRUCT D{ODT_MENU,
                     0,
                     I.Id,
                     ODA_DRAWENTIRE,
                     OwnerDrawState(I, Selected),
                     reinterpret_cast<HWND>(Menu),
                     DC,
                     R,
                     I.Data};
    // Saving and restoring the DC keeps any fonts, colours or modes the owner selects while
    // drawing from carrying into later items.
    const int Saved = SaveDC(DC);
    SendMessage(Owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&D));
    RestoreDC(DC, Saved);
}

void PaintPopupItem(HWND Owner, HMENU Menu, const TItem& I, HDC DC, const RECT& R, bool Selected) {
    if (I.Type & MFT_OWNERDRAW) return OwnerDraw(Owner, Menu, I, DC, R, Selected);
    if (I.Type & MFT_SEPARATOR) {
        const int Y = (R.top + R.bottom) / 2 - 1;
        // A separator is a shadow line over a highlight line across the middle of its row.
        Fill(DC, RECT{R.left + 1, Y, R.right - 1, Y + 1}, GetSysColor(COLOR_BTNSHADOW));
        Fill(DC, RECT{R.left + 1, Y + 1, R.right - 1, Y + 2}, GetSysColor(COLOR_3DHILIGHT));
        return;
    }
    const bool Grey = Disabled(I);
    if (Selected) Fill(DC, R, GetSysColor(COLOR_HIGHLIGHT));
    const COLORREF Ink = Grey       ? GetSysColor(COLOR_GRAYTEXT)
                         : Selected ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                    : GetSysColor(COLOR_MENUTEXT);
    const RECT Column{R.left, R.top, R.left + CheckColumn, R.bottom};
    const bool Checked = I.State & MFS_CHECKED;
    // A bitmap for the item's current check state replaces the drawn mark. Without one, a mark is
    // drawn only when the item is checked: a dot for MFT_RADIOCHECK, otherwise a tick.
    if (HBITMAP B = Checked ? I.Checked : I.Unchecked)
        DrawCheckBitmap(DC, B, Column);
    else if (Checked)
        CheckMark(DC, Column, I.Type & MFT_RADIOCHECK, Ink);
    // The item bitmap shares the check column and is drawn after, on top of any check.
    if (I.Bitmap) DrawCheckBitmap(DC, I.Bitmap, Column);
    HFONT F = MenuFont(I.State & MFS_DEFAULT);
    HGDIOBJ Old = SelectObject(DC, F);
    // Label and short-cut share one rectangle between the check and arrow columns: the label is
    // left-aligned and the short-cut right-aligned. DT_NOPREFIX shows an ampersand in the
    // short-cut literally.
    RECT Text{R.left + CheckColumn + 2, R.top, R.right - ArrowColumn, R.bottom};
    const UINT Format = DT_SINGLELINE | DT_VCENTER;
    ItemText(DC, LabelOf(I.Text), Text, Format | DT_LEFT, Grey, Selected);
    const String Keys = ShortCutOf(I.Text);
    if (!Keys.empty()) ItemText(DC, Keys, Text, Format | DT_RIGHT | DT_NOPREFIX, Grey, Selected);
    SelectObject(DC, Old);
    // MenuFont creates a new font on each call, so each item deletes its own.
    DeleteObject(F);
    if (I.SubMenu) SubmenuArrow(DC, RECT{R.right - ArrowColumn, R.top, R.right, R.bottom}, Ink);
}

SIZE MeasureItem(HWND Owner, HDC DC, const TItem& I) {
    if (I.Type & MFT_SEPARATOR) return SIZE{0, SeparatorHeight};
    if (I.Type & MFT_OWNERDRAW) {
        // The owner starts from the default text item height and may change both fields.
        MEASUREITEMSTRUCT M{ODT_MENU, 0, I.Id, 0, static_cast<UINT>(TextItemHeight()), I.Data};
        SendMessage(Owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&M));
        return SIZE{static_cast<LONG>(M.itemWidth), static_cast<LONG>(M.itemHeight)};
    }
    HFONT F = MenuFont(I.State & MFS_DEFAULT);
    HGDIOBJ Old = SelectObject(DC, F);
    const SIZE Label = TextSize(DC, LabelOf(I.Text));
    const String Keys = ShortCutOf(I.Text);
    const int KeysWidth = Keys.empty() ? 0 : TextSize(DC, Keys).cx + ShortCutGap;
    SelectObject(DC, Old);
    DeleteObject(F);
    // Width is check column, gap, label, short-cut with its gap, and arrow column. A 40-pixel
    // label with a 30-pixel short-cut gives 17 + 2 + 40 + 42 + 17 = 118. Height is at least the
    // default item height, or the label height plus 4.
    return SIZE{CheckColumn + 2 + Label.cx + KeysWidth + ArrowColumn,
                std::max<LONG>(TextItemHeight(), Label.cy + 4)};
}

}  // namespace

namespace MenuDetail {

HFONT MenuFont(bool Bold) {
    // A negative height asks for that character height. The caller owns the font and must delete
    // it.
    return CreateFont(-11, 0, 0, 0, Bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0,
                      "MS Sans Serif");
}

// Measures on a screen DC, then stacks every item at the widest item's width inside a 3-pixel
// frame. Rectangles are relative to the popup's top-left. Heights 17, 9 and 17 at width 118 give
// tops 3, 20 and 29, and Size 124 x 49.
std::vector<TPlaced> LayoutPopup(HWND Owner, HMENU Menu, SIZE& Size) {
    const TSnapshot S = Snapshot(Menu);
    std::vector<TPlaced> Out;
    HDC DC = GetDC(nullptr);
    const int Frame = 3;
    int Width = 0;
    std::vector<SIZE> Sizes;
    for (const TItem& I : S.Items) {
        Sizes.push_back(MeasureItem(Owner, DC, I));
        Width = std::max<int>(Width, Sizes.back().cx);
    }
    ReleaseDC(nullptr, DC);
    int Y = Frame;
    for (const SIZE& Z : Sizes) {
        Out.push_back(TPlaced{RECT{Frame, Y, Frame + Width, Y + Z.cy}});
        Y += Z.cy;
    }
    Size = SIZE{Width + 2 * Frame, Y + Frame};
    return Out;
}

void PaintPopup(HWND Owner, HMENU Menu, HDC DC, int Selected) {
    SIZE Size{};
    const std::vector<TPlaced> Places = LayoutPopup(Owner, Menu, Size);
    const TSnapshot S = Snapshot(Menu);
    RECT All{0, 0, Size.cx, Size.cy};
    Fill(DC, All, GetSysColor(COLOR_MENU));
    DrawEdge(DC, &All, EDGE_RAISED, BF_RECT);
    // Layout and paint each take their own snapshot, so the loop stops at the smaller count. A
    // Selected of -1 highlights nothing.
    for (size_t I = 0; I < S.Items.size() && I < Places.size(); ++I)
        PaintPopupItem(Owner, Menu, S.Items[I], DC, Places[I].Rect,
                       static_cast<int>(I) == Selected);
}

RECT BarRect(HWND Window) {
    HMENU Menu = nullptr;
    RECT WR{}, CR{};
    {
        UserDetail::TGuard G(UserDetail::Lock());
        UserDetail::TWnd* W = UserDetail::FindLocked(Window);
        // Child windows, windows without a menu and minimised windows have no bar and get an empty
        // rectangle.
        if (!W || (W->Style & WS_CHILD) || !W->Menu || (W->Style & WS_MINIMIZE)) return RECT{};
        Menu = W->Menu;
        WR = UserDetail::ScreenRectLocked(*W);
        CR = UserDetail::ScreenClientLocked(*W);
    }
    // Directly above the client area, as wide as it (the client edge, if any, lies between).
    int Edge = 0;
    const DWORD Ex = static_cast<DWORD>(GetWindowLong(Window, GWL_EXSTYLE));
    if (Ex & WS_EX_CLIENTEDGE) Edge += GetSystemMetrics(SM_CXEDGE);
    if (Ex & WS_EX_STATICEDGE) Edge += 1;
    // The result is in window coordinates, matching a DC from GetWindowDC. The bar's bottom sits
    // above the client area by the width of any client or static edge.
    const int Bottom = CR.top - Edge - WR.top;
    return RECT{CR.left - Edge - WR.left, Bottom - UserDetail::MenuBarHeight(Menu),
                CR.right + Edge - WR.left, Bottom};
}

std::vector<TPlaced> LayoutBar(HWND Window, HMENU Menu) {
    const RECT Bar = BarRect(Window);
    const TSnapshot S = Snapshot(Menu);
    std::vector<TPlaced> Out;
    HDC DC = GetDC(nullptr);
    HFONT F = MenuFont(false);
    HGDIOBJ Old = SelectObject(DC, F);
    int X = Bar.left;
    for (const TItem& I : S.Items) {
        // A separator takes only BarPad; a text item takes its label width plus BarPad on each
        // side.
        const int W =
            (I.Type & MFT_SEPARATOR) ? BarPad : TextSize(DC, LabelOf(I.Text)).cx + 2 * BarPad;
        // The right edge is clipped to the bar, but X keeps advancing. An item that starts past
        // the bar's right edge therefore gets a right less than its left, which PtInRect never
        // matches.
        Out.push_back(TPlaced{RECT{X, Bar.top, std::min<int>(X + W, Bar.right), Bar.bottom}});
        X += W;
    }
    SelectObject(DC, Old);
    DeleteObject(F);
    ReleaseDC(nullptr, DC);
    return Out;
}

void PaintBar(HWND Window, int Selected, bool Open) {
    // The window DC lets the bar, which lies outside the client area, be painted in the window
    // coordinates BarRect returns.
    HDC DC = GetWindowDC(Window);
    if (!DC) return;
    const HMENU Menu = GetMenu(Window);
    const RECT Bar = BarRect(Window);
    Fill(DC, Bar, GetSysColor(COLOR_MENU));
    const std::vector<TPlaced> Places = LayoutBar(Window, Menu);
    const TSnapshot S = Snapshot(Menu);
    HFONT F = MenuFont(false);
    HGDIOBJ Old = SelectObject(DC, F);
    for (size_t I = 0; I < S.Items.size() && I < Places.size(); ++I) {
        const TItem& It = S.Items[I];
        RECT R = Places[I].Rect;
        if (It.Type & MFT_SEPARATOR) continue;
        if (It.Type & MFT_OWNERDRAW) {
            OwnerDraw(Window, Menu, It, DC, R, static_cast<int>(I) == Selected);
            continue;
        }
        if (static_cast<int>(I) == Selected) {
            RECT E = R;
            // A selected item looks raised while hot and sunken while its popup is open; the text
            // then shifts one pixel to look pressed.
            DrawEdge(DC, &E, Open ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        }
        if (static_cast<int>(I) == Selected && Open) OffsetRect(&R, 1, 1);
        // Bar text never uses the highlight text colour; disabled items are embossed.
        ItemText(DC, LabelOf(It.Text), R, DT_SINGLELINE | DT_VCENTER | DT_CENTER, Disabled(It),
                 false);
    }
    SelectObject(DC, Old);
    DeleteObject(F);
    ReleaseDC(Window, DC);
}

}  // namespace MenuDetail

namespace UserDetail {

// The DC passed in is not used: PaintBar takes the window DC itself, and the selection comes from
// this thread's current menu track.
void PaintMenuBarOn(HWND Window, HDC) {
    if (!GetMenu(Window)) return;
    bool Open = false;
    const int Selected = BarSelectionOf(Window, Open);
    PaintBar(Window, Selected, Open);
}

}  // namespace UserDetail

BOOL GetMenuItemRect(HWND hWnd, HMENU hMenu, UINT uItem, RECT* lprcItem) {
    if (!lprcItem) return FALSE;
    // A popup menu that shows now.
    struct TFind {
        HMENU Menu;
        HWND Found;
    } Find{hMenu, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND H, LPARAM L) -> BOOL {
            auto* F = reinterpret_cast<TFind*>(L);
            // Enumeration stops at the first visible popup window on this thread that shows hMenu.
            if (IsWindowVisible(H) && ZynMenuOfPopupWindow(H) == F->Menu) F->Found = H;
            return !F->Found;
        },
        reinterpret_cast<LPARAM>(&Find));
    std::vector<TPlaced> Places;
    POINT Origin{0, 0};
    if (Find.Found) {
        SIZE Size{};
        Places = LayoutPopup(PopupOwner(Find.Found), hMenu, Size);
        // Popup rectangles are relative to the popup's client area, while bar rectangles are
        // relative to the window's top-left. Each branch picks the matching origin so the result
        // is in screen coordinates.
        ClientToScreen(Find.Found, &Origin);
    } else if (hWnd && GetMenu(hWnd) == hMenu) {
        Places = LayoutBar(hWnd, hMenu);
        RECT WR;
        GetWindowRect(hWnd, &WR);
        Origin = POINT{WR.left, WR.top};
    } else {
        return FALSE;
    }
    // An index past the last item fails and leaves lprcItem unchanged.
    if (uItem >= Places.size()) return FALSE;
    *lprcItem = Places[uItem].Rect;
    OffsetRect(lprcItem, Origin.x, Origin.y);
    return TRUE;
}
