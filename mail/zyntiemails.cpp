#include "mail/zyntiemails.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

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

namespace {

// A reply (or a chunk of message data) is read in pieces of this size...
constexpr Integer ReadPiece = 1024;
// ...and a single reply is never kept beyond this length: what comes after it is read as the
// next reply.
constexpr size_t MaxReply = 64 * 1024;
// The longest stretch between two turns of the message queue while the session waits.
constexpr Integer WaitSlice = 50;
// What ends a session whose account an event handler freed while it ran.
constexpr const char* AccountFreedText = "The account of the session was freed";

Integer RoundPercent(double Value) {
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

String RemoveChars(const String& S, const char* Chars) {
    String R;
    for (char C : S)
        if (!std::strchr(Chars, C)) R += C;
    return R;
}

// The text between the first "<" and the first ">" after it.
String Bracketed(const String& S) {
    const Integer Open = Pos("<", S);
    const Integer Close = PosEx(">", S, Open + 1);
    return Close > 0 ? Copy(S, Open + 1, Close - Open - 1) : Copy(S, Open + 1, Length(S));
}

// The continuation lines after Index (those that begin with a blank or a tab), each trimmed.
std::vector<String> Continuations(TStrings* List, Integer Index) {
    std::vector<String> Lines;
    for (Integer I = Index + 1; I < List->GetCount(); ++I) {
        const String L = List->Get(I);
        if (L.empty() || (L[0] != ' ' && L[0] != '\t')) break;
        Lines.push_back(Trim(L));
    }
    return Lines;
}

// "random letters": a to y, from a generator seeded from the clock for each text.
String RandomLetters(Integer Count) {
    Randomize();
    String S;
    for (Integer I = 0; I < Count; ++I) S += static_cast<char>(Random(25) + 97);
    return S;
}

constexpr char Base64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of a base64 character: 0..63, 64 for the pad "=", -1 for anything else.
int Base64Value(unsigned char C) {
    if (C >= 'A' && C <= 'Z') return C - 'A';
    if (C >= 'a' && C <= 'z') return C - 'a' + 26;
    if (C >= '0' && C <= '9') return C - '0' + 52;
    if (C == '+') return 62;
    if (C == '/') return 63;
    if (C == '=') return 64;
    return -1;
}

// The value of a UU character, or -1 when the character has none.
int UUValue(unsigned char C) {
    if (C == '`' || C == ' ') return 0;
    if (C >= 33 && C <= 95) return C - 32;
    return -1;
}

// The recipients of SendTo ("a@x; b@y"), cut at every ";", each trimmed and in angle
// brackets. An address with blanks around it is refused by strict servers and unreadable in
// the header, so every piece is trimmed, the last one included.
std::vector<String> RecipientPieces(const String& SendTo) {
    std::vector<String> Pieces;
    String Rest = OneLine(SendTo);
    for (Integer P = Pos(";", Rest); P > 0; P = Pos(";", Rest)) {
        Pieces.push_back("<" + Trim(Copy(Rest, 1, P - 1)) + ">");
        Rest = Copy(Rest, P + 1, Length(Rest));
    }
    Pieces.push_back("<" + Trim(Rest) + ">");
    return Pieces;
}

// The end of a multi-line POP3 reply.
constexpr std::string_view Terminator = "\r\n.\r\n";
// Message data is read in pieces of up to this size...
constexpr size_t DataPiece = 1 << 20;
// ...into a buffer reserved for the size the server announces, up to this much.
constexpr size_t MaxReserve = 256u << 20;

// Where the terminator starts in Text, looking from From on; npos when it is not there. The
// search goes from dot to dot: message data has few (base64 none).
size_t FindTerminator(std::string_view Text, size_t From) {
    for (size_t Dot = Text.find('.', From); Dot != std::string_view::npos;
         Dot = Text.find('.', Dot + 1))
        if (Dot >= From + 2 && Text.compare(Dot - 2, Terminator.size(), Terminator) == 0)
            return Dot - 2;
    return std::string_view::npos;
}

// The line at Pos in Text, up to its CR LF, LF or CR, with Pos moved past the break. False when
// Text holds no further line, or (unless AtEnd) when the line's break is not known yet: a CR
// that ends Text may be the first half of a CR LF.
bool NextLine(std::string_view Text, size_t& Pos, std::string_view& Line, bool AtEnd) {
    if (Pos >= Text.size()) return false;
    const char* const P = Text.data() + Pos;
    const char* const End = Text.data() + Text.size();
    const void* LF = std::memchr(P, '\n', static_cast<size_t>(End - P));
    const char* Stop = LF ? static_cast<const char*>(LF) : End;
    const void* CR = std::memchr(P, '\r', static_cast<size_t>(Stop - P));
    const char* Break = CR ? static_cast<const char*>(CR) : Stop;
    if (!AtEnd && (Break == End || (*Break == '\r' && Break + 1 == End))) return false;
    Line = std::string_view(P, static_cast<size_t>(Break - P));
    if (Break < End && *Break == '\r') ++Break;
    if (Break < End && *Break == '\n') ++Break;
    Pos = static_cast<size_t>(Break - Text.data());
    return true;
}

// The lines of Text, split at CR LF, LF or CR; a final line break adds no empty line.
std::vector<std::string_view> SplitLines(std::string_view Text) {
    std::vector<std::string_view> Lines;
    Lines.reserve(Text.size() / 64 + 1);
    size_t Pos = 0;
    for (std::string_view Line; NextLine(Text, Pos, Line, true);) Lines.push_back(Line);
    return Lines;
}

// Whether a header announces a message of several parts.
bool AnnouncesParts(TStrings* Headers);

bool IsBlankLine(std::string_view Line) {
    for (char C : Line)
        if (static_cast<unsigned char>(C) > ' ') return false;
    return true;
}

// Whether a line may begin a UU block: it starts with "begin" in any case.
bool StartsWithBegin(std::string_view Line) {
    constexpr std::string_view Word = "begin";
    if (Line.size() < Word.size()) return false;
    for (size_t I = 0; I < Word.size(); ++I)
        if (std::tolower(static_cast<unsigned char>(Line[I])) != Word[I]) return false;
    return true;
}

// Appends the lines to List.
void AddLines(TStrings* List, std::span<const std::string_view> Lines) {
    List->BeginUpdate();
    List->SetCapacity(List->GetCount() + static_cast<Integer>(Lines.size()));
    // One string serves every line on its way into the list, which keeps its own copy.
    String Line;
    for (std::string_view L : Lines) {
        Line.assign(L);
        List->Add(Line);
    }
    List->EndUpdate();
}

bool POP3ChunkComplete(const String& Chunk) {
    return Chunk.find("\r\n") != String::npos;
}

}  // namespace

String ZYNCleanAttachmentName(const String& Name) {
    String R;
    for (char C : Name)
        if (!std::strchr("\\/:*?\"<>|", C) && static_cast<unsigned char>(C) >= 32) R += C;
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
    FData = std::make_unique<TMemoryStream>();
    if (Other->FData) {
        FData->Write(Other->FData->GetMemory(), static_cast<Integer>(Other->FData->GetSize()));
        FData->SetPosition(0);
    }
}

void TZYNAttachment::SaveToFile(const String& FileName) {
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
    if (auto* Owner = dynamic_cast<TZYNMailCollection*>(Collection))
        FMailHost = dynamic_cast<TZYNMailHost*>(Owner->GetIntOwner());
}

TZYNMessage::~TZYNMessage() = default;

String TZYNMessage::GetDisplayName() const {
    return dynamic_cast<TZYNSMTPMail*>(FMailHost) ? sZYNOutgoingMessage : sZYNIncomingMessage;
}

void TZYNMessage::Assign(TPersistent* Source) {
    auto* Other = dynamic_cast<TZYNMessage*>(Source);
    if (!Other) {
        TCollectionItem::Assign(Source);
        return;
    }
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
    P.Add("Messages", &TZYNMailHost::GetMessages).Stored(&TZYNMailHost::IsMessagesStored);
    P.Add("AccountInfo", &TZYNMailHost::GetAccountInfo, &TZYNMailHost::SetAccountInfo);
}

TZYNMailHost::TZYNMailHost(TComponent* AOwner)
    : TZYNMailsComponent(AOwner), FMessages(std::make_unique<TZYNMessages>(this)) {}

TZYNMailHost::~TZYNMailHost() {
    // The messages go first: deleting them may consult the host.
    FMessages.reset();
}

void TZYNMailHost::SetAccountInfo(TZYNAccountHolder* Value) {
    if (Value == FAccountInfo) return;
    if (FAccountInfo) FAccountInfo->RemoveFreeNotification(this);
    FAccountInfo = Value;
    if (FAccountInfo) FAccountInfo->FreeNotification(this);
}

void TZYNMailHost::Notification(TComponent* AComponent, TOperation Operation) {
    TZYNMailsComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FAccountInfo) FAccountInfo = nullptr;
}

