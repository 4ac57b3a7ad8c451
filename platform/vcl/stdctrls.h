// The standard controls of the class library over the OS model's window classes: TButton,
// TCheckBox, TRadioButton, TEdit, TMemo (BUTTON and EDIT windows), TListBox, TComboBox,
// TScrollBar (LISTBOX, COMBOBOX and SCROLLBAR windows) and TLabel (drawn on its parent).
#pragma once

#include <memory>

#include "platform/classes/stringlist.h"
#include "platform/classes/typinfo.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/graphics.h"

ZYN_ENUM(TCheckBoxState, cbUnchecked, cbChecked, cbGrayed);
ZYN_ENUM(TEditCharCase, ecNormal, ecUpperCase, ecLowerCase);
ZYN_ENUM(TAlignment, taLeftJustify, taRightJustify, taCenter);
ZYN_ENUM(TScrollStyle, ssNone, ssHorizontal, ssVertical, ssBoth);
ZYN_ENUM(TListBoxStyle, lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable);
ZYN_ENUM(TComboBoxStyle, csDropDown, csSimple, csDropDownList);
ZYN_ENUM(TScrollBarKind, sbHorizontal, sbVertical);
enum TScrollCode {
    scLineUp,
    scLineDown,
    scPageUp,
    scPageDown,
    scPosition,
    scTrack,
    scTop,
    scBottom,
    scEndScroll
};
enum TOwnerDrawStateItem {
    odSelected,
    odGrayed,
    odDisabled,
    odChecked,
    odFocused,
    odDefault,
    odComboBoxEdit
};
using TOwnerDrawState = TSet<TOwnerDrawStateItem>;

// Draws item Index of a list in Rect on the control's Canvas.
using TDrawItemEvent =
    std::function<void(TWinControl* Control, Integer Index, TRect Rect, TOwnerDrawState State)>;
// Gives the height of item Index of a list whose items differ in height.
using TMeasureItemEvent = std::function<void(TWinControl* Control, Integer Index, Integer& Height)>;
using TScrollEvent =
    std::function<void(TObject* Sender, TScrollCode ScrollCode, Integer& ScrollPos)>;
ZYN_EVENT_TYPE(TDrawItemEvent);
ZYN_EVENT_TYPE(TMeasureItemEvent);
ZYN_EVENT_TYPE(TScrollEvent);

// A control whose window belongs to one of the OS model's standard classes: the class paints
// it and handles its keys and mouse, and its notifications come back as CN_ messages.
class TSystemControl : public TWinControl {
public:
    using TWinControl::TWinControl;
    ~TSystemControl() override;
    void Dispatch(TMessage& Message) override;

    // The background the system class paints the control with.
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value);

protected:
    // The colour the system class paints by itself; the control answers the class's colour
    // question only when Color or its font's colour differs, so untouched controls keep the
    // system colours exactly.
    void SetSystemColor(TColor Value) { FColor = FSystemColor = Value; }
    // Makes the window of the system class SystemClass under this control's class name.
    void CreateSubClass(TCreateParams& Params, const char* SystemClass);
    // A WM_COMMAND the window sent its parent: the notification code.
    virtual void Notified(int Code) { (void)Code; }

private:
    // The answer to a reflected WM_CTLCOLOR...: a brush of Color with the DC's colours set, or
    // 0 for the system colours.
    LRESULT ControlColors(HDC DC);
    TColor FColor = clBtnFace;
    TColor FSystemColor = clBtnFace;
    HBRUSH FBrush = nullptr;
};

class TButtonControl : public TSystemControl {
public:
    using TSystemControl::TSystemControl;
    // Clicks as the user does: OnClick and what the button does with it.
    void Click() override { TSystemControl::Click(); }
};

using TModalResultValue = Integer;

class TButton : public TButtonControl {
    ZYN_PUBLISHED
public:
    explicit TButton(TComponent* AOwner);

