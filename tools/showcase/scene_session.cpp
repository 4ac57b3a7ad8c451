// The desktop session: hot keys held by a hot-key holder, a display mode switched by the
// display manager, and what the taskbar, the tray and a broadcast look like from zyndesk's side.
#include <cstdio>

#include "platform/win32/display.h"
#include "platform/win32/session.h"
#include "platform/win32/shellapi.h"
#include "system/zyntdisplaymanager.h"
#include "system/zynthotkeyholder.h"
#include "tools/showcase/showcase.h"

namespace {

TSceneRegistration HotKeyScene{
    "Hot-key holder: system-wide keys reach their items",
    "Two keys of a hot-key holder are pressed on the session's keyboard; each reaches its item "
    "and the holder's OnKeyDown, and changing a key gives the old one back.",
    "docs/session.md", [](TSceneReport& R, const String&) {
        TZYNHotKeyHolder Holder(nullptr);
        // The handler casts Sender to TZYNHotKey, so the holder is expected to pass the pressed
        // item, not itself, as Sender.
        Holder.SetOnKeyDown([&](TObject* Sender, Word&, TShiftState) {
            R.Text += "  OnKeyDown from " + static_cast<TZYNHotKey*>(Sender)->GetDisplayName() + "\n";
        });
        TZYNHotKey* Save = Holder.GetGlobalKeys()->Add();
        Save->SetGlobalKey(ShortCut('S', TShiftState{ssCtrl, ssAlt}));
        TZYNHotKey* Help = Holder.GetGlobalKeys()->Add();
        Help->SetGlobalKey(ShortCut(VK_F1, TShiftState{ssShift}));
        // ZynHotKeys lists the combinations the session now holds, and each is written to the
        // report after both keys are set.
        for (const auto& K : ZynHotKeys())
            R.Text += "held: " + ZynKeyCombinationText(K.Modifiers, K.Key) + "\n";
        R.Text += "press Ctrl+Alt+S, then Shift+F1\n";
        // ZynPressKeyCombination returns whether the combination is a held hot key;
        // ZynPumpMessages then delivers the resulting messages to the holder's handlers.
        R.Check(ZynPressKeyCombination(MOD_CONTROL | MOD_ALT, 'S'), "Ctrl+Alt+S is a hot key");
        R.Check(ZynPressKeyCombination(MOD_SHIFT, VK_F1), "Shift+F1 is a hot key");
        ZynPumpMessages();
        // Changing Save's key must free Ctrl+Alt+S and hold Ctrl+Shift+S, as the next two checks
        // require.
        Save->SetGlobalKey(ShortCut('S', TShiftState{ssCtrl, ssShift}));
        R.Text += "Ctrl+Alt+S becomes Ctrl+Shift+S\n";
        R.Check(!ZynPressKeyCombination(MOD_CONTROL | MOD_ALT, 'S'), "the old key is free again");
        R.Check(ZynPressKeyCombination(MOD_CONTROL | MOD_SHIFT, 'S'), "the new key is held");
        ZynPumpMessages();
    }};

TSceneRegistration DisplayScene{
    "Display manager: modes listed by text, one switched to",
    "The display manager lists the device's modes and switches to 800x600 (16-bit); the screen "
    "metrics follow, and the mode is stored.",
    "docs/session.md", [](TSceneReport& R, const String&) {
        TZYNDisplayManager M(nullptr);
        R.Text += "modes:";
        // Each mode text is listed in brackets; SetMode below picks a mode by such a text.
        for (Integer I = 0; I < M.GetModes()->GetCount(); ++I) R.Text += " [" + M.GetModes()->Get(I) + "]";
        R.Text += "\ncurrent: " + M.GetCurrentMode() + "\n";
        M.SetAfterChange([&](TObject*, const String& Mode) { R.Text += "AfterChange " + Mode + "\n"; });
        M.SetOnSuccess([&](TObject*) { R.Text += "OnSuccess\n"; });
        M.SetMode("800x600 (16-bit)");
        R.Check(M.Execute(), "Execute switched the mode");
        R.Text += "current: " + M.GetCurrentMode() + ", screen " +
                  std::to_string(GetSystemMetrics(SM_CXSCREEN)) + " x " +
                  std::to_string(GetSystemMetrics(SM_CYSCREEN)) + "\n";
        // ENUM_REGISTRY_SETTINGS reads the stored mode rather than the current one, so the check
        // confirms the switch was saved: 800 wide at 16 bits per pixel.
        DEVMODE Stored{};
        EnumDisplaySettings(nullptr, ENUM_REGISTRY_SETTINGS, &Stored);
        R.Check(Stored.dmPelsWidth == 800 && Stored.dmBitsPerPel == 16, "the mode is stored");
        // The scene then switches to 1024x768 (32-bit); that result is not checked.
        M.SetMode("1024x768 (32-bit)");
        M.Execute();
    }};

TSceneRegistration DesktopScene{
    "Desktop session: taskbar, tray and an end of the session",
    "A main window, a tool window and a tray icon as the desktop sees them; then an end of the "
    "session that one window vetoes.",
    "docs/session.md", [](TSceneReport& R, const String&) {
        // Main is an overlapped window and Tool a WS_EX_TOOLWINDOW popup, both visible; the check
        // expects only Main on the taskbar.
        HWND Main = CreateWindowEx(0, "STATIC", "Main window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20,
                                   20, 300, 200, nullptr, nullptr, nullptr, nullptr);
        HWND Tool = CreateWindowEx(WS_EX_TOOLWINDOW, "STATIC", "Tool window", WS_POPUP | WS_VISIBLE,
                                   40, 40, 100, 60, nullptr, nullptr, nullptr, nullptr);
        NOTIFYICONDATA D{};
        // Only the tip is set, per NIF_TIP; snprintf copies the text and truncates it to fit
        // szTip.
        D.cbSize = NOTIFYICONDATA_V1_SIZE;
        D.hWnd = Main;
        D.uFlags = NIF_TIP;
        std::snprintf(D.szTip, sizeof D.szTip, "%s", "Showcase in the tray");
        Shell_NotifyIcon(NIM_ADD, &D);
        // Flashing Main shows in its taskbar entry as the (flashing) mark.
        FlashWindow(Main, TRUE);
        for (const auto& B : ZynTaskbarButtons())
            R.Text += "taskbar button: " + B.Title + (B.Flashing ? " (flashing)" : "") + "\n";
        for (const auto& I : ZynTrayIcons()) R.Text += "tray icon: " + I.Tip + "\n";
        R.Check(ZynTaskbarButtons().size() == 1, "the tool window has no taskbar button");
        // Veto answers 0 to WM_QUERYENDSESSION, refusing the end, and hands every other message to
        // DefWindowProc.
        WNDPROC Veto = MakeWndProc([](HWND H, UINT M, WPARAM W, LPARAM L) -> LRESULT {
            return M == WM_QUERYENDSESSION ? 0 : DefWindowProc(H, M, W, L);
        });
        const LONG_PTR Old = SetWindowLong(Tool, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(Veto));
        // End.Answers holds each window's reply; Tool's 0 is expected to keep End.Ended false.
        const TZynSessionEnd End = ZynEndSession(EWX_LOGOFF);
        for (const auto& A : End.Answers)
            R.Text += "WM_QUERYENDSESSION " + A.Title + ": " + std::to_string(A.Result) + "\n";
        R.Check(!End.Ended, "one veto keeps the session");
        // Tool's old procedure is restored before Veto is freed, so the window never calls a freed
        // procedure; then the icon is removed and both windows are destroyed.
        SetWindowLong(Tool, GWL_WNDPROC, Old);
        FreeWndProc(Veto);
        Shell_NotifyIcon(NIM_DELETE, &D);
        DestroyWindow(Tool);
        DestroyWindow(Main);
    }};

}  // namespace
