// The desktop session over the session folder: joining it, liveness through kernel file locks,
// the session lock, and the datagrams that carry messages and questions between processes.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/rtl/strings.h"
#include "platform/win32/clock.h"
#include "platform/win32/session_internal.h"
#include "platform/win32/user_internal.h"

using namespace UserDetail;

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// The folder and this process's place in it

struct TState {
    std::mutex Lock;  // joining and the error text
    String Folder;
    String Error;
    bool Joined = false;
    int LockFd = -1;
    std::atomic<int> Socket{-1};
};

std::atomic<bool> JoinedFlag{false};

TState& State() {
    static auto* S = new TState;
    return *S;
}

String ChooseFolder() {
    if (const char* S = std::getenv("ZYN_SESSION"); S && *S) return S;
    if (const char* R = std::getenv("XDG_RUNTIME_DIR"); R && *R) return String(R) + "/zyn-session";
    return "/tmp/zyn-session-" + std::to_string(getuid());
}

String FolderOf(TState& S) {
    if (S.Folder.empty()) S.Folder = ChooseFolder();
    return S.Folder;
}

String ProcFileIn(const String& Folder, uint32_t Tag, const char* Suffix) {
    return Folder + "/proc-" + std::to_string(Tag) + Suffix;
}

String ProcFile(uint32_t Tag, const char* Suffix) {
    return SessionDetail::FilePath("proc-" + std::to_string(Tag) + Suffix);
}

// ---------------------------------------------------------------------------------------------
// Datagrams

enum TKind : uint32_t { kSend = 1, kPost, kCall, kQuery, kReply };
enum TPayload : uint32_t { pNone = 0, pText, pBytes, pTextBuffer };

struct TDatagram {
    uint32_t Kind = 0;
    uint32_t From = 0;  // the sender's tag: where the reply goes
    uint64_t Id = 0;
    uint64_t Window = 0;
    uint32_t Msg = 0;
    uint32_t PayloadKind = pNone;
    uint64_t WParam = 0;
    int64_t LParam = 0;
    int64_t Result = 0;
    uint32_t Ok = 0;
    uint32_t ArgCount = 0;
    int64_t Args[8] = {};
};

constexpr size_t MaxDatagram = 192 * 1024;

bool SendFrame(uint32_t Tag, const TDatagram& F, const String& Payload) {
    const int Fd = State().Socket;
    if (Fd < 0) return false;
    sockaddr_un To{};
    To.sun_family = AF_UNIX;
    const String Path = ProcFile(Tag, ".sock");
    if (Path.size() >= sizeof To.sun_path) return false;
    std::memcpy(To.sun_path, Path.c_str(), Path.size() + 1);
    String Data(reinterpret_cast<const char*>(&F), sizeof F);
    Data += Payload.substr(0, MaxDatagram - sizeof F);
    // The receiver drains its socket on a thread of its own, so a full socket only lasts as
    // long as a burst; a process that stopped altogether is given up on after a while.
    for (int Attempt = 0; Attempt < 2000; ++Attempt) {
        const ssize_t N = sendto(Fd, Data.data(), Data.size(), MSG_DONTWAIT,
                                 reinterpret_cast<const sockaddr*>(&To), sizeof To);
        if (N >= 0) return true;
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
        usleep(1000);
    }
    return false;
}

// Requests waiting for their reply. Guarded by the user lock, so that a GUI thread waiting for
// one on its queue's condition is woken in step with the messages sent to it.
struct TPending {
    bool Done = false;
    bool Ok = false;
    LRESULT Result = 0;
    String Payload;
    std::shared_ptr<TQueue> Waiter;
};

std::map<uint64_t, std::shared_ptr<TPending>>& PendingLocked() {
    static auto* P = new std::map<uint64_t, std::shared_ptr<TPending>>;
    return *P;
}

std::condition_variable& ReplyCond() {
    static auto* C = new std::condition_variable;
    return *C;
}

uint64_t NextId() {
    static std::atomic<uint64_t> Id{0};
    return ++Id;
}

