// The process's access token: one set of privileges, shared by every handle opened on it.
#include "platform/win32/security.h"

#include <cstring>
#include <map>
#include <mutex>

#include "platform/rtl/strings.h"
#include "platform/win32/kernelobject.h"

namespace {

// OpenProcessToken accepts only this exact value, so a real handle to the calling process is
// rejected.
const HANDLE CurrentProcessPseudoHandle = reinterpret_cast<HANDLE>(intptr_t(-1));

// Present decides whether the token starts out holding the privilege, and EnabledAtStart gives its
// initial state.
struct TPrivilege {
    const char* Name;
    DWORD Number;
    bool Present;  // held by an ordinary user's token
    bool EnabledAtStart;
};

// The privileges the model knows, with the numbers the real system gives them.
constexpr TPrivilege KnownPrivileges[] = {
    {"SeCreateTokenPrivilege", 2, false, false},  {"SeLockMemoryPrivilege", 4, false, false},
    {"SeIncreaseQuotaPrivilege", 5, false, false}, {"SeSecurityPrivilege", 8, false, false},
    {"SeTakeOwnershipPrivilege", 9, false, false}, {"SeLoadDriverPrivilege", 10, false, false},
    {"SeSystemtimePrivilege", 12, false, false},   {"SeBackupPrivilege", 17, false, false},
    {"SeRestorePrivilege", 18, false, false},      {"SeShutdownPrivilege", 19, true, false},
    {"SeDebugPrivilege", 20, false, false},        {"SeChangeNotifyPrivilege", 23, true, true},
    {"SeRemoteShutdownPrivilege", 24, false, false}, {"SeUndockPrivilege", 25, true, false},
    {"SeTimeZonePrivilege", 34, true, false},
};

// A linear scan of the table; nullptr when the name is not in it.
const TPrivilege* ByName(const char* Name) {
    for (const TPrivilege& P : KnownPrivileges)
        if (SameText(P.Name, Name)) return &P;
    return nullptr;
}

// Every known number fits in LowPart, and LookupPrivilegeValue always writes HighPart 0, so a
// non-zero HighPart cannot match.
const TPrivilege* ByNumber(const LUID& Luid) {
    if (Luid.HighPart != 0) return nullptr;
    for (const TPrivilege& P : KnownPrivileges)
        if (P.Number == Luid.LowPart) return &P;
    return nullptr;
}

// A key in Enabled means the privilege is held, and its value means enabled. Privileges not
// Present never get a key, so they cannot be granted later. At start this holds 19 off, 23 on, 25
// off and 34 off.
struct TToken {
    std::mutex Lock;
    std::map<DWORD, bool> Enabled;  // the privileges the token holds
    TToken() {
        for (const TPrivilege& P : KnownPrivileges)
            if (P.Present) Enabled[P.Number] = P.EnabledAtStart;
    }
};

// Built on first use and never deleted, so it still exists while static destructors run. Each
// handle shares this one instance.
TToken& ProcessToken() {
    static auto* T = new TToken;
    return *T;
}

// Stores only the access asked for at open; the privilege state lives in ProcessToken, not here.
class TTokenHandle : public TKernelObject {
public:
    explicit TTokenHandle(DWORD Access) : FAccess(Access) {}
    // Never signalled and has no descriptor to wait on.
    int WaitFd() const override { return -1; }
    bool IsSignalled() override { return false; }
    DWORD Access() const { return FAccess; }

private:
    DWORD FAccess;
};

}  // namespace

HANDLE GetCurrentProcess() {
    return CurrentProcessPseudoHandle;
}

// Every call makes a new handle; DesiredAccess is stored unchecked and only tested later by
// AdjustTokenPrivileges.
BOOL OpenProcessToken(HANDLE ProcessHandle, DWORD DesiredAccess, HANDLE* TokenHandle) {
    if (!TokenHandle) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (ProcessHandle != CurrentProcessPseudoHandle) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *TokenHandle = ZynAddHandle(std::make_shared<TTokenHandle>(DesiredAccess));
    return TRUE;
}

