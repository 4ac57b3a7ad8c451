// The second process of the multi-process tests: it writes to or reads from the registry store,
// INI files and the data store as a separate program would, and reports on standard output.
//
//   storechild reg-write KEY PREFIX COUNT START_MS    COUNT string values PREFIXn = "n" in
//                                                     HKCU\KEY, from the moment START_MS on
//   storechild reg-stall KEY                          writes Before, then stops inside the
//                                                     transaction of During ("stalled")
//   storechild reg-set KEY NAME VALUE                 sets one string value in HKCU\KEY ("done")
//   storechild reg-set-stay KEY NAME VALUE            the same, then waits until killed
//   storechild reg-delete KEY                         deletes HKCU\KEY with everything below
//   storechild store-loop MEDIUM PREFIX               WriteInt(PREFIXn, n) for n = 0, 1, ...
//                                                     printing n after each write, until killed
//   storechild store-read MEDIUM IDENT                prints ReadStr(IDENT)
//   storechild store-write MEDIUM IDENT VALUE         WriteStr(IDENT, VALUE)
//   storechild ini-write FILE KEY VALUE COUNT START_MS COUNT writes of KEYn = VALUE
//   storechild ini-alternate FILE COUNT               COUNT writes of a long value, changing
//   storechild ini-stall FILE                         stops halfway into writing the file
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win32/profile.h"
#include "platform/win32/registry.h"
#include "system/zyntstoredata.h"

namespace {

void Say(const std::string& Line) {
    std::fputs((Line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

void SleepUntil(long long AtMs) {
    for (;;) {
        timespec Now;
        clock_gettime(CLOCK_REALTIME, &Now);
        const long long Left = AtMs - (Now.tv_sec * 1000LL + Now.tv_nsec / 1000000);
        if (Left <= 0) return;
        usleep(static_cast<useconds_t>(Left * 1000));
    }
}

[[noreturn]] void StallForever() {
    Say("stalled");
    for (;;) pause();
}

TZYNStoreData& Store(const std::string& Medium) {
    static TZYNStoreData S(nullptr);
    S.GetDataStore()->SetDatatype(Medium == "ini" ? sIniFile : sRegistry);
    return S;
}

int Fail(const std::string& Why) {
    std::fprintf(stderr, "storechild: %s\n", Why.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string Cmd = argc > 1 ? argv[1] : "";
    auto Arg = [&](int I) { return std::string(I < argc ? argv[I] : ""); };
    if (Cmd == "reg-write" && argc == 6) {
        HKEY Key{};
        if (RegCreateKeyEx(HKEY_CURRENT_USER, argv[2], 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &Key,
                           nullptr) != ERROR_SUCCESS)
            return Fail(ZynRegistryErrorText());
        SleepUntil(std::atoll(argv[5]));
        for (int I = 0, N = std::atoi(argv[4]); I < N; ++I) {
            const std::string Name = Arg(3) + std::to_string(I), Value = std::to_string(I);
            if (RegSetValueEx(Key, Name.c_str(), 0, REG_SZ,
                              reinterpret_cast<const Byte*>(Value.c_str()),
                              static_cast<DWORD>(Value.size() + 1)) != ERROR_SUCCESS)
                return Fail(ZynRegistryErrorText());
        }
        Say("done");
        return 0;
    }
    if (Cmd == "reg-stall" && argc == 3) {
        HKEY Key{};
        if (RegCreateKeyEx(HKEY_CURRENT_USER, argv[2], 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &Key,
                           nullptr) != ERROR_SUCCESS)
            return Fail(ZynRegistryErrorText());
        const Byte One[] = "1";
        if (RegSetValueEx(Key, "Before", 0, REG_SZ, One, 2) != ERROR_SUCCESS)
            return Fail(ZynRegistryErrorText());
        Say("before");
        ZynRegistrySetWriteHook(StallForever);
        RegSetValueEx(Key, "During", 0, REG_SZ, One, 2);
        return Fail("the write hook did not run");
    }
    if ((Cmd == "reg-set" || Cmd == "reg-set-stay") && argc == 5) {
        if (RegSetKeyValue(HKEY_CURRENT_USER, argv[2], argv[3], REG_SZ, argv[4],
                           static_cast<DWORD>(Arg(4).size() + 1)) != ERROR_SUCCESS)
            return Fail(ZynRegistryErrorText());
        Say("done");
        if (Cmd == "reg-set-stay")
            for (;;) pause();
        return 0;
    }
    if (Cmd == "reg-delete" && argc == 3) {
        if (RegDeleteTree(HKEY_CURRENT_USER, argv[2]) != ERROR_SUCCESS)
            return Fail(ZynRegistryErrorText());
        Say("done");
        return 0;
    }
    if (Cmd == "store-loop" && argc == 4) {
        TZYNStoreData& S = Store(argv[2]);
        for (int I = 0;; ++I) {
            S.WriteInt(Arg(3) + std::to_string(I), I);
            Say(std::to_string(I));
        }
    }
    if (Cmd == "store-read" && argc == 4) {
        Say(Store(argv[2]).ReadStr(argv[3], "<missing>"));
        return 0;
    }
    if (Cmd == "store-write" && argc == 5) {
        Store(argv[2]).WriteStr(argv[3], argv[4]);
        Say("written");
        return 0;
    }
    if (Cmd == "ini-write" && argc == 7) {
        SleepUntil(std::atoll(argv[6]));
        for (int I = 0, N = std::atoi(argv[5]); I < N; ++I) {
            const std::string Key = Arg(3) + std::to_string(I);
            if (!WritePrivateProfileString("Race", Key.c_str(), argv[4], argv[2]))
                return Fail("write failed");
        }
        Say("done");
        return 0;
    }
    if (Cmd == "ini-alternate" && argc == 4) {
        for (int I = 0, N = std::atoi(argv[3]); I < N; ++I) {
            const std::string Value(4000, I % 2 ? 'B' : 'A');
            if (!WritePrivateProfileString("Data", "Big", Value.c_str(), argv[2]))
                return Fail("write failed");
        }
        Say("done");
        return 0;
    }
    if (Cmd == "ini-stall" && argc == 3) {
        ZynIniSetWriteHook(StallForever);
        WritePrivateProfileString("Data", "Big", "new value", argv[2]);
        return Fail("the write hook did not run");
    }
    return Fail("unknown command: " + Cmd);
}
