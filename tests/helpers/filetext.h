// Whole files as text, for tests that check what is on disk.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

inline std::string FileText(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
}
