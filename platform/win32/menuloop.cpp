// The modal menu loop: popup menu windows, selection with the mouse and the keyboard, access
// keys, the notifications to the owner window, and the ways into the loop (a click on the
// menu bar, Alt or F10 or Alt+letter, TrackPopupMenu).
#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/win32/menus_internal.h"
#include "platform/win32/modal.h"
#include "platform/win32/user_internal.h"

using namespace MenuDetail;

namespace {

// One open popup menu; its window's GWL_USERDATA points here.
struct TLevel {
    HMENU Menu = nullptr;
    HWND Owner = nullptr;
    HWND Window = nullptr;
    // Index of the highlighted item, -1 for none.
    int Sel = -1;
    // Index of the item in the parent menu or bar that opened this level; sent with
    // WM_INITMENUPOPUP.
    int ParentIndex = 0;
};

struct TTrack {
    HWND Owner = nullptr;
    // Null when tracking a popup from TrackPopupMenu; level 0 is then the root popup.
    HMENU Bar = nullptr;  // tracking a window's menu bar
    int BarSel = -1;
    // True while the popup of the selected bar item is shown, which makes the item paint sunken.
    bool BarOpen = false;
    // Owns the open popups, from the first at index 0 to the deepest at the back; each window's
    // GWL_USERDATA points into one of them.
    std::vector<std::unique_ptr<TLevel>> Levels;
    UINT Flags = 0;
    // The chosen command id, or 0 when the menu was dismissed.
    UINT Result = 0;
    bool Done = false;
};

// One track per thread. TrackBar and TrackPopup refuse to start while one is set, and EndMenu and
// BarSelectionOf read it.
thread_local TTrack* Current = nullptr;

bool Notify(const TTrack& T) {
    return !(T.Flags & TPM_NONOTIFY);
}

LRESULT PopupProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    // L is null for messages that arrive before Open stores the level in GWL_USERDATA.
    auto* L = reinterpret_cast<TLevel*>(GetWindowLong(hWnd, GWL_USERDATA));
    switch (Msg) {
        case WM_ERASEBKGND:
            // PaintPopup fills the whole window, so erasing is skipped to avoid a flash.
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT PS;
            HDC DC = BeginPaint(hWnd, &PS);
            if (DC && L) PaintPopup(L->Owner, L->Menu, DC, L->Sel);
            EndPaint(hWnd, &PS);
            return 0;
        }
        case WM_MOUSEACTIVATE:
            // Clicks on a popup leave activation with the owner window.
            return MA_NOACTIVATE;
        default:
            return DefWindowProc(hWnd, Msg, wParam, lParam);
    }
}

void RegisterPopupClass() {
    // The class is registered once per process on first use; a failed registration shows only as a
    // later CreateWindowEx failure.
    static const bool Done = [] {
        WNDCLASS C{};
        C.style = CS_SAVEBITS;
        C.lpfnWndProc = WndProcOf(PopupProc);
        C.lpszClassName = ZYN_MENU_POPUP_CLASS;
        return RegisterClass(&C) != 0;
    }();
    (void)Done;
}

const TItem* ItemAt(HMENU Menu, int Index, TSnapshot& Keep) {
    // The returned pointer points into Keep and is valid only while Keep lives.
    Keep = Snapshot(Menu);
    if (Index < 0 || static_cast<size_t>(Index) >= Keep.Items.size()) return nullptr;
    return &Keep.Items[static_cast<size_t>(Index)];
}

void MenuSelect(const TTrack& T, HMENU Menu, int Index) {
    if (!Notify(T)) return;
    TSnapshot S;
    const TItem* I = ItemAt(Menu, Index, S);
    if (!I) return;
    // The grey bits are stripped and MF_GRAYED is added back only when all MFS_GRAYED bits are
    // set. For an item with a submenu the low word carries its index instead of its id.
    UINT Flags = I->Type | (I->State & ~MFS_GRAYED) | MF_HILITE;
    if ((I->State & MFS_GRAYED) == MFS_GRAYED) Flags |= MF_GRAYED;
    if (I->SubMenu) Flags |= MF_POPUP;
    const UINT Id = I->SubMenu ? static_cast<UINT>(Index) : I->Id;
    SendMessage(T.Owner, WM_MENUSELECT, MAKEWPARAM(Id, Flags), reinterpret_cast<LPARAM>(Menu));
}

