// TZYNAppManager: the application-wide settings and system notifications of a program, dropped
// once on its main form: title, help, icon and hints, date formats, the taskbar button or a
// tray icon, a limit on running instances, the command-line parameters, a flag for a previous
// run that ended abnormally, starting at logon, the service registration, flashing the taskbar
// button, the system broadcasts, and (TZYNAssociations) the file types the program opens with
// the macro server through which the shell hands a document to the running instance.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/classes/thread.h"
#include "platform/vcl/application.h"
#include "platform/vcl/ddeman.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/graphics.h"
#include "platform/vcl/grids.h"
#include "platform/vcl/menus.h"
#include "platform/win32/shellapi.h"
#include "system/zynsystemclass.h"
#include "system/zynthookclass.h"
#include "system/zyntstoredata.h"

// A help context number of the help file.
using THelpContext = Integer;

ZYN_ENUM(TZYNIAction, aRestoreAndExit, aRestore, aExit, aNone);
ZYN_ENUM(TZYNTrayState, tsNever, tsAlways, tsOnMinimized);
ZYN_ENUM(TZYNAppRestore, NoRestore, OnDoubleClick, OnSingleClick);
ZYN_ENUM(TZYNStartType, sNever, sOnBoot);

using TZYNOnStartParam = std::function<void(TObject* Sender, Integer Pos, const String& Param)>;
ZYN_EVENT_TYPE(TZYNOnStartParam);
using TZYNOnMaxInstance = std::function<void(TObject* Sender, Integer NoOfInstances)>;
// Event types with the signature of another named type share that type's name.
using TZYNOnEndWindows = std::function<void(TObject* Sender, bool& Endwindows)>;
using TZYNOnSysMemLow = std::function<void(TObject* Sender, Cardinal CompactRatio)>;
ZYN_EVENT_TYPE(TZYNOnSysMemLow);
using TZYNAppDisplayChange =
    std::function<void(TObject* Sender, Integer BitPerPixel, Word ScreenWidth, Word ScreenHeight)>;
ZYN_EVENT_TYPE(TZYNAppDisplayChange);
using TZYNDeviceChangeEvent = std::function<void(TObject* Sender, Char DriveLetter)>;
ZYN_EVENT_TYPE(TZYNDeviceChangeEvent);
using TZYNOnDDEMacro =
    std::function<void(TObject* Sender, const String& Command, const String& Argument)>;
using TZYNOnFileOpen = std::function<void(TObject* Sender, const String& FileName)>;

class TZYNAppManager;

// ---------------------------------------------------------------------------------------------
// A timer whose ticks come from a thread of its own and run in the GUI thread.

class TZYNAppTimer : public TObject {
public:
    TZYNAppTimer();
    ~TZYNAppTimer() override;

    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    Word GetInterval() const { return FInterval; }
    // Takes effect at once, also in the middle of a wait.
    void SetInterval(Word Value);
    TNotifyEvent GetOnTimer() const { return FOnTimer; }
    void SetOnTimer(TNotifyEvent Value) { FOnTimer = std::move(Value); }

private:
    friend class TZYNAppTimerThread;
    std::mutex FLock;
    std::condition_variable FWake;
    std::atomic<bool> FEnabled{false};
    std::atomic<Word> FInterval{1000};
    TNotifyEvent FOnTimer;
    std::unique_ptr<TThread> FThread;
};

// ---------------------------------------------------------------------------------------------

class TZYNInstance : public TPersistent {
    ZYN_PUBLISHED
public:
    explicit TZYNInstance(TZYNAppManager* AManager) : FManager(AManager) {}

    Byte GetMax() const { return FMax; }
    void SetMax(Byte Value) { FMax = Value; }
    TZYNIAction GetAction() const { return FAction; }
    void SetAction(TZYNIAction Value) { FAction = Value; }

    // Counts the running instances and acts on a count above Max.
    void CheckPrevInstances();
    // The instances running now (this one included): top-level windows with the application
    // window's class name and title.
    Integer GetActiveInstances();

