// TStringGrid: a table of strings with fixed rows and columns, a current cell and a selected
// range, moved by keys and the mouse, and edited in place by an EDIT window.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/classes/stringlist.h"
#include "platform/vcl/customctrl.h"
#include "platform/vcl/stdctrls.h"

ZYN_ENUM(TGridOption, goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect,
         goDrawFocusSelected, goRowSizing, goColSizing, goRowMoving, goColMoving, goEditing, goTabs,
         goRowSelect, goAlwaysShowEditor, goThumbTracking);
using TGridOptions = TSet<TGridOption>;
enum TGridDrawStateItem { gdSelected, gdFocused, gdFixed };
using TGridDrawState = TSet<TGridDrawStateItem>;

struct TGridCoord {
    Integer X = 0;
    Integer Y = 0;
    bool operator==(const TGridCoord&) const = default;
};
// Columns Left..Right and rows Top..Bottom, all included.
struct TGridRect {
    Integer Left = 0;
    Integer Top = 0;
    Integer Right = 0;
    Integer Bottom = 0;
    bool operator==(const TGridRect&) const = default;
};

using TSelectCellEvent =
    std::function<void(TObject* Sender, Integer ACol, Integer ARow, bool& CanSelect)>;
using TDrawCellEvent = std::function<void(TObject* Sender, Integer ACol, Integer ARow, TRect Rect,
                                          TGridDrawState State)>;
using TGetEditEvent =
    std::function<void(TObject* Sender, Integer ACol, Integer ARow, String& Value)>;
using TSetEditEvent =
    std::function<void(TObject* Sender, Integer ACol, Integer ARow, const String& Value)>;
ZYN_EVENT_TYPE(TSelectCellEvent);
ZYN_EVENT_TYPE(TDrawCellEvent);
ZYN_EVENT_TYPE(TGetEditEvent);
ZYN_EVENT_TYPE(TSetEditEvent);

class TStringGrid;

// The EDIT window a grid edits its current cell in: Enter keeps the text, Esc drops it.
class TInplaceEdit : public TEdit {
public:
    explicit TInplaceEdit(TStringGrid* Grid);

protected:
    void CreateParams(TCreateParams& Params) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;

private:
    TStringGrid* FGrid;
};

class TStringGrid : public TCustomControl {
    ZYN_PUBLISHED
public:
    explicit TStringGrid(TComponent* AOwner);
    ~TStringGrid() override;

