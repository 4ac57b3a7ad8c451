// ShellExecuteEx over the file types of HKEY_CLASSES_ROOT, and the session's change notices.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/rtl/files.h"
#include "platform/rtl/strings.h"
#include "platform/win32/ddechannel.h"
#include "platform/shell/shellfolder.h"
#include "platform/win32/process.h"
#include "platform/win32/profilefolder.h"
#include "platform/win32/session.h"
#include "platform/win32/shellapi.h"

namespace {

std::atomic<DWORD> DdeWaitMs{10000};

}  // namespace

bool ZynClassValue(const String& Key, String& Value, const char* Name) {
    char Buffer[2048];
    DWORD Size = sizeof Buffer, Type = 0;
    if (ZynRegQueryKeyValue(HKEY_CLASSES_ROOT, Key.c_str(), Name, &Type,
                            reinterpret_cast<Byte*>(Buffer), &Size) != ERROR_SUCCESS)
        return false;
    if (Type != REG_SZ && Type != REG_EXPAND_SZ) return false;
    Value.assign(Buffer, Size > 0 && Buffer[Size - 1] == '\0' ? Size - 1 : Size);
    return true;
}

namespace {

bool ClassKeyExists(const String& Key) {
    HKEY H{};
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, Key.c_str(), 0, KEY_READ, &H) != ERROR_SUCCESS)
        return false;
    RegCloseKey(H);
    return true;
}

// The verb to use when the caller names none: the shell key's default value when that verb
// exists, else "open", else the first verb.
String DefaultVerb(const String& Class) {
    const String Shell = Class + "\\shell";
    String Verb;
    if (ZynClassValue(Shell, Verb) && !Verb.empty() && ClassKeyExists(Shell + "\\" + Verb))
        return Verb;
    if (ClassKeyExists(Shell + "\\open")) return "open";
    HKEY H{};
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, Shell.c_str(), 0, KEY_READ, &H) != ERROR_SUCCESS)
        return String();
    char Name[256];
    DWORD Size = sizeof Name;
    String First;
    if (RegEnumKeyEx(H, 0, Name, &Size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
        First.assign(Name, Size);
    RegCloseKey(H);
    return First;
}

// Text as one command-line argument: quoted (with inner quotes escaped) when it holds blanks
// or quotes, or when it goes between quotes the template already has.
String Argument(const String& Text, bool InsideQuotes) {
    const bool NeedsQuotes = Text.empty() || Text.find_first_of(" \t\"") != String::npos;
    if (!InsideQuotes && !NeedsQuotes) return Text;
    if (InsideQuotes && Text.find_first_of("\\\"") == String::npos) return Text;
    String Escaped;
    size_t Backslashes = 0;
    for (char C : Text) {
        if (C == '\\') {
            ++Backslashes;
            continue;
        }
        Escaped.append(C == '"' ? 2 * Backslashes + 1 : Backslashes, '\\');
        Backslashes = 0;
        Escaped += C;
    }
    Escaped.append(2 * Backslashes, '\\');  // before the closing quote
    return InsideQuotes ? Escaped : "\"" + Escaped + "\"";
}

// Replaces %1 and %L by the file, %* by the parameters, %2 to %9 by single parameters and
// %% by %. FileUsed tells whether the file went in.
String Substitute(const String& Template, const String& File, const String& Parameters,
                  bool& FileUsed) {
    const std::vector<String> Words = ZynSplitCommandLine("x " + Parameters);
    String Out;
    bool Quoted = false;
    FileUsed = false;
    for (size_t I = 0; I < Template.size(); ++I) {
        const char C = Template[I];
        if (C == '"') Quoted = !Quoted;
        if (C != '%' || I + 1 >= Template.size()) {
            Out += C;
            continue;
        }
        const char N = Template[++I];
        if (N == '1' || N == 'l' || N == 'L') {
            Out += Argument(File, Quoted);
            FileUsed = true;
        } else if (N == '*') {
            Out += Parameters;
        } else if (N >= '2' && N <= '9') {
            const size_t Index = size_t(N - '1');
            if (Index < Words.size()) Out += Argument(Words[Index], Quoted);
        } else if (N == '%') {
            Out += '%';
        } else {
            Out += C;
            Out += N;
        }
    }
    return Out;
}

bool IsProgram(const String& File) {
    struct stat St;
    return stat(File.c_str(), &St) == 0 && S_ISREG(St.st_mode) && access(File.c_str(), X_OK) == 0;
}

// A bare program name that the PATH finds.
bool IsProgramOnPath(const String& Name) {
    if (Name.empty() || Name.find('/') != String::npos) return false;
    const char* Path = std::getenv("PATH");
    std::stringstream Folders(Path ? Path : "");
    String Folder;
    while (std::getline(Folders, Folder, ':'))
        if (!Folder.empty() && IsProgram(Folder + "/" + Name)) return true;
    return false;
}

// A program of the modelled system: a bare name found in the system folder or the Windows
// folder, as the platform looks there before the PATH. Its full path, or empty.
String SystemProgram(const String& Name) {
    if (Name.empty() || Name.find('/') != String::npos) return String();
    for (const String& Folder : {ZynWindowsFolder() + "/system32", ZynWindowsFolder()})
        if (IsProgram(Folder + "/" + Name)) return Folder + "/" + Name;
    return String();
}

// The DDE service of a program: its file name up to the first '.', as a program names the
// server it runs.
String ServiceOf(const String& CommandLine) {
    const std::vector<String> Args = ZynSplitCommandLine(CommandLine);
    if (Args.empty()) return String();
    const String Name = ExtractFileName(Args[0]);
    return Name.substr(0, Name.find('.'));
}

struct TRun {
    String CommandLine;
    String Directory;
    int Show = SW_SHOWNORMAL;
    HANDLE Process = nullptr;
};

DWORD StartProcess(TRun& Run) {
    STARTUPINFOA Si{};
    Si.cb = STARTUPINFOA_SIZE;
    Si.dwFlags = STARTF_USESHOWWINDOW;
    Si.wShowWindow = WORD(Run.Show);
    PROCESS_INFORMATION Pi{};
    if (!CreateProcessA(nullptr, Run.CommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        Run.Directory.empty() ? nullptr : Run.Directory.c_str(), &Si, &Pi))
        return GetLastError();
    CloseHandle(Pi.hThread);
    Run.Process = Pi.hProcess;
    return ERROR_SUCCESS;
}

int ShellErrorOf(DWORD Error) {
    switch (Error) {
        case ERROR_FILE_NOT_FOUND: return SE_ERR_FNF;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_DIRECTORY: return SE_ERR_PNF;
        case ERROR_ACCESS_DENIED: return SE_ERR_ACCESSDENIED;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return SE_ERR_OOM;
        case ERROR_NO_ASSOCIATION: return SE_ERR_NOASSOC;
        default: return SE_ERR_ACCESSDENIED;
    }
}

BOOL Fail(SHELLEXECUTEINFOA& Info, DWORD Error, int ShellError) {
    Info.hInstApp = reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(ShellError));
    SetLastError(Error);
    return FALSE;
}