void Repaint(HWND Window) {
    InvalidateRect(Window, nullptr, FALSE);
    UpdateWindow(Window);
}

void CloseFrom(TTrack& T, size_t Level) {
    while (T.Levels.size() > Level) {
        // Levels close from the deepest out, so WM_UNINITMENUPOPUP arrives inner menu first. The
        // level is moved out before its window is destroyed, so the TLevel that GWL_USERDATA
        // points to outlives the window.
        std::unique_ptr<TLevel> L = std::move(T.Levels.back());
        T.Levels.pop_back();
        DestroyWindow(L->Window);
        if (Notify(T))
            SendMessage(T.Owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(L->Menu), 0);
    }
}

// Where a popup of Size goes for a point and the TPM_ alignment, kept on the screen.
POINT Place(POINT At, SIZE Size, UINT Flags, const RECT* Exclude) {
    const int Sw = GetSystemMetrics(SM_CXSCREEN), Sh = GetSystemMetrics(SM_CYSCREEN);
    int X = At.x, Y = At.y;
    if (Flags & TPM_RIGHTALIGN) X -= Size.cx;
    if (Flags & TPM_CENTERALIGN) X -= Size.cx / 2;
    if (Flags & TPM_BOTTOMALIGN) Y -= Size.cy;
    if (Flags & TPM_VCENTERALIGN) Y -= Size.cy / 2;
    // A popup that runs off the bottom flips to end above Exclude's top, or above the point. One
    // that runs off the right ends at Exclude's left, or at the screen edge. At 700,500 with size
    // 124 x 49 on an 800 x 600 screen and no Exclude, X becomes 676 and Y stays 500.
    if (Y + Size.cy > Sh) Y = (Exclude ? Exclude->top : At.y) - Size.cy;
    if (X + Size.cx > Sw) X = (Exclude && Exclude->left > 0 ? Exclude->left : Sw) - Size.cx;
    // The final clamp keeps the popup's top-left on the screen.
    return POINT{std::max(0, X), std::max(0, Y)};
}

TLevel* Open(TTrack& T, HMENU Menu, POINT At, UINT Flags, int ParentIndex, const RECT* Exclude) {
    // WM_INITMENUPOPUP goes out before measuring so the owner can change the menu first. If the
    // owner ends the menu or destroys it meanwhile, nothing opens.
    if (Notify(T))
        SendMessage(T.Owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(Menu),
                    MAKELPARAM(ParentIndex, 0));
    if (T.Done || !IsMenu(Menu)) return nullptr;
    RegisterPopupClass();
    SIZE Size{};
    // Only the size is used here; the window lays itself out again when it paints.
    LayoutPopup(T.Owner, Menu, Size);
    const POINT P = Place(At, Size, Flags, Exclude);
    auto L = std::make_unique<TLevel>();
    L->Menu = Menu;
    L->Owner = T.Owner;
    L->ParentIndex = ParentIndex;
    L->Window = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, ZYN_MENU_POPUP_CLASS, "", WS_POPUP,
                               P.x, P.y, Size.cx, Size.cy, T.Owner, nullptr, nullptr, nullptr);
    // On failure no level is added and the caller gets null.
    if (!L->Window) return nullptr;
    // Until this line PopupProc sees no level and paints nothing.
    SetWindowLong(L->Window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(L.get()));
    SetWindowPos(L->Window, HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    UpdateWindow(L->Window);
    T.Levels.push_back(std::move(L));
    return T.Levels.back().get();
}

