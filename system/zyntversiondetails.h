// TZYNVersionDetails: the texts of a file's version record (the program's own file when the
// given one does not exist).
#pragma once

#include "platform/classes/events.h"
#include "system/zynsystemclass.h"

class TZYNVersionDetails : public TZYNSystemComponent {
    ZYN_PUBLISHED
public:
    explicit TZYNVersionDetails(TComponent* AOwner);
    // The destructor calls Destroying before the members go.
    ~TZYNVersionDetails() override;

    // Any text of the record; "No Version Information available" without one.
    String GetValue(const String& Key);

    const String& GetAboutFile() const { return FAboutFile; }
    // Public, and also the AboutFile setter: it stores the existing file or the program's path,
    // then refills every text field.
    void SetVersionDetails(const String& Name);
    void SetAboutFile(const String& Name) { SetVersionDetails(Name); }
    const String& GetCompanyName() const { return FCompanyName; }
    // These empty setters let the texts appear as published properties, but writing to them
    // changes nothing. The fields change only through SetVersionDetails.
    void SetCompanyName(const String&) {}
    const String& GetFileDescription() const { return FFileDescription; }
    void SetFileDescription(const String&) {}
    const String& GetFileVersion() const { return FFileVersion; }
    void SetFileVersion(const String&) {}
    const String& GetInternalName() const { return FInternalName; }
    void SetInternalName(const String&) {}
    const String& GetLegalCopyright() const { return FLegalCopyright; }
    void SetLegalCopyright(const String&) {}
    const String& GetOriginalFilename() const { return FOriginalFilename; }
    void SetOriginalFilename(const String&) {}
    const String& GetProductName() const { return FProductName; }
    void SetProductName(const String&) {}
    const String& GetProductVersion() const { return FProductVersion; }
    void SetProductVersion(const String&) {}
    TNotifyEvent GetOnUpdate() const { return FOnUpdate; }
    void SetOnUpdate(TNotifyEvent Value) { FOnUpdate = std::move(Value); }

protected:
    void Loaded() override;

private:
    // FAboutFile is always a path that existed when it was set, or ParamStr(0). The eight texts
    // hold either the record's text or the no-information text.
    String FAboutFile, FCompanyName, FFileDescription, FFileVersion, FInternalName, FLegalCopyright,
        FOriginalFilename, FProductName, FProductVersion;
    // Called with this component as Sender.
    TNotifyEvent FOnUpdate;
};
