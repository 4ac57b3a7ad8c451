// The process-wide shell notifier: one registration for the changes of the whole namespace,
// fanned out to every receiver (each shell control owns one).
#pragma once

#include <functional>
#include <vector>

#include "platform/shell/changenotify.h"
#include "shell/zynshellclass.h"

// The message the shell sends the notifier's window for each change.
inline constexpr UINT WM_ZYN_SHELLNOTIFY = WM_USER + 240;  // 0x4F0

// A change: its event and the two absolute lists (Item2 only for renames); valid during the
// call only.
using TZYNOnShellUpdate =
    std::function<void(Integer ChangeType, PItemIDList Item1, PItemIDList Item2)>;

// One receiver: the events of Mask go to OnShellUpdate. Freeing it unregisters it.
class TZYNNotifierClass : public TObject {
public:
    explicit TZYNNotifierClass(Cardinal AMask) : FMask(AMask) {}
    ~TZYNNotifierClass() override;

    Cardinal GetMask() const { return FMask; }
    void SetMask(Cardinal Value) { FMask = Value; }
    const TZYNOnShellUpdate& GetOnShellUpdate() const { return FOnShellUpdate; }
    void SetOnShellUpdate(TZYNOnShellUpdate Value) { FOnShellUpdate = std::move(Value); }

    // Calls OnShellUpdate when it is assigned and the event is in the mask.
    void HandleNotify(Integer ChangeType, PItemIDList Item1, PItemIDList Item2);

private:
    Cardinal FMask;
    TZYNOnShellUpdate FOnShellUpdate;
};

class TZYNShellNotifier : public TObject, public TZYNShellSingleton<TZYNShellNotifier> {
public:
    // Starts monitoring; raises "Can not monitor system for changes." when the shell refuses.
    TZYNShellNotifier();
    ~TZYNShellNotifier() override;

    // Appends the receiver unless it is there; returns it.
    TZYNNotifierClass* RegisterReceiver(TZYNNotifierClass* Receiver);
    void UnregisterReceiver(TZYNNotifierClass* Receiver);
    // The receivers, in registration order.
    const std::vector<TZYNNotifierClass*>& GetReceivers() const { return FReceivers; }
    // Whether changes are being received (false after the session ended).
    bool GetMonitoring() const { return FNotifyHandle != 0; }
    HWND GetHandle() const { return FHandle; }

protected:
    void StartNameSpaceMonitor();
    void StopNameSpaceMonitor();
    // Calls every receiver registered when the change came that is still registered.
    void NotifyReceiver(Integer ChangeType, PItemIDList Item1, PItemIDList Item2);

private:
    void WndProc(TMessage& Message);

    HWND FHandle = nullptr;
    ULONG FNotifyHandle = 0;
    std::vector<TZYNNotifierClass*> FReceivers;
};
