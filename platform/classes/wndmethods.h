// Window procedures for methods of objects, and hidden utility windows.
#pragma once

#include <functional>

#include "platform/win32/user.h"

// A method that handles a message: it reads Msg, WParam and LParam and leaves its answer in
// Result.
using TWndMethod = std::function<void(TMessage& Message)>;

// A window procedure that calls Method; free it with FreeObjectInstance. Freeing it while it
// runs is safe: it goes when the running call returns.
WNDPROC MakeObjectInstance(TWndMethod Method);
void FreeObjectInstance(WNDPROC ObjectInstance);

// A hidden window whose messages go to Method (or to DefWindowProc when Method is empty), for
// timers, posted notifications and the like. It belongs to the calling thread.
HWND AllocateHWnd(TWndMethod Method);
void DeallocateHWnd(HWND Wnd);
