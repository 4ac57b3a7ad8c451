/*
 * Tests the font holder, which embeds a font file into the form text at design time and installs
 * it from there when loaded at run time. SetUp imitates an installed font: a test font file under
 * the home directory plus a value in the registry's Fonts key. It also points TMPDIR at a folder
 * the tests check for leftovers. Design builds a designer-mode holder with one stored font and
 * returns its form text. Tests then call Uninstall, so loading that text behaves as on a machine
 * without the font. TextPixels renders a sample string to show which face actually draws.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/classes/formfile.h"
#include "platform/classes/registry.h"
#include "platform/classes/wndmethods.h"
#include "platform/rtl/strings.h"
#include "system/zyntfontholder.h"
#include "tests/helpers/testfont.h"

namespace fs = std::filesystem;

namespace {

// Installed fonts are values named "<face> (TrueType)" whose data is the font file path; SetUp and
// Uninstall add and remove such a value.
const char* const FontsKey = "\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

String Home() {
    return String(std::getenv("HOME")) + "/";
}

// The designer's machine has "ZynTst Serif" installed; the program's machine (the same
// process, once the entry and the file are gone) does not.
class FontHolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Temp = Home() + "tmp/";
        fs::create_directories(Temp.c_str());
        // Pointing TMPDIR at a private folder lets tests check with fs::is_empty that nothing was
        // left there.
        setenv("TMPDIR", Temp.c_str(), 1);
        fs::create_directories((Home() + "fonts").c_str());
        std::ofstream(FontFile, std::ios::binary) << RenamedSerifFont();
        Fonts().WriteString(FontsKey, "ZynTst Serif (TrueType)", FontFile);
    }
    void Uninstall() {
        Fonts().DeleteKey(FontsKey, "ZynTst Serif (TrueType)");
        fs::remove(FontFile.c_str());
    }
    static TRegIniFile& Fonts() {
        // One static registry object is shared by every call; the root key is set on each call
        // before use.
        static TRegIniFile Reg("");
        Reg.SetRootKey(HKEY_LOCAL_MACHINE);
        return Reg;
    }
    static String Design(const String& Face, bool AutoInstall) {
        TZYNFontHolder Designer(nullptr);
        // Design mode is what lets SetFont read the installed font file into the item; a running
        // holder raises instead.
        Designer.SetDesigning(true);
        TZYNStoredFont* F = Designer.GetFonts()->Add();
        F->SetFont(Face);
        F->SetAutoInstall(AutoInstall);
        return ComponentToText(&Designer);
    }
    String Temp;
    String FontFile = Home() + "fonts/ZynTstSerif.ttf";
};

TEST_F(FontHolderTest, AnEmbeddedFontIsInstalledDrawnAndRemovedWithItsFiles) {
    const String Text = Design("ZynTst Serif", true);
    EXPECT_NE(Text.find("FntFilename = 'ZynTstSerif.ttf'"), String::npos);
    EXPECT_NE(Text.find("StoredFont = {"), String::npos);
    Uninstall();
    // Captured after Uninstall: what the face draws as when the font is not there, for comparison
    // later.
    const auto Fallback = TextPixels("ZynTst Serif", "Hamburgefonts");

    // Another program's copy of a font file of the same name is not touched.
    std::ofstream(Temp + "ZynTstSerif.ttf") << "another program's file";

    // Every top-level window hears of the change, when the font comes and when it goes.
    int FontChanges = 0;
    // A hidden window counts WM_FONTCHANGE broadcasts, one expected when the font is installed and
    // one when it is removed.
    HWND Listener = AllocateHWnd([&](TMessage& M) { FontChanges += M.Msg == WM_FONTCHANGE; });

    String InstalledName;
    int ItemEvents = 0;
    std::unique_ptr<TZYNFontHolder> H(new TZYNFontHolder(nullptr));
    // The handler belongs to the holder, but the sender is the stored item, and GetInstalled is
    // already true when it fires, so ItemEvents ends at 1.
    H->SetOnFontInstalled([&](TObject* Sender, const String& Name) {
        InstalledName = Name;
        EXPECT_EQ(Sender, H->GetFonts()->GetZYNStoredFont(0));
        ItemEvents += dynamic_cast<TZYNStoredFont*>(Sender)->GetInstalled();
    });
    // Loading into the existing H keeps the handler set above.
    TextToComponent(Text, H.get());  // Loaded installs the AutoInstall font
    TZYNStoredFont* F = H->GetFonts()->GetZYNStoredFont(0);
    ASSERT_TRUE(F->GetInstalled());
    EXPECT_EQ(InstalledName, "ZynTst Serif");
    EXPECT_EQ(ItemEvents, 1);
    EXPECT_EQ(FontChanges, 1);
    EXPECT_TRUE(F->Empty());  // the data went into the installed file
    EXPECT_GE(H->GetTTFFonts()->IndexOf("ZynTst Serif"), 0);
    const String Installed = F->GetInstalledFontFile();
    EXPECT_EQ(ExtractFileName(Installed), "ZynTstSerif.ttf");
    // The installed file sits in a folder of its own, not directly in TMPDIR, so the other
    // program's file of the same name there is left alone.
    EXPECT_NE(ExtractFilePath(Installed), Temp);
    EXPECT_TRUE(FileExists(F->GetInstalledResourceFile()));

    const auto Drawn = TextPixels("ZynTst Serif", "Hamburgefonts");
    EXPECT_NE(Drawn, Fallback);
    EXPECT_EQ(Drawn, TextPixels("DejaVu Serif", "Hamburgefonts"));

    // Destroying the holder removes the font: a second font-change message, the file and its
    // folder gone, and drawing back to the fallback.
    H.reset();
    EXPECT_EQ(FontChanges, 2);
    DeallocateHWnd(Listener);
    EXPECT_FALSE(FileExists(Installed));
    EXPECT_FALSE(DirectoryExists(ExtractFileDir(Installed)));
    EXPECT_EQ(TextPixels("ZynTst Serif", "Hamburgefonts"), Fallback);
    EXPECT_EQ(FileText(Temp + "ZynTstSerif.ttf"), "another program's file");
}

TEST_F(FontHolderTest, AFontTheSystemHasIsNotInstalledAgain) {
    // DejaVu Sans is on the system, so Design finds and embeds its file, and loading without
    // AutoInstall installs nothing.
    const String Text = Design("DejaVu Sans", false);
    std::unique_ptr<TComponent> Loaded(TextToComponent(Text));
    auto* H = dynamic_cast<TZYNFontHolder*>(Loaded.get());
    TZYNStoredFont* F = H->GetFonts()->GetZYNStoredFont(0);
    EXPECT_EQ(F->GetFntFilename(), "DejaVuSans.ttf");
    EXPECT_FALSE(F->GetInstalled());  // not AutoInstall
    String Exists;
    int ItemExists = 0;
    F->SetOnFontExists([&](TObject*) { ++ItemExists; });
    H->SetOnFontExists([&](TObject*, const String& Name) { Exists = Name; });
    // The face already exists, so both the item's and the holder's OnFontExists fire, nothing is
    // installed, and no temporary file is made.
    F->InstallFont();
    EXPECT_EQ(ItemExists, 1);
    EXPECT_EQ(Exists, "DejaVu Sans");
    EXPECT_FALSE(F->GetInstalled());
    EXPECT_TRUE(fs::is_empty(Temp.c_str()));
}

TEST_F(FontHolderTest, AFontThatCannotBeInstalledLeavesNoFileBehind) {
    const String Broken = Home() + "fonts/Broken.ttf";
    std::ofstream(Broken) << "not a font at all";
    // A registered face whose file is not a font; Design still embeds its bytes.
    Fonts().WriteString(FontsKey, "Broken Face (TrueType)", Broken);
    const String Text = Design("Broken Face", true);
    std::unique_ptr<TComponent> Loaded(TextToComponent(Text));
    auto* H = dynamic_cast<TZYNFontHolder*>(Loaded.get());
    int Events = 0;
    H->SetOnFontInstalled([&](TObject*, const String&) { ++Events; });
    H->SetOnFontExists([&](TObject*, const String&) { ++Events; });
    TZYNStoredFont* F = H->GetFonts()->GetZYNStoredFont(0);
    // Loading with AutoInstall already tried and failed. A second try also fails, fires neither
    // event, leaves nothing in TMPDIR and keeps the data.
    EXPECT_FALSE(F->GetInstalled());  // Loaded tried already
    F->InstallFont();
    EXPECT_FALSE(F->GetInstalled());
    EXPECT_EQ(Events, 0);
    EXPECT_TRUE(fs::is_empty(Temp.c_str()));
    EXPECT_FALSE(F->Empty());  // kept for another try
}

TEST_F(FontHolderTest, AMistypedNameKeepsTheEmbeddedFont) {
    TZYNFontHolder Designer(nullptr);
    Designer.SetDesigning(true);
    TZYNStoredFont* F = Designer.GetFonts()->Add();
    EXPECT_EQ(F->GetDisplayName(), "No Font stored");
    F->SetFont("ZynTst Serif");
    try {
        // An unknown face raises the message below and keeps the earlier face, file name and data.
        F->SetFont("ZynTst Serf");
        ADD_FAILURE();
    } catch (const Exception& E) {
        EXPECT_EQ(E.GetMessage(), "Could not find registry entry for FontName \"ZynTst Serf\"");
    }
    EXPECT_EQ(F->GetFont(), "ZynTst Serif");
    EXPECT_EQ(F->GetFntFilename(), "ZynTstSerif.ttf");
    EXPECT_FALSE(F->Empty());
    F->SetFntFilename("other.ttf");  // not in the designer
    EXPECT_EQ(F->GetFntFilename(), "ZynTstSerif.ttf");
    // WriteToFile writes the embedded bytes, which match the source font file.
    F->WriteToFile(Home() + "copy.ttf");
    EXPECT_EQ(FileText(Home() + "copy.ttf"), FileText(FontFile));
    F->SetAutoInstall(true);
    // An empty face clears both the data and the file name.
    F->SetFont("");
    EXPECT_TRUE(F->Empty());
    EXPECT_EQ(F->GetFntFilename(), "");
    // Without font data the item's settings are not written.
    const String Text = ComponentToText(&Designer);
    EXPECT_EQ(Text.find("AutoInstall"), String::npos) << Text;
    EXPECT_EQ(Text.find("StoredFont"), String::npos) << Text;

    // A holder not in design mode: SetFont raises, FntFilename can be set directly, and
    // InstallFont with no data installs nothing.
    TZYNFontHolder Running(nullptr);
    TZYNStoredFont* R = Running.GetFonts()->Add();
    try {
        R->SetFont("ZynTst Serif");
        ADD_FAILURE();
    } catch (const Exception& E) {
        EXPECT_EQ(E.GetMessage(), "Can not modify stored Fonts at runtime");
    }
    R->SetFntFilename("set.ttf");
    EXPECT_EQ(R->GetFntFilename(), "set.ttf");
    R->InstallFont();  // nothing to install
    EXPECT_FALSE(R->GetInstalled());
}

}  // namespace
