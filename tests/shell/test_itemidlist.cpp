// Item-ID lists as byte records: building, walking, combining and checking lists from outside.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/shell/itemidlist.h"

namespace {

// A list of file records with the names, freed by the caller.
LPITEMIDLIST ListOf(std::initializer_list<const char*> Names) {
    // Tests item-ID lists as raw bytes: each record is a 16-bit length cb, a kind byte and a
    // NUL-ended name, and each list ends with a two-byte zero record. ListOf starts from that
    // empty two-byte list and grows it with ILCombine one record at a time, freeing both inputs at
    // each step, so only the returned list needs freeing. NamesOf walks the records with ILGetNext
    // until cb is 0. ZynTaskMemBlocks is read before and after, so a test can show that every list
    // it made was freed.
    LPITEMIDLIST List = static_cast<LPITEMIDLIST>(CoTaskMemAlloc(2));
    // A cb of 0 makes these two bytes a list with no records.
    List->mkid.cb = 0;
    for (const char* Name : Names) {
        LPITEMIDLIST Record = ZynILCreateRecord(ZYN_IDK_FOLDER, Name);
        LPITEMIDLIST Longer = ILCombine(List, Record);
        ILFree(Record);
        ILFree(List);
        List = Longer;
    }
    return List;
}

std::vector<String> NamesOf(LPCITEMIDLIST List) {
    std::vector<String> Names;
    // The cb test stops at the terminator, so the empty list yields no names.
    for (LPCITEMIDLIST P = List; P && P->mkid.cb; P = ILGetNext(P)) Names.push_back(ZynILRecordPayload(P));
    return Names;
}

using TNames = std::vector<String>;

}  // namespace

TEST(ItemIDList, RecordsCarryLengthKindAndName) {
    LPITEMIDLIST Record = ZynILCreateRecord(ZYN_IDK_FILE, "name.txt");
    const auto* Bytes = reinterpret_cast<const uint8_t*>(Record);
    // [cb=12][kind][n a m e . t x t][0] then the 2-byte terminator.
    EXPECT_EQ(Record->mkid.cb, 3 + 8 + 1);
    EXPECT_EQ(Bytes[2], ZYN_IDK_FILE);
    EXPECT_EQ(std::memcmp(Bytes + 3, "name.txt", 9), 0);
    EXPECT_EQ(Bytes[12], 0);
    EXPECT_EQ(Bytes[13], 0);
    EXPECT_EQ(ILGetSize(Record), 14u);
    EXPECT_EQ(ZynILRecordKind(Record), ZYN_IDK_FILE);
    EXPECT_EQ(ZynILRecordPayload(Record), "name.txt");
    ILFree(Record);
    // A name too long for the 16-bit length gives no record at all.
    EXPECT_EQ(ZynILCreateRecord(ZYN_IDK_FILE, String(70000, 'x')), nullptr);
}

TEST(ItemIDList, WalkCloneCombineAndCut) {
    // Read first, so the last check can show that every list built here was freed.
    const size_t Blocks = ZynTaskMemBlocks();
    LPITEMIDLIST List = ListOf({"usr", "share", "doc"});
    EXPECT_EQ(ZynILCount(List), 3u);
    EXPECT_EQ(ZynILRecordPayload(ILFindLastID(List)), "doc");
    EXPECT_EQ(ZynILRecordPayload(ILGetNext(List)), "share");
    // After the third record, ILGetNext reaches the terminator, and one step further it returns
    // null.
    EXPECT_EQ(ILGetNext(ILGetNext(ILGetNext(ILGetNext(List)))), nullptr);

    LPITEMIDLIST First = ILCloneFirst(List);
    EXPECT_EQ(NamesOf(First), TNames{"usr"});
    LPITEMIDLIST Copy = ILClone(List);
    EXPECT_TRUE(ILIsEqual(Copy, List));
    // Shortens Copy in place, leaving List as it was.
    EXPECT_TRUE(ILRemoveLastID(Copy));
    EXPECT_EQ(NamesOf(Copy), (TNames{"usr", "share"}));
    EXPECT_FALSE(ILIsEqual(Copy, List));

    // With TRUE only a direct parent counts: usr/share is the direct parent of usr/share/doc,
    // while usr counts only when deeper descendants are allowed; a list is never its own parent.
    EXPECT_TRUE(ILIsParent(Copy, List, TRUE));
    EXPECT_TRUE(ILIsParent(First, List, FALSE));
    EXPECT_FALSE(ILIsParent(First, List, TRUE));
    EXPECT_FALSE(ILIsParent(List, List, FALSE));
    // The result points into List just past the parent's records and is not a new list, so it is
    // never freed; a longer list is never the parent of a shorter one.
    EXPECT_EQ(NamesOf(ILFindChild(First, List)), (TNames{"share", "doc"}));
    EXPECT_EQ(ILFindChild(List, First), nullptr);

    // Copy, which is usr/share, plus the last record of List rebuilds List.
    LPITEMIDLIST Combined = ILCombine(Copy, ILFindLastID(List));
    EXPECT_TRUE(ILIsEqual(Combined, List));
    SHITEMID* Last = &ILFindLastID(List)->mkid;
    // FALSE puts the record at the front, so doc comes first.
    Combined = ILAppendID(Combined, Last, FALSE);  // frees the old list
    EXPECT_EQ(NamesOf(Combined), (TNames{"doc", "usr", "share", "doc"}));

    // Cutting down to the empty list, which cannot be cut further.
    while (ILRemoveLastID(Copy)) {}
    // Only the two-byte terminator is left.
    EXPECT_EQ(ILGetSize(Copy), 2u);
    EXPECT_FALSE(ILRemoveLastID(Copy));
    // On the empty list the last ID is the terminator at its start.
    EXPECT_EQ(ILFindLastID(Copy), Copy);

    // Only the pointer returned by ILAppendID is freed for Combined, since the old one was already
    // released.
    for (LPITEMIDLIST L : {List, First, Copy, Combined}) ILFree(L);
    EXPECT_EQ(ZynTaskMemBlocks(), Blocks);
}