bool Selectable(const TItem& I) {
    // Only separators are skipped; grey items can still be selected.
    return !(I.Type & MFT_SEPARATOR);
}

// The next selectable item from Sel in direction Step, wrapping; -1 when there is none.
int Step(HMENU Menu, int Sel, int StepBy) {
    const TSnapshot S = Snapshot(Menu);
    const int N = static_cast<int>(S.Items.size());
    if (N == 0) return -1;
    // With no selection the walk starts just outside the list, so a step of 1 first tries item 0
    // and a step of -1 first tries item N - 1.
    int I = Sel < 0 ? (StepBy > 0 ? -1 : N) : Sel;
    for (int K = 0; K < N; ++K) {
        // The double modulo keeps the index in range for negative steps. With N = 4, Sel 3 and a
        // step of 1 the next is 0; with Sel 0 and a step of -1 it is 3.
        I = ((I + StepBy) % N + N) % N;
        if (Selectable(S.Items[static_cast<size_t>(I)])) return I;
    }
    return -1;
}

void Select(TTrack& T, size_t Level, int Index) {
    TLevel& L = *T.Levels[Level];
    // Deeper levels close even when the selection is unchanged. Repainting and WM_MENUSELECT
    // happen only on a change, and an Index of -1 clears the highlight without a notification.
    CloseFrom(T, Level + 1);
    if (L.Sel == Index) return;
    L.Sel = Index;
    Repaint(L.Window);
    if (Index >= 0) MenuSelect(T, L.Menu, Index);
}

// Opens the submenu of the selected item of a level, beside the item.
void OpenSub(TTrack& T, size_t Level, bool SelectFirst) {
    TLevel& L = *T.Levels[Level];
    TSnapshot S;
    const TItem* I = ItemAt(L.Menu, L.Sel, S);
    if (!I || !I->SubMenu || (I->State & MFS_GRAYED)) return;
    // A submenu that is already open as the next level is left as it is.
    if (T.Levels.size() > Level + 1 && T.Levels[Level + 1]->Menu == I->SubMenu) return;
    CloseFrom(T, Level + 1);
    RECT R;
    GetMenuItemRect(T.Owner, L.Menu, static_cast<UINT>(L.Sel), &R);
    RECT Win;
    GetWindowRect(L.Window, &Win);
    // The submenu opens three pixels into the parent's right edge, level with the item. With the
    // parent's rectangle as Exclude, a submenu that does not fit on the right flips to the
    // parent's left.
    TLevel* Sub = Open(T, I->SubMenu, POINT{Win.right - 3, R.top - 3}, 0, L.Sel, &Win);
    if (Sub && SelectFirst) Select(T, T.Levels.size() - 1, Step(Sub->Menu, -1, 1));
}

void Execute(TTrack& T, size_t Level, int Index) {
    TSnapshot S;
    const TItem* I = ItemAt(T.Levels[Level]->Menu, Index, S);
    if (!I || !Selectable(*I) || (I->State & MFS_GRAYED)) return;
    // Choosing an item that has a submenu opens the submenu with its first item selected, and the
    // loop does not end.
    if (I->SubMenu) {
        Select(T, Level, Index);
        OpenSub(T, Level, true);
        return;
    }
    T.Result = I->Id;
    T.Done = true;
}

// Selects a bar item; with Open, shows its popup under it.
void SelectBar(TTrack& T, int Index, bool OpenIt, bool SelectFirst) {
    CloseFrom(T, 0);
    T.BarSel = Index;
    T.BarOpen = false;
    PaintBar(T.Owner, T.BarSel, false);
    if (Index < 0) return;
    MenuSelect(T, T.Bar, Index);
    TSnapshot S;
    const TItem* I = ItemAt(T.Bar, Index, S);
    if (!OpenIt || !I || !I->SubMenu || (I->State & MFS_GRAYED)) return;
    RECT R;
    GetMenuItemRect(T.Owner, T.Bar, static_cast<UINT>(Index), &R);
    T.BarOpen = true;
    PaintBar(T.Owner, T.BarSel, true);
    // The popup hangs below the bar item. If it does not fit, the item's rectangle as Exclude puts
    // it above the item.
    TLevel* L = Open(T, I->SubMenu, POINT{R.left, R.bottom}, 0, Index, &R);
    if (L && SelectFirst) Select(T, 0, Step(L->Menu, -1, 1));
}

