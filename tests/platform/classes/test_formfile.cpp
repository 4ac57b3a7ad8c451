/*
 * Writes a tree of components to the text form format and reads it back, checking that every
 * stored property survives, that defaults are left out, the exact layout, error messages with line
 * numbers, and cleanup after a failed read. TSample carries every kind of property the format
 * knows: a nested persistent object, an owned collection, a string list, a component reference, an
 * unstored value, a 64-bit integer and binary data added through DefineProperties. BuildTree sets
 * all of these away from their defaults, and each test registers TSample first so that object
 * lines can name it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/classes/collection.h"
#include "platform/classes/formfile.h"
#include "platform/classes/published.h"
#include "platform/classes/streams.h"
#include "platform/classes/stringlist.h"

// The reader accepts only the value names given here, so a name such as smWarp is rejected.
ZYN_ENUM(TSampleMode, smOff, smSlow, smFast);
ZYN_ENUM(TSampleOption, soBold, soItalic, soUnderline);
using TSampleOptions = TSet<TSampleOption>;

namespace {

class TSampleSettings : public TPersistent {
    ZYN_PUBLISHED
public:
    TSampleMode GetMode() const { return FMode; }
    void SetMode(TSampleMode V) { FMode = V; }
    TSampleOptions GetOptions() const { return FOptions; }
    void SetOptions(TSampleOptions V) { FOptions = V; }
    double GetRatio() const { return FRatio; }
    void SetRatio(double V) { FRatio = V; }
    const String& GetTitle() const { return FTitle; }
    void SetTitle(const String& V) { FTitle = V; }
    Integer GetCount() const { return FCount; }
    void SetCount(Integer V) { FCount = V; }

private:
    // These initial values match the Default calls in the property table, so a fresh object writes
    // none of them.
    TSampleMode FMode = smSlow;
    TSampleOptions FOptions{soBold};
    double FRatio = 0;
    String FTitle;
    Integer FCount = 3;
};

ZYN_PROPERTIES(TSampleSettings, TPersistent) {
    using C = TSampleSettings;
    P.Add("Mode", &C::GetMode, &C::SetMode).Default(smSlow);
    P.Add("Options", &C::GetOptions, &C::SetOptions).Default(TSampleOptions{soBold});
    // Ratio and Title declare no default, yet a fresh object writes neither, so a zero ratio and
    // an empty title are left out.
    P.Add("Ratio", &C::GetRatio, &C::SetRatio);
    P.Add("Title", &C::GetTitle, &C::SetTitle);
    P.Add("Count", &C::GetCount, &C::SetCount).Default(3);
}

class TSampleItem : public TCollectionItem {
    ZYN_PUBLISHED
public:
    using TCollectionItem::TCollectionItem;
    const String& GetCaption() const { return FCaption; }
    void SetCaption(const String& V) { FCaption = V; }
    char GetKey() const { return FKey; }
    void SetKey(char V) { FKey = V; }

private:
    String FCaption;
    char FKey = 'A';
};

ZYN_PROPERTIES(TSampleItem, TCollectionItem) {
    P.Add("Caption", &TSampleItem::GetCaption, &TSampleItem::SetCaption);
    P.Add("Key", &TSampleItem::GetKey, &TSampleItem::SetKey).Default('A');
}

class TSample : public TComponent {
    ZYN_PUBLISHED
public:
    // Settings, Items and Lines are created here and have only getters in the property table, so
    // the form file reaches their contents by path, as in Settings.Ratio, instead of replacing
    // them.
    explicit TSample(TComponent* AOwner)
        : TComponent(AOwner),
          FSettings(std::make_unique<TSampleSettings>()),
          FItems(std::make_unique<TOwnedCollection>(this, TCollection::ItemClass<TSampleItem>())),
          FLines(std::make_unique<TStringList>()) {}

    TSampleSettings* GetSettings() const { return FSettings.get(); }
    TOwnedCollection* GetItems() const { return FItems.get(); }
    TStringList* GetLines() const { return FLines.get(); }
    TSample* GetLink() const { return FLink; }
    // Registering for a free notification lets Notification clear FLink when the linked component
    // goes.
    void SetLink(TSample* V) {
        FLink = V;
        if (V) V->FreeNotification(this);
    }
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool V) {
        FEnabled = V;
        // Records whether this setter ran during a read; the round trip expects true, because
        // Enabled = False is read while loading.
        SetWhileLoading = GetComponentState().Contains(csLoading);
    }
    const String& GetSecret() const { return FSecret; }
    void SetSecret(const String& V) { FSecret = V; }
    Int64 GetBig() const { return FBig; }
    void SetBig(Int64 V) { FBig = V; }

    String Data;  // kept in the form file as binary data
    bool SetWhileLoading = false;
    int LoadedCalls = 0;

    void Loaded() override {
        TComponent::Loaded();
        ++LoadedCalls;
    }
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove && AComponent == FLink) FLink = nullptr;
    }
    void DefineProperties(TFiler* Filer) override {
        TComponent::DefineProperties(Filer);
        // Data has no entry in the property table and is stored as binary through these two
        // callbacks. The last argument makes it written only when non-empty, which is why a fresh
        // object has no Data line.
        Filer->DefineBinaryProperty(
            "Data",
            [this](TStream* S) {
                // The buffer is sized to the whole stream first, because ReadBuffer fills exactly
                // the number of bytes requested.
                Data.resize(static_cast<size_t>(S->GetSize()));
                S->ReadBuffer(Data.data(), static_cast<Integer>(Data.size()));
            },
            [this](TStream* S) { S->WriteBuffer(Data.data(), static_cast<Integer>(Data.size())); },
            !Data.empty());
    }

private:
    std::unique_ptr<TSampleSettings> FSettings;
    std::unique_ptr<TOwnedCollection> FItems;
    std::unique_ptr<TStringList> FLines;
    TSample* FLink = nullptr;
    bool FEnabled = true;
    String FSecret;
    Int64 FBig = 0;
};

ZYN_PROPERTIES(TSample, TComponent) {
    using C = TSample;
    P.Add("Settings", &C::GetSettings);
    P.Add("Items", &C::GetItems);
    P.Add("Lines", &C::GetLines);
    P.Add("Link", &C::GetLink, &C::SetLink);
    P.Add("Enabled", &C::GetEnabled, &C::SetEnabled).Default(true);
    // Stored(false) keeps Secret out of the file even when it is set, so a copy reads back an
    // empty value.
    P.Add("Secret", &C::GetSecret, &C::SetSecret).Stored(false);
    // Int64 lets values beyond 32 bits, such as 1 << 40 in BuildTree, survive the round trip.
    P.Add("Big", &C::GetBig, &C::SetBig).Default(Int64(0));
}

class FormFileTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterClass<TSample>(); }
};

// Every property is set away from its default. The title mixes an apostrophe, double quotes, a tab
// and a long run of characters to test quoting and long strings. Root links to Grandchild, which
// is owned by Child, and Child links back to Root, so references must resolve across levels and in
// both directions.
std::unique_ptr<TSample> BuildTree() {
    auto Root = std::make_unique<TSample>(nullptr);
    Root->SetName("Root");
    Root->SetTag(7);
    Root->SetEnabled(false);
    Root->SetSecret("never written");
    Root->SetBig(Int64(1) << 40);
    auto* S = Root->GetSettings();
    S->SetMode(smFast);
    S->SetOptions({soItalic, soUnderline});
    S->SetRatio(0.1);
    S->SetTitle(String("It's a \"title\"\twith a tab and ") + String(70, 'x'));
    S->SetCount(0);
    auto* Item = static_cast<TSampleItem*>(Root->GetItems()->Add());
    Item->SetCaption("first");
    Item->SetKey('#');
    // An item left at its defaults is still written, and the copy reads back two items.
    Root->GetItems()->Add();  // an item with nothing but defaults
    Root->GetLines()->Add("one");
    Root->GetLines()->Add("two 'quoted'");
    // The length is given explicitly because the bytes include a zero, which would end a plain
    // C-string construction early.
    Root->Data = String("\x00\x01\xFF binary", 10);
    auto* Child = new TSample(Root.get());
    Child->SetName("Child");
    auto* Grandchild = new TSample(Child);
    Grandchild->SetName("Grandchild");
    Root->SetLink(Grandchild);
    Child->SetLink(Root.get());
    return Root;
}

}  // namespace

TEST_F(FormFileTest, RoundTripKeepsEveryStoredProperty) {
    auto Original = BuildTree();
    const String Text = ComponentToText(Original.get());

    std::unique_ptr<TComponent> Copy(TextToComponent(Text));
    auto* Root = dynamic_cast<TSample*>(Copy.get());
    ASSERT_NE(Root, nullptr);
    // Writing the copy gives the same text, so reading and writing agree exactly.
    EXPECT_EQ(ComponentToText(Root), Text);

    EXPECT_EQ(Root->GetName(), "Root");
    EXPECT_EQ(Root->GetTag(), 7);
    EXPECT_FALSE(Root->GetEnabled());
    EXPECT_EQ(Root->GetSecret(), "");
    EXPECT_EQ(Root->GetBig(), Int64(1) << 40);
    EXPECT_EQ(Root->GetSettings()->GetMode(), smFast);
    EXPECT_EQ(Root->GetSettings()->GetOptions(), (TSampleOptions{soItalic, soUnderline}));
    // The exact comparison holds because the text keeps enough digits to read back the same
    // double.
    EXPECT_EQ(Root->GetSettings()->GetRatio(), 0.1);
    EXPECT_EQ(Root->GetSettings()->GetTitle(), Original->GetSettings()->GetTitle());
    EXPECT_EQ(Root->GetSettings()->GetCount(), 0);
    ASSERT_EQ(Root->GetItems()->GetCount(), 2);
    auto* Item = static_cast<TSampleItem*>(Root->GetItems()->GetItem(0));
    EXPECT_EQ(Item->GetCaption(), "first");
    EXPECT_EQ(Item->GetKey(), '#');
    EXPECT_EQ(Root->GetLines()->GetText(), "one\ntwo 'quoted'\n");
    EXPECT_EQ(Root->Data, Original->Data);
    auto* Child = dynamic_cast<TSample*>(Root->FindComponent("Child"));
    ASSERT_NE(Child, nullptr);
    EXPECT_EQ(Child->GetLink(), Root);
    EXPECT_EQ(Root->GetLink(), Child->FindComponent("Grandchild"));
    // Loaded runs once for the root after its read has finished.
    EXPECT_EQ(Root->LoadedCalls, 1);
    EXPECT_TRUE(Root->SetWhileLoading);
    // Loading state is set during the read and cleared once it ends.
    EXPECT_FALSE(Root->GetComponentState().Contains(csLoading));
}

TEST_F(FormFileTest, DefaultsAndUnstoredPropertiesAreNotWritten) {
    TSample Fresh(nullptr);
    Fresh.SetName("Fresh");
    Fresh.SetSecret("hidden");
    EXPECT_EQ(ComponentToText(&Fresh), "object Fresh: TSample\nend\n");
}

TEST_F(FormFileTest, WritesTheFamiliarLayout) {
    TSample S(nullptr);
    S.SetName("S");
    // An empty set differs from the default {soBold}, so it is written as [].
    S.GetSettings()->SetOptions({});
    S.GetLines()->Add("a");
    static_cast<TSampleItem*>(S.GetItems()->Add())->SetCaption("x");
    S.Data = "AB";
    // Nested object properties are written as dotted names, collections between < and > with
    // item/end blocks, string lists as Lines.Strings in parentheses, and binary data as hex digits
    // in braces, with two spaces of indent per level.
    EXPECT_EQ(ComponentToText(&S),
              "object S: TSample\n"
              "  Settings.Options = []\n"
              "  Items = <\n"
              "    item\n"
              "      Caption = 'x'\n"
              "    end>\n"
              "  Lines.Strings = (\n"
              "    'a')\n"
              "  Data = {\n"
              "    4142}\n"
              "end\n");
}

TEST_F(FormFileTest, ReadsIntoAnExistingInstanceThroughAStream) {
    TSample Target(nullptr);
    // $10 is read as hexadecimal 16, and the integer text 2 is accepted for a double property.
    TStringStream Stream("object Target: TSample\n  Tag = $10\n  Settings.Ratio = 2\nend\n");
    EXPECT_EQ(Stream.ReadComponent(&Target), &Target);
    EXPECT_EQ(Target.GetTag(), 16);
    EXPECT_EQ(Target.GetSettings()->GetRatio(), 2.0);
}

TEST_F(FormFileTest, MalformedFilesRaiseReadErrorsNamingTheLine) {
    struct Case {
        const char* Text;
        const char* Message;
    };
    const Case Cases[] = {
        {"object A: TSample\n  Tag = 'x'\nend\n",
         "Error reading A.Tag: Invalid property value on line 2"},
        {"object A: TSample\n\n  Nope = 1\nend\n",
         "Error reading A.Nope: Property Nope does not exist on line 3"},
        {"object A: TSample\n  Settings.Mode = smWarp\nend\n",
         "Error reading A.Settings.Mode: Invalid property value on line 2"},
        {"object A: TSample\n  Settings.Options = [soBold, soNone]\nend\n",
         "Error reading A.Settings.Options: Invalid property value on line 2"},
        {"object A: TSample\n  object B: TMissing\n  end\nend\n", "Class TMissing not found on line 2"},
        {"object A: TSample\n  Link = Nobody\nend\n", "Unresolved reference to Nobody on line 2"},
        {"object A: TSample\n  Tag = \nend\n", "Invalid property value on line 3"},
        {"object A: TSample\n  Settings.Title = 'open\nend\n", "Unterminated string on line 2"},
        {"object A: TSample\n  Data = {4G}\nend\n", "Invalid binary value on line 2"},
        {"object A: TSample\n  Tag = 1\n", "'end' expected on line 3"},
        {"object 1: TSample\nend\n", "Identifier expected on line 1"},
        {"object A: TSample\nend\nobject B: TSample\nend\n", "End of file expected on line 3"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Text);
        try {
            // If a read unexpectedly succeeds, the unique_ptr frees the result.
            std::unique_ptr<TComponent> Leak(TextToComponent(C.Text));
            ADD_FAILURE() << "no error";
        } catch (const EReadError& E) {
            EXPECT_EQ(E.GetMessage(), C.Message);
        }
    }
}

TEST_F(FormFileTest, AFailedReadLeavesNothingBehind) {
    TSample Target(nullptr);
    // Child is read completely before Other fails on Maybe, which is not a boolean.
    const char* Text =
        "object Target: TSample\n"
        "  object Child: TSample\n"
        "    Tag = 1\n"
        "  end\n"
        "  object Other: TSample\n"
        "    Enabled = Maybe\n"
        "  end\n"
        "end\n";
    EXPECT_THROW(TextToComponent(Text, &Target), EReadError);
    // The Child that had already been read is removed again, and the target leaves loading state.
    EXPECT_EQ(Target.GetComponentCount(), 0);
    EXPECT_FALSE(Target.GetComponentState().Contains(csLoading));
}
