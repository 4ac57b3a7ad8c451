/*
 * Publishes the properties of a named string list, of the collection holding such lists and of the
 * component owning that collection, and copies one list into another. Each list item owns a
 * TStringList, and its Sorted and Duplicates properties read and write that list directly instead
 * of fields of their own.
 */
#include "system/zyntlistholder.h"

#include "platform/classes/published.h"

ZYN_PROPERTIES(TZYNStrings, TCollectionItem) {
    using C = TZYNStrings;
    P.Add("ListName", &C::GetListName, &C::SetListName).Default(String(sZYNDefaultListName));
    P.Add("Items", &C::GetItems);
    P.Add("Sorted", &C::GetSorted, &C::SetSorted).Default(false);
    P.Add("Duplicates", &C::GetDuplicates, &C::SetDuplicates).Default(dupIgnore);
}

TZYNStrings::TZYNStrings(TCollection* Collection)
    : TCollectionItem(Collection), FItems(std::make_unique<TStringList>()) {}

void TZYNStrings::Assign(TPersistent* Source) {
    auto* Other = dynamic_cast<TZYNStrings*>(Source);
    if (!Other) {
        TCollectionItem::Assign(Source);
        return;
    }
    // Unsorted while the items come in, so that none is dropped as a duplicate or reordered
    // before the source's own handling applies.
    FItems->SetSorted(false);
    FItems->SetDuplicates(Other->GetDuplicates());
    FItems->Assign(Other->GetItems());
    FListName = Other->FListName;
    FItems->SetSorted(Other->GetSorted());
}

TZYNStringLists::TZYNStringLists(TPersistent* AOwner) : TZYNCollection(AOwner, ItemClass<TZYNStrings>()) {}

ZYN_PROPERTIES(TZYNListHolder, TZYNSystemComponent) {
    using C = TZYNListHolder;
    P.Add("Lists", &C::GetLists);
}

TZYNListHolder::TZYNListHolder(TComponent* AOwner)
    : TZYNSystemComponent(AOwner), FLists(std::make_unique<TZYNStringLists>(this)) {}

TZYNListHolder::~TZYNListHolder() {
    // Destroying() runs first, so the component is already flagged as going when the lists and
    // their items are freed here.
    Destroying();
    FLists.reset();
}
