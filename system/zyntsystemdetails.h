// TZYNSystemDetails: facts about the system (processor, version, names, folders, language and
// screen) as read-only published properties.
#pragma once

#include "platform/classes/events.h"
#include "system/zynsystemclass.h"

// Getters other than GetDirectoryCurrent and the screen size return the fields as they stand, so
// each value is only as fresh as the last time the facts were gathered.
class TZYNSystemDetails : public TZYNSystemComponent {
    ZYN_PUBLISHED
public:
    explicit TZYNSystemDetails(TComponent* AOwner);
    ~TZYNSystemDetails() override;

    // Gathers every fact again and fires OnUpdate.
    void UpdateDetails();

    // The handler is returned by value, so a caller gets a copy of the stored callable rather than
    // access to the field.
    TNotifyEvent GetOnUpdate() const { return FOnUpdate; }
    void SetOnUpdate(TNotifyEvent Value) { FOnUpdate = std::move(Value); }
    bool GetPlus() const { return FPlus; }
    // Each setter of a fact ignores its argument, so assigning one of these properties from code
    // leaves the gathered value unchanged.
    void SetPlus(bool) {}
    const String& GetProcessorID() const { return FProcessorID; }
    void SetProcessorID(const String&) {}
    const String& GetProcessorLevel() const { return FProcessorLevel; }
    void SetProcessorLevel(const String&) {}
    const String& GetOperatingSystem() const { return FOperatingSystem; }
    void SetOperatingSystem(const String&) {}
    const String& GetPlatformCSD() const { return FPlatformCSD; }
    void SetPlatformCSD(const String&) {}
    const String& GetBuildNumber() const { return FBuildNumber; }
    void SetBuildNumber(const String&) {}
    const String& GetVersionNumber() const { return FVersionNumber; }
    void SetVersionNumber(const String&) {}
    const String& GetComputerName() const { return FComputerName; }
    void SetComputerName(const String&) {}
    const String& GetUserName() const { return FUserName; }
    void SetUserName(const String&) {}
    // Gathers again (and fires OnUpdate) on every read, except from inside an OnUpdate
    // handler, which gets the folder just gathered.
    String GetDirectoryCurrent();
    void SetDirectoryCurrent(const String&) {}
    const String& GetDirectoryWindows() const { return FDirectoryWindows; }
    void SetDirectoryWindows(const String&) {}
    const String& GetDirectorySystem() const { return FDirectorySystem; }
    void SetDirectorySystem(const String&) {}
    const String& GetDirectoryTemp() const { return FDirectoryTemp; }
    void SetDirectoryTemp(const String&) {}
    Cardinal GetNoOfProcessors() const { return FNoOfProcessors; }
    void SetNoOfProcessors(Cardinal) {}
    const String& GetRegisteredOwner() const { return FRegisteredOwner; }
    void SetRegisteredOwner(const String&) {}
    const String& GetRegisteredCompany() const { return FRegisteredCompany; }
    void SetRegisteredCompany(const String&) {}
    const String& GetLanguage() const { return FLanguage; }
    void SetLanguage(const String&) {}
    // No field holds the screen size, so these getters work out their result on each call instead
    // of returning a gathered value.
    Cardinal GetScreenWidth() const;
    void SetScreenWidth(Cardinal) {}
    Cardinal GetScreenHeight() const;
    void SetScreenHeight(Cardinal) {}

protected:
    void Loaded() override;

private:
    void ReadProcessor();
    // KeyPath is taken by non-const reference, so ReadVersion can leave a path in it; ReadOwner
    // only reads the path it is given.
    void ReadVersion(String& KeyPath);
    void ReadOwner(const String& KeyPath);
    void ReadNames();

    TNotifyEvent FOnUpdate;
    bool FPlus = false;
    bool FUpdating = false;
    String FProcessorID, FProcessorLevel, FOperatingSystem, FPlatformCSD, FBuildNumber,
        FVersionNumber, FComputerName, FUserName, FDirectoryCurrent, FDirectoryWindows,
        FDirectorySystem, FDirectoryTemp, FRegisteredOwner, FRegisteredCompany, FLanguage;
    // Stays 0 until the processor facts have been gathered at least once.
    Cardinal FNoOfProcessors = 0;
};
