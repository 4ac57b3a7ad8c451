// TList: a list of untyped pointers, the building block of the class library's other lists.
#pragma once

#include <vector>

#include "platform/rtl/object.h"
#include "platform/rtl/types.h"

enum TListNotification { lnAdded, lnExtracted, lnDeleted };

// Returns < 0, 0 or > 0 as Item1 sorts before, with or after Item2.
using TListSortCompare = Integer (*)(Pointer Item1, Pointer Item2);

class TList : public TObject {
public:
    TList() = default;
    TList(const TList&) = delete;
    TList& operator=(const TList&) = delete;
    // Notify of a derived class is not reachable from here: a derived list that needs its
    // lnDeleted notifications on destruction clears itself in its own destructor.
    ~TList() override;

    Integer Add(Pointer Item);
    void Insert(Integer Index, Pointer Item);
    void Delete(Integer Index);
    Integer Remove(Pointer Item);
    Pointer Extract(Pointer Item);
    Integer IndexOf(Pointer Item) const;
    virtual void Clear();
    void Exchange(Integer Index1, Integer Index2);
    void Move(Integer CurIndex, Integer NewIndex);
    Pointer First() const { return Get(0); }
    Pointer Last() const { return Get(GetCount() - 1); }
    // Removes the nil items.
    void Pack();
    void Sort(TListSortCompare Compare);
    TList* Expand();

    Pointer Get(Integer Index) const;
    void Put(Integer Index, Pointer Item);
    Pointer GetItems(Integer Index) const { return Get(Index); }
    void SetItems(Integer Index, Pointer Item) { Put(Index, Item); }
    Integer GetCount() const { return static_cast<Integer>(FList.size()); }
    void SetCount(Integer NewCount);
    Integer GetCapacity() const { return FCapacity; }
    void SetCapacity(Integer NewCapacity);
    // The items themselves, valid until the list changes.
    Pointer* GetList() { return FList.data(); }

    [[noreturn]] static void Error(const char* Msg, Integer Data);

protected:
    virtual void Grow();
    virtual void Notify(Pointer Ptr, TListNotification Action);

private:
    std::vector<Pointer> FList;
    Integer FCapacity = 0;
};
