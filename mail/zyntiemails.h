// The internet mail session: TZYNSMTPMail sends its Messages through an SMTP server and
// TZYNPOPMail fetches the messages waiting on POP3 servers, both over a blocking client socket,
// with the connection data of a linked TZYNAccountHolder. The message objects and their text
// format (headers, MIME multipart bodies, base64 and UU attachments) live here too.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "mail/zynmailclass.h"
#include "mail/zyntmailaccount.h"
#include "platform/classes/events.h"
#include "platform/classes/streams.h"
#include "platform/classes/stringlist.h"

class TClientSocket;
class TCustomWinSocket;
class TWinSocketStream;
class TZYNMailHost;
class TZYNMessage;

// A percentage step between progress events, 1..100.
using TZYNPStep = Integer;

enum TZYNMailSessionState { Authorization, Transaction };

using TZYNOnHostMessage =
    std::function<void(TObject* Sender, const String& Status, const String& Msg)>;
using TZYNOnInfoMessage =
    std::function<void(TObject* Sender, const String& Status, const String& MsgText, bool IsError)>;
using TZYNOnConnectionState =
    std::function<void(TObject* Sender, const String& Server, Integer Port)>;
using TZYNOnCodingStart =
    std::function<void(TObject* Sender, const String& FileName, Integer BytesCount)>;
using TZYNMailProgress = std::function<void(TObject* Sender, Word Percent, Integer ItemIndex)>;
using TZYNMailAction = std::function<void(TObject* Sender, Word Index)>;
using TZYNAfterMsgAction = std::function<void(TObject* Sender, TZYNMessage* MailMessage)>;
ZYN_EVENT_TYPE(TZYNOnHostMessage);
ZYN_EVENT_TYPE(TZYNOnInfoMessage);
ZYN_EVENT_TYPE(TZYNOnConnectionState);
// TZYNOnCodingStart has the same parameters as TZYNOnConnectionState: its properties name it.
ZYN_EVENT_TYPE(TZYNMailProgress);
ZYN_EVENT_TYPE(TZYNMailAction);
ZYN_EVENT_TYPE(TZYNAfterMsgAction);

// --- Attachments -------------------------------------------------------------------------------

class TZYNAttachment : public TCollectionItem {
    ZYN_PUBLISHED
public:
    explicit TZYNAttachment(TCollection* Collection);
    ~TZYNAttachment() override;

    String GetDisplayName() const override;
    void Assign(TPersistent* Source) override;
    // Writes the decoded bytes to FileName; a failure to write goes to the application's
    // exception handler.
    void SaveToFile(const String& FileName);

    const String& GetPhysFile() const { return FPhysFile; }
    void SetPhysFile(const String& Value) { FPhysFile = Value; }
    const String& GetFileName() const { return FFileName; }
    void SetFileName(const String& Value) { FFileName = Value; }
    const String& GetMimeType() const { return FMimeType; }
    void SetMimeType(const String& Value) { FMimeType = Value; }
    // The base64 or UU text lines of the attachment.
    TStringList* GetEncoded() const { return FEncoded.get(); }
    // The decoded bytes.
    TMemoryStream* GetData() const { return FData.get(); }
    void SetData(std::unique_ptr<TMemoryStream> Value) { FData = std::move(Value); }
    TZYNMessage* GetMessage() const { return FMessage; }

private:
    String FPhysFile;
    String FFileName;
    String FMimeType;
    std::unique_ptr<TStringList> FEncoded;
    std::unique_ptr<TMemoryStream> FData;
    TZYNMessage* FMessage = nullptr;
};

class TZYNAttachments : public TZYNMailCollection {
public:
    explicit TZYNAttachments(TPersistent* AOwner);

