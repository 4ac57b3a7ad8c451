/*
 * Implements the mail components: attachments and messages as collection items, a host that runs
 * one blocking socket session at a time, an SMTP side that builds MIME text with base64
 * attachments, and a POP side that decodes UU and base64 attachments. RunSession creates the
 * socket, connects, runs the caller's work and ends every way out with EndSession. Replies come
 * through ReadReply and WaitForServer, which turn the message queue while waiting. Any failure
 * goes through ReportFailure, which sets FAborted, drops the connection and reports. The coders
 * check FAborted after every turn of the queue, because handlers run there can end the session.
 */
#include "mail/zyntiemails.h"
#include "mail/zyntiemails_shared.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "mail/zynlinecoding.h"
#include "platform/classes/published.h"
#include "platform/classes/registry.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/files.h"
#include "platform/rtl/format.h"
#include "platform/rtl/random.h"
#include "platform/vcl/application.h"
#include "platform/vcl/scktcomp.h"
#include "platform/win32/clock.h"
#include "platform/win32/contenttypes.h"
#include "platform/win32/timezone.h"

using namespace zyntiemails_shared;

namespace {

// A reply is read in pieces of this size.
constexpr Integer ReadPiece = 1024;
// The longest stretch between two turns of the message queue while the session waits.
constexpr Integer WaitSlice = 50;
// What ends a session whose account an event handler freed while it ran.
constexpr const char* AccountFreedText = "The account of the session was freed";

// "random letters": a to y, from a generator seeded from the clock for each text.
String RandomLetters(Integer Count) {
    Randomize();
    String S;
    // Random(25) gives 0 to 24, and adding 97 maps that onto a to y: 0 gives a, 24 gives y.
    for (Integer I = 0; I < Count; ++I) S += static_cast<char>(Random(25) + 97);
    return S;
}

// Room for the bytes of Chars more base64 or UU characters after the first Used bytes of Out
// (which grows as needed); the decoders write there.
unsigned char* DecodeRoom(String& Out, size_t Used, size_t Chars) {
    // Worst case for Chars more characters: each four give three bytes, three more cover a partial
    // group, and DecodeSlack covers the vector stores. For example, Used 100 and a 76-character
    // line need 100 + 57 + 3 + 16 = 176 bytes.
    const size_t Need = Used + Chars / 4 * 3 + 3 + zyncoding::DecodeSlack;
    // Out grows to at least double its size, so a long run of lines resizes only a few times. A
    // resize moves the data, so a pointer from an earlier call is stale afterwards.
    if (Out.size() < Need) Out.resize(std::max(Out.size() * 2, Need));
    return reinterpret_cast<unsigned char*>(Out.data()) + Used;
}

// The string's bytes, as the unsigned type the decoders write.
unsigned char* BytesOf(String& Out) {
    return reinterpret_cast<unsigned char*>(Out.data());
}

}  // namespace

namespace zyntiemails_shared {

Integer RoundPercent(double Value) {
    // Rounds to nearest in the current rounding mode, which by default sends halves to even: 12.5
    // gives 12 and 13.5 gives 14.
    return static_cast<Integer>(std::nearbyint(Value));
}

// A value that goes into a header line or a command: its line breaks become blanks, so that it
// can neither add lines to the header nor commands to the session.
String OneLine(const String& S) {
    String R = S;
    for (char& C : R)
        if (C == '\r' || C == '\n') C = ' ';
    return R;
}

// Drops every character of S found in Chars. strchr also finds the terminating zero of Chars, so a
// NUL byte in S is dropped too.
String RemoveChars(const String& S, const char* Chars) {
    String R;
    for (char C : S)
        if (!std::strchr(Chars, C)) R += C;
    return R;
}

// The text between the first "<" and the first ">" after it.
String Bracketed(const String& S) {
    // Pos counts from 1 and gives 0 when there is no "<", so the search for ">" then starts at the
    // first character. "Ann <a@x>" gives Open 5, Close 9 and "a@x". "a@x" with no brackets is
    // returned whole. With no ">", the rest after "<" is returned.
    const Integer Open = Pos("<", S);
    const Integer Close = PosEx(">", S, Open + 1);
    return Close > 0 ? Copy(S, Open + 1, Close - Open - 1) : Copy(S, Open + 1, Length(S));
}

// The continuation lines after Index (those that begin with a blank or a tab), each trimmed.
std::vector<String> Continuations(TStrings* List, Integer Index) {
    std::vector<String> Lines;
    // Stops at the first empty line or line starting with another character, so only the unbroken
    // run directly after Index is gathered.
    for (Integer I = Index + 1; I < List->GetCount(); ++I) {
        const String L = List->Get(I);
        if (L.empty() || (L[0] != ' ' && L[0] != '\t')) break;
        Lines.push_back(Trim(L));
    }
    return Lines;
}

// The recipients of SendTo ("a@x; b@y"), cut at every ";", each trimmed and in angle
// brackets. An address with blanks around it is refused by strict servers and unreadable in
// the header, so every piece is trimmed, the last one included.
std::vector<String> RecipientPieces(const String& SendTo) {
    std::vector<String> Pieces;
    // Line breaks become blanks first, so trimming removes them along with the other blanks. "a@x
    // ; b@y" gives "<a@x>" and "<b@y>".
    String Rest = OneLine(SendTo);
    for (Integer P = Pos(";", Rest); P > 0; P = Pos(";", Rest)) {
        Pieces.push_back("<" + Trim(Copy(Rest, 1, P - 1)) + ">");
        Rest = Copy(Rest, P + 1, Length(Rest));
    }
    // The text after the last ";" (all of SendTo when it has none) is always added, so the list is
    // never empty.
    Pieces.push_back("<" + Trim(Rest) + ">");
    return Pieces;
}

}  // namespace zyntiemails_shared

