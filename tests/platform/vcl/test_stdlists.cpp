// List boxes, combo boxes, memos and scroll bars of the class library on a form, driven by
// injected mouse and keys and checked on the screen.
#include <gtest/gtest.h>

#include "platform/classes/formfile.h"
#include "platform/vcl/stdctrls.h"
#include "platform/win32/stdctrls.h"
#include "tests/platform/vcl/formfixture.h"

namespace {

using StdListsTest = TFormTest;

// Adds a 120x100 list at (10,10) holding "Item 0" up to "Item Count-1".
TListBox* AddList(TFormTest& T, int Count, const char* Name = "List") {
    auto* List = T.Add<TListBox>(10, 10, 120, 100, Name);
    for (int I = 0; I < Count; ++I) List->GetItems()->Add("Item " + std::to_string(I));
    return List;
}

// The centre of item Index in the list's client coordinates.
POINT ItemCentre(TListBox* List, Integer Index) {
    const TRect R = List->ItemRect(Index);
    return POINT{(R.left + R.right) / 2, (R.top + R.bottom) / 2};
}

TEST_F(StdListsTest, ListBoxItemsArePickedWithTheMouseAndKeysAndSurviveANewWindow) {
    // 30 items do not fit in 100 pixels, so End must scroll. Mouse and key picks each count as a
    // click.
    auto* List = AddList(*this, 30);
    int Clicks = 0;
    List->SetOnClick([&](TObject*) { ++Clicks; });
    EXPECT_EQ(SendMessage(List->GetHandle(), LB_GETCOUNT, 0, 0), 30);
    const POINT P = ItemCentre(List, 2);
    ClickAt(List, P.x, P.y);
    EXPECT_EQ(List->GetItemIndex(), 2);
    EXPECT_EQ(Clicks, 1);
    ZynKeyPress(VK_END);
    ZynPumpMessages();
    EXPECT_EQ(List->GetItemIndex(), 29);
    EXPECT_GT(List->GetTopIndex(), 0);  // scrolled to show the last item
    EXPECT_EQ(Clicks, 2);
    ZynKeyPress(VK_UP);
    ZynPumpMessages();
    EXPECT_EQ(List->GetItemIndex(), 28);
    EXPECT_EQ(Clicks, 3);
    List->SetTopIndex(0);
    // With the first item deleted, "Item 1" comes first and the valid indexes are 0 to 28, so 29
    // is out of range.
    List->GetItems()->Delete(0);
    EXPECT_EQ(SendMessage(List->GetHandle(), LB_GETCOUNT, 0, 0), 29);
    // Setting from code is no click.
    List->SetItemIndex(5);
    EXPECT_EQ(Clicks, 3);
    // The items must survive the new window.
    List->SetMultiSelect(true);  // a new window with the same items
    EXPECT_EQ(SendMessage(List->GetHandle(), LB_GETCOUNT, 0, 0), 29);
    EXPECT_EQ(List->GetItems()->Get(0), "Item 1");
    EXPECT_THROW(List->GetSelected(29), EListError);
}

TEST_F(StdListsTest, SortedListsKeepWindowAndItemsInTheSameOrder) {
    auto* List = AddList(*this, 0);
    // Sorting ignores case: "Apple", "banana", "fig", "pear", "Zucchini". Add returns the sorted
    // place, so "banana" lands at 1.
    for (const char* S : {"pear", "Apple", "fig"}) List->GetItems()->Add(S);
    List->SetSorted(true);
    EXPECT_EQ(List->GetItems()->Add("banana"), 1);
    List->GetItems()->Add("Zucchini");
    const char* Expected[] = {"Apple", "banana", "fig", "pear", "Zucchini"};
    char Buffer[32];
    for (Integer I = 0; I < 5; ++I) {
        EXPECT_EQ(List->GetItems()->Get(I), Expected[I]);
        SendMessage(List->GetHandle(), LB_GETTEXT, I, reinterpret_cast<LPARAM>(Buffer));
        EXPECT_STREQ(Buffer, Expected[I]);
    }
}

TEST_F(StdListsTest, MultiSelectTogglesAndExtendedSelectTakesRanges) {
    struct Case {
        bool Extended;
        UINT SecondModifiers;
        std::vector<bool> Selected;  // items 0..4 after clicking item 1, then item 3
    };
    const Case Cases[] = {
        {false, 0, {false, true, false, true, false}},
        {true, 0, {false, false, false, true, false}},
        {true, ZYN_SHIFT, {false, true, true, true, false}},
        {true, ZYN_CTRL, {false, true, false, true, false}},
    };
    for (const Case& C : Cases) {
        auto* List = AddList(*this, 5);
        List->SetMultiSelect(true);
        List->SetExtendedSelect(C.Extended);
        ClickAt(List, ItemCentre(List, 1).x, ItemCentre(List, 1).y);
        ZynMouseClick(List->ClientToScreen(ItemCentre(List, 3)), zmbLeft, C.SecondModifiers);
        ZynPumpMessages();
        std::vector<bool> Seen;
        for (Integer I = 0; I < 5; ++I) Seen.push_back(List->GetSelected(I));
        EXPECT_EQ(Seen, C.Selected) << C.Extended << " " << C.SecondModifiers;
        // ItemIndex follows the last click in every mode, and SetSelected works in every mode.
        EXPECT_EQ(List->GetItemIndex(), 3);
        List->SetSelected(0, true);
        EXPECT_TRUE(List->GetSelected(0));
        // Each case builds a new list in the same place, so this one is removed before the next
        // case's clicks land there.
        delete List;
    }
}

TEST_F(StdListsTest, OwnerDrawnListsPaintThroughOnDrawItemOnTheirCanvas) {
    auto* List = AddList(*this, 0);
    List->SetStyle(lbOwnerDrawVariable);
    // Item 0 is 30 pixels high and the others are 12, so item 1 spans 30 to 42, as checked below.
    List->SetOnMeasureItem(
        [](TWinControl*, Integer Index, Integer& Height) { Height = Index == 0 ? 30 : 12; });
    std::vector<Integer> Drawn;
    List->SetOnDrawItem([&](TWinControl* Control, Integer Index, TRect Rect, TOwnerDrawState S) {
        Drawn.push_back(Index);
        TCanvas* Canvas = static_cast<TListBox*>(Control)->GetCanvas();
        // Selected items are painted red, item 0 lime, and the rest blue, so pixels show both the
        // row heights and the selection.
        Canvas->GetBrush()->SetColor(S.Contains(odSelected) ? clRed : Index == 0 ? clLime : clBlue);
        Canvas->FillRect(Rect);
    });
    for (const char* S : {"tall", "short", "short"}) List->GetItems()->Add(S);
    Repaint();
    EXPECT_EQ(List->ItemRect(0).bottom, 30);
    EXPECT_EQ(List->ItemRect(1).bottom, 42);
    EXPECT_EQ(PixelAt(List, 30, 20), RGB(0, 255, 0));  // inside the client edge
    EXPECT_EQ(PixelAt(List, 30, 38), RGB(0, 0, 255));
    EXPECT_FALSE(Drawn.empty());
    ClickAt(List, 30, 38);
    EXPECT_EQ(List->GetItemIndex(), 1);
    // Clicking item 1 repaints it as selected.
    EXPECT_EQ(PixelAt(List, 30, 38), RGB(255, 0, 0));
}

TEST_F(StdListsTest, ComboBoxesDropDownPickAndType) {
    auto* Combo = Add<TComboBox>(10, 10, 150, 21, "Combo");
    Combo->SetStyle(csDropDownList);
    for (const char* S : {"red", "green", "blue"}) Combo->GetItems()->Add(S);
    std::vector<String> Events;
    Combo->SetOnDropDown([&](TObject*) { Events.push_back("drop"); });
    Combo->SetOnCloseUp([&](TObject*) { Events.push_back("close"); });
    Combo->SetOnSelect([&](TObject*) { Events.push_back("select " + Combo->GetText()); });
    Combo->SetOnChange([&](TObject*) { Events.push_back("change"); });
    // The combo is 150 wide, so x 140 hits its drop button.
    ClickAt(Combo, 140, 10);  // the button
    EXPECT_TRUE(Combo->GetDroppedDown());
    // From no item, two Down presses reach index 1, "green", and Return closes the list.
    ZynKeyPress(VK_DOWN);
    ZynKeyPress(VK_DOWN);
    ZynKeyPress(VK_RETURN);
    ZynPumpMessages();
    EXPECT_FALSE(Combo->GetDroppedDown());
    EXPECT_EQ(Combo->GetItemIndex(), 1);
    EXPECT_EQ(Combo->GetText(), "green");
    EXPECT_EQ(Events.front(), "drop");
    EXPECT_NE(std::find(Events.begin(), Events.end(), "select green"), Events.end());
    EXPECT_NE(std::find(Events.begin(), Events.end(), "close"), Events.end());

    // Typed into: the text changes, no item is chosen.
    Combo->SetStyle(csDropDown);
    // Changing the style gives a new window, and the chosen item stays.
    EXPECT_EQ(Combo->GetItemIndex(), 1);  // kept by the new window
    Events.clear();
    Combo->SetItemIndex(-1);
    Combo->SetText("");
    ClickAt(Combo, 20, 10);
    ZynTypeText("teal");
    ZynPumpMessages();
    EXPECT_EQ(Combo->GetText(), "teal");
    EXPECT_EQ(Combo->GetItemIndex(), -1);
    // Exactly four changes, one per typed letter, so setting the index and text from code adds
    // none.
    EXPECT_EQ(std::count(Events.begin(), Events.end(), "change"), 4);
}

TEST_F(StdListsTest, MemoLinesAreTheWindowText) {
    auto* Memo = Add<TMemo>(10, 10, 200, 100, "Memo");
    Memo->GetLines()->Add("first");
    Memo->GetLines()->Add("second");
    // Lines are joined with CRLF and no break follows the last one.
    EXPECT_EQ(Memo->GetText(), "first\r\nsecond");
    Memo->GetLines()->Insert(1, "");
    EXPECT_EQ(Memo->GetLines()->GetCount(), 3);
    Memo->GetLines()->Add("");
    EXPECT_EQ(Memo->GetLines()->GetCount(), 4);  // an empty last line is kept
    Memo->GetLines()->Clear();
    ClickAt(Memo, 5, 5);
    // The typed Return splits the text into two lines, so Get(2) is past the end.
    ZynTypeText("one\rtwo");
    ZynPumpMessages();
    ASSERT_EQ(Memo->GetLines()->GetCount(), 2);
    EXPECT_EQ(Memo->GetLines()->Get(1), "two");
    EXPECT_THROW(Memo->GetLines()->Get(2), EListError);
    // The new window must keep the text.
    Memo->SetScrollBars(ssVertical);  // a new window, same text
    EXPECT_EQ(Memo->GetLines()->Get(0), "one");
    EXPECT_TRUE(GetWindowLong(Memo->GetHandle(), GWL_STYLE) & WS_VSCROLL);
}

TEST_F(StdListsTest, MemoWordWrapShowsALongLineOnSeveralRows) {
    auto* Memo = Add<TMemo>(10, 10, 120, 100, "Memo");
    ClickAt(Memo, 5, 5);
    const String Typed = "a memo wraps its long lines at the spaces between words";
    ZynTypeText(Typed);
    ZynPumpMessages();
    HWND W = Memo->GetHandle();
    EXPECT_EQ(Memo->GetText(), Typed);  // no line breaks are added
    EXPECT_EQ(Memo->GetLines()->GetCount(), 1);
    // A 120-pixel memo breaks the sentence into at least three rows, while the text and Lines
    // still hold one line.
    const auto Rows = SendMessage(W, EM_GETLINECOUNT, 0, 0);
    EXPECT_GE(Rows, 3);
    // Ink on the second row: the text shows there.
    const auto Second = SendMessage(W, EM_LINEINDEX, 1, 0);
    // Top is the y of the second row's first character, and InkOnRow scans a band Top pixels high
    // from Y0.
    const int Top = HIWORD(SendMessage(W, EM_POSFROMCHAR, static_cast<WPARAM>(Second), 0));
    const auto InkOnRow = [&](int Y0) {
        int N = 0;
        for (int Y = Y0; Y < Y0 + Top; ++Y)
            for (int X = 0; X < 100; ++X) {
                const COLORREF C = PixelAt(Memo, X, Y);  // glyphs are anti-aliased
                // A pixel counts as ink when each of its three colour bytes is below 0x60.
                N += (C & 0xFF) < 0x60 && ((C >> 8) & 0xFF) < 0x60 && ((C >> 16) & 0xFF) < 0x60;
            }
        return N;
    };
    EXPECT_GT(InkOnRow(Top), 5);
    // Down moves the caret to the next row of the same line.
    ZynKeyPress(VK_HOME, ZYN_CTRL);
    ZynKeyPress(VK_DOWN);
    ZynPumpMessages();
    // Ctrl+Home moves to the start, and Down moves to the first character of the second row, index
    // Second.
    EXPECT_EQ(Memo->GetSelStart(), Second);
    // Without word wrap the line stays on one row.
    Memo->SetWordWrap(false);
    ZynPumpMessages();
    EXPECT_EQ(SendMessage(Memo->GetHandle(), EM_GETLINECOUNT, 0, 0), 1);
    // Without wrap only one row is shown, so the band of the second row holds no ink.
    EXPECT_EQ(InkOnRow(Top), 0);
    EXPECT_EQ(Memo->GetText(), Typed);
}

TEST_F(StdListsTest, ScrollBarsMoveByClicksWithinTheirRange) {
    auto* Bar = Add<TScrollBar>(10, 10, 200, 17, "Bar");
    // Position 50 in a range of 0 to 100.
    Bar->SetParams(50, 0, 100);
    Bar->SetLargeChange(10);
    Bar->SetSmallChange(2);
    std::vector<Integer> Changes;
    Bar->SetOnChange([&](TObject*) { Changes.push_back(Bar->GetPosition()); });
    Bar->SetOnScroll([&](TObject*, TScrollCode Code, Integer& Pos) {
        if (Code == scLineUp) Pos = 0;  // the handler may move it elsewhere
    });
    ClickAt(Bar, 195, 8);  // the right arrow
    ClickAt(Bar, 180, 8);  // the track right of the thumb
    ClickAt(Bar, 3, 8);    // the left arrow, sent to 0 by OnScroll
    // The right arrow adds the small change: 50+2=52. The track adds the large change: 52+10=62.
    // The left arrow is set to 0 by OnScroll.
    EXPECT_EQ(Changes, (std::vector<Integer>{52, 62, 0}));
    EXPECT_EQ(GetScrollPos(Bar->GetHandle(), SB_CTL), 0);
    Bar->SetPageSize(20);
    Bar->SetPosition(100);
    // With a page of 20, the highest position is 100-20+1=81, and a larger value is clamped to it.
    EXPECT_EQ(Bar->GetPosition(), 81);
    // A minimum above the maximum is refused.
    EXPECT_THROW(Bar->SetParams(0, 10, 5), EInvalidOperation);
}

TEST_F(StdListsTest, FormFilesHoldListsMemosScrollBarsAndTabOrder) {
    RegisterClass<TForm>();
    auto* List = AddList(*this, 2);
    List->SetStyle(lbOwnerDrawFixed);
    List->SetItemHeight(20);
    auto* Combo = Add<TComboBox>(150, 10, 100, 21, "Combo");
    Combo->SetStyle(csDropDownList);
    Combo->GetItems()->Add("one");
    Combo->GetItems()->Add("two");
    Combo->SetItemIndex(1);
    auto* Memo = Add<TMemo>(10, 120, 150, 60, "Memo");
    Memo->GetLines()->SetText("a\nb");
    Memo->SetWordWrap(false);
    auto* Bar = Add<TScrollBar>(10, 200, 17, 100, "Bar");
    Bar->SetKind(sbVertical);
    Bar->SetParams(30, 10, 90);
    Bar->SetTabStop(false);
    // Moving the memo to tab order 0 must be kept by the form file.
    Memo->SetTabOrder(0);

    const String Text = ComponentToText(Form.get());
    for (const char* Expected :
         {"object List: TListBox", "Style = lbOwnerDrawFixed", "ItemHeight = 20", "'Item 1'",
          "Style = csDropDownList", "ItemIndex = 1", "WordWrap = False", "Kind = sbVertical",
          "Position = 30", "TabStop = False", "TabOrder = 0"})
        EXPECT_NE(Text.find(Expected), String::npos) << Expected << "\n" << Text;
    std::unique_ptr<TComponent> Copy(TextToComponent(Text));
    auto* Read = dynamic_cast<TForm*>(Copy.get());
    ASSERT_TRUE(Read);
    auto* ReadCombo = dynamic_cast<TComboBox*>(Read->FindComponent("Combo"));
    // The read combo shows the text of item 1, "two", taken from ItemIndex.
    EXPECT_EQ(ReadCombo->GetText(), "two");
    EXPECT_EQ(dynamic_cast<TMemo*>(Read->FindComponent("Memo"))->GetTabOrder(), 0);
    EXPECT_EQ(dynamic_cast<TScrollBar*>(Read->FindComponent("Bar"))->GetPosition(), 30);
    // The copy must write the same text, so the round trip keeps every property.
    EXPECT_EQ(ComponentToText(Read), Text);
}

}  // namespace
