// The package-wide window hook list: components that must see the messages of the window they
// sit on subclass it through here, so that any number of them can hook one window in any
// order, leave in any order, and survive the window being re-created.
#pragma once

#include <functional>

#include "platform/classes/list.h"
#include "platform/classes/persistent.h"
#include "platform/vcl/controls.h"

class TComponent;

using TZYNHookMsg = std::function<void(TMessage& Msg, bool& Handled)>;
ZYN_EVENT_TYPE(TZYNHookMsg);

// The message the hook list's utility window gets when a hook must be installed again on a
// re-created window.
inline constexpr UINT ZYN_RELOADHOOK = 0xB1F6;

// One subclassing of one window on behalf of one component.
class TZYNHookClass : public TPersistent {
public:
    // Installs the hook at once. AControl must be a TWinControl (or nullptr).
    TZYNHookClass(TComponent* AComponent, TComponent* AControl, bool UseClient);
    ~TZYNHookClass() override;
    TZYNHookClass(const TZYNHookClass&) = delete;
    TZYNHookClass& operator=(const TZYNHookClass&) = delete;

    void DefineHooks();
    void HookWin();
    void UnhookWin();
    void UpdateHooks();
    void ReloadHook();
    // The window procedure this hook puts into the window's chain.
    void Hooked(TMessage& Msg);
    // Passes Msg to the previous window procedure now, keeping its result in Msg.Result.
    void DefaultMessage(TMessage& Msg);

    TNotifyEvent GetOnReloadHook() const { return FOnReloadHook; }
    void SetOnReloadHook(TNotifyEvent Value) { FOnReloadHook = std::move(Value); }
    TNotifyEvent GetBeforeReload() const { return FBeforeReload; }
    void SetBeforeReload(TNotifyEvent Value) { FBeforeReload = std::move(Value); }
    TZYNHookMsg GetBeforeMessage() const { return FBeforeMessage; }
    void SetBeforeMessage(TZYNHookMsg Value) { FBeforeMessage = std::move(Value); }
    TZYNHookMsg GetAfterMessage() const { return FAfterMessage; }
    void SetAfterMessage(TZYNHookMsg Value) { FAfterMessage = std::move(Value); }

    // What the hook holds, for the list and for inspection.
    WNDPROC GetNewWndProc() const { return FNewWndProc; }
    WNDPROC GetOldWndProc() const { return FOldWndProc; }
    bool GetUseClient() const { return FUseClient; }
    TWinControl* GetControl() const { return FControl; }
    TComponent* GetComponent() const { return FComponent; }
    HWND GetWindow() const { return FWindow; }
    bool Installed() const { return FNewWndProc && FWindow; }

private:
    friend class TZYNHookList;

    WNDPROC FNewWndProc = nullptr;
    WNDPROC FOldWndProc = nullptr;
    bool FUseClient = false;
    TWinControl* FControl = nullptr;
    TComponent* FComponent = nullptr;
    HWND FWindow = nullptr;
    TNotifyEvent FOnReloadHook;
    TNotifyEvent FBeforeReload;
    TZYNHookMsg FBeforeMessage;
    TZYNHookMsg FAfterMessage;
};

// Every hook of the package, with a hidden utility window that re-installs hooks after their
// window was re-created.
class TZYNHookList : public TList {
public:
    TZYNHookList();
    ~TZYNHookList() override;

    // Creates (and so installs) a hook and appends it.
    TZYNHookClass* Add(TComponent* AComponent, TComponent* AControl, bool UseClient);
    // Takes every hook of AComponent out of its window's chain and frees it.
    void Remove(TComponent* AComponent);
    // Takes one hook out of its window's chain and frees it; false when the list does not
    // hold it (freed already, say). The component's other hooks stay.
    bool RemoveHook(TZYNHookClass* Hook);
    void WndProc(TMessage& Msg);

    TZYNHookClass* GetHook(Integer Index) const { return static_cast<TZYNHookClass*>(Get(Index)); }
    // The utility window.
    HWND GetHandle() const { return FHandle; }

private:
    void RemoveAt(Integer Index);
    HWND FHandle = nullptr;
};

// The hook list of the package: made when the package loads, freed when it unloads.
extern TZYNHookList* HookList;
