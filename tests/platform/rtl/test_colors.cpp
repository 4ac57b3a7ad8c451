/*
 * Checks colour conversions. ColorToString and StringToColor round-trip named colours and unnamed
 * values written as $ plus eight hex digits. ColorToRGB resolves system colours through a scheme
 * that ZynSetSysColor changes and ZynResetSysColors restores.
 */
#include <gtest/gtest.h>

#include "platform/rtl/colors.h"
#include "platform/rtl/exceptions.h"

namespace {

TEST(ColorsTest, NamesAndNumbersRoundTrip) {
    struct {
        TColor Color;
        const char* Text;
    } Cases[] = {
        {clRed, "clRed"},
        {clBtnFace, "clBtnFace"},
        {clNone, "clNone"},
        {clDefault, "clDefault"},
        {clSilver, "clSilver"},
        {cl3DDkShadow, "cl3DDkShadow"},
        {clInfoBk, "clInfoBk"},
        {0x123456, "$00123456"},
        {RGB(1, 2, 3), "$00030201"},
        {static_cast<TColor>(0xFF000019), "$FF000019"},
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(ColorToString(C.Color), C.Text);
        EXPECT_EQ(StringToColor(C.Text), C.Color) << C.Text;
    }
    // clLtGray has clSilver's value, and ColorToString gives clSilver for it, though StringToColor
    // accepts both names.
    EXPECT_EQ(ColorToString(clLtGray), "clSilver");
    EXPECT_EQ(StringToColor("CLRED"), clRed);
    EXPECT_EQ(StringToColor("clLtGray"), clLtGray);
    // Plain decimal is accepted too. 255 is 0x0000FF, which is red because red sits in the low
    // byte.
    EXPECT_EQ(StringToColor("255"), clRed);
    EXPECT_THROW(StringToColor("clNoSuchColour"), EConvertError);
    Integer C = 7;
    EXPECT_FALSE(IdentToColor("red", C));
    // A failed lookup leaves the output parameter unchanged.
    EXPECT_EQ(C, 7);
    String Ident;
    EXPECT_FALSE(ColorToIdent(0x010203, Ident));
    int Count = 0;
    GetColorValues([&](const String&) { ++Count; });
    EXPECT_GT(Count, 40);
}

TEST(ColorsTest, SystemColoursResolveThroughTheScheme) {
    EXPECT_EQ(ColorToRGB(clBtnFace), 0xC0C0C0);
    EXPECT_EQ(ColorToRGB(clWindow), 0xFFFFFF);
    EXPECT_EQ(ColorToRGB(clActiveCaption), 0x800000);
    EXPECT_EQ(ColorToRGB(clWindowText), 0);
    EXPECT_EQ(ColorToRGB(clRed), clRed);
    EXPECT_EQ(ColorToRGB(clNone), clNone);
    ZynSetSysColor(COLOR_BTNFACE, RGB(0xD4, 0xD0, 0xC8));
    EXPECT_EQ(ColorToRGB(clBtnFace), 0xC8D0D4);
    ZynResetSysColors();
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), 0xC0C0C0u);
    // An index outside the scheme gives 0.
    EXPECT_EQ(GetSysColor(99), 0u);
    // Colours are laid out as 0x00BBGGRR, so 0x123456 has red 0x56 and blue 0x12. RGB(1,2,3)
    // likewise prints as $00030201.
    EXPECT_EQ(GetRValue(0x123456), 0x56);
    EXPECT_EQ(GetGValue(0x123456), 0x34);
    EXPECT_EQ(GetBValue(0x123456), 0x12);
}

}  // namespace
