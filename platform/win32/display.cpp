// The display device of the desktop session. The mode in use and the device's settings are the
// file "display" of the session folder; a list of modes set through the control surface is
// "display-modes"; the stored mode is in the registry (HKEY_CURRENT_CONFIG\Display\Settings).
#include "platform/win32/display.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win32/registry.h"
#include "platform/win32/session_internal.h"

using namespace SessionDetail;

namespace {

constexpr const char* SettingsKey = "Display\\Settings";

// This is the colour depth in use, set by ApplyDisplayMode and read through ScreenBitsPerPixel; it
// is atomic because it is shared across threads.
std::atomic<DWORD> ScreenBits{32};

std::vector<TZynDisplayMode> DefaultModes() {
    // There are 4 sizes × 3 depths × 2 rates, 24 modes in all, listed by size, then depth, then
    // rate: index 0 is 640x480x8@60, 1 is 640x480x8@75 and 23 is 1280x1024x32@75.
    std::vector<TZynDisplayMode> Out;
    const DWORD Sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};
    for (const auto& S : Sizes)
        for (DWORD Bits : {8u, 16u, 32u})
            for (DWORD Hz : {60u, 75u}) Out.push_back({S[0], S[1], Bits, Hz, zmbSwitches});
    return Out;
}

// This is the mode reported while the "display" file has no valid mode line.
const TZynDisplayMode StartMode{1024, 768, 32, 60, zmbSwitches};
constexpr DWORD MaxSide = 16384;

String ModeFields(const TZynDisplayMode& M) {
    // Five tab-separated fields; ParseFields reads them back in the same order.
    return std::to_string(M.Width) + "\t" + std::to_string(M.Height) + "\t" +
           std::to_string(M.BitsPerPixel) + "\t" + std::to_string(M.Frequency) + "\t" +
           std::to_string(static_cast<int>(M.Behaviour));
}

bool ParseFields(const std::vector<String>& F, size_t At, TZynDisplayMode& M) {
    // A field that is not a number parses as 0, which fails the width, height or depth check.
    // Frequency is not range-checked, so 0 is kept.
    if (F.size() < At + 5) return false;
    M.Width = static_cast<DWORD>(std::strtoul(F[At].c_str(), nullptr, 10));
    M.Height = static_cast<DWORD>(std::strtoul(F[At + 1].c_str(), nullptr, 10));
    M.BitsPerPixel = static_cast<DWORD>(std::strtoul(F[At + 2].c_str(), nullptr, 10));
    M.Frequency = static_cast<DWORD>(std::strtoul(F[At + 3].c_str(), nullptr, 10));
    const int Behaviour = std::atoi(F[At + 4].c_str());
    // Any unknown behaviour number is read as zmbSwitches.
    M.Behaviour = Behaviour == zmbNeedsRestart || Behaviour == zmbFails
                      ? static_cast<TZynModeBehaviour>(Behaviour)
                      : zmbSwitches;
    // Another process wrote the file: a mode the screen could not be made for is no mode.
    return M.Width >= 1 && M.Width <= MaxSide && M.Height >= 1 && M.Height <= MaxSide &&
           M.BitsPerPixel >= 1 && M.BitsPerPixel <= 32;
}

struct TDevice {
    TZynDisplayMode Current = StartMode;
    bool RegistryWritable = true;
};

TDevice ReadDevice() {
    TDevice D;
    // When the file holds several valid mode lines, the last one wins. registry-writable counts as
    // true only for exactly "1", and the file's absence leaves both defaults.
    for (const String& L : ReadLines("display")) {
        const auto F = SplitFields(L);
        TZynDisplayMode M;
        if (F[0] == "mode" && ParseFields(F, 1, M)) D.Current = M;
        if (F[0] == "registry-writable" && F.size() == 2) D.RegistryWritable = F[1] == "1";
    }
    return D;
}

void WriteDevice(const TDevice& D) {
    // Rewrites the whole file with just these two lines.
    WriteLines("display", {"mode\t" + ModeFields(D.Current),
                           String("registry-writable\t") + (D.RegistryWritable ? "1" : "0")});
}

bool Same(const TZynDisplayMode& A, const TZynDisplayMode& B) {
    // Behaviour is left out, so a mode counts as the one in use whatever its behaviour says.
    return A.Width == B.Width && A.Height == B.Height && A.BitsPerPixel == B.BitsPerPixel &&
           A.Frequency == B.Frequency;
}

