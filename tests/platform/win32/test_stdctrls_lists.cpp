// Scroll bars (a window's own and their codes from the mouse), LISTBOX (scrolling, selection
// kinds, owner drawing) and COMBOBOX (dropping down, the list on the screen, picking), driven
// by injected mouse and keys and checked by state and pixels.
#include <gtest/gtest.h>

#include "tests/platform/win32/stdctrls_fixture.h"

namespace {

// Fixture for list and combo tests. Filled makes a LISTBOX through Make and appends each string in
// the given order with LB_ADDSTRING, so the final order is the input order unless the style sorts.
// Numbered builds N generated labels and passes them to Filled.
class ListsTest : public TControlTest {
protected:
    // The default rectangle is 150 by 130 pixels; the ListBoxScrollsWithItsBarAndTheKeyboard test
    // relies on three items fitting in it and thirty not.
    HWND Filled(DWORD Style, const std::vector<String>& Items, RECT R = RECT{10, 10, 160, 140}) {
        HWND L = Make("LISTBOX", Style, R);
        for (const String& S : Items)
            SendMessage(L, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(S.c_str()));
        return L;
    }
    HWND Numbered(DWORD Style, int N) {
        std::vector<String> Items;
        // Labels run "Item 100", "Item 101" and so on, e.g. N = 3 gives "Item 100" to "Item 102".
        for (int I = 0; I < N; ++I) Items.push_back("Item " + std::to_string(100 + I));
        return Filled(Style, Items);
    }
};

// Width of a vertical scroll bar in pixels; also taken as the height of each arrow button, so the
// track starts at y = 16 and ends 16 pixels above the bottom.
constexpr int Bar = 16;

// The WM_VSCROLL codes a window got, in order.
std::vector<int> ScrollCodes(const TTestWindow& W) {
    std::vector<int> Codes;
    // Only the low word of wParam, the scroll code, is kept; the high word holds the thumb
    // position and is read separately where needed.
    for (const MSG& M : W.Details)
        if (M.message == WM_VSCROLL) Codes.push_back(LOWORD(M.wParam));
    return Codes;
}

// A point of a window's vertical bar, in the bar's own coordinates (x across, y along).
POINT OnBar(HWND W, int Y) {
    RECT C;
    GetClientRect(W, &C);
    // X is half a bar past the client's right edge, so the point lands in the middle of the bar. Y
    // needs no offset because the bar begins level with the client top. The point is converted to
    // screen coordinates for the injected mouse.
    return ZynClientToScreen(W, C.right + Bar / 2, Y);
}

// The thumb is face-coloured throughout; the track is a checker of face and highlight.
bool SolidFace(POINT P) {
    const COLORREF Face = GetSysColor(COLOR_BTNFACE);
    // Two neighbouring pixels are tested because a checker alternates colours, so at least one of
    // any horizontal pair in the track differs from the face colour.
    return ZynScreenPixel(P.x, P.y) == Face && ZynScreenPixel(P.x + 1, P.y) == Face;
}

TEST_F(ListsTest, WindowScrollBarShrinksClientPaintsThumbAndSendsCodes) {
    TTestWindow W(WS_CHILD | WS_VISIBLE | WS_VSCROLL, Parent->Handle, RECT{10, 10, 210, 210});
    ZynPumpMessages();
    RECT C;
    GetClientRect(W.Handle, &C);
    // The window is 200 wide, and a WS_VSCROLL bar takes 16 of that: 184.
    EXPECT_EQ(C.right, 200 - Bar);
    // The fields are range 0 to 99, page 20 and position 40. This gives 99 - 20 + 1 = 80 scroll
    // positions.
    SCROLLINFO SI{sizeof SI, SIF_ALL, 0, 99, 20, 40, 0};
    EXPECT_EQ(SetScrollInfo(W.Handle, SB_VERT, &SI, TRUE), 40);
    SCROLLINFO Out{sizeof Out, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(W.Handle, SB_VERT, &Out));
    EXPECT_EQ(Out.nMax, 99);
    EXPECT_EQ(Out.nPage, 20u);
    EXPECT_EQ(Out.nPos, 40);
    // Track 168 pixels from y=16; thumb 20% of it (34) at 40/80 of the free room.
    const int ThumbTop = Bar + (168 - 34) * 40 / 80;
    ZynPumpMessages();
    // ThumbTop is 16 + 134 * 40 / 80 = 83, so the thumb covers y 83 to 117. At y = 99 it is solid
    // face. At y = 73 (above) and y = 128 (below) the check sees the checkered track.
    EXPECT_TRUE(SolidFace(OnBar(W.Handle, ThumbTop + 16)));
    EXPECT_FALSE(SolidFace(OnBar(W.Handle, ThumbTop - 10)));
    EXPECT_FALSE(SolidFace(OnBar(W.Handle, ThumbTop + 45)));
    const POINT P = OnBar(W.Handle, 100);
    EXPECT_EQ(SendMessage(W.Handle, WM_NCHITTEST, 0, MAKELPARAM(P.x, P.y)), HTVSCROLL);

    // A case where From equals To is a single click; otherwise it is a drag. The y values 5 and
    // 195 fall in the arrows. ThumbTop - 5 and ThumbTop + 40 fall in the track above and below the
    // thumb, and ThumbTop + 10 grabs the thumb itself.
    struct {
        int From, To;  // along the bar; To differs for a drag
        std::vector<int> Codes;
    } Cases[] = {
        {5, 5, {SB_LINEUP, SB_ENDSCROLL}},
        {195, 195, {SB_LINEDOWN, SB_ENDSCROLL}},
        {ThumbTop - 5, ThumbTop - 5, {SB_PAGEUP, SB_ENDSCROLL}},
        {ThumbTop + 40, ThumbTop + 40, {SB_PAGEDOWN, SB_ENDSCROLL}},
        {ThumbTop + 10, ThumbTop + 60, {SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL}},
    };
    for (const auto& K : Cases) {
        // Cleared per case so each comparison sees only that click's or drag's codes.
        W.Details.clear();
        if (K.From == K.To)
            ZynMouseClick(OnBar(W.Handle, K.From));
        else
            ZynMouseDrag(OnBar(W.Handle, K.From), OnBar(W.Handle, K.To));
        ZynPumpMessages();
        std::vector<int> Got = ScrollCodes(W);
        // A drag tracks once per step: keep one of each code.
        Got.erase(std::unique(Got.begin(), Got.end()), Got.end());
        EXPECT_EQ(Got, K.Codes) << K.From << "->" << K.To;
    }
    // The last drag moved the thumb 50 pixels: 50 * 80 / 134 positions from 40 (rounded).
    const MSG* Last = nullptr;
    // The loop keeps the last SB_THUMBPOSITION, since the drag may record several.
    for (const MSG& M : W.Details)
        if (M.message == WM_VSCROLL && LOWORD(M.wParam) == SB_THUMBPOSITION) Last = &M;
    ASSERT_TRUE(Last);
    // The 134 free track pixels map onto 80 positions. Adding 67, half of 134, rounds to nearest:
    // (4000 + 67) / 134 = 30, so 70 is expected.
    EXPECT_EQ(HIWORD(Last->wParam), 40 + (50 * 80 + 67) / 134);
    // Nothing left to scroll: the bar goes and the client area grows back.
    SetScrollRange(W.Handle, SB_VERT, 0, 0, TRUE);
    GetClientRect(W.Handle, &C);
    EXPECT_EQ(C.right, 200);
}

String ItemText(HWND L, int I) {
    char B[256] = {};
    SendMessage(L, LB_GETTEXT, static_cast<WPARAM>(I), reinterpret_cast<LPARAM>(B));
    return B;
}

// LB_GETSEL returns LB_ERR (-1) on failure, so the > 0 test counts only items that are really
// selected.
std::vector<int> Selected(HWND L) {
    std::vector<int> Out;
    const int N = static_cast<int>(SendMessage(L, LB_GETCOUNT, 0, 0));
    for (int I = 0; I < N; ++I)
        if (SendMessage(L, LB_GETSEL, static_cast<WPARAM>(I), 0) > 0) Out.push_back(I);
    return Out;
}

TEST_F(ListsTest, ListBoxScrollsWithItsBarAndTheKeyboard) {
    // Three rows fit in the 130-pixel client, so the list clears WS_VSCROLL from its own style.
    EXPECT_FALSE(GetWindowLong(Numbered(WS_VSCROLL | WS_BORDER, 3), GWL_STYLE) & WS_VSCROLL)
        << "a bar only when the items do not fit";
    HWND L = Numbered(LBS_NOTIFY | WS_VSCROLL | WS_BORDER, 30);
    ASSERT_TRUE(GetWindowLong(L, GWL_STYLE) & WS_VSCROLL);
    const int H = static_cast<int>(SendMessage(L, LB_GETITEMHEIGHT, 0, 0));
    RECT C;
    GetClientRect(L, &C);
    // Vis counts whole rows that fit. Last is the largest top index that still fills the view;
    // e.g. with H = 16 and a 128-pixel client, Vis = 8 and Last = 22.
    const int Vis = C.bottom / H, Last = 30 - Vis;
    auto OnListBar = [&](int Y) {
        ZynMouseClick(OnBar(L, Y));
        ZynPumpMessages();
    };
    OnListBar(C.bottom - 4);  // the down arrow
    EXPECT_EQ(SendMessage(L, LB_GETTOPINDEX, 0, 0), 1);
    OnListBar(C.bottom - Bar - 4);  // the track above the down arrow
    // A click in the track pages by Vis - 1 rows, so the top moves from 1 to Vis.
    EXPECT_EQ(SendMessage(L, LB_GETTOPINDEX, 0, 0), 1 + Vis - 1);
    // The press point is computed from the track, C.bottom - 2 * Bar pixels long, split into 30
    // positions. It starts two pixels into the thumb for top index Vis. Releasing far below the
    // list clamps the top at Last.
    ZynMouseDrag(OnBar(L, Bar + 2 + (Vis - 1 + 1) * (C.bottom - 2 * Bar) / 30),
                 OnBar(L, C.bottom + 40));
    ZynPumpMessages();
    EXPECT_EQ(SendMessage(L, LB_GETTOPINDEX, 0, 0), Last);
    SetFocus(L);
    // For each key: the expected caret item and top index. PAGE DOWN from item 1 lands on the last
    // visible row (Vis) without scrolling further. PAGE UP from 29 lands on the top row, 29 - (Vis
    // - 1) = Last, so the view stays. UP then scrolls one row.
    struct {
        Byte Key;
        int Cur, Top;
    } Steps[] = {
        {VK_HOME, 0, 0},
        {VK_DOWN, 1, 0},
        {VK_NEXT, Vis, 1},
        {VK_END, 29, Last},
        {VK_PRIOR, 29 - (Vis - 1), Last},
        {VK_UP, 29 - Vis, 29 - Vis},
    };
    for (const auto& S : Steps) {
        Key(S.Key);
        EXPECT_EQ(SendMessage(L, LB_GETCURSEL, 0, 0), S.Cur) << int(S.Key);
        EXPECT_EQ(SendMessage(L, LB_GETTOPINDEX, 0, 0), S.Top) << int(S.Key);
    }
    // One LBN_SELCHANGE per key, since every step moves the selection; scrolling with the bar
    // earlier changed no selection.
    EXPECT_EQ(CountNotes(L, LBN_SELCHANGE), 6);
}

TEST_F(ListsTest, SelectionKindsFollowClicksModifiersAndKeys) {
    // Item >= 0 clicks that row with Modifiers held; -1 presses Key instead.
    struct TStep {
        int Item;  // -1: a key
        UINT Modifiers;
        Byte Key;
    };
    // Single selection ignores Ctrl and keeps only item 4. Multiple selection toggles each click,
    // so 1, 3, 1 leaves {3}, and DOWN moves the caret while SPACE toggles item 2. Extended
    // selection lets Shift extend from the anchor, Ctrl toggle one item, and a plain click replace
    // the selection.
    struct {
        DWORD Style;
        std::vector<TStep> Steps;
        std::vector<int> Expected;
    } Cases[] = {
        {0, {{2, 0, 0}, {4, ZYN_CTRL, 0}}, {4}},
        {LBS_MULTIPLESEL, {{1, 0, 0}, {3, 0, 0}, {1, 0, 0}}, {3}},
        {LBS_MULTIPLESEL, {{1, 0, 0}, {-1, 0, VK_DOWN}, {-1, 0, VK_SPACE}}, {1, 2}},
        {LBS_EXTENDEDSEL, {{1, 0, 0}, {4, ZYN_SHIFT, 0}}, {1, 2, 3, 4}},
        {LBS_EXTENDEDSEL, {{1, 0, 0}, {4, ZYN_SHIFT, 0}, {2, ZYN_CTRL, 0}}, {1, 3, 4}},
        {LBS_EXTENDEDSEL, {{1, 0, 0}, {4, ZYN_SHIFT, 0}, {5, 0, 0}}, {5}},
        {LBS_EXTENDEDSEL,
         {{2, 0, 0}, {-1, ZYN_SHIFT, VK_DOWN}, {-1, ZYN_SHIFT, VK_DOWN}},
         {2, 3, 4}},
    };
    for (const auto& K : Cases) {
        HWND L = Numbered(LBS_NOTIFY | K.Style, 8);
        const int H = static_cast<int>(SendMessage(L, LB_GETITEMHEIGHT, 0, 0));
        for (const TStep& S : K.Steps) {
            if (S.Item >= 0)
                Click(L, 20, S.Item * H + H / 2, S.Modifiers);
            else
                Key(S.Key, S.Modifiers);
        }
        EXPECT_EQ(Selected(L), K.Expected) << K.Style << " " << K.Steps.size();
        EXPECT_GT(CountNotes(L, LBN_SELCHANGE), 0);
        DestroyWindow(L);
        // Clearing the parent's record gives the next case's notification count a fresh start.
        Parent->Details.clear();
    }
}

TEST_F(ListsTest, ListBoxFindsTypesAheadAndReportsDoubleClicks) {
    // Sorting ignores case: apple, Banana, Blueberry, cherry.
    HWND L = Filled(LBS_NOTIFY | LBS_SORT, {"cherry", "Banana", "apple", "Blueberry"});
    EXPECT_EQ(ItemText(L, 0), "apple");
    EXPECT_EQ(ItemText(L, 3), "cherry");
    // WPARAM -1 searches from the start of the list. "bl" is matched as a prefix (Blueberry, 2);
    // the exact search ignores case but needs the whole text.
    EXPECT_EQ(
        SendMessage(L, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("bl")), 2);
    EXPECT_EQ(SendMessage(L, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                          reinterpret_cast<LPARAM>("BANANA")),
              1);
    EXPECT_EQ(SendMessage(L, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                          reinterpret_cast<LPARAM>("ban")),
              LB_ERR);
    SetFocus(L);
    // Repeating a letter cycles through the items starting with it and wraps: Banana, Blueberry,
    // back to Banana; "c" goes to cherry.
    for (auto [Typed, Cur] : {std::pair{"b", 1}, {"b", 2}, {"b", 1}, {"c", 3}}) {
        Type(Typed);
        EXPECT_EQ(SendMessage(L, LB_GETCURSEL, 0, 0), Cur) << Typed;
    }
    const int H = static_cast<int>(SendMessage(L, LB_GETITEMHEIGHT, 0, 0));
    ZynMouseDoubleClick(At(L, 10, H / 2));
    ZynPumpMessages();
    EXPECT_EQ(CountNotes(L, LBN_DBLCLK), 1);
    EXPECT_EQ(SendMessage(L, LB_GETCURSEL, 0, 0), 0);
    // Deleting the selected item leaves no selection.
    SendMessage(L, LB_DELETESTRING, 0, 0);
    EXPECT_EQ(SendMessage(L, LB_GETCURSEL, 0, 0), LB_ERR) << "the selected item went";
    SendMessage(L, LB_SETITEMDATA, 1, 77);
    EXPECT_EQ(SendMessage(L, LB_GETITEMDATA, 1, 0), 77);
    // After the delete only three items remain, so index 9 is out of range.
    EXPECT_EQ(SendMessage(L, LB_SETCURSEL, 9, 0), LB_ERR);
}

TEST_F(ListsTest, OwnerDrawnListBoxAsksItsParentForSizesAndPictures) {
    const COLORREF Colors[] = {RGB(200, 0, 0), RGB(0, 160, 0), RGB(0, 0, 220)};
    Parent->Answer = [&](UINT Msg, WPARAM, LPARAM L, LRESULT& Result) {
        if (Msg == WM_MEASUREITEM) {
            auto* M = reinterpret_cast<MEASUREITEMSTRUCT*>(L);
            // Item heights 10, 15, 20 and 25 put item 3 at y = 10 + 15 + 20 = 45, ending at 70.
            // The width is the full 150-pixel client.
            M->itemHeight = 10 + 5 * M->itemID;
            Result = TRUE;
            return true;
        }
        if (Msg != WM_DRAWITEM) return false;
        const auto* D = reinterpret_cast<const DRAWITEMSTRUCT*>(L);
        HBRUSH B =
            CreateSolidBrush((D->itemState & ODS_SELECTED) ? RGB(0, 0, 0) : Colors[D->itemID % 3]);
        FillRect(D->hDC, &D->rcItem, B);
        DeleteObject(B);
        Result = TRUE;
        return true;
    };
    HWND L = Filled(LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS, {"a", "b", "c", "d"});
    RECT R;
    SendMessage(L, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&R));
    EXPECT_EQ(R, (RECT{0, 45, 150, 70}));
    SendMessage(L, LB_SETCURSEL, 1, 0);
    ZynPumpMessages();
    const struct {
        int Y;
        COLORREF Color;
    } Rows[] = {{5, Colors[0]}, {12, RGB(0, 0, 0)}, {30, Colors[2]}, {60, Colors[0]}};
    for (const auto& Row : Rows) EXPECT_EQ(Pixel(L, 40, Row.Y), Row.Color) << Row.Y;
    // LBS_HASSTRINGS keeps the texts, so LB_GETTEXT still works on an owner-drawn list.
    EXPECT_EQ(ItemText(L, 2), "c");
}