bool TZYNMailHost::Execute() {
    if (FOnExecute) FOnExecute(this);
    return true;
}

void TZYNMailHost::HandleServerResponse(const String& Status, const String& MsgText, bool IsError) {
    if ((IsError || UpperCase(Status) == "-ERR") && FOnError)
        FOnError(this, Status, MsgText, IsError);
    if (FOnServerResponse) FOnServerResponse(this, Status, MsgText, IsError);
}

TZYNMailAccount* TZYNMailHost::SessionAccount() const {
    TZYNMailAccount* Account = FAccount.Get();
    if (!Account) throw Exception(AccountFreedText);
    return Account;
}

bool TZYNMailHost::HasConnection() const {
    return FSocket && FSocket->GetActive() && FStream;
}

void TZYNMailHost::ReportFailure(const String& Status) {
    FAborted = true;
    Disconnect();
    HandleServerResponse(Status, FLastCode + " " + FLastText, true);
}

void TZYNMailHost::RetireStream() {
    if (FStream) FRetiredStreams.push_back(std::move(FStream));
}

void TZYNMailHost::Connect(const String& Host, Integer Port, Integer TimeOut) {
    FSocket->SetPort(Port);
    FSocket->SetHost(Host);
    FSocket->SetConnectTimeOut(TimeOut * 100);
    try {
        FSocket->Open();
    } catch (...) {
        FLastText = sZYNCannotConnect;
        ReportFailure("0");
        return;
    }
    FStream = std::make_unique<TWinSocketStream>(FSocket->GetSocket(), TimeOut * 100);
    // A blocking socket is connected when Open returns; the wait covers a socket that reports
    // its connection later, and ends with the account's time-out.
    const uint64_t Deadline = GetTickCount64() + static_cast<uint64_t>(TimeOut) * 100;
    while (!FConnected && FSocket && FSocket->GetActive() && GetTickCount64() < Deadline)
        Application->ProcessMessages();
}

void TZYNMailHost::SendSocketText(const String& Text) {
    if (HasConnection()) FStream->Write(Text.data(), Length(Text));
}

void TZYNMailHost::CloseConnection() {
    if (FSocket && FSocket->GetActive()) FSocket->Close();
    RetireStream();
    FConnected = false;
    FBusy = false;
}

void TZYNMailHost::Disconnect() {
    if (!FConnected) return;
    if (FAborted) {
        CloseConnection();
        return;
    }
    try {
        if (HasConnection()) {
            SendSocketText("QUIT\r\n");
            GetSocketText();
            if (dynamic_cast<TZYNSMTPMail*>(this) && FLastCode != "221")
                HandleServerResponse(FLastCode, FLastText, true);
        }
    } catch (...) {
        CloseConnection();
        throw;
    }
    CloseConnection();
}

bool TZYNMailHost::WaitForServer() {
    const uint64_t Limit = static_cast<uint64_t>(FAccount ? FAccount->GetTimeOut() : 60) * 100;
    const uint64_t Deadline = GetTickCount64() + Limit;
    while (HasConnection()) {
        const uint64_t Now = GetTickCount64();
        if (Now >= Deadline) {
            FLastCode.clear();
            FLastText = sZYNServerTimeOut;
            ReportFailure("0");
            return false;
        }
        if (FStream->WaitForData(
                static_cast<Integer>(std::min<uint64_t>(WaitSlice, Deadline - Now))))
            return true;
        Application->ProcessMessages();
    }
    return false;
}

void TZYNMailHost::ReportConnectionEnd() {
    if (FConnected && !FAborted) {
        FLastCode.clear();
        FLastText = sZYNConnectionClosed;
        ReportFailure("0");
    }
}

String TZYNMailHost::ReadReply(const std::function<bool(const String&)>& Complete) {
    String Reply;
    char Buffer[ReadPiece];
    while (HasConnection() && WaitForServer()) {
        const Integer N = FStream->Read(Buffer, ReadPiece);
        if (N <= 0) break;  // the server closed the connection
        Reply.append(Buffer, static_cast<size_t>(N));
        if (Complete(Reply) || Reply.size() >= MaxReply) return Reply;
    }
    ReportConnectionEnd();
    return Reply;
}

void TZYNMailHost::ServerMessage() {
    if (FOnServerMessage) FOnServerMessage(this, FLastCode, FLastText);
}

void TZYNMailHost::SocketConnect(TObject* Sender, TCustomWinSocket*) {
    FConnected = true;
    if (FOnConnect) FOnConnect(Sender, FSocket->GetHost(), FSocket->GetPort());
}

void TZYNMailHost::SocketDisconnect(TObject* Sender, TCustomWinSocket*) {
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
        FSocket = std::make_unique<TClientSocket>(nullptr);
        FSocket->SetClientType(ctBlocking);
        FSocket->SetOnConnect([this](TObject* S, TCustomWinSocket* W) { SocketConnect(S, W); });
        FSocket->SetOnDisconnect(
            [this](TObject* S, TCustomWinSocket* W) { SocketDisconnect(S, W); });
        FSocket->SetOnError([this](TObject* S, TCustomWinSocket* W, TErrorEvent, Integer& Code) {
            SocketError(S, W, Code);
        });
        Connect(Host, Port, SessionAccount()->GetTimeOut());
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
    return Result;
}

