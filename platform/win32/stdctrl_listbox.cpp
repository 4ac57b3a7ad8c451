// The LISTBOX class: a column of items with single, multiple (each click toggles) or extended
// (shift and ctrl) selection, sorted or in insertion order, painted by the list box or by its
// parent (fixed or variable item heights), with the window's vertical scroll bar shown while
// there is more than fits. The list of a combo box is a list box too (ComboListProc): it
// reports to its combo box and follows the mouse while it is dropped down.
#include <algorithm>
#include <cctype>

#include "platform/win32/stdctrls_internal.h"
#include "platform/win32/user_internal.h"

using namespace StdCtrlDetail;

namespace {

// Text is kept for string lists. Data is the item data, and, for a list without strings, the value
// that was inserted.
struct TItem {
    String Text;
    uintptr_t Data = 0;
    // Used only by multiple- and extended-selection lists; a single-selection list keeps its pick
    // in TList::Cur.
    bool Sel = false;
    int Height = 0;  // variable owner-draw heights only
};

// Per-window state of a list box or combo list, held in States() until WM_NCDESTROY.
struct TList {
    std::vector<TItem> Items;
    // Index of the first item shown, kept between 0 and MaxTop.
    int Top = 0;
    int Caret = 0;   // the item with the focus rectangle
    int Anchor = 0;  // where a shift range starts
    int Cur = -1;    // the selection of a single-selection list
    // 0 means the font's line height; set by WM_MEASUREITEM at creation or by LB_SETITEMHEIGHT.
    int ItemHeight = 0;
    bool Focus = false;
    bool Tracking = false;
    bool WantsBar = false;  // created with WS_VSCROLL: the bar comes and goes with the need
    HFONT Font = nullptr;
    // Set by AttachListToCombo; while it is set, notifications go to the combo box instead of the
    // parent.
    HWND Combo = nullptr;
};
TStates<TList>& States() {
    static auto* S = new TStates<TList>;
    return *S;
}

bool Multiple(HWND W) {
    return StyleOf(W) & LBS_MULTIPLESEL;
}
// LBS_MULTIPLESEL wins when both styles are set.
bool Extended(HWND W) {
    return (StyleOf(W) & LBS_EXTENDEDSEL) && !Multiple(W);
}
bool MultiSel(HWND W) {
    return StyleOf(W) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL);
}
bool Variable(HWND W) {
    return StyleOf(W) & LBS_OWNERDRAWVARIABLE;
}
bool OwnerDrawn(HWND W) {
    return StyleOf(W) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE);
}
bool HasStrings(HWND W) {
    // A list that is not owner-drawn always keeps strings.
    return !OwnerDrawn(W) || (StyleOf(W) & LBS_HASSTRINGS);
}
int Count(const TList& L) {
    return static_cast<int>(L.Items.size());
}
bool Valid(const TList& L, WPARAM I) {
    // The cast makes -1 passed as a WPARAM negative, so it is rejected.
    return static_cast<int>(I) >= 0 && static_cast<int>(I) < Count(L);
}

HFONT FontOf(const TList& L) {
    return L.Font ? L.Font : DefaultControlFont();
}
int Fixed(const TList& L) {
    return L.ItemHeight > 0 ? L.ItemHeight : LineHeight(FontOf(L));
}
int HeightOf(HWND W, const TList& L, int I) {
    // Variable heights are at least 1 pixel; an index outside the list gets the fixed height.
    return Variable(W) && I >= 0 && I < Count(L) ? std::max(1, L.Items[I].Height) : Fixed(L);
}
int ClientHeight(HWND W) {
    RECT R;
    GetClientRect(W, &R);
    return R.bottom;
}

// The items that fit whole from First on (at least one).
int FitFrom(HWND W, const TList& L, int First) {
    const int H = ClientHeight(W);
    int N = 0;
    for (int Y = 0, I = First; I < Count(L); ++I) {
        Y += HeightOf(W, L, I);
        if (Y > H) break;
        ++N;
    }
    if (!Variable(W) && First + N >= Count(L)) N = std::max(N, H / Fixed(L));
    return std::max(1, N);
}
// Walks back from the end while the items still fit. Example: 10 items of 16 pixels in 100 pixels:
// six fit, giving Top 4. An empty list gives 0.
int MaxTop(HWND W, const TList& L) {
    const int H = ClientHeight(W);
    int Top = Count(L), Y = 0;
    while (Top > 0 && Y + HeightOf(W, L, Top - 1) <= H) Y += HeightOf(W, L, --Top);
    return std::min(Top, std::max(0, Count(L) - 1));
}