    // The button Enter presses in its form (a thick frame shows it).
    bool GetDefault() const { return FDefault; }
    void SetDefault(bool Value);
    // The button Esc presses in its form.
    bool GetCancel() const { return FCancel; }
    void SetCancel(bool Value) { FCancel = Value; }
    // Given to the parent form's ModalResult when the button is clicked (mrNone: nothing).
    TModalResultValue GetModalResult() const { return FModalResult; }
    void SetModalResult(TModalResultValue Value) { FModalResult = Value; }
    void Click() override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void Notified(int Code) override;

private:
    bool FDefault = false;
    bool FCancel = false;
    TModalResultValue FModalResult = 0;
};

class TCheckBox : public TButtonControl {
    ZYN_PUBLISHED
public:
    explicit TCheckBox(TComponent* AOwner);

    TCheckBoxState GetState() const { return FState; }
    void SetState(TCheckBoxState Value);
    bool GetChecked() const { return FState == cbChecked; }
    void SetChecked(bool Value) { SetState(Value ? cbChecked : cbUnchecked); }
    // Whether a click goes through the grayed state (unchecked, checked, grayed).
    bool GetAllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Notified(int Code) override;

private:
    TCheckBoxState FState = cbUnchecked;
    bool FAllowGrayed = false;
};

class TRadioButton : public TButtonControl {
    ZYN_PUBLISHED
public:
    explicit TRadioButton(TComponent* AOwner);

    // Checking one unchecks the other radio buttons of the same parent.
    bool GetChecked() const { return FChecked; }
    void SetChecked(bool Value);

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Notified(int Code) override;

private:
    bool FChecked = false;
};

class TEdit : public TSystemControl {
    ZYN_PUBLISHED
public:
    explicit TEdit(TComponent* AOwner);

    TEditCharCase GetCharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase Value);
    // 0: no limit.
    Integer GetMaxLength() const { return FMaxLength; }
    void SetMaxLength(Integer Value);
    // #0: the text shows; any other character masks every character.
    char GetPasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(char Value);
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    Integer GetSelStart();
    void SetSelStart(Integer Value);
    Integer GetSelLength();
    void SetSelLength(Integer Value);
    String GetSelText();
    void SetSelText(const String& Value);
    void SelectAll();
    bool GetModified();
    void SetModified(bool Value);
    TNotifyEvent GetOnChange() const { return FOnChange; }
    void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Notified(int Code) override;
    virtual void Change();

private:
    TEditCharCase FCharCase = ecNormal;
    Integer FMaxLength = 0;
    char FPasswordChar = 0;
    bool FReadOnly = false;
    TNotifyEvent FOnChange;
};

// Text drawn on the parent's window: no window of its own.
class TLabel : public TGraphicControl {
    ZYN_PUBLISHED
public:
    explicit TLabel(TComponent* AOwner);

    void SetText(const String& Value) override;
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    // The label takes the size of its text (the width stays with WordWrap).
    bool GetAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    // Without it the label fills its rectangle with the parent's face colour first.
    bool GetTransparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    // The control the label's accelerator (&X) focuses.
    TWinControl* GetFocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* Value) {
        FFocusControl = Value;
        if (Value) Value->FreeNotification(this);
    }
    bool GetShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool Value);
    void Paint() override;
    // Fits the bounds to the text when AutoSize is set.
    void AdjustBounds();

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    UINT TextFlags() const;
    TAlignment FAlignment = taLeftJustify;
    bool FWordWrap = false;
    bool FAutoSize = true;
    bool FTransparent = false;
    bool FShowAccelChar = true;
    TWinControl* FFocusControl = nullptr;
};

// A multi-line edit whose Lines are its text, line by line.
class TMemo : public TEdit {
    ZYN_PUBLISHED
public:
    explicit TMemo(TComponent* AOwner);
    ~TMemo() override;