    TPersistent* GetOwner() const override;

private:
    TZYNAppManager* FManager;
    Byte FMax = 0;
    TZYNIAction FAction = aRestoreAndExit;
    HWND FOtherInstance = nullptr;
};

class TZYNTrayIcon : public TPersistent {
    ZYN_PUBLISHED
public:
    explicit TZYNTrayIcon(TZYNAppManager* AManager);
    ~TZYNTrayIcon() override;

    TZYNTrayState GetActive() const { return FActive; }
    void SetActive(TZYNTrayState Value);
    TPopupMenu* GetPopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* Value);
    const String& GetHint() const { return FHint; }
    void SetHint(const String& Value);
    TZYNAppRestore GetAppRestore() const { return FAppRestore; }
    void SetAppRestore(TZYNAppRestore Value) { FAppRestore = Value; }
    TIcon* GetIcon() const { return FIcon.get(); }
    void SetIcon(TIcon* Value) { FIcon->Assign(Value); }

    void FillTray();
    void EmptyTray();
    void UpdateTray();
    void HandleMinimize(TObject* Sender);
    void HandleRestore(TObject* Sender);
    void HandleRightClick();

    // The hidden window that holds the tray icon and receives the system broadcasts (nullptr
    // in the designer).
    HWND GetUtilityWindow() const { return FUtilityWindow; }
    bool GetAdded() const { return !FNotAddedYet; }
    TPersistent* GetOwner() const override;

private:
    friend class TZYNAppManager;
    void FillRecord();
    bool Designing() const;

    TZYNAppManager* FManager;
    TZYNTrayState FActive = tsNever;
    TPopupMenu* FPopupMenu = nullptr;
    String FHint;
    TZYNAppRestore FAppRestore = NoRestore;
    std::unique_ptr<TIcon> FIcon;
    NOTIFYICONDATA FData{};
    HWND FUtilityWindow = nullptr;
    bool FSupported = false;
    bool FWanted = false;
    bool FNotAddedYet = true;
    bool FMinimized = false;
};

class TZYNAutoStart : public TPersistent {
    ZYN_PUBLISHED
public:
    explicit TZYNAutoStart(TZYNAppManager* AManager);

    const String& GetUniqueName() const { return FUniqueName; }
    void SetUniqueName(const String& Value) { FUniqueName = Value; }
    TZYNStartType GetAutoStart() const { return FAutoStart; }
    void SetAutoStart(TZYNStartType Value);

    // Writes or removes the program's entry in the Run key; true when a write or delete
    // succeeded.
    bool InstallApp(TZYNStartType StartType);
    TPersistent* GetOwner() const override;

private:
    TZYNAppManager* FManager;
    String FUniqueName;
    TZYNStartType FAutoStart = sNever;
};

// ---------------------------------------------------------------------------------------------
// File associations and the macro server.

class TZYNAssociations : public TPersistent {
    ZYN_PUBLISHED
public:
    explicit TZYNAssociations(TZYNAppManager* AManager);
    ~TZYNAssociations() override;

    const String& GetExtensions() const { return FExtensions; }
    void SetExtensions(const String& Value) { FExtensions = Value; }
    bool GetApplyOnRun() const { return FApplyOnRun; }
    void SetApplyOnRun(bool Value) { FApplyOnRun = Value; }
    THelpContext GetHelp() const { return FHelp; }
    void SetHelp(THelpContext Value) { FHelp = Value; }
    const String& GetDDEUniqueName() const { return FDDEUniqueName; }
    // Renames the running conversation too.
    void SetDDEUniqueName(const String& Value);
    Byte GetIconID() const { return FIconID; }
    void SetIconID(Byte Value) { FIconID = Value; }

    // Writes every entry whose association is an extension (".txt" or "*.txt"); false when
    // an entry had to be left out.
    bool ApplyAll();
    // Clears the extension keys of the entries of List that belong to this program.
    bool DeleteAll(const String& List);
    // The entries of List registered to this program now, in list format.
    String GetAll(const String& List);
    void AssociationsMacro(TObject* Sender, TStrings* Msg);

