// TDataModule: a container for non-visual components, without a window.
#pragma once

#include "platform/classes/component.h"
#include "platform/classes/events.h"

// Notifies OnCreate when loading completes and OnDestroy when destroyed, and registers itself with
// Screen for its lifetime.
class TDataModule : public TComponent {
    ZYN_PUBLISHED
public:
    explicit TDataModule(TComponent* AOwner);
    ~TDataModule() override;

    TNotifyEvent GetOnCreate() const { return FOnCreate; }
    void SetOnCreate(TNotifyEvent Value) { FOnCreate = std::move(Value); }
    TNotifyEvent GetOnDestroy() const { return FOnDestroy; }
    void SetOnDestroy(TNotifyEvent Value) { FOnDestroy = std::move(Value); }
    void Loaded() override;

private:
    // Fired by Loaded after the base class's Loaded, so the handler sees the loaded properties.
    TNotifyEvent FOnCreate;
    // Fired in the destructor after Destroying and before the module leaves Screen's list.
    TNotifyEvent FOnDestroy;
};
