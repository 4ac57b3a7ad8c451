// Runs zyndesk as the user would and keeps what it printed and its exit code.
#pragma once

#include <string>
#include <vector>

#include "tests/helpers/childprocess.h"

struct TDeskRun {
    int Code = -1;
    std::string Out;  // every line it printed, each ended by a line break
};

inline TDeskRun RunDesk(const std::vector<std::string>& Args) {
    TChildProcess P(ZYNDESK_EXE, Args);
    TDeskRun R;
    std::string Line;
    while (P.ReadLine(Line)) R.Out += Line + "\n";
    R.Code = P.Wait();
    return R;
}
