/*
 * Gathers processor, Windows version, owner, name and folder details of the machine into fields at
 * construction, after loading and whenever DirectoryCurrent is read. UpdateDetails runs the
 * readers in a fixed order, hands the registry key path picked by ReadVersion to ReadOwner, then
 * fires OnUpdate. FUpdating marks that run, so a handler reading DirectoryCurrent gets the fresh
 * value without starting another update. The published values are not stored in the form file, and
 * the screen size is read from Screen at each call rather than kept.
 */
#include "system/zyntsystemdetails.h"

#include <cstring>
#include <vector>

#include "platform/classes/published.h"
#include "platform/classes/registry.h"
#include "platform/rtl/strings.h"
#include "platform/vcl/application.h"
#include "platform/win32/machine.h"
#include "platform/win32/profilefolder.h"
#include "platform/win32/sysinfo.h"
#include "platform/win32/sysparams.h"

ZYN_PROPERTIES(TZYNSystemDetails, TZYNSystemComponent) {
    using C = TZYNSystemDetails;
    P.Add("OnUpdate", &C::GetOnUpdate, &C::SetOnUpdate);
    P.Add("Plus", &C::GetPlus, &C::SetPlus).Stored(false);
    P.Add("ProcessorID", &C::GetProcessorID, &C::SetProcessorID).Stored(false);
    P.Add("ProcessorLevel", &C::GetProcessorLevel, &C::SetProcessorLevel).Stored(false);
    P.Add("OperatingSystem", &C::GetOperatingSystem, &C::SetOperatingSystem).Stored(false);
    P.Add("PlatformCSD", &C::GetPlatformCSD, &C::SetPlatformCSD).Stored(false);
    P.Add("BuildNumber", &C::GetBuildNumber, &C::SetBuildNumber).Stored(false);
    P.Add("VersionNumber", &C::GetVersionNumber, &C::SetVersionNumber).Stored(false);
    P.Add("ComputerName", &C::GetComputerName, &C::SetComputerName).Stored(false);
    P.Add("UserName", &C::GetUserName, &C::SetUserName).Stored(false);
    P.Add("DirectoryCurrent", &C::GetDirectoryCurrent, &C::SetDirectoryCurrent).Stored(false);
    P.Add("DirectoryWindows", &C::GetDirectoryWindows, &C::SetDirectoryWindows).Stored(false);
    P.Add("DirectorySystem", &C::GetDirectorySystem, &C::SetDirectorySystem).Stored(false);
    P.Add("DirectoryTemp", &C::GetDirectoryTemp, &C::SetDirectoryTemp).Stored(false);
    P.Add("NoOfProcessors", &C::GetNoOfProcessors, &C::SetNoOfProcessors).Stored(false);
    P.Add("RegisteredOwner", &C::GetRegisteredOwner, &C::SetRegisteredOwner).Stored(false);
    P.Add("RegisteredCompany", &C::GetRegisteredCompany, &C::SetRegisteredCompany).Stored(false);
    P.Add("Language", &C::GetLanguage, &C::SetLanguage).Stored(false);
    P.Add("ScreenWidth", &C::GetScreenWidth, &C::SetScreenWidth).Stored(false);
    P.Add("ScreenHeight", &C::GetScreenHeight, &C::SetScreenHeight).Stored(false);
}

namespace {

// Calls a folder function with a buffer as large as the folder needs: it returns the size
// needed (with the zero) when the buffer is too small, the length otherwise, 0 on failure.
template <class F>
String Folder(F Call) {
    // Starts with room for 260 characters and a terminator and grows at most twice; a folder of
    // 300 characters makes the first call return 301, the buffer grows to 302, and the second call
    // returns 300, which fits.
    std::vector<char> Buffer(261);
    for (int Attempt = 0; Attempt < 3; ++Attempt) {
        const auto N = static_cast<size_t>(Call(static_cast<unsigned>(Buffer.size()), Buffer.data()));
        // A failing call gives the empty text.
        if (N == 0) return String();
        if (N < Buffer.size()) return String(Buffer.data(), N);
        Buffer.resize(N + 1);
    }
    // A need that keeps growing past three tries also gives the empty text.
    return String();
}

}  // namespace

TZYNSystemDetails::TZYNSystemDetails(TComponent* AOwner) : TZYNSystemComponent(AOwner) {
    // Read at construction so the values are there for code that runs before Loaded.
    UpdateDetails();
}

TZYNSystemDetails::~TZYNSystemDetails() {
    Destroying();
}

void TZYNSystemDetails::Loaded() {
    TZYNSystemComponent::Loaded();
    // Read again once the form is loaded, so the values describe the running machine.
    UpdateDetails();
}

void TZYNSystemDetails::UpdateDetails() {
    // Cleared on every way out, including an exception from the handler, which is passed on.
    FUpdating = true;
    SYSTEM_INFO Info{};
    GetSystemInfo(&Info);
    FNoOfProcessors = Info.dwNumberOfProcessors;
    ReadProcessor();
    // KeyPath stays empty unless ReadVersion recognises the platform, and ReadOwner then does
    // nothing.
    String KeyPath;
    ReadVersion(KeyPath);
    ReadOwner(KeyPath);
    ReadNames();
    try {
        if (FOnUpdate) FOnUpdate(this);
    } catch (...) {
        FUpdating = false;
        throw;
    }
    FUpdating = false;
}

