// The RAS manager against the dial-up model: phone books on disk, dials on service threads,
// connections shared with other programs of the session (zyndesk), and the entry dialogs.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/classes/thread.h"
#include "platform/rtl/files.h"
#include "platform/win32/libraries.h"
#include "platform/win32/ras.h"
#include "platform/win32/sysinfo.h"
#include "system/zyntrasdefinition.h"
#include "system/zyntrasmanager.h"
#include "tests/helpers/childprocess.h"
#include "tests/windowfixture.h"

namespace {

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
}

// Runs the GUI thread's work (posted messages and synchronised ticks) until Done or 5 s.
bool PumpUntil(const std::function<bool()>& Done, int TimeoutMs = 5000) {
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    while (!Done()) {
        // The deadline is checked before each round of pumping, so false comes back only once time
        // is up with Done still false.
        if (std::chrono::steady_clock::now() > Deadline) return false;
        // Runs calls queued by worker threads for the GUI thread, waiting up to 5 ms for one,
        // before the window messages are dispatched.
        CheckSynchronize(5);
        ZynPumpMessages();
    }
    return true;
}

void PumpFor(int Ms) {
    // The predicate never holds, so this always pumps for the full Ms and the result is dropped.
    PumpUntil([] { return false; }, Ms);
}

// Runs the zyndesk tool as another program of the session, appending its output lines to Out when
// given, and returns its exit code.
int Desk(const std::vector<std::string>& Args, std::string* Out = nullptr) {
    TChildProcess P(ZYNDESK_EXE, Args);
    std::string Line;
    while (P.ReadLine(Line))
        if (Out) *Out += Line + "\n";
    return P.Wait();
}

// Writes an entry through the model, as another program would.
void MakeEntry(const String& Name, const String& Phone, const String& Book = String()) {
    // Zeroed, so every field but the size and the phone number is empty.
    RASENTRYA E{};
    E.dwSize = RASENTRY_SIZE_V401;
    std::snprintf(E.szLocalPhoneNumber, sizeof E.szLocalPhoneNumber, "%s", Phone.c_str());
    // An empty Book passes null, which selects the default phone book that the tests read back
    // through ZynRasDefaultPhonebook.
    ASSERT_EQ(RasSetEntryProperties(Book.empty() ? nullptr : Book.c_str(), Name.c_str(), &E,
                                    E.dwSize, nullptr, 0),
              0u);
}