// --- TZYNSMTPMail ------------------------------------------------------------------------------

ZYN_PROPERTIES(TZYNSMTPMail, TZYNMailHost) {
    P.Add("Signature", &TZYNSMTPMail::GetSignature);
}

TZYNSMTPMail::TZYNSMTPMail(TComponent* AOwner)
    : TZYNMailHost(AOwner), FSignature(std::make_unique<TStringList>()) {}

TZYNSMTPMail::~TZYNSMTPMail() = default;

bool TZYNSMTPMail::ReplyComplete(const String& Reply) {
    if (Reply.size() < 2 || Reply.compare(Reply.size() - 2, 2, "\r\n") != 0) return false;
    // The last line of a multi-line reply has a blank after its code, the others a hyphen.
    const size_t Start = Reply.size() >= 3 ? Reply.rfind("\r\n", Reply.size() - 3) : String::npos;
    const size_t LineStart = Start == String::npos ? 0 : Start + 2;
    return !(Reply.size() - 2 - LineStart >= 4 && Reply[LineStart + 3] == '-');
}

String TZYNSMTPMail::ParseReply(const String& Reply, String& Code, String& Text) {
    String Result = Reply;
    // Two lines in one read: the second one is the answer to the last command.
    const Integer P = Pos("\r\n", Result);
    if (P > 0 && P + 2 < Length(Result)) Result = Copy(Result, P + 2, 64);
    Code = UpperCase(Trim(Copy(Result, 1, 3)));
    Text = Trim(Copy(Result, 4, 64));
    return Result;
}

String TZYNSMTPMail::GetSocketText() {
    if (!HasConnection()) return String();
    String Reply = ReadReply(ReplyComplete);
    if (!Reply.empty() || !FAborted) Reply = ParseReply(Reply, FLastCode, FLastText);
    ServerMessage();
    Application->ProcessMessages();
    return Reply;
}

void TZYNSMTPMail::Connect(const String& Host, Integer Port, Integer TimeOut) {
    TZYNMailHost::Connect(Host, Port, TimeOut);
    GetSocketText();
    while (FConnected) {
        if (FLastCode == "220" || FLastCode == "421") {
            FLastCommandFailed = FLastCode != "220";
            if (FLastCommandFailed) {
                ReportFailure("0");
            } else {
                SendSocketText("HELO " + FSocket->GetSocket()->GetLocalHost() + "\r\n");
                GetSocketText();
                FLastCommandFailed = FLastCode != "250";
                if (FLastCommandFailed) ReportFailure("0");
            }
            FAborted = false;
            break;
        }
        GetSocketText();
        Application->ProcessMessages();
    }
}

bool TZYNSMTPMail::Expect(const char* Code) {
    if (FLastCode == Code && !FAborted) return true;
    FLastCommandFailed = true;
    // A failure already reported (a time-out, a lost connection) is not reported twice.
    if (!FAborted) ReportFailure("0");
    return false;
}

bool TZYNSMTPMail::SendRecipients(const String& SendTo) {
    std::vector<String> Pieces = RecipientPieces(Trim(SendTo));
    // The last piece counts only when it is an address; otherwise the one before it is sent
    // again in its place.
    if (Pieces.size() > 1 && Pos("@", Pieces.back()) == 0)
        Pieces.back() = Pieces[Pieces.size() - 2];
    for (const String& Piece : Pieces) {
        SendSocketText("RCPT TO:" + Piece + "\r\n");
        GetSocketText();
        if (!Expect("250")) return false;
    }
    return true;
}

bool TZYNSMTPMail::SendMessage(TZYNMessage* Message) {
    FItemIndex = Message->GetIndex();
    if (!FConnected) throw Exception(sZYNNotConnectedSMTP);
    if (Message->GetFromMail().empty()) throw Exception(sZYNFromNameNeeded);
    if (Message->GetSendTo().empty()) throw Exception(sZYNSendToNeeded);

    Message->SetDate(GetSMTPDate());
    std::unique_ptr<TStringList> Text = InitializeMessage(Message);
    if (FAborted || !Text) return false;
    if (FOnBeforeSend) FOnBeforeSend(this);

    SendSocketText("MAIL FROM:<" + OneLine(Message->GetFromMail()) + ">\r\n");
    GetSocketText();
    if (!Expect("250") || !SendRecipients(Message->GetSendTo())) return false;
    SendSocketText("DATA\r\n");
    GetSocketText();
    if (!Expect("354")) return false;

    TProgressGate Gate(ProgressStep());
    const Integer Count = Text->GetCount();
    for (Integer I = 0; I < Count; ++I) {
        // A line break inside a line must not end the data early: the line is sent as the
        // lines it holds, each with its leading dot doubled.
        String Line = AdjustLineBreaks(Text->Get(I), tlbsCRLF);
        for (size_t At = Line.find("\r\n."); At != String::npos; At = Line.find("\r\n.", At + 4))
            Line.insert(At + 2, ".");
        SendSocketText(Line + "\r\n");
        const Integer Percent = RoundPercent(I * 100.0 / Count);
        if (Gate.Due(Percent) && FOnSendProgress)
            FOnSendProgress(this, static_cast<Word>(Percent), FItemIndex);
        Application->ProcessMessages();
        if (FAborted) return false;
    }
    FSendPercent = Gate.Last;
    SendSocketText("\r\n.\r\n");
    GetSocketText();
    if (FSendPercent < 100 && FOnSendProgress) FOnSendProgress(this, 100, FItemIndex);
    if (!Expect("250")) return false;
    if (FOnSuccessSend) FOnSuccessSend(this);
    if (FOnAfterSend) FOnAfterSend(this, Message);
    return true;
}

bool TZYNSMTPMail::Execute() {
    if (GetBeforeExecute()) GetBeforeExecute()(this);
    bool Result = false;
    if (!GetAccountInfo()) {
        HandleServerResponse("-ERR", sZYNNoAccountInfo, true);
    } else {
        TZYNMailAccounts* Accounts = GetAccountInfo()->GetAccounts();
        for (Integer I = 0; I < Accounts->GetCount(); ++I) {
            TZYNMailAccount* Account = Accounts->GetZYNMailAccount(I);
            if (!Account->GetDefault()) continue;
            if (Account->GetSMTPServer().empty()) {
                HandleServerResponse("-ERR", sZYNNoAccountInfo, true);
                if (GetAfterExecute()) GetAfterExecute()(this);
                return false;
            }
            FAccount = Account;
            Result = TZYNMailHost::Execute() && FAccount;  // OnExecute may free the account
            if (!Result) break;
            const bool SessionOK =
                RunSession(Account->GetSMTPServer(), Account->GetSMTPPort(), [this] {
                    for (Integer M = 0; M < GetMessages()->GetCount(); ++M)
                        SendMessage(GetMessages()->GetZYNMessage(M));
                });
            Result = Result && SessionOK;
            break;
        }
    }
    if (GetAfterExecute()) GetAfterExecute()(this);
    return Result;
}

// --- Message text ------------------------------------------------------------------------------

