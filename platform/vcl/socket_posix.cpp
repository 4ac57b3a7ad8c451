// The client socket classes over POSIX sockets.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/classes/published.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strings.h"
#include "platform/vcl/scktcomp.h"

namespace {

// The platform's numbers for the errors a socket meets; others keep the system's number
// above 10000, where they cannot be mistaken for success or for these.
Integer WSAErrorFromErrno(int Err) {
    // An errno not listed here keeps its value offset by 10000, so an errno of 5 is reported as
    // 10005, which SocketErrorText turns back into 5 to ask the system for its text.
    switch (Err) {
        case EINTR:
            return WSAEINTR;
        case EACCES:
            return WSAEACCES;
        case EINVAL:
            return WSAEINVAL;
        case EMSGSIZE:
            return WSAEMSGSIZE;
        case EAFNOSUPPORT:
            return WSAEAFNOSUPPORT;
        case EADDRINUSE:
            return WSAEADDRINUSE;
        case EADDRNOTAVAIL:
            return WSAEADDRNOTAVAIL;
        case ENETDOWN:
            return WSAENETDOWN;
        case ENETUNREACH:
            return WSAENETUNREACH;
        case ECONNABORTED:
            return WSAECONNABORTED;
        case ECONNRESET:
            return WSAECONNRESET;
        case ENOTCONN:
            return WSAENOTCONN;
        // EPIPE, a write on a connection the peer has closed, is reported as WSAESHUTDOWN.
        case EPIPE:
            return WSAESHUTDOWN;
        case ETIMEDOUT:
            return WSAETIMEDOUT;
        case ECONNREFUSED:
            return WSAECONNREFUSED;
        case EHOSTUNREACH:
            return WSAEHOSTUNREACH;
        default:
            return 10000 + Err;
    }
}

// Turns a getaddrinfo result code into a socket error number; every code not named here counts as
// host not found.
Integer WSAErrorFromResolver(int Err) {
    switch (Err) {
        case EAI_AGAIN:
            return WSATRY_AGAIN;
        case EAI_NODATA:
            return WSANO_DATA;
        case EAI_SYSTEM:
            // EAI_SYSTEM means the cause is in errno, so it goes through the same mapping as
            // socket calls.
            return WSAErrorFromErrno(errno);
        default:
            return WSAHOST_NOT_FOUND;
    }
}

using Clock = std::chrono::steady_clock;

// Milliseconds left until Deadline, never negative.
int MsLeft(Clock::time_point Deadline) {
    // duration_cast truncates, so 0.9 ms left counts as 0.
    auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - Clock::now());
    return Left.count() > 0 ? static_cast<int>(Left.count()) : 0;
}

// Polls one descriptor, going on after signals; 1 ready, 0 time-out, -1 error (errno set).
int PollFor(int Fd, short Events, int TimeOutMs) {
    // The deadline is fixed once so a restart after a signal waits only for the time left; a
    // negative TimeOutMs gives a deadline already past, so poll gets 0 and returns at once instead
    // of waiting without limit.
    const auto Deadline = Clock::now() + std::chrono::milliseconds(TimeOutMs);
    for (;;) {
        pollfd P{Fd, Events, 0};
        int R = poll(&P, 1, MsLeft(Deadline));
        // Only EINTR restarts; readiness, a time-out or any other error is returned as is.
        if (R >= 0 || errno != EINTR) return R;
    }
}

String AddressText(const sockaddr_storage& A) {
    // The buffer starts empty, so an address of another family yields an empty string.
    char Text[INET6_ADDRSTRLEN] = "";
    if (A.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(A).sin_addr, Text, sizeof Text);
    else if (A.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(A).sin6_addr, Text, sizeof Text);
    return Text;
}

Integer PortOf(const sockaddr_storage& A) {
    if (A.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(A).sin_port);
    if (A.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(A).sin6_port);
    // Families other than IPv4 and IPv6 give port 0.
    return 0;
}

