// Starting documents through the file types of the registry, and the macro channel between
// processes, with real processes of a class-library program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <list>

#include "platform/classes/thread.h"
#include "platform/rtl/strings.h"
#include "platform/vcl/ddeman.h"
#include "platform/win32/process.h"
#include "platform/win32/shellapi.h"
#include "tests/helpers/childprocess.h"
#include "tests/helpers/filetext.h"

namespace {

// AppChild holds the child program's path, set through ZYN_APPCHILD, and every registered command
// starts with it quoted. Service is the name under which the tests below reach that child's macro
// server with ZynDdeExecute.
const std::string AppChild = ZYN_APPCHILD;
const std::string Service = "zyn_appchild";

// Writes Value as the default value of Key under HKEY_CLASSES_ROOT. The size counts the closing
// null, so "print" is stored as 6 bytes. A failed ASSERT inside this void helper returns only from
// the helper, not from the calling test.
void SetClassValue(const std::string& Key, const std::string& Value) {
    ASSERT_EQ(RegSetKeyValue(HKEY_CLASSES_ROOT, Key.c_str(), "", REG_SZ, Value.c_str(),
                             DWORD(Value.size() + 1)),
              ERROR_SUCCESS);
}

// Every document, report and log path the tests build lives under HOME.
std::string Home() { return std::getenv("HOME"); }

// A document of its own type in a folder with a blank in its name.
std::string MakeDocument(const std::string& Name) {
    // The folder is created when missing and the file is rewritten each time, so tests can repeat
    // the same names. The blank in "my docs" puts a blank into every document path passed to a
    // command line.
    const std::string Folder = Home() + "/my docs";
    std::filesystem::create_directories(Folder);
    const std::string Path = Folder + "/" + Name;
    std::ofstream(Path) << "text";
    return Path;
}

// Adds the quotes without escaping anything, so a path with blanks stays one argument on the
// registered command lines.
std::string Quoted(const std::string& S) { return "\"" + S + "\""; }

// Waits until the file holds Text (the child writes it); false after the time-out.
bool WaitForText(const std::string& File, const std::string& Text, int TimeoutMs = 20000) {
    // Polls every 20 ms, so the default 20000 ms gives up to 1000 reads. The text may stand
    // anywhere in the file.
    for (int Waited = 0; Waited < TimeoutMs; Waited += 20) {
        if (FileText(File).find(Text) != std::string::npos) return true;
        Sleep(20);
    }
    return false;
}

// Before each test, ZYN_APPCHILD_LOG names a log that programs started from this process inherit,
// and .zyt is mapped to the class ZynTest.Document. Each test registers that class's verbs itself.
struct ShellExecuteTest : ::testing::Test {
    void SetUp() override {
        Log = Home() + "/appchild.log";
        // The overwrite flag 1 replaces any value already set in the environment.
        setenv("ZYN_APPCHILD_LOG", Log.c_str(), 1);
        SetClassValue(".zyt", "ZynTest.Document");
    }
    // Only the environment is restored; registry values written by a test remain for later tests.
    void TearDown() override { unsetenv("ZYN_APPCHILD_LOG"); }

    // A null Verb asks for the default verb. SEE_MASK_NOCLOSEPROCESS asks for the handle of any
    // started process in hProcess, which the caller must close.
    SHELLEXECUTEINFOA Info(const char* Verb, const std::string& File, int Show = SW_SHOWNORMAL) {
        SHELLEXECUTEINFOA I{};
        I.cbSize = SHELLEXECUTEINFOA_SIZE;
        I.fMask = SEE_MASK_NOCLOSEPROCESS;
        I.lpVerb = Verb;
        // lpFile points into FileHolder, a std::list whose elements never move, so the pointer
        // stays valid while later calls add strings, even when File was a temporary.
        I.lpFile = FileHolder.emplace_back(File).c_str();
        I.nShow = Show;
        return I;
    }
    // Runs the program to its end and closes its handle.
    static void WaitAndClose(HANDLE Process) {
        ASSERT_NE(Process, nullptr);
        EXPECT_EQ(WaitForSingleObject(Process, 20000), WAIT_OBJECT_0);
        CloseHandle(Process);
    }

