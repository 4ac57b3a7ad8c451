// The desktop side of presenting: the display mode, the end of the session, and loading the
// presenter module (a shared object beside this library, or on the loader's search path).
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/win32/display.h"
#include "platform/win32/present.h"
#include "platform/win32/session.h"
#include "platform/win32/screen.h"

namespace {

std::vector<HWND> TopLevelWindows() {
    std::vector<HWND> List;
    for (HWND H = GetWindow(GetDesktopWindow(), GW_CHILD); H; H = GetWindow(H, GW_HWNDNEXT))
        List.push_back(H);
    return List;
}

struct TPresenterSlot {
    void* Module = nullptr;
    std::unique_ptr<TZynPresenter> Presenter;
    // Closed while it was still handling an event: deleted at the next chance.
    std::unique_ptr<TZynPresenter> Retired;
};

void DropRetired(TPresenterSlot& S) {
    if (S.Retired && !S.Retired->Busy()) S.Retired.reset();
}

TPresenterSlot& Slot() {
    static auto* S = new TPresenterSlot;
    return *S;
}

using TCreatePresenter = TZynPresenter* (*)();
constexpr const char* PresenterModule = "libzynpresent.so";
constexpr const char* PresenterEntry = "ZynCreatePresenter";

// The module beside this library first (the build tree and an installed tree keep them
// together), then wherever the loader finds it.
void* LoadPresenterModule(String& Error) {
    Dl_info Info{};
    if (dladdr(reinterpret_cast<void*>(&ZynPresent), &Info) && Info.dli_fname) {
        String Path = Info.dli_fname;
        const auto Slash = Path.rfind('/');
        Path = (Slash == String::npos ? String() : Path.substr(0, Slash + 1)) + PresenterModule;
        if (void* M = dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL)) return M;
    }
    if (void* M = dlopen(PresenterModule, RTLD_NOW | RTLD_LOCAL)) return M;
    const char* Why = dlerror();
    Error = String("The presenter module ") + PresenterModule + " cannot be loaded" +
            (Why ? String(": ") + Why : String());
    return nullptr;
}

// Runs when the process ends, before the module's own clean-up: the window closes while the
// module is still there to close it.
void StopAtExit() {
    ZynStopPresenting();
}

}  // namespace

// The presenter's window size becomes a mode of the session's display device (offered by the
// device from now on, as a display driver offers the size of a resized remote display), and
// the device switches to it: every top-level window of the session hears WM_DISPLAYCHANGE.
BOOL ZynSetScreenSize(int Width, int Height) {
    if (Width < 160 || Height < 120 || Width > 16384 || Height > 16384) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto W = static_cast<DWORD>(Width), H = static_cast<DWORD>(Height);
    std::vector<TZynDisplayMode> Modes = ZynDisplayModes();
    const TZynDisplayMode Now = ZynCurrentDisplayMode();
    if (std::none_of(Modes.begin(), Modes.end(), [&](const TZynDisplayMode& M) {
            return M.Width == W && M.Height == H && M.BitsPerPixel == Now.BitsPerPixel;
        })) {
        Modes.push_back(TZynDisplayMode{W, H, Now.BitsPerPixel, Now.Frequency, zmbSwitches});
        ZynSetDisplayModes(Modes);
    }
    DEVMODE Mode{};
    Mode.dmSize = DEVMODE_SIZE;
    Mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    Mode.dmPelsWidth = W;
    Mode.dmPelsHeight = H;
    if (ChangeDisplaySettings(&Mode, 0) != DISP_CHANGE_SUCCESSFUL) return FALSE;
    ZynRepaintScreen();
    return TRUE;
}

// Asks the whole session to end, as logging off a real desktop does; when no window vetoes,
// this process's windows' threads quit.
BOOL ZynRequestEndSession() {
    const TZynSessionEnd End = ZynEndSession(EWX_LOGOFF);
    if (!End.Ended) return FALSE;
    std::vector<DWORD> Threads;
    for (HWND H : TopLevelWindows()) {
        if (!IsWindow(H)) continue;
        const DWORD Thread = GetWindowThreadProcessId(H, nullptr);
        if (std::find(Threads.begin(), Threads.end(), Thread) == Threads.end())
            Threads.push_back(Thread);
    }
    for (DWORD T : Threads) PostThreadMessage(T, WM_QUIT, 0, 0);
    return TRUE;
}

BOOL ZynPresent(String* Error) {
    TPresenterSlot& S = Slot();
    DropRetired(S);
    if (S.Presenter) return TRUE;
    String Why;
    if (!S.Module) S.Module = LoadPresenterModule(Why);
    TCreatePresenter Create = nullptr;
    if (S.Module) {
        Create = reinterpret_cast<TCreatePresenter>(dlsym(S.Module, PresenterEntry));
        if (!Create) Why = String("The presenter module has no ") + PresenterEntry;
    }
    std::unique_ptr<TZynPresenter> P(Create ? Create() : nullptr);
    if (P && !P->Start(Why)) P.reset();
    if (!P) {
        if (Error) *Error = Why;
        return FALSE;
    }
    static const bool AtExit = (std::atexit(StopAtExit), true);
    (void)AtExit;
    S.Presenter = std::move(P);
    return TRUE;
}

bool ZynPresenting() {
    return Slot().Presenter != nullptr;
}

void ZynPresentNow() {
    if (Slot().Presenter) Slot().Presenter->Show();
}

void ZynStopPresenting() {
    TPresenterSlot& S = Slot();
    DropRetired(S);
    if (!S.Presenter) return;
    S.Presenter->Close();
    if (S.Presenter->Busy())
        S.Retired = std::move(S.Presenter);
    else
        S.Presenter.reset();
}

bool ZynPresentRequested() {
    const char* V = std::getenv("ZYN_PRESENT");
    return V && String(V) == "1";
}