// Connects a new non-blocking descriptor to one address within TimeOutMs; the descriptor, or
// -1 with the error number in Err.
int ConnectOne(const addrinfo* Ai, int TimeOutMs, int& Err) {
    // The descriptor is non-blocking from the start so connect returns at once and the wait can be
    // bounded by poll; it stays non-blocking after connecting.
    int Fd = socket(Ai->ai_family, Ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, Ai->ai_protocol);
    if (Fd < 0) {
        Err = errno;
        return -1;
    }
    if (connect(Fd, Ai->ai_addr, Ai->ai_addrlen) != 0) {
        // EINPROGRESS is the usual answer of a non-blocking connect; any other error fails this
        // address at once.
        if (errno != EINPROGRESS) {
            Err = errno;
            close(Fd);
            return -1;
        }
        // Writability marks the end of the attempt, successful or not; the outcome is then read
        // from SO_ERROR into Err.
        int R = PollFor(Fd, POLLOUT, TimeOutMs);
        socklen_t Len = sizeof Err;
        if (R <= 0) {
            // A poll time-out is reported as ETIMEDOUT and SO_ERROR is not read.
            Err = R == 0 ? ETIMEDOUT : errno;
        } else if (getsockopt(Fd, SOL_SOCKET, SO_ERROR, &Err, &Len) != 0) {
            Err = errno;
        }
        // Err is 0 only when SO_ERROR reported success, and only then is the descriptor kept.
        if (Err != 0) {
            close(Fd);
            return -1;
        }
    }
    int One = 1;
    // Turns off Nagle's delay so small writes go out at once; a failure here does not fail the
    // connection.
    setsockopt(Fd, IPPROTO_TCP, TCP_NODELAY, &One, sizeof One);
    return Fd;
}

}  // namespace

// Gives fixed text for the codes below, system text for codes from 10001 to 14095 with 10000 taken
// off, and a generic message with the number for anything else.
String SocketErrorText(Integer ErrorCode) {
    switch (ErrorCode) {
        case WSAHOST_NOT_FOUND:
            return "Host not found";
        case WSATRY_AGAIN:
            return "Non-authoritative host not found";
        case WSANO_DATA:
            return "Valid name, no data record of requested type";
        case WSAECONNREFUSED:
            return "Connection refused";
        case WSAETIMEDOUT:
            return "Connection timed out";
        case WSAECONNRESET:
            return "Connection reset by peer";
        case WSAENOTCONN:
            return "Socket is not connected";
        case WSAESHUTDOWN:
            return "Cannot send after socket shutdown";
        default:
            break;
    }
    if (ErrorCode > 10000 && ErrorCode < 10000 + 4096) {
        char Buffer[256];
        return strerror_r(ErrorCode - 10000, Buffer, sizeof Buffer);
    }
    return "Socket error " + std::to_string(ErrorCode);
}

// --- TCustomWinSocket ---------------------------------------------------------------------------

TCustomWinSocket::~TCustomWinSocket() {
    // Closes the descriptor without shutdown and without firing any event, unlike Close.
    if (FSocket >= 0) close(FSocket);
}

String TCustomWinSocket::GetLocalHost() const {
    char Name[256] = "";
    // One byte is held back so the zeroed buffer stays terminated when the name is truncated; a
    // failed call gives "localhost".
    if (gethostname(Name, sizeof Name - 1) != 0) return "localhost";
    return Name;
}

String TCustomWinSocket::GetLocalAddress() const {
    sockaddr_storage A{};
    socklen_t Len = sizeof A;
    // No descriptor or a failed getsockname gives an empty string.
    if (FSocket < 0 || getsockname(FSocket, reinterpret_cast<sockaddr*>(&A), &Len) != 0) return "";
    return AddressText(A);
}

Integer TCustomWinSocket::GetLocalPort() const {
    sockaddr_storage A{};
    socklen_t Len = sizeof A;
    if (FSocket < 0 || getsockname(FSocket, reinterpret_cast<sockaddr*>(&A), &Len) != 0) return 0;
    return PortOf(A);
}

