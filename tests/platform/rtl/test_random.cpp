/*
 * Checks that setting RandSeed to the same value replays the same integer and float sequence, and
 * that after Randomize every result of Random and RandomRange stays within its range.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

// The umbrella header must compile on its own.
#include "platform/rtl/sysutils.h"

namespace {

TEST(RandomTest, RepeatableAfterSettingRandSeed) {
    RandSeed = 12345;
    std::vector<Integer> First;
    for (int I = 0; I < 20; ++I) First.push_back(Random(1000));
    Extended F1 = Random();
    RandSeed = 12345;
    std::vector<Integer> Second;
    for (int I = 0; I < 20; ++I) Second.push_back(Random(1000));
    EXPECT_EQ(First, Second);
    EXPECT_EQ(Random(), F1);
    // More than 10 distinct values among 20 draws rules out a sequence that sticks on a few
    // values.
    EXPECT_GT(std::set<Integer>(First.begin(), First.end()).size(), 10u);
}

TEST(RandomTest, RangesAreRespected) {
    Randomize();
    std::set<Integer> Seen;
    for (int I = 0; I < 2000; ++I) {
        Integer R = Random(7);
        ASSERT_GE(R, 0);
        ASSERT_LT(R, 7);
        Seen.insert(R);
        Extended F = Random();
        ASSERT_GE(F, 0.0);
        ASSERT_LT(F, 1.0);
        // The upper bound is excluded, so results run from -3 to 2.
        Integer RR = RandomRange(-3, 3);
        ASSERT_GE(RR, -3);
        ASSERT_LT(RR, 3);
    }
    EXPECT_EQ(Seen.size(), 7u);
    // A zero or negative limit returns 0 instead of failing.
    EXPECT_EQ(Random(0), 0);
    EXPECT_EQ(Random(-5), 0);
}

}  // namespace
