// Message queues of the OS model: one per thread, with sent messages (run by the receiving
// thread while the sender waits), posted messages, raw input, the quit flag, painting and
// timers, read in that order.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>

#include "platform/win32/clock.h"
#include "platform/win32/session_internal.h"
#include "platform/win32/present.h"
#include "platform/win32/user_internal.h"

using namespace UserDetail;

namespace {

// Allocated on the heap and never deleted, so it outlives static destruction. The thread_local
// guards that run ThreadEnded at exit can still reach it.
std::map<DWORD, std::shared_ptr<TQueue>>& Queues() {
    static auto* Q = new std::map<DWORD, std::shared_ptr<TQueue>>;
    return *Q;
}

// Ends the queue of a thread that exits: whoever waits for a message it would have run gets 0,
// and its windows go away without messages, as nothing can run them any more.
void ThreadEnded() {
    TGuard G(Lock());
    auto It = Queues().find(GetCurrentThreadId());
    if (It == Queues().end()) return;
    std::shared_ptr<TQueue> Q = It->second;
    // Erased from the map so QueueOfLocked no longer finds it. Alive false stops posts through
    // shared_ptrs that are still held.
    Queues().erase(It);
    Q->Alive = false;
    // Each pending send is marked Done and its sender woken, so the wait loop in RunInWindowThread
    // ends.
    for (auto& S : Q->Sent) {
        S->Done = true;
        if (S->Sender) WakeLocked(*S->Sender);
    }
    Q->Sent.clear();
    DiscardThreadWindowsLocked(Q->Thread);
}

// Held thread_local by CurrentQueueLocked. Its destructor runs when the thread exits.
struct TQueueGuard {
    ~TQueueGuard() { ThreadEnded(); }
};

bool FilterOk(const MSG& M, HWND Filter, UINT Min, UINT Max) {
    // A filter of -1 accepts only thread messages, with a null hwnd. A null filter accepts any
    // window. Any other handle must match exactly.
    if (Filter == reinterpret_cast<HWND>(static_cast<intptr_t>(-1))) {
        if (M.hwnd) return false;
    } else if (Filter && M.hwnd != Filter) {
        return false;
    }
    // Min and Max both 0 accept every message. Otherwise the range is inclusive, e.g.
    // WM_KEYFIRST..WM_KEYLAST.
    return (Min == 0 && Max == 0) || (M.message >= Min && M.message <= Max);
}

void RunSent(const std::shared_ptr<TSent>& S, TQueue& Me) {
    {
        TGuard G(Lock());
        // InSend stays raised while Work runs, so InSendMessage answers TRUE inside it.
        ++Me.InSend;
    }
    LRESULT Result = 0;
    std::exception_ptr Error;
    // The exception is held back until Done is set and the sender woken. Otherwise the sender
    // would keep waiting. Result stays 0 in that case.
    try {
        Result = S->Work();
    } catch (...) {
        Error = std::current_exception();
    }
    {
        TGuard G(Lock());
        --Me.InSend;
        S->Result = Result;
        S->Done = true;
        if (S->Sender) WakeLocked(*S->Sender);
    }
    // The sender got its 0; the failure belongs to this thread's message loop.
    if (Error) std::rethrow_exception(Error);
}

// The first window of the thread (top-level windows first, then their children) that needs
// painting.
HWND PaintCandidateLocked(const std::vector<HWND>& List, DWORD Thread, HWND Filter) {
    for (HWND H : List) {
        TWnd* W = FindLocked(H);
        // An invisible window or one of another thread is skipped together with its whole subtree.
        // A window is tested before its children.
        if (!W || W->Thread != Thread || !(W->Style & WS_VISIBLE)) continue;
        // With a filter, only the filtered window qualifies, but the search still descends into
        // every subtree.
        if ((W->HasUpdate || W->NcDirty) && (!Filter || Filter == H)) return H;
        if (HWND C = PaintCandidateLocked(W->Children, Thread, Filter)) return C;
    }
    return nullptr;
}

UINT StatusLocked(TQueue& Q) {
    UINT S = 0;
    if (!Q.Sent.empty()) S |= QS_SENDMESSAGE;
    // A pending quit counts as a posted message.
    if (!Q.Posted.empty() || Q.Quit) S |= QS_POSTMESSAGE;
    for (const TInput& E : Q.Input)
        S |= (E.Kind >= WM_KEYFIRST && E.Kind <= WM_KEYLAST)
                 ? QS_KEY
                 : (E.Kind == WM_MOUSEMOVE ? QS_MOUSEMOVE : QS_MOUSEBUTTON);
    if (PaintCandidateLocked(DesktopLocked()->Children, Q.Thread, nullptr)) S |= QS_PAINT;
    const uint64_t Now = GetTickCount64();
    for (const TTimer& T : Q.Timers)
        if (T.Due <= Now) S |= QS_TIMER;
    return S;
}

// Waits on the queue until it is woken or the next timer is due (or Deadline passes). A
// queue with a waiter waits through it, without the lock: the waiter may handle events of its
// own that inject input or draw. Callers check the queue again afterwards, so a wake-up that
// comes between their check and the wait is not lost: the waiter keeps it until it waits.
void WaitLocked(TGuard& G, TQueue& Q, uint64_t Deadline) {
    uint64_t Until = Deadline;
    // The earliest of Deadline and every timer's due time. An overdue timer gives a zero timeout.
    for (const TTimer& T : Q.Timers) Until = std::min(Until, T.Due);
    const uint64_t Now = GetTickCount64();
    if (Q.Waiter) {
        TZynQueueWaiter* Waiter = Q.Waiter;
        // UINT64_MAX means INFINITE. A timer due in 250 ms gives 250. Waits are capped at
        // 0x7FFFFFFF ms.
        const DWORD Timeout = Until == UINT64_MAX ? INFINITE
                              : Until > Now ? static_cast<DWORD>(std::min<uint64_t>(Until - Now, 0x7FFFFFFF))
                                            : 0;
        G.unlock();
        Waiter->Wait(Timeout);
        G.lock();
        return;
    }
    if (SessionDetail::HasThreadPort()) {
        const int Ms = Until == UINT64_MAX ? -1
                       : Until > Now      ? static_cast<int>(std::min<uint64_t>(Until - Now, 0x7FFFFFFF))
                                          : 0;
        SessionDetail::WaitOnThreadPortLocked(G, Q, Ms);
        return;
    }
    // Until at or before Now does not wait at all. The caller rechecks and loops, which also
    // covers spurious condition wake-ups.
    if (Until == UINT64_MAX) {
        Q.Cond.wait(G);
    } else if (Until > Now) {
        Q.Cond.wait_for(G, std::chrono::milliseconds(Until - Now));
    }
}

// Ids of window-less timers are counted up from here. It is only touched under Lock in SetTimer.
UINT_PTR NextTimerId = 0x7F00;

}  // namespace

