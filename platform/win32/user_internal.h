// State shared by the window-system files of the OS model (windows.cpp, messages.cpp,
// input.cpp). Not part of the API.
//
// One lock guards all of it. It is never held while a window procedure runs: a function reads
// or changes the state under the lock, lets go, sends its messages, and takes the lock again
// for the next step, checking again that the window still exists.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/win32/user.h"

class TZynQueueWaiter;

namespace UserDetail {

std::mutex& Lock();
using TGuard = std::unique_lock<std::mutex>;

struct TClass {
    String Name;
    ATOM Atom = 0;
    UINT Style = 0;
    WNDPROC Proc = nullptr;
    int WndExtra = 0;
    HINSTANCE Instance = nullptr;
    HICON Icon = nullptr;
    HCURSOR Cursor = nullptr;
    HBRUSH Background = nullptr;
    int Windows = 0;  // windows of the class that exist
};

struct TWnd {
    HWND Handle = nullptr;
    DWORD Thread = 0;
    std::shared_ptr<TClass> Class;
    String Text;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    HWND Parent = nullptr;  // nullptr: a top-level window (child of the desktop)
    HWND Owner = nullptr;
    std::vector<HWND> Children;  // z-order, top first
    RECT Rect{};                 // in the parent's client coordinates (screen for top-level)
    RECT Client{};               // likewise
    WNDPROC Proc = nullptr;
    LONG_PTR Id = 0;
    HMENU Menu = nullptr;  // the menu bar of a top-level window
    LONG_PTR UserData = 0;
    HINSTANCE Instance = nullptr;
    std::vector<Byte> Extra;
    // Update region (bounding rectangle, client coordinates).
    bool HasUpdate = false;
    bool UpdateErase = false;
    bool Painting = false;  // BeginPaint was called while the current WM_PAINT ran
    bool NcDirty = false;   // the frame needs WM_NCPAINT before the next erase
    RECT Update{};
    // Placement
    RECT NormalRect{};
    POINT MinPosition{-1, -1};
    POINT MaxPosition{-1, -1};
    bool RestoreToMaximized = false;
    bool HiddenByOwner = false;
    HWND LastActivePopup = nullptr;
    bool Destroying = false;
    bool Created = false;  // WM_NCCREATE and WM_CREATE went through
    bool Flashing = false;  // caption and taskbar button shown inverted (FlashWindow)
};

// A message sent to another thread's window (or any work that must run in the window's
// thread): run by the receiving thread, waited for by the sender.
struct TQueue;
struct TSent {
    std::function<LRESULT()> Work;
    LRESULT Result = 0;
    bool Done = false;
    std::shared_ptr<TQueue> Sender;
};

// A raw input event waiting for the thread of its window; hit testing turns it into a message
// when it is read.
struct TInput {
    HWND Target = nullptr;
    bool Captured = false;  // sent to the capture window: always client messages
    UINT Kind = 0;          // WM_MOUSEMOVE, WM_LBUTTONDOWN, ..., WM_KEYDOWN, WM_KEYUP, ...
    WPARAM WParam = 0;      // key flags / virtual key / wheel delta
    LPARAM LParam = 0;      // key message lParam
    POINT Pt{};
    DWORD Time = 0;
    uint64_t Serial = 0;
    Byte Keys[256] = {};  // the keyboard as it was when the event happened
};

struct TTimer {
    HWND Window = nullptr;
    UINT_PTR Id = 0;
    UINT Elapse = 0;
    TIMERPROC Proc = nullptr;
    uint64_t Due = 0;  // GetTickCount64 time
};

struct TQueue {
    DWORD Thread = 0;
    bool Alive = true;
    std::deque<MSG> Posted;
    std::deque<TInput> Input;
    std::deque<std::shared_ptr<TSent>> Sent;
    std::vector<TTimer> Timers;
    bool Quit = false;
    int QuitCode = 0;
    std::condition_variable Cond;
    // Also written (an eventfd) when the queue is woken, while a thread waits on a descriptor
    // instead of Cond (a message to another process of the session); -1 otherwise.
    int WakeFd = -1;
    // Waits in place of Cond when set (a presenter waits on its display's events as well).
    TZynQueueWaiter* Waiter = nullptr;
    // Of the last message read: GetMessageTime, GetMessagePos.
    DWORD LastTime = 0;
    POINT LastPos{};
    int InSend = 0;
    // The keyboard as of the last input message read: GetKeyState and TranslateMessage see
    // the keys in step with the messages, not as they are now.
    Byte Keys[256] = {};
    // Double-click detection
    HWND ClickWindow = nullptr;
    UINT ClickMessage = 0;
    DWORD ClickTime = 0;
    POINT ClickPos{};
};

// The window behind a handle, or nullptr for a stale or foreign value. Lock held.
TWnd* FindLocked(HWND Handle);
// Like FindLocked, and sets ERROR_INVALID_WINDOW_HANDLE when there is none.
TWnd* CheckLocked(HWND Handle);
TWnd* DesktopLocked();
// Every live window, for walks. Lock held.
std::vector<TWnd*> AllWindowsLocked();

// The calling thread's queue, made on first use. Lock held.
std::shared_ptr<TQueue> CurrentQueueLocked();
std::shared_ptr<TQueue> QueueOfLocked(DWORD Thread);
void WakeLocked(TQueue& Queue);

// The window procedure of a window, or nullptr. Lock held.
WNDPROC ProcLocked(HWND Handle);

// Screen coordinates of a window's rectangle / client rectangle. Lock held.
RECT ScreenRectLocked(const TWnd& W);
RECT ScreenClientLocked(const TWnd& W);
bool IsVisibleLocked(const TWnd& W);  // itself and every ancestor
bool IsEnabledLocked(const TWnd& W);
HWND RootLocked(const TWnd& W);

// Focus, capture and activation are one state for the whole desktop of this process.
struct TDesktopState {
    HWND Active = nullptr;
    HWND Focus = nullptr;
    HWND Capture = nullptr;
    POINT Cursor{512, 384};
    bool Clipped = false;
    RECT Clip{};
    Byte Keys[256] = {};
    bool Swapped = false;
    uint64_t InputSerial = 0;
};
TDesktopState& Desktop();

// Window functions used by the queue and input code.
void InvalidateLocked(TWnd& W, const RECT* Rect, bool Erase, bool Children);
// Invalidates the visible children of W under R (W's client coordinates) and theirs, down to
// the windows that clip their children.
void InvalidateChildrenLocked(TWnd& W, const RECT& R, bool Erase);
void ForgetWindowQueueLocked(HWND Handle);
// Turns a raw event into the message a thread reads. Lock not held; sends WM_NCHITTEST.
// Returns false when the event is swallowed (a disabled window, an eaten activation click).
bool TranslateInput(const TInput& Event, MSG& Msg, bool Remove);
// Hands Work to the window's thread without waiting for it (the messages of other processes
// of the session); false when the window or its thread is gone. Lock held.
bool QueueWorkLocked(HWND Handle, std::function<LRESULT()> Work);
// Runs the first message sent to this thread, letting go of the lock meanwhile; false when
// none waits.
bool RunOneSentLocked(TGuard& G, TQueue& Me);
// Sends a message and returns its result; with Thread not the window's, the message runs in
// the window's thread.
LRESULT SendTo(HWND Handle, UINT Msg, WPARAM WParam, LPARAM LParam);
// Runs Work in the window's thread and returns its result (0 when the window or its thread is
// gone). In the window's own thread it runs at once.
LRESULT RunInWindowThread(HWND Handle, std::function<LRESULT()> Work);
// The queue loop: reads the next message for Msg (see PeekMessage); Wait blocks until one
// comes.
bool ReadMessage(MSG& Msg, HWND Filter, UINT Min, UINT Max, bool Remove, bool Wait);
void ClearUpdateLocked(TWnd& W);
void ReleaseWindowDCsLocked(HWND Handle);
void PostInputLocked(const TInput& Event);
// Device contexts with pixels (screen.cpp): a DC on a window's client area or whole window,
// limited to its visible part and to Limit (client coordinates) when given; the screen for
// nullptr. Lock held.
HDC CreateWindowDCLocked(HWND Window, bool Client, const RECT* Limit);
void ReleaseWindowDC(HDC DC);
// Where a top-level window shows (on the screen, not covered by the windows in front of it),
// for RestoreWindowBitsLocked to take those pixels along when the window moves; false when
// none shows. Lock held.
struct TSavedBits {
    RECT Rect;  // screen coordinates at the old place
};
bool SaveWindowBitsLocked(const TWnd& W, std::vector<TSavedBits>& Bits);
// Moves those pixels on the screen to the window's present place, moved as the window moved
// from OldScreen, where it shows; what they do not cover is invalidated. The screen must not
// have been drawn on since they were saved (the pixels are read from where they were). Lock
// held.
void RestoreWindowBitsLocked(TWnd& W, const RECT& OldScreen, const std::vector<TSavedBits>& Bits);
// Paints the desktop colour where no top-level window covers Area (screen coordinates).
void PaintDesktopLocked(const RECT& Area);
// Non-client painting (nonclient.cpp): frame and caption of a window, active or not.
void PaintNonClient(HWND Window, bool Active);
// A window's own scroll bars (scrollbars.cpp): painted by the non-client code on the window DC
// beside the client rectangle (window coordinates); a hit test answers HTHSCROLL/HTVSCROLL or
// HTNOWHERE; a press on one tracks the mouse until the button comes up; the state goes at
// WM_NCDESTROY. Lock not held.
void PaintWindowScrollBars(HWND Window, HDC WindowDC, const RECT& Client);
LRESULT ScrollBarHitTest(HWND Window, POINT ScreenPt);
void TrackWindowScrollBar(HWND Window, LRESULT Hit, POINT ScreenPt);
void DropScrollBars(HWND Window);
// The window a mouse event goes to when it is read: the capture window of the reading thread,
// else the window under the point. Lock held.
HWND MouseTargetLocked(const TInput& Event, bool& Captured);

// The frame around the client area that a style gives: the border on each side and the
// caption height.
struct TFrame {
    int Border = 0;
    int Caption = 0;
};
TFrame FrameOf(DWORD Style, DWORD ExStyle);
// The size limits of a window after it answered WM_GETMINMAXINFO. Lock not held.
MINMAXINFO MinMaxOf(HWND Handle);
// The window under a screen point (see WindowFromPoint). Lock held.
HWND WindowAtLocked(POINT ScreenPt);
// True while the input code activates a window because it was clicked.
bool ActivationByClick();
// Opens the window menu of hWnd's top-level window and carries out the command picked.
void TrackSystemMenu(HWND hWnd);
// Drops the windows of a thread that ended, without messages. Lock held.
void DiscardThreadWindowsLocked(DWORD Thread);
// Copies a string into a caller's buffer of Max characters (with the terminating zero).
int CopyOut(const String& S, char* Buffer, int Max);

}  // namespace UserDetail