BOOL Succeed(SHELLEXECUTEINFOA& Info, HANDLE Process) {
    Info.hInstApp = reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(42));
    if (Info.fMask & SEE_MASK_NOCLOSEPROCESS)
        Info.hProcess = Process;
    else if (Process)
        CloseHandle(Process);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// The ddeexec part of a verb: the macro goes to the program's running server; without one
// the program starts and receives the macro (its ifexec form when there is one) once its
// server is up.
struct TDdeVerb {
    String Macro, IfExecMacro, Service, Topic;
};

bool ReadDdeVerb(const String& VerbKey, const String& CommandLine, const String& File,
                 TDdeVerb& Dde) {
    const String Key = VerbKey + "\\ddeexec";
    String Macro;
    if (!ZynClassValue(Key, Macro) || Macro.empty()) return false;
    bool Unused = false;
    Dde.Macro = Substitute(Macro, File, String(), Unused);
    String IfExec;
    Dde.IfExecMacro = ZynClassValue(Key + "\\ifexec", IfExec) && !IfExec.empty()
                          ? Substitute(IfExec, File, String(), Unused)
                          : Dde.Macro;
    if (!ZynClassValue(Key + "\\application", Dde.Service) || Dde.Service.empty())
        Dde.Service = ServiceOf(CommandLine);
    if (!ZynClassValue(Key + "\\topic", Dde.Topic) || Dde.Topic.empty()) Dde.Topic = "System";
    return true;
}