    // A new attachment for the file: its name, full path and MIME type.
    TZYNAttachment* Add(const String& FileName);
    bool Delete(Integer Index) { return DeleteItem(Index); }
    TZYNAttachment* GeTZYNAttachment(Integer Index) const {
        return static_cast<TZYNAttachment*>(GetItem(Index));
    }
    void SeTZYNAttachment(Integer Index, TZYNAttachment* Value) { SetItem(Index, Value); }
    // The "Content type" registered for the file's extension, else application/octet-stream.
    String GetMimetype(const String& FileName) const;
};

// --- Messages ----------------------------------------------------------------------------------

class TZYNMessage : public TCollectionItem {
    ZYN_PUBLISHED
public:
    explicit TZYNMessage(TCollection* Collection);
    ~TZYNMessage() override;

    String GetDisplayName() const override;
    void Assign(TPersistent* Source) override;

    const String& GetFromMail() const { return FFromMail; }
    void SetFromMail(const String& Value) { FFromMail = Value; }
    const String& GetReplyTo() const { return FReplyTo; }
    void SetReplyTo(const String& Value) { FReplyTo = Value; }
    const String& GetSendTo() const { return FSendTo; }
    void SetSendTo(const String& Value) { FSendTo = Value; }
    const String& GetSubject() const { return FSubject; }
    void SetSubject(const String& Value) { FSubject = Value; }
    const String& GetFromName() const { return FFromName; }
    void SetFromName(const String& Value) { FFromName = Value; }
    TStrings* GetMessage() const { return FMessage.get(); }
    void SetMessage(TStrings* Value) { FMessage->Assign(Value); }
    TZYNAttachments* GetAttachments() const { return FAttachments.get(); }
    void SetAttachments(TZYNAttachments* Value) { FAttachments->Assign(Value); }

    const String& GetMessageID() const { return FMessageID; }
    void SetMessageID(const String& Value) { FMessageID = Value; }
    const String& GetInReplyTo() const { return FInReplyTo; }
    void SetInReplyTo(const String& Value) { FInReplyTo = Value; }
    const String& GetDate() const { return FDate; }
    void SetDate(const String& Value) { FDate = Value; }
    TZYNMailHost* GetMailHost() const { return FMailHost; }
    TStringList* GetSpare() const { return FSpare.get(); }
    // The number of the message on the POP3 server and the account it came from (nullptr once
    // that account is freed).
    Word GetNumber() const { return FNumber; }
    void SetNumber(Word Value) { FNumber = Value; }
    TZYNMailAccount* GetAccount() const { return FAccount.Get(); }
    void SetAccount(TZYNMailAccount* Value) { FAccount = Value; }

private:
    friend class TZYNPOPMail;
    // Makes Text the message's text, in place of the list it had (which goes).
    void TakeText(std::unique_ptr<TStringList> Text) { FMessage = std::move(Text); }

    String FFromMail;
    String FReplyTo;
    String FSendTo;
    String FSubject;
    String FFromName;
    std::unique_ptr<TStringList> FMessage;
    std::unique_ptr<TZYNAttachments> FAttachments;
    String FMessageID;
    String FInReplyTo;
    String FDate;
    TZYNMailHost* FMailHost = nullptr;
    std::unique_ptr<TStringList> FSpare;
    Word FNumber = 0;
    TZYNAccountLink FAccount;
};

class TZYNMessages : public TZYNMailCollection {
public:
    explicit TZYNMessages(TPersistent* AOwner);

    TZYNMessage* Add() { return static_cast<TZYNMessage*>(TCollection::Add()); }
    // On a POP3 component the message's identifier is forgotten first, so that the message
    // can be retrieved again.
    bool Delete(Integer Index);
    TZYNMessage* GetZYNMessage(Integer Index) const {
        return static_cast<TZYNMessage*>(GetItem(Index));
    }
    void SetZYNMessage(Integer Index, TZYNMessage* Value) { SetItem(Index, Value); }
};

// --- The session -------------------------------------------------------------------------------