void ToDevMode(const TZynDisplayMode& M, DEVMODE& D) {
    // Zeroes the record first, so any field not set below reads as 0, including the display flags
    // named in dmFields.
    std::memset(&D, 0, sizeof D);
    std::strcpy(D.dmDeviceName, "DISPLAY");
    D.dmSize = DEVMODE_SIZE;
    D.dmSpecVersion = 0x0401;
    D.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFLAGS | DM_DISPLAYFREQUENCY;
    D.dmBitsPerPel = M.BitsPerPixel;
    D.dmPelsWidth = M.Width;
    D.dmPelsHeight = M.Height;
    D.dmDisplayFrequency = M.Frequency;
}

bool PrimaryDevice(const char* Name) {
    // A null or empty name, "DISPLAY" and "\\.\DISPLAY1" all mean the one device; any other name
    // is rejected.
    return !Name || !*Name || std::strcmp(Name, "DISPLAY") == 0 ||
           std::strcmp(Name, "\\\\.\\DISPLAY1") == 0;
}

// The stored mode, or false when none is stored.
bool StoredMode(TZynDisplayMode& M) {
    HKEY Key{};
    if (RegOpenKeyEx(HKEY_CURRENT_CONFIG, SettingsKey, 0, KEY_READ, &Key) != ERROR_SUCCESS)
        return false;
    auto Read = [&](const char* Name, DWORD& Out) {
        // Size starts at 4 bytes, the size of a DWORD, and a value of any other type counts as
        // missing.
        DWORD Type = 0, Size = sizeof Out;
        return RegQueryValueEx(Key, Name, nullptr, &Type, reinterpret_cast<Byte*>(&Out), &Size) ==
                   ERROR_SUCCESS &&
               Type == REG_DWORD;
    };
    const bool Ok = Read("XResolution", M.Width) && Read("YResolution", M.Height) &&
                    Read("BitsPerPel", M.BitsPerPixel);
    // The refresh rate is optional and reads as 0 when absent. If the reading fails partway, M may
    // already hold some of the values.
    if (Ok && !Read("VRefresh", M.Frequency)) M.Frequency = 0;
    RegCloseKey(Key);
    return Ok;
}

bool StoreMode(const TZynDisplayMode& M) {
    HKEY Key{};
    if (RegCreateKeyEx(HKEY_CURRENT_CONFIG, SettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                       &Key, nullptr) != ERROR_SUCCESS)
        return false;
    auto Write = [&](const char* Name, DWORD Value) {
        return RegSetValueEx(Key, Name, 0, REG_DWORD, reinterpret_cast<const Byte*>(&Value),
                             sizeof Value) == ERROR_SUCCESS;
    };
    // Writing stops at the first failure, so the values before it may already be stored.
    const bool Ok = Write("XResolution", M.Width) && Write("YResolution", M.Height) &&
                    Write("BitsPerPel", M.BitsPerPixel) && Write("VRefresh", M.Frequency);
    RegCloseKey(Key);
    return Ok;
}

// The first mode of the list that has the fields the record names; the others as Base.
bool FindMode(const DEVMODE& D, const TZynDisplayMode& Base, TZynDisplayMode& Out) {
    TZynDisplayMode Want = Base;
    // Fields the record does not name come from Base. For example, asking only for 800 x 600 while
    // 1024x768x32@60 is in use looks for 800x600x32 at any rate, and the default list gives
    // 800x600x32@60.
    if (D.dmFields & DM_PELSWIDTH) Want.Width = D.dmPelsWidth;
    if (D.dmFields & DM_PELSHEIGHT) Want.Height = D.dmPelsHeight;
    if (D.dmFields & DM_BITSPERPEL) Want.BitsPerPixel = D.dmBitsPerPel;
    // A rate of 0 or 1, or none named, matches any rate, and the first such mode in list order is
    // taken.
    const bool AnyRate = !(D.dmFields & DM_DISPLAYFREQUENCY) || D.dmDisplayFrequency <= 1;
    if (!AnyRate) Want.Frequency = D.dmDisplayFrequency;
    for (const auto& M : ZynDisplayModes()) {
        if (M.Width != Want.Width || M.Height != Want.Height || M.BitsPerPixel != Want.BitsPerPixel)
            continue;
        if (!AnyRate && M.Frequency != Want.Frequency) continue;
        Out = M;
        return true;
    }
    return false;
}