// Y is relative to the top item and negative for items above it; the rect spans the client width.
RECT ItemRect(HWND W, const TList& L, int I) {
    RECT C;
    GetClientRect(W, &C);
    int Y = 0;
    for (int K = L.Top; K < I; ++K) Y += HeightOf(W, L, K);
    for (int K = I; K < L.Top; ++K) Y -= HeightOf(W, L, K);
    return RECT{0, Y, C.right, Y + HeightOf(W, L, I)};
}

// A point below the last item is Outside and maps to the last item (-1 for an empty list). A point
// above the client maps to the top item, and a point to the side still gives the row under it,
// marked Outside.
int ItemAt(HWND W, const TList& L, POINT P, bool& Outside) {
    RECT C;
    GetClientRect(W, &C);
    Outside = !PtInRect(&C, P);
    int Y = 0, I = L.Top;
    for (; I < Count(L); ++I) {
        Y += HeightOf(W, L, I);
        if (P.y < Y) break;
    }
    if (I >= Count(L)) {
        Outside = true;
        I = Count(L) - 1;
    }
    if (P.y < 0) I = L.Top;
    return I;
}

// Only a list created with WS_VSCROLL has a bar. The range spans the items, the page holds the
// items that fit from Top, and the position is Top.
void UpdateBar(HWND W) {
    TList& L = States().Of(W);
    if (!L.WantsBar) return;
    SCROLLINFO SI{sizeof(SCROLLINFO),
                  SIF_RANGE | SIF_PAGE | SIF_POS,
                  0,
                  Count(L) - 1,
                  static_cast<UINT>(FitFrom(W, L, L.Top)),
                  L.Top,
                  0};
    // With variable heights the page is Count - MaxTop, so the thumb reaches the end exactly when
    // Top does. Example: 10 items and MaxTop 4 give a page of 6.
    if (Variable(W)) SI.nPage = static_cast<UINT>(std::max(1, Count(L) - MaxTop(W, L)));
    // With this style the bar is shown disabled instead of hidden when everything fits.
    if (StyleOf(W) & LBS_DISABLENOSCROLL) SI.fMask |= SIF_DISABLENOSCROLL;
    SetScrollInfo(W, SB_VERT, &SI, TRUE);
}

void SetTop(HWND W, int Top) {
    TList& L = States().Of(W);
    Top = std::clamp(Top, 0, MaxTop(W, L));
    // Nothing is repainted when the clamped top is unchanged.
    if (Top == L.Top) return;
    L.Top = Top;
    UpdateBar(W);
    Repaint(W);
}

// An item above the view becomes the top; for one below, the top moves down one item at a time
// until the item fits. Example: 16-pixel items, six fitting, Top 0 and item 8 end with Top 3. A
// negative index, as when clearing, is ignored.
void EnsureVisible(HWND W, int I) {
    TList& L = States().Of(W);
    if (I < 0 || I >= Count(L)) return;
    if (I < L.Top) return SetTop(W, I);
    int Top = L.Top;
    while (Top < I && Top + FitFrom(W, L, Top) <= I) ++Top;
    SetTop(W, Top);
}

void Notify(HWND W, int Code) {
    const TList& L = States().Of(W);
    // A combo list reports every code, with id 0 and its own handle, whether or not LBS_NOTIFY is
    // set. A plain list box reports only with LBS_NOTIFY, except for LBN_ERRSPACE.
    if (L.Combo) {
        SendMessage(L.Combo, WM_COMMAND, MAKEWPARAM(0, Code), reinterpret_cast<LPARAM>(W));
        return;
    }
    if ((StyleOf(W) & LBS_NOTIFY) || Code == LBN_ERRSPACE) ZynNotifyParent(W, Code);
}

bool IsSelected(HWND W, const TList& L, int I) {
    if (!MultiSel(W)) return I >= 0 && I == L.Cur;
    return I >= 0 && I < Count(L) && L.Items[I].Sel;
}

// ---------------------------------------------------------------------------------------------
// Painting

