// The macro channel: DDE-style conversations between the processes of a desktop session.
//
// A server answers one service and topic (both compared case-insensitively; the topic is free
// text). A client opens a conversation with the server of a service and topic and hands it
// macro strings ("[open(\"/tmp/a.txt\")]"); the server answers each with accepted or not.
//
//   auto Server = TZynDdeServer::Create("editor", "System", Error);   // in one process
//   ZynDdeExecute("editor", "System", "[open(\"/tmp/a.txt\")]");     // in another
//
// The rendezvous is the session folder: <session>/dde holds one socket per running server and
// a lock that the server holds while it lives, so a server that died (even by kill -9) is gone
// at once and its name can be taken again. The server end is driven by its owner: WaitFd polls
// readable when Next has something to report.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/win32/kernel.h"

enum class TZynDdeResult {
    Accepted,      // the server took the macro
    NotProcessed,  // the server refused it
    NoServer,      // no server runs for the service and topic
    TimedOut,      // the server did not answer in time
    Failed         // the conversation broke
};

class TZynDdeServer {
public:
    // Registers the server of Service and Topic; nullptr with Error set when another process
    // already serves them or the session folder cannot be used.
    static std::unique_ptr<TZynDdeServer> Create(const String& Service, const String& Topic,
                                                 String& Error);
    ~TZynDdeServer();
    TZynDdeServer(const TZynDdeServer&) = delete;
    TZynDdeServer& operator=(const TZynDdeServer&) = delete;

    const String& GetService() const { return FService; }
    const String& GetTopic() const { return FTopic; }

    struct TRequest {
        enum TKind { Open, Execute, Close } Kind = Open;
        int Conversation = 0;
        String Macro;  // for Execute
    };
    // A descriptor that polls readable when Next may have something.
    int WaitFd() const { return FEpoll; }
    // Takes the next request without blocking; false when there is none. Every Execute must be
    // answered with Answer before the client's next macro is read.
    bool Next(TRequest& Request);
    void Answer(int Conversation, bool Accepted);

private:
    struct TConversation;
    TZynDdeServer() = default;
    void Accept();
    void ReadFrom(TConversation& C);
    void Drop(int Fd);

    String FService, FTopic, FSocketPath;
    int FListen = -1, FLock = -1, FEpoll = -1;
    int FNextId = 1;
    std::vector<std::unique_ptr<TConversation>> FConversations;
    std::vector<TRequest> FReady;
};

// One conversation of a client with the server of a service and topic.
class TZynDdeConversation {
public:
    // nullptr when no server runs for them (GetLastError: ERROR_FILE_NOT_FOUND).
    static std::unique_ptr<TZynDdeConversation> Connect(const String& Service,
                                                        const String& Topic);
    ~TZynDdeConversation();
    TZynDdeConversation(const TZynDdeConversation&) = delete;
    TZynDdeConversation& operator=(const TZynDdeConversation&) = delete;

    // Hands a macro to the server and waits up to TimeoutMs for its answer. WhileWaiting runs
    // every few milliseconds meanwhile: a caller on a GUI thread passes what keeps its own
    // process answering (the server may be this process).
    TZynDdeResult Execute(const String& Macro, DWORD TimeoutMs,
                          const std::function<void()>& WhileWaiting = {});

private:
    explicit TZynDdeConversation(int Fd) : FFd(Fd) {}
    int FFd;
};

// Opens a conversation, executes one macro and closes it again.
TZynDdeResult ZynDdeExecute(const String& Service, const String& Topic, const String& Macro,
                            DWORD TimeoutMs = 5000, const std::function<void()>& WhileWaiting = {});

// What a client runs while it waits for an answer when its caller passed nothing: the class
// library sets it so that its GUI thread keeps answering the servers of its own process.
void ZynSetDdeIdleHook(std::function<void()> Hook);

// The text for a result, for tools and error messages.
String ZynDdeResultText(TZynDdeResult Result);
