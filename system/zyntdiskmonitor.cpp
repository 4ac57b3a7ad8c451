/*
 * Watches folders for file-system changes and raises each location's OnChangeOccured in the GUI
 * thread. Each TZYNDiskLocation opens a change notification from its folder, filter and
 * subdirectory flag in RestartWatch, and hands it with a rising watch number to its own
 * TZYNChangeThread. The worker swaps the handle in under a lock and waits on it in short slices.
 * On a signal it synchronizes into ChangeOccured, which drops signals from watches that were
 * replaced. Nothing is watched while the monitor is being loaded or designed, and Loaded opens
 * every location's watch once reading is done.
 */
#include "system/zyntdiskmonitor.h"

#include "platform/classes/published.h"

namespace {

// How long the worker waits for a change before it looks at its own state again; it bounds
// how long ending a location takes.
constexpr DWORD WaitMs = 100;

// nullptr means watch nothing and INVALID_HANDLE_VALUE means nothing pending, so neither is an
// open notification and neither may be closed.
bool IsNotification(HANDLE H) {
    return H && H != INVALID_HANDLE_VALUE;
}

}  // namespace

// Flags is indexed by enum value, so the array order must follow TZYNMonitorType with monFiles at
// 0. For example, {monFiles, monSize} gives FILE_NOTIFY_CHANGE_FILE_NAME |
// FILE_NOTIFY_CHANGE_SIZE, and an empty set gives 0.
DWORD ZYNMonitorFilter(TZYNMonitorSet Events) {
    static constexpr DWORD Flags[] = {FILE_NOTIFY_CHANGE_FILE_NAME,  FILE_NOTIFY_CHANGE_DIR_NAME,
                                      FILE_NOTIFY_CHANGE_ATTRIBUTES, FILE_NOTIFY_CHANGE_SIZE,
                                      FILE_NOTIFY_CHANGE_LAST_WRITE, FILE_NOTIFY_CHANGE_SECURITY};
    DWORD Filter = 0;
    for (int T = monFiles; T <= monSecurity; ++T)
        if (Events.Contains(TZYNMonitorType(T))) Filter |= Flags[T];
    return Filter;
}

// ---------------------------------------------------------------------------------------------
// The worker

TZYNChangeThread::TZYNChangeThread(TZYNDiskLocation* ALocation)
    : TThread(false), FLocation(ALocation) {}

// FPending may still hold a notification that was handed over but never taken, so both handles are
// closed.
TZYNChangeThread::~TZYNChangeThread() {
    if (IsNotification(FPending)) FindCloseChangeNotification(FPending);
    if (IsNotification(FCurrent)) FindCloseChangeNotification(FCurrent);
}

void TZYNChangeThread::UseNotification(HANDLE Notification, unsigned Watch) {
    std::lock_guard<std::mutex> Guard(FPendingLock);
    if (IsNotification(FPending)) FindCloseChangeNotification(FPending);  // never taken
    FPending = Notification;
    FPendingWatch = Watch;
}

// Runs at the start of each pass. The sentinel is INVALID_HANDLE_VALUE, not nullptr, so a
// handed-over nullptr is taken as well, which closes the current watch.
void TZYNChangeThread::TakeNotification() {
    std::lock_guard<std::mutex> Guard(FPendingLock);
    if (FPending == INVALID_HANDLE_VALUE) return;
    if (IsNotification(FCurrent)) FindCloseChangeNotification(FCurrent);
    FCurrent = FPending;
    FCurrentWatch = FPendingWatch;
    FPending = INVALID_HANDLE_VALUE;
}

void TZYNChangeThread::Execute() {
    while (!GetTerminated()) {
        CheckSuspended();
        TakeNotification();
        // With no watch the loop sleeps the same slice, so termination is still seen within
        // WaitMs.
        if (!FCurrent) {
            Sleep(WaitMs);
            continue;
        }
        // The timeout makes the loop check GetTerminated and pending handles at least every
        // WaitMs.
        if (WaitForSingleObject(FCurrent, WaitMs) == WAIT_OBJECT_0) {
            // The watch number is captured now. A watch replaced before the GUI thread runs the
            // call is then recognised as stale in ChangeOccured.
            const unsigned Watch = FCurrentWatch;
            Synchronize([this, Watch] {
                // The thread may have been terminated before the GUI thread ran this call; in that
                // case nothing is reported.
                if (GetTerminated()) return;
                // A monitor that went into the designer ends its worker here.
                if (FLocation->Designing())
                    Terminate();
                else
                    FLocation->ChangeOccured(Watch);
            });
        }
        // Re-arms the notification, after a timeout too, so the next change signals it again.
        FindNextChangeNotification(FCurrent);
    }
}

// ---------------------------------------------------------------------------------------------
// A location

ZYN_PROPERTIES(TZYNDiskLocation, TCollectionItem) {
    using C = TZYNDiskLocation;
    P.Add("Location", &C::GetLocation, &C::SetLocation);
    P.Add("Enabled", &C::GetEnabled, &C::SetEnabled).Default(true);
    P.Add("Events", &C::GetEvents, &C::SetEvents).Default(TZYNMonitorSet{monFiles});
    P.Add("SubDirectory", &C::GetSubDirectory, &C::SetSubDirectory).Default(false);
    P.Add("Priority", &C::GetPriority, &C::SetPriority).Default(tpNormal);
    P.Add("OnChangeOccured", &C::GetOnChangeOccured, &C::SetOnChangeOccured);
}