namespace UserDetail {

std::shared_ptr<TQueue> CurrentQueueLocked() {
    const DWORD Me = GetCurrentThreadId();
    // The queue is created on the thread's first call.
    auto& Q = Queues()[Me];
    if (!Q) {
        Q = std::make_shared<TQueue>();
        Q->Thread = Me;
        // The main thread's queue lives as long as the process; other threads clean up when
        // they end.
        if (Me != GetCurrentProcessId()) {
            thread_local TQueueGuard Guard;
            (void)Guard;
        }
    }
    return Q;
}

// Unlike CurrentQueueLocked, this never creates a queue. An unknown thread gives nullptr.
std::shared_ptr<TQueue> QueueOfLocked(DWORD Thread) {
    auto It = Queues().find(Thread);
    return It == Queues().end() ? nullptr : It->second;
}

void WakeLocked(TQueue& Queue) {
    // The condition variable, the wake descriptor and the waiter are each signalled. Which one a
    // thread sleeps on depends on the branch WaitLocked took.
    Queue.Cond.notify_all();
    if (Queue.WakeFd >= 0) {
        const uint64_t One = 1;
        if (write(Queue.WakeFd, &One, sizeof One) < 0) {
            // The counter is full: the waiter wakes anyway.
        }
    }
    if (Queue.Waiter) Queue.Waiter->Wake();
}

void ForgetWindowQueueLocked(HWND Handle) {
    // Drops the window's timers from every thread's queue.
    for (auto& [Thread, Q] : Queues())
        Q->Timers.erase(std::remove_if(Q->Timers.begin(), Q->Timers.end(),
                                       [&](const TTimer& T) { return T.Window == Handle; }),
                        Q->Timers.end());
}

void PostInputLocked(const TInput& Event) {
    TWnd* W = FindLocked(Event.Target);
    if (!W) return;
    auto Q = QueueOfLocked(W->Thread);
    // Input for a window whose thread has ended or has no queue is dropped.
    if (!Q || !Q->Alive) return;
    TInput E = Event;
    // The serial lets ReadMessage see whether a nested loop consumed the event while it was
    // translating without the lock.
    E.Serial = ++Desktop().InputSerial;
    // The key state is captured at post time. ReadMessage copies it into the queue when the event
    // is removed.
    std::copy(std::begin(Desktop().Keys), std::end(Desktop().Keys), std::begin(E.Keys));
    Q->Input.push_back(E);
    WakeLocked(*Q);
}

LRESULT RunInWindowThread(HWND Handle, std::function<LRESULT()> Work) {
    TGuard G(Lock());
    TWnd* W = FindLocked(Handle);
    if (!W) return 0;
    // In the window's own thread, Work runs directly without the lock.
    if (W->Thread == GetCurrentThreadId()) {
        G.unlock();
        return Work();
    }
    auto Q = QueueOfLocked(W->Thread);
    // A dead or missing target thread gives 0 without running Work.
    if (!Q || !Q->Alive) return 0;
    auto Me = CurrentQueueLocked();
    auto S = std::make_shared<TSent>();
    S->Work = std::move(Work);
    S->Sender = Me;
    Q->Sent.push_back(S);
    WakeLocked(*Q);
    while (!S->Done) {
        // Messages sent to us meanwhile run now, so two threads that send to each other do
        // not wait for each other for ever.
        if (!Me->Sent.empty()) {
            auto In = Me->Sent.front();
            Me->Sent.pop_front();
            G.unlock();
            RunSent(In, *Me);
            G.lock();
            continue;
        }
        // Either wait returns on WakeLocked. The loop then rechecks Done and our own sent list.
        if (SessionDetail::HasThreadPort())
            SessionDetail::WaitOnThreadPortLocked(G, *Me, -1);
        else
            Me->Cond.wait(G);
    }
    return S->Result;
}

bool QueueWorkLocked(HWND Handle, std::function<LRESULT()> Work) {
    TWnd* W = FindLocked(Handle);
    if (!W) return false;
    auto Q = QueueOfLocked(W->Thread);
    if (!Q || !Q->Alive) return false;
    // No Sender is set, so nobody waits and the result is discarded.
    auto S = std::make_shared<TSent>();
    S->Work = std::move(Work);
    Q->Sent.push_back(S);
    WakeLocked(*Q);
    return true;
}

bool RunOneSentLocked(TGuard& G, TQueue& Me) {
    if (Me.Sent.empty()) return false;
    auto In = Me.Sent.front();
    Me.Sent.pop_front();
    G.unlock();
    try {
        RunSent(In, Me);
    } catch (...) {
        // Relocked before rethrowing, so the caller's guard holds the lock again as it expects
        // while unwinding.
        G.lock();
        throw;
    }
    G.lock();
    return true;
}

LRESULT SendTo(HWND Handle, UINT Msg, WPARAM WParam, LPARAM LParam) {
    WNDPROC Proc;
    DWORD Thread;
    {
        TGuard G(Lock());
        TWnd* W = CheckLocked(Handle);
        if (!W) return 0;
        Proc = W->Proc;
        Thread = W->Thread;
    }
    // Same-thread sends call the procedure directly, with the lock released.
    if (Thread == GetCurrentThreadId()) return CallWindowProc(Proc, Handle, Msg, WParam, LParam);
    return RunInWindowThread(Handle, [=]() -> LRESULT {
        WNDPROC Current;
        {
            TGuard G(Lock());
            // The procedure is read again in the target thread, since it may have been replaced
            // meanwhile. A destroyed window gives 0.
            Current = ProcLocked(Handle);
        }
        return Current ? CallWindowProc(Current, Handle, Msg, WParam, LParam) : 0;
    });
}

bool ReadMessage(MSG& Msg, HWND Filter, UINT Min, UINT Max, bool Remove, bool Wait) {
    // A process that reads its queue takes part in the desktop session.
    SessionDetail::Join();
    TGuard G(Lock());
    auto Me = CurrentQueueLocked();
    TQueue& Q = *Me;
    // Brings messages that arrived on the thread port into the queue before it is read.
    SessionDetail::PullThreadPortLocked();
    auto Record = [&](const MSG& M) {
        Msg = M;
        // Only removal updates the time and position, so a peek without PM_REMOVE leaves
        // GetMessageTime and GetMessagePos alone.
        if (Remove) {
            Q.LastTime = M.time;
            Q.LastPos = M.pt;
        }
    };
    for (;;) {
        // Sent messages run first whatever the filter, and are never returned to the caller.
        if (!Q.Sent.empty()) {
            auto S = Q.Sent.front();
            Q.Sent.pop_front();
            G.unlock();
            RunSent(S, Q);
            G.lock();
            continue;
        }
        // The first posted message that passes the filter is taken. Earlier ones that fail stay
        // queued.
        for (auto It = Q.Posted.begin(); It != Q.Posted.end(); ++It) {
            if (!FilterOk(*It, Filter, Min, Max)) continue;
            Record(*It);
            if (Remove) Q.Posted.erase(It);
            return true;
        }
        if (!Q.Input.empty()) {
            // Only the front input event is considered. It is translated without the lock.
            const TInput E = Q.Input.front();
            G.unlock();
            MSG M{};
            const bool Keep = TranslateInput(E, M, Remove);
            G.lock();
            if (!Q.Input.empty() && Q.Input.front().Serial == E.Serial) {
                // Translation produced no message, so the event is dropped and the loop starts
                // over.
                if (!Keep) {
                    Q.Input.pop_front();
                    continue;
                }
                // If the filter rejects the message, the event stays at the front and the loop
                // goes on to quit, paint and timers. Input behind it is not examined.
                if (FilterOk(M, Filter, Min, Max)) {
                    if (Remove) {
                        std::copy(std::begin(E.Keys), std::end(E.Keys), std::begin(Q.Keys));
                        Q.Input.pop_front();
                    }
                    Record(M);
                    return true;
                }
            } else {
                continue;  // read meanwhile by a nested loop
            }
        }
        // The quit flag is reported only after posted messages and input. A peek without removal
        // leaves it set.
        if (Q.Quit && ((Min == 0 && Max == 0) || (WM_QUIT >= Min && WM_QUIT <= Max))) {
            MSG M{nullptr, WM_QUIT,        static_cast<WPARAM>(Q.QuitCode),
                  0,       GetTickCount(), Desktop().Cursor};
            if (Remove) Q.Quit = false;
            Record(M);
            return true;
        }
        // A filter of -1 excludes WM_PAINT. WM_PAINT is never removed here: it returns while the
        // window still needs painting.
        if (Filter != reinterpret_cast<HWND>(static_cast<intptr_t>(-1)) &&
            ((Min == 0 && Max == 0) || (WM_PAINT >= Min && WM_PAINT <= Max))) {
            if (HWND P = PaintCandidateLocked(DesktopLocked()->Children, Q.Thread, Filter)) {
                Record(MSG{P, WM_PAINT, 0, 0, GetTickCount(), Desktop().Cursor});
                return true;
            }
        }
        const uint64_t Now = GetTickCount64();
        for (TTimer& T : Q.Timers) {
            if (T.Due > Now) continue;
            MSG M{T.Window,       WM_TIMER,        T.Id, reinterpret_cast<LPARAM>(T.Proc),
                  GetTickCount(), Desktop().Cursor};
            if (!FilterOk(M, Filter, Min, Max)) continue;
            // On removal, the timer is rescheduled from now, so one due time yields one WM_TIMER.
            // A peek leaves it due.
            if (Remove) T.Due = Now + T.Elapse;
            Record(M);
            return true;
        }
        // A peek returns false instead of blocking.
        if (!Wait) return false;
        WaitLocked(G, Q, UINT64_MAX);
    }
}

}  // namespace UserDetail