    // The conversation serving the shell (nullptr in the designer).
    TDdeServerConv* GetServer() const { return FServer; }
    // The program's file name up to its first '.', and its document class.
    static String ExeBase();
    static String DocumentClass() { return ExeBase() + sZYNDocumentSuffix; }

    TPersistent* GetOwner() const override;

private:
    friend class TZYNAppManager;
    TZYNAppManager* FManager;
    String FExtensions;
    bool FApplyOnRun = false;
    THelpContext FHelp = 0;
    String FDDEUniqueName = sZYNDDEUniqueName;
    Byte FIconID = 0;
    TDdeServerConv* FServer = nullptr;
};

// One entry of an association list ("Name:Association|").
struct TZYNAssociationEntry {
    String Name;
    String Association;  // with its leading '*' removed
};
// Splits a list: entries end with '|'; text after the last '|' is ignored.
std::vector<TZYNAssociationEntry> ZYNSplitAssociations(const String& List);
// Whether an association names a file extension (".txt"): only those may become keys.
bool ZYNIsExtension(const String& Association);
// Parses one macro line ("[open(\"a b.txt\")]"); false when it does not parse.
bool ZYNParseMacro(const String& Line, String& Command, String& Argument);

// The editor of the association list: a modal form with a grid of names and associations.
class TZYNAssociationsDlg : public TForm {
public:
    TZYNAssociationsDlg(const String& List, THelpContext HelpContext);
    // The list from the grid's rows whose name is not empty.
    String GetList() const;
    TStringGrid* GetGrid() const { return FGrid; }

private:
    TStringGrid* FGrid = nullptr;
};

// ---------------------------------------------------------------------------------------------

class TZYNAppManager : public TZYNSystemComponent {
    ZYN_PUBLISHED
public:
    explicit TZYNAppManager(TComponent* AOwner);
    ~TZYNAppManager() override;

    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    const String& GetApplicationTitle() const { return FApplicationTitle; }
    void SetApplicationTitle(const String& Value);
    const String& GetHelpFile() const { return FHelpFile; }
    void SetHelpFile(const String& Value);
    TIcon* GetIcon() const { return FIcon.get(); }
    void SetIcon(TIcon* Value) { FIcon->Assign(Value); }
    bool GetShowHint() const { return FShowHint; }
    void SetShowHint(bool Value);
    TColor GetHintColor() const { return FHintColor; }
    void SetHintColor(TColor Value);
    Integer GetHintPause() const { return FHintPause; }
    void SetHintPause(Integer Value);
    Integer GetHintHidePause() const { return FHintHidePause; }
    void SetHintHidePause(Integer Value);
    Integer GetHintShortPause() const { return FHintShortPause; }
    void SetHintShortPause(Integer Value);
    bool GetHintShortCuts() const { return FHintShortCuts; }
    void SetHintShortCuts(bool Value);
    bool GetShowMainForm() const { return FShowMainForm; }
    void SetShowMainForm(bool Value);
    bool GetUpdateFormatSettings() const { return FUpdateFormatSettings; }
    void SetUpdateFormatSettings(bool Value);
    bool GetUpdateMetricSettings() const { return FUpdateMetricSettings; }
    void SetUpdateMetricSettings(bool Value);
    const String& GetSysShortDateFormat() const { return FSysShortDateFormat; }
    void SetSysShortDateFormat(const String& Value);
    const String& GetSysLongDateFormat() const { return FSysLongDateFormat; }
    void SetSysLongDateFormat(const String& Value);
    Word GetSysCenturyWindow() const { return FSysCenturyWindow; }
    void SetSysCenturyWindow(Word Value);
    bool GetOnTaskbar() const { return FOnTaskbar; }
    void SetOnTaskbar(bool Value);
    Integer GetFlashInterval() const { return FFlashInterval; }
    // Kept in 1..65535, the range of the flash timer.
    void SetFlashInterval(Integer Value);
    bool GetAsService95() const { return FAsService95; }
    void SetAsService95(bool Value);
    TZYNStoreData* GetParamStore() const { return FParamStore; }
    void SetParamStore(TZYNStoreData* Value);
    TZYNInstance* GetInstances() const { return FInstances.get(); }
    void SetInstances(TZYNInstance* Value) { FInstances->Assign(Value); }
    TZYNTrayIcon* GetTrayIcon() const { return FTrayIcon.get(); }
    void SetTrayIcon(TZYNTrayIcon* Value) { FTrayIcon->Assign(Value); }
    TZYNAutoStart* GetAutoStart() const { return FAutoStart.get(); }
    void SetAutoStart(TZYNAutoStart* Value) { FAutoStart->Assign(Value); }
    TZYNAssociations* GetAssociations() const { return FAssociations.get(); }
    void SetAssociations(TZYNAssociations* Value) { FAssociations->Assign(Value); }

