// The application manager's settings objects: the flash timer, the instance limit, the tray
// icon and the start at logon.
#include <cstdio>
#include <cstdlib>

#include "platform/classes/published.h"
#include "platform/classes/registry.h"
#include "platform/win32/process.h"
#include "platform/win32/session.h"
#include "platform/win32/sysinfo.h"
#include "system/zyntappmanager.h"

ZYN_PROPERTIES(TZYNInstance, TPersistent) {
    P.Add("Max", &TZYNInstance::GetMax, &TZYNInstance::SetMax).Default(0);
    P.Add("Action", &TZYNInstance::GetAction, &TZYNInstance::SetAction).Default(aRestoreAndExit);
}

ZYN_PROPERTIES(TZYNTrayIcon, TPersistent) {
    using C = TZYNTrayIcon;
    P.Add("Active", &C::GetActive, &C::SetActive).Default(tsNever);
    P.Add("PopupMenu", &C::GetPopupMenu, &C::SetPopupMenu);
    P.Add("Hint", &C::GetHint, &C::SetHint);
    P.Add("AppRestore", &C::GetAppRestore, &C::SetAppRestore).Default(NoRestore);
    P.Add("Icon", &C::GetIcon);
}

ZYN_PROPERTIES(TZYNAutoStart, TPersistent) {
    P.Add("UniqueName", &TZYNAutoStart::GetUniqueName, &TZYNAutoStart::SetUniqueName);
    P.Add("AutoStart", &TZYNAutoStart::GetAutoStart, &TZYNAutoStart::SetAutoStart).Default(sNever);
}

// ---------------------------------------------------------------------------------------------
// The flash timer

class TZYNAppTimerThread : public TThread {
public:
    explicit TZYNAppTimerThread(TZYNAppTimer* ATimer) : TThread(false), FTimer(ATimer) {}

    // Wakes the thread for a change of state or interval, or to end.
    void Stop() {
        std::lock_guard<std::mutex> Guard(FTimer->FLock);
        FStopping = true;
        FTimer->FWake.notify_all();
    }

protected:
    // While enabled: a tick in the GUI thread, then a wait of Interval milliseconds, so the
    // first tick comes at once. A new interval starts the wait again with the new length.
    void Execute() override {
        std::unique_lock<std::mutex> Lock(FTimer->FLock);
        while (!FStopping) {
            FTimer->FWake.wait(Lock, [this] { return FStopping || FTimer->FEnabled.load(); });
            if (FStopping) return;
            Lock.unlock();
            Synchronize([this] {
                if (FTimer->FEnabled && FTimer->FOnTimer) FTimer->FOnTimer(FTimer);
            });
            Lock.lock();
            for (;;) {
                const Word Interval = FTimer->FInterval;
                const bool Changed = FTimer->FWake.wait_for(
                    Lock, std::chrono::milliseconds(Interval), [this, Interval] {
                        return FStopping || !FTimer->FEnabled || FTimer->FInterval != Interval;
                    });
                if (!Changed || FStopping || !FTimer->FEnabled) break;
            }
        }
    }

private:
    TZYNAppTimer* FTimer;
    bool FStopping = false;  // guarded by the timer's lock
};

TZYNAppTimer::TZYNAppTimer() : FThread(std::make_unique<TZYNAppTimerThread>(this)) {}

TZYNAppTimer::~TZYNAppTimer() {
    static_cast<TZYNAppTimerThread*>(FThread.get())->Stop();
    FThread.reset();
}

void TZYNAppTimer::SetEnabled(bool Value) {
    std::lock_guard<std::mutex> Guard(FLock);
    FEnabled = Value;
    FWake.notify_all();
}

void TZYNAppTimer::SetInterval(Word Value) {
    std::lock_guard<std::mutex> Guard(FLock);
    FInterval = Value;
    FWake.notify_all();
}

// ---------------------------------------------------------------------------------------------
// Instances

namespace {

struct TInstanceCount {
    String Text, ClassName;
    HWND Own = nullptr;
    HWND Other = nullptr;
    Integer Count = 0;
};

BOOL CALLBACK_CountInstance(HWND Window, LPARAM Param) {
    auto* Count = reinterpret_cast<TInstanceCount*>(Param);
    char Text[256] = {}, Class[256] = {};
    GetWindowText(Window, Text, sizeof Text);
    GetClassName(Window, Class, sizeof Class);
    if (Count->Text == Text && Count->ClassName == Class) {
        ++Count->Count;
        if (Window != Count->Own) Count->Other = Window;
    }
    return TRUE;
}

// Ends the process at once with the code, as a program that halts in its start-up: no form is
// shown, nothing more of the start-up runs. What was written to standard output goes out
// first.
[[noreturn]] void HaltProcess(int Code) {
    std::fflush(nullptr);
    std::_Exit(Code);
}

}  // namespace

