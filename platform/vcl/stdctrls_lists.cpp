// TListBox and TComboBox: lists of items over the LISTBOX and COMBOBOX classes.
#include <algorithm>

#include "platform/classes/formfile.h"
#include "platform/classes/published.h"
#include "platform/vcl/stdctrls.h"
#include "platform/win32/stdctrls.h"

// The published properties a form file reads and writes for a list box, each tied to its getter
// and setter; Default records the declared starting value, such as TabStop true, which the
// constructor also sets.
ZYN_PROPERTIES(TListBox, TControl) {
    P.Add("Visible", &TControl::GetVisible, &TControl::SetVisible).Default(true);
    P.Add("Color", &TSystemControl::GetColor, &TSystemControl::SetColor)
        .Default(clWindow)
        .Idents(&ColorIdents);
    P.Add("TabOrder", &TWinControl::GetTabOrder, &TWinControl::SetTabOrder);
    P.Add("TabStop", &TWinControl::GetTabStop, &TWinControl::SetTabStop).Default(true);
    P.Add("Style", &TListBox::GetStyle, &TListBox::SetStyle).Default(lbStandard);
    P.Add("ItemHeight", &TListBox::GetItemHeight, &TListBox::SetItemHeight).Default(16);
    P.Add("MultiSelect", &TListBox::GetMultiSelect, &TListBox::SetMultiSelect).Default(false);
    P.Add("ExtendedSelect", &TListBox::GetExtendedSelect, &TListBox::SetExtendedSelect)
        .Default(true);
    P.Add("Sorted", &TListBox::GetSorted, &TListBox::SetSorted).Default(false);
    // Items has only a getter: the TStrings it returns is the one the control keeps for its life,
    // so the items are read and written through that object, not replaced.
    P.Add("Items", &TListBox::GetItems);
    P.Add("OnDblClick", &TListBox::GetOnDblClick, &TListBox::SetOnDblClick);
    P.Add("OnDrawItem", &TListBox::GetOnDrawItem, &TListBox::SetOnDrawItem);
    P.Add("OnMeasureItem", &TListBox::GetOnMeasureItem, &TListBox::SetOnMeasureItem);
    P.Add("OnEnter", &TWinControl::GetOnEnter, &TWinControl::SetOnEnter);
    P.Add("OnExit", &TWinControl::GetOnExit, &TWinControl::SetOnExit);
    P.Add("OnKeyDown", &TWinControl::GetOnKeyDown, &TWinControl::SetOnKeyDown);
}

// The published properties of a combo box; their order matters, as the comment on Items says.
ZYN_PROPERTIES(TComboBox, TControl) {
    P.Add("Visible", &TControl::GetVisible, &TControl::SetVisible).Default(true);
    P.Add("Color", &TSystemControl::GetColor, &TSystemControl::SetColor)
        .Default(clWindow)
        .Idents(&ColorIdents);
    P.Add("TabOrder", &TWinControl::GetTabOrder, &TWinControl::SetTabOrder);
    P.Add("TabStop", &TWinControl::GetTabStop, &TWinControl::SetTabStop).Default(true);
    P.Add("Style", &TComboBox::GetStyle, &TComboBox::SetStyle).Default(csDropDown);
    P.Add("DropDownCount", &TComboBox::GetDropDownCount, &TComboBox::SetDropDownCount).Default(8);
    P.Add("MaxLength", &TComboBox::GetMaxLength, &TComboBox::SetMaxLength).Default(0);
    P.Add("Sorted", &TComboBox::GetSorted, &TComboBox::SetSorted).Default(false);
    // Items before Text and ItemIndex, which pick among them when read.
    P.Add("Items", &TComboBox::GetItems);
    // -1 means no item is chosen; this is also where SetItemIndex puts any index out of range.
    P.Add("ItemIndex", &TComboBox::GetItemIndex, &TComboBox::SetItemIndex).Default(-1);
    P.Add("Text", &TControl::GetText, &TControl::SetText).Type("TCaption");
    P.Add("OnChange", &TComboBox::GetOnChange, &TComboBox::SetOnChange);
    P.Add("OnSelect", &TComboBox::GetOnSelect, &TComboBox::SetOnSelect);
    P.Add("OnDropDown", &TComboBox::GetOnDropDown, &TComboBox::SetOnDropDown);
    P.Add("OnCloseUp", &TComboBox::GetOnCloseUp, &TComboBox::SetOnCloseUp);
    P.Add("OnEnter", &TWinControl::GetOnEnter, &TWinControl::SetOnEnter);
    P.Add("OnExit", &TWinControl::GetOnExit, &TWinControl::SetOnExit);
    P.Add("OnKeyDown", &TWinControl::GetOnKeyDown, &TWinControl::SetOnKeyDown);
}

