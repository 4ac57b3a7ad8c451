/*
 * Runs schedule items that each own a worker thread created suspended. While an item is active,
 * its worker wakes every PollingInterval milliseconds and, through Synchronize, calls Activate in
 * the GUI thread. Activate compares the current date and time texts with the item's normalised
 * trigger texts. On a match it fires the scheduler's before handler, the item's handler and the
 * after handler once per matching second, guarded by the FFired latch. A handler that clears
 * Active ends the worker, and SetActive later replaces it; the scheduler marks itself as
 * destroying before freeing its items, so workers skip Activate from then on.
 */
#include "system/zyntscheduler.h"

#include "platform/classes/published.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"

namespace {

// One second as a time value.
TDateTime OneSecond() { return EncodeTime(0, 0, 1, 0); }

// A text normalised to how the format settings write it, or "" when it is none.
String Normalised(const String& Value, bool (*TryParse)(const String&, TDateTime&),
                  String (*Print)(TDateTime)) {
    // Parsing and printing again gives the text that DateToStr or TimeToStr produce for Now, which
    // Matches compares as strings; text that does not parse becomes empty and then takes no part
    // in matching.
    TDateTime Parsed;
    if (Value.empty() || !TryParse(Value, Parsed)) return String();
    return Print(Parsed);
}

}  // namespace

// Example: Hours 1, Minutes 30, Seconds 0 give 5400 seconds, so 0.0625 of a day is added; negative
// counts move backwards.
TDateTime ZYNAddToTime(TDateTime DateTime, Integer Hours, Integer Minutes, Integer Seconds) {
    return DateTime + (Hours * 3600.0 + Minutes * 60.0 + Seconds) * OneSecond();
}

TDateTime ZYNAddToDateTime(TDateTime DateTime, Integer Days, Integer Hours, Integer Minutes,
                           Integer Seconds) {
    // Days count as 86400 seconds each, so 2 days and nothing else add exactly 2.0.
    return DateTime + (Days * 86400.0 + Hours * 3600.0 + Minutes * 60.0 + Seconds) * OneSecond();
}

// ---------------------------------------------------------------------------------------------
// The worker

void TZYNScheduledTimerThread::Execute() {
    bool KeepPolling = true;
    while (!GetTerminated() && KeepPolling) {
        // Sleeping first means the first check comes one interval after Resume.
        Sleep(TZYNScheduledTime::PollingInterval);
        // Checked again after the sleep so that a worker stopped during it does not queue one more
        // check.
        if (GetTerminated()) break;
        // The item's state lives in the GUI thread: it is read there, after the check.
        Synchronize([this, &KeepPolling] {
            // Checked once more inside Synchronize, because termination may come between queuing
            // the call and running it in the GUI thread.
            if (GetTerminated()) return;
            TZYNScheduler* Scheduler = FItem->FScheduler;
            // While the scheduler is being destroyed the check is skipped; an item without a
            // scheduler is always checked.
            if (!Scheduler || !Scheduler->GetComponentState().Contains(csDestroying))
                FItem->Activate();
            // Handlers may clear FActive through their bool reference; the loop then ends and the
            // thread finishes.
            KeepPolling = FItem->FActive;
        });
    }
}

// ---------------------------------------------------------------------------------------------
// A schedule

ZYN_PROPERTIES(TZYNScheduledTime, TCollectionItem) {
    using C = TZYNScheduledTime;
    P.Add("TriggerDate", &C::GetTriggerDate, &C::SetTriggerDate);
    P.Add("TriggerTime", &C::GetTriggerTime, &C::SetTriggerTime);
    P.Add("AllowDays", &C::GetAllowDays, &C::SetAllowDays).Default(ZYNAllDays);
    P.Add("ScheduleID", &C::GetScheduleID, &C::SetScheduleID);
    P.Add("Priority", &C::GetPriority, &C::SetPriority).Default(tpNormal);
    P.Add("Active", &C::GetActive, &C::SetActive).Default(false);
    P.Add("OnTrigger", &C::GetOnTrigger, &C::SetOnTrigger);
}

// FScheduler is null when there is no collection or its owner is not a TZYNScheduler; Activate and
// Fire then skip the Enabled test and the shared handlers. The worker starts suspended, matching
// the inactive default.
TZYNScheduledTime::TZYNScheduledTime(TCollection* Collection)
    : TCollectionItem(Collection),
      FScheduler(Collection ? dynamic_cast<TZYNScheduler*>(Collection->GetOwner()) : nullptr) {
    FThread = new TZYNScheduledTimerThread(this);
}

TZYNScheduledTime::~TZYNScheduledTime() {
    // The worker may be suspended, so it is resumed after Terminate to let Execute see the flag
    // and return before WaitFor and delete.
    FThread->Terminate();
    FThread->Resume();
    FThread->WaitFor();
    delete FThread;
}

void TZYNScheduledTime::SetTriggerDate(const String& Value) {
    FTriggerDate = Normalised(Value, TryStrToDate, DateToStr);
}

void TZYNScheduledTime::SetTriggerTime(const String& Value) {
    FTriggerTime = Normalised(Value, TryStrToTime, TimeToStr);
}

