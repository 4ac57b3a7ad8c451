/*
 * Checks the string routines against fixed cases. Copy, Pos, Delete and Insert use Pascal-style
 * positions from 1 and clamp out-of-range indexes. Further cases cover trimming, case,
 * comparisons, replacing, quoting, integer and float parsing and printing, booleans, delimiters,
 * wrapping and FormatFloat pictures. Several tests set DecimalSeparator or ThousandSeparator
 * partway through and rely on the fixture to restore them, and the second anonymous namespace
 * reuses the same fixture.
 */
#include <gtest/gtest.h>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/strings.h"

namespace {

// Each test may change the format settings; give the next one the locale's again.
class StringsTest : public ::testing::Test {
protected:
    void TearDown() override { GetLocaleFormatSettings(); }
};

// An index below 1 counts as 1, so (0,2) and (-5,2) both give "ab". A count past the end stops at
// the end, and an index past the length or a count of 0 or less gives "".
TEST_F(StringsTest, CopyClampsLikePascal) {
    struct {
        const char* S;
        Integer Index, Count;
        const char* Expected;
    } Cases[] = {
        {"abcdef", 1, 3, "abc"}, {"abcdef", 3, 2, "cd"},  {"abcdef", 0, 2, "ab"},
        {"abcdef", -5, 2, "ab"}, {"abcdef", 5, 99, "ef"}, {"abcdef", 7, 1, ""},
        {"abcdef", 2, 0, ""},    {"abcdef", 2, -1, ""},   {"", 1, 1, ""},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(Copy(C.S, C.Index, C.Count), C.Expected)
            << C.S << " " << C.Index << " " << C.Count;
}

// Positions start at 1 and 0 means not found, including for an empty needle. PosEx from 4 skips
// the match at 3 and finds 5; an offset of 0 or past the length gives 0.
TEST_F(StringsTest, PosAndPosEx) {
    EXPECT_EQ(Pos("cd", "abcdcd"), 3);
    EXPECT_EQ(Pos("x", "abc"), 0);
    EXPECT_EQ(Pos("", "abc"), 0);
    EXPECT_EQ(PosEx("cd", "abcdcd", 4), 5);
    EXPECT_EQ(PosEx("cd", "abcdcd", 0), 0);
    EXPECT_EQ(PosEx("cd", "abcdcd", 7), 0);
    EXPECT_EQ(AnsiPos("b", "abc"), 2);
}

// Delete leaves the string unchanged for an index outside 1..length or a zero count, and a count
// past the end trims to the end, so (5,9) removes "ef". Insert clamps its index: 9 appends and -3
// prepends.
TEST_F(StringsTest, DeleteAndInsert) {
    struct {
        const char* S;
        Integer Index, Count;
        const char* Expected;
    } Deletes[] = {{"abcdef", 2, 2, "adef"},
                   {"abcdef", 0, 2, "abcdef"},
                   {"abcdef", 7, 1, "abcdef"},
                   {"abcdef", 5, 9, "abcd"},
                   {"abcdef", 1, 0, "abcdef"}};
    for (const auto& C : Deletes) {
        String S = C.S;
        Delete(S, C.Index, C.Count);
        EXPECT_EQ(S, C.Expected) << C.S << " " << C.Index;
    }
    struct {
        Integer Index;
        const char* Expected;
    } Inserts[] = {{1, "XYabc"}, {2, "aXYbc"}, {4, "abcXY"}, {9, "abcXY"}, {-3, "XYabc"}};
    for (const auto& C : Inserts) {
        String S = "abc";
        Insert("XY", S, C.Index);
        EXPECT_EQ(S, C.Expected) << C.Index;
    }
}

// Trim removes control characters such as \x01 as well as blanks. UpperCase changes only ASCII
// letters, leaving the non-ASCII byte as it is.
TEST_F(StringsTest, TrimAndCase) {
    EXPECT_EQ(Trim(" \t\r\n ab c \x01"), "ab c");
    EXPECT_EQ(TrimLeft("  ab  "), "ab  ");
    EXPECT_EQ(TrimRight("  ab  "), "  ab");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(UpperCase("abc-Z\xe4"), "ABC-Z\xe4");
    EXPECT_EQ(LowerCase("ABC-z"), "abc-z");
    EXPECT_EQ(AnsiUpperCase("mixed Case"), "MIXED CASE");
}

// CompareText ignores case, while CompareStr does not and places "ABC" below "abc".
// AnsiCompareText returns exactly 1 or -1 in these cases.
TEST_F(StringsTest, Comparisons) {
    EXPECT_EQ(CompareText("abc", "ABC"), 0);
    EXPECT_LT(CompareText("abc", "abd"), 0);
    EXPECT_GT(CompareText("abcd", "ABC"), 0);
    EXPECT_LT(CompareStr("ABC", "abc"), 0);
    EXPECT_NE(CompareStr("abc", "ABC"), 0);
    EXPECT_TRUE(SameText("Hello", "hELLO"));
    EXPECT_FALSE(SameText("Hello", "Hell"));
    EXPECT_EQ(AnsiCompareText("b", "A"), 1);
    EXPECT_EQ(AnsiCompareText("a", "B"), -1);
    EXPECT_TRUE(AnsiSameText("x", "X"));
}

// Without rfReplaceAll only the first match changes, and with rfIgnoreCase that first match is
// "X". "aaa" becoming "aaaaaa" shows inserted text is not searched again, and an empty pattern
// leaves the string as is.
TEST_F(StringsTest, StringReplaceFlags) {
    EXPECT_EQ(StringReplace("aXbxc", "x", "-", {}), "aXb-c");
    EXPECT_EQ(StringReplace("aXbxc", "x", "-", {rfIgnoreCase}), "a-bxc");
    EXPECT_EQ(StringReplace("aXbxc", "x", "-", {rfReplaceAll, rfIgnoreCase}), "a-b-c");
    EXPECT_EQ(StringReplace("aaa", "a", "aa", {rfReplaceAll}), "aaaaaa");
    EXPECT_EQ(StringReplace("abc", "", "x", {rfReplaceAll}), "abc");
}

// Inner quote characters are doubled. AnsiDequotedStr returns unquoted input unchanged and stops
// at the closing quote, dropping the text after it.
TEST_F(StringsTest, Quoting) {
    EXPECT_EQ(QuotedStr("it's"), "'it''s'");
    EXPECT_EQ(AnsiQuotedStr("say \"hi\"", '"'), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(AnsiDequotedStr("'it''s'", '\''), "it's");
    EXPECT_EQ(AnsiDequotedStr("plain", '\''), "plain");
    EXPECT_EQ(AnsiDequotedStr("'ab'cd", '\''), "ab");
}

// IntToHex's digit count is a minimum: -1 as an Integer still prints all 8 digits of its 32-bit
// form. StrToInt takes leading blanks, a sign, and "$", "0x" or "x" hex prefixes, and "$FFFFFFFF"
// wraps to -1.
TEST_F(StringsTest, IntegerTexts) {
    EXPECT_EQ(IntToStr(-42), "-42");
    EXPECT_EQ(IntToStr(Int64(9000000000)), "9000000000");
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
    EXPECT_EQ(IntToHex(Int64(-1), 0), "FFFFFFFFFFFFFFFF");
    struct {
        const char* S;
        Integer Expected;
    } Good[] = {{"12", 12},
                {"  -12", -12},
                {"+7", 7},
                {"$1F", 31},
                {"0x1f", 31},
                {"x10", 16},
                {"-$10", -16},
                {"$FFFFFFFF", -1},
                {"2147483647", 2147483647},
                {"-2147483648", INT32_MIN},
                {"007", 7}};
    for (const auto& C : Good) EXPECT_EQ(StrToInt(C.S), C.Expected) << C.S;
    // Trailing blanks, a bare sign or prefix, decimal text beyond 32 bits, hex beyond 8 digits and
    // a fraction are all rejected. TryStrToInt must leave V at 99 on failure.
    const char* Bad[] = {"", " ", "12 ", "1a", "abc", "-", "$", "2147483648", "$100000000", "1.5"};
    for (const char* S : Bad) {
        Integer V = 99;
        EXPECT_FALSE(TryStrToInt(S, V)) << S;
        EXPECT_EQ(V, 99);
        EXPECT_EQ(StrToIntDef(S, -7), -7);
    }
    try {
        StrToInt("abc");
        FAIL();
    } catch (const EConvertError& E) {
        EXPECT_STREQ(E.what(), "'abc' is not a valid integer value");
    }
    // The 64-bit parsers follow the same syntax, and one past INT64_MAX falls back to the default.
    EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(StrToInt64("-$FF"), -255);
    EXPECT_EQ(StrToInt64Def("9223372036854775808", 3), 3);
    EXPECT_THROW(StrToInt64("x"), EConvertError);
}

// FloatToStr keeps 15 significant digits, so 0.1+0.2 prints "0.3" and 1/3 prints fifteen 3s. It
// switches to exponent form at 1E15 and above and below 0.0001, and -0.0 prints "0".
TEST_F(StringsTest, FloatToStrGeneral) {
    struct {
        double V;
        const char* Expected;
    } Cases[] = {
        {0, "0"},
        {1, "1"},
        {-1.5, "-1.5"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {1.5e-7, "1.5E-7"},
        {2.5e20, "2.5E20"},
        {100, "100"},
        {-0.0, "0"},
    };
    for (const auto& C : Cases) EXPECT_EQ(FloatToStr(C.V), C.Expected) << C.V;
    DecimalSeparator = ',';
    EXPECT_EQ(FloatToStr(3.25), "3,25");
}

// ffFixed rounds half away from zero, and -0.004 at 2 decimals loses its sign. ffExponent with
// precision 6 shows 6 significant digits and at least 2 exponent digits. ffCurrency puts a
// negative in parentheses, and a value too large for precision 15 falls back to "1E20".
TEST_F(StringsTest, FloatToStrFFormats) {
    EXPECT_EQ(FloatToStrF(1234.5678, ffFixed, 15, 2), "1234.57");
    EXPECT_EQ(FloatToStrF(2.5, ffFixed, 15, 0), "3");  // half away from zero
    EXPECT_EQ(FloatToStrF(-0.004, ffFixed, 15, 2), "0.00");
    EXPECT_EQ(FloatToStrF(1234567.891, ffNumber, 15, 2), "1,234,567.89");
    EXPECT_EQ(FloatToStrF(1234.5, ffExponent, 6, 2), "1.23450E+03");
    EXPECT_EQ(FloatToStrF(-1234.5, ffCurrency, 15, 2), "($1,234.50)");
    EXPECT_EQ(FloatToStrF(1e20, ffFixed, 15, 2), "1E20");
}

// Blanks are trimmed and a leading "." or an exponent is accepted. Underflow gives 0 while
// overflow raises. Only DecimalSeparator counts as the decimal point, so "1,5" fails first and
// "1.5" fails after the switch. The 15-digit text of 0.1 reads back to exactly 0.1.
TEST_F(StringsTest, StrToFloatFollowsDecimalSeparator) {
    EXPECT_DOUBLE_EQ(StrToFloat(" 1.5 "), 1.5);
    EXPECT_DOUBLE_EQ(StrToFloat("-2.5e3"), -2500);
    EXPECT_DOUBLE_EQ(StrToFloat(".5"), 0.5);
    EXPECT_DOUBLE_EQ(StrToFloat("1e-400"), 0);
    EXPECT_DOUBLE_EQ(StrToFloatDef("1,5", 9), 9);
    EXPECT_THROW(StrToFloat("1e999"), EConvertError);
    try {
        StrToFloat("x1");
        FAIL();
    } catch (const EConvertError& E) {
        EXPECT_STREQ(E.what(), "'x1' is not a valid floating point value");
    }
    DecimalSeparator = ',';
    EXPECT_DOUBLE_EQ(StrToFloat("1,5"), 1.5);
    Extended V;
    EXPECT_FALSE(TryStrToFloat("1.5", V));
    EXPECT_EQ(StrToFloat(FloatToStr(0.1)), 0.1);
}

// The short form of BoolToStr gives "-1" and "0". StrToBool takes the names without case and
// treats any nonzero number as true.
TEST_F(StringsTest, Booleans) {
    EXPECT_EQ(BoolToStr(true), "-1");
    EXPECT_EQ(BoolToStr(false), "0");
    EXPECT_EQ(BoolToStr(true, true), "True");
    EXPECT_EQ(BoolToStr(false, true), "False");
    EXPECT_TRUE(StrToBool("true"));
    EXPECT_TRUE(StrToBool("-1"));
    EXPECT_TRUE(StrToBool("2"));
    EXPECT_FALSE(StrToBool("0"));
    EXPECT_FALSE(StrToBool("FALSE"));
    EXPECT_TRUE(StrToBoolDef("maybe", true));
    try {
        StrToBool("maybe");
        FAIL();
    } catch (const EConvertError& E) {
        EXPECT_STREQ(E.what(), "'maybe' is not a valid boolean value");
    }
}

// A negative count gives "". IsDelimiter positions start at 1 and any position out of range gives
// false. LastDelimiter returns the position of the last character from the set, here the '.' at 5.
// By default AdjustLineBreaks turns CR LF and lone CR into LF.
TEST_F(StringsTest, DelimitersAndMisc) {
    EXPECT_EQ(StringOfChar('-', 3), "---");
    EXPECT_EQ(StringOfChar('-', -1), "");
    EXPECT_TRUE(IsDelimiter("/\\", "a/b", 2));
    EXPECT_FALSE(IsDelimiter("/\\", "a/b", 1));
    EXPECT_FALSE(IsDelimiter("/", "a/b", 9));
    EXPECT_EQ(LastDelimiter("/.", "/a/b.txt"), 5);
    EXPECT_EQ(LastDelimiter("/", "abc"), 0);
    EXPECT_EQ(AdjustLineBreaks("a\r\nb\rc\nd"), "a\nb\nc\nd");
    EXPECT_EQ(AdjustLineBreaks("a\nb", tlbsCRLF), "a\r\nb");
    EXPECT_EQ(LeftStr("abc", 2), "ab");
    EXPECT_EQ(RightStr("abc", 2), "bc");
    EXPECT_TRUE(AnsiStartsText("AB", "abc"));
    EXPECT_TRUE(AnsiEndsText("BC", "abc"));
    EXPECT_TRUE(AnsiContainsText("Hello", "LL"));
    EXPECT_EQ(AnsiReplaceText("aAa", "a", "b"), "bbb");
}

// A line breaks after the blank that brings it to the width, so "The quick " fills 10 characters.
// Quoted text stays whole even when it exceeds the width.
TEST_F(StringsTest, WrapTextBreaksAtBlanks) {
    EXPECT_EQ(WrapText("The quick brown fox jumps", "\n", " ", 10),
              "The quick \nbrown fox \njumps");
    EXPECT_EQ(WrapText("short", 45), "short");
    // No break inside quotes.
    EXPECT_EQ(WrapText("a 'b c d e f' gh", "\n", " ", 4), "a \n'b c d e f' \ngh");
}

}  // namespace

namespace {

// In these pictures "0" forces a digit, "#" prints one only if needed, and "," turns on thousands
// grouping; -1234.5 rounds away from zero to "-1,235". After ";" comes the negative section and
// then the zero section, which is used when the value rounds to zero in the first section, so
// 0.001 gives "zero". Quoted text is copied as is, and an empty picture falls back to the general
// form.
TEST_F(StringsTest, FormatFloatPictures) {
    struct {
        const char* Format;
        double Value;
        const char* Expected;
    } Cases[] = {
        {"0.00", 1234.567, "1234.57"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0", -1234.5, "-1,235"},
        {"0", 0.4, "0"},
        {"#.##", 0.5, ".5"},
        {"#.##", 3, "3"},
        {"000", 7, "007"},
        {"0.0#", 2.5, "2.5"},
        {"0.0#", 2.567, "2.57"},
        {"#", 123456, "123456"},
        {"0.00E+00", 1234.5, "1.23E+03"},
        {"0.0E-0", 0.00015, "1.5E-4"},
        {"0.00;(0.00)", -5, "(5.00)"},
        {"0.00;(0.00);'zero'", 0, "zero"},
        {"0.00;;'zero'", 0.001, "zero"},
        {"'Size: '0.0' KB'", 12.34, "Size: 12.3 KB"},
        {"", 1.5, "1.5"},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(FormatFloat(C.Format, C.Value), C.Expected) << C.Format << " " << C.Value;
    DecimalSeparator = ',';
    ThousandSeparator = '.';
    EXPECT_EQ(FormatFloat("#,##0.00", 1234.5), "1.234,50");
}

}  // namespace
