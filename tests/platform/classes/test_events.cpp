// Event lines in form files, published methods, and the declared types of properties.
#include <gtest/gtest.h>

#include <memory>

#include "platform/classes/events.h"
#include "platform/classes/formfile.h"
#include "platform/classes/published.h"
#include "platform/rtl/exceptions.h"

namespace {

using TCountEvent = std::function<void(TObject* Sender, Integer& Count)>;

// Holds two event properties of different signatures, plain properties and a reference to another
// button. Click and Count call their handlers only when one is assigned.
class TButtonLike : public TComponent {
    ZYN_PUBLISHED
public:
    using TComponent::TComponent;
    TNotifyEvent GetOnClick() const { return FOnClick; }
    void SetOnClick(TNotifyEvent V) { FOnClick = std::move(V); }
    TCountEvent GetOnCount() const { return FOnCount; }
    void SetOnCount(TCountEvent V) { FOnCount = std::move(V); }
    const String& GetCaption() const { return FCaption; }
    void SetCaption(const String& V) { FCaption = V; }
    Integer GetColor() const { return FColor; }
    void SetColor(Integer V) { FColor = V; }
    TButtonLike* GetPartner() const { return FPartner; }
    void SetPartner(TButtonLike* V) { FPartner = V; }

    void Click() {
        if (FOnClick) FOnClick(this);
    }
    Integer Count() {
        Integer N = 0;
        // The handler may set N through its reference parameter; with no handler Count returns 0.
        if (FOnCount) FOnCount(this, N);
        return N;
    }

private:
    TNotifyEvent FOnClick;
    TCountEvent FOnCount;
    String FCaption;
    Integer FColor = 0;
    TButtonLike* FPartner = nullptr;
};

// Type sets the type name recorded for a property, so Caption is recorded as TCaption and Color as
// TColor. Properties without it get a name from their C++ type: the pointer becomes TButtonLike,
// TNotifyEvent keeps its name and the unnamed std::function becomes TMethod.
ZYN_PROPERTIES(TButtonLike, TComponent) {
    using C = TButtonLike;
    P.Add("Caption", &C::GetCaption, &C::SetCaption).Type("TCaption");
    P.Add("Color", &C::GetColor, &C::SetColor).Type("TColor").Default(0);
    P.Add("Partner", &C::GetPartner, &C::SetPartner);
    P.Add("OnClick", &C::GetOnClick, &C::SetOnClick);
    P.Add("OnCount", &C::GetOnCount, &C::SetOnCount);
}

class TFancyButton : public TButtonLike {
    ZYN_PUBLISHED
public:
    using TButtonLike::TButtonLike;
};
// Adds no properties, but its table still finds the inherited ones, including Name and Tag from
// TComponent.
ZYN_PROPERTIES(TFancyButton, TButtonLike) {}

class TClickForm : public TComponent {
    ZYN_PUBLISHED
    ZYN_PUBLISHED_METHODS
public:
    using TComponent::TComponent;
    // Sender is the button that fired, so the log shows which button was clicked.
    void OkClick(TObject* Sender) { Clicks.push_back(static_cast<TComponent*>(Sender)->GetName()); }
    void CountThree(TObject*, Integer& Count) { Count = 3; }
    std::vector<String> Clicks;
};
ZYN_PROPERTIES(TClickForm, TComponent) {}
// Registers the methods by name, which is how a line such as "OnClick = OkClick" finds its handler
// on the root.
ZYN_METHODS(TClickForm, TComponent) {
    M.Add("OkClick", &TClickForm::OkClick);
    M.Add("CountThree", &TClickForm::CountThree);
}

class EventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both classes must be registered before reading, so that the class names on object lines
        // can be resolved.
        RegisterClass<TClickForm>();
        RegisterClass<TButtonLike>();
    }
};

// Both buttons share OkClick. The text must match the writer's output byte for byte, because the
// test writes the form back and compares the two.
const char* const BoundForm =
    "object ClickForm1: TClickForm\n"
    "  object Ok: TButtonLike\n"
    "    OnClick = OkClick\n"
    "    OnCount = CountThree\n"
    "  end\n"
    "  object Cancel: TButtonLike\n"
    "    OnClick = OkClick\n"
    "  end\n"
    "end\n";

}  // namespace

