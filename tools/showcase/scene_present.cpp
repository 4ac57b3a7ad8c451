// The presenter: a form of the virtual screen on a real X display (a private Xvfb), driven by
// the X server's pointer and keyboard, and photographed by the X server.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/rtl/sysutils.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls.h"
#include "platform/win32/present.h"
#include "platform/win32/screen.h"
#include "tests/helpers/xdisplay.h"
#include "tools/showcase/showcase.h"

namespace {

using namespace ZynX;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string, which fails
// the pixel check.
std::string Slurp(const String& Path) {
    std::ifstream In(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}

// The environment the scene changes, put back afterwards.
struct TSavedVariable {
    // Records whether Name was set and its value; the destructor sets that value back, or unsets
    // the variable if it had none.
    explicit TSavedVariable(const char* Name) : FName(Name) {
        if (const char* V = std::getenv(Name)) FValue = V, FWasSet = true;
    }
    ~TSavedVariable() {
        if (FWasSet)
            setenv(FName, FValue.c_str(), 1);
        else
            unsetenv(FName);
    }
    const char* FName;
    std::string FValue;
    bool FWasSet = false;
};

void RunScene(TSceneReport& R, const String& OutDir) {
    if (!TXServer::Installed()) {
        R.Check(false, "Xvfb is installed (scripts/setup.sh installs it)");
        return;
    }
    // These are declared before X, so they are destroyed after it and the variables are restored
    // once the server object is gone.
    TSavedVariable Display("DISPLAY"), Wayland("WAYLAND_DISPLAY"), Driver("SDL_VIDEODRIVER");
    TXServer X;
    R.Check(!X.Display().empty(), "a private X server started");
    // An empty display name means no server started; the scene stops after the failed check.
    if (X.Display().empty()) return;
    ZynRepaintScreen();
    auto Form = std::make_unique<TForm>(nullptr);
    Form->SetCaption("On a real display");
    Form->SetBounds(80, 60, 380, 200);
    auto* Edit = new TEdit(Form.get());
    Edit->SetBounds(20, 20, 220, 24);
    Edit->SetParent(Form.get());
    auto* Button = new TButton(Form.get());
    Button->SetBounds(20, 60, 120, 30);
    Button->SetCaption("Press me");
    Button->SetParent(Form.get());
    int Clicks = 0;
    Button->SetOnClick([&](TObject*) {
        ++Clicks;
        Form->SetCaption("Pressed through X: " + Edit->GetText());
    });
    Form->Show();
    ZynPumpMessages();

    String Error;
    R.Check(ZynPresent(&Error), "the presenter opened its window " + Error);
    const std::string Window = PresenterWindow();
    R.Check(!Window.empty(), "the window shows on " + X.Display());
    // This early return still closes the presenter; Form is freed by its unique_ptr.
    if (Window.empty()) return ZynStopPresenting();

    // At gives the screen point 10 pixels down at a control's horizontal middle: for Edit, which
    // is 220 wide, that is client point (110,10).
    auto At = [](TControl* C) { return C->ClientToScreen(POINT{C->GetWidth() / 2, 10}); };
    const POINT E = At(Edit), B = At(Button);
    RunTool({"xdotool", "mousemove", "--sync", "--window", Window, std::to_string(E.x),
             std::to_string(E.y), "click", "1"});
    // After each xdotool step, TurnUntil waits for the model to reach the expected focus, text or
    // click count before the next step runs.
    TurnUntil([&] { return GetFocus() == Edit->GetHandle(); });
    RunTool({"xdotool", "type", "--delay", "20", "typed on X"});
    TurnUntil([&] { return Edit->GetText() == "typed on X"; });
    RunTool({"xdotool", "mousemove", "--sync", "--window", Window, std::to_string(B.x),
             std::to_string(B.y), "click", "1"});
    TurnUntil([&] { return Clicks == 1; });
    // Twenty further turns let pending events settle before the final checks and the pictures.
    for (int I = 0; I < 20; ++I) Turn(5);
    R.Check(Edit->GetText() == "typed on X", "xdotool typed into the edit: '" + Edit->GetText() + "'");
    R.Check(Clicks == 1, "xdotool's click fired the button's OnClick");

    const String Shot = OutDir + "/present-x.png", Model = OutDir + "/present-model.png";
    const String Xwd = OutDir + "/present.xwd";
    // The X server's picture goes from xwd through ImageMagick to PNG; both PNGs are then
    // converted to raw 8-bit RGB so the two byte strings can be compared directly.
    R.Check(RunTool({"xwd", "-silent", "-id", Window, "-out", Xwd}) == 0 &&
                RunTool({"convert", "xwd:" + Xwd, Shot}) == 0,
            "the X server's picture of the window (xwd, ImageMagick)");
    R.Check(ZynSaveScreenPNG(Model), "the model's picture of its screen");
    const String RawShot = OutDir + "/present-x.rgb", RawModel = OutDir + "/present-model.rgb";
    RunTool({"convert", Shot, "-depth", "8", "rgb:" + RawShot});
    RunTool({"convert", Model, "-depth", "8", "rgb:" + RawModel});
    const std::string A = Slurp(RawShot), M = Slurp(RawModel);
    R.Check(!A.empty() && A == M, "both pictures are the same, pixel for pixel");
    // Only the intermediate files are removed; present-x.png and present-model.png stay in OutDir.
    for (const String& F : {Xwd, RawShot, RawModel}) std::remove(F.c_str());
    R.Pictures.push_back("present-x.png");
    R.Text = "Xvfb on " + X.Display() + ", presenter window " + Window +
             "\nxdotool clicked into the edit, typed 'typed on X' and clicked the button; the"
             "\npicture is the X server's own (xwd) and equals the model's screen dump.";
    // The form is destroyed before presenting stops and the screen is repainted.
    Form.reset();
    ZynStopPresenting();
    ZynRepaintScreen();
}

TSceneRegistration Present{
    "Presenter: the virtual screen on a real display",
    "The model's screen in a window of a real X server (a private Xvfb here; your desktop with "
    "zynshowcase --live), with the X pointer and keyboard driving the form.",
    "docs/presenter.md", RunScene};

}  // namespace
