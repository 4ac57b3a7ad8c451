// The model's table of system libraries and the handles LoadLibrary gives out for them.
#include "platform/win32/libraries.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/rtl/strings.h"
#include "platform/shell/changenotify.h"
#include "platform/shell/itemidlist.h"
#include "platform/win32/clock.h"
#include "platform/win32/display.h"
#include "platform/win32/recyclebin.h"
#include "platform/win32/mapi.h"
#include "platform/win32/ras.h"
#include "platform/win32/security.h"
#include "platform/win32/session.h"
#include "platform/win32/shellapi.h"
#include "platform/win32/sysinfo.h"

namespace {

// Name keeps the spelling first given; GetModuleHandle re-keys it for comparison.
struct TLibrary {
    String Name;
    // Entry points taken by number use "#n" keys, matching how GetProcAddress spells a number.
    std::map<String, FARPROC> Procs;  // upper-cased name
};

struct TLoaded {
    // Shared with Table, so a library removed from Table stays alive for the handles already given
    // out.
    std::shared_ptr<TLibrary> Library;
    // LoadLibrary calls not yet matched by FreeLibrary. The handle is dropped when this reaches 0.
    int Count = 0;
};

struct TLibraries {
    std::mutex Lock;
    std::map<String, std::shared_ptr<TLibrary>> Table;  // key: upper-cased, without ".DLL"
    std::map<HMODULE, TLoaded> Loaded;
    // Each newly loaded library takes the next 0x10000 step, so the first handle is 0x70010000.
    uintptr_t NextBase = 0x70000000;
};

TLibraries& Libraries();

String Key(const String& Name) {
    String K = UpperCase(Trim(Name));
    // The suffix is cut only after at least one other character. " user32.Dll " keys as "USER32",
    // while ".dll" alone stays ".DLL".
    if (K.size() > 4 && K.compare(K.size() - 4, 4, ".DLL") == 0) K.resize(K.size() - 4);
    return K;
}

template <class F>
FARPROC Entry(F* Function) {
    // Any function pointer is stored as a FARPROC. A caller must cast it back to the function's
    // exact type before calling it.
    return reinterpret_cast<FARPROC>(Function);
}

// The libraries and entry points a program of this suite may look up at run time. The
// kernel library is that of an NT system: it has no service-process registration.
void FillDefaultsLocked(TLibraries& L) {
    // Clearing first makes ZynResetLibraries drop added libraries and restore removed ones. Loaded
    // is left alone, so its handles keep their old library objects.
    L.Table.clear();
    auto Add = [&](const String& Lib, const String& Name, FARPROC Address) {
        // operator[] creates a null entry for an unseen key, and the next lines fill it. Repeated
        // adds to one library therefore share its TLibrary.
        auto& P = L.Table[Key(Lib)];
        if (!P) {
            P = std::make_shared<TLibrary>();
            P->Name = Lib;
        }
        P->Procs[UpperCase(Name)] = Address;
    };
    Add("kernel32.dll", "GetTickCount", Entry(&GetTickCount));
    // Keys are the exported spelling with the A suffix, not the model function's name.
    Add("kernel32.dll", "GetVersionExA", Entry(&GetVersionEx));
    Add("kernel32.dll", "GetCurrentProcessId", Entry(&GetCurrentProcessId));
    Add("kernel32.dll", "GetCurrentProcess", Entry(&GetCurrentProcess));
    Add("kernel32.dll", "Sleep", Entry(&Sleep));
    Add("user32.dll", "ExitWindowsEx", Entry(&ExitWindowsEx));
    Add("user32.dll", "FlashWindow", Entry(&FlashWindow));
    Add("user32.dll", "FlashWindowEx", Entry(&FlashWindowEx));
    Add("user32.dll", "RegisterHotKey", Entry(&RegisterHotKey));
    Add("user32.dll", "UnregisterHotKey", Entry(&UnregisterHotKey));
    Add("user32.dll", "EnumDisplaySettingsA", Entry(&EnumDisplaySettings));
    Add("user32.dll", "ChangeDisplaySettingsA", Entry(&ChangeDisplaySettings));
    Add("advapi32.dll", "OpenProcessToken", Entry(&OpenProcessToken));
    Add("advapi32.dll", "LookupPrivilegeValueA", Entry(&LookupPrivilegeValue));
    Add("advapi32.dll", "AdjustTokenPrivileges", Entry(&AdjustTokenPrivileges));
    Add("shell32.dll", "Shell_NotifyIconA", Entry(&Shell_NotifyIcon));
    Add("shell32.dll", "SHEmptyRecycleBinA", Entry(&SHEmptyRecycleBin));
    Add("rasapi32.dll", "RasDialA", Entry(&RasDial));
    Add("rasapi32.dll", "RasGetErrorStringA", Entry(&RasGetErrorString));
    Add("rasapi32.dll", "RasHangUpA", Entry(&RasHangUp));
    Add("rasapi32.dll", "RasGetConnectStatusA", Entry(&RasGetConnectStatus));
    Add("rasapi32.dll", "RasEnumConnectionsA", Entry(&RasEnumConnections));
    Add("rasapi32.dll", "RasEnumEntriesA", Entry(&RasEnumEntries));
    Add("rasapi32.dll", "RasGetEntryDialParamsA", Entry(&RasGetEntryDialParams));
    Add("rasapi32.dll", "RasSetEntryDialParamsA", Entry(&RasSetEntryDialParams));
    Add("rasapi32.dll", "RasEditPhonebookEntryA", Entry(&RasEditPhonebookEntry));
    Add("rasapi32.dll", "RasCreatePhonebookEntryA", Entry(&RasCreatePhonebookEntry));
    Add("rasapi32.dll", "RasGetEntryPropertiesA", Entry(&RasGetEntryProperties));
    Add("rasapi32.dll", "RasSetEntryPropertiesA", Entry(&RasSetEntryProperties));
    Add("rasapi32.dll", "RasDeleteEntryA", Entry(&RasDeleteEntry));
    Add("mapi32.dll", "MAPIFindNext", Entry(&MAPIFindNext));
    Add("mapi32.dll", "MAPILogoff", Entry(&MAPILogoff));
    Add("mapi32.dll", "MAPILogon", Entry(&MAPILogon));
    Add("mapi32.dll", "MAPISendMail", Entry(&MAPISendMail));
    Add("mapi32.dll", "MAPISendDocuments", Entry(&MAPISendDocuments));
    Add("mapi32.dll", "MAPIDetails", Entry(&MAPIDetails));
    Add("mapi32.dll", "MAPIReadMail", Entry(&MAPIReadMail));
    Add("mapi32.dll", "MAPIDeleteMail", Entry(&MAPIDeleteMail));
    Add("mapi32.dll", "MAPIResolveName", Entry(&MAPIResolveName));
    Add("mapi32.dll", "MAPIFreeBuffer", Entry(&MAPIFreeBuffer));
    Add("mapi32.dll", "MAPIAddress", Entry(&MAPIAddress));
    Add("mapi32.dll", "MAPISaveMail", Entry(&MAPISaveMail));
    // The item-ID list functions that the shell exports by number only.
    Add("shell32.dll", "#2", Entry(&SHChangeNotifyRegister));
    Add("shell32.dll", "#4", Entry(&SHChangeNotifyDeregister));
    Add("shell32.dll", "#16", Entry(&ILFindLastID));
    Add("shell32.dll", "#17", Entry(&ILRemoveLastID));
    Add("shell32.dll", "#18", Entry(&ILClone));
    Add("shell32.dll", "#19", Entry(&ILCloneFirst));
    Add("shell32.dll", "#21", Entry(&ILIsEqual));
    Add("shell32.dll", "#23", Entry(&ILIsParent));
    Add("shell32.dll", "#24", Entry(&ILFindChild));
    Add("shell32.dll", "#25", Entry(&ILCombine));
    Add("shell32.dll", "#28", Entry(&SHILCreateFromPath));
    Add("shell32.dll", "#152", Entry(&ILGetSize));
    Add("shell32.dll", "#153", Entry(&ILGetNext));
    Add("shell32.dll", "#154", Entry(&ILAppendID));
}

TLibraries& Libraries() {
    // The static initialiser fills the table once, on first use, and it is never deleted, so calls
    // made during process exit still find it.
    static TLibraries* L = [] {
        auto* New = new TLibraries;
        FillDefaultsLocked(*New);
        return New;
    }();
    return *L;
}

}  // namespace