namespace {

// The comma expression runs the registration while this namespace-scope constant is initialized,
// so both classes can be named in form files without any call from the application.
const bool Registered = (RegisterClasses<TListBox, TComboBox>(), true);

// The messages that change the items of one window class.
struct TListMessages {
    // The message ids that insert one string at an index, delete the string at an index, and empty
    // the window's list.
    UINT Insert, Delete, Reset;
};
constexpr TListMessages ListBoxMessages{LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT};
constexpr TListMessages ComboBoxMessages{CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT};

}  // namespace

// The list is the control's: every change goes to the window too when it has one, at the same
// index. Sorting is done here, not by the window's sort style, so that the indexes of the list
// and of the window always agree and the order survives a new window.
class TListControlItems : public TStrings {
public:
    // The control is only pointed to, not owned; the control owns this list through its
    // unique_ptr.
    TListControlItems(TWinControl* Control, TListMessages Messages)
        : FControl(Control), FMessages(Messages) {}

    String Get(Integer Index) const override { return FList.Get(Index); }
    Integer GetCount() const override { return FList.GetCount(); }
    TObject* GetObject(Integer Index) const override { return FList.GetObject(Index); }
    void PutObject(Integer Index, TObject* AObject) override { FList.PutObject(Index, AObject); }
    // A replacement is a delete and a new insert that keeps the item's object; when sorted, the
    // new string goes to its sorted place, so the index can change: with ["a","c"], Put(0,"d")
    // gives ["c","d"] with "d" at 1.
    void Put(Integer Index, const String& S) override {
        TObject* Object = GetObject(Index);
        Delete(Index);
        if (FSorted)
            AddObject(S, Object);
        else
            InsertObject(Index, S, Object);
    }
    Integer Add(const String& S) override { return AddObject(S, nullptr); }
    // Returns where the string went, which when sorted is its sorted place and otherwise the end.
    Integer AddObject(const String& S, TObject* AObject) override {
        const Integer Index = FSorted ? SortedPlace(S) : GetCount();
        InsertObject(Index, S, AObject);
        return Index;
    }
    void Insert(Integer Index, const String& S) override { InsertObject(Index, S, nullptr); }
    // The list changes first and the window then gets the same index, so both keep the same order;
    // the string's characters are passed by pointer and only need to live through the SendMessage
    // call.
    void InsertObject(Integer Index, const String& S, TObject* AObject) override {
        FList.InsertObject(Index, S, AObject);
        if (Window())
            SendMessage(Window(), FMessages.Insert, static_cast<WPARAM>(Index),
                        reinterpret_cast<LPARAM>(S.c_str()));
    }
    void Delete(Integer Index) override {
        FList.Delete(Index);
        if (Window()) SendMessage(Window(), FMessages.Delete, static_cast<WPARAM>(Index), 0);
    }
    // One reset message empties the window instead of deleting each item.
    void Clear() override {
        FList.Clear();
        if (Window()) SendMessage(Window(), FMessages.Reset, 0, 0);
    }
    bool GetSorted() const { return FSorted; }
    // Turning sorting off keeps the current order; turning it on sorts with AnsiCompareText and
    // then refills the window, since most indexes may have moved; with fewer than two items there
    // is nothing to reorder.
    void SetSorted(bool Value) {
        FSorted = Value;
        if (!Value || GetCount() < 2) return;
        FList.CustomSort([](TStringList* L, Integer A, Integer B) {
            return AnsiCompareText(L->Get(A), L->Get(B));
        });
        Fill();
    }
    // Puts the items into a new window.
    void Fill() {
        if (!Window()) return;
        SendMessage(Window(), FMessages.Reset, 0, 0);
        for (Integer I = 0; I < GetCount(); ++I)
            SendMessage(Window(), FMessages.Insert, static_cast<WPARAM>(I),
                        reinterpret_cast<LPARAM>(FList.Get(I).c_str()));
    }

private:
    // Checks HandleAllocated first, so while the control has no window every change touches only
    // FList, and CreateWnd later copies the list over with Fill.
    HWND Window() const { return FControl->HandleAllocated() ? FControl->GetHandle() : nullptr; }
    // After the items that compare equal, so equal items keep the order they came in.
    Integer SortedPlace(const String& S) const {
        Integer Index = 0;
        while (Index < GetCount() && AnsiCompareText(FList.Get(Index), S) <= 0) ++Index;
        return Index;
    }
    TWinControl* FControl;
    TListMessages FMessages;
    TStringList FList;
    bool FSorted = false;
};

