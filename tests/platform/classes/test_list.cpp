/*
 * Tests TList on its own and through TRecordingList, which logs every notification as a pair of
 * pointer and action. The tests cover index arithmetic for add, insert, delete, remove and
 * extract, the notifications they send, error messages that quote the bad index, count changes,
 * pack, move, exchange, and a sort that must stay within the list under a comparison that is no
 * order at all.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/classes/list.h"
#include "platform/rtl/exceptions.h"

namespace {

// Records every notification, as an owning list would act on them.
class TRecordingList : public TList {
public:
    // Clearing here, in the derived destructor, means Notify still calls this override for the
    // remaining items.
    ~TRecordingList() override { Clear(); }
    std::vector<std::pair<Pointer, TListNotification>> Log;

protected:
    void Notify(Pointer Ptr, TListNotification Action) override { Log.emplace_back(Ptr, Action); }
};

// Only the addresses are used, as four distinct items.
int A, B, C, D;

Integer CompareInts(Pointer Item1, Pointer Item2) {
    // Gives a negative, zero or positive result from the difference, which sorts in ascending
    // order.
    return *static_cast<int*>(Item1) - *static_cast<int*>(Item2);
}

}  // namespace

TEST(TListTest, AddInsertDeleteKeepOrderAndNotify) {
    TRecordingList L;
    EXPECT_EQ(L.Add(&A), 0);
    EXPECT_EQ(L.Add(&C), 1);
    L.Insert(1, &B);
    // Index 3 equals the count, so the insert appends. A nil item is never logged as added or
    // deleted.
    L.Insert(3, nullptr);  // nil items are kept but not notified
    ASSERT_EQ(L.GetCount(), 4);
    EXPECT_EQ(L.First(), &A);
    EXPECT_EQ(L.Get(1), &B);
    EXPECT_EQ(L.Last(), nullptr);

    L.Delete(0);
    // After deleting A the list is B, C, nil, so C was at index 1.
    EXPECT_EQ(L.Remove(&C), 1);
    EXPECT_EQ(L.Remove(&D), -1);
    EXPECT_EQ(L.Extract(&B), &B);
    // Extracting an item that is absent returns nullptr and logs nothing.
    EXPECT_EQ(L.Extract(&D), nullptr);
    EXPECT_EQ(L.GetCount(), 1);

    using N = std::vector<std::pair<Pointer, TListNotification>>;
    EXPECT_EQ(L.Log, (N{{&A, lnAdded},
                        {&C, lnAdded},
                        {&B, lnAdded},
                        {&A, lnDeleted},
                        {&C, lnDeleted},
                        {&B, lnExtracted}}));
}

TEST(TListTest, PutNotifiesOldAndNewItemButNotTheSameItem) {
    TRecordingList L;
    L.Add(&A);
    L.Log.clear();
    // Putting back the same pointer sends no notification.
    L.Put(0, &A);
    EXPECT_TRUE(L.Log.empty());
    L.Put(0, &B);
    using N = std::vector<std::pair<Pointer, TListNotification>>;
    EXPECT_EQ(L.Log, (N{{&A, lnDeleted}, {&B, lnAdded}}));
}

TEST(TListTest, ShrinkingCountDeletesEachItem) {
    TRecordingList L;
    L.Add(&A);
    L.Add(&B);
    L.SetCount(4);
    EXPECT_EQ(L.Get(3), nullptr);
    L.Log.clear();
    // Shrinking deletes B and two nils, but only B is logged.
    L.SetCount(1);
    EXPECT_EQ(L.GetCount(), 1);
    using N = std::vector<std::pair<Pointer, TListNotification>>;
    EXPECT_EQ(L.Log, (N{{&B, lnDeleted}}));
}

TEST(TListTest, BadIndexesRaiseWithTheIndex) {
    TList L;
    L.Add(&A);
    struct {
        std::function<void()> Call;
        const char* Message;
    } Cases[] = {
        {[&] { L.Get(1); }, "List index out of bounds (1)"},
        {[&] { L.Get(-1); }, "List index out of bounds (-1)"},
        {[&] { L.Put(5, &B); }, "List index out of bounds (5)"},
        {[&] { L.Delete(1); }, "List index out of bounds (1)"},
        {[&] { L.Insert(2, &B); }, "List index out of bounds (2)"},
        {[&] { L.Exchange(0, 3); }, "List index out of bounds (3)"},
        {[&] { L.Move(0, 1); }, "List index out of bounds (1)"},
        {[&] { L.SetCount(-1); }, "List count out of bounds (-1)"},
        {[&] { L.SetCapacity(0); }, "List capacity out of bounds (0)"},
        {[] { TList().First(); }, "List index out of bounds (0)"},
    };
    for (auto& Case : Cases) {
        try {
            Case.Call();
            ADD_FAILURE() << "no exception for " << Case.Message;
        } catch (const EListError& E) {
            EXPECT_EQ(E.GetMessage(), Case.Message);
        }
    }
    // None of the failed calls changed the list.
    EXPECT_EQ(L.GetCount(), 1);
}

TEST(TListTest, ExchangeMovePackAndSort) {
    int Values[] = {5, 3, 9, 1, 3, 7};
    TList L;
    for (int& V : Values) {
        L.Add(&V);
        L.Add(nullptr);
    }
    // Pack removes the six nils that were added between the values.
    L.Pack();
    ASSERT_EQ(L.GetCount(), 6);
    L.Sort(CompareInts);
    std::vector<int> Sorted;
    for (Integer I = 0; I < L.GetCount(); ++I) Sorted.push_back(*static_cast<int*>(L.Get(I)));
    EXPECT_EQ(Sorted, (std::vector<int>{1, 3, 3, 5, 7, 9}));

    L.Move(0, 5);      // 3 3 5 7 9 1
    L.Exchange(0, 4);  // 9 3 5 7 3 1
    EXPECT_EQ(*static_cast<int*>(L.First()), 9);
    EXPECT_EQ(*static_cast<int*>(L.Last()), 1);
    EXPECT_EQ(*static_cast<int*>(L.Get(2)), 5);
}

TEST(TListTest, SortSurvivesAnInconsistentComparison) {
    // A comparison that is no order at all must not make the sort read outside the list.
    std::vector<int> Values(200);
    TList L;
    for (int& V : Values) L.Add(&V);
    L.Sort([](Pointer, Pointer) -> Integer { return -1; });
    L.Sort([](Pointer, Pointer) -> Integer { return 1; });
    L.Sort([](Pointer, Pointer) -> Integer { return std::rand() % 3 - 1; });
    EXPECT_EQ(L.GetCount(), 200);
    for (int& V : Values) EXPECT_GE(L.IndexOf(&V), 0);
}
