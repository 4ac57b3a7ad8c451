// The application object and the screen: the message loop of the GUI thread, exception
// reporting, the hidden application window, and the lists of forms.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/classes/component.h"
#include "platform/classes/events.h"
#include "platform/rtl/exceptions.h"
#include "platform/win32/user.h"

class TCustomForm;
class TForm;
class TDataModule;

class TControl;
class TIcon;
// An action of the application; the class library has none of its own yet, so the action
// events below are kept for whoever adds them.
class TBasicAction;

struct THintInfo {
    TControl* HintControl = nullptr;
    POINT HintPos{};
    Integer HintMaxWidth = 0;
    TColor HintColor = 0;
    RECT CursorRect{};
    POINT CursorPos{};
    Integer ReshowTimeout = 0;
    Integer HideTimeout = 0;
    String HintStr;
};

using TExceptionEvent = std::function<void(TObject* Sender, Exception* E)>;
using TIdleEvent = std::function<void(TObject* Sender, bool& Done)>;
using TMessageEvent = std::function<void(MSG& Msg, bool& Handled)>;
using THelpEvent = std::function<bool(Word Command, Integer Data, bool& CallHelp)>;
using TShowHintEvent = std::function<void(String& HintStr, bool& CanShow, THintInfo& HintInfo)>;
using TActionEvent = std::function<void(TBasicAction* Action, bool& Handled)>;

class TApplication : public TComponent {
public:
    explicit TApplication(TComponent* AOwner);
    ~TApplication() override;

    // The hidden application window that owns the forms.
    HWND GetHandle() const { return FHandle; }
    String GetTitle() const;
    void SetTitle(const String& Value);
    TCustomForm* GetMainForm() const { return FMainForm; }
    // Creates a form owned by the application; the first one becomes the main form.
    template <class T>
    void CreateForm(T*& Reference) {
        Reference = new T(this);
        if (!FMainForm) FMainForm = Reference;
    }
    bool GetShowMainForm() const { return FShowMainForm; }
    void SetShowMainForm(bool Value) { FShowMainForm = Value; }

    // Shows the main form and runs the message loop until Terminate. With ZYN_PRESENT=1 in
    // the environment it presents first; when it cannot, it reports why (HandleException)
    // and returns at once.
    void Run();
    // Shows the virtual screen in a window on the real display and takes the user's mouse and
    // keyboard from there; the message loop then waits on the display's events as well. Call
    // it from the main thread. Raises Exception with the reason when there is no display or
    // no presenter module.
    void Present();
    // Runs every message waiting and the queued Synchronize calls, then returns.
    void ProcessMessages();
    // Handles one message, or waits for one after the idle work when there is none.
    void HandleMessage();
    // Reports the exception being handled (call it inside a catch block): OnException when
    // assigned, otherwise ShowException. EAbort is silent.
    void HandleException(TObject* Sender);
    void ShowException(Exception* E);
    void Terminate();
    bool GetTerminated() const { return FTerminated; }
    void Minimize();
    void Restore();
    // Brings the application's last active window to the front.
    void BringToFront();
    bool GetActive() const { return FActive; }
    // The full path of the program.
    String GetExeName() const;
    bool HelpContext(Integer Context);
    bool HelpCommand(Integer Command, Integer Data);

    // Shows a modal message box (the OS one) owned by the active form; the caption defaults
    // to the application's title. Returns the id of the button pressed (IDOK, IDYES, ...).
    int MessageBox(const String& Text, const String& Caption = String(), UINT Flags = 0);

    // The long part of the hint of the control under the mouse; setting it fires OnHint.
    const String& GetHint() const { return FHint; }
    void SetHint(const String& Value);
    // The mouse moved over Control (screen point): the hint of a new control waits
    // HintPause, then shows in the hint window when the control's ShowHint says so.
    void HintMouseMove(TControl* Control, POINT ScreenPos);
    void CancelHint();
    // Control surface: the hint window (nullptr before the first hint) and its text.
    HWND ZynHintWindow() const { return FHintWindow; }
    const String& GetHelpFile() const { return FHelpFile; }
    void SetHelpFile(const String& Value) { FHelpFile = Value; }
    bool GetShowHint() const { return FShowHint; }
    void SetShowHint(bool Value) { FShowHint = Value; }
    TColor GetHintColor() const { return FHintColor; }
    void SetHintColor(TColor Value) { FHintColor = Value; }
    Integer GetHintPause() const { return FHintPause; }
    void SetHintPause(Integer Value) { FHintPause = Value; }
    Integer GetHintHidePause() const { return FHintHidePause; }
    void SetHintHidePause(Integer Value) { FHintHidePause = Value; }
    Integer GetHintShortPause() const { return FHintShortPause; }
    void SetHintShortPause(Integer Value) { FHintShortPause = Value; }
    bool GetHintShortCuts() const { return FHintShortCuts; }
    void SetHintShortCuts(bool Value) { FHintShortCuts = Value; }
    bool GetUpdateFormatSettings() const { return FUpdateFormatSettings; }
    void SetUpdateFormatSettings(bool Value) { FUpdateFormatSettings = Value; }
    bool GetUpdateMetricSettings() const { return FUpdateMetricSettings; }
    void SetUpdateMetricSettings(bool Value) { FUpdateMetricSettings = Value; }

