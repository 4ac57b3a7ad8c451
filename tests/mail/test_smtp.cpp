#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "mail/zynmailuue.h"
#include "mail/zyntiemails.h"
#include "platform/vcl/application.h"
#include "tests/mail/mailtest.h"
#include "tests/mail/scripted.h"
#include "tests/mail/servers.h"

namespace {

// A sending component linked to one account, with every report it makes.
struct TSmtpFixture {
    // Members are built in declaration order, so Holder and Smtp exist before the constructor body
    // adds the account that Account points into.
    TZYNAccountHolder Holder{nullptr};
    TZYNSMTPMail Smtp{nullptr};
    TZYNMailAccount* Account;
    // Errors holds "Status|Text" pairs from OnError; Exceptions holds the messages of exceptions
    // routed to the application.
    std::vector<String> Errors, Exceptions;

    explicit TSmtpFixture(int Port) {
        Account = Holder.GetAccounts()->Add();
        Account->SetSMTPServer("127.0.0.1");
        Account->SetSMTPPort(Port);
        Account->SetTimeOut(20);
        Smtp.SetAccountInfo(&Holder);
        Smtp.SetOnError([this](TObject*, const String& Status, const String& Text, bool) {
            Errors.push_back(Status + "|" + Text);
        });
        // The application-wide exception hook captures this fixture, so the destructor clears it
        // before the fixture goes away.
        Application->SetOnException(
            [this](TObject*, Exception* E) { Exceptions.push_back(E->GetMessage()); });
    }
    ~TSmtpFixture() { Application->SetOnException(nullptr); }

    // The message is added to the component's own list, so one Execute sends it together with any
    // other queued messages.
    TZYNMessage* AddMessage(const String& SendTo = "bob@example.org") {
        TZYNMessage* M = Smtp.GetMessages()->Add();
        M->SetFromMail("ann@example.org");
        M->SetSendTo(SendTo);
        M->SetSubject("Hello");
        M->GetMessage()->Add("Hi Bob,");
        return M;
    }
};

// The value of the header Name in a received message ("" when it has none).
String Header(const String& Message, const String& Name) {
    // The search includes the leading CRLF and the exact spelling of Name, so a header on the very
    // first line is not found and "TO" does not match "To".
    const size_t At = Message.find("\r\n" + Name + ": ");
    if (At == String::npos) return "";
    // Skips the CRLF (2), the name and ": " (2). For "From" found at At, the value starts at At +
    // 8.
    const size_t Start = At + Name.size() + 4;
    // If no CRLF follows, find gives npos and substr takes the rest of the text.
    return Message.substr(Start, Message.find("\r\n", Start) - Start);
}

// The base64 lines of the part whose file name is Name.
std::vector<String> PartLines(const String& Message, const String& Name) {
    std::vector<String> Lines;
    // Only matches when the filename line is the last header before the blank line that opens the
    // part body.
    size_t At = Message.find("filename=\"" + Name + "\"\r\n\r\n");
    if (At == String::npos) return Lines;
    // The pattern itself ends in the blank line, so this find lands on that same blank line and
    // steps past it.
    At = Message.find("\r\n\r\n", At) + 4;
    for (size_t End; (End = Message.find("\r\n", At)) != String::npos; At = End + 2) {
        const String Line = Message.substr(At, End - At);
        // The body ends at an empty line or a boundary line, whichever comes first.
        if (Line.empty() || AnsiStartsStr("--", Line)) break;
        Lines.push_back(Line);
    }
    return Lines;
}

String DecodeBase64(const std::vector<String>& Lines) {
    // Wraps the lines in a begin-base64 header with name x and an end trailer, the framing
    // ZYNTransformBytes is given here to decode.
    String Framed = "begin-base64 644 x\n";
    for (const String& L : Lines) Framed += L + "\n";
    return ZYNTransformBytes(Framed + "end\n", "x", base64decode, true, LF, nullptr);
}

}  // namespace

