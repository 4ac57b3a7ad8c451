// TZYNFileCollector: searches a folder tree for the files that match one or more masks.
#pragma once

#include <functional>
#include <memory>
#include <set>

#include "platform/classes/events.h"
#include "platform/classes/stringlist.h"
#include "system/zynsystemclass.h"

using TZYNOnFileFound = std::function<void(TObject* Sender, const String& FileOrPath, bool& Continue)>;

class TZYNFileCollector : public TZYNExecuteComponent {
    ZYN_PUBLISHED
public:
    explicit TZYNFileCollector(TComponent* AOwner);

    TZYNOnFileFound GetOnDirectoryFound() const { return FOnDirectoryFound; }
    void SetOnDirectoryFound(TZYNOnFileFound Value) { FOnDirectoryFound = std::move(Value); }
    TZYNOnFileFound GetOnFileFound() const { return FOnFileFound; }
    void SetOnFileFound(TZYNOnFileFound Value) { FOnFileFound = std::move(Value); }
    TStrings* GetLocatedObjects() const { return FLocatedObjects.get(); }
    void SetLocatedObjects(TStrings* Value) { FLocatedObjects->Assign(Value); }
    const String& GetInitialDirectory() const { return FInitialDirectory; }
    void SetInitialDirectory(const String& Value) { FInitialDirectory = Value; }
    const String& GetFileMask() const { return FFileMask; }
    void SetFileMask(const String& Value) { FFileMask = Value; }
    TNotifyEvent GetOnStart() const { return FOnStart; }
    void SetOnStart(TNotifyEvent Value) { FOnStart = std::move(Value); }
    TNotifyEvent GetOnDone() const { return FOnDone; }
    void SetOnDone(TNotifyEvent Value) { FOnDone = std::move(Value); }
    bool GetDoSubDirectories() const { return FDoSubDirectories; }
    void SetDoSubDirectories(bool Value) { FDoSubDirectories = Value; }

    // Walks the tree once for each mask of FileMask, in order; true when any walk located a
    // file.
    bool Execute() override;
    // Searches Dir (ending in '/') for Mask, and its sub-folders when DoSubDirectories is set;
    // true when a file was found in Dir itself.
    bool Scandirectory(const String& Dir, const String& Mask);

private:
    std::unique_ptr<TStringList> SortedList() const;

    TZYNOnFileFound FOnDirectoryFound;
    TZYNOnFileFound FOnFileFound;
    std::unique_ptr<TStringList> FLocatedObjects;
    String FInitialDirectory;
    String FFileMask;
    TNotifyEvent FOnStart;
    TNotifyEvent FOnDone;
    bool FDoSubDirectories = true;
    bool FContinue = true;
    // The folders the current walk has entered, by their real names: a link back into the
    // tree is not walked again.
    std::set<String> FVisited;
};
