// TThread: a thread of the class library, and the hand-over of calls to the main thread.
//
// The suite's threads only sleep, wait and hand results to the main thread, so suspension is
// cooperative: Suspend takes effect when the thread next reaches Sleep, WaitForReadable,
// Synchronize or CheckSuspended, and it stays there until Resume.
//
// Create threads with new and destroy them with delete (or a unique_ptr): delete stops the
// thread before any part of the object is destroyed. A thread created running starts when its
// creator next reaches a point where the object is known to be complete (see docs/classes.md):
// its next CheckSynchronize, or any Resume, WaitFor or delete of the thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <thread>

#include "platform/classes/events.h"
#include "platform/classes/typinfo.h"
#include "platform/rtl/object.h"
#include "platform/rtl/types.h"

ZYN_ENUM(TThreadPriority, tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical);

enum TWaitResult { wrSignaled, wrTimeout, wrAbandoned, wrError };

namespace ThreadDetail {
struct TSyncRequest;
}

class TThread : public TObject {
public:
    explicit TThread(bool CreateSuspended);
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;
    ~TThread() override;
    // delete runs here first: it ends the thread while the derived parts are still alive.
    static void operator delete(TThread* Self, std::destroying_delete_t);
    // The allocation pair for new: the plain delete frees the memory when a constructor
    // throws, the destroying one above serves every delete expression.
    static void* operator new(std::size_t Size);
    static void operator delete(void* Block);

    void Resume();
    void Suspend();
    void Terminate();
    // Waits until Execute and OnTerminate are done and returns ReturnValue. On the main thread
    // it keeps running the calls other threads hand over with Synchronize.
    Cardinal WaitFor();

    bool GetSuspended() const;
    void SetSuspended(bool Value);
    bool GetTerminated() const;
    bool GetFinished() const;
    TThreadPriority GetPriority() const;
    void SetPriority(TThreadPriority Value);
    bool GetFreeOnTerminate() const;
    void SetFreeOnTerminate(bool Value);
    Integer GetReturnValue() const;
    // The native thread handle and the system's thread id.
    uintptr_t GetHandle() const { return FHandle; }
    Cardinal GetThreadID() const { return FThreadID; }
    TNotifyEvent GetOnTerminate() const;
    void SetOnTerminate(TNotifyEvent Value);
    // The exception that escaped Execute, if any.
    std::exception_ptr GetFatalException() const;

protected:
    virtual void Execute() = 0;
    // Runs OnTerminate in the main thread; called in the thread after Execute.
    virtual void DoTerminate();
    void SetReturnValue(Integer Value);

    // Runs Method in the main thread and waits for it; an exception it raises is raised again
    // here. Once the thread is being destroyed, Method is no longer run.
    void Synchronize(std::function<void()> Method);
    // Sleeps, returning early when the thread is terminated; a suspension point.
    void Sleep(Cardinal Milliseconds);
    // Waits until the descriptor is readable (wrSignaled), the time-out passes (wrTimeout) or
    // the thread is terminated (wrAbandoned); wrError when the descriptor cannot be polled.
    // A suspension point. A Timeout of 0xFFFFFFFF (INFINITE) waits without limit.
    TWaitResult WaitForReadable(int Fd, Cardinal Timeout);
    // Stops here while the thread is suspended.
    void CheckSuspended();

private:
    friend bool CheckSynchronize(int Timeout);
    static void StartPending(Cardinal Creator);
    void ThreadMain();
    void StartLocked();
    void Shutdown(bool ObjectComplete);

    std::thread FThread;
    uintptr_t FHandle = 0;
    Cardinal FThreadID = 0;
    Cardinal FCreatorID = 0;
    int FWakeFd = -1;  // an eventfd that interrupts WaitForReadable on Terminate
    // All state below is guarded by the process-wide synchronisation lock.
    std::condition_variable FCond;
    bool FStarted = false;
    bool FPendingStart = false;
    bool FSuspended = false;
    bool FTerminated = false;
    bool FFinished = false;
    bool FDestroying = false;
    bool FShutDown = false;
    bool FSkipExecute = false;
    bool FFreeOnTerminate = false;
    TThreadPriority FPriority = tpNormal;
    Integer FReturnValue = 0;
    TNotifyEvent FOnTerminate;
    std::exception_ptr FFatalException;
    std::shared_ptr<ThreadDetail::TSyncRequest> FSyncRequest;
};

// The main (GUI) thread: Synchronize hands calls over to it.
extern Cardinal MainThreadID;
// Called, from the thread that queued it, whenever a Synchronize call is waiting, so that a
// message loop blocked in its wait can wake and call CheckSynchronize. Set it before threads
// run; it is read without a lock.
extern std::function<void()> WakeMainThread;
// Runs, on the main thread, the calls queued by Synchronize, waiting up to Timeout ms for one
// when none is queued; returns whether any ran. Raises EThread on another thread.
bool CheckSynchronize(int Timeout = 0);