TEST(SmtpTest, Base64LinesOfAttachments) {
    const String Dir = mailtest::ScratchDir("b64");
    // Each full line encodes 57 bytes as 76 characters. 58 bytes give one full line plus 1
    // leftover byte, which becomes 4 characters ending "==". 2280 = 40 × 57 fills exactly 40
    // lines. 5000 = 87 × 57 + 41, and 41 bytes give 14 groups, so the last line is 56 characters
    // ending "=".
    struct Case {
        size_t Size;
        size_t Lines;
        size_t LastLength;
        const char* Ending;
    } Cases[] = {{0, 0, 0, ""},      {57, 1, 76, ""},     {58, 2, 4, "=="},   {59, 2, 4, "="},
                 {2280, 40, 76, ""}, {2281, 41, 4, "=="}, {5000, 88, 56, "="}};
    TZYNSMTPMail Smtp(nullptr);
    TZYNMessage* M = Smtp.GetMessages()->Add();
    for (const Case& C : Cases) {
        // Seeding the pattern with the size gives each file different bytes.
        const String Bytes = mailtest::Pattern(C.Size, static_cast<unsigned>(C.Size));
        TZYNAttachment* A = M->GetAttachments()->Add(
            mailtest::WriteFile(Dir + "/f" + std::to_string(C.Size), Bytes));
        std::vector<Word> Progress;
        // The handler is replaced for every case, so Progress only holds this attachment's
        // reports.
        Smtp.SetOnEncodeProgress([&](TObject*, Word P, Integer) { Progress.push_back(P); });
        Smtp.base64encode(A);
        TStringList* Lines = A->GetEncoded();
        ASSERT_EQ(static_cast<size_t>(Lines->GetCount()), C.Lines) << C.Size;
        std::vector<String> All;
        for (Integer I = 0; I < Lines->GetCount(); ++I) {
            All.push_back(Lines->Get(I));
            // Every line but the last must be exactly 76 characters.
            if (I + 1 < Lines->GetCount()) {
                EXPECT_EQ(Lines->Get(I).size(), 76u);
            }
        }
        // The empty file yields no lines, so there is no last line to check.
        if (C.Lines > 0) {
            EXPECT_EQ(All.back().size(), C.LastLength) << C.Size;
            EXPECT_TRUE(AnsiEndsStr(C.Ending, All.back())) << C.Size;
        }
        EXPECT_EQ(DecodeBase64(All), Bytes) << C.Size;
        // coreutils' decoder reads the lines as they are, padding included.
        String Text;
        for (const String& L : All) Text += L + "\n";
        const std::string In = mailtest::WriteFile(Dir + "/lines" + std::to_string(C.Size), Text);
        // Needs a base64 tool on the PATH. A non-zero exit status fails this case before the
        // output is compared.
        ASSERT_EQ(std::system(("base64 -d " + In + " > " + In + ".out").c_str()), 0) << C.Size;
        EXPECT_EQ(mailtest::ReadFile(In + ".out"), Bytes) << C.Size;
        // ProgressStep 0 (no account): every line reports, and the last report is 100.
        if (C.Size >= 57) {
            EXPECT_EQ(Progress.back(), 100);
            // At least one report per full 57-byte line, for example 87 for 5000 bytes.
            EXPECT_GE(Progress.size(), C.Size / 57);
        }
    }
}

