// zyndesk macro: a macro string handed to the server of a service and topic, as another
// program of the desktop would.
#include <iostream>

#include "platform/win32/ddechannel.h"
#include "tools/zyndesk/zyndesk.h"

namespace {

int Macro(const TZynDeskArgs& Args) {
    if (Args.size() != 3) return ZynDeskUsage("macro", "needs SERVICE, TOPIC and MACRO");
    const TZynDdeResult R = ZynDdeExecute(Args[0], Args[1], Args[2]);
    if (R == TZynDdeResult::Accepted) {
        std::cout << "accepted\n";
        return ExitDone;
    }
    return ZynDeskFail(ExitRefused, "macro for service \"" + Args[0] + "\", topic \"" + Args[1] +
                                        "\": " + ZynDdeResultText(R));
}

const TZynDeskCommands Commands{
    {"macro", "SERVICE TOPIC MACRO", "runs a macro on a service and topic",
     "Hands MACRO (for example '[open(\"/tmp/a.txt\")]') to the program serving SERVICE\n"
     "and TOPIC (names compare without regard to case; a program's service is its file\n"
     "name up to the first '.'). Prints \"accepted\"; exit code 1 when no server runs,\n"
     "it refused the macro or did not answer.\n",
     Macro},
};

}  // namespace
