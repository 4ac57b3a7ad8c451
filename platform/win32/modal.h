// Modal loops of the OS model and the class library (the menu loop, message boxes, a form's
// ShowModal) report to one observer while they wait, so that a scripted user can act inside
// them and a window nobody answers can be ended.
#pragma once

#include <functional>

#include "platform/win32/user.h"

// Called with the modal window (the innermost one: an open popup menu, a message box, a
// modal form) each time its loop finds no message waiting. Returns true when the loop must
// give up (the loop then ends as if cancelled).
using TZynModalObserver = std::function<bool(HWND ModalWindow)>;
// Installs the observer of this process (an empty function removes it); returns the old one.
TZynModalObserver ZynSetModalObserver(TZynModalObserver Observer);

// What a modal loop calls before it reads a message: when nothing is waiting, asks the
// observer and then waits for a message for at most ZYN_MODAL_POLL milliseconds. Returns false
// when the loop must give up.
inline constexpr DWORD ZYN_MODAL_POLL = 20;
bool ZynModalWait(HWND ModalWindow);

// The message loop of a modal dialog made of windows: runs until Result is set (by the
// dialog's window procedure), the dialog is gone or the loop must give up. Dialog keys go
// through IsDialogMessage; a WM_QUIT read is posted again for the outer loop.
void ZynRunDialogLoop(HWND Dialog, const int& Result);
