// TZYNScheduler: schedules that fire application events at a wall-clock date and/or time,
// each polled by a worker thread of its own; and the date arithmetic helpers.
#pragma once

#include <functional>
#include <memory>

#include "platform/classes/thread.h"
#include "system/zynsystemclass.h"

ZYN_ENUM(TZYNTriggerDaysGroup, Mon, Tue, Wed, Thu, Fri, Sat, Sun);
using TZYNTriggerDays = TSet<TZYNTriggerDaysGroup>;
inline const TZYNTriggerDays ZYNAllDays = TZYNTriggerDays::FromInt(127);

// Sender is the schedule item; the handler may switch the schedule off through Active.
using TZYNOnTrigger =
    std::function<void(TObject* Sender, const String& ScheduleID, bool& Active)>;
ZYN_EVENT_TYPE(TZYNOnTrigger);

// DateTime plus the given hours, minutes and seconds.
TDateTime ZYNAddToTime(TDateTime DateTime, Integer Hours, Integer Minutes, Integer Seconds);
TDateTime ZYNAddToDateTime(TDateTime DateTime, Integer Days, Integer Hours, Integer Minutes,
                           Integer Seconds);

class TZYNScheduler;
class TZYNScheduledTime;

// Wakes every polling interval and runs its item's trigger check in the GUI thread, for as
// long as the item is active.
class TZYNScheduledTimerThread : public TThread {
public:
    explicit TZYNScheduledTimerThread(TZYNScheduledTime* AItem)
        : TThread(true), FItem(AItem) {}

protected:
    void Execute() override;

private:
    TZYNScheduledTime* FItem;
};

class TZYNScheduledTime : public TCollectionItem {
    ZYN_PUBLISHED
public:
    explicit TZYNScheduledTime(TCollection* Collection);
    ~TZYNScheduledTime() override;

    const String& GetTriggerDate() const { return FTriggerDate; }
    // Normalised to the date text of the format settings; a text that is no date empties it.
    void SetTriggerDate(const String& Value);
    const String& GetTriggerTime() const { return FTriggerTime; }
    void SetTriggerTime(const String& Value);
    TZYNTriggerDays GetAllowDays() const { return FAllowDays; }
    void SetAllowDays(TZYNTriggerDays Value) { FAllowDays = Value; }
    const String& GetScheduleID() const { return FScheduleID; }
    void SetScheduleID(const String& Value) { FScheduleID = Value; }
    TThreadPriority GetPriority() const { return FThread->GetPriority(); }
    void SetPriority(TThreadPriority Value) { FThread->SetPriority(Value); }
    bool GetActive() const { return FActive; }
    // Runs or pauses the worker; after a handler switched the schedule off, True starts
    // polling again.
    void SetActive(bool Value);
    TZYNOnTrigger GetOnTrigger() const { return FOnTrigger; }
    void SetOnTrigger(TZYNOnTrigger Value) { FOnTrigger = std::move(Value); }

    // The trigger check, in the GUI thread.
    void Activate();
    String GetDisplayName() const override;
    void Assign(TPersistent* Source) override;

    static constexpr Cardinal PollingInterval = 20;

private:
    friend class TZYNScheduledTimerThread;
    bool IsAllowedToday(TDateTime Now) const;
    bool Matches(TDateTime Now) const;
    void Fire();

    TZYNScheduler* FScheduler;
    String FTriggerDate;
    String FTriggerTime;
    TZYNTriggerDays FAllowDays = ZYNAllDays;
    String FScheduleID;
    bool FActive = false;
    TZYNOnTrigger FOnTrigger;
    bool FFired = false;
    TZYNScheduledTimerThread* FThread = nullptr;
};

class TZYNSchedules : public TZYNCollection {
public:
    explicit TZYNSchedules(TZYNScheduler* AOwner);
    TZYNScheduledTime* Add() { return static_cast<TZYNScheduledTime*>(TCollection::Add()); }
    TZYNScheduledTime* GetZYNScheduledTime(Integer Index) const {
        return static_cast<TZYNScheduledTime*>(GetItem(Index));
    }
    void SetZYNScheduledTime(Integer Index, TZYNScheduledTime* Value) { SetItem(Index, Value); }
};

class TZYNScheduler : public TZYNSystemComponent {
    ZYN_PUBLISHED
public:
    explicit TZYNScheduler(TComponent* AOwner);
    ~TZYNScheduler() override;

    TZYNSchedules* GetSchedules() const { return FSchedules.get(); }
    void SetSchedules(TZYNSchedules* Value) { FSchedules->Assign(Value); }
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    TZYNOnTrigger GetBeforeAnyTrigger() const { return FBeforeAnyTrigger; }
    void SetBeforeAnyTrigger(TZYNOnTrigger Value) { FBeforeAnyTrigger = std::move(Value); }
    TZYNOnTrigger GetAfterAnyTrigger() const { return FAfterAnyTrigger; }
    void SetAfterAnyTrigger(TZYNOnTrigger Value) { FAfterAnyTrigger = std::move(Value); }

private:
    std::unique_ptr<TZYNSchedules> FSchedules;
    bool FEnabled = true;
    TZYNOnTrigger FBeforeAnyTrigger;
    TZYNOnTrigger FAfterAnyTrigger;
};