TEST(SmtpTest, MessageSentToARealServerIsStoredAsBuilt) {
    if (auto Why = mailtest::SmtpServerMissing(); !Why.empty()) GTEST_SKIP() << Why;
    mailtest::TSmtpServer Server;
    TSmtpFixture F(Server.Port());
    Application->SetTitle("Mail test");
    ASSERT_EQ(F.Account->GetProgressStep(), 0);  // a new account's step: every line reports
    const String Dir = mailtest::ScratchDir("attach");
    // 58 bytes spill one byte onto a second base64 line, which is checked further down. Data is
    // 6842 bytes: 120 full lines plus 2 bytes.
    const String Notes = mailtest::Pattern(58, 1);
    const String Data = mailtest::Pattern(2280 * 3 + 2, 2);
    // The recipients are separated by semicolons and padded with spaces to exercise trimming and
    // splitting.
    TZYNMessage* M = F.AddMessage(" bob@example.org ; carol@example.org; dave@example.org ");
    M->SetFromName("Ann Example");
    M->SetFromMail("ann");  // no domain: the account's server is added
    M->SetReplyTo("replies@example.org");
    // Lines starting with a dot. The body check below expects them in the stored text exactly as
    // written.
    M->GetMessage()->Add(".");
    M->GetMessage()->Add(".hidden line");
    // An embedded CRLF turns one list entry into two body lines.
    M->GetMessage()->Add("two\r\n.lines in one");
    M->GetAttachments()->Add(mailtest::WriteFile(Dir + "/notes.txt", Notes));
    M->GetAttachments()->Add(mailtest::WriteFile(Dir + "/data.bin", Data));
    F.Smtp.GetSignature()->Add("-- ");
    F.Smtp.GetSignature()->Add("Ann");
    std::vector<Word> Sent;
    F.Smtp.SetOnSendProgress([&](TObject*, Word P, Integer Item) {
        Sent.push_back(P);
        // Only one message is queued, so every report names item 0.
        EXPECT_EQ(Item, 0);
    });
    int Succeeded = 0;
    F.Smtp.SetOnSuccessSend([&](TObject*) { ++Succeeded; });

    EXPECT_TRUE(F.Smtp.Execute());
    EXPECT_EQ(F.Errors, std::vector<String>{});
    EXPECT_EQ(F.Exceptions, std::vector<String>{});
    EXPECT_EQ(Succeeded, 1);
    // Execute closes the connection before it returns.
    EXPECT_FALSE(F.Smtp.Connected());

    // The envelope: each recipient trimmed (the last one too), in the order given.
    const std::vector<String> Envelope = {"ann", "bob@example.org", "carol@example.org",
                                          "dave@example.org"};
    // The envelope sender stays "ann", while the From header gets the server name appended.
    EXPECT_EQ(Server.Envelope(1), Envelope);
    const auto Received = Server.Received();
    ASSERT_EQ(Received.size(), 1u);
    const String& Text = Received[0];
    // Message-Id must be the very first header, at offset 0.
    EXPECT_EQ(Text.rfind("Message-Id: <zynmt2000.", 0), 0u) << Text.substr(0, 80);
    EXPECT_EQ(Header(Text, "From"), "\"Ann Example\" <ann@127.0.0.1>");
    EXPECT_EQ(Header(Text, "Reply-To"), "replies@example.org");
    // The mailer name is built from the application title set above.
    EXPECT_EQ(Header(Text, "X-Mailer"), "Mail test - [TZYNSMTPMail]");
    EXPECT_EQ(Header(Text, "TO"), "<bob@example.org>,<carol@example.org>,<dave@example.org>");
    EXPECT_EQ(Header(Text, "Subject"), "Hello");
    EXPECT_EQ(Header(Text, "MIME-Version"), "1.0");
    EXPECT_EQ(Header(Text, "Date"), M->GetDate());
    const String Type = Header(Text, "Content-type");
    ASSERT_EQ(Type.rfind("multipart/mixed; boundary=\"---ZYNMAIL", 0), 0u) << Type;
    // Takes the 22 boundary characters after the opening quote, the same length CreateBounds
    // returns.
    const String Boundary = Type.substr(Type.find('"') + 1, 22);
    // The text part is the body, a blank line, the signature and then the next boundary. It is
    // sent as 8bit with the charset named here.
    EXPECT_NE(Text.find("\r\n\r\n--" + Boundary +
                        "\r\nContent-type: Text/Plain; charset="
                        "ISO-8859-1\r\nContent-Transfer-Encoding: 8bit\r\n\r\nHi Bob,\r\n.\r\n"
                        ".hidden line\r\ntwo\r\n.lines in one\r\n\r\n\r\n-- \r\nAnn\r\n--" +
                        Boundary + "\r\n"),
              String::npos)
        << Text;
    EXPECT_NE(Text.find("Content-type: application/octet-stream; name=\"data.bin\"\r\n"
                        "Content-Transfer-Encoding: base64\r\n"
                        "Content-Disposition: inLine; filename=\"data.bin\"\r\n\r\n"),
              String::npos);
    // The message ends with the closing boundary, marked by a trailing "--".
    EXPECT_TRUE(AnsiEndsStr("\r\n\r\n--" + Boundary + "--\r\n\r\n\r\n", Text))
        << Text.substr(Text.size() - 60);
    // The attachments, byte for byte as the server stored them.
    EXPECT_EQ(DecodeBase64(PartLines(Text, "notes.txt")), Notes);
    EXPECT_EQ(DecodeBase64(PartLines(Text, "data.bin")), Data);
    EXPECT_EQ(PartLines(Text, "notes.txt").size(), 2u);
    // ProgressStep 0: every line reported, ending at 100.
    ASSERT_FALSE(Sent.empty());
    EXPECT_EQ(Sent.front(), 0);
    EXPECT_EQ(Sent.back(), 100);
    // With step 0 every line reports, so a message of this size gives well over 100 reports.
    EXPECT_GT(Sent.size(), 100u);
}