    void Flash();
    void ShowInTask();
    void UpdateService(bool Register);
    void ApplyAssociations();
    bool ShowAssociations();
    static Char GetFirstDriveLetter(Integer UnitMask);

    // The flash timer (for inspection).
    TZYNAppTimer* GetFlashTimer() const { return FFlashTimer.get(); }
    // The utility window's message handler.
    void WndProc(TMessage& Msg);

#define ZYN_APPMANAGER_EVENT(Type, Name)                                \
    Type GetOn##Name() const { return FOn##Name; }                      \
    void SetOn##Name(Type Value) { FOn##Name = std::move(Value); }
    ZYN_APPMANAGER_EVENT(TNotifyEvent, Activate)
    ZYN_APPMANAGER_EVENT(TNotifyEvent, Deactivate)
    ZYN_APPMANAGER_EVENT(TExceptionEvent, Exception)
    ZYN_APPMANAGER_EVENT(THelpEvent, Help)
    ZYN_APPMANAGER_EVENT(TIdleEvent, Idle)
    ZYN_APPMANAGER_EVENT(TMessageEvent, Message)
    ZYN_APPMANAGER_EVENT(TNotifyEvent, Hint)
    ZYN_APPMANAGER_EVENT(TShowHintEvent, ShowHint)
    ZYN_APPMANAGER_EVENT(TActionEvent, ActionExecute)
    ZYN_APPMANAGER_EVENT(TActionEvent, ActionUpdate)
    ZYN_APPMANAGER_EVENT(TNotifyEvent, Minimize)
    ZYN_APPMANAGER_EVENT(TNotifyEvent, Restore)
    ZYN_APPMANAGER_EVENT(TZYNOnStartParam, StartParam)
    ZYN_APPMANAGER_EVENT(TNotifyEvent, IllegalAbort)
    ZYN_APPMANAGER_EVENT(TZYNOnMaxInstance, NewInstance)
    ZYN_APPMANAGER_EVENT(TZYNOnMaxInstance, MaxInstance)
    ZYN_APPMANAGER_EVENT(TZYNOnEndWindows, EndWindows)
    ZYN_APPMANAGER_EVENT(TNotifyEvent, UserLogoff)
    ZYN_APPMANAGER_EVENT(TZYNOnSysMemLow, SysMemLow)
    ZYN_APPMANAGER_EVENT(TNotifyEvent, UserChanged)
    ZYN_APPMANAGER_EVENT(TZYNAppDisplayChange, DisplayChange)
    ZYN_APPMANAGER_EVENT(TNotifyEvent, APMSuspend)
    ZYN_APPMANAGER_EVENT(TNotifyEvent, APMStandBy)
    ZYN_APPMANAGER_EVENT(TNotifyEvent, APMResume)
    ZYN_APPMANAGER_EVENT(TNotifyEvent, APMBatteryLow)
    ZYN_APPMANAGER_EVENT(TZYNDeviceChangeEvent, CDInsert)
    ZYN_APPMANAGER_EVENT(TZYNDeviceChangeEvent, CDRemove)
    ZYN_APPMANAGER_EVENT(TNotifyEvent, IconChange)
    ZYN_APPMANAGER_EVENT(TNotifyEvent, TrayClick)
    ZYN_APPMANAGER_EVENT(TNotifyEvent, TrayDblClick)
    ZYN_APPMANAGER_EVENT(TNotifyEvent, TrayRightClick)
    ZYN_APPMANAGER_EVENT(TZYNOnDDEMacro, DDEMacro)
    ZYN_APPMANAGER_EVENT(TNotifyEvent, DDEOpen)
    ZYN_APPMANAGER_EVENT(TNotifyEvent, DDEClose)
    ZYN_APPMANAGER_EVENT(TZYNOnFileOpen, FileOpen)
#undef ZYN_APPMANAGER_EVENT

private:
    friend class TZYNInstance;
    friend class TZYNTrayIcon;
    friend class TZYNAssociations;
    friend class TZYNAutoStart;
    bool Designing() const { return GetComponentState().Contains(csDesigning); }
    void Hooked(TMessage& Msg, bool& Handled);
    void AfterHooked(TMessage& Msg, bool& Handled);
    void StartParams();
    void FlashOnTimer(TObject* Sender);
    void IconChange(TObject* Sender);
    void SetTaskbar(bool Value);
    void WriteIllegalAbort(Integer Value);
    void ForwardEvents();
    void DeviceChange(TMessage& Msg);
    void TrayMessage(TMessage& Msg);