void Complete(const TDatagram& F, const String& Payload) {
    TGuard G(Lock());
    auto& P = PendingLocked();
    auto It = P.find(F.Id);
    if (It == P.end()) return;  // given up on already
    auto Req = It->second;
    P.erase(It);
    Req->Done = true;
    Req->Ok = F.Ok != 0;
    Req->Result = static_cast<LRESULT>(F.Result);
    Req->Payload = Payload;
    if (Req->Waiter) Req->Waiter->Cond.notify_all();
    ReplyCond().notify_all();
}

void Reply(const TDatagram& Request, bool Ok, LRESULT Result, const String& Payload = String()) {
    TDatagram R;
    R.Kind = kReply;
    R.From = SessionDetail::OwnTag();
    R.Id = Request.Id;
    R.Ok = Ok ? 1 : 0;
    R.Result = Result;
    SendFrame(Request.From, R, Payload);
}

// ---------------------------------------------------------------------------------------------
// What crosses with a message: the text or record its LParam points to.

String MarshalOut(UINT Msg, WPARAM wParam, LPARAM lParam, uint32_t& Kind) {
    Kind = pNone;
    if (!lParam) return String();
    switch (Msg) {
        case WM_SETTEXT:
        case WM_SETTINGCHANGE:
            Kind = pText;
            return String(reinterpret_cast<const char*>(lParam));
        case WM_GETTEXT:
            Kind = pTextBuffer;
            return String();
        case WM_DEVICECHANGE:
            if (wParam >= DBT_DEVICEARRIVAL && wParam <= DBT_DEVICETYPESPECIFIC) {
                const auto* H = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
                const DWORD Size = std::min<DWORD>(std::max<DWORD>(H->dbch_size, sizeof *H), 4096);
                Kind = pBytes;
                return String(reinterpret_cast<const char*>(lParam), Size);
            }
            return String();
        default:
            return String();
    }
}

// ---------------------------------------------------------------------------------------------
// The published view of this process's windows

String Line(const TZynSessionWindow& W) {
    std::ostringstream S;
    S << SessionDetail::HandleText(W.Handle) << '\t' << W.ProcessId << '\t' << W.ThreadId << '\t'
      << W.Style << '\t' << W.ExStyle << '\t' << SessionDetail::HandleText(W.Owner) << '\t'
      << (W.Visible ? 1 : 0) << (W.Iconic ? 1 : 0) << (W.Flashing ? 1 : 0) << '\t'
      << SessionDetail::Escape(W.ClassName) << '\t' << SessionDetail::Escape(W.Title);
    return S.str();
}

bool ParseLine(const String& L, TZynSessionWindow& W) {
    const auto F = SessionDetail::SplitFields(L);
    if (F.size() != 9 || F[6].size() != 3) return false;
    W.Handle = SessionDetail::HandleFrom(F[0]);
    W.ProcessId = static_cast<DWORD>(std::strtoul(F[1].c_str(), nullptr, 10));
    W.ThreadId = static_cast<DWORD>(std::strtoul(F[2].c_str(), nullptr, 10));
    W.Style = static_cast<DWORD>(std::strtoul(F[3].c_str(), nullptr, 10));
    W.ExStyle = static_cast<DWORD>(std::strtoul(F[4].c_str(), nullptr, 10));
    W.Owner = SessionDetail::HandleFrom(F[5]);
    W.Visible = F[6][0] == '1';
    W.Iconic = F[6][1] == '1';
    W.Flashing = F[6][2] == '1';
    W.ClassName = SessionDetail::Unescape(F[7]);
    W.Title = SessionDetail::Unescape(F[8]);
    return W.Handle != nullptr;
}

std::vector<TZynSessionWindow> ParseWindows(const String& Text) {
    std::vector<TZynSessionWindow> Out;
    std::istringstream In(Text);
    String L;
    while (std::getline(In, L)) {
        TZynSessionWindow W;
        if (ParseLine(L, W)) Out.push_back(W);
    }
    return Out;
}

