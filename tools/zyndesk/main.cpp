// zyndesk: acts as the rest of the desktop on the session of the user ($ZYN_SESSION): lists
// windows, tray icons, taskbar buttons and hot keys; clicks a tray icon; presses keys; sends
// broadcasts; ends the session; lists and changes the display mode.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "platform/win32/session.h"
#include "tools/zyndesk/zyndesk.h"

namespace {

// A function-local static, so command tables built during static initialisation in other files
// find the vector constructed on first use, whatever order those files initialise in.
std::vector<TZynDeskCommand>& Table() {
    static std::vector<TZynDeskCommand> T;
    return T;
}

// A linear search where the first entry with the name wins, so a later duplicate name is never
// reached.
const TZynDeskCommand* Find(const std::string& Name) {
    for (const auto& C : ZynDeskCommands())
        if (Name == C.Name) return &C;
    return nullptr;
}

// Pads "  NAME ARGUMENTS" to 34 columns so the summaries line up. A longer line is kept whole and
// pushes its summary right.
void Usage(std::ostream& Out) {
    Out << "Usage: zyndesk COMMAND [ARGUMENTS]   (zyndesk help COMMAND for more)\n";
    for (const auto& C : ZynDeskCommands()) {
        std::string Line = std::string("  ") + C.Name + " " + C.Arguments;
        if (Line.size() < 34) Line.resize(34, ' ');
        Out << Line << " " << C.Summary << "\n";
    }
    Out << "The session is the folder $ZYN_SESSION (else $XDG_RUNTIME_DIR/zyn-session, else\n"
           "/tmp/zyn-session-<uid>). Windows are named by the hex handle 'windows' shows.\n"
           "Exit codes: 0 done, 1 refused by the desktop (a veto, a mode that failed, no such\n"
           "window or icon), 2 bad command line, 3 the session folder cannot be used.\n";
}

bool WantsHelp(const TZynDeskArgs& Args) {
    for (const auto& A : Args)
        if (A == "--help" || A == "-h") return true;
    return false;
}

}  // namespace

// Appends the commands in the order given. The order between files follows static initialisation,
// and that sets the order of the usage list.
TZynDeskCommands::TZynDeskCommands(std::initializer_list<TZynDeskCommand> Commands) {
    for (const auto& C : Commands) Table().push_back(C);
}

const std::vector<TZynDeskCommand>& ZynDeskCommands() {
    return Table();
}

int ZynDeskFail(int Code, const std::string& Message) {
    std::cerr << "zyndesk: " << Message << "\n";
    return Code;
}

// Unlike ZynDeskFail, this also repeats the command's usage line when the name is in the table. It
// always returns ExitUsage.
int ZynDeskUsage(const char* Command, const std::string& Message) {
    const TZynDeskCommand* C = Find(Command);
    std::cerr << "zyndesk " << Command << ": " << Message << "\n";
    if (C) std::cerr << "Usage: zyndesk " << C->Name << " " << C->Arguments << "\n";
    return ExitUsage;
}

// Prints lower-case hex with no prefix, for example a handle of 0x1a2b prints "1a2b", which
// ZynDeskParseHandle reads back.
std::string ZynDeskHandle(HWND Handle) {
    char B[32];
    std::snprintf(B, sizeof B, "%llx",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(Handle)));
    return B;
}

// The whole text must be hex (strtoull with base 16 also takes a "0x" prefix). A value of zero is
// refused, so "0" never yields a null handle.
bool ZynDeskParseHandle(const std::string& Text, HWND& Handle) {
    if (Text.empty()) return false;
    char* End = nullptr;
    const unsigned long long V = std::strtoull(Text.c_str(), &End, 16);
    if (*End || !V) return false;
    Handle = reinterpret_cast<HWND>(static_cast<uintptr_t>(V));
    return true;
}

// Base 0 follows C prefixes: "0x10" gives 16, "010" gives 8 and "10" gives 10. Trailing characters
// make it fail.
bool ZynDeskParseNumber(const std::string& Text, long long& Value) {
    if (Text.empty()) return false;
    char* End = nullptr;
    Value = std::strtoll(Text.c_str(), &End, 0);
    return *End == 0;
}

int main(int argc, char** argv) {
    // The program name is dropped, and then the command name is removed from Args too, so each
    // command sees only its own arguments.
    TZynDeskArgs Args(argv + 1, argv + argc);
    if (Args.empty()) {
        Usage(std::cerr);
        return ExitUsage;
    }
    const std::string Name = Args[0];
    Args.erase(Args.begin());
    if (Name == "--help" || Name == "-h" || Name == "help") {
        if (Args.empty()) {
            Usage(std::cout);
            return ExitDone;
        }
        const TZynDeskCommand* C = Find(Args[0]);
        if (!C) return ZynDeskFail(ExitUsage, "no command '" + Args[0] + "'");
        std::cout << "Usage: zyndesk " << C->Name << " " << C->Arguments << "\n" << C->Help;
        return ExitDone;
    }
    const TZynDeskCommand* C = Find(Name);
    if (!C) {
        std::cerr << "zyndesk: no command '" << Name << "'\n";
        Usage(std::cerr);
        return ExitUsage;
    }
    // --help or -h anywhere shows the command's help instead of running it. This includes an
    // argument meant as a value, such as open's --params.
    if (WantsHelp(Args)) {
        std::cout << "Usage: zyndesk " << C->Name << " " << C->Arguments << "\n" << C->Help;
        return ExitDone;
    }
    // The session is joined only after parsing and help, so help works without a usable session.
    // Failure here exits with code 3.
    if (!ZynJoinSession())
        return ZynDeskFail(ExitSession, "cannot use the session: " + ZynSessionError());
    return C->Run(Args);
}
