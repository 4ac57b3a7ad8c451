// TZYNCmdPipe: runs a console program without a window, feeds its standard input and hands
// what it writes on standard output and standard error to the application as events.
#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include "platform/classes/component.h"
#include "platform/classes/thread.h"
#include "platform/win32/process.h"
#include "system/zynsystemclass.h"

// One chunk of output; Sender is the reader thread.
using TZYNReadPipeEvent = std::function<void(TObject* Sender, const String& aData)>;
ZYN_EVENT_TYPE(TZYNReadPipeEvent);

class TZYNCmdPipe;

// The reader: owns the three pipes and waits on them and on the child; every chunk is handed
// to the GUI thread.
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
    // Reads what waits in Pipe as chunks of up to 1,023 bytes and fires the event with each, in
    // the GUI thread; false when nothing was waiting.
    bool ReadChunk(HANDLE Pipe, bool IsError);
    void DeliverChunks(bool IsError);

    TZYNCmdPipe* FPipe;
    HANDLE FProcess = nullptr;
    HANDLE FStdOutRead = nullptr, FStdOutWrite = nullptr;
    HANDLE FStdInRead = nullptr, FStdInWrite = nullptr;
    HANDLE FStdErrRead = nullptr, FStdErrWrite = nullptr;
    std::vector<String> FChunks;  // the chunks being handed over inside Synchronize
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
    PROCESS_INFORMATION FProcessInfo{};
    std::atomic<DWORD> FExitCode{STILL_ACTIVE};
    TZYNCmdThread* FReader = nullptr;
    TZYNReadPipeEvent FOnReceiveData;
    TZYNReadPipeEvent FOnErrorData;
    TNotifyEvent FOnFinished;
};
