/*
 * Joins the class library's conversation components to the session's macro channel. A server
 * conversation registers its topic under this program's service name. A TDdeServerThread then
 * drains requests and passes each through Synchronize to Handle on the GUI thread, which fires
 * OnOpen, OnClose or OnExecuteMacro; only Execute requests get an answer back. Setting the name or
 * topic at run time tears down the thread and server and registers again. The client side connects
 * to a service and topic and sends macros, keeping the result of each step.
 */
#include "platform/vcl/ddeman.h"

#include "platform/classes/thread.h"
#include "platform/rtl/cmdline.h"
#include "platform/rtl/files.h"

// Waits on the server's descriptor and hands each request to the GUI thread, where the
// conversation's events run; the answer goes back to the client from here.
class TDdeServerThread : public TThread {
public:
    TDdeServerThread(TDdeServerConv* Conv, std::shared_ptr<TZynDdeServer> Server)
        : TThread(false), FConv(Conv), FServer(std::move(Server)) {}

protected:
    void Execute() override {
        while (!GetTerminated()) {
            TZynDdeServer::TRequest Request;
            // Drains every queued request before waiting again, and stops early once the thread is
            // terminated.
            while (!GetTerminated() && FServer->Next(Request)) {
                bool Accepted = false;
                // Synchronize returns only after Handle ran on the GUI thread, so Accepted holds
                // the event's verdict before it is answered.
                Synchronize([&] { Accepted = FConv->Handle(Request); });
                if (Request.Kind == TZynDdeServer::TRequest::Execute)
                    FServer->Answer(Request.Conversation, Accepted);
            }
            // The one-second wait bounds how long termination takes to notice. An abandoned
            // descriptor ends the thread.
            if (WaitForReadable(FServer->WaitFd(), 1000) == wrAbandoned) return;
        }
    }

private:
    TDdeServerConv* FConv;
    std::shared_ptr<TZynDdeServer> FServer;
};

namespace {

// A GUI thread that waits for an answer keeps running the calls of its own servers' threads.
const bool IdleHookSet = [] {
    ZynSetDdeIdleHook([] {
        // Only the main thread runs the queue. A GUI thread waiting in ExecuteMacro on a server of
        // its own application can then still run that server thread's Synchronize calls.
        if (GetCurrentThreadId() == MainThreadID) CheckSynchronize(0);
    });
    return true;
}();

}  // namespace

String DdeServiceName() {
    const String Name = ExtractFileName(ParamStr(0));
    // Keeps the file name up to its first dot: "Editor.main.exe" gives "Editor". A name without a
    // dot is used whole.
    return Name.substr(0, Name.find('.'));
}

TDdeServerConv::TDdeServerConv(TComponent* AOwner) : TComponent(AOwner) {}

TDdeServerConv::~TDdeServerConv() { StopServing(); }

void TDdeServerConv::SetName(const String& NewName) {
    TComponent::SetName(NewName);
    // While loading, Loaded serves once after every property is set, instead of once per setter.
    if (!GetComponentState().Contains(csLoading)) Serve();
}

void TDdeServerConv::SetTopic(const String& Value) {
    FTopic = Value;
    if (!GetComponentState().Contains(csLoading)) Serve();
}

void TDdeServerConv::Loaded() {
    TComponent::Loaded();
    Serve();
}

void TDdeServerConv::Serve() {
    StopServing();
    FServeError.clear();
    // In the designer or with an empty topic, the component stays unserved: FServer is null and
    // GetServing is false, with no error.
    if (GetComponentState().Contains(csDesigning) || GetTopic().empty()) return;
    std::shared_ptr<TZynDdeServer> Server =
        TZynDdeServer::Create(DdeServiceName(), GetTopic(), FServeError);
    // On failure, Create leaves the reason in FServeError and no thread starts.
    if (!Server) return;
    FServer = Server;
    FThread = new TDdeServerThread(this, std::move(Server));
}

void TDdeServerConv::StopServing() {
    delete FThread;  // stops the thread first: no request reaches a conversation that went
    FThread = nullptr;
    FServer.reset();
}

bool TDdeServerConv::Handle(const TZynDdeServer::TRequest& Request) {
    switch (Request.Kind) {
        case TZynDdeServer::TRequest::Open:
            // Open and Close are always accepted, with or without a handler.
            if (FOnOpen) FOnOpen(this);
            return true;
        case TZynDdeServer::TRequest::Close:
            if (FOnClose) FOnClose(this);
            return true;
        case TZynDdeServer::TRequest::Execute: {
            // An Execute with no handler is refused, and the client gets false.
            if (!FOnExecuteMacro) return false;
            TStringList Lines;
            Lines.SetText(Request.Macro);
            FOnExecuteMacro(this, &Lines);
            return true;
        }
    }
    // A kind outside the three cases is refused.
    return false;
}

TDdeClientConv::~TDdeClientConv() = default;

bool TDdeClientConv::SetLink(const String& Service, const String& Topic) {
    CloseLink();
    FService = Service;
    FTopic = Topic;
    FConversation = TZynDdeConversation::Connect(Service, Topic);
    // A failed connect is reported as NoServer in both the result and the return value.
    FLastResult = FConversation ? TZynDdeResult::Accepted : TZynDdeResult::NoServer;
    return FConversation != nullptr;
}

void TDdeClientConv::CloseLink() { FConversation.reset(); }

bool TDdeClientConv::ExecuteMacro(const String& Cmd, bool WaitFlg) {
    if (!FConversation) {
        FLastResult = TZynDdeResult::NoServer;
        return false;
    }
    // Without WaitFlg, the call waits at most 5000 ms.
    FLastResult = FConversation->Execute(Cmd, WaitFlg ? INFINITE : 5000);
    return FLastResult == TZynDdeResult::Accepted;
}