TEST(SmtpTest, ExecuteWithoutUsableAccounts) {
    struct Case {
        const char* Name;
        int Accounts;  // -1: no holder linked
        bool DefaultSet;
        bool ServerSet;
        std::vector<String> Errors;
    } Cases[] = {
        {"no holder", -1, false, false, {"-ERR|No account information available"}},
        {"no accounts", 0, false, false, {}},
        {"no default", 2, false, true, {}},
        {"default without server", 1, true, false, {"-ERR|No account information available"}},
    };
    // Each case gets a fresh fixture on port 25. No connection is expected in any case.
    for (const Case& C : Cases) {
        TSmtpFixture F(25);
        if (C.Accounts < 0) F.Smtp.SetAccountInfo(nullptr);
        // Removes the fixture's own account, so only the case's accounts remain.
        F.Holder.GetAccounts()->Clear();
        for (int I = 0; I < C.Accounts; ++I) {
            TZYNMailAccount* A = F.Holder.GetAccounts()->Add();
            A->SetSMTPServer(C.ServerSet ? "127.0.0.1" : "");
            A->SetDefault(false);
        }
        // Only the first account is made default.
        if (C.DefaultSet) F.Holder.GetAccounts()->GetZYNMailAccount(0)->SetDefault(true);
        F.AddMessage();
        std::vector<String> Events;
        F.Smtp.SetBeforeExecute([&](TObject*) { Events.push_back("before"); });
        F.Smtp.SetAfterExecute([&](TObject*) { Events.push_back("after"); });
        F.Smtp.SetOnExecute([&](TObject*) { Events.push_back("execute"); });
        // Two cases fail without any OnError report ("no accounts" and "no default"). The other
        // two report "-ERR", not the numeric status the session errors use.
        EXPECT_FALSE(F.Smtp.Execute()) << C.Name;
        EXPECT_EQ(F.Errors, C.Errors) << C.Name;
        // OnExecute never fires in these runs, but BeforeExecute and AfterExecute still fire in
        // that order.
        EXPECT_EQ(Events, (std::vector<String>{"before", "after"})) << C.Name;
    }
}

TEST(SmtpTest, ScriptedReplies) {
    using Peer = mailtest::TScriptedServer::TPeer;
    struct Case {
        const char* Name;
        std::function<void(Peer&)> Script;
        std::vector<String> Commands;  // what the client sent
        std::vector<String> Errors;
        bool Sent;
    } Cases[] = {
        {"421 greeting: no HELO",
         [](Peer& P) {
             // With a 421 greeting the client must stop; the check at the end of the loop confirms
             // that no HELO was sent.
             P.Send("421 closing down\r\n");
             P.ReadLine();
         },
         {},
         {"0|421 closing down"},
         false},
        {"two replies in one read: the second counts",
         [](Peer& P) {
             P.Send("220 hi\r\n");
             P.ReadLine();
             P.Send("250 hello\r\n");
             P.ReadLine();  // MAIL
             // Two replies arrive in one write. The client must act on the second, so it goes on
             // to RCPT.
             P.Send("220 noise\r\n250 sender ok\r\n");
             P.ReadLine();  // RCPT
             P.Send("250 ok\r\n");
             P.ReadLine();  // DATA
             P.Send("354 go\r\n");
             // Reads the message body up to the lone "." that ends DATA.
             while (P.ReadLine() != ".") {
             }
             P.Send("250 queued\r\n");
             P.ReadLine();  // QUIT
             P.Send("221 bye\r\n");
         },
         {"MAIL FROM:<ann@example.org>", "RCPT TO:<bob@example.org>", "DATA"},
         {},
         true},
        {"a reply in pieces is read whole",
         [](Peer& P) {
             // The greeting arrives in three pieces, each pause shorter than the 300 ms timeout,
             // so the client must join them into one line.
             P.Send("22");
             P.Pause(80);
             P.Send("0 hi\r");
             P.Pause(80);
             P.Send("\n");
             P.ReadLine();
             // A multi-line reply: the "250-" continuation must be read through to the final "250
             // " line.
             P.Send("250-first\r\n");
             P.Pause(80);
             P.Send("250 last\r\n");
             P.ReadLine();  // MAIL
             P.Send("550 no such sender\r\n");
             P.ReadLine();  // QUIT
             P.Send("221 bye\r\n");
         },
         {"MAIL FROM:<ann@example.org>"},
         {"0|550 no such sender"},
         false},
        {"a silent server ends the session",
         [](Peer& P) {
             P.Send("220 hi\r\n");
             P.ReadLine();
             P.Send("250 hello\r\n");
             // MAIL is never answered, so the client's timeout has to end the session.
             P.ReadLine();  // MAIL, never answered
         },
         {"MAIL FROM:<ann@example.org>"},
         {"0| The server did not answer in time"},
         false},
    };
    for (const Case& C : Cases) {
        mailtest::TScriptedServer Server(C.Script);
        TSmtpFixture F(Server.Port());
        F.Account->SetTimeOut(3);  // 300 ms
        F.AddMessage();
        int Succeeded = 0;
        F.Smtp.SetOnSuccessSend([&](TObject*) { ++Succeeded; });
        const auto Start = std::chrono::steady_clock::now();
        F.Smtp.Execute();
        // Whatever the case, the run must end well within five seconds.
        EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(5)) << C.Name;
        EXPECT_EQ(F.Errors, C.Errors) << C.Name;
        EXPECT_EQ(Succeeded, C.Sent ? 1 : 0) << C.Name;
        EXPECT_FALSE(F.Smtp.GetBusy()) << C.Name;
        std::vector<String> Commands;
        // Only MAIL, RCPT and DATA are compared; HELO and QUIT lines are ignored.
        for (const String& L : Server.Lines())
            if (AnsiStartsStr("MAIL", L) || AnsiStartsStr("RCPT", L) || L == "DATA")
                Commands.push_back(L);
        EXPECT_EQ(Commands, C.Commands) << C.Name;
        // Only the 421 case name starts with '4'.
        if (C.Name[0] == '4') {
            for (const String& L : Server.Lines()) EXPECT_FALSE(AnsiStartsStr("HELO", L));
        }
    }
}