// The popup level and item under a screen point, or the bar item (Level -1).
struct THit {
    // Level -1 is the menu bar, and 0 and up index T.Levels.
    int Level = -2;  // -2: outside everything
    int Index = -1;
};

THit HitTest(const TTrack& T, POINT Pt) {
    // Deeper popups are tested first because they may overlap their parents. A point on a popup's
    // frame gives Index -1.
    for (size_t K = T.Levels.size(); K-- > 0;) {
        RECT W;
        GetWindowRect(T.Levels[K]->Window, &W);
        if (!PtInRect(&W, Pt)) continue;
        THit H{static_cast<int>(K), -1};
        SIZE Size{};
        const auto Places = LayoutPopup(T.Owner, T.Levels[K]->Menu, Size);
        const POINT Local{Pt.x - W.left, Pt.y - W.top};
        for (size_t I = 0; I < Places.size(); ++I)
            if (PtInRect(&Places[I].Rect, Local)) H.Index = static_cast<int>(I);
        return H;
    }
    if (T.Bar) {
        RECT WR;
        GetWindowRect(T.Owner, &WR);
        const POINT Local{Pt.x - WR.left, Pt.y - WR.top};
        const auto Places = LayoutBar(T.Owner, T.Bar);
        for (size_t I = 0; I < Places.size(); ++I)
            if (PtInRect(&Places[I].Rect, Local)) return THit{-1, static_cast<int>(I)};
    }
    return THit{};
}

void Mouse(TTrack& T, const MSG& M) {
    const THit H = HitTest(T, M.pt);
    const bool Down = M.message == WM_LBUTTONDOWN || M.message == WM_RBUTTONDOWN ||
                      M.message == WM_NCLBUTTONDOWN || M.message == WM_NCRBUTTONDOWN;
    const bool Up =
        M.message == WM_LBUTTONUP || M.message == WM_NCLBUTTONUP ||
        ((T.Flags & TPM_RIGHTBUTTON) && (M.message == WM_RBUTTONUP || M.message == WM_NCRBUTTONUP));
    if (H.Level == -2) {
        // A press outside every popup and the bar dismisses the menu with result 0.
        if (Down) T.Done = true;
        return;
    }
    if (H.Level == -1) {
        // Pressing the bar item whose popup is open dismisses the menu. Any other press, or moving
        // onto another bar item while a popup is open, switches to that item's popup.
        if (Down && H.Index == T.BarSel && T.BarOpen)
            T.Done = true;
        else if (Down || (T.BarOpen && H.Index != T.BarSel))
            SelectBar(T, H.Index, true, false);
        return;
    }
    const auto Level = static_cast<size_t>(H.Level);
    if (H.Index < 0) return;
    // A release over an item chooses it; a move or press selects it and opens its submenu without
    // selecting the submenu's first item.
    if (Up) return Execute(T, Level, H.Index);
    Select(T, Level, H.Index);
    OpenSub(T, Level, false);
}

// The menu keys act on: the deepest open popup, or the bar.
HMENU KeyMenu(const TTrack& T) {
    return T.Levels.empty() ? T.Bar : T.Levels.back()->Menu;
}