String TZYNSMTPMail::GetSMTPDate() const {
    static const char* Days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const TDateTime Moment = Now();
    TIME_ZONE_INFORMATION Zone;
    const DWORD Kind = GetTimeZoneInformation(&Zone);
    const LONG Offset =
        Zone.Bias + (Kind == TIME_ZONE_ID_STANDARD ? Zone.StandardBias : Zone.DaylightBias);
    String ZoneText = "GMT";
    if (Offset != 0) {
        const LONG Abs = Offset < 0 ? -Offset : Offset;
        ZoneText = Format("%s%.2d%.2d", {Offset < 0 ? "+" : "-", Abs / 60, Abs % 60});
    }
    // The time separators are written as they are: the header's format does not follow the
    // locale's time separator.
    return String(Days[DayOfWeek(Moment) - 1]) + ", " + IntToStr(Integer(DayOf(Moment))) + " " +
           Months[MonthOf(Moment) - 1] + FormatDateTime(" yyyy hh':'nn':'ss ", Moment) + ZoneText;
}

String TZYNSMTPMail::CreateUIN() const {
    const String Host =
        FSocket ? FSocket->GetSocket()->GetLocalHost() : TClientWinSocket().GetLocalHost();
    return "<zynmt2000." + FormatDateTime("hhnn.ddmmyyyy", Now()) + RandomLetters(8) + "@" + Host +
           ">";
}

String TZYNSMTPMail::CreateBounds() const {
    return "---ZYNMAIL" + RandomLetters(12);
}

std::unique_ptr<TStringList> TZYNSMTPMail::InitializeMessage(TZYNMessage* Message) {
    auto Body = std::make_unique<TStringList>();
    Body->AddStrings(Message->GetMessage());
    Body->Add("\r\n");
    Body->AddStrings(FSignature.get());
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
        const String Address = Pos("@", FromMail) > 0 || !FAccount
                                   ? FromMail
                                   : FromMail + "@" + FAccount->GetSMTPServer();
        Headers.Add("From: \"" + OneLine(Message->GetFromName()) + "\" <" + Address + ">");
    }
    if (!Message->GetReplyTo().empty()) Headers.Add("Reply-To: " + OneLine(Message->GetReplyTo()));
    Headers.Add("X-Mailer: " + OneLine(Application->GetTitle()) + " - [" + ClassName() + "]");
    String To;
    for (const String& Piece : RecipientPieces(Message->GetSendTo()))
        To += (To.empty() ? "" : ",") + Piece;
    Headers.Add("TO: " + To);
    Headers.Add("Subject: " + OneLine(Message->GetSubject()));
    Headers.Add("MIME-Version: 1.0");

    TZYNAttachments* Attachments = Message->GetAttachments();
    if (Attachments->GetCount() == 0) {
        Headers.Add("Content-type: Text/Plain; charset=ISO-8859-1");
        Headers.Add("Content-Transfer-Encoding: 8bit");
    } else {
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
            base64encode(A);
            if (FAborted) return nullptr;
            Body->AddStrings(A->GetEncoded());
        }
        Body->Add("");
        Body->Add(Separator + "--");
        Body->Add("");
    }
    Application->ProcessMessages();
    if (FAborted) return nullptr;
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
    TStringList Lines;
    String Line;
    Line.reserve(76);
    Int64 Encoded = 0;
    TProgressGate Gate(ProgressStep());
    auto Triple = [&](const unsigned char* B) {
        Line += Base64Alphabet[B[0] >> 2];
        Line += Base64Alphabet[((B[0] & 3) << 4) | (B[1] >> 4)];
        Line += Base64Alphabet[((B[1] & 15) << 2) | (B[2] >> 6)];
        Line += Base64Alphabet[B[2] & 63];
        if (Line.size() < 76) return;
        Lines.Add(Line);
        Line.clear();
        Encoded += 57;
        const Integer Percent = RoundPercent(Encoded * 100.0 / Size);
        if (Gate.Due(Percent) && FOnEncodeProgress)
            FOnEncodeProgress(this, static_cast<Word>(Percent), FItemIndex);
        Application->ProcessMessages();
    };

    unsigned char Block[2280];
    for (Int64 B = 0; B < Size / 2280; ++B) {
        Application->ProcessMessages();
        if (FAborted) return;
        File.ReadBuffer(Block, sizeof Block);
        for (size_t I = 0; I < sizeof Block; I += 3) Triple(Block + I);
    }
    for (Int64 T = 0; T < Size % 2280 / 3; ++T) {
        if (FAborted) return;
        File.ReadBuffer(Block, 3);
        Triple(Block);
    }
    unsigned char Last[3] = {0, 0, 0};
    if (Size % 3 == 2) {
        File.ReadBuffer(Last, 2);
        Line += Base64Alphabet[Last[0] >> 2];
        Line += Base64Alphabet[((Last[0] & 3) << 4) | (Last[1] >> 4)];
        Line += Base64Alphabet[(Last[1] & 15) << 2];
        Line += "=";
    } else if (Size % 3 == 1) {
        File.ReadBuffer(Last, 1);
        Line += Base64Alphabet[Last[0] >> 2];
        Line += Base64Alphabet[(Last[0] & 3) << 4];
        Line += "==";
    }
    if (!Line.empty()) Lines.Add(Line);
    FEncodePercent = Gate.Last;
    if (FEncodePercent < 100 && FOnEncodeProgress) FOnEncodeProgress(this, 100, FItemIndex);
    Application->ProcessMessages();
    if (FAborted) return;
    Attachment->GetEncoded()->Assign(&Lines);
    if (FOnEncodeend) FOnEncodeend(this);
}

// --- TZYNPOPMail -------------------------------------------------------------------------------

ZYN_PROPERTIES(TZYNPOPMail, TZYNMailHost) {}

TZYNPOPMail::TZYNPOPMail(TComponent* AOwner)
    : TZYNMailHost(AOwner),
      FDeletedNumbers(std::make_unique<TStringList>()),
      FRetrievedIDs(std::make_unique<TStringList>()) {
    FRetrievedIDs->SetCaseSensitive(true);
}

TZYNPOPMail::~TZYNPOPMail() {
    GetMessages()->Clear();
}

String TZYNPOPMail::GetSocketText() {
    if (!HasConnection()) {
        FLastWasError = true;
        return String();
    }
    const String Chunk = ReadReply(POP3ChunkComplete);
    if (!Chunk.empty() || !FAborted) ParseReply(Chunk, FLastCode, FLastText);
    FLastWasError = FLastCode == "-ERR" || Chunk.empty();
    ServerMessage();
    return Chunk;
}

void TZYNPOPMail::ParseReply(const String& Chunk, String& Code, String& Text) {
    Code = UpperCase(Trim(Copy(Chunk, 1, 4)));
    const Integer P = Pos("\r\n", Chunk);
    Text = P > 0 ? Trim(Copy(Chunk, 5, P - 5)) : String();
}

