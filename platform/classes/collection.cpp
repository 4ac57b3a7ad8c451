/*
 * Keeps an owned, ordered list of items. An item joins or leaves its collection through
 * SetCollection, which calls the private InsertItem and RemoveItem to update FItems, the item's
 * FCollection and its FID together. Items come from the factory given to the constructor and go
 * away by delete, with their destructor taking them out of the list. BeginUpdate and EndUpdate
 * nest a counter that holds back Update while it is above zero.
 */
#include "platform/classes/collection.h"

#include <algorithm>

#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/strings.h"

TCollectionItem::TCollectionItem(TCollection* Collection) { SetCollection(Collection); }

TCollectionItem::~TCollectionItem() { SetCollection(nullptr); }

void TCollectionItem::SetCollection(TCollection* Value) {
    // Setting the same collection again does nothing, so the item keeps its place and its ID
    // instead of being re-added at the end with a new one.
    if (FCollection == Value) return;
    if (FCollection) FCollection->RemoveItem(this);
    if (Value) Value->InsertItem(this);
}

Integer TCollectionItem::GetIndex() const {
    if (!FCollection) return -1;
    const auto& Items = FCollection->FItems;
    return static_cast<Integer>(std::find(Items.begin(), Items.end(), this) - Items.begin());
}

void TCollectionItem::SetIndex(Integer Value) {
    if (FCollection && Value != GetIndex()) {
        FCollection->MoveItem(this, Value);
        Changed(true);
    }
}

String TCollectionItem::GetDisplayName() const { return ClassName(); }

void TCollectionItem::SetDisplayName(const String&) { Changed(false); }

TPersistent* TCollectionItem::GetOwner() const { return FCollection; }

String TCollectionItem::GetNamePath() const {
    if (!FCollection) return ClassName();
    return Format("%s[%d]", {FCollection->GetNamePath(), GetIndex()});
}

void TCollectionItem::Changed(bool AllItems) {
    if (FCollection && FCollection->FUpdateCount == 0)
        FCollection->Update(AllItems ? nullptr : this);
}

TCollection::TCollection(TItemFactory ItemFactory) : FItemFactory(std::move(ItemFactory)) {}

TCollection::~TCollection() {
    FUpdateCount = 1;  // nobody is told about items of a collection that goes away
    Clear();
}

TCollectionItem* TCollection::Add() {
    TCollectionItem* Item = FItemFactory(this);
    // Item constructors normally join the collection themselves, because TCollectionItem's
    // constructor calls SetCollection; this line adds the item only when the factory did not.
    if (Item->FCollection != this) Item->SetCollection(this);
    return Item;
}

TCollectionItem* TCollection::Insert(Integer Index) {
    // Add appends, then MoveItem clamps: with two items, Insert(10) makes a third, takes it out,
    // clamps 10 to 2 and puts it back last.
    TCollectionItem* Item = Add();
    Item->SetIndex(Index);
    return Item;
}

void TCollection::Delete(Integer Index) {
    TCollectionItem* Item = GetItem(Index);
    // cnDeleting comes before delete; the destructor then calls RemoveItem, which sends
    // cnExtracting and Changed.
    Notify(Item, cnDeleting);
    delete Item;
}

void TCollection::Clear() {
    if (FItems.empty()) return;
    // Each delete in the loop takes the item out of FItems through its destructor, which ends the
    // loop; the update bracket keeps Update from running once per item.
    BeginUpdate();
    while (!FItems.empty()) delete FItems.back();
    EndUpdate();
}

TCollectionItem* TCollection::GetItem(Integer Index) const {
    if (Index < 0 || Index >= GetCount()) throw EListError(Format(SListIndexError, {Index}));
    return FItems[static_cast<size_t>(Index)];
}

void TCollection::SetItem(Integer Index, TCollectionItem* Value) { GetItem(Index)->Assign(Value); }

TCollectionItem* TCollection::FindItemID(Integer ID) const {
    for (TCollectionItem* Item : FItems)
        if (Item->FID == ID) return Item;
    return nullptr;
}

void TCollection::BeginUpdate() { ++FUpdateCount; }

void TCollection::EndUpdate() {
    // The guard keeps an unmatched EndUpdate from driving the count below zero; only the step back
    // to zero calls Changed.
    if (FUpdateCount > 0 && --FUpdateCount == 0) Changed();
}

void TCollection::Changed() {
    if (FUpdateCount == 0) Update(nullptr);
}

void TCollection::Assign(TPersistent* Source) {
    auto* Other = dynamic_cast<TCollection*>(Source);
    if (!Other) {
        TPersistent::Assign(Source);
        return;
    }
    if (Other == this) return;
    BeginUpdate();
    try {
        Clear();
        for (TCollectionItem* Item : Other->FItems) Add()->Assign(Item);
    } catch (...) {
        // EndUpdate runs on failure as well, so a throwing Add or item Assign leaves the update
        // count balanced.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

String TCollection::GetPropName() const {
    TPersistent* Owner = GetOwner();
    if (!Owner) return String();
    for (const TPropInfo* P : Owner->GetProps().All())
        if (P->Kind == tkClass && !P->IsReference && P->GetObj(Owner) == this) return P->Name;
    return String();
}

String TCollection::GetNamePath() const {
    TPersistent* Owner = GetOwner();
    if (!Owner) return ClassName();
    const String OwnerPath = Owner->GetNamePath();
    const String Prop = GetPropName();
    if (OwnerPath.empty() || Prop.empty()) return ClassName();
    return OwnerPath + "." + Prop;
}

void TCollection::Update(TCollectionItem*) {}

void TCollection::Notify(TCollectionItem*, TCollectionNotification) {}

void TCollection::InsertItem(TCollectionItem* Item) {
    FItems.push_back(Item);
    Item->FCollection = this;
    // IDs count up per collection and are not reused, so FindItemID still finds an item after
    // others were removed or moved.
    Item->FID = FNextID++;
    Notify(Item, cnAdded);
    Changed();
}

void TCollection::RemoveItem(TCollectionItem* Item) {
    Notify(Item, cnExtracting);
    auto It = std::find(FItems.begin(), FItems.end(), Item);
    if (It != FItems.end()) FItems.erase(It);
    Item->FCollection = nullptr;
    Changed();
}

void TCollection::MoveItem(TCollectionItem* Item, Integer NewIndex) {
    auto It = std::find(FItems.begin(), FItems.end(), Item);
    if (It == FItems.end()) return;
    FItems.erase(It);
    NewIndex = std::clamp(NewIndex, 0, GetCount());
    FItems.insert(FItems.begin() + NewIndex, Item);
}
