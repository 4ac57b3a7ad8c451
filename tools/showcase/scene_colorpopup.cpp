// The colour popup: the picker shown modally with the 40-colour palette, the system colours
// and the spectrum, answered by the scripted user with a click on a swatch.
#include "dialogs/zyntcolorform.h"
#include "dialogs/zyntcolorpopup.h"
#include "platform/win32/screen.h"
#include "platform/win32/scripteduser.h"
#include "platform/win32/windowtree.h"
#include "tools/showcase/showcase.h"

namespace {

TSceneRegistration Scene{
    "Colour popup",
    "The colour picker shown modally with the named palette, the system colours and the hue "
    "spectrum with its brightness bar; the scripted user clicks the Red swatch and the picker "
    "closes and applies it.",
    "docs/dialogs.md", [](TSceneReport& R, const String& OutDir) {
        // Every message from the scripted user, such as an expected dialog that never appeared, is
        // recorded as a failed check in this scene's report.
        ZynUseScriptedUser([&R](const String& Message) { R.Check(false, Message); });
        ZynRepaintScreen();
        // The picker has no owner and lives on the stack, so it is destroyed when the scene's
        // lambda returns.
        TZYNColorPopup Picker(nullptr);
        Picker.SetCaption("Text colour");
        // With auto close on, the swatch click alone is expected to end the modal form, and that
        // is what lets Popup below return.
        Picker.SetAutoClose(true);
        Picker.GetOptions()->SetSystemColors(true);
        Picker.GetMore()->SetVisible(false);  // the spectrum shows without a toggle
        // The starting colour is not red, so reading red afterwards shows that the click changed
        // it.
        Picker.SetCurrent(0x20203E);
        int Changes = 0;
        Picker.SetOnColorChange([&Changes](TObject*, TColor, TColor) { ++Changes; });
        // The script is registered before Popup because Popup blocks until the modal form closes;
        // the step runs once a modal window of that class appears.
        ZynWhenModal("TZYNColorForm").Inspect([&R, OutDir](HWND Window) {
            R.Pictures.push_back("colorpopup.png");
            R.Check(ZynSaveWindowPNG(Window, OutDir + "/colorpopup.png"), "colorpopup.png written");
            R.Text += "colour popup:\n" + ZynWindowTreeText(Window) + "\n";
            // The point works out to (15, 117) in the window's client coordinates; the trailing
            // note names it as the Red swatch.
            ZynMouseClick(ZynClientToScreen(Window, 6 + 9, 70 + 2 * 19 + 9));  // Red
        });
        R.Check(Picker.Popup(200, 120), "Popup: the swatch click closed it");
        R.Check(Picker.GetCurrentAsHTML() == "#FF0000",
                "Current is red: " + Picker.GetCurrentAsHTML());
        // The counter must be exactly two; a missing or an extra notification both fail.
        R.Check(Changes == 2, "OnColorChange fired for the window, then the component");
        R.Text += "CurrentAsHTML " + Picker.GetCurrentAsHTML() + ", CurrentAsHELP " +
                  Picker.GetCurrentAsHELP() + "\n";
    }};

}  // namespace
