/*
 * Checks the font list and font files added at run time. Families enumerates TrueType names,
 * either one per family or every face of a named family. TextPixels renders a sample string, so
 * the font actually used can be compared by its pixels. Added fonts are counted, so each
 * AddFontResource needs its own RemoveFontResource before the family disappears and rendering
 * falls back again. Test files are written under HOME.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/classes/registry.h"
#include "platform/win32/gdi.h"
#include "tests/helpers/testfont.h"

namespace {

// HOME with a trailing slash, for joining file names.
String Home() {
    return String(std::getenv("HOME")) + "/";
}

std::vector<std::string> Families(const char* Family = nullptr) {
    std::vector<std::string> Names;
    // Without a family, one entry per family is listed; with one, each face of it. The captureless
    // lambda converts to the callback pointer and reaches Names through LPARAM.
    EnumFontFamilies(
        nullptr, Family,
        [](const ENUMLOGFONT* F, const TEXTMETRIC* T, DWORD Type, LPARAM L) {
            // Keeps only TrueType faces; returning 1 continues the enumeration.
            if ((T->tmPitchAndFamily & TMPF_TRUETYPE) && Type == TRUETYPE_FONTTYPE)
                reinterpret_cast<std::vector<std::string>*>(L)->push_back(F->elfFullName);
            return 1;
        },
        reinterpret_cast<LPARAM>(&Names));
    return Names;
}

bool Has(const std::vector<std::string>& Names, const std::string& Name) {
    return std::find(Names.begin(), Names.end(), Name) != Names.end();
}

TEST(FontResources, TheSystemFontsAreListedAndInTheFontsKey) {
    const auto All = Families();
    EXPECT_TRUE(Has(All, "DejaVu Sans"));
    EXPECT_TRUE(Has(All, "DejaVu Serif"));
    EXPECT_FALSE(Has(All, "DejaVu Sans Bold"));  // one face per family
    EXPECT_TRUE(Has(Families("DejaVu Sans"), "DejaVu Sans Bold"));

    TRegistry Reg(KEY_READ);
    Reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(Reg.OpenKeyReadOnly("Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts"));
    // The Fonts key maps each face name with the (TrueType) suffix to its file path.
    EXPECT_EQ(Reg.ReadString("DejaVu Sans Bold (TrueType)"),
              "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
}

TEST(FontResources, AnAddedFontDrawsUntilItsLastRemoval) {
    const String Ttf = Home() + "zyntst.ttf", Fot = Home() + "zyntst.fot";
    std::ofstream(Ttf, std::ios::binary) << RenamedSerifFont();
    std::ofstream(Home() + "not-a-font.ttf") << "plain text";
    // The relative font file name is looked up in the folder given as the last argument; a file
    // that is not a font yields no .fot.
    EXPECT_FALSE(CreateScalableFontResource(0, (Home() + "bad.fot").c_str(), "not-a-font.ttf", Home().c_str()));
    ASSERT_TRUE(CreateScalableFontResource(0, Fot.c_str(), "zyntst.ttf", Home().c_str()));
    // The .fot written above already exists, so a second one is refused.
    EXPECT_FALSE(CreateScalableFontResource(0, Fot.c_str(), Ttf.c_str(), nullptr));  // exists
    EXPECT_EQ(AddFontResource((Home() + "not-a-font.ttf").c_str()), 0);

    const auto Fallback = TextPixels("ZynTst Serif", "Hamburgefonts");
    // Before the font is added, the unknown family renders with the default DejaVu Sans.
    EXPECT_EQ(Fallback, TextPixels("DejaVu Sans", "Hamburgefonts"));
    EXPECT_EQ(AddFontResource(Fot.c_str()), 1);
    // Each add returns the one font in the file and raises its count.
    EXPECT_EQ(AddFontResource(Fot.c_str()), 1);
    EXPECT_TRUE(Has(Families(), "ZynTst Serif"));
    const auto Added = TextPixels("ZynTst Serif", "Hamburgefonts");
    EXPECT_NE(Added, Fallback);
    EXPECT_EQ(Added, TextPixels("DejaVu Serif", "Hamburgefonts"));  // its glyphs are the serif ones

    EXPECT_TRUE(RemoveFontResource(Fot.c_str()));
    EXPECT_TRUE(Has(Families(), "ZynTst Serif"));  // added twice
    EXPECT_TRUE(RemoveFontResource(Fot.c_str()));
    EXPECT_FALSE(Has(Families(), "ZynTst Serif"));
    EXPECT_FALSE(RemoveFontResource(Fot.c_str()));
    EXPECT_EQ(TextPixels("ZynTst Serif", "Hamburgefonts"), Fallback);

    // A bold face added to a family the system has does not stand in for its regular face.
    const String Bold = Home() + "bold-copy.ttf";
    std::ofstream(Bold, std::ios::binary) << FileText("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    const auto Regular = TextPixels("DejaVu Sans", "Hamburgefonts");
    ASSERT_EQ(AddFontResource(Bold.c_str()), 1);
    EXPECT_EQ(TextPixels("DejaVu Sans", "Hamburgefonts"), Regular);
    EXPECT_TRUE(RemoveFontResource(Bold.c_str()));
}

}  // namespace
