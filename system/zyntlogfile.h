// TZYNLogFile: appends lines, optionally with a leading text, the time and the date, to a
// text file.
#pragma once

#include "platform/classes/events.h"
#include "system/zynsystemclass.h"

class TZYNLogFile : public TZYNSystemComponent {
    ZYN_PUBLISHED
public:
    using TZYNSystemComponent::TZYNSystemComponent;

    const String& GetLogFile() const { return FLogFile; }
    void SetLogFile(const String& Value) { FLogFile = Value; }
    const String& GetHeader() const { return FHeader; }
    void SetHeader(const String& Value) { FHeader = Value; }
    bool GetLogTime() const { return FLogTime; }
    void SetLogTime(bool Value) { FLogTime = Value; }
    bool GetLogDate() const { return FLogDate; }
    void SetLogDate(bool Value) { FLogDate = Value; }
    bool GetLogSpecial() const { return FLogSpecial; }
    void SetLogSpecial(bool Value) { FLogSpecial = Value; }
    bool GetLogHeader() const { return FLogHeader; }
    void SetLogHeader(bool Value) { FLogHeader = Value; }
    const String& GetSpecial() const { return FSpecial; }
    void SetSpecial(const String& Value) { FSpecial = Value; }
    TNotifyEvent GetOnClear() const { return FOnClear; }
    void SetOnClear(TNotifyEvent Value) { FOnClear = std::move(Value); }

    // Appends one line; does nothing while LogFile is empty. Raises EInOutError when the file
    // cannot be written.
    void Log(const String& Text);
    // Empties an existing log file, leaving only the header when LogHeader is set.
    void ClearLog();

private:
    String FLogFile;
    String FHeader = sZYNDefaultLogHeader;
    bool FLogTime = false;
    bool FLogDate = false;
    bool FLogSpecial = false;
    bool FLogHeader = false;
    String FSpecial = sZYNDefaultLogSpecial;
    TNotifyEvent FOnClear;
};
