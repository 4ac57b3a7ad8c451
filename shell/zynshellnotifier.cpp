/*
 * Registers one hidden window with the shell for every change event across the whole namespace,
 * and passes each WM_ZYN_SHELLNOTIFY message on to the registered receivers whose mask holds the
 * event. Monitoring starts when the notifier is built and stops when it is destroyed or the
 * session ends. Receivers join through RegisterReceiver and leave when they are freed. Dispatch
 * walks a copy of the receiver list, so handlers may change the list while they run.
 */
#include "shell/zynshellnotifier.h"

#include <algorithm>

#include "platform/classes/wndmethods.h"
#include "shell/zynshellcalls.h"

TZYNNotifierClass::~TZYNNotifierClass() {
    // A receiver freed while registered (even by a handler during a dispatch) is never called
    // again.
    if (TZYNShellNotifier* Notifier = TZYNShellNotifier::AccessInstance(ZYN_ACCESS_CURRENT))
        Notifier->UnregisterReceiver(this);
}

void TZYNNotifierClass::HandleNotify(Integer ChangeType, PItemIDList Item1, PItemIDList Item2) {
    // An event reaches the handler only when one of its bits is in FMask; for example, a mask of
    // SHCNE_DELETE | SHCNE_RENAMEITEM lets a delete through but not a create.
    if (FOnShellUpdate && (Cardinal(ChangeType) & FMask) != 0)
        FOnShellUpdate(ChangeType, Item1, Item2);
}

TZYNShellNotifier::TZYNShellNotifier() {
    StartNameSpaceMonitor();
}

TZYNShellNotifier::~TZYNShellNotifier() {
    AccessInstance(ZYN_ACCESS_FORGET);
    StopNameSpaceMonitor();
}

void TZYNShellNotifier::StartNameSpaceMonitor() {
    FHandle = AllocateHWnd([this](TMessage& Message) { WndProc(Message); });
    // The desktop, recursively: the whole namespace.
    const SHChangeNotifyEntry Entry{nullptr, TRUE};
    // SHChangeNotifyRegister is reached through a pointer that may be null; in that case
    // FNotifyHandle stays 0 and the constructor throws below.
    if (zynshellcalls::SHChangeNotifyRegister)
        FNotifyHandle = zynshellcalls::SHChangeNotifyRegister(
            FHandle, SHCNRF_InterruptLevel | SHCNRF_ShellLevel, SHCNE_ALLEVENTS, WM_ZYN_SHELLNOTIFY,
            1, &Entry);
    // The window is released before throwing because a constructor that throws runs no destructor.
    if (FNotifyHandle == 0) {
        StopNameSpaceMonitor();
        throw Exception(sZYNCannotMonitor);
    }
}

void TZYNShellNotifier::StopNameSpaceMonitor() {
    // Each step is guarded and reset, so a second call (after WM_ENDSESSION and then in the
    // destructor) does nothing.
    if (FHandle) DeallocateHWnd(FHandle);
    FHandle = nullptr;
    if (FNotifyHandle && zynshellcalls::SHChangeNotifyDeregister)
        zynshellcalls::SHChangeNotifyDeregister(FNotifyHandle);
    FNotifyHandle = 0;
}

TZYNNotifierClass* TZYNShellNotifier::RegisterReceiver(TZYNNotifierClass* Receiver) {
    if (Receiver && std::find(FReceivers.begin(), FReceivers.end(), Receiver) == FReceivers.end())
        FReceivers.push_back(Receiver);
    return Receiver;
}

void TZYNShellNotifier::UnregisterReceiver(TZYNNotifierClass* Receiver) {
    std::erase(FReceivers, Receiver);
}

void TZYNShellNotifier::NotifyReceiver(Integer ChangeType, PItemIDList Item1, PItemIDList Item2) {
    // Handlers may register, unregister or free receivers: the dispatch runs over the list as
    // it was, and skips those that left it meanwhile.
    const std::vector<TZYNNotifierClass*> Snapshot = FReceivers;
    // A receiver that an earlier handler in this pass unregistered or freed is no longer in
    // FReceivers and is skipped; one added during the pass is called from the next change on.
    for (TZYNNotifierClass* Receiver : Snapshot)
        if (std::find(FReceivers.begin(), FReceivers.end(), Receiver) != FReceivers.end())
            Receiver->HandleNotify(ChangeType, Item1, Item2);
}

void TZYNShellNotifier::WndProc(TMessage& Message) {
    switch (Message.Msg) {
        case WM_QUERYENDSESSION:
            // Only asked: the session may go on, so monitoring does too.
            Message.Result = 1;
            return;
        case WM_ENDSESSION:
            // A nonzero WParam means the session really ends; monitoring stops, and later notify
            // messages are dropped because FNotifyHandle is 0.
            if (Message.WParam) StopNameSpaceMonitor();
            Message.Result = 0;
            return;
        case WM_ZYN_SHELLNOTIFY: {
            // WParam points to the change's two item-ID lists; the high bit of LParam is cleared
            // before the event code is passed on.
            auto* Items = reinterpret_cast<PItemIDList*>(Message.WParam);
            if (FNotifyHandle && Items)
                NotifyReceiver(Integer(Message.LParam & 0x7FFFFFFF), Items[0], Items[1]);
            return;
        }
        default:
            Message.Result = DefWindowProc(FHandle, Message.Msg, Message.WParam, Message.LParam);
    }
}