class TZYNMailHost : public TZYNMailsComponent {
    ZYN_PUBLISHED
public:
    explicit TZYNMailHost(TComponent* AOwner);
    ~TZYNMailHost() override;

    // Fires OnExecute and returns True; the sessions call it once per account.
    bool Execute() override;
    virtual void Connect(const String& Host, Integer Port, Integer TimeOut);
    virtual void SendSocketText(const String& Text);
    virtual String GetSocketText() = 0;
    virtual void Disconnect();
    // Fires OnError for failures (IsError, or the status "-ERR"), then OnServerResponse.
    void HandleServerResponse(const String& Status, const String& MsgText, bool IsError);

    TZYNMessages* GetMessages() const { return FMessages.get(); }
    void SetMessages(TZYNMessages* Value) { FMessages->Assign(Value); }
    TZYNAccountHolder* GetAccountInfo() const { return FAccountInfo; }
    void SetAccountInfo(TZYNAccountHolder* Value);
    // The account of the running (or last) session; nullptr once it is freed.
    TZYNMailAccount* GetCurrentAccount() const { return FAccount.Get(); }
    const String& GetLastReplyCode() const { return FLastCode; }
    const String& GetLastReplyText() const { return FLastText; }
    bool GetBusy() const { return FBusy; }

    TZYNOnHostMessage GetOnServerMessage() const { return FOnServerMessage; }
    void SetOnServerMessage(TZYNOnHostMessage Value) { FOnServerMessage = std::move(Value); }
    TNotifyEvent GetOnExecute() const { return FOnExecute; }
    void SetOnExecute(TNotifyEvent Value) { FOnExecute = std::move(Value); }
    TNotifyEvent GetBeforeExecute() const { return FBeforeExecute; }
    void SetBeforeExecute(TNotifyEvent Value) { FBeforeExecute = std::move(Value); }
    TNotifyEvent GetAfterExecute() const { return FAfterExecute; }
    void SetAfterExecute(TNotifyEvent Value) { FAfterExecute = std::move(Value); }
    TZYNOnInfoMessage GetOnServerResponse() const { return FOnServerResponse; }
    void SetOnServerResponse(TZYNOnInfoMessage Value) { FOnServerResponse = std::move(Value); }
    TZYNOnInfoMessage GetOnError() const { return FOnError; }
    void SetOnError(TZYNOnInfoMessage Value) { FOnError = std::move(Value); }
    TZYNOnConnectionState GetOnConnect() const { return FOnConnect; }
    void SetOnConnect(TZYNOnConnectionState Value) { FOnConnect = std::move(Value); }
    TZYNOnConnectionState GetOnDisconnect() const { return FOnDisconnect; }
    void SetOnDisconnect(TZYNOnConnectionState Value) { FOnDisconnect = std::move(Value); }

