// Controls of the class library: TControl (bounds, visibility, mouse), TWinControl (a control
// with a window, made on demand and re-created when its look needs a new window) and
// TGraphicControl (drawn on its parent's window).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/classes/component.h"
#include "platform/classes/events.h"
#include "platform/classes/typinfo.h"
#include "platform/classes/wndmethods.h"
#include "platform/rtl/tset.h"
#include "platform/win32/user.h"

// The class library's own messages.
inline constexpr UINT CM_BASE = 0xB000;
inline constexpr UINT CM_ACTIVATE = CM_BASE + 0;
inline constexpr UINT CM_DEACTIVATE = CM_BASE + 1;
inline constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 3;
// A dialog key (WParam) offered to the focused control's ancestors, innermost first; a
// non-zero result means one of them used it.
inline constexpr UINT CM_DIALOGKEY = CM_BASE + 5;
inline constexpr UINT CM_VISIBLECHANGED = CM_BASE + 9;
// The mouse came over a control (a graphic one or a window's own area), and left it.
inline constexpr UINT CM_MOUSEENTER = CM_BASE + 19;
inline constexpr UINT CM_MOUSELEAVE = CM_BASE + 20;
inline constexpr UINT CM_TEXTCHANGED = CM_BASE + 18;
inline constexpr UINT CM_SHOWINGCHANGED = CM_BASE + 21;
inline constexpr UINT CM_PARENTFONTCHANGED = CM_BASE + 23;
inline constexpr UINT CM_RELEASE = CM_BASE + 33;
inline constexpr UINT CM_RECREATEWND = CM_BASE + 51;
// A control's notification to its parent (WM_COMMAND, WM_DRAWITEM, ...) comes back to the
// control's own window procedure as CN_BASE + the message.
inline constexpr UINT CN_BASE = 0xBC00;

enum TMouseButton { mbLeft, mbRight, mbMiddle };
// Where a control sits in its parent: alNone keeps its bounds; the others stack the aligned
// controls along the parent's client edges in that order, alClient taking what is left.
ZYN_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient);
enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateItem>;

using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, Word& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
ZYN_EVENT_TYPE(TMouseEvent);
ZYN_EVENT_TYPE(TMouseMoveEvent);
ZYN_EVENT_TYPE(TKeyEvent);
ZYN_EVENT_TYPE(TKeyPressEvent);

// The window a TWinControl asks for: class, styles, caption, bounds and parent.
struct TCreateParams {
    String Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    HWND WndParent = nullptr;
    void* Param = nullptr;
    WNDCLASS WindowClass{};
    String WinClassName;
};

class TWinControl;
class TPopupMenu;
class TFont;

class TControl : public TComponent {
    ZYN_PUBLISHED
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    TWinControl* GetParent() const { return FParent; }
    virtual void SetParent(TWinControl* AParent);

    Integer GetLeft() const { return FLeft; }
    void SetLeft(Integer Value) { SetBounds(Value, FTop, FWidth, FHeight); }
    Integer GetTop() const { return FTop; }
    void SetTop(Integer Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
    Integer GetWidth() const { return FWidth; }
    void SetWidth(Integer Value) { SetBounds(FLeft, FTop, Value, FHeight); }
    Integer GetHeight() const { return FHeight; }
    void SetHeight(Integer Value) { SetBounds(FLeft, FTop, FWidth, Value); }
    virtual void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight);
    RECT GetBoundsRect() const { return RECT{FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }
    virtual Integer GetClientWidth() const { return FWidth; }
    virtual Integer GetClientHeight() const { return FHeight; }
    void SetClientWidth(Integer Value);
    void SetClientHeight(Integer Value);
    virtual POINT ClientToScreen(POINT Point) const;
    virtual POINT ScreenToClient(POINT Point) const;
    // The top left of the client area on the screen.
    POINT GetClientOrigin() const { return ClientToScreen(POINT{0, 0}); }

    TAlign GetAlign() const { return FAlign; }
    void SetAlign(TAlign Value);
    bool IsAlignStored() const { return FAlign != DefaultAlign(); }

    bool GetVisible() const { return FVisible; }
    virtual void SetVisible(bool Value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool GetEnabled() const { return FEnabled; }
    virtual void SetEnabled(bool Value);
    // Caption and Text are the same string.
    virtual String GetText() const { return FText; }
    virtual void SetText(const String& Value);
    String GetCaption() const { return GetText(); }
    void SetCaption(const String& Value) { SetText(Value); }
    // "short|long": the hint window shows the short part, Application->Hint the long one.
    const String& GetHint() const { return FHint; }
    void SetHint(const String& Value) { FHint = Value; }
    // The help topic of the control (0: none).
    Integer GetHelpContext() const { return FHelpContext; }
    void SetHelpContext(Integer Value) { FHelpContext = Value; }
    // Whether the hint window shows for this control; ParentShowHint takes the parent's.
    bool GetShowHint() const;
    void SetShowHint(bool Value);
    bool GetParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool Value) { FParentShowHint = Value; }
    // Opened by a right click (WM_CONTEXTMENU) when its AutoPopup is set.
    TPopupMenu* GetPopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* Value);
    // The control's own font, or with ParentFont a copy of its parent's that follows it.
    TFont* GetFont();
    void SetFont(TFont* Value);
    bool GetParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);

    // Sends a message straight to the control's WindowProc.
    LRESULT Perform(UINT Msg, WPARAM WParam, LPARAM LParam);
    // The message handler in use: WndProc unless someone replaced it.
    TWndMethod GetWindowProc() const { return FWindowProc; }
    void SetWindowProc(TWndMethod Value) { FWindowProc = std::move(Value); }
    virtual void WndProc(TMessage& Message);
    // Handles the messages this class knows; the rest go to DefaultHandler.
    virtual void Dispatch(TMessage& Message);
    virtual void DefaultHandler(TMessage& Message);

    virtual void Invalidate();
    virtual void Update();
    void Repaint() {
        Invalidate();
        Update();
    }
    virtual void BringToFront();

    TNotifyEvent GetOnClick() const { return FOnClick; }
    void SetOnClick(TNotifyEvent Value) { FOnClick = std::move(Value); }
    TMouseEvent GetOnMouseDown() const { return FOnMouseDown; }
    void SetOnMouseDown(TMouseEvent Value) { FOnMouseDown = std::move(Value); }
    TMouseEvent GetOnMouseUp() const { return FOnMouseUp; }
    void SetOnMouseUp(TMouseEvent Value) { FOnMouseUp = std::move(Value); }
    TMouseMoveEvent GetOnMouseMove() const { return FOnMouseMove; }
    void SetOnMouseMove(TMouseMoveEvent Value) { FOnMouseMove = std::move(Value); }
    TNotifyEvent GetOnResize() const { return FOnResize; }
    void SetOnResize(TNotifyEvent Value) { FOnResize = std::move(Value); }

    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    bool IsShowHintStored() const { return !FParentShowHint; }
    bool IsFontStored() const { return FFont && !FParentFont; }

