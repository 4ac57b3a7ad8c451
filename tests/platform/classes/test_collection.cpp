/*
 * Exercises TCollection through a small item type that carries a caption and a collection subclass
 * that counts Update calls, checking order, stable IDs, deletion, assignment and insertion. The
 * item's Assign copies Caption only from another TNamedItem and hands any other source to the base
 * class.
 */
#include <gtest/gtest.h>

#include "platform/classes/collection.h"

namespace {

class TNamedItem : public TCollectionItem {
public:
    using TCollectionItem::TCollectionItem;
    String Caption;
    void Assign(TPersistent* Source) override {
        if (auto* Other = dynamic_cast<TNamedItem*>(Source)) {
            Caption = Other->Caption;
            Changed(false);
            return;
        }
        TCollectionItem::Assign(Source);
    }
    // An empty caption falls back to the class name, so a fresh item still has a display name.
    String GetDisplayName() const override { return Caption.empty() ? ClassName() : Caption; }
};

class TCountingCollection : public TCollection {
public:
    TCountingCollection() : TCollection(ItemClass<TNamedItem>()) {}
    TNamedItem* Add() { return static_cast<TNamedItem*>(TCollection::Add()); }
    int Updates = 0;

protected:
    // Each Update call is counted, so a test can see how many update rounds an operation caused.
    void Update(TCollectionItem*) override { ++Updates; }
};

}  // namespace

TEST(TCollectionTest, ItemsKeepOrderIndexAndIdentity) {
    TCountingCollection C;
    C.Add()->Caption = "a";
    C.Add()->Caption = "b";
    auto* Third = C.Add();
    Third->Caption = "c";
    // IDs follow the order of adds from zero: "a" is 0, "b" is 1 and this item is 2.
    EXPECT_EQ(Third->GetID(), 2);
    // Moving the item changes only its index; its ID stays 2, so FindItemID still finds it after
    // the order becomes c, a, b.
    Third->SetIndex(0);
    EXPECT_EQ(C.GetItem(0), Third);
    EXPECT_EQ(C.FindItemID(2), Third);
    // After the move the order is c, a, b, so index 1 is "a".
    C.Delete(1);  // "a"
    ASSERT_EQ(C.GetCount(), 2);
    EXPECT_EQ(static_cast<TNamedItem*>(C.GetItem(1))->Caption, "b");
    // IDs 0 to 2 were handed out, so the new item gets 3 even though ID 0 was deleted.
    EXPECT_EQ(C.Add()->GetID(), 3);  // IDs are never reused
    EXPECT_THROW(C.GetItem(9), EListError);
    // Before this delete the collection holds c, b and the item with ID 3, so the count drops from
    // 3 to 2.
    delete C.GetItem(0);  // an item freed directly leaves its collection
    EXPECT_EQ(C.GetCount(), 2);
}

TEST(TCollectionTest, AssignCopiesItemsInOneUpdate) {
    TCountingCollection Source, Dest;
    Source.Add()->Caption = "x";
    Source.Add()->Caption = "y";
    Dest.Add()->Caption = "old";
    // The counter is reset so that only the updates caused by Assign are counted.
    Dest.Updates = 0;
    Dest.Assign(&Source);
    ASSERT_EQ(Dest.GetCount(), 2);
    EXPECT_EQ(Dest.GetItem(1)->GetDisplayName(), "y");
    // Replacing "old" with two copied items still counts as a single update round.
    EXPECT_EQ(Dest.Updates, 1);
    EXPECT_THROW(Dest.Assign(nullptr), EConvertError);
}

TEST(TCollectionTest, InsertPlacesTheNewItem) {
    TCountingCollection C;
    C.Add()->Caption = "a";
    C.Add()->Caption = "c";
    // Insert returns the new item already placed at index 1, and the item that was there moves to
    // index 2.
    static_cast<TNamedItem*>(C.Insert(1))->Caption = "b";
    EXPECT_EQ(C.GetItem(1)->GetDisplayName(), "b");
    EXPECT_EQ(C.GetItem(2)->GetIndex(), 2);
}