// ---------------------------------------------------------------------------------------------
// TListBox

TListBox::TListBox(TComponent* AOwner)
    : TSystemControl(AOwner), FItems(std::make_unique<TListControlItems>(this, ListBoxMessages)) {
    // The list box starts with the window colour, a size of 121 by 97, and is a tab stop.
    SetSystemColor(clWindow);
    FWidth = 121;
    FHeight = 97;
    FTabStop = true;
}

// Defined here, where TListControlItems is a complete type, which the unique_ptr needs to delete
// it.
TListBox::~TListBox() = default;

TStrings* TListBox::GetItems() const {
    return FItems.get();
}

void TListBox::SetItems(TStrings* Value) {
    // The items are copied into the control's own list; the list object itself is kept.
    FItems->Assign(Value);
}

void TListBox::CreateParams(TCreateParams& Params) {
    TSystemControl::CreateParams(Params);
    CreateSubClass(Params, "LISTBOX");
    // LBS_NOTIFY makes the window report selection changes and double clicks, which reach
    // Notified; LBS_NOINTEGRALHEIGHT keeps the height asked for instead of a whole number of rows.
    Params.Style |= LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL;
    Params.ExStyle |= WS_EX_CLIENTEDGE;
    // Multiple selection uses the extended kind when ExtendedSelect is set, otherwise the simple
    // multiple kind.
    if (FMultiSelect) Params.Style |= FExtendedSelect ? LBS_EXTENDEDSEL : LBS_MULTIPLESEL;
    // Owner-drawn lists keep their strings too, so Items and the window agree.
    if (FStyle == lbOwnerDrawFixed) Params.Style |= LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;
    if (FStyle == lbOwnerDrawVariable) Params.Style |= LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS;
}

void TListBox::CreateWnd() {
    TSystemControl::CreateWnd();
    // Items are put into the new window before the saved index is restored, since SetItemIndex
    // clamps against the item count and the window cannot select an item it does not hold yet.
    FItems->Fill();
    SetItemIndex(FItemIndex);
}

void TListBox::DestroyWnd() {
    // The selection lives in the window, so it is saved into FItemIndex before the window goes,
    // for CreateWnd to restore.
    if (HandleAllocated()) FItemIndex = GetItemIndex();
    TSystemControl::DestroyWnd();
}

Integer TListBox::GetItemIndex() {
    if (!HandleAllocated()) return FItemIndex;
    // A multiple-selection list has no single current selection, so the item with the caret stands
    // for the item index there.
    const UINT Msg = FMultiSelect ? LB_GETCARETINDEX : LB_GETCURSEL;
    return static_cast<Integer>(SendMessage(FHandle, Msg, 0, 0));
}

void TListBox::SetItemIndex(Integer Value) {
    // Clamps to -1 ... Count-1: with 3 items, 5 becomes -1, -4 becomes -1 and 2 stays 2; -1 cast
    // to WPARAM is what the window takes as no selection.
    FItemIndex = Value < FItems->GetCount() ? std::max<Integer>(Value, -1) : -1;
    if (!HandleAllocated()) return;
    if (FMultiSelect)
        SendMessage(FHandle, LB_SETCARETINDEX, static_cast<WPARAM>(FItemIndex), 0);
    else
        SendMessage(FHandle, LB_SETCURSEL, static_cast<WPARAM>(FItemIndex), 0);
}