    std::string Log;
    std::list<std::string> FileHolder;
};

TEST_F(ShellExecuteTest, OpensADocumentThroughItsClassWithTheShowCommand) {
    const std::string Report = Home() + "/report.txt";
    // The document's own name holds quote characters, and the expected report has it arrive
    // unchanged as one argument.
    SetClassValue("ZynTest.Document\\shell\\open\\command",
                  Quoted(AppChild) + " report " + Quoted(Report) + " \"%1\"");
    const std::string Doc = MakeDocument("a \"quoted\" name.zyt");
    // SW_SHOWMINIMIZED is 2, which the child reports as "show:2".
    SHELLEXECUTEINFOA I = Info(nullptr, Doc, SW_SHOWMINIMIZED);
    ASSERT_TRUE(ShellExecuteExA(&I)) << GetLastError();
    // A value above 32 in hInstApp means success; the SE_ERR codes checked in FailuresSayWhy lie
    // at or below it.
    EXPECT_GT(reinterpret_cast<intptr_t>(I.hInstApp), 32);
    WaitAndClose(I.hProcess);
    // The file arrives as one argument, blanks and quotes included; the child's main form
    // starts minimised as asked.
    EXPECT_EQ(FileText(Report), "arg:" + Doc + "\nshow:2\nstate:wsMinimized\n");
}

// Both verbs write a report file named after the verb, so which file exists shows which verb ran.
TEST_F(ShellExecuteTest, ChoosesTheVerb) {
    for (const char* Verb : {"open", "print"})
        SetClassValue(std::string("ZynTest.Document\\shell\\") + Verb + "\\command",
                      Quoted(AppChild) + " report " + Quoted(Home() + "/" + Verb) + " %1");
    const std::string Doc = MakeDocument("plain.zyt");
    struct Case {
        const char* ShellDefault;  // the shell key's default value
        const char* Verb;
        const char* Expected;      // the report written
    } Cases[] = {{"", nullptr, "open"}, {"print", nullptr, "print"}, {"", "PRINT", "print"},
                 {"missing", nullptr, "open"}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.ShellDefault) + "/" + (C.Verb ? C.Verb : "-"));
        SetClassValue("ZynTest.Document\\shell", C.ShellDefault);
        // Both reports are removed first, so a file from an earlier case cannot satisfy this
        // case's check.
        std::filesystem::remove(Home() + "/open");
        std::filesystem::remove(Home() + "/print");
        SHELLEXECUTEINFOA I = Info(C.Verb, Doc);
        ASSERT_TRUE(ShellExecuteExA(&I));
        WaitAndClose(I.hProcess);
        EXPECT_TRUE(std::filesystem::exists(Home() + "/" + C.Expected));
    }
}

