// TZYNCmdPipe: runs a console program without a window, feeds its standard input and hands
// what it writes on standard output and standard error to the application as events.
#pragma once

#include <atomic>
#include <functional>

#include "platform/classes/component.h"
#include "platform/classes/thread.h"
#include "platform/win32/process.h"
#include "system/zynsystemclass.h"

// One chunk of output; Sender is the reader thread.
using TZYNReadPipeEvent = std::function<void(TObject* Sender, const String& aData)>;
ZYN_EVENT_TYPE(TZYNReadPipeEvent);

class TZYNCmdPipe;
class TZYNCmdDelivery;

// The reader: owns the three pipes and waits on them and on the child. What it reads goes to a
// queue that a second thread hands to the GUI thread, so reading goes on while the GUI thread
// delivers.
class TZYNCmdThread : public TThread {
public:
    // Created suspended, with new pipes; the component's exit code becomes STILL_ACTIVE.
    explicit TZYNCmdThread(TZYNCmdPipe* APipe);
    // Closes all six pipe handles.
    ~TZYNCmdThread() override;

    // Writes the text (up to its first #0) to the child's standard input, whole.
    void SendData(const String& Text);

    // The child to watch; set before the reader is resumed, so the reader keeps its own copy
    // while the component may let go of its handles.
    void SetProcess(HANDLE Process) { FProcess = Process; }
    HANDLE GetChildStdIn() const { return FStdInRead; }
    HANDLE GetChildStdOut() const { return FStdOutWrite; }
    HANDLE GetChildStdErr() const { return FStdErrWrite; }

protected:
    void Execute() override;

private:
    friend class TZYNCmdDelivery;
    // Reads a block of what waits in Pipe and queues it for delivery; false when nothing was
    // waiting.
    bool ReadBlock(HANDLE Pipe, bool IsError);

    TZYNCmdPipe* FPipe;
    TZYNCmdDelivery* FDelivery;
    HANDLE FProcess = nullptr;
    HANDLE FStdOutRead = nullptr, FStdOutWrite = nullptr;
    HANDLE FStdInRead = nullptr, FStdInWrite = nullptr;
    HANDLE FStdErrRead = nullptr, FStdErrWrite = nullptr;
};

class TZYNCmdPipe : public TComponent {
    ZYN_PUBLISHED
public:
    explicit TZYNCmdPipe(TComponent* AOwner);
    ~TZYNCmdPipe() override;

    // Starts CommandLine in CurrentDirectory (empty: this process's). Raises Exception "Could
    // not created new process" when the program cannot be started.
    void Execute(const String& CommandLine, const String& CurrentDirectory);
    // Passes Text to the running program's standard input; nothing happens without one.
    void SendData(const String& Text);
    // A reader exists that is neither paused nor ended.
    bool GetIsActive() const;
    // Fires OnReceiveData with the component as Sender.
    void ReceiveData(const String& Text);
    // Fires OnFinished, then ends the reader.
    void FinishProcess();
    // Lets go of the current child (without ending it) and the reader.
    void RemoveProcessors();

    // STILL_ACTIVE (259) while the program runs, then its exit code.
    DWORD GetExitCode() const { return FExitCode; }

    TZYNReadPipeEvent GetOnReceiveData() const { return FOnReceiveData; }
    void SetOnReceiveData(TZYNReadPipeEvent Value) { FOnReceiveData = std::move(Value); }
    TZYNReadPipeEvent GetOnErrorData() const { return FOnErrorData; }
    void SetOnErrorData(TZYNReadPipeEvent Value) { FOnErrorData = std::move(Value); }
    TNotifyEvent GetOnFinished() const { return FOnFinished; }
    void SetOnFinished(TNotifyEvent Value) { FOnFinished = std::move(Value); }

private:
    friend class TZYNCmdThread;
    friend class TZYNCmdDelivery;
    PROCESS_INFORMATION FProcessInfo{};
    std::atomic<DWORD> FExitCode{STILL_ACTIVE};
    TZYNCmdThread* FReader = nullptr;
    TZYNReadPipeEvent FOnReceiveData;
    TZYNReadPipeEvent FOnErrorData;
    TNotifyEvent FOnFinished;
};
