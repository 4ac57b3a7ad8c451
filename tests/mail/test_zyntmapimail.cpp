// Simple mail through the mail-client model: messages end up as files in the client's outbox
// (or with a real SMTP server), logons and dialogs are answered by the scripted user.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/helpers/childprocess.h"

#include "mail/zyntmapimail.h"
#include "platform/win32/libraries.h"
#include "platform/win32/mapi.h"
#include "platform/win32/scripteduser.h"
#include "tests/mail/mailtest.h"
#include "tests/mail/servers.h"

namespace {

// Substring test on the message files and on the event log.
bool Contains(const std::string& Text, const std::string& Part) {
    return Text.find(Part) != std::string::npos;
}

// Each test starts from a freshly installed mail client with the default profile Office and three
// address-book contacts. The scripted user turns any dialog it has no answer for into a test
// failure.
class MapiMailTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZynUseScriptedUser([](const String& Message) { ADD_FAILURE() << Message; });
        ZynMapiInstall();
        ZynMapiSetProfile({"Office", "", "ann@zyn.invalid", "Ann Sender"});
        ZynMapiSetDefaultProfile("Office");
        ZynMapiAddContact("Bob Example", "bob@zyn.invalid");
        ZynMapiAddContact("Carol Example", "carol@zyn.invalid");
        ZynMapiAddContact("Dave", "dave@zyn.invalid");
        // The rebind comes after the client is set up, so the component sees the libraries and
        // profile just installed.
        ZYNRebindMapi();
    }
    void TearDown() override {
        // Every answer queued with ZynWhenModal must have been used, and every name buffer the
        // client handed out must have been freed. The libraries are then reset and rebound, so a
        // test that removed a library or entry point leaves nothing behind.
        EXPECT_EQ(ZynResetScriptedUser(), 0) << "a dialog that was expected never came";
        EXPECT_EQ(ZynMapiOpenBuffers(), 0) << "resolved names not released";
        ZynResetLibraries();
        ZYNRebindMapi();
    }
    // Records every event of the component in order.
    void Watch(TZYNMapiMail& M) {
        // Each handler appends its name and a space, so expected logs are space-separated names
        // with a trailing space.
        auto Note = [this](const std::string& What) {
            return [this, What](TObject*) { Events += What + " "; };
        };
        M.SetBeforeLogon(Note("BeforeLogon"));
        M.SetOnLogonSuccess(Note("LogonSuccess"));
        M.SetOnLogonFailure(
            [this](TObject*, Integer E) { Events += "LogonFailure(" + std::to_string(E) + ") "; });
        M.SetOnMapiNotAvailable(Note("NotAvailable"));
        M.SetAfterSendMail([this](TObject*, TZYNMapiMessage* Mail) {
            Events += "Sent(" + Mail->GetSubject() + ") ";
        });
        M.SetOnSendError([this](TObject*, Integer E, TZYNMapiMessage* Mail) {
            Events += "SendError(" + Mail->GetSubject() + "," + std::to_string(E) + ") ";
        });
        // The delete event comes from the message collection, not from the component, so the
        // sender is checked against GetMessages.
        M.SetOnDeleteMail([this, &M](TObject* Sender, TZYNMapiMessage* Mail) {
            EXPECT_EQ(Sender, M.GetMessages());
            Events += "Deleted(" + Mail->GetSubject() + ") ";
        });
        M.SetAfterExecute(Note("AfterExecute"));
    }
    // Three messages: blind copies and a trailing blank line; a bracketed address the client
    // resolves to a plain one; an attachment with a receipt request.
    void AddThree(TZYNMapiMail& M) {
        // Besides the blank line in To, First's body has a line starting with a dot, which later
        // tests check arrives unchanged; "Carol" in Third is a partial name the client resolves to
        // the Carol Example contact.
        TZYNMapiMessage* A = M.GetMessages()->Add();
        A->SetSubject("First");
        A->GetMessage()->SetText("Hello Bob\n.a line with a dot\n");
        A->GetRecipientsTo()->SetText("Bob Example\n\n");
        A->GetRecipientsCC()->SetText("carol@zyn.invalid");
        A->GetRecipientsBC()->SetText("Dave");
        TZYNMapiMessage* B = M.GetMessages()->Add();
        B->SetSubject("Second");
        B->GetRecipientsTo()->SetText("[smtp:eve@zyn.invalid]");
        TZYNMapiMessage* C = M.GetMessages()->Add();
        C->SetSubject("Third");
        C->SetReceipt(true);
        C->GetRecipientsTo()->SetText("Carol");
        const std::string File = mailtest::WriteFile(mailtest::ScratchDir("att") + "/report.bin",
                                                     mailtest::Pattern(300));
        C->GetAttachments()->Add(File.c_str());
    }
    std::string Events;
};

