/*
 * Runs timers whose ticks come from one worker thread per collection item: each TZYNTimedThread
 * owns a TZYNTimerThread that sleeps the item's interval and then calls the item's Timer in the
 * GUI thread through Synchronize. TZYNMultiThreader owns the collection, so destroying it destroys
 * every item, and each item's destructor ends its worker. In the designer no worker is made, so
 * nothing ticks there. Enabled suspends and resumes the worker, and the interval is read again
 * before each sleep.
 */
#include "system/zyntmultithread.h"

#include "platform/classes/published.h"

// The interval is read before every sleep, so a change takes effect on the next cycle. The check
// after Sleep skips the tick when the worker was ended while it slept.
void TZYNTimerThread::Execute() {
    while (!GetTerminated()) {
        Sleep(FItem->FInterval);
        if (GetTerminated()) break;
        // The owner's state is looked at in the GUI thread, where it changes: no ticks while
        // the component is being destroyed, and a component that went into the designer
        // ends its worker here.
        Synchronize([this] {
            if (GetTerminated()) return;
            TZYNMultiThreader* Owner = FItem->FOwner;
            if (FItem->Designing()) {
                Terminate();
                return;
            }
            if (Owner && Owner->GetComponentState().Contains(csDestroying)) return;
            FItem->Timer();
        });
    }
}

ZYN_PROPERTIES(TZYNTimedThread, TCollectionItem) {
    using C = TZYNTimedThread;
    P.Add("Enabled", &C::GetEnabled, &C::SetEnabled).Default(true);
    P.Add("Tag", &C::GetTag, &C::SetTag).Default(0);
    P.Add("ThreadID", &C::GetThreadID, &C::SetThreadID);
    P.Add("Interval", &C::GetInterval, &C::SetInterval).Default(Cardinal(1000));
    P.Add("Priority", &C::GetPriority, &C::SetPriority).Default(tpNormal);
    P.Add("OnTimer", &C::GetOnTimer, &C::SetOnTimer);
}

// The worker is created running, which matches the default Enabled of true.
TZYNTimedThread::TZYNTimedThread(TCollection* Collection)
    : TCollectionItem(Collection),
      FOwner(Collection ? dynamic_cast<TZYNMultiThreader*>(Collection->GetOwner()) : nullptr) {
    // No worker in the designer: an item there never ticks.
    if (!Designing()) FThread = new TZYNTimerThread(this);
}

TZYNTimedThread::~TZYNTimedThread() {
    EndWorker();
}

bool TZYNTimedThread::Designing() const {
    return FOwner && FOwner->GetComponentState().Contains(csDesigning);
}

// Resume is needed because a suspended worker would never reach its loop check, and WaitFor would
// not return. WaitFor can still block for up to one interval, since the Sleep in Execute is not
// cut short.
void TZYNTimedThread::EndWorker() {
    if (!FThread) return;
    FThread->Terminate();
    FThread->Resume();
    FThread->WaitFor();
    delete FThread;
    FThread = nullptr;
}

// Without a worker only the flag is kept, so an item made in the designer just stores the value.
void TZYNTimedThread::SetEnabled(bool Value) {
    FEnabled = Value;
    if (!FThread) return;
    if (!Value && !FThread->GetSuspended())
        FThread->Suspend();
    else if (Value && FThread->GetSuspended())
        FThread->Resume();
}

void TZYNTimedThread::SetPriority(TThreadPriority Value) {
    FPriority = Value;
    if (FThread) FThread->SetPriority(Value);
}

void TZYNTimedThread::SetInterval(Cardinal Value) {
    if (Value != FInterval) FInterval = Value;
}

void TZYNTimedThread::Timer() {
    if (FOnTimer) FOnTimer(this);
    if (FOwner && FOwner->GetOnAnyTimer()) FOwner->GetOnAnyTimer()(FOwner, this);
}

String TZYNTimedThread::GetDisplayName() const {
    return TCollectionItem::GetDisplayName() + " [" + std::to_string(GetInterval()) + "]";
}

// Enabled and Priority go through their setters so that the copied state reaches this item's
// worker. Sources of any other type fall back to the base class.
void TZYNTimedThread::Assign(TPersistent* Source) {
    auto* Other = dynamic_cast<TZYNTimedThread*>(Source);
    if (!Other) {
        TCollectionItem::Assign(Source);
        return;
    }
    FTag = Other->FTag;
    FThreadID = Other->FThreadID;
    SetEnabled(Other->FEnabled);
    SetInterval(Other->GetInterval());
    FOnTimer = Other->FOnTimer;
    SetPriority(Other->GetPriority());
}

TZYNTimedThreads::TZYNTimedThreads(TZYNMultiThreader* AOwner)
    : TZYNCollection(AOwner, ItemClass<TZYNTimedThread>()) {}

ZYN_PROPERTIES(TZYNMultiThreader, TZYNSystemComponent) {
    P.Add("Threads", &TZYNMultiThreader::GetThreads);
    P.Add("OnAnyTimer", &TZYNMultiThreader::GetOnAnyTimer, &TZYNMultiThreader::SetOnAnyTimer);
}

TZYNMultiThreader::TZYNMultiThreader(TComponent* AOwner)
    : TZYNSystemComponent(AOwner), FThreads(std::make_unique<TZYNTimedThreads>(this)) {}

TZYNMultiThreader::~TZYNMultiThreader() {
    Destroying();
    FThreads.reset();
}
