// The datagrams that carry messages, window operations and questions between the processes of
// the session.
//
// Requests leave from a port of the sending thread (an unnamed socket bound by the kernel) and
// are answered to that port: the thread that waits reads its own answers, without a hand-over
// through another thread. While it waits for a message to be answered it also runs the
// messages sent to it (its queue wakes the port's event), so two processes sending to each
// other at once do not wait for each other for ever.
//
// A window's thread answers a message from its own port, and the sender remembers that port
// as the window's route: the next messages to the window go straight to the thread that runs
// them, which reads its port wherever it waits for messages, instead of through the process's
// receiver and a hand-over (one thread wake-up less per message). A route that fails, or an
// answer that comes from the receiver, sends the next message the long way again.
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <unordered_map>
#include <sstream>

#include "platform/win32/clock.h"
#include "platform/win32/dropfiles.h"
#include "platform/win32/session_internal.h"
#include "platform/win32/user_internal.h"

using namespace UserDetail;
using namespace SessionDetail;

namespace {

// ---------------------------------------------------------------------------------------------
// Datagrams

enum TKind : uint32_t { kSend = 1, kPost, kCall, kQuery, kReply };
enum TPayload : uint32_t { pNone = 0, pText, pBytes, pTextBuffer, pCopyData };

struct TDatagram {
    uint32_t Kind = 0;
    uint32_t PayloadKind = pNone;
    uint64_t Id = 0;
    uint64_t Window = 0;
    uint32_t Msg = 0;
    uint32_t Ok = 0;
    uint64_t WParam = 0;
    int64_t LParam = 0;
    int64_t Result = 0;
    uint32_t ArgCount = 0;
    uint32_t Reserved = 0;
    int64_t Args[8] = {};
};

constexpr size_t MaxDatagram = 192 * 1024;
static_assert(ZYN_COPYDATA_MAX + sizeof(uint64_t) + sizeof(TDatagram) <= MaxDatagram);

struct TAddress {
    sockaddr_un Addr{};
    socklen_t Length = 0;
};

// The names the kernel gives unbound sockets: the ports of threads.
bool IsPortAddress(const TAddress& A) {
    return A.Length > sizeof(sa_family_t) && A.Addr.sun_path[0] == '\0';
}

bool AddressOf(uint32_t Tag, TAddress& Out) {
    Out.Addr.sun_family = AF_UNIX;
    const String Path = ProcessFile(Tag, ".sock");
    if (Path.size() >= sizeof Out.Addr.sun_path) return false;
    std::memcpy(Out.Addr.sun_path, Path.c_str(), Path.size() + 1);
    Out.Length = sizeof Out.Addr;
    return true;
}

// Attempts: how often a full socket is tried again, a millisecond apart.
bool SendTo(int Fd, const TAddress& To, const TDatagram& F, const String& Payload,
            int Attempts = 2000) {
    if (Fd < 0) return false;
    String Data(reinterpret_cast<const char*>(&F), sizeof F);
    Data += Payload.substr(0, MaxDatagram - sizeof F);
    // A receiver drains its socket on a thread of its own, so a full socket only lasts as long
    // as a burst; a process that stopped altogether is given up on after a while.
    for (int Attempt = 1;; ++Attempt) {
        const ssize_t N = sendto(Fd, Data.data(), Data.size(), MSG_DONTWAIT,
                                 reinterpret_cast<const sockaddr*>(&To.Addr), To.Length);
        if (N >= 0) return true;
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
        if (Attempt >= Attempts) return false;  // errno tells why
        usleep(1000);
    }
}

bool Split(const char* Data, ssize_t N, TDatagram& F, String& Payload) {
    if (N < static_cast<ssize_t>(sizeof F)) return false;
    std::memcpy(&F, Data, sizeof F);
    Payload.assign(Data + sizeof F, static_cast<size_t>(N) - sizeof F);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The sending thread's port

struct TAnswer {
    bool Done = false;
    bool Ok = false;
    LRESULT Result = 0;
    String Payload;
    TAddress From;  // the socket that answered
};

// A message or window operation that came to a thread's port.
struct TIncoming {
    TAddress From;
    TDatagram F;
    String Payload;
};

struct TPort {
    int Socket = -1;
    int Event = -1;  // written when a message is sent to this thread meanwhile
    // The answers this thread waits for, at every depth of nested waits.
    std::map<uint64_t, TAnswer*> Waiting;
    // The ports of the threads of windows of other processes, learnt from their answers.
    std::unordered_map<HWND, TAddress> Routes;
    std::vector<char> Buffer = std::vector<char>(MaxDatagram + sizeof(TDatagram));
    TPort() {
        Socket = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un Auto{};
        Auto.sun_family = AF_UNIX;
        // Binding only the family gives the socket a unique name of the kernel's choosing.
        // That name is in no folder whose rights keep other users out, so the port takes
        // messages only from this user (the kernel vouches for the sender).
        const int On = 1;
        if (Socket >= 0 &&
            (bind(Socket, reinterpret_cast<const sockaddr*>(&Auto), sizeof(sa_family_t)) != 0 ||
             setsockopt(Socket, SOL_SOCKET, SO_PASSCRED, &On, sizeof On) != 0)) {
            close(Socket);
            Socket = -1;
        }
        Event = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    }
    ~TPort();
    // Reads everything that came: answers go to their waits (those nobody waits for any more
    // are dropped), messages for windows of this thread are handed back in Incoming.
    void Drain(std::vector<TIncoming>& Incoming) {
        for (;;) {
            TAddress From;
            alignas(cmsghdr) char Control[CMSG_SPACE(sizeof(ucred))];
            iovec Io{Buffer.data(), Buffer.size()};
            msghdr M{};
            M.msg_name = &From.Addr;
            M.msg_namelen = sizeof From.Addr;
            M.msg_iov = &Io;
            M.msg_iovlen = 1;
            M.msg_control = Control;
            M.msg_controllen = sizeof Control;
            const ssize_t N = recvmsg(Socket, &M, MSG_DONTWAIT);
            if (N < 0 && errno == EINTR) continue;
            if (N < 0) return;
            From.Length = M.msg_namelen;
            TDatagram F;
            String Payload;
            if (!Split(Buffer.data(), N, F, Payload)) continue;
            if (F.Kind == kSend || F.Kind == kCall) {
                if (FromThisUser(M)) Incoming.push_back({From, F, std::move(Payload)});
                continue;
            }
            if (F.Kind != kReply) continue;
            auto It = Waiting.find(F.Id);
            if (It == Waiting.end()) continue;
            *It->second = TAnswer{true, F.Ok != 0, static_cast<LRESULT>(F.Result),
                                  std::move(Payload), From};
        }
    }

private:
    static bool FromThisUser(msghdr& M) {
        for (cmsghdr* C = CMSG_FIRSTHDR(&M); C; C = CMSG_NXTHDR(&M, C))
            if (C->cmsg_level == SOL_SOCKET && C->cmsg_type == SCM_CREDENTIALS) {
                ucred Who;
                std::memcpy(&Who, CMSG_DATA(C), sizeof Who);
                return Who.uid == getuid();
            }
        return false;
    }
};

// The port of this thread, made when first needed.
thread_local TPort* OwnPort = nullptr;

TPort::~TPort() {
    if (OwnPort == this) OwnPort = nullptr;  // the thread is ending: no more waits on it
    if (Socket >= 0) close(Socket);
    if (Event >= 0) close(Event);
}

TPort& Port() {
    thread_local TPort P;
    OwnPort = &P;
    return P;
}

uint64_t NextId() {
    static std::atomic<uint64_t> Id{0};
    return ++Id;
}

// One request on its way: where it went and what came back.
struct TRequest {
    uint32_t Tag = 0;
    uint64_t Id = 0;
    bool Routed = false;  // sent straight to the port of the window's thread
    TAnswer Answer;
};

// Sends F (given a fresh id) from this thread's port: to the port of the thread of Window when
// an earlier answer showed it, else to the process with the request's tag.
bool Launch(TRequest& R, TDatagram F, const String& Payload, HWND Window = nullptr) {
    F.Id = R.Id = NextId();
    TPort& P = Port();
    P.Waiting[R.Id] = &R.Answer;
    // A thread's port is read only when the thread waits for messages, so a full one is not
    // waited for (two threads sending to each other's full ports would wait for ever): the
    // message goes the long way, through the receiver that always reads.
    if (auto It = Window ? P.Routes.find(Window) : P.Routes.end(); It != P.Routes.end()) {
        if (SendTo(P.Socket, It->second, F, Payload, 1)) {
            R.Routed = true;
            return true;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            P.Routes.erase(It);  // the thread is gone: its process knows what became of the window
    }
    TAddress To;
    if (AddressOf(R.Tag, To) && SendTo(P.Socket, To, F, Payload)) return true;
    P.Waiting.erase(R.Id);
    return false;
}

void QueueIncomingLocked(std::vector<TIncoming>& Incoming);

// Waits for the answers of the requests; Service runs messages sent to this thread meanwhile
// (for messages and window operations, which another process's GUI thread carries out; not for
// questions, which its receiver answers at once). Gives up on processes that went away, and at
// the time-out. Returns whether every request was answered.
bool Await(std::vector<TRequest>& Requests, uint64_t TimeoutMs, bool Service) {
    TPort& P = Port();
    const uint64_t Start = GetTickCount64();
    const uint64_t Deadline = TimeoutMs == UINT64_MAX ? UINT64_MAX : Start + TimeoutMs;
    uint64_t NextCheck = Start + 200;
    std::shared_ptr<TQueue> Me;
    int OuterEvent = -1;
    if (Service) {
        TGuard G(Lock());
        Me = CurrentQueueLocked();
        OuterEvent = Me->WakeFd;
        Me->WakeFd = P.Event;
    }
    auto Pending = [&] {
        for (const auto& R : Requests)
            if (!R.Answer.Done) return true;
        return false;
    };
    bool Finished = true;
    std::vector<TIncoming> Incoming;
    for (;;) {
        P.Drain(Incoming);
        if (!Incoming.empty()) {
            TGuard G(Lock());
            QueueIncomingLocked(Incoming);
        }
        if (!Pending()) break;
        if (Me) {
            TGuard G(Lock());
            if (RunOneSentLocked(G, *Me)) continue;
        }
        const uint64_t Now = GetTickCount64();
        if (Now >= Deadline) {
            Finished = false;
            break;
        }
        if (Now >= NextCheck) {
            for (auto& R : Requests)
                if (!R.Answer.Done && !TagAlive(R.Tag)) R.Answer.Done = true;
            NextCheck = GetTickCount64() + 200;
            continue;
        }
        pollfd Fds[2] = {{P.Socket, POLLIN, 0}, {P.Event, POLLIN, 0}};
        poll(Fds, Me ? 2 : 1, static_cast<int>(std::min(Deadline, NextCheck) - Now));
        if (Fds[1].revents & POLLIN) {
            uint64_t Count;
            if (read(P.Event, &Count, sizeof Count) < 0) {
                // Nothing to clear.
            }
        }
    }
    for (const auto& R : Requests) P.Waiting.erase(R.Id);
    if (Me) {
        TGuard G(Lock());
        Me->WakeFd = OuterEvent;
    }
    return Finished;
}

// ---------------------------------------------------------------------------------------------
// What crosses with a message: the text or record its LParam points to.

String MarshalOut(UINT Msg, WPARAM wParam, LPARAM lParam, uint32_t& Kind) {
    Kind = pNone;
    if (!lParam) return String();
    switch (Msg) {
        case WM_SETTEXT:
        case WM_SETTINGCHANGE:
        case ZYN_DROPFILESAT:
            Kind = pText;
            return String(reinterpret_cast<const char*>(lParam));
        case WM_GETTEXT:
            Kind = pTextBuffer;
            return String();
        case WM_COPYDATA: {
            // The number, then the bytes (checked against the limit by the sender).
            const auto* C = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            Kind = pCopyData;
            const uint64_t Number = C->dwData;
            String Out(reinterpret_cast<const char*>(&Number), sizeof Number);
            if (C->lpData && C->cbData) Out.append(static_cast<const char*>(C->lpData), C->cbData);
            return Out;
        }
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
    S << HandleText(W.Handle) << '\t' << W.ProcessId << '\t' << W.ThreadId << '\t' << W.Style
      << '\t' << W.ExStyle << '\t' << HandleText(W.Owner) << '\t' << (W.Visible ? 1 : 0)
      << (W.Iconic ? 1 : 0) << (W.Flashing ? 1 : 0) << '\t' << Escape(W.ClassName) << '\t'
      << Escape(W.Title);
    return S.str();
}

bool ParseLine(const String& L, TZynSessionWindow& W) {
    const auto F = SplitFields(L);
    if (F.size() != 9 || F[6].size() != 3) return false;
    W.Handle = HandleFrom(F[0]);
    W.ProcessId = static_cast<DWORD>(std::strtoul(F[1].c_str(), nullptr, 10));
    W.ThreadId = static_cast<DWORD>(std::strtoul(F[2].c_str(), nullptr, 10));
    W.Style = static_cast<DWORD>(std::strtoul(F[3].c_str(), nullptr, 10));
    W.ExStyle = static_cast<DWORD>(std::strtoul(F[4].c_str(), nullptr, 10));
    W.Owner = HandleFrom(F[5]);
    W.Visible = F[6][0] == '1';
    W.Iconic = F[6][1] == '1';
    W.Flashing = F[6][2] == '1';
    W.ClassName = Unescape(F[7]);
    W.Title = Unescape(F[8]);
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
    for (const auto& W : OwnWindows()) Text += Line(W) + "\n";
    return Text;
}

// ---------------------------------------------------------------------------------------------
// The receiver

void Reply(int Fd, const TAddress& To, const TDatagram& Request, bool Ok, LRESULT Result,
           const String& Payload = String()) {
    TDatagram R;
    R.Kind = kReply;
    R.Id = Request.Id;
    R.Ok = Ok ? 1 : 0;
    R.Result = Result;
    SendTo(Fd, To, R, Payload);
}

LRESULT RunOperation(HWND H, const TDatagram& F) {
    const int64_t* A = F.Args;
    switch (F.Msg) {
        case opShowWindow:
            return ShowWindow(H, static_cast<int>(A[0]));
        case opSetWindowPos:
            return SetWindowPos(H, reinterpret_cast<HWND>(A[0]), static_cast<int>(A[1]),
                                static_cast<int>(A[2]), static_cast<int>(A[3]),
                                static_cast<int>(A[4]), static_cast<UINT>(A[5]));
        case opSetForegroundWindow:
            return SetForegroundWindow(H);
        case opBringWindowToTop:
            return BringWindowToTop(H);
        case opGetLastActivePopup:
            return reinterpret_cast<LRESULT>(GetLastActivePopup(H));
        case opFlashWindow:
            return FlashWindow(H, static_cast<BOOL>(A[0]));
        case opKeyPress: {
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
    COPYDATASTRUCT Copy{};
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
        case pCopyData:
            if (Payload.size() < sizeof(uint64_t)) return 0;
            std::memcpy(&Copy.dwData, Payload.data(), sizeof(uint64_t));
            Buffer.assign(Payload.begin() + sizeof(uint64_t), Payload.end());
            Copy.cbData = static_cast<DWORD>(Buffer.size());
            Copy.lpData = Buffer.empty() ? nullptr : Buffer.data();
            L = reinterpret_cast<LPARAM>(&Copy);
            break;
        default:
            break;
    }
    // The session's new mode is this process's too before its windows hear of it. It is read
    // from the session, not from the message, which anyone may broadcast with any numbers.
    if (F.Msg == WM_DISPLAYCHANGE) ApplySessionDisplayMode();
    const LRESULT R = SendMessage(H, F.Msg, static_cast<WPARAM>(F.WParam), L);
    if (F.PayloadKind == pTextBuffer) Out = String(Buffer.data());
    return R;
}

// Whether the current thread answers from its own port: not while it waits through a waiter of
// its own (a presenter), which does not read the port.
bool AnswersFromPort() {
    TGuard G(Lock());
    return !CurrentQueueLocked()->Waiter && Port().Socket >= 0;
}

// A message or operation as work for the window's thread, which answers it: from its own port
// when it can (so the sender learns the route), else from Fd, the receiver's socket.
std::function<LRESULT()> WorkFor(int Fd, const TAddress& From, const TDatagram& F,
                                 const String& Payload) {
    const HWND H = reinterpret_cast<HWND>(static_cast<uintptr_t>(F.Window));
    return [Fd, From, F, Payload, H]() -> LRESULT {
        const int Out = Fd < 0 || AnswersFromPort() ? Port().Socket : Fd;
        String Text;
        LRESULT R = 0;
        try {
            R = F.Kind == kCall ? RunOperation(H, F) : Deliver(H, F, Payload, Text);
        } catch (...) {
            Reply(Out, From, F, true, 0);
            throw;
        }
        Reply(Out, From, F, true, R, Text);
        return R;
    };
}

// A message or operation runs in the window's GUI thread, which answers it.
void HandleForGui(int Fd, const TAddress& From, const TDatagram& F, const String& Payload) {
    const HWND H = reinterpret_cast<HWND>(static_cast<uintptr_t>(F.Window));
    TGuard G(Lock());
    const bool Queued = QueueWorkLocked(H, WorkFor(Fd, From, F, Payload));
    G.unlock();
    if (!Queued) Reply(Fd, From, F, false, 0);
}

// What came to this thread's port joins the queue of the window's thread (this one, unless
// the window moved on to another of the process's threads); a window that is gone is answered
// at once.
void QueueIncomingLocked(std::vector<TIncoming>& Incoming) {
    for (TIncoming& I : Incoming) {
        const HWND H = reinterpret_cast<HWND>(static_cast<uintptr_t>(I.F.Window));
        if (!QueueWorkLocked(H, WorkFor(-1, I.From, I.F, I.Payload)))
            Reply(Port().Socket, I.From, I.F, false, 0);
    }
    Incoming.clear();
}

}  // namespace

// ---------------------------------------------------------------------------------------------

namespace SessionDetail {

void Receive(int Fd) {
    std::vector<char> Buffer(MaxDatagram + sizeof(TDatagram));
    for (;;) {
        TAddress From;
        From.Length = sizeof From.Addr;
        const ssize_t N = recvfrom(Fd, Buffer.data(), Buffer.size(), 0,
                                   reinterpret_cast<sockaddr*>(&From.Addr), &From.Length);
        if (N < 0) {
            if (errno == EINTR) continue;
            return;
        }
        TDatagram F;
        String Payload;
        if (!Split(Buffer.data(), N, F, Payload)) continue;
        switch (F.Kind) {
            case kQuery:
                Reply(Fd, From, F, true, 0, WindowsText());
                break;
            case kPost:
                PostMessage(reinterpret_cast<HWND>(static_cast<uintptr_t>(F.Window)), F.Msg,
                            static_cast<WPARAM>(F.WParam), static_cast<LPARAM>(F.LParam));
                break;
            case kSend:
            case kCall:
                HandleForGui(Fd, From, F, Payload);
                break;
            default:
                break;
        }
    }
}

namespace {

// Remembers the port that answered a message as the route to its window, or forgets the route
// when the answer came another way or was a refusal.
void LearnRoutes(const std::vector<HWND>& Handles, const std::vector<TRequest>& Requests) {
    auto& Routes = Port().Routes;
    for (size_t I = 0; I < Handles.size(); ++I) {
        const TAnswer& A = Requests[I].Answer;
        if (!A.Done) continue;
        if (A.Ok && IsPortAddress(A.From))
            Routes[Handles[I]] = A.From;
        else
            Routes.erase(Handles[I]);
    }
}

// Asks every process of Tags at once and lists their windows in the order of Tags.
std::vector<TZynSessionWindow> AskPeers(const std::vector<uint32_t>& Tags) {
    std::vector<TZynSessionWindow> Out;
    if (Tags.empty() || !Join()) return Out;
    TDatagram F;
    F.Kind = kQuery;
    std::vector<TRequest> Requests(Tags.size());
    for (size_t I = 0; I < Tags.size(); ++I) {
        Requests[I].Tag = Tags[I];
        if (!Launch(Requests[I], F, String())) Requests[I].Answer.Done = true;
    }
    Await(Requests, 2000, false);
    const HWND Fore = SessionForeground();
    for (const TRequest& R : Requests) {
        if (!R.Answer.Done || !R.Answer.Ok) continue;
        for (auto& W : ParseWindows(R.Answer.Payload)) {
            W.Foreground = W.Handle == Fore;
            Out.push_back(W);
        }
    }
    return Out;
}

}  // namespace

std::vector<TZynSessionWindow> PeerWindows(uint32_t Tag) {
    return AskPeers({Tag});
}

std::vector<TZynSessionWindow> AllPeerWindows() {
    return AskPeers(LivePeerTags());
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
    // Bytes that cannot travel whole are not sent at all: a part would be wrong data.
    if (Msg == WM_COPYDATA && lParam &&
        reinterpret_cast<const COPYDATASTRUCT*>(lParam)->cbData > ZYN_COPYDATA_MAX) {
        Answered = false;
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::vector<bool> A;
    std::vector<LRESULT> R;
    RemoteSendMany({Handle}, Msg, wParam, lParam, TimeoutMs, A, R);
    Answered = A[0];
    if (!Answered)
        SetLastError(TagAlive(TagOf(Handle)) ? ERROR_TIMEOUT : ERROR_INVALID_WINDOW_HANDLE);
    return R[0];
}

void RemoteSendMany(const std::vector<HWND>& Handles, UINT Msg, WPARAM wParam, LPARAM lParam,
                    uint64_t TimeoutMs, std::vector<bool>& Answered,
                    std::vector<LRESULT>& Results) {
    Answered.assign(Handles.size(), false);
    Results.assign(Handles.size(), 0);
    if (!Join()) return;
    if (Msg == WM_COPYDATA && lParam &&
        reinterpret_cast<const COPYDATASTRUCT*>(lParam)->cbData > ZYN_COPYDATA_MAX)
        return;  // never part of the bytes
    TDatagram F;
    F.Kind = kSend;
    F.Msg = Msg;
    F.WParam = wParam;
    F.LParam = lParam;
    const String Payload = MarshalOut(Msg, wParam, lParam, F.PayloadKind);
    std::vector<TRequest> Requests(Handles.size());
    for (size_t I = 0; I < Handles.size(); ++I) {
        Requests[I].Tag = TagOf(Handles[I]);
        F.Window = reinterpret_cast<uintptr_t>(Handles[I]);
        if (!Launch(Requests[I], F, Payload, Handles[I])) Requests[I].Answer.Done = true;
    }
    Await(Requests, TimeoutMs, true);
    LearnRoutes(Handles, Requests);
    // A refusal through a route may come from a port whose name the kernel gave anew to
    // another thread: the window's process has the last word.
    std::vector<size_t> Which;
    for (size_t I = 0; I < Handles.size(); ++I) {
        const TRequest& R = Requests[I];
        if (R.Routed && R.Answer.Done && !R.Answer.Ok) Which.push_back(I);
    }
    // Sized first: their answers are waited for by address.
    std::vector<TRequest> Again(Which.size());
    for (size_t K = 0; K < Which.size(); ++K) {
        Again[K].Tag = Requests[Which[K]].Tag;
        F.Window = reinterpret_cast<uintptr_t>(Handles[Which[K]]);
        if (!Launch(Again[K], F, Payload)) Again[K].Answer.Done = true;
    }
    if (!Again.empty()) {
        Await(Again, TimeoutMs, true);
        for (size_t K = 0; K < Which.size(); ++K) Requests[Which[K]].Answer = Again[K].Answer;
        LearnRoutes(Handles, Requests);
    }
    for (size_t I = 0; I < Handles.size(); ++I) {
        const TAnswer& A = Requests[I].Answer;
        if (!A.Done || !A.Ok) continue;
        Answered[I] = true;
        Results[I] = A.Result;
        if (F.PayloadKind == pTextBuffer && lParam && wParam > 0) {
            const size_t N = std::min<size_t>(A.Payload.size(), wParam - 1);
            std::memcpy(reinterpret_cast<char*>(lParam), A.Payload.data(), N);
            reinterpret_cast<char*>(lParam)[N] = '\0';
        }
    }
}

BOOL RemotePost(HWND Handle, UINT Msg, WPARAM wParam, LPARAM lParam) {
    TAddress To;
    if (!Join() || !TagAlive(TagOf(Handle)) || !AddressOf(TagOf(Handle), To)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    TDatagram F;
    F.Kind = kPost;
    F.Window = reinterpret_cast<uintptr_t>(Handle);
    F.Msg = Msg;
    F.WParam = wParam;
    F.LParam = lParam;
    if (!SendTo(Port().Socket, To, F, String())) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

LRESULT RemoteCall(HWND Handle, TOperation Op, const std::vector<int64_t>& Args) {
    if (!Join()) return 0;
    TDatagram F;
    F.Kind = kCall;
    F.Window = reinterpret_cast<uintptr_t>(Handle);
    F.Msg = Op;
    F.ArgCount = static_cast<uint32_t>(std::min<size_t>(Args.size(), 8));
    for (uint32_t I = 0; I < F.ArgCount; ++I) F.Args[I] = Args[I];
    std::vector<TRequest> R(1);
    R[0].Tag = TagOf(Handle);
    if (!Launch(R[0], F, String())) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    Await(R, UINT64_MAX, true);
    if (!R[0].Answer.Ok) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return R[0].Answer.Ok ? R[0].Answer.Result : 0;
}

bool HasThreadPort() {
    return OwnPort && OwnPort->Socket >= 0;
}

void PullThreadPortLocked() {
    if (!HasThreadPort()) return;
    std::vector<TIncoming> Incoming;
    OwnPort->Drain(Incoming);
    if (!Incoming.empty()) QueueIncomingLocked(Incoming);
}

void WaitOnThreadPortLocked(TGuard& G, TQueue& Q, int TimeoutMs) {
    TPort& P = *OwnPort;
    const int Outer = Q.WakeFd;
    Q.WakeFd = P.Event;  // from here on every wake-up of the queue reaches the poll
    G.unlock();
    pollfd Fds[2] = {{P.Socket, POLLIN, 0}, {P.Event, POLLIN, 0}};
    poll(Fds, 2, TimeoutMs);
    if (Fds[1].revents & POLLIN) {
        uint64_t Count;
        if (read(P.Event, &Count, sizeof Count) < 0) {
            // Nothing to clear.
        }
    }
    G.lock();
    Q.WakeFd = Outer;
    PullThreadPortLocked();
}

}  // namespace SessionDetail
