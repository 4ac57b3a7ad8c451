// A form file read back into a form of the application's own class: its properties, a store and
// a timer, and event lines bound to the form's methods by name. The form is shown on the virtual
// screen, painted by its bound OnPaint handler, and written back to the same text.
#include <memory>

#include "platform/classes/formfile.h"
#include "platform/classes/published.h"
#include "platform/vcl/application.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/win32/screen.h"
#include "system/zyntformbackground.h"
#include "system/zyntstoredata.h"
#include "tools/showcase/showcase.h"

namespace {

// The application's form class: the methods its form file binds, and a painted background.
class TOrderForm : public TForm {
    // These two markers pair with ZYN_PROPERTIES and ZYN_METHODS below, which list the property
    // and methods that the form file refers to by name.
    ZYN_PUBLISHED
    ZYN_PUBLISHED_METHODS
public:
    // The background object gets the form as its argument and is held by a unique_ptr, so it is
    // freed with the form.
    explicit TOrderForm(TComponent* AOwner)
        : TForm(AOwner), FBackground(std::make_unique<TZYNFormBackground>(this)) {}
    // Exposed as the "Background" property, so form-file lines such as
    // Background.Gradient.BeginColor reach its nested settings.
    TZYNFormBackground* GetBackground() const { return FBackground.get(); }

    // Bound by "OnPaint = FormPaint". It fills the client area with the background, then writes
    // one "Name: Class" line per owned component, 22 pixels apart from y 16. With two components
    // the lines fall at 16 and 38 and the closing line at 60 + 12 = 72.
    void FormPaint(TObject*) {
        TCanvas* C = GetCanvas();
        RECT R;
        GetClientRect(GetHandle(), &R);
        FBackground->Draw(C->GetHandle(), R.right, true, R.bottom);
        // A clear brush keeps TextOut from painting a box over the gradient.
        C->GetBrush()->SetStyle(bsClear);
        C->GetFont()->SetColor(clWhite);
        C->GetFont()->SetSize(11);
        int Y = 16;
        for (Integer I = 0; I < GetComponentCount(); ++I, Y += 22) {
            TComponent* Owned = GetComponent(I);
            C->TextOut(16, Y, Owned->GetName() + ": " + Owned->ClassName());
        }
        C->TextOut(16, Y + 12, "Painted by FormPaint, bound in the form file");
    }
    // Errors and Ticks count handler calls. The scene reads them to confirm that the bindings made
    // by name reached these methods.
    void SettingsError(TObject*) { ++Errors; }
    void ClockTimer(TObject*) { ++Ticks; }

    int Errors = 0;
    int Ticks = 0;

private:
    std::unique_ptr<TZYNFormBackground> FBackground;
};

ZYN_PROPERTIES(TOrderForm, TForm) { P.Add("Background", &TOrderForm::GetBackground); }
ZYN_METHODS(TOrderForm, TForm) {
    M.Add("FormPaint", &TOrderForm::FormPaint);
    M.Add("SettingsError", &TOrderForm::SettingsError);
    M.Add("ClockTimer", &TOrderForm::ClockTimer);
}

// The scene compares the written-back text with this literal exactly. Its indentation, property
// order and final newline must therefore match what ComponentToText produces.
const char* const OrderFormText = R"(object OrderForm: TOrderForm
  Left = 120
  Top = 90
  Width = 440
  Height = 230
  Caption = 'Read from a form file'
  OnPaint = FormPaint
  Background.Gradient.BeginColor = clNavy
  Background.Gradient.EndColor = clTeal
  Background.Gradient.FillStyle = Vertical
  Background.BackgroundStyle = bGradient
  object Settings: TZYNStoreData
    DataStore.Section = 'Order window'
    OnError = SettingsError
  end
  object Clock: TTimer
    Interval = 50
    OnTimer = ClockTimer
  end
end
)";

TSceneRegistration Scene{
    "Form files: a form read from its form file, bound to its methods and shown",
    "A form file names the form's class, its properties, a data store and a timer, and binds "
    "OnPaint, OnError and OnTimer to methods of the form by name. The form is read, shown on the "
    "virtual screen, painted by its bound handler, and written back to the same text.",
    "docs/formfiles.md", [](TSceneReport& R, const String& OutDir) {
        // Registration must come before TextToComponent so that "TOrderForm" in the first line can
        // be resolved.
        RegisterClass<TOrderForm>();  // the application's own class; the packages' are known
        R.Text += "The form file:\n" + String(OrderFormText);
        ZynRepaintScreen();
        // Root owns the read form and frees it when the lambda returns.
        std::unique_ptr<TComponent> Root(TextToComponent(OrderFormText));
        auto* Form = dynamic_cast<TOrderForm*>(Root.get());
        R.Check(Form != nullptr, "the root is read as a TOrderForm");
        if (!Form) return;
        const String Written = ComponentToText(Form);
        // The written text is added to the report only on a mismatch, so the difference can be
        // read.
        if (Written != OrderFormText) R.Text += "\nWritten back:\n" + Written;
        R.Check(Written == OrderFormText, "writing the form gives the same text");

        auto* Settings = dynamic_cast<TZYNStoreData*>(Form->FindComponent("Settings"));
        // A missing key makes ReadStr return "default". The check also expects OnError to have run
        // exactly once.
        R.Check(Settings && Settings->ReadStr("Missing", "default") == "default" &&
                    Form->Errors == 1,
                "OnError = SettingsError: a missing value reaches the form's method");
        Form->Show();
        while (Form->Ticks < 2) Application->HandleMessage();
        R.Check(true, "OnTimer = ClockTimer: the timer ticks into the form's method");
        ZynPumpMessages();
        const String File = "formfile.png";
        R.Pictures.push_back(File);
        // This path is joined with "/" directly rather than through IncludeTrailingPathDelimiter.
        R.Check(ZynSaveWindowPNG(Form->GetHandle(), OutDir + "/" + File),
                "OnPaint = FormPaint: the form painted on the screen, saved as " + File);
    }};

}  // namespace