String ZYNCleanAttachmentName(const String& Name) {
    // Keeps everything except the characters Windows refuses in file names and control codes below
    // 32, so no folder separator survives: "../a.txt" becomes "..a.txt".
    String R;
    for (char C : Name)
        if (!std::strchr("\\/:*?\"<>|", C) && static_cast<unsigned char>(C) >= 32) R += C;
    // Names that would still mean no file or a folder ("", "." or "..") take
    // sZYNNamelessAttachment instead.
    if (R.empty() || R == "." || R == "..") R = sZYNNamelessAttachment;
    return R;
}

// --- Attachments -------------------------------------------------------------------------------

ZYN_PROPERTIES(TZYNAttachment, TPersistent) {
    P.Add("PhysFile", &TZYNAttachment::GetPhysFile, &TZYNAttachment::SetPhysFile);
    P.Add("FileName", &TZYNAttachment::GetFileName, &TZYNAttachment::SetFileName);
}

TZYNAttachment::TZYNAttachment(TCollection* Collection)
    : TCollectionItem(Collection),
      FEncoded(std::make_unique<TStringList>()),
      FData(std::make_unique<TMemoryStream>()) {
    // FMessage is set here only when the collection is a mail collection owned by a message.
    if (auto* Owner = dynamic_cast<TZYNMailCollection*>(Collection))
        FMessage = dynamic_cast<TZYNMessage*>(Owner->GetIntOwner());
}

TZYNAttachment::~TZYNAttachment() = default;

String TZYNAttachment::GetDisplayName() const {
    return sZYNAttachment;
}

void TZYNAttachment::Assign(TPersistent* Source) {
    auto* Other = dynamic_cast<TZYNAttachment*>(Source);
    if (!Other) {
        TCollectionItem::Assign(Source);
        return;
    }
    FPhysFile = Other->FPhysFile;
    FFileName = Other->FFileName;
    FMimeType = Other->FMimeType;
    FEncoded->Assign(Other->FEncoded.get());
    // A fresh stream gets a copy of the other's bytes and is rewound, so the two attachments do
    // not share one stream. A source without data leaves an empty stream.
    FData = std::make_unique<TMemoryStream>();
    if (Other->FData) {
        FData->Write(Other->FData->GetMemory(), static_cast<Integer>(Other->FData->GetSize()));
        FData->SetPosition(0);
    }
}

void TZYNAttachment::SaveToFile(const String& FileName) {
    // Without data there is nothing to save, and this raises to the caller. A failure in writing
    // the file goes to the application's handler instead, and SaveToFile returns normally.
    if (!FData) throw Exception(sZYNInvalidOperation);
    try {
        FData->SaveToFile(FileName);
    } catch (...) {
        Application->HandleException(this);
    }
}

TZYNAttachments::TZYNAttachments(TPersistent* AOwner)
    : TZYNMailCollection(AOwner, TCollection::ItemClass<TZYNAttachment>()) {}

TZYNAttachment* TZYNAttachments::Add(const String& FileName) {
    // The item's name is the file part of the path, and PhysFile is the full path base64encode
    // reads from. The MIME type is looked up from the extension.
    auto* Item = static_cast<TZYNAttachment*>(TCollection::Add());
    Item->SetFileName(ExtractFileName(FileName));
    Item->SetPhysFile(FileName);
    Item->SetMimeType(GetMimetype(FileName));
    return Item;
}

namespace {

// The "Content type" value of the registry's key for an extension, else the type the system's
// MIME database gives ("" when neither has one). Only reads: a lookup leaves the registry as
// it was.
String ContentTypeOf(const String& Extension) {
    // With no extension the registry is not consulted, and GetMimetype falls back to
    // application/octet-stream.
    if (Extension.empty()) return String();
    TRegistry Registry(KEY_READ);
    Registry.SetRootKey(HKEY_CLASSES_ROOT);
    String Type;
    if (Registry.KeyExists(Extension) && Registry.OpenKey(Extension, false)) {
        if (Registry.ValueExists("Content type")) Type = Registry.ReadString("Content type");
        Registry.CloseKey();
    }
    return Type.empty() ? ZynSystemContentType(Extension) : Type;
}

}  // namespace

String TZYNAttachments::GetMimetype(const String& FileName) const {
    const String Type = ContentTypeOf(ExtractFileExt(FileName));
    return Type.empty() ? String(sZYNDefaultMimeType) : Type;
}

// --- Messages ----------------------------------------------------------------------------------

ZYN_PROPERTIES(TZYNMessage, TPersistent) {
    P.Add("FromMail", &TZYNMessage::GetFromMail, &TZYNMessage::SetFromMail);
    P.Add("ReplyTo", &TZYNMessage::GetReplyTo, &TZYNMessage::SetReplyTo);
    P.Add("SendTo", &TZYNMessage::GetSendTo, &TZYNMessage::SetSendTo);
    P.Add("Subject", &TZYNMessage::GetSubject, &TZYNMessage::SetSubject);
    P.Add("FromName", &TZYNMessage::GetFromName, &TZYNMessage::SetFromName);
    P.Add("Message", &TZYNMessage::GetMessage);
    P.Add("Attachments", &TZYNMessage::GetAttachments);
}