    // Whether a form file keeps Messages (a POP3 component's messages are not stored).
    virtual bool IsMessagesStored() const { return true; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

    // The session frame: a blocking socket connected to Host:Port with the current account's
    // time-out, Work, then Disconnect. False when no session could start or an exception left
    // it (the exception goes to the application's handler).
    bool RunSession(const String& Host, Integer Port, const std::function<void()>& Work);
    // Reads until Complete holds for what was read (or the reply grows past its limit). A
    // server that stays silent longer than the account's time-out, or a connection that ends
    // first, is reported as a failure. Empty when there is no open connection.
    String ReadReply(const std::function<bool(const String&)>& Complete);
    // Waits until the server has sent something (or the connection ended), turning the message
    // queue every 50 ms. False when there is nothing to read: the connection is gone, or the
    // account's time-out passed, which is reported as a failure.
    bool WaitForServer();
    // Reports a connection that ended while a reply or message was expected.
    void ReportConnectionEnd();
    // Sets Aborted, closes the connection and reports "<code> <text>" of the last reply.
    void ReportFailure(const String& Status);
    bool HasConnection() const;
    // Fires OnServerMessage with the parsed reply.
    void ServerMessage();

    // The progress thresholds of one operation: a report is due when the percentage reaches
    // the next threshold, which starts at the account's ProgressStep and grows by it.
    struct TProgressGate {
        Integer Step = 0;
        Integer Next = 0;
        Integer Last = 0;
        explicit TProgressGate(Integer AStep) : Step(AStep), Next(AStep) {}
        bool Due(Integer Percent) {
            if (Percent < Next) return false;
            Next += Step;
            Last = Percent;
            return true;
        }
    };
    Integer ProgressStep() const { return FAccount ? FAccount->GetProgressStep() : 0; }
    // The account of the running session; an account freed meanwhile (by an event handler)
    // ends the session with an exception.
    TZYNMailAccount* SessionAccount() const;

    std::unique_ptr<TClientSocket> FSocket;
    std::unique_ptr<TWinSocketStream> FStream;
    bool FConnected = false;
    bool FBusy = false;
    bool FAborted = false;
    TZYNAccountLink FAccount;
    String FLastCode;
    String FLastText;
    Integer FItemIndex = 0;

private:
    void SocketConnect(TObject* Sender, TCustomWinSocket* Socket);
    void SocketDisconnect(TObject* Sender, TCustomWinSocket* Socket);
    void SocketError(TObject* Sender, TCustomWinSocket* Socket, Integer& ErrorCode);
    // Streams closed during a session are kept until it ends: a failure may be reported from
    // inside a call on the stream itself.
    void RetireStream();
    // Closes the socket and the stream and clears Connected and Busy.
    void CloseConnection();
    void EndSession();

    std::unique_ptr<TZYNMessages> FMessages;
    TZYNAccountHolder* FAccountInfo = nullptr;
    std::vector<std::unique_ptr<TWinSocketStream>> FRetiredStreams;
    Integer FSessionDepth = 0;
    TZYNOnHostMessage FOnServerMessage;
    TNotifyEvent FOnExecute;
    TNotifyEvent FBeforeExecute;
    TNotifyEvent FAfterExecute;
    TZYNOnInfoMessage FOnServerResponse;
    TZYNOnInfoMessage FOnError;
    TZYNOnConnectionState FOnConnect;
    TZYNOnConnectionState FOnDisconnect;
};

class TZYNSMTPMail : public TZYNMailHost {
    ZYN_PUBLISHED
public:
    explicit TZYNSMTPMail(TComponent* AOwner);
    ~TZYNSMTPMail() override;

    // Sends every message through the default account's SMTP server.
    bool Execute() override;
    void Connect(const String& Host, Integer Port, Integer TimeOut) override;
    String GetSocketText() override;
    bool SendMessage(TZYNMessage* Message);
    bool Connected() const { return FConnected; }
    // Whether Reply holds a whole reply: complete lines, the last one not a continuation line.
    static bool ReplyComplete(const String& Reply);
    // The reply that counts (the line after the first when a read brought two), with its code
    // and text.
    static String ParseReply(const String& Reply, String& Code, String& Text);

    // The lines sent after DATA, or nullptr when a failure cancelled the encoding.
    std::unique_ptr<TStringList> InitializeMessage(TZYNMessage* Message);
    String GetSMTPDate() const;
    String CreateUIN() const;
    String CreateBounds() const;
    // Encodes the attachment's file into its encoded lines (76 characters each).
    void base64encode(TZYNAttachment* Attachment);

