/*
 * Checks Variant's type tags, text forms, conversions and equality. VariantTest's SetUp installs
 * fixed month/day/year date, time and decimal settings before each test, and TearDown replaces
 * them with the locale's. Conversions that cannot succeed raise EVariantTypeCastError, and ==
 * converts both sides to a common type before comparing.
 */
#include <gtest/gtest.h>

#include "platform/rtl/datetime.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/variant.h"

namespace {

class VariantTest : public ::testing::Test {
protected:
    // Fixing these settings makes dates print as "2/29/2024" and parse from "3/1/2024" whatever
    // the machine's locale.
    void SetUp() override {
        ShortDateFormat = "m/d/yyyy";
        LongTimeFormat = "hh:nn:ss";
        DateSeparator = '/';
        TimeSeparator = ':';
        DecimalSeparator = '.';
    }
    void TearDown() override { GetLocaleFormatSettings(); }
};

TEST_F(VariantTest, TypesAndTexts) {
    // Empty and Null both print as "", booleans print "True" or "False", and a date with no time
    // part prints only the date.
    struct {
        Variant V;
        TVarType Type;
        const char* Text;
    } Cases[] = {
        {Variant(), varEmpty, ""},
        {Null(), varNull, ""},
        {Variant(42), varInteger, "42"},
        {Variant(Int64(1) << 40), varInt64, "1099511627776"},
        {Variant(2.5), varDouble, "2.5"},
        {Variant(true), varBoolean, "True"},
        {Variant(false), varBoolean, "False"},
        {Variant("abc"), varString, "abc"},
        {VarFromDateTime(EncodeDate(2024, 2, 29) + 0.5), varDate, "2/29/2024 12:00:00"},
        {VarFromDateTime(EncodeDate(2024, 2, 29)), varDate, "2/29/2024"},
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(VarType(C.V), C.Type) << C.Text;
        EXPECT_EQ(VarToStr(C.V), C.Text);
    }
    EXPECT_TRUE(VarIsNull(Null()));
    EXPECT_FALSE(VarIsNull(Variant()));
    EXPECT_TRUE(VarIsEmpty(Variant()));
    EXPECT_EQ(VarToStrDef(Null(), "n/a"), "n/a");
    EXPECT_TRUE(VarIsNumeric(Variant(1.0)));
    EXPECT_FALSE(VarIsNumeric(Variant("1")));
}

TEST_F(VariantTest, Conversions) {
    // Strings are parsed with StrToInt's syntax, so " $10" is 16. Fractions round half to even:
    // "2.5" gives 2 and 3.5 gives 4. True gives -1 and Empty gives 0.
    EXPECT_EQ(Variant("12").AsInteger(), 12);
    EXPECT_EQ(Variant(" $10").AsInteger(), 16);
    EXPECT_EQ(Variant("2.5").AsInteger(), 2);  // half to even
    EXPECT_EQ(Variant(3.5).AsInteger(), 4);
    EXPECT_EQ(Variant(true).AsInteger(), -1);
    EXPECT_EQ(Variant().AsInteger(), 0);
    EXPECT_DOUBLE_EQ(Variant("1.25").AsFloat(), 1.25);
    EXPECT_DOUBLE_EQ(Variant(7).AsFloat(), 7);
    EXPECT_TRUE(Variant("true").AsBoolean());
    EXPECT_TRUE(Variant(2).AsBoolean());
    EXPECT_FALSE(Variant("0").AsBoolean());
    EXPECT_DOUBLE_EQ(Variant("3/1/2024").AsDateTime(), EncodeDate(2024, 3, 1));
    EXPECT_EQ(VarType(VarAsType(Variant("5"), varInteger)), varInteger);
    EXPECT_EQ(VarAsType(Variant(5), varString).AsString(), "5");
    EXPECT_DOUBLE_EQ(VarToDateTime(VarAsType(Variant("3/1/2024"), varDate)),
                     EncodeDate(2024, 3, 1));

    // Non-numeric text and Null fail every numeric and boolean conversion, and Null fails AsString
    // as well. A 64-bit value beyond the 32-bit range raises rather than wrapping.
    const Variant Bad[] = {Variant("abc"), Null()};
    for (const Variant& V : Bad) {
        EXPECT_THROW(V.AsInteger(), EVariantTypeCastError);
        EXPECT_THROW(V.AsFloat(), EVariantTypeCastError);
        EXPECT_THROW(V.AsBoolean(), EVariantTypeCastError);
    }
    EXPECT_THROW(Null().AsString(), EVariantTypeCastError);
    EXPECT_THROW(Variant(Int64(1) << 40).AsInteger(), EVariantTypeCastError);
    try {
        Variant("x").AsFloat();
        FAIL();
    } catch (const EVariantTypeCastError& E) {
        EXPECT_STREQ(E.what(), "Invalid variant type conversion");
    }
}

// A number against a string compares numerically, so "10.0" equals 10, while two strings compare
// with case. True equals -1 and "True". Empty equals 0 and "" but not Null, and Null equals only
// Null. A string that cannot become a number raises instead of giving false.
TEST_F(VariantTest, EqualityCoerces) {
    EXPECT_TRUE(Variant(1) == Variant(1.0));
    EXPECT_TRUE(Variant(Int64(5)) == 5);
    EXPECT_TRUE(Variant("10") == 10);
    EXPECT_TRUE(10 == Variant("10.0"));
    EXPECT_FALSE(Variant("10") == 11);
    EXPECT_TRUE(Variant("abc") == "abc");
    EXPECT_FALSE(Variant("abc") == "ABC");
    EXPECT_TRUE(Variant(true) == Variant(-1));
    EXPECT_TRUE(Variant(true) == "True");
    EXPECT_TRUE(Null() == Null());
    EXPECT_FALSE(Null() == 0);
    EXPECT_FALSE(Variant() == Null());
    EXPECT_TRUE(Variant() == 0);
    EXPECT_TRUE(Variant() == "");
    EXPECT_TRUE(VarFromDateTime(EncodeDate(2024, 3, 1)) == "3/1/2024");
    EXPECT_TRUE(Variant(2.5) != Variant(2));
    EXPECT_THROW((void)(Variant("abc") == 1), EVariantTypeCastError);
}

}  // namespace