LONG Switch(const TZynDisplayMode& M, DWORD Flags) {
    // CDS_TEST only reports what a real switch would answer, changing neither the device file nor
    // the registry.
    if (Flags & CDS_TEST)
        return M.Behaviour == zmbFails         ? DISP_CHANGE_FAILED
               : M.Behaviour == zmbNeedsRestart ? DISP_CHANGE_RESTART
                                                : DISP_CHANGE_SUCCESSFUL;
    // A mode marked to fail is refused before anything is stored.
    if (M.Behaviour == zmbFails) return DISP_CHANGE_FAILED;
    TDevice Device;
    {
        // The lock covers only this read; it is released before the registry write.
        TZynSessionLock Session;
        Device = ReadDevice();
    }
    bool Stored = true;
    // The registry is written only when asked. A device marked read-only, or a failed write, makes
    // the answer DISP_CHANGE_NOTUPDATED even though the screen may still switch.
    if (Flags & CDS_UPDATEREGISTRY) Stored = Device.RegistryWritable && StoreMode(M);
    // A restart mode is stored but not applied, so the device keeps its current mode.
    if (M.Behaviour == zmbNeedsRestart) return Stored ? DISP_CHANGE_RESTART : DISP_CHANGE_NOTUPDATED;
    if (!Same(M, Device.Current)) {
        {
            TZynSessionLock Session;
            // The file is read again under this lock because another process may have changed it
            // since the first read; only the mode is replaced, and the registry setting is kept.
            Device = ReadDevice();
            Device.Current = M;
            Device.Current.Behaviour = zmbSwitches;
            WriteDevice(Device);
        }
        // The screen metrics change only after the file is written and the lock is released.
        ApplyDisplayMode(M.Width, M.Height, M.BitsPerPixel);
        // Every top-level window of the session learns of it; a hung one does not hold us.
        DWORD_PTR Ignored = 0;
        SendMessageTimeout(HWND_BROADCAST, WM_DISPLAYCHANGE, M.BitsPerPixel,
                           MAKELPARAM(static_cast<int>(M.Width), static_cast<int>(M.Height)),
                           SMTO_ABORTIFHUNG, 5000, &Ignored);
    }
    return Stored ? DISP_CHANGE_SUCCESSFUL : DISP_CHANGE_NOTUPDATED;
}

}  // namespace