class RasManagerTest : public TWindowTest {
protected:
    void TearDown() override {
        // The manager goes first so that no event reaches the fixture while connections are hung
        // up; then every connection left open, including other programs', is closed, and any
        // library or entry point a test removed comes back.
        Manager.reset();
        for (const TZynRasConnection& C : ZynRasConnections()) RasHangUp(C.Handle);
        ZynResetLibraries();
        TWindowTest::TearDown();
    }
    // A manager as a form would load it, recording its events in order.
    TZYNRASManager& Make(Integer CheckStatus = 50) {
        // Replaces any manager from an earlier call. Tests pass a CheckStatus of 60000 where the
        // periodic status check must not take part.
        Manager = std::make_unique<TZYNRASManager>(nullptr);
        TZYNRASManager& M = *Manager;
        M.SetCheckStatus(CheckStatus);
        auto Note = [this](const std::string& What) {
            return [this, What](TObject*) { Record(What); };
        };
        M.SetOnMsgOpenPort(Note("OpenPort"));
        M.SetOnMsgPortOpened(Note("PortOpened"));
        M.SetOnMsgAuthenticate(Note("Authenticate"));
        M.SetOnMsgConnected(Note("MsgConnected"));
        M.SetOnConnected(Note("Connected"));
        M.SetOnDisconnected(Note("Disconnected"));
        M.SetOnConnectFailed(Note("ConnectFailed"));
        M.SetOnUpdate(Note("Update"));
        M.SetOnMsgOther(
            [this](TObject*, Cardinal S) { Record("Other(" + std::to_string(S) + ")"); });
        // OnMsgAny also keeps the bare state numbers so that they can be compared with the model's
        // list of dial states.
        M.SetOnMsgAny([this](TObject*, Cardinal S) {
            States.push_back(S);
            Record("Any(" + std::to_string(S) + ")");
        });
        M.SetOnRASError([this](TObject* Sender, const String& Text, Cardinal Code) {
            ErrorSender = Sender;
            Record("Error(" + std::to_string(Code) + ":" + Text + ")");
        });
        M.SetOnExternalConnect(
            [this](TObject*, const String& Name) { Record("External(" + Name + ")"); });
        M.SetOnConnectionExists(
            [this](TObject*, const String& Name) { Record("Exists(" + Name + ")"); });
        M.SetOnChangeConnection([this](TObject*, const String& Old, const String& New) {
            Record("Change(" + Old + "," + New + ")");
        });
        // Loaded comes after every handler is set, and the events it raises are then dropped so
        // that each test sees only its own.
        M.Loaded();
        Events.clear();
        return M;
    }
    void Record(const std::string& What) {
        // GuiThread is taken when the fixture is built, on the test's thread, so any event from a
        // dial thread sets OffThread.
        if (std::this_thread::get_id() != GuiThread) OffThread = true;
        Events.push_back(What);
    }
    bool Saw(const std::string& What) const {
        return std::find(Events.begin(), Events.end(), What) != Events.end();
    }
    std::string All() const {
        std::string S;
        for (const auto& E : Events) S += E + " ";
        return S;
    }

    std::unique_ptr<TZYNRASManager> Manager;
    std::vector<std::string> Events;
    std::vector<Cardinal> States;
    TObject* ErrorSender = nullptr;
    bool OffThread = false;
    std::thread::id GuiThread = std::this_thread::get_id();
};

TEST_F(RasManagerTest, WithoutTheLibraryNothingIsDialledAndNothingFires) {
    MakeEntry("Office", "555-0100");
    // The library is removed before Make, so the manager never finds RAS at all.
    ZynRemoveLibrary("rasapi32.dll");
    TZYNRASManager& M = Make();
    EXPECT_FALSE(M.GetInstalled());
    EXPECT_EQ(M.GetConnections()->GetCount(), 0);
    // Selecting an entry is ignored when RAS is missing, and the calls that follow fail without
    // raising any event, even after pumping.
    M.SetConnection("Office");
    EXPECT_EQ(M.GetConnection(), "");
    EXPECT_FALSE(M.Connect());
    EXPECT_FALSE(M.GetActive());
    EXPECT_FALSE(M.DeleteEntry("Office"));
    PumpFor(150);
    EXPECT_TRUE(Events.empty()) << All();
    EXPECT_TRUE(ZynRasConnections().empty());
    EXPECT_EQ(M.GetProperties()->GetPhoneNumber(), "");
}

TEST_F(RasManagerTest, AMissingEntryPointIsReportedWithItsOwnCode) {
    MakeEntry("Office", "555-0100");
    // Only the enumeration entry point is gone: RAS counts as installed, but listing the phone
    // book fails with code 201.
    ZynRemoveProcAddress("rasapi32.dll", "RasEnumEntriesA");
    TZYNRASManager& M = Make();
    EXPECT_TRUE(M.GetInstalled());
    M.UpdateRAS();
    EXPECT_TRUE(Saw("Error(201:RAS function does not exist)")) << All();
    EXPECT_EQ(M.GetConnections()->GetCount(), 0);
    // SetError returns true for code 0 and false for any error, which it also reports through
    // OnRASError.
    EXPECT_TRUE(M.SetError(0));
    EXPECT_FALSE(M.SetError(200));
    EXPECT_TRUE(Saw("Error(200:RAS not installed)")) << All();
}

