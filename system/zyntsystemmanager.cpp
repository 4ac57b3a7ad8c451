/*
 * Wraps Win32 calls so that the manager's sub-objects behave as properties: the lock keys, screen
 * saver and user-interface options read or change the live system setting on every access, and all
 * of those are registered with Stored(false) so no value of theirs is saved. The shutdown and
 * wallpaper objects hold their own settings, which the manager's setters copy in through Assign;
 * they act only when Execute runs, through ZYNExitWindows and ZYNSetWallPaper. The options object
 * keeps a pointer back to its manager and shows or hides shell windows through DoHideWindow.
 * MinimizeAllWindows walks every top-level window with MinimizeOne, and EmptyBin loads the shell
 * library anew on each call.
 */
#include "system/zyntsystemmanager.h"

#include <algorithm>

#include "platform/classes/published.h"
#include "platform/classes/registry.h"
#include "platform/rtl/files.h"
#include "platform/rtl/strings.h"
#include "platform/vcl/application.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/forms.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/libraries.h"
#include "platform/win32/recyclebin.h"
#include "platform/win32/security.h"
#include "platform/win32/session.h"
#include "platform/win32/sysinfo.h"
#include "platform/win32/sysparams.h"
#include "platform/win32/user.h"
#include "platform/win32/winerror.h"


// Each lock is the keyboard's live state, so Stored(false) keeps it out of the form file.
ZYN_PROPERTIES(TZYNSysKeys, TPersistent) {
    using C = TZYNSysKeys;
    P.Add("CapsLock", &C::GetCapsLock, &C::SetCapsLock).Stored(false);
    P.Add("NumLock", &C::GetNumLock, &C::SetNumLock).Stored(false);
    P.Add("ScrollLock", &C::GetScrollLock, &C::SetScrollLock).Stored(false);
}

ZYN_PROPERTIES(TZYNScreenSave, TPersistent) {
    using C = TZYNScreenSave;
    P.Add("Seconds", &C::GetSeconds, &C::SetSeconds).Stored(false);
    P.Add("Installed", &C::GetInstalled, &C::SetInstalled).Stored(false);
}

ZYN_PROPERTIES(TZYNShutdown, TPersistent) {
    using C = TZYNShutdown;
    // These defaults equal the field initialisers in TZYNShutdown, so an object that was never
    // changed matches its defaults in all three values.
    P.Add("Confirm", &C::GetConfirm, &C::SetConfirm).Default(true);
    P.Add("Confirmation", &C::GetConfirmation, &C::SetConfirmation).Default(String(sZYNRebootConfirm));
    P.Add("Exittype", &C::GetExittype, &C::SetExittype).Default(xReboot);
}

ZYN_PROPERTIES(TZYNWinWallPaper, TPersistent) {
    using C = TZYNWinWallPaper;
    P.Add("BmpFilename", &C::GetBmpFilename, &C::SetBmpFilename);
    P.Add("Tiled", &C::GetTiled, &C::SetTiled).Default(true);
}

ZYN_PROPERTIES(TZYNSystemOptions, TPersistent) {
    using C = TZYNSystemOptions;
    P.Add("pAnimation", &C::GetpAnimation, &C::SetpAnimation).Stored(false);
    P.Add("pDragFullWindows", &C::GetpDragFullWindows, &C::SetpDragFullWindows).Stored(false);
    P.Add("pFontSmoothing", &C::GetpFontSmoothing, &C::SetpFontSmoothing).Stored(false);
    P.Add("pSnapToDefaultBtn", &C::GetpSnapToDefaultBtn, &C::SetpSnapToDefaultBtn).Stored(false);
    P.Add("pWarningbeep", &C::GetpWarningbeep, &C::SetpWarningbeep).Stored(false);
    P.Add("pTaskBar", &C::GetpTaskBar, &C::SetpTaskBar).Stored(false);
    P.Add("pIcons", &C::GetpIcons, &C::SetpIcons).Stored(false);
    P.Add("pOfficeBar", &C::GetpOfficeBar, &C::SetpOfficeBar).Stored(false);
    P.Add("pDoMinimizeAll", &C::GetpDoMinimizeAll, &C::SetpDoMinimizeAll).Stored(false);
}