protected:
    // The Align a new control of the class has.
    virtual TAlign DefaultAlign() const { return alNone; }
    // Asks the parent to place its aligned controls again after this one changed.
    void RequestAlign();
    // Opens the popup menu for a WM_CONTEXTMENU at a screen point; false when there is none.
    bool DoPopup(POINT ScreenPos);
    // The font changed (its own, or the parent's for ParentFont).
    virtual void FontChanged();
    // Takes the parent's font when ParentFont is set and the parent has a font.
    void ParentFontChanged();
    // Whether the control has a font of its own or inherits one (otherwise its window keeps
    // the class's font).
    bool HasFont() const;

    bool FontAllocated() const { return FFont != nullptr; }
    virtual void Click();
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void Resize();
    // Mouse messages in client coordinates of this control.
    void HandleMouse(TMessage& Message);
    virtual void VisibleChanging() {}
    friend class TWinControl;

    TWinControl* FParent = nullptr;
    TAlign FAlign = alNone;
    Integer FLeft = 0;
    Integer FTop = 0;
    Integer FWidth = 0;
    Integer FHeight = 0;
    bool FVisible = true;
    bool FEnabled = true;
    String FText;
    String FHint;
    Integer FHelpContext = 0;
    bool FShowHint = false;
    bool FParentShowHint = true;
    TPopupMenu* FPopupMenu = nullptr;
    std::unique_ptr<TFont> FFont;
    bool FParentFont = true;
    bool FUpdatingFont = false;
    bool FClicked = false;
    TWndMethod FWindowProc;
    TNotifyEvent FOnClick;
    TMouseEvent FOnMouseDown;
    TMouseEvent FOnMouseUp;
    TMouseMoveEvent FOnMouseMove;
    TNotifyEvent FOnResize;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    // The window, created (with the parent's) on first use.
    HWND GetHandle();
    bool HandleAllocated() const { return FHandle != nullptr; }
    void HandleNeeded();
    // Destroys the window and, when the control is showing, makes a new one at once; otherwise
    // the next use of Handle makes it.
    void RecreateWnd();
    // A parent window outside the class library (for a control without a TWinControl parent).
    HWND GetParentWindow() const { return FParentWindow; }
    void SetParentWindow(HWND Value);

    Integer GetControlCount() const { return static_cast<Integer>(FControls.size()); }
    TControl* GetControl(Integer Index) const;
    void InsertControl(TControl* AControl);
    void RemoveControl(TControl* AControl);
    // The child control (graphic ones included) at a client point, or nullptr.
    TControl* ControlAtPos(POINT Pos, bool AllowDisabled = false) const;
    // Places the aligned child controls in the client area again.
    void Realign();
    // Between the two, changes of the children place nothing; the last EnableAlign realigns.
    void DisableAlign() { ++FAlignDisabled; }
    void EnableAlign();
    bool GetShowing() const { return FShowing; }

    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
    Integer GetClientWidth() const override;
    Integer GetClientHeight() const override;
    String GetText() const override;
    void SetText(const String& Value) override;
    void SetEnabled(bool Value) override;
    void SetVisible(bool Value) override;

    POINT ClientToScreen(POINT Point) const override;
    POINT ScreenToClient(POINT Point) const override;
    bool Focused() const;
    bool CanFocus() const;
    virtual void SetFocus();
    // The control's place in its parent's tab order (-1 without a parent); Tab moves the focus
    // through the tab stops in this order, into child controls first.
    Integer GetTabOrder() const;
    void SetTabOrder(Integer Value);
    bool GetTabStop() const;
    void SetTabStop(bool Value);
    // The parent's windowed controls in tab order.
    const std::vector<TWinControl*>& GetTabList() const { return FTabList; }
    // The next (or previous) control after Current that can take the focus with Tab, among
    // this control's descendants, wrapping; nullptr when there is none.
    TWinControl* FindNextControl(TWinControl* Current, bool GoForward);

    void WndProc(TMessage& Message) override;
    void Dispatch(TMessage& Message) override;
    void DefaultHandler(TMessage& Message) override;
    void Invalidate() override;
    void Update() override;
    void FontChanged() override;

    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    void Loaded() override;
    // Controls read from a form file under this one belong to the form that owns it.
    TComponent* GetChildOwner() override { return GetOwner() ? GetOwner() : this; }

    TNotifyEvent GetOnEnter() const { return FOnEnter; }
    void SetOnEnter(TNotifyEvent Value) { FOnEnter = std::move(Value); }
    TNotifyEvent GetOnExit() const { return FOnExit; }
    void SetOnExit(TNotifyEvent Value) { FOnExit = std::move(Value); }
    TKeyEvent GetOnKeyDown() const { return FOnKeyDown; }
    void SetOnKeyDown(TKeyEvent Value) { FOnKeyDown = std::move(Value); }
    TKeyEvent GetOnKeyUp() const { return FOnKeyUp; }
    void SetOnKeyUp(TKeyEvent Value) { FOnKeyUp = std::move(Value); }
    TKeyPressEvent GetOnKeyPress() const { return FOnKeyPress; }
    void SetOnKeyPress(TKeyPressEvent Value) { FOnKeyPress = std::move(Value); }

