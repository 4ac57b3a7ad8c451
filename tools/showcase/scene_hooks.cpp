// A form watched by two components through the hook list: the trace of what each hook saw,
// a border-style change that re-creates the form's window, and the hooks coming back on it.
#include <memory>

#include "platform/rtl/strings.h"
#include "platform/vcl/application.h"
#include "platform/vcl/forms.h"
#include "system/zynthookclass.h"
#include "tools/showcase/showcase.h"

namespace {

// Only the messages named here reach the trace. Any other message gets an empty name and is
// skipped.
String MessageName(UINT Msg) {
    switch (Msg) {
        case WM_SIZE:
            return "WM_SIZE";
        case WM_MOVE:
            return "WM_MOVE";
        case WM_ACTIVATE:
            return "WM_ACTIVATE";
        case WM_SETFOCUS:
            return "WM_SETFOCUS";
        case WM_KILLFOCUS:
            return "WM_KILLFOCUS";
        case WM_PAINT:
            return "WM_PAINT";
        case WM_CLOSE:
            return "WM_CLOSE";
        case WM_DESTROY:
            return "WM_DESTROY";
        case WM_SHOWWINDOW:
            return "WM_SHOWWINDOW";
        case WM_LBUTTONDOWN:
            return "WM_LBUTTONDOWN";
        case WM_LBUTTONUP:
            return "WM_LBUTTONUP";
        case WM_KEYDOWN:
            return "WM_KEYDOWN";
        case WM_CHAR:
            return "WM_CHAR";
        case WM_QUERYENDSESSION:
            return "WM_QUERYENDSESSION";
        default:
            return String();
    }
}

// A component that watches its form and keeps a trace of the messages it saw.
class TTracer : public TComponent {
public:
    // The tracer hooks its owner's window. Trace is held by reference and must outlive the tracer.
    TTracer(TComponent* AOwner, String Tag, String& Trace)
        : TComponent(AOwner), FTag(std::move(Tag)), FTrace(Trace) {
        Hook = HookList->Add(this, AOwner, false);
        // Logs each named message before the form handles it. The bool& is left untouched.
        Hook->SetBeforeMessage([this](TMessage& M, bool&) {
            const String Name = MessageName(M.Msg);
            if (!Name.empty()) FTrace += "  " + FTag + " saw " + Name + "\n";
        });
        Hook->SetBeforeReload([this](TObject*) { FTrace += "  " + FTag + ": before reload\n"; });
        Hook->SetOnReloadHook([this](TObject*) { FTrace += "  " + FTag + ": hook reloaded\n"; });
    }
    // The tracer takes its hook out of the list when freed, which the scene relies on when it
    // deletes First.
    ~TTracer() override { HookList->Remove(this); }
    TZYNHookClass* Hook;

private:
    String FTag;
    String& FTrace;
};

TSceneRegistration Scene{
    "Window hooks: a form watched by two components across a window re-creation",
    "Two components hook one form's window procedure; the form's window is destroyed and made "
    "again, and both hooks are back in their order.",
    "docs/hooks.md",
    [](TSceneReport& R, const String&) {
        // Trace is declared before Form, so it is destroyed after the form and the tracers the
        // form owns.
        String Trace;
        auto Form = std::make_unique<TForm>(nullptr);
        Form->SetCaption("Hooked form");
        Form->SetBounds(120, 80, 360, 240);
        auto* First = new TTracer(Form.get(), "first", Trace);
        // Second is hooked after First. The checks expect it to see messages first and to sit at
        // the top of the chain.
        auto* Second = new TTracer(Form.get(), "second", Trace);

        Trace += "Showing the form:\n";
        Form->Show();
        Application->ProcessMessages();
        // The old handle is kept to prove the window was re-created.
        const HWND Before = Form->GetHandle();
        R.Text += "Window tree before:\n" + ZynDumpWindowTree(Before) + "\n";

        Trace += "A click in the client area:\n";
        ZynMouseClick(Form->ClientToScreen(POINT{20, 20}));
        Application->ProcessMessages();
        R.Check(Trace.find("second saw WM_LBUTTONDOWN\n  first saw WM_LBUTTONDOWN") != String::npos,
                "the newer hook sees a message before the older one");

        Trace += "BorderStyle := bsDialog (the window is re-created):\n";
        // Changing to bsDialog re-creates the window. The trace shows each hook's before-reload
        // and reloaded callbacks.
        Form->SetBorderStyle(bsDialog);
        Application->ProcessMessages();
        const HWND After = Form->GetHandle();
        R.Text += "Window tree after:\n" + ZynDumpWindowTree(After) + "\n";
        R.Check(After != Before && !IsWindow(Before), "the form has a new window");
        R.Check(First->Hook->GetWindow() == After && Second->Hook->GetWindow() == After,
                "both hooks are installed on the new window");
        // GWL_WNDPROC gives the window's current procedure, which must be the newer hook's
        // procedure.
        R.Check(reinterpret_cast<WNDPROC>(GetWindowLong(After, GWL_WNDPROC)) ==
                    Second->Hook->GetNewWndProc(),
                "the newer hook is still the top of the chain");

        Trace += "End of session asked:\n";
        const LRESULT Answer = SendMessage(After, WM_QUERYENDSESSION, 0, 0);
        R.Check(Answer == 1, "WM_QUERYENDSESSION is answered 1 by the top hook");

        Trace += "The first component goes; the second keeps watching:\n";
        // Removes the older hook, the one beneath the newer hook in the chain, while the form
        // stays alive.
        delete First;
        Form->Invalidate();
        Application->ProcessMessages();
        // The second tracer's last WM_PAINT must come after the marker written before the delete.
        R.Check(Trace.rfind("second saw WM_PAINT") > Trace.rfind("first component goes"),
                "the remaining hook still sees the form's messages");
        R.Text += "Trace:\n" + Trace;
    }};

}  // namespace
