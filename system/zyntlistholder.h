// TZYNListHolder: named string lists kept in the form file.
#pragma once

#include <memory>

#include "platform/classes/stringlist.h"
#include "system/zynsystemclass.h"

ZYN_ENUM_NAMES(TDuplicates, dupIgnore, dupAccept, dupError);

// Sorted and Duplicates have no field here: each getter and setter goes straight to FItems, so
// they always agree with the list itself.
class TZYNStrings : public TCollectionItem {
    ZYN_PUBLISHED
public:
    explicit TZYNStrings(TCollection* Collection);

    const String& GetListName() const { return FListName; }
    void SetListName(const String& Value) { FListName = Value; }
    TStrings* GetItems() const { return FItems.get(); }
    // Copies Value's strings into the owned list; FItems stays the same object and the caller
    // keeps Value.
    void SetItems(TStrings* Value) { FItems->Assign(Value); }
    bool GetSorted() const { return FItems->GetSorted(); }
    void SetSorted(bool Value) { FItems->SetSorted(Value); }
    TDuplicates GetDuplicates() const { return FItems->GetDuplicates(); }
    void SetDuplicates(TDuplicates Value) { FItems->SetDuplicates(Value); }

    String GetDisplayName() const override { return FListName; }
    // From another list: its items one by one (an item may hold line breaks), its name, its
    // sorted mode and its duplicate handling.
    void Assign(TPersistent* Source) override;

private:
    // Starts at the value the property list declares as ListName's default.
    String FListName = sZYNDefaultListName;
    std::unique_ptr<TStringList> FItems;
};

// Collection of TZYNStrings items; Add and GetZYNStrings cast, relying on the item class the
// constructor passes to TZYNCollection.
class TZYNStringLists : public TZYNCollection {
public:
    explicit TZYNStringLists(TPersistent* AOwner);
    TZYNStrings* Add() { return static_cast<TZYNStrings*>(TCollection::Add()); }
    TZYNStrings* GetZYNStrings(Integer Index) const { return static_cast<TZYNStrings*>(GetItem(Index)); }
    void SetZYNStrings(Integer Index, TZYNStrings* Value) { SetItem(Index, Value); }
};

class TZYNListHolder : public TZYNSystemComponent {
    ZYN_PUBLISHED
public:
    explicit TZYNListHolder(TComponent* AOwner);
    ~TZYNListHolder() override;

    TZYNStringLists* GetLists() const { return FLists.get(); }
    // Copies Value's lists into the owned collection rather than adopting Value.
    void SetLists(TZYNStringLists* Value) { FLists->Assign(Value); }

private:
    std::unique_ptr<TZYNStringLists> FLists;
};