String TCustomWinSocket::GetRemoteAddress() const {
    sockaddr_storage A{};
    socklen_t Len = sizeof A;
    // getpeername fails on a socket that is not connected, which also gives an empty string.
    if (FSocket < 0 || getpeername(FSocket, reinterpret_cast<sockaddr*>(&A), &Len) != 0) return "";
    return AddressText(A);
}

Integer TCustomWinSocket::GetRemotePort() const {
    sockaddr_storage A{};
    socklen_t Len = sizeof A;
    if (FSocket < 0 || getpeername(FSocket, reinterpret_cast<sockaddr*>(&A), &Len) != 0) return 0;
    return PortOf(A);
}

void TCustomWinSocket::Event(TSocketEvent SocketEvent) {
    // With no handler set, as while a TClientSocket is being destroyed, events are dropped.
    if (FOnSocketEvent) FOnSocketEvent(this, SocketEvent);
}

void TCustomWinSocket::Error(TErrorEvent ErrorEvent, Integer ErrorCode, const char* Api) {
    // The handler gets this copy of ErrorCode by reference and may set it to 0; only then does
    // Error return instead of raising, so callers follow it with return.
    if (FOnErrorEvent) FOnErrorEvent(this, ErrorEvent, ErrorCode);
    if (ErrorCode != 0)
        throw ESocketError(
            Format(sWindowsSocketError, {SocketErrorText(ErrorCode), ErrorCode, String(Api)}));
}

// Fires seLookup, resolves, fires seConnecting, tries the resolved addresses in turn, then fires
// seConnect; when a handler cleared an error, this returns with FSocket still -1 and FConnected
// false.
void TCustomWinSocket::Connect(const String& Host, Integer Port, Integer TimeOutMs) {
    Event(seLookup);
    addrinfo Hints{};
    Hints.ai_family = AF_UNSPEC;
    Hints.ai_socktype = SOCK_STREAM;
    Hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* List = nullptr;
    const String Service = std::to_string(Port);
    int R = getaddrinfo(Host.c_str(), Service.c_str(), &Hints, &List);
    if (R != 0 && R != EAI_SYSTEM) {
        // Loopback names resolve even on a machine without a configured interface.
        Hints.ai_flags = 0;
        // When this second lookup fails too, its code is the one reported.
        R = getaddrinfo(Host.c_str(), Service.c_str(), &Hints, &List);
    }
    if (R != 0) {
        Error(eeLookup, WSAErrorFromResolver(R), "getaddrinfo");
        return;
    }
    Event(seConnecting);
    // Reported if no address is tried; otherwise it ends up holding the error of the last address
    // that failed.
    int Err = ECONNREFUSED;
    // One deadline covers every address: if the first uses up the whole time-out, later ones get 0
    // ms and only a connect already complete can succeed.
    const auto Deadline = Clock::now() + std::chrono::milliseconds(TimeOutMs);
    // The loop stops at the first address that connects, leaving its descriptor in FSocket.
    for (const addrinfo* Ai = List; Ai && FSocket < 0; Ai = Ai->ai_next)
        FSocket = ConnectOne(Ai, MsLeft(Deadline), Err);
    // The list is freed before Error, which may throw, so both outcomes release it.
    freeaddrinfo(List);
    if (FSocket < 0) {
        Error(eeConnect, WSAErrorFromErrno(Err), "connect");
        return;
    }
    // FRemoteHost keeps the name or address as given; the address that answered is read from the
    // descriptor by GetRemoteAddress.
    FRemoteHost = Host;
    FConnected = true;
    Event(seConnect);
}

void TCustomWinSocket::Close() {
    if (FSocket < 0) return;
    // Captured before the state is reset so seDisconnect fires only for a connection that was up,
    // and handlers then see a closed socket.
    const bool WasConnected = FConnected;
    shutdown(FSocket, SHUT_RDWR);
    close(FSocket);
    FSocket = -1;
    FConnected = false;
    if (WasConnected) Event(seDisconnect);
}