void TZYNPOPMail::Connect(const String& Host, Integer Port, Integer TimeOut) {
    TZYNMailHost::Connect(Host, Port, TimeOut);
    GetSocketText();
    FSessionState = Authorization;
    // Message numbers hold for one session only: the server numbers its messages anew in the
    // next, so numbers deleted before mean nothing now.
    FDeletedNumbers->Clear();
    FAborted = false;
    if (FLastWasError && FConnected) ReportFailure("0");
}

bool TZYNPOPMail::Login() {
    if (!FConnected) throw Exception(sZYNUserNotConnected);
    SendSocketText("USER " + OneLine(SessionAccount()->GetUsername()) + "\r\n");
    GetSocketText();
    if (!FLastWasError) {
        SendSocketText("PASS " + OneLine(SessionAccount()->GetPassword()) + "\r\n");
        GetSocketText();
        if (!FLastWasError) {
            FSessionState = Transaction;
            return true;
        }
    }
    if (!FAborted) ReportFailure("0");
    return false;
}

Word TZYNPOPMail::Init() {
    SendSocketText("STAT\r\n");
    GetSocketText();
    if (FLastWasError) {
        if (!FAborted) ReportFailure("0");
        return 0;
    }
    const Integer Blank = Pos(" ", FLastText);
    const Integer Count = StrToIntDef(Blank > 0 ? Copy(FLastText, 1, Blank - 1) : FLastText, 0);
    FMessageCount = static_cast<Word>(Count < 0 || Count > 65535 ? 0 : Count);
    return FMessageCount;
}

Integer TZYNPOPMail::RetrieveMessages() {
    const Word Count = FMessageCount;
    Integer Handled = 0;
    for (Integer I = 1; I <= Count; ++I) {
        if (FDeletedNumbers->IndexOf(IntToStr(I)) >= 0) continue;
        RetrieveMessage(static_cast<Word>(I), SessionAccount()->GetHeaderOnly());
        if (SessionAccount()->GetDeleteOffServer()) DeleteMessage(static_cast<Word>(I));
        if (FAborted) break;
        ++Handled;
    }
    return Handled;
}

void TZYNPOPMail::DeleteMessage(Word Number) {
    if (!FConnected) throw Exception(sZYNNotConnected);
    Application->ProcessMessages();
    if (FAborted) return;
    SendSocketText("DELE " + IntToStr(Integer(Number)) + "\r\n");
    GetSocketText();
    if (FLastWasError) {
        if (!FAborted) ReportFailure("0");
        return;
    }
    FDeletedNumbers->Add(IntToStr(Integer(Number)));
    if (FMessageCount > 0) --FMessageCount;
    if (FOnDelete) FOnDelete(this, Number);
}

// The bytes of a message being retrieved, in room that is not cleared before reads fill it.
struct TZYNPOPMail::TDataBuffer {
    std::unique_ptr<char[]> Bytes;
    size_t Size = 0;
    size_t Capacity = 0;

    // Makes room for at least Count more bytes.
    void Reserve(size_t Count) {
        if (Capacity - Size >= Count) return;
        const size_t NewCapacity = std::max(Size + Count, Capacity + Capacity / 2);
        std::unique_ptr<char[]> Larger(new char[NewCapacity]);
        if (Size > 0) std::memcpy(Larger.get(), Bytes.get(), Size);
        Bytes = std::move(Larger);
        Capacity = NewCapacity;
    }
    void Append(const String& S) {
        Reserve(S.size());
        std::memcpy(Bytes.get() + Size, S.data(), S.size());
        Size += S.size();
    }
    std::string_view View() const { return {Bytes.get(), Size}; }
};

// The lines of a single-part message, made strings while the rest of it is still arriving:
// the header lines up to the empty line that ends them, then, unless the header announces
// parts, the body lines with their dot stuffing undone, in the list that becomes the message's
// text. The status line is passed over.
struct TZYNPOPMail::TLineStage {
    size_t Done = 0;  // the bytes split so far
    bool StatusSeen = false;
    bool HeaderDone = false;
    bool Staging = true;  // cleared when the header announces parts
    bool MayHoldUU = false;
    TStringList Headers;
    std::unique_ptr<TStringList> Body = std::make_unique<TStringList>();

    // Splits the lines of Text after Done whose end is known (all of them when AtEnd).
    void Feed(std::string_view Text, bool AtEnd) {
        String Kept;  // one string serves every line on its way into the list
        for (std::string_view Line; Staging && NextLine(Text, Done, Line, AtEnd);) {
            if (!StatusSeen) {
                StatusSeen = true;
            } else if (!HeaderDone) {
                Headers.Add(String(Line));
                HeaderDone = Line.empty();
                if (HeaderDone) Staging = !AnnouncesParts(&Headers);
            } else {
                if (Line.size() > 1 && Line[0] == '.') Line.remove_prefix(1);
                MayHoldUU = MayHoldUU || StartsWithBegin(Line);
                Kept.assign(Line);
                Body->Add(Kept);
            }
        }
    }
};

size_t TZYNPOPMail::ReadData(TDataBuffer& Buffer) {
    if (!HasConnection() || !WaitForServer()) {
        ReportConnectionEnd();
        return 0;
    }
    Buffer.Reserve(DataPiece);
    char* Room = Buffer.Bytes.get() + Buffer.Size;
    const Integer N = FStream->Read(Room, static_cast<Integer>(DataPiece));
    if (N <= 0) {
        ReportConnectionEnd();
        return 0;
    }
    // What the piece would say as a reply: the status word and the rest of its first line.
    const std::string_view Piece(Room, static_cast<size_t>(N));
    const size_t LineEnd = Piece.substr(0, MaxReply).find("\r\n");
    ParseReply(String(Piece.substr(0, LineEnd == std::string_view::npos ? 4 : LineEnd + 2)),
               FLastCode, FLastText);
    ServerMessage();
    Buffer.Size += static_cast<size_t>(N);
    return static_cast<size_t>(N);
}