TZYNMessage::TZYNMessage(TCollection* Collection)
    : TCollectionItem(Collection),
      FMessage(std::make_unique<TStringList>()),
      FAttachments(std::make_unique<TZYNAttachments>(this)),
      FSpare(std::make_unique<TStringList>()) {
    // FMailHost is set here only when the owning collection belongs to a mail host.
    if (auto* Owner = dynamic_cast<TZYNMailCollection*>(Collection))
        FMailHost = dynamic_cast<TZYNMailHost*>(Owner->GetIntOwner());
}

TZYNMessage::~TZYNMessage() = default;

String TZYNMessage::GetDisplayName() const {
    // A message with no host also counts as incoming, since the cast of a null pointer gives null.
    return dynamic_cast<TZYNSMTPMail*>(FMailHost) ? sZYNOutgoingMessage : sZYNIncomingMessage;
}

void TZYNMessage::Assign(TPersistent* Source) {
    auto* Other = dynamic_cast<TZYNMessage*>(Source);
    if (!Other) {
        TCollectionItem::Assign(Source);
        return;
    }
    // Copies the content and the retrieval details. FMailHost and FSpare stay those of this
    // message, and attachments are copied through the collection's Assign.
    FFromMail = Other->FFromMail;
    FReplyTo = Other->FReplyTo;
    FSendTo = Other->FSendTo;
    FSubject = Other->FSubject;
    FFromName = Other->FFromName;
    FMessage->Assign(Other->FMessage.get());
    FAttachments->Assign(Other->FAttachments.get());
    FMessageID = Other->FMessageID;
    FInReplyTo = Other->FInReplyTo;
    FDate = Other->FDate;
    FNumber = Other->FNumber;
    FAccount = Other->FAccount;
}

TZYNMessages::TZYNMessages(TPersistent* AOwner)
    : TZYNMailCollection(AOwner, TCollection::ItemClass<TZYNMessage>()) {}

bool TZYNMessages::Delete(Integer Index) {
    try {
        // For a POP host, the message's ID is dropped from the retrieved IDs (first exact match,
        // the list being case-sensitive) before the item is freed. An ID not in the list changes
        // nothing.
        if (auto* Host = dynamic_cast<TZYNPOPMail*>(GetIntOwner())) {
            TStringList* IDs = Host->GetRetrievedIDs();
            const Integer At = IDs->IndexOf(GetZYNMessage(Index)->GetMessageID());
            if (At >= 0) IDs->Delete(At);
        }
        TCollection::Delete(Index);
        return true;
    } catch (...) {
        Application->HandleException(this);
        return false;
    }
}

// --- TZYNMailHost ------------------------------------------------------------------------------

ZYN_PROPERTIES(TZYNMailHost, TZYNMailsComponent) {
    // Messages are written to a form file only when IsMessagesStored says so.
    P.Add("Messages", &TZYNMailHost::GetMessages).Stored(&TZYNMailHost::IsMessagesStored);
    P.Add("AccountInfo", &TZYNMailHost::GetAccountInfo, &TZYNMailHost::SetAccountInfo);
    using C = TZYNMailHost;
    P.Add("OnServerMessage", &C::GetOnServerMessage, &C::SetOnServerMessage);
    P.Add("OnExecute", &C::GetOnExecute, &C::SetOnExecute);
    P.Add("OnServerResponse", &C::GetOnServerResponse, &C::SetOnServerResponse);
    P.Add("OnError", &C::GetOnError, &C::SetOnError);
    P.Add("OnConnect", &C::GetOnConnect, &C::SetOnConnect);
    P.Add("OnDisconnect", &C::GetOnDisconnect, &C::SetOnDisconnect);
}

TZYNMailHost::TZYNMailHost(TComponent* AOwner)
    : TZYNMailsComponent(AOwner), FMessages(std::make_unique<TZYNMessages>(this)) {}

TZYNMailHost::~TZYNMailHost() {
    // The messages go first: deleting them may consult the host.
    FMessages.reset();
}

void TZYNMailHost::SetAccountInfo(TZYNAccountHolder* Value) {
    // Moves the free notification from the old account to the new one, so that Notification can
    // clear FAccountInfo when the account is destroyed. Setting the same account again does
    // nothing.
    if (Value == FAccountInfo) return;
    if (FAccountInfo) FAccountInfo->RemoveFreeNotification(this);
    FAccountInfo = Value;
    if (FAccountInfo) FAccountInfo->FreeNotification(this);
}

void TZYNMailHost::Notification(TComponent* AComponent, TOperation Operation) {
    TZYNMailsComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FAccountInfo) FAccountInfo = nullptr;
}

// Runs OnExecute when it is set, and returns True whether or not a handler ran.
bool TZYNMailHost::Execute() {
    if (FOnExecute) FOnExecute(this);
    return true;
}

void TZYNMailHost::HandleServerResponse(const String& Status, const String& MsgText, bool IsError) {
    // OnError fires for an error or for a status of -ERR in any letter case. OnServerResponse
    // fires after it for every response, errors included.
    if ((IsError || UpperCase(Status) == "-ERR") && FOnError)
        FOnError(this, Status, MsgText, IsError);
    if (FOnServerResponse) FOnServerResponse(this, Status, MsgText, IsError);
}

