// The macro channel over Unix sockets in the session folder.
//
// Frames: one kind byte, a 32-bit length in host order, then the bytes. A client sends 'H'
// (hello: service, a newline, topic) first and then 'X' frames (a macro each); the server
// answers each frame with one byte, 'A' (accepted) or 'N' (not). The socket name is a hash of
// the lower-cased names; the hello makes sure the client met the server it meant.
#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/rtl/strings.h"
#include "platform/win32/ddechannel.h"
#include "platform/win32/kernelobject.h"
#include "platform/win32/profilefolder.h"
#include "platform/win32/session.h"

namespace {

constexpr uint32_t MaxFrame = 1u << 20;

// Set from other units' start-up: constructed on first use, whatever the order of start-up.
std::function<void()>& IdleHook() {
    static std::function<void()> Hook;
    return Hook;
}

String DdeFolder() { return ZynSessionFolder() + "/dde"; }

String HelloText(const String& Service, const String& Topic) {
    return LowerCase(Service) + "\n" + LowerCase(Topic);
}

// The file name of a service and topic: an FNV-1a hash, so that any topic text is a safe name.
String BaseName(const String& Service, const String& Topic) {
    uint64_t Hash = 14695981039346656037ull;
    for (unsigned char C : HelloText(Service, Topic)) {
        Hash ^= C;
        Hash *= 1099511628211ull;
    }
    char Text[24];
    std::snprintf(Text, sizeof Text, "%016llx", static_cast<unsigned long long>(Hash));
    return DdeFolder() + "/" + Text;
}

bool MakeAddress(const String& Path, sockaddr_un& Address) {
    std::memset(&Address, 0, sizeof Address);
    Address.sun_family = AF_UNIX;
    if (Path.size() >= sizeof Address.sun_path) return false;
    std::memcpy(Address.sun_path, Path.c_str(), Path.size() + 1);
    return true;
}

bool WriteAll(int Fd, const void* Data, size_t Size) {
    const char* P = static_cast<const char*>(Data);
    while (Size > 0) {
        ssize_t N = send(Fd, P, Size, MSG_NOSIGNAL);
        if (N < 0 && errno == EINTR) continue;
        if (N <= 0) return false;
        P += N;
        Size -= size_t(N);
    }
    return true;
}

bool SendFrame(int Fd, char Kind, const String& Body) {
    String Frame(1, Kind);
    const uint32_t Length = uint32_t(Body.size());
    Frame.append(reinterpret_cast<const char*>(&Length), sizeof Length);
    Frame += Body;
    return WriteAll(Fd, Frame.data(), Frame.size());
}

// Waits for the one-byte answer; 0 on time-out, -1 when the conversation broke.
int ReadAnswer(int Fd, DWORD TimeoutMs, const std::function<void()>& Given) {
    const std::function<void()>& WhileWaiting = Given ? Given : IdleHook();
    using Clock = std::chrono::steady_clock;
    const auto Deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs);
    for (;;) {
        pollfd P{Fd, POLLIN, 0};
        const int Slice = WhileWaiting ? 5 : 50;
        const int R = poll(&P, 1, Slice);
        if (R > 0) {
            char Answer = 0;
            ssize_t N = recv(Fd, &Answer, 1, 0);
            if (N == 1) return Answer;
            if (N < 0 && errno == EINTR) continue;
            return -1;
        }
        if (R < 0 && errno != EINTR) return -1;
        if (WhileWaiting) WhileWaiting();
        if (TimeoutMs != INFINITE && Clock::now() >= Deadline) return 0;
    }
}