void AccessKey(TTrack& T, char C) {
    const HMENU Menu = KeyMenu(T);
    const TSnapshot S = Snapshot(Menu);
    // Access keys match case-insensitively, and the first matching item wins. On the bar the
    // item's popup opens with its first item selected; in a popup the item is chosen as if
    // clicked.
    const char Up = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
    for (size_t I = 0; I < S.Items.size(); ++I) {
        if (AccessKeyOf(S.Items[I].Text) != Up) continue;
        if (T.Levels.empty())
            SelectBar(T, static_cast<int>(I), true, true);
        else
            Execute(T, T.Levels.size() - 1, static_cast<int>(I));
        return;
    }
}

void BarStep(TTrack& T, int By) {
    const int Next = Step(T.Bar, T.BarSel, By);
    // Moving along the bar keeps the popup open if one was shown.
    SelectBar(T, Next, T.BarOpen || !T.Levels.empty(), true);
}

void Key(TTrack& T, WPARAM Vk) {
    // Without a bar, level 0 is the root popup: Escape there ends the loop rather than closing it,
    // and Left cannot close it.
    const size_t Base = T.Bar ? 0 : 1;  // levels a key may not close
    const bool Popups = !T.Levels.empty();
    switch (Vk) {
        case VK_ESCAPE:
            if (T.Levels.size() > Base) {
                CloseFrom(T, T.Levels.size() - 1);
                // Closing the bar item's popup leaves the item selected but drawn unpressed.
                if (T.Bar && T.Levels.empty()) {
                    T.BarOpen = false;
                    PaintBar(T.Owner, T.BarSel, false);
                }
            } else {
                T.Done = true;
            }
            break;
        case VK_MENU:
        case VK_F10:
            T.Done = true;
            break;
        case VK_UP:
        case VK_DOWN:
            if (!Popups) {
                // With no popup open, Up and Down open the selected bar item's popup and select
                // its first item.
                SelectBar(T, T.BarSel, true, true);
            } else {
                TLevel& L = *T.Levels.back();
                Select(T, T.Levels.size() - 1, Step(L.Menu, L.Sel, Vk == VK_DOWN ? 1 : -1));
            }
            break;
        case VK_RIGHT: {
            TSnapshot S;
            const TItem* I =
                Popups ? ItemAt(T.Levels.back()->Menu, T.Levels.back()->Sel, S) : nullptr;
            if (I && I->SubMenu)
                OpenSub(T, T.Levels.size() - 1, true);
            else if (T.Bar)
                BarStep(T, 1);
            break;
        }
        case VK_LEFT:
            if (T.Levels.size() > 1)
                CloseFrom(T, T.Levels.size() - 1);
            else if (T.Bar)
                BarStep(T, -1);
            break;
        case VK_RETURN:
            if (Popups && T.Levels.back()->Sel >= 0)
                Execute(T, T.Levels.size() - 1, T.Levels.back()->Sel);
            else if (!Popups && T.Bar)
                SelectBar(T, T.BarSel, true, true);
            break;
        default:
            break;
    }
}

bool IsMouse(UINT M) {
    return (M >= WM_MOUSEFIRST && M <= WM_MOUSELAST) ||
           (M >= WM_NCMOUSEMOVE && M <= WM_NCMBUTTONDBLCLK);
}

void Handle(TTrack& T, MSG& M) {
    if (IsMouse(M.message)) return Mouse(T, M);
    switch (M.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            // TranslateMessage posts the WM_CHAR that AccessKey then handles.
            TranslateMessage(&M);
            return Key(T, M.wParam);
        case WM_CHAR:
        case WM_SYSCHAR:
            return AccessKey(T, static_cast<char>(M.wParam));
        case WM_KEYUP:
        case WM_SYSKEYUP:
            // Key releases are swallowed so the owner never sees half of a key stroke.
            return;
        default:
            // Other messages are dispatched normally so windows keep painting during the loop.
            DispatchMessage(&M);
    }
}

HWND ModalWindowOf(const TTrack& T) {
    return T.Levels.empty() ? T.Owner : T.Levels.back()->Window;
}