TEST_F(EventsTest, EventLinesBindMethodsOfTheRootAndAreWrittenBack) {
    std::unique_ptr<TComponent> Root(TextToComponent(BoundForm));
    auto* Form = dynamic_cast<TClickForm*>(Root.get());
    ASSERT_NE(Form, nullptr);
    auto* Ok = static_cast<TButtonLike*>(Form->FindComponent("Ok"));
    auto* Cancel = static_cast<TButtonLike*>(Form->FindComponent("Cancel"));
    Ok->Click();
    Cancel->Click();
    EXPECT_EQ(Form->Clicks, (std::vector<String>{"Ok", "Cancel"}));
    EXPECT_EQ(Ok->Count(), 3);
    // Handlers bound from the file are written back under their method names.
    EXPECT_EQ(ComponentToText(Form), BoundForm);

    // A handler assigned in code is no method of the root: the form file cannot hold it.
    Ok->SetOnClick([](TObject*) {});
    EXPECT_EQ(ComponentToText(Form).find("OkClick\n    OnCount"), String::npos);
}

TEST_F(EventsTest, BindingToAMissingOrUnfittingMethodFailsNamingTheLine) {
    struct TCase {
        const char* Line;
        const char* Message;
    };
    const TCase Cases[] = {
        {"OnClick = NoSuchMethod",
         "Error reading Ok.OnClick: Method NoSuchMethod does not exist or does not fit the event "
         "on line 3"},
        {"OnClick = CountThree",  // a method with other parameters
         "Error reading Ok.OnClick: Method CountThree does not exist or does not fit the event "
         "on line 3"},
        {"OnClick = 'OkClick'", "Error reading Ok.OnClick: Invalid property value on line 3"},
    };
    for (const TCase& C : Cases) {
        const String Text = String("object ClickForm1: TClickForm\n  object Ok: TButtonLike\n    ") +
                            C.Line + "\n  end\nend\n";
        try {
            // The delete is reached only if reading unexpectedly succeeds.
            delete TextToComponent(Text);
            ADD_FAILURE() << C.Line;
        } catch (const EReadError& E) {
            EXPECT_EQ(E.GetMessage(), C.Message);
        }
    }
}

TEST_F(EventsTest, NilClearsAnEvent) {
    TClickForm Form(nullptr);
    Form.SetName("ClickForm1");
    auto* Ok = new TButtonLike(&Form);
    Ok->SetName("Ok");
    Ok->SetOnClick([](TObject*) {});
    // Passing Form reads into the existing instance, and "nil" removes the handler assigned in
    // code.
    TextToComponent("object ClickForm1: TClickForm\n  object Ok: TButtonLike\n    OnClick = nil\n"
                    "  end\nend\n",
                    &Form);
    EXPECT_FALSE(Ok->GetOnClick());
}

TEST(PropertyTypesTest, TablesRecordTheDeclaredTypes) {
    const TPropTable& Props = TFancyButton::StaticProps();
    struct TCase {
        const char* Name;
        TTypeKind Kind;
        const char* TypeName;
    };
    const TCase Cases[] = {
        {"Name", tkString, "String"},          {"Tag", tkInteger, "Integer"},
        {"Caption", tkString, "TCaption"},     {"Color", tkInteger, "TColor"},
        {"Partner", tkClass, "TButtonLike"},   {"OnClick", tkMethod, "TNotifyEvent"},
        {"OnCount", tkMethod, "TMethod"},
    };
    for (const TCase& C : Cases) {
        const TPropInfo* Info = Props.Find(C.Name);
        ASSERT_NE(Info, nullptr) << C.Name;
        EXPECT_EQ(Info->Kind, C.Kind) << C.Name;
        EXPECT_EQ(Info->TypeName, C.TypeName) << C.Name;
    }
    // Classes match by name and by ancestry.
    const TPropInfo& Partner = *Props.Find("Partner");
    // Class matching ignores case and accepts ancestors such as TComponent and TPersistent, but
    // not a descendant such as TFancyButton.
    EXPECT_TRUE(InheritsFrom(Partner, "TButtonLike"));
    EXPECT_TRUE(InheritsFrom(Partner, "TComponent"));
    EXPECT_TRUE(InheritsFrom(Partner, "tpersistent"));
    EXPECT_FALSE(InheritsFrom(Partner, "TFancyButton"));
    EXPECT_TRUE(InheritsFrom(&Props, "TButtonLike"));
}
