// TCollection and TCollectionItem: owned, ordered lists of persistent items that form files
// store as "Items = < item ... end >".
#pragma once

#include <functional>
#include <vector>

#include "platform/classes/persistent.h"

class TCollection;

class TCollectionItem : public TPersistent {
public:
    // Adds the new item to Collection (when given), which then owns it.
    explicit TCollectionItem(TCollection* Collection);
    // Takes the item out of its collection.
    ~TCollectionItem() override;
    TCollectionItem(const TCollectionItem&) = delete;
    TCollectionItem& operator=(const TCollectionItem&) = delete;

    TCollection* GetCollection() const { return FCollection; }
    void SetCollection(TCollection* Value);
    Integer GetIndex() const;
    // Moves the item to another position in its collection.
    virtual void SetIndex(Integer Value);
    Integer GetID() const { return FID; }
    // The item's text in the designer's collection editor; the class name by default.
    virtual String GetDisplayName() const;
    virtual void SetDisplayName(const String& Value);

    TPersistent* GetOwner() const override;
    String GetNamePath() const override;

protected:
    // Tells the collection the item (or, with AllItems, every item) changed.
    void Changed(bool AllItems);

private:
    friend class TCollection;
    TCollection* FCollection = nullptr;
    Integer FID = 0;
};

enum TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

class TCollection : public TPersistent {
public:
    using TItemFactory = std::function<TCollectionItem*(TCollection*)>;

    // The factory that makes the items of class TItem.
    template <class TItem>
    static TItemFactory ItemClass() {
        return [](TCollection* C) -> TCollectionItem* { return new TItem(C); };
    }

    explicit TCollection(TItemFactory ItemFactory);
    ~TCollection() override;
    TCollection(const TCollection&) = delete;
    TCollection& operator=(const TCollection&) = delete;

    TCollectionItem* Add();
    TCollectionItem* Insert(Integer Index);
    void Delete(Integer Index);
    void Clear();
    Integer GetCount() const { return static_cast<Integer>(FItems.size()); }
    TCollectionItem* GetItem(Integer Index) const;
    void SetItem(Integer Index, TCollectionItem* Value);
    TCollectionItem* FindItemID(Integer ID) const;

    void BeginUpdate();
    void EndUpdate();
    Integer GetUpdateCount() const { return FUpdateCount; }

    // Clears the collection and adds a copy of each item of Source.
    void Assign(TPersistent* Source) override;
    String GetNamePath() const override;
    // The property name under which the owner publishes this collection.
    String GetPropName() const;

protected:
    // Called when Item (nullptr: all items) changed, unless an update is in progress.
    virtual void Update(TCollectionItem* Item);
    virtual void Notify(TCollectionItem* Item, TCollectionNotification Action);
    void Changed();

private:
    friend class TCollectionItem;
    void InsertItem(TCollectionItem* Item);
    void RemoveItem(TCollectionItem* Item);
    void MoveItem(TCollectionItem* Item, Integer NewIndex);

    TItemFactory FItemFactory;
    std::vector<TCollectionItem*> FItems;
    Integer FUpdateCount = 0;
    Integer FNextID = 0;
};

// A collection that knows the object publishing it.
class TOwnedCollection : public TCollection {
public:
    TOwnedCollection(TPersistent* AOwner, TItemFactory ItemFactory)
        : TCollection(std::move(ItemFactory)), FOwner(AOwner) {}
    TPersistent* GetOwner() const override { return FOwner; }

private:
    TPersistent* FOwner;
};