// Sends what one call accepts, so a partial count is normal and 0 means the send buffer was full;
// interrupted sends are restarted.
Integer TCustomWinSocket::SendBuf(const void* Buf, Integer Count) {
    if (FSocket < 0) {
        Error(eeSend, WSAENOTCONN, "send");
        return -1;
    }
    for (;;) {
        // MSG_NOSIGNAL makes a write to a closed peer fail with EPIPE instead of raising SIGPIPE.
        ssize_t N = send(FSocket, Buf, static_cast<size_t>(Count), MSG_NOSIGNAL);
        if (N >= 0) return static_cast<Integer>(N);
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        Error(eeSend, WSAErrorFromErrno(errno), "send");
        return -1;
    }
}

Integer TCustomWinSocket::ReceiveBuf(void* Buf, Integer Count) {
    // Without a descriptor this returns 0, the same value as a closed peer.
    if (FSocket < 0) return 0;
    for (;;) {
        ssize_t N = recv(FSocket, Buf, static_cast<size_t>(Count), 0);
        if (N >= 0) return static_cast<Integer>(N);
        if (errno == EINTR) continue;
        // On a non-blocking descriptor with nothing waiting this 0 cannot be told apart from a
        // closed connection.
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        Error(eeReceive, WSAErrorFromErrno(errno), "recv");
        return -1;
    }
}

// Returns false when the socket is closed, stays unwritable for 30 seconds, or a send error was
// cleared by OnError; partial sends continue where they stopped.
bool TCustomWinSocket::SendText(const String& S) {
    Integer Sent = 0;
    while (Sent < Length(S)) {
        // Waiting for room first keeps a full send buffer, where SendBuf returns 0, from spinning
        // this loop.
        if (FSocket < 0 || PollFor(FSocket, POLLOUT, 30000) <= 0) return false;
        Integer N = SendBuf(S.data() + Sent, Length(S) - Sent);
        if (N < 0) return false;
        Sent += N;
    }
    return true;
}

// --- TClientSocket ------------------------------------------------------------------------------

ZYN_PROPERTIES(TClientSocket, TComponent) {
    // Active defaults to false and Port to 0 among the published properties.
    P.Add("Active", &TClientSocket::GetActive, &TClientSocket::SetActive).Default(false);
    P.Add("Address", &TClientSocket::GetAddress, &TClientSocket::SetAddress);
    P.Add("Host", &TClientSocket::GetHost, &TClientSocket::SetHost);
    P.Add("Port", &TClientSocket::GetPort, &TClientSocket::SetPort).Default(0);
    using C = TClientSocket;
    P.Add("OnLookup", &C::GetOnLookup, &C::SetOnLookup);
    P.Add("OnConnecting", &C::GetOnConnecting, &C::SetOnConnecting);
    P.Add("OnConnect", &C::GetOnConnect, &C::SetOnConnect);
    P.Add("OnDisconnect", &C::GetOnDisconnect, &C::SetOnDisconnect);
    P.Add("OnRead", &C::GetOnRead, &C::SetOnRead);
    P.Add("OnWrite", &C::GetOnWrite, &C::SetOnWrite);
    P.Add("OnError", &C::GetOnError, &C::SetOnError);
}

TClientSocket::TClientSocket(TComponent* AOwner)
    : TComponent(AOwner), FClientSocket(std::make_unique<TClientWinSocket>()) {
    // Both forwarders capture this, so they hold only while the component lives; the destructor
    // clears them first.
    FClientSocket->SetOnSocketEvent(
        [this](TCustomWinSocket* Socket, TSocketEvent E) { DoEvent(Socket, E); });
    FClientSocket->SetOnErrorEvent([this](TCustomWinSocket* Socket, TErrorEvent E, Integer& Code) {
        DoError(Socket, E, Code);
    });
}

TClientSocket::~TClientSocket() {
    // No events reach a component that is going away.
    FClientSocket->SetOnSocketEvent(nullptr);
    FClientSocket->SetOnErrorEvent(nullptr);
    // Close runs after the handlers are cleared, so its seDisconnect reaches no component handler.
    FClientSocket->Close();
}

