// System facts from the running Linux system.
#include "platform/win32/machine.h"

#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/rtl/files.h"
#include "platform/rtl/strings.h"
#include "platform/win32/clock.h"
#include "platform/win32/kernelobject.h"
#include "platform/win32/profilefolder.h"
#include "platform/win32/registry.h"

namespace {

// Copies Text with its zero when it fits: the length without the zero, else the size needed.
DWORD CopyOut(const String& Text, char* Buffer, DWORD Size) {
    // Needed counts the terminating zero, so "ABC" needs 4: a null Buffer or a Size of 3 returns 4
    // and copies nothing, while a Size of 4 copies all four bytes and returns 3. A caller spots a
    // buffer that is too small by a result greater than the text's length.
    const auto Needed = static_cast<DWORD>(Text.size() + 1);
    if (!Buffer || Size < Needed) return Needed;
    std::memcpy(Buffer, Text.c_str(), Needed);
    return Needed - 1;
}

// Maps uname's machine string. "x86_64" and "aarch64" match exactly, and any name starting with
// "arm" (such as "armv7l") counts as ARM. Four-letter names of the form i?86 ("i386", "i686")
// count as Intel. A failing uname or any other name gives PROCESSOR_ARCHITECTURE_UNKNOWN.
WORD Architecture() {
    utsname U{};
    if (uname(&U) != 0) return PROCESSOR_ARCHITECTURE_UNKNOWN;
    const String M = U.machine;
    if (M == "x86_64") return PROCESSOR_ARCHITECTURE_AMD64;
    if (M == "aarch64") return PROCESSOR_ARCHITECTURE_ARM64;
    if (M.rfind("arm", 0) == 0) return PROCESSOR_ARCHITECTURE_ARM;
    if (M.size() == 4 && M[0] == 'i' && M.substr(2) == "86") return PROCESSOR_ARCHITECTURE_INTEL;
    return PROCESSOR_ARCHITECTURE_UNKNOWN;
}

// The fields of the first processor block of /proc/cpuinfo ("name : value").
std::map<String, String> FirstProcessor() {
    // Blank lines before the first field are skipped, and the first blank line after a field ends
    // the block. Lines without a colon are ignored, and emplace keeps the first value of a
    // repeated name. An unreadable file gives an empty map.
    std::map<String, String> Fields;
    std::ifstream In("/proc/cpuinfo");
    String Line;
    while (std::getline(In, Line)) {
        if (Trim(Line).empty()) {
            if (!Fields.empty()) break;
            continue;
        }
        const auto Colon = Line.find(':');
        if (Colon == String::npos) continue;
        Fields.emplace(Trim(Line.substr(0, Colon)), Trim(Line.substr(Colon + 1)));
    }
    return Fields;
}

// The affinity count comes first, so a process pinned to 2 of 8 processors reports 2. Only when
// sched_getaffinity fails does it take the online count, and never less than 1.
DWORD ProcessorCount() {
    cpu_set_t Set;
    CPU_ZERO(&Set);
    if (sched_getaffinity(0, sizeof Set, &Set) == 0) return static_cast<DWORD>(CPU_COUNT(&Set));
    const long N = sysconf(_SC_NPROCESSORS_ONLN);
    return N > 0 ? static_cast<DWORD>(N) : 1;
}

// The clock of the first processor in MHz: the kernel's frequency driver when there is one,
// else what /proc/cpuinfo states; 0 when neither tells.
DWORD ProcessorMHz(const std::map<String, String>& Cpu) {
    // The driver reports kHz, so 3600000 becomes 3600. The /proc/cpuinfo value is rounded to the
    // nearest MHz: "2893.204" gives 2893 and "2893.6" gives 2894.
    std::ifstream Freq("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
    long long KHz = 0;
    if (Freq >> KHz && KHz > 0) return static_cast<DWORD>(KHz / 1000);
    const auto It = Cpu.find("cpu MHz");
    return It == Cpu.end() ? 0 : static_cast<DWORD>(std::atof(It->second.c_str()) + 0.5);
}

// The stored size includes the terminating zero. The result of RegSetValueEx is not looked at.
void SetString(HKEY Key, const char* Name, const String& Value) {
    RegSetValueEx(Key, Name, 0, REG_SZ, reinterpret_cast<const Byte*>(Value.c_str()),
                  static_cast<DWORD>(Value.size() + 1));
}

void SetDword(HKEY Key, const char* Name, DWORD Value) {
    RegSetValueEx(Key, Name, 0, REG_DWORD, reinterpret_cast<const Byte*>(&Value), sizeof Value);
}

// Vendor and name fall back to the "CPU implementer" and "Processor" fields of ARM-style cpuinfo.
// Identifier is built even when fields are missing, e.g. "Family 6 Model 158 Stepping 10", or just
// the bare words around empty fields. When the key cannot be created, nothing is written.
void DescribeProcessor() {
    const auto Cpu = FirstProcessor();
    auto Field = [&](const char* Name) {
        const auto It = Cpu.find(Name);
        return It == Cpu.end() ? String() : It->second;
    };
    HKEY Key{};
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", 0,
                       nullptr, 0, KEY_ALL_ACCESS, nullptr, &Key, nullptr) != ERROR_SUCCESS)
        return;
    String Vendor = Field("vendor_id");
    if (Vendor.empty()) Vendor = Field("CPU implementer");
    SetString(Key, "VendorIdentifier", Vendor);
    String Name = Field("model name");
    if (Name.empty()) Name = Field("Processor");
    SetString(Key, "ProcessorNameString", Name);
    SetString(Key, "Identifier", "Family " + Field("cpu family") + " Model " + Field("model") +
                                     " Stepping " + Field("stepping"));
    SetDword(Key, "~MHz", ProcessorMHz(Cpu));
    RegCloseKey(Key);
}