// Execute logs on, sends each message, then removes the sent ones from the last to the first and
// logs off, which leaves the session handle at 0.
TEST_F(MapiMailTest, ThreeMessagesLandInTheOutboxWithTheirRecipients) {
    TZYNMapiMail M(nullptr);
    Watch(M);
    M.GetSignature()->SetText("-- \nAnn");
    AddThree(M);
    ASSERT_TRUE(M.Execute());
    EXPECT_EQ(Events,
              "BeforeLogon LogonSuccess Sent(First) Sent(Second) Sent(Third) Deleted(Third) "
              "Deleted(Second) Deleted(First) AfterExecute ");
    EXPECT_EQ(M.GetMessages()->GetCount(), 0);
    EXPECT_EQ(M.GetSessionHandle(), 0u);
    // The outbox lists the files in sending order, so the files at indexes 0 to 2 are First,
    // Second and Third.
    const auto Files = ZynMapiMessages(ZynMapiOutbox());
    ASSERT_EQ(Files.size(), 3u);
    const std::string First = mailtest::ReadFile(Files[0]);
    EXPECT_TRUE(Contains(First, "From: \"Ann Sender\" <ann@zyn.invalid>\r\n")) << First;
    // The name typed as a recipient comes back as the contact's display name with its address.
    EXPECT_TRUE(Contains(First, "To: \"Bob Example\" <bob@zyn.invalid>\r\n")) << First;
    EXPECT_TRUE(Contains(First, "Cc: \"Carol Example\" <carol@zyn.invalid>\r\n")) << First;
    EXPECT_TRUE(Contains(First, "Bcc: \"Dave\" <dave@zyn.invalid>\r\n")) << First;
    EXPECT_TRUE(Contains(First, "Subject: First\r\n")) << First;
    // The signature follows the body, and its "-- " line appears as "--=20", with the trailing
    // blank in quoted-printable form.
    EXPECT_TRUE(Contains(First, "Hello Bob\r\n.a line with a dot\r\n--=20\r\nAnn")) << First;
    const std::string Second = mailtest::ReadFile(Files[1]);
    // The bracketed text, without its brackets, becomes the display name, and the part after
    // "smtp:" becomes the address.
    EXPECT_TRUE(Contains(Second, "To: \"smtp:eve@zyn.invalid\" <eve@zyn.invalid>\r\n")) << Second;
    const std::string Third = mailtest::ReadFile(Files[2]);
    EXPECT_TRUE(Contains(Third, "To: \"Carol Example\" <carol@zyn.invalid>\r\n")) << Third;
    EXPECT_TRUE(Contains(Third, "Disposition-Notification-To: ")) << Third;
    EXPECT_TRUE(Contains(Third, "filename=\"report.bin\"")) << Third;
    EXPECT_TRUE(Contains(Third, "AAcOFRwjKjE4P0ZN")) << Third;  // the first bytes, base64
}

