// The tips window of the dialog package, answered by the scripted user.
#include <iostream>

#include "dialogs/zynttiptrickdlg.h"
#include "platform/win32/screen.h"
#include "platform/win32/scripteduser.h"
#include "platform/win32/windowtree.h"
#include "tools/showcase/showcase.h"

namespace {

// Built at namespace scope, so it registers during static initialisation, before main runs. The
// constructor adds the scene to Scenes(), and the source path comes from __builtin_FILE at this
// line.
TSceneRegistration Scene{
    "Dialogs: the tip of the day",
    "A tips component shows a random tip in its window; the scripted user asks for the next tip "
    "twice and closes it with OK. No tip is shown twice in a row.",
    "docs/dialogs.md", [](TSceneReport& R, const String& OutDir) {
        ZynUseScriptedUser([&R](const String& Message) { R.Check(false, Message); });
        TZYNTipTricks Tips(nullptr);
        Tips.SetTipDlgCaption("Tip of the day");
        Tips.SetColor(RGB(255, 255, 225));
        Tips.GetTips()->Add("Drag a file onto the window to open it.");
        Tips.GetTips()->Add("Press F5 to read the folder again.");
        Tips.GetTips()->Add("Hold Ctrl while you click to pick more than one entry.");
        Tips.GetCustom1BitBtn()->SetVisible(false);
        Tips.GetCustom2BitBtn()->SetVisible(false);
        std::vector<Integer> Shown;
        Tips.SetOnNewTip([&](TObject*, Integer TipNo) { Shown.push_back(TipNo); });
        ZynWhenModal("Tip of the day")
            .Click("Next Tip")
            .Click("Next Tip")
            .Inspect([&](HWND Window) {
                R.Pictures.push_back("tips.png");
                R.Check(ZynSaveWindowPNG(Window, OutDir + "/tips.png"), "tips.png written");
                R.Text += ZynWindowTreeText(Window);
            })
            .Click("Ok");
        // Execute returns only after the scripted Ok click has closed the window, and true is
        // taken as the OK outcome.
        R.Check(Tips.Execute(), "Execute showed the window and the user closed it with OK");
        R.Check(Shown.size() == 3 && Shown[0] != Shown[1] && Shown[1] != Shown[2],
                "three tips shown, none twice in a row");
        ZynUseScriptedUser([](const String& Message) { std::cerr << Message << "\n"; });
    }};

}  // namespace
