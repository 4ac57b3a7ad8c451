/*
 * Implements TZYNAppManager: it publishes its properties, copies the application's current
 * settings at construction, and builds the flash timer, tray icon, autostart, instance and
 * association helpers. Then it hooks the owner window, when the owner is one. Loaded runs the
 * start-up work once streaming has finished: the instance limit, the service registration, the
 * associations, the abnormal-end flag, the taskbar and the event forwarding. Setters write through
 * to the application object or to the global date settings, except in the designer. The main
 * form's hook handles activation and WM_CLOSE, and WndProc turns the utility window's broadcasts
 * and tray callbacks into events.
 */
#include "system/zyntappmanager.h"

#include "platform/classes/published.h"
#include "platform/classes/registry.h"
#include "platform/rtl/cmdline.h"
#include "platform/rtl/formatsettings.h"
#include "platform/win32/libraries.h"
#include "platform/win32/session.h"

// The published property table. Each Default equals the field's initial value in the header, and
// the properties registered without a setter (Icon, Instances, TrayIcon, AutoStart, Associations)
// are changed through their own sub-properties.
ZYN_PROPERTIES(TZYNAppManager, TZYNSystemComponent) {
    using C = TZYNAppManager;
    P.Add("ApplicationTitle", &C::GetApplicationTitle, &C::SetApplicationTitle);
    P.Add("HelpFile", &C::GetHelpFile, &C::SetHelpFile);
    P.Add("Icon", &C::GetIcon);
    P.Add("ShowHint", &C::GetShowHint, &C::SetShowHint).Default(true);
    P.Add("HintColor", &C::GetHintColor, &C::SetHintColor)
        .Default(static_cast<TColor>(0xFF000018)).Type("TColor");
    P.Add("HintPause", &C::GetHintPause, &C::SetHintPause).Default(500);
    P.Add("HintHidePause", &C::GetHintHidePause, &C::SetHintHidePause).Default(2500);
    P.Add("HintShortPause", &C::GetHintShortPause, &C::SetHintShortPause).Default(0);
    P.Add("HintShortCuts", &C::GetHintShortCuts, &C::SetHintShortCuts).Default(true);
    P.Add("ShowMainForm", &C::GetShowMainForm, &C::SetShowMainForm).Default(true);
    P.Add("UpdateFormatSettings", &C::GetUpdateFormatSettings, &C::SetUpdateFormatSettings)
        .Default(true);
    P.Add("UpdateMetricSettings", &C::GetUpdateMetricSettings, &C::SetUpdateMetricSettings)
        .Default(true);
    P.Add("SysShortDateFormat", &C::GetSysShortDateFormat, &C::SetSysShortDateFormat);
    P.Add("SysLongDateFormat", &C::GetSysLongDateFormat, &C::SetSysLongDateFormat);
    // SetSysCenturyWindow ignores any value of 100 or more, so the stored value stays in 0..99.
    P.Add("SysCenturyWindow", &C::GetSysCenturyWindow, &C::SetSysCenturyWindow).Default(50);
    P.Add("OnTaskbar", &C::GetOnTaskbar, &C::SetOnTaskbar).Default(true);
    P.Add("FlashInterval", &C::GetFlashInterval, &C::SetFlashInterval).Default(500);
    P.Add("AsService95", &C::GetAsService95, &C::SetAsService95).Default(false);
    P.Add("ParamStore", &C::GetParamStore, &C::SetParamStore);
    // The header has Assign-based setters for these objects, but the table registers only their
    // getters.
    P.Add("Instances", &C::GetInstances);
    P.Add("TrayIcon", &C::GetTrayIcon);
    P.Add("AutoStart", &C::GetAutoStart);
    P.Add("Associations", &C::GetAssociations);
    P.Add("OnActivate", &C::GetOnActivate, &C::SetOnActivate);
    P.Add("OnDeactivate", &C::GetOnDeactivate, &C::SetOnDeactivate);
    P.Add("OnException", &C::GetOnException, &C::SetOnException);
    P.Add("OnHelp", &C::GetOnHelp, &C::SetOnHelp);
    P.Add("OnIdle", &C::GetOnIdle, &C::SetOnIdle);
    P.Add("OnMessage", &C::GetOnMessage, &C::SetOnMessage);
    P.Add("OnHint", &C::GetOnHint, &C::SetOnHint);
    P.Add("OnShowHint", &C::GetOnShowHint, &C::SetOnShowHint);
    P.Add("OnActionExecute", &C::GetOnActionExecute, &C::SetOnActionExecute);
    P.Add("OnActionUpdate", &C::GetOnActionUpdate, &C::SetOnActionUpdate);
    P.Add("OnMinimize", &C::GetOnMinimize, &C::SetOnMinimize);
    P.Add("OnRestore", &C::GetOnRestore, &C::SetOnRestore);
    P.Add("OnStartParam", &C::GetOnStartParam, &C::SetOnStartParam);
    P.Add("OnIllegalAbort", &C::GetOnIllegalAbort, &C::SetOnIllegalAbort);
    P.Add("OnNewInstance", &C::GetOnNewInstance, &C::SetOnNewInstance);
    P.Add("OnMaxInstance", &C::GetOnMaxInstance, &C::SetOnMaxInstance);
    P.Add("OnEndWindows", &C::GetOnEndWindows, &C::SetOnEndWindows);
    P.Add("OnUserLogoff", &C::GetOnUserLogoff, &C::SetOnUserLogoff);
    P.Add("OnSysMemLow", &C::GetOnSysMemLow, &C::SetOnSysMemLow);
    P.Add("OnUserChanged", &C::GetOnUserChanged, &C::SetOnUserChanged);
    P.Add("OnDisplayChange", &C::GetOnDisplayChange, &C::SetOnDisplayChange);
    P.Add("OnAPMSuspend", &C::GetOnAPMSuspend, &C::SetOnAPMSuspend);
    P.Add("OnAPMStandBy", &C::GetOnAPMStandBy, &C::SetOnAPMStandBy);
    P.Add("OnAPMResume", &C::GetOnAPMResume, &C::SetOnAPMResume);
    P.Add("OnAPMBatteryLow", &C::GetOnAPMBatteryLow, &C::SetOnAPMBatteryLow);
    P.Add("OnCDInsert", &C::GetOnCDInsert, &C::SetOnCDInsert);
    P.Add("OnCDRemove", &C::GetOnCDRemove, &C::SetOnCDRemove);
    P.Add("OnIconChange", &C::GetOnIconChange, &C::SetOnIconChange);
    P.Add("OnTrayClick", &C::GetOnTrayClick, &C::SetOnTrayClick);
    P.Add("OnTrayDblClick", &C::GetOnTrayDblClick, &C::SetOnTrayDblClick);
    P.Add("OnTrayRightClick", &C::GetOnTrayRightClick, &C::SetOnTrayRightClick);
    P.Add("OnDDEMacro", &C::GetOnDDEMacro, &C::SetOnDDEMacro);
    P.Add("OnDDEOpen", &C::GetOnDDEOpen, &C::SetOnDDEOpen);
    P.Add("OnDDEClose", &C::GetOnDDEClose, &C::SetOnDDEClose);
    P.Add("OnFileOpen", &C::GetOnFileOpen, &C::SetOnFileOpen);
}

