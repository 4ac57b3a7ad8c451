// Whole files as text, for tests that check what is on disk.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

// IfMissing stands for a file that cannot be opened: a marker such as "<missing>" makes a
// comparison with an expected text (even an empty one) fail with a clear message.
inline std::string FileText(const std::string& Path, const std::string& IfMissing = "") {
    std::ifstream In(Path, std::ios::binary);
    if (!In) return IfMissing;
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
}
