// TZYNDiskMonitor: watches folders and reports, in the GUI thread, that something changed.
#pragma once

#include <memory>
#include <mutex>

#include "platform/classes/thread.h"
#include "platform/win32/changenotify.h"
#include "system/zynsystemclass.h"

ZYN_ENUM(TZYNMonitorType, monFiles, monDirectories, monAttributes, monSize, monLastWrite,
         monSecurity);
using TZYNMonitorSet = TSet<TZYNMonitorType>;

// The change-notification filter that stands for a set of kinds of change.
DWORD ZYNMonitorFilter(TZYNMonitorSet Events);

class TZYNDiskMonitor;
class TZYNDiskLocation;

// Waits on the location's change notification and brings every signal into the GUI thread.
class TZYNChangeThread : public TThread {
public:
    explicit TZYNChangeThread(TZYNDiskLocation* ALocation);
    ~TZYNChangeThread() override;
    // Hands over a freshly opened notification (or nullptr: watch nothing) of watch number
    // Watch; the thread takes it at its next pass and closes the one it had.
    void UseNotification(HANDLE Notification, unsigned Watch);

protected:
    void Execute() override;

private:
    void TakeNotification();

    TZYNDiskLocation* FLocation;
    HANDLE FCurrent = nullptr;
    unsigned FCurrentWatch = 0;
    // The next notification to use; INVALID_HANDLE_VALUE while nothing new was handed over.
    std::mutex FPendingLock;
    HANDLE FPending = INVALID_HANDLE_VALUE;
    unsigned FPendingWatch = 0;
};

class TZYNDiskLocation : public TCollectionItem {
    ZYN_PUBLISHED
public:
    explicit TZYNDiskLocation(TCollection* Collection);
    ~TZYNDiskLocation() override;

    TNotifyEvent GetOnChangeOccured() const { return FOnChangeOccured; }
    void SetOnChangeOccured(TNotifyEvent Value) { FOnChangeOccured = std::move(Value); }
    const String& GetLocation() const { return FLocation; }
    // Takes only an existing folder that differs from the current one; anything else is
    // ignored.
    void SetLocation(const String& Value);
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    TZYNMonitorSet GetEvents() const { return FEvents; }
    void SetEvents(TZYNMonitorSet Value);
    bool GetSubDirectory() const { return FSubDirectory; }
    void SetSubDirectory(bool Value);
    TThreadPriority GetPriority() const { return FPriority; }
    void SetPriority(TThreadPriority Value);
    // Whether a worker thread exists: one is started by the first watch opened, never in the
    // designer.
    bool HasWorker() const { return FThread != nullptr; }

    DWORD GetFilter() const { return FFilter; }
    String GetDisplayName() const override;
    void Assign(TPersistent* Source) override;

    // Opens the watch with the settings in place now (or stops watching when they name
    // nothing), unless the monitor is being loaded or designed.
    void RestartWatch();
    // Runs in the GUI thread for each change signalled by watch number Watch; changes of a
    // watch that was replaced meanwhile (settings changed, paused) are not reported.
    void ChangeOccured(unsigned Watch);

private:
    friend class TZYNChangeThread;
    bool Designing() const;
    void EndWorker();

    TZYNDiskMonitor* FMonitor;
    TNotifyEvent FOnChangeOccured;
    String FLocation;
    bool FEnabled = true;
    TZYNMonitorSet FEvents{monFiles};
    bool FSubDirectory = false;
    DWORD FFilter;
    TThreadPriority FPriority = tpNormal;
    TZYNChangeThread* FThread = nullptr;
    unsigned FWatch = 0;  // counts the watches opened, so that old signals can be told apart
};

class TZYNDiskLocations : public TZYNCollection {
public:
    explicit TZYNDiskLocations(TZYNDiskMonitor* AOwner);
    TZYNDiskLocation* Add() { return static_cast<TZYNDiskLocation*>(TCollection::Add()); }
    TZYNDiskLocation* GetZYNDiskLocation(Integer Index) const {
        return static_cast<TZYNDiskLocation*>(GetItem(Index));
    }
    void SetZYNDiskLocation(Integer Index, TZYNDiskLocation* Value) { SetItem(Index, Value); }
};

class TZYNDiskMonitor : public TZYNSystemComponent {
    ZYN_PUBLISHED
public:
    explicit TZYNDiskMonitor(TComponent* AOwner);
    ~TZYNDiskMonitor() override;

    TZYNDiskLocations* GetLocations() const { return FLocations.get(); }
    void SetLocations(TZYNDiskLocations* Value) { FLocations->Assign(Value); }

    // Watches start once the whole component has been read.
    void Loaded() override;

private:
    std::unique_ptr<TZYNDiskLocations> FLocations;
};