// FFilter is computed from FEvents, which is declared before it and so already holds {monFiles}.
// FMonitor is nullptr when there is no collection or when its owner is not a TZYNDiskMonitor, and
// Designing then returns false.
TZYNDiskLocation::TZYNDiskLocation(TCollection* Collection)
    : TCollectionItem(Collection),
      FMonitor(Collection ? dynamic_cast<TZYNDiskMonitor*>(Collection->GetOwner()) : nullptr),
      FFilter(ZYNMonitorFilter(FEvents)) {}

TZYNDiskLocation::~TZYNDiskLocation() {
    EndWorker();
}

bool TZYNDiskLocation::Designing() const {
    return FMonitor && FMonitor->GetComponentState().Contains(csDesigning);
}

// Resume wakes a worker paused by SetEnabled(false) so it can see the termination. WaitFor lets
// its loop end before the thread and its handles are freed.
void TZYNDiskLocation::EndWorker() {
    if (!FThread) return;
    FThread->Terminate();
    FThread->Resume();
    FThread->WaitFor();
    delete FThread;
    FThread = nullptr;
}

void TZYNDiskLocation::SetPriority(TThreadPriority Value) {
    FPriority = Value;
    if (FThread) FThread->SetPriority(Value);
}

void TZYNDiskLocation::SetLocation(const String& Value) {
    if (Value == FLocation) return;
    const DWORD Attributes = GetFileAttributesA(Value.c_str());
    if (Attributes == INVALID_FILE_ATTRIBUTES || !(Attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
    FLocation = Value;
    RestartWatch();
}

void TZYNDiskLocation::SetEnabled(bool Value) {
    if (Value == FEnabled) return;
    FEnabled = Value;
    // Disabling only pauses the worker; its watch stays open.
    if (!Value) {
        if (FThread) FThread->Suspend();
        return;
    }
    // A fresh watch: what changed while paused is not reported afterwards.
    RestartWatch();
    // The worker is resumed after RestartWatch, so its first pass takes the new notification.
    if (FThread) FThread->Resume();
}

void TZYNDiskLocation::SetEvents(TZYNMonitorSet Value) {
    FEvents = Value;
    FFilter = ZYNMonitorFilter(Value);
    RestartWatch();
}

void TZYNDiskLocation::SetSubDirectory(bool Value) {
    if (Value == FSubDirectory) return;
    FSubDirectory = Value;
    RestartWatch();
}

// Every call raises FWatch, even when the new handle is nullptr, so any signal still queued from
// the previous watch is dropped. Example: watch 3 signals, then SetEvents opens watch 4 before the
// GUI thread runs the call; ChangeOccured(3) sees FWatch 4 and reports nothing.
void TZYNDiskLocation::RestartWatch() {
    if (Designing()) {
        EndWorker();  // nothing is watched in the designer, and no worker waits there
        return;
    }
    if (FMonitor && FMonitor->GetComponentState().Contains(csLoading))
        return;  // a loading monitor starts in Loaded
    HANDLE Notification = nullptr;
    if (!FLocation.empty() && FFilter != 0) {
        Notification = FindFirstChangeNotificationA(FLocation.c_str(), FSubDirectory, FFilter);
        if (Notification == INVALID_HANDLE_VALUE) Notification = nullptr;  // report nothing
    }
    if (!FThread) {
        if (!Notification) return;  // nothing to watch yet: no worker either
        FThread = new TZYNChangeThread(this);
        FThread->SetPriority(FPriority);
        // A worker created for a paused location starts paused, and SetEnabled(true) resumes it.
        if (!FEnabled) FThread->Suspend();
    }
    FThread->UseNotification(Notification, ++FWatch);
}

void TZYNDiskLocation::ChangeOccured(unsigned Watch) {
    if (Watch == FWatch && FEnabled && FOnChangeOccured) FOnChangeOccured(this);
}

String TZYNDiskLocation::GetDisplayName() const {
    if (!FLocation.empty() && FEnabled && !FEvents.Empty())
        return sZYNMonitoring + FLocation + sZYNMonitoringEnd;
    return sZYNLocationNotMonitored;
}

// Each setter may restart the watch, and SetEvents always does, so copying a location can open
// several watches in a row. Only the last one's signals are reported.
void TZYNDiskLocation::Assign(TPersistent* Source) {
    auto* Other = dynamic_cast<TZYNDiskLocation*>(Source);
    if (!Other) {
        TCollectionItem::Assign(Source);
        return;
    }
    SetEnabled(Other->FEnabled);
    FOnChangeOccured = Other->FOnChangeOccured;
    SetPriority(Other->GetPriority());
    SetLocation(Other->FLocation);
    SetSubDirectory(Other->FSubDirectory);
    SetEvents(Other->FEvents);
}

// ---------------------------------------------------------------------------------------------
// The collection and the component

TZYNDiskLocations::TZYNDiskLocations(TZYNDiskMonitor* AOwner)
    : TZYNCollection(AOwner, ItemClass<TZYNDiskLocation>()) {}

ZYN_PROPERTIES(TZYNDiskMonitor, TZYNSystemComponent) {
    P.Add("Locations", &TZYNDiskMonitor::GetLocations);
}

TZYNDiskMonitor::TZYNDiskMonitor(TComponent* AOwner)
    : TZYNSystemComponent(AOwner), FLocations(std::make_unique<TZYNDiskLocations>(this)) {}

// Resets the locations first, which ends every worker while the monitor they query through
// Designing still exists.
TZYNDiskMonitor::~TZYNDiskMonitor() {
    FLocations.reset();
}

// RestartWatch returned early for every location while csLoading was set, so the watches open
// here.
void TZYNDiskMonitor::Loaded() {
    TZYNSystemComponent::Loaded();
    for (Integer I = 0; I < FLocations->GetCount(); ++I)
        FLocations->GetZYNDiskLocation(I)->RestartWatch();
}