TZYNMailAccount* TZYNMailHost::SessionAccount() const {
    // Gives null once the session's account has been freed. Raising here ends the session through
    // RunSession's catch.
    TZYNMailAccount* Account = FAccount.Get();
    if (!Account) throw Exception(AccountFreedText);
    return Account;
}

bool TZYNMailHost::HasConnection() const {
    // A session counts as connected only while there is a socket, it is active and the stream
    // exists. CloseConnection clears the stream, so this turns false at once after a failure.
    return FSocket && FSocket->GetActive() && FStream;
}

void TZYNMailHost::ReportFailure(const String& Status) {
    // FAborted is set before Disconnect, so that Disconnect only closes the connection instead of
    // sending QUIT. The report joins the last code and text.
    FAborted = true;
    Disconnect();
    HandleServerResponse(Status, FLastCode + " " + FLastText, true);
}

void TZYNMailHost::RetireStream() {
    // Keeps the stream in FRetiredStreams instead of freeing it; EndSession frees them all when
    // the session ends.
    if (FStream) FRetiredStreams.push_back(std::move(FStream));
}

void TZYNMailHost::Connect(const String& Host, Integer Port, Integer TimeOut) {
    FSocket->SetPort(Port);
    FSocket->SetHost(Host);
    // The time-out is given in tenths of a second and turned into milliseconds: a TimeOut of 60
    // allows 6000 ms.
    FSocket->SetConnectTimeOut(TimeOut * 100);
    try {
        FSocket->Open();
    } catch (...) {
        // A failed Open is reported, not raised. Connect then returns without creating a stream,
        // so HasConnection stays false for whatever follows.
        FLastText = sZYNCannotConnect;
        ReportFailure("0");
        return;
    }
    // The stream gets the same time-out in milliseconds.
    FStream = std::make_unique<TWinSocketStream>(FSocket->GetSocket(), TimeOut * 100);
    // A blocking socket is connected when Open returns; the wait covers a socket that reports
    // its connection later, and ends with the account's time-out.
    const uint64_t Deadline = GetTickCount64() + static_cast<uint64_t>(TimeOut) * 100;
    while (!FConnected && FSocket && FSocket->GetActive() && GetTickCount64() < Deadline)
        Application->ProcessMessages();
}

void TZYNMailHost::SendSocketText(const String& Text) {
    // Without a connection the text is dropped with no error.
    if (HasConnection()) FStream->Write(Text.data(), Length(Text));
}

void TZYNMailHost::CloseConnection() {
    // Closes the socket only when it is active, retires the stream and clears both flags, so that
    // Connect's wait loop and RunSession see the session as over.
    if (FSocket && FSocket->GetActive()) FSocket->Close();
    RetireStream();
    FConnected = false;
    FBusy = false;
}

void TZYNMailHost::Disconnect() {
    // Nothing happens unless connected. After a failure the connection is just closed, with no
    // QUIT.
    if (!FConnected) return;
    if (FAborted) {
        CloseConnection();
        return;
    }
    try {
        if (HasConnection()) {
            SendSocketText("QUIT\r\n");
            // The QUIT reply is read with GetSocketText. For SMTP a code other than 221 is
            // reported as an error; POP's reply is not checked.
            GetSocketText();
            if (dynamic_cast<TZYNSMTPMail*>(this) && FLastCode != "221")
                HandleServerResponse(FLastCode, FLastText, true);
        }
    } catch (...) {
        // A failure while quitting still closes the connection before the exception goes on.
        CloseConnection();
        throw;
    }
    CloseConnection();
}

bool TZYNMailHost::WaitForServer() {
    // The account's time-out in tenths of a second, or 60 (6000 ms) without an account. The
    // deadline counts from this call, so each wait in ReadReply gets the full time.
    const uint64_t Limit = static_cast<uint64_t>(FAccount ? FAccount->GetTimeOut() : 60) * 100;
    const uint64_t Deadline = GetTickCount64() + Limit;
    while (HasConnection()) {
        const uint64_t Now = GetTickCount64();
        // Timing out reports a failure, which also disconnects, so the caller's connection check
        // ends its loop too.
        if (Now >= Deadline) {
            FLastCode.clear();
            FLastText = sZYNServerTimeOut;
            ReportFailure("0");
            return false;
        }
        // Waits at most 50 ms at a time, less near the deadline, then turns the message queue so
        // that socket events and the program's other messages get handled between slices.
        if (FStream->WaitForData(
                static_cast<Integer>(std::min<uint64_t>(WaitSlice, Deadline - Now))))
            return true;
        Application->ProcessMessages();
    }
    // The connection was gone before any data came.
    return false;
}

void TZYNMailHost::ReportConnectionEnd() {
    // Reports the loss only for a session still up and not aborted. A time-out or socket error
    // already reported is therefore not reported a second time.
    if (FConnected && !FAborted) {
        FLastCode.clear();
        FLastText = sZYNConnectionClosed;
        ReportFailure("0");
    }
}

