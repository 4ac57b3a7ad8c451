// The string grid: moved by injected keys and clicks, edited in place by typing, and painted.
#include <gtest/gtest.h>

#include "platform/vcl/grids.h"
#include "platform/win32/stdctrls.h"
#include "tests/platform/vcl/formfixture.h"

namespace {

class GridsTest : public TFormTest {
protected:
    TStringGrid* MakeGrid() {
        auto* Grid = Add<TStringGrid>(10, 10, 330, 130, "Grid");
        Grid->SetColCount(6);
        Grid->SetRowCount(20);
        Grid->SetDefaultColWidth(60);
        Grid->SetDefaultRowHeight(20);
        ClickAt(Grid, 70, 30);  // the focus, on cell 1, 1
        return Grid;
    }
    static void Press(Byte Key, UINT Modifiers = 0) {
        ZynKeyPress(Key, Modifiers);
        ZynPumpMessages();
    }
};

TEST_F(GridsTest, KeysMoveTheCurrentCellWithinTheScrollableCells) {
    TStringGrid* Grid = MakeGrid();
    Grid->SetOptions(Grid->GetOptions() + TGridOptions{goTabs});
    struct Step {
        Byte Key;
        UINT Modifiers;
        Integer Col, Row;
    } Steps[] = {  // a page is the 4 rows that show whole above the horizontal scroll bar
        {VK_RIGHT, 0, 2, 1},       {VK_DOWN, 0, 2, 2},        {VK_LEFT, 0, 1, 2},
        {VK_LEFT, 0, 1, 2},                            // the fixed column is not entered
        {VK_END, 0, 5, 2},         {VK_TAB, 0, 1, 3},  // Tab wraps to the next row
        {VK_TAB, ZYN_SHIFT, 5, 2}, {VK_HOME, 0, 1, 2},        {VK_NEXT, 0, 1, 6},
        {VK_PRIOR, 0, 1, 2},       {VK_END, ZYN_CTRL, 5, 19}, {VK_HOME, ZYN_CTRL, 1, 1},
        {VK_UP, 0, 1, 1},
    };
    for (const Step& S : Steps) {
        Press(S.Key, S.Modifiers);
        EXPECT_EQ(Grid->GetCol(), S.Col) << "key " << int(S.Key);
        EXPECT_EQ(Grid->GetRow(), S.Row) << "key " << int(S.Key);
    }
    Press(VK_END, ZYN_CTRL);  // scrolled so that the last row shows
    EXPECT_GT(Grid->GetTopRow(), 1);
    EXPECT_GT(Grid->CellRect(5, 19).bottom, 0);
    EXPECT_EQ(Grid->CellRect(5, 1).bottom, 0);
    Press(VK_HOME, ZYN_CTRL);
    Press(VK_RIGHT, ZYN_SHIFT);  // Shift extends the selection
    Press(VK_DOWN, ZYN_SHIFT);
    EXPECT_EQ(Grid->GetSelection(), (TGridRect{1, 1, 2, 2}));
}

TEST_F(GridsTest, OnSelectCellCanRefuseAndMouseSelectsRanges) {
    TStringGrid* Grid = MakeGrid();
    Grid->SetOnSelectCell([](TObject*, Integer C, Integer, bool& Can) { Can = C != 3; });
    Press(VK_RIGHT);
    Press(VK_RIGHT);  // into column 3: refused
    EXPECT_EQ(Grid->GetCol(), 2);
    Grid->SetOnSelectCell(nullptr);
    const TRect From = Grid->CellRect(1, 2), To = Grid->CellRect(3, 4);
    ZynMouseDrag(Grid->ClientToScreen(POINT{From.left + 5, From.top + 5}),
                 Grid->ClientToScreen(POINT{To.left + 5, To.top + 5}));
    ZynPumpMessages();
    EXPECT_EQ(Grid->GetSelection(), (TGridRect{1, 2, 3, 4}));
    Repaint();
    const TRect Selected = Grid->CellRect(2, 3), Current = Grid->CellRect(3, 4);
    EXPECT_EQ(PixelAt(Grid, Selected.left + 30, Selected.top + 10), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(PixelAt(Grid, Current.left + 30, Current.top + 10), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(PixelAt(Grid, Selected.right, Selected.top + 5), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(PixelAt(Grid, 60, 5), ColorRefOf(clBlack));  // the fixed cells' line
    Grid->SetOptions(Grid->GetOptions() + TGridOptions{goRowSelect});
    EXPECT_EQ(Grid->GetSelection().Right, 5);
}

TEST_F(GridsTest, TypingEditsTheCellInPlace) {
    TStringGrid* Grid = MakeGrid();
    Grid->SetCells(1, 1, "old");
    std::vector<String> Stored;
    Grid->SetOnSetEditText(
        [&](TObject*, Integer, Integer, const String& V) { Stored.push_back(V); });
    ZynTypeText("abc");  // not editable yet
    ZynPumpMessages();
    EXPECT_FALSE(Grid->GetEditorMode());
    Grid->SetOptions(Grid->GetOptions() + TGridOptions{goEditing});
    ZynTypeText("new\r");  // typing starts the editor with what is typed; Enter keeps it
    ZynPumpMessages();
    EXPECT_EQ(Grid->GetCells(1, 1), "new");
    EXPECT_FALSE(Grid->GetEditorMode());
    EXPECT_TRUE(Grid->Focused());
    Press(VK_F1 + 1);  // F2 edits the text there
    EXPECT_TRUE(Grid->GetEditorMode());
    EXPECT_EQ(Grid->GetInplaceEditor()->GetText(), "new");
    ZynTypeText("zzz");
    Press(VK_ESCAPE);  // dropped
    EXPECT_EQ(Grid->GetCells(1, 1), "new");
    Grid->SetOnGetEditText([](TObject*, Integer, Integer, String& V) { V = "<" + V + ">"; });
    Press(VK_RETURN);
    EXPECT_EQ(Grid->GetInplaceEditor()->GetText(), "<new>");
    Press(VK_END);  // the caret to the end of the editor's text
    ZynTypeText("!");
    Press(VK_DOWN);  // kept, and on to the next row
    EXPECT_EQ(Grid->GetCells(1, 1), "<new>!");
    EXPECT_EQ(Grid->GetRow(), 2);
    EXPECT_EQ(Stored, (std::vector<String>{"new", "<new>!"}));
    Grid->GetCols(2)->SetText("\nb\nc");  // line by line, the empty one too
    EXPECT_EQ(Grid->GetCells(2, 0), "");
    EXPECT_EQ(Grid->GetCells(2, 1), "b");
    EXPECT_EQ(Grid->GetRows(1)->Get(1), "<new>!");
    Repaint();
    int Ink = 0;
    const TRect Cell = Grid->CellRect(1, 1);
    for (int Y = Cell.top; Y < Cell.bottom; ++Y)
        for (int X = Cell.left; X < Cell.right; ++X)
            Ink += PixelAt(Grid, X, Y) == GetSysColor(COLOR_WINDOWTEXT);
    EXPECT_GT(Ink, 10);
}

TEST_F(GridsTest, OnDrawCellPaintsOverOrInsteadOfTheDefault) {
    TStringGrid* Grid = MakeGrid();
    Grid->SetCells(2, 2, "text");
    std::vector<TGridDrawState> States;
    Grid->SetOnDrawCell([&](TObject*, Integer C, Integer R, TRect Rect, TGridDrawState State) {
        if (C == 2 && R == 2) {
            Grid->GetCanvas()->GetBrush()->SetColor(clLime);
            Grid->GetCanvas()->FillRect(Rect);
        }
        if (R == 1 && C <= 1) States.push_back(State);
    });
    Repaint();
    const TRect Cell = Grid->CellRect(2, 2), Other = Grid->CellRect(3, 3);
    EXPECT_EQ(PixelAt(Grid, Cell.left + 30, Cell.top + 5), ColorRefOf(clLime));
    EXPECT_EQ(PixelAt(Grid, Other.left + 30, Other.top + 5), GetSysColor(COLOR_WINDOW));
    ASSERT_GE(States.size(), 2u);
    EXPECT_TRUE(States[0].Contains(gdFixed));
    EXPECT_TRUE(States[1].Contains(gdFocused));
    Grid->SetDefaultDrawing(false);  // only what the handler draws: no text, no fixed face
    Grid->SetCells(2, 2, "");
    Grid->SetOnDrawCell(nullptr);
    Repaint();
    const TRect Fixed = Grid->CellRect(0, 3);
    EXPECT_EQ(PixelAt(Grid, Fixed.left + 30, Fixed.top + 5), GetSysColor(COLOR_WINDOW));
}

TEST_F(GridsTest, ScrollBarsShowWhatDoesNotFitAndScrollIt) {
    TStringGrid* Grid = MakeGrid();
    const HWND W = Grid->GetHandle();
    const DWORD Style = static_cast<DWORD>(GetWindowLong(W, GWL_STYLE));
    EXPECT_TRUE(Style & WS_VSCROLL);
    EXPECT_TRUE(Style & WS_HSCROLL);
    EXPECT_EQ(Grid->GetClientWidth(), 330 - GetSystemMetrics(SM_CXVSCROLL));
    SCROLLINFO SI{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(W, SB_VERT, &SI);
    EXPECT_EQ(SI.nMin, 1);
    EXPECT_EQ(SI.nMax, 19);
    EXPECT_EQ(SI.nPage, 4u);  // the last four rows fit

    // The down arrow of the vertical bar scrolls a row; the track below the thumb a page.
    const auto ClickWindowAt = [&](POINT Origin, int X, int Y) {
        ZynMouseClick(POINT{Origin.x + X, Origin.y + Y});
        ZynPumpMessages();
    };
    const int Arrow = GetSystemMetrics(SM_CXVSCROLL);  // the arrows are square
    const int BarX = 330 - GetSystemMetrics(SM_CXVSCROLL) / 2;
    const int BarBottom = 130 - GetSystemMetrics(SM_CYHSCROLL);
    const POINT Origin = Grid->ClientToScreen(POINT{0, 0});  // the window's top left: no border
    ClickWindowAt(Origin, BarX, BarBottom - Arrow / 2);
    EXPECT_EQ(Grid->GetTopRow(), 2);
    ClickWindowAt(Origin, BarX, BarBottom - Arrow - 4);
    EXPECT_EQ(Grid->GetTopRow(), 6);
    EXPECT_EQ(GetScrollPos(W, SB_VERT), 6);
    Grid->SetRow(19);  // keys and code keep the bar in step
    EXPECT_EQ(GetScrollPos(W, SB_VERT), Grid->GetTopRow());
    EXPECT_EQ(Grid->GetTopRow(), 16);

    // Fewer rows and columns than the room: the bars go and the client area grows again.
    Grid->SetRowCount(3);
    Grid->SetColCount(3);
    EXPECT_FALSE(GetWindowLong(W, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL));
    EXPECT_EQ(Grid->GetClientWidth(), 330);
    Grid->SetScrollBars(ssNone);
    Grid->SetRowCount(50);
    EXPECT_FALSE(GetWindowLong(W, GWL_STYLE) & WS_VSCROLL);
}

TEST_F(GridsTest, ColumnsAndRowsAreSizedByDraggingTheirLinesInTheFixedCells) {
    TStringGrid* Grid = MakeGrid();
    const auto Drag = [&](POINT From, POINT To) {
        ZynMouseDrag(Grid->ClientToScreen(From), Grid->ClientToScreen(To));
        ZynPumpMessages();
    };
    const int Line = Grid->CellRect(1, 0).right;  // the right line of column 1
    Drag(POINT{Line, 10}, POINT{Line + 25, 10});
    EXPECT_EQ(Grid->GetColWidths(1), 60);  // not without goColSizing
    Grid->SetOptions(Grid->GetOptions() + TGridOptions{goColSizing, goRowSizing});
    Drag(POINT{Line, 10}, POINT{Line + 25, 10});
    EXPECT_EQ(Grid->GetColWidths(1), 85);
    EXPECT_EQ(Grid->CellRect(2, 0).left, Line + 25 + 1);
    Drag(POINT{Grid->CellRect(2, 0).right + 1, 10}, POINT{0, 10});  // never below one pixel
    EXPECT_EQ(Grid->GetColWidths(2), 1);
    const int RowLine = Grid->CellRect(0, 1).bottom;
    Drag(POINT{10, RowLine}, POINT{10, RowLine - 8});
    EXPECT_EQ(Grid->GetRowHeights(1), 12);
    EXPECT_EQ(Grid->GetCol(), 1);  // sizing selects nothing
    EXPECT_EQ(Grid->GetRow(), 1);
}

}  // namespace