void TZYNPOPMail::RetrieveMessage(Word Number, bool HeaderOnly) {
    FItemIndex = GetMessages()->GetCount();
    if (!FConnected) throw Exception(sZYNNotConnected);
    if (FBeforeRetrieve) FBeforeRetrieve(this, Number);
    const String N = IntToStr(Integer(Number));
    SendSocketText(HeaderOnly ? "TOP " + N + " 0\r\n" : "RETR " + N + "\r\n");
    const String First = GetSocketText();
    if (FLastWasError) {
        if (!FAborted) ReportFailure("0");
        return;
    }
    const Integer Blank = Pos(" ", FLastText);
    FExpectedSize = StrToIntDef(Blank > 0 ? Copy(FLastText, 1, Blank - 1) : FLastText, 100);
    if (FExpectedSize <= 0) FExpectedSize = 100;

    // The data is read into one buffer, as large as the server announced (within reason), and
    // the terminator is looked for only in what each read added (and the 4 bytes before it,
    // for a terminator split between reads).
    TDataBuffer Buffer;
    Buffer.Reserve(std::min<size_t>(static_cast<size_t>(FExpectedSize), MaxReserve) + DataPiece);
    Buffer.Append(First);
    size_t End = FindTerminator(Buffer.View(), 0);
    // The lines that are whole are split while the next ones are on their way; the last three
    // bytes wait, as they may be the terminator's ".\r\n".
    TLineStage Stage;
    auto Split = [&] {
        if (End != std::string_view::npos)
            Stage.Feed(Buffer.View().substr(0, End + 2), true);
        else if (Buffer.Size > 3)
            Stage.Feed(Buffer.View().substr(0, Buffer.Size - 3), false);
    };
    Split();
    TProgressGate Gate(ProgressStep());
    while (End == std::string_view::npos) {
        Application->ProcessMessages();
        if (FAborted) return;
        const size_t From = Buffer.Size >= 4 ? Buffer.Size - 4 : 0;
        if (ReadData(Buffer) == 0) {
            // Nothing came although the connection is open: the reply is cut short.
            if (!FAborted) ReportFailure("0");
            return;
        }
        End = FindTerminator(Buffer.View(), From);
        Split();
        const Integer Percent = RoundPercent(100.0 * Buffer.Size / FExpectedSize);
        if (Gate.Due(Percent) && FOnRetrieveProgress)
            FOnRetrieveProgress(this, static_cast<Word>(std::min(Percent, 65535)), FItemIndex);
    }
    FRetrievePercent = Gate.Last;
    if (FRetrievePercent < 100 && FOnRetrieveProgress) FOnRetrieveProgress(this, 100, FItemIndex);

    FRetrieveHeaderOnly = HeaderOnly;
    if (Stage.HeaderDone && Stage.Staging) {
        ParseStaged(Stage, Number);
        return;
    }
    // Only what comes before the terminator belongs to the message; its first line is the
    // status line.
    TLines Lines = SplitLines(Buffer.View().substr(0, End + 2));
    if (!Lines.empty()) Lines.erase(Lines.begin());
    ParseLines(std::move(Lines), Number);
}

bool TZYNPOPMail::Execute() {
    if (GetBeforeExecute()) GetBeforeExecute()(this);
    if (!GetAccountInfo()) {
        if (GetAfterExecute()) GetAfterExecute()(this);
        HandleServerResponse("-ERR", sZYNNoAccountInfo, true);
        return false;
    }
    bool Result = false;
    // The holder is asked again for each account: an event handler may free it (or some of
    // its accounts) during a session.
    for (Integer I = 0; GetAccountInfo() && I < GetAccountInfo()->GetAccounts()->GetCount(); ++I) {
        TZYNMailAccount* Account = GetAccountInfo()->GetAccounts()->GetZYNMailAccount(I);
        FAccount = Account;
        Result = TZYNMailHost::Execute() && FAccount;  // OnExecute may free the account
        if (!Result) break;
        const bool SessionOK = RunSession(Account->GetPop3Server(), Account->GetPop3Port(), [this] {
            if (Login()) {
                Init();
                RetrieveMessages();
            }
        });
        Result = Result && SessionOK;
    }
    return Result;
}

bool TZYNPOPMail::DownloadMessage(Integer Index) {
    if (Index >= GetMessages()->GetCount() || Index < 0) return false;
    TZYNMessage* Old = GetMessages()->GetZYNMessage(Index);
    // A message whose account was freed has no server to come from.
    TZYNMailAccount* Account = Old->GetAccount();
    if (!Account) return false;
    FAccount = Account;
    const Word Number = Old->GetNumber();
    const String ID = Old->GetMessageID();
    bool Replaced = false;
    RunSession(Account->GetPop3Server(), Account->GetPop3Port(), [&] {
        if (!Login()) return;
        Init();
        // The full copy has the identifier of the header-only one: it must not be taken for
        // a duplicate of the copy it replaces.
        const Integer Known = FRetrievedIDs->IndexOf(ID);
        if (Known >= 0) FRetrievedIDs->Delete(Known);
        const Integer Before = GetMessages()->GetCount();
        RetrieveMessage(Number, false);
        Replaced = GetMessages()->GetCount() > Before;
        if (!Replaced) {
            if (Known >= 0) FRetrievedIDs->Add(ID);
            return;
        }
        GetMessages()->Delete(Index);
        if (FRetrievedIDs->IndexOf(ID) < 0) FRetrievedIDs->Add(ID);
    });
    return Replaced;
}

void TZYNPOPMail::EraseMessage(Integer Index) {
    if (Index >= GetMessages()->GetCount() || Index < 0) return;
    TZYNMessage* Target = GetMessages()->GetZYNMessage(Index);
    const TZYNAccountLink Account = Target->GetAccount();
    if (!Account) return;
    FAccount = Account;
    const Word Number = Target->GetNumber();
    RunSession(Account->GetPop3Server(), Account->GetPop3Port(), [&] {
        if (!Login()) return;
        Init();
        DeleteMessage(Number);
        if (FAborted) return;
        GetMessages()->Delete(Index);
        for (Integer I = 0; I < GetMessages()->GetCount(); ++I) {
            TZYNMessage* M = GetMessages()->GetZYNMessage(I);
            if (Account && M->GetAccount() == Account.Get() && M->GetNumber() > Number)
                M->SetNumber(static_cast<Word>(M->GetNumber() - 1));
        }
    });
}

// --- Parsing -----------------------------------------------------------------------------------

bool TZYNPOPMail::FindInHeaders(const String& Text, TStrings* List, Integer& Index) {
    for (Integer I = 0; I < List->GetCount(); ++I) {
        if (UpperCase(Copy(List->Get(I), 1, Length(Text))) == Text) {
            Index = I;
            return true;
        }
    }
    return false;
}

bool TZYNPOPMail::FindInStringList(const String& Text, TStrings* List, Integer& Position,
                                   Integer& Index) {
    for (Integer I = 0; I < List->GetCount(); ++I) {
        const Integer P = Pos(Text, UpperCase(List->Get(I)));
        if (P > 0) {
            Position = P;
            Index = I;
            return true;
        }
    }
    return false;
}

bool TZYNPOPMail::FindInStringListCS(const String& Text, TStrings* List, Integer&, Integer& Index) {
    for (Integer I = 0; I < List->GetCount(); ++I) {
        if (Pos(Text, List->Get(I)) > 0) {
            Index = I;
            return true;
        }
    }
    return false;
}

namespace {

// The content type of a header list: upper case, without its parameters.
String ContentType(TStrings* Headers) {
    Integer I;
    if (!TZYNPOPMail::FindInHeaders("CONTENT-TYPE:", Headers, I)) return String();
    String Type = UpperCase(Trim(Copy(Headers->Get(I), 15, 72)));
    const Integer Semicolon = Pos(";", Type);
    return Semicolon > 0 ? Trim(Copy(Type, 1, Semicolon - 1)) : Type;
}

bool AnnouncesParts(TStrings* Headers) {
    const String Type = ContentType(Headers);
    return !Type.empty() && Pos("TEXT", Type) == 0 && Pos("MESSAGE", Type) == 0 &&
           Type != "MULTIPART/REPORT";
}

// A parameter value: quoted, the text between the quotes; else up to a ";" or a blank.
String ParameterValue(const String& Text) {
    const String T = Trim(Text);
    if (!T.empty() && T[0] == '"') {
        const Integer Close = PosEx("\"", T, 2);
        return Close > 0 ? Copy(T, 2, Close - 2) : Copy(T, 2, Length(T));
    }
    Integer End = Length(T) + 1;
    for (const char* Stop : {";", " ", "\t"}) {
        const Integer P = Pos(Stop, T);
        if (P > 0 && P < End) End = P;
    }
    return Copy(T, 1, End - 1);
}

}  // namespace

