// TTimer: calls OnTimer every Interval milliseconds while Enabled, from the message loop.
#pragma once

#include "platform/classes/component.h"
#include "platform/classes/events.h"
#include "platform/win32/user.h"

ZYN_EXCEPTION(EOutOfResources, Exception);

inline constexpr const char* SNoTimers = "Not enough timers available";

class TTimer : public TComponent {
    ZYN_PUBLISHED
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    Cardinal GetInterval() const { return FInterval; }
    void SetInterval(Cardinal Value);
    TNotifyEvent GetOnTimer() const { return FOnTimer; }
    void SetOnTimer(TNotifyEvent Value);

protected:
    virtual void Timer();

private:
    void UpdateTimer();
    void WndProc(TMessage& Message);

    HWND FWindowHandle = nullptr;
    bool FEnabled = true;
    Cardinal FInterval = 1000;
    TNotifyEvent FOnTimer;
};