void TClientSocket::CheckInactive() const {
    // Changes are allowed while the component is inactive or still loading.
    if (FActive && !GetComponentState().Contains(csLoading))
        throw ESocketError(sCantChangeWhileActive);
}

void TClientSocket::SetHost(const String& Value) {
    // Setting the current value is a no-op even while active.
    if (Value == FHost) return;
    CheckInactive();
    FHost = Value;
}

void TClientSocket::SetAddress(const String& Value) {
    if (Value == FAddress) return;
    CheckInactive();
    FAddress = Value;
}

void TClientSocket::SetPort(Integer Value) {
    if (Value == FPort) return;
    CheckInactive();
    FPort = Value;
}

void TClientSocket::SetClientType(TClientType Value) {
    if (Value == GetClientType()) return;
    CheckInactive();
    FClientSocket->SetClientType(Value);
}

void TClientSocket::SetActive(bool Value) {
    if (Value == FActive) return;
    // At design time or while loading only the flag is stored; no connection is made.
    if (GetComponentState().Contains(csDesigning) || GetComponentState().Contains(csLoading)) {
        FActive = Value;
        return;
    }
    if (Value) {
        // A non-empty Address wins over Host; if connecting fails and OnError clears the code, no
        // exception comes and Active stays false.
        FClientSocket->Connect(FAddress.empty() ? FHost : FAddress, FPort, FConnectTimeOut);
        FActive = FClientSocket->GetConnected();
    } else {
        // FActive is cleared before Close so the seDisconnect that Close fires finds the component
        // already inactive.
        FActive = false;
        FClientSocket->Close();
    }
}

void TClientSocket::DoEvent(TCustomWinSocket* Socket, TSocketEvent SocketEvent) {
    // A connection that ends on its own leaves the component inactive.
    if (SocketEvent == seDisconnect) FActive = false;
    const TSocketNotifyEvent* Handler = nullptr;
    switch (SocketEvent) {
        case seLookup:
            Handler = &FOnLookup;
            break;
        case seConnecting:
            Handler = &FOnConnecting;
            break;
        case seConnect:
            Handler = &FOnConnect;
            break;
        case seDisconnect:
            Handler = &FOnDisconnect;
            break;
        case seRead:
            Handler = &FOnRead;
            break;
        case seWrite:
            Handler = &FOnWrite;
            break;
        // seListen and seAccept have no client handler and are ignored.
        default:
            break;
    }
    if (Handler && *Handler) (*Handler)(this, Socket);
}

void TClientSocket::DoError(TCustomWinSocket* Socket, TErrorEvent ErrorEvent, Integer& ErrorCode) {
    // Setting ErrorCode to 0 in the handler stops TCustomWinSocket::Error from raising.
    if (FOnError) FOnError(this, Socket, ErrorEvent, ErrorCode);
}

// --- TWinSocketStream ---------------------------------------------------------------------------

TWinSocketStream::TWinSocketStream(TCustomWinSocket* ASocket, Integer TimeOut)
    : FSocket(ASocket), FTimeOut(TimeOut) {
    // Only a TClientWinSocket is checked; another socket kind, such as one from
    // TLoopbackListener::Accept, is taken in any mode.
    if (auto* Client = dynamic_cast<TClientWinSocket*>(ASocket);
        Client && Client->GetClientType() != ctBlocking)
        throw ESocketError(sSocketMustBeBlocking);
}

bool TWinSocketStream::WaitForData(Integer TimeOut) {
    const int Fd = FSocket->GetSocketHandle();
    if (Fd < 0) return false;
    // A negative time-out means one check without waiting; poll also reports a hang-up as ready,
    // so a closed connection returns true and the next read sees 0.
    return PollFor(Fd, POLLIN, TimeOut < 0 ? 0 : TimeOut) > 0;
}

