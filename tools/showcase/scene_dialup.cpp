// Dial-up networking and simple mail: an entry made in the entry dialog and dialled through
// every state, and a message sent through the mail client's send dialog into its outbox.
#include <fstream>
#include <sstream>

#include "mail/zyntmapimail.h"
#include "platform/classes/thread.h"
#include "platform/win32/mapi.h"
#include "platform/win32/ras.h"
#include "platform/win32/screen.h"
#include "platform/win32/scripteduser.h"
#include "platform/win32/windowtree.h"
#include "system/zyntrasmanager.h"
#include "tools/showcase/showcase.h"

namespace {

// The step captures R by reference and runs during the modal calls below, while R is still alive.
std::function<void(HWND)> Snapshot(TSceneReport& R, const String& OutDir, const String& Name) {
    return [&R, OutDir, Name](HWND Window) {
        R.Pictures.push_back(Name + ".png");
        R.Check(ZynSaveWindowPNG(Window, OutDir + "/" + Name + ".png"), Name + ".png written");
        R.Text += Name + ":\n" + ZynWindowTreeText(Window) + "\n";
    };
}

// The whole file is read as bytes; a file that cannot be opened gives an empty string.
String FileText(const String& Path) {
    std::ifstream In(Path.c_str(), std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
}

void DialUp(TSceneReport& R, const String& OutDir) {
    TZYNRASManager Ras(nullptr);
    Ras.SetCheckStatus(100);
    Ras.Loaded();
    String Created;
    Ras.SetOnNewPhoneEntry([&](TObject*, const String& Name) { Created = Name; });
    // The entry dialog is filled in by tab order; the double Tab passes over one field without
    // typing into it.
    ZynWhenModal(ZYN_RASENTRY_NEW)
        .Type("Office")
        .Key(VK_TAB)
        .Type("+49 30 555 0100")
        .Key(VK_TAB)
        .Key(VK_TAB)
        .Type("ann")
        .Key(VK_TAB)
        .Type("secret")
        .Inspect(Snapshot(R, OutDir, "rasentry"))
        .Click("OK");
    // CreateEntry blocks while the dialog is open; Created is set only through OnNewPhoneEntry.
    R.Check(Ras.CreateEntry() && Created == "Office", "the entry dialog made the entry Office");
    // Only the first 200 characters of the phone book go into the report.
    R.Text += "phone book " + ZynRasDefaultPhonebook() + ":\n" +
              FileText(ZynRasDefaultPhonebook()).substr(0, 200) + "...\n\n";
    // "secret" is the password typed above; it must not appear in the phone-book file.
    R.Check(FileText(ZynRasDefaultPhonebook()).find("secret") == String::npos,
            "the password is not in the phone book");
    // 0600 is octal: read and write for the owner, and nothing for group or others.
    R.Check(RasDetail::FileMode(ZynRasCredentialsFile()) == 0600,
            "the credentials file is readable by its owner only");

    Ras.SetConnection("Office");
    String States;
    bool Connected = false;
    Ras.SetOnMsgAny([&](TObject*, Cardinal S) { States += ZynRasStateName(S) + " "; });
    Ras.SetOnConnected([&](TObject*) { Connected = true; });
    R.Check(Ras.Connect(), "dialling started");
    // The state events arrive from the dial's service thread through CheckSynchronize, so the loop
    // alternates it with message pumping and gives up after 500 rounds if Connected never fires.
    for (int I = 0; I < 500 && !Connected; ++I) {
        CheckSynchronize(5);
        ZynPumpMessages();
    }
    R.Check(Connected, "the dial reached Connected");
    R.Text += "dialling states: " + States + "\n\n";
    // The line is dropped before the mail part runs.
    Ras.Disconnect();
}

void SendMail(TSceneReport& R, const String& OutDir) {
    // The profile, default and contact are set up first and then rebound, so the mail component
    // sees them.
    ZynMapiInstall();
    ZynMapiSetProfile({"Office", "", "ann@zyn.invalid", "Ann Sender"});
    ZynMapiSetDefaultProfile("Office");
    ZynMapiAddContact("Bob Example", "bob@zyn.invalid");
    ZYNRebindMapi();
    TZYNMapiMail Mail(nullptr);
    TZYNMapiMessage* M = Mail.GetMessages()->Add();
    M->SetSubject("Minutes of Monday");
    M->SetDialog(true);
    M->GetRecipientsTo()->SetText("Bob");
    M->GetMessage()->SetText("Hello Bob,\nthe minutes are attached to the wiki page.\nAnn");
    // One Tab leaves the first field, and the next field gets the extra address before Send.
    ZynWhenModal(ZYN_MAPI_SEND_CAPTION)
        .Key(VK_TAB)
        .Type("carol@zyn.invalid")
        .Inspect(Snapshot(R, OutDir, "mapisend"))
        .Click("Send");
    // A successful send is expected to empty the component's message list, hence the count of 0.
    R.Check(Mail.Execute() && Mail.GetMessages()->GetCount() == 0, "the message was sent");
    const auto Files = ZynMapiMessages(ZynMapiOutbox());
    R.Check(Files.size() == 1, "one message in the outbox");
    // The file is shown only if one exists, so a failed send does not index an empty list.
    if (!Files.empty()) R.Text += Files[0] + ":\n" + FileText(Files[0]) + "\n";
}

TSceneRegistration Scene{
    "Dial-up networking and simple mail",
    "The RAS manager creates a phone-book entry through the entry dialog (the password goes to "
    "a private credentials file) and dials it through every state on the dial's service thread; "
    "the MAPI component sends a message through the mail client's send dialog, which writes it "
    "to the outbox as an RFC 5322 file.",
    "docs/ras.md", [](TSceneReport& R, const String& OutDir) {
        ZynUseScriptedUser([&R](const String& Message) { R.Check(false, Message); });
        ZynRepaintScreen();
        DialUp(R, OutDir);
        SendMail(R, OutDir);
        // A nonzero count from the reset fails the check.
        R.Check(ZynResetScriptedUser() == 0, "every dialog came");
    }};

}  // namespace