TEST_F(RasManagerTest, DialsThroughEveryStateInTheGuiThreadAndNoticesTheHangUp) {
    MakeEntry("Office", "555-0100");
    TZYNRASManager& M = Make();
    ASSERT_EQ(M.GetConnections()->GetCount(), 1);
    M.SetConnection("Office");
    ASSERT_TRUE(M.Connect());
    ASSERT_TRUE(PumpUntil([&] { return Saw("Connected"); })) << All();
    EXPECT_FALSE(OffThread);
    // The states delivered match the model's full sequence, in order, and every handler ran on the
    // GUI thread.
    EXPECT_EQ(std::vector<Cardinal>(ZynRasDialStates().begin(), ZynRasDialStates().end()), States);
    // Each state's own event comes before OnMsgAny; OnConnected comes last.
    const std::vector<std::string> Head{"OpenPort", "Any(0)", "PortOpened", "Any(1)"};
    // State 0 is RASCS_OpenPort, 1 is RASCS_PortOpened and 8192 is RASCS_Connected.
    EXPECT_EQ(std::vector<std::string>(Events.begin(), Events.begin() + 4), Head);
    const std::vector<std::string> Tail{"MsgConnected", "Any(8192)", "Connected"};
    EXPECT_EQ(std::vector<std::string>(Events.end() - 3, Events.end()), Tail);
    EXPECT_TRUE(M.GetActive());
    const auto Open = ZynRasConnections();
    ASSERT_EQ(Open.size(), 1u);
    EXPECT_EQ(Open[0].Entry, "Office");
    EXPECT_EQ(Open[0].State, RASCS_Connected);

    // Dialling again while connected is refused.
    Events.clear();
    EXPECT_FALSE(M.Connect());
    // The refusal reports code 0 with its own text, followed by ConnectFailed.
    EXPECT_EQ(All(), "Error(0:Connection already active) ConnectFailed ");

    Events.clear();
    // Clearing Active hangs up, and the disconnection only arrives while the test pumps.
    M.SetActive(false);
    ASSERT_TRUE(PumpUntil([&] { return Saw("Disconnected"); })) << All();
    EXPECT_FALSE(M.GetActive());
    EXPECT_TRUE(ZynRasConnections().empty());
}

TEST_F(RasManagerTest, ADialThatFailsOnTheWayIsReportedAndHungUp) {
    MakeEntry("Office", "555-0100");
    TZynRasDialScript Script;
    Script.Fails = true;
    // The model stops the dial at the authentication state with error 691.
    Script.FailAt = RASCS_Authenticate;
    Script.Error = ERROR_AUTHENTICATION_FAILURE;
    ZynRasSetDialScript("Office", Script);
    TZYNRASManager& M = Make();
    M.SetConnection("Office");
    ASSERT_TRUE(M.Connect());
    ASSERT_TRUE(PumpUntil([&] { return Saw("ConnectFailed"); })) << All();
    // The last state delivered is the one the dial failed in.
    EXPECT_EQ(States.back(), RASCS_Authenticate);
    EXPECT_TRUE(
        Saw("Error(691:The user name or password is not valid on this remote access "
            "server.)"))
        << All();
    EXPECT_FALSE(Saw("Connected"));
    // After the failure the handle is cleared and the model holds no connection, so nothing is
    // left to report as a disconnection.
    EXPECT_EQ(M.GetConnectionHandle(), nullptr);
    EXPECT_TRUE(ZynRasConnections().empty());
    EXPECT_FALSE(M.GetActive());
    // No disconnection is reported later for the connection that never was.
    PumpFor(200);
    EXPECT_FALSE(Saw("Disconnected"));

    // Once the line is fixed the entry dials again.
    ZynRasClearDialScripts();
    Events.clear();
    // The same manager dials again once the script is gone.
    ASSERT_TRUE(M.Connect());
    EXPECT_TRUE(PumpUntil([&] { return Saw("Connected"); })) << All();
}