BOOL LookupPrivilegeValue(const char* lpSystemName, const char* lpName, LUID* lpLuid) {
    if (!lpName || !lpLuid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // nullptr or an empty name means this machine; any other name is refused.
    if (lpSystemName && *lpSystemName) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const TPrivilege* P = ByName(lpName);
    if (!P) {
        SetLastError(ERROR_NO_SUCH_PRIVILEGE);
        return FALSE;
    }
    *lpLuid = LUID{P->Number, 0};
    return TRUE;
}

BOOL AdjustTokenPrivileges(HANDLE TokenHandle, BOOL DisableAllPrivileges,
                           const TOKEN_PRIVILEGES* NewState, DWORD BufferLength,
                           TOKEN_PRIVILEGES* PreviousState, DWORD* ReturnLength) {
    auto Handle = ZynObjectAs<TTokenHandle>(TokenHandle);
    if (!Handle) return FALSE;
    // Checked against the bits given to OpenProcessToken for this handle.
    if (!(Handle->Access() & TOKEN_ADJUST_PRIVILEGES)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!DisableAllPrivileges && !NewState) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    TToken& T = ProcessToken();
    std::lock_guard<std::mutex> G(T.Lock);
    // The changes first, so that the previous state lists what they will alter.
    std::map<DWORD, bool> Changes;
    // Set when an entry names an unknown privilege or one the token lacks; the other entries still
    // apply.
    bool Missing = false;
    // Disabling all also turns off 23, which starts enabled.
    if (DisableAllPrivileges) {
        for (auto& [Number, On] : T.Enabled) Changes[Number] = false;
    } else {
        for (DWORD I = 0; I < NewState->PrivilegeCount; ++I) {
            const LUID_AND_ATTRIBUTES& A = NewState->Privileges[I];
            const TPrivilege* P = ByNumber(A.Luid);
            if (!P || !T.Enabled.count(P->Number)) {
                Missing = true;
                continue;
            }
            // Any attribute without SE_PRIVILEGE_ENABLED, SE_PRIVILEGE_REMOVED included, disables.
            Changes[P->Number] = (A.Attributes & SE_PRIVILEGE_ENABLED) != 0;
        }
    }
    // The header already holds one entry: three changes need sizeof(TOKEN_PRIVILEGES) + 2 *
    // sizeof(LUID_AND_ATTRIBUTES), and none still needs the header.
    const DWORD Needed = static_cast<DWORD>(
        sizeof(TOKEN_PRIVILEGES) +
        (Changes.empty() ? 0 : (Changes.size() - 1) * sizeof(LUID_AND_ATTRIBUTES)));
    if (PreviousState) {
        if (ReturnLength) *ReturnLength = Needed;
        // Fails before anything is changed, with ReturnLength already telling the size needed.
        if (BufferLength < Needed) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        std::memset(PreviousState, 0, Needed);
        DWORD I = 0;
        // Reads T.Enabled before the loop below overwrites it, in ascending privilege number
        // because Changes is a std::map.
        for (auto& [Number, On] : Changes)
            PreviousState->Privileges[I++] =
                LUID_AND_ATTRIBUTES{LUID{Number, 0}, T.Enabled[Number] ? SE_PRIVILEGE_ENABLED : 0};
        PreviousState->PrivilegeCount = I;
    }
    for (auto& [Number, On] : Changes) T.Enabled[Number] = On;
    // The call still succeeds when some entries were skipped; only the last error tells.
    SetLastError(Missing ? ERROR_NOT_ALL_ASSIGNED : ERROR_SUCCESS);
    return TRUE;
}

bool ZynPrivilegeEnabled(const char* Name) {
    const TPrivilege* P = ByName(Name ? Name : "");
    if (!P) return false;
    TToken& T = ProcessToken();
    std::lock_guard<std::mutex> G(T.Lock);
    // A privilege the token does not hold reads as disabled.
    auto It = T.Enabled.find(P->Number);
    return It != T.Enabled.end() && It->second;
}