TPersistent* TZYNInstance::GetOwner() const { return FManager; }

Integer TZYNInstance::GetActiveInstances() {
    TInstanceCount Count;
    Count.Own = Application->GetHandle();
    char Text[256] = {}, Class[256] = {};
    GetWindowText(Count.Own, Text, sizeof Text);
    GetClassName(Count.Own, Class, sizeof Class);
    Count.Text = Text;
    Count.ClassName = Class;
    EnumWindows(CALLBACK_CountInstance, reinterpret_cast<LPARAM>(&Count));
    FOtherInstance = Count.Other;
    return Count.Count;
}

// Counting and acting happen under the session's lock: of two instances that start at once,
// the second counts only after the first has either gone on running or ended, so they never
// both leave. The events run under the lock too (a handler that waits holds up other starts).
void TZYNInstance::CheckPrevInstances() {
    TZynSessionLock Lock;
    const Integer Count = GetActiveInstances();
    if (FManager->FOnNewInstance) FManager->FOnNewInstance(this, Count);
    if (FMax >= Count) return;
    if (FManager->FOnMaxInstance) FManager->FOnMaxInstance(this, Count);
    HWND Popup = nullptr;
    if ((FAction == aRestoreAndExit || FAction == aRestore) && FOtherInstance) {
        Popup = GetLastActivePopup(FOtherInstance);
        BringWindowToTop(FOtherInstance);
        if (IsIconic(Popup))
            ShowWindow(Popup, SW_RESTORE);
        else
            SetForegroundWindow(Popup);
    }
    // The lock stays held until the process is gone, so no other start counts this one.
    if (FAction == aExit || (FAction == aRestoreAndExit && Popup)) HaltProcess(0);
}

// ---------------------------------------------------------------------------------------------
// Start at logon

TZYNAutoStart::TZYNAutoStart(TZYNAppManager* AManager) : FManager(AManager) {
    if (FManager->Designing()) return;
    // The key is made ready here; a registry that cannot be opened must not keep the main
    // form from loading: InstallApp reports the failure when it comes to writing.
    try {
        TRegistry Reg;
        Reg.SetRootKey(HKEY_LOCAL_MACHINE);
        Reg.OpenKey(sZYNRunKey, true);
        Reg.CloseKey();
    } catch (const Exception&) {
    }
}

TPersistent* TZYNAutoStart::GetOwner() const { return FManager; }

void TZYNAutoStart::SetAutoStart(TZYNStartType Value) {
    if (Value == FAutoStart) return;
    FAutoStart = Value;
    if (!FManager->Designing()) InstallApp(FAutoStart);
}