TEST_F(RasManagerTest, AHangUpElsewhereEndsADialInProgress) {
    MakeEntry("Office", "555-0100");
    TZynRasDialScript Slow;
    // With 150 ms between states the dial is still in progress when the hang-up comes.
    Slow.StepMs = 150;
    ZynRasSetDialScript("Office", Slow);
    // With status checks 60 s apart, the failure has to arrive through the dial itself within
    // PumpUntil's 5 s.
    TZYNRASManager& M = Make(60000);
    M.SetConnection("Office");
    ASSERT_TRUE(M.Connect());
    ASSERT_TRUE(PumpUntil([&] { return Saw("PortOpened"); })) << All();
    // The hang-up comes from another process, and the dial ends with 631, not with a connection.
    ASSERT_EQ(Desk({"ras", "hangup", "Office"}), 0);
    ASSERT_TRUE(PumpUntil([&] { return Saw("ConnectFailed"); })) << All();
    EXPECT_TRUE(Saw("Error(631:The connection was closed by the user.)")) << All();
    EXPECT_FALSE(Saw("Connected"));
    EXPECT_TRUE(ZynRasConnections().empty());
}

TEST_F(RasManagerTest, AdoptsAConnectionAnotherProgramOpensAndSeesItEnd) {
    MakeEntry("Office", "555-0100");
    MakeEntry("Home", "555-0199");
    TZYNRASManager& M = Make();
    // Two connections of other programs: the first of an entry this phone book lacks.
    ASSERT_NE(ZynRasOpenExternal("Elsewhere"), nullptr);
    std::string Out;
    ASSERT_EQ(Desk({"ras", "open", "Home"}, &Out), 0);
    ASSERT_TRUE(PumpUntil([&] { return Saw("External(Home)"); })) << All();
    // The manager adopts the open connection that matches one of its entries and counts both
    // connections.
    EXPECT_EQ(M.GetActiveConnectionName(), "Home");
    EXPECT_EQ(M.GetConnectionCount(), 2);
    std::string Listed;
    ASSERT_EQ(Desk({"ras", "list"}, &Listed), 0);
    // zyndesk lists connections as tab-separated fields, so the tabs around the name and state pin
    // down whole fields.
    EXPECT_NE(Listed.find("\tHome\tConnected\t"), std::string::npos) << Listed;
    EXPECT_NE(Listed.find("\tElsewhere\tConnected\t"), std::string::npos) << Listed;

    ASSERT_EQ(Desk({"ras", "hangup", "Home"}), 0);
    ASSERT_TRUE(PumpUntil([&] { return Saw("Disconnected"); })) << All();
    EXPECT_EQ(M.GetConnectionHandle(), nullptr);
    // A second hang-up of the same entry fails because nothing of that name is open.
    EXPECT_NE(Desk({"ras", "hangup", "Home"}), 0);
}

TEST_F(RasManagerTest, ListsPhoneBooksAndConnectionsBeyondTheFirstBuffer) {
    // Forty entries and fifteen connections are more than the first buffer the manager uses, so
    // both lists must be read again in full.
    for (int I = 0; I < 40; ++I) MakeEntry("Entry " + std::to_string(I), "555");
    TZYNRASManager& M = Make(60000);
    ASSERT_EQ(M.GetConnections()->GetCount(), 40);
    EXPECT_EQ(M.GetConnections()->Get(39), "Entry 39");
    // Fifteen open connections, only the last of an entry of the list.
    for (int I = 0; I < 14; ++I) ZynRasOpenExternal("Other " + std::to_string(I));
    ZynRasOpenExternal("Entry 39");
    // These values are read at once, without pumping, so the manager asks the model directly
    // rather than waiting for a check.
    EXPECT_TRUE(M.GetConnected());
    EXPECT_EQ(M.GetActiveConnectionName(), "Entry 39");
    EXPECT_EQ(M.GetConnectionCount(), 15);
}

