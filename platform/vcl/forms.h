// Forms: top-level windows of the class library, with border styles and icons, form styles
// (MDI frame and child, stay on top), window states and modal showing.
#pragma once

#include "platform/classes/typinfo.h"
#include "platform/vcl/application.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/graphics.h"

ZYN_ENUM(TFormBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin);
ZYN_ENUM(TBorderIcon, biSystemMenu, biMinimize, biMaximize, biHelp);
using TBorderIcons = TSet<TBorderIcon>;
ZYN_ENUM(TFormStyle, fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop);
ZYN_ENUM(TWindowState, wsNormal, wsMinimized, wsMaximized);
ZYN_ENUM(TPosition, poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter,
         poDesktopCenter, poMainFormCenter, poOwnerFormCenter);

class TMainMenu;

enum TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
ZYN_EVENT_TYPE(TCloseEvent);
ZYN_EVENT_TYPE(TCloseQueryEvent);

using TModalResult = Integer;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrAll = 8;
inline constexpr TModalResult mrNoToAll = 9;
inline constexpr TModalResult mrYesToAll = 10;

class TCustomForm : public TWinControl {
public:
    explicit TCustomForm(TComponent* AOwner);
    // A form made in code, without a form file (forms here never read one when constructed;
    // the overload keeps the familiar way of asking for that).
    TCustomForm(TComponent* AOwner, Integer Dummy);
    ~TCustomForm() override;

    void Show();
    void Hide();
    // Asks OnCloseQuery and OnClose and does what they decide: hide, free, minimise or
    // nothing. Closing the main form ends the application.
    void Close();
    // Frees the form once the messages already queued for it are handled.
    void Release();
    // Shows the form with the other windows of the thread disabled and runs messages until
    // ModalResult is set; returns it.
    TModalResult ShowModal();
    bool CloseQuery();