String TZYNMailHost::ReadReply(const std::function<bool(const String&)>& Complete) {
    String Reply;
    char Buffer[ReadPiece];
    // Reads up to 1024 bytes per turn and appends them until Complete accepts the reply. A reply
    // that reaches MaxReply is returned as it stands, without a report.
    while (HasConnection() && WaitForServer()) {
        const Integer N = FStream->Read(Buffer, ReadPiece);
        if (N <= 0) break;  // the server closed the connection
        Reply.append(Buffer, static_cast<size_t>(N));
        if (Complete(Reply) || Reply.size() >= MaxReply) return Reply;
    }
    // Every other way out ends here: no connection, a time-out, or a read of zero or less. A
    // session still up is then reported as closed by the server.
    ReportConnectionEnd();
    return Reply;
}

void TZYNMailHost::ServerMessage() {
    if (FOnServerMessage) FOnServerMessage(this, FLastCode, FLastText);
}

void TZYNMailHost::SocketConnect(TObject* Sender, TCustomWinSocket*) {
    // Set by the socket's connect event. Connect's wait loop and Disconnect look at this flag.
    FConnected = true;
    if (FOnConnect) FOnConnect(Sender, FSocket->GetHost(), FSocket->GetPort());
}

void TZYNMailHost::SocketDisconnect(TObject* Sender, TCustomWinSocket*) {
    // The host and port are reported only while the socket object exists; EndSession removes it.
    FConnected = false;
    if (FOnDisconnect && FSocket) FOnDisconnect(Sender, FSocket->GetHost(), FSocket->GetPort());
}

void TZYNMailHost::SocketError(TObject*, TCustomWinSocket*, Integer& ErrorCode) {
    // The code stays set, so the socket goes on to raise its own error after the report.
    FLastCode.clear();
    FLastText = SocketErrorText(ErrorCode);
    ReportFailure(IntToStr(ErrorCode));
}

void TZYNMailHost::EndSession() {
    // Unlike CloseConnection, this also frees the socket and every retired stream, so no object of
    // the session is left.
    if (FSocket) FSocket->Close();
    FSocket.reset();
    RetireStream();
    FRetiredStreams.clear();
    FConnected = false;
    FBusy = false;
}

bool TZYNMailHost::RunSession(const String& Host, Integer Port, const std::function<void()>& Work) {
    // A handler that runs while a session waits cannot start a second one.
    if (FBusy || FSessionDepth > 0) return false;
    FBusy = true;
    ++FSessionDepth;
    bool Result = true;
    try {
        // Each session gets a new blocking socket, its events bound to this host; EndSession frees
        // it again.
        FSocket = std::make_unique<TClientSocket>(nullptr);
        FSocket->SetClientType(ctBlocking);
        FSocket->SetOnConnect([this](TObject* S, TCustomWinSocket* W) { SocketConnect(S, W); });
        FSocket->SetOnDisconnect(
            [this](TObject* S, TCustomWinSocket* W) { SocketDisconnect(S, W); });
        FSocket->SetOnError([this](TObject* S, TCustomWinSocket* W, TErrorEvent, Integer& Code) {
            SocketError(S, W, Code);
        });
        // SessionAccount raises when the account is gone, and the catch below turns that into
        // False.
        Connect(Host, Port, SessionAccount()->GetTimeOut());
        // Work runs even when Connect failed; such a failure leaves HasConnection false and
        // FAborted set.
        Work();
        Disconnect();
    } catch (...) {
        // The session ends here too, so that the component can start the next one.
        EndSession();
        --FSessionDepth;
        Application->HandleException(this);
        return false;
    }
    EndSession();
    --FSessionDepth;
    // Result is never changed, so only an exception gives False. Failures reported without raising
    // still return True here.
    return Result;
}

// --- TZYNSMTPMail ------------------------------------------------------------------------------

ZYN_PROPERTIES(TZYNSMTPMail, TZYNMailHost) {
    P.Add("Signature", &TZYNSMTPMail::GetSignature);
    using C = TZYNSMTPMail;
    P.Add("OnBeforeSend", &C::GetOnBeforeSend, &C::SetOnBeforeSend);
    P.Add("OnAfterSend", &C::GetOnAfterSend, &C::SetOnAfterSend);
    P.Add("OnSuccessSend", &C::GetOnSuccessSend, &C::SetOnSuccessSend);
    P.Add("OnEncodeStart", &C::GetOnEncodeStart, &C::SetOnEncodeStart).Type("TZYNOnCodingStart");
    P.Add("OnEncodeProgress", &C::GetOnEncodeProgress, &C::SetOnEncodeProgress);
    P.Add("OnEncodeend", &C::GetOnEncodeend, &C::SetOnEncodeend);
    P.Add("OnSendProgress", &C::GetOnSendProgress, &C::SetOnSendProgress);
}

TZYNSMTPMail::TZYNSMTPMail(TComponent* AOwner)
    : TZYNMailHost(AOwner), FSignature(std::make_unique<TStringList>()) {}

TZYNSMTPMail::~TZYNSMTPMail() = default;

// --- Message text ------------------------------------------------------------------------------

