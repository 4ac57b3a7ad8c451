// Client sockets: TClientSocket, the component that opens a TCP connection to Host (or Address)
// and Port, its connection TClientWinSocket, and TWinSocketStream, the stream through which a
// blocking client reads and writes with time-outs.
//
// Names are resolved with the system resolver; IPv4 and IPv6 addresses are tried in the order
// it returns them. Errors carry the platform's socket error numbers (WSAECONNREFUSED 10061, ...);
// a failure first goes to OnError, whose handler may clear the code, and otherwise raises
// ESocketError.
#pragma once

#include <functional>

#include "platform/classes/component.h"
#include "platform/classes/streams.h"
#include "platform/rtl/exceptions.h"

enum TClientType { ctNonBlocking, ctBlocking };
enum TErrorEvent { eeGeneral, eeSend, eeReceive, eeConnect, eeDisconnect, eeAccept, eeLookup };
enum TSocketEvent {
    seLookup,
    seConnecting,
    seConnect,
    seDisconnect,
    seListen,
    seAccept,
    seWrite,
    seRead
};

ZYN_EXCEPTION(ESocketError, Exception);

// The platform's socket error numbers.
inline constexpr Integer WSAEINTR = 10004;
inline constexpr Integer WSAEACCES = 10013;
inline constexpr Integer WSAEINVAL = 10022;
inline constexpr Integer WSAEMSGSIZE = 10040;
inline constexpr Integer WSAEAFNOSUPPORT = 10047;
inline constexpr Integer WSAEADDRINUSE = 10048;
inline constexpr Integer WSAEADDRNOTAVAIL = 10049;
inline constexpr Integer WSAENETDOWN = 10050;
inline constexpr Integer WSAENETUNREACH = 10051;
inline constexpr Integer WSAECONNABORTED = 10053;
inline constexpr Integer WSAECONNRESET = 10054;
inline constexpr Integer WSAENOTCONN = 10057;
inline constexpr Integer WSAESHUTDOWN = 10058;
inline constexpr Integer WSAETIMEDOUT = 10060;
inline constexpr Integer WSAECONNREFUSED = 10061;
inline constexpr Integer WSAEHOSTUNREACH = 10065;
inline constexpr Integer WSAHOST_NOT_FOUND = 11001;
inline constexpr Integer WSATRY_AGAIN = 11002;
inline constexpr Integer WSANO_DATA = 11004;

// "Socket error: <text> (<code>), on API '<call>'".
inline constexpr const char* sWindowsSocketError = "Socket error: %s (%d), on API '%s'";
inline constexpr const char* sCantChangeWhileActive = "Can't change value while socket is active";
inline constexpr const char* sSocketMustBeBlocking = "Socket must be in blocking mode";
inline constexpr const char* sSocketReadTimeout = "Socket read timed out";
inline constexpr const char* sSocketWriteTimeout = "Socket write timed out";

// The system's text for a socket error number.
String SocketErrorText(Integer ErrorCode);

class TCustomWinSocket;

using TSocketNotifyEvent = std::function<void(TObject* Sender, TCustomWinSocket* Socket)>;
using TSocketErrorEvent = std::function<void(TObject* Sender, TCustomWinSocket* Socket,
                                             TErrorEvent ErrorEvent, Integer& ErrorCode)>;
ZYN_EVENT_TYPE(TSocketNotifyEvent);
ZYN_EVENT_TYPE(TSocketErrorEvent);
// How a connection tells its component what happened.
using TSocketEventEvent = std::function<void(TCustomWinSocket* Socket, TSocketEvent SocketEvent)>;
using TSocketErrorProc =
    std::function<void(TCustomWinSocket* Socket, TErrorEvent ErrorEvent, Integer& ErrorCode)>;

// One connection: a socket descriptor with its local and remote ends.
class TCustomWinSocket : public TObject {
public:
    TCustomWinSocket() = default;
    ~TCustomWinSocket() override;
    TCustomWinSocket(const TCustomWinSocket&) = delete;
    TCustomWinSocket& operator=(const TCustomWinSocket&) = delete;

    bool GetConnected() const { return FConnected; }
    int GetSocketHandle() const { return FSocket; }
    // The name of this machine.
    String GetLocalHost() const;
    String GetLocalAddress() const;
    Integer GetLocalPort() const;
    String GetRemoteHost() const { return FRemoteHost; }
    String GetRemoteAddress() const;
    Integer GetRemotePort() const;

    // Sends up to Count bytes; returns how many were sent, or -1 after an error was reported.
    Integer SendBuf(const void* Buf, Integer Count);
    // Receives what is waiting, up to Count bytes; 0 when the peer closed the connection.
    Integer ReceiveBuf(void* Buf, Integer Count);
    bool SendText(const String& S);
    // Closes the connection (OnDisconnect fires when it was connected).
    void Close();

    TSocketEventEvent GetOnSocketEvent() const { return FOnSocketEvent; }
    void SetOnSocketEvent(TSocketEventEvent Value) { FOnSocketEvent = std::move(Value); }
    TSocketErrorProc GetOnErrorEvent() const { return FOnErrorEvent; }
    void SetOnErrorEvent(TSocketErrorProc Value) { FOnErrorEvent = std::move(Value); }

