// File associations of the application manager: the registry layout, what may and may not be
// written, the macro server and the editor dialog.
#include <gtest/gtest.h>

#include "platform/classes/registry.h"
#include "platform/vcl/forms.h"
#include "platform/win32/scripteduser.h"
#include "system/zyntappmanager.h"
#include "tests/system/pump.h"
#include "tests/windowfixture.h"

namespace {

// Reads the default value of a key under HKEY_CLASSES_ROOT into a zeroed 1024-byte buffer. A
// failed query gives "<missing>", so a test can tell a key that is absent from one that exists
// with an empty value, which comes back as "".
String ClassValue(const String& Key) {
    char Buffer[1024] = {};
    DWORD Size = sizeof Buffer, Type = 0;
    if (ZynRegQueryKeyValue(HKEY_CLASSES_ROOT, Key.c_str(), "", &Type,
                            reinterpret_cast<Byte*>(Buffer), &Size) != ERROR_SUCCESS)
        return "<missing>";
    return Buffer;
}

// Writes Value as the key's default REG_SZ value. The size passed counts the terminating null,
// hence the +1. The ASSERT stops the calling test if the write fails.
void SetClassValue(const String& Key, const String& Value) {
    ASSERT_EQ(RegSetKeyValue(HKEY_CLASSES_ROOT, Key.c_str(), "", REG_SZ, Value.c_str(),
                             DWORD(Value.size() + 1)),
              ERROR_SUCCESS);
}

// The editor form whose window is up.
TZYNAssociationsDlg* EditorOf(HWND Window) {
    // Walks every form on the screen and matches it by window handle. The dynamic_cast yields
    // nullptr when the matching form is not the associations dialog.
    for (Integer I = 0; I < Screen->GetFormCount(); ++I)
        if (Screen->GetForm(I)->GetHandle() == Window)
            return dynamic_cast<TZYNAssociationsDlg*>(Screen->GetForm(I));
    // No form owns that handle.
    return nullptr;
}

// Each test gets a form that owns a TZYNAppManager, plus that manager's associations object and
// its document class name. TearDown deletes only Form. Manager and Assoc were created with Form as
// owner and are not deleted here.
struct AssociationsTest : TWindowTest {
    void SetUp() override {
        TWindowTest::SetUp();
        // The thread count is taken before the manager exists, and TearDown hands it to
        // WaitForRegistryThread.
        Threads = ThreadCount();
        Form = new TForm(Application, 0);
        Manager = new TZYNAppManager(Form);
        Assoc = Manager->GetAssociations();
        Class = TZYNAssociations::DocumentClass();
    }
    void TearDown() override {
        delete Form;
        // Queued synchronized calls are serviced before the wait. A background thread that is
        // blocked handing work to the main thread can then end.
        CheckSynchronize(0);
        WaitForRegistryThread(Threads);
        TWindowTest::TearDown();
    }
    int Threads = 0;
    TForm* Form = nullptr;
    TZYNAppManager* Manager = nullptr;
    TZYNAssociations* Assoc = nullptr;
    String Class;
};

// ".log" without the "*" is written just like "*.txt". Icon 3 becomes "Exe,3". The unique name
// becomes the ddeexec topic.
TEST_F(AssociationsTest, ApplyAllWritesTheDocumentClassForEachExtension) {
    EXPECT_EQ(Class, "test_system.Document");
    Assoc->SetExtensions("Text files:*.txt|Log files:.log|Unended:.zzz");
    Assoc->SetIconID(3);
    Assoc->SetDDEUniqueName("Docs Topic");
    // Taken before ApplyAll so that only the notices from this call are counted: exactly one
    // SHCNE_ASSOCCHANGED.
    const size_t NoticesBefore = ZynShellNotices().size();
    EXPECT_TRUE(Assoc->ApplyAll());
    const String Exe = Application->GetExeName();
    EXPECT_EQ(ClassValue(".txt"), Class);
    EXPECT_EQ(ClassValue(".log"), Class);
    EXPECT_EQ(ClassValue(".zzz"), "<missing>");  // no closing '|'
    EXPECT_EQ(ClassValue(Class), Application->GetTitle());
    EXPECT_EQ(ClassValue(Class + "\\DefaultIcon"), Exe + ",3");
    EXPECT_EQ(ClassValue(Class + "\\shell\\open\\command"), "\"" + Exe + "\" \"%1\"");
    EXPECT_EQ(ClassValue(Class + "\\shell\\open\\ddeexec"), "[open(\"%1\")]");
    EXPECT_EQ(ClassValue(Class + "\\shell\\open\\ddeexec\\topic"), "Docs Topic");
    const auto Notices = ZynShellNotices();
    ASSERT_EQ(Notices.size(), NoticesBefore + 1);
    EXPECT_EQ(Notices.back().EventId, SHCNE_ASSOCCHANGED);
}

// An association that is not a plain extension would become the path of some other key: it
// is left out, the others are written, and the result says something was left out.
TEST_F(AssociationsTest, OnlyExtensionsBecomeKeys) {
    // Values that belong to other keys. An entry naming them as its extension must leave them
    // untouched.
    SetClassValue("txtfile\\shell\\open\\command", "editor %1");
    SetClassValue("*", "everything");
    // Of these five entries only "*.good" is a plain extension. "*", a key path, "**.x" and a bare
    // "." are all refused.
    Assoc->SetExtensions("All:*|Path:txtfile\\shell\\open\\command|Star:**.x|Bare:.|Good:*.good|");
    // The result is false because entries were skipped, even though ".good" was still written.
    EXPECT_FALSE(Assoc->ApplyAll());
    EXPECT_EQ(ClassValue("txtfile\\shell\\open\\command"), "editor %1");
    EXPECT_EQ(ClassValue("*"), "everything");
    EXPECT_EQ(ClassValue("*.x"), "<missing>");
    EXPECT_EQ(ClassValue(".good"), Class);
}

TEST_F(AssociationsTest, DeleteAllAndGetAllLeaveOtherProgramsExtensionsAlone) {
    Assoc->SetExtensions("Text:*.txt|Log:.log|");
    ASSERT_TRUE(Assoc->ApplyAll());
    SetClassValue(".log", "other.Document");  // another program took .log since
    // ".log" now points at another class and ".nev" was never written. Only the entry whose
    // extension still points at Class is returned.
    EXPECT_EQ(Assoc->GetAll("Text:*.txt|Log:.log|Never:.nev|"), "Text:*.txt|");
    EXPECT_TRUE(Assoc->DeleteAll("Text:*.txt|Log:.log|"));
    // DeleteAll empties the extension's default value rather than removing the key, so the read
    // gives "" and not "<missing>".
    EXPECT_EQ(ClassValue(".txt"), "");
    EXPECT_EQ(ClassValue(".log"), "other.Document");
    EXPECT_EQ(ClassValue(Class), Application->GetTitle());  // the class stays
}

// A line parses only as '[' name '(' quoted argument ')' ']', with nothing tested after ']'
// ("tail" is ignored). An unquoted or unterminated argument fails, as do an empty name and a space
// before '(' or before ']'. The name's case is kept ("Open").
TEST(AssociationMacros, ParseTable) {
    struct Case {
        const char* Line;
        bool Parses;
        const char* Command;
        const char* Argument;
    } Cases[] = {
        {"[open(\"C:\\x.txt\")]", true, "open", "C:\\x.txt"},
        {"[refresh()]", true, "refresh", ""},
        {"[Open(\"/my docs/a b.txt\")]tail", true, "Open", "/my docs/a b.txt"},
        {"[open(a.txt)]", false, "", ""},
        {"[open(\"a.txt\"]", false, "", ""},
        {"[open(\"a.txt)]", false, "", ""},
        {"open(\"a\")", false, "", ""},
        {"[(\"a\")]", false, "", ""},
        {"[open (\"a\")]", false, "", ""},
        {"[open(\"a\") ]", false, "", ""},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Line);
        String Command, Argument;
        // ASSERT ends the loop at the first line whose accept/reject result is wrong.
        ASSERT_EQ(ZYNParseMacro(C.Line, Command, Argument), C.Parses);
        // Command and Argument are only checked for lines that parse.
        if (!C.Parses) continue;
        EXPECT_EQ(Command, C.Command);
        EXPECT_EQ(Argument, C.Argument);
    }
}