Integer TWinSocketStream::Read(void* Buffer, Integer Count) {
    // A Count of 0 or less, a time-out or no descriptor all return 0 without reading.
    if (Count <= 0 || !WaitForData(FTimeOut)) return 0;
    Integer N = FSocket->ReceiveBuf(Buffer, Count);
    // The peer closed the connection: so does this end.
    if (N == 0) FSocket->Close();
    // A receive error that OnError cleared also reads as 0 bytes.
    return N < 0 ? 0 : N;
}

Integer TWinSocketStream::Write(const void* Buffer, Integer Count) {
    const auto* Bytes = static_cast<const char*>(Buffer);
    Integer Sent = 0;
    while (Sent < Count) {
        const int Fd = FSocket->GetSocketHandle();
        // Each chunk waits up to FTimeOut for room; no descriptor counts as not connected.
        int R = Fd < 0 ? -1 : PollFor(Fd, POLLOUT, FTimeOut);
        if (R <= 0) {
            // If OnError clears the code the loop stops and the bytes sent so far are returned.
            FSocket->Error(eeSend, R == 0 ? WSAETIMEDOUT : WSAENOTCONN, "send");
            return Sent;
        }
        Integer N = FSocket->SendBuf(Bytes + Sent, Count - Sent);
        if (N < 0) return Sent;
        Sent += N;
    }
    return Sent;
}

Int64 TWinSocketStream::Seek(Int64, Word) {
    // Every seek reports position 0 and moves nothing.
    return 0;
}

// --- TLoopbackListener --------------------------------------------------------------------------

namespace {

// A connection accepted by a listener: connected from the start.
class TAcceptedSocket : public TCustomWinSocket {
public:
    // Takes ownership of Fd, which the base destructor or Close later closes.
    explicit TAcceptedSocket(int Fd) {
        FSocket = Fd;
        FConnected = true;
    }
};

}  // namespace

TLoopbackListener::TLoopbackListener(bool IPv6) {
    // The listening descriptor is blocking; Accept bounds its wait with poll instead.
    FSocket = socket(IPv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Zeroed, so the port is 0 and bind lets the system pick a free one, read back by getsockname.
    sockaddr_storage A{};
    socklen_t Len;
    if (IPv6) {
        auto& A6 = reinterpret_cast<sockaddr_in6&>(A);
        A6.sin6_family = AF_INET6;
        A6.sin6_addr = in6addr_loopback;
        Len = sizeof A6;
    } else {
        auto& A4 = reinterpret_cast<sockaddr_in&>(A);
        A4.sin_family = AF_INET;
        A4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        Len = sizeof A4;
    }
    if (FSocket < 0 || bind(FSocket, reinterpret_cast<sockaddr*>(&A), Len) != 0 ||
        listen(FSocket, 16) != 0 || getsockname(FSocket, reinterpret_cast<sockaddr*>(&A), &Len)) {
        // Later calls are skipped after the first failure, so errno still holds that call's error.
        const Integer Code = WSAErrorFromErrno(errno);
        if (FSocket >= 0) close(FSocket);
        throw ESocketError(
            Format(sWindowsSocketError, {SocketErrorText(Code), Code, String("listen")}));
    }
    FPort = PortOf(A);
}

TLoopbackListener::~TLoopbackListener() {
    if (FSocket >= 0) close(FSocket);
}

std::unique_ptr<TCustomWinSocket> TLoopbackListener::Accept(Integer TimeOutMs) {
    // A time-out, a poll error or a failed accept4 all give nullptr.
    if (PollFor(FSocket, POLLIN, TimeOutMs) <= 0) return nullptr;
    // The accepted descriptor is blocking, since only SOCK_CLOEXEC is asked for.
    int Fd = accept4(FSocket, nullptr, nullptr, SOCK_CLOEXEC);
    if (Fd < 0) return nullptr;
    return std::make_unique<TAcceptedSocket>(Fd);
}

Integer FindFreeLoopbackPort() {
    // The probe closes when this returns, so the port is free again but may be taken by another
    // before it is used.
    TLoopbackListener Probe;
    return Probe.GetPort();
}