String TZYNSMTPMail::GetSMTPDate() const {
    static const char* Days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // DayOfWeek and MonthOf count from 1, starting with Sunday and January, which the two tables
    // indexed from 0 follow.
    const TDateTime Moment = Now();
    TIME_ZONE_INFORMATION Zone;
    const DWORD Kind = GetTimeZoneInformation(&Zone);
    // Bias is the minutes added to local time to reach UTC, so it is negative east of Greenwich. A
    // total of -60 gives "+0100" and 330 gives "-0530". Any result other than standard time takes
    // the daylight bias.
    const LONG Offset =
        Zone.Bias + (Kind == TIME_ZONE_ID_STANDARD ? Zone.StandardBias : Zone.DaylightBias);
    String ZoneText = "GMT";
    if (Offset != 0) {
        const LONG Abs = Offset < 0 ? -Offset : Offset;
        // %.2d pads to two digits: Abs 330 gives hours 5 and minutes 30, written 0530.
        ZoneText = Format("%s%.2d%.2d", {Offset < 0 ? "+" : "-", Abs / 60, Abs % 60});
    }
    // The time separators are written as they are: the header's format does not follow the
    // locale's time separator.
    return String(Days[DayOfWeek(Moment) - 1]) + ", " + IntToStr(Integer(DayOf(Moment))) + " " +
           Months[MonthOf(Moment) - 1] + FormatDateTime(" yyyy hh':'nn':'ss ", Moment) + ZoneText;
}

String TZYNSMTPMail::CreateUIN() const {
    // Uses the local host name of the session's socket, or of a new unconnected socket when no
    // session runs.
    const String Host =
        FSocket ? FSocket->GetSocket()->GetLocalHost() : TClientWinSocket().GetLocalHost();
    // Hour, minute and date, plus eight random letters to distinguish IDs made in the same minute.
    return "<zynmt2000." + FormatDateTime("hhnn.ddmmyyyy", Now()) + RandomLetters(8) + "@" + Host +
           ">";
}

String TZYNSMTPMail::CreateBounds() const {
    // Twelve random letters after a fixed prefix. Parts are separated by "--" followed by this
    // value.
    return "---ZYNMAIL" + RandomLetters(12);
}

std::unique_ptr<TStringList> TZYNSMTPMail::InitializeMessage(TZYNMessage* Message) {
    auto Body = std::make_unique<TStringList>();
    Body->AddStrings(Message->GetMessage());
    // Separates the message text from the signature.
    Body->Add("\r\n");
    Body->AddStrings(FSignature.get());
    // A line starting with "." gets another one in front (".x" becomes "..x"), so that no body
    // line can be taken for the lone "." that ends SMTP data.
    for (Integer I = 0; I < Body->GetCount(); ++I)
        if (!Body->Get(I).empty() && Body->Get(I)[0] == '.') Body->Put(I, "." + Body->Get(I));

    TStringList Headers;
    Headers.Add("Message-Id: " + CreateUIN());
    if (!Message->GetInReplyTo().empty())
        Headers.Add("In-Reply-To: " + OneLine(Message->GetInReplyTo()));
    Headers.Add("Date: " + Message->GetDate());
    const String FromMail = OneLine(Message->GetFromMail());
    if (Message->GetFromName().empty()) {
        Headers.Add("From: " + FromMail);
    } else {
        // With a display name, a FromMail lacking "@" becomes an address on the account's SMTP
        // server: "ann" gives "ann@" followed by the server name. Without an account it stays as
        // it is.
        const String Address = Pos("@", FromMail) > 0 || !FAccount
                                   ? FromMail
                                   : FromMail + "@" + FAccount->GetSMTPServer();
        Headers.Add("From: \"" + OneLine(Message->GetFromName()) + "\" <" + Address + ">");
    }
    if (!Message->GetReplyTo().empty()) Headers.Add("Reply-To: " + OneLine(Message->GetReplyTo()));
    Headers.Add("X-Mailer: " + OneLine(Application->GetTitle()) + " - [" + ClassName() + "]");
    String To;
    // Recipients are joined by commas: "a@x; b@y" gives "<a@x>,<b@y>".
    for (const String& Piece : RecipientPieces(Message->GetSendTo()))
        To += (To.empty() ? "" : ",") + Piece;
    Headers.Add("TO: " + To);
    Headers.Add("Subject: " + OneLine(Message->GetSubject()));
    Headers.Add("MIME-Version: 1.0");

    TZYNAttachments* Attachments = Message->GetAttachments();
    // Without attachments, the body is sent as a single plain text part.
    if (Attachments->GetCount() == 0) {
        Headers.Add("Content-type: Text/Plain; charset=ISO-8859-1");
        Headers.Add("Content-Transfer-Encoding: 8bit");
    } else {
        // With attachments, the text becomes the first part of a multipart message. Its separator
        // and headers go before the body, each attachment follows as a base64 part, and the
        // separator with "--" appended closes the message.
        const String Bound = CreateBounds();
        const String Separator = "--" + Bound;
        Headers.Add("Content-type: multipart/mixed; boundary=\"" + Bound + "\"");
        Body->Insert(0, Separator);
        Body->Insert(1, "Content-type: Text/Plain; charset=ISO-8859-1");
        Body->Insert(2, "Content-Transfer-Encoding: 8bit");
        Body->Insert(3, "");
        for (Integer I = 0; I < Attachments->GetCount(); ++I) {
            TZYNAttachment* A = Attachments->GeTZYNAttachment(I);
            const String Name = OneLine(A->GetFileName());
            Body->Add(Separator);
            Body->Add("Content-type: " + OneLine(A->GetMimeType()) + "; name=\"" + Name + "\"");
            Body->Add("Content-Transfer-Encoding: base64");
            Body->Add("Content-Disposition: inLine; filename=\"" + Name + "\"");
            Body->Add("");
            // Encodes the file into A's encoded lines. An abort during encoding leaves the message
            // unbuilt and gives nullptr.
            base64encode(A);
            if (FAborted) return nullptr;
            Body->AddStrings(A->GetEncoded());
        }
        Body->Add("");
        Body->Add(Separator + "--");
        Body->Add("");
    }
    // One more turn of the queue; an abort there also gives nullptr.
    Application->ProcessMessages();
    if (FAborted) return nullptr;
    // Headers come first, then one empty line, then the body. The caller owns the list.
    auto Result = std::make_unique<TStringList>();
    Result->AddStrings(&Headers);
    Result->Add("");
    Result->AddStrings(Body.get());
    return Result;
}