// Python's own mail parser reads what the client wrote: the encoded subject, the text with its
// long line, trailing blanks and '=' signs, and the attachment's bytes.
TEST_F(MapiMailTest, AnotherMailReaderDecodesTheStoredMessage) {
    // Skipped where python3 is missing, since the check relies on an independent parser.
    if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "python3 is not installed";
    TZYNMapiMail M(nullptr);
    TZYNMapiMessage* A = M.GetMessages()->Add();
    // The subject mixes non-ASCII bytes with "%" and "=", which both need care in an encoded
    // header.
    const String Subject =
        "Gr\xFC\xDF"
        "e aus K\xF6ln, 50% = half";
    A->SetSubject(Subject);
    const String Long(120, 'x');
    // The body has a blank before a line end, a 120-character line, which is longer than a
    // quoted-printable line may be, and non-ASCII bytes at the end without a final line end.
    A->GetMessage()->SetText("a=b \n" + Long + "\n\xE9t\xE9");
    A->GetRecipientsTo()->SetText("Bob Example");
    const std::string Bytes = mailtest::Pattern(1000, 3);
    A->GetAttachments()->Add(
        mailtest::WriteFile(mailtest::ScratchDir("att") + "/data.bin", Bytes).c_str());
    ASSERT_TRUE(M.Execute());
    const auto Files = ZynMapiMessages(ZynMapiOutbox());
    ASSERT_EQ(Files.size(), 1u);
    // The script prints four kinds of output: the decoded subject as Latin-1 hex, the To header,
    // and for each non-multipart part its filename (or "text") with the decoded payload in hex.
    const std::string Script =
        "import email, sys\n"
        "from email.header import decode_header, make_header\n"
        "m = email.message_from_binary_file(open(sys.argv[1], 'rb'))\n"
        "print(str(make_header(decode_header(m['Subject']))).encode('latin-1').hex())\n"
        "print(m['To'])\n"
        "for p in m.walk():\n"
        "    if p.get_content_maintype() == 'multipart': continue\n"
        "    print(p.get_filename() or 'text', p.get_payload(decode=True).hex())\n";
    const std::string ScriptFile =
        mailtest::WriteFile(mailtest::ScratchDir("py") + "/read.py", Script);
    TChildProcess Python("/usr/bin/python3", {ScriptFile, Files[0].c_str()});
    std::vector<std::string> Out;
    for (std::string Line; Python.ReadLine(Line);) Out.push_back(Line);
    ASSERT_EQ(Python.Wait(), 0);
    // Two lower-case hex digits per byte, the same form Python's bytes.hex() prints, so the lines
    // compare directly.
    auto Hex = [](const std::string& S) {
        std::string H;
        char B[3];
        for (unsigned char C : S) {
            std::snprintf(B, sizeof B, "%02x", C);
            H += B;
        }
        return H;
    };
    // Two header lines plus exactly two parts: the text and the attachment.
    ASSERT_EQ(Out.size(), 4u);
    EXPECT_EQ(Out[0], Hex(Subject));
    EXPECT_EQ(Out[1], "\"Bob Example\" <bob@zyn.invalid>");
    // The reader gives the text with its own line ends, and without the last one.
    EXPECT_EQ(Out[2], "text " + Hex("a=b \n" + Long + "\n\xE9t\xE9"));
    EXPECT_EQ(Out[3], "data.bin " + Hex(Bytes));
}