    // The lines of the window text (CR LF between them); changing one rewrites the text.
    TStrings* GetLines() const { return FLines.get(); }
    void SetLines(TStrings* Value) { FLines->Assign(Value); }
    // Long lines break at word boundaries within the width (no horizontal scrolling).
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    TScrollStyle GetScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value);

protected:
    void CreateParams(TCreateParams& Params) override;

private:
    std::unique_ptr<TStrings> FLines;
    bool FWordWrap = true;
    TScrollStyle FScrollBars = ssNone;
};

// The items of a list box or combo box: kept by the control (so they outlive its window) and
// copied into the window whenever it is made.
class TListControlItems;

class TListBox : public TSystemControl {
    ZYN_PUBLISHED
public:
    explicit TListBox(TComponent* AOwner);
    ~TListBox() override;

    TStrings* GetItems() const;
    void SetItems(TStrings* Value);
    // The selected item (the focused one with MultiSelect); -1: none.
    Integer GetItemIndex();
    void SetItemIndex(Integer Value);
    // Clicks toggle items (with ExtendedSelect: Shift and Ctrl extend the selection).
    bool GetMultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool Value);
    bool GetExtendedSelect() const { return FExtendedSelect; }
    void SetExtendedSelect(bool Value);
    bool GetSelected(Integer Index);
    void SetSelected(Integer Index, bool Value);
    Integer GetSelCount();
    // Items are kept in case-insensitive order; switching it on sorts the list.
    bool GetSorted() const;
    void SetSorted(bool Value);
    TListBoxStyle GetStyle() const { return FStyle; }
    void SetStyle(TListBoxStyle Value);
    // The height of the items of the owner-drawn styles (the font decides for lbStandard).
    Integer GetItemHeight();
    void SetItemHeight(Integer Value);
    Integer GetTopIndex();
    void SetTopIndex(Integer Value);
    // The item at a client point, -1 outside the items.
    Integer ItemAtPos(POINT Pos);
    TRect ItemRect(Integer Index);
    void Clear();
    // Valid while an owner-drawn item is drawn.
    TCanvas* GetCanvas() { return &FCanvas; }
    TDrawItemEvent GetOnDrawItem() const { return FOnDrawItem; }
    void SetOnDrawItem(TDrawItemEvent Value) { FOnDrawItem = std::move(Value); }
    TMeasureItemEvent GetOnMeasureItem() const { return FOnMeasureItem; }
    void SetOnMeasureItem(TMeasureItemEvent Value) { FOnMeasureItem = std::move(Value); }
    TNotifyEvent GetOnDblClick() const { return FOnDblClick; }
    void SetOnDblClick(TNotifyEvent Value) { FOnDblClick = std::move(Value); }
    void Dispatch(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void Notified(int Code) override;
    // Draws an owner-drawn item: OnDrawItem, or the item's text on the highlight when selected.
    virtual void DrawItem(Integer Index, TRect Rect, TOwnerDrawState State);
    virtual void MeasureItem(Integer Index, Integer& Height);

private:
    std::unique_ptr<TListControlItems> FItems;
    TCanvas FCanvas;
    TListBoxStyle FStyle = lbStandard;
    bool FMultiSelect = false;
    bool FExtendedSelect = true;
    Integer FItemHeight = 16;
    Integer FItemIndex = -1;  // kept while there is no window
    TDrawItemEvent FOnDrawItem;
    TMeasureItemEvent FOnMeasureItem;
    TNotifyEvent FOnDblClick;
};

class TComboBox : public TSystemControl {
    ZYN_PUBLISHED
public:
    explicit TComboBox(TComponent* AOwner);
    ~TComboBox() override;