// The user's full name: the first field of the comment ("GECOS") of the user database entry.
String FullUserName() {
    // The GECOS field "Ann Smith,Room 1,," gives "Ann Smith". An empty first field falls back to
    // the login name, and no database entry gives an empty string.
    const passwd* P = getpwuid(getuid());
    if (!P) return String();
    String Gecos = P->pw_gecos ? P->pw_gecos : "";
    Gecos = Gecos.substr(0, Gecos.find(','));
    return Gecos.empty() ? String(P->pw_name) : Gecos;
}

// The owner and organisation are set up like an installation does it, once; a value the user
// changed afterwards stays.
void DescribeOwner() {
    // Missing queries with null type and data pointers only to learn whether the value exists. An
    // existing value, even an empty one, is left as it is.
    HKEY Key{};
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0,
                       nullptr, 0, KEY_ALL_ACCESS, nullptr, &Key, nullptr) != ERROR_SUCCESS)
        return;
    auto Missing = [&](const char* Name) {
        return RegQueryValueEx(Key, Name, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS;
    };
    if (Missing("RegisteredOwner")) SetString(Key, "RegisteredOwner", FullUserName());
    if (Missing("RegisteredOrganization")) SetString(Key, "RegisteredOrganization", "");
    RegCloseKey(Key);
}

// std::call_once makes only the first caller in the process write the hardware description, and
// concurrent callers wait for it to finish. Calling ZynDescribeMachine directly writes again
// regardless.
void DescribeOnce() {
    static std::once_flag Once;
    std::call_once(Once, ZynDescribeMachine);
}

// Reads "Name: <n> kB" lines of /proc/meminfo in bytes.
std::map<String, unsigned long long> MemInfo() {
    // Name and Kb live outside the loop and are assigned only when a line yields a name followed
    // by a number; other lines are skipped. Each stored number is multiplied by 1024, so
    // "MemTotal: 16318480 kB" stores MemTotal = 16710123520.
    std::map<String, unsigned long long> Values;
    std::ifstream In("/proc/meminfo");
    String Name;
    unsigned long long Kb = 0;
    String Unit;
    String Line;
    while (std::getline(In, Line)) {
        std::istringstream Fields(Line);
        if (Fields >> Name >> Kb) {
            if (!Name.empty() && Name.back() == ':') Name.pop_back();
            Values[Name] = Kb * 1024;
        }
    }
    return Values;
}

// Clamps to the 32-bit record: 8 GB gives 0xFFFFFFFF, while 3 GB passes unchanged.
DWORD Saturate(unsigned long long Bytes) {
    return Bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(Bytes);
}

