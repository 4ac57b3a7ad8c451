/*
 * Implements a string grid. Text lives in a map keyed by column and row, and an empty text means
 * the cell has no entry. Cell positions come from the fixed columns and rows plus the scrolled
 * top-left cell, each followed by a one-pixel line. The current cell and an anchor define the
 * selection, and MoveCurrent is the one place that changes them: it vetoes through OnSelectCell,
 * commits the editor, scrolls into view and repaints. Size, count and scroll changes all go
 * through GeometryChanged, which refreshes the window's scroll bars and invalidates. While the
 * in-place edit is visible, keys reach it first, and hiding it writes its text back through
 * SetCells.
 */
#include "platform/vcl/grids.h"

#include <algorithm>

#include "platform/classes/formfile.h"
#include "platform/classes/published.h"
#include "platform/win32/stdctrls.h"

// The published properties that form files read and write; the Options and Color defaults match
// what the constructor sets, so a grid left unchanged writes neither.
ZYN_PROPERTIES(TStringGrid, TControl) {
    P.Add("Visible", &TControl::GetVisible, &TControl::SetVisible).Default(true);
    P.Add("ColCount", &TStringGrid::GetColCount, &TStringGrid::SetColCount).Default(5);
    P.Add("RowCount", &TStringGrid::GetRowCount, &TStringGrid::SetRowCount).Default(5);
    P.Add("FixedCols", &TStringGrid::GetFixedCols, &TStringGrid::SetFixedCols).Default(1);
    P.Add("FixedRows", &TStringGrid::GetFixedRows, &TStringGrid::SetFixedRows).Default(1);
    P.Add("DefaultColWidth", &TStringGrid::GetDefaultColWidth, &TStringGrid::SetDefaultColWidth)
        .Default(64);
    P.Add("DefaultRowHeight", &TStringGrid::GetDefaultRowHeight, &TStringGrid::SetDefaultRowHeight)
        .Default(24);
    P.Add("DefaultDrawing", &TStringGrid::GetDefaultDrawing, &TStringGrid::SetDefaultDrawing)
        .Default(true);
    P.Add("Options", &TStringGrid::GetOptions, &TStringGrid::SetOptions)
        .Default(
            TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect});
    P.Add("Color", &TCustomControl::GetColor, &TCustomControl::SetColor).Default(clWindow);
    P.Add("ScrollBars", &TStringGrid::GetScrollBars, &TStringGrid::SetScrollBars).Default(ssBoth);
    P.Add("OnSelectCell", &TStringGrid::GetOnSelectCell, &TStringGrid::SetOnSelectCell);
    P.Add("OnDrawCell", &TStringGrid::GetOnDrawCell, &TStringGrid::SetOnDrawCell);
    P.Add("OnGetEditText", &TStringGrid::GetOnGetEditText, &TStringGrid::SetOnGetEditText);
    P.Add("OnSetEditText", &TStringGrid::GetOnSetEditText, &TStringGrid::SetOnSetEditText);
    P.Add("OnEnter", &TWinControl::GetOnEnter, &TWinControl::SetOnEnter);
    P.Add("OnExit", &TWinControl::GetOnExit, &TWinControl::SetOnExit);
    P.Add("OnKeyDown", &TWinControl::GetOnKeyDown, &TWinControl::SetOnKeyDown);
    P.Add("OnKeyPress", &TWinControl::GetOnKeyPress, &TWinControl::SetOnKeyPress);
}

namespace {

// The comma expression makes RegisterClasses run during static initialization, before any form
// file is read.
const bool Registered = (RegisterClasses<TStringGrid>(), true);

// Defined from VK_F1 so KeyDown can use it as a case label that opens the editor like Return.
constexpr Byte VK_F2 = VK_F1 + 1;

}  // namespace

// A column or row of a grid as a list of strings: its cells, read and written in place.
class TGridStrings : public TStrings {
public:
    // Grid is not owned; the lists are cached by the grid (GetCols, GetRows), so each one lives as
    // long as its grid. Column selects whether Index names a column or a row.
    TGridStrings(TStringGrid* Grid, Integer Index, bool Column)
        : FGrid(Grid), FIndex(Index), FColumn(Column) {}
    String Get(Integer I) const override {
        return FColumn ? FGrid->GetCells(FIndex, I) : FGrid->GetCells(I, FIndex);
    }
    // A column has one entry per row and a row one per column, with the fixed cells included.
    Integer GetCount() const override { return FColumn ? FGrid->FRowCount : FGrid->FColCount; }
    void Put(Integer I, const String& S) override {
        if (FColumn)
            FGrid->SetCells(FIndex, I, S);
        else
            FGrid->SetCells(I, FIndex, S);
    }
    // The list has the grid's size: inserting writes over the cells from the first empty one.
    void Insert(Integer I, const String& S) override {
        // Example with four cells a, b, empty, d and Insert(1, "x"): At stops at 2, the loop moves
        // b to cell 2, then x goes to cell 1, giving a, x, b, d. When no cell is empty, At equals
        // the count and the last cell's text is lost.
        Integer At = I;
        while (At < GetCount() && !Get(At).empty()) ++At;
        for (Integer J = std::min(At, GetCount() - 1); J > I; --J) Put(J, Get(J - 1));
        if (I < GetCount()) Put(I, S);
    }
    // Returns the index written, or the count when every cell holds text, in which case nothing is
    // written.
    Integer Add(const String& S) override {
        Integer At = 0;
        while (At < GetCount() && !Get(At).empty()) ++At;
        if (At < GetCount()) Put(At, S);
        return At;
    }
    // Shifts the later cells up one place and empties the last one.
    void Delete(Integer I) override {
        for (Integer J = I; J + 1 < GetCount(); ++J) Put(J, Get(J + 1));
        Put(GetCount() - 1, "");
    }
    // Writing empty text erases each cell's map entry (see SetCells).
    void Clear() override {
        for (Integer J = 0; J < GetCount(); ++J) Put(J, "");
    }
    // Line I goes to cell I, empty lines included; lines past the grid are dropped.
    void SetText(const String& Value) override {
        TStringList Lines;
        Lines.SetText(Value);
        for (Integer J = 0; J < GetCount(); ++J) Put(J, J < Lines.GetCount() ? Lines.Get(J) : "");
    }

private:
    TStringGrid* FGrid;
    Integer FIndex;
    bool FColumn;
};

