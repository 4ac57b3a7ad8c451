#include "system/zynttextreplace.h"

#include "platform/classes/published.h"
#include "platform/rtl/files.h"
#include "platform/rtl/tempfiles.h"
#include "platform/rtl/textfiles.h"
#include "platform/vcl/application.h"

namespace {

// Deletes the temporary target unless the run got as far as renaming it.
struct TTempTarget {
    String Name;
    ~TTempTarget() {
        if (!Name.empty()) DeleteFile(Name);
    }
};

}  // namespace

ZYN_PROPERTIES(TZYNTextReplace, TZYNSystemComponent) {
    using C = TZYNTextReplace;
    P.Add("FileFrom", &C::GetFileFrom, &C::SetFileFrom);
    P.Add("FileTo", &C::GetFileTo, &C::SetFileTo);
    P.Add("BeforeWrite", &C::GetBeforeWrite, &C::SetBeforeWrite).Type("TZYNBeforeWrite");
    P.Add("UseNoOfLines", &C::GetUseNoOfLines, &C::SetUseNoOfLines).Default(false);
    P.Add("NoOfLinesOnly", &C::GetNoOfLinesOnly, &C::SetNoOfLinesOnly).Default(0);
    P.Add("AfterExecute", &C::GetAfterExecute, &C::SetAfterExecute);
}

bool TZYNTextReplace::Execute() {
    if (FFileTo.empty() || FFileFrom.empty()) throw Exception(sZYNFilenameNotSupplied);
    TextFile Source, Target;
    AssignFile(Source, FFileFrom);
    Reset(Source);
    // Creating the target would empty the source when both are one file: the copy goes to a
    // new file beside the file itself (not beside a link to it), which replaces it at the end.
    TTempTarget Temp;
    String Replaced;
    if (ZynSameFile(FFileFrom, FFileTo)) {
        Replaced = ZynRealPath(FFileTo);
        Temp.Name = ZynCreateTempFile(ExtractFilePath(Replaced), ".zyn", ".tmp");
        if (Temp.Name.empty()) throw EInOutError("File access denied", ioAccessDenied);
    }
    AssignFile(Target, Temp.Name.empty() ? FFileTo : Temp.Name);
    Rewrite(Target);
    const bool Processed = CopyLines(Source, Target);
    CloseFile(Source);
    CloseFile(Target);
    if (!Temp.Name.empty()) {
        if (!ZynReplaceFile(Temp.Name, Replaced)) throw EInOutError("File access denied", ioAccessDenied);
        Temp.Name.clear();
    }
    if (FAfterExecute) FAfterExecute(this);
    return Processed;
}

bool TZYNTextReplace::CopyLines(TextFile& Source, TextFile& Target) {
    // The run's state lives here, so that runs of different components never meet, and is
    // forgotten when the run ends however it ends.
    struct TScope {
        TZYNTextReplace& Self;
        TextFile* SavedTarget;
        bool* SavedFlag;
        ~TScope() {
            Self.FTarget = SavedTarget;
            Self.FWriteLine = SavedFlag;
        }
    } Scope{*this, FTarget, FWriteLine};
    bool Processed = false;
    Integer LineNo = 1;
    bool WriteLine = true;
    FTarget = &Target;
    FWriteLine = &WriteLine;
    while (!Eof(Source)) {
        WriteLine = true;
        String Line;
        Readln(Source, Line);
        if (Application) Application->ProcessMessages();
        if (FUseNoOfLines && LineNo > FNoOfLinesOnly) continue;
        if (FBeforeWrite) FBeforeWrite(this, Line, LineNo, WriteLine);
        if (WriteLine) Writeln(Target, Line);
        ++LineNo;
        Processed = true;
    }
    return Processed;
}

void TZYNTextReplace::AddNewString(const String& Text) {
    if (FTarget && FWriteLine && *FWriteLine) Writeln(*FTarget, Text);
}
