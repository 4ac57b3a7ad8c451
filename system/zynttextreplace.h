// TZYNTextReplace: copies a text file line by line; a handler may change, drop or insert
// lines on the way.
#pragma once

#include <functional>

#include "platform/classes/events.h"
#include "system/zynsystemclass.h"

class TextFile;

using TZYNBeforeWrite =
    std::function<void(TObject* Sender, String& Line, Integer LineNo, bool& WriteLine)>;

class TZYNTextReplace : public TZYNSystemComponent {
    ZYN_PUBLISHED
public:
    using TZYNSystemComponent::TZYNSystemComponent;

    const String& GetFileFrom() const { return FFileFrom; }
    void SetFileFrom(const String& Value) { FFileFrom = Value; }
    const String& GetFileTo() const { return FFileTo; }
    void SetFileTo(const String& Value) { FFileTo = Value; }
    TZYNBeforeWrite GetBeforeWrite() const { return FBeforeWrite; }
    void SetBeforeWrite(TZYNBeforeWrite Value) { FBeforeWrite = std::move(Value); }
    bool GetUseNoOfLines() const { return FUseNoOfLines; }
    void SetUseNoOfLines(bool Value) { FUseNoOfLines = Value; }
    Integer GetNoOfLinesOnly() const { return FNoOfLinesOnly; }
    void SetNoOfLinesOnly(Integer Value) { FNoOfLinesOnly = Value; }
    TNotifyEvent GetAfterExecute() const { return FAfterExecute; }
    void SetAfterExecute(TNotifyEvent Value) { FAfterExecute = std::move(Value); }

    // Copies FileFrom to FileTo; true when at least one line was handed to BeforeWrite. A
    // target that is the source itself is written to a new file that replaces the source
    // only when the copy is complete.
    bool Execute();
    // From BeforeWrite: writes Text into the target as a line before the current one, unless
    // the handler has already dropped the current line. Ignored outside a run.
    void AddNewString(const String& Text);

private:
    bool CopyLines(TextFile& Source, TextFile& Target);

    String FFileFrom;
    String FFileTo;
    TZYNBeforeWrite FBeforeWrite;
    bool FUseNoOfLines = false;
    Integer FNoOfLinesOnly = 0;
    TNotifyEvent FAfterExecute;
    // The run in progress: its target and the current line's write flag.
    TextFile* FTarget = nullptr;
    bool* FWriteLine = nullptr;
};