// One known language: its id (primary language in the low 10 bits, sub-language above) with locale
// code and display name.
struct TLanguage {
    LANGID Id;
    const char* Code;  // the locale's language_TERRITORY, or the language alone
    const char* Name;
};
// Order matters: the fallback in GetSystemDefaultLangID takes the first entry whose code starts
// with the language, so en_US, de_DE and the others listed first are the defaults. Each id appears
// once, so VerLanguageName finds at most one entry.
constexpr TLanguage Languages[] = {
    {1033, "en_US", "English (United States)"}, {2057, "en_GB", "English (United Kingdom)"},
    {3081, "en_AU", "English (Australia)"},     {4105, "en_CA", "English (Canada)"},
    {1031, "de_DE", "German (Germany)"},        {3079, "de_AT", "German (Austria)"},
    {2055, "de_CH", "German (Switzerland)"},    {1036, "fr_FR", "French (France)"},
    {3084, "fr_CA", "French (Canada)"},         {1034, "es_ES", "Spanish (Spain)"},
    {2058, "es_MX", "Spanish (Mexico)"},        {1040, "it_IT", "Italian (Italy)"},
    {1043, "nl_NL", "Dutch (Netherlands)"},     {2067, "nl_BE", "Dutch (Belgium)"},
    {1046, "pt_BR", "Portuguese (Brazil)"},     {2070, "pt_PT", "Portuguese (Portugal)"},
    {1053, "sv_SE", "Swedish (Sweden)"},        {1030, "da_DK", "Danish (Denmark)"},
    {1044, "nb_NO", "Norwegian (Bokmal)"},      {1035, "fi_FI", "Finnish (Finland)"},
    {1045, "pl_PL", "Polish (Poland)"},         {1029, "cs_CZ", "Czech (Czech Republic)"},
    {1038, "hu_HU", "Hungarian (Hungary)"},     {1049, "ru_RU", "Russian (Russia)"},
    {1055, "tr_TR", "Turkish (Turkey)"},        {1032, "el_GR", "Greek (Greece)"},
    {1041, "ja_JP", "Japanese (Japan)"},        {1042, "ko_KR", "Korean (Korea)"},
    {2052, "zh_CN", "Chinese (PRC)"},           {1028, "zh_TW", "Chinese (Taiwan)"},
};

}  // namespace

// Writes the processor first, then the owner. Either step does nothing on its own when its
// registry key cannot be created.
void ZynDescribeMachine() {
    DescribeProcessor();
    DescribeOwner();
}

// The record is zeroed first, so any field the system does not reveal stays 0. The address bounds
// and the 64 KB granularity are fixed values describing a 32-bit process; they are not queried.
void GetSystemInfo(SYSTEM_INFO* lpSystemInfo) {
    if (!lpSystemInfo) return;
    DescribeOnce();
    SYSTEM_INFO& S = *lpSystemInfo;
    S = SYSTEM_INFO{};
    S.wProcessorArchitecture = Architecture();
    const long Page = sysconf(_SC_PAGESIZE);
    S.dwPageSize = Page > 0 ? static_cast<DWORD>(Page) : 4096;
    S.lpMinimumApplicationAddress = reinterpret_cast<void*>(uintptr_t(0x10000));
    S.lpMaximumApplicationAddress = reinterpret_cast<void*>(uintptr_t(0x7FFEFFFF));
    S.dwNumberOfProcessors = ProcessorCount();
    // The mask has the low dwNumberOfProcessors bits set (4 processors give 0xF), whichever
    // processors the affinity actually names. From the bit width of DWORD_PTR upward, all bits are
    // set so the shift never reaches the type's width.
    S.dwActiveProcessorMask =
        S.dwNumberOfProcessors >= sizeof(DWORD_PTR) * 8 ? ~DWORD_PTR(0)
                                                        : (DWORD_PTR(1) << S.dwNumberOfProcessors) - 1;
    S.dwAllocationGranularity = 65536;
    const auto Cpu = FirstProcessor();
    const auto Family = Cpu.find("cpu family");
    const auto Model = Cpu.find("model");
    const auto Stepping = Cpu.find("stepping");
    if (Family != Cpu.end()) S.wProcessorLevel = static_cast<WORD>(std::atoi(Family->second.c_str()));
    // Model in the high byte and stepping in the low byte: model 158, stepping 10 gives 0x9E0A.
    if (Model != Cpu.end() && Stepping != Cpu.end())
        S.wProcessorRevision = static_cast<WORD>((std::atoi(Model->second.c_str()) << 8) |
                                                 (std::atoi(Stepping->second.c_str()) & 0xFF));
    S.dwProcessorType = S.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ? 8664
                        : S.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_INTEL ? 586
                                                                                  : 0;
}

