// The mail client's SMTP transport: one blocking conversation per message, every wait bounded.
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

#include "platform/rtl/strings.h"
#include "platform/win32/mapi_internal.h"

namespace {

// Bound of each poll for server data in ReadLine, in milliseconds.
constexpr int TimeoutMs = 15000;

// One TCP connection with buffered line reading. The destructor closes the socket, so every return
// path of SmtpSend releases it.
class TSmtpLine {
public:
    ~TSmtpLine() {
        if (FFd >= 0) close(FFd);
    }
    bool Connect(const String& Host, Integer Port) {
        addrinfo Hints{};
        Hints.ai_socktype = SOCK_STREAM;
        addrinfo* List = nullptr;
        if (getaddrinfo(Host.c_str(), IntToStr(Port).c_str(), &Hints, &List) != 0) return false;
        // Tries each resolved address in turn and stops at the first that connects. A socket that
        // fails to connect is closed before the next address is tried.
        for (addrinfo* A = List; A && FFd < 0; A = A->ai_next) {
            FFd = socket(A->ai_family, A->ai_socktype | SOCK_CLOEXEC, A->ai_protocol);
            if (FFd >= 0 && connect(FFd, A->ai_addr, A->ai_addrlen) != 0) {
                close(FFd);
                FFd = -1;
            }
        }
        freeaddrinfo(List);
        return FFd >= 0;
    }
    bool Send(const String& Text) {
        size_t Done = 0;
        while (Done < Text.size()) {
            // MSG_NOSIGNAL turns a closed peer into an error return instead of a signal. The loop
            // repeats partial sends.
            const ssize_t N = send(FFd, Text.data() + Done, Text.size() - Done, MSG_NOSIGNAL);
            if (N <= 0) return false;
            Done += static_cast<size_t>(N);
        }
        return true;
    }
    // The reply's code (its last line's), or 0 when none came in time. Text: the last line.
    int Reply(String& Text) {
        for (;;) {
            String Line;
            if (!ReadLine(Line)) return 0;
            Text = Line;
            if (Line.size() < 3) return 0;
            // In a multi-line reply such as "250-first" then "250 last", lines with '-' after the
            // code are skipped and the last line's code is returned. A line shorter than three
            // characters gives 0.
            if (Line.size() == 3 || Line[3] != '-') return StrToIntDef(Line.substr(0, 3), 0);
        }
    }

private:
    bool ReadLine(String& Line) {
        for (;;) {
            // FBuffer keeps bytes after a line end for the next call, since one recv can carry
            // several lines.
            const auto End = FBuffer.find("\r\n");
            if (End != String::npos) {
                Line = FBuffer.substr(0, End);
                FBuffer.erase(0, End + 2);
                return true;
            }
            pollfd P{FFd, POLLIN, 0};
            if (poll(&P, 1, TimeoutMs) <= 0) return false;
            char Chunk[4096];
            const ssize_t N = recv(FFd, Chunk, sizeof Chunk, 0);
            if (N <= 0) return false;
            FBuffer.append(Chunk, static_cast<size_t>(N));
        }
    }
    int FFd = -1;
    String FBuffer;
};

// Lines starting with a dot get another one, so that none ends the data early.
String DotStuffed(const String& Data) {
    String Out;
    size_t Start = 0;
    while (Start < Data.size()) {
        size_t End = Data.find("\r\n", Start);
        if (End == String::npos) End = Data.size();
        if (Data[Start] == '.') Out += '.';
        Out.append(Data, Start, End - Start);
        Out += "\r\n";
        Start = End + 2;
    }
    return Out;
}

}  // namespace

namespace MapiDetail {

String MessageDate() {
    const std::time_t Now = std::time(nullptr);
    std::tm Utc{};
    gmtime_r(&Now, &Utc);
    char Buffer[64];
    // Always UTC, written with a fixed +0000 offset.
    std::strftime(Buffer, sizeof Buffer, "%a, %d %b %Y %H:%M:%S +0000", &Utc);
    return Buffer;
}

bool SmtpSend(const String& Host, Integer Port, const String& From, const std::vector<String>& To,
              const String& Data, String& Error) {
    TSmtpLine Line;
    if (!Line.Connect(Host, Port)) {
        Error = "cannot reach " + Host;
        return false;
    }
    String Reply;
    // Sends Command, or nothing when it is empty, then checks the reply code. On a mismatch Error
    // holds the last reply line.
    auto Step = [&](const String& Command, int Expected, int Alternative = 0) {
        if (!Command.empty() && !Line.Send(Command + "\r\n")) return false;
        const int Code = Line.Reply(Reply);
        if (Code == Expected || (Alternative && Code == Alternative)) return true;
        Error = Reply.empty() ? "no answer" : Reply;
        return false;
    };
    if (!Step("", 220)) return false;
    // HELO is tried when EHLO was refused.
    if (!Step("EHLO localhost", 250) && !Step("HELO localhost", 250)) return false;
    if (!Step("MAIL FROM:<" + From + ">", 250)) return false;
    for (const String& R : To)
        if (!Step("RCPT TO:<" + R + ">", 250, 251)) return false;
    if (!Step("DATA", 354)) return false;
    // The stuffed data, then "." and the CRLF that Step adds, form the end-of-data line.
    if (!Step(DotStuffed(Data) + ".", 250)) return false;
    // The reply to QUIT does not affect the result, since the 250 after the data already meant
    // acceptance.
    Step("QUIT", 221);
    return true;
}

}  // namespace MapiDetail
