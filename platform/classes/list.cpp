/*
 * Keeps an ordered array of untyped pointers, with a logical capacity held in FCapacity apart from
 * the std::vector's own allocation. Insertions call Grow when the count reaches that capacity, and
 * Grow steps it up through SetCapacity. Changes that put a non-null item in or take one out go
 * through the virtual Notify, which derived lists override. Move, Exchange and Sort only reorder
 * and stay silent. Bad indexes and out-of-range sizes raise EListError through Error.
 */
#include "platform/classes/list.h"

#include <algorithm>

#include "platform/classes/quicksort.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"

namespace {
// The largest count the list accepts; beyond it SetCount and SetCapacity report an error
// instead of trying to allocate.
constexpr Integer MaxListSize = 0x7FFFFFFF / sizeof(Pointer);
}  // namespace

TList::~TList() {
    Clear();
}

void TList::Error(const char* Msg, Integer Data) {
    throw EListError(Format(Msg, {Data}));
}

// Returns the index the item gets, which is the count before adding; a null item is stored but not
// notified.
Integer TList::Add(Pointer Item) {
    const Integer Result = GetCount();
    if (Result == FCapacity) Grow();
    FList.push_back(Item);
    if (Item) Notify(Item, lnAdded);
    return Result;
}

// Index may equal the count, which appends.
void TList::Insert(Integer Index, Pointer Item) {
    if (Index < 0 || Index > GetCount()) Error(SListIndexError, Index);
    if (GetCount() == FCapacity) Grow();
    FList.insert(FList.begin() + Index, Item);
    if (Item) Notify(Item, lnAdded);
}

void TList::Delete(Integer Index) {
    if (Index < 0 || Index >= GetCount()) Error(SListIndexError, Index);
    Pointer Item = FList[Index];
    FList.erase(FList.begin() + Index);
    if (Item) Notify(Item, lnDeleted);
}

Integer TList::Remove(Pointer Item) {
    const Integer Result = IndexOf(Item);
    if (Result >= 0) Delete(Result);
    return Result;
}

Pointer TList::Extract(Pointer Item) {
    const Integer I = IndexOf(Item);
    if (I < 0) return nullptr;
    Pointer Result = FList[I];
    FList.erase(FList.begin() + I);
    Notify(Result, lnExtracted);
    return Result;
}

Integer TList::IndexOf(Pointer Item) const {
    auto It = std::find(FList.begin(), FList.end(), Item);
    return It == FList.end() ? -1 : static_cast<Integer>(It - FList.begin());
}

// Count goes first because SetCapacity rejects a capacity below the current count.
void TList::Clear() {
    SetCount(0);
    SetCapacity(0);
}

void TList::Exchange(Integer Index1, Integer Index2) {
    if (Index1 < 0 || Index1 >= GetCount()) Error(SListIndexError, Index1);
    if (Index2 < 0 || Index2 >= GetCount()) Error(SListIndexError, Index2);
    std::swap(FList[Index1], FList[Index2]);
}

// NewIndex counts positions after the item has been removed: moving 0 to 2 in [A,B,C] erases A to
// give [B,C], then inserts it at 2, giving [B,C,A].
void TList::Move(Integer CurIndex, Integer NewIndex) {
    if (CurIndex == NewIndex) return;
    if (CurIndex < 0 || CurIndex >= GetCount()) Error(SListIndexError, CurIndex);
    if (NewIndex < 0 || NewIndex >= GetCount()) Error(SListIndexError, NewIndex);
    // The item stays in the list: no notification.
    Pointer Item = FList[CurIndex];
    FList.erase(FList.begin() + CurIndex);
    FList.insert(FList.begin() + NewIndex, Item);
}

// Walks from the end so that deleting a slot never shifts one still to be visited.
void TList::Pack() {
    for (Integer I = GetCount() - 1; I >= 0; --I)
        if (!FList[I]) Delete(I);
}

void TList::Sort(TListSortCompare Compare) {
    if (GetCount() < 2) return;
    QuickSortRange(
        0, GetCount() - 1, [&](Integer I, Integer J) { return Compare(FList[I], FList[J]); },
        [&](Integer I, Integer J) { std::swap(FList[I], FList[J]); });
}

TList* TList::Expand() {
    if (GetCount() == FCapacity) Grow();
    return this;
}

Pointer TList::Get(Integer Index) const {
    if (Index < 0 || Index >= GetCount()) Error(SListIndexError, Index);
    return FList[Index];
}

// Storing the same pointer again changes nothing and sends no notifications; otherwise the old
// item is reported deleted before the new one is reported added.
void TList::Put(Integer Index, Pointer Item) {
    if (Index < 0 || Index >= GetCount()) Error(SListIndexError, Index);
    Pointer Old = FList[Index];
    if (Item == Old) return;
    FList[Index] = Item;
    if (Old) Notify(Old, lnDeleted);
    if (Item) Notify(Item, lnAdded);
}

void TList::SetCount(Integer NewCount) {
    if (NewCount < 0 || NewCount > MaxListSize) Error(SListCountError, NewCount);
    if (NewCount > FCapacity) SetCapacity(NewCount);
    if (NewCount > GetCount()) {
        FList.resize(NewCount, nullptr);
    } else {
        // Shrinking deletes the items one by one so that each is notified.
        for (Integer I = GetCount() - 1; I >= NewCount; --I) Delete(I);
    }
}

// Only the logical capacity changes unless NewCapacity exceeds the vector's allocation (reserve)
// or is zero (shrink_to_fit); lowering it to any other value keeps the memory.
void TList::SetCapacity(Integer NewCapacity) {
    if (NewCapacity < GetCount() || NewCapacity > MaxListSize)
        Error(SListCapacityError, NewCapacity);
    if (NewCapacity == FCapacity) return;
    if (NewCapacity > static_cast<Integer>(FList.capacity())) {
        FList.reserve(NewCapacity);
    } else if (NewCapacity == 0) {
        FList.shrink_to_fit();
    }
    FCapacity = NewCapacity;
}

void TList::Grow() {
    // Grow by a quarter once the list is large, so that adding stays amortised constant.
    const Integer Delta = FCapacity > 64 ? FCapacity / 4 : (FCapacity > 8 ? 16 : 4);
    // Worked from 0: 4, 8, 12, then +16 to 28, 44, 60, 76, then a quarter: 76 + 19 = 95.
    SetCapacity(FCapacity + Delta);
}

void TList::Notify(Pointer, TListNotification) {}
