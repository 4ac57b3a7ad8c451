// BUTTON and STATIC driven by injected mouse and keys: states, notifications and pixels.
#include <gtest/gtest.h>

#include "tests/platform/win32/stdctrls_fixture.h"

namespace {

using ButtonTest = TControlTest;

TEST_F(ButtonTest, ClicksStepTheCheckStateOfEachKind) {
    struct {
        DWORD Style;
        // Auto check box toggles 1, 0, 1; auto three-state cycles 1, 2, 0; the other kinds stay 0.
        std::vector<LRESULT> After;  // the check state after each of three clicks
    } Cases[] = {
        {BS_AUTOCHECKBOX, {1, 0, 1}}, {BS_AUTO3STATE, {1, 2, 0}},
        {BS_CHECKBOX, {0, 0, 0}},  // a plain check box leaves the state to its parent
        {BS_3STATE, {0, 0, 0}},       {BS_PUSHBUTTON, {0, 0, 0}},
    };
    for (const auto& C : Cases) {
        HWND B = Make("BUTTON", C.Style, RECT{10, 10, 150, 35}, "Option");
        for (size_t I = 0; I < C.After.size(); ++I) {
            Click(B, 30, 12);
            EXPECT_EQ(SendMessage(B, BM_GETCHECK, 0, 0), C.After[I]) << C.Style << " click " << I;
        }
        // Every kind notifies once per click, whether or not it changed its state.
        EXPECT_EQ(CountNotes(B, BN_CLICKED), 3) << C.Style;
        // A click leaves the focus on the button.
        EXPECT_EQ(GetFocus(), B);
        // Destroyed so the next case's button takes the same place.
        DestroyWindow(B);
    }
}

TEST_F(ButtonTest, PushButtonPressesWithMouseAndSpaceAndPaintsItsState) {
    HWND B = Make("BUTTON", BS_DEFPUSHBUTTON, RECT{20, 20, 120, 45}, "OK");
    // Raised, inside the default button's dark frame.
    EXPECT_EQ(Pixel(B, 0, 0), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(Pixel(B, 1, 1), GetSysColor(COLOR_3DLIGHT));
    EXPECT_GT(CountInk(B, RECT{30, 5, 70, 20}), 5);

    // Pressing and leaving the button before the release does not click.
    ZynMouseDrag(At(B, 50, 12), At(B, 200, 12));
    ZynPumpMessages();
    EXPECT_TRUE(Notes(B).empty());

    SetFocus(B);
    keybd_event(VK_SPACE, 0, 0, 0);
    ZynPumpMessages();
    // While the space key is down the button stays pushed.
    EXPECT_TRUE(SendMessage(B, BM_GETSTATE, 0, 0) & BST_PUSHED);
    EXPECT_EQ(Pixel(B, 1, 1), GetSysColor(COLOR_BTNSHADOW));  // pushed: a flat shadow frame
    keybd_event(VK_SPACE, 0, KEYEVENTF_KEYUP, 0);
    ZynPumpMessages();
    EXPECT_EQ(Notes(B), std::vector<int>{BN_CLICKED});
    // After release only the focus bit remains.
    EXPECT_EQ(SendMessage(B, BM_GETSTATE, 0, 0), BST_FOCUS);

    Click(B, 50, 12);
    SendMessage(B, BM_CLICK, 0, 0);
    // The space press, the click and BM_CLICK make three.
    EXPECT_EQ(CountNotes(B, BN_CLICKED), 3);
    EXPECT_EQ(SendMessage(B, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    // TRUE redraws at once, so the lost default frame shows in the next pixel.
    SendMessage(B, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    EXPECT_EQ(Pixel(B, 0, 0), GetSysColor(COLOR_3DLIGHT));  // no default frame any more
}

TEST_F(ButtonTest, AutoRadioButtonsCheckOneOfTheirGroup) {
    HWND A = Make("BUTTON", BS_AUTORADIOBUTTON | WS_GROUP, RECT{10, 10, 150, 30}, "A", 1);
    HWND B = Make("BUTTON", BS_AUTORADIOBUTTON, RECT{10, 30, 150, 50}, "B", 2);
    HWND C = Make("BUTTON", BS_AUTORADIOBUTTON, RECT{10, 50, 150, 70}, "C", 3);
    // WS_GROUP starts a group: A, B, C form one, D another.
    HWND D = Make("BUTTON", BS_AUTORADIOBUTTON | WS_GROUP, RECT{10, 80, 150, 100}, "D", 4);
    // D is checked first to show that clicks in the first group leave it alone.
    SendMessage(D, BM_SETCHECK, BST_CHECKED, 0);
    Click(A, 5, 10);
    Click(C, 5, 10);
    EXPECT_EQ(SendMessage(A, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessage(B, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessage(C, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessage(D, BM_GETCHECK, 0, 0), BST_CHECKED);  // another group
    // The dot of the checked radio button, in the window text colour.
    EXPECT_EQ(Pixel(C, 6, 10), GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(Pixel(A, 6, 10), GetSysColor(COLOR_WINDOW));
}

TEST_F(ButtonTest, OwnerDrawButtonsAskTheParentToPaint) {
    std::vector<DRAWITEMSTRUCT> Draws;
    Parent->Answer = [&](UINT Msg, WPARAM, LPARAM L, LRESULT& R) {
        if (Msg != WM_DRAWITEM) return false;
        const auto* D = reinterpret_cast<const DRAWITEMSTRUCT*>(L);
        Draws.push_back(*D);
        // COLORREF is 0x00BBGGRR, so 0x0000FF is red while selected and 0x00FF00 green otherwise.
        HBRUSH Red = CreateSolidBrush((D->itemState & ODS_SELECTED) ? 0x0000FF : 0x00FF00);
        FillRect(D->hDC, &D->rcItem, Red);
        DeleteObject(Red);
        R = TRUE;
        return true;
    };
    HWND B = Make("BUTTON", BS_OWNERDRAW, RECT{10, 10, 60, 40}, "", 7);
    // Creating the button alone already asks the parent to draw.
    ASSERT_FALSE(Draws.empty());
    EXPECT_EQ(Draws.back().CtlType, ODT_BUTTON);
    EXPECT_EQ(Draws.back().CtlID, 7u);
    EXPECT_EQ(Draws.back().hwndItem, B);
    EXPECT_EQ(Pixel(B, 25, 15), 0x00FF00u);
    ZynMouseMoveTo(At(B, 25, 15));
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    ZynPumpMessages();
    // With the button held down it is drawn selected, in red.
    EXPECT_EQ(Pixel(B, 25, 15), 0x0000FFu);
    EXPECT_TRUE(Draws.back().itemState & ODS_FOCUS);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    ZynPumpMessages();
    EXPECT_EQ(CountNotes(B, BN_CLICKED), 1);
    // The answer captures the local Draws, so it is removed before the test returns.
    Parent->Answer = nullptr;
}

TEST_F(ButtonTest, GroupBoxAndStaticsPaintTextAndFrames) {
    HWND G = Make("BUTTON", BS_GROUPBOX, RECT{10, 10, 200, 100}, "Group");
    // Etched: a shadow column, then a highlight column beside it.
    EXPECT_EQ(Pixel(G, 0, 50), GetSysColor(COLOR_BTNSHADOW));  // etched frame
    EXPECT_EQ(Pixel(G, 1, 50), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_GT(CountInk(G, RECT{8, 0, 50, 14}), 5);

    struct {
        DWORD Style;
        int InkLeft, InkRight;  // columns that hold text ink
    } Aligned[] = {{SS_LEFT, 0, 40}, {SS_CENTER, 60, 140}, {SS_RIGHT, 160, 200}};
    int Row = 0;
    for (const auto& C : Aligned) {
        HWND S = Make("STATIC", C.Style, RECT{180, 110 + 25 * Row, 380, 130 + 25 * Row}, "Label");
        ++Row;
        EXPECT_GT(CountInk(S, RECT{C.InkLeft, 0, C.InkRight, 20}), 5) << C.Style;
        // All ink of the row lies in the expected columns, so none falls outside.
        EXPECT_EQ(CountInk(S, RECT{0, 0, 200, 20}), CountInk(S, RECT{C.InkLeft, 0, C.InkRight, 20}))
            << C.Style;
    }
    // Word wrap: a long text takes a second line.
    HWND Wrap = Make("STATIC", SS_LEFT, RECT{210, 40, 270, 80}, "one two three four");
    // Ink in the second text row, from 14 to 28, shows the wrap.
    EXPECT_GT(CountInk(Wrap, RECT{0, 14, 60, 28}), 5);
    HWND Frame = Make("STATIC", SS_BLACKFRAME, RECT{10, 110, 60, 160});
    // Pixel 20 down the left edge is on the frame's outline.
    EXPECT_EQ(Pixel(Frame, 0, 20), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(Pixel(Frame, 20, 20), GetSysColor(COLOR_WINDOW));  // frames leave the inside
}

}  // namespace
