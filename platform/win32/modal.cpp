/*
 * Keeps one process-wide modal observer behind a mutex and drives modal message loops with it.
 * ZynSetModalObserver swaps the observer under the lock. ZynModalWait copies it under the lock and
 * calls it only when the queue is empty, then waits briefly for input. ZynRunDialogLoop calls
 * ZynModalWait before each message it reads.
 */
#include "platform/win32/modal.h"

#include <mutex>

#include "platform/win32/dialogs.h"

namespace {

std::mutex& ObserverLock() {
    static std::mutex M;
    return M;
}

TZynModalObserver& Observer() {
    static TZynModalObserver O;
    return O;
}

}  // namespace

TZynModalObserver ZynSetModalObserver(TZynModalObserver Observer_) {
    std::lock_guard<std::mutex> G(ObserverLock());
    TZynModalObserver Old = std::move(Observer());
    Observer() = std::move(Observer_);
    return Old;
}

bool ZynModalWait(HWND ModalWindow) {
    MSG M;
    // PM_NOREMOVE leaves the message queued, so the caller's own PeekMessage with PM_REMOVE still
    // reads it.
    if (PeekMessage(&M, nullptr, 0, 0, PM_NOREMOVE)) return true;
    TZynModalObserver O;
    {
        std::lock_guard<std::mutex> G(ObserverLock());
        O = Observer();
    }
    // The observer runs without the lock: it may inject input or open windows itself.
    if (O && O(ModalWindow)) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, ZYN_MODAL_POLL, QS_ALLINPUT);
    return true;
}

void ZynRunDialogLoop(HWND Dialog, const int& Result) {
    while (!Result && IsWindow(Dialog)) {
        if (!ZynModalWait(Dialog)) break;
        MSG M;
        // A true from ZynModalWait can follow a timeout with nothing queued, so an empty peek just
        // loops back to recheck Result.
        if (!PeekMessage(&M, nullptr, 0, 0, PM_REMOVE)) continue;
        if (M.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(M.wParam));
            break;
        }
        if (!IsDialogMessage(Dialog, &M)) {
            TranslateMessage(&M);
            DispatchMessage(&M);
        }
    }
}