String WindowsText() {
    String Text;
    for (const auto& W : SessionDetail::OwnWindows()) Text += Line(W) + "\n";
    return Text;
}

// ---------------------------------------------------------------------------------------------
// Requests

std::shared_ptr<TPending> NewPendingLocked(uint64_t Id) {
    auto P = std::make_shared<TPending>();
    PendingLocked()[Id] = P;
    return P;
}

// Waits on the replies' condition for a question the receiver thread answers by itself.
bool AwaitAnswer(uint32_t Tag, const TDatagram& F, const String& Payload, uint64_t TimeoutMs,
                 TPending& Out) {
    std::shared_ptr<TPending> P;
    {
        TGuard G(Lock());
        P = NewPendingLocked(F.Id);
    }
    if (!SendFrame(Tag, F, Payload)) {
        TGuard G(Lock());
        PendingLocked().erase(F.Id);
        return false;
    }
    TGuard G(Lock());
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    while (!P->Done) {
        if (ReplyCond().wait_until(G, Deadline) == std::cv_status::timeout && !P->Done) {
            PendingLocked().erase(F.Id);
            return false;
        }
    }
    Out = *P;
    return true;
}

// Waits for the answer to a message or operation run by the other process's GUI thread:
// messages sent to this thread meanwhile run, so that two processes sending to each other at
// once do not wait for each other for ever; a process that goes ends the wait.
bool AwaitGuiAnswers(const std::vector<std::pair<uint32_t, std::shared_ptr<TPending>>>& Waits,
                     const std::vector<uint64_t>& Ids, uint64_t TimeoutMs) {
    const uint64_t Start = GetTickCount64();
    const uint64_t Deadline = TimeoutMs == UINT64_MAX ? UINT64_MAX : Start + TimeoutMs;
    uint64_t NextCheck = Start + 200;
    TGuard G(Lock());
    auto Me = CurrentQueueLocked();
    for (auto& [Tag, P] : Waits) P->Waiter = Me;
    auto AllDone = [&] {
        for (auto& [Tag, P] : Waits)
            if (!P->Done) return false;
        return true;
    };
    bool Finished = true;
    while (!AllDone()) {
        if (RunOneSentLocked(G, *Me)) continue;
        const uint64_t Now = GetTickCount64();
        if (Now >= Deadline) {
            Finished = false;
            break;
        }
        if (Now >= NextCheck) {
            // Give up on the processes that went away meanwhile.
            std::vector<uint32_t> Tags;
            for (auto& [Tag, P] : Waits)
                if (!P->Done) Tags.push_back(Tag);
            G.unlock();
            std::vector<uint32_t> Gone;
            for (uint32_t T : Tags)
                if (!SessionDetail::TagAlive(T)) Gone.push_back(T);
            G.lock();
            for (auto& [Tag, P] : Waits)
                if (!P->Done && std::find(Gone.begin(), Gone.end(), Tag) != Gone.end())
                    P->Done = true;
            NextCheck = GetTickCount64() + 200;
            continue;
        }
        const uint64_t Until = std::min(Deadline, NextCheck);
        Me->Cond.wait_for(G, std::chrono::milliseconds(Until - Now));
    }
    for (uint64_t Id : Ids) PendingLocked().erase(Id);
    return Finished;
}

// ---------------------------------------------------------------------------------------------
// The receiver

