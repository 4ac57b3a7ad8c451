// The desktop session: what the processes of one user share while they run. Its folder
// ($ZYN_SESSION, else $XDG_RUNTIME_DIR/zyn-session, else /tmp/zyn-session-<uid>) is where its
// processes find each other and keeps the hot-key and tray tables, the display mode and the
// record of session ends. A process joins when it first reads its message queue or uses the
// session; from then on the others see its top-level windows and it receives the messages they
// send to them. A process that ends, even killed, leaves the session at once: it held a lock
// the kernel releases.
//
// The Win32-style functions of the session are declared here (hot keys, flashing, session end,
// the broadcast message parameters); the window functions of user.h cover the windows of the
// whole session. The rest is the control surface through which a test, a demo or zyndesk acts
// as the rest of the desktop.
#pragma once

#include <vector>

#include "platform/rtl/types.h"
#include "platform/win32/user.h"

// ---------------------------------------------------------------------------------------------
// Hot keys: one table for the whole session. A combination held by a window cannot be taken by
// another; pressing it posts WM_HOTKEY (wParam the id, lParam MAKELPARAM(modifiers, key)) to the
// holder instead of reaching the focus window.

inline constexpr UINT MOD_ALT = 0x0001;
inline constexpr UINT MOD_CONTROL = 0x0002;
inline constexpr UINT MOD_SHIFT = 0x0004;
inline constexpr UINT MOD_WIN = 0x0008;
inline constexpr Integer ERROR_HOTKEY_ALREADY_REGISTERED = 1409;
inline constexpr Integer ERROR_HOTKEY_NOT_REGISTERED = 1419;
// Fails (ERROR_HOTKEY_ALREADY_REGISTERED) when another window or id holds the combination. A
// second key under the same window and id is kept beside the first.
BOOL RegisterHotKey(HWND hWnd, int id, UINT fsModifiers, UINT vk);
// Removes the keys of this window and id (ERROR_HOTKEY_NOT_REGISTERED when there is none).
BOOL UnregisterHotKey(HWND hWnd, int id);

// ---------------------------------------------------------------------------------------------
// Flashing a window's caption and taskbar button.

// Inverts the flash state (bInvert TRUE) or returns it to normal; returns the state before.
BOOL FlashWindow(HWND hWnd, BOOL bInvert);
inline constexpr DWORD FLASHW_STOP = 0;
inline constexpr DWORD FLASHW_CAPTION = 0x00000001;
inline constexpr DWORD FLASHW_TRAY = 0x00000002;
inline constexpr DWORD FLASHW_ALL = FLASHW_CAPTION | FLASHW_TRAY;
inline constexpr DWORD FLASHW_TIMER = 0x00000004;
inline constexpr DWORD FLASHW_TIMERNOFG = 0x0000000C;
// The size tag of the one FLASHWINFO version known.
inline constexpr UINT FLASHWINFO_SIZE = 20;
struct FLASHWINFO {
    UINT cbSize;
    HWND hwnd;
    DWORD dwFlags;
    UINT uCount;
    DWORD dwTimeout;
};
BOOL FlashWindowEx(const FLASHWINFO* pfwi);

// ---------------------------------------------------------------------------------------------
// Ending the session. ExitWindowsEx asks every top-level window of the session with
// WM_QUERYENDSESSION (a window that vetoes keeps the session) and tells them the outcome with
// WM_ENDSESSION; what was asked is recorded in the session (the machine is never touched).
// Shutting down, restarting and powering off need the shutdown privilege enabled in the
// caller's token (ERROR_PRIVILEGE_NOT_HELD otherwise); logging off does not.

inline constexpr UINT EWX_LOGOFF = 0x00000000;
inline constexpr UINT EWX_SHUTDOWN = 0x00000001;
inline constexpr UINT EWX_REBOOT = 0x00000002;
inline constexpr UINT EWX_FORCE = 0x00000004;
inline constexpr UINT EWX_POWEROFF = 0x00000008;
inline constexpr UINT EWX_FORCEIFHUNG = 0x00000010;
inline constexpr Integer ERROR_PRIVILEGE_NOT_HELD = 1314;
BOOL ExitWindowsEx(UINT uFlags, DWORD dwReason);

