// Feeds arbitrary bytes to the INI reader as the content of a file: every read must answer
// within its buffer, and a write must leave a file that reads back the written value.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/win32/profile.h"
#include "platform/win32/profilefolder.h"

namespace {

const std::string& File() {
    static const std::string Path = [] {
        char Folder[] = "/tmp/zyn-fuzz-ini-XXXXXX";
        if (!mkdtemp(Folder)) abort();
        setenv("ZYN_PROFILE", Folder, 1);
        ZynForceFolder(ZynWindowsFolder());
        return ZynWindowsFolder() + "/fuzz.ini";
    }();
    return Path;
}

// Walks a zero-separated list that must end inside Length + 2 bytes of the buffer.
template <class F>
void EachItem(const char* Buffer, DWORD Length, F&& Visit) {
    if (Buffer[Length] != '\0') abort();
    for (const char* P = Buffer; P < Buffer + Length && *P; P += std::strlen(P) + 1) Visit(P);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    std::ofstream(File(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
    const char* Name = "fuzz.ini";
    char Sections[4096];
    const DWORD N = GetPrivateProfileSectionNames(Sections, sizeof Sections, Name);
    int Count = 0;
    EachItem(Sections, N, [&](const char* Section) {
        if (++Count > 8) return;
        char Keys[2048], Lines[2048], Value[64];
        const DWORD K = GetPrivateProfileString(Section, nullptr, "", Keys, sizeof Keys, Name);
        EachItem(Keys, K, [&](const char* Key) {
            const DWORD V = GetPrivateProfileString(Section, Key, "d", Value, sizeof Value, Name);
            if (V >= sizeof Value || Value[V] != '\0') abort();
            GetPrivateProfileInt(Section, Key, 0, Name);
        });
        EachItem(Lines, GetPrivateProfileSection(Section, Lines, sizeof Lines, Name),
                 [](const char*) {});
    });
    // A write keeps the rest of the file and reads back.
    if (WritePrivateProfileString("Fuzz Section", "Fuzz Key", " written value ", Name)) {
        char Back[64];
        GetPrivateProfileString("fuzz section", "fuzz key", "", Back, sizeof Back, Name);
        if (std::strcmp(Back, " written value ") != 0) abort();
        WritePrivateProfileString("Fuzz Section", "Fuzz Key", nullptr, Name);
    }
    return 0;
}
