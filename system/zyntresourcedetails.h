// TZYNResourceDetails: the memory of the machine, in kilobytes (the load in percent).
#pragma once

#include "platform/classes/events.h"
#include "system/zynsystemclass.h"

// The getters return the last snapshot. They change only when UpdateResources runs, which also
// happens at construction and in Loaded.
class TZYNResourceDetails : public TZYNSystemComponent {
    ZYN_PUBLISHED
public:
    explicit TZYNResourceDetails(TComponent* AOwner);
    ~TZYNResourceDetails() override;

    // Call this to refresh the figures; it also fires OnUpdate.
    void UpdateResources();

    Cardinal GetMemoryLoad() const { return FMemoryLoad; }
    // Each setter ignores its value, so the figures can be read but not written.
    void SetMemoryLoad(Cardinal) {}
    Cardinal GetTotalPhysical() const { return FTotalPhysical; }
    void SetTotalPhysical(Cardinal) {}
    Cardinal GetAvailPhysical() const { return FAvailPhysical; }
    void SetAvailPhysical(Cardinal) {}
    Cardinal GetAvailPageFile() const { return FAvailPageFile; }
    void SetAvailPageFile(Cardinal) {}
    Cardinal GetTotalPageFile() const { return FTotalPageFile; }
    void SetTotalPageFile(Cardinal) {}
    Cardinal GetTotalVirtual() const { return FTotalVirtual; }
    void SetTotalVirtual(Cardinal) {}
    Cardinal GetAvailVirtual() const { return FAvailVirtual; }
    void SetAvailVirtual(Cardinal) {}
    TNotifyEvent GetOnUpdate() const { return FOnUpdate; }
    void SetOnUpdate(TNotifyEvent Value) { FOnUpdate = std::move(Value); }

protected:
    // Refreshes the figures after streaming.
    void Loaded() override;

private:
    Cardinal FMemoryLoad = 0, FTotalPhysical = 0, FAvailPhysical = 0, FAvailPageFile = 0,
             FTotalPageFile = 0, FTotalVirtual = 0, FAvailVirtual = 0;
    TNotifyEvent FOnUpdate;
};