// ---------------------------------------------------------------------------------------------
// Broadcast message parameters

// WM_POWERBROADCAST wParam
inline constexpr WPARAM PBT_APMQUERYSUSPEND = 0x0000;
inline constexpr WPARAM PBT_APMQUERYSTANDBY = 0x0001;
inline constexpr WPARAM PBT_APMQUERYSUSPENDFAILED = 0x0002;
inline constexpr WPARAM PBT_APMQUERYSTANDBYFAILED = 0x0003;
inline constexpr WPARAM PBT_APMSUSPEND = 0x0004;
inline constexpr WPARAM PBT_APMSTANDBY = 0x0005;
inline constexpr WPARAM PBT_APMRESUMECRITICAL = 0x0006;
inline constexpr WPARAM PBT_APMRESUMESUSPEND = 0x0007;
inline constexpr WPARAM PBT_APMRESUMESTANDBY = 0x0008;
inline constexpr WPARAM PBT_APMBATTERYLOW = 0x0009;
inline constexpr WPARAM PBT_APMPOWERSTATUSCHANGE = 0x000A;
inline constexpr WPARAM PBT_APMOEMEVENT = 0x000B;
inline constexpr WPARAM PBT_APMRESUMEAUTOMATIC = 0x0012;

// WM_DEVICECHANGE wParam
inline constexpr WPARAM DBT_DEVICEARRIVAL = 0x8000;
inline constexpr WPARAM DBT_DEVICEQUERYREMOVE = 0x8001;
inline constexpr WPARAM DBT_DEVICEQUERYREMOVEFAILED = 0x8002;
inline constexpr WPARAM DBT_DEVICEREMOVEPENDING = 0x8003;
inline constexpr WPARAM DBT_DEVICEREMOVECOMPLETE = 0x8004;
inline constexpr WPARAM DBT_DEVICETYPESPECIFIC = 0x8005;
inline constexpr WPARAM DBT_DEVNODES_CHANGED = 0x0007;
// Device record types and volume flags
inline constexpr DWORD DBT_DEVTYP_OEM = 0x00000000;
inline constexpr DWORD DBT_DEVTYP_VOLUME = 0x00000002;
inline constexpr DWORD DBT_DEVTYP_PORT = 0x00000003;
inline constexpr WORD DBTF_MEDIA = 0x0001;
inline constexpr WORD DBTF_NET = 0x0002;

// The header every device record starts with; LParam of WM_DEVICECHANGE points to one. A
// record crossing to another process is copied with its dbch_size bytes.
struct DEV_BROADCAST_HDR {
    DWORD dbch_size;
    DWORD dbch_devicetype;
    DWORD dbch_reserved;
};
// A volume: bit n of the unit mask is drive 'A' + n.
struct DEV_BROADCAST_VOLUME {
    DWORD dbcv_size;
    DWORD dbcv_devicetype;
    DWORD dbcv_reserved;
    DWORD dbcv_unitmask;
    WORD dbcv_flags;
};

// WM_SETTINGCHANGE wParam for a changed system parameter
inline constexpr WPARAM SPI_SETNONCLIENTMETRICS = 0x002A;

// ---------------------------------------------------------------------------------------------
// Control surface

// The session folder this process uses.
String ZynSessionFolder();
// Joins the session now (a process joins anyway when it first reads its message queue or uses
// the session): its windows become visible to the others and it starts receiving their
// messages. False when the folder cannot be
// used (ZynSessionError says why).
bool ZynJoinSession();
String ZynSessionError();

// The session-wide lock: counting the instances of a program and registering a new one happen
// under it, so two processes starting at once see each other. Re-entrant within a process.
class TZynSessionLock {
public:
    TZynSessionLock();
    ~TZynSessionLock();
    TZynSessionLock(const TZynSessionLock&) = delete;
    TZynSessionLock& operator=(const TZynSessionLock&) = delete;
};