TEST_F(RasManagerTest, PropertiesGoIntoThePhoneBookAndBadAddressesChangeNothing) {
    MakeEntry("Office", "555-0100");
    TZYNRASManager& M = Make(60000);
    M.SetConnection("Office");
    TZYNRASProperties& P = *M.GetProperties();
    P.SetPhoneNumber("555-0123");
    P.SetAreaCode("030");
    P.SetCountryID(49);
    P.SetIPAddress("10.0.0.1");
    P.SetIPAddressDNS("192.168.1.254");
    // Each setter writes straight into the phone book file; the lines below are the entry's
    // section and its keys as the model stores them.
    P.SetNetProtocols(TZYNNetProtocols{npTCPIP, npIPX});
    const std::string Book = ReadFile(ZynRasDefaultPhonebook());
    for (const char* Line : {"[Office]", "PhoneNumber=555-0123", "AreaCode=030", "CountryID=49",
                             "IpAddress=10.0.0.1", "IpDnsAddress=192.168.1.254", "NetProtocols=6"})
        EXPECT_NE(Book.find(Line), std::string::npos) << Line << "\n" << Book;
    EXPECT_EQ(P.GetPhoneNumber(), "555-0123");
    EXPECT_EQ(P.GetIPAddress(), "10.0.0.1");
    EXPECT_EQ(P.GetNetProtocols(), (TZYNNetProtocols{npTCPIP, npIPX}));
    // The country ID and the IP address bring their own options; setting the country ID to 0
    // removes the country option again.
    EXPECT_EQ(P.GetOptions(), (TZYNConnectionOptions{coUseCountryAndAreaCodes, coSpecificIpAddr}));
    P.SetCountryID(0);
    EXPECT_EQ(P.GetOptions(), TZYNConnectionOptions{coSpecificIpAddr});

    const std::string Before = ReadFile(ZynRasDefaultPhonebook());
    // Each bad address, including too few or too many parts, parts out of 0 to 255, letters and
    // the empty text, raises one error with code 0 whose sender is the properties object.
    for (const char* Bad : {"10.0.1", "10.0.0.256", "10.0.0.-1", "a.b.c.d", "10.0.0.1.5", ""}) {
        Events.clear();
        ErrorSender = nullptr;
        P.SetIPAddress(Bad);
        EXPECT_EQ(All(), "Error(0:Invalid IP Address) ") << Bad;
        EXPECT_EQ(ErrorSender, &P) << Bad;
    }
    // A text longer than its field, or one the phone book cannot hold, is refused as well.
    for (const char* Bad : {"12345678901", "03\n[Evil]", "0\x01"}) {
        Events.clear();
        P.SetAreaCode(Bad);
        EXPECT_TRUE(Saw("Error(87:The parameter is incorrect.)")) << All();
    }
    // None of the refused values touched the file or the stored address.
    EXPECT_EQ(ReadFile(ZynRasDefaultPhonebook()), Before);
    EXPECT_EQ(P.GetIPAddress(), "10.0.0.1");
}

