// The command table of zyndesk. Each command group lives in a source file of its own and adds
// its commands with a static TZynDeskCommands object, so that a new group is one new file.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/types.h"
#include "platform/win32/user.h"

// Exit codes of every command.
inline constexpr int ExitDone = 0;      // the command did what was asked
inline constexpr int ExitRefused = 1;   // it ran, and the desktop said no (a veto, a failed mode,
                                        // no such icon)
inline constexpr int ExitUsage = 2;     // bad command line
inline constexpr int ExitSession = 3;   // the session folder cannot be used

using TZynDeskArgs = std::vector<std::string>;

struct TZynDeskCommand {
    const char* Name;
    const char* Arguments;  // for the usage line
    const char* Summary;    // one line
    const char* Help;       // the text of "zyndesk help NAME"
    int (*Run)(const TZynDeskArgs& Args);
};

class TZynDeskCommands {
public:
    explicit TZynDeskCommands(std::initializer_list<TZynDeskCommand> Commands);
};

const std::vector<TZynDeskCommand>& ZynDeskCommands();

// Helpers for the commands: messages on standard error with the tool's name; a usage error
// (exit code 2) naming the command; handles as zyndesk prints them (hex) and reads them.
int ZynDeskFail(int Code, const std::string& Message);
int ZynDeskUsage(const char* Command, const std::string& Message);
std::string ZynDeskHandle(HWND Handle);
bool ZynDeskParseHandle(const std::string& Text, HWND& Handle);
bool ZynDeskParseNumber(const std::string& Text, long long& Value);
