#include "platform/classes/thread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <deque>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"

// A call handed to the main thread. It is shared by the waiting thread and the main thread,
// because either may be the last to let go of it (see Shutdown).
struct ThreadDetail::TSyncRequest {
    std::function<void()> Method;
    std::condition_variable Cond;
    std::exception_ptr Error;
    bool Running = false;
    bool Done = false;
};

using ThreadDetail::TSyncRequest;

Cardinal MainThreadID = static_cast<Cardinal>(getpid());
std::function<void()> WakeMainThread;

namespace {

// One lock guards the queue and the state of every thread: the threads of the suite are few
// and hold it only for moments, and a single lock keeps the hand-over free of lock-order
// questions. The objects are never destroyed, so a detached thread that ends while the process
// exits still finds them.
std::mutex& SyncLock() {
    static auto* Lock = new std::mutex;
    return *Lock;
}

// Signalled when a call is queued and when a thread finishes: what the main thread waits for.
std::condition_variable& MainCond() {
    static auto* Cond = new std::condition_variable;
    return *Cond;
}

std::deque<std::shared_ptr<TSyncRequest>>& SyncQueue() {
    static auto* Queue = new std::deque<std::shared_ptr<TSyncRequest>>;
    return *Queue;
}

// Threads created running whose constructors may not have finished yet.
std::vector<TThread*>& PendingThreads() {
    static auto* Pending = new std::vector<TThread*>;
    return *Pending;
}

Cardinal ThisThreadID() {
    thread_local const Cardinal Id = static_cast<Cardinal>(gettid());
    return Id;
}

bool InMainThread() {
    return ThisThreadID() == MainThreadID;
}

// Runs the oldest queued call with the lock released. The caller holds the lock and has
// checked that the queue is not empty.
void RunOneLocked(std::unique_lock<std::mutex>& Lock) {
    std::shared_ptr<TSyncRequest> Request = SyncQueue().front();
    SyncQueue().pop_front();
    Request->Running = true;
    Lock.unlock();
    std::exception_ptr Error;
    try {
        Request->Method();
    } catch (...) {
        Error = std::current_exception();
    }
    Lock.lock();
    Request->Running = false;
    // Done already set means the thread was released while the call ran: nobody waits for
    // the result any more.
    if (!Request->Done) {
        Request->Error = Error;
        Request->Done = true;
        Request->Cond.notify_all();
    }
}

const int NiceOf[] = {19, 10, 5, 0, -5, -10, -20};

}  // namespace

TThread::TThread(bool CreateSuspended) {
    FCreatorID = ThisThreadID();
    FSuspended = CreateSuspended;
    FWakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (FWakeFd < 0) {
        const int Code = errno;
        throw EThread(Format(SThreadCreateError, {std::system_category().message(Code)}));
    }
    try {
        FThread = std::thread([this] { ThreadMain(); });
    } catch (const std::system_error& E) {
        close(FWakeFd);
        throw EThread(Format(SThreadCreateError, {E.code().message()}));
    }
    FHandle = static_cast<uintptr_t>(FThread.native_handle());
    std::unique_lock<std::mutex> Lock(SyncLock());
    FCond.wait(Lock, [this] { return FThreadID != 0; });
    // The derived constructors have not run yet: a thread created running starts once its
    // creator is known to be past them.
    if (!CreateSuspended) {
        FPendingStart = true;
        PendingThreads().push_back(this);
    }
}

TThread::~TThread() {
    // Reached through delete, Shutdown has already run. Otherwise the derived parts are gone,
    // and a thread that never started must not start now.
    Shutdown(false);
    close(FWakeFd);
}

void TThread::operator delete(TThread* Self, std::destroying_delete_t) {
    Self->Shutdown(true);
    void* Block = dynamic_cast<void*>(Self);
    Self->~TThread();
    ::operator delete(Block);
}

void* TThread::operator new(std::size_t Size) {
    return ::operator new(Size);
}

void TThread::operator delete(void* Block) {
    ::operator delete(Block);
}

void TThread::StartLocked() {
    if (FPendingStart) {
        auto& Pending = PendingThreads();
        Pending.erase(std::remove(Pending.begin(), Pending.end(), this), Pending.end());
        FPendingStart = false;
    }
    FStarted = true;
    FCond.notify_all();
}

void TThread::StartPending(Cardinal Creator) {
    std::lock_guard<std::mutex> Lock(SyncLock());
    std::vector<TThread*> Ready;
    for (TThread* Thread : PendingThreads())
        if (Thread->FCreatorID == Creator) Ready.push_back(Thread);
    for (TThread* Thread : Ready) Thread->StartLocked();
}