    TStrings* GetSignature() const { return FSignature.get(); }
    void SetSignature(TStrings* Value) { FSignature->Assign(Value); }
    TNotifyEvent GetOnBeforeSend() const { return FOnBeforeSend; }
    void SetOnBeforeSend(TNotifyEvent Value) { FOnBeforeSend = std::move(Value); }
    TZYNAfterMsgAction GetOnAfterSend() const { return FOnAfterSend; }
    void SetOnAfterSend(TZYNAfterMsgAction Value) { FOnAfterSend = std::move(Value); }
    TNotifyEvent GetOnSuccessSend() const { return FOnSuccessSend; }
    void SetOnSuccessSend(TNotifyEvent Value) { FOnSuccessSend = std::move(Value); }
    TZYNOnCodingStart GetOnEncodeStart() const { return FOnEncodeStart; }
    void SetOnEncodeStart(TZYNOnCodingStart Value) { FOnEncodeStart = std::move(Value); }
    TZYNMailProgress GetOnEncodeProgress() const { return FOnEncodeProgress; }
    void SetOnEncodeProgress(TZYNMailProgress Value) { FOnEncodeProgress = std::move(Value); }
    TNotifyEvent GetOnEncodeend() const { return FOnEncodeend; }
    void SetOnEncodeend(TNotifyEvent Value) { FOnEncodeend = std::move(Value); }
    TZYNMailProgress GetOnSendProgress() const { return FOnSendProgress; }
    void SetOnSendProgress(TZYNMailProgress Value) { FOnSendProgress = std::move(Value); }

private:
    // True when the last reply had Code; otherwise the command failed and is reported.
    bool Expect(const char* Code);
    bool SendRecipients(const String& SendTo);

    bool FLastCommandFailed = false;
    Integer FSendPercent = 0;
    Integer FEncodePercent = 0;
    std::unique_ptr<TStringList> FSignature;
    TNotifyEvent FOnBeforeSend;
    TZYNAfterMsgAction FOnAfterSend;
    TNotifyEvent FOnSuccessSend;
    TZYNOnCodingStart FOnEncodeStart;
    TZYNMailProgress FOnEncodeProgress;
    TNotifyEvent FOnEncodeend;
    TZYNMailProgress FOnSendProgress;
};

class TZYNPOPMail : public TZYNMailHost {
    ZYN_PUBLISHED
public:
    explicit TZYNPOPMail(TComponent* AOwner);
    ~TZYNPOPMail() override;

    // Polls every account of the holder.
    bool Execute() override;
    void Connect(const String& Host, Integer Port, Integer TimeOut) override;
    String GetSocketText() override;
    // The status word ("+OK", "-ERR") and the text of the status line a chunk starts with.
    static void ParseReply(const String& Chunk, String& Code, String& Text);
    bool Login();
    Word Init();
    Integer RetrieveMessages();
    void RetrieveMessage(Word Number, bool HeaderOnly);
    void DeleteMessage(Word Number);
    // Fetches the whole of a message that was retrieved header-only; True when the full copy
    // took its place.
    bool DownloadMessage(Integer Index);
    void EraseMessage(Integer Index);

    // Parsing helpers. Header lines match when their upper-case form begins with Text; the
    // string-list lookups find Text anywhere in a line.
    static bool FindInHeaders(const String& Text, TStrings* List, Integer& Index);
    static bool FindInStringList(const String& Text, TStrings* List, Integer& Position,
                                 Integer& Index);
    static bool FindInStringListCS(const String& Text, TStrings* List, Integer& Position,
                                   Integer& Index);
    // Moves the UU blocks of a plain body into attachments of Message.
    void GetUUAttachments(TZYNMessage* Message, TStrings* Body);
    void Base64Decode(TZYNAttachment* Attachment);
    void UUDecode(TZYNAttachment* Attachment);
    // Builds a message from the lines of a retrieved message (status line and final "." taken
    // off) with the current account and Number.
    void ParseMessage(TStrings* Lines, Word Number);

    TZYNMailSessionState GetSessionState() const { return FSessionState; }
    Word GetMessageCount() const { return FMessageCount; }
    TStringList* GetRetrievedIDs() const { return FRetrievedIDs.get(); }
    TStringList* GetDeletedNumbers() const { return FDeletedNumbers.get(); }

