/*
 * Checks that ClassName reports the declared class name even through a TObject reference, that
 * ClassNameIs ignores case, and that Abort throws EAbort.
 */
#include <gtest/gtest.h>

#include "platform/rtl/exceptions.h"

namespace {
class TSample : public TObject {};
}  // namespace

TEST(TObjectTest, ClassNameIsTheSourceName) {
    TSample S;
    TObject& Base = S;
    EXPECT_EQ(Base.ClassName(), "TSample");
    EXPECT_TRUE(Base.ClassNameIs("tsample"));
    EXPECT_EQ(EConvertError("x").ClassName(), "EConvertError");
}

TEST(TObjectTest, AbortRaisesTheSilentException) {
    EXPECT_THROW(Abort(), EAbort);
}
