// The SMTP session: connecting, the commands that send each message, the replies.
#include "mail/zyntiemails.h"
#include "mail/zyntiemails_shared.h"

#include "platform/rtl/format.h"
#include "platform/vcl/application.h"
#include "platform/vcl/scktcomp.h"

using namespace zyntiemails_shared;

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