TEST_F(RasManagerTest, OptionsKeepTheSystemsOwnBitsAndNothingIsWrittenAfterAFailedRead) {
    // Bit 20 is none of the component's options; bit 15 is the last one it knows of but one.
    std::filesystem::create_directories(ExtractFileDir(ZynRasDefaultPhonebook()).c_str());
    // The file is written by hand so that it holds an option bit and a key the component knows
    // nothing about.
    std::ofstream(ZynRasDefaultPhonebook().c_str())
        << "[Office]\nOptions=1081344\nPhoneNumber=1\nVendorSetting=keep\n";
    TZYNRASManager& M = Make(60000);
    M.SetConnection("Office");
    TZYNRASProperties& P = *M.GetProperties();
    // Only bit 15 maps to an option; bit 20 is not reported.
    EXPECT_EQ(P.GetOptions(), TZYNConnectionOptions{coPromoteAlternates});
    P.SetOptions(TZYNConnectionOptions{coModemLights, coSecureLocalFiles});
    // The written value still holds bit 20 from the file alongside the two options that were set.
    EXPECT_NE(ReadFile(ZynRasDefaultPhonebook()).find("Options=1114368"), std::string::npos)
        << ReadFile(ZynRasDefaultPhonebook());
    EXPECT_EQ(P.GetOptions(), (TZYNConnectionOptions{coModemLights, coSecureLocalFiles}));
    // A setting the model does not know stays as the file had it.
    EXPECT_NE(ReadFile(ZynRasDefaultPhonebook()).find("VendorSetting=keep\n"), std::string::npos);

    // The entry goes behind the component's back: a write must not bring it back.
    std::ofstream(ZynRasDefaultPhonebook().c_str()) << "[Home]\nPhoneNumber=2\n";
    const std::string Before = ReadFile(ZynRasDefaultPhonebook());
    Events.clear();
    P.SetPhoneNumber("555");
    EXPECT_TRUE(Saw("Error(623:The phone book entry cannot be found.)")) << All();
    EXPECT_EQ(ReadFile(ZynRasDefaultPhonebook()), Before);
}

TEST_F(RasManagerTest, DeletingAnEntryReportsWhatHappened) {
    MakeEntry("Office", "555-0100");
    MakeEntry("Home", "555-0199");
    TZYNRASManager& M = Make(60000);
    M.SetConnection("Office");
    std::vector<int> After;
    // AfterDeleteEntry reports one result for each DeleteEntry call, including the cancelled one.
    M.SetAfterDeleteEntry([&](TObject*, bool Success) { After.push_back(Success); });
    bool Allow = false;
    M.SetBeforeDeleteEntry([&](TObject*, bool& DoDelete) { DoDelete = Allow; });

    // A cancel from BeforeDeleteEntry still returns true, leaves both entries, and reports false
    // afterwards.
    EXPECT_TRUE(M.DeleteEntry("Office"));  // cancelled
    EXPECT_EQ(M.GetConnections()->GetCount(), 2);
    Allow = true;
    Events.clear();
    // RAS refuses an unknown entry: the call returns false and reports 623.
    EXPECT_FALSE(M.DeleteEntry("Nowhere"));  // refused by RAS
    EXPECT_TRUE(Saw("Error(623:The phone book entry cannot be found.)")) << All();
    EXPECT_TRUE(M.DeleteEntry("Office"));
    EXPECT_EQ(After, (std::vector<int>{0, 0, 1}));
    // Deleting the selected entry clears the selection and the entry list is read again.
    EXPECT_EQ(M.GetConnection(), "");
    ASSERT_EQ(M.GetConnections()->GetCount(), 1);
    EXPECT_EQ(M.GetConnections()->Get(0), "Home");
    EXPECT_EQ(ReadFile(ZynRasDefaultPhonebook()).find("Office"), std::string::npos);
}