void TThread::ThreadMain() {
    {
        std::unique_lock<std::mutex> Lock(SyncLock());
        FThreadID = ThisThreadID();
        FCond.notify_all();
        FCond.wait(Lock, [this] { return FStarted; });
        if (FPriority != tpNormal) setpriority(PRIO_PROCESS, FThreadID, NiceOf[FPriority]);
    }
    bool SkipExecute;
    {
        std::lock_guard<std::mutex> Lock(SyncLock());
        SkipExecute = FSkipExecute;
    }
    if (!SkipExecute) {
        try {
            Execute();
        } catch (...) {
            std::lock_guard<std::mutex> Lock(SyncLock());
            FFatalException = std::current_exception();
        }
        try {
            DoTerminate();
        } catch (...) {
            std::lock_guard<std::mutex> Lock(SyncLock());
            if (!FFatalException) FFatalException = std::current_exception();
        }
    }
    bool FreeThread;
    {
        std::lock_guard<std::mutex> Lock(SyncLock());
        FreeThread = FFreeOnTerminate && !FShutDown;
        FFinished = true;
        FCond.notify_all();
        MainCond().notify_all();
    }
    // Past this point the object may already be gone unless it is ours to free.
    if (FreeThread) delete this;
}

void TThread::DoTerminate() {
    if (!GetOnTerminate()) return;
    Synchronize([this] {
        TNotifyEvent Handler = GetOnTerminate();
        if (Handler) Handler(this);
    });
}

void TThread::Resume() {
    std::lock_guard<std::mutex> Lock(SyncLock());
    FSuspended = false;
    if (!FStarted) StartLocked();
    FCond.notify_all();
}

void TThread::Suspend() {
    std::unique_lock<std::mutex> Lock(SyncLock());
    if (FPendingStart) {
        // Not started yet: it now waits for Resume, like a thread created suspended.
        auto& Pending = PendingThreads();
        Pending.erase(std::remove(Pending.begin(), Pending.end(), this), Pending.end());
        FPendingStart = false;
    }
    FSuspended = true;
    // A thread that suspends itself stops at once.
    if (ThisThreadID() == FThreadID) FCond.wait(Lock, [this] { return !FSuspended; });
}

void TThread::Terminate() {
    {
        std::lock_guard<std::mutex> Lock(SyncLock());
        FTerminated = true;
        FCond.notify_all();
    }
    const uint64_t One = 1;
    // The counter cannot overflow from these few writes; a failed write only delays the wake.
    [[maybe_unused]] ssize_t Written = write(FWakeFd, &One, sizeof One);
}

Cardinal TThread::WaitFor() {
    std::unique_lock<std::mutex> Lock(SyncLock());
    if (ThisThreadID() == FThreadID) throw EThread("A thread cannot wait for itself");
    if (FPendingStart) StartLocked();
    if (InMainThread()) {
        while (!FFinished) {
            if (!SyncQueue().empty())
                RunOneLocked(Lock);
            else
                MainCond().wait(Lock);
        }
    } else {
        FCond.wait(Lock, [this] { return FFinished; });
    }
    return static_cast<Cardinal>(FReturnValue);
}

void TThread::Shutdown(bool ObjectComplete) {
    std::unique_lock<std::mutex> Lock(SyncLock());
    if (FShutDown) return;
    FShutDown = true;
    FDestroying = true;
    FTerminated = true;
    if (std::this_thread::get_id() == FThread.get_id()) {
        // Freed by the thread itself (FreeOnTerminate), after it finished.
        Lock.unlock();
        FThread.detach();
        return;
    }
    if (!ObjectComplete && !FStarted) FSkipExecute = true;
    // Take back the call the thread is waiting for, so the object being destroyed is not
    // called back from its dying thread; its Synchronize returns without running it.
    if (std::shared_ptr<TSyncRequest> Request = FSyncRequest) {
        if (!Request->Running) {
            auto& Queue = SyncQueue();
            Queue.erase(std::remove(Queue.begin(), Queue.end(), Request), Queue.end());
            Request->Done = true;
            Request->Cond.notify_all();
        } else if (InMainThread()) {
            // The call is running below us on this very stack and destroys its own thread:
            // waiting for the thread would wait for ourselves, so release it now.
            Request->Done = true;
            Request->Cond.notify_all();
        }
    }
    FCond.notify_all();
    Lock.unlock();
    Terminate();
    Resume();
    WaitFor();
    FThread.join();
}

bool TThread::GetSuspended() const {
    std::lock_guard<std::mutex> Lock(SyncLock());
    return FSuspended;
}

void TThread::SetSuspended(bool Value) {
    if (Value)
        Suspend();
    else
        Resume();
}

bool TThread::GetTerminated() const {
    std::lock_guard<std::mutex> Lock(SyncLock());
    return FTerminated;
}

bool TThread::GetFinished() const {
    std::lock_guard<std::mutex> Lock(SyncLock());
    return FFinished;
}

TThreadPriority TThread::GetPriority() const {
    std::lock_guard<std::mutex> Lock(SyncLock());
    return FPriority;
}