void PaintItem(HWND W, const TList& L, HDC DC, int I, const RECT& R) {
    const bool Sel = IsSelected(W, L, I);
    const bool Focus = L.Focus && I == L.Caret;
    // An owner-drawn list hands the whole item, with its state bits, to the parent each time.
    if (OwnerDrawn(W)) {
        UINT State = (Sel ? ODS_SELECTED : 0) | (Focus ? ODS_FOCUS : 0) |
                     (IsWindowEnabled(W) ? 0 : ODS_DISABLED);
        OwnerDraw(W, ODT_LISTBOX, static_cast<UINT>(I), ODA_DRAWENTIRE, State, DC, R,
                  L.Items[I].Data);
        return;
    }
    // The text colour is restored after each item, so the next one starts from the colour
    // ControlColors set.
    const COLORREF Text = GetTextColor(DC);
    if (Sel) {
        FillRect(DC, &R, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(DC, GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    if (!IsWindowEnabled(W)) SetTextColor(DC, GetSysColor(COLOR_GRAYTEXT));
    RECT T = R;
    T.left += 2;
    const String& S = L.Items[I].Text;
    DrawText(DC, S.c_str(), static_cast<int>(S.size()), &T,
             DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
    SetTextColor(DC, Text);
    // Drawn last, so it lies over the highlight.
    if (Focus) DrawFocusRect(DC, &R);
}

void Paint(HWND W, HDC DC) {
    const TList& L = States().Of(W);
    RECT C;
    GetClientRect(W, &C);
    HBRUSH Back = ControlColors(W, DC, WM_CTLCOLORLISTBOX, COLOR_WINDOW);
    FillRect(DC, &C, Back);
    HGDIOBJ Old = SelectObject(DC, FontOf(L));
    SetBkMode(DC, TRANSPARENT);
    // Items are painted from Top until the next one would start below the client area.
    for (int I = L.Top, Y = 0; I < Count(L) && Y < C.bottom; ++I) {
        const RECT R{0, Y, C.right, Y + HeightOf(W, L, I)};
        PaintItem(W, L, DC, I, R);
        Y = R.bottom;
    }
    // An empty list with the focus shows a focus rectangle one item high.
    if (L.Focus && L.Items.empty()) {
        RECT R{0, 0, C.right, Fixed(L)};
        DrawFocusRect(DC, &R);
    }
    SelectObject(DC, Old);
}

// ---------------------------------------------------------------------------------------------
// Items

bool Before(const String& A, const String& B) {
    return std::lexicographical_compare(A.begin(), A.end(), B.begin(), B.end(), [](char X, char Y) {
        return std::tolower(static_cast<unsigned char>(X)) <
               std::tolower(static_cast<unsigned char>(Y));
    });
}
bool SameText(const String& A, const String& B, size_t N) {
    // True when the first N chars match, ignoring case. N = 0 matches any text, so an empty search
    // finds the first item it visits.
    if (A.size() < N || B.size() < N) return false;
    for (size_t K = 0; K < N; ++K)
        if (std::tolower(static_cast<unsigned char>(A[K])) !=
            std::tolower(static_cast<unsigned char>(B[K])))
            return false;
    return true;
}

void Measure(HWND W, TList& L, int I) {
    // Only variable heights are measured. The parent may change itemHeight, which starts at the
    // fixed height and keeps it when there is no parent.
    if (!Variable(W)) return;
    MEASUREITEMSTRUCT M{ODT_LISTBOX, static_cast<UINT>(IdOf(W)),  static_cast<UINT>(I),
                        0,           static_cast<UINT>(Fixed(L)), L.Items[I].Data};
    if (HWND P = GetParent(W))
        SendMessage(P, WM_MEASUREITEM, M.CtlID, reinterpret_cast<LPARAM>(&M));
    L.Items[I].Height = static_cast<int>(M.itemHeight);
}

LRESULT Insert(HWND W, int At, LPARAM Value, bool Sorted) {
    TList& L = States().Of(W);
    TItem Item;
    if (HasStrings(W))
        Item.Text = Value ? reinterpret_cast<const char*>(Value) : "";
    else
        Item.Data = static_cast<uintptr_t>(Value);
    // upper_bound places a new item after those that sort equal, so duplicates keep their
    // insertion order. A list without strings is never sorted.
    if (Sorted && HasStrings(W))
        At = static_cast<int>(std::upper_bound(L.Items.begin(), L.Items.end(), Item,
                                               [](const TItem& A, const TItem& B) {
                                                   return Before(A.Text, B.Text);
                                               }) -
                              L.Items.begin());
    // -1 from LB_ADDSTRING, or any index out of range, appends.
    if (At < 0 || At > Count(L)) At = Count(L);
    L.Items.insert(L.Items.begin() + At, std::move(Item));
    // Indices at or after the new item shift by one; the caret and anchor stay at 0 when the first
    // item is added.
    if (L.Cur >= At) ++L.Cur;
    if (L.Caret >= At && Count(L) > 1) ++L.Caret;
    if (L.Anchor >= At && Count(L) > 1) ++L.Anchor;
    // Measure reads the item's data at its final index, so it runs after the insert.
    Measure(W, L, At);
    UpdateBar(W);
    Repaint(W);
    // Returns the index the item took.
    return At;
}

LRESULT Delete(HWND W, WPARAM Index) {
    TList& L = States().Of(W);
    if (!Valid(L, Index)) return LB_ERR;
    const int I = static_cast<int>(Index);
    L.Items.erase(L.Items.begin() + I);
    // Deleting the selected item leaves nothing selected. Later indices move down by one, and the
    // caret and top are clamped to what remains. Returns the number of items left.
    if (L.Cur == I) L.Cur = -1;
    if (L.Cur > I) --L.Cur;
    if (L.Caret > I) --L.Caret;
    if (L.Anchor > I) --L.Anchor;
    L.Caret = std::clamp(L.Caret, 0, std::max(0, Count(L) - 1));
    L.Top = std::clamp(L.Top, 0, MaxTop(W, L));
    UpdateBar(W);
    Repaint(W);
    return Count(L);
}

// Empties the list and resets the view, caret, anchor and selection; UpdateBar then shrinks the
// range.
void Reset(HWND W) {
    TList& L = States().Of(W);
    L.Items.clear();
    L.Top = L.Caret = L.Anchor = 0;
    L.Cur = -1;
    UpdateBar(W);
    Repaint(W);
}

LRESULT Find(HWND W, WPARAM Start, LPARAM Text, bool Exact) {
    const TList& L = States().Of(W);
    // The search starts after Start and wraps, so each item is visited once and Start comes last.
    // An invalid Start, such as -1, begins at item 0.
    if (L.Items.empty()) return LB_ERR;
    const String Want = Text ? reinterpret_cast<const char*>(Text) : "";
    const int N = Count(L);
    const int From = Valid(L, Start) ? static_cast<int>(Start) + 1 : 0;
    for (int K = 0; K < N; ++K) {
        const int I = (From + K) % N;
        const TItem& It = L.Items[I];
        if (!HasStrings(W)) {
            // Without strings, lParam itself is compared with the item data.
            if (It.Data == static_cast<uintptr_t>(Text)) return I;
            continue;
        }
        // Exact needs the same length as well; otherwise Want is a prefix. Example: with items
        // "Apple" and "apricot", the prefix "AP" from -1 finds 0, and from 0 finds 1.
        if (Exact ? It.Text.size() == Want.size() && SameText(It.Text, Want, Want.size())
                  : SameText(It.Text, Want, Want.size()))
            return I;
    }
    return LB_ERR;
}

// ---------------------------------------------------------------------------------------------
// Selection

// The one selected item of a single-selection list; the caret follows.
bool SelectOne(HWND W, int I) {
    TList& L = States().Of(W);
    // An index past the end clears the selection; the caret and anchor follow only a real item.
    if (I >= Count(L)) I = -1;
    const bool Changed = L.Cur != I;
    L.Cur = I;
    if (I >= 0) L.Caret = L.Anchor = I;
    EnsureVisible(W, I);
    Repaint(W);
    // The caller sends LBN_SELCHANGE when this reports a change.
    return Changed;
}

// Extended selection: the range from the anchor to I, or only I; Keep leaves the rest.
bool SelectRange(HWND W, int From, int To, bool Keep) {
    TList& L = States().Of(W);
    bool Changed = false;
    for (int K = 0; K < Count(L); ++K) {
        // The range is inclusive and may run either way; Keep adds it to what was already
        // selected.
        const bool In = K >= std::min(From, To) && K <= std::max(From, To);
        const bool Now = In || (Keep && L.Items[K].Sel);
        Changed |= Now != L.Items[K].Sel;
        L.Items[K].Sel = Now;
    }
    return Changed;
}

void SetSel(HWND W, bool On, int I) {
    TList& L = States().Of(W);
    for (int K = 0; K < Count(L); ++K)
        if (I < 0 || K == I) L.Items[K].Sel = On;
    if (I >= 0) L.Caret = L.Anchor = I;
    Repaint(W);
}

// A press on item I with the modifiers of the moment; returns whether the selection changed.
bool Choose(HWND W, int I, bool Shift, bool Ctrl) {
    TList& L = States().Of(W);
    if (I < 0 || I >= Count(L)) return false;
    if (!MultiSel(W)) return SelectOne(W, I);
    bool Changed = false;
    if (Multiple(W)) {
        L.Items[I].Sel = !L.Items[I].Sel;
        Changed = true;
        L.Anchor = I;
    } else if (Shift) {
        Changed = SelectRange(W, L.Anchor, I, Ctrl);
    } else if (Ctrl) {
        L.Items[I].Sel = !L.Items[I].Sel;
        Changed = true;
        L.Anchor = I;
    } else {
        Changed = SelectRange(W, I, I, false);
        L.Anchor = I;
    }
    L.Caret = I;
    EnsureVisible(W, I);
    Repaint(W);
    return Changed;
}

// The caret moved by the keyboard to I.
void MoveTo(HWND W, int I, bool Shift, bool Ctrl) {
    TList& L = States().Of(W);
    if (L.Items.empty()) return;
    I = std::clamp(I, 0, Count(L) - 1);
    bool Changed = false;
    // A single-selection list moves its selection. An extended list without Ctrl selects from the
    // anchor, which Shift keeps and which otherwise moves. A multiple list, or Ctrl in an extended
    // one, moves only the focus rectangle, and Space then toggles.
    if (!MultiSel(W)) {
        Changed = SelectOne(W, I);
    } else if (Extended(W) && !Ctrl) {
        if (!Shift) L.Anchor = I;
        Changed = SelectRange(W, L.Anchor, I, false);
        L.Caret = I;
    } else {
        L.Caret = I;
    }
    EnsureVisible(W, I);
    Repaint(W);
    if (Changed) Notify(W, LBN_SELCHANGE);
}

bool Down(int Vk) {
    return GetKeyState(Vk) < 0;
}

LRESULT Key(HWND W, WPARAM Vk) {
    TList& L = States().Of(W);
    // A page is one item fewer than fit, so the old last item stays in view. A single-selection
    // list moves from its selection when it has one.
    const int Page = std::max(1, FitFrom(W, L, L.Top) - 1);
    const int Caret = MultiSel(W) || L.Cur < 0 ? L.Caret : L.Cur;
    int To;
    switch (Vk) {
        case VK_UP:
            To = Caret - 1;
            break;
        case VK_DOWN:
            // With nothing selected in a single-selection list, Down picks the first item.
            To = L.Cur < 0 && !MultiSel(W) ? 0 : Caret + 1;
            break;
        case VK_PRIOR:
            To = Caret - Page;
            break;
        case VK_NEXT:
            To = Caret + Page;
            break;
        case VK_HOME:
            To = 0;
            break;
        case VK_END:
            To = Count(L) - 1;
            break;
        case VK_SPACE:
            if (MultiSel(W) && Valid(L, static_cast<WPARAM>(L.Caret))) {
                // A multiple list toggles the caret item; an extended list toggles it with Ctrl
                // and otherwise selects it alone.
                if (Choose(W, L.Caret, false, Multiple(W) || Down(VK_CONTROL)))
                    Notify(W, LBN_SELCHANGE);
            }
            return 0;
        default:
            return 0;
    }
    // MoveTo clamps the target, so Up at 0 or Page Down past the end stays inside the list.
    MoveTo(W, To, Down(VK_SHIFT), Down(VK_CONTROL));
    return 0;
}

// Type-ahead: the next item after the caret starting with the letter.
void Letter(HWND W, char C) {
    TList& L = States().Of(W);
    // Spaces and control chars are ignored, and so is a list without strings.
    if (!HasStrings(W) || C == ' ' || static_cast<unsigned char>(C) < 32) return;
    const char Text[2] = {C, 0};
    // Searching after the caret lets a repeated letter cycle through the items that start with it.
    const LRESULT I = Find(W, static_cast<WPARAM>(L.Caret), reinterpret_cast<LPARAM>(Text), false);
    if (I != LB_ERR) MoveTo(W, static_cast<int>(I), false, false);
}

// ---------------------------------------------------------------------------------------------
// Mouse

LRESULT Mouse(HWND W, UINT Msg, LPARAM lParam) {
    TList& L = States().Of(W);
    const POINT P{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    bool Outside = false;
    const int I = ItemAt(W, L, P, Outside);
    switch (Msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            if (GetFocus() != W) SetFocus(W);
            // A press below the last item is ignored, though a double click there still picks the
            // last item.
            if (Outside && Msg == WM_LBUTTONDOWN) return 0;
            if (Choose(W, I, Down(VK_SHIFT), Down(VK_CONTROL))) Notify(W, LBN_SELCHANGE);
            // A multiple-selection list does not select by dragging, so it takes no capture.
            L.Tracking = !Multiple(W);
            if (L.Tracking) SetCapture(W);
            // LBN_DBLCLK follows the selection notification.
            if (Msg == WM_LBUTTONDBLCLK) Notify(W, LBN_DBLCLK);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (!L.Tracking || L.Items.empty()) return 0;
            // Dragging above or below scrolls one item per mouse move. The selection then follows
            // the item under the mouse; an extended list ranges from the anchor and keeps the rest
            // only with Ctrl.
            if (P.y < 0 && L.Top > 0) SetTop(W, L.Top - 1);
            if (P.y >= ClientHeight(W)) SetTop(W, L.Top + 1);
            if (Extended(W) ? SelectRange(W, L.Anchor, I, Down(VK_CONTROL)) : SelectOne(W, I)) {
                L.Caret = I;
                Repaint(W);
                Notify(W, LBN_SELCHANGE);
            }
            return 0;
        case WM_LBUTTONUP:
            if (L.Tracking) {
                L.Tracking = false;
                if (GetCapture() == W) ReleaseCapture();
            }
            return 0;
        default:
            return 0;
    }
}

LRESULT VScroll(HWND W, WPARAM wParam) {
    TList& L = States().Of(W);
    // SB_BOTTOM passes Count, which SetTop clamps to MaxTop; the thumb's 16-bit position is read
    // as signed.
    const int Page = std::max(1, FitFrom(W, L, L.Top) - 1);
    switch (LOWORD(wParam)) {
        case SB_LINEUP:
            SetTop(W, L.Top - 1);
            break;
        case SB_LINEDOWN:
            SetTop(W, L.Top + 1);
            break;
        case SB_PAGEUP:
            SetTop(W, L.Top - Page);
            break;
        case SB_PAGEDOWN:
            SetTop(W, L.Top + Page);
            break;
        case SB_TOP:
            SetTop(W, 0);
            break;
        case SB_BOTTOM:
            SetTop(W, Count(L));
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            SetTop(W, static_cast<short>(HIWORD(wParam)));
            break;
        default:
            break;
    }
    return 0;
}

LRESULT Create(HWND W) {
    TList& L = States().Of(W);
    L.WantsBar = StyleOf(W) & WS_VSCROLL;
    // A fixed owner-drawn list asks its parent once for the height of every item. The default
    // offered is the font's line height, since ItemHeight is still 0.
    if (StyleOf(W) & LBS_OWNERDRAWFIXED) {
        MEASUREITEMSTRUCT M{ODT_LISTBOX, static_cast<UINT>(IdOf(W)),  0,
                            0,           static_cast<UINT>(Fixed(L)), 0};
        if (HWND P = GetParent(W))
            SendMessage(P, WM_MEASUREITEM, M.CtlID, reinterpret_cast<LPARAM>(&M));
        L.ItemHeight = static_cast<int>(M.itemHeight);
    }
    UpdateBar(W);
    return 0;
}

LRESULT CopyText(HWND W, WPARAM I, LPARAM Buffer) {
    const TList& L = States().Of(W);
    if (!Valid(L, I)) return LB_ERR;
    const TItem& It = L.Items[I];
    // A list without strings writes its data value and returns that value's size.
    if (!HasStrings(W)) {
        if (Buffer) *reinterpret_cast<uintptr_t*>(Buffer) = It.Data;
        return sizeof(uintptr_t);
    }
    // The buffer must hold the text plus a terminator; the length returned leaves out the
    // terminator.
    if (Buffer) {
        std::copy(It.Text.begin(), It.Text.end(), reinterpret_cast<char*>(Buffer));
        reinterpret_cast<char*>(Buffer)[It.Text.size()] = 0;
    }
    return static_cast<LRESULT>(It.Text.size());
}

// The list box messages (LB_...); -2 for a message that is not one.
constexpr LRESULT NotOurs = -1000;
// Returns NotOurs for anything that is not a list box message, so ListBoxProc passes it on to
// DefWindowProc.
LRESULT ListMessage(HWND W, UINT Msg, WPARAM wParam, LPARAM lParam) {
    TList& L = States().Of(W);
    switch (Msg) {
        case LB_ADDSTRING:
            return Insert(W, -1, lParam, StyleOf(W) & LBS_SORT);
        case LB_INSERTSTRING:
            return Insert(W, static_cast<int>(wParam), lParam, false);
        case LB_DELETESTRING:
            return Delete(W, wParam);
        case LB_RESETCONTENT:
            Reset(W);
            return 0;
        case LB_GETCOUNT:
            return Count(L);
        case LB_GETTEXT:
            return CopyText(W, wParam, lParam);
        case LB_GETTEXTLEN:
            return !Valid(L, wParam) ? LB_ERR
                   : HasStrings(W)   ? static_cast<LRESULT>(L.Items[wParam].Text.size())
                                     : static_cast<LRESULT>(sizeof(uintptr_t));
        case LB_GETCURSEL:
            // A multiple or extended list reports the caret item, or LB_ERR when it is empty.
            return MultiSel(W) ? (L.Items.empty() ? LB_ERR : L.Caret) : L.Cur;
        case LB_SETCURSEL:
            if (MultiSel(W)) return LB_ERR;
            // An invalid index, such as -1, clears the selection and returns LB_ERR.
            SelectOne(W, Valid(L, wParam) ? static_cast<int>(wParam) : -1);
            return Valid(L, wParam) ? static_cast<LRESULT>(wParam) : LB_ERR;
        case LB_GETSEL:
            return Valid(L, wParam) ? IsSelected(W, L, static_cast<int>(wParam)) : LB_ERR;
        case LB_SETSEL:
            // An lParam of -1 applies to every item.
            if (!MultiSel(W) || (lParam != -1 && !Valid(L, static_cast<WPARAM>(lParam))))
                return LB_ERR;
            SetSel(W, wParam != 0, static_cast<int>(lParam));
            return 0;
        case LB_GETSELCOUNT:
            if (!MultiSel(W)) return LB_ERR;
            return std::count_if(L.Items.begin(), L.Items.end(),
                                 [](const TItem& I) { return I.Sel; });
        case LB_GETSELITEMS: {
            if (!MultiSel(W)) return LB_ERR;
            int N = 0;
            auto* Out = reinterpret_cast<int*>(lParam);
            // At most wParam indices are written, in ascending order.
            for (int K = 0; K < Count(L) && N < static_cast<int>(wParam); ++K)
                if (L.Items[K].Sel) Out[N++] = K;
            return N;
        }
        case LB_GETTOPINDEX:
            return L.Top;
        case LB_SETTOPINDEX:
            // Index 0 is accepted even for an empty list.
            if (!Valid(L, wParam) && wParam != 0) return LB_ERR;
            SetTop(W, static_cast<int>(wParam));
            return 0;
        case LB_FINDSTRING:
            return Find(W, wParam, lParam, false);
        case LB_FINDSTRINGEXACT:
            return Find(W, wParam, lParam, true);
        case LB_SELECTSTRING: {
            const LRESULT I = Find(W, wParam, lParam, false);
            if (I == LB_ERR) return LB_ERR;
            // A multiple or extended list adds the found item to its selection; a single-selection
            // list selects it alone.
            if (MultiSel(W))
                SetSel(W, true, static_cast<int>(I));
            else
                SelectOne(W, static_cast<int>(I));
            return I;
        }
        case LB_SETITEMDATA:
            if (!Valid(L, wParam)) return LB_ERR;
            L.Items[wParam].Data = static_cast<uintptr_t>(lParam);
            return TRUE;
        case LB_GETITEMDATA:
            return Valid(L, wParam) ? static_cast<LRESULT>(L.Items[wParam].Data) : LB_ERR;
        case LB_GETITEMHEIGHT:
            return HeightOf(W, L, static_cast<int>(wParam));
        case LB_SETITEMHEIGHT:
            // Heights outside 1 to 255 are refused. A variable list sets one item's height; any
            // other list sets the height of all items.
            if (lParam <= 0 || lParam > 255) return LB_ERR;
            if (Variable(W)) {
                if (!Valid(L, wParam)) return LB_ERR;
                L.Items[wParam].Height = static_cast<int>(lParam);
            } else {
                L.ItemHeight = static_cast<int>(lParam);
            }
            L.Top = std::clamp(L.Top, 0, MaxTop(W, L));
            UpdateBar(W);
            Repaint(W);
            return 0;
        case LB_GETITEMRECT:
            // Index 0 of an empty list still gets the rect of the first slot.
            if (!Valid(L, wParam) && !(wParam == 0 && L.Items.empty())) return LB_ERR;
            *reinterpret_cast<RECT*>(lParam) = ItemRect(W, L, static_cast<int>(wParam));
            return 1;
        case LB_ITEMFROMPOINT: {
            bool Outside = false;
            const int I = ItemAt(W, L, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, Outside);
            // The low word is the item (0 for an empty list); the high word is 1 when the point is
            // outside.
            return static_cast<LRESULT>(MAKELPARAM(std::max(I, 0), Outside ? 1 : 0));
        }
        case LB_SETCARETINDEX:
            if (!Valid(L, wParam)) return LB_ERR;
            // Only the focus rectangle moves; the selection stays.
            L.Caret = static_cast<int>(wParam);
            EnsureVisible(W, L.Caret);
            Repaint(W);
            return 0;
        case LB_GETCARETINDEX:
            return L.Caret;
        default:
            return NotOurs;
    }
}

}  // namespace

namespace StdCtrlDetail {

// From then on the list reports to Combo through Notify.
void AttachListToCombo(HWND List, HWND Combo) {
    States().Of(List).Combo = Combo;
}

LRESULT ListBoxProc(HWND W, UINT Msg, WPARAM wParam, LPARAM lParam) {
    switch (Msg) {
        case WM_NCDESTROY:
            States().Drop(W);
            break;
        case WM_CREATE:
            return Create(W);
        case WM_PAINT:
            return PaintMessage(W, [W](HDC DC) { Paint(W, DC); });
        case WM_ERASEBKGND:
            return 1;
        case WM_SIZE: {
            TList& L = States().Of(W);
            // A new height changes how many items fit, so the top and the bar are checked again.
            L.Top = std::clamp(L.Top, 0, MaxTop(W, L));
            UpdateBar(W);
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
            return Mouse(W, Msg, lParam);
        case WM_CAPTURECHANGED:
            States().Of(W).Tracking = false;
            return 0;
        case WM_KEYDOWN:
            return Key(W, wParam);
        case WM_CHAR:
            Letter(W, static_cast<char>(wParam));
            return 0;
        case WM_VSCROLL:
            return VScroll(W, wParam);
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            States().Of(W).Focus = Msg == WM_SETFOCUS;
            Repaint(W);
            Notify(W, Msg == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
            return 0;
        case WM_GETDLGCODE:
            // Arrow keys and characters reach the list inside a dialog, for moving and type-ahead.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SETFONT:
            States().Of(W).Font = reinterpret_cast<HFONT>(wParam);
            // A new font changes the line height, and with it the page of the bar.
            UpdateBar(W);
            if (lParam) Repaint(W);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(States().Of(W).Font);
        case WM_ENABLE:
            Repaint(W);
            return 0;
        default:
            if (LRESULT R = ListMessage(W, Msg, wParam, lParam); R != NotOurs) return R;
            break;
    }
    return DefWindowProc(W, Msg, wParam, lParam);
}

// The drop-down list of a combo box holds the capture while it shows: a press outside it
// closes it, the item under the mouse is highlighted, and letting go over one picks it.
LRESULT ComboListProc(HWND W, UINT Msg, WPARAM wParam, LPARAM lParam) {
    // A combo list that is not a popup acts as a plain list box.
    if (!(StyleOf(W) & WS_POPUP)) return ListBoxProc(W, Msg, wParam, lParam);
    TList& L = States().Of(W);
    const POINT P{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    RECT C;
    GetClientRect(W, &C);
    const bool In = PtInRect(&C, P);
    bool Outside = false;
    switch (Msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            // A press inside starts tracking and highlights the item under it.
            if (In) {
                L.Tracking = true;
                SelectOne(W, ItemAt(W, L, P, Outside));
                return 0;
            }
            POINT S = P;
            ClientToScreen(W, &S);
            // Outside the client, a hit on the window's own scroll bar is tracked there and the
            // capture is taken again. Any other press is reported to the combo as ZYN_LBN_OUTSIDE.
            if (LRESULT Hit = UserDetail::ScrollBarHitTest(W, S)) {
                UserDetail::TrackWindowScrollBar(W, Hit, S);
                SetCapture(W);
                return 0;
            }
            Notify(W, ZYN_LBN_OUTSIDE);
            return 0;
        }
        case WM_MOUSEMOVE:
            // Moving over the list selects the item under the mouse, even without a press.
            if (In) SelectOne(W, ItemAt(W, L, P, Outside));
            return 0;
        case WM_LBUTTONUP: {
            // ItemAt is called here only for its Outside flag. A release below the last item picks
            // nothing, and neither does one whose press began outside.
            ItemAt(W, L, P, Outside);
            const bool Picked = In && L.Tracking;
            L.Tracking = false;
            if (Picked && !Outside) Notify(W, ZYN_LBN_PICKED);
            return 0;
        }
        case WM_MOUSEACTIVATE:
            // Clicks do not activate the popup, so activation stays where it was.
            return MA_NOACTIVATE;
        case WM_CAPTURECHANGED:
            // Tracking is left as it is, unlike in ListBoxProc; WM_LBUTTONUP clears it.
            return 0;
        default:
            return ListBoxProc(W, Msg, wParam, lParam);
    }
}

}  // namespace StdCtrlDetail
