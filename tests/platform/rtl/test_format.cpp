/*
 * Checks Format against expected text for each conversion letter, with width, precision, argument
 * indexes and "*" taken from the argument list. It also covers how the separator and currency
 * settings change the output, the vector overload, FmtStr, and the EConvertError messages for bad
 * formats. FormatTest's TearDown reloads the locale settings so the values set in
 * FollowsFormatSettings do not reach later tests.
 */
#include <gtest/gtest.h>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strings.h"

namespace {

class FormatTest : public ::testing::Test {
protected:
    void TearDown() override { GetLocaleFormatSettings(); }
};

TEST_F(FormatTest, Specifiers) {
    const String Name = "World";
    // All results are computed while the array is built, so a throw from any Format call fails the
    // whole test, not one row. "%f" without a precision gives two decimals, and "%.0f" of 0.5
    // rounds away from zero to "1". In "%1:s %s %0:s %s" an index moves the position for the next
    // plain %s: %1:s gives "b", then %s takes argument 2 "c", %0:s gives "a", and the last %s
    // takes argument 1 "b". In "%*d|%-*d|" the pairs (4,7) and (3,8) are width then value.
    struct {
        String Result;
        const char* Expected;
    } Cases[] = {
        {Format("Hello %s!", {Name}), "Hello World!"},
        {Format("%d items", {42}), "42 items"},
        {Format("%d", {Int64(-9000000000)}), "-9000000000"},
        {Format("%5d|%-5d|", {42, 42}), "   42|42   |"},
        {Format("%.4d", {-7}), "-0007"},
        {Format("%u", {-1}), "4294967295"},
        {Format("%x %.4x %X", {255, 255, Int64(-1)}), "FF 00FF FFFFFFFFFFFFFFFF"},
        {Format("%f", {3.14159}), "3.14"},
        {Format("%.3f", {2.0}), "2.000"},
        {Format("%.0f", {0.5}), "1"},
        {Format("%8.2f|", {-1.5}), "   -1.50|"},
        {Format("%e", {1234.5}), "1.23450000000000E+003"},
        {Format("%.3e", {-0.000123}), "-1.23E-004"},
        {Format("%g", {0.5}), "0.5"},
        {Format("%g", {1e20}), "1E20"},
        {Format("%n", {1234567.891}), "1,234,567.89"},
        {Format("%.0n", {999.9}), "1,000"},
        {Format("%m", {1234.5}), "$1,234.50"},
        {Format("%m", {-3.0}), "($3.00)"},
        {Format("%s and %s", {"a", String("b")}), "a and b"},
        {Format("%.3s|%5s|%-5s|", {"abcdef", "ab", "ab"}), "abc|   ab|ab   |"},
        {Format("%s", {'c'}), "c"},
        {Format("%s", {std::string_view("view text").substr(0, 4)}), "view"},
        {Format("%1:s %0:s", {"world", "hello"}), "hello world"},
        {Format("%1:s %s %0:s %s", {"a", "b", "c"}), "b c a b"},
        {Format("%*d|%-*d|", {4, 7, 3, 8}), "   7|8  |"},
        {Format("%.*f", {1, 2.25}), "2.3"},
        {Format("%*.*f", {6, 1, 2.25}), "   2.3"},
        {Format("100%%", {}), "100%"},
        {Format("%p", {nullptr}), "0000000000000000"},
        {Format("%d %d", {Byte(200), Word(60000)}), "200 60000"},
        {Format("%d", {Cardinal(4000000000u)}), "4000000000"},
        {Format("%d", {size_t(5)}), "5"},
    };
    for (const auto& C : Cases) EXPECT_EQ(C.Result, C.Expected);
}

// With these values, as the expected strings show, the currency text follows the amount after a
// space and a negative amount gets a leading minus.
TEST_F(FormatTest, FollowsFormatSettings) {
    DecimalSeparator = ',';
    ThousandSeparator = '.';
    CurrencyString = "EUR";
    CurrencyFormat = 3;
    NegCurrFormat = 8;
    EXPECT_EQ(Format("%.2f", {1.5}), "1,50");
    EXPECT_EQ(Format("%n", {1234.5}), "1.234,50");
    EXPECT_EQ(Format("%m", {1234.5}), "1.234,50 EUR");
    EXPECT_EQ(Format("%m", {-2.0}), "-2,00 EUR");
}

TEST_F(FormatTest, VectorOverloadAndFmtStr) {
    std::vector<TVarRec> Args{1, "two"};
    EXPECT_EQ(Format("%d-%s", Args), "1-two");
    String R;
    FmtStr(R, "<%s>", {"x"});
    EXPECT_EQ(R, "<x>");
}

// Every case must throw EConvertError whose message quotes the whole format string. A call that
// returns normally is recorded by ADD_FAILURE. A bool for %d, an unknown letter, a trailing "%"
// and a string for "*" are all type errors. Running out of arguments or indexing past them gives
// the "No argument" message instead.
TEST_F(FormatTest, ErrorsQuoteTheFormat) {
    struct {
        const char* Fmt;
        std::vector<TVarRec> Args;
        const char* Message;
    } Cases[] = {
        {"%d", {"x"}, "Format '%d' invalid or incompatible with argument"},
        {"%s", {1}, "Format '%s' invalid or incompatible with argument"},
        {"%f", {1}, "Format '%f' invalid or incompatible with argument"},
        {"%d", {true}, "Format '%d' invalid or incompatible with argument"},
        {"%k", {1}, "Format '%k' invalid or incompatible with argument"},
        {"50%", {}, "Format '50%' invalid or incompatible with argument"},
        {"%*d", {"x", 1}, "Format '%*d' invalid or incompatible with argument"},
        {"a %d %d", {1}, "No argument for format 'a %d %d'"},
        {"%2:s", {"a", "b"}, "No argument for format '%2:s'"},
    };
    for (const auto& C : Cases) {
        try {
            Format(C.Fmt, C.Args);
            ADD_FAILURE() << C.Fmt;
        } catch (const EConvertError& E) {
            EXPECT_STREQ(E.what(), C.Message);
        }
    }
}

}  // namespace
