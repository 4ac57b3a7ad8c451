// Helpers shared by the mail tests: a scratch folder and files with given bytes.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace mailtest {

// A folder under the test's fresh HOME.
inline std::string ScratchDir(const std::string& Name) {
    std::filesystem::path Dir = std::filesystem::path(std::getenv("HOME")) / Name;
    std::filesystem::create_directories(Dir);
    return Dir.string();
}

inline std::string WriteFile(const std::string& Path, const std::string& Bytes) {
    std::ofstream(Path, std::ios::binary) << Bytes;
    return Path;
}

inline std::string ReadFile(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

// Bytes 0..255 repeated, so that every value and every position mod 3 occurs.
inline std::string Pattern(size_t Size, unsigned Seed = 0) {
    std::string S(Size, '\0');
    for (size_t I = 0; I < Size; ++I) S[I] = static_cast<char>((I * 7 + Seed + I / 251) & 0xFF);
    return S;
}

}  // namespace mailtest