TEST(ItemIDList, NamesCompareByTheirBytes) {
    LPITEMIDLIST Lower = ListOf({"readme"}), Upper = ListOf({"README"});
    // readme and README differ only in case, and the comparison still treats them as different.
    EXPECT_FALSE(ILIsEqual(Lower, Upper));
    EXPECT_EQ(ILFindChild(Lower, Upper), nullptr);
    ILFree(Lower);
    ILFree(Upper);
}

TEST(ItemIDList, NullListsAreHandled) {
    EXPECT_EQ(ILGetSize(nullptr), 0u);
    EXPECT_EQ(ILClone(nullptr), nullptr);
    EXPECT_EQ(ILGetNext(nullptr), nullptr);
    EXPECT_EQ(ILCombine(nullptr, nullptr), nullptr);
    EXPECT_FALSE(ILRemoveLastID(nullptr));
    // Must not crash on null, since the test goes on after it.
    ILFree(nullptr);
}

TEST(ItemIDList, ListsFromOutsideAreCheckedAgainstTheirBlock) {
    struct TCase {
        const char* What;
        std::vector<uint8_t> Bytes;
        bool Valid;
    };
    // cb comes low byte first and counts the whole record. Each length must fit inside the block,
    // and the walk must reach a complete two-byte terminator before the block ends; a length of 1
    // is shorter than cb's own two bytes.
    const TCase Cases[] = {
        {"the empty list", {0, 0}, true},
        {"one record", {4, 0, 0x31, 'a', 0, 0}, true},
        {"two records", {4, 0, 0x31, 'a', 3, 0, 0x32, 0, 0}, true},
        {"no terminator", {4, 0, 0x31, 'a'}, false},
        {"half a terminator", {4, 0, 0x31, 'a', 0}, false},
        {"length past the block", {9, 0, 0x31, 'a', 0, 0}, false},
        {"length 1", {1, 0, 0, 0}, false},
        {"length 2 would never advance", {2, 0, 0, 0}, false},
        {"nothing", {}, false},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(ZynILIsValid(C.Bytes.data(), C.Bytes.size()), C.Valid) << C.What;
    // A null block is refused whatever size is given.
    EXPECT_FALSE(ZynILIsValid(nullptr, 4));
}

TEST(ItemIDList, ForeignRecordsHaveNoPayload) {
    // A record of another kind, and one of ours whose name has no terminating zero.
    const uint8_t Foreign[] = {5, 0, 0x77, 'x', 'y', 0, 0};
    // The kind byte is ours, but cb 5 covers only the length, the kind, 'x' and 'y'; the zeros
    // after them belong to the list terminator, so the name has no zero inside the record.
    const uint8_t Unterminated[] = {5, 0, ZYN_IDK_FILE, 'x', 'y', 0, 0};
    // A kind this code does not own reads as 0.
    EXPECT_EQ(ZynILRecordKind(reinterpret_cast<LPCITEMIDLIST>(Foreign)), 0);
    EXPECT_EQ(ZynILRecordPayload(reinterpret_cast<LPCITEMIDLIST>(Foreign)), "");
    EXPECT_EQ(ZynILRecordPayload(reinterpret_cast<LPCITEMIDLIST>(Unterminated)), "");
}