// ---------------------------------------------------------------------------------------------
// COMBOBOX

class ComboTest : public ListsTest {
protected:
    HWND Combo(DWORD Style, RECT R = RECT{10, 300, 160, 321}) {
        // The ten names are added in this order; CBS_SORT reorders them. WS_VSCROLL lets the
        // dropped list scroll.
        HWND C = Make("COMBOBOX", Style | WS_VSCROLL, R);
        for (const char* S : {"Red", "Green", "Blue", "Cyan", "Magenta", "Yellow", "Black", "White",
                              "Grey", "Brown"})
            SendMessage(C, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(S));
        return C;
    }
    static RECT DropRect(HWND C) {
        RECT R{};
        SendMessage(C, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&R));
        return R;
    }
    // Clicks item I of the dropped list.
    static void PickItem(HWND C, int I) {
        const RECT R = DropRect(C);
        const int H = static_cast<int>(SendMessage(C, CB_GETITEMHEIGHT, 0, 0));
        ZynMouseClick(POINT{R.left + 20, R.top + 1 + I * H + H / 2});
        ZynPumpMessages();
    }
    static bool Dropped(HWND C) { return SendMessage(C, CB_GETDROPPEDSTATE, 0, 0) != 0; }
};

TEST_F(ComboTest, DropDownListPaintsOverOtherWindowsAndPicksByMouse) {
    // A window below the parent: the dropped list covers part of it.
    TTestWindow Other(WS_POPUP | WS_VISIBLE, nullptr, RECT{30, 390, 470, 600});
    SetActiveWindow(Parent->Handle);
    ZynPumpMessages();
    HWND C = Combo(CBS_DROPDOWNLIST);
    SendMessage(C, CB_SETCURSEL, 1, 0);
    Click(C, 40, 10);
    ASSERT_TRUE(Dropped(C));
    const RECT R = DropRect(C);
    const int H = static_cast<int>(SendMessage(C, CB_GETITEMHEIGHT, 0, 0));
    // The dropped list shows 8 of the 10 items, plus two border pixels.
    EXPECT_EQ(R.bottom - R.top, 8 * H + 2);
    ASSERT_GT(R.bottom, 400) << "the list reaches over the other window";
    // The current item is highlighted in the list; the items' text is on the screen.
    const COLORREF Hi = GetSysColor(COLOR_HIGHLIGHT);
    // Item 1, chosen by CB_SETCURSEL, is drawn highlighted.
    EXPECT_EQ(ZynScreenPixel(R.left + 60, R.top + 1 + H + H / 2), Hi);
    int Ink = 0;
    // The loop counts dark pixels (each channel below 0x60) only in the part of the list below y =
    // 400, where the Other window lies. Text found there shows the list is painted above that
    // window.
    for (int Y = std::max<int>(R.top, 400); Y < R.bottom - 1; ++Y)
        for (int X = R.left + 1; X < R.left + 60; ++X) {
            const COLORREF P = ZynScreenPixel(X, Y);
            Ink += (P & 0xFF) < 0x60 && ((P >> 8) & 0xFF) < 0x60 && ((P >> 16) & 0xFF) < 0x60;
        }
    EXPECT_GT(Ink, 20);
    PickItem(C, 4);
    EXPECT_FALSE(Dropped(C));
    EXPECT_EQ(SendMessage(C, CB_GETCURSEL, 0, 0), 4);
    EXPECT_EQ(Notes(C), (std::vector<int>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK,
                                          CBN_CLOSEUP}));
    char Text[32];
    GetWindowText(C, Text, sizeof Text);
    EXPECT_STREQ(Text, "Magenta");
    // A press elsewhere closes the list and changes nothing.
    Click(C, 40, 10);
    ASSERT_TRUE(Dropped(C));
    Parent->Details.clear();
    Click(Parent->Handle, 300, 50);
    EXPECT_FALSE(Dropped(C));
    EXPECT_EQ(SendMessage(C, CB_GETCURSEL, 0, 0), 4);
    EXPECT_EQ(Notes(C), (std::vector<int>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
}

TEST_F(ComboTest, KeysDropPickAndCancel) {
    HWND C = Combo(CBS_DROPDOWNLIST, RECT{10, 10, 160, 31});
    SetFocus(C);
    struct {
        Byte Key;
        UINT Modifiers;
        bool Dropped;
        int Cur;
    } Steps[] = {
        {VK_DOWN, 0, false, 0},      {VK_DOWN, 0, false, 1}, {VK_F4, 0, true, 1},
        {VK_DOWN, 0, true, 1},       {VK_DOWN, 0, true, 1},  {VK_RETURN, 0, false, 3},
        {VK_DOWN, ZYN_ALT, true, 3}, {VK_UP, 0, true, 3},    {VK_ESCAPE, 0, false, 3},
        {VK_F4, 0, true, 3},         {VK_END, 0, true, 3},   {VK_F4, 0, false, 9},
    };
    for (const auto& S : Steps) {
        Key(S.Key, S.Modifiers);
        EXPECT_EQ(Dropped(C), S.Dropped) << int(S.Key);
        EXPECT_EQ(SendMessage(C, CB_GETCURSEL, 0, 0), S.Cur) << int(S.Key);
    }
    Type("b");
    // From Brown (9) the next item starting with b wraps round to Blue.
    EXPECT_EQ(SendMessage(C, CB_GETCURSEL, 0, 0), 2) << "Blue, the first b after Brown";
    // Only the ESCAPE step cancelled.
    EXPECT_EQ(CountNotes(C, CBN_SELENDCANCEL), 1);
    // With the extended UI, F4 no longer drops the list, while DOWN does.
    SendMessage(C, CB_SETEXTENDEDUI, TRUE, 0);
    Key(VK_F4);
    EXPECT_FALSE(Dropped(C));
    Key(VK_DOWN);
    EXPECT_TRUE(Dropped(C));
    Key(VK_ESCAPE);
}

TEST_F(ComboTest, DropDownWithEditTypesAndPicks) {
    HWND C = Combo(CBS_DROPDOWN | CBS_SORT, RECT{10, 10, 160, 31});
    HWND E = GetWindow(C, GW_CHILD);
    ASSERT_TRUE(E);
    // The limit of 4 cuts "Purple" to "Purp"; each accepted character gives one CBN_EDITCHANGE.
    SendMessage(C, CB_LIMITTEXT, 4, 0);
    Click(C, 30, 10);
    EXPECT_EQ(GetFocus(), E);
    EXPECT_FALSE(Dropped(C));
    Type("Purple");
    char Text[32];
    GetWindowText(C, Text, sizeof Text);
    EXPECT_STREQ(Text, "Purp");
    EXPECT_EQ(CountNotes(C, CBN_EDITCHANGE), 4);
    // The combo is 150 wide, so x = 140 is on the drop button.
    Click(C, 150 - 10, 10);  // the button
    ASSERT_TRUE(Dropped(C));
    PickItem(C, 0);  // sorted: Black first
    GetWindowText(C, Text, sizeof Text);
    EXPECT_STREQ(Text, "Black");
    GetWindowText(E, Text, sizeof Text);
    EXPECT_STREQ(Text, "Black");
    EXPECT_EQ(CountNotes(C, CBN_EDITCHANGE), 4) << "a pick is no edit";
    Key(VK_F4);
    EXPECT_TRUE(Dropped(C));
    Key(VK_DOWN);
    Key(VK_RETURN);
    EXPECT_EQ(SendMessage(C, CB_GETCURSEL, 0, 0), 1);
    SendMessage(C, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_TRUE(Dropped(C));
    SendMessage(C, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_FALSE(Dropped(C));
}

TEST_F(ComboTest, SimpleComboKeepsItsListShown) {
    HWND C = Combo(CBS_SIMPLE, RECT{10, 10, 160, 160});
    HWND List = nullptr;
    for (HWND K = GetWindow(C, GW_CHILD); K; K = GetWindow(K, GW_HWNDNEXT))
        if (GetWindowLong(K, GWL_ID) == 1000) List = K;
    ASSERT_TRUE(List);
    EXPECT_TRUE(IsWindowVisible(List));
    const int H = static_cast<int>(SendMessage(C, CB_GETITEMHEIGHT, 0, 0));
    Click(List, 20, 2 * H + H / 2);
    EXPECT_EQ(SendMessage(C, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(CountNotes(C, CBN_SELCHANGE), 1);
    // A CBS_SIMPLE list is always shown, so asking to drop it does not turn on the dropped state.
    EXPECT_FALSE(SendMessage(C, CB_SHOWDROPDOWN, TRUE, 0) && Dropped(C));
}

}  // namespace