void TZYNScheduledTime::SetActive(bool Value) {
    // Repeating a value does nothing, except that True on an item whose worker has finished still
    // goes on to restart polling.
    if (Value == FActive && !(Value && FThread->GetFinished())) return;
    FActive = Value;
    if (Value) {
        // A worker that ended because a handler switched the schedule off is replaced.
        if (FThread->GetFinished()) {
            // The priority lives in the thread, not the item, so it is carried over to the new
            // worker.
            const TThreadPriority Priority = FThread->GetPriority();
            delete FThread;
            FThread = new TZYNScheduledTimerThread(this);
            FThread->SetPriority(Priority);
        }
        FThread->Resume();
    } else if (!FThread->GetSuspended()) {
        // Only a running worker is suspended; a suspended one stays as it is.
        FThread->Suspend();
    }
}

// The weekday is taken from the date itself, so the filter works whatever the language of the
// day names.
bool TZYNScheduledTime::IsAllowedToday(TDateTime Now) const {
    static constexpr TZYNTriggerDaysGroup FromSunday[] = {Sun, Mon, Tue, Wed, Thu, Fri, Sat};
    // DayOfWeek gives 1 for Sunday up to 7 for Saturday, while the set is ordered Monday first; a
    // Sunday gives index 0, which maps to Sun.
    return FAllowDays.Contains(FromSunday[DayOfWeek(Now) - 1]);
}

bool TZYNScheduledTime::Matches(TDateTime Now) const {
    const bool HasDate = !FTriggerDate.empty();
    const bool HasTime = !FTriggerTime.empty();
    // Both texts must match in the same second; a time alone matches every day, and a date alone
    // matches every poll of that day, so the latch lets it fire once.
    if (HasDate && HasTime) return DateToStr(Now) == FTriggerDate && TimeToStr(Now) == FTriggerTime;
    if (HasTime) return TimeToStr(Now) == FTriggerTime;
    if (HasDate) return DateToStr(Now) == FTriggerDate;
    return false;
}

void TZYNScheduledTime::Activate() {
    const TDateTime Current = Now();
    // On a day that is not allowed nothing changes, not even FFired.
    if (!IsAllowedToday(Current)) return;  // the latch stays as it is
    if (!Matches(Current)) {
        // Leaving the matching second clears the latch so the next match fires again. Example: at
        // 20 ms a time-only trigger matches about 50 polls in its second; the first fires, the
        // rest see FFired, and the first poll of the next second clears it.
        FFired = false;
        return;
    }
    // While the item is inactive or the scheduler disabled, FFired stays false, so switching on
    // within the matching second still fires.
    if (FActive && (!FScheduler || FScheduler->GetEnabled()) && !FFired) {
        // Set before Fire, so the latch holds even if a handler throws.
        FFired = true;
        Fire();
    }
}

// Every handler sees the item's own Active field and may clear it; later ones see that.
void TZYNScheduledTime::Fire() {
    if (FScheduler && FScheduler->GetBeforeAnyTrigger())
        FScheduler->GetBeforeAnyTrigger()(this, FScheduleID, FActive);
    if (FOnTrigger) FOnTrigger(this, FScheduleID, FActive);
    if (FScheduler && FScheduler->GetAfterAnyTrigger())
        FScheduler->GetAfterAnyTrigger()(this, FScheduleID, FActive);
}

// The label follows the same three cases that Matches uses for the two texts.
String TZYNScheduledTime::GetDisplayName() const {
    const bool HasDate = !FTriggerDate.empty();
    const bool HasTime = !FTriggerTime.empty();
    if (HasDate && HasTime) return Format(sZYNScheduleDateTime, {FTriggerDate, FTriggerTime});
    if (HasTime) return Format(sZYNScheduleEveryDay, {FTriggerTime});
    if (HasDate) return Format(sZYNScheduleDate, {FTriggerDate});
    return sZYNScheduleNone;
}

void TZYNScheduledTime::Assign(TPersistent* Source) {
    auto* Other = dynamic_cast<TZYNScheduledTime*>(Source);
    if (!Other) {
        TCollectionItem::Assign(Source);
        return;
    }
    // Through the setters, so the texts are normalised again and SetActive starts or pauses this
    // item's own worker to match the source.
    SetTriggerDate(Other->FTriggerDate);
    SetTriggerTime(Other->FTriggerTime);
    FScheduleID = Other->FScheduleID;
    SetActive(Other->FActive);
    FOnTrigger = Other->FOnTrigger;
}

// ---------------------------------------------------------------------------------------------
// The collection and the component

TZYNSchedules::TZYNSchedules(TZYNScheduler* AOwner)
    : TZYNCollection(AOwner, ItemClass<TZYNScheduledTime>()) {}

ZYN_PROPERTIES(TZYNScheduler, TZYNSystemComponent) {
    P.Add("Schedules", &TZYNScheduler::GetSchedules);
    P.Add("Enabled", &TZYNScheduler::GetEnabled, &TZYNScheduler::SetEnabled).Default(true);
}

TZYNScheduler::TZYNScheduler(TComponent* AOwner)
    : TZYNSystemComponent(AOwner), FSchedules(std::make_unique<TZYNSchedules>(this)) {}

TZYNScheduler::~TZYNScheduler() {
    // Destroying marks the component as destroying before the items are freed, and the worker's
    // check in Execute reads that mark to skip Activate while the item destructors stop their
    // threads.
    Destroying();
    FSchedules.reset();
}
