/*
 * Starts the programs listed under the machine's and the user's Run-style registry keys, in the
 * order of RunKeys, and reports each attempt. For each key that opens, it reads the string values
 * in enumeration order. A value under a Once key is deleted before its command starts. Each
 * command goes to CreateProcessA, and the returned handles are closed at once. Keys that fail to
 * open are skipped.
 */
#include "platform/win32/logon.h"

#include "platform/rtl/files.h"
#include "platform/win32/process.h"
#include "platform/win32/registry.h"

namespace {

constexpr const char* WindowsKey = "Software\\Microsoft\\Windows\\CurrentVersion\\";

struct TRunKey {
    HKEY Root;
    const char* RootName;
    const char* Name;
    bool Once;
};

const TRunKey RunKeys[] = {
    {HKEY_LOCAL_MACHINE, "HKLM", "RunServices", false},
    {HKEY_LOCAL_MACHINE, "HKLM", "RunServicesOnce", true},
    {HKEY_LOCAL_MACHINE, "HKLM", "Run", false},
    {HKEY_LOCAL_MACHINE, "HKLM", "RunOnce", true},
    {HKEY_CURRENT_USER, "HKCU", "Run", false},
    {HKEY_CURRENT_USER, "HKCU", "RunOnce", true},
};

// The string values of a key, in their order.
std::vector<std::pair<String, String>> Entries(HKEY Key) {
    std::vector<std::pair<String, String>> Result;
    for (DWORD Index = 0;; ++Index) {
        char Name[512];
        Byte Data[4096];
        // One byte of Data is held back for the terminator written below.
        DWORD NameSize = sizeof Name, DataSize = sizeof Data - 1, Type = 0;
        const LONG Rc = RegEnumValue(Key, Index, Name, &NameSize, nullptr, &Type, Data, &DataSize);
        if (Rc == ERROR_NO_MORE_ITEMS) break;
        // A failed read or a value that is not a string is skipped, and the loop goes on with the
        // next index.
        if (Rc != ERROR_SUCCESS || (Type != REG_SZ && Type != REG_EXPAND_SZ)) continue;
        Data[DataSize] = 0;
        // NameSize now holds the name's length. The data is taken up to its first zero byte.
        Result.emplace_back(String(Name, NameSize), String(reinterpret_cast<char*>(Data)));
    }
    return Result;
}

void Start(TZynLogonStart& Entry) {
    String Line = Entry.CommandLine;
    // A program path stored without quotes may hold blanks.
    if (FileExists(Line) && Line.find(' ') != String::npos) Line = "\"" + Line + "\"";
    STARTUPINFOA Si{};
    Si.cb = STARTUPINFOA_SIZE;
    PROCESS_INFORMATION Pi{};
    Entry.Started = CreateProcessA(nullptr, Line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &Si, &Pi);
    if (!Entry.Started) {
        Entry.Error = GetLastError();
        return;
    }
    Entry.ProcessId = Pi.dwProcessId;
    // Only the process id is kept. Both handles are closed, so no handle stays open for each
    // started program.
    CloseHandle(Pi.hThread);
    CloseHandle(Pi.hProcess);
}

}  // namespace

std::vector<TZynLogonStart> ZynRunLogonEntries() {
    std::vector<TZynLogonStart> Starts;
    for (const TRunKey& R : RunKeys) {
        HKEY Key{};
        const String Path = String(WindowsKey) + R.Name;
        if (RegOpenKeyEx(R.Root, Path.c_str(), 0, KEY_ALL_ACCESS, &Key) != ERROR_SUCCESS) continue;
        for (const auto& [Name, Data] : Entries(Key)) {
            TZynLogonStart Entry;
            Entry.Key = String(R.RootName) + "\\" + Path;
            Entry.Name = Name;
            Entry.CommandLine = Data;
            // A Once value is deleted before its program starts, so the program runs at most once
            // even when starting fails.
            if (R.Once) RegDeleteValue(Key, Name.c_str());
            Start(Entry);
            Starts.push_back(std::move(Entry));
        }
        RegCloseKey(Key);
    }
    return Starts;
}
