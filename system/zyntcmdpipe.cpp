#include "system/zyntcmdpipe.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/classes/published.h"
#include "system/zynsystemconst.h"

ZYN_PROPERTIES(TZYNCmdPipe, TComponent) {
    using C = TZYNCmdPipe;
    P.Add("OnReceiveData", &C::GetOnReceiveData, &C::SetOnReceiveData);
    P.Add("OnErrorData", &C::GetOnErrorData, &C::SetOnErrorData);
    P.Add("OnFinished", &C::GetOnFinished, &C::SetOnFinished);
}

namespace {

// Each OnReceiveData / OnErrorData carries at most this many bytes.
constexpr size_t ChunkSize = 1023;
// The reader takes up to this much at a time, and queues at most QueueLimit bytes ahead of
// the GUI thread (it waits while the queue is full).
constexpr DWORD BlockSize = 256 * 1024;
constexpr size_t QueueLimit = 8 * 1024 * 1024;
constexpr DWORD SecurityAttributesSize = 12;
// How long the reader waits for output before it looks at its own state again.
constexpr DWORD ReaderWaitMs = 100;

void MakePipe(HANDLE& Read, HANDLE& Write) {
    SECURITY_ATTRIBUTES Sa{SecurityAttributesSize, nullptr, TRUE};
    if (!CreatePipe(&Read, &Write, &Sa, 0)) Read = Write = nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The delivery thread: hands what the reader queued to the GUI thread, in order, each block
// cut into events of at most ChunkSize bytes; the end of the program comes last.

class TZYNCmdDelivery : public TThread {
public:
    explicit TZYNCmdDelivery(TZYNCmdThread* AReader) : TThread(false), FReader(AReader) {}

    // Queues a block; waits while the queue is full. False when the reader is let go of.
    bool Push(String Data, bool IsError) {
        std::unique_lock<std::mutex> Lock(FLock);
        while (FQueued >= QueueLimit) {
            if (FReader->GetTerminated()) return false;
            FCond.wait_for(Lock, std::chrono::milliseconds(10));
        }
        FQueued += Data.size();
        FQueue.push_back({std::move(Data), IsError, false});
        FCond.notify_all();
        return true;
    }
    // Queues the end of the program: OnFinished after everything read before.
    void PushFinish() {
        std::lock_guard<std::mutex> Lock(FLock);
        FQueue.push_back({String(), false, true});
        FCond.notify_all();
    }
    void Stop() {
        std::lock_guard<std::mutex> Lock(FLock);
        Terminate();
        FCond.notify_all();
    }

protected:
    void Execute() override {
        for (;;) {
            std::deque<TItem> Batch;
            {
                std::unique_lock<std::mutex> Lock(FLock);
                FCond.wait(Lock, [this] { return !FQueue.empty() || GetTerminated(); });
                if (GetTerminated()) return;
                Batch.swap(FQueue);
                FQueued = 0;
                FCond.notify_all();
            }
            Synchronize([this, &Batch] { Deliver(Batch); });
        }
    }

private:
    struct TItem {
        String Data;
        bool IsError;
        bool Finish;
    };

    // In the GUI thread. Nothing is delivered once the component let go of the reader.
    void Deliver(const std::deque<TItem>& Batch) {
        TZYNCmdPipe* Pipe = FReader->FPipe;
        for (const TItem& Item : Batch) {
            if (Item.Finish) {
                if (!FReader->GetTerminated()) Pipe->FinishProcess();
                return;
            }
            for (size_t At = 0; At < Item.Data.size(); At += ChunkSize) {
                if (FReader->GetTerminated()) return;
                const TZYNReadPipeEvent& Event =
                    Item.IsError ? Pipe->FOnErrorData : Pipe->FOnReceiveData;
                if (Event) Event(FReader, Item.Data.substr(At, ChunkSize));
            }
        }
    }

    TZYNCmdThread* FReader;
    std::mutex FLock;
    std::condition_variable FCond;
    std::deque<TItem> FQueue;
    size_t FQueued = 0;
};

// ---------------------------------------------------------------------------------------------
// The reader thread

TZYNCmdThread::TZYNCmdThread(TZYNCmdPipe* APipe)
    : TThread(true), FPipe(APipe), FDelivery(new TZYNCmdDelivery(this)) {
    MakePipe(FStdOutRead, FStdOutWrite);
    MakePipe(FStdInRead, FStdInWrite);
    MakePipe(FStdErrRead, FStdErrWrite);
    FPipe->FExitCode = STILL_ACTIVE;
}

TZYNCmdThread::~TZYNCmdThread() {
    FDelivery->Stop();
    FDelivery->WaitFor();
    delete FDelivery;
    for (HANDLE H : {FStdOutRead, FStdOutWrite, FStdInRead, FStdInWrite, FStdErrRead, FStdErrWrite})
        if (H) CloseHandle(H);
}

void TZYNCmdThread::Execute() {
    FPipe->FExitCode = STILL_ACTIVE;
    const HANDLE Process = FProcess;
    // Output is drained before the exit code is looked at, so everything the program wrote
    // arrives before OnFinished. Between passes the reader sleeps in the system until output
    // or the program's end arrives, instead of polling.
    while (!GetTerminated() && FPipe->FExitCode == STILL_ACTIVE) {
        CheckSuspended();
        if (ReadBlock(FStdOutRead, false) || ReadBlock(FStdErrRead, true)) continue;
        DWORD Code = STILL_ACTIVE;
        if (!GetExitCodeProcess(Process, &Code)) {
            // The component let go of the child and is about to end this reader.
            Sleep(ReaderWaitMs);
            continue;
        }
        if (Code != STILL_ACTIVE) {
            // The program has ended: what it wrote just before is delivered first.
            while (!GetTerminated() &&
                   (ReadBlock(FStdOutRead, false) || ReadBlock(FStdErrRead, true))) {
            }
            FPipe->FExitCode = Code;
            break;
        }
        const HANDLE Waits[] = {FStdOutRead, FStdErrRead, Process};
        WaitForMultipleObjects(3, Waits, FALSE, ReaderWaitMs);
    }
    if (!GetTerminated()) FDelivery->PushFinish();
}

bool TZYNCmdThread::ReadBlock(HANDLE Pipe, bool IsError) {
    DWORD Avail = 0;
    if (!PeekNamedPipe(Pipe, nullptr, 0, nullptr, &Avail, nullptr) || Avail == 0) return false;
    String Block(std::min(Avail, BlockSize), '\0');
    DWORD Read = 0;
    if (!ReadFile(Pipe, Block.data(), DWORD(Block.size()), &Read, nullptr) || Read == 0)
        return false;
    Block.resize(Read);
    return FDelivery->Push(std::move(Block), IsError);
}

void TZYNCmdThread::SendData(const String& Text) {
    // The text is written whole, in pieces the pipe takes without blocking. While the pipe is
    // full, the output the reader hands over is delivered: a program that answers while it
    // reads a long input would otherwise stall on its full output pipe, and this call on its
    // full input pipe.
    const String Data = Text.substr(0, Text.find('\0'));
    for (size_t Done = 0; Done < Data.size();) {
        if (WaitForSingleObject(FStdInWrite, 0) != WAIT_OBJECT_0) {
            if (::GetCurrentThreadId() == MainThreadID)
                CheckSynchronize(10);
            else
                WaitForSingleObject(FStdInWrite, 10);
            continue;
        }
        const DWORD Piece = DWORD(std::min<size_t>(Data.size() - Done, ZYN_PIPE_ATOMIC));
        DWORD Written = 0;
        if (!WriteFile(FStdInWrite, Data.data() + Done, Piece, &Written, nullptr)) return;
        Done += Written;
    }
}

// ---------------------------------------------------------------------------------------------
// The component

TZYNCmdPipe::TZYNCmdPipe(TComponent* AOwner) : TComponent(AOwner) {
    FReader = new TZYNCmdThread(this);
}

TZYNCmdPipe::~TZYNCmdPipe() {
    RemoveProcessors();
}

void TZYNCmdPipe::Execute(const String& CommandLine, const String& CurrentDirectory) {
    RemoveProcessors();
    FReader = new TZYNCmdThread(this);

    STARTUPINFOA Si{};
    Si.cb = STARTUPINFOA_SIZE;
    Si.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    Si.wShowWindow = SW_HIDE;
    Si.hStdInput = FReader->GetChildStdIn();
    Si.hStdOutput = FReader->GetChildStdOut();
    Si.hStdError = FReader->GetChildStdErr();
    String Line = CommandLine;
    PROCESS_INFORMATION Info{};
    if (!CreateProcessA(nullptr, Line.data(), nullptr, nullptr, TRUE,
                        NORMAL_PRIORITY_CLASS | DETACHED_PROCESS, nullptr,
                        CurrentDirectory.empty() ? nullptr : CurrentDirectory.c_str(), &Si, &Info))
        throw Exception(sZYNCouldNotCreateProcess);
    FProcessInfo = Info;
    FReader->SetProcess(Info.hProcess);
    Sleep(50);
    FReader->Resume();
}

bool TZYNCmdPipe::GetIsActive() const {
    return FReader && !FReader->GetSuspended() && !FReader->GetTerminated();
}

void TZYNCmdPipe::SendData(const String& Text) {
    if (GetIsActive()) FReader->SendData(Text);
}

void TZYNCmdPipe::ReceiveData(const String& Text) {
    if (FOnReceiveData) FOnReceiveData(this, Text);
}

void TZYNCmdPipe::FinishProcess() {
    if (FOnFinished) FOnFinished(this);
    if (FReader) FReader->Terminate();
}

void TZYNCmdPipe::RemoveProcessors() {
    for (HANDLE* H : {&FProcessInfo.hThread, &FProcessInfo.hProcess}) {
        if (*H && !CloseHandle(*H)) {
            if (H == &FProcessInfo.hThread)
                TerminateThread(*H, 0);
            else
                TerminateProcess(*H, 0);
        }
        *H = nullptr;
    }
    if (FReader) {
        FReader->Terminate();
        FReader->Resume();
        FReader->WaitFor();
        delete FReader;
        FReader = nullptr;
    }
}
