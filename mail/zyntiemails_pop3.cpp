// The POP3 session: logging in, retrieving and deleting messages, reading message data.
#include "mail/zyntiemails.h"
#include "mail/zyntiemails_shared.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/format.h"
#include "platform/vcl/application.h"
#include "platform/vcl/scktcomp.h"

using namespace zyntiemails_shared;

namespace {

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

bool POP3ChunkComplete(const String& Chunk) {
    return Chunk.find("\r\n") != String::npos;
}

}  // namespace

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

void TZYNPOPMail::ParseStaged(TLineStage& Stage, Word Number) {
    TZYNMessage* Message = NewMessage(&Stage.Headers, Number);
    if (!Message) return;
    if (!FRetrieveHeaderOnly && Stage.MayHoldUU) GetUUAttachments(Message, Stage.Body.get());
    Message->TakeText(std::move(Stage.Body));
    if (FAfterRetrieve) FAfterRetrieve(this, Message);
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