void TZYNPOPMail::ParseMessage(TStrings* Lines, Word Number) {
    std::vector<String> Text;
    Text.reserve(static_cast<size_t>(Lines->GetCount()));
    for (Integer I = 0; I < Lines->GetCount(); ++I) Text.push_back(Lines->Get(I));
    ParseLines(TLines(Text.begin(), Text.end()), Number);
}

bool TZYNPOPMail::ReadHeaders(TZYNMessage* Message, TStrings* Headers) {
    Integer I;
    String FromMail = Headers->GetCount() > 0 ? Copy(Headers->Get(0), 6, 72) : String();
    String FromName;
    if (FindInHeaders("FROM:", Headers, I)) {
        FromMail = Trim(Copy(Headers->Get(I), 7, 127));
        for (const String& C : Continuations(Headers, I)) FromMail += C;
        if (Pos("<", FromMail) == 0) {
            FromName = FromMail;
        } else {
            FromName = RemoveChars(Copy(FromMail, 1, Pos("<", FromMail) - 1), "\"");
            FromMail = Bracketed(FromMail);
        }
    }
    Message->SetFromMail(RemoveChars(FromMail, " \t"));
    Message->SetFromName(FromName);

    String ID;
    if (FindInHeaders("MESSAGE-ID:", Headers, I)) ID = Trim(Copy(Headers->Get(I), 13, 127));
    if (FRetrievedIDs->IndexOf(ID) >= 0) return false;  // a message retrieved before
    FRetrievedIDs->Add(ID);
    Message->SetMessageID(ID);

    if (FindInHeaders("IN-REPLY-TO:", Headers, I))
        Message->SetInReplyTo(Trim(Copy(Headers->Get(I), 14, 127)));
    if (FindInHeaders("REPLY-TO:", Headers, I)) {
        String ReplyTo = Copy(Headers->Get(I), 11, 127);
        for (const String& C : Continuations(Headers, I)) ReplyTo += C;
        Message->SetReplyTo(ReplyTo);
    } else {
        Message->SetReplyTo(Message->GetFromMail());
    }
    if (FindInHeaders("TO:", Headers, I)) {
        String SendTo = Trim(Copy(Headers->Get(I), 5, Length(Headers->Get(I))));
        for (const String& C : Continuations(Headers, I)) SendTo += " " + C;
        if (Pos("<", SendTo) > 0) SendTo = Bracketed(SendTo);
        Message->SetSendTo(RemoveChars(SendTo, " \t"));
    }
    if (FindInHeaders("DATE:", Headers, I)) Message->SetDate(Trim(Copy(Headers->Get(I), 7, 72)));
    if (FindInHeaders("SUBJECT:", Headers, I))
        Message->SetSubject(Trim(Copy(Headers->Get(I), 10, Length(Headers->Get(I)))));

    return true;
}

TZYNMessage* TZYNPOPMail::NewMessage(TStrings* Headers, Word Number) {
    TZYNMessage* Message = GetMessages()->Add();
    Message->SetAccount(FAccount.Get());
    Message->SetNumber(Number);
    if (ReadHeaders(Message, Headers)) return Message;
    delete Message;
    return nullptr;
}

void TZYNPOPMail::ParseStaged(TLineStage& Stage, Word Number) {
    TZYNMessage* Message = NewMessage(&Stage.Headers, Number);
    if (!Message) return;
    if (!FRetrieveHeaderOnly && Stage.MayHoldUU) GetUUAttachments(Message, Stage.Body.get());
    Message->TakeText(std::move(Stage.Body));
    if (FAfterRetrieve) FAfterRetrieve(this, Message);
}

void TZYNPOPMail::ParseLines(TLines Lines, Word Number) {
    // The header runs up to and including the first empty line; without one, all is body.
    const auto Empty = std::find_if(Lines.begin(), Lines.end(), [](auto L) { return L.empty(); });
    const auto BodyStart = Empty == Lines.end() ? Lines.begin() : Empty + 1;
    TStringList Headers;
    AddLines(&Headers, TLineSpan(Lines.begin(), BodyStart));
    for (auto It = BodyStart; It != Lines.end(); ++It)
        if (It->size() > 1 && (*It)[0] == '.') It->remove_prefix(1);
    const TLineSpan Body(BodyStart, Lines.end());
    TZYNMessage* Message = NewMessage(&Headers, Number);
    if (!Message) return;

    if (AnnouncesParts(&Headers)) {
        Integer I, Position;
        if (FindInStringList("BOUNDARY=", &Headers, Position, I)) {
            const String Boundary =
                ParameterValue(Copy(Headers.Get(I), Position + 9, Length(Headers.Get(I))));
            ParseMultipart(Message, Body, Copy(Boundary, 1, 72));
            if (FAfterRetrieve) FAfterRetrieve(this, Message);
            return;
        }
        // Without a boundary the parts cannot be told apart: the body is kept as text.
        HandleServerResponse("-ERR", sZYNInvalidMessageFormat, true);
    }
    TakePlainBody(Message, Body);
    if (FAfterRetrieve) FAfterRetrieve(this, Message);
}

void TZYNPOPMail::TakePlainBody(TZYNMessage* Message, TLineSpan Body) {
    // The lines go straight into the message unless one of them may begin a UU block.
    if (FRetrieveHeaderOnly || std::none_of(Body.begin(), Body.end(), StartsWithBegin)) {
        AddLines(Message->GetMessage(), Body);
        return;
    }
    TStringList Lines;
    AddLines(&Lines, Body);
    GetUUAttachments(Message, &Lines);
    Message->GetMessage()->AddStrings(&Lines);
}

void TZYNPOPMail::ParseMultipart(TZYNMessage* Message, TLineSpan Body, const String& Boundary) {
    if (FRetrieveHeaderOnly) return;
    const String Separator = "--" + Boundary;
    const String EndMarker = Separator + "--";
    const auto First = std::find_if(Body.begin(), Body.end(), [&](std::string_view L) {
        return L.find(Separator) != std::string_view::npos;
    });
    if (Boundary.empty() || First == Body.end()) {
        HandleServerResponse("-ERR", sZYNInvalidMessageFormat, true);
        AddLines(Message->GetMessage(), Body);
        return;
    }
    // The parts lie between the separator lines, up to the end marker.
    std::vector<TLineSpan> Parts;
    size_t Start = static_cast<size_t>(First - Body.begin()) + 1, L = Start;
    for (; L < Body.size() && Body[L] != EndMarker; ++L) {
        if (Body[L] != Separator) continue;
        Parts.push_back(Body.subspan(Start, L - Start));
        Start = L + 1;
    }
    Parts.push_back(Body.subspan(Start, L - Start));
    for (TLineSpan Part : Parts) AddPart(Message, Part);
}

