// The application starter: verbs, the list, and starting real programs through the shell.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/rtl/cmdline.h"
#include "platform/vcl/ddeman.h"
#include "platform/win32/registry.h"
#include "system/zyntappstarter.h"
#include "tests/helpers/filetext.h"

namespace {

const std::string AppChild = ZYN_APPCHILD;

// Sets the default value under HKEY_CLASSES_ROOT, counting the terminating null in the size. A
// failing ASSERT ends only this helper, not the calling test.
void SetClassValue(const std::string& Key, const std::string& Value) {
    ASSERT_EQ(RegSetKeyValue(HKEY_CLASSES_ROOT, Key.c_str(), "", REG_SZ, Value.c_str(),
                             DWORD(Value.size() + 1)),
              ERROR_SUCCESS);
}

std::string Home() { return std::getenv("HOME"); }

TEST(AppStarter, StylesGiveTheirVerbsAndItemsNameThemselves) {
    TZYNAppStarter Starter(nullptr);
    TZYNStartableItem* Item = Starter.GetPrograms()->Add();
    // An item without a file shows this placeholder.
    EXPECT_EQ(Item->GetDisplayName(), "Program not configured");
    // osDefault has an empty verb and osConfigure shares "open"; letter case is as the item
    // returns it.
    const std::pair<TZYNExeStyle, const char*> Verbs[] = {
        {osDefault, ""},  {osOpen, "open"}, {osPrint, "Print"}, {osExplore, "explore"},
        {osNew, "new"},   {osInstall, "Install"}, {osEdit, "edit"}, {osFind, "find"},
        {osTest, "Test"}, {osConfigure, "open"}, {osPlay, "Play"}};
    for (auto [Style, Verb] : Verbs) {
        Item->SetStyle(Style);
        EXPECT_EQ(Item->GetVerb(), Verb);
    }
    Item->SetExeFile("notes.txt");
    // The name is the file followed by the verb of the last style set, osPlay.
    EXPECT_EQ(Item->GetDisplayName(), "notes.txt Play");
    Item->SetWait(true);
    Item->SetWindowstate(wsMaximized);
    TZYNStartableItem* Copy = Starter.GetPrograms()->Add();
    // Assign copies the style, the wait flag and the window state.
    Copy->Assign(Item);
    EXPECT_EQ(Copy->GetVerb(), "Play");
    EXPECT_TRUE(Copy->GetWait());
    EXPECT_EQ(Copy->GetWindowstate(), wsMaximized);
    // Only indices 0 and 1 exist, so 2 throws EListError.
    EXPECT_THROW(Starter.Execute(2), EListError);
}

// A document printed through its class's verb: the program runs with the show command, the
// call waits for it, and its handle is not left open.
TEST(AppStarter, PrintsADocumentThroughItsVerbAndWaits) {
    // The Print command runs the child in report mode, writing to HOME/printed; quotes keep the
    // space in "page one.zyp" inside one argument.
    SetClassValue(".zyp", "ZynTest.Printable");
    SetClassValue("ZynTest.Printable\\shell\\Print\\command",
                  "\"" + AppChild + "\" report \"" + Home() + "/printed\" \"%1\"");
    const std::string Doc = Home() + "/page one.zyp";
    std::ofstream(Doc) << "text";
    TZYNAppStarter Starter(nullptr);
    TZYNStartableItem* Item = Starter.GetPrograms()->Add();
    Item->SetExeFile(Doc);
    Item->SetStyle(osPrint);
    Item->SetWait(true);
    Item->SetWindowstate(wsMinimized);
    // The count is taken before Execute; an equal count afterwards shows the handle that was
    // waited on was closed.
    const size_t Handles = ZynOpenHandleCount();
    EXPECT_TRUE(Starter.Execute(0));
    EXPECT_EQ(FileText(Home() + "/printed"), "arg:" + Doc + "\nshow:2\nstate:wsMinimized\n");
    EXPECT_EQ(ZynOpenHandleCount(), Handles);
}

TEST(AppStarter, NothingStartedIsNoSuccess) {
    TZYNAppStarter Starter(nullptr);
    TZYNStartableItem* Item = Starter.GetPrograms()->Add();
    Item->SetExeFile(Home() + "/no such file.zyp");
    // A missing document and, below, a nonexistent working folder each make Execute return false.
    EXPECT_FALSE(Starter.Execute(0));
    Item->SetExeFile(AppChild);
    Item->SetDefaultPath("/no/such/folder");
    EXPECT_FALSE(Starter.Execute(0));
}

// A document whose program already runs goes to it: nothing to wait for.
TEST(AppStarter, WaitingForADocumentTheRunningProgramTookReturnsAtOnce) {
    SetClassValue(".zyd", "ZynTest.Delivered");
    // The open command would start this test program, but ddeexec with topic Starter sends the
    // open to the DDE server instead.
    SetClassValue("ZynTest.Delivered\\shell\\open\\command", "\"" + ParamStr(0) + "\" \"%1\"");
    SetClassValue("ZynTest.Delivered\\shell\\open\\ddeexec", "[open(\"%1\")]");
    SetClassValue("ZynTest.Delivered\\shell\\open\\ddeexec\\topic", "Starter");
    TDdeServerConv Server(nullptr);
    std::vector<String> Macros;
    Server.SetOnExecuteMacro([&](TObject*, TStrings* Msg) { Macros.push_back(Msg->Get(0)); });
    Server.SetTopic("Starter");
    // The server must serve the topic before Execute, or the shell would fall back to the command.
    ASSERT_TRUE(Server.GetServing()) << Server.GetServeError();
    const std::string Doc = Home() + "/taken.zyd";
    std::ofstream(Doc) << "text";
    TZYNAppStarter Starter(nullptr);
    TZYNStartableItem* Item = Starter.GetPrograms()->Add();
    Item->SetExeFile(Doc);
    Item->SetWait(true);
    EXPECT_TRUE(Starter.Execute(0));
    // Exactly one macro arrives, with %1 replaced by the path; Execute returned true although Wait
    // was set and no process was started.
    EXPECT_EQ(Macros, (std::vector<String>{"[open(\"" + Doc + "\")]"}));
}

}  // namespace