// Skipped without a local SMTP server; otherwise the client is pointed at it, so sending goes out
// over SMTP instead of staying in the outbox.
TEST_F(MapiMailTest, WithAnSmtpServerTheMessagesReachItsSpool) {
    if (auto Why = mailtest::SmtpServerMissing(); !Why.empty()) GTEST_SKIP() << Why;
    mailtest::TSmtpServer Server;
    ZynMapiSetSmtpServer("127.0.0.1", Server.Port());
    TZYNMapiMail M(nullptr);
    Watch(M);
    AddThree(M);
    ASSERT_TRUE(M.Execute());
    const auto Received = Server.Received();
    ASSERT_EQ(Received.size(), 3u) << Events;
    // The envelope holds the sender, then the To, CC and BCC recipients, in that order.
    const auto Envelope = Server.Envelope(1);
    ASSERT_EQ(Envelope.size(), 4u);
    EXPECT_EQ(Envelope[0], "ann@zyn.invalid");
    EXPECT_EQ(
        std::vector<std::string>(Envelope.begin() + 1, Envelope.end()),
        (std::vector<std::string>{"bob@zyn.invalid", "carol@zyn.invalid", "dave@zyn.invalid"}));
    // Blind copies travel in the envelope only; the line starting with a dot arrives whole.
    EXPECT_FALSE(Contains(Received[0], "Bcc:")) << Received[0];
    EXPECT_TRUE(Contains(Received[0], "\n.a line with a dot")) << Received[0];
    // Delivered messages leave the outbox and are kept in the sent folder, whose stored copy still
    // has the Bcc header that the transmitted one lacks.
    EXPECT_TRUE(ZynMapiMessages(ZynMapiOutbox()).empty());
    ASSERT_EQ(ZynMapiMessages(ZynMapiSentFolder()).size(), 3u);
    EXPECT_TRUE(Contains(mailtest::ReadFile(ZynMapiMessages(ZynMapiSentFolder())[0]), "Bcc: "));
}

// Nothing listens on port 1, so sending fails with code 23; Execute still returns true, and the
// unsent message stays in the collection.
TEST_F(MapiMailTest, AnUnreachableServerKeepsTheMessage) {
    ZynMapiSetSmtpServer("127.0.0.1", 1);
    TZYNMapiMail M(nullptr);
    Watch(M);
    TZYNMapiMessage* A = M.GetMessages()->Add();
    A->SetSubject("Late");
    A->GetRecipientsTo()->SetText("bob@zyn.invalid");
    ASSERT_TRUE(M.Execute());
    EXPECT_TRUE(Contains(Events, "SendError(Late,23)")) << Events;
    EXPECT_EQ(M.GetMessages()->GetCount(), 1);
}

// Big has 1001 recipients. SendMapi sends Small and removes it, then stops at Big with 10 and
// never tries After. A second call fails at Big again without sending Small twice, since it is
// gone. With 1000 recipients, Big and After both go, giving three files.
TEST_F(MapiMailTest, TheRecipientLimitStopsTheRunAndNothingIsSentTwice) {
    TZYNMapiMail M(nullptr);
    Watch(M);
    TZYNMapiMessage* A = M.GetMessages()->Add();
    A->SetSubject("Small");
    A->GetRecipientsTo()->SetText("bob@zyn.invalid");
    TZYNMapiMessage* Big = M.GetMessages()->Add();
    Big->SetSubject("Big");
    String Many;
    for (int I = 0; I < 1001; ++I) Many += "user" + std::to_string(I) + "@zyn.invalid\n";
    Big->GetRecipientsTo()->SetText(Many);
    TZYNMapiMessage* C = M.GetMessages()->Add();
    C->SetSubject("After");
    C->GetRecipientsTo()->SetText("carol@zyn.invalid");
    // SendMapi works inside a session opened by Logon, which is closed with Logoff at the end.
    ASSERT_EQ(M.Logon(), 0);
    EXPECT_EQ(M.SendMapi(), 10);
    EXPECT_EQ(ZynMapiMessages(ZynMapiOutbox()).size(), 1u);
    ASSERT_EQ(M.GetMessages()->GetCount(), 2);
    EXPECT_EQ(M.GetMessages()->GetMessage(0)->GetSubject(), "Big");
    EXPECT_EQ(M.SendMapi(), 10);
    EXPECT_EQ(ZynMapiMessages(ZynMapiOutbox()).size(), 1u);
    // One recipient fewer, and the rest goes.
    Big->GetRecipientsTo()->Delete(0);
    EXPECT_EQ(M.SendMapi(), 0);
    EXPECT_EQ(ZynMapiMessages(ZynMapiOutbox()).size(), 3u);
    M.Logoff();
}