    String FApplicationTitle;
    String FHelpFile;
    std::unique_ptr<TIcon> FIcon;
    bool FShowHint = true;
    TColor FHintColor = static_cast<TColor>(0xFF000018);
    Integer FHintPause = 500;
    Integer FHintHidePause = 2500;
    Integer FHintShortPause = 0;
    bool FHintShortCuts = true;
    bool FShowMainForm = true;
    bool FUpdateFormatSettings = true;
    bool FUpdateMetricSettings = true;
    String FSysShortDateFormat;
    String FSysLongDateFormat;
    Word FSysCenturyWindow = 50;
    bool FOnTaskbar = true;
    Integer FFlashInterval = 500;
    bool FAsService95 = false;
    TZYNStoreData* FParamStore = nullptr;
    std::unique_ptr<TZYNAppTimer> FFlashTimer;
    std::unique_ptr<TZYNTrayIcon> FTrayIcon;
    std::unique_ptr<TZYNAutoStart> FAutoStart;
    std::unique_ptr<TZYNInstance> FInstances;
    std::unique_ptr<TZYNAssociations> FAssociations;
    TWinControl* FOwnerWindow = nullptr;
    TZYNHookClass* FHook = nullptr;
    bool FStartParamPending = true;
    bool FCounted = false;
    bool FHandlesApplication = false;  // Application's OnMinimize and OnRestore are ours
    HWND FUtilityWindow = nullptr;  // the tray's, kept for the messages of its last moments

    TNotifyEvent FOnActivate, FOnDeactivate, FOnHint, FOnMinimize, FOnRestore, FOnIllegalAbort,
        FOnUserLogoff, FOnUserChanged, FOnAPMSuspend, FOnAPMStandBy, FOnAPMResume,
        FOnAPMBatteryLow, FOnIconChange, FOnTrayClick, FOnTrayDblClick, FOnTrayRightClick,
        FOnDDEOpen, FOnDDEClose;
    TExceptionEvent FOnException;
    THelpEvent FOnHelp;
    TIdleEvent FOnIdle;
    TMessageEvent FOnMessage;
    TShowHintEvent FOnShowHint;
    TActionEvent FOnActionExecute, FOnActionUpdate;
    TZYNOnStartParam FOnStartParam;
    TZYNOnMaxInstance FOnNewInstance, FOnMaxInstance;
    TZYNOnEndWindows FOnEndWindows;
    TZYNOnSysMemLow FOnSysMemLow;
    TZYNAppDisplayChange FOnDisplayChange;
    TZYNDeviceChangeEvent FOnCDInsert, FOnCDRemove;
    TZYNOnDDEMacro FOnDDEMacro;
    TZYNOnFileOpen FOnFileOpen;
};