BOOL EnumDisplaySettings(const char* lpszDeviceName, DWORD iModeNum, DEVMODE* lpDevMode) {
    if (!lpDevMode || !PrimaryDevice(lpszDeviceName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    TZynDisplayMode M;
    if (iModeNum == ENUM_CURRENT_SETTINGS) {
        M = ZynCurrentDisplayMode();
    } else if (iModeNum == ENUM_REGISTRY_SETTINGS) {
        // With no stored mode, the mode in use is reported.
        if (!StoredMode(M)) M = ZynCurrentDisplayMode();
    } else {
        const auto Modes = ZynDisplayModes();
        // Callers count up from 0 until FALSE; with the default list, index 24 is the first to
        // fail.
        if (iModeNum >= Modes.size()) {
            SetLastError(ERROR_NO_MORE_FILES);
            return FALSE;
        }
        M = Modes[iModeNum];
    }
    ToDevMode(M, *lpDevMode);
    return TRUE;
}

LONG ChangeDisplaySettings(DEVMODE* lpDevMode, DWORD dwFlags) {
    constexpr DWORD Known = CDS_UPDATEREGISTRY | CDS_TEST | CDS_FULLSCREEN | CDS_GLOBAL |
                            CDS_SET_PRIMARY | CDS_RESET | CDS_NORESET;
    // Any flag bit outside the known set is refused before anything else is done.
    if (dwFlags & ~Known) return DISP_CHANGE_BADFLAGS;
    Join();
    const TZynDisplayMode Now = ZynCurrentDisplayMode();
    TZynDisplayMode Target;
    if (!lpDevMode) {
        // Back to the stored mode (or stay).
        if (!StoredMode(Target)) return DISP_CHANGE_SUCCESSFUL;
        DEVMODE D;
        ToDevMode(Target, D);
        // The stored mode must still be in the current list; its missing fields come from the mode
        // in use.
        if (!FindMode(D, Now, Target)) return DISP_CHANGE_BADMODE;
        Target.Behaviour = zmbSwitches;  // what the device starts with after a restart
        // Flags 0 means no test and no registry write.
        return Switch(Target, 0);
    }
    // A record whose size field is not DEVMODE_SIZE is refused before any lookup.
    if (lpDevMode->dmSize != DEVMODE_SIZE) return DISP_CHANGE_BADPARAM;
    if (!FindMode(*lpDevMode, Now, Target)) return DISP_CHANGE_BADMODE;
    return Switch(Target, dwFlags);
}

std::vector<TZynDisplayMode> ZynDisplayModes() {
    std::vector<TZynDisplayMode> Out;
    for (const String& L : ReadLines("display-modes")) {
        TZynDisplayMode M;
        // Lines that fail to parse are dropped.
        if (ParseFields(SplitFields(L), 0, M)) Out.push_back(M);
    }
    // The list is read again on each call. A file with no valid line yields the 24 default modes,
    // so setting an empty list restores them.
    return Out.empty() ? DefaultModes() : Out;
}

void ZynSetDisplayModes(const std::vector<TZynDisplayMode>& Modes) {
    std::vector<String> Lines;
    // The same bounds as ParseFields; rate and behaviour are kept as given.
    for (const auto& M : Modes)
        if (M.Width && M.Width <= MaxSide && M.Height && M.Height <= MaxSide && M.BitsPerPixel &&
            M.BitsPerPixel <= 32)
            Lines.push_back(ModeFields(M));
    TZynSessionLock Session;
    WriteLines("display-modes", Lines);
}

TZynDisplayMode ZynCurrentDisplayMode() {
    return ReadDevice().Current;
}

void ZynSetDisplayRegistryWritable(bool Writable) {
    TZynSessionLock Session;
    // Read and write happen under one lock, so the mode in use survives the change.
    TDevice D = ReadDevice();
    D.RegistryWritable = Writable;
    WriteDevice(D);
}

String ZynDisplayModeText(const TZynDisplayMode& Mode) {
    String T = std::to_string(Mode.Width) + "x" + std::to_string(Mode.Height) + "x" +
               std::to_string(Mode.BitsPerPixel);
    // A zero rate is left out: 1024x768x32@60 but 1024x768x32.
    if (Mode.Frequency) T += "@" + std::to_string(Mode.Frequency);
    return T;
}

bool ZynParseDisplayMode(const String& Text, TZynDisplayMode& Mode) {
    unsigned W = 0, H = 0, B = 0, F = 0;
    char Tail = 0;
    // Tail catches text after the rate, making N 5, which is refused: "800x600x16@75Hz" fails,
    // while "800x600x16@75" gives N 4.
    const int N = std::sscanf(Text.c_str(), "%ux%ux%u@%u%c", &W, &H, &B, &F, &Tail);
    if ((N != 3 && N != 4) || !W || !H || !B) return false;
    // A trailing "@" with no rate stops the scan at 3 fields but is still refused.
    if (N == 3 && Text.find('@') != String::npos) return false;
    Mode = TZynDisplayMode{W, H, B, N == 4 ? F : 0, zmbSwitches};
    return true;
}

void SessionDetail::ApplyDisplayMode(DWORD Width, DWORD Height, DWORD Bits) {
    // The new size is what GetSystemMetrics reports from now on; the depth is what
    // ScreenBitsPerPixel reports.
    ZynSetSystemMetric(SM_CXSCREEN, static_cast<int>(Width));
    ZynSetSystemMetric(SM_CYSCREEN, static_cast<int>(Height));
    ScreenBits = Bits;
}

void SessionDetail::ApplySessionDisplayMode() {
    // With no device file, the metrics already set are left as they are.
    if (ReadLines("display").empty()) return;
    const TZynDisplayMode M = ZynCurrentDisplayMode();
    ApplyDisplayMode(M.Width, M.Height, M.BitsPerPixel);
}

DWORD SessionDetail::ScreenBitsPerPixel() {
    return ScreenBits;
}