// Recipient lines holding only blanks count as none, so the client opens its send dialog. Answers
// queued with ZynWhenModal are used in order: the first dialog gets a name and Send, the second
// gets Cancel, which gives error 1 and leaves Dropped in the collection.
TEST_F(MapiMailTest, AMessageWithoutRecipientsGoesThroughTheSendDialog) {
    TZYNMapiMail M(nullptr);
    Watch(M);
    TZYNMapiMessage* A = M.GetMessages()->Add();
    A->SetSubject("Open");
    A->GetRecipientsTo()->SetText("\n  \n");
    ZynWhenModal(ZYN_MAPI_SEND_CAPTION).Type("Bob Example").Click("Send");
    TZYNMapiMessage* B = M.GetMessages()->Add();
    B->SetSubject("Dropped");
    ZynWhenModal(ZYN_MAPI_SEND_CAPTION).Click("Cancel");
    ASSERT_TRUE(M.Execute());
    EXPECT_TRUE(Contains(Events, "Sent(Open)")) << Events;
    EXPECT_TRUE(Contains(Events, "SendError(Dropped,1)")) << Events;
    const auto Files = ZynMapiMessages(ZynMapiOutbox());
    ASSERT_EQ(Files.size(), 1u);
    EXPECT_TRUE(Contains(mailtest::ReadFile(Files[0]), "To: \"Bob Example\" <bob@zyn.invalid>"));
    ASSERT_EQ(M.GetMessages()->GetCount(), 1);
}

// A fax without a number fails with 25; with a number it lands in the fax outbox, with the number
// in an X-Fax-Number header and the plain FaxTo name as To, and nothing reaches the mail outbox.
TEST_F(MapiMailTest, FaxesNeedANumberAndGoToTheFaxOutbox) {
    TZYNMapiMail M(nullptr);
    Watch(M);
    TZYNMapiMessage* A = M.GetMessages()->Add();
    A->SetSubject("NoNumber");
    A->SetSendMethod(ccFax);
    A->SetFaxTo("Front desk");
    TZYNMapiMessage* B = M.GetMessages()->Add();
    B->SetSubject("Numbered");
    B->SetSendMethod(ccFax);
    B->SetFaxTo("Front desk");
    B->SetFaxNumber("+49 30 1234567");
    B->GetMessage()->SetText("Please call.");
    ASSERT_TRUE(M.Execute());
    EXPECT_TRUE(Contains(Events, "SendError(NoNumber,25)")) << Events;
    EXPECT_TRUE(Contains(Events, "Sent(Numbered)")) << Events;
    const auto Faxes = ZynMapiMessages(ZynMapiFaxOutbox());
    ASSERT_EQ(Faxes.size(), 1u);
    const std::string Fax = mailtest::ReadFile(Faxes[0]);
    EXPECT_TRUE(Contains(Fax, "X-Fax-Number: +49 30 1234567\r\n")) << Fax;
    EXPECT_TRUE(Contains(Fax, "To: Front desk\r\n")) << Fax;
    EXPECT_TRUE(ZynMapiMessages(ZynMapiOutbox()).empty());
}