void TThread::SetPriority(TThreadPriority Value) {
    std::lock_guard<std::mutex> Lock(SyncLock());
    FPriority = Value;
    // Raising the priority needs privileges the process may not have; the stored value is
    // what the property reports either way.
    if (FStarted && !FFinished) setpriority(PRIO_PROCESS, FThreadID, NiceOf[Value]);
}

bool TThread::GetFreeOnTerminate() const {
    std::lock_guard<std::mutex> Lock(SyncLock());
    return FFreeOnTerminate;
}

void TThread::SetFreeOnTerminate(bool Value) {
    std::lock_guard<std::mutex> Lock(SyncLock());
    FFreeOnTerminate = Value;
}

Integer TThread::GetReturnValue() const {
    std::lock_guard<std::mutex> Lock(SyncLock());
    return FReturnValue;
}

void TThread::SetReturnValue(Integer Value) {
    std::lock_guard<std::mutex> Lock(SyncLock());
    FReturnValue = Value;
}

TNotifyEvent TThread::GetOnTerminate() const {
    std::lock_guard<std::mutex> Lock(SyncLock());
    return FOnTerminate;
}

void TThread::SetOnTerminate(TNotifyEvent Value) {
    std::lock_guard<std::mutex> Lock(SyncLock());
    FOnTerminate = std::move(Value);
}

std::exception_ptr TThread::GetFatalException() const {
    std::lock_guard<std::mutex> Lock(SyncLock());
    return FFatalException;
}

void TThread::Synchronize(std::function<void()> Method) {
    if (InMainThread()) {
        Method();
        return;
    }
    CheckSuspended();
    auto Request = std::make_shared<TSyncRequest>();
    Request->Method = std::move(Method);
    {
        std::lock_guard<std::mutex> Lock(SyncLock());
        if (FDestroying) return;
        FSyncRequest = Request;
        SyncQueue().push_back(Request);
        MainCond().notify_all();
    }
    if (WakeMainThread) WakeMainThread();
    std::exception_ptr Error;
    {
        std::unique_lock<std::mutex> Lock(SyncLock());
        Request->Cond.wait(Lock, [&] { return Request->Done; });
        FSyncRequest.reset();
        Error = Request->Error;
    }
    if (Error) std::rethrow_exception(Error);
}

void TThread::CheckSuspended() {
    StartPending(ThisThreadID());
    std::unique_lock<std::mutex> Lock(SyncLock());
    FCond.wait(Lock, [this] { return !FSuspended; });
}

void TThread::Sleep(Cardinal Milliseconds) {
    CheckSuspended();
    {
        std::unique_lock<std::mutex> Lock(SyncLock());
        FCond.wait_for(Lock, std::chrono::milliseconds(Milliseconds),
                       [this] { return FTerminated; });
    }
    // Suspended while asleep: stay here rather than go on to the next step.
    CheckSuspended();
}

TWaitResult TThread::WaitForReadable(int Fd, Cardinal Timeout) {
    CheckSuspended();
    using Clock = std::chrono::steady_clock;
    const bool Forever = Timeout == 0xFFFFFFFF;
    const Clock::time_point Deadline = Clock::now() + std::chrono::milliseconds(Timeout);
    pollfd Fds[2] = {{Fd, POLLIN, 0}, {FWakeFd, POLLIN, 0}};
    TWaitResult Result;
    for (;;) {
        int Wait = -1;
        if (!Forever) {
            const auto Left =
                std::chrono::ceil<std::chrono::milliseconds>(Deadline - Clock::now()).count();
            Wait = static_cast<int>(std::clamp<long long>(Left, 0, INT_MAX));
        }
        const int Ready = poll(Fds, 2, Wait);
        if (Ready < 0 && errno == EINTR) continue;
        if (Ready < 0)
            Result = wrError;
        else if (Fds[1].revents != 0)
            Result = wrAbandoned;  // the wake counter is never drained: Terminate is final
        else if (Fds[0].revents & (POLLERR | POLLNVAL))
            Result = wrError;
        else if (Fds[0].revents != 0)
            Result = wrSignaled;
        else
            Result = wrTimeout;
        break;
    }
    CheckSuspended();
    return Result;
}

bool CheckSynchronize(int Timeout) {
    if (!InMainThread())
        throw EThread("CheckSynchronize called from a thread that is not the main thread");
    TThread::StartPending(MainThreadID);
    std::unique_lock<std::mutex> Lock(SyncLock());
    if (SyncQueue().empty() && Timeout > 0)
        MainCond().wait_for(Lock, std::chrono::milliseconds(Timeout),
                            [] { return !SyncQueue().empty(); });
    // Only the calls queued so far: a thread that keeps synchronising cannot hold us here.
    size_t Count = SyncQueue().size();
    bool Ran = false;
    while (Count-- > 0 && !SyncQueue().empty()) {
        RunOneLocked(Lock);
        Ran = true;
    }
    return Ran;
}