// ---------------------------------------------------------------------------------------------

namespace {

// The top-level windows of the other processes of the session.
std::vector<HWND> PeerTopLevelWindows() {
    std::vector<HWND> List;
    for (const TZynSessionWindow& W : SessionDetail::AllPeerWindows()) List.push_back(W.Handle);
    return List;
}

// A broadcast: this process's top-level windows one after the other, then those of the other
// processes all at once (each process runs its share while we wait for the answers).
void Broadcast(UINT Msg, WPARAM wParam, LPARAM lParam, uint64_t TimeoutMs) {
    std::vector<HWND> List;
    {
        TGuard G(Lock());
        // The list is copied under the lock. Sends then run without it, and IsWindow skips windows
        // destroyed meanwhile.
        List = DesktopLocked()->Children;
    }
    for (HWND H : List)
        if (IsWindow(H)) SendTo(H, Msg, wParam, lParam);
    std::vector<bool> Answered;
    std::vector<LRESULT> Results;
    // The answers of other processes are collected and not used.
    SessionDetail::RemoteSendMany(PeerTopLevelWindows(), Msg, wParam, lParam, TimeoutMs, Answered,
                                  Results);
}

}  // namespace

LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    // A broadcast always returns 0.
    if (hWnd == HWND_BROADCAST) {
        Broadcast(Msg, wParam, lParam, UINT64_MAX);
        return 0;
    }
    if (SessionDetail::IsForeign(hWnd)) {
        bool Answered;
        return SessionDetail::RemoteSend(hWnd, Msg, wParam, lParam, UINT64_MAX, Answered);
    }
    return SendTo(hWnd, Msg, wParam, lParam);
}