// ---------------------------------------------------------------------------------------------
// TInplaceEdit

TInplaceEdit::TInplaceEdit(TStringGrid* Grid) : TEdit(Grid), FGrid(Grid) {
    // Stays hidden until ShowEditor places it over the current cell.
    SetVisible(false);
}

void TInplaceEdit::CreateParams(TCreateParams& Params) {
    TEdit::CreateParams(Params);
    // Drops the sunken client edge so the edit's text sits flush inside the cell rectangle.
    Params.ExStyle &= ~WS_EX_CLIENTEDGE;
}

void TInplaceEdit::KeyDown(Word& Key, TShiftState Shift) {
    TEdit::KeyDown(Key, Shift);
    // Tab counts as a grid key only when goTabs is set; otherwise it stays with the edit.
    const bool Tab = Key == VK_TAB && FGrid->FOptions.Contains(goTabs);
    if (Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_UP || Key == VK_DOWN || Tab) {
        // These keys end editing and may move the current cell; zeroing Key keeps the edit from
        // acting on them as well.
        FGrid->EditorKey(Key, Shift);
        Key = 0;
    }
}

void TInplaceEdit::KeyPress(char& Key) {
    TEdit::KeyPress(Key);
    // Drops the characters that follow Return, Escape and Tab so they are not inserted into the
    // edit's text.
    if (Key == '\r' || Key == '\x1b' || Key == '\t') Key = 0;
}

// ---------------------------------------------------------------------------------------------
// TStringGrid: size, cells and lists

