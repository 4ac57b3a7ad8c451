// TZYNDisplayManager: the display modes of the primary display, and switching to one chosen
// by its text, restarting the system when the mode needs it.
#pragma once

#include <functional>
#include <memory>

#include "platform/classes/stringlist.h"
#include "system/zynsystemclass.h"

// The event types have the signatures of events the class library already knows by name.
using TZYNRestartRequest = std::function<void(TObject* Sender, bool& RebootNow)>;
using TZYNDisplayAfterChange = std::function<void(TObject* Sender, const String& NewMode)>;

class TZYNDisplayManager : public TZYNSystemComponent {
    ZYN_PUBLISHED
public:
    explicit TZYNDisplayManager(TComponent* AOwner);
    ~TZYNDisplayManager() override;

    // Only a text of the list of available modes is taken (exactly); others are ignored.
    const String& GetMode() const { return FMode; }
    void SetMode(const String& Value);
    // The mode in use, from the screen; assigning does nothing.
    String GetCurrentMode() const;
    void SetCurrentMode(const String&) {}

    TZYNRestartRequest GetRestartRequest() const { return FRestartRequest; }
    void SetRestartRequest(TZYNRestartRequest Value) { FRestartRequest = std::move(Value); }
    TNotifyEvent GetBeforeRestart() const { return FBeforeRestart; }
    void SetBeforeRestart(TNotifyEvent Value) { FBeforeRestart = std::move(Value); }
    TNotifyEvent GetOnAlreadyActive() const { return FOnAlreadyActive; }
    void SetOnAlreadyActive(TNotifyEvent Value) { FOnAlreadyActive = std::move(Value); }
    TNotifyEvent GetOnSuccess() const { return FOnSuccess; }
    void SetOnSuccess(TNotifyEvent Value) { FOnSuccess = std::move(Value); }
    TNotifyEvent GetOnFailed() const { return FOnFailed; }
    void SetOnFailed(TNotifyEvent Value) { FOnFailed = std::move(Value); }
    TNotifyEvent GetOnNoStore() const { return FOnNoStore; }
    void SetOnNoStore(TNotifyEvent Value) { FOnNoStore = std::move(Value); }
    TNotifyEvent GetOnRebootFail() const { return FOnRebootFail; }
    void SetOnRebootFail(TNotifyEvent Value) { FOnRebootFail = std::move(Value); }
    TZYNDisplayAfterChange GetAfterChange() const { return FAfterChange; }
    void SetAfterChange(TZYNDisplayAfterChange Value) { FAfterChange = std::move(Value); }

    // The texts of the available modes, in the device's order (duplicates kept).
    TStringList* GetModes() const { return FModes.get(); }
    // Lists the modes again.
    void Update();
    // Switches to Mode; true when it changed (or the restart it needed was started).
    bool Execute();

private:
    bool Restart();

    String FMode;
    std::unique_ptr<TStringList> FModes;
    TZYNRestartRequest FRestartRequest;
    TNotifyEvent FBeforeRestart;
    TNotifyEvent FOnAlreadyActive;
    TNotifyEvent FOnSuccess;
    TNotifyEvent FOnFailed;
    TNotifyEvent FOnNoStore;
    TNotifyEvent FOnRebootFail;
    TZYNDisplayAfterChange FAfterChange;
};
