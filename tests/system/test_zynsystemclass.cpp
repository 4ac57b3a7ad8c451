/*
 * Exercises the base pieces the package's components share: the About property, the owner and
 * one-per-form or one-per-application checks with their error texts, beep playback, and the
 * collection that knows its component. The classes in the anonymous namespace give the checks
 * concrete targets. TOncePerForm runs the owner check and then the per-form check in its
 * constructor. TPlain is a bare execute component that is used for streaming and as a named owner.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/classes/formfile.h"
#include "platform/vcl/application.h"
#include "platform/win32/sound.h"
#include "system/zynsystemclass.h"

namespace {

// Stands in for a windowed control as the owner the checks look for.
class TWindowedOwner : public TComponent {
public:
    using TComponent::TComponent;
};

// A component that needs a windowed owner and exists once per form.
class TOncePerForm : public TZYNSystemComponent {
public:
    // Both checks run after the base constructor, so a throw leaves a component that was already
    // placed in its owner; the owner test expects it to be removed again.
    explicit TOncePerForm(TComponent* AOwner) : TZYNSystemComponent(AOwner) {
        ZYNCheckOwner<TWindowedOwner>(this, AOwner);
        ZYNCheckOnePerForm(this);
    }
};

class TPlain : public TZYNExecuteComponent {
public:
    using TZYNExecuteComponent::TZYNExecuteComponent;
};

}  // namespace

TEST(SystemComponentTest, AboutShowsTheCaptionAndIsNeverStored) {
    // Registration lets TextToComponent build a TPlain from the class name in the text.
    RegisterClass<TPlain>();
    TPlain Original(nullptr);
    Original.SetName("Plain1");
    Original.SetAbout("something else");
    const String Text = ComponentToText(&Original);
    // Only the name and class are written, although About was set to another value.
    EXPECT_EQ(Text, "object Plain1: TPlain\nend\n");
    std::unique_ptr<TComponent> Copy(TextToComponent(Text));
    // The copy read back reports sZYNSystemCaption, not the value given to the original.
    EXPECT_EQ(dynamic_cast<TPlain*>(Copy.get())->GetAbout(), sZYNSystemCaption);
    EXPECT_FALSE(Original.Execute());
}

TEST(SystemComponentTest, OwnerCheckNamesTheComponentClass) {
    // A plain TComponent is not a TWindowedOwner, so ZYNCheckOwner throws.
    TComponent DataModule(nullptr);
    try {
        new TOncePerForm(&DataModule);
        FAIL() << "no error";
    } catch (const EZYNOwnerFormNeeded& E) {
        EXPECT_STREQ(E.what(), "TOncePerForm needs to reside on a TWinControl descendant.");
    }
    // The failed component was torn down and left its owner.
    EXPECT_EQ(DataModule.GetComponentCount(), 0);
}

TEST(SystemComponentTest, SecondComponentOnAFormIsRefused) {
    TWindowedOwner Form(nullptr);
    new TOncePerForm(&Form);
    try {
        // The second component on the same owner is refused; a different owner starts its own
        // count.
        new TOncePerForm(&Form);
        FAIL() << "no error";
    } catch (const EZYNDuplicateError& E) {
        EXPECT_STREQ(E.what(), "You can have only one TOncePerForm component on each form.");
    }
    EXPECT_EQ(Form.GetComponentCount(), 1);
    TWindowedOwner OtherForm(nullptr);
    EXPECT_NO_THROW(new TOncePerForm(&OtherForm));
}

TEST(SystemComponentTest, OnePerApplicationText) {
    TPlain Manager(nullptr);
    // The second argument decides: 0 passes and 1 throws, with the class name in the text.
    EXPECT_NO_THROW(ZYNCheckOnePerApplication(&Manager, 0));
    try {
        ZYNCheckOnePerApplication(&Manager, 1);
        FAIL() << "no error";
    } catch (const EZYNDuplicateError& E) {
        EXPECT_STREQ(E.what(),
                     "You can have only one TPlain component in each project and it must reside "
                     "on the mainform.");
    }
}

TEST(SystemComponentTest, BeepTypesPlayTheirSystemSounds) {
    ZynClearPlayedSystemSounds();
    // Six beep types are played but five sounds are expected, so one type plays nothing; the
    // others are recorded in call order.
    for (TZYNBeeptype B : {bNone, bDefault, bAsterix, bExclamation, bQuestion, bCriticalStop})
        ZYNPlayBeep(B);
    std::vector<UINT> Expected = {0x00, 0x40, 0x30, 0x20, 0x10};
    EXPECT_EQ(ZynPlayedSystemSounds(), Expected);
    // EnumName gives the enumerator's identifier as text.
    EXPECT_EQ(EnumName(bCriticalStop), "bCriticalStop");
}

TEST(SystemComponentTest, CollectionsKnowTheirComponent) {
    TPlain Owner(nullptr);
    // The collection keeps the component as its int owner, while each item still reports the
    // collection as its owner.
    TZYNCollection Items(&Owner, TCollection::ItemClass<TCollectionItem>());
    EXPECT_EQ(Items.GetIntOwner(), &Owner);
    Items.Add();
    EXPECT_EQ(Items.GetItem(0)->GetOwner(), &Items);
}

TEST(SystemComponentTest, CollectionDeleteReportsFailuresToTheApplication) {
    TPlain Owner(nullptr);
    TZYNCollection Items(&Owner, TCollection::ItemClass<TCollectionItem>());
    Items.Add();
    String Reported;
    Application->SetOnException([&](TObject* Sender, Exception* E) {
        EXPECT_EQ(Sender, &Items);
        Reported = E->GetMessage();
    });
    // An out-of-range index makes Delete return false and pass the error to Application's
    // OnException with the collection as Sender, instead of throwing.
    EXPECT_FALSE(Items.Delete(3));
    EXPECT_EQ(Reported, "List index out of bounds (3)");
    EXPECT_TRUE(Items.Delete(0));
    EXPECT_EQ(Items.GetCount(), 0);
    // The handler captures locals of this test, so it is cleared before they go.
    Application->SetOnException(nullptr);
}
