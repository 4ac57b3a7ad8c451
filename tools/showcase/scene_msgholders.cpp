// An extended message box and an input dialog, each built at run time and answered by the
// scripted user: the window is saved as a picture beside its window tree.
#include <iostream>

#include "platform/win32/screen.h"
#include "platform/win32/scripteduser.h"
#include "platform/win32/windowtree.h"
#include "system/zyntmsgboxholder.h"
#include "system/zyntmsgdlgholder.h"
#include "tools/showcase/showcase.h"

namespace {

// Builds a modal step that saves the given window as Name.png in OutDir, lists the picture and
// appends the window tree to R.Text; R is captured by reference, so the report must outlive the
// step, while OutDir and Name are copied.
std::function<void(HWND)> Picture(TSceneReport& R, const String& OutDir, const String& Name) {
    return [&R, OutDir, Name](HWND Window) {
        R.Pictures.push_back(Name + ".png");
        R.Check(ZynSaveWindowPNG(Window, OutDir + "/" + Name + ".png"), Name + ".png written");
        R.Text += Name + ":\n" + ZynWindowTreeText(Window) + "\n";
    };
}

TSceneRegistration Scene{
    "Extended message boxes and input dialogs",
    "A message box with its own buttons and the \"show again\" check box, which the user "
    "clears, and a dialog whose edit box the user types into; both are built in code.",
    "docs/msgboxes.md", [](TSceneReport& R, const String& OutDir) {
        // Until the last line, any failure of the scripted user becomes a failed check of this
        // scene; the last line puts back a handler that only prints to standard error.
        ZynUseScriptedUser([&R](const String& Message) { R.Check(false, Message); });
        ZynRepaintScreen();

        TZYNMsgBoxHolder Boxes(nullptr);
        TZYNMessageEx* Box = Boxes.GetMessages()->Add();
        Box->SetCaption("Backup");
        Box->SetMsgType(mtWarning);
        Box->SetMessage(
            "The backup disk is almost full. Old backups can be removed to make "
            "room for the new one.");
        Box->GetMsgButton1()->SetCaption("&Remove");
        Box->GetMsgButton1()->SetModalResult(mrYes);
        Box->GetMsgButton1()->SetDefault(true);
        Box->GetMsgButton2()->SetCaption("&Keep");
        Box->GetMsgButton2()->SetModalResult(mrNo);
        Box->GetMsgButton3()->SetVisible(false);
        // Steps are queued before Execute opens the window titled Backup: click the show-again
        // check box, take the picture, then press Keep.
        ZynWhenModal("Backup")
            .Click("Show this Dialog the next time this event occurs ?")
            .Inspect(Picture(R, OutDir, "msgboxholder"))
            .Click("&Keep");
        R.Check(Boxes.Execute(0) == mrNo, "the extended box: Keep answered mrNo");
        // The second Execute of message 0 is expected to return 0 without showing a window, and no
        // steps are queued for it.
        R.Check(Boxes.Execute(0) == 0, "the user cleared the check box: Execute shows nothing");

        TZYNMsgDlgHolder Dialogs(nullptr);
        TZYNMsgDlg* Ask = Dialogs.GetMessages()->Add();
        Ask->SetCaption("New folder");
        Ask->SetMsgType(mtConfirmation);
        Ask->SetMessage("Create a folder for the messages of this account?");
        Ask->GetEditbox()->SetCaption("Folder name:");
        Ask->GetMsgButton1()->SetModalResult(mrOk);
        Ask->GetMsgButton2()->SetModalResult(mrCancel);
        // For the dialog titled New folder, "Invoices" is typed into its edit box before the
        // picture and the Ok click; Execute returns the typed text.
        ZynWhenModal("New folder")
            .Type("Invoices")
            .Inspect(Picture(R, OutDir, "msgdlgholder"))
            .Click("&Ok");
        R.Check(Dialogs.Execute(0) == "Invoices", "the input dialog returned the typed name");
        ZynUseScriptedUser([](const String& Message) { std::cerr << Message << "\n"; });
    }};

}  // namespace
