// A desktop shell for the session: the taskbar window (class "Shell_TrayWnd") along the bottom
// of the screen, showing a button for each window of the taskbar, and the desktop window (class
// "Progman", title "Program Manager") under every other window, painting the desktop's colour
// and wallpaper. Programs find them with FindWindow and hide or show them like any window.
// They belong to the process that starts them and run in its GUI thread.
#pragma once

#include "platform/win32/windef.h"

inline constexpr int ZYN_TASKBAR_HEIGHT = 30;

struct TZynDesktopShell {
    HWND Taskbar = nullptr;
    HWND Desktop = nullptr;
};
// Makes both windows (once; the same handles afterwards while they live).
TZynDesktopShell ZynStartDesktopShell();
// Destroys them.
void ZynStopDesktopShell();