bool TZYNAutoStart::InstallApp(TZYNStartType StartType) {
    if (FUniqueName.empty()) return false;
    try {
        TRegistry Reg;
        Reg.SetRootKey(HKEY_LOCAL_MACHINE);
        if (!Reg.OpenKey(sZYNRunKey, true)) return false;
        bool Done = false;
        if (StartType == sOnBoot && !Reg.ValueExists(FUniqueName)) {
            Reg.WriteString(FUniqueName, Application->GetExeName());
            Done = true;
        } else if (StartType == sNever && Reg.ValueExists(FUniqueName)) {
            Done = Reg.DeleteValue(FUniqueName);
        }
        Reg.CloseKey();
        return Done;
    } catch (const Exception&) {
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Tray icon

namespace {

constexpr UINT TrayCallbackMessage = WM_USER + 1;
constexpr size_t TipLength = 63;

}  // namespace

TZYNTrayIcon::TZYNTrayIcon(TZYNAppManager* AManager)
    : FManager(AManager), FIcon(std::make_unique<TIcon>()) {
    FIcon->Assign(Application->GetIcon());
    FIcon->SetOnChange([this](TObject* Sender) { FManager->IconChange(Sender); });
    OSVERSIONINFO Version{};
    Version.dwOSVersionInfoSize = OSVERSIONINFO_SIZE;
    FSupported = GetVersionEx(&Version) && Version.dwMajorVersion >= 4;
    if (!Designing())
        FUtilityWindow = AllocateHWnd([this](TMessage& Msg) { FManager->WndProc(Msg); });
    WINDOWPLACEMENT Placement{};
    Placement.length = sizeof Placement;
    GetWindowPlacement(Application->GetHandle(), &Placement);
    STARTUPINFOA Startup{};
    GetStartupInfoA(&Startup);
    FMinimized = Placement.showCmd == SW_SHOWMINIMIZED ||
                 ((Startup.dwFlags & STARTF_USESHOWWINDOW) &&
                  Startup.wShowWindow == SW_SHOWMINNOACTIVE);
}

TZYNTrayIcon::~TZYNTrayIcon() {
    if (FWanted) EmptyTray();
    if (FUtilityWindow) DeallocateHWnd(FUtilityWindow);
}

TPersistent* TZYNTrayIcon::GetOwner() const { return FManager; }

bool TZYNTrayIcon::Designing() const { return FManager->Designing(); }

void TZYNTrayIcon::FillRecord() {
    FData = NOTIFYICONDATA{};
    FData.cbSize = NOTIFYICONDATA_V1_SIZE;
    FData.hWnd = FUtilityWindow;
    FData.uID = 0;
    FData.uCallbackMessage = TrayCallbackMessage;
    FData.hIcon = FIcon->GetHandle();
    FData.uFlags = NIF_MESSAGE | NIF_ICON;
    if (!FHint.empty()) {
        FData.uFlags |= NIF_TIP;
        const String Tip = FHint.substr(0, TipLength);
        std::copy(Tip.begin(), Tip.end(), FData.szTip);
    }
}

void TZYNTrayIcon::FillTray() {
    FillRecord();
    if (FWanted && FSupported && FNotAddedYet && Shell_NotifyIcon(NIM_ADD, &FData))
        FNotAddedYet = false;
}

void TZYNTrayIcon::EmptyTray() {
    if (FSupported) {
        FillRecord();
        Shell_NotifyIcon(NIM_DELETE, &FData);
    }
    FNotAddedYet = true;
}

void TZYNTrayIcon::UpdateTray() {
    FillRecord();
    if (FWanted && FSupported && !Designing()) Shell_NotifyIcon(NIM_MODIFY, &FData);
}

void TZYNTrayIcon::SetActive(TZYNTrayState Value) {
    FActive = Value;
    FWanted = Value == tsAlways || Value == tsOnMinimized;
    if (Designing()) return;
    switch (Value) {
        case tsAlways:
            FillTray();
            break;
        case tsOnMinimized:
            if (FMinimized) {
                ShowWindow(Application->GetHandle(), SW_HIDE);
                FillTray();
            }
            break;
        case tsNever:
            EmptyTray();
            break;
    }
}

void TZYNTrayIcon::SetPopupMenu(TPopupMenu* Value) {
    FPopupMenu = Value;
    if (Value) Value->FreeNotification(FManager);
}

void TZYNTrayIcon::SetHint(const String& Value) {
    if (Value == FHint) return;
    if (Designing()) {
        FHint = Value;
        return;
    }
    FHint = Value.empty() ? Application->GetTitle() : Value;
    if (!FManager->GetComponentState().Contains(csLoading)) UpdateTray();
}

void TZYNTrayIcon::HandleMinimize(TObject* Sender) {
    if (FWanted) {
        ShowWindow(Application->GetHandle(), SW_HIDE);
        if (FNotAddedYet)
            FillTray();
        else
            UpdateTray();
    }
    FMinimized = true;
    if (FManager->FOnMinimize) FManager->FOnMinimize(Sender);
}

void TZYNTrayIcon::HandleRestore(TObject* Sender) {
    if (FWanted) {
        ShowWindow(Application->GetHandle(), SW_RESTORE);
        if (FActive == tsOnMinimized) EmptyTray();
    }
    if (FManager->FOnRestore) FManager->FOnRestore(Sender);
    FMinimized = false;
}

void TZYNTrayIcon::HandleRightClick() {
    if (FPopupMenu && (!IsWindowVisible(Application->GetHandle()) || FActive == tsAlways)) {
        POINT At{};
        GetCursorPos(&At);
        SetForegroundWindow(FUtilityWindow);
        FPopupMenu->Popup(At.x, At.y);
    }
    if (FManager->FOnTrayRightClick) FManager->FOnTrayRightClick(FManager);
}