void TZYNSMTPMail::base64encode(TZYNAttachment* Attachment) {
    TFileStream File(Attachment->GetPhysFile(), fmOpenRead | fmShareDenyNone);
    const Int64 Size = File.GetSize();
    if (FOnEncodeStart) FOnEncodeStart(this, Attachment->GetPhysFile(), static_cast<Integer>(Size));
    constexpr size_t LineBytes = zyncoding::LineBytes(zyncoding::TFamily::Base64);
    // Reserves one line per 57 bytes, rounded up, with at most 2^24 lines: 1,000,000 bytes reserve
    // 17,544 lines.
    TStringList Lines;
    // Room for the lines up front (bounded: the list grows on its own past that).
    Lines.SetCapacity(static_cast<Integer>(
        std::min<Int64>((Size + Int64(LineBytes) - 1) / Int64(LineBytes), Int64(1) << 24)));
    Int64 Encoded = 0;
    TProgressGate Gate(ProgressStep());
    // Lines of 76 characters (57 bytes), the last one padded with "=" by the line coder; a
    // progress report and a turn of the message queue after every line.
    auto EncodeBlock = [&](const unsigned char* Block, size_t Count) {
        for (size_t I = 0; I < Count; I += LineBytes) {
            const size_t Take = std::min(LineBytes, Count - I);
            String Line(zyncoding::MaxEncodedLine, '\0');
            // Readable is the rest of the block (Count - I), so the coder reads nothing beyond the
            // bytes read from the file.
            char* End = zyncoding::EncodeLine(zyncoding::TFamily::Base64, Block + I, Take,
                                              Count - I, Line.data());
            Line.resize(static_cast<size_t>(End - Line.data()));
            Lines.Add(std::move(Line));
            Encoded += static_cast<Int64>(Take);
            // Percentages go by bytes encoded: 57 of 114 bytes gives 50.
            const Integer Percent = RoundPercent(Encoded * 100.0 / Size);
            if (Gate.Due(Percent) && FOnEncodeProgress)
                FOnEncodeProgress(this, static_cast<Word>(Percent), FItemIndex);
            Application->ProcessMessages();
            // A handler run by the queue may have aborted the session. The lines made so far are
            // then dropped along with Lines.
            if (FAborted) return;
        }
    };

    // Forty lines' worth, 2280 bytes. Every block but the last holds whole lines, so only the
    // file's last line can be short and padded.
    unsigned char Block[40 * LineBytes];
    for (Int64 Left = Size; Left > 0 && !FAborted;) {
        Application->ProcessMessages();
        if (FAborted) return;
        const size_t Count = static_cast<size_t>(std::min<Int64>(Left, sizeof Block));
        File.ReadBuffer(Block, static_cast<Integer>(Count));
        EncodeBlock(Block, Count);
        Left -= static_cast<Int64>(Count);
    }
    if (FAborted) return;
    // When the gate's last percentage is below 100, a closing report of 100 follows.
    FEncodePercent = Gate.Last;
    if (FEncodePercent < 100 && FOnEncodeProgress) FOnEncodeProgress(this, 100, FItemIndex);
    Application->ProcessMessages();
    if (FAborted) return;
    // The encoded lines replace the attachment's only once the whole file is done, so an abort
    // leaves them as they were.
    Attachment->GetEncoded()->Assign(&Lines);
    if (FOnEncodeend) FOnEncodeend(this);
}

// --- TZYNPOPMail -------------------------------------------------------------------------------

ZYN_PROPERTIES(TZYNPOPMail, TZYNMailHost) {
    using C = TZYNPOPMail;
    P.Add("OnDecodeStart", &C::GetOnDecodeStart, &C::SetOnDecodeStart).Type("TZYNOnCodingStart");
    P.Add("OnDecodeProgress", &C::GetOnDecodeProgress, &C::SetOnDecodeProgress);
    P.Add("OnDecodeEnd", &C::GetOnDecodeEnd, &C::SetOnDecodeEnd);
    P.Add("OnRetrieveProgress", &C::GetOnRetrieveProgress, &C::SetOnRetrieveProgress);
    P.Add("OnDelete", &C::GetOnDelete, &C::SetOnDelete);
}

TZYNPOPMail::TZYNPOPMail(TComponent* AOwner)
    : TZYNMailHost(AOwner),
      FDeletedNumbers(std::make_unique<TStringList>()),
      FRetrievedIDs(std::make_unique<TStringList>()) {
    // IDs are compared with letter case, so IDs that differ only in case stay apart, in IndexOf as
    // well.
    FRetrievedIDs->SetCaseSensitive(true);
}

TZYNPOPMail::~TZYNPOPMail() {
    // Clears the messages while this object is still a POP host, before the base destructor frees
    // the collection.
    GetMessages()->Clear();
}

// --- Decoding ----------------------------------------------------------------------------------