// Waits until the started program's server takes the macro; false when the program ended or
// the wait ran out first.
TZynDdeResult DeliverAfterStart(const TDdeVerb& Dde, HANDLE Process) {
    using Clock = std::chrono::steady_clock;
    const auto Deadline = Clock::now() + std::chrono::milliseconds(DdeWaitMs.load());
    for (;;) {
        auto Conversation = TZynDdeConversation::Connect(Dde.Service, Dde.Topic);
        if (Conversation) return Conversation->Execute(Dde.IfExecMacro, 5000);
        if (WaitForSingleObject(Process, 0) == WAIT_OBJECT_0 || Clock::now() >= Deadline)
            return TZynDdeResult::NoServer;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

String ZynShellVerbCommand(const String& Class, const String& Verb, const String& File,
                           const String& Parameters) {
    String Template;
    if (!ZynClassValue(Class + "\\shell\\" + Verb + "\\command", Template) || Template.empty())
        return String();
    bool FileUsed = false;
    String Line = Substitute(Template, File, Parameters, FileUsed);
    // A command without a place for the file gets it at the end, as the shell hands documents
    // over.
    if (!FileUsed && !File.empty()) Line += " " + Argument(File, false);
    return Line;
}

void ZynSetShellDdeWait(DWORD Milliseconds) { DdeWaitMs = Milliseconds; }

BOOL ShellExecuteExA(SHELLEXECUTEINFOA* lpExecInfo) {
    if (!lpExecInfo || lpExecInfo->cbSize != SHELLEXECUTEINFOA_SIZE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SHELLEXECUTEINFOA& Info = *lpExecInfo;
    Info.hProcess = nullptr;
    const String Directory = Info.lpDirectory ? Info.lpDirectory : "";
    const String Parameters = Info.lpParameters ? Info.lpParameters : "";
    String File = Info.lpFile ? Info.lpFile : "";
    if (File.empty() && (Info.fMask & SEE_MASK_IDLIST) && Info.lpIDList)
        File = ZynPathFromIDList(static_cast<LPCITEMIDLIST>(Info.lpIDList));
    if (File.empty()) return Fail(Info, ERROR_FILE_NOT_FOUND, SE_ERR_FNF);
    if (!Directory.empty() && !DirectoryExists(Directory))
        return Fail(Info, ERROR_PATH_NOT_FOUND, SE_ERR_PNF);
    if (!Directory.empty() && File[0] != '/' && FileExists(IncludeTrailingPathDelimiter(Directory) + File))
        File = IncludeTrailingPathDelimiter(Directory) + File;

    TRun Run;
    Run.Directory = Directory;
    Run.Show = Info.nShow;
    const bool ByClass = (Info.fMask & SEE_MASK_CLASSNAME) && Info.lpClass && *Info.lpClass;
    String Class;
    if (ByClass)
        Class = Info.lpClass;
    else if (!ZynClassValue(ExtractFileExt(File), Class) || ExtractFileExt(File).empty())
        Class.clear();

    // A program without a class of its own runs directly with the parameters.
    if (const String System = SystemProgram(File); Class.empty() && !System.empty()) File = System;
    if (Class.empty() && (IsProgram(File) || IsProgramOnPath(File))) {
        const bool Plain = !(Info.lpVerb && *Info.lpVerb) || SameText(Info.lpVerb, "open");
        if (!Plain) return Fail(Info, ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC);
        Run.CommandLine = Argument(File, false) + (Parameters.empty() ? "" : " " + Parameters);
        if (DWORD E = StartProcess(Run)) return Fail(Info, E, ShellErrorOf(E));
        return Succeed(Info, Run.Process);
    }
    if (!ByClass && !FileExists(File) && !DirectoryExists(File))
        return Fail(Info, ERROR_FILE_NOT_FOUND, SE_ERR_FNF);
    if (Class.empty()) return Fail(Info, ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC);

    const String Verb = Info.lpVerb && *Info.lpVerb ? String(Info.lpVerb) : DefaultVerb(Class);
    const String VerbKey = Class + "\\shell\\" + Verb;
    Run.CommandLine = Verb.empty() ? String() : ZynShellVerbCommand(Class, Verb, File, Parameters);
    if (Run.CommandLine.empty()) return Fail(Info, ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC);

    TDdeVerb Dde;
    const bool HasDde = ReadDdeVerb(VerbKey, Run.CommandLine, File, Dde);
    if (HasDde) {
        const TZynDdeResult R = ZynDdeExecute(Dde.Service, Dde.Topic, Dde.Macro, 5000);
        if (R == TZynDdeResult::Accepted) return Succeed(Info, nullptr);
        if (R != TZynDdeResult::NoServer) return Fail(Info, ERROR_DDE_FAIL, SE_ERR_DDEFAIL);
    }
    if (DWORD E = StartProcess(Run)) return Fail(Info, E, ShellErrorOf(E));
    if (HasDde) {
        const TZynDdeResult R = DeliverAfterStart(Dde, Run.Process);
        // Undelivered, the macro is lost; that is only a failure when the command line did
        // not hand the program the file either.
        bool FileOnCommandLine = false;
        String Template;
        ZynClassValue(VerbKey + "\\command", Template);
        Substitute(Template, File, Parameters, FileOnCommandLine);
        if (R != TZynDdeResult::Accepted && !FileOnCommandLine) {
            if (Info.fMask & SEE_MASK_NOCLOSEPROCESS)
                Info.hProcess = Run.Process;
            else
                CloseHandle(Run.Process);
            return Fail(Info, ERROR_DDE_FAIL,
                        R == TZynDdeResult::NoServer ? SE_ERR_DDETIMEOUT : SE_ERR_DDEFAIL);
        }
    }
    return Succeed(Info, Run.Process);
}

HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                        LPCSTR lpDirectory, int nShowCmd) {
    SHELLEXECUTEINFOA Info{};
    Info.cbSize = SHELLEXECUTEINFOA_SIZE;
    Info.hwnd = hwnd;
    Info.lpVerb = lpOperation;
    Info.lpFile = lpFile;
    Info.lpParameters = lpParameters;
    Info.lpDirectory = lpDirectory;
    Info.nShow = nShowCmd;
    ShellExecuteExA(&Info);
    return Info.hInstApp;
}