// With DefaultProfile off, the named profile is used, and its password makes the client ask in a
// logon dialog. Only one answer is queued, so if the dialog came again after Cancel, the scripted
// user would fail the test; Logon instead returns 1 and fires LogonFailure(1).
TEST_F(MapiMailTest, ACancelledLogonIsNotAskedAgain) {
    ZynMapiSetProfile({"Private", "pw", "ann@zyn.invalid", "Ann"});
    TZYNMapiMail M(nullptr);
    Watch(M);
    M.SetDefaultProfile(false);
    M.SetProfile("Private");
    ZynWhenModal(ZYN_MAPI_LOGON_CAPTION).Click("Cancel");
    EXPECT_EQ(M.Logon(), 1);
    EXPECT_EQ(Events, "BeforeLogon LogonFailure(1) ");
    // The right password in the dialog opens the session.
    Events.clear();
    // Tab moves focus past the first field, so the password is typed into the next one.
    ZynWhenModal(ZYN_MAPI_LOGON_CAPTION).Key(VK_TAB).Type("pw").Click("OK");
    EXPECT_EQ(M.Logon(), 0);
    EXPECT_EQ(Events, "BeforeLogon LogonSuccess ");
    EXPECT_NE(M.GetSessionHandle(), 0u);
}

// The client is made unusable in three ways: library removed, one entry point removed, or client
// uninstalled. The component is rebound after each, so it sees the change.
TEST_F(MapiMailTest, WithoutAUsableClientNothingIsSent) {
    struct TCase {
        const char* Why;
        std::function<void()> Break;
    };
    const TCase Cases[] = {
        {"no library", [] { ZynRemoveLibrary("mapi32.dll"); }},
        {"an entry point missing", [] { ZynRemoveProcAddress("mapi32.dll", "MAPISaveMail"); }},
        {"not configured", [] { ZynMapiUninstall(); }},
    };
    for (const TCase& C : Cases) {
        C.Break();
        ZYNRebindMapi();
        TZYNMapiMail M(nullptr);
        Watch(M);
        AddThree(M);
        Events.clear();
        EXPECT_FALSE(M.GetMapiInstalled()) << C.Why;
        EXPECT_FALSE(M.Execute()) << C.Why;
        // Execute fails without firing any event; only an explicit Logon fires NotAvailable.
        EXPECT_EQ(Events, "") << C.Why;
        EXPECT_NE(M.Logon(), 0) << C.Why;
        EXPECT_EQ(Events, "NotAvailable ") << C.Why;
        // The check is made in design mode, where a missing client raises TZYNExceptunavailable.
        M.SetDesigning(true);
        EXPECT_THROW(M.CheckMAPI(), TZYNExceptunavailable) << C.Why;
        TZYNQuickMail Q(nullptr);
        EXPECT_FALSE(Q.Execute()) << C.Why;
        EXPECT_TRUE(ZynMapiMessages(ZynMapiOutbox()).empty()) << C.Why;
        // Libraries and client are restored before the next case, so each case breaks exactly one
        // thing.
        ZynResetLibraries();
        ZynMapiInstall();
    }
}

// Quick mail reports the client's result in ErrorNo as text: "0" for success and "25" for an
// address it cannot resolve, which also fires OnError once and puts nothing in the outbox.
TEST_F(MapiMailTest, QuickMailReportsWhatTheClientSaid) {
    TZYNQuickMail Q(nullptr);
    EXPECT_EQ(Q.GetToEmailorFaxAddress(), "components@zyn.invalid");
    int Errors = 0;
    Q.SetOnError([&](TObject*) { ++Errors; });
    Q.SetSubject("Hi");
    Q.GetTextToSend()->SetText("One line");
    EXPECT_TRUE(Q.Execute());
    EXPECT_EQ(Q.GetErrorNo(), "0");
    Q.SetToEmailorFaxAddress("not an address");
    EXPECT_FALSE(Q.Execute());
    EXPECT_EQ(Q.GetErrorNo(), "25");
    EXPECT_EQ(Errors, 1);
    const auto Files = ZynMapiMessages(ZynMapiOutbox());
    ASSERT_EQ(Files.size(), 1u);
    EXPECT_TRUE(Contains(mailtest::ReadFile(Files[0]),
                         "To: \"ZYN Mail Components\" <components@zyn.invalid>"));
}

}  // namespace
