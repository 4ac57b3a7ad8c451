// Feeds arbitrary bytes to the dial-up model as a phone book: listing the entries must stay
// within the buffer it is given (and ask for more when that is too small), every listed entry
// must read, and an entry written back must read back unchanged.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win32/ras.h"

namespace {

// On the first call makes a fresh temporary folder, points ZYN_PROFILE at it and returns the path
// of fuzz.pbk inside; later calls return the same string, and a failing mkdtemp aborts.
const std::string& Book() {
    static const std::string Path = [] {
        char Folder[] = "/tmp/zyn-fuzz-pbk-XXXXXX";
        if (!mkdtemp(Folder)) abort();
        setenv("ZYN_PROFILE", Folder, 1);
        return std::string(Folder) + "/fuzz.pbk";
    }();
    return Path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    // Every input replaces the whole book file.
    std::ofstream(Book(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
    // Points into the static string, so it stays valid for the whole process.
    const char* Path = Book().c_str();
    // Room for two entries only, so a book with three or more takes the ERROR_BUFFER_TOO_SMALL
    // path.
    std::vector<RASENTRYNAMEA> Names(2);
    // Only the first element's dwSize is set, as RAS expects for an array of entry names.
    Names[0].dwSize = RASENTRYNAME_SIZE;
    DWORD Bytes = static_cast<DWORD>(Names.size() * sizeof(RASENTRYNAMEA)), Count = 0;
    DWORD R = RasEnumEntries(nullptr, Path, Names.data(), &Bytes, &Count);
    if (R == ERROR_BUFFER_TOO_SMALL) {
        // Bytes must now cover Count entries: with 5 entries it has to be at least 5 *
        // sizeof(RASENTRYNAMEA).
        if (Bytes < Count * sizeof(RASENTRYNAMEA)) abort();
        Names.assign(Count, RASENTRYNAMEA{});
        Names[0].dwSize = RASENTRYNAME_SIZE;
        R = RasEnumEntries(nullptr, Path, Names.data(), &Bytes, &Count);
    }
    // Any failure, including on the second call, ends the input without further checks.
    if (R != 0) return 0;
    // Bounded by both Count and the vector's size, so a Count larger than the buffer is never
    // walked past.
    for (DWORD I = 0; I < Count && I < Names.size(); ++I) {
        const RASENTRYNAMEA& N = Names[I];
        // The name has to end with a zero inside its array.
        if (strnlen(N.szEntryName, sizeof N.szEntryName) == sizeof N.szEntryName) abort();
        RASENTRYA E{};
        E.dwSize = RASENTRY_SIZE_V401;
        DWORD EntrySize = E.dwSize;
        // Every listed entry must read; a failure aborts.
        if (RasGetEntryProperties(Path, N.szEntryName, &E, &EntrySize, nullptr, nullptr) != 0)
            abort();
        if (strnlen(E.szLocalPhoneNumber, sizeof E.szLocalPhoneNumber) ==
            sizeof E.szLocalPhoneNumber)
            abort();
        // Only the first entry is written back, and only when that write succeeds.
        if (I == 0 && RasSetEntryProperties(Path, N.szEntryName, &E, E.dwSize, nullptr, 0) == 0) {
            RASENTRYA Back{};
            Back.dwSize = RASENTRY_SIZE_V401;
            DWORD BackSize = Back.dwSize;
            if (RasGetEntryProperties(Path, N.szEntryName, &Back, &BackSize, nullptr, nullptr) != 0)
                abort();
            const auto Ip = [](const RASIPADDR& A) {
                return (A.a << 24) | (A.b << 16) | (A.c << 8) | A.d;
            };
            // Only these fields are compared after the round trip.
            if (Back.dwfOptions != E.dwfOptions || Back.dwCountryID != E.dwCountryID ||
                std::strcmp(Back.szLocalPhoneNumber, E.szLocalPhoneNumber) != 0 ||
                std::strcmp(Back.szAreaCode, E.szAreaCode) != 0 ||
                std::strcmp(Back.szDeviceName, E.szDeviceName) != 0 ||
                std::strcmp(Back.szX25UserData, E.szX25UserData) != 0 ||
                Ip(Back.ipaddr) != Ip(E.ipaddr) || Ip(Back.ipaddrWinsAlt) != Ip(E.ipaddrWinsAlt) ||
                Back.dwChannels != E.dwChannels)
                abort();
        }
    }
    return 0;
}