LRESULT SendMessageTimeout(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT fuFlags,
                           UINT uTimeout, DWORD_PTR* lpdwResult) {
    // A window of this process answers at once (or, in another thread, as SendMessage does);
    // the time-out covers windows of other processes, whose threads we cannot look into.
    (void)fuFlags;
    if (hWnd == HWND_BROADCAST) {
        Broadcast(Msg, wParam, lParam, uTimeout);
        if (lpdwResult) *lpdwResult = 0;
        return TRUE;
    }
    if (SessionDetail::IsForeign(hWnd)) {
        bool Answered = false;
        const LRESULT R = SessionDetail::RemoteSend(hWnd, Msg, wParam, lParam, uTimeout, Answered);
        // Without an answer, the result is 0 and lpdwResult is not written.
        if (!Answered) return 0;
        if (lpdwResult) *lpdwResult = static_cast<DWORD_PTR>(R);
        return TRUE;
    }
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const LRESULT R = SendTo(hWnd, Msg, wParam, lParam);
    if (lpdwResult) *lpdwResult = static_cast<DWORD_PTR>(R);
    return TRUE;
}

BOOL PostMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    // A null hWnd posts a thread message to the calling thread.
    if (!hWnd) return PostThreadMessage(GetCurrentThreadId(), Msg, wParam, lParam);
    if (SessionDetail::IsForeign(hWnd)) return SessionDetail::RemotePost(hWnd, Msg, wParam, lParam);
    // For a broadcast, other processes are posted to first, then this process's top-level windows.
    if (hWnd == HWND_BROADCAST)
        for (HWND H : PeerTopLevelWindows()) SessionDetail::RemotePost(H, Msg, wParam, lParam);
    TGuard G(Lock());
    std::vector<HWND> Targets;
    if (hWnd == HWND_BROADCAST)
        Targets = DesktopLocked()->Children;
    else
        Targets.push_back(hWnd);
    bool Any = false;
    for (HWND H : Targets) {
        // A broadcast uses FindLocked, so a window that has gone sets no error.
        TWnd* W = hWnd == HWND_BROADCAST ? FindLocked(H) : CheckLocked(H);
        if (!W) continue;
        auto Q = QueueOfLocked(W->Thread);
        if (!Q || !Q->Alive) continue;
        Q->Posted.push_back(MSG{H, Msg, wParam, lParam, GetTickCount(), Desktop().Cursor});
        WakeLocked(*Q);
        Any = true;
    }
    // A broadcast always reports TRUE, even with no local targets.
    return Any || hWnd == HWND_BROADCAST ? TRUE : FALSE;
}

