// The inside of the desktop session, shared by the OS model's files that take part in it (the
// window and message functions, hot keys, tray, display, session end). Not part of the API.
//
// A process of the session is known by its process id (its tag), which is the top bits of every
// window handle it makes, so handles are unique across the session and name their process.
// The process holds an exclusive lock on proc-<tag>.lock for its whole life (the kernel drops
// it when the process dies, however it dies) and receives datagrams on proc-<tag>.sock: a
// thread reads them and answers questions about the process's windows itself, and hands
// messages and window operations to the GUI thread of the window concerned. Shared tables
// (hot keys, tray icons, session ends) are small text files replaced whole under the session
// lock; entries of processes that are gone are ignored and dropped at the next write.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "platform/win32/session.h"

namespace UserDetail {
struct TQueue;
}

namespace SessionDetail {

// The tag of this process.
uint32_t OwnTag();
inline constexpr uint32_t NoTag = 0xFFFFFFF;  // the bits of HWND_TOPMOST and the like
inline uint32_t TagOf(HWND Handle) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(Handle) >> 36) & NoTag;
}
// A handle made by another process of the session.
bool IsForeign(HWND Handle);
// Joins the session (lock, socket, receiver); true when joined. A process joins when it first
// reads its message queue or uses the session, not when it makes its first window: the
// application window is made while the libraries load, before a program (or a test) has
// chosen its session folder.
bool Join();
bool Joined();

// The file of a process in the session folder (".lock", ".sock").
String ProcessFile(uint32_t Tag, const char* Suffix);
// Reads the process's socket for ever, answering and handing on what comes (the receiver).
void Receive(int Socket);

// Whether the process with this tag is alive; the tags of the live processes but this one.
bool TagAlive(uint32_t Tag);
std::vector<uint32_t> LivePeerTags();

// The published state of a window of another process; false when it does not exist (or its
// process is gone or does not answer).
bool ForeignWindow(HWND Handle, TZynSessionWindow& Out);
// This process's top-level windows as the others see them.
std::vector<TZynSessionWindow> OwnWindows();
// The windows of one other process; of all other processes (asked at once).
std::vector<TZynSessionWindow> PeerWindows(uint32_t Tag);
std::vector<TZynSessionWindow> AllPeerWindows();

// Messages to a window of another process. Send waits (servicing messages sent to this
// thread meanwhile) until the answer comes, TimeoutMs passes (UINT64_MAX: no limit) or the
// process goes; Answered says whether it answered.
LRESULT RemoteSend(HWND Handle, UINT Msg, WPARAM wParam, LPARAM lParam, uint64_t TimeoutMs,
                   bool& Answered);
BOOL RemotePost(HWND Handle, UINT Msg, WPARAM wParam, LPARAM lParam);
// Sends to many windows of other processes at once and waits for all the answers.
void RemoteSendMany(const std::vector<HWND>& Handles, UINT Msg, WPARAM wParam, LPARAM lParam,
                    uint64_t TimeoutMs, std::vector<bool>& Answered, std::vector<LRESULT>& Results);

// The port of this thread, through which messages for its windows may come straight from
// other processes once it has answered one: whether it has one; reading it without waiting
// (what came joins the queues of the windows' threads); waiting on it and on the queue Q of
// this thread (woken as usual) at most TimeoutMs (-1: no limit), then reading it. Called with
// the model's lock held; the wait releases it meanwhile.
bool HasThreadPort();
void PullThreadPortLocked();
void WaitOnThreadPortLocked(std::unique_lock<std::mutex>& G, UserDetail::TQueue& Q, int TimeoutMs);

// Window operations carried out by the GUI thread of a window of another process.
enum TOperation : uint32_t {
    opShowWindow = 1,
    opSetWindowPos,
    opSetForegroundWindow,
    opBringWindowToTop,
    opGetLastActivePopup,
    opFlashWindow,
    opKeyPress,  // Args[0] MOD_ flags, Args[1] virtual key: pressed in that process
};
LRESULT RemoteCall(HWND Handle, TOperation Op, const std::vector<int64_t>& Args);

// Files of the session folder: the lines of a table (empty when missing), and replacing one
// whole (under the session lock).
String FilePath(const String& Name);
std::vector<String> ReadLines(const String& Name);
bool WriteLines(const String& Name, const std::vector<String>& Lines);

// The window made foreground last in the session (nullptr when none or gone).
HWND SessionForeground();
void SetSessionForeground(HWND Handle);

// Tabs, line breaks and backslashes escaped, so a text fits in one field of a line.
String Escape(const String& S);
String Unescape(const String& S);
std::vector<String> SplitFields(const String& Line);
String HandleText(HWND Handle);
HWND HandleFrom(const String& Text);

// Hot keys (hotkeys.cpp): the holder of a combination pressed now, which then gets WM_HOTKEY.
// True when a hot key took the key.
bool DeliverHotKey(UINT Modifiers, UINT VirtualKey);
// The display mode the session uses now, applied to this process's screen (display.cpp).
void ApplySessionDisplayMode();
void ApplyDisplayMode(DWORD Width, DWORD Height, DWORD Bits);
// The colour depth of the screen's mode (GetDeviceCaps BITSPIXEL).
DWORD ScreenBitsPerPixel();

}  // namespace SessionDetail