TStringGrid::TStringGrid(TComponent* AOwner) : TCustomControl(AOwner) {
    // The options match the published default of Options.
    FWidth = 320;
    FHeight = 120;
    FColor = clWindow;
    FOptions = {goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
}

TStringGrid::~TStringGrid() = default;

void TStringGrid::SetColCount(Integer Value) {
    // At least one column, and FixedCols is cut to ColCount - 1 so that one scrollable column
    // remains. For example, three columns with two fixed, resized to two, leave one fixed. Widths
    // past the end are dropped, but cells outside the new size stay in the map. MoveCurrent with
    // true clamps the current cell back into range and collapses the anchor.
    FColCount = std::max<Integer>(Value, 1);
    FFixedCols = std::min(FFixedCols, FColCount - 1);
    FColWidths.resize(std::min(FColWidths.size(), static_cast<size_t>(FColCount)));
    MoveCurrent(FCurrent.X, FCurrent.Y, true);
    GeometryChanged();
}

void TStringGrid::SetRowCount(Integer Value) {
    FRowCount = std::max<Integer>(Value, 1);
    FFixedRows = std::min(FFixedRows, FRowCount - 1);
    FRowHeights.resize(std::min(FRowHeights.size(), static_cast<size_t>(FRowCount)));
    MoveCurrent(FCurrent.X, FCurrent.Y, true);
    GeometryChanged();
}

void TStringGrid::SetFixedCols(Integer Value) {
    // Clamped so that one column stays scrollable; TopLeft.X is pushed past the fixed columns so
    // the first scrolled column is never a fixed one.
    FFixedCols = std::clamp<Integer>(Value, 0, FColCount - 1);
    FTopLeft.X = std::max(FTopLeft.X, FFixedCols);
    MoveCurrent(FCurrent.X, FCurrent.Y, true);
    GeometryChanged();
}

void TStringGrid::SetFixedRows(Integer Value) {
    FFixedRows = std::clamp<Integer>(Value, 0, FRowCount - 1);
    FTopLeft.Y = std::max(FTopLeft.Y, FFixedRows);
    MoveCurrent(FCurrent.X, FCurrent.Y, true);
    GeometryChanged();
}

void TStringGrid::SetDefaultColWidth(Integer Value) {
    // Stored widths are cleared, so every column takes the new default.
    FDefaultColWidth = std::max<Integer>(Value, 0);
    FColWidths.clear();
    GeometryChanged();
}

void TStringGrid::SetDefaultRowHeight(Integer Value) {
    FDefaultRowHeight = std::max<Integer>(Value, 0);
    FRowHeights.clear();
    GeometryChanged();
}

// FColWidths only grows up to the highest column ever set; indexes past its end, and negative
// ones, get the default.
Integer TStringGrid::GetColWidths(Integer Index) const {
    const auto I = static_cast<size_t>(Index);
    return Index >= 0 && I < FColWidths.size() ? FColWidths[I] : FDefaultColWidth;
}

void TStringGrid::SetColWidths(Integer Index, Integer Value) {
    // Out-of-range indexes are ignored.
    if (Index < 0 || Index >= FColCount) return;
    // Gaps are filled with the current default. Example: no stored widths, a default of 64, and
    // SetColWidths(3, 100) give 64, 64, 64, 100.
    if (FColWidths.size() <= static_cast<size_t>(Index))
        FColWidths.resize(static_cast<size_t>(Index) + 1, FDefaultColWidth);
    FColWidths[static_cast<size_t>(Index)] = std::max<Integer>(Value, 0);
    GeometryChanged();
}

Integer TStringGrid::GetRowHeights(Integer Index) const {
    const auto I = static_cast<size_t>(Index);
    return Index >= 0 && I < FRowHeights.size() ? FRowHeights[I] : FDefaultRowHeight;
}

void TStringGrid::SetRowHeights(Integer Index, Integer Value) {
    if (Index < 0 || Index >= FRowCount) return;
    if (FRowHeights.size() <= static_cast<size_t>(Index))
        FRowHeights.resize(static_cast<size_t>(Index) + 1, FDefaultRowHeight);
    FRowHeights[static_cast<size_t>(Index)] = std::max<Integer>(Value, 0);
    GeometryChanged();
}

void TStringGrid::SetOptions(TGridOptions Value) {
    FOptions = Value;
    if (!Value.Contains(goEditing)) HideEditor(true);
    Invalidate();
}

void TStringGrid::SetDefaultDrawing(bool Value) {
    FDefaultDrawing = Value;
    Invalidate();
}

String TStringGrid::GetCells(Integer ACol, Integer ARow) const {
    auto It = FCells.find({ACol, ARow});
    return It == FCells.end() ? String() : It->second;
}

void TStringGrid::SetCells(Integer ACol, Integer ARow, const String& Value) {
    // Only non-empty texts are kept, which HasCells and WriteCells rely on.
    if (Value.empty())
        FCells.erase({ACol, ARow});
    else
        FCells[{ACol, ARow}] = Value;
    const TRect R = CellRect(ACol, ARow);
    // CellRect is empty for a cell that is not shown, so only a visible cell is repainted.
    if (HandleAllocated() && R.right > R.left) InvalidateRect(FHandle, &R, TRUE);
}

TStrings* TStringGrid::GetCols(Integer Index) {
    // Created on first request and kept, so the same list comes back for an index.
    auto& List = FColLists[Index];
    if (!List) List = std::make_unique<TGridStrings>(this, Index, true);
    return List.get();
}

TStrings* TStringGrid::GetRows(Integer Index) {
    auto& List = FRowLists[Index];
    if (!List) List = std::make_unique<TGridStrings>(this, Index, false);
    return List.get();
}

// Decides whether the Cells property is written at all, so a grid without text stores nothing.
bool TStringGrid::HasCells() const {
    return !FCells.empty();
}

// Form files list the cells that hold text: column, row, text, ...
void TStringGrid::DefineProperties(TFiler* Filer) {
    TCustomControl::DefineProperties(Filer);
    Filer->DefineProperty(
        "Cells", [this](TReader* R) { ReadCells(R); }, [this](TWriter* W) { WriteCells(W); },
        HasCells());
}

void TStringGrid::ReadCells(TReader* Reader) {
    Reader->ReadListBegin();
    // Each entry is a column, a row and a text, the layout that WriteCells produces. Going through
    // SetCells means an empty text erases the cell.
    while (!Reader->EndOfList()) {
        const auto Col = static_cast<Integer>(Reader->ReadInteger());
        const auto Row = static_cast<Integer>(Reader->ReadInteger());
        SetCells(Col, Row, Reader->ReadString());
    }
    Reader->ReadListEnd();
}

void TStringGrid::WriteCells(TWriter* Writer) {
    Writer->WriteListBegin();
    for (const auto& [Key, Text] : FCells) {
        Writer->WriteInteger(Key.first);
        Writer->WriteInteger(Key.second);
        Writer->WriteString(Text);
    }
    Writer->WriteListEnd();
}

// ---------------------------------------------------------------------------------------------
// Geometry

int TStringGrid::ColX(Integer ACol) const {
    // Left edge of a column: the fixed columns first, then the columns from TopLeft.X, each with
    // its one-pixel line. Example: one fixed column, widths of 64 and TopLeft.X of 3 give ColX(4)
    // = 65 + 65 = 130.
    int X = 0;
    for (Integer C = 0; C < FFixedCols && C < ACol; ++C) X += GetColWidths(C) + 1;
    for (Integer C = FTopLeft.X; C < ACol; ++C) X += GetColWidths(C) + 1;
    return X;
}

int TStringGrid::RowY(Integer ARow) const {
    int Y = 0;
    for (Integer R = 0; R < FFixedRows && R < ARow; ++R) Y += GetRowHeights(R) + 1;
    for (Integer R = FTopLeft.Y; R < ARow; ++R) Y += GetRowHeights(R) + 1;
    return Y;
}

TRect TStringGrid::CellRect(Integer ACol, Integer ARow) const {
    // Cells outside the grid get an empty rectangle.
    if (ACol < 0 || ARow < 0 || ACol >= FColCount || ARow >= FRowCount) return Rect(0, 0, 0, 0);
    // Scrolled-off columns or rows between the fixed ones and TopLeft also get an empty rectangle.
    if ((ACol >= FFixedCols && ACol < FTopLeft.X) || (ARow >= FFixedRows && ARow < FTopLeft.Y))
        return Rect(0, 0, 0, 0);
    const int X = ColX(ACol), Y = RowY(ARow);
    // The same goes for a cell that starts past the client area. A partly visible cell keeps its
    // full size. The rectangle excludes the line on its right and bottom.
    if (X >= GetClientWidth() || Y >= GetClientHeight()) return Rect(0, 0, 0, 0);
    return Rect(X, Y, X + GetColWidths(ACol), Y + GetRowHeights(ARow));
}

TGridCoord TStringGrid::MouseCoord(int X, int Y) const {
    for (Integer R = 0; R < FRowCount; ++R)
        for (Integer C = 0; C < FColCount; ++C) {
            const TRect Cell = CellRect(C, R);
            // Edges are inclusive, so the grid line at a cell's right or bottom belongs to that
            // cell. Returns -1, -1 when no cell holds the point.
            if (X >= Cell.left && X <= Cell.right && Y >= Cell.top && Y <= Cell.bottom)
                return {C, R};
        }
    return {-1, -1};
}

Integer TStringGrid::VisibleRowCount() const {
    // Counts rows from TopLeft.Y whose bottom line fits. Example: a height of 120, one fixed row
    // of 24 and rows of 24: rows start at 25, 50 and 75 and end at 49, 74 and 99; the next would
    // end at 124, so 3 rows fit.
    const int Height = GetClientHeight();
    Integer N = 0;
    for (Integer R = FTopLeft.Y; R < FRowCount; ++R, ++N)
        if (RowY(R) + GetRowHeights(R) > Height) break;
    return std::max<Integer>(N, 1);
}

Integer TStringGrid::VisibleColCount() const {
    const int Width = GetClientWidth();
    Integer N = 0;
    for (Integer C = FTopLeft.X; C < FColCount; ++C, ++N)
        if (ColX(C) + GetColWidths(C) > Width) break;
    return std::max<Integer>(N, 1);
}

// How many of the last rows (columns) fit below (beside) the fixed ones: the page of the
// scroll bar, and how far it scrolls.
Integer TStringGrid::LastPage(bool Rows) const {
    // Example: a client height of 120, one fixed row of 24 and ten rows of 24. Room starts at 95
    // and drops to 70, 45, 20, then -5, which stops the loop with N = 3. The top row can then go
    // no further than 7.
    const Integer Fixed = Rows ? FFixedRows : FFixedCols;
    const Integer Count = Rows ? FRowCount : FColCount;
    int Room = Rows ? GetClientHeight() : GetClientWidth();
    for (Integer I = 0; I < Fixed; ++I) Room -= (Rows ? GetRowHeights(I) : GetColWidths(I)) + 1;
    Integer N = 0;
    for (Integer I = Count - 1; I >= Fixed; --I, ++N) {
        Room -= (Rows ? GetRowHeights(I) : GetColWidths(I)) + 1;
        if (Room < -1) break;  // the last line may fall just outside
    }
    return std::max<Integer>(N, 1);
}

void TStringGrid::SetScrollBars(TScrollStyle Value) {
    FScrollBars = Value;
    GeometryChanged();
}

// The window's bars show where the scrollable rows (columns) do not all fit; showing one
// narrows the room for the other, so the two are set until they agree.
void TStringGrid::UpdateScrollBars() {
    // Showing or hiding a bar resizes the client area, and Resize calls back here; the flag stops
    // that re-entry.
    if (!HandleAllocated() || FUpdatingBars) return;
    FUpdatingBars = true;
    // A second pass lets each bar see the other's final state.
    for (int Pass = 0; Pass < 2; ++Pass)
        for (const bool Rows : {true, false}) {
            const bool Wanted = Rows ? (FScrollBars == ssVertical || FScrollBars == ssBoth)
                                     : (FScrollBars == ssHorizontal || FScrollBars == ssBoth);
            const int Bar = Rows ? SB_VERT : SB_HORZ;
            SCROLLINFO SI{};
            SI.cbSize = sizeof SI;
            SI.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
            SI.nMin = Rows ? FFixedRows : FFixedCols;
            // An unwanted bar gets an empty range. A wanted bar has a page of LastPage, so its
            // highest position is Count - Page, the same limit Scrolled clamps to.
            SI.nMax = Wanted ? (Rows ? FRowCount : FColCount) - 1 : SI.nMin;
            SI.nPage = static_cast<UINT>(Wanted ? LastPage(Rows) : 1);
            SI.nPos = Rows ? FTopLeft.Y : FTopLeft.X;
            SetScrollInfo(FHandle, Bar, &SI, TRUE);
        }
    FUpdatingBars = false;
}

void TStringGrid::GeometryChanged() {
    // Every change to counts, sizes, options of the bars or the scroll position ends here.
    UpdateScrollBars();
    Invalidate();
}

// A scroll bar's request: lines, pages, the thumb (while dragged only with goThumbTracking),
// the ends.
void TStringGrid::Scrolled(bool Rows, int Code, int ThumbPos) {
    const Integer Fixed = Rows ? FFixedRows : FFixedCols;
    const Integer Count = Rows ? FRowCount : FColCount;
    const Integer Page = LastPage(Rows);
    const Integer First = Rows ? FTopLeft.Y : FTopLeft.X;
    Integer To = First;
    switch (Code) {
        // Example: with one fixed row, ten rows and a page of 3, SB_PAGEDOWN from 6 asks for 9,
        // and the clamp gives 7. SB_BOTTOM gives 7 directly.
        case SB_LINEUP: To = First - 1; break;
        case SB_LINEDOWN: To = First + 1; break;
        case SB_PAGEUP: To = First - Page; break;
        case SB_PAGEDOWN: To = First + Page; break;
        case SB_THUMBTRACK:
            // Without goThumbTracking the grid only scrolls on SB_THUMBPOSITION, when the thumb is
            // released.
            if (!FOptions.Contains(goThumbTracking)) return;
            To = ThumbPos;
            break;
        case SB_THUMBPOSITION: To = ThumbPos; break;
        case SB_TOP: To = Fixed; break;
        case SB_BOTTOM: To = Count - Page; break;
        default: return;
    }
    To = std::clamp(To, Fixed, std::max(Fixed, Count - Page));
    if (To == First) return;
    // The editor's bounds would no longer match its cell once the grid scrolls, so its text is
    // committed first.
    HideEditor(true);
    if (Rows)
        SetTopRow(To);
    else
        SetLeftCol(To);
}

void TStringGrid::SetTopRow(Integer Value) {
    // The clamp goes up to the last row, not Count - Page, so a direct call can scroll further
    // than the bar allows.
    FTopLeft.Y = std::clamp(Value, FFixedRows, std::max(FFixedRows, FRowCount - 1));
    GeometryChanged();
}

void TStringGrid::SetLeftCol(Integer Value) {
    FTopLeft.X = std::clamp(Value, FFixedCols, std::max(FFixedCols, FColCount - 1));
    GeometryChanged();
}

void TStringGrid::ScrollIntoView() {
    // Scrolls up at once when the current row is above the top. Otherwise it advances one row at a
    // time until the current row fits, because VisibleRowCount changes with the top row. The
    // caller repaints.
    if (FCurrent.Y < FTopLeft.Y) FTopLeft.Y = FCurrent.Y;
    while (FTopLeft.Y < FCurrent.Y && FCurrent.Y >= FTopLeft.Y + VisibleRowCount()) ++FTopLeft.Y;
    if (FCurrent.X < FTopLeft.X) FTopLeft.X = FCurrent.X;
    while (FTopLeft.X < FCurrent.X && FCurrent.X >= FTopLeft.X + VisibleColCount()) ++FTopLeft.X;
}

// ---------------------------------------------------------------------------------------------
// Selection

TGridRect TStringGrid::GetSelection() const {
    // Normalized from anchor and current, so the two may lie in any order.
    TGridRect R{std::min(FAnchor.X, FCurrent.X), std::min(FAnchor.Y, FCurrent.Y),
                std::max(FAnchor.X, FCurrent.X), std::max(FAnchor.Y, FCurrent.Y)};
    // Whole rows: the selection spans every scrollable column.
    if (FOptions.Contains(goRowSelect)) {
        R.Left = FFixedCols;
        R.Right = FColCount - 1;
    }
    return R;
}

void TStringGrid::SetSelection(TGridRect Value) {
    // Example with goRangeSelect and Value 1, 1, 3, 4: current and anchor go to (1, 1), then
    // current moves to (3, 4) with the anchor kept, and the swap leaves current at (1, 1) and the
    // anchor at (3, 4). Without goRangeSelect only the top-left cell is selected.
    MoveCurrent(Value.Left, Value.Top, true);
    if (!FOptions.Contains(goRangeSelect)) return;
    FAnchor = FCurrent;
    MoveCurrent(Value.Right, Value.Bottom, false);
    std::swap(FAnchor, FCurrent);
}

void TStringGrid::MoveCurrent(Integer ACol, Integer ARow, bool MoveAnchor) {
    // Only scrollable cells can be current.
    ACol = std::clamp(ACol, FFixedCols, std::max(FFixedCols, FColCount - 1));
    ARow = std::clamp(ARow, FFixedRows, std::max(FFixedRows, FRowCount - 1));
    const TGridCoord To{ACol, ARow};
    if (To != FCurrent || MoveAnchor) {
        bool CanSelect = true;
        // OnSelectCell is asked only when the cell really changes and may veto the move. A veto
        // leaves the selection, the scroll position and the editor as they were.
        if (To != FCurrent && FOnSelectCell) FOnSelectCell(this, ACol, ARow, CanSelect);
        if (!CanSelect) return;
        // The editor is hidden before FCurrent changes, so its text is committed to the cell being
        // left.
        if (To != FCurrent) HideEditor(true);
        FCurrent = To;
        // Without goRangeSelect the anchor always follows, so the selection stays a single cell.
        if (MoveAnchor || !FOptions.Contains(goRangeSelect)) FAnchor = To;
    }
    ScrollIntoView();
    GeometryChanged();
    if (FOptions.Contains(goAlwaysShowEditor) && FOptions.Contains(goEditing) && Focused())
        ShowEditor();
}

// ---------------------------------------------------------------------------------------------
// Editing

bool TStringGrid::GetEditorMode() const {
    return FEditor && FEditor->GetVisible();
}

void TStringGrid::SetEditorMode(bool Value) {
    if (Value)
        ShowEditor();
    else
        HideEditor(true);
}

void TStringGrid::ShowEditor(const String* Typed) {
    // Row selection and the lack of goEditing both keep the editor closed.
    if (!FOptions.Contains(goEditing) || FOptions.Contains(goRowSelect)) return;
    if (!FEditor) FEditor = new TInplaceEdit(this);
    if (!FEditor->GetParent()) FEditor->SetParent(this);
    const TRect R = CellRect(FCurrent.X, FCurrent.Y);
    // Bounds are set on every call, so the editor follows the cell after scrolling.
    FEditor->SetBounds(R.left, R.top, R.right - R.left, R.bottom - R.top);
    // The text is loaded only when the editor becomes visible, so calling ShowEditor again keeps
    // what was typed. OnGetEditText may change the text shown.
    if (!FEditor->GetVisible()) {
        String Value = GetCells(FCurrent.X, FCurrent.Y);
        if (FOnGetEditText) FOnGetEditText(this, FCurrent.X, FCurrent.Y, Value);
        FEditor->SetText(Typed ? *Typed : Value);
        FEditor->SetVisible(true);
    }
    FEditor->SetFocus();
    // After typing, the caret goes past the typed character; otherwise the whole text is selected.
    if (Typed)
        FEditor->SetSelStart(static_cast<Integer>(Typed->size()));
    else
        FEditor->SelectAll();
}

void TStringGrid::HideEditor(bool Commit) {
    if (!GetEditorMode()) return;
    // Focus and text are read before the editor is hidden. Focus returns to the grid only when the
    // editor had it.
    const bool HadFocus = FEditor->Focused();
    const String Value = FEditor->GetText();
    FEditor->SetVisible(false);
    if (Commit) {
        // The cell is written first, then OnSetEditText is told the same value.
        SetCells(FCurrent.X, FCurrent.Y, Value);
        if (FOnSetEditText) FOnSetEditText(this, FCurrent.X, FCurrent.Y, Value);
    }
    if (HadFocus) SetFocus();
}

void TStringGrid::EditorKey(Word Key, TShiftState Shift) {
    switch (Key) {
        case VK_ESCAPE:
            HideEditor(false);
            break;
        case VK_RETURN:
            HideEditor(true);
            break;
        // Arrows and Tab commit and are then replayed through the grid's KeyDown. The editor is
        // already hidden by then, so KeyDown moves the current cell instead of sending the key
        // back. The copy is needed because KeyDown may zero its argument.
        default: {
            Word Moved = Key;
            HideEditor(true);
            KeyDown(Moved, Shift);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Keys and mouse

void TStringGrid::Dispatch(TMessage& Message) {
    // A null LParam marks the window's own scroll bars. The track position comes from
    // GetScrollInfo because the message carries only 16 bits of position.
    if ((Message.Msg == WM_VSCROLL || Message.Msg == WM_HSCROLL) && !Message.LParam) {
        SCROLLINFO SI{};
        SI.cbSize = sizeof SI;
        SI.fMask = SIF_TRACKPOS;
        GetScrollInfo(FHandle, Message.Msg == WM_VSCROLL ? SB_VERT : SB_HORZ, &SI);
        Scrolled(Message.Msg == WM_VSCROLL, LOWORD(Message.WParam), SI.nTrackPos);
        return;
    }
    if (Message.Msg == WM_GETDLGCODE) {
        // The grid asks for arrows and characters so dialog navigation leaves them to it; Tab only
        // with goTabs.
        Message.Result =
            DLGC_WANTARROWS | DLGC_WANTCHARS | (FOptions.Contains(goTabs) ? DLGC_WANTTAB : 0);
        return;
    }
    TCustomControl::Dispatch(Message);
}

void TStringGrid::KeyDown(Word& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    // Keys typed ahead, before the editor took the focus, belong to it.
    if (GetEditorMode() && Key) {
        SendMessage(FEditor->GetHandle(), WM_KEYDOWN, Key, 0);
        Key = 0;
        return;
    }
    // Shift extends the selection only when range selection is allowed; otherwise the anchor
    // follows the current cell.
    const bool Extend = Shift.Contains(ssShift) && FOptions.Contains(goRangeSelect);
    const bool Ctrl = Shift.Contains(ssCtrl);
    const Integer Page = VisibleRowCount();
    Integer C = FCurrent.X, R = FCurrent.Y;
    switch (Key) {
        case VK_LEFT:
            --C;
            break;
        case VK_RIGHT:
            ++C;
            break;
        case VK_UP:
            --R;
            break;
        case VK_DOWN:
            ++R;
            break;
        case VK_PRIOR:
            R -= Page;
            break;
        case VK_NEXT:
            R += Page;
            break;
        case VK_HOME:
            C = FFixedCols;
            if (Ctrl) R = FFixedRows;
            break;
        case VK_END:
            C = FColCount - 1;
            if (Ctrl) R = FRowCount - 1;
            break;
        case VK_TAB:
            if (!FOptions.Contains(goTabs)) return;
            // Along the row, then on to the next (previous) one.
            if (Shift.Contains(ssShift)) {
                // Example: five columns with one fixed. Tab on (4, 2) goes to (1, 3), and
                // Shift+Tab on (1, 2) goes to (4, 1).
                if (--C < FFixedCols) C = FColCount - 1, --R;
            } else if (++C >= FColCount) {
                C = FFixedCols;
                ++R;
            }
            // Past the first or last row Tab returns without zeroing Key, so the key is passed on.
            if (R < FFixedRows || R >= FRowCount) return;
            MoveCurrent(C, R, true);
            Key = 0;
            return;
        case VK_F2:
        case VK_RETURN:
            ShowEditor();
            Key = 0;
            return;
        default:
            return;
    }
    // MoveCurrent clamps, so arrows at the edge of the grid leave the current cell where it is.
    MoveCurrent(C, R, !Extend);
    Key = 0;
}

void TStringGrid::KeyPress(char& Key) {
    TCustomControl::KeyPress(Key);
    if (GetEditorMode() && Key) {
        SendMessage(FEditor->GetHandle(), WM_CHAR, static_cast<unsigned char>(Key), 0);
        Key = 0;
        return;
    }
    // Control characters, and any typing when goEditing is off, are left alone.
    if (static_cast<unsigned char>(Key) < 32 || !FOptions.Contains(goEditing)) return;
    // Typing replaces the cell's text with what is typed.
    const String Typed(1, Key);
    Key = 0;
    ShowEditor(&Typed);
}

void TStringGrid::Resize() {
    TCustomControl::Resize();
    // A new client size changes the page of each bar.
    UpdateScrollBars();
}

void TStringGrid::CreateWnd() {
    TCustomControl::CreateWnd();
    // UpdateScrollBars does nothing until the window exists, so the bars are first set here.
    UpdateScrollBars();
}

void TStringGrid::DoEnter() {
    TCustomControl::DoEnter();
    // With goAlwaysShowEditor the editor opens as soon as the grid gets the focus.
    if (FOptions.Contains(goAlwaysShowEditor) && FOptions.Contains(goEditing)) ShowEditor();
}

// The column (row) whose right (bottom) line is within two pixels of a point in the fixed
// row (column), when the options let the user size it; -1 otherwise.
Integer TStringGrid::SizingLineAt(bool Rows, int X, int Y) const {
    if (!FOptions.Contains(Rows ? goRowSizing : goColSizing)) return -1;
    // The point must lie in the header: for rows, left of the scrollable columns; for columns,
    // above the scrollable rows.
    if (Rows ? X >= ColX(FFixedCols) : Y >= RowY(FFixedRows)) return -1;
    const Integer Count = Rows ? FRowCount : FColCount;
    const Integer Fixed = Rows ? FFixedRows : FFixedCols;
    const Integer First = Rows ? FTopLeft.Y : FTopLeft.X;
    for (Integer I = 0; I < Count; ++I) {
        if (I >= Fixed && I < First) continue;
        const int Line = Rows ? RowY(I) + GetRowHeights(I) : ColX(I) + GetColWidths(I);
        // Example: columns of 64 and a point at X 66 in the fixed row. Column 0's line is at 64,
        // within two pixels, so 0 is returned. The loop stops once the lines pass the point.
        if (std::abs((Rows ? Y : X) - Line) <= 2) return I;
        if (Line > (Rows ? Y : X) + 2) break;
    }
    return -1;
}

void TStringGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    // Columns are tried first, so column sizing wins in the header corner.
    for (const bool Rows : {false, true})
        if (const Integer Line = SizingLineAt(Rows, X, Y); Line >= 0) {
            FSizing = {Line, Rows};
            // The origin is the pointer less the current size, so MouseMove sets the size to the
            // pointer less the origin. Example: a width of 64 pressed at X 130 gives 66; moving to
            // 150 makes the width 84. The capture keeps the moves coming outside the window.
            FSizingOrigin = (Rows ? Y - GetRowHeights(Line) : X - GetColWidths(Line));
            SetCapture(FHandle);
            return;
        }
    const TGridCoord Cell = MouseCoord(X, Y);
    // Clicks on fixed cells, and outside the cells (-1), do not select.
    if (Cell.X < FFixedCols || Cell.Y < FFixedRows) return;
    const bool Extend = Shift.Contains(ssShift) && FOptions.Contains(goRangeSelect);
    // A double click on the current cell opens the editor instead of moving.
    if (Shift.Contains(ssDouble) && Cell == FCurrent) return ShowEditor();
    MoveCurrent(Cell.X, Cell.Y, !Extend);
    FSelecting = FOptions.Contains(goRangeSelect);
}

void TStringGrid::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomControl::MouseMove(Shift, X, Y);
    // While sizing, every move resizes the column or row, to at least one pixel.
    if (FSizing.Index >= 0) {
        if (FSizing.Rows)
            SetRowHeights(FSizing.Index, std::max(1, Y - FSizingOrigin));
        else
            SetColWidths(FSizing.Index, std::max(1, X - FSizingOrigin));
        return;
    }
    if (!FSelecting) return;
    const TGridCoord Cell = MouseCoord(X, Y);
    // Dragging moves only the current cell and keeps the anchor, which extends the range.
    if (Cell.X >= FFixedCols && Cell.Y >= FFixedRows && Cell != FCurrent)
        MoveCurrent(Cell.X, Cell.Y, false);
}

void TStringGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Ends both a drag selection and a sizing, and releases the capture if the grid holds it.
    FSelecting = false;
    if (FSizing.Index >= 0) {
        FSizing.Index = -1;
        if (GetCapture() == FHandle) ReleaseCapture();
    }
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

// ---------------------------------------------------------------------------------------------
// Painting

// Each cell is followed by a line on its right and bottom: black between fixed cells, the
// face colour between the others.
void TStringGrid::DrawLines(const TRect& Cell, bool Fixed) {
    const bool Vert = FOptions.Contains(Fixed ? goFixedVertLine : goVertLine);
    const bool Horz = FOptions.Contains(Fixed ? goFixedHorzLine : goHorzLine);
    // The lines fall on the pixel after the cell that ColX and RowY reserve. LineTo leaves out its
    // end point, hence the + 1 that reaches the corner.
    FCanvas.GetPen()->SetWidth(1);
    FCanvas.GetPen()->SetColor(Fixed ? clBlack : clBtnFace);
    if (Vert) {
        FCanvas.MoveTo(Cell.right, Cell.top);
        FCanvas.LineTo(Cell.right, Cell.bottom + 1);
    }
    if (Horz) {
        FCanvas.MoveTo(Cell.left, Cell.bottom);
        FCanvas.LineTo(Cell.right + 1, Cell.bottom);
    }
}

void TStringGrid::DrawCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState AState) {
    if (FDefaultDrawing) {
        const bool Fixed = AState.Contains(gdFixed);
        const bool Selected = AState.Contains(gdSelected);
        // Fixed cells use the face colour, selected cells the highlight, and the others the grid
        // colour.
        FCanvas.GetBrush()->SetColor(Fixed ? clBtnFace : Selected ? clHighlight : FColor);
        FCanvas.FillRect(ARect);
        if (Fixed && (FOptions.Contains(goFixedVertLine) || FOptions.Contains(goFixedHorzLine))) {
            RECT E = ARect;
            DrawEdge(FCanvas.GetHandle(), &E, BDR_RAISEDINNER, BF_RECT);
        }
        HDC DC = FCanvas.GetHandle();
        // The text uses the stock GUI font, not the canvas font, and the old font is selected back
        // afterwards.
        HGDIOBJ Old = SelectObject(DC, GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(DC, TRANSPARENT);
        SetTextColor(DC, GetSysColor(Selected && !Fixed ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        const String Text = GetCells(ACol, ARow);
        // The text is inset by two pixels on the left, top and right, on one line.
        RECT T{ARect.left + 2, ARect.top + 2, ARect.right - 2, ARect.bottom};
        DrawText(DC, Text.c_str(), static_cast<int>(Text.size()), &T,
                 DT_SINGLELINE | DT_NOPREFIX | DT_LEFT | DT_TOP);
        SelectObject(DC, Old);
    }
    // OnDrawCell runs after the default painting, so it can draw over it, and it also runs when
    // default drawing is off.
    if (FOnDrawCell) FOnDrawCell(this, ACol, ARow, ARect, AState);
    // Drawn after the handler so the focus frame stays visible; with whole rows selected there is
    // no focus frame.
    if (FDefaultDrawing && AState.Contains(gdFocused) && !FOptions.Contains(goRowSelect)) {
        RECT F = ARect;
        DrawFocusRect(FCanvas.GetHandle(), &F);
    }
}

void TStringGrid::Paint() {
    FCanvas.GetBrush()->SetColor(FColor);
    // Filling the whole client first paints the area past the last cell.
    FCanvas.FillRect(ClientRectOf(this));
    const TGridRect Sel = GetSelection();
    const bool Focus = Focused();
    for (Integer R = 0; R < FRowCount; ++R)
        for (Integer C = 0; C < FColCount; ++C) {
            const TRect Cell = CellRect(C, R);
            // CellRect gives 0, 0, 0, 0 for hidden cells.
            if (Cell.right <= Cell.left && Cell.bottom <= Cell.top) continue;  // not shown
            // Fixed cells are never marked selected.
            const bool Fixed = C < FFixedCols || R < FFixedRows;
            TGridDrawState State;
            if (Fixed) State.Include(gdFixed);
            const bool IsCurrent = C == FCurrent.X && R == FCurrent.Y;
            const bool InSel =
                !Fixed && C >= Sel.Left && C <= Sel.Right && R >= Sel.Top && R <= Sel.Bottom;
            // The current cell shows by its focus frame, unless whole rows are selected.
            if (InSel && (!IsCurrent || FOptions.Contains(goRowSelect) ||
                          FOptions.Contains(goDrawFocusSelected)))
                State.Include(gdSelected);
            // gdFocused is set only while the grid itself has the focus.
            if (IsCurrent && Focus) State.Include(gdFocused);
            DrawCell(C, R, Cell, State);
            // Each line follows its cell, so the next cell cannot paint over it.
            DrawLines(Cell, Fixed);
        }
}
