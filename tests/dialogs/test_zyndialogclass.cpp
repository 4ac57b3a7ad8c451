// The dialog package's bases: the beep of Execute and button details passed on to their button.
#include <gtest/gtest.h>

#include "dialogs/zyndialogclass.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/forms.h"
#include "platform/win32/sound.h"
#include "tests/windowfixture.h"

namespace {

using DialogClassTest = TWindowTest;

}  // namespace

// The base Execute shows nothing and returns false. Its only effect is the sound chosen by Sound.
TEST_F(DialogClassTest, ExecuteBeepsItsSoundAndReportsNothingShown) {
    TZYNDialogComponent Dialog(nullptr);
    const size_t Before = ZynPlayedSystemSounds().size();
    EXPECT_FALSE(Dialog.Execute());
    // With no sound set, no sound entry is added.
    EXPECT_EQ(ZynPlayedSystemSounds().size(), Before);  // bNone: no sound
    Dialog.SetSound(zyndlg::bQuestion);
    EXPECT_FALSE(Dialog.Execute());
    // Exactly one system sound is added, and it is the question sound.
    ASSERT_EQ(ZynPlayedSystemSounds().size(), Before + 1);
    EXPECT_EQ(ZynPlayedSystemSounds().back(), MB_ICONQUESTION);
}

TEST_F(DialogClassTest, DetailsPassTheirSettingsToTheLinkedButton) {
    TForm Form(nullptr);
    auto* Bit = new TBitBtn(&Form);
    Bit->SetParent(&Form);
    auto* Speed = new TSpeedButton(&Form);
    Speed->SetParent(&Form);

    int Changes = 0;
    // Each setter also raises OnChange, so the four calls below count 4.
    TZYNButtonDetails Details(Bit);
    Details.SetOnChange([&](TObject*) { ++Changes; });
    Details.SetCaption("&Apply");
    Details.SetHint("Apply the colour");
    Details.SetEnabled(false);
    Details.SetVisible(false);
    EXPECT_EQ(Bit->GetCaption(), "&Apply");
    EXPECT_EQ(Bit->GetHint(), "Apply the colour");
    EXPECT_FALSE(Bit->GetEnabled());
    EXPECT_FALSE(Bit->GetVisible());
    EXPECT_EQ(Changes, 4);

    // A speed button takes as many glyphs as the picture holds squares side by side.
    TZYNButtonDetails SpeedDetails(Speed);
    TBitmap Strip;
    // A strip 64 wide and 16 high holds four 16 by 16 squares, so NumGlyphs becomes 4 and the
    // glyph keeps the full width.
    Strip.SetSize(64, 16);
    SpeedDetails.SetGlyph(&Strip);
    EXPECT_EQ(Speed->GetNumGlyphs(), 4);
    EXPECT_EQ(Speed->GetGlyph()->GetWidth(), 64);
    SpeedDetails.SetShowHint(true);  // kept, nothing passed on
    EXPECT_TRUE(SpeedDetails.GetShowHint());
    EXPECT_FALSE(Speed->GetShowHint());
    Details.SetShowHint(true);  // a bit button takes it
    EXPECT_TRUE(Bit->GetShowHint());

    // Any other object is left alone.
    TZYNButtonDetails Loose(&Form);
    Loose.SetCaption("Not a button");
    EXPECT_EQ(Form.GetCaption(), "");
}

TEST_F(DialogClassTest, AdvancedDialogsCarryTheirFormsSettings) {
    TZYNAdvDialogComponent Dialog(nullptr);
    // These are the form defaults of a new advanced dialog.
    EXPECT_EQ(Dialog.GetFormWidth(), 500);
    EXPECT_EQ(Dialog.GetFormHeight(), 350);
    EXPECT_EQ(Dialog.GetPosition(), poScreenCenter);
    EXPECT_EQ(Dialog.GetBorderStyle(), bsDialog);
    Dialog.SetFormCaption("Page setup");
    Dialog.SetFormWidth(420);
    Dialog.SetFormHeight(300);
    Dialog.SetHelpContext(55);
    TForm Form(nullptr, 0);
    // SetFormProperties copies the caption, size, position, help context and border style onto the
    // form passed in.
    Dialog.SetFormProperties(&Form);
    EXPECT_EQ(Form.GetCaption(), "Page setup");
    EXPECT_EQ(Form.GetWidth(), 420);
    EXPECT_EQ(Form.GetHeight(), 300);
    EXPECT_EQ(Form.GetPosition(), poScreenCenter);
    EXPECT_EQ(Form.GetHelpContext(), 55);
    EXPECT_EQ(Form.GetBorderStyle(), bsDialog);
}