void TListBox::SetMultiSelect(bool Value) {
    if (FMultiSelect == Value) return;
    FMultiSelect = Value;
    // Selection style bits are only set in CreateParams, so the window is created again to change
    // them.
    RecreateWnd();
}

void TListBox::SetExtendedSelect(bool Value) {
    if (FExtendedSelect == Value) return;
    FExtendedSelect = Value;
    RecreateWnd();
}

bool TListBox::GetSelected(Integer Index) {
    if (Index < 0 || Index >= FItems->GetCount())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    // GetHandle is used here, unlike GetItemIndex, which falls back to FItemIndex; LB_GETSEL is
    // positive for a selected item and negative on failure, which reads as false.
    return SendMessage(GetHandle(), LB_GETSEL, static_cast<WPARAM>(Index), 0) > 0;
}

void TListBox::SetSelected(Integer Index, bool Value) {
    if (Index < 0 || Index >= FItems->GetCount())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    // A multiple-selection list takes the select flag in wParam and the index in lParam; a
    // single-selection list selects through the item index, and deselecting only clears it when
    // Index is the current item.
    if (FMultiSelect)
        SendMessage(GetHandle(), LB_SETSEL, Value, Index);
    else if (Value)
        SetItemIndex(Index);
    else if (GetItemIndex() == Index)
        SetItemIndex(-1);
}

Integer TListBox::GetSelCount() {
    // Without multiple selection the count is 1 or 0, from whether an item index is set.
    if (!FMultiSelect) return GetItemIndex() >= 0 ? 1 : 0;
    return static_cast<Integer>(SendMessage(GetHandle(), LB_GETSELCOUNT, 0, 0));
}

bool TListBox::GetSorted() const {
    return FItems->GetSorted();
}

void TListBox::SetSorted(bool Value) {
    FItems->SetSorted(Value);
}

void TListBox::SetStyle(TListBoxStyle Value) {
    if (FStyle == Value) return;
    FStyle = Value;
    // The owner-draw bits are only set in CreateParams, so a style change needs a new window.
    RecreateWnd();
}

Integer TListBox::GetItemHeight() {
    // A standard list asks its window for the real row height; owner-drawn lists and lists without
    // a window report the stored height.
    if (FStyle == lbStandard && HandleAllocated())
        return static_cast<Integer>(SendMessage(FHandle, LB_GETITEMHEIGHT, 0, 0));
    return FItemHeight;
}

void TListBox::SetItemHeight(Integer Value) {
    // Heights of zero or less are ignored; a fixed owner-drawn list measures its rows when the
    // window is created, through the measure branch of Dispatch, so it needs a new window to use
    // the new height.
    if (Value <= 0 || FItemHeight == Value) return;
    FItemHeight = Value;
    if (FStyle == lbOwnerDrawFixed) RecreateWnd();
}

Integer TListBox::GetTopIndex() {
    return static_cast<Integer>(SendMessage(GetHandle(), LB_GETTOPINDEX, 0, 0));
}

void TListBox::SetTopIndex(Integer Value) {
    SendMessage(GetHandle(), LB_SETTOPINDEX, static_cast<WPARAM>(Value), 0);
}

Integer TListBox::ItemAtPos(POINT Pos) {
    const LRESULT R = SendMessage(GetHandle(), LB_ITEMFROMPOINT, 0, MAKELPARAM(Pos.x, Pos.y));
    // A nonzero high word means the point is outside the client area; the low word is checked
    // against the count so an empty list gives -1 too.
    if (HIWORD(R) != 0 || LOWORD(R) >= FItems->GetCount()) return -1;
    return static_cast<Integer>(LOWORD(R));
}

TRect TListBox::ItemRect(Integer Index) {
    // Zeroed so a failed query returns an empty rectangle.
    RECT R{};
    SendMessage(GetHandle(), LB_GETITEMRECT, static_cast<WPARAM>(Index),
                reinterpret_cast<LPARAM>(&R));
    return R;
}

void TListBox::Clear() {
    FItems->Clear();
    // The stored index is reset too, so a window created later does not restore an old selection.
    FItemIndex = -1;
}

