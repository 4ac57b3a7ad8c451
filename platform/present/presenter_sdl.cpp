// The presenter: the virtual screen in one window on the real display (through SDL, which
// speaks X11 and Wayland), and the user's mouse and keyboard fed into the model's input
// injection. It runs in the GUI thread, inside that thread's message-queue wait: the wait
// blocks on the display's events, and the model wakes it with an event of its own when a
// message arrives or the screen is drawn on. Before each wait the damaged rectangles go to the
// window, scaled by a whole number where the display has room.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <set>

#include "platform/present/keymap.h"
#include "platform/rtl/cmdline.h"
#include "platform/rtl/sysutils.h"
#include "platform/win32/present.h"

namespace {

// The smallest screen a resize of the window may ask for (the display mode's lower limit).
constexpr int MinScreenWidth = 160, MinScreenHeight = 120;
// A forced scale beyond this would ask for a window no display has.
constexpr int MaxScale = 8;

class TSdlPresenter final : public TZynPresenter, public TZynQueueWaiter {
public:
    ~TSdlPresenter() override { Close(); }

    bool Start(String& Error) override;
    void Show() override {
        if (FWindow) Flush();
    }
    void Close() override;
    bool Busy() const override { return FDepth > 0; }
    void Wait(DWORD Timeout) override;
    void Wake() override;

private:
    static bool OnADisplay();
    void ChooseScale(int ScreenW, int ScreenH);
    void Layout();
    void Flush();
    void CopyDirect(const std::vector<RECT>& Damage, SDL_Surface* Target,
                    std::vector<SDL_Rect>& Shown);
    void CopyScaled(const std::vector<RECT>& Damage, SDL_Surface* Target,
                    std::vector<SDL_Rect>& Shown);
    static RECT Clip(const RECT& R, const RECT& To);
    void Handle(const SDL_Event& E);
    void HandleWindowEvent(const SDL_WindowEvent& E);
    void Resized(int WindowW, int WindowH);
    void MoveMouse(int X, int Y);
    void FlushMotion();
    void Button(const SDL_MouseButtonEvent& E);
    void Key(const SDL_KeyboardEvent& E);
    void Text(const char* Utf8);
    void SyncLockKeys();
    void ReleaseHeldKeys();
    POINT ToScreen(int X, int Y) const;

    DWORD FThread = 0;
    bool FVideo = false;
    int FDepth = 0;  // waits under way (a modal loop inside an event handler waits again)
    SDL_Window* FWindow = nullptr;
    // The screen as last copied from the model when it shows scaled; its size is the display
    // mode the window was laid out for.
    SDL_Surface* FMirror = nullptr;
    Uint32 FWakeEvent = 0;
    std::atomic<bool> FWakePending{false};
    // Scale: a whole number Scale, or Fraction (below 1) when the screen does not fit.
    int FScale = 1;
    double FFraction = 0;
    SDL_Rect FPicture{};  // where the screen shows in the window
    bool FRepaintAll = true;
    bool FHasMotion = false;
    int FMotionX = 0, FMotionY = 0;
    std::set<Byte> FHeld;        // keys pressed through the presenter and not yet released
    bool FKeyGaveText = false;   // the last key down makes its character in the model
};

// ---------------------------------------------------------------------------------------------
// Opening and closing

bool TSdlPresenter::Start(String& Error) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Error = String("No display to present on: ") + SDL_GetError();
        return false;
    }
    FVideo = true;
    if (!OnADisplay()) {
        Error = String("No display to present on: SDL found only its ") +
                SDL_GetCurrentVideoDriver() + " driver (no X11 or Wayland display is set)";
        Close();
        return false;
    }
    // On X11 the window's own shared-memory framebuffer: only the damaged rectangles travel to
    // the server, and no GL context (with its threads) is made for a texture that is uploaded
    // whole. Elsewhere (Wayland) SDL's texture framebuffer is the only one there is.
    if (String(SDL_GetCurrentVideoDriver()) == "x11")
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    FThread = GetCurrentThreadId();
    FWakeEvent = SDL_RegisterEvents(1);
    const int W = GetSystemMetrics(SM_CXSCREEN), H = GetSystemMetrics(SM_CYSCREEN);
    ChooseScale(W, H);
    const int WinW = FFraction > 0 ? static_cast<int>(W * FFraction) : W * FScale;
    const int WinH = FFraction > 0 ? static_cast<int>(H * FFraction) : H * FScale;
    const String Title = ChangeFileExt(ExtractFileName(ParamStr(0)), "") + " (zyn screen)";
    FWindow = SDL_CreateWindow(Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               WinW, WinH, SDL_WINDOW_RESIZABLE);
    if (!FWindow || FWakeEvent == static_cast<Uint32>(-1)) {
        Error = String("The presenter window cannot be opened: ") + SDL_GetError();
        Close();
        return false;
    }
    SDL_SetWindowMinimumSize(FWindow, MinScreenWidth, MinScreenHeight);
    SDL_StartTextInput();
    SyncLockKeys();
    ZynSetScreenDamageHook([this] { Wake(); });
    ZynSetQueueWaiter(FThread, this);
    Flush();
    return true;
}

