// TZYNMultiThreader: timers that each tick from a worker thread of their own instead of from
// window timer messages.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "platform/classes/thread.h"
#include "system/zynsystemclass.h"

class TZYNMultiThreader;
class TZYNTimedThread;

using TZYNMultiThreadEvent = std::function<void(TObject* Sender, TZYNTimedThread* Thread)>;
ZYN_EVENT_TYPE(TZYNMultiThreadEvent);

// Sleeps its item's interval, then runs the item's tick in the GUI thread.
class TZYNTimerThread : public TThread {
public:
    explicit TZYNTimerThread(TZYNTimedThread* AItem) : TThread(false), FItem(AItem) {}

protected:
    void Execute() override;

private:
    TZYNTimedThread* FItem;
};

class TZYNTimedThread : public TCollectionItem {
    ZYN_PUBLISHED
public:
    explicit TZYNTimedThread(TCollection* Collection);
    ~TZYNTimedThread() override;

    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    Integer GetTag() const { return FTag; }
    void SetTag(Integer Value) { FTag = Value; }
    const String& GetThreadID() const { return FThreadID; }
    void SetThreadID(const String& Value) { FThreadID = Value; }
    Cardinal GetInterval() const { return FInterval; }
    void SetInterval(Cardinal Value);
    TNotifyEvent GetOnTimer() const { return FOnTimer; }
    void SetOnTimer(TNotifyEvent Value) { FOnTimer = std::move(Value); }
    TThreadPriority GetPriority() const { return FPriority; }
    void SetPriority(TThreadPriority Value);

    // The tick, in the GUI thread: OnTimer, then the component's OnAnyTimer.
    virtual void Timer();
    String GetDisplayName() const override;
    void Assign(TPersistent* Source) override;

    TZYNMultiThreader* GetMultiThreader() const { return FOwner; }
    // Whether a worker thread exists; none does while the component is being designed.
    bool HasWorker() const { return FThread != nullptr; }

private:
    friend class TZYNTimerThread;
    bool Designing() const;
    void EndWorker();
    TZYNMultiThreader* FOwner;
    bool FEnabled = true;
    Integer FTag = 0;
    String FThreadID;
    std::atomic<Cardinal> FInterval{1000};  // read by the worker before each sleep
    TNotifyEvent FOnTimer;
    TThreadPriority FPriority = tpNormal;
    TZYNTimerThread* FThread = nullptr;
};

class TZYNTimedThreads : public TZYNCollection {
public:
    explicit TZYNTimedThreads(TZYNMultiThreader* AOwner);
    TZYNTimedThread* Add() { return static_cast<TZYNTimedThread*>(TCollection::Add()); }
    TZYNTimedThread* GetZYNTimedThread(Integer Index) const {
        return static_cast<TZYNTimedThread*>(GetItem(Index));
    }
    void SetZYNTimedThread(Integer Index, TZYNTimedThread* Value) { SetItem(Index, Value); }
};

class TZYNMultiThreader : public TZYNSystemComponent {
    ZYN_PUBLISHED
public:
    explicit TZYNMultiThreader(TComponent* AOwner);
    ~TZYNMultiThreader() override;

    TZYNTimedThreads* GetThreads() const { return FThreads.get(); }
    void SetThreads(TZYNTimedThreads* Value) { FThreads->Assign(Value); }
    TZYNMultiThreadEvent GetOnAnyTimer() const { return FOnAnyTimer; }
    void SetOnAnyTimer(TZYNMultiThreadEvent Value) { FOnAnyTimer = std::move(Value); }

private:
    std::unique_ptr<TZYNTimedThreads> FThreads;
    TZYNMultiThreadEvent FOnAnyTimer;
};
