/*
 * Lists the modes of the current display device as width, height and depth text, lets a caller
 * pick one by that text, and switches the screen to it. Update fills the list from
 * EnumDisplaySettings, and SetMode accepts only text found there. Execute applies the first
 * enumerated mode with that text, stores it in the registry, and reports the result through
 * events. When the change needs a reboot, it asks for one and starts it.
 */
#include "system/zyntdisplaymanager.h"

#include "platform/classes/published.h"
#include "platform/rtl/strings.h"
#include "platform/win32/display.h"
#include "platform/win32/gdi.h"
#include "platform/win32/security.h"
#include "platform/win32/session.h"

namespace {

// "1024x768 (32-bit)": the refresh rate is not part of it, so several modes share one text.
String ModeText(DWORD Width, DWORD Height, DWORD Bits) {
    return IntToStr(static_cast<Integer>(Width)) + "x" + IntToStr(static_cast<Integer>(Height)) +
           " (" + IntToStr(static_cast<Integer>(Bits)) + "-bit)";
}

// Clears the structure and sets its size before every call. A false return ends the enumeration,
// so the loops stop at the first failing index.
bool EnumMode(DWORD Index, DEVMODE& Mode) {
    Mode = DEVMODE{};
    Mode.dmSize = DEVMODE_SIZE;
    return EnumDisplaySettings(nullptr, Index, &Mode) != FALSE;
}

}  // namespace

ZYN_PROPERTIES(TZYNDisplayManager, TZYNSystemComponent) {
    using C = TZYNDisplayManager;
    // Neither mode text is written with the form.
    P.Add("Mode", &C::GetMode, &C::SetMode).Stored(false);
    P.Add("CurrentMode", &C::GetCurrentMode, &C::SetCurrentMode).Stored(false);
    P.Add("RestartRequest", &C::GetRestartRequest, &C::SetRestartRequest);
    P.Add("BeforeRestart", &C::GetBeforeRestart, &C::SetBeforeRestart);
    P.Add("OnAlreadyActive", &C::GetOnAlreadyActive, &C::SetOnAlreadyActive);
    P.Add("OnSuccess", &C::GetOnSuccess, &C::SetOnSuccess);
    P.Add("OnFailed", &C::GetOnFailed, &C::SetOnFailed);
    P.Add("OnNoStore", &C::GetOnNoStore, &C::SetOnNoStore);
    P.Add("OnRebootFail", &C::GetOnRebootFail, &C::SetOnRebootFail);
    P.Add("AfterChange", &C::GetAfterChange, &C::SetAfterChange);
}

TZYNDisplayManager::TZYNDisplayManager(TComponent* AOwner)
    : TZYNSystemComponent(AOwner), FModes(std::make_unique<TStringList>()) {
    // Filling the list here lets SetMode accept a value right after construction.
    Update();
}

TZYNDisplayManager::~TZYNDisplayManager() {
    Destroying();
}

// A text not in the list leaves FMode as it was.
void TZYNDisplayManager::SetMode(const String& Value) {
    // Exact and case-sensitive, whatever the list's own comparison is.
    for (Integer I = 0; I < FModes->GetCount(); ++I)
        if (FModes->Get(I) == Value) {
            FMode = Value;
            return;
        }
}

String TZYNDisplayManager::GetCurrentMode() const {
    HDC Screen = GetDC(nullptr);
    const String Text = ModeText(static_cast<DWORD>(GetDeviceCaps(Screen, HORZRES)),
                                 static_cast<DWORD>(GetDeviceCaps(Screen, VERTRES)),
                                 static_cast<DWORD>(GetDeviceCaps(Screen, BITSPIXEL)));
    ReleaseDC(nullptr, Screen);
    return Text;
}

void TZYNDisplayManager::Update() {
    FModes->Clear();
    DEVMODE Mode;
    // Every mode is added, so the same text appears once per refresh rate.
    for (DWORD I = 0; EnumMode(I, Mode); ++I)
        FModes->Add(ModeText(Mode.dmPelsWidth, Mode.dmPelsHeight, Mode.dmBitsPerPel));
}

bool TZYNDisplayManager::Execute() {
    // Only width, height and depth are compared, so a mode with a different refresh rate still
    // counts as already active.
    if (FMode == GetCurrentMode()) {
        if (FOnAlreadyActive) FOnAlreadyActive(this);
        return false;
    }
    DEVMODE Mode;
    for (DWORD I = 0; EnumMode(I, Mode); ++I) {
        // The first enumerated mode with matching text is applied; later ones with other refresh
        // rates are never tried. When no mode matches, no event fires and false is returned.
        if (ModeText(Mode.dmPelsWidth, Mode.dmPelsHeight, Mode.dmBitsPerPel) != FMode) continue;
        const LONG Result = ChangeDisplaySettings(&Mode, CDS_UPDATEREGISTRY);
        // AfterChange fires for every result, before the event for that result.
        if (FAfterChange) FAfterChange(this, FMode);
        switch (Result) {
            case DISP_CHANGE_SUCCESSFUL:
                if (FOnSuccess) FOnSuccess(this);
                return true;
            case DISP_CHANGE_RESTART:
                return Restart();
            case DISP_CHANGE_NOTUPDATED:
                if (FOnNoStore) FOnNoStore(this);
                return false;
            default:
                if (FOnFailed) FOnFailed(this);
                return false;
        }
    }
    return false;
}

bool TZYNDisplayManager::Restart() {
    // Without a RestartRequest handler the reboot goes ahead; the handler can veto it by setting
    // RebootNow to false.
    bool RebootNow = true;
    if (FRestartRequest) FRestartRequest(this, RebootNow);
    if (!RebootNow) return false;
    if (FBeforeRestart) FBeforeRestart(this);
    // The shutdown privilege is enabled only around ExitWindowsEx and is dropped again whether or
    // not the reboot started.
    ZYNSetShutdownPrivilege(true);
    const bool Started = ExitWindowsEx(EWX_REBOOT, 0) != FALSE;
    if (!Started && FOnRebootFail) FOnRebootFail(this);
    ZYNSetShutdownPrivilege(false);
    return Started;
}