TEST_F(RasManagerTest, TheEntryDialogsKeepCredentialsOutOfThePhoneBook) {
    TZYNRASManager& M = Make(60000);
    std::vector<String> Created;
    M.SetOnNewPhoneEntry([&](TObject*, const String& Name) { Created.push_back(Name); });
    // A name with brackets is refused in the dialog, which stays open for a better one.
    ZynWhenModal(ZYN_RASENTRY_NEW)
        .Type("[bad]")
        .Key(VK_RETURN)
        .Key(VK_BACK)
        .Key(VK_BACK)
        .Key(VK_BACK)
        .Key(VK_BACK)
        .Key(VK_BACK)
        .Type("Home")
        .Key(VK_TAB)
        .Type("555-0199")
        .Key(VK_TAB)
        .Key(VK_TAB)
        .Type("ann")
        .Key(VK_TAB)
        .Type("s3cret pw")
        .Click("OK");
    ASSERT_TRUE(M.CreateEntry());
    EXPECT_EQ(Created, std::vector<String>{"Home"});
    const std::string Book = ReadFile(ZynRasDefaultPhonebook());
    EXPECT_NE(Book.find("PhoneNumber=555-0199"), std::string::npos) << Book;
    // The password goes only into the credentials file, which is readable and writable by its
    // owner alone (0600).
    EXPECT_EQ(Book.find("s3cret"), std::string::npos) << Book;
    EXPECT_EQ(Book.find("[bad]"), std::string::npos) << Book;
    EXPECT_NE(ReadFile(ZynRasCredentialsFile()).find("s3cret pw"), std::string::npos);
    EXPECT_EQ(RasDetail::FileMode(ZynRasCredentialsFile()), 0600);
    // Selecting the entry reads the user name and password back from that file.
    M.SetConnection("Home");
    EXPECT_EQ(M.GetUserName(), "ann");
    EXPECT_EQ(M.GetPassword(), "s3cret pw");

    // Editing: the phone number changes, the cancelled edit changes nothing.
    ZynWhenModal(ZYN_RASENTRY_EDIT).Key(VK_END).Type("9").Click("OK");
    EXPECT_TRUE(M.ConfigureEntry("Home"));
    EXPECT_EQ(M.GetProperties()->GetPhoneNumber(), "555-01999");
    ZynWhenModal(ZYN_RASENTRY_EDIT).Type("0").Click("Cancel");
    EXPECT_FALSE(M.ConfigureEntry("Home"));
    EXPECT_EQ(M.GetProperties()->GetPhoneNumber(), "555-01999");
}

TEST_F(RasManagerTest, StatesWithoutTheirOwnEventAndChangesOfTheSelection) {
    MakeEntry("A", "1");
    TZYNRASManager& M = Make(60000);
    // Posting to the manager's state window stands in for a dial reporting states: 5000 has no
    // event of its own, so OnMsgOther fires before OnMsgAny, while state 1 raises PortOpened
    // first.
    PostMessage(M.GetStateWindow(), ZYN_RASDIALEVENT, 5000, 0);
    PostMessage(M.GetStateWindow(), ZYN_RASDIALEVENT, 1, 0);
    PumpFor(50);
    EXPECT_EQ(All(), "Other(5000) Any(5000) PortOpened Any(1) ");
    Events.clear();
    M.SetConnection("A");
    // The two identical selections together raise a single Change, whose old and new names are
    // both A.
    M.SetConnection("A");
    EXPECT_EQ(All(), "Change(A,A) ");
}

TEST_F(RasManagerTest, DestroyingDoesNotWaitForTheNextTick) {
    // With a 60 s check interval, destruction must still finish in under a second.
    Make(60000);
    const auto Start = std::chrono::steady_clock::now();
    Manager.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(1));
}

TEST(RasDefinitionTest, EverySystemWithRasGetsRecordSizes) {
    struct TCase {
        DWORD Major, Minor, Platform;
        Integer Ver, Dial, Entry;
    };
    // Each case fakes a system version and checks the RAS version number and the two record sizes
    // derived from it; the NT cases share their sizes and differ only in the version number.
    const TCase Cases[] = {
        {4, 10, VER_PLATFORM_WIN32_WINDOWS, 400, 1052, 1768},
        {4, 0, VER_PLATFORM_WIN32_NT, 401, 1060, 1796},
        {5, 0, VER_PLATFORM_WIN32_NT, 500, 1060, 1796},
        {5, 1, VER_PLATFORM_WIN32_NT, 501, 1060, 1796},
    };
    for (const TCase& C : Cases) {
        TZynWindowsVersion V;
        V.Major = C.Major;
        V.Minor = C.Minor;
        V.Platform = C.Platform;
        ZynSetWindowsVersion(V);
        EXPECT_EQ(GetRasWinVer(), C.Ver);
        EXPECT_EQ(GetRasDialParamSize(), C.Dial);
        EXPECT_EQ(GetRasEntrySize(), C.Entry);
    }
}

}  // namespace