void TZYNPOPMail::GetUUAttachments(TZYNMessage* Message, TStrings* Body) {
    // Repeats until no begin line is left. Each round moves one begin line out of the body, so the
    // loop ends.
    for (;;) {
        Integer Begin = -1;
        for (Integer I = 0; I < Body->GetCount() && Begin < 0; ++I) {
            const String L = Body->Get(I);
            // A begin line is longer than 10 characters and starts with "begin" in any case. From
            // the 7th character it has a number from 0 to 776: "begin 644 a.txt" gives mode 644,
            // and from the 11th character the name "a.txt".
            if (Length(L) <= 10 || LowerCase(Copy(L, 1, 5)) != "begin") continue;
            Integer Mode;
            if (TryStrToInt(Copy(L, 7, 3), Mode) && Mode >= 0 && Mode < 777) Begin = I;
        }
        if (Begin < 0) return;
        // Takes at most 64 characters of name, trimmed and rid of path characters.
        const String Name = ZYNCleanAttachmentName(Trim(Copy(Body->Get(Begin), 11, 64)));
        TZYNAttachment* Attachment = Message->GetAttachments()->Add(Name);
        // Moves the begin line and every line up to the first "end" line into the encoded lines,
        // dropping empty ones. The "end" line itself stays in the body.
        while (Begin < Body->GetCount() && LowerCase(Trim(Body->Get(Begin))) != "end") {
            if (!Body->Get(Begin).empty()) Attachment->GetEncoded()->Add(Body->Get(Begin));
            Body->Delete(Begin);
        }
        UUDecode(Attachment);
    }
}

void TZYNPOPMail::EndDecoding(Integer LastPercent) {
    // Sends a closing 100 when the last report was lower, then fires OnDecodeEnd.
    if (LastPercent < 100 && FOnDecodeProgress) FOnDecodeProgress(this, 100, FItemIndex);
    if (FOnDecodeEnd) FOnDecodeEnd(this);
}

void TZYNPOPMail::Base64Decode(TZYNAttachment* Attachment) {
    TStringList* Lines = Attachment->GetEncoded();
    const Integer Count = Lines->GetCount();
    // Here the start event gets the number of encoded lines, not bytes.
    if (FOnDecodeStart) FOnDecodeStart(this, Attachment->GetFileName(), Count);
    auto Data = std::make_unique<TMemoryStream>();
    String Out;
    size_t Used = 0;
    zyncoding::TBase64Decoder Decoder;
    TProgressGate Gate(ProgressStep());
    for (Integer L = 0; L < Count; ++L) {
        const String Line = Lines->Get(L);
        // Groups run across lines, so characters that do not complete a group stay pending in
        // Decoder. DecodeRoom makes room for this line before each call.
        Used = Decoder.Decode(Line, DecodeRoom(Out, Used, Line.size())) - BytesOf(Out);
        const Integer Percent = RoundPercent(L * 100.0 / Count);
        if (Gate.Due(Percent) && FOnDecodeProgress)
            FOnDecodeProgress(this, static_cast<Word>(Percent), FItemIndex);
        Application->ProcessMessages();
    }
    // A group cut short at the end of the data still gives its bytes; room for four characters
    // covers it.
    Used = Decoder.Finish(DecodeRoom(Out, Used, 4)) - BytesOf(Out);
    Data->Write(Out.data(), static_cast<Integer>(Used));
    Data->SetPosition(0);
    Attachment->SetData(std::move(Data));
    FDecodePercent = Gate.Last;
    EndDecoding(FDecodePercent);
}

void TZYNPOPMail::UUDecode(TZYNAttachment* Attachment) {
    TStringList* Lines = Attachment->GetEncoded();
    const Integer Count = Lines->GetCount();
    if (FOnDecodeStart) FOnDecodeStart(this, Attachment->GetFileName(), Count);
    auto Data = std::make_unique<TMemoryStream>();
    TProgressGate Gate(ProgressStep());
    try {
        for (Integer L = 1; L < Count; ++L) {
            const String Line = Lines->Get(L);
            if (zyncoding::IsEndLine(zyncoding::TFamily::UU, Line) || Line == "`") break;
            bool Invalid = false;
            // The length character and at most 60 more: a line never gives more than 45 bytes,
            // nor more than its count or its characters carry.
            unsigned char Bytes[45 + zyncoding::DecodeSlack];
            const size_t N = zyncoding::DecodeLengthLine(
                zyncoding::TFamily::UU, std::string_view(Line).substr(0, 61), Bytes, Invalid);
            // A character outside the alphabet is reported as an error, but the line's bytes are
            // still kept and decoding goes on.
            if (Invalid) HandleServerResponse("-ERR", sZYNInvalidMessageFormat, true);
            Data->Write(Bytes, static_cast<Integer>(N));
            const Integer Percent = RoundPercent(L * 100.0 / Count);
            if (Gate.Due(Percent) && FOnDecodeProgress)
                FOnDecodeProgress(this, static_cast<Word>(Percent), FItemIndex);
            Application->ProcessMessages();
        }
    } catch (...) {
        // On an exception, the bytes decoded so far are still attached and the end is reported
        // before the exception goes on.
        Data->SetPosition(0);
        Attachment->SetData(std::move(Data));
        EndDecoding(Gate.Last);
        throw;
    }
    Data->SetPosition(0);
    Attachment->SetData(std::move(Data));
    FDecodePercent = Gate.Last;
    EndDecoding(FDecodePercent);
}
