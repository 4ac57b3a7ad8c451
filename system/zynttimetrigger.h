// TZYNTimeTrigger: a single trigger at a date and/or time, checked by a GUI timer five times a
// second; it also keeps the current time and date as texts.
#pragma once

#include "platform/vcl/extctrls.h"
#include "system/zynsystemclass.h"

class TZYNTimeTrigger : public TZYNSystemComponent {
    ZYN_PUBLISHED
public:
    explicit TZYNTimeTrigger(TComponent* AOwner);

    const String& GetCurrentTime() const { return FCurrentTime; }
    // Whatever is written, the previous text becomes the current one and the current text is
    // read from the clock again.
    void SetCurrentTime(const String& Value);
    const String& GetCurrentDate() const { return FCurrentDate; }
    void SetCurrentDate(const String& Value);
    const String& GetTriggerDate() const { return FTriggerDate; }
    // Normalised to the date text of the format settings; a text that is no date raises
    // EConvertError and the old value stays.
    void SetTriggerDate(const String& Value);
    const String& GetTriggerTime() const { return FTriggerTime; }
    void SetTriggerTime(const String& Value);
    bool GetCheckForTrigger() const { return FCheckForTrigger; }
    void SetCheckForTrigger(bool Value) { FCheckForTrigger = Value; }
    TNotifyEvent GetOnTrigger() const { return FOnTrigger; }
    void SetOnTrigger(TNotifyEvent Value) { FOnTrigger = std::move(Value); }
    TNotifyEvent GetOnNewTime() const { return FOnNewTime; }
    void SetOnNewTime(TNotifyEvent Value) { FOnNewTime = std::move(Value); }
    TNotifyEvent GetOnNewDate() const { return FOnNewDate; }
    void SetOnNewDate(TNotifyEvent Value) { FOnNewDate = std::move(Value); }

    // The timer's tick: refresh the texts, fire the armed trigger, report a new time or date.
    void TimerCheckForTrigger(TObject* Sender);

    static constexpr Cardinal TimerInterval = 200;

private:
    bool Matches() const;

    TTimer* FTimer;
    String FCurrentTime;
    String FCurrentDate;
    String FTriggerDate;
    String FTriggerTime;
    bool FCheckForTrigger = false;
    TNotifyEvent FOnTrigger;
    TNotifyEvent FOnNewTime;
    TNotifyEvent FOnNewDate;
    String FPreviousTime = "00:00";
    String FPreviousDate = "11/7/73";
};