protected:
    virtual void CreateParams(TCreateParams& Params);
    virtual void CreateWnd();
    virtual void CreateWindowHandle(const TCreateParams& Params);
    virtual void CreateHandle();
    virtual void DestroyWnd();
    virtual void DestroyHandle();
    // Makes the window (when needed) and shows or hides it to match Visible and the parent.
    virtual void UpdateShowing();
    // The client rectangle the aligned children share, narrowed by each one placed.
    virtual RECT GetAlignRect();
    virtual void AlignControls(RECT& Rect);
    void Resize() override;
    virtual bool WantsShowing() const;
    // Called when the showing state changed: shows or hides the window.
    virtual void ShowingChanged();
    void UpdateBounds();
    virtual void PaintWindow(HDC DC);
    virtual void Paint() {}
    void PaintControls();
    virtual void KeyDown(Word& Key, TShiftState Shift);
    virtual void KeyUp(Word& Key, TShiftState Shift);
    virtual void KeyPress(char& Key);
    virtual void DoEnter();
    virtual void DoExit();
    // The window procedure that MakeObjectInstance made for this control.
    void MainWndProc(TMessage& Message);

    HWND FHandle = nullptr;
    WNDPROC FObjectInstance = nullptr;
    WNDPROC FDefWndProc = nullptr;
    HWND FParentWindow = nullptr;
    bool FShowing = false;
    std::vector<TControl*> FControls;
    std::vector<TWinControl*> FTabList;
    bool FTabStop = false;
    TControl* FMouseControl = nullptr;  // the graphic child that has the mouse captured
    TControl* FMouseInside = nullptr;   // this control or the graphic child under the mouse
    bool FLeaveTracked = false;
    int FAlignDisabled = 0;
    bool FAligning = false;
    TNotifyEvent FOnEnter;
    TNotifyEvent FOnExit;
    TKeyEvent FOnKeyDown;
    TKeyEvent FOnKeyUp;
    TKeyPressEvent FOnKeyPress;

private:
    friend class TControl;  // a control taken out of its parent updates its showing
    friend LRESULT InitWndProc(HWND, UINT, WPARAM, LPARAM);
    bool IsControlMouseMsg(TMessage& Message);
    void TrackMouseInside(POINT Pos);
    void SetMouseInside(TControl* Control);
    // Hands a child window's notification back to the child as CN_BASE + Msg.
    bool ReflectNotification(TMessage& Message);
};

class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* AOwner);

    TNotifyEvent GetOnPaint() const { return FOnPaint; }
    void SetOnPaint(TNotifyEvent Value) { FOnPaint = std::move(Value); }
    // Called while the parent paints; the canvas arrives with the drawing module.
    virtual void Paint();

protected:
    TNotifyEvent FOnPaint;
};

// The shift state of a mouse message's key flags, and of the keyboard now.
TShiftState KeysToShiftState(WPARAM Keys);
TShiftState KeyboardStateToShiftState();