namespace {

// Application managers in this program (outside the designer).
Integer ManagerCount = 0;

// RegisterServiceProcess, once found.
using TRegisterServiceProcess = DWORD (*)(DWORD ProcessId, DWORD Type);
// Filled on the first UpdateService call that finds the export and kept from then on; while the
// export is missing, the lookup is repeated on each call.
TRegisterServiceProcess RegisterServiceProcessAddress = nullptr;

// WndProc routes messages with this number to TrayMessage, whose LParam carries the mouse message.
constexpr UINT TrayCallbackMessage = WM_USER + 1;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and destruction

TZYNAppManager::TZYNAppManager(TComponent* AOwner)
    : TZYNSystemComponent(AOwner),
      FIcon(std::make_unique<TIcon>()),
      FShowHint(Application->GetShowHint()),
      FHintColor(Application->GetHintColor()),
      FHintPause(Application->GetHintPause()),
      FHintHidePause(Application->GetHintHidePause()),
      FHintShortPause(Application->GetHintShortPause()),
      FHintShortCuts(Application->GetHintShortCuts()),
      FSysShortDateFormat(ShortDateFormat),
      FSysLongDateFormat(LongDateFormat),
      FSysCenturyWindow(TwoDigitYearCenturyWindow) {
    // An owner that is not a window control leaves FOwnerWindow null; this is not an error, but
    // then no hook is installed.
    FOwnerWindow = dynamic_cast<TWinControl*>(AOwner);
    // One per program: checked before anything reaches the system, so a refused second
    // manager leaves no window, tray icon or macro server behind.
    ZYNCheckOnePerApplication(this, ManagerCount);
    FFlashTimer = std::make_unique<TZYNAppTimer>();
    // FFlashInterval is still its initial 500 here; later changes go through SetFlashInterval,
    // which keeps the value within Word range.
    FFlashTimer->SetInterval(Word(FFlashInterval));
    FFlashTimer->SetOnTimer([this](TObject* Sender) { FlashOnTimer(Sender); });
    FIcon->Assign(Application->GetIcon());
    // The change handler is attached only after the copy, so copying the application's icon does
    // not call IconChange.
    FIcon->SetOnChange([this](TObject* Sender) { IconChange(Sender); });
    FTrayIcon = std::make_unique<TZYNTrayIcon>(this);
    // FTrayIcon must exist before this read; in the designer the handle is null.
    FUtilityWindow = FTrayIcon->GetUtilityWindow();
    FAutoStart = std::make_unique<TZYNAutoStart>(this);
    FInstances = std::make_unique<TZYNInstance>(this);
    FAssociations = std::make_unique<TZYNAssociations>(this);
    if (FOwnerWindow) {
        // The hook calls Hooked before the owner window handles a message and AfterHooked after
        // it.
        FHook = HookList->Add(this, FOwnerWindow, true);
        FHook->SetBeforeMessage([this](TMessage& Msg, bool& Handled) { Hooked(Msg, Handled); });
        FHook->SetAfterMessage(
            [this](TMessage& Msg, bool& Handled) { AfterHooked(Msg, Handled); });
    }
    // Designer instances are not counted, so a manager on a form open in the designer does not
    // block the runtime check. The destructor decrements only when FCounted is set, keeping
    // ManagerCount balanced.
    FCounted = !Designing();
    if (FCounted) ++ManagerCount;
}

TZYNAppManager::~TZYNAppManager() {
    // Freed first, which takes with it the tick handler that captures this.
    FFlashTimer.reset();
    // Removing the hook stops Hooked and AfterHooked from being called on a manager that is being
    // destroyed.
    if (HookList) HookList->Remove(this);
    if (FCounted) --ManagerCount;
    if (Application && FHandlesApplication) {
        // The application must not call into a manager that is gone.
        Application->SetOnMinimize(nullptr);
        Application->SetOnRestore(nullptr);
    }
    // The associations and the tray icon are freed explicitly, in this order, before the implicit
    // destruction of the remaining members.
    FAssociations.reset();
    FTrayIcon.reset();
}

void TZYNAppManager::Loaded() {
    TZYNSystemComponent::Loaded();
    // A main form must exist before the hooks are refreshed.
    if (!Designing() && Application->GetMainForm() && FHook) FHook->UpdateHooks();
    // In the designer the application object is the designer's: instances are not counted.
    if (Designing()) return;
    // A Max of 0 means no limit, so no instance count is taken.
    if (FInstances->GetMax() != 0) FInstances->CheckPrevInstances();
    UpdateService(FAsService95);
    if (FAssociations->GetApplyOnRun()) FAssociations->ApplyAll();
    if (FParamStore) {
        // Trace: a previous run that never closed normally left 1 in the store. If this is the
        // only running instance, OnIllegalAbort fires. Requiring exactly one instance keeps a
        // second copy from reading the live flag of a first copy that is still running. The flag
        // is then set to 1 for this run.
        if (FParamStore->ReadInt(sZYNIllegalAbort, 0) == 1 &&
            FInstances->GetActiveInstances() == 1 && FOnIllegalAbort)
            FOnIllegalAbort(this);
        FParamStore->WriteInt(sZYNIllegalAbort, 1);
    }
    FAutoStart->InstallApp(FAutoStart->GetAutoStart());
    Application->SetIcon(FIcon.get());
    FTrayIcon->UpdateTray();
    // Goes through SetTaskbar so that FOnTaskbar is stored and the window style is applied.
    SetTaskbar(FOnTaskbar);
    ForwardEvents();
    FHandlesApplication = true;
    // From here on, the application's minimize and restore go to the tray icon;
    // FHandlesApplication tells the destructor to detach them.
    Application->SetOnMinimize([this](TObject* Sender) { FTrayIcon->HandleMinimize(Sender); });
    Application->SetOnRestore([this](TObject* Sender) { FTrayIcon->HandleRestore(Sender); });
}

// The application object fires these itself from now on; handlers assigned later are not
// forwarded.
void TZYNAppManager::ForwardEvents() {
    // Only assigned handlers are passed on, so a handler the application already has is not
    // replaced by an empty one.
    if (FOnActivate) Application->SetOnActivate(FOnActivate);
    if (FOnDeactivate) Application->SetOnDeactivate(FOnDeactivate);
    if (FOnException) Application->SetOnException(FOnException);
    if (FOnHelp) Application->SetOnHelp(FOnHelp);
    if (FOnIdle) Application->SetOnIdle(FOnIdle);
    if (FOnMessage) Application->SetOnMessage(FOnMessage);
    if (FOnHint) Application->SetOnHint(FOnHint);
    if (FOnShowHint) Application->SetOnShowHint(FOnShowHint);
    if (FOnActionExecute) Application->SetOnActionExecute(FOnActionExecute);
    if (FOnActionUpdate) Application->SetOnActionUpdate(FOnActionUpdate);
}

void TZYNAppManager::Notification(TComponent* AComponent, TOperation Operation) {
    TZYNSystemComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FParamStore) {
        // The store goes while the program runs: the flag it holds must not claim an
        // abnormal end.
        if (!Designing()) WriteIllegalAbort(0);
        FParamStore = nullptr;
    }
    // The popup menu belongs to another component; clearing the tray's pointer keeps it from
    // pointing to a freed menu.
    if (AComponent == FTrayIcon->FPopupMenu) FTrayIcon->FPopupMenu = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Settings

void TZYNAppManager::SetApplicationTitle(const String& Value) {
    FApplicationTitle = Value;
    // An empty title is stored but not applied at runtime, so the application keeps its current
    // title.
    if (!Designing() && !Value.empty()) Application->SetTitle(Value);
}

void TZYNAppManager::SetHelpFile(const String& Value) {
    FHelpFile = Value;
    if (!Designing()) Application->SetHelpFile(Value);
}

void TZYNAppManager::SetShowHint(bool Value) {
    FShowHint = Value;
    if (!Designing()) Application->SetShowHint(Value);
}

void TZYNAppManager::SetHintColor(TColor Value) {
    FHintColor = Value;
    if (!Designing()) Application->SetHintColor(Value);
}

void TZYNAppManager::SetHintPause(Integer Value) {
    FHintPause = Value;
    if (!Designing()) Application->SetHintPause(Value);
}

void TZYNAppManager::SetHintHidePause(Integer Value) {
    FHintHidePause = Value;
    if (!Designing()) Application->SetHintHidePause(Value);
}

void TZYNAppManager::SetHintShortPause(Integer Value) {
    FHintShortPause = Value;
    if (!Designing()) Application->SetHintShortPause(Value);
}

void TZYNAppManager::SetHintShortCuts(bool Value) {
    FHintShortCuts = Value;
    if (!Designing()) Application->SetHintShortCuts(Value);
}

void TZYNAppManager::SetShowMainForm(bool Value) {
    FShowMainForm = Value;
    if (!Designing()) Application->SetShowMainForm(Value);
}

void TZYNAppManager::SetUpdateFormatSettings(bool Value) {
    FUpdateFormatSettings = Value;
    if (!Designing()) Application->SetUpdateFormatSettings(Value);
}

void TZYNAppManager::SetUpdateMetricSettings(bool Value) {
    FUpdateMetricSettings = Value;
    if (!Designing()) Application->SetUpdateMetricSettings(Value);
}

void TZYNAppManager::SetSysShortDateFormat(const String& Value) {
    FSysShortDateFormat = Value;
    // These are process-wide date settings, so the change affects every date formatted or parsed
    // afterwards.
    if (!Designing()) ShortDateFormat = Value;
}

void TZYNAppManager::SetSysLongDateFormat(const String& Value) {
    FSysLongDateFormat = Value;
    if (!Designing()) LongDateFormat = Value;
}

void TZYNAppManager::SetSysCenturyWindow(Word Value) {
    // Example: 120 is ignored and the window stays at its previous value, such as 50.
    if (Value >= 100) return;
    FSysCenturyWindow = Value;
    if (!Designing()) TwoDigitYearCenturyWindow = Value;
}

void TZYNAppManager::SetOnTaskbar(bool Value) { SetTaskbar(Value); }

void TZYNAppManager::SetTaskbar(bool Value) {
    FOnTaskbar = Value;
    // While loading, only the value is stored; Loaded applies it through SetTaskbar once streaming
    // is done.
    if (!Designing() && !GetComponentState().Contains(csLoading)) ShowInTask();
}

// The flash timer counts in 16 bits: 0 would make it spin and larger values would wrap.
void TZYNAppManager::SetFlashInterval(Integer Value) {
    // Example: 0 becomes 1 and 70000 becomes 65535, so the Word cast below never wraps.
    FFlashInterval = std::clamp<Integer>(Value, 1, 65535);
    FFlashTimer->SetInterval(Word(FFlashInterval));
}

void TZYNAppManager::SetAsService95(bool Value) {
    FAsService95 = Value;
    // Acts at once outside the designer; Loaded calls UpdateService again with the streamed value.
    UpdateService(Value);
}

void TZYNAppManager::SetParamStore(TZYNStoreData* Value) {
    FParamStore = Value;
    // Asks for a notification when the store is destroyed, so that Notification can clear
    // FParamStore.
    if (Value) Value->FreeNotification(this);
}

void TZYNAppManager::WriteIllegalAbort(Integer Value) {
    if (FParamStore) FParamStore->WriteInt(sZYNIllegalAbort, Value);
}

void TZYNAppManager::IconChange(TObject*) {
    // Without an application icon there is nothing to show, so neither the tray nor OnIconChange
    // is updated.
    if (!Application->GetIcon()) return;
    FTrayIcon->UpdateTray();
    if (FOnIconChange) FOnIconChange(this);
}

// ---------------------------------------------------------------------------------------------
// Taskbar, flashing, service

// Runs on every activation and move of the main form, so it only acts on a change, and it
// shows the application window without activating it: taking the activation from the form
// would bring the next activation message, and the next.
void TZYNAppManager::ShowInTask() {
    const HWND App = Application->GetHandle();
    const LONG_PTR ExStyle = GetWindowLong(App, GWL_EXSTYLE);
    const bool Visible = IsWindowVisible(App);
    if (FOnTaskbar || Designing()) {
        if (!Visible) ShowWindow(App, SW_SHOWNA);
        // WS_EX_APPWINDOW gives the window a taskbar button; WS_EX_TOOLWINDOW, set in the other
        // branch, keeps it off the taskbar.
        SetWindowLong(App, GWL_EXSTYLE, (ExStyle | WS_EX_APPWINDOW) & ~LONG_PTR(WS_EX_TOOLWINDOW));
    } else {
        if (Visible) ShowWindow(App, SW_HIDE);
        SetWindowLong(App, GWL_EXSTYLE, ExStyle | WS_EX_TOOLWINDOW);
    }
}

void TZYNAppManager::Flash() {
    // The timer runs only while the application is inactive; FlashOnTimer stops it once the
    // application becomes active.
    if (!Application->GetActive()) FFlashTimer->SetEnabled(true);
}

void TZYNAppManager::FlashOnTimer(TObject*) {
    const HWND App = Application->GetHandle();
    if (Application->GetActive()) {
        // On activation, FlashWindow with FALSE is called, and called a second time when the first
        // call reports the caption as drawn active; then the timer stops.
        if (FFlashTimer->GetEnabled() && FlashWindow(App, FALSE)) FlashWindow(App, FALSE);
        FFlashTimer->SetEnabled(false);
    } else {
        // Each tick with TRUE inverts the caption, so alternate ticks give the flashing.
        FlashWindow(App, TRUE);
    }
}

void TZYNAppManager::UpdateService(bool Register) {
    // The designer process is never registered.
    if (Designing()) return;
    HMODULE Kernel = LoadLibrary(sZYNKernelLibrary);
    if (!Kernel) return;
    if (!RegisterServiceProcessAddress)
        RegisterServiceProcessAddress = reinterpret_cast<TRegisterServiceProcess>(
            GetProcAddress(Kernel, sZYNRegisterServiceProcess));
    // When the export is absent, or the call returns 0, the registry is left unchanged.
    if (RegisterServiceProcessAddress &&
        RegisterServiceProcessAddress(GetCurrentProcessId(), Register ? 1 : 0) != 0) {
        TRegistry Reg;
        Reg.SetRootKey(HKEY_LOCAL_MACHINE);
        if (Reg.OpenKey(sZYNRunServicesKey, false)) {
            if (Register)
                Reg.WriteString(Application->GetTitle(), Application->GetExeName());
            else
                Reg.DeleteValue(Application->GetTitle());
            Reg.CloseKey();
        }
    }
    FreeLibrary(Kernel);
}

void TZYNAppManager::ApplyAssociations() { FAssociations->ApplyAll(); }

// Bit 0 is drive A. Example: a mask of 0x14 has bits 2 and 4 set and gives 'C', the lowest letter;
// a mask of 0 gives '\0'.
Char TZYNAppManager::GetFirstDriveLetter(Integer UnitMask) {
    for (int Bit = 0; Bit < 26; ++Bit)
        if (UnitMask & (1 << Bit)) return Char('A' + Bit);
    return '\0';  // no drive in the mask
}

// ---------------------------------------------------------------------------------------------
// The main form's messages

void TZYNAppManager::Hooked(TMessage& Msg, bool&) {
    if (Designing()) return;
    // Exceptions are sent to the application's handler instead of escaping into the main form's
    // message dispatch.
    try {
        switch (Msg.Msg) {
            case WM_ACTIVATE:
                ShowInTask();
                // The start parameters are reported once, on the first activation that comes from
                // the application window, or comes from no window at all (LParam 0), or any
                // activation when the taskbar button is off.
                if (LOWORD(Msg.WParam) == WA_ACTIVE && FStartParamPending &&
                    (HWND(Msg.LParam) == Application->GetHandle() || !FOnTaskbar ||
                     !Msg.LParam))
                    StartParams();
                break;
            case WM_SHOWWINDOW:
            case WM_WINDOWPOSCHANGED:
                ShowInTask();
                break;
            default:
                break;
        }
    } catch (...) {
        Application->HandleException(this);
    }
}

// After the main form has handled WM_CLOSE: only a close that goes ahead (the application
// ends) is a normal end; a close the form refused leaves the flag as it is.
void TZYNAppManager::AfterHooked(TMessage& Msg, bool&) {
    if (Designing() || Msg.Msg != WM_CLOSE) return;
    try {
        // The main form's close ends the application by posting the quit message.
        MSG Quit{};
        // Either the application is already terminating or a WM_QUIT is waiting in the queue;
        // PM_NOREMOVE leaves that message for the application's loop.
        if (Application->GetTerminated() ||
            PeekMessage(&Quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE))
            WriteIllegalAbort(0);
    } catch (...) {
        Application->HandleException(this);
    }
}

void TZYNAppManager::StartParams() {
    FStartParamPending = false;
    if (!FOnStartParam) return;
    // Pos runs from 0 to ParamCount inclusive, so Pos 0 also reports ParamStr(0). Example: two
    // arguments give three calls, with Pos 0, 1 and 2.
    for (Integer Pos = 0; Pos <= ParamCount(); ++Pos) FOnStartParam(this, Pos, ParamStr(Pos));
}

// ---------------------------------------------------------------------------------------------
// The utility window: system broadcasts and the tray icon's messages

void TZYNAppManager::WndProc(TMessage& Msg) {
    switch (Msg.Msg) {
        case WM_QUERYENDSESSION: {
            // The default of 1 lets the session end. Any nonzero LParam is treated as a logoff and
            // fires OnUserLogoff before OnEndWindows. A handler that sets EndWindows to false
            // returns 0 and refuses the end of the session.
            Msg.Result = 1;
            if (Msg.LParam != 0 && FOnUserLogoff) FOnUserLogoff(this);
            bool EndWindows = true;
            if (FOnEndWindows) FOnEndWindows(this, EndWindows);
            Msg.Result = EndWindows ? 1 : 0;
            return;
        }
        case WM_COMPACTING:
            // WParam is passed on unchanged as CompactRatio.
            if (FOnSysMemLow) FOnSysMemLow(this, Cardinal(Msg.WParam));
            return;
        case WM_USERCHANGED:
            if (FOnUserChanged) FOnUserChanged(this);
            return;
        case WM_DISPLAYCHANGE:
            // WParam holds the bits per pixel, and LParam holds the screen width in its low word
            // and the height in its high word.
            if (FOnDisplayChange)
                FOnDisplayChange(this, Integer(Msg.WParam), LOWORD(Msg.LParam),
                                 HIWORD(Msg.LParam));
            return;
        case WM_POWERBROADCAST: {
            // The matching event is chosen first; all four resume codes share OnAPMResume. An
            // unknown code, or a handler that is not assigned, fires nothing.
            const TNotifyEvent* Event = nullptr;
            switch (Msg.WParam) {
                case PBT_APMSUSPEND: Event = &FOnAPMSuspend; break;
                case PBT_APMSTANDBY: Event = &FOnAPMStandBy; break;
                case PBT_APMRESUMECRITICAL:
                case PBT_APMRESUMESUSPEND:
                case PBT_APMRESUMESTANDBY:
                case PBT_APMRESUMEAUTOMATIC: Event = &FOnAPMResume; break;
                case PBT_APMBATTERYLOW: Event = &FOnAPMBatteryLow; break;
                default: break;
            }
            if (Event && *Event) (*Event)(this);
            return;
        }
        case WM_DEVICECHANGE:
            DeviceChange(Msg);
            return;
        case TrayCallbackMessage:
            TrayMessage(Msg);
            return;
        default:
            // Uses the handle kept in FUtilityWindow, so messages still get default handling while
            // the tray icon is being torn down.
            Msg.Result = DefWindowProc(FUtilityWindow, Msg.Msg, Msg.WParam, Msg.LParam);
    }
}

void TZYNAppManager::DeviceChange(TMessage& Msg) {
    // Only arrivals and completed removals reach the events; other device notifications are
    // ignored.
    if (Msg.WParam != DBT_DEVICEARRIVAL && Msg.WParam != DBT_DEVICEREMOVECOMPLETE) return;
    const auto* Header = reinterpret_cast<const DEV_BROADCAST_HDR*>(Msg.LParam);
    if (!Header || Header->dbch_devicetype != DBT_DEVTYP_VOLUME) return;
    const auto* Volume = reinterpret_cast<const DEV_BROADCAST_VOLUME*>(Header);
    // Only volumes flagged as media changes (such as a disc inserted or removed) are reported, not
    // drives that are attached or detached.
    if (!(Volume->dbcv_flags & DBTF_MEDIA)) return;
    // When several drives are in the mask, only the lowest letter is reported.
    const Char Drive = GetFirstDriveLetter(Integer(Volume->dbcv_unitmask));
    if (Msg.WParam == DBT_DEVICEARRIVAL) {
        if (FOnCDInsert) FOnCDInsert(this, Drive);
    } else if (FOnCDRemove) {
        FOnCDRemove(this, Drive);
    }
}

void TZYNAppManager::TrayMessage(TMessage& Msg) {
    switch (UINT(Msg.LParam)) {
        case WM_LBUTTONUP:
            // The restore depends on AppRestore, but the click handlers fire in either case.
            if (FTrayIcon->GetAppRestore() == OnSingleClick) Application->Restore();
            if (FOnTrayClick) FOnTrayClick(this);
            break;
        case WM_LBUTTONDBLCLK:
            if (FTrayIcon->GetAppRestore() == OnDoubleClick) {
                Application->Restore();
                Application->BringToFront();
            }
            if (FOnTrayDblClick) FOnTrayDblClick(this);
            break;
        case WM_RBUTTONUP:
            // Right clicks are handled entirely by the tray icon.
            FTrayIcon->HandleRightClick();
            break;
        default:
            break;
    }
}