void TSdlPresenter::Close() {
    FHasMotion = false;
    ZynSetQueueWaiter(FThread, nullptr);
    ZynSetScreenDamageHook(nullptr);
    if (FWindow) ReleaseHeldKeys();
    if (FMirror) SDL_FreeSurface(FMirror);
    if (FWindow) SDL_DestroyWindow(FWindow);
    FMirror = nullptr;
    FWindow = nullptr;
    if (FVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    FVideo = false;
}

// SDL falls back to drivers that show nothing (offscreen, dummy) when it finds no display:
// presenting there would report success and show nothing. They count only when the user named
// exactly that driver.
bool TSdlPresenter::OnADisplay() {
    const String Driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (Driver != "offscreen" && Driver != "dummy") return true;
    const char* Asked = std::getenv("SDL_VIDEODRIVER");
    return Asked && Driver == Asked;
}

// A whole-number scale that fits the display's usable area (ZYN_PRESENT_SCALE, up to 8,
// overrides it);
// a fraction only when even scale 1 does not fit.
void TSdlPresenter::ChooseScale(int ScreenW, int ScreenH) {
    if (const char* Forced = std::getenv("ZYN_PRESENT_SCALE"); Forced && std::atoi(Forced) > 0) {
        FScale = std::min(std::atoi(Forced), MaxScale);
        return;
    }
    SDL_Rect Usable{0, 0, ScreenW, ScreenH};
    SDL_GetDisplayUsableBounds(0, &Usable);
    FScale = std::max(1, std::min(Usable.w / ScreenW, Usable.h / ScreenH));
    if (Usable.w < ScreenW || Usable.h < ScreenH)
        FFraction = std::min(static_cast<double>(Usable.w) / ScreenW,
                             static_cast<double>(Usable.h) / ScreenH);
}

// ---------------------------------------------------------------------------------------------
// Waiting

// An event handler may close the presenter (a window procedure that stops presenting): after
// each event the window is checked, and a closed presenter touches SDL no more.
void TSdlPresenter::Wait(DWORD Timeout) {
    if (!FWindow) return;
    ++FDepth;
    Flush();
    SDL_Event E;
    if (SDL_WaitEventTimeout(&E, Timeout == INFINITE ? -1 : static_cast<int>(Timeout))) {
        Handle(E);
        while (FWindow && SDL_PollEvent(&E)) Handle(E);
        if (FWindow) FlushMotion();
    }
    --FDepth;
}

// One wake-up event at a time: a thread that posts a thousand messages does not fill the
// display's event queue.
void TSdlPresenter::Wake() {
    if (FWakePending.exchange(true)) return;
    SDL_Event E{};
    E.type = FWakeEvent;
    if (SDL_PushEvent(&E) != 1) FWakePending = false;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void TSdlPresenter::Layout() {
    int WinW = 0, WinH = 0;
    SDL_GetWindowSize(FWindow, &WinW, &WinH);
    const int W = FMirror->w, H = FMirror->h;
    FPicture.w = FFraction > 0 ? static_cast<int>(W * FFraction) : W * FScale;
    FPicture.h = FFraction > 0 ? static_cast<int>(H * FFraction) : H * FScale;
    FPicture.x = std::max(0, (WinW - FPicture.w) / 2);
    FPicture.y = std::max(0, (WinH - FPicture.h) / 2);
}

// Puts what the model drew since the last time into the window.
void TSdlPresenter::Flush() {
    std::vector<RECT> Damage = ZynTakeScreenDamage();
    const int W = GetSystemMetrics(SM_CXSCREEN), H = GetSystemMetrics(SM_CYSCREEN);
    if (!FMirror || FMirror->w != W || FMirror->h != H) {
        // A new display mode (the first one, a resize of the window, or the model's own):
        // the window grows to show the screen whole.
        if (FMirror) SDL_FreeSurface(FMirror);
        FMirror = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_RGB888);
        if (!FMirror) return;
        int WinW = 0, WinH = 0;
        SDL_GetWindowSize(FWindow, &WinW, &WinH);
        const int WantW = FFraction > 0 ? static_cast<int>(W * FFraction) : W * FScale;
        const int WantH = FFraction > 0 ? static_cast<int>(H * FFraction) : H * FScale;
        if (WinW < WantW || WinH < WantH) SDL_SetWindowSize(FWindow, WantW, WantH);
        FRepaintAll = true;
    }
    SDL_Surface* Target = SDL_GetWindowSurface(FWindow);
    if (!Target) return;
    Layout();
    if (FRepaintAll) {
        SDL_FillRect(Target, nullptr, SDL_MapRGB(Target->format, 0, 0, 0));
        Damage.assign(1, RECT{0, 0, W, H});
    }
    if (Damage.empty()) return;
    std::vector<SDL_Rect> Shown;
    if (FScale == 1 && FFraction == 0 && Target->format->format == FMirror->format->format)
        CopyDirect(Damage, Target, Shown);
    else
        CopyScaled(Damage, Target, Shown);
    if (FRepaintAll) Shown.assign(1, SDL_Rect{0, 0, Target->w, Target->h});
    SDL_UpdateWindowSurfaceRects(FWindow, Shown.data(), static_cast<int>(Shown.size()));
    FRepaintAll = false;
}

// Scale 1 in the window's own pixel format: the damaged pixels go straight from the model
// into the window, one copy.
void TSdlPresenter::CopyDirect(const std::vector<RECT>& Damage, SDL_Surface* Target,
                               std::vector<SDL_Rect>& Shown) {
    const RECT Fits{0, 0, std::min(FMirror->w, Target->w - FPicture.x),
                    std::min(FMirror->h, Target->h - FPicture.y)};
    for (const RECT& D : Damage) {
        const RECT R = Clip(D, Fits);
        if (R.right <= R.left || R.bottom <= R.top) continue;
        auto* Row = static_cast<Byte*>(Target->pixels) + (FPicture.y + R.top) * Target->pitch +
                    (FPicture.x + R.left) * 4;
        ZynCopyScreenPixels(R, Row, Target->pitch);
        Shown.push_back(SDL_Rect{FPicture.x + R.left, FPicture.y + R.top, R.right - R.left,
                                 R.bottom - R.top});
    }
}

// Scaled: the damage goes into the mirror first; at a whole-number scale each pixel becomes a
// square block of the window, at a fraction the whole picture is smoothed again.
void TSdlPresenter::CopyScaled(const std::vector<RECT>& Damage, SDL_Surface* Target,
                               std::vector<SDL_Rect>& Shown) {
    for (const RECT& D : Damage) {
        const RECT R = Clip(D, RECT{0, 0, FMirror->w, FMirror->h});
        if (R.right <= R.left || R.bottom <= R.top) continue;
        auto* Row = static_cast<Byte*>(FMirror->pixels) + R.top * FMirror->pitch + R.left * 4;
        ZynCopyScreenPixels(R, Row, FMirror->pitch);
        SDL_Rect Src{R.left, R.top, R.right - R.left, R.bottom - R.top};
        SDL_Rect Dst{FPicture.x + Src.x * FScale, FPicture.y + Src.y * FScale, Src.w * FScale,
                     Src.h * FScale};
        if (FFraction == 0) {
            SDL_BlitScaled(FMirror, &Src, Target, &Dst);
            Shown.push_back(Dst);
        }
    }
    if (FFraction == 0) return;
    SDL_Rect Dst = FPicture;
    if (Target->format->format != FMirror->format->format ||
        SDL_SoftStretchLinear(FMirror, nullptr, Target, &Dst) != 0)
        SDL_BlitScaled(FMirror, nullptr, Target, &Dst);
    Shown.assign(1, FPicture);
}

RECT TSdlPresenter::Clip(const RECT& R, const RECT& To) {
    return RECT{std::max(R.left, To.left), std::max(R.top, To.top), std::min(R.right, To.right),
                std::min(R.bottom, To.bottom)};
}

// ---------------------------------------------------------------------------------------------
// Events

void TSdlPresenter::Handle(const SDL_Event& E) {
    if (E.type == FWakeEvent) {
        FWakePending = false;
        return;
    }
    if (E.type != SDL_MOUSEMOTION) FlushMotion();
    switch (E.type) {
        case SDL_WINDOWEVENT:
            HandleWindowEvent(E.window);
            break;
        case SDL_MOUSEMOTION:
            // Moves are merged until something else happens, as the pointer of a busy
            // desktop moves in jumps rather than queueing every step.
            FHasMotion = true;
            FMotionX = E.motion.x;
            FMotionY = E.motion.y;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            Button(E.button);
            break;
        case SDL_MOUSEWHEEL: {
            const int Clicks = E.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -E.wheel.y : E.wheel.y;
            if (Clicks)
                mouse_event(MOUSEEVENTF_WHEEL, 0, 0, static_cast<DWORD>(Clicks * WHEEL_DELTA), 0);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            Key(E.key);
            break;
        case SDL_TEXTINPUT:
            Text(E.text.text);
            break;
        default:
            break;
    }
}

void TSdlPresenter::HandleWindowEvent(const SDL_WindowEvent& E) {
    switch (E.event) {
        case SDL_WINDOWEVENT_CLOSE:
            // As a real desktop does when its user logs off: the applications are asked.
            ZynRequestEndSession();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            FRepaintAll = true;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            Resized(E.data1, E.data2);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            SyncLockKeys();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            ReleaseHeldKeys();
            break;
        default:
            break;
    }
}

// A window resized by the user asks for the display mode that fills it at the current scale.
void TSdlPresenter::Resized(int WindowW, int WindowH) {
    FRepaintAll = true;
    const double Scale = FFraction > 0 ? FFraction : FScale;
    const int W = std::max(MinScreenWidth, static_cast<int>(WindowW / Scale));
    const int H = std::max(MinScreenHeight, static_cast<int>(WindowH / Scale));
    if (W != GetSystemMetrics(SM_CXSCREEN) || H != GetSystemMetrics(SM_CYSCREEN))
        ZynSetScreenSize(W, H);
}

POINT TSdlPresenter::ToScreen(int X, int Y) const {
    const int W = FMirror ? FMirror->w : GetSystemMetrics(SM_CXSCREEN);
    const int H = FMirror ? FMirror->h : GetSystemMetrics(SM_CYSCREEN);
    if (FPicture.w <= 0 || FPicture.h <= 0) return POINT{X, Y};
    const int64_t PX = static_cast<int64_t>(X - FPicture.x) * W / FPicture.w;
    const int64_t PY = static_cast<int64_t>(Y - FPicture.y) * H / FPicture.h;
    return POINT{static_cast<LONG>(std::clamp<int64_t>(PX, 0, W - 1)),
                 static_cast<LONG>(std::clamp<int64_t>(PY, 0, H - 1))};
}

void TSdlPresenter::MoveMouse(int X, int Y) {
    const POINT P = ToScreen(X, Y);
    POINT Now{};
    GetCursorPos(&Now);
    if (Now.x != P.x || Now.y != P.y) ZynMouseMoveTo(P);
}

void TSdlPresenter::FlushMotion() {
    if (!FHasMotion) return;
    FHasMotion = false;
    MoveMouse(FMotionX, FMotionY);
}

void TSdlPresenter::Button(const SDL_MouseButtonEvent& E) {
    MoveMouse(E.x, E.y);
    const bool Down = E.type == SDL_MOUSEBUTTONDOWN;
    DWORD Flag = 0;
    if (E.button == SDL_BUTTON_LEFT) Flag = Down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    if (E.button == SDL_BUTTON_RIGHT) Flag = Down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP;
    if (E.button == SDL_BUTTON_MIDDLE) Flag = Down ? MOUSEEVENTF_MIDDLEDOWN : MOUSEEVENTF_MIDDLEUP;
    if (Flag) mouse_event(Flag, 0, 0, 0, 0);
}

void TSdlPresenter::Key(const SDL_KeyboardEvent& E) {
    const TZynKeyMapping K = ZynVirtualKeyOf(E.keysym.sym);
    if (!K.Vk) return;
    const bool Down = E.type == SDL_KEYDOWN;
    if (Down) {
        FHeld.insert(K.Vk);
        FKeyGaveText = K.Printable && !(E.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_MODE));
    } else {
        FHeld.erase(K.Vk);
    }
    keybd_event(K.Vk, 0, (Down ? 0 : KEYEVENTF_KEYUP) | (K.Extended ? KEYEVENTF_EXTENDEDKEY : 0),
                0);
}

// The model's keyboard makes the characters of the keys it gets (a US layout). Text the
// display gives for a key that made no character there (a compose sequence, an input method)
// is typed into the model as the keys that make it, when the model's keyboard has them.
void TSdlPresenter::Text(const char* Utf8) {
    if (FKeyGaveText) {
        FKeyGaveText = false;
        return;
    }
    String Typeable;
    for (const char* C = Utf8; *C; ++C)
        if (static_cast<unsigned char>(*C) >= 0x20 && static_cast<unsigned char>(*C) < 0x7F)
            Typeable += *C;
    if (!Typeable.empty()) ZynTypeText(Typeable);
}

// Caps Lock and Num Lock in the model follow the real keyboard's lights.
void TSdlPresenter::SyncLockKeys() {
    const SDL_Keymod Mods = SDL_GetModState();
    const std::pair<SDL_Keymod, Byte> Locks[] = {{KMOD_CAPS, VK_CAPITAL}, {KMOD_NUM, VK_NUMLOCK}};
    for (const auto& [Mod, Vk] : Locks) {
        if (((Mods & Mod) != 0) == ((GetKeyState(Vk) & 1) != 0)) continue;
        keybd_event(Vk, 0, 0, 0);
        keybd_event(Vk, 0, KEYEVENTF_KEYUP, 0);
    }
}

// Keys still down when the window loses the keyboard would stay down in the model for ever:
// the model sees them released.
void TSdlPresenter::ReleaseHeldKeys() {
    for (Byte Vk : FHeld) keybd_event(Vk, 0, KEYEVENTF_KEYUP, 0);
    FHeld.clear();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) TZynPresenter* ZynCreatePresenter() {
    return new TSdlPresenter;
}