LRESULT RunOperation(HWND H, const TDatagram& F) {
    const int64_t* A = F.Args;
    switch (F.Msg) {
        case SessionDetail::opShowWindow:
            return ShowWindow(H, static_cast<int>(A[0]));
        case SessionDetail::opSetWindowPos:
            return SetWindowPos(H, reinterpret_cast<HWND>(A[0]), static_cast<int>(A[1]),
                                static_cast<int>(A[2]), static_cast<int>(A[3]),
                                static_cast<int>(A[4]), static_cast<UINT>(A[5]));
        case SessionDetail::opSetForegroundWindow:
            return SetForegroundWindow(H);
        case SessionDetail::opBringWindowToTop:
            return BringWindowToTop(H);
        case SessionDetail::opGetLastActivePopup:
            return reinterpret_cast<LRESULT>(GetLastActivePopup(H));
        case SessionDetail::opFlashWindow:
            return FlashWindow(H, static_cast<BOOL>(A[0]));
        case SessionDetail::opKeyPress: {
            UINT Mods = 0;
            if (A[0] & MOD_SHIFT) Mods |= ZYN_SHIFT;
            if (A[0] & MOD_CONTROL) Mods |= ZYN_CTRL;
            if (A[0] & MOD_ALT) Mods |= ZYN_ALT;
            ZynKeyPress(static_cast<Byte>(A[1]), Mods);
            return TRUE;
        }
        default:
            return 0;
    }
}

LRESULT Deliver(HWND H, const TDatagram& F, const String& Payload, String& Out) {
    LPARAM L = static_cast<LPARAM>(F.LParam);
    String Text = Payload;
    std::vector<char> Buffer;
    switch (F.PayloadKind) {
        case pText:
            L = reinterpret_cast<LPARAM>(Text.c_str());
            break;
        case pBytes:
            Buffer.assign(Payload.begin(), Payload.end());
            Buffer.resize(std::max<size_t>(Buffer.size(), sizeof(DEV_BROADCAST_VOLUME)));
            L = reinterpret_cast<LPARAM>(Buffer.data());
            break;
        case pTextBuffer:
            Buffer.assign(std::min<uint64_t>(F.WParam, 65536) + 1, '\0');
            L = reinterpret_cast<LPARAM>(Buffer.data());
            break;
        default:
            break;
    }
    if (F.Msg == WM_DISPLAYCHANGE)
        SessionDetail::ApplyDisplayMode(LOWORD(static_cast<uintptr_t>(F.LParam)),
                                        HIWORD(static_cast<uintptr_t>(F.LParam)),
                                        static_cast<DWORD>(F.WParam));
    const LRESULT R = SendMessage(H, F.Msg, static_cast<WPARAM>(F.WParam), L);
    if (F.PayloadKind == pTextBuffer) Out = String(Buffer.data());
    return R;
}

void HandleForGui(const TDatagram& F, const String& Payload) {
    const HWND H = reinterpret_cast<HWND>(static_cast<uintptr_t>(F.Window));
    TGuard G(Lock());
    const bool Queued = QueueWorkLocked(H, [F, Payload, H]() -> LRESULT {
        String Out;
        LRESULT R = 0;
        try {
            R = F.Kind == kCall ? RunOperation(H, F) : Deliver(H, F, Payload, Out);
        } catch (...) {
            Reply(F, true, 0);
            throw;
        }
        Reply(F, true, R, Out);
        return R;
    });
    G.unlock();
    if (!Queued) Reply(F, false, 0);
}