    TStrings* GetItems() const;
    void SetItems(TStrings* Value);
    // csDropDown: an edit with a list dropped down on demand; csSimple: the list always shows;
    // csDropDownList: no edit, only the items can be chosen. Changing it re-creates the window.
    TComboBoxStyle GetStyle() const { return FStyle; }
    void SetStyle(TComboBoxStyle Value);
    Integer GetItemIndex();
    void SetItemIndex(Integer Value);
    // How many items the dropped-down list shows at once.
    Integer GetDropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(Integer Value);
    // 0: no limit to what is typed.
    Integer GetMaxLength() const { return FMaxLength; }
    void SetMaxLength(Integer Value);
    bool GetSorted() const;
    void SetSorted(bool Value);
    bool GetDroppedDown();
    void SetDroppedDown(bool Value);
    void Clear();
    // OnChange: the text changed (typed, or an item chosen); OnSelect: the user chose an item.
    TNotifyEvent GetOnChange() const { return FOnChange; }
    void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
    TNotifyEvent GetOnSelect() const { return FOnSelect; }
    void SetOnSelect(TNotifyEvent Value) { FOnSelect = std::move(Value); }
    TNotifyEvent GetOnDropDown() const { return FOnDropDown; }
    void SetOnDropDown(TNotifyEvent Value) { FOnDropDown = std::move(Value); }
    TNotifyEvent GetOnCloseUp() const { return FOnCloseUp; }
    void SetOnCloseUp(TNotifyEvent Value) { FOnCloseUp = std::move(Value); }

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void Notified(int Code) override;

private:
    void Fire(const TNotifyEvent& Event);
    std::unique_ptr<TListControlItems> FItems;
    TComboBoxStyle FStyle = csDropDown;
    Integer FDropDownCount = 8;
    Integer FMaxLength = 0;
    Integer FItemIndex = -1;  // kept while there is no window
    TNotifyEvent FOnChange;
    TNotifyEvent FOnSelect;
    TNotifyEvent FOnDropDown;
    TNotifyEvent FOnCloseUp;
};

class TScrollBar : public TSystemControl {
    ZYN_PUBLISHED
public:
    explicit TScrollBar(TComponent* AOwner);

    // Changing it swaps width and height (unless the form file is being read).
    TScrollBarKind GetKind() const { return FKind; }
    void SetKind(TScrollBarKind Value);
    Integer GetMin() const { return FMin; }
    void SetMin(Integer Value) { SetParams(FPosition, Value, FMax); }
    Integer GetMax() const { return FMax; }
    void SetMax(Integer Value) { SetParams(FPosition, FMin, Value); }
    // Kept within Min..Max - PageSize + 1 (Max without a page).
    Integer GetPosition() const { return FPosition; }
    void SetPosition(Integer Value) { SetParams(Value, FMin, FMax); }
    // Sets all three at once; raises EInvalidOperation when Max is below Min.
    void SetParams(Integer APosition, Integer AMin, Integer AMax);
    Integer GetSmallChange() const { return FSmallChange; }
    void SetSmallChange(Integer Value) { FSmallChange = Value; }
    Integer GetLargeChange() const { return FLargeChange; }
    void SetLargeChange(Integer Value) { FLargeChange = Value; }
    Integer GetPageSize() const { return FPageSize; }
    void SetPageSize(Integer Value);
    TNotifyEvent GetOnChange() const { return FOnChange; }
    void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
    // Fires before the position moves; the handler may change where it goes.
    TScrollEvent GetOnScroll() const { return FOnScroll; }
    void SetOnScroll(TScrollEvent Value) { FOnScroll = std::move(Value); }
    void Dispatch(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    virtual void Scroll(TScrollCode ScrollCode, Integer& ScrollPos);

private:
    void UpdateWindow();
    void Scrolled(int Code);
    TScrollBarKind FKind = sbHorizontal;
    Integer FMin = 0;
    Integer FMax = 100;
    Integer FPosition = 0;
    Integer FSmallChange = 1;
    Integer FLargeChange = 1;
    Integer FPageSize = 0;
    TNotifyEvent FOnChange;
    TScrollEvent FOnScroll;
};