void TListBox::Notified(int Code) {
    if (Code == LBN_SELCHANGE) Click();
    if (Code == LBN_DBLCLK && FOnDblClick) FOnDblClick(this);
}

namespace {

// Turns the owner-draw state bits into the set form handlers get, one set member per bit found.
TOwnerDrawState DrawStateOf(UINT ItemState) {
    TOwnerDrawState State;
    const std::pair<UINT, TOwnerDrawStateItem> Map[] = {
        {ODS_SELECTED, odSelected},        {ODS_GRAYED, odGrayed}, {ODS_DISABLED, odDisabled},
        {ODS_CHECKED, odChecked},          {ODS_FOCUS, odFocused}, {ODS_DEFAULT, odDefault},
        {ODS_COMBOBOXEDIT, odComboBoxEdit}};
    for (const auto& [Flag, Item] : Map)
        if (ItemState & Flag) State.Include(Item);
    return State;
}

}  // namespace

void TListBox::Dispatch(TMessage& Message) {
    // The canvas borrows the item's device context only for this call and lets it go afterwards;
    // an item ID that is negative as an int means no item, and then only the focus rectangle can
    // be drawn.
    if (Message.Msg == CN_BASE + WM_DRAWITEM) {
        const auto* D = reinterpret_cast<const DRAWITEMSTRUCT*>(Message.LParam);
        FCanvas.SetHandle(D->hDC);
        FCanvas.GetFont()->Assign(GetFont());
        const TOwnerDrawState State = DrawStateOf(D->itemState);
        if (static_cast<int>(D->itemID) >= 0)
            DrawItem(static_cast<Integer>(D->itemID), D->rcItem, State);
        if (State.Contains(odFocused)) FCanvas.DrawFocusRect(D->rcItem);
        FCanvas.SetHandle(nullptr);
        Message.Result = TRUE;
        return;
    }
    if (Message.Msg == CN_BASE + WM_MEASUREITEM) {
        auto* M = reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam);
        Integer Height = FItemHeight;
        // Fixed owner-drawn lists use FItemHeight as is; only the variable style asks MeasureItem
        // for each item, and any result is raised to at least 1.
        if (FStyle == lbOwnerDrawVariable) MeasureItem(static_cast<Integer>(M->itemID), Height);
        M->itemHeight = static_cast<UINT>(std::max<Integer>(Height, 1));
        Message.Result = TRUE;
        return;
    }
    TSystemControl::Dispatch(Message);
}

void TListBox::DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) {
    // A handler replaces the default drawing entirely, including the background fill.
    if (FOnDrawItem) {
        FOnDrawItem(this, Index, Rect, State);
        return;
    }
    const bool Selected = State.Contains(odSelected);
    FCanvas.GetBrush()->SetColor(Selected ? clHighlight : clWindow);
    FCanvas.GetFont()->SetColor(Selected ? clHighlightText : clWindowText);
    FCanvas.FillRect(Rect);
    FCanvas.TextOut(Rect.left + 2, Rect.top, FItems->Get(Index));
}

// Height comes in holding FItemHeight; without a handler it stays unchanged.
void TListBox::MeasureItem(Integer Index, Integer& Height) {
    if (FOnMeasureItem) FOnMeasureItem(this, Index, Height);
}

// ---------------------------------------------------------------------------------------------
// TComboBox

TComboBox::TComboBox(TComponent* AOwner)
    : TSystemControl(AOwner), FItems(std::make_unique<TListControlItems>(this, ComboBoxMessages)) {
    // The combo box starts with the window colour, a size of 145 by 21, and is a tab stop.
    SetSystemColor(clWindow);
    FWidth = 145;
    FHeight = 21;
    FTabStop = true;
}

TComboBox::~TComboBox() = default;

TStrings* TComboBox::GetItems() const {
    return FItems.get();
}

void TComboBox::SetItems(TStrings* Value) {
    FItems->Assign(Value);
}

void TComboBox::CreateParams(TCreateParams& Params) {
    TSystemControl::CreateParams(Params);
    CreateSubClass(Params, "COMBOBOX");
    const DWORD Kinds[] = {CBS_DROPDOWN, CBS_SIMPLE, CBS_DROPDOWNLIST};
    // FStyle indexes Kinds directly, so the style values must run 0, 1, 2 in the order drop-down,
    // simple, drop-down list.
    Params.Style |= Kinds[FStyle] | CBS_AUTOHSCROLL | WS_VSCROLL;
}