// A top-level window of the session as its process published it.
struct TZynSessionWindow {
    HWND Handle = nullptr;
    String ClassName;
    String Title;
    DWORD ProcessId = 0;
    DWORD ThreadId = 0;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    HWND Owner = nullptr;
    bool Visible = false;
    bool Iconic = false;
    bool Flashing = false;  // caption and taskbar button shown inverted
    bool Foreground = false;
};
// Every top-level window of the live processes of the session, each process's top of the
// z-order first; this process's windows come first.
std::vector<TZynSessionWindow> ZynSessionWindows();
// The live processes of the session (their ids).
std::vector<DWORD> ZynSessionProcesses();

// The taskbar: a button for each visible top-level window that is not a tool window and has
// no owner, or that has the app-window style.
struct TZynTaskbarButton {
    HWND Window = nullptr;
    String Title;
    DWORD ProcessId = 0;
    bool Flashing = false;
    bool Active = false;
};
std::vector<TZynTaskbarButton> ZynTaskbarButtons();

// The tray (see shellapi.h for Shell_NotifyIcon).
struct TZynTrayIcon {
    HWND Window = nullptr;
    UINT Id = 0;
    UINT CallbackMessage = 0;
    HICON Icon = nullptr;
    String Tip;
    DWORD ProcessId = 0;
};
std::vector<TZynTrayIcon> ZynTrayIcons();
enum TZynTrayClick { ztcLeft, ztcLeftDouble, ztcRight };
// Clicks a tray icon as a person would: the owning window gets its callback message (wParam the
// icon's id, lParam the mouse message) for each mouse message of the click, in order. False
// when there is no such icon.
bool ZynClickTrayIcon(HWND Window, UINT Id, TZynTrayClick Click = ztcLeft);

// The hot-key table.
struct TZynHotKey {
    HWND Window = nullptr;
    int Id = 0;
    UINT Modifiers = 0;  // MOD_ flags
    UINT Key = 0;        // virtual key
    DWORD ProcessId = 0;
};
std::vector<TZynHotKey> ZynHotKeys();
// Presses a key combination on the session's keyboard (MOD_ flags, virtual key): a held
// combination becomes WM_HOTKEY in its holder; any other reaches the focus window of the
// foreground process. Returns true when a hot key took it.
bool ZynPressKeyCombination(UINT Modifiers, UINT VirtualKey);
// Parses "Ctrl+Alt+F5", "shift+a", "Win+Space" (case-insensitive); false for an unknown name.
bool ZynParseKeyCombination(const String& Text, UINT& Modifiers, UINT& VirtualKey);
String ZynKeyCombinationText(UINT Modifiers, UINT VirtualKey);

// How one top-level window answered a broadcast.
struct TZynBroadcastAnswer {
    HWND Window = nullptr;
    String ClassName;
    String Title;
    DWORD ProcessId = 0;
    bool Answered = false;  // false: the window did not answer in time or went away
    LRESULT Result = 0;
};
// Sends a message to every top-level window of the session (hidden ones included), each with
// the time-out, and collects the answers. LParam must not point into this process unless the
// message is one whose record crosses processes (WM_DEVICECHANGE with a device record,
// WM_SETTINGCHANGE with a text).
std::vector<TZynBroadcastAnswer> ZynBroadcast(UINT Msg, WPARAM wParam, LPARAM lParam,
                                              DWORD TimeoutMs = 5000);

// One end of the session asked for, as recorded.
struct TZynSessionEnd {
    UINT Flags = 0;          // EWX_ flags
    DWORD Reason = 0;
    DWORD ProcessId = 0;     // who asked
    bool Ended = false;      // false: a window vetoed
    std::vector<TZynBroadcastAnswer> Answers;  // the answers to WM_QUERYENDSESSION
};
// Runs the end-session protocol as ExitWindowsEx does (without the privilege check) and
// returns what happened; it is recorded like the others.
TZynSessionEnd ZynEndSession(UINT Flags, DWORD TimeoutMs = 5000);
// The ends asked for so far in this session, oldest first.
std::vector<TZynSessionEnd> ZynSessionEnds();
