#include "platform/win32/modal.h"

#include <mutex>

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