    TNotifyEvent GetOnActivate() const { return FOnActivate; }
    void SetOnActivate(TNotifyEvent Value) { FOnActivate = std::move(Value); }
    TNotifyEvent GetOnDeactivate() const { return FOnDeactivate; }
    void SetOnDeactivate(TNotifyEvent Value) { FOnDeactivate = std::move(Value); }
    TExceptionEvent GetOnException() const { return FOnException; }
    void SetOnException(TExceptionEvent Value) { FOnException = std::move(Value); }
    THelpEvent GetOnHelp() const { return FOnHelp; }
    void SetOnHelp(THelpEvent Value) { FOnHelp = std::move(Value); }
    TIdleEvent GetOnIdle() const { return FOnIdle; }
    void SetOnIdle(TIdleEvent Value) { FOnIdle = std::move(Value); }
    TMessageEvent GetOnMessage() const { return FOnMessage; }
    void SetOnMessage(TMessageEvent Value) { FOnMessage = std::move(Value); }
    TNotifyEvent GetOnHint() const { return FOnHint; }
    void SetOnHint(TNotifyEvent Value) { FOnHint = std::move(Value); }
    TShowHintEvent GetOnShowHint() const { return FOnShowHint; }
    void SetOnShowHint(TShowHintEvent Value) { FOnShowHint = std::move(Value); }
    TActionEvent GetOnActionExecute() const { return FOnActionExecute; }
    void SetOnActionExecute(TActionEvent Value) { FOnActionExecute = std::move(Value); }
    TActionEvent GetOnActionUpdate() const { return FOnActionUpdate; }
    void SetOnActionUpdate(TActionEvent Value) { FOnActionUpdate = std::move(Value); }
    // The application's icon (empty until one is given); SetIcon copies it.
    TIcon* GetIcon() const { return FIcon.get(); }
    void SetIcon(TIcon* Value);
    TNotifyEvent GetOnMinimize() const { return FOnMinimize; }
    void SetOnMinimize(TNotifyEvent Value) { FOnMinimize = std::move(Value); }
    TNotifyEvent GetOnRestore() const { return FOnRestore; }
    void SetOnRestore(TNotifyEvent Value) { FOnRestore = std::move(Value); }

    void Notification(TComponent* AComponent, TOperation Operation) override;

    // Control surface: the messages ShowException reported (there is no message box yet),
    // oldest first.
    const std::vector<String>& ZynShownExceptions() const { return FShownExceptions; }
    void ZynClearShownExceptions() { FShownExceptions.clear(); }

private:
    bool ProcessMessage(MSG& Msg);
    // Gives a key to the form it is meant for before the control gets it.
    bool IsKeyMsg(MSG& Msg);
    void ActivateHint();
    // WM_TIMER of the hint timers; false for another timer.
    bool HintTimer(UINT_PTR Id);
    void Idle();
    void WndProc(TMessage& Message);

    HWND FHandle = nullptr;
    TCustomForm* FMainForm = nullptr;
    bool FTerminated = false;
    bool FActive = false;
    bool FShowMainForm = true;
    bool FHandling = false;
    String FHint;
    String FHelpFile;
    bool FShowHint = true;
    TColor FHintColor = static_cast<TColor>(0xFF000018);  // clInfoBk
    Integer FHintPause = 500;
    Integer FHintHidePause = 2500;
    Integer FHintShortPause = 0;
    bool FHintShortCuts = true;
    bool FUpdateFormatSettings = true;
    bool FUpdateMetricSettings = true;
    std::vector<String> FShownExceptions;
    TControl* FHintControl = nullptr;
    POINT FHintCursor{};
    HWND FHintWindow = nullptr;
    TNotifyEvent FOnActivate;
    TNotifyEvent FOnDeactivate;
    TExceptionEvent FOnException;
    THelpEvent FOnHelp;
    TIdleEvent FOnIdle;
    TMessageEvent FOnMessage;
    TNotifyEvent FOnHint;
    TShowHintEvent FOnShowHint;
    TNotifyEvent FOnMinimize;
    TNotifyEvent FOnRestore;
    TActionEvent FOnActionExecute;
    TActionEvent FOnActionUpdate;
    std::unique_ptr<TIcon> FIcon;
};

class TScreen : public TComponent {
public:
    explicit TScreen(TComponent* AOwner) : TComponent(AOwner) {}

    Integer GetWidth() const { return GetSystemMetrics(SM_CXSCREEN); }
    Integer GetHeight() const { return GetSystemMetrics(SM_CYSCREEN); }
    Integer GetPixelsPerInch() const { return 96; }
    Integer GetFormCount() const { return static_cast<Integer>(FForms.size()); }
    TCustomForm* GetForm(Integer Index) const;
    Integer GetDataModuleCount() const { return static_cast<Integer>(FDataModules.size()); }
    TDataModule* GetDataModule(Integer Index) const;
    // The form whose window is active, or nullptr.
    TCustomForm* GetActiveForm() const;

    // Kept by the forms and data modules themselves.
    void AddForm(TCustomForm* Form);
    void RemoveForm(TCustomForm* Form);
    void AddDataModule(TDataModule* Module);
    void RemoveDataModule(TDataModule* Module);

private:
    std::vector<TCustomForm*> FForms;
    std::vector<TDataModule*> FDataModules;
};

// The application and screen objects of the process, made when the class library loads and
// freed when it unloads. The application object must be used from the main thread.
extern TApplication* Application;
extern TScreen* Screen;
