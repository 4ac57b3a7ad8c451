/*
 * Appends formatted lines to a text file, opening and closing it on every call, and empties it on
 * demand; both do nothing while LogFile is empty.
 */
#include "system/zyntlogfile.h"

#include "platform/classes/published.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/files.h"
#include "platform/rtl/textfiles.h"

ZYN_PROPERTIES(TZYNLogFile, TZYNSystemComponent) {
    using C = TZYNLogFile;
    P.Add("LogFile", &C::GetLogFile, &C::SetLogFile);
    P.Add("Header", &C::GetHeader, &C::SetHeader).Default(String(sZYNDefaultLogHeader));
    P.Add("LogTime", &C::GetLogTime, &C::SetLogTime).Default(false);
    P.Add("LogDate", &C::GetLogDate, &C::SetLogDate).Default(false);
    P.Add("LogSpecial", &C::GetLogSpecial, &C::SetLogSpecial).Default(false);
    P.Add("LogHeader", &C::GetLogHeader, &C::SetLogHeader).Default(false);
    P.Add("Special", &C::GetSpecial, &C::SetSpecial).Default(String(sZYNDefaultLogSpecial));
    P.Add("OnClear", &C::GetOnClear, &C::SetOnClear);
}

void TZYNLogFile::Log(const String& Text) {
    if (FLogFile.empty()) return;
    TextFile F;
    AssignFile(F, FLogFile);
    if (FileExists(FLogFile)) {
        Append(F);
    } else {
        Rewrite(F);
        // The header goes only into a newly created file; an existing file without one never gets
        // it from Log.
        if (FLogHeader) Writeln(F, FHeader);
    }
    String Line;
    if (FLogSpecial) Line += FSpecial;
    if (FLogTime) Line += " " + TimeToStr(Now());
    if (FLogDate) Line += " " + DateToStr(Now());
    // Each prefix part brings its own leading space, so with only LogTime set the line reads "
    // <time> Text" with a blank first; with no part set it is Text alone.
    Line = Line.empty() ? Text : Line + " " + Text;
    Writeln(F, Line);
    Flush(F);
    CloseFile(F);
}

void TZYNLogFile::ClearLog() {
    if (FLogFile.empty()) return;
    if (FOnClear) FOnClear(this);
    if (!FileExists(FLogFile)) return;
    TextFile F;
    AssignFile(F, FLogFile);
    Rewrite(F);
    if (FLogHeader) Writeln(F, FHeader);
    CloseFile(F);
}
