// A small form with components is written as a form file, read back and compared.
#include <memory>

#include "platform/classes/formfile.h"
#include "platform/classes/published.h"
#include "system/zynsystemclass.h"
#include "tools/showcase/showcase.h"

namespace {

class TShowcaseForm : public TComponent {
    ZYN_PUBLISHED
public:
    using TComponent::TComponent;
    const String& GetCaption() const { return FCaption; }
    void SetCaption(const String& V) { FCaption = V; }
    TZYNBeeptype GetSound() const { return FSound; }
    void SetSound(TZYNBeeptype V) { FSound = V; }

private:
    String FCaption;
    TZYNBeeptype FSound = bNone;
};

ZYN_PROPERTIES(TShowcaseForm, TComponent) {
    P.Add("Caption", &TShowcaseForm::GetCaption, &TShowcaseForm::SetCaption);
    P.Add("Sound", &TShowcaseForm::GetSound, &TShowcaseForm::SetSound).Default(bNone);
}

class TShowcaseAction : public TZYNExecuteComponent {
public:
    using TZYNExecuteComponent::TZYNExecuteComponent;
};

TSceneRegistration Scene{"Form files: a form written to text and read back", [](TSceneReport& R,
                                                                               const String&) {
    RegisterClass<TShowcaseForm>();
    RegisterClass<TShowcaseAction>();
    TShowcaseForm Form(nullptr);
    Form.SetName("MainForm");
    Form.SetCaption("Showcase 'form'");
    Form.SetSound(bExclamation);
    Form.SetTag(42);
    auto* Action = new TShowcaseAction(&Form);
    Action->SetName("Action1");
    Action->SetAbout("not stored");

    const String Text = ComponentToText(&Form);
    R.Text += "Written form file:\n" + Text + "\n";
    std::unique_ptr<TComponent> Copy(TextToComponent(Text));
    auto* Read = dynamic_cast<TShowcaseForm*>(Copy.get());
    R.Check(Read != nullptr, "the root is read back as a TShowcaseForm");
    if (!Read) return;
    R.Check(Read->GetCaption() == Form.GetCaption(), "Caption survives: " + Read->GetCaption());
    R.Check(Read->GetSound() == bExclamation, "Sound survives: " + EnumName(Read->GetSound()));
    R.Check(Read->GetComponentCount() == 1, "the owned action is re-created");
    auto* ReadAction = dynamic_cast<TShowcaseAction*>(Read->FindComponent("Action1"));
    R.Check(ReadAction && ReadAction->GetAbout() == sZYNSystemCaption,
            "About is not stored and shows the package caption");
    R.Check(ComponentToText(Read) == Text, "writing the copy gives the same text");
}};

}  // namespace
