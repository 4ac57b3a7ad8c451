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

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    bool WantsShowing() const override;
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