// Because the array is zeroed and gethostname gets one byte less, the host name always ends in a
// zero. "build-box.local" becomes "BUILD-BOX". On overflow, *nSize receives the size needed with
// the zero, e.g. 10 for that name with a buffer of 5; on success it receives the length without
// it.
BOOL GetComputerName(char* lpBuffer, DWORD* nSize) {
    if (!nSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    char Host[256] = {};
    if (gethostname(Host, sizeof Host - 1) != 0) {
        ZynSetLastErrorFromErrno(errno);
        return FALSE;
    }
    String Name = UpperCase(String(Host).substr(0, String(Host).find('.')));
    if (Name.size() > MAX_COMPUTERNAME_LENGTH) Name.resize(MAX_COMPUTERNAME_LENGTH);
    const DWORD Copied = CopyOut(Name, lpBuffer, *nSize);
    if (Copied > Name.size()) {
        *nSize = Copied;
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    *nSize = Copied;
    return TRUE;
}

// The user database comes first, then $USER. Unlike GetComputerName, success stores the length
// with the zero: "ann" in a 16-byte buffer sets *pcbBuffer to 4.
BOOL GetUserName(char* lpBuffer, DWORD* pcbBuffer) {
    if (!pcbBuffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const passwd* P = getpwuid(getuid());
    String Name = P ? String(P->pw_name) : String();
    if (Name.empty()) {
        const char* Env = std::getenv("USER");
        Name = Env ? Env : "";
    }
    if (Name.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    const DWORD Copied = CopyOut(Name, lpBuffer, *pcbBuffer);
    if (Copied > Name.size()) {
        *pcbBuffer = Copied;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    *pcbBuffer = Copied + 1;
    return TRUE;
}

// An empty TMPDIR counts as unset. The folder is not checked for existence.
DWORD GetTempPath(DWORD nBufferLength, char* lpBuffer) {
    const char* Env = std::getenv("TMPDIR");
    String Folder = Env && *Env ? Env : "/tmp";
    return CopyOut(IncludeTrailingPathDelimiter(Folder), lpBuffer, nBufferLength);
}

// errno may still be 0 when GetCurrentDir fails, so ENOENT is reported then.
DWORD GetCurrentDirectory(DWORD nBufferLength, char* lpBuffer) {
    const String Folder = GetCurrentDir();
    if (Folder.empty()) {
        ZynSetLastErrorFromErrno(errno ? errno : ENOENT);
        return 0;
    }
    return CopyOut(Folder, lpBuffer, nBufferLength);
}

// ZynForceFolder runs on every call, before the name is copied out, so the folder exists even when
// the buffer turns out too small.
UINT GetSystemDirectory(char* lpBuffer, UINT uSize) {
    const String Folder = IncludeTrailingPathDelimiter(ZynWindowsFolder()) + "system32";
    ZynForceFolder(Folder);
    return CopyOut(Folder, lpBuffer, uSize);
}

UINT GetTempFileName(const char* lpPathName, const char* lpPrefixString, UINT uUnique,
                     char* lpTempFileName) {
    if (!lpPathName || !lpTempFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Only the first three prefix characters are used, and a null prefix means none.
    const String Prefix = String(lpPrefixString ? lpPrefixString : "").substr(0, 3);
    const String Folder = IncludeTrailingPathDelimiter(lpPathName);
    if (!DirectoryExists(Folder)) {
        SetLastError(ERROR_DIRECTORY);
        return 0;
    }
    // Only the low 16 bits of the number appear, in hex: prefix "abc" and 0x12 give
    // "<folder>/abc12.tmp". Store refuses names of MAX_PATH or more, since the zero must also fit.
    auto Build = [&](UINT N) { return Folder + Prefix + IntToHex(static_cast<Integer>(N & 0xFFFF), 1) + ".tmp"; };
    auto Store = [&](const String& Name) {
        if (Name.size() >= MAX_PATH) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return false;
        }
        std::memcpy(lpTempFileName, Name.c_str(), Name.size() + 1);
        return true;
    };
    // With a given uUnique, no file is touched and the low 16 bits are returned: 0x12345 returns
    // 0x2345.
    if (uUnique != 0) return Store(Build(uUnique)) ? (uUnique & 0xFFFF) : 0;
    // The search starts at a pid-and-clock-derived point and walks all numbers 1 to 0xFFFF once,
    // never 0. Start 0xFFFE gives 0xFFFF, then 1. O_EXCL makes creation fail with EEXIST when the
    // name is taken, even by another process at the same moment, and the next number is tried. Any
    // other error stops the search.
    const UINT Start = static_cast<UINT>(getpid() ^ GetTickCount()) & 0xFFFF;
    for (UINT I = 0; I < 0xFFFF; ++I) {
        const UINT N = ((Start + I) % 0xFFFF) + 1;
        const String Name = Build(N);
        const int Fd = open(Name.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
        if (Fd >= 0) {
            close(Fd);
            // The file was already created, so it is removed again when its name does not fit the
            // caller's buffer.
            if (!Store(Name)) {
                unlink(Name.c_str());
                return 0;
            }
            return N;
        }
        if (errno != EEXIST) {
            ZynSetLastErrorFromErrno(errno);
            return 0;
        }
    }
    // Reached only when all 65535 names already exist.
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
}

// dwLength must be exactly 64. MemAvailable is preferred; MemFree is used when the kernel does not
// report it.
BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* lpBuffer) {
    if (!lpBuffer || lpBuffer->dwLength != MEMORYSTATUSEX_SIZE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto M = MemInfo();
    auto Get = [&](const char* Name) {
        const auto It = M.find(Name);
        return It == M.end() ? 0ull : It->second;
    };
    const unsigned long long Total = Get("MemTotal");
    const unsigned long long Avail = M.count("MemAvailable") ? Get("MemAvailable") : Get("MemFree");
    MEMORYSTATUSEX& S = *lpBuffer;
    // Total 16 GB with 4 GB available gives 75. std::min keeps the subtraction from wrapping if
    // Avail exceeds Total, and a missing MemTotal gives 0.
    S.dwMemoryLoad = Total ? static_cast<DWORD>((Total - std::min(Avail, Total)) * 100 / Total) : 0;
    S.ullTotalPhys = Total;
    S.ullAvailPhys = Avail;
    S.ullTotalPageFile = Total + Get("SwapTotal");
    S.ullAvailPageFile = Avail + Get("SwapFree");
    // A 32-bit process owns 2 GB of address space; what it has left is that less its own size.
    const unsigned long long Space = 0x7FFE0000ull;
    unsigned long long Used = 0, Pages = 0;
    std::ifstream Status("/proc/self/statm");
    // The first field of statm is the process's total size in pages: 50000 pages of 4096 bytes
    // leave 0x7FFE0000 - 204800000 available. A process larger than the space gets 0.
    if (Status >> Pages) Used = Pages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
    S.ullTotalVirtual = Space;
    S.ullAvailVirtual = Used < Space ? Space - Used : 0;
    S.ullAvailExtendedVirtual = 0;
    return TRUE;
}

// The caller's dwLength is not checked but overwritten with 32. The inner call cannot refuse,
// because its dwLength is set just before.
void GlobalMemoryStatus(MEMORYSTATUS* lpBuffer) {
    if (!lpBuffer) return;
    MEMORYSTATUSEX Ex{};
    Ex.dwLength = MEMORYSTATUSEX_SIZE;
    GlobalMemoryStatusEx(&Ex);
    MEMORYSTATUS& S = *lpBuffer;
    S.dwLength = MEMORYSTATUS_SIZE;
    S.dwMemoryLoad = Ex.dwMemoryLoad;
    S.dwTotalPhys = Saturate(Ex.ullTotalPhys);
    S.dwAvailPhys = Saturate(Ex.ullAvailPhys);
    S.dwTotalPageFile = Saturate(Ex.ullTotalPageFile);
    S.dwAvailPageFile = Saturate(Ex.ullAvailPageFile);
    S.dwTotalVirtual = Saturate(Ex.ullTotalVirtual);
    S.dwAvailVirtual = Saturate(Ex.ullAvailVirtual);
}

// LC_ALL, then LC_MESSAGES, then LANG: the first set and non-empty one wins.
LANGID GetSystemDefaultLangID() {
    String Locale;
    for (const char* Name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* V = std::getenv(Name); V && *V) {
            Locale = V;
            break;
        }
    // Codeset and modifier are cut off: "de_AT.UTF-8" becomes "de_AT", which gives 3079.
    Locale = Locale.substr(0, Locale.find_first_of(".@"));
    for (const TLanguage& L : Languages)
        if (Locale == L.Code) return L.Id;
    // A language with an unknown territory: its first listed variant.
    const String Language = Locale.substr(0, Locale.find('_'));
    for (const TLanguage& L : Languages)
        if (Language == String(L.Code).substr(0, 2)) return L.Id;
    return 1033;
}

// Without a buffer (or with size 0) it returns the full name's length without the zero. Otherwise
// the name is cut to nSize - 1 characters: size 8 gives "English", returning 7.
DWORD VerLanguageName(DWORD wLang, char* szLang, DWORD nSize) {
    String Name = "Language Neutral";
    for (const TLanguage& L : Languages)
        if (L.Id == wLang) Name = L.Name;
    if (!szLang || nSize == 0) return static_cast<DWORD>(Name.size());
    const size_t N = std::min<size_t>(Name.size(), nSize - 1);
    std::memcpy(szLang, Name.data(), N);
    szLang[N] = 0;
    return static_cast<DWORD>(N);
}
