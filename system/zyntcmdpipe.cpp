#include "system/zyntcmdpipe.h"

#include <algorithm>

#include "platform/classes/published.h"
#include "system/zynsystemconst.h"

ZYN_PROPERTIES(TZYNCmdPipe, TComponent) {
    using C = TZYNCmdPipe;
    P.Add("OnReceiveData", &C::GetOnReceiveData, &C::SetOnReceiveData);
    P.Add("OnErrorData", &C::GetOnErrorData, &C::SetOnErrorData);
    P.Add("OnFinished", &C::GetOnFinished, &C::SetOnFinished);
}

namespace {

constexpr DWORD ChunkSize = 1023;
constexpr size_t MaxChunksPerHandOver = 64;
constexpr DWORD SecurityAttributesSize = 12;
// How long the reader waits for output before it looks at its own state again.
constexpr DWORD ReaderWaitMs = 100;

void MakePipe(HANDLE& Read, HANDLE& Write) {
    SECURITY_ATTRIBUTES Sa{SecurityAttributesSize, nullptr, TRUE};
    if (!CreatePipe(&Read, &Write, &Sa, 0)) Read = Write = nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The reader thread

TZYNCmdThread::TZYNCmdThread(TZYNCmdPipe* APipe) : TThread(true), FPipe(APipe) {
    MakePipe(FStdOutRead, FStdOutWrite);
    MakePipe(FStdInRead, FStdInWrite);
    MakePipe(FStdErrRead, FStdErrWrite);
    FPipe->FExitCode = STILL_ACTIVE;
}

TZYNCmdThread::~TZYNCmdThread() {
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
        if (ReadChunk(FStdOutRead, false) || ReadChunk(FStdErrRead, true)) continue;
        DWORD Code = STILL_ACTIVE;
        if (!GetExitCodeProcess(Process, &Code)) {
            // The component let go of the child and is about to end this reader.
            Sleep(ReaderWaitMs);
            continue;
        }
        if (Code != STILL_ACTIVE) {
            // The program has ended: what it wrote just before is delivered first.
            while (!GetTerminated() && (ReadChunk(FStdOutRead, false) || ReadChunk(FStdErrRead, true))) {
            }
            FPipe->FExitCode = Code;
            break;
        }
        const HANDLE Waits[] = {FStdOutRead, FStdErrRead, Process};
        WaitForMultipleObjects(3, Waits, FALSE, ReaderWaitMs);
    }
    if (!GetTerminated())
        Synchronize([this] {
            if (!GetTerminated()) FPipe->FinishProcess();
        });
}

bool TZYNCmdThread::ReadChunk(HANDLE Pipe, bool IsError) {
    // What is already waiting is read as several chunks and handed over in one go: each chunk
    // is still its own event, but the GUI thread is woken once per batch, not per chunk.
    FChunks.clear();
    for (DWORD Avail = 0; FChunks.size() < MaxChunksPerHandOver;) {
        if (!PeekNamedPipe(Pipe, nullptr, 0, nullptr, &Avail, nullptr) || Avail == 0) break;
        char Buffer[ChunkSize];
        DWORD Read = 0;
        if (!ReadFile(Pipe, Buffer, ChunkSize, &Read, nullptr) || Read == 0) break;
        FChunks.emplace_back(Buffer, Read);
    }
    if (FChunks.empty()) return false;
    if (!GetTerminated()) Synchronize([this, IsError] { DeliverChunks(IsError); });
    return true;
}

void TZYNCmdThread::DeliverChunks(bool IsError) {
    for (const String& Chunk : FChunks) {
        if (GetTerminated()) return;  // the component is letting go of this reader
        const TZYNReadPipeEvent& Event = IsError ? FPipe->FOnErrorData : FPipe->FOnReceiveData;
        if (Event) Event(this, Chunk);
    }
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

TZYNCmdPipe::~TZYNCmdPipe() { RemoveProcessors(); }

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
