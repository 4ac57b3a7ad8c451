// What a shell command writes on its standard output, whole (empty when it cannot be run): the
// tests ask the system's own programs for the facts they compare with.
#pragma once

#include <cstdio>
#include <string>

inline std::string CommandOutput(const std::string& Command) {
    std::string Out;
    if (std::FILE* P = popen(Command.c_str(), "r")) {
        char Buffer[4096];
        while (size_t N = std::fread(Buffer, 1, sizeof Buffer, P)) Out.append(Buffer, N);
        pclose(P);
    }
    return Out;
}
