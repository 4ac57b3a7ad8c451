// The common dialogs: the open dialog listing a real folder and the font dialog, each answered
// by the scripted user and saved as a picture beside its window tree.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "platform/rtl/files.h"
#include "platform/vcl/commdlg.h"
#include "platform/win32/screen.h"
#include "platform/win32/scripteduser.h"
#include "platform/win32/windowtree.h"
#include "tools/showcase/showcase.h"

namespace {

// R is captured by reference, and OutDir and Name by copy; R must outlive the step, which holds
// because the step runs inside the Execute calls of the same scene.
std::function<void(HWND)> Snapshot(TSceneReport& R, const String& OutDir, const String& Name) {
    return [&R, OutDir, Name](HWND Window) {
        R.Pictures.push_back(Name + ".png");
        R.Check(ZynSaveWindowPNG(Window, OutDir + "/" + Name + ".png"), Name + ".png written");
        R.Text += Name + ":\n" + ZynWindowTreeText(Window) + "\n";
    };
}

// A small real folder to list: two sub-folders and a few files.
String MakeFolder(const String& OutDir) {
    // The path is made absolute so that the name the dialog returns can be compared directly with
    // Dir + "report.txt".
    const String Dir = ExpandFileName(OutDir + "/commdlg-folder") + "/";
    for (const char* Name : {"letters/", "photos/"})
        std::filesystem::create_directories(Dir + Name);
    // Each file holds its own name and a newline; the temporary stream closes at the end of the
    // statement, and a rerun overwrites the files while create_directories accepts existing
    // folders.
    for (const char* Name : {"notes.txt", "report.txt", "budget.csv", "todo.txt"})
        std::ofstream(Dir + Name) << Name << "\n";
    return Dir;
}

TSceneRegistration Scene{
    "Common dialogs",
    "The open dialog listing a real folder (folders first, then the files the filter shows) and "
    "the font dialog with a family, style and size picked and its sample drawn in that font, "
    "each shown modally and answered by the scripted user.",
    "docs/vcl.md", [](TSceneReport& R, const String& OutDir) {
        ZynUseScriptedUser([&R](const String& Message) { R.Check(false, Message); });
        ZynRepaintScreen();
        const String Dir = MakeFolder(OutDir);

        TOpenDialog Open(nullptr);
        Open.SetInitialDir(Dir);
        Open.SetFilter("Text files (*.txt)|*.txt|All files (*)|*");
        // Must-exist means only an existing file is accepted; report.txt is one of the files
        // MakeFolder wrote.
        Open.SetOptions(Open.GetOptions() + TOpenOptions{ofNoChangeDir, ofFileMustExist});
        // The picture is taken with only "report" typed, and then ".txt" completes the name before
        // Enter accepts it.
        ZynWhenModal("Open")
            .Type("report")
            .Inspect(Snapshot(R, OutDir, "opendialog"))
            .Type(".txt")
            .Key(VK_RETURN);
        R.Check(Open.Execute() && Open.GetFileName() == Dir + "report.txt",
                "TOpenDialog: the typed name was opened");

        TFontDialog Fonts(nullptr);
        Fonts.GetFont()->SetName("DejaVu Serif");
        Fonts.GetFont()->SetSize(16);
        Fonts.GetFont()->SetStyle(TFontStyles{fsBold});
        Fonts.GetFont()->SetColor(clNavy);
        ZynWhenModal("Font")
            .Inspect([](HWND) {})  // the focused list paints once the loop is idle
            .Inspect(Snapshot(R, OutDir, "fontdialog"))
            .Click("OK");
        // Only the family name is checked; the size, style and colour set above are not compared.
        R.Check(Fonts.Execute() && Fonts.GetFont()->GetName() == "DejaVu Serif",
                "TFontDialog: OK kept the font shown");
        // Messages go back to standard error, so a later complaint does not reach R, which refers
        // to this scene's report.
        ZynUseScriptedUser([](const String& Message) { std::cerr << Message << "\n"; });
    }};

}  // namespace