BOOL PostThreadMessage(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
    TGuard G(Lock());
    // For the calling thread, a queue is created if needed. Other threads must already have one.
    auto Q = idThread == GetCurrentThreadId() ? CurrentQueueLocked() : QueueOfLocked(idThread);
    if (!Q || !Q->Alive) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    Q->Posted.push_back(MSG{nullptr, Msg, wParam, lParam, GetTickCount(), Desktop().Cursor});
    WakeLocked(*Q);
    return TRUE;
}

void PostQuitMessage(int nExitCode) {
    TGuard G(Lock());
    auto Q = CurrentQueueLocked();
    // A flag, not a posted message. A second call before it is read overwrites the code.
    Q->Quit = true;
    Q->QuitCode = nExitCode;
    WakeLocked(*Q);
}

BOOL GetMessage(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    if (!lpMsg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    // A filter of -1 (thread messages only) is accepted without a window check.
    if (hWnd && hWnd != reinterpret_cast<HWND>(static_cast<intptr_t>(-1)) && !IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    ReadMessage(*lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true, true);
    // Only WM_QUIT gives FALSE. ReadMessage's result is not checked, since a blocking read returns
    // only with a message.
    return lpMsg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessage(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    if (!lpMsg) return FALSE;
    return ReadMessage(*lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0,
                       false)
               ? TRUE
               : FALSE;
}

LRESULT DispatchMessage(const MSG* lpMsg) {
    if (!lpMsg) return 0;
    // A timer with a callback calls it directly, and the window procedure does not see the
    // message.
    if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
        auto Proc = reinterpret_cast<TIMERPROC>(lpMsg->lParam);
        Proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, GetTickCount());
        return 0;
    }
    if (!lpMsg->hwnd) return 0;
    WNDPROC Proc;
    {
        TGuard G(Lock());
        TWnd* W = CheckLocked(lpMsg->hwnd);
        if (!W) return 0;
        // Windows of other threads are refused with ERROR_ACCESS_DENIED.
        if (W->Thread != GetCurrentThreadId()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
        Proc = W->Proc;
        // Painting is cleared before the call. Validate then acts only if it is still false
        // afterwards.
        if (lpMsg->message == WM_PAINT) W->Painting = false;
    }
    if (lpMsg->message != WM_PAINT)
        return CallWindowProc(Proc, lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
    // A window procedure that does not validate its update region would get WM_PAINT for
    // ever: what it left unpainted without calling BeginPaint counts as painted.
    auto Validate = [&] {
        TGuard G(Lock());
        TWnd* W = FindLocked(lpMsg->hwnd);
        if (W && W->HasUpdate && !W->Painting) ClearUpdateLocked(*W);
        if (W && !W->Painting) W->NcDirty = false;
    };
    LRESULT R;
    try {
        R = CallWindowProc(Proc, lpMsg->hwnd, WM_PAINT, lpMsg->wParam, lpMsg->lParam);
    } catch (...) {
        Validate();
        throw;
    }
    Validate();
    return R;
}

BOOL WaitMessage() {
    // Blocks until any queue status bit is set.
    return MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0
               ? TRUE
               : FALSE;
}

DWORD GetQueueStatus(UINT flags) {
    TGuard G(Lock());
    const UINT S = StatusLocked(*CurrentQueueLocked()) & flags;
    // The same bits fill both words. With QS_KEY asked and a key queued, the result is QS_KEY |
    // QS_KEY << 16.
    return static_cast<DWORD>(S | (S << 16));
}

DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE*, BOOL, DWORD dwMilliseconds,
                                DWORD dwWakeMask) {
    // Handles are not supported: any nCount above 0 fails.
    if (nCount > 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    const uint64_t Deadline =
        dwMilliseconds == INFINITE ? UINT64_MAX : GetTickCount64() + dwMilliseconds;
    TGuard G(Lock());
    auto Q = CurrentQueueLocked();
    for (;;) {
        // With nCount 0, success is WAIT_OBJECT_0.
        if (StatusLocked(*Q) & dwWakeMask) return WAIT_OBJECT_0 + nCount;
        if (GetTickCount64() >= Deadline) return WAIT_TIMEOUT;
        WaitLocked(G, *Q, Deadline);
    }
}

DWORD GetMessageTime() {
    TGuard G(Lock());
    // From the last message that was removed.
    return CurrentQueueLocked()->LastTime;
}

DWORD GetMessagePos() {
    TGuard G(Lock());
    const POINT P = CurrentQueueLocked()->LastPos;
    return static_cast<DWORD>(MAKELPARAM(P.x, P.y));
}

BOOL InSendMessage() {
    TGuard G(Lock());
    // True while a message sent from another thread runs in this one.
    return CurrentQueueLocked()->InSend > 0 ? TRUE : FALSE;
}

UINT RegisterWindowMessage(const char* lpString) {
    if (!lpString || !*lpString) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Registered messages stay for the life of the process: add the atom once only.
    static std::mutex* RegisterLock = new std::mutex;
    // Serializes the find-then-add, so two threads registering one string get one atom.
    std::lock_guard<std::mutex> L(*RegisterLock);
    // An existing atom at or above 0xC000 is returned as it is. Otherwise a new atom is added.
    if (ATOM Existing = GlobalFindAtom(lpString); Existing >= 0xC000) return Existing;
    return GlobalAddAtom(lpString);
}

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    TGuard G(Lock());
    std::shared_ptr<TQueue> Q;
    if (hWnd) {
        TWnd* W = CheckLocked(hWnd);
        if (!W) return 0;
        if (W->Thread != GetCurrentThreadId()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
    }
    Q = CurrentQueueLocked();
    // Elapse is clamped to at least USER_TIMER_MINIMUM and at most 0x7FFFFFFF ms.
    const UINT Elapse = std::clamp<UINT>(uElapse, USER_TIMER_MINIMUM, 0x7FFFFFFF);
    UINT_PTR Id = nIDEvent;
    auto It = Q->Timers.end();
    // A timer with the same window and id is replaced and rescheduled, not duplicated.
    if (hWnd || nIDEvent)
        It = std::find_if(Q->Timers.begin(), Q->Timers.end(),
                          [&](const TTimer& T) { return T.Window == hWnd && T.Id == nIDEvent; });
    // A new window-less timer ignores nIDEvent and gets a fresh id. The loop skips ids already in
    // use.
    if (!hWnd && It == Q->Timers.end()) {
        do {
            Id = ++NextTimerId;
        } while (std::any_of(Q->Timers.begin(), Q->Timers.end(),
                             [&](const TTimer& T) { return !T.Window && T.Id == Id; }));
    }
    TTimer T{hWnd, Id, Elapse, lpTimerFunc, GetTickCount64() + Elapse};
    if (It != Q->Timers.end())
        *It = T;
    else
        Q->Timers.push_back(T);
    WakeLocked(*Q);
    // A window timer with id 0 reports 1 for success.
    return hWnd ? (Id ? Id : 1) : Id;
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
    TGuard G(Lock());
    std::shared_ptr<TQueue> Q;
    if (hWnd) {
        TWnd* W = FindLocked(hWnd);
        // A window's timer is looked for in its own thread's queue, which may belong to another
        // thread.
        Q = W ? QueueOfLocked(W->Thread) : nullptr;
    } else {
        Q = CurrentQueueLocked();
    }
    if (!Q) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    auto It = std::find_if(Q->Timers.begin(), Q->Timers.end(),
                           [&](const TTimer& T) { return T.Window == hWnd && T.Id == uIDEvent; });
    if (It == Q->Timers.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Q->Timers.erase(It);
    return TRUE;
}

BOOL ZynSetQueueWaiter(DWORD Thread, TZynQueueWaiter* Waiter) {
    TGuard G(Lock());
    auto Q = Thread == GetCurrentThreadId() ? CurrentQueueLocked() : QueueOfLocked(Thread);
    if (!Q) return FALSE;
    // A null Waiter returns the queue to its own waits.
    Q->Waiter = Waiter;
    return TRUE;
}

int ZynPumpMessages() {
    int Count = 0;
    MSG M;
    while (PeekMessage(&M, nullptr, 0, 0, PM_REMOVE)) {
        // WM_QUIT is not counted.
        if (M.message == WM_QUIT) {
            // Leave the quit for the loop that owns the thread.
            PostQuitMessage(static_cast<int>(M.wParam));
            break;
        }
        TranslateMessage(&M);
        DispatchMessage(&M);
        ++Count;
    }
    return Count;
}
