// Feeds arbitrary text to the form-file reader: it must answer with a class-library exception
// or a component, never crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/classes/formfile.h"
#include "platform/classes/published.h"
#include "platform/classes/streams.h"
#include "platform/classes/stringlist.h"
#include "system/zynsystemclass.h"

namespace {

// Collection item with one string and one integer property, so the reader also meets lists of
// items whose properties it has to look up by name.
class TFuzzItem : public TCollectionItem {
    ZYN_PUBLISHED
public:
    using TCollectionItem::TCollectionItem;
    String Caption;
    Integer Value = 0;
};

// Caption and Value are published with a getter and a setter each, so the reader can both assign
// and the writer read them.
ZYN_PROPERTIES(TFuzzItem, TCollectionItem) {
    P.Add("Caption", [](TFuzzItem* I) { return I->Caption; },
          [](TFuzzItem* I, const String& V) { I->Caption = V; });
    P.Add("Value", [](TFuzzItem* I) { return I->Value; },
          [](TFuzzItem* I, Integer V) { I->Value = V; });
}

// One component with a property of every kind.
class TFuzzComponent : public TZYNSystemComponent {
    ZYN_PUBLISHED
public:
    // Items is owned by this component and creates TFuzzItem objects, so item entries in the text
    // become TFuzzItem instances.
    explicit TFuzzComponent(TComponent* AOwner)
        : TZYNSystemComponent(AOwner),
          Items(this, TCollection::ItemClass<TFuzzItem>()) {}
    TZYNBeeptype Beep = bNone;
    double Ratio = 0;
    char Key = 'a';
    Int64 Big = 0;
    bool Flag = false;
    TFuzzComponent* Link = nullptr;
    TSet<TZYNBeeptype> Beeps;
    TOwnedCollection Items;
    TStringList Lines;
    String Data;

    // Data is declared with a reader lambda only, the writer being nullptr.
    void DefineProperties(TFiler* Filer) override {
        Filer->DefineBinaryProperty(
            "Data",
            [this](TStream* S) {
                // The buffer is sized to the whole stream first; an empty stream skips ReadBuffer,
                // so Data.data() is never read into with length zero.
                Data.resize(static_cast<size_t>(S->GetSize()));
                if (!Data.empty()) S->ReadBuffer(Data.data(), static_cast<Integer>(Data.size()));
            },
            nullptr, false);
    }
};

// Scalars get a getter and a setter; Items and Lines get only a getter returning the object, which
// is then filled in place.
ZYN_PROPERTIES(TFuzzComponent, TZYNSystemComponent) {
    using C = TFuzzComponent;
    P.Add("Beep", [](C* S) { return S->Beep; }, [](C* S, TZYNBeeptype V) { S->Beep = V; });
    P.Add("Ratio", [](C* S) { return S->Ratio; }, [](C* S, double V) { S->Ratio = V; });
    P.Add("Key", [](C* S) { return S->Key; }, [](C* S, char V) { S->Key = V; });
    P.Add("Big", [](C* S) { return S->Big; }, [](C* S, Int64 V) { S->Big = V; });
    P.Add("Flag", [](C* S) { return S->Flag; }, [](C* S, bool V) { S->Flag = V; });
    P.Add("Link", [](C* S) { return S->Link; }, [](C* S, TFuzzComponent* V) { S->Link = V; });
    P.Add("Beeps", [](C* S) { return S->Beeps; }, [](C* S, TSet<TZYNBeeptype> V) { S->Beeps = V; });
    P.Add("Items", [](C* S) { return &S->Items; });
    P.Add("Lines", [](C* S) { return &S->Lines; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    // The function-local static registers the class once, on the first input, before any text asks
    // TextToComponent for TFuzzComponent by name.
    static const bool Registered = (RegisterClass<TFuzzComponent>(), true);
    (void)Registered;
    try {
        // unique_ptr frees the root also when ComponentToText throws.
        std::unique_ptr<TComponent> Root(
            TextToComponent(String(reinterpret_cast<const char*>(Data), Size)));
        // Whatever the reader accepted is written out again; the text itself is discarded.
        ComponentToText(Root.get());
    } catch (const Exception&) {
    }
    return 0;
}