void TZYNPOPMail::AddPart(TZYNMessage* Message, TLineSpan Part) {
    size_t HeaderCount = 0;
    while (HeaderCount < Part.size() && !Part[HeaderCount].empty()) ++HeaderCount;
    TStringList Headers;
    AddLines(&Headers, Part.first(HeaderCount));

    Integer I, Position;
    String Encoding;
    if (FindInHeaders("CONTENT-TRANSFER-ENCODING:", &Headers, I))
        Encoding = UpperCase(Trim(Copy(Headers.Get(I), 28, 20)));
    const String Type = ContentType(&Headers);
    String Name;
    if (FindInStringList("FILENAME=", &Headers, Position, I))
        Name = ParameterValue(
            Copy(Copy(Headers.Get(I), Position + 9, Length(Headers.Get(I))), 1, 127));
    else if (FindInStringList("NAME=", &Headers, Position, I))
        Name = ParameterValue(Copy(Headers.Get(I), Position + 5, Length(Headers.Get(I))));

    const bool Base64 = Encoding == "BASE64", UU = Encoding == "X-UUENCODE";
    if (!Base64 && !UU && Name.empty() && Type != "TEXT/HTML") {
        // Text: its header and the empty line after it are dropped.
        AddLines(Message->GetMessage(), Part.subspan(std::min(HeaderCount + 1, Part.size())));
        return;
    }
    if (Name.empty()) Name = Trim(Message->GetSubject());
    Name = ZYNCleanAttachmentName(Name);
    if (Type == "TEXT/HTML") Name += ".html";
    TZYNAttachment* Attachment = Message->GetAttachments()->Add(Name);

    size_t L = HeaderCount;
    if (Base64 || UU) {
        while (L < Part.size() && IsBlankLine(Part[L])) ++L;
        AddLines(Attachment->GetEncoded(), Part.subspan(L));
        if (Base64)
            Base64Decode(Attachment);
        else
            UUDecode(Attachment);
        return;
    }
    // Any other encoding: the lines as they are, after the empty line that ends the header and
    // without the empty line before the separator.
    ++L;
    String Text;
    for (const size_t Last = Part.empty() ? 0 : Part.size() - 1; L < Last; ++L) {
        if (!Text.empty() || L > HeaderCount + 1) Text += "\r\n";
        Text += Part[L];
    }
    Attachment->GetData()->Clear();
    Attachment->GetData()->Write(Text.data(), Length(Text));
    Attachment->GetData()->SetPosition(0);
}

void TZYNPOPMail::GetUUAttachments(TZYNMessage* Message, TStrings* Body) {
    for (;;) {
        Integer Begin = -1;
        for (Integer I = 0; I < Body->GetCount() && Begin < 0; ++I) {
            const String L = Body->Get(I);
            if (Length(L) <= 10 || LowerCase(Copy(L, 1, 5)) != "begin") continue;
            Integer Mode;
            if (TryStrToInt(Copy(L, 7, 3), Mode) && Mode >= 0 && Mode < 777) Begin = I;
        }
        if (Begin < 0) return;
        const String Name = ZYNCleanAttachmentName(Trim(Copy(Body->Get(Begin), 11, 64)));
        TZYNAttachment* Attachment = Message->GetAttachments()->Add(Name);
        while (Begin < Body->GetCount() && LowerCase(Trim(Body->Get(Begin))) != "end") {
            if (!Body->Get(Begin).empty()) Attachment->GetEncoded()->Add(Body->Get(Begin));
            Body->Delete(Begin);
        }
        UUDecode(Attachment);
    }
}

void TZYNPOPMail::EndDecoding(Integer LastPercent) {
    if (LastPercent < 100 && FOnDecodeProgress) FOnDecodeProgress(this, 100, FItemIndex);
    if (FOnDecodeEnd) FOnDecodeEnd(this);
}

void TZYNPOPMail::Base64Decode(TZYNAttachment* Attachment) {
    TStringList* Lines = Attachment->GetEncoded();
    const Integer Count = Lines->GetCount();
    if (FOnDecodeStart) FOnDecodeStart(this, Attachment->GetFileName(), Count);
    auto Data = std::make_unique<TMemoryStream>();
    String Out;
    Out.reserve(static_cast<size_t>(Count) * 57 + 3);  // a full line holds 57 bytes
    int Group[4];
    int Filled = 0;
    TProgressGate Gate(ProgressStep());
    // A group with a pad in its first two places carries no byte; one cut short at the end of
    // the data gives the bytes its characters hold.
    auto Flush = [&](int Values) {
        if (Values < 2 || Group[0] == 64 || Group[1] == 64) return;
        Out += static_cast<char>((Group[0] << 2) | (Group[1] >> 4));
        if (Values < 3 || Group[2] == 64) return;
        Out += static_cast<char>(((Group[1] & 15) << 4) | (Group[2] >> 2));
        if (Values < 4 || Group[3] == 64) return;
        Out += static_cast<char>(((Group[2] & 3) << 6) | Group[3]);
    };
    for (Integer L = 0; L < Count; ++L) {
        for (unsigned char C : Lines->Get(L)) {
            const int V = Base64Value(C);
            if (V < 0) continue;  // blanks and other characters outside the alphabet
            Group[Filled++] = V;
            if (Filled == 4) {
                Flush(4);
                Filled = 0;
            }
        }
        const Integer Percent = RoundPercent(L * 100.0 / Count);
        if (Gate.Due(Percent) && FOnDecodeProgress)
            FOnDecodeProgress(this, static_cast<Word>(Percent), FItemIndex);
        Application->ProcessMessages();
    }
    Flush(Filled);
    Data->Write(Out.data(), Length(Out));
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
            if (Line == "end" || Line == "`") break;
            bool Invalid = false;
            auto Value = [&](unsigned char C) {
                const int V = UUValue(C);
                if (V >= 0) return V;
                Invalid = true;
                return 0;
            };
            // The count can claim more than a line holds: never more than the 45 bytes a line
            // can carry.
            const int N = Line.empty() ? 0 : std::min(Value(Line[0]), 45);
            unsigned char Bytes[45] = {};
            const size_t Chars = std::min<size_t>(60, Line.size() > 0 ? Line.size() - 1 : 0);
            unsigned Bits = 0, Have = 0;
            size_t Out = 0;
            for (size_t C = 0; C < Chars && Out < 45; ++C) {
                Bits = (Bits << 6) | static_cast<unsigned>(Value(Line[C + 1]));
                Have += 6;
                if (Have >= 8) {
                    Have -= 8;
                    Bytes[Out++] = static_cast<unsigned char>(Bits >> Have);
                }
            }
            if (Invalid) HandleServerResponse("-ERR", sZYNInvalidMessageFormat, true);
            Data->Write(Bytes, N);
            const Integer Percent = RoundPercent(L * 100.0 / Count);
            if (Gate.Due(Percent) && FOnDecodeProgress)
                FOnDecodeProgress(this, static_cast<Word>(Percent), FItemIndex);
            Application->ProcessMessages();
        }
    } catch (...) {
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