void TZYNSystemDetails::ReadProcessor() {
    TRegistry Reg;
    Reg.SetRootKey(HKEY_LOCAL_MACHINE);
    // When the key cannot be opened, the previous processor values are kept.
    if (!Reg.OpenKey(sZYNProcessorKey, true)) return;
    FProcessorID = Reg.ValueExists("VendorIdentifier") ? Reg.ReadString("VendorIdentifier") : String();
    // A machine that does not state its clock leaves the level empty instead of failing.
    FProcessorLevel.clear();
    if (Reg.GetDataType("~MHz") == rdInteger)
        FProcessorLevel = Format(sZYNMhzFormat, {Reg.ReadInteger("~MHz")});
}

void TZYNSystemDetails::ReadVersion(String& KeyPath) {
    OSVERSIONINFO V{};
    // GetVersionEx needs the structure size set before the call.
    V.dwOSVersionInfoSize = OSVERSIONINFO_SIZE;
    GetVersionEx(&V);
    switch (V.dwPlatformId) {
        case VER_PLATFORM_WIN32s:
            FOperatingSystem = "Windows 3.1";
            break;
        case VER_PLATFORM_WIN32_WINDOWS: {
            BOOL Extension = FALSE;
            // Only this platform sets Plus from the system setting; the NT branch clears it and
            // other platforms leave it as it was.
            FPlus = SystemParametersInfo(SPI_GETWINDOWSEXTENSION, 1, &Extension, 0) != FALSE;
            // Example: minor version 0 gives Windows 95, 10 gives Windows 98.
            FOperatingSystem = V.dwMinorVersion < 10 ? "Windows 95" : "Windows 98";
            // Only the low 16 bits of the build number are kept on this platform.
            FBuildNumber = IntToStr(static_cast<Integer>(V.dwBuildNumber & 0xFFFF));
            KeyPath = sZYNWindowsKey;
            break;
        }
        case VER_PLATFORM_WIN32_NT:
            FPlus = false;
            // Only 5.0 and 5.1 get names of their own; any other version on this platform reports
            // Windows NT.
            if (V.dwMajorVersion <= 4)
                FOperatingSystem = "Windows NT";
            else if (V.dwMajorVersion == 5 && V.dwMinorVersion == 0)
                FOperatingSystem = "Windows 2000";
            else if (V.dwMajorVersion == 5 && V.dwMinorVersion == 1)
                FOperatingSystem = "Windows XP";
            else
                FOperatingSystem = "Windows NT";
            FBuildNumber = IntToStr(static_cast<Integer>(V.dwBuildNumber));
            KeyPath = sZYNWindowsNTKey;
            break;
        // An unknown platform leaves the name, Plus and build number from the previous update.
        default:
            break;
    }
    // strnlen stops at the array's end when the text has no terminator within it.
    FPlatformCSD = String(V.szCSDVersion, strnlen(V.szCSDVersion, sizeof V.szCSDVersion));
    FVersionNumber = Format("%d.%d", {static_cast<Integer>(V.dwMajorVersion), static_cast<Integer>(V.dwMinorVersion)});
}

void TZYNSystemDetails::ReadOwner(const String& KeyPath) {
    if (KeyPath.empty()) return;
    TRegistry Reg;
    Reg.SetRootKey(HKEY_LOCAL_MACHINE);
    // Opened without creating; a missing key keeps the previous owner and company.
    if (!Reg.OpenKey(KeyPath, false)) return;
    FRegisteredOwner = Reg.ValueExists("RegisteredOwner") ? Reg.ReadString("RegisteredOwner") : String();
    FRegisteredCompany =
        Reg.ValueExists("RegisteredOrganization") ? Reg.ReadString("RegisteredOrganization") : String();
}

void TZYNSystemDetails::ReadNames() {
    char Name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    // Size gives the buffer in characters on the way in and holds the name's length without
    // terminator on success.
    DWORD Size = sizeof Name;
    FComputerName = ::GetComputerName(Name, &Size) ? String(Name, Size) : String();
    char Language[256] = {};
    FLanguage = VerLanguageName(GetSystemDefaultLangID(), Language, sizeof Language) ? String(Language) : String();
    FUserName = Folder([](unsigned N, char* B) {
        DWORD Size = N;
        // On success Size includes the terminator, so one is taken off; when the buffer is too
        // small Size is the needed size, which Folder uses to grow, and any other failure gives 0.
        if (::GetUserName(B, &Size)) return Size - 1;
        return GetLastError() == static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER) ? Size : 0u;
    });
    FDirectoryWindows = Folder([](unsigned N, char* B) { return GetWindowsDirectory(B, N); });
    FDirectorySystem = Folder([](unsigned N, char* B) { return GetSystemDirectory(B, N); });
    // Each lambda only adapts its function's argument order to Folder's size-then-buffer call.
    FDirectoryTemp = Folder([](unsigned N, char* B) { return static_cast<unsigned>(GetTempPath(N, B)); });
    FDirectoryCurrent = Folder([](unsigned N, char* B) { return static_cast<unsigned>(GetCurrentDirectory(N, B)); });
}

String TZYNSystemDetails::GetDirectoryCurrent() {
    // Each read outside an update refreshes every detail and fires OnUpdate again; inside one, the
    // value just read is returned.
    if (!FUpdating) UpdateDetails();
    return FDirectoryCurrent;
}

Cardinal TZYNSystemDetails::GetScreenWidth() const {
    // Read from Screen at each call, not at an update.
    return static_cast<Cardinal>(Screen->GetWidth());
}

Cardinal TZYNSystemDetails::GetScreenHeight() const {
    return static_cast<Cardinal>(Screen->GetHeight());
}
