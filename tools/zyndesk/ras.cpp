// zyndesk ras: the session's dial-up connections, as the rest of the desktop sees them, and
// how the next dials of an entry will go.
#include <iostream>

#include "platform/rtl/strings.h"
#include "platform/win32/ras.h"
#include "tools/zyndesk/zyndesk.h"

namespace {

// Implements the "ras" command of zyndesk. Ras reads the first argument and hands the whole
// argument list to List, Open, HangUp or Script, and each of these returns the tool's exit code.
// The static Commands object registers the command and its help text in the zyndesk command table.
// Connection handles are printed with ZynDeskHandle and read back with ZynDeskParseHandle by
// casting them to and from HWND, so a handle that open or list prints can be passed straight to
// hangup.
int List() {
    for (const TZynRasConnection& C : ZynRasConnections())
        std::cout << ZynDeskHandle(reinterpret_cast<HWND>(C.Handle)) << "\t" << C.Entry << "\t"
                  << ZynRasStateName(C.State) << "\t" << C.Error << "\t" << C.OwnerProcess << "\n";
    return ExitDone;
}

int Open(const TZynDeskArgs& Args) {
    if (Args.size() < 2 || Args.size() > 3)
        return ZynDeskUsage("ras", "open takes an entry name and, optionally, a phone book");
    // With no third argument an empty String is passed as the phone book, which the help text
    // describes as the default phone book.
    const HRASCONN H = ZynRasOpenExternal(Args[1], Args.size() == 3 ? Args[2] : String());
    if (!H) return ZynDeskFail(ExitRefused, "cannot open a connection of '" + Args[1] + "'");
    std::cout << ZynDeskHandle(reinterpret_cast<HWND>(H)) << "\n";
    return ExitDone;
}

int HangUp(const TZynDeskArgs& Args) {
    if (Args.size() != 2) return ZynDeskUsage("ras", "hangup takes an entry name or a handle");
    // A connection handle first; any other text is an entry name.
    HWND Handle = nullptr;
    // The argument is tried as a handle first, and only a zero result from RasHangUp counts as
    // done. Text that is not a handle, or a handle RasHangUp refuses, falls through to the
    // entry-name attempt below.
    if (ZynDeskParseHandle(Args[1], Handle) && RasHangUp(reinterpret_cast<HRASCONN>(Handle)) == 0)
        return ExitDone;
    // Only a positive result counts as success; zero or less ends in ExitRefused.
    if (ZynRasHangUpEntry(Args[1]) > 0) return ExitDone;
    return ZynDeskFail(ExitRefused, "no connection '" + Args[1] + "'");
}

// Names are matched first and case-insensitively through SameText, so "authenticate" works. A
// number is accepted only when it equals one of ZynRasDialStates, so an arbitrary integer never
// reaches the script.
bool ParseState(const std::string& Text, DWORD& State) {
    for (DWORD S : ZynRasDialStates())
        if (SameText(ZynRasStateName(S), Text)) {
            State = S;
            return true;
        }
    long long N = 0;
    if (!ZynDeskParseNumber(Text, N)) return false;
    for (DWORD S : ZynRasDialStates())
        if (static_cast<long long>(S) == N) {
            State = S;
            return true;
        }
    return false;
}

int Script(const TZynDeskArgs& Args) {
    if (Args.size() < 2) return ZynDeskUsage("ras", "script takes an entry name");
    // Options that are not given leave the fields of S as TZynRasDialScript sets them.
    TZynRasDialScript S;
    for (size_t I = 2; I < Args.size(); ++I) {
        const std::string& A = Args[I];
        // A value-taking option that is the last argument falls through to the bad-option branch
        // instead of reading past the end.
        const bool HasValue = I + 1 < Args.size();
        long long N = 0;
        if (A == "--fail-at" && HasValue) {
            S.Fails = true;
            if (!ParseState(Args[++I], S.FailAt))
                return ZynDeskUsage("ras", "unknown state '" + Args[I] + "'");
        } else if (A == "--error" && HasValue && ZynDeskParseNumber(Args[I + 1], N) && N > 0) {
            // The code must be a positive number; "--error 0" or "--error x" is reported as a bad
            // option. Setting an error also marks the script as failing, even without --fail-at.
            S.Fails = true;
            S.Error = static_cast<DWORD>(N);
            ++I;
        } else if (A == "--step" && HasValue && ZynDeskParseNumber(Args[I + 1], N) && N >= 0 &&
                   N <= 10000) {
            // The step is kept to 0..10000 ms, so "--step 20000" is rejected as a bad option.
            S.StepMs = static_cast<DWORD>(N);
            ++I;
        } else {
            return ZynDeskUsage("ras", "bad script option '" + A + "'");
        }
    }
    // The script is stored only after every option has parsed, so a bad command line changes
    // nothing for the entry.
    ZynRasSetDialScript(Args[1], S);
    return ExitDone;
}

int Ras(const TZynDeskArgs& Args) {
    // "ras" alone means "ras list"; list accepts no further arguments.
    if (Args.empty() || Args[0] == "list")
        return Args.size() <= 1 ? List() : ZynDeskUsage("ras", "list takes nothing");
    if (Args[0] == "open") return Open(Args);
    if (Args[0] == "hangup") return HangUp(Args);
    if (Args[0] == "script") return Script(Args);
    return ZynDeskUsage("ras", "expected list, open, hangup or script");
}

const TZynDeskCommands Commands{
    {"ras", "[list | open ENTRY [PHONEBOOK] | hangup ENTRY|HANDLE | script ENTRY [OPTIONS]]",
     "dial-up connections of the session",
     "  list            the open connections: handle, entry, state, error, owner process\n"
     "  open ENTRY      opens a connection of the entry as another program would; prints\n"
     "                  its handle (the default phone book unless PHONEBOOK is given)\n"
     "  hangup X        hangs up the connection with handle X, or every one of entry X\n"
     "  script ENTRY    how the next dials of the entry go; without options they succeed:\n"
     "    --fail-at STATE   stop at this dialling state (a name such as Authenticate, or\n"
     "                      its number) with an error\n"
     "    --error CODE      the error the failing state reports (691 when not given)\n"
     "    --step MS         the time each state takes (10 when not given)\n",
     Ras},
};

}  // namespace