    TZYNOnCodingStart GetOnDecodeStart() const { return FOnDecodeStart; }
    void SetOnDecodeStart(TZYNOnCodingStart Value) { FOnDecodeStart = std::move(Value); }
    TZYNMailProgress GetOnDecodeProgress() const { return FOnDecodeProgress; }
    void SetOnDecodeProgress(TZYNMailProgress Value) { FOnDecodeProgress = std::move(Value); }
    TNotifyEvent GetOnDecodeEnd() const { return FOnDecodeEnd; }
    void SetOnDecodeEnd(TNotifyEvent Value) { FOnDecodeEnd = std::move(Value); }
    TZYNMailAction GetBeforeRetrieve() const { return FBeforeRetrieve; }
    void SetBeforeRetrieve(TZYNMailAction Value) { FBeforeRetrieve = std::move(Value); }
    TZYNAfterMsgAction GetAfterRetrieve() const { return FAfterRetrieve; }
    void SetAfterRetrieve(TZYNAfterMsgAction Value) { FAfterRetrieve = std::move(Value); }
    TZYNMailProgress GetOnRetrieveProgress() const { return FOnRetrieveProgress; }
    void SetOnRetrieveProgress(TZYNMailProgress Value) { FOnRetrieveProgress = std::move(Value); }
    TZYNMailAction GetOnDelete() const { return FOnDelete; }
    void SetOnDelete(TZYNMailAction Value) { FOnDelete = std::move(Value); }

    bool IsMessagesStored() const override { return false; }

private:
    // Lines of a retrieved message: views into the buffer it was read into.
    using TLines = std::vector<std::string_view>;
    using TLineSpan = std::span<const std::string_view>;

    struct TDataBuffer;
    struct TLineStage;
    // Appends the next piece of message data to Buffer, in one read of what is waiting, and
    // reports it through OnServerMessage. The count read; 0 when nothing came (the failure is
    // reported).
    size_t ReadData(TDataBuffer& Buffer);
    void ParseLines(TLines Lines, Word Number);
    // Builds a message from lines made strings during the transfer.
    void ParseStaged(TLineStage& Stage, Word Number);
    // A new message of the current account with the header's values; nullptr (and no message)
    // when its identifier was retrieved before.
    TZYNMessage* NewMessage(TStrings* Headers, Word Number);
    // Takes the header values into Message; False when its identifier was retrieved before.
    bool ReadHeaders(TZYNMessage* Message, TStrings* Headers);
    // The body of a single-part message: its text, and the UU blocks in it as attachments.
    void TakePlainBody(TZYNMessage* Message, TLineSpan Body);
    void ParseMultipart(TZYNMessage* Message, TLineSpan Body, const String& Boundary);
    void AddPart(TZYNMessage* Message, TLineSpan Part);
    // Runs the end of a decoding: the final 100 % and OnDecodeEnd.
    void EndDecoding(Integer LastPercent);

    bool FLastWasError = false;
    bool FRetrieveHeaderOnly = false;
    TZYNMailSessionState FSessionState = Authorization;
    Word FMessageCount = 0;
    std::unique_ptr<TStringList> FDeletedNumbers;
    std::unique_ptr<TStringList> FRetrievedIDs;
    Integer FExpectedSize = 0;
    Integer FRetrievePercent = 0;
    Integer FDecodePercent = 0;
    TZYNOnCodingStart FOnDecodeStart;
    TZYNMailProgress FOnDecodeProgress;
    TNotifyEvent FOnDecodeEnd;
    TZYNMailAction FBeforeRetrieve;
    TZYNAfterMsgAction FAfterRetrieve;
    TZYNMailProgress FOnRetrieveProgress;
    TZYNMailAction FOnDelete;
};

// Removes the characters that could lead an attachment's name out of a folder or break a file
// system ("\ / : * ? " < > |", control characters); "." and ".." and a name left empty become
// "_Cosa_".
String ZYNCleanAttachmentName(const String& Name);
