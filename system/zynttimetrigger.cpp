/*
 * Keeps the clock's time and date as texts and fires a one-shot trigger when they equal the
 * trigger texts. The constructor starts an owned timer whose tick, TimerCheckForTrigger, refreshes
 * both texts from a single clock reading, fires OnTrigger only while CheckForTrigger is armed and
 * then disarms it, and reports OnNewTime or OnNewDate when a text differs from its previous value.
 * The trigger setters put their input through the same conversions the clock texts use, so Matches
 * can compare plain strings.
 */
#include "system/zynttimetrigger.h"

#include "platform/classes/published.h"
#include "platform/rtl/datetime.h"

ZYN_PROPERTIES(TZYNTimeTrigger, TZYNSystemComponent) {
    using C = TZYNTimeTrigger;
    // The current texts are refreshed from the clock all the time: a form file need not keep
    // them.
    P.Add("CurrentTime", &C::GetCurrentTime, &C::SetCurrentTime).Stored(false);
    P.Add("CurrentDate", &C::GetCurrentDate, &C::SetCurrentDate).Stored(false);
    // The trigger texts are kept in the form file; reading them back runs the setters, which
    // normalise them again.
    P.Add("TriggerDate", &C::GetTriggerDate, &C::SetTriggerDate);
    P.Add("TriggerTime", &C::GetTriggerTime, &C::SetTriggerTime);
    P.Add("CheckForTrigger", &C::GetCheckForTrigger, &C::SetCheckForTrigger).Default(false);
    P.Add("OnTrigger", &C::GetOnTrigger, &C::SetOnTrigger);
    P.Add("OnNewTime", &C::GetOnNewTime, &C::SetOnNewTime);
    P.Add("OnNewDate", &C::GetOnNewDate, &C::SetOnNewDate);
}

TZYNTimeTrigger::TZYNTimeTrigger(TComponent* AOwner)
    : TZYNSystemComponent(AOwner),
      FTimer(new TTimer(this)),
      FCurrentTime(TimeToStr(Now())),
      FCurrentDate(DateToStr(Date())) {
    // As a subcomponent the timer belongs to this component, which created it with itself as
    // owner.
    FTimer->SetSubComponent(true);
    FTimer->SetInterval(TimerInterval);
    FTimer->SetOnTimer([this](TObject* Sender) { TimerCheckForTrigger(Sender); });
    FTimer->SetEnabled(true);
}

void TZYNTimeTrigger::SetCurrentTime(const String&) {
    FPreviousTime = FCurrentTime;
    FCurrentTime = TimeToStr(Now());
}

void TZYNTimeTrigger::SetCurrentDate(const String&) {
    FPreviousDate = FCurrentDate;
    FCurrentDate = DateToStr(Date());
}

void TZYNTimeTrigger::SetTriggerDate(const String& Value) {
    // The round trip through StrToDate and DateToStr gives the text in the spelling DateToStr also
    // gives the clock, so Matches can compare strings. An empty value clears the trigger date,
    // which then matches any day.
    FTriggerDate = Value.empty() ? String() : DateToStr(StrToDate(Value));
}

void TZYNTimeTrigger::SetTriggerTime(const String& Value) {
    // Same as the date: an empty value clears the time. With no trigger time, Matches is always
    // false.
    FTriggerTime = Value.empty() ? String() : TimeToStr(StrToTime(Value));
}

// A date without a time never matches.
bool TZYNTimeTrigger::Matches() const {
    const bool DateOk = FTriggerDate.empty() || FTriggerDate == FCurrentDate;
    const bool TimeOk = FTriggerTime.empty() || FTriggerTime == FCurrentTime;
    return !FTriggerTime.empty() && DateOk && TimeOk;
}

void TZYNTimeTrigger::TimerCheckForTrigger(TObject*) {
    // A single clock reading feeds both texts, so the time and date cannot come from either side
    // of midnight.
    const TDateTime Moment = Now();
    FCurrentTime = TimeToStr(Moment);
    FCurrentDate = DateToStr(Moment);
    // The texts stay equal over every tick until the clock text moves on, so several ticks may
    // match. Clearing FCheckForTrigger lets OnTrigger fire once, until the flag is set again.
    if (Matches() && FCheckForTrigger) {
        FCheckForTrigger = false;
        if (FOnTrigger) FOnTrigger(this);
    }
    // The tick moves the previous texts on, so each event fires once per change of the text.
    if (FPreviousTime != FCurrentTime) {
        FPreviousTime = FCurrentTime;
        if (FOnNewTime) FOnNewTime(this);
    }
    if (FPreviousDate != FCurrentDate) {
        FPreviousDate = FCurrentDate;
        if (FOnNewDate) FOnNewDate(this);
    }
}
