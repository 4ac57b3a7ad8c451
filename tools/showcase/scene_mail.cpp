// Sends a message with two attachments to a local SMTP server, then retrieves a mailbox through
// a local POP3 server, and shows what arrived. The servers are the ones the test suite uses.
#include <filesystem>

#include "mail/zyntiemails.h"
#include "platform/vcl/application.h"
#include "tests/mail/mailtest.h"
#include "tests/mail/servers.h"
#include "tools/showcase/showcase.h"

namespace {

// Appends one summary line per message (number, sender, subject, text line count), then one line
// per attachment with its name, MIME type and size.
void Describe(TSceneReport& R, TZYNMessage* M) {
    R.Text += "  message " + IntToStr(Integer(M->GetNumber())) + ": from " + M->GetFromMail() +
              ", subject \"" + M->GetSubject() + "\", " + IntToStr(M->GetMessage()->GetCount()) +
              " text lines\n";
    for (Integer A = 0; A < M->GetAttachments()->GetCount(); ++A) {
        TZYNAttachment* Att = M->GetAttachments()->GeTZYNAttachment(A);
        R.Text += "    attachment " + Att->GetFileName() + " (" + Att->GetMimeType() + ", " +
                  IntToStr(Att->GetData()->GetSize()) + " bytes)\n";
    }
}

TSceneRegistration Scene{
    "Mail: a message with two attachments sent through SMTP and a mailbox fetched by POP3",
    "A message with two attachments goes to a real SMTP server (aiosmtpd) and a mailbox is "
    "fetched from a real POP3 server (Dovecot), its attachments decoded to files.",
    "docs/mail.md",
    [](TSceneReport& R, const String& OutDir) {
        // Each call returns an empty string when its server can be used, or otherwise a reason. If
        // either is missing, the whole scene is skipped with both reasons.
        const std::string SmtpMissing = mailtest::SmtpServerMissing();
        const std::string PopMissing = mailtest::Pop3ServerMissing();
        if (!SmtpMissing.empty() || !PopMissing.empty()) {
            R.Text += "Skipped: " + SmtpMissing + PopMissing + "\n";
            return;
        }
        // Both the attachment sources and the received copies are written in this directory.
        const String Dir = OutDir + "/mail";
        std::filesystem::create_directories(Dir);
        Application->SetTitle("Showcase");
        std::vector<String> Errors;
        // The sender and the receiver share this handler. The final check wants the list empty.
        auto OnError = [&](TObject*, const String& S, const String& T, bool) {
            Errors.push_back(S + " " + T);
        };

        // Sending.
        mailtest::TSmtpServer Smtp;
        // The holder's single account serves both directions. Its SMTP port is the local server's
        // port, and its POP3 settings are filled in later.
        TZYNAccountHolder Holder(nullptr);
        TZYNMailAccount* Account = Holder.GetAccounts()->Add();
        Account->SetAccountName("Local");
        Account->SetSMTPServer("127.0.0.1");
        Account->SetSMTPPort(Smtp.Port());
        TZYNSMTPMail Sender(nullptr);
        Sender.SetAccountInfo(&Holder);
        Sender.SetOnError(OnError);
        TZYNMessage* Out = Sender.GetMessages()->Add();
        Out->SetFromName("Ann Example");
        Out->SetFromMail("ann@example.org");
        Out->SetSendTo("bob@example.org; carol@example.org");
        Out->SetSubject("Two files for you");
        // The lone "." line matters because in SMTP such a line ends the data unless the sender
        // doubles it.
        Out->GetMessage()->SetText("Hello Bob,\n\nhere are the notes and the picture.\n.\nAnn\n");
        const String Notes = mailtest::WriteFile(Dir + "/notes.txt", "Line one\nLine two\n");
        const String Picture = mailtest::WriteFile(Dir + "/picture.png", mailtest::Pattern(5000));
        Out->GetAttachments()->Add(Notes);
        Out->GetAttachments()->Add(Picture);
        R.Check(Sender.Execute(), "TZYNSMTPMail.Execute sent the message");
        const auto Received = Smtp.Received();
        R.Check(Received.size() == 1, "the SMTP server stored one message");
        if (!Received.empty()) {
            R.Text += "\nThe message as the SMTP server stored it (first 30 lines):\n";
            // Shows up to 30 CRLF-separated lines. When no CRLF remains, End is npos, so substr
            // takes the rest and At jumps to the end.
            size_t At = 0;
            for (int Line = 0; Line < 30 && At < Received[0].size(); ++Line) {
                const size_t End = Received[0].find("\r\n", At);
                R.Text += "  " + Received[0].substr(At, End - At) + "\n";
                At = End == std::string::npos ? Received[0].size() : End + 2;
            }
        }

        // Retrieving: the message just sent and two more, one with a UU block in its text.
        std::vector<std::string> Mailbox;
        // The sent message comes first, so retrieved message 0 is the one whose attachments are
        // compared below.
        if (!Received.empty()) Mailbox.push_back(Received[0]);
        Mailbox.push_back(
            "From: Bob <bob@example.org>\nTo: ann@example.org\nSubject: Re: Two files\n"
            "Message-ID: <reply-1@example.org>\n\nThanks! A small file in the old way:\n"
            "begin 644 cat.txt\n#0V%T\n`\nend\n");
        Mailbox.push_back(
            "From: carol@example.org\nTo: ann@example.org\nSubject: Lunch?\n"
            "Message-ID: <lunch@example.org>\n\nAt noon.\n");
        // The POP3 server serves the three messages. The same account then gets its port and the
        // server's fixed credentials.
        mailtest::TPop3Server Pop(Mailbox);
        Account->SetPop3Server("127.0.0.1");
        Account->SetPop3Port(Pop.Port());
        Account->SetUsername(mailtest::TPop3Server::User);
        Account->SetPassword(mailtest::TPop3Server::Password);
        TZYNPOPMail Receiver(nullptr);
        Receiver.SetAccountInfo(&Holder);
        Receiver.SetOnError(OnError);
        R.Check(Receiver.Execute(), "TZYNPOPMail.Execute polled the mailbox");
        R.Check(Receiver.GetMessages()->GetCount() == 3, "three messages retrieved");
        R.Text += "\nRetrieved through POP3:\n";
        for (Integer I = 0; I < Receiver.GetMessages()->GetCount(); ++I)
            Describe(R, Receiver.GetMessages()->GetZYNMessage(I));
        if (Receiver.GetMessages()->GetCount() > 0) {
            TZYNMessage* First = Receiver.GetMessages()->GetZYNMessage(0);
            // Each attachment is saved as "received-<name>" and compared byte for byte with its
            // source: index 0 with the notes and index 1 with the picture. The loop stops at the
            // first difference.
            bool Same = First->GetAttachments()->GetCount() == 2;
            for (Integer A = 0; Same && A < 2; ++A) {
                TZYNAttachment* Att = First->GetAttachments()->GeTZYNAttachment(A);
                Att->SaveToFile(Dir + "/received-" + Att->GetFileName());
                Same = mailtest::ReadFile(Dir + "/received-" + Att->GetFileName()) ==
                       mailtest::ReadFile(A == 0 ? Notes : Picture);
            }
            R.Check(Same, "both attachments came back byte for byte (saved in mail/)");
        }
        R.Check(Errors.empty(), "no errors reported");
        // Errors are listed after the check so the report shows what was reported.
        for (const String& E : Errors) R.Text += "  error: " + E + "\n";
    }};

}  // namespace
