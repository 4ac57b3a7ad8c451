// DDE-style conversations of the class library over the session's macro channel.
//
// TDdeServerConv serves one topic (its Name) of this application's service (the program's
// file name up to its first '.'): a client's macro arrives as lines in OnExecuteMacro, in the
// GUI thread. Renaming the component at run time serves the new topic instead. A component
// name must be an identifier; a topic of any text is set with SetTopic, which then takes the
// name's place.
//
//   auto* Conv = new TDdeServerConv(Form);
//   Conv->SetName("Documents");
//   Conv->SetOnExecuteMacro([](TObject*, TStrings* Msg) { ... });
//
// TDdeClientConv is the other end: SetLink(Service, Topic), then ExecuteMacro.
#pragma once

#include <memory>

#include "platform/classes/component.h"
#include "platform/classes/stringlist.h"
#include "platform/win32/ddechannel.h"

using TMacroEvent = std::function<void(TObject* Sender, TStrings* Msg)>;

class TDdeServerThread;

class TDdeServerConv : public TComponent {
public:
    explicit TDdeServerConv(TComponent* AOwner);
    ~TDdeServerConv() override;

    // Serves the new name as the topic (at run time).
    void SetName(const String& NewName) override;
    // The topic served: the one SetTopic gave, else the name.
    String GetTopic() const { return FTopic.empty() ? GetName() : FTopic; }
    void SetTopic(const String& Value);
    // Whether the conversation is registered with the session (false in the designer, with an
    // empty name, or when another process serves the same service and topic).
    bool GetServing() const { return FServer != nullptr; }
    // Why the last registration failed; empty when it did not.
    const String& GetServeError() const { return FServeError; }

    TMacroEvent GetOnExecuteMacro() const { return FOnExecuteMacro; }
    void SetOnExecuteMacro(TMacroEvent Value) { FOnExecuteMacro = std::move(Value); }
    TNotifyEvent GetOnOpen() const { return FOnOpen; }
    void SetOnOpen(TNotifyEvent Value) { FOnOpen = std::move(Value); }
    TNotifyEvent GetOnClose() const { return FOnClose; }
    void SetOnClose(TNotifyEvent Value) { FOnClose = std::move(Value); }

    // In the GUI thread, for the server's thread: one request of a client.
    bool Handle(const TZynDdeServer::TRequest& Request);

protected:
    void Loaded() override;

private:
    void Serve();
    void StopServing();

    std::shared_ptr<TZynDdeServer> FServer;
    TDdeServerThread* FThread = nullptr;
    String FServeError;
    String FTopic;
    TMacroEvent FOnExecuteMacro;
    TNotifyEvent FOnOpen;
    TNotifyEvent FOnClose;
};

class TDdeClientConv : public TComponent {
public:
    explicit TDdeClientConv(TComponent* AOwner) : TComponent(AOwner) {}
    ~TDdeClientConv() override;

    // Opens a conversation with the server of Service and Topic; false when none runs.
    bool SetLink(const String& Service, const String& Topic);
    void CloseLink();
    const String& GetDdeService() const { return FService; }
    const String& GetDdeTopic() const { return FTopic; }
    // Hands Cmd to the server and waits for its answer (WaitFlg true: without a time limit,
    // else up to 5 seconds), running this application's synchronised calls meanwhile. True
    // when the server accepted it.
    bool ExecuteMacro(const String& Cmd, bool WaitFlg);
    TZynDdeResult GetLastResult() const { return FLastResult; }

private:
    std::unique_ptr<TZynDdeConversation> FConversation;
    String FService, FTopic;
    TZynDdeResult FLastResult = TZynDdeResult::NoServer;
};

// The service name this application's servers answer to.
String DdeServiceName();