// The macro server answers to the program's name and DDEUniqueName, whatever text that holds,
// and follows a rename.
TEST_F(AssociationsTest, MacrosFromAnotherConversationBecomeEvents) {
    std::vector<String> Seen;
    // Both macro handlers must report Assoc as sender, while OnDDEOpen reports the server object.
    Manager->SetOnFileOpen([&](TObject* Sender, const String& File) {
        EXPECT_EQ(Sender, Assoc);
        Seen.push_back("open " + File);
    });
    Manager->SetOnDDEMacro([&](TObject* Sender, const String& Command, const String& Argument) {
        EXPECT_EQ(Sender, Assoc);
        Seen.push_back(Command + " " + Argument);
    });
    int Opened = 0;
    Manager->SetOnDDEOpen([&](TObject* Sender) {
        EXPECT_EQ(Sender, Assoc->GetServer());
        ++Opened;
    });
    Assoc->SetDDEUniqueName("My App: Docs/1");
    TDdeClientConv Client(nullptr);
    // The topic differs from the unique name only in case and the link still succeeds, so topics
    // are matched without regard to case.
    ASSERT_TRUE(Client.SetLink(TZYNAssociations::ExeBase(), "my app: docs/1"));
    // The expected "open /tmp/a b.txt" is lowercase, while the macro handler would have kept
    // "Open". So an open macro reaches only OnFileOpen, "print" reaches OnDDEMacro, and the line
    // that is not a macro is dropped.
    EXPECT_TRUE(Client.ExecuteMacro("[Open(\"/tmp/a b.txt\")]\r\n[print(\"x\")]\r\nnot a macro", false));
    EXPECT_EQ(Seen, (std::vector<String>{"open /tmp/a b.txt", "print x"}));
    // One conversation, one OnDDEOpen, however many macros it carries.
    EXPECT_EQ(Opened, 1);
    Client.CloseLink();

    // After the rename the old topic is refused and only the new one is served.
    Assoc->SetDDEUniqueName("Renamed");
    EXPECT_FALSE(Client.SetLink(TZYNAssociations::ExeBase(), "My App: Docs/1"));
    EXPECT_TRUE(Client.SetLink(TZYNAssociations::ExeBase(), "Renamed"));
}

