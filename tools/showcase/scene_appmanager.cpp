// The application manager's file associations, its editor and the macro server, and the
// application starter with the access-code query.
#include <fstream>
#include <iostream>

#include "dialogs/zyntqueryaccess.h"
#include "platform/classes/registry.h"
#include "platform/rtl/files.h"
#include "platform/vcl/ddeman.h"
#include "platform/win32/screen.h"
#include "platform/win32/scripteduser.h"
#include "platform/win32/windowtree.h"
#include "system/zyntappmanager.h"
#include "system/zyntappstarter.h"
#include "tools/showcase/showcase.h"

namespace {

// Gives the default value of a key under HKEY_CLASSES_ROOT, or "<missing>" when the key cannot be
// opened.
String ClassDefault(const String& Key) {
    TRegistry Reg(KEY_READ);
    Reg.SetRootKey(HKEY_CLASSES_ROOT);
    if (!Reg.OpenKeyReadOnly(Key)) return "<missing>";
    return Reg.ReadString("");
}

// Registers a scene of title, summary, doc page and run function.
TSceneRegistration Associations{
    "Application manager: file associations and the macro server",
    "The manager registers the program for .txt and .log files (an entry that is not an "
    "extension is refused), the scripted user looks at the associations editor and cancels, "
    "and another conversation hands a document to the running program, which fires "
    "OnFileOpen.",
    "docs/appmanager.md", [](TSceneReport& R, const String& OutDir) {
        // A modal window that no script answers becomes a failed check of this scene.
        ZynUseScriptedUser([&R](const String& Message) { R.Check(false, Message); });
        auto* Form = new TForm(Application, 0);
        auto* Manager = new TZYNAppManager(Form);
        TZYNAssociations* Assoc = Manager->GetAssociations();
        // Entries are "description:pattern" and end with "|"; "*" names no extension, so ApplyAll
        // returns false while .txt and .log are still registered.
        Assoc->SetExtensions("Text files:*.txt|Log files:.log|Everything:*|");
        R.Check(!Assoc->ApplyAll(), "ApplyAll reports the entry \"*\" that it left out");
        const String Class = TZYNAssociations::DocumentClass();
        // Lists the two extensions and the document class's open command and its DDE keys.
        for (const String& Key : {String(".txt"), String(".log"), Class + "\\shell\\open\\command",
                                  Class + "\\shell\\open\\ddeexec",
                                  Class + "\\shell\\open\\ddeexec\\topic"})
            R.Text += "HKEY_CLASSES_ROOT\\" + Key + " = " + ClassDefault(Key) + "\n";
        R.Check(ClassDefault(".txt") == Class && ClassDefault(".log") == Class,
                ".txt and .log point to " + Class);
        // The script is queued before the editor opens: when the window comes it is saved as a
        // picture and Cancel is clicked.
        ZynWhenModal("Associations Editor")
            .Inspect([&](HWND Window) {
                R.Pictures.push_back("associations.png");
                R.Check(ZynSaveWindowPNG(Window, OutDir + "/associations.png"),
                        "associations.png written");
            })
            .Click("&Cancel");
        R.Check(!Manager->ShowAssociations(), "the editor was cancelled");
        // After Cancel, .txt still points to the document class.
        R.Check(ClassDefault(".txt") == Class, "cancelling applies the list shown again");

        String Opened;
        Manager->SetOnFileOpen([&](TObject*, const String& File) { Opened = File; });
        TDdeClientConv Client(nullptr);
        // The link uses the program's base name as service and the associations' DDE name as
        // topic.
        const bool Linked = Client.SetLink(TZYNAssociations::ExeBase(), Assoc->GetDDEUniqueName());
        // The macro is sent only if the link was made.
        R.Check(Linked && Client.ExecuteMacro("[open(\"/home/me/read me.txt\")]", false),
                "the macro server accepted [open(\"/home/me/read me.txt\")]");
        // The path comes through with its blank, as it was quoted in the macro.
        R.Check(Opened == "/home/me/read me.txt", "OnFileOpen got the file, blank and all");
        Client.CloseLink();
        // The manager is owned by the form and goes with it.
        delete Form;
        // From here on an unanswered modal window is only written to standard error.
        ZynUseScriptedUser([](const String& Message) { std::cerr << Message << "\n"; });
    }};

// Registers the starter scene: one program that writes a marker file, one missing document, and
// the access query answered by the scripted user.
TSceneRegistration Starter{
    "Application starter and access query",
    "The starter runs a program through the shell and waits for it; a missing document is "
    "reported as not started. The access query compares the code the scripted user types "
    "without regard to case.",
    "docs/appmanager.md", [](TSceneReport& R, const String& OutDir) {
        ZynUseScriptedUser([&R](const String& Message) { R.Check(false, Message); });
        const String Marker = OutDir + "/started.txt";
        TZYNAppStarter Starter(nullptr);
        TZYNStartableItem* Item = Starter.GetPrograms()->Add();
        Item->SetExeFile("sh");
        // sh -c writes the marker file; with Wait set, Execute returns only after the shell has
        // ended, so the file is there for the check below.
        Item->SetParameters("-c \"echo started by the starter > '" + Marker + "'\"");
        Item->SetWait(true);
        R.Check(Starter.Execute(0), "the program started and ended");
        R.Check(FileExists(Marker), "it wrote " + ExtractFileName(Marker));
        TZYNStartableItem* Missing = Starter.GetPrograms()->Add();
        // The second item names a document that does not exist, so starting it by index 1 must
        // fail.
        Missing->SetExeFile(OutDir + "/no such document.txt");
        R.Check(!Starter.Execute(1), "a missing document is not reported as started");
        R.Text += Item->GetDisplayName() + "\n" + Missing->GetDisplayName() + "\n";

        TZYNQueryAccess Query(nullptr);
        Query.SetAccessCode("Sesame");
        // The script types the code in lower case, saves a picture of the window and presses
        // Return; the code set was "Sesame".
        ZynWhenModal("Access Code required")
            .Type("sesame")
            .Inspect([&](HWND Window) {
                R.Pictures.push_back("accessquery.png");
                R.Check(ZynSaveWindowPNG(Window, OutDir + "/accessquery.png"),
                        "accessquery.png written");
            })
            .Key(VK_RETURN);
        R.Check(Query.Execute(), "the code typed in lower case was accepted");
        ZynUseScriptedUser([](const String& Message) { std::cerr << Message << "\n"; });
    }};

}  // namespace