void TComboBox::CreateWnd() {
    // The text is copied before the window exists, so what is restored below is the text the
    // control held beforehand.
    const String Text = FText;
    TSystemControl::CreateWnd();
    FItems->Fill();
    SendMessage(FHandle, ZYN_CB_SETDROPDOWNCOUNT, static_cast<WPARAM>(FDropDownCount), 0);
    // A limit of 0 leaves the edit part without a set limit, matching the MaxLength default.
    SendMessage(FHandle, CB_LIMITTEXT, static_cast<WPARAM>(FMaxLength), 0);
    // A chosen item sets both the selection and the text; otherwise the saved text is restored,
    // except in the list-only style, which has no edit part.
    if (FItemIndex >= 0)
        SetItemIndex(FItemIndex);
    else if (FStyle != csDropDownList)
        SetWindowText(FHandle, Text.c_str());
}

void TComboBox::DestroyWnd() {
    if (HandleAllocated()) FItemIndex = GetItemIndex();
    TSystemControl::DestroyWnd();
}

void TComboBox::SetStyle(TComboBoxStyle Value) {
    if (FStyle == Value) return;
    FStyle = Value;
    RecreateWnd();
}

Integer TComboBox::GetItemIndex() {
    if (!HandleAllocated()) return FItemIndex;
    return static_cast<Integer>(SendMessage(FHandle, CB_GETCURSEL, 0, 0));
}

void TComboBox::SetItemIndex(Integer Value) {
    FItemIndex = Value < FItems->GetCount() ? std::max<Integer>(Value, -1) : -1;
    // The text follows the chosen item: with items ["x","y"], SetItemIndex(1) sets the text to
    // "y"; choosing -1 leaves the text as it was.
    if (FItemIndex >= 0) FText = FItems->Get(FItemIndex);
    if (HandleAllocated()) SendMessage(FHandle, CB_SETCURSEL, static_cast<WPARAM>(FItemIndex), 0);
}

void TComboBox::SetDropDownCount(Integer Value) {
    // At least 1: 0 or a negative count is stored as 1.
    FDropDownCount = std::max<Integer>(Value, 1);
    if (HandleAllocated())
        SendMessage(FHandle, ZYN_CB_SETDROPDOWNCOUNT, static_cast<WPARAM>(FDropDownCount), 0);
}

void TComboBox::SetMaxLength(Integer Value) {
    FMaxLength = std::max<Integer>(Value, 0);
    if (HandleAllocated()) SendMessage(FHandle, CB_LIMITTEXT, static_cast<WPARAM>(FMaxLength), 0);
}

bool TComboBox::GetSorted() const {
    return FItems->GetSorted();
}

void TComboBox::SetSorted(bool Value) {
    FItems->SetSorted(Value);
}

bool TComboBox::GetDroppedDown() {
    // Without a window the list cannot be dropped down, and asking does not create one.
    return HandleAllocated() && SendMessage(FHandle, CB_GETDROPPEDSTATE, 0, 0) != 0;
}

void TComboBox::SetDroppedDown(bool Value) {
    SendMessage(GetHandle(), CB_SHOWDROPDOWN, Value, 0);
}

void TComboBox::Clear() {
    FItems->Clear();
    FItemIndex = -1;
    SetText("");
}

void TComboBox::Fire(const TNotifyEvent& Event) {
    // No events fire while the control is loading from a form file.
    if (Event && !GetComponentState().Contains(csLoading)) Event(this);
}

void TComboBox::Notified(int Code) {
    switch (Code) {
        // A choice from the list fires OnSelect and then OnChange; typing in the edit part fires
        // only OnChange.
        case CBN_SELCHANGE:
            Fire(FOnSelect);
            Fire(FOnChange);
            break;
        case CBN_EDITCHANGE:
            Fire(FOnChange);
            break;
        case CBN_DROPDOWN:
            Fire(FOnDropDown);
            break;
        case CBN_CLOSEUP:
            Fire(FOnCloseUp);
            break;
        default:
            break;
    }
}
