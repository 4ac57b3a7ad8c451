// zyndesk's shell commands: opening documents through the verbs, macros, and the logon run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/win32/registry.h"
#include "platform/win32/shellapi.h"
#include "tests/helpers/childprocess.h"
#include "tests/tools/zyndesk/deskrun.h"
#include "tests/helpers/filetext.h"

namespace {

const std::string AppChild = ZYN_APPCHILD;

void SetValue(HKEY Root, const std::string& Key, const std::string& Name, const std::string& Value) {
    // The size includes the terminating NUL, which REG_SZ data carries.
    ASSERT_EQ(RegSetKeyValue(Root, Key.c_str(), Name.c_str(), REG_SZ, Value.c_str(),
                             DWORD(Value.size() + 1)),
              ERROR_SUCCESS);
}

std::string Home() { return std::getenv("HOME"); }

// Polls up to 1000 times at 20 ms, about 20 s, until the report child has written its "state:"
// line.
bool WaitForFile(const std::string& File) {
    for (int I = 0; I < 1000; ++I, usleep(20000))
        if (FileText(File).find("state:") != std::string::npos) return true;
    return false;
}

TEST(ZynDeskShell, OpensADocumentAndHandsItToTheRunningProgram) {
    SetValue(HKEY_CLASSES_ROOT, ".zyk", "", "ZynDesk.Document");
    // The program, the report file and %1 are each quoted, because the document name contains a
    // space.
    SetValue(HKEY_CLASSES_ROOT, "ZynDesk.Document\\shell\\open\\command", "",
             "\"" + AppChild + "\" report \"" + Home() + "/opened\" \"%1\"");
    const std::string Doc = Home() + "/a doc.zyk";
    std::ofstream(Doc) << "x";
    const TDeskRun Started = RunDesk({"open", Doc});
    EXPECT_EQ(Started.Code, 0);
    EXPECT_EQ(Started.Out.rfind("started process ", 0), 0u) << Started.Out;
    ASSERT_TRUE(WaitForFile(Home() + "/opened"));
    // The report starts with "arg:" (4 characters) followed by the exact document path.
    EXPECT_EQ(FileText(Home() + "/opened").substr(0, 4 + Doc.size()), "arg:" + Doc);

    // Once ddeexec and a topic are registered and a server for that topic is running, open hands
    // the macro to it instead of starting a process.
    SetValue(HKEY_CLASSES_ROOT, "ZynDesk.Document\\shell\\open\\ddeexec", "", "[open(\"%1\")]");
    SetValue(HKEY_CLASSES_ROOT, "ZynDesk.Document\\shell\\open\\ddeexec\\topic", "", "Desk");
    TChildProcess Server(AppChild, {"serve", "Desk"});
    std::string Line;
    // Waits for the server's first line so it is listening before open is run.
    ASSERT_TRUE(Server.ReadLine(Line));
    const TDeskRun Handed = RunDesk({"open", Doc});
    EXPECT_EQ(Handed.Code, 0);
    EXPECT_EQ(Handed.Out, "handed to the running program\n");
    ASSERT_TRUE(Server.ReadLine(Line));  // open
    ASSERT_TRUE(Server.ReadLine(Line));
    EXPECT_EQ(Line, "macro:[open(\"" + Doc + "\")]");

    // The service and topic are given in a different letter case and are still accepted; the quit
    // macro ends the server with code 0.
    EXPECT_EQ(RunDesk({"macro", "ZYN_APPCHILD", "desk", "[quit()]"}).Out, "accepted\n");
    EXPECT_EQ(Server.Wait(), 0);
    // The server has quit, so nobody takes the macro.
    EXPECT_EQ(RunDesk({"macro", "zyn_appchild", "Desk", "[quit()]"}).Code, 1);
    EXPECT_EQ(RunDesk({"open", Home() + "/missing.zyk"}).Code, 1);
    // A missing document gives 1, and open with no document is a usage error.
    EXPECT_EQ(RunDesk({"open"}).Code, 2);
}

TEST(ZynDeskShell, ListsTheShellsChangeNotices) {
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST | SHCNF_FLUSH, nullptr, nullptr);
    // The listing shows each notice's event, the sending process id and its path, which is empty
    // for the id-list notice.
    SHChangeNotify(SHCNE_CREATE, SHCNF_PATHA, "/tmp/made here", nullptr);
    const std::string Pid = std::to_string(GetCurrentProcessId());
    EXPECT_EQ(RunDesk({"notices"}).Out,
              "assocchanged\t" + Pid + "\t\ncreate\t" + Pid + "\t/tmp/made here\n");
}

TEST(ZynDeskShell, LogonStartsTheRunEntriesAndRemovesTheOnceEntries) {
    const std::string Key = "Software\\Microsoft\\Windows\\CurrentVersion\\";
    SetValue(HKEY_LOCAL_MACHINE, Key + "Run", "Machine",
             "\"" + AppChild + "\" report \"" + Home() + "/machine\"");
    SetValue(HKEY_CURRENT_USER, Key + "RunOnce", "Once",
             "\"" + AppChild + "\" report \"" + Home() + "/once\"");
    // A Run entry that points at a program that does not exist.
    SetValue(HKEY_CURRENT_USER, Key + "Run", "Broken", Home() + "/no such program");
    const TDeskRun Logon = RunDesk({"logon"});
    EXPECT_EQ(Logon.Code, 1);  // the broken entry
    EXPECT_NE(Logon.Out.find("HKLM\\" + Key + "Run\tMachine\tstarted "), std::string::npos)
        << Logon.Out;
    EXPECT_NE(Logon.Out.find("\tBroken\tfailed"), std::string::npos) << Logon.Out;
    EXPECT_TRUE(WaitForFile(Home() + "/machine"));
    EXPECT_TRUE(WaitForFile(Home() + "/once"));
    // The once entry is gone; the next logon starts the others again.
    const TDeskRun Again = RunDesk({"logon"});
    // The RunOnce entry was removed by the first logon, so the second one does not list it.
    EXPECT_EQ(Again.Out.find("\tOnce\t"), std::string::npos) << Again.Out;
    EXPECT_NE(Again.Out.find("\tMachine\tstarted "), std::string::npos);
}

}  // namespace