TEST(SmtpTest, PreconditionsGoToTheApplicationAndTheComponentStaysUsable) {
    if (auto Why = mailtest::SmtpServerMissing(); !Why.empty()) GTEST_SKIP() << Why;
    mailtest::TSmtpServer Server;
    TSmtpFixture F(Server.Port());
    TZYNMessage* M = F.AddMessage("");
    EXPECT_FALSE(F.Smtp.Execute());
    // A missing recipient raises an exception, which reaches the application hook rather than
    // OnError; Execute returns false.
    EXPECT_EQ(F.Exceptions, std::vector<String>{"\"SendTo\" must be specified"});
    M->SetFromMail("");
    M->SetSendTo("bob@example.org");
    EXPECT_FALSE(F.Smtp.Execute());
    // An empty sender address raises an exception with this text.
    EXPECT_EQ(F.Exceptions.back(), "\"FromName\" must be specified");
    // The failed sessions left nothing behind: the next one sends.
    M->SetFromMail("ann@example.org");
    EXPECT_TRUE(F.Smtp.Execute());
    EXPECT_EQ(Server.Received().size(), 1u);
    // Without a connection SendMessage refuses.
    EXPECT_THROW(F.Smtp.SendMessage(M), Exception);
}

// POSIX TZ offsets are west-positive, so "CET-1" must print as +0100 and "IST-5:30" as +0530; UTC
// prints as GMT.
TEST(SmtpTest, DateHeaderFollowsTheTimeZone) {
    struct Case {
        const char* Zone;
        const char* Suffix;
    } Cases[] = {{"UTC0", " GMT"}, {"CET-1", " +0100"}, {"EST5", " -0500"}, {"IST-5:30", " +0530"}};
    TZYNSMTPMail Smtp(nullptr);
    for (const Case& C : Cases) {
        setenv("TZ", C.Zone, 1);
        const String Date = Smtp.GetSMTPDate();
        EXPECT_TRUE(AnsiEndsStr(C.Suffix, Date)) << C.Zone << ": " << Date;
        // "Sat, 12 Dec 2026 17:05:09 +0100"
        EXPECT_EQ(Date[3], ',');
        // The character 9 places before the suffix is the space before the time. For a
        // 31-character date with a 6-character suffix, that is index 16.
        EXPECT_EQ(Date.substr(Date.size() - String(C.Suffix).size() - 9, 1), " ");
    }
    // Restores the process's default zone for later tests.
    unsetenv("TZ");
    EXPECT_EQ(Smtp.CreateBounds().size(), 22u);
    const String Id = Smtp.CreateUIN();
    EXPECT_EQ(Id.rfind("<zynmt2000.", 0), 0u);
    EXPECT_EQ(Id.back(), '>');
    // The first 10 characters are the fixed "---ZYNMAIL" prefix; each character after it must be a
    // lowercase letter from a to y.
    for (char C : Smtp.CreateBounds().substr(10)) EXPECT_TRUE(C >= 'a' && C <= 'y');
}