    // Reports an error: OnError may clear ErrorCode; a code left set raises ESocketError.
    void Error(TErrorEvent ErrorEvent, Integer ErrorCode, const char* Api);

protected:
    void Event(TSocketEvent SocketEvent);
    // Connects to Host:Port within TimeOutMs; reports and raises on failure.
    void Connect(const String& Host, Integer Port, Integer TimeOutMs);

    int FSocket = -1;
    bool FConnected = false;
    String FRemoteHost;

private:
    TSocketEventEvent FOnSocketEvent;
    TSocketErrorProc FOnErrorEvent;
};

class TClientWinSocket : public TCustomWinSocket {
public:
    TClientType GetClientType() const { return FClientType; }
    void SetClientType(TClientType Value) { FClientType = Value; }

private:
    friend class TClientSocket;
    TClientType FClientType = ctNonBlocking;
};

class TClientSocket : public TComponent {
    ZYN_PUBLISHED
public:
    explicit TClientSocket(TComponent* AOwner);
    ~TClientSocket() override;

    TClientWinSocket* GetSocket() const { return FClientSocket.get(); }
    bool GetActive() const { return FActive; }
    // True connects (raising ESocketError when that fails after OnError), False closes.
    void SetActive(bool Value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }

    const String& GetHost() const { return FHost; }
    void SetHost(const String& Value);
    const String& GetAddress() const { return FAddress; }
    void SetAddress(const String& Value);
    Integer GetPort() const { return FPort; }
    void SetPort(Integer Value);
    TClientType GetClientType() const { return FClientSocket->GetClientType(); }
    void SetClientType(TClientType Value);
    // How long Open waits for the connection, in milliseconds.
    Integer GetConnectTimeOut() const { return FConnectTimeOut; }
    void SetConnectTimeOut(Integer Value) { FConnectTimeOut = Value; }

    TSocketNotifyEvent GetOnLookup() const { return FOnLookup; }
    void SetOnLookup(TSocketNotifyEvent Value) { FOnLookup = std::move(Value); }
    TSocketNotifyEvent GetOnConnecting() const { return FOnConnecting; }
    void SetOnConnecting(TSocketNotifyEvent Value) { FOnConnecting = std::move(Value); }
    TSocketNotifyEvent GetOnConnect() const { return FOnConnect; }
    void SetOnConnect(TSocketNotifyEvent Value) { FOnConnect = std::move(Value); }
    TSocketNotifyEvent GetOnDisconnect() const { return FOnDisconnect; }
    void SetOnDisconnect(TSocketNotifyEvent Value) { FOnDisconnect = std::move(Value); }
    TSocketNotifyEvent GetOnRead() const { return FOnRead; }
    void SetOnRead(TSocketNotifyEvent Value) { FOnRead = std::move(Value); }
    TSocketNotifyEvent GetOnWrite() const { return FOnWrite; }
    void SetOnWrite(TSocketNotifyEvent Value) { FOnWrite = std::move(Value); }
    TSocketErrorEvent GetOnError() const { return FOnError; }
    void SetOnError(TSocketErrorEvent Value) { FOnError = std::move(Value); }

private:
    void DoEvent(TCustomWinSocket* Socket, TSocketEvent SocketEvent);
    void DoError(TCustomWinSocket* Socket, TErrorEvent ErrorEvent, Integer& ErrorCode);
    void CheckInactive() const;

    std::unique_ptr<TClientWinSocket> FClientSocket;
    bool FActive = false;
    String FHost;
    String FAddress;
    Integer FPort = 0;
    Integer FConnectTimeOut = 30000;
    TSocketNotifyEvent FOnLookup, FOnConnecting, FOnConnect, FOnDisconnect, FOnRead, FOnWrite;
    TSocketErrorEvent FOnError;
};

// Reads and writes a blocking connection. Read returns what is waiting (at most Count bytes),
// waiting up to TimeOut milliseconds for the first byte; it returns 0 on a time-out and when
// the peer closed the connection (which then closes the socket). Write sends every byte or
// reports the failure.
class TWinSocketStream : public TStream {
public:
    TWinSocketStream(TCustomWinSocket* ASocket, Integer TimeOut);

    // True as soon as data (or the end of the connection) is there, False after TimeOut ms.
    bool WaitForData(Integer TimeOut);
    Integer Read(void* Buffer, Integer Count) override;
    Integer Write(const void* Buffer, Integer Count) override;
    // A connection has no position.
    Int64 Seek(Int64 Offset, Word Origin) override;
    Integer GetTimeOut() const { return FTimeOut; }
    void SetTimeOut(Integer Value) { FTimeOut = Value; }

private:
    TCustomWinSocket* FSocket;
    Integer FTimeOut;
};

// A listening socket on a loopback address for servers inside the process (test servers,
// the showcase): Accept hands out connected descriptors wrapped as TCustomWinSocket.
class TLoopbackListener : public TObject {
public:
    // Listens on 127.0.0.1 (or ::1 with IPv6) on a free port.
    explicit TLoopbackListener(bool IPv6 = false);
    ~TLoopbackListener() override;
    TLoopbackListener(const TLoopbackListener&) = delete;
    TLoopbackListener& operator=(const TLoopbackListener&) = delete;

    Integer GetPort() const { return FPort; }
    // The next connection, or nullptr when none came within TimeOutMs.
    std::unique_ptr<TCustomWinSocket> Accept(Integer TimeOutMs);

private:
    int FSocket = -1;
    Integer FPort = 0;
};

// A free TCP port on the loopback interface at the moment of the call (for servers started as
// other processes).
Integer FindFreeLoopbackPort();