    // The menu bar of the form's window, kept in step with the menu's items; its commands
    // and short cuts run the items.
    TMainMenu* GetMenu() const { return FMenu; }
    void SetMenu(TMainMenu* Value);
    // Where the form goes each time it is shown (poDefault...: the OS default place or size).
    TPosition GetPosition() const { return FPosition; }
    void SetPosition(TPosition Value);
    // The control that gets the focus when the form shows; setting it on a showing form
    // focuses it, and it follows the focus.
    TWinControl* GetActiveControl() const { return FFocused ? FFocused : FActiveControl; }
    void SetActiveControl(TWinControl* Value);
    // The control set as ActiveControl (what form files hold), not the one focused since.
    TWinControl* GetSetActiveControl() const { return FActiveControl; }
    // The form sees key presses (OnKeyDown) before the focused control does.
    bool GetKeyPreview() const { return FKeyPreview; }
    void SetKeyPreview(bool Value) { FKeyPreview = Value; }
    // The key handling the application gives a form for a key meant for it or one of its
    // controls, before the control gets it: key preview, menu short cuts (the main menu, then
    // the popup menus from the focused control up) and dialog keys (Tab and Shift+Tab move
    // through the tab order, Enter presses the focused or else the default button, Esc the
    // cancel button). True when the key was used up.
    bool ZynPreviewKey(MSG& Msg);
    bool IsShortCut(Word Key, TShiftState Shift, HWND Focus);
    // The control of this form whose window is Window, or nullptr.
    TWinControl* FindControl(HWND Window);
    // Called by a control of the form that got the focus.
    void ZynFocusChanged(TWinControl* Control);
    TModalResult GetModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult Value) { FModalResult = Value; }
    TFormBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value);
    TBorderIcons GetBorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons Value);
    TFormStyle GetFormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle Value);
    TWindowState GetWindowState() const { return FWindowState; }
    void SetWindowState(TWindowState Value);
    // The MDI client window of an MDI frame form (fsMDIForm), made with the form's window.
    HWND GetClientHandle() const { return FClientHandle; }
    bool GetActive() const { return FActive; }
    bool IsModal() const { return FModal; }
    // The client area's colour, painted when the form erases its background.
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value);
    // Draws on the form's client area: during Paint on the painting DC, otherwise on a DC of
    // the window made when first asked for.
    TCanvas* GetCanvas();

    TNotifyEvent GetOnShow() const { return FOnShow; }
    void SetOnShow(TNotifyEvent Value) { FOnShow = std::move(Value); }
    TNotifyEvent GetOnHide() const { return FOnHide; }
    void SetOnHide(TNotifyEvent Value) { FOnHide = std::move(Value); }
    TNotifyEvent GetOnPaint() const { return FOnPaint; }
    void SetOnPaint(TNotifyEvent Value) { FOnPaint = std::move(Value); }
    TCloseEvent GetOnClose() const { return FOnClose; }
    void SetOnClose(TCloseEvent Value) { FOnClose = std::move(Value); }
    TCloseQueryEvent GetOnCloseQuery() const { return FOnCloseQuery; }
    void SetOnCloseQuery(TCloseQueryEvent Value) { FOnCloseQuery = std::move(Value); }
    TNotifyEvent GetOnActivate() const { return FOnActivate; }
    void SetOnActivate(TNotifyEvent Value) { FOnActivate = std::move(Value); }
    TNotifyEvent GetOnDeactivate() const { return FOnDeactivate; }
    void SetOnDeactivate(TNotifyEvent Value) { FOnDeactivate = std::move(Value); }

    void SetVisible(bool Value) override;
    void BringToFront() override;
    void Dispatch(TMessage& Message) override;
    void DefaultHandler(TMessage& Message) override;
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    TComponent* GetChildOwner() override { return this; }
    bool HasParent() const override { return false; }
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    // Puts the form where Position says, before it shows.
    void ApplyPosition();
    bool DialogKey(const MSG& Msg);
    bool WantsShowing() const override;
    void UpdateShowing() override;
    void ShowingChanged() override;
    void Paint() override;
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& Action);
    // Style changes that need a new window take effect now, or with the first window.
    void StyleChanged();
    void PaintWindow(HDC DC) override;
    // The application's main form when it is an MDI frame (the parent of MDI child forms).
    TCustomForm* MDIFrame() const;

private:
    TColor FColor = clBtnFace;
    std::unique_ptr<TCanvas> FCanvas;
    HDC FCanvasDC = nullptr;  // a window DC the canvas holds outside painting
    void FreeCanvasDC();
    TModalResult FModalResult = mrNone;
    TFormBorderStyle FBorderStyle = bsSizeable;
    TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
    TFormStyle FFormStyle = fsNormal;
    TWindowState FWindowState = wsNormal;
    HWND FClientHandle = nullptr;
    bool FActive = false;
    bool FModal = false;
    bool FShowWhenLoaded = false;
    TMainMenu* FMenu = nullptr;
    TPosition FPosition = poDesigned;
    TWinControl* FActiveControl = nullptr;
    TWinControl* FFocused = nullptr;
    bool FKeyPreview = false;
    TNotifyEvent FOnShow;
    TNotifyEvent FOnHide;
    TNotifyEvent FOnPaint;
    TCloseEvent FOnClose;
    TCloseQueryEvent FOnCloseQuery;
    TNotifyEvent FOnActivate;
    TNotifyEvent FOnDeactivate;
};

// A form with its properties published, for form files.
class TForm : public TCustomForm {
    ZYN_PUBLISHED
public:
    using TCustomForm::TCustomForm;
};

// The form that contains a control (the control itself when it is a form), or nullptr.
TCustomForm* GetParentForm(TControl* Control);

inline constexpr const char* SVisibleChanged = "Cannot change Visible in OnShow or OnHide";
inline constexpr const char* SCannotShowModal = "Cannot make a visible window modal";
inline constexpr const char* SNoMDIForm = "Cannot create form. No MDI forms are currently active";