void Receive() {
    const int Fd = State().Socket;
    std::vector<char> Buffer(MaxDatagram + sizeof(TDatagram));
    for (;;) {
        const ssize_t N = recv(Fd, Buffer.data(), Buffer.size(), 0);
        if (N < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (static_cast<size_t>(N) < sizeof(TDatagram)) continue;
        TDatagram F;
        std::memcpy(&F, Buffer.data(), sizeof F);
        const String Payload(Buffer.data() + sizeof F, static_cast<size_t>(N) - sizeof F);
        switch (F.Kind) {
            case kReply:
                Complete(F, Payload);
                break;
            case kQuery:
                Reply(F, true, 0, WindowsText());
                break;
            case kPost:
                PostMessage(reinterpret_cast<HWND>(static_cast<uintptr_t>(F.Window)), F.Msg,
                            static_cast<WPARAM>(F.WParam), static_cast<LPARAM>(F.LParam));
                break;
            case kSend:
            case kCall:
                HandleForGui(F, Payload);
                break;
            default:
                break;
        }
    }
}

// The files of processes that are gone stay behind them; a joining process clears them away,
// sparing files touched in the last seconds (a process with a reused id may be joining).
void ClearGoneProcesses(const String& Folder) {
    std::error_code E;
    const auto Now = fs::file_time_type::clock::now();
    for (fs::directory_iterator It(Folder, E), End; !E && It != End; It.increment(E)) {
        const String Name = It->path().filename().string();
        if (Name.rfind("proc-", 0) != 0 || Name.size() < 11 ||
            Name.compare(Name.size() - 5, 5, ".lock") != 0)
            continue;
        const auto Tag = static_cast<uint32_t>(std::strtoul(Name.c_str() + 5, nullptr, 10));
        std::error_code T;
        const auto Touched = fs::last_write_time(It->path(), T);
        if (T || Now - Touched < std::chrono::seconds(10) || SessionDetail::TagAlive(Tag)) continue;
        fs::remove(ProcFileIn(Folder, Tag, ".sock"), T);
        fs::remove(It->path(), T);
    }
}

bool JoinLocked(TState& S) {
    if (S.Joined) return true;
    const uint32_t Tag = SessionDetail::OwnTag();
    const String Folder = FolderOf(S);
    std::error_code Ignored;
    fs::create_directories(Folder, Ignored);
    if (!Tag) {
        S.Error = "cannot use the session folder " + FolderOf(S);
        return false;
    }
    const int LockFd = open(ProcFileIn(Folder, Tag, ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (LockFd < 0 || flock(LockFd, LOCK_EX | LOCK_NB) != 0) {
        S.Error = "cannot lock " + ProcFileIn(Folder, Tag, ".lock") + ": " + std::strerror(errno);
        if (LockFd >= 0) close(LockFd);
        return false;
    }
    const String Pid = std::to_string(getpid()) + "\n";
    if (ftruncate(LockFd, 0) != 0 || pwrite(LockFd, Pid.data(), Pid.size(), 0) < 0) {
        // The pid is for people looking at the folder; the lock is what counts.
    }
    const String Path = ProcFileIn(Folder, Tag, ".sock");
    sockaddr_un Addr{};
    Addr.sun_family = AF_UNIX;
    if (Path.size() >= sizeof Addr.sun_path) {
        S.Error = "the session folder's path is too long for a socket: " + Path;
        close(LockFd);
        return false;
    }
    std::memcpy(Addr.sun_path, Path.c_str(), Path.size() + 1);
    const int Sock = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    unlink(Path.c_str());
    if (Sock < 0 || bind(Sock, reinterpret_cast<const sockaddr*>(&Addr), sizeof Addr) != 0) {
        S.Error = "cannot open " + Path + ": " + std::strerror(errno);
        if (Sock >= 0) close(Sock);
        close(LockFd);
        return false;
    }
    int Size = 4 * 1024 * 1024;
    setsockopt(Sock, SOL_SOCKET, SO_RCVBUF, &Size, sizeof Size);
    S.LockFd = LockFd;
    S.Socket = Sock;
    S.Joined = true;
    JoinedFlag.store(true, std::memory_order_release);
    // The receiver lives as long as the process.
    std::thread(Receive).detach();
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

namespace SessionDetail {

String FilePath(const String& Name) {
    TState& S = State();
    std::lock_guard<std::mutex> G(S.Lock);
    return FolderOf(S) + "/" + Name;
}

uint32_t OwnTag() {
    static const uint32_t Tag = static_cast<uint32_t>(getpid()) & NoTag;
    return Tag;
}

bool IsForeign(HWND Handle) {
    const uint32_t T = TagOf(Handle);
    return T != 0 && T != NoTag && T != OwnTag();
}

bool Join() {
    if (JoinedFlag.load(std::memory_order_acquire)) return true;
    TState& S = State();
    ClearGoneProcesses(FilePath(""));
    bool Done;
    {
        std::lock_guard<std::mutex> G(S.Lock);
        Done = JoinLocked(S);
    }
    static std::once_flag Display;
    if (Done) std::call_once(Display, ApplySessionDisplayMode);
    return Done;
}

bool Joined() {
    TState& S = State();
    std::lock_guard<std::mutex> G(S.Lock);
    return S.Joined;
}

bool TagAlive(uint32_t Tag) {
    if (Tag == 0) return false;
    if (Tag == OwnTag()) return Joined();
    const int Fd = open(ProcFile(Tag, ".lock").c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0) return false;
    const bool Alive = flock(Fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(Fd);
    return Alive;
}

std::vector<uint32_t> LivePeerTags() {
    std::vector<uint32_t> Out;
    if (!Join()) return Out;
    std::error_code E;
    const String Folder = FilePath("");
    for (fs::directory_iterator It(Folder, E), End; !E && It != End; It.increment(E)) {
        const String Name = It->path().filename().string();
        if (Name.rfind("proc-", 0) != 0 || Name.size() < 11 ||
            Name.compare(Name.size() - 5, 5, ".lock") != 0)
            continue;
        const auto Tag = static_cast<uint32_t>(std::strtoul(Name.c_str() + 5, nullptr, 10));
        if (Tag != OwnTag() && TagAlive(Tag)) Out.push_back(Tag);
    }
    std::sort(Out.begin(), Out.end());
    return Out;
}

std::vector<TZynSessionWindow> OwnWindows() {
    std::vector<TZynSessionWindow> Out;
    const HWND Fore = SessionForeground();
    TGuard G(Lock());
    for (HWND H : DesktopLocked()->Children) {
        TWnd* W = FindLocked(H);
        if (!W || W->Destroying) continue;
        TZynSessionWindow S;
        S.Handle = H;
        S.ClassName = W->Class ? W->Class->Name : String();
        S.Title = W->Text;
        S.ProcessId = GetCurrentProcessId();
        S.ThreadId = W->Thread;
        S.Style = W->Style;
        S.ExStyle = W->ExStyle;
        S.Owner = W->Owner;
        S.Visible = IsVisibleLocked(*W);
        S.Iconic = (W->Style & WS_MINIMIZE) != 0;
        S.Flashing = W->Flashing;
        S.Foreground = H == Fore;
        Out.push_back(S);
    }
    return Out;
}

std::vector<TZynSessionWindow> PeerWindows(uint32_t Tag) {
    if (!Join()) return {};
    TDatagram F;
    F.Kind = kQuery;
    F.From = OwnTag();
    F.Id = NextId();
    TPending Answer;
    if (!AwaitAnswer(Tag, F, String(), 2000, Answer)) return {};
    auto Out = ParseWindows(Answer.Payload);
    const HWND Fore = SessionForeground();
    for (auto& W : Out) W.Foreground = W.Handle == Fore;
    return Out;
}

bool ForeignWindow(HWND Handle, TZynSessionWindow& Out) {
    const uint32_t Tag = TagOf(Handle);
    if (!TagAlive(Tag)) return false;
    for (const auto& W : PeerWindows(Tag))
        if (W.Handle == Handle) {
            Out = W;
            return true;
        }
    return false;
}

LRESULT RemoteSend(HWND Handle, UINT Msg, WPARAM wParam, LPARAM lParam, uint64_t TimeoutMs,
                   bool& Answered) {
    std::vector<bool> A;
    std::vector<LRESULT> R;
    RemoteSendMany({Handle}, Msg, wParam, lParam, TimeoutMs, A, R);
    Answered = A[0];
    if (!Answered) SetLastError(TagAlive(TagOf(Handle)) ? ERROR_TIMEOUT : ERROR_INVALID_WINDOW_HANDLE);
    return R[0];
}

void RemoteSendMany(const std::vector<HWND>& Handles, UINT Msg, WPARAM wParam, LPARAM lParam,
                    uint64_t TimeoutMs, std::vector<bool>& Answered,
                    std::vector<LRESULT>& Results) {
    Answered.assign(Handles.size(), false);
    Results.assign(Handles.size(), 0);
    if (!Join()) return;
    uint32_t Kind;
    const String Payload = MarshalOut(Msg, wParam, lParam, Kind);
    std::vector<std::pair<uint32_t, std::shared_ptr<TPending>>> Waits;
    std::vector<uint64_t> Ids;
    std::vector<size_t> Index;
    for (size_t I = 0; I < Handles.size(); ++I) {
        TDatagram F;
        F.Kind = kSend;
        F.From = OwnTag();
        F.Id = NextId();
        F.Window = reinterpret_cast<uintptr_t>(Handles[I]);
        F.Msg = Msg;
        F.PayloadKind = Kind;
        F.WParam = wParam;
        F.LParam = lParam;
        std::shared_ptr<TPending> P;
        {
            TGuard G(Lock());
            P = NewPendingLocked(F.Id);
        }
        if (!SendFrame(TagOf(Handles[I]), F, Payload)) {
            TGuard G(Lock());
            PendingLocked().erase(F.Id);
            continue;
        }
        Waits.emplace_back(TagOf(Handles[I]), P);
        Ids.push_back(F.Id);
        Index.push_back(I);
    }
    AwaitGuiAnswers(Waits, Ids, TimeoutMs);
    TGuard G(Lock());
    for (size_t K = 0; K < Waits.size(); ++K) {
        const auto& P = Waits[K].second;
        if (!P->Done || !P->Ok) continue;
        Answered[Index[K]] = true;
        Results[Index[K]] = P->Result;
        if (Kind == pTextBuffer && lParam && wParam > 0) {
            const String& T = P->Payload;
            const size_t N = std::min<size_t>(T.size(), wParam - 1);
            std::memcpy(reinterpret_cast<char*>(lParam), T.data(), N);
            reinterpret_cast<char*>(lParam)[N] = '\0';
        }
    }
}

BOOL RemotePost(HWND Handle, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (!Join() || !TagAlive(TagOf(Handle))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    TDatagram F;
    F.Kind = kPost;
    F.From = OwnTag();
    F.Window = reinterpret_cast<uintptr_t>(Handle);
    F.Msg = Msg;
    F.WParam = wParam;
    F.LParam = lParam;
    if (!SendFrame(TagOf(Handle), F, String())) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

LRESULT RemoteCall(HWND Handle, TOperation Op, const std::vector<int64_t>& Args) {
    if (!Join()) return 0;
    TDatagram F;
    F.Kind = kCall;
    F.From = OwnTag();
    F.Id = NextId();
    F.Window = reinterpret_cast<uintptr_t>(Handle);
    F.Msg = Op;
    F.ArgCount = static_cast<uint32_t>(std::min<size_t>(Args.size(), 8));
    for (uint32_t I = 0; I < F.ArgCount; ++I) F.Args[I] = Args[I];
    std::shared_ptr<TPending> P;
    {
        TGuard G(Lock());
        P = NewPendingLocked(F.Id);
    }
    const uint32_t Tag = TagOf(Handle);
    if (!SendFrame(Tag, F, String())) {
        TGuard G(Lock());
        PendingLocked().erase(F.Id);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    AwaitGuiAnswers({{Tag, P}}, {F.Id}, UINT64_MAX);
    TGuard G(Lock());
    if (!P->Ok) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return P->Ok ? P->Result : 0;
}

std::vector<String> ReadLines(const String& Name) {
    std::vector<String> Out;
    std::ifstream In(FilePath(Name));
    String L;
    while (std::getline(In, L))
        if (!L.empty()) Out.push_back(L);
    return Out;
}

bool WriteLines(const String& Name, const std::vector<String>& Lines) {
    const String Path = FilePath(Name);
    const String Temp = Path + ".new-" + std::to_string(getpid());
    {
        std::ofstream Out(Temp, std::ios::trunc);
        for (const String& L : Lines) Out << L << '\n';
        if (!Out.flush()) return false;
    }
    return std::rename(Temp.c_str(), Path.c_str()) == 0;
}

HWND SessionForeground() {
    const auto L = ReadLines("foreground");
    if (L.empty()) return nullptr;
    const HWND H = HandleFrom(L[0]);
    const uint32_t T = TagOf(H);
    return T != 0 && TagAlive(T) ? H : nullptr;
}

void SetSessionForeground(HWND Handle) {
    if (!Joined()) return;
    WriteLines("foreground", {HandleText(Handle)});
}

String Escape(const String& S) {
    String Out;
    for (char C : S) {
        if (C == '\\')
            Out += "\\\\";
        else if (C == '\t')
            Out += "\\t";
        else if (C == '\n')
            Out += "\\n";
        else if (C == '\r')
            Out += "\\r";
        else
            Out += C;
    }
    return Out;
}

String Unescape(const String& S) {
    String Out;
    for (size_t I = 0; I < S.size(); ++I) {
        if (S[I] != '\\' || I + 1 == S.size()) {
            Out += S[I];
            continue;
        }
        const char C = S[++I];
        Out += C == 't' ? '\t' : C == 'n' ? '\n' : C == 'r' ? '\r' : C;
    }
    return Out;
}

std::vector<String> SplitFields(const String& Line) {
    std::vector<String> Out(1);
    for (char C : Line) {
        if (C == '\t')
            Out.emplace_back();
        else
            Out.back() += C;
    }
    return Out;
}

String HandleText(HWND Handle) {
    char Buffer[32];
    std::snprintf(Buffer, sizeof Buffer, "%llx",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(Handle)));
    return Buffer;
}

HWND HandleFrom(const String& Text) {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(Text.c_str(), nullptr, 16)));
}

}  // namespace SessionDetail

// ---------------------------------------------------------------------------------------------
// Control surface

namespace {

struct TSessionLockState {
    std::recursive_mutex Mutex;
    int Depth = 0;
    int Fd = -1;
};

TSessionLockState& SessionLockState() {
    static auto* S = new TSessionLockState;
    return *S;
}

}  // namespace

TZynSessionLock::TZynSessionLock() {
    auto& S = SessionLockState();
    S.Mutex.lock();
    if (S.Depth++ > 0) return;
    std::error_code Ignored;
    const String Path = SessionDetail::FilePath("lock");
    fs::create_directories(fs::path(Path).parent_path(), Ignored);
    S.Fd = open(Path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (S.Fd >= 0)
        while (flock(S.Fd, LOCK_EX) != 0 && errno == EINTR) {
        }
}

TZynSessionLock::~TZynSessionLock() {
    auto& S = SessionLockState();
    if (--S.Depth == 0 && S.Fd >= 0) {
        flock(S.Fd, LOCK_UN);
        close(S.Fd);
        S.Fd = -1;
    }
    S.Mutex.unlock();
}

String ZynSessionFolder() {
    TState& S = State();
    std::lock_guard<std::mutex> G(S.Lock);
    return FolderOf(S);
}

bool ZynJoinSession() {
    return SessionDetail::Join();
}

String ZynSessionError() {
    TState& S = State();
    std::lock_guard<std::mutex> G(S.Lock);
    return S.Error;
}

std::vector<TZynSessionWindow> ZynSessionWindows() {
    auto Out = SessionDetail::OwnWindows();
    for (uint32_t Tag : SessionDetail::LivePeerTags()) {
        auto More = SessionDetail::PeerWindows(Tag);
        Out.insert(Out.end(), More.begin(), More.end());
    }
    return Out;
}

std::vector<DWORD> ZynSessionProcesses() {
    std::vector<DWORD> Out;
    if (SessionDetail::Joined()) Out.push_back(GetCurrentProcessId());
    for (uint32_t Tag : SessionDetail::LivePeerTags()) {
        std::ifstream In(ProcFile(Tag, ".lock"));
        DWORD Pid = 0;
        if (In >> Pid) Out.push_back(Pid);
    }
    return Out;
}
