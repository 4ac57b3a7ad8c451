/*
 * Tests the POP3 component against a real POP3 server that the harness fills with a prepared
 * mailbox, and against scripted servers that answer each command from a lambda. Each POP3 test
 * builds a TPopFixture, which adds one account aimed at the server's loopback port and collects
 * the component's error events and the application's exceptions. The test then calls Execute and
 * checks the message list, the attachments, the events and how many messages the server still
 * holds. Further tests check MIME type lookup through the registry and the shared-mime-info files,
 * the cleaning of attachment names, and messages that outlive the accounts they came from.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "mail/zynmailuue.h"
#include "mail/zyntiemails.h"
#include "platform/classes/registry.h"
#include "platform/rtl/format.h"
#include "platform/vcl/application.h"
#include "tests/mail/mailtest.h"
#include "tests/mail/scripted.h"
#include "tests/mail/servers.h"

namespace {

// Base64 text of Bytes without begin/end framing (Framing is false), broken with LF. It builds the
// MIME parts of the mailbox and feeds a decoder directly later on.
String Base64Lines(const String& Bytes) {
    return ZYNTransformBytes(Bytes, "x", base64encode, false, LF, nullptr);
}

// Decoded attachments are compared with these two patterns byte for byte: 3000 bytes for the named
// part and 100 for the nameless one.
const String ReportBytes = mailtest::Pattern(3000, 7);
const String NamelessBytes = mailtest::Pattern(100, 9);

// Messages as a real mailbox holds them: folded headers, a dot at the start of a line, a UU
// block in a plain body, MIME parts with hostile names, a nameless part, an HTML part, and two
// messages without an identifier.
std::vector<std::string> Mailbox() {
    // Four messages, so the server always starts with 4. The last two have no Message-ID, and the
    // component keeps only the first of them, so a full poll lists 3 messages. The UU block's name
    // holds ".." and slashes, and the second message folds its Content-Type header with a tab.
    return {
        "From: \"Bob Sender\" <bob@example.org>\n"
        "To: Ann <ann@example.org>,\n carol@example.org\n"
        "Subject: Plain with a UU block\n"
        "Message-ID: <plain-1@example.org>\n"
        "Date: Sat, 12 Dec 2026 10:00:00 +0000\n"
        "\n"
        "Hello Ann,\n.leading dot\nhere is a file:\n"
        "begin 644 ../../evil/cat.txt\n#0V%T\n`\nend\nbye\n",

        "From: carol@example.org\n"
        "To: ann@example.org\n"
        "Subject:\n"
        "Message-ID: <multi-2@example.org>\n"
        "MIME-Version: 1.0\n"
        "Content-Type: multipart/mixed;\n\tboundary=\"XYZ-boundary\"\n"
        "\n"
        "This is a multi-part message in MIME format.\n\n"
        "--XYZ-boundary\nContent-Type: text/plain; charset=us-ascii\n\nText part line.\n\n"
        "--XYZ-boundary\n"
        "Content-Type: application/octet-stream; name=\"../up/report.bin\"\n"
        "Content-Transfer-Encoding: base64\n"
        "Content-Disposition: attachment; filename=\"C:\\evil\\re:port?.bin\"\n\n" +
            Base64Lines(ReportBytes) +
            "--XYZ-boundary\nContent-Type: application/octet-stream\n"
            "Content-Transfer-Encoding: base64\n\n" +
            Base64Lines(NamelessBytes) +
            "--XYZ-boundary\nContent-Type: text/html\n\n<p>hi</p>\n\n--XYZ-boundary--\n",

        "From: dave@example.org\nTo: ann@example.org\nSubject: no id\n\nfirst without id\n",
        "From: erin@example.org\nTo: ann@example.org\nSubject: no id again\n\nsecond\n",
    };
}

// Members are destroyed in reverse order, so Pop goes before Holder. Account points into Holder's
// account list, and Pop reads accounts through SetAccountInfo(&Holder).
struct TPopFixture {
    TZYNAccountHolder Holder{nullptr};
    TZYNPOPMail Pop{nullptr};
    TZYNMailAccount* Account;
    std::vector<String> Errors, Exceptions;

    // The timeout of 30 covers a slow server start. Errors are stored as "Status|Text", for
    // example "-ERR|No account information available", so a test can compare the whole list at
    // once.
    explicit TPopFixture(int Port) {
        Account = Holder.GetAccounts()->Add();
        Account->SetPop3Server("127.0.0.1");
        Account->SetPop3Port(Port);
        Account->SetUsername(mailtest::TPop3Server::User);
        Account->SetPassword(mailtest::TPop3Server::Password);
        Account->SetTimeOut(30);
        Pop.SetAccountInfo(&Holder);
        Pop.SetOnError([this](TObject*, const String& Status, const String& Text, bool) {
            Errors.push_back(Status + "|" + Text);
        });
        Application->SetOnException(
            [this](TObject*, Exception* E) { Exceptions.push_back(E->GetMessage()); });
    }
    // The exception handler is set on the global Application and captures this. Clearing it here
    // keeps a later exception from writing into a fixture that no longer exists.
    ~TPopFixture() { Application->SetOnException(nullptr); }
    TZYNMessage* Message(Integer I) { return Pop.GetMessages()->GetZYNMessage(I); }
    // Copies the attachment's decoded memory block into a String so it can be compared with the
    // expected bytes.
    String Data(TZYNAttachment* A) {
        return String(static_cast<const char*>(A->GetData()->GetMemory()),
                      static_cast<size_t>(A->GetData()->GetSize()));
    }
};

// Skips the test, with the reason, when the POP3 server package is missing. Only the test without
// accounts and the scripted tests run without it.
#define SKIP_WITHOUT_POP3() \
    if (auto Why = mailtest::Pop3ServerMissing(); !Why.empty()) GTEST_SKIP() << Why

}  // namespace

TEST(Pop3Test, RetrievesARealMailbox) {
    SKIP_WITHOUT_POP3();
    mailtest::TPop3Server Server(Mailbox());
    TPopFixture F(Server.Port());
    std::vector<Word> Progress;
    // Records each percentage reported while messages are retrieved. Only the last value is
    // checked, and it must reach 100.
    F.Pop.SetOnRetrieveProgress([&](TObject*, Word P, Integer) { Progress.push_back(P); });
    ASSERT_TRUE(F.Pop.Execute());
    EXPECT_EQ(F.Errors, std::vector<String>{});
    EXPECT_EQ(F.Exceptions, std::vector<String>{});
    // The second message without an identifier counts as a duplicate of the first.
    ASSERT_EQ(F.Pop.GetMessages()->GetCount(), 3);
    EXPECT_EQ(Progress.back(), 100);

    // Messages keep their server numbers, starting at 1, and a link to the account they came from.
    TZYNMessage* Plain = F.Message(0);
    EXPECT_EQ(Plain->GetNumber(), 1);
    EXPECT_EQ(Plain->GetAccount(), F.Account);
    EXPECT_EQ(Plain->GetFromMail(), "bob@example.org");
    EXPECT_EQ(Trim(Plain->GetFromName()), "Bob Sender");
    // The To header is folded over two addresses, yet only the first address is expected here. The
    // message has no Reply-To header, so the reply address is expected to equal the sender's.
    EXPECT_EQ(Plain->GetSendTo(), "ann@example.org");
    EXPECT_EQ(Plain->GetReplyTo(), "bob@example.org");
    EXPECT_EQ(Plain->GetSubject(), "Plain with a UU block");
    EXPECT_EQ(Plain->GetMessageID(), "<plain-1@example.org>");
    EXPECT_EQ(Plain->GetDate(), "Sat, 12 Dec 2026 10:00:00 +0000");
    // The begin line and the data lines of the UU block are expected to leave the body, while the
    // "end" line and the text after it stay. The leading dot comes through as it was stored.
    EXPECT_EQ(Plain->GetMessage()->GetText(),
              "Hello Ann,\n.leading dot\nhere is a file:\nend\nbye\n");
    ASSERT_EQ(Plain->GetAttachments()->GetCount(), 1);
    TZYNAttachment* Cat = Plain->GetAttachments()->GeTZYNAttachment(0);
    // Slashes are dropped and the dots kept, as the CleanedNames test shows for
    // "../../etc/passwd".
    EXPECT_EQ(Cat->GetFileName(), "....evilcat.txt");
    EXPECT_EQ(F.Data(Cat), "Cat");

    TZYNMessage* Multi = F.Message(1);
    EXPECT_EQ(Multi->GetMessage()->GetText(), "Text part line.\n\n");
    ASSERT_EQ(Multi->GetAttachments()->GetCount(), 3);
    TZYNAttachment* Report = Multi->GetAttachments()->GeTZYNAttachment(0);
    // The name is expected from the Content-Disposition filename rather than the Content-Type
    // name. The backslashes, colon and question mark are removed from it.
    EXPECT_EQ(Report->GetFileName(), "Cevilreport.bin");
    EXPECT_EQ(Report->GetMimeType(), "application/octet-stream");
    EXPECT_EQ(F.Data(Report), ReportBytes);
    TZYNAttachment* Nameless = Multi->GetAttachments()->GeTZYNAttachment(1);
    // A part without any name gets "_Cosa_", and the HTML part gets that name with ".html" added.
    EXPECT_EQ(Nameless->GetFileName(), "_Cosa_");
    EXPECT_EQ(F.Data(Nameless), NamelessBytes);
    TZYNAttachment* Html = Multi->GetAttachments()->GeTZYNAttachment(2);
    EXPECT_EQ(Html->GetFileName(), "_Cosa_.html");
    EXPECT_EQ(F.Data(Html), "<p>hi</p>");
    EXPECT_EQ(F.Message(2)->GetMessageID(), "");
    EXPECT_EQ(F.Message(2)->GetDisplayName(), "Incoming Message");

    // Saved attachments stay in the folder they are saved to.
    const String Dir = mailtest::ScratchDir("saved");
    // Saving under Dir plus the cleaned name must leave both files directly inside Dir, as the two
    // reads below confirm.
    for (TZYNAttachment* A : {Cat, Report}) A->SaveToFile(Dir + "/" + A->GetFileName());
    EXPECT_EQ(mailtest::ReadFile(Dir + "/Cevilreport.bin"), ReportBytes);
    EXPECT_EQ(mailtest::ReadFile(Dir + "/....evilcat.txt"), "Cat");

    // Another poll finds only known messages; a message deleted from the list comes again.
    ASSERT_TRUE(F.Pop.Execute());
    EXPECT_EQ(F.Pop.GetMessages()->GetCount(), 3);
    // Delete only removes the entry from the local list and its ID from the known set. The next
    // poll therefore brings plain-1 back and appends it at index 2.
    ASSERT_TRUE(F.Pop.GetMessages()->Delete(0));
    ASSERT_TRUE(F.Pop.Execute());
    ASSERT_EQ(F.Pop.GetMessages()->GetCount(), 3);
    EXPECT_EQ(F.Message(2)->GetMessageID(), "<plain-1@example.org>");
    // No command in this test deletes anything on the server, so all 4 messages remain.
    EXPECT_EQ(Server.MessagesLeft(), 4);
}

TEST(Pop3Test, HeaderOnlyThenDownloadAndErase) {
    SKIP_WITHOUT_POP3();
    mailtest::TPop3Server Server(Mailbox());
    TPopFixture F(Server.Port());
    // Header-only polling fills the headers but leaves the body and the attachment list empty, as
    // the checks below show.
    F.Account->SetHeaderOnly(true);
    ASSERT_TRUE(F.Pop.Execute());
    ASSERT_EQ(F.Pop.GetMessages()->GetCount(), 3);
    TZYNMessage* Multi = F.Message(1);
    EXPECT_EQ(Multi->GetMessageID(), "<multi-2@example.org>");
    EXPECT_EQ(Multi->GetAttachments()->GetCount(), 0);
    EXPECT_EQ(Multi->GetMessage()->GetCount(), 0);

    // The whole message takes the place of its header (at the end of the list).
    EXPECT_TRUE(F.Pop.DownloadMessage(1));
    ASSERT_EQ(F.Pop.GetMessages()->GetCount(), 3);
    TZYNMessage* Full = F.Message(2);
    EXPECT_EQ(Full->GetMessageID(), "<multi-2@example.org>");
    ASSERT_EQ(Full->GetAttachments()->GetCount(), 3);
    EXPECT_EQ(F.Data(Full->GetAttachments()->GeTZYNAttachment(0)), ReportBytes);
    // Index 3 is past the end of the three-entry list, so the download fails.
    EXPECT_FALSE(F.Pop.DownloadMessage(3));
    // Still known: another poll does not bring it again.
    ASSERT_TRUE(F.Pop.Execute());
    EXPECT_EQ(F.Pop.GetMessages()->GetCount(), 3);

    // Erasing the first message removes it on the server and renumbers the later ones.
    std::vector<Word> Deleted;
    // The handler receives the server's message number, not the list index.
    F.Pop.SetOnDelete([&](TObject*, Word N) { Deleted.push_back(N); });
    ASSERT_EQ(F.Message(0)->GetNumber(), 1);
    // The list is now [plain 1, no-id 3, multi 2]. Erasing index 0 deletes server message 1 and
    // leaves 3 on the server. The remaining numbers each drop by one, giving 2 and 1.
    F.Pop.EraseMessage(0);
    EXPECT_EQ(Deleted, std::vector<Word>{1});
    EXPECT_EQ(Server.MessagesLeft(), 3);
    ASSERT_EQ(F.Pop.GetMessages()->GetCount(), 2);
    EXPECT_EQ(F.Message(0)->GetNumber(), 2);  // was 3
    EXPECT_EQ(F.Message(1)->GetNumber(), 1);  // was 2
    EXPECT_EQ(F.Errors, std::vector<String>{});
}

TEST(Pop3Test, DeleteOffServerEmptiesTheMailbox) {
    SKIP_WITHOUT_POP3();
    mailtest::TPop3Server Server(Mailbox());
    TPopFixture F(Server.Port());
    // With DeleteOffServer every retrieved message is deleted, including the duplicate without an
    // ID that is not listed. That makes 4 deletions while the list holds only 3.
    F.Account->SetDeleteOffServer(true);
    std::vector<Word> Deleted;
    F.Pop.SetOnDelete([&](TObject*, Word N) { Deleted.push_back(N); });
    ASSERT_TRUE(F.Pop.Execute());
    EXPECT_EQ(Deleted, (std::vector<Word>{1, 2, 3, 4}));
    EXPECT_EQ(Server.MessagesLeft(), 0);
    EXPECT_EQ(F.Pop.GetMessages()->GetCount(), 3);
}

TEST(Pop3Test, ExecuteWithoutAccounts) {
    // Port 110 is never contacted, because Execute fails before it connects.
    TPopFixture F(110);
    std::vector<String> Events;
    F.Pop.SetBeforeExecute([&](TObject*) { Events.push_back("before"); });
    F.Pop.SetAfterExecute([&](TObject*) { Events.push_back("after"); });
    // With an empty account list, Execute fails after BeforeExecute without firing AfterExecute
    // and without an error event.
    F.Holder.GetAccounts()->Clear();
    EXPECT_FALSE(F.Pop.Execute());
    EXPECT_EQ(Events, std::vector<String>{"before"});
    // With no account holder at all, Execute fires both events and reports the error once.
    F.Pop.SetAccountInfo(nullptr);
    EXPECT_FALSE(F.Pop.Execute());
    EXPECT_EQ(Events, (std::vector<String>{"before", "before", "after"}));
    EXPECT_EQ(F.Errors, std::vector<String>{"-ERR|No account information available"});
}

TEST(Pop3Test, ScriptedFailuresAndSplitReplies) {
    using Peer = mailtest::TScriptedServer::TPeer;
    // Answers the session up to the step that fails.
    auto Session = [](int FailAt) {
        // Answers, in order, the greeting, USER, PASS and STAT ("+OK 1 40", one message). The
        // reply at index FailAt is replaced by -ERR and the script then returns. FailAt 4 lets all
        // four succeed, and RETR is refused instead.
        return [FailAt](Peer& P) {
            const char* Good[] = {"+OK ready\r\n", "+OK\r\n", "+OK in\r\n", "+OK 1 40\r\n"};
            for (int Step = 0; Step < 4; ++Step) {
                // The greeting is sent unasked. Every later reply waits for the client's command
                // line.
                if (Step > 0) P.ReadLine();
                P.Send(Step == FailAt ? "-ERR step refused\r\n" : Good[Step]);
                if (Step == FailAt) return;
            }
            P.ReadLine();  // RETR 1
            P.Send("-ERR no such message\r\n");
            P.ReadLine();  // QUIT
            P.Send("+OK bye\r\n");
        };
    };
    // Errors holds the expected error list, and Messages the number of messages that should be
    // listed. Body is the expected text of the first message, and the checks below also expect its
    // subject to be "split".
    struct Case {
        const char* Name;
        std::function<void(Peer&)> Script;
        std::vector<String> Errors;
        Integer Messages;
        String Body;
    } Cases[] = {
        {"-ERR greeting", Session(0), {"0|-ERR step refused"}, 0, ""},
        {"-ERR after USER", Session(1), {"0|-ERR step refused"}, 0, ""},
        {"-ERR after PASS", Session(2), {"0|-ERR step refused"}, 0, ""},
        {"-ERR after STAT", Session(3), {"0|-ERR step refused"}, 0, ""},
        {"-ERR after RETR", Session(4), {"0|-ERR no such message"}, 0, ""},
        {"terminator split across reads, status line in pieces",
         [](Peer& P) {
             P.Send("+OK ready\r\n");
             P.ReadLine();
             P.Send("+OK\r\n");
             P.ReadLine();
             // The status line arrives in two pieces 60 ms apart, so the reply reader must join
             // the pieces before it parses the line.
             P.Send("+O");
             P.Pause(60);
             P.Send("K in\r\n");
             P.ReadLine();
             P.Send("+OK 1 60\r\n");
             P.ReadLine();
             // "..\r" "\n." "\r\n" arrive in three reads. The stuffed line ".." must become "."
             // and the lone "." must end the message, which gives the body "line\n.\n".
             P.Send("+OK 60 octets\r\nSubject: split\r\nMessage-ID: <s@x>\r\n\r\nline\r\n..\r");
             P.Pause(60);
             P.Send("\n.");
             P.Pause(60);
             P.Send("\r\n");
             P.ReadLine();  // QUIT
             P.Send("+OK bye\r\n");
         },
         {},
         1,
         "line\n.\n"},
        {"silent during RETR",
         [](Peer& P) {
             P.Send("+OK ready\r\n");
             P.ReadLine();
             P.Send("+OK\r\n");
             P.ReadLine();
             P.Send("+OK in\r\n");
             P.ReadLine();
             P.Send("+OK 1 60\r\n");
             P.ReadLine();
             // The message is cut short after one header line and the script then sends nothing
             // more. The client must give up on its own timeout and report the error.
             P.Send("+OK 60 octets\r\nSubject: cut\r\n");
         },
         {"0| The server did not answer in time"},
         0,
         ""},
    };
    for (const Case& C : Cases) {
        mailtest::TScriptedServer Server(C.Script);
        TPopFixture F(Server.Port());
        // A timeout of 3 seconds keeps the silent case within the 5 seconds checked below. Busy
        // must also be cleared after every failure.
        F.Account->SetTimeOut(3);
        const auto Start = std::chrono::steady_clock::now();
        F.Pop.Execute();
        EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(5)) << C.Name;
        EXPECT_EQ(F.Errors, C.Errors) << C.Name;
        EXPECT_FALSE(F.Pop.GetBusy()) << C.Name;
        ASSERT_EQ(F.Pop.GetMessages()->GetCount(), C.Messages) << C.Name;
        if (C.Messages > 0) {
            EXPECT_EQ(F.Message(0)->GetSubject(), "split");
            EXPECT_EQ(F.Message(0)->GetMessage()->GetText(), C.Body);
        }
    }
}

// A message much larger than its announced size, arriving in many pieces with every kind of
// line break, comes out whole: the buffer grows past what was reserved and the lines are split
// as the text says.
TEST(Pop3Test, LargeMessageUnderAnnouncedComesWhole) {
    // Each line is 12 + 60 + 2 = 74 bytes, so the body is 4,440,000 bytes against an announced 10
    // octets.
    const int Lines = 60000;  // about 4.5 MiB
    String Body;
    for (int I = 0; I < Lines; ++I) Body += Format("line %.6d ", {I}) + String(60, 'x') + "\r\n";
    // Ends with one LF-only break, one lone CR and one dot-stuffed line, which must come out as
    // "lf only", "cr only", ".dot" and "last". That gives Lines + 4 lines in total.
    Body += "lf only\ncr only\r..dot\r\nlast\r\n";
    mailtest::TScriptedServer Server([&](mailtest::TScriptedServer::TPeer& P) {
        P.Send("+OK ready\r\n");
        P.ReadLine();
        P.Send("+OK\r\n");
        P.ReadLine();
        P.Send("+OK in\r\n");
        P.ReadLine();
        P.Send("+OK 1 10\r\n");
        P.ReadLine();
        P.Send("+OK 10 octets\r\nSubject: big\r\nMessage-ID: <big@x>\r\n\r\n");
        // Pieces of 700000 bytes: 4,440,035 bytes make 7 pieces, each followed by a 5 ms pause.
        for (size_t At = 0; At < Body.size(); At += 700000) {
            P.Send(Body.substr(At, 700000));
            P.Pause(5);
        }
        P.Send(".\r\n");
        P.ReadLine();  // QUIT
        P.Send("+OK bye\r\n");
    });
    TPopFixture F(Server.Port());
    int Pieces = 0;
    // Counts every server message event. The greeting, the replies and the 7 data pieces give well
    // over 6.
    F.Pop.SetOnServerMessage([&](TObject*, const String&, const String&) { ++Pieces; });
    ASSERT_TRUE(F.Pop.Execute());
    EXPECT_EQ(F.Errors, std::vector<String>{});
    ASSERT_EQ(F.Pop.GetMessages()->GetCount(), 1);
    TStrings* Text = F.Message(0)->GetMessage();
    ASSERT_EQ(Text->GetCount(), Lines + 4);
    EXPECT_EQ(Text->Get(0), "line 000000 " + String(60, 'x'));
    EXPECT_EQ(Text->Get(Lines - 1), Format("line %.6d ", {Lines - 1}) + String(60, 'x'));
    EXPECT_EQ(Text->Get(Lines), "lf only");
    EXPECT_EQ(Text->Get(Lines + 1), "cr only");
    EXPECT_EQ(Text->Get(Lines + 2), ".dot");
    EXPECT_EQ(Text->Get(Lines + 3), "last");
    EXPECT_GT(Pieces, 6);  // the greeting, the replies and several pieces of data
}

// Types come from the registry when it has one for the extension, else from the system's
// shared-mime-info database (a user's own folder first); looking them up writes nothing.
TEST(AttachmentTest, MimeTypesFromTheRegistryElseTheSystemDatabase) {
    // The system database is required because the expected types for pdf, jpg and the others come
    // from it.
    if (!std::filesystem::exists("/usr/share/mime/globs2"))
        GTEST_SKIP() << "shared-mime-info is not installed";
    const String DataHome = mailtest::ScratchDir(".local/share");
    // Points the user data folder at a scratch directory for the rest of the process. Its globs2
    // is read before the system one. Each line holds weight:type:pattern, and the ":cs" flag makes
    // "*.c" case-sensitive.
    setenv("XDG_DATA_HOME", DataHome.c_str(), 1);
    std::filesystem::create_directories(DataHome + "/mime");
    mailtest::WriteFile(DataHome + "/mime/globs2",
                        "# user types\n50:application/x-zyn-note:*.zynnote\n"
                        "90:text/x-zyn-own-c:*.c:cs\n");
    TRegistry Registry;
    Registry.SetRootKey(HKEY_CLASSES_ROOT);
    // Lists the key names under the classes root as one comma text. Comparing it before and after
    // the lookups shows that looking up a type wrote no keys.
    auto ClassKeys = [&] {
        TStringList Keys;
        if (Registry.OpenKeyReadOnly("")) Registry.GetKeyNames(&Keys);
        Registry.CloseKey();
        return Keys.GetCommaText();
    };
    const String KeysBefore = ClassKeys();

    TZYNMessage Message(nullptr);
    TZYNAttachments* Attachments = Message.GetAttachments();
    const std::pair<const char*, const char*> Types[] = {
        {"/x/report.PDF", "application/pdf"},
        {"photo.jpg", "image/jpeg"},
        {"archive.tar.gz", "application/gzip"},
        {"book.epub", "application/epub+zip"},
        {"prog.C", "text/x-c++src"},     // a case-sensitive pattern
        {"prog.c", "text/x-zyn-own-c"},  // the user's folder comes first
        {"my.ZynNote", "application/x-zyn-note"},
        {"noextension", "application/octet-stream"},
        {"strange.zzq", "application/octet-stream"},
    };
    // "prog.C" misses the user's case-sensitive "*.c" and falls through to the system's type.
    // "my.ZynNote" matches "*.zynnote" without regard to case. An unknown extension, or none,
    // gives application/octet-stream.
    for (auto [File, Type] : Types) EXPECT_EQ(Attachments->GetMimetype(File), Type) << File;
    EXPECT_EQ(ClassKeys(), KeysBefore);
    EXPECT_FALSE(Registry.KeyExists(".pdf"));

    // A type the registry holds wins.
    TRegistry Writer;
    Writer.SetRootKey(HKEY_CLASSES_ROOT);
    // Creates the keys with a "Content type" value. From then on the registry answer overrides the
    // database, both for an unknown extension and for a known one.
    for (auto [Key, Type] : {std::pair{".zzq", "application/x-zzq"}, {".pdf", "text/x-own-pdf"}}) {
        ASSERT_TRUE(Writer.OpenKey(Key, true));
        Writer.WriteString("Content type", Type);
        Writer.CloseKey();
    }
    EXPECT_EQ(Attachments->GetMimetype("strange.zzq"), "application/x-zzq");
    EXPECT_EQ(Attachments->GetMimetype("a.pdf"), "text/x-own-pdf");
    // Adding by path keeps the full path as the physical file and the last part as the file name.
    // The type comes from the extension.
    TZYNAttachment* A = Attachments->Add("/tmp/some/notes.txt");
    EXPECT_EQ(A->GetFileName(), "notes.txt");
    EXPECT_EQ(A->GetPhysFile(), "/tmp/some/notes.txt");
    EXPECT_EQ(A->GetMimeType(), "text/plain");
    EXPECT_EQ(A->GetDisplayName(), "Attachment");
}

TEST(AttachmentTest, CleanedNames) {
    // Path separators, drive colons, wildcard and quote characters, and CR and LF are all removed.
    // A name that is empty, "..", or made only of removed characters becomes "_Cosa_".
    const std::pair<const char*, const char*> Names[] = {{"../../etc/passwd", "....etcpasswd"},
                                                         {"C:\\a\\b:c*?.txt", "Cabc.txt"},
                                                         {"..", "_Cosa_"},
                                                         {"", "_Cosa_"},
                                                         {"<|>\"", "_Cosa_"},
                                                         {"ok name.pdf", "ok name.pdf"},
                                                         {"line\r\nbreak", "linebreak"}};
    for (auto [In, Out] : Names) EXPECT_EQ(ZYNCleanAttachmentName(In), Out) << In;
}

// Messages and the component keep the account they came from; freeing the account, or the
// holder with all its accounts, leaves them usable: the link reads nil and nothing works on
// freed memory (the address sanitizer build checks the last part).
TEST(Pop3Test, MessagesOutliveTheirAccountsAndHolder) {
    SKIP_WITHOUT_POP3();
    mailtest::TPop3Server Server(Mailbox());
    TPopFixture F(Server.Port());
    F.Account->SetHeaderOnly(true);
    // A second holder on the heap, with a copy of the fixture's account, so the test can free it
    // while the component and its messages still exist.
    auto* Holder = new TZYNAccountHolder(nullptr);
    TZYNMailAccount* Account = Holder->GetAccounts()->Add();
    Account->Assign(F.Account);
    Account->SetProgressStep(10);
    F.Pop.SetAccountInfo(Holder);
    ASSERT_TRUE(F.Pop.Execute());
    ASSERT_EQ(F.Pop.GetMessages()->GetCount(), 3);
    EXPECT_EQ(F.Message(1)->GetAccount(), Account);

    // One account freed on its own.
    ASSERT_TRUE(Holder->GetAccounts()->Delete(0));
    EXPECT_EQ(F.Message(1)->GetAccount(), nullptr);
    EXPECT_EQ(F.Pop.GetCurrentAccount(), nullptr);
    EXPECT_FALSE(F.Pop.DownloadMessage(1));
    F.Pop.EraseMessage(0);
    EXPECT_EQ(F.Pop.GetMessages()->GetCount(), 3);

    // The whole holder freed after a session with it.
    Holder->GetAccounts()->Add()->Assign(F.Account);
    F.Pop.GetMessages()->Clear();
    F.Pop.GetRetrievedIDs()->Clear();
    ASSERT_TRUE(F.Pop.Execute());
    ASSERT_EQ(F.Pop.GetMessages()->GetCount(), 3);
    // Deleting the holder must also clear the component's account info.
    delete Holder;
    EXPECT_EQ(F.Pop.GetAccountInfo(), nullptr);
    EXPECT_EQ(F.Message(1)->GetAccount(), nullptr);
    EXPECT_FALSE(F.Pop.DownloadMessage(1));
    F.Pop.EraseMessage(0);
    EXPECT_EQ(F.Pop.GetMessages()->GetCount(), 3);
    // Neither erase reached the server, since no account was left to connect with.
    EXPECT_EQ(Server.MessagesLeft(), 4);
    // The decoders' progress reads the step of the session's account, which is gone.
    std::vector<Word> Progress;
    F.Pop.SetOnDecodeProgress([&](TObject*, Word P, Integer) { Progress.push_back(P); });
    TZYNAttachment* A = F.Message(1)->GetAttachments()->Add("r.bin");
    A->GetEncoded()->SetText(Base64Lines(ReportBytes));
    F.Pop.Base64Decode(A);
    EXPECT_EQ(F.Data(A), ReportBytes);
    // Progress must still reach 100 without an account to supply the step.
    EXPECT_EQ(Progress.back(), 100);
    EXPECT_EQ(F.Errors, std::vector<String>{});
    EXPECT_EQ(F.Exceptions, std::vector<String>{});

    // A holder freed by an event handler while its session runs ends that session.
    Holder = new TZYNAccountHolder(nullptr);
    Holder->GetAccounts()->Add()->Assign(F.Account);
    Holder->GetAccounts()->Add()->Assign(F.Account);
    F.Pop.SetAccountInfo(Holder);
    F.Pop.GetMessages()->Clear();
    F.Pop.GetRetrievedIDs()->Clear();
    // The handler also sets Holder to null, which the check below relies on and which keeps the
    // pointer from being deleted a second time.
    F.Pop.SetAfterRetrieve([&](TObject*, TZYNMessage*) {
        delete Holder;
        Holder = nullptr;
    });
    EXPECT_FALSE(F.Pop.Execute());
    EXPECT_EQ(Holder, nullptr);
    EXPECT_FALSE(F.Pop.GetBusy());
    ASSERT_EQ(F.Pop.GetMessages()->GetCount(), 1);
    EXPECT_EQ(F.Message(0)->GetAccount(), nullptr);
    EXPECT_EQ(F.Exceptions, std::vector<String>{"The account of the session was freed"});
}