// Runs the loop over a prepared track until an item is chosen or the menu dismissed.
void Run(TTrack& T) {
    while (!T.Done) {
        // Losing capture to another window, or the owner being destroyed, ends the loop.
        if (GetCapture() != T.Owner || !IsWindow(T.Owner)) break;
        if (!ZynModalWait(ModalWindowOf(T))) break;
        MSG M;
        if (!PeekMessage(&M, nullptr, 0, 0, PM_REMOVE)) continue;
        if (M.message == WM_QUIT) {
            // WM_QUIT is posted again so the caller's own message loop still sees it.
            PostQuitMessage(static_cast<int>(M.wParam));
            break;
        }
        Handle(T, M);
    }
    // Any way out other than Done counts as a dismissal.
    if (!T.Done) T.Result = 0;
}

void Enter(TTrack& T, bool Popup, HMENU Init) {
    // Whoever holds the capture is told to cancel its mode before the owner takes the capture.
    if (HWND Capture = GetCapture()) SendMessage(Capture, WM_CANCELMODE, 0, 0);
    // wParam is TRUE for a popup track and FALSE for a bar track.
    SendMessage(T.Owner, WM_ENTERMENULOOP, Popup, 0);
    SetCapture(T.Owner);
    if (Notify(T)) SendMessage(T.Owner, WM_INITMENU, reinterpret_cast<WPARAM>(Init), 0);
}

void Leave(TTrack& T) {
    CloseFrom(T, 0);
    if (GetCapture() == T.Owner) ReleaseCapture();
    if (T.Bar && IsWindow(T.Owner)) {
        T.BarSel = -1;
        PaintBar(T.Owner, -1, false);
    }
    if (Notify(T) && IsWindow(T.Owner)) {
        // The 0xFFFF flags with a null menu tell the owner the menu has closed.
        SendMessage(T.Owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
        SendMessage(T.Owner, WM_EXITMENULOOP, T.Bar == nullptr, 0);
    }
}

// Makes the track current for the loop's run and restores the previous one after it.
struct TScope {
    TTrack* Saved;
    // The destructor restores the previous track on every way out of the enclosing function.
    explicit TScope(TTrack& T) : Saved(Current) { Current = &T; }
    ~TScope() { Current = Saved; }
};

}  // namespace

namespace MenuDetail {

int BarSelectionOf(HWND Window, bool& OpenOut) {
    OpenOut = false;
    // A window that is not the current bar track's owner reports -1 and closed.
    if (!Current || !Current->Bar || Current->Owner != Window) return -1;
    OpenOut = Current->BarOpen;
    return Current->BarSel;
}

UINT TrackBar(HWND Window, int Start, bool Keyboard, bool OpenFirst) {
    const HMENU Bar = GetMenu(Window);
    // Nested tracking on one thread is refused, as is a window without a menu or with an empty
    // one.
    if (Current || !Bar || GetMenuItemCount(Bar) <= 0) return 0;
    TTrack T;
    T.Owner = Window;
    T.Bar = Bar;
    TScope Scope(T);
    Enter(T, false, Bar);
    // Start below 0 picks the first selectable bar item. Keyboard entry also selects the first
    // item of any popup it opens.
    if (Start < 0) Start = Step(Bar, -1, 1);
    SelectBar(T, Start, OpenFirst, Keyboard);
    Run(T);
    Leave(T);
    // The command is posted only after the loop has released capture and sent its closing
    // messages.
    if (T.Result && IsWindow(Window)) PostMessage(Window, WM_COMMAND, MAKEWPARAM(T.Result, 0), 0);
    return T.Result;
}

UINT TrackPopup(HMENU Menu, UINT Flags, POINT At, HWND Owner, const RECT* Exclude) {
    if (Current || !IsMenu(Menu) || !IsWindow(Owner)) return 0;
    TTrack T;
    T.Owner = Owner;
    T.Flags = Flags;
    TScope Scope(T);
    Enter(T, true, Menu);
    // If the root popup cannot open, the loop ends at once with result 0.
    if (!Open(T, Menu, At, Flags, 0, Exclude)) T.Done = true;
    Run(T);
    Leave(T);
    // With TPM_RETURNCMD the id is only returned, not posted.
    if (T.Result && !(Flags & TPM_RETURNCMD) && IsWindow(Owner))
        PostMessage(Owner, WM_COMMAND, MAKEWPARAM(T.Result, 0), 0);
    return T.Result;
}

}  // namespace MenuDetail