// The sub-objects are registered with their getters only; their own values are published through
// the registrations above.
ZYN_PROPERTIES(TZYNSystemManager, TZYNSystemComponent) {
    using C = TZYNSystemManager;
    P.Add("Properties", &C::GetProperties);
    P.Add("SystemKeys", &C::GetSystemKeys);
    P.Add("ScreenSaver", &C::GetScreenSaver);
    P.Add("Shutdown", &C::GetShutdown);
    P.Add("WallPaper", &C::GetWallPaper);
    P.Add("OnCallShutdown", &C::GetOnCallShutdown, &C::SetOnCallShutdown);
    P.Add("OnErrorShutdown", &C::GetOnErrorShutdown, &C::SetOnErrorShutdown).Type("TZYNOnErrorShutdown");
}

namespace {

// Windows virtual-key codes, used as indexes into the 256-byte keyboard state array.
constexpr Byte VkCaps = 20, VkNum = 144, VkScroll = 145;
// How long a window of another program may take to answer before it is passed over.
constexpr UINT AnswerTimeoutMs = 1000;

bool NTFamily() {
    OSVERSIONINFO Version{};
    Version.dwOSVersionInfoSize = OSVERSIONINFO_SIZE;
    // A failed GetVersionEx also returns false, so SetLock then takes the SetKeyboardState branch.
    return GetVersionEx(&Version) && Version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

// The toggle bit: a lock is on when it was switched on, whether or not the key is held.
bool LockOn(Byte Vk) {
    // Zero-initialised, so a failed GetKeyboardState reads every lock as off.
    Byte State[256] = {};
    GetKeyboardState(State);
    return (State[Vk] & 1) != 0;
}

void SetLock(Byte Vk, bool Value) {
    if (NTFamily()) {
        // The press and release below flip the lock, so they are sent only when the state differs:
        // with Caps Lock on and Value true, nothing is sent, whereas sending anyway would turn it
        // off.
        if (LockOn(Vk) == Value) return;
        keybd_event(Vk, 69, KEYEVENTF_EXTENDEDKEY, 0);
        keybd_event(Vk, 69, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
        return;
    }
    Byte State[256] = {};
    GetKeyboardState(State);
    // Writes the whole byte, so the toggle bit becomes Value and the key-down bit is cleared; this
    // changes only the state seen by this thread's input queue.
    State[Vk] = Value ? 1 : 0;
    SetKeyboardState(State);
}

bool GetFlag(UINT Action) {
    BOOL Value = FALSE;
    // Value stays FALSE when the call fails, so a failure reads as off.
    SystemParametersInfo(Action, 0, &Value, 0);
    return Value != FALSE;
}

void SetFlag(UINT Action, bool Value) {
    // The flag travels in uiParam; the two SPIF flags save it to the user's profile and broadcast
    // the change.
    SystemParametersInfo(Action, Value ? 1 : 0, nullptr, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
}

String WindowTitle(HWND Window) {
    char Buffer[256] = {};
    // Titles are cut to 255 characters; the zeroed buffer gives an empty title when the call
    // fails.
    GetWindowText(Window, Buffer, sizeof Buffer);
    return Buffer;
}

bool IsApplicationForm(HWND Window) {
    // Forms whose handle is not allocated are skipped before GetHandle is asked for it.
    for (Integer I = 0; I < Screen->GetFormCount(); ++I)
        if (Screen->GetForm(I)->HandleAllocated() && Screen->GetForm(I)->GetHandle() == Window) return true;
    return false;
}

// Minimises one window of the list when it belongs to another application.
BOOL MinimizeOne(HWND Window, LPARAM Spared) {
    const HWND App = Application->GetHandle();
    const String Title = WindowTitle(Window);
    // Returning TRUE moves on to the next window. The following are all left alone: this
    // application's own forms, untitled windows, windows with the application's title, hidden
    // windows, the spared window, windows destroyed meanwhile and children of the application
    // window.
    if (IsApplicationForm(Window) || Title.empty() || Title == WindowTitle(App) ||
        !IsWindowVisible(Window) || Window == reinterpret_cast<HWND>(Spared) || !IsWindow(Window) ||
        IsChild(App, Window))
        return TRUE;
    // A hung program must not hold this one up: a window that does not answer in time is
    // passed over before anything is asked of its thread, and the minimising is sent with a
    // time-out too.
    DWORD_PTR Answer = 0;
    if (!SendMessageTimeout(Window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, AnswerTimeoutMs, &Answer)) return TRUE;
    // A window is minimised only when it is its own last active popup, so an owner whose popup is
    // in use is passed over.
    if (GetLastActivePopup(Window) != Window) return TRUE;
    constexpr UINT Keep = SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE;
    // The window is hidden around the minimise command and then shown again; Keep keeps its size,
    // position and z-order.
    SetWindowPos(Window, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | Keep);
    SendMessageTimeout(Window, WM_SYSCOMMAND, SC_MINIMIZE, 0, SMTO_ABORTIFHUNG, AnswerTimeoutMs, &Answer);
    SetWindowPos(Window, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | Keep);
    return TRUE;
}

using TEmptyRecycleBin = HRESULT (*)(HWND, const char*, DWORD);

}  // namespace

// ---------------------------------------------------------------------------------------------
// Lock keys and screen saver

bool TZYNSysKeys::GetCapsLock() const { return LockOn(VkCaps); }
// Each setter goes through SetLock, which changes nothing when the lock is already in the
// requested state.
void TZYNSysKeys::SetCapsLock(bool Value) { SetLock(VkCaps, Value); }
bool TZYNSysKeys::GetNumLock() const { return LockOn(VkNum); }
void TZYNSysKeys::SetNumLock(bool Value) { SetLock(VkNum, Value); }
bool TZYNSysKeys::GetScrollLock() const { return LockOn(VkScroll); }
void TZYNSysKeys::SetScrollLock(bool Value) { SetLock(VkScroll, Value); }

Integer TZYNScreenSave::GetSeconds() const {
    int Seconds = 0;
    // Seconds stays 0 when the call fails.
    SystemParametersInfo(SPI_GETSCREENSAVETIMEOUT, 0, &Seconds, 0);
    return Seconds;
}

void TZYNScreenSave::SetSeconds(Integer Value) {
    // Only SPIF_SENDCHANGE is passed, unlike SetFlag, so the new time-out is broadcast but not
    // written to the user's profile.
    SystemParametersInfo(SPI_SETSCREENSAVETIMEOUT, static_cast<UINT>(Value), nullptr, SPIF_SENDCHANGE);
}

bool TZYNScreenSave::GetInstalled() const {
    return GetFlag(SPI_GETSCREENSAVEACTIVE);
}

void TZYNScreenSave::SetInstalled(bool Value) {
    SystemParametersInfo(SPI_SETSCREENSAVEACTIVE, Value ? 1 : 0, nullptr, SPIF_SENDCHANGE);
}

// ---------------------------------------------------------------------------------------------
// Shutdown and wallpaper

void TZYNShutdown::Assign(TPersistent* Source) {
    // Only another TZYNShutdown is copied field by field; any other source is passed to
    // TPersistent::Assign.
    if (auto* S = dynamic_cast<TZYNShutdown*>(Source)) {
        FConfirm = S->FConfirm;
        FConfirmation = S->FConfirmation;
        FExittype = S->FExittype;
        return;
    }
    TPersistent::Assign(Source);
}

Integer TZYNShutdown::Execute() {
    if (FConfirm && MessageDlg(FConfirmation, mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0) != mrYes)
        return 0;
    // Indexed by the order of TZYNExitType, so both lists must stay in the same order: the default
    // xReboot is index 1, which gives EWX_REBOOT, and xForce is index 4, which gives EWX_FORCE.
    static constexpr Integer Flags[] = {EWX_LOGOFF, EWX_REBOOT, EWX_SHUTDOWN, EWX_POWEROFF, EWX_FORCE};
    const Integer Result = ZYNExitWindows(Flags[static_cast<int>(FExittype)]);
    // The application is told to end only when the system accepted the request.
    if (Result == 0) Application->Terminate();
    return Result;
}

void TZYNWinWallPaper::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TZYNWinWallPaper*>(Source)) {
        FBmpFilename = S->FBmpFilename;
        FTiled = S->FTiled;
        return;
    }
    TPersistent::Assign(Source);
}

bool TZYNWinWallPaper::Execute() {
    return ZYNSetWallPaper(FBmpFilename, FTiled);
}

Integer ZYNExitWindows(Integer Flags) {
    ZYNSetShutdownPrivilege(true);
    // GetLastError is read before the privilege is dropped, because the second privilege call
    // could overwrite the error code.
    const Integer Result = ExitWindowsEx(static_cast<UINT>(Flags), 0) ? 0 : static_cast<Integer>(GetLastError());
    ZYNSetShutdownPrivilege(false);
    return Result;
}

bool ZYNSetWallPaper(const String& FileName, bool Tile) {
    // The system takes names that fit its 260-character buffer; a longer one is refused
    // rather than cut to a name that may be another file.
    constexpr size_t MaxPath = 260;
    // The buffer holds 259 characters plus the terminator, so a 259-character name is accepted and
    // a 260-character name is refused.
    if (FileName.size() >= MaxPath) {
        MessageBox(Application->GetHandle(), sZYNWallpaperTooLong, Application->GetTitle().c_str(),
                   MB_OK | MB_ICONWARNING);
        return false;
    }
    // The key is made when missing (a new user has none yet): the tiling must be recorded
    // before the system reads it.
    TRegistry Reg;
    const bool Opened = Reg.OpenKey(sZYNDesktopKey, true);
    // The earlier tiling value is remembered so that a refusal can restore it; it is empty when
    // the value or the key is missing.
    const String OldTile = Opened && Reg.ValueExists("TileWallPaper") ? Reg.ReadString("TileWallPaper") : String();
    if (Opened) Reg.WriteString("TileWallPaper", Tile ? "1" : "0");
    char Buffer[MaxPath] = {};
    // The size check above guarantees the name fits, and the zeroed buffer supplies the
    // terminator.
    std::copy(FileName.begin(), FileName.end(), Buffer);
    if (!SystemParametersInfo(SPI_SETDESKWALLPAPER, 1, Buffer, SPIF_UPDATEINIFILE)) {
        const String Text = Format(sZYNWallpaperRefused, {ExtractFileName(FileName), SysErrorMessage(GetLastError())});
        // The refused picture leaves the stored settings as they were.
        if (Opened) {
            // An empty earlier value is treated as missing, so the value is deleted rather than
            // rewritten as empty.
            if (OldTile.empty()) Reg.DeleteValue("TileWallPaper");
            else Reg.WriteString("TileWallPaper", OldTile);
        }
        MessageBox(Application->GetHandle(), Text.c_str(), Application->GetTitle().c_str(), MB_OK | MB_ICONWARNING);
        return false;
    }
    // The name is recorded only after the system has accepted the picture.
    if (Opened) Reg.WriteString("Wallpaper", FileName);
    Reg.CloseKey();
    return true;
}

bool MinimizeAllWindows() {
    TCustomForm* Main = Application->GetMainForm();
    // Spares the main form when it has a handle, and otherwise the application window.
    const HWND Spared = Main && Main->HandleAllocated() ? Main->GetHandle() : Application->GetHandle();
    // MinimizeOne always returns TRUE, so false comes only from a failure of EnumWindows itself.
    return EnumWindows(&MinimizeOne, reinterpret_cast<LPARAM>(Spared)) != FALSE;
}

// ---------------------------------------------------------------------------------------------
// User-interface settings

bool TZYNSystemOptions::GetpAnimation() const {
    // cbSize is set as SPI_GETANIMATION requires; the zeroed iMinAnimate reads as off when the
    // call fails.
    ANIMATIONINFO Info{ANIMATIONINFO_SIZE, 0};
    SystemParametersInfo(SPI_GETANIMATION, ANIMATIONINFO_SIZE, &Info, 0);
    return Info.iMinAnimate != 0;
}

void TZYNSystemOptions::SetpAnimation(bool Value) {
    ANIMATIONINFO Info{ANIMATIONINFO_SIZE, Value ? 1 : 0};
    SystemParametersInfo(SPI_SETANIMATION, ANIMATIONINFO_SIZE, &Info, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
}

bool TZYNSystemOptions::GetpDragFullWindows() const { return GetFlag(SPI_GETDRAGFULLWINDOWS); }
void TZYNSystemOptions::SetpDragFullWindows(bool Value) { SetFlag(SPI_SETDRAGFULLWINDOWS, Value); }
bool TZYNSystemOptions::GetpFontSmoothing() const { return GetFlag(SPI_GETFONTSMOOTHING); }
void TZYNSystemOptions::SetpFontSmoothing(bool Value) { SetFlag(SPI_SETFONTSMOOTHING, Value); }
bool TZYNSystemOptions::GetpSnapToDefaultBtn() const { return GetFlag(SPI_GETSNAPTODEFBUTTON); }

void TZYNSystemOptions::SetpSnapToDefaultBtn(bool Value) {
    // Writing is ignored outside the NT family, while the getter still reads the system.
    if (NTFamily()) SetFlag(SPI_SETSNAPTODEFBUTTON, Value);
}

bool TZYNSystemOptions::GetpWarningbeep() const { return GetFlag(SPI_GETBEEP); }
void TZYNSystemOptions::SetpWarningbeep(bool Value) { SetFlag(SPI_SETBEEP, Value); }

void TZYNSystemOptions::SetpTaskBar(bool Value) {
    // The value is stored even when no window of the class exists, because the result of
    // DoHideWindow is ignored.
    FTaskBar = Value;
    FManager->DoHideWindow("Shell_TrayWnd", Value);
}

void TZYNSystemOptions::SetpIcons(bool Value) {
    FIcons = Value;
    FManager->DoHideWindow("Progman", Value);
}

void TZYNSystemOptions::SetpOfficeBar(bool Value) {
    FOfficeBar = Value;
    FManager->DoHideWindow("MOM Class", Value);
}

void TZYNSystemOptions::SetpDoMinimizeAll(bool Value) {
    // Writing true minimises the windows once; the getter always returns false, so the property
    // never stays set.
    if (Value) MinimizeAllWindows();
}

// ---------------------------------------------------------------------------------------------
// The manager

TZYNSystemManager::TZYNSystemManager(TComponent* AOwner)
    : TZYNSystemComponent(AOwner),
      FProperties(std::make_unique<TZYNSystemOptions>(this)),
      FSystemKeys(std::make_unique<TZYNSysKeys>()),
      FScreenSaver(std::make_unique<TZYNScreenSave>()),
      FShutdown(std::make_unique<TZYNShutdown>()),
      FWallPaper(std::make_unique<TZYNWinWallPaper>()) {}

TZYNSystemManager::~TZYNSystemManager() {
    Destroying();
}

bool TZYNSystemManager::EmptyBin(bool Confirm, bool Progress, bool Sound) {
    // The entry point is looked up on each call, while the library is loaded: a cached address
    // would outlive the library once it is freed.
    HMODULE Shell = LoadLibrary(sZYNShell32);
    if (!Shell) return false;
    const auto Empty = reinterpret_cast<TEmptyRecycleBin>(GetProcAddress(Shell, sZYNEmptyRecycleBin));
    DWORD Flags = 0;
    if (!Confirm) Flags |= SHERB_NOCONFIRMATION;
    if (!Progress) Flags |= SHERB_NOPROGRESSUI;
    if (!Sound) Flags |= SHERB_NOSOUND;
    // True only when the entry point exists and returns 0. Each false argument adds one flag: for
    // example, Confirm false, Progress true and Sound false give SHERB_NOCONFIRMATION |
    // SHERB_NOSOUND.
    const bool Done = Empty && Empty(Application->GetHandle(), "", Flags) == 0;
    // The library is freed on both paths, whether or not the entry point was found.
    FreeLibrary(Shell);
    return Done;
}

Integer TZYNSystemManager::CallShutdown() {
    // OnCallShutdown runs before the confirmation, so it fires even when the user then declines.
    if (FOnCallShutdown) FOnCallShutdown(this);
    const Integer Result = FShutdown->Execute();
    // A refusal by the user returns 0, so it never raises OnErrorShutdown; only an error code from
    // the system does.
    if (Result != 0 && FOnErrorShutdown) FOnErrorShutdown(this, Result);
    return Result;
}

bool TZYNSystemManager::CallScreenSaver() {
    // Returns false without sending anything when no screen saver is active; SendMessage waits
    // until the application window has handled the command.
    if (!FScreenSaver->GetInstalled()) return false;
    SendMessage(Application->GetHandle(), WM_SYSCOMMAND, SC_SCREENSAVE, 0);
    return true;
}

bool TZYNSystemManager::SetWallPaper() {
    return FWallPaper->Execute();
}

bool TZYNSystemManager::DoHideWindow(const String& ClassName, bool Show) {
    // Only the first top-level window of that class is used, whatever its title.
    const HWND Window = FindWindow(ClassName.c_str(), nullptr);
    if (!Window) return false;
    constexpr UINT Keep = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER;
    // Show true shows the window and false hides it; Keep leaves its size, position and z-order
    // unchanged.
    SetWindowPos(Window, nullptr, 0, 0, 0, 0, (Show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) | Keep);
    return true;
}
