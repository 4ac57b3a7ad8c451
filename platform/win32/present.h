// Putting the virtual screen on a real display. The OS model gives a presenter what it needs:
// the screen's damage and pixels, and a way to wait on its own events together with a thread's
// message queue; and the presenter acts on the model as a desktop would: it changes the screen
// size and asks the session to end. The presenter itself is a module of its own
// (libzynpresent), loaded only when an application asks for it, so that nothing here needs a
// display and the headless model stays the default.
#pragma once

#include <functional>
#include <vector>

#include "platform/rtl/types.h"
#include "platform/win32/user.h"

// ---------------------------------------------------------------------------------------------
// Waiting

// Takes over the waits of one thread's message queue, so that the thread waits on other events
// (a display's) as well as on its messages, in one blocking wait.
class TZynQueueWaiter {
public:
    virtual ~TZynQueueWaiter() = default;
    // Called in the waiting thread, with no lock of the model held, when its queue has nothing
    // to read. Returns when Timeout milliseconds (INFINITE: never) have passed, when it handled
    // events of its own, or after Wake.
    virtual void Wait(DWORD Timeout) = 0;
    // Called from any thread, with the model's lock held, when the queue gets something to
    // read. Must return at once and must not call the model.
    virtual void Wake() = 0;
};

// Installs the waiter of a thread's queue (nullptr: the plain wait again); FALSE when the
// thread has no queue. The caller keeps the waiter alive until it removed it.
BOOL ZynSetQueueWaiter(DWORD Thread, TZynQueueWaiter* Waiter);

// ---------------------------------------------------------------------------------------------
// The screen

// The screen rectangles that may have changed since the last call, at most a few (many small
// ones are merged into their bounding rectangle); empty when nothing was drawn.
std::vector<RECT> ZynTakeScreenDamage();
// Called, from the thread that drew, when the screen gets damage after the last
// ZynTakeScreenDamage took it all. It runs under the damage list's lock and possibly under
// locks of the model, so it must return at once and must not call the model. Once this
// function replaced a hook, the old one is not running and is not called again. An empty
// function removes it.
void ZynSetScreenDamageHook(std::function<void()> Hook);
// Copies a rectangle of the screen into Dest as 32-bit 0x00RRGGBB words, Pitch bytes from one
// row to the next. FALSE when the rectangle is empty or not wholly on the screen.
BOOL ZynCopyScreenPixels(const RECT& Rect, void* Dest, int Pitch);

// Changes the display mode to Width × Height pixels (32 bits): the screen metrics, a new
// framebuffer painted again, and WM_DISPLAYCHANGE (wParam: bits per pixel, lParam: the size)
// sent to every top-level window. FALSE for a size below 160 × 120 or above 16384 on a side.
BOOL ZynSetScreenSize(int Width, int Height);

// Asks the session to end, as a user logging off does: WM_QUERYENDSESSION to every top-level
// window; when one refuses, WM_ENDSESSION(FALSE) to those asked and FALSE. When all agree,
// WM_ENDSESSION(TRUE) to each, then WM_QUIT to the threads of those windows, which end.
BOOL ZynRequestEndSession();

// ---------------------------------------------------------------------------------------------
// The presenter

// What the presenter module gives (see platform/present/presenter.h).
class TZynPresenter {
public:
    virtual ~TZynPresenter() = default;
    // Opens the window on the display for the calling thread; false with Error when it cannot.
    virtual bool Start(String& Error) = 0;
    // Puts what was drawn since the last time on the display now.
    virtual void Show() = 0;
    // Closes the window and lets go of the model; the object may still be inside a wait of
    // its own (a window procedure stopped presenting while the presenter handled an event),
    // and is deleted once it is not (Busy false).
    virtual void Close() = 0;
    virtual bool Busy() const = 0;
};

// Shows the virtual screen on the real display in a window, and feeds the user's mouse and
// keyboard into the model, in the calling thread (the GUI thread); its message loop then waits
// on the display's events too. Loads the presenter module on first use. FALSE, with the reason
// in Error, when there is no module or no display. TRUE at once when already presenting.
BOOL ZynPresent(String* Error = nullptr);
bool ZynPresenting();
// Puts what was drawn so far on the display at once; the presenter does this by itself each
// time the message loop goes idle, so only a loop that draws without ever waiting needs it.
void ZynPresentNow();
// Closes the presenter's window; the model goes on headless.
void ZynStopPresenting();
// True when the environment asks for presenting (ZYN_PRESENT=1).
bool ZynPresentRequested();