// With no list stored yet the dialog shows Extensions; cancelled, it applies that list again.
TEST_F(AssociationsTest, TheEditorShowsTheBuiltInListWhenNoneIsStored) {
    Assoc->SetExtensions("Text:*.txt|Log:.log|");
    ASSERT_TRUE(Assoc->ApplyAll());
    String Shown;
    // The modal watcher is armed before ShowAssociations, which does not return until the dialog
    // closes. Inspect runs while the dialog is up, then Cancel is clicked.
    ZynWhenModal("Associations Editor")
        .Inspect([&](HWND Window) {
            auto* Dialog = EditorOf(Window);
            ASSERT_NE(Dialog, nullptr);
            // Row 0 holds the column headings, so the first entry sits in row 1 and ".log" in row
            // 2.
            EXPECT_EQ(Dialog->GetGrid()->GetCells(0, 0), "Name (eg. Text Files)");
            // ".log" is shown as "*.log": the dialog writes every extension in the "*." form.
            EXPECT_EQ(Dialog->GetGrid()->GetCells(1, 2), "*.log");
            Shown = Dialog->GetList();
            // The list was taken out of the registry while the dialog is up.
            EXPECT_EQ(ClassValue(".txt"), "");
        })
        .Click("&Cancel");
    // Cancel returns false but writes the shown list back. Afterwards .txt points at Class again
    // and Extensions holds the normalized list.
    EXPECT_FALSE(Manager->ShowAssociations());
    EXPECT_EQ(Shown, "Text:*.txt|Log:*.log|");
    EXPECT_EQ(ClassValue(".txt"), Class);
    EXPECT_EQ(Assoc->GetExtensions(), "Text:*.txt|Log:*.log|");
}

TEST_F(AssociationsTest, TheEditorStoresTheAcceptedList) {
    Assoc->SetExtensions("Text:*.txt|");
    ASSERT_TRUE(Assoc->ApplyAll());
    ZynWhenModal("Associations Editor")
        .Inspect([&](HWND Window) {
            auto* Dialog = EditorOf(Window);
            ASSERT_NE(Dialog, nullptr);
            // Cells are addressed as (column, row). Row 2 is the first free row below the single
            // "Text" entry.
            Dialog->GetGrid()->SetCells(0, 2, "Notes");
            Dialog->GetGrid()->SetCells(1, 2, "*.note");
        })
        .Click("Ok");
    // Ok returns true. The accepted list goes into Extensions and into the "Associations" value
    // under the class key, and its new extension is registered.
    EXPECT_TRUE(Manager->ShowAssociations());
    EXPECT_EQ(Assoc->GetExtensions(), "Text:*.txt|Notes:*.note|");
    TRegistry Reg;
    Reg.SetRootKey(HKEY_CLASSES_ROOT);
    ASSERT_TRUE(Reg.OpenKeyReadOnly(Class));
    EXPECT_EQ(Reg.ReadString("Associations"), "Text:*.txt|Notes:*.note|");
    EXPECT_EQ(ClassValue(".note"), Class);
}

TEST_F(AssociationsTest, TheDesignerCreatesNoKey) {
    // The fixture's form is replaced by one in design mode, and TearDown deletes the replacement.
    // Manager and Assoc from SetUp went with the old form and are not used again.
    delete Form;
    Form = new TForm(Application, 0);
    Form->SetDesigning(true);
    auto* Designed = new TZYNAppManager(Form);
    // A manager on a designing form has no DDE server.
    EXPECT_EQ(Designed->GetAssociations()->GetServer(), nullptr);
    Designed->GetAssociations()->SetExtensions("Text:*.txt|");
    ZynWhenModal("Associations Editor").Click("Ok");
    // Ok still reports true, yet neither the class key nor any extension key is written.
    EXPECT_TRUE(Designed->ShowAssociations());
    EXPECT_EQ(ClassValue(Class), "<missing>");
    EXPECT_EQ(ClassValue(".txt"), "<missing>");
}

}  // namespace