HMODULE LoadLibrary(const char* lpLibFileName) {
    if (!lpLibFileName || !*lpLibFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    TLibraries& L = Libraries();
    std::lock_guard<std::mutex> G(L.Lock);
    // Fails for a library never added or since removed. Case and a ".dll" suffix do not matter.
    auto It = L.Table.find(Key(lpLibFileName));
    if (It == L.Table.end()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // A library already loaded gets its existing handle back with one more count, found by a
    // linear scan of Loaded.
    for (auto& [Handle, Loaded] : L.Loaded)
        if (Loaded.Library == It->second) {
            ++Loaded.Count;
            return Handle;
        }
    // Bases are never reused, so a freed handle stays invalid even after the library is loaded
    // again.
    L.NextBase += 0x10000;
    const HMODULE Handle = reinterpret_cast<HMODULE>(L.NextBase);
    L.Loaded[Handle] = TLoaded{It->second, 1};
    return Handle;
}

HMODULE GetModuleHandle(const char* lpModuleName) {
    // A null name returns nullptr without setting a last error.
    if (!lpModuleName) return nullptr;
    TLibraries& L = Libraries();
    std::lock_guard<std::mutex> G(L.Lock);
    const String K = Key(lpModuleName);
    for (auto& [Handle, Loaded] : L.Loaded)
        if (Key(Loaded.Library->Name) == K) return Handle;
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

FARPROC GetProcAddress(HMODULE hModule, const char* lpProcName) {
    TLibraries& L = Libraries();
    std::lock_guard<std::mutex> G(L.Lock);
    auto It = L.Loaded.find(hModule);
    if (It == L.Loaded.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!lpProcName) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    // An entry point by number is kept under "#<number>".
    const String Name = IS_INTRESOURCE(lpProcName)
                            ? "#" + IntToStr(static_cast<Integer>(reinterpret_cast<uintptr_t>(lpProcName)))
                            : UpperCase(lpProcName);
    // Reads the library object the handle was loaded with. Entry points that ZynAddProcAddress
    // adds to that same object show up here, but after ZynResetLibraries the old handle keeps
    // seeing the old object.
    const auto& Procs = It->second.Library->Procs;
    auto P = Procs.find(Name);
    if (P == Procs.end()) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return P->second;
}

BOOL FreeLibrary(HMODULE hLibModule) {
    TLibraries& L = Libraries();
    std::lock_guard<std::mutex> G(L.Lock);
    auto It = L.Loaded.find(hLibModule);
    if (It == L.Loaded.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // At zero the handle is erased, and GetProcAddress and FreeLibrary on it then fail with
    // ERROR_INVALID_HANDLE.
    if (--It->second.Count == 0) L.Loaded.erase(It);
    return TRUE;
}

void ZynAddLibrary(const String& Name) {
    TLibraries& L = Libraries();
    std::lock_guard<std::mutex> G(L.Lock);
    // An existing library is left as it is, its entry points included.
    auto& P = L.Table[Key(Name)];
    if (!P) {
        P = std::make_shared<TLibrary>();
        P->Name = Name;
    }
}

void ZynRemoveLibrary(const String& Name) {
    TLibraries& L = Libraries();
    std::lock_guard<std::mutex> G(L.Lock);
    // Only the name table is touched; Loaded entries keep the library object alive.
    L.Table.erase(Key(Name));
}

void ZynAddProcAddress(const String& Library, const String& Name, FARPROC Address) {
    TLibraries& L = Libraries();
    std::lock_guard<std::mutex> G(L.Lock);
    auto& P = L.Table[Key(Library)];
    if (!P) {
        P = std::make_shared<TLibrary>();
        P->Name = Library;
    }
    P->Procs[UpperCase(Name)] = Address;
}

void ZynRemoveProcAddress(const String& Library, const String& Name) {
    TLibraries& L = Libraries();
    std::lock_guard<std::mutex> G(L.Lock);
    auto It = L.Table.find(Key(Library));
    // Does nothing for an unknown library or entry.
    if (It != L.Table.end()) It->second->Procs.erase(UpperCase(Name));
}

void ZynResetLibraries() {
    TLibraries& L = Libraries();
    std::lock_guard<std::mutex> G(L.Lock);
    FillDefaultsLocked(L);
}

bool ZynHasLibrary(const String& Name) {
    TLibraries& L = Libraries();
    std::lock_guard<std::mutex> G(L.Lock);
    return L.Table.count(Key(Name)) > 0;
}

std::vector<String> ZynLibraryEntries(const String& Library) {
    TLibraries& L = Libraries();
    std::lock_guard<std::mutex> G(L.Lock);
    std::vector<String> Out;
    auto It = L.Table.find(Key(Library));
    if (It != L.Table.end())
        for (auto& [Name, Address] : It->second->Procs) Out.push_back(Name);
    return Out;
}
