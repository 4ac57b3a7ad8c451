// zyndesk open: a document or program started through the shell's verbs, as a double click
// in a file window would.
#include <iostream>

#include "platform/win32/process.h"
#include "platform/win32/shellapi.h"
#include "tools/zyndesk/zyndesk.h"

namespace {

// --verb, --params and --dir each take the next argument. A second file, a value-less option at
// the end, or an unknown "--" word goes to the usage message.
int Open(const TZynDeskArgs& Args) {
    std::string File, Verb, Parameters, Directory;
    for (size_t I = 0; I < Args.size(); ++I) {
        const std::string& A = Args[I];
        const bool HasValue = I + 1 < Args.size();
        if (A == "--verb" && HasValue)
            Verb = Args[++I];
        else if (A == "--params" && HasValue)
            Parameters = Args[++I];
        else if (A == "--dir" && HasValue)
            Directory = Args[++I];
        else if (File.empty() && A.rfind("--", 0) != 0)
            File = A;
        else
            return ZynDeskUsage("open", "unexpected '" + A + "'");
    }
    if (File.empty()) return ZynDeskUsage("open", "which file?");
    SHELLEXECUTEINFOA Info{};
    Info.cbSize = SHELLEXECUTEINFOA_SIZE;
    // Asks for a process handle, so a started program's id can be printed.
    Info.fMask = SEE_MASK_NOCLOSEPROCESS;
    // A null verb lets the shell pick the type's default verb.
    Info.lpVerb = Verb.empty() ? nullptr : Verb.c_str();
    Info.lpFile = File.c_str();
    Info.lpParameters = Parameters.c_str();
    Info.lpDirectory = Directory.c_str();
    Info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExA(&Info)) {
        // On failure hInstApp holds the SE_ERR code that chooses the reason text.
        const intptr_t Code = reinterpret_cast<intptr_t>(Info.hInstApp);
        const char* Why = Code == SE_ERR_FNF            ? "the file does not exist"
                          : Code == SE_ERR_PNF          ? "the folder does not exist"
                          : Code == SE_ERR_NOASSOC      ? "no program is registered for it"
                          : Code == SE_ERR_DDETIMEOUT   ? "the program did not take the document"
                          : Code == SE_ERR_DDEFAIL      ? "the running program refused it"
                                                        : "it could not be started";
        return ZynDeskFail(ExitRefused, "cannot open " + File + ": " + Why + " (error " +
                                            std::to_string(Code) + ")");
    }
    // No handle comes back when the document went to a program that was already running. A handle
    // that does come back is closed after its id is printed.
    if (Info.hProcess) {
        std::cout << "started process " << GetProcessId(Info.hProcess) << "\n";
        CloseHandle(Info.hProcess);
    } else {
        std::cout << "handed to the running program\n";
    }
    return ExitDone;
}

const TZynDeskCommands Commands{
    {"open", "FILE [--verb VERB] [--params TEXT] [--dir FOLDER]",
     "opens a file through the shell verbs",
     "Opens FILE as the shell would: its type's verb (VERB, else the default one) from\n"
     "HKEY_CLASSES_ROOT. A verb with a macro goes to the program when it runs already\n"
     "(\"handed to the running program\"); otherwise the program starts (\"started process\n"
     "PID\"). A program file runs directly with --params. Exit code 1 when nothing could be\n"
     "opened, with the reason.\n",
     Open},
};

}  // namespace