TEST_F(ShellExecuteTest, FailuresSayWhy) {
    SetClassValue("ZynTest.Document\\shell\\open\\command", Quoted(AppChild) + " report x %1");
    const std::string Doc = MakeDocument("there.zyt");
    const std::string Unknown = MakeDocument("there.nothing");
    struct Case {
        const char* Name;
        std::string File;
        const char* Verb;
        const char* Directory;
        int ShellError;
        DWORD Error;
    } Cases[] = {
        {"missing file", Home() + "/gone.zyt", nullptr, nullptr, SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
        {"no class", Unknown, nullptr, nullptr, SE_ERR_NOASSOC, DWORD(ERROR_NO_ASSOCIATION)},
        {"no such verb", Doc, "edit", nullptr, SE_ERR_NOASSOC, DWORD(ERROR_NO_ASSOCIATION)},
        {"no folder", Doc, nullptr, "/no/such/folder", SE_ERR_PNF, ERROR_PATH_NOT_FOUND},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        SHELLEXECUTEINFOA I = Info(C.Verb, C.File);
        I.lpDirectory = C.Directory;
        EXPECT_FALSE(ShellExecuteExA(&I));
        EXPECT_EQ(reinterpret_cast<intptr_t>(I.hInstApp), C.ShellError);
        EXPECT_EQ(GetLastError(), C.Error);
        EXPECT_EQ(I.hProcess, nullptr);
    }
    SHELLEXECUTEINFOA Old = Info(nullptr, Doc);
    // Any cbSize other than SHELLEXECUTEINFOA_SIZE is refused with ERROR_INVALID_PARAMETER.
    Old.cbSize = 56;
    EXPECT_FALSE(ShellExecuteExA(&Old));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(ShellExecuteTest, RunsAProgramDirectlyWithItsParameters) {
    const std::string Report = Home() + "/direct.txt";
    // lpFile names the program itself, so no class is looked up. The parameters split like a
    // command line, so the quoted "one two" arrives as one argument. The default SW_SHOWNORMAL
    // shows as "show:1".
    SHELLEXECUTEINFOA I = Info(nullptr, AppChild);
    const std::string Parameters = "report " + Quoted(Report) + " \"one two\" three";
    I.lpParameters = Parameters.c_str();
    ASSERT_TRUE(ShellExecuteExA(&I));
    WaitAndClose(I.hProcess);
    EXPECT_EQ(FileText(Report), "arg:one two\narg:three\nshow:1\nstate:wsNormal\n");
}

// The ddeexec part of a verb: the macro goes to the running program, and no process starts.
TEST_F(ShellExecuteTest, AMacroVerbReachesTheRunningProgramWithoutANewProcess) {
    SetClassValue("ZynTest.Document\\shell\\open\\command", Quoted(AppChild) + " serve Files \"%1\"");
    SetClassValue("ZynTest.Document\\shell\\open\\ddeexec", "[open(\"%1\")]");
    SetClassValue("ZynTest.Document\\shell\\open\\ddeexec\\topic", "Files");
    // The server started here gets no log path; its output is read line by line through Running.
    unsetenv("ZYN_APPCHILD_LOG");
    TChildProcess Running(AppChild, {"serve", "Files"});
    std::string Line;
    // The request is made only after "ready", so it finds the running server instead of starting a
    // second program.
    ASSERT_TRUE(Running.ReadLine(Line));
    ASSERT_EQ(Line, "ready");

    const std::string Doc = MakeDocument("with blank.zyt");
    SHELLEXECUTEINFOA I = Info(nullptr, Doc);
    ASSERT_TRUE(ShellExecuteExA(&I)) << GetLastError();
    EXPECT_EQ(I.hProcess, nullptr);  // nothing started
    // The server reports the link opening, then the macro with %1 replaced by the path (blank kept
    // inside the ddeexec quotes), then the link closing, in that order.
    for (const std::string& Expected :
         std::vector<std::string>{"open", "macro:[open(\"" + Doc + "\")]", "close"}) {
        ASSERT_TRUE(Running.ReadLine(Line));
        EXPECT_EQ(Line, Expected);
    }
    // The [quit()] macro ends the child, which must exit with code 0.
    ZynDdeExecute(Service, "Files", "[quit()]");
    EXPECT_EQ(Running.Wait(), 0);
}

// Without a running server the program starts, with the file on its command line, and then
// receives the macro once its server is up.
TEST_F(ShellExecuteTest, AMacroVerbStartsTheProgramWhenNoneRuns) {
    SetClassValue("ZynTest.Document\\shell\\open\\command", Quoted(AppChild) + " serve Files \"%1\"");
    SetClassValue("ZynTest.Document\\shell\\open\\ddeexec", "[open(\"%1\")]");
    SetClassValue("ZynTest.Document\\shell\\open\\ddeexec\\topic", "Files");
    const std::string Doc = MakeDocument("started.zyt");
    SHELLEXECUTEINFOA I = Info(nullptr, Doc);
    ASSERT_TRUE(ShellExecuteExA(&I)) << GetLastError();
    ASSERT_NE(I.hProcess, nullptr);
    // The child writes its log while this test runs, hence the wait. The expected order shows the
    // file on the command line first, then the server coming up, then the macro arriving. The log
    // is printed on failure.
    EXPECT_TRUE(WaitForText(Log, "arg:" + Doc + "\nready\nopen\nmacro:[open(\"" + Doc + "\")]\n"))
        << FileText(Log);
    // Accepted shows that the program started by the shell serves Service with the topic "Files".
    EXPECT_EQ(ZynDdeExecute(Service, "Files", "[quit()]"), TZynDdeResult::Accepted);
    WaitAndClose(I.hProcess);
}

TEST(ShellNotices, AChangeNoticeIsSeenByTheSession) {
    // Both notices come from this process and are read back in sending order, with event id,
    // sender's process id and, for SHCNF_PATHA, the path. The size check expects these two to be
    // the only notices in the session.
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST | SHCNF_FLUSH, nullptr, nullptr);
    SHChangeNotify(SHCNE_CREATE, SHCNF_PATHA, "/tmp/new file", nullptr);
    const auto Notices = ZynShellNotices();
    ASSERT_EQ(Notices.size(), 2u);
    EXPECT_EQ(Notices[0].EventId, SHCNE_ASSOCCHANGED);
    EXPECT_EQ(Notices[0].ProcessId, GetCurrentProcessId());
    EXPECT_EQ(Notices[1].EventId, SHCNE_CREATE);
    EXPECT_EQ(Notices[1].Path, "/tmp/new file");
}

// ---------------------------------------------------------------------------------------------
// The macro channel

TEST(MacroChannel, OneServerPerServiceAndTopicUntilItsProcessDies) {
    String Error;
    {
        // The names are compared without regard to case, so the second Create fails with an
        // "already running" message, while a different topic succeeds. Leaving the block ends
        // these servers and frees the name again for the Create that follows.
        auto First = TZynDdeServer::Create("Svc", "My Topic/1", Error);
        ASSERT_TRUE(First) << Error;
        // Names compare without regard to case.
        EXPECT_FALSE(TZynDdeServer::Create("SVC", "my topic/1", Error));
        EXPECT_NE(Error.find("already running"), String::npos);
        EXPECT_TRUE(TZynDdeServer::Create("Svc", "Other", Error));
    }
    EXPECT_TRUE(TZynDdeServer::Create("Svc", "My Topic/1", Error)) << Error;

    // A server killed outright leaves its name free at once.
    TChildProcess Child(AppChild, {"serve", "Killed"});
    std::string Line;
    ASSERT_TRUE(Child.ReadLine(Line));
    ASSERT_EQ(Line, "ready");
    // Lower-case "killed" still reaches the child's topic. After Kill, the very next request gets
    // NoServer, and this process can take the name at once.
    EXPECT_EQ(ZynDdeExecute(Service, "killed", "[x()]"), TZynDdeResult::Accepted);
    Child.Kill();
    EXPECT_EQ(ZynDdeExecute(Service, "Killed", "[x()]"), TZynDdeResult::NoServer);
    EXPECT_TRUE(TZynDdeServer::Create(Service, "Killed", Error)) << Error;
}

struct ServerConvTest : ::testing::Test {
    // One last CheckSynchronize pass with no wait runs any calls still queued for the main thread
    // before the next test.
    void TearDown() override { CheckSynchronize(0); }
};

// A server of this very process, reached from the GUI thread: the client keeps the server's
// calls running while it waits.
TEST_F(ServerConvTest, ServesItsNameAsTopicAndFollowsARename) {
    TDdeServerConv Conv(nullptr);
    std::vector<String> Seen;
    // Each line of a macro reaches the handler as a separate string, so the two calls below give
    // three strings.
    Conv.SetOnExecuteMacro([&](TObject* Sender, TStrings* Msg) {
        EXPECT_EQ(Sender, &Conv);
        for (Integer I = 0; I < Msg->GetCount(); ++I) Seen.push_back(Msg->Get(I));
    });
    int Opened = 0, Closed = 0;
    Conv.SetOnOpen([&](TObject*) { ++Opened; });
    Conv.SetOnClose([&](TObject*) { ++Closed; });
    Conv.SetName("First");
    ASSERT_TRUE(Conv.GetServing()) << Conv.GetServeError();

    TDdeClientConv Client(nullptr);
    // The topic is the conversation's name, matched without regard to case.
    ASSERT_TRUE(Client.SetLink(DdeServiceName(), "first"));
    EXPECT_TRUE(Client.ExecuteMacro("[a(\"1\")]\r\n[b()]", false));
    EXPECT_TRUE(Client.ExecuteMacro("[c()]", false));
    Client.CloseLink();
    // Up to 100 passes of CheckSynchronize(10), about one second, waiting until OnClose has run.
    for (int I = 0; I < 100 && Closed < 1; ++I) CheckSynchronize(10);
    EXPECT_EQ(Seen, (std::vector<String>{"[a(\"1\")]", "[b()]", "[c()]"}));

    Conv.SetName("Second");
    // After the rename the old topic refuses links and the new one accepts them. Each link opens
    // and closes once, giving 2 and 2.
    EXPECT_FALSE(Client.SetLink(DdeServiceName(), "First"));
    ASSERT_TRUE(Client.SetLink(DdeServiceName(), "Second"));
    EXPECT_TRUE(Client.ExecuteMacro("[d()]", false));
    Client.CloseLink();
    for (int I = 0; I < 100 && Closed < 2; ++I) CheckSynchronize(10);
    EXPECT_EQ(Seen.back(), "[d()]");
    EXPECT_EQ(Opened, 2);
    EXPECT_EQ(Closed, 2);
}

TEST_F(ServerConvTest, AConversationWithoutAMacroHandlerRefusesMacros) {
    TDdeServerConv Conv(nullptr);
    Conv.SetName("Deaf");
    TDdeClientConv Client(nullptr);
    ASSERT_TRUE(Client.SetLink(DdeServiceName(), "Deaf"));
    // With no OnExecuteMacro the link still opens, but a macro fails with the result NotProcessed.
    EXPECT_FALSE(Client.ExecuteMacro("[a()]", false));
    EXPECT_EQ(Client.GetLastResult(), TZynDdeResult::NotProcessed);
}

}  // namespace