namespace UserDetail {

void MenuBarClick(HWND Window, POINT ScreenPt) {
    const HMENU Bar = GetMenu(Window);
    if (!Bar) return;
    RECT WR;
    GetWindowRect(Window, &WR);
    const POINT Local{ScreenPt.x - WR.left, ScreenPt.y - WR.top};
    const auto Places = LayoutBar(Window, Bar);
    for (size_t I = 0; I < Places.size(); ++I)
        if (PtInRect(&Places[I].Rect, Local)) {
            TrackBar(Window, static_cast<int>(I), false, true);
            return;
        }
}

void MenuKey(HWND Window, WPARAM Char) {
    const HMENU Bar = GetMenu(Window);
    if (!Bar) return;
    int Start = -1;
    // Char 0, from Alt or F10 alone, selects the first bar item without opening it. A letter opens
    // the popup of the first item with that access key, or does nothing when no item has it.
    if (Char) {
        const TSnapshot S = Snapshot(Bar);
        const char Up = static_cast<char>(std::toupper(static_cast<int>(Char & 0xFF)));
        for (size_t I = 0; I < S.Items.size() && Start < 0; ++I)
            if (AccessKeyOf(S.Items[I].Text) == Up) Start = static_cast<int>(I);
        if (Start < 0) return;
    }
    TrackBar(Window, Start, true, Start >= 0);
}

}  // namespace UserDetail

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT* prcRect) {
    const UINT R = TrackPopup(hMenu, uFlags, POINT{x, y}, hWnd, prcRect);
    // With TPM_RETURNCMD the command id is returned, otherwise TRUE when an item was chosen; the
    // reserved argument is ignored.
    return (uFlags & TPM_RETURNCMD) ? static_cast<BOOL>(R) : R != 0;
}

BOOL TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hWnd, const TPMPARAMS* lptpm) {
    return TrackPopupMenu(hMenu, uFlags, x, y, 0, hWnd, lptpm ? &lptpm->rcExclude : nullptr);
}

BOOL EndMenu() {
    // Only the track of the calling thread can be ended.
    if (!Current) return FALSE;
    Current->Done = true;
    Current->Result = 0;
    // The posted WM_NULL wakes a loop waiting for input so it sees Done.
    PostMessage(Current->Owner, WM_NULL, 0, 0);
    return TRUE;
}

HMENU ZynMenuOfPopupWindow(HWND hWnd) {
    char Name[32];
    // Windows of any other class give null.
    if (!GetClassName(hWnd, Name, sizeof Name) || String(Name) != ZYN_MENU_POPUP_CLASS)
        return nullptr;
    auto* L = reinterpret_cast<TLevel*>(GetWindowLong(hWnd, GWL_USERDATA));
    return L ? L->Menu : nullptr;
}

HWND MenuDetail::PopupOwner(HWND PopupWindow) {
    if (!ZynMenuOfPopupWindow(PopupWindow)) return nullptr;
    // ZynMenuOfPopupWindow has already confirmed that the class matches and GWL_USERDATA is set.
    return reinterpret_cast<TLevel*>(GetWindowLong(PopupWindow, GWL_USERDATA))->Owner;
}

int ZynMenuSelection(HWND hWnd) {
    if (!ZynMenuOfPopupWindow(hWnd)) return -1;
    // -1 means no item is highlighted or the window is not a menu popup.
    return reinterpret_cast<TLevel*>(GetWindowLong(hWnd, GWL_USERDATA))->Sel;
}