    Integer GetColCount() const { return FColCount; }
    void SetColCount(Integer Value);
    Integer GetRowCount() const { return FRowCount; }
    void SetRowCount(Integer Value);
    Integer GetFixedCols() const { return FFixedCols; }
    void SetFixedCols(Integer Value);
    Integer GetFixedRows() const { return FFixedRows; }
    void SetFixedRows(Integer Value);
    Integer GetDefaultColWidth() const { return FDefaultColWidth; }
    void SetDefaultColWidth(Integer Value);
    Integer GetDefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(Integer Value);
    Integer GetColWidths(Integer Index) const;
    void SetColWidths(Integer Index, Integer Value);
    Integer GetRowHeights(Integer Index) const;
    void SetRowHeights(Integer Index, Integer Value);
    TGridOptions GetOptions() const { return FOptions; }
    void SetOptions(TGridOptions Value);
    bool GetDefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool Value);

    // Cells[ACol][ARow]; cells outside the grid read as empty.
    String GetCells(Integer ACol, Integer ARow) const;
    void SetCells(Integer ACol, Integer ARow, const String& Value);
    // A column's (a row's) cells as a list the grid owns.
    TStrings* GetCols(Integer Index);
    TStrings* GetRows(Integer Index);

    // The current cell; setting it moves the selection there (OnSelectCell may refuse).
    Integer GetCol() const { return FCurrent.X; }
    void SetCol(Integer Value) { MoveCurrent(Value, FCurrent.Y, true); }
    Integer GetRow() const { return FCurrent.Y; }
    void SetRow(Integer Value) { MoveCurrent(FCurrent.X, Value, true); }
    TGridRect GetSelection() const;
    void SetSelection(TGridRect Value);
    // The first scrollable row (column) shown after the fixed ones.
    Integer GetTopRow() const { return FTopLeft.Y; }
    void SetTopRow(Integer Value);
    Integer GetLeftCol() const { return FTopLeft.X; }
    void SetLeftCol(Integer Value);
    Integer VisibleRowCount() const;
    Integer VisibleColCount() const;
    // The window's scroll bars, shown only while some rows (columns) do not fit.
    TScrollStyle GetScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value);
    // A cell's rectangle in client coordinates; empty when it is not shown.
    TRect CellRect(Integer ACol, Integer ARow) const;
    // The cell at a client point; -1, -1 outside the cells.
    TGridCoord MouseCoord(int X, int Y) const;

    // The in-place editor, made the first time the current cell is edited.
    bool GetEditorMode() const;
    void SetEditorMode(bool Value);
    TInplaceEdit* GetInplaceEditor() const { return FEditor; }

    TSelectCellEvent GetOnSelectCell() const { return FOnSelectCell; }
    void SetOnSelectCell(TSelectCellEvent Value) { FOnSelectCell = std::move(Value); }
    TDrawCellEvent GetOnDrawCell() const { return FOnDrawCell; }
    void SetOnDrawCell(TDrawCellEvent Value) { FOnDrawCell = std::move(Value); }
    TGetEditEvent GetOnGetEditText() const { return FOnGetEditText; }
    void SetOnGetEditText(TGetEditEvent Value) { FOnGetEditText = std::move(Value); }
    TSetEditEvent GetOnSetEditText() const { return FOnSetEditText; }
    void SetOnSetEditText(TSetEditEvent Value) { FOnSetEditText = std::move(Value); }

protected:
    void Paint() override;
    void Dispatch(TMessage& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DoEnter() override;
    void Resize() override;
    void CreateWnd() override;
    void DefineProperties(TFiler* Filer) override;
    virtual void DrawCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState AState);

private:
    friend class TInplaceEdit;
    friend class TGridStrings;
    void MoveCurrent(Integer ACol, Integer ARow, bool MoveAnchor);
    void GeometryChanged();
    void UpdateScrollBars();
    Integer LastPage(bool Rows) const;
    void Scrolled(bool Rows, int Code, int ThumbPos);
    Integer SizingLineAt(bool Rows, int X, int Y) const;
    void ScrollIntoView();
    void ShowEditor(const String* Typed = nullptr);
    void HideEditor(bool Commit);
    // The editor's keys that leave it: Enter, Esc, Tab, Up and Down.
    void EditorKey(Word Key, TShiftState Shift);
    void ReadCells(class TReader* Reader);
    void WriteCells(class TWriter* Writer);
    bool HasCells() const;
    int ColX(Integer ACol) const;
    int RowY(Integer ARow) const;
    void DrawLines(const TRect& Cell, bool Fixed);

    Integer FColCount = 5, FRowCount = 5, FFixedCols = 1, FFixedRows = 1;
    Integer FDefaultColWidth = 64, FDefaultRowHeight = 24;
    std::vector<Integer> FColWidths, FRowHeights;
    TGridOptions FOptions;
    bool FDefaultDrawing = true;
    std::map<std::pair<Integer, Integer>, String> FCells;
    std::map<Integer, std::unique_ptr<TStrings>> FColLists, FRowLists;
    TGridCoord FCurrent{1, 1}, FAnchor{1, 1}, FTopLeft{1, 1};
    bool FSelecting = false;
    TScrollStyle FScrollBars = ssBoth;
    bool FUpdatingBars = false;
    struct {
        Integer Index = -1;
        bool Rows = false;
    } FSizing;
    int FSizingOrigin = 0;
    TInplaceEdit* FEditor = nullptr;
    TSelectCellEvent FOnSelectCell;
    TDrawCellEvent FOnDrawCell;
    TGetEditEvent FOnGetEditText;
    TSetEditEvent FOnSetEditText;
};