TZynDdeResult ResultOf(int Answer) {
    if (Answer == 'A') return TZynDdeResult::Accepted;
    if (Answer == 'N') return TZynDdeResult::NotProcessed;
    if (Answer == 0) return TZynDdeResult::TimedOut;
    return TZynDdeResult::Failed;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Server

struct TZynDdeServer::TConversation {
    int Fd = -1;
    int Id = 0;
    bool Greeted = false;
    bool Waiting = false;  // an Execute was reported and is not answered yet
    String Buffer;
};

std::unique_ptr<TZynDdeServer> TZynDdeServer::Create(const String& Service, const String& Topic,
                                                     String& Error) {
    if (Service.empty()) {
        Error = "A macro server needs a service name";
        return nullptr;
    }
    if (!ZynForceFolder(DdeFolder())) {
        Error = "Cannot create the folder " + DdeFolder();
        return nullptr;
    }
    std::unique_ptr<TZynDdeServer> Server(new TZynDdeServer);
    Server->FService = Service;
    Server->FTopic = Topic;
    const String Base = BaseName(Service, Topic);
    Server->FSocketPath = Base + ".sock";
    // The lock is held for the server's life; the kernel lets go of it when the process ends,
    // however it ends, so a socket left behind by a dead server is taken over.
    Server->FLock = open((Base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (Server->FLock < 0 || flock(Server->FLock, LOCK_EX | LOCK_NB) != 0) {
        Error = "A macro server for service \"" + Service + "\" and topic \"" + Topic +
                "\" is already running";
        return nullptr;
    }
    sockaddr_un Address;
    if (!MakeAddress(Server->FSocketPath, Address)) {
        Error = "The session folder's path is too long for a socket: " + ZynSessionFolder();
        return nullptr;
    }
    unlink(Server->FSocketPath.c_str());
    Server->FListen = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (Server->FListen < 0 ||
        bind(Server->FListen, reinterpret_cast<sockaddr*>(&Address), sizeof Address) != 0 ||
        listen(Server->FListen, 16) != 0) {
        Error = String("Cannot open the macro server's socket: ") + std::strerror(errno);
        return nullptr;
    }
    Server->FEpoll = epoll_create1(EPOLL_CLOEXEC);
    epoll_event Event{};
    Event.events = EPOLLIN;
    Event.data.fd = Server->FListen;
    epoll_ctl(Server->FEpoll, EPOLL_CTL_ADD, Server->FListen, &Event);
    return Server;
}

TZynDdeServer::~TZynDdeServer() {
    for (auto& C : FConversations) close(C->Fd);
    if (FListen >= 0) {
        close(FListen);
        unlink(FSocketPath.c_str());
    }
    if (FEpoll >= 0) close(FEpoll);
    if (FLock >= 0) close(FLock);
}

void TZynDdeServer::Accept() {
    for (;;) {
        int Fd = accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (Fd < 0) return;
        auto C = std::make_unique<TConversation>();
        C->Fd = Fd;
        C->Id = FNextId++;
        epoll_event Event{};
        Event.events = EPOLLIN;
        Event.data.fd = Fd;
        epoll_ctl(FEpoll, EPOLL_CTL_ADD, Fd, &Event);
        FConversations.push_back(std::move(C));
    }
}

void TZynDdeServer::Drop(int Fd) {
    for (auto It = FConversations.begin(); It != FConversations.end(); ++It) {
        if ((*It)->Fd != Fd) continue;
        if ((*It)->Greeted) FReady.push_back({TRequest::Close, (*It)->Id, String()});
        epoll_ctl(FEpoll, EPOLL_CTL_DEL, Fd, nullptr);
        close(Fd);
        FConversations.erase(It);
        return;
    }
}

// Reads what the client sent and turns complete frames into requests; one macro at a time
// per conversation, so answers go back in order.
void TZynDdeServer::ReadFrom(TConversation& C) {
    char Chunk[4096];
    for (;;) {
        ssize_t N = recv(C.Fd, Chunk, sizeof Chunk, 0);
        if (N > 0) {
            C.Buffer.append(Chunk, size_t(N));
            continue;
        }
        if (N < 0 && errno == EINTR) continue;
        if (N < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        Drop(C.Fd);  // the end of the conversation, or an error
        return;
    }
    while (!C.Waiting && C.Buffer.size() >= 5) {
        uint32_t Length;
        std::memcpy(&Length, C.Buffer.data() + 1, sizeof Length);
        if (Length > MaxFrame) {
            Drop(C.Fd);
            return;
        }
        if (C.Buffer.size() < 5 + size_t(Length)) return;
        const char Kind = C.Buffer[0];
        String Body = C.Buffer.substr(5, Length);
        C.Buffer.erase(0, 5 + size_t(Length));
        if (Kind == 'H' && !C.Greeted) {
            const bool Matches = Body == HelloText(FService, FTopic);
            WriteAll(C.Fd, Matches ? "A" : "N", 1);
            if (!Matches) {
                Drop(C.Fd);
                return;
            }
            C.Greeted = true;
            FReady.push_back({TRequest::Open, C.Id, String()});
        } else if (Kind == 'X' && C.Greeted) {
            C.Waiting = true;
            FReady.push_back({TRequest::Execute, C.Id, std::move(Body)});
        } else {
            Drop(C.Fd);
            return;
        }
    }
}

bool TZynDdeServer::Next(TRequest& Request) {
    if (FReady.empty()) {
        epoll_event Events[16];
        const int N = epoll_wait(FEpoll, Events, 16, 0);
        for (int I = 0; I < N; ++I) {
            const int Fd = Events[I].data.fd;
            if (Fd == FListen) {
                Accept();
                continue;
            }
            for (auto& C : FConversations)
                if (C->Fd == Fd) {
                    ReadFrom(*C);
                    break;
                }
        }
    }
    if (FReady.empty()) return false;
    Request = std::move(FReady.front());
    FReady.erase(FReady.begin());
    return true;
}

void TZynDdeServer::Answer(int Conversation, bool Accepted) {
    for (auto& C : FConversations) {
        if (C->Id != Conversation || !C->Waiting) continue;
        C->Waiting = false;
        WriteAll(C->Fd, Accepted ? "A" : "N", 1);
        ReadFrom(*C);  // a macro that arrived meanwhile
        return;
    }
}

// ---------------------------------------------------------------------------------------------
// Client

std::unique_ptr<TZynDdeConversation> TZynDdeConversation::Connect(const String& Service,
                                                                   const String& Topic) {
    sockaddr_un Address;
    const int Fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (Fd < 0) {
        ZynSetLastErrorFromErrno(errno);
        return nullptr;
    }
    std::unique_ptr<TZynDdeConversation> Conversation(new TZynDdeConversation(Fd));
    if (!MakeAddress(BaseName(Service, Topic) + ".sock", Address) ||
        connect(Fd, reinterpret_cast<sockaddr*>(&Address), sizeof Address) != 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    // A server that is registered but stuck does not hold the client up for long.
    if (!SendFrame(Fd, 'H', HelloText(Service, Topic)) || ReadAnswer(Fd, 5000, {}) != 'A') {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return Conversation;
}

TZynDdeConversation::~TZynDdeConversation() { close(FFd); }

TZynDdeResult TZynDdeConversation::Execute(const String& Macro, DWORD TimeoutMs,
                                           const std::function<void()>& WhileWaiting) {
    if (Macro.size() > MaxFrame) return TZynDdeResult::Failed;
    if (!SendFrame(FFd, 'X', Macro)) return TZynDdeResult::Failed;
    return ResultOf(ReadAnswer(FFd, TimeoutMs, WhileWaiting));
}

TZynDdeResult ZynDdeExecute(const String& Service, const String& Topic, const String& Macro,
                            DWORD TimeoutMs, const std::function<void()>& WhileWaiting) {
    auto Conversation = TZynDdeConversation::Connect(Service, Topic);
    if (!Conversation) return TZynDdeResult::NoServer;
    return Conversation->Execute(Macro, TimeoutMs, WhileWaiting);
}

void ZynSetDdeIdleHook(std::function<void()> Hook) { IdleHook() = std::move(Hook); }

String ZynDdeResultText(TZynDdeResult Result) {
    switch (Result) {
        case TZynDdeResult::Accepted: return "accepted";
        case TZynDdeResult::NotProcessed: return "not processed";
        case TZynDdeResult::NoServer: return "no server for this service and topic";
        case TZynDdeResult::TimedOut: return "the server did not answer in time";
        case TZynDdeResult::Failed: return "the conversation broke";
    }
    return "unknown";
}
