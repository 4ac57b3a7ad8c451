// Message boxes and dialogs, each answered by the scripted user: what it showed is saved as a
// picture beside its window tree.
#include <iostream>

#include "platform/vcl/application.h"
#include "platform/vcl/dialogs.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/screen.h"
#include "platform/win32/scripteduser.h"
#include "platform/win32/windowtree.h"
#include "system/zyntmsgboxes.h"
#include "tools/showcase/showcase.h"

namespace {

// A script step that saves the window as a picture of the scene and adds its tree to the text.
std::function<void(HWND)> Snapshot(TSceneReport& R, const String& OutDir, const String& Name) {
    // The returned step captures R by reference; it runs inside a modal call of the same scene,
    // while R is still alive.
    return [&R, OutDir, Name](HWND Window) {
        R.Pictures.push_back(Name + ".png");
        R.Check(ZynSaveWindowPNG(Window, OutDir + "/" + Name + ".png"), Name + ".png written");
        R.Text += Name + ":\n" + ZynWindowTreeText(Window) + "\n";
    };
}

TSceneRegistration Scene{
    "Message boxes and dialogs",
    "The OS message box, the class library's message dialog of each type, an input box and a "
    "predefined box of the message-box collection, each shown modally and answered by the "
    "scripted user through injected clicks and keys.",
    "docs/vcl.md", [](TSceneReport& R, const String& OutDir) {
        // Every message from the scripted user becomes a failed check on this scene's report.
        ZynUseScriptedUser([&R](const String& Message) { R.Check(false, Message); });
        ZynRepaintScreen();

        // Each script is registered before its call because the call blocks until the modal window
        // closes; "&No" matches the button caption with its accelerator mark.
        ZynWhenModal("Question").Inspect(Snapshot(R, OutDir, "messagebox")).Click("&No");
        R.Check(MessageBox(nullptr, "Overwrite the existing file?", "Question",
                           MB_YESNOCANCEL | MB_ICONQUESTION) == IDNO,
                "MessageBox: the user clicked No");

        struct TKind {
            TMsgDlgType Type;
            const char* Title;
            const char* Name;
            const char* Text;
        } const Kinds[] = {
            {mtWarning, "Warning", "dlg-warning", "The disk is almost full."},
            {mtError, "Error", "dlg-error", "The file could not be saved: access is denied."},
            {mtInformation, "Information", "dlg-information", "All 12 messages were sent."},
            {mtConfirmation, "Confirm", "dlg-confirm", "Delete the selected entries?"},
        };
        // Each pass registers a fresh script for that dialog's title before the blocking
        // MessageDlg, and clicks OK in every one.
        for (const TKind& K : Kinds) {
            ZynWhenModal(K.Title).Inspect(Snapshot(R, OutDir, K.Name)).Click("OK");
            R.Check(MessageDlg(K.Text, K.Type, mbOKCancel, 0) == mrOk,
                    String("MessageDlg ") + K.Title + ": OK answers mrOk");
        }

        // Name goes in as the initial text and comes back changed only if the dialog is accepted.
        String Name = "draft";
        ZynWhenModal("Save as").Type("report").Inspect(Snapshot(R, OutDir, "inputquery")).Click("OK");
        R.Check(InputQuery("Save as", "File name:", Name) && Name == "report",
                "InputQuery: the typed name replaced the selected one");

        TZYNMsgBoxes Boxes(nullptr);
        // Add creates a new message item inside the collection; Execute(0) below shows this first
        // item.
        zyntmsgboxes::TZYNMessage* Box = Boxes.GetMessages()->Add();
        Box->SetCaption("Printer %s is out of paper.");
        Box->SetMsgType(mtWarning);
        Box->SetButtons(mbAbortRetryIgnore);
        // Before the box appears, the "%s" in the caption is replaced, so the text shown reads
        // "Printer LP1 is out of paper.".
        Box->SetBeforePopup([](TObject*, String& Text) { Text.replace(Text.find("%s"), 2, "LP1"); });
        String Answer;
        Box->SetOnRetry([&](TObject*) { Answer = "OnRetry"; });
        ZynWhenModal("Warning").Inspect(Snapshot(R, OutDir, "msgboxes")).Click("&Retry");
        // Both the modal result and the handler are checked, so Retry must both close the box and
        // fire OnRetry.
        R.Check(Boxes.Execute(0) == mrRetry && Answer == "OnRetry",
                "the collection's box: Retry fired OnRetry");
        // Messages go back to standard error, since R belongs to this scene only.
        ZynUseScriptedUser([](const String& Message) { std::cerr << Message << "\n"; });
    }};

}  // namespace
