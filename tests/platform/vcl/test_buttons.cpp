// Bitmap buttons and speed buttons: kinds, glyph pixels and groups, driven by injected clicks.
#include <gtest/gtest.h>

#include "platform/vcl/buttons.h"
#include "platform/win32/stdctrls.h"
#include "tests/platform/vcl/formfixture.h"

namespace {

class ButtonsTest : public TFormTest {};

// A 2-picture strip of 8 × 8: a red square on olive (up) and a blue one (disabled), with the
// olive at the bottom left left out.
void MakeStrip(TBitmap* Glyph, int Count) {
    Glyph->SetSize(8 * Count, 8);
    TCanvas* C = Glyph->GetCanvas();
    C->GetBrush()->SetColor(clOlive);
    C->FillRect(Rect(0, 0, 8 * Count, 8));
    const TColor Inks[] = {clRed, clBlue, clLime, clFuchsia};
    for (int I = 0; I < Count; ++I) {
        C->GetBrush()->SetColor(Inks[I]);
        C->FillRect(Rect(8 * I + 2, 2, 8 * I + 6, 6));
    }
}

TEST_F(ButtonsTest, EachKindBringsItsCaptionResultAndRole) {
    struct Case {
        TBitBtnKind Kind;
        const char* Caption;
        TModalResult Result;
        bool Default, Cancel;
    } Cases[] = {{bkOK, "OK", mrOk, true, false},
                 {bkCancel, "Cancel", mrCancel, false, true},
                 {bkHelp, "&Help", mrNone, false, false},
                 {bkYes, "&Yes", mrYes, true, false},
                 {bkNo, "&No", mrNo, false, true},
                 {bkClose, "&Close", mrNone, false, false},
                 {bkAbort, "Abort", mrAbort, false, false},
                 {bkRetry, "&Retry", mrRetry, false, false},
                 {bkIgnore, "&Ignore", mrIgnore, false, false},
                 {bkAll, "&All", mrAll, false, false}};
    for (const Case& C : Cases) {
        auto* B = Add<TBitBtn>(10, 10, 90, 30, "Btn");
        B->SetKind(C.Kind);
        EXPECT_EQ(B->GetCaption(), C.Caption) << C.Caption;
        EXPECT_EQ(B->GetDefault(), C.Default) << C.Caption;
        EXPECT_EQ(B->GetCancel(), C.Cancel) << C.Caption;
        Form->SetModalResult(mrNone);
        ClickAt(B, 45, 15);
        EXPECT_EQ(Form->GetModalResult(), C.Result) << C.Caption;
        EXPECT_EQ(Form->GetVisible(), C.Kind != bkClose) << C.Caption;  // Close closes the form
        delete B;
        Form->Show();
        ZynPumpMessages();
    }
}

TEST_F(ButtonsTest, StockGlyphIsDrawnWithoutItsGround) {
    auto* B = Add<TBitBtn>(10, 10, 90, 30, "Ok");
    B->SetKind(bkOK);
    Repaint();
    EXPECT_GT(CountColor(B, ColorRefOf(clGreen)), 10);  // the check mark
    EXPECT_EQ(CountColor(B, ColorRefOf(clOlive)), 0);   // its ground is transparent
    EXPECT_EQ(GetWindowLong(B->GetHandle(), GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
    EXPECT_EQ(PixelAt(B, 0, 0), GetSysColor(COLOR_WINDOWFRAME));  // the default frame
}

TEST_F(ButtonsTest, NumGlyphsIsClampedAndAnEmptyGlyphDrawsNothing) {
    auto* B = Add<TBitBtn>(10, 10, 90, 30, "Btn");
    B->SetCaption("Text");
    for (int N : {0, -3, 1, 4, 9}) {
        B->SetNumGlyphs(N);
        B->Repaint();  // an empty glyph must not divide by its picture count
        EXPECT_EQ(B->GetNumGlyphs(), N);
    }
    EXPECT_EQ(ClampNumGlyphs(0), 1);
    EXPECT_EQ(ClampNumGlyphs(9), 4);
    MakeStrip(B->GetGlyph(), 2);
    B->SetNumGlyphs(9);  // four pictures of 4 pixels: the first is red's left half
    Repaint();
    EXPECT_GT(CountColor(B, ColorRefOf(clRed)), 0);
    EXPECT_EQ(CountColor(B, ColorRefOf(clBlue)), 0);
}

TEST_F(ButtonsTest, DisabledKindButtonIsPainted) {
    auto* B = Add<TBitBtn>(10, 10, 90, 30, "Btn");
    B->SetKind(bkAbort);
    B->SetEnabled(false);
    Repaint();
    EXPECT_GT(CountColor(B, GetSysColor(COLOR_BTNSHADOW)), 100);
}

TEST_F(ButtonsTest, DisabledGlyphUsesItsPictureOrIsEmbossed) {
    auto* B = Add<TBitBtn>(10, 10, 90, 30, "Btn");
    MakeStrip(B->GetGlyph(), 2);
    B->SetNumGlyphs(2);
    Repaint();
    EXPECT_EQ(CountColor(B, ColorRefOf(clRed)), 16);
    B->SetEnabled(false);
    Repaint();
    EXPECT_EQ(CountColor(B, ColorRefOf(clRed)), 0);
    EXPECT_EQ(CountColor(B, ColorRefOf(clBlue)), 16);  // the strip's own disabled picture
    B->SetNumGlyphs(1);  // none of its own: the red square embossed in shadow and highlight
    Repaint();
    EXPECT_EQ(CountColor(B, ColorRefOf(clRed)), 0);
    EXPECT_EQ(CountColor(B, ColorRefOf(clBlue)), 0);
    EXPECT_GE(CountColor(B, GetSysColor(COLOR_BTNSHADOW)), 16);
}

TEST_F(ButtonsTest, SpeedButtonsOfAGroupAreDownOneAtATime) {
    TSpeedButton* Buttons[3];
    for (int I = 0; I < 3; ++I) {
        Buttons[I] = Add<TSpeedButton>(10 + 30 * I, 10, 25, 25, "");
        Buttons[I]->SetGroupIndex(1);
        MakeStrip(Buttons[I]->GetGlyph(), 1);
    }
    int Clicks = 0;
    Buttons[1]->SetOnClick([&](TObject*) { ++Clicks; });
    auto Downs = [&] {
        return std::vector<bool>{Buttons[0]->GetDown(), Buttons[1]->GetDown(),
                                 Buttons[2]->GetDown()};
    };
    Buttons[0]->SetDown(true);
    ClickAt(Buttons[1], 12, 12);
    EXPECT_EQ(Downs(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(Clicks, 1);
    ClickAt(Buttons[1], 12, 12);  // the last one down stays down
    EXPECT_EQ(Downs(), (std::vector<bool>{false, true, false}));
    Buttons[1]->SetAllowAllUp(true);  // for the whole group
    EXPECT_TRUE(Buttons[2]->GetAllowAllUp());
    ClickAt(Buttons[1], 12, 12);
    EXPECT_EQ(Downs(), (std::vector<bool>{false, false, false}));
    ClickAt(Buttons[2], 12, 12);
    Repaint();
    // Down: the sunken edge, the glyph moved a pixel; up: the raised edge.
    EXPECT_EQ(PixelAt(Buttons[2], 0, 0), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(PixelAt(Buttons[0], 0, 0), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(PixelAt(Buttons[2], 11, 11), ColorRefOf(clRed));
    EXPECT_EQ(PixelAt(Buttons[0], 10, 10), ColorRefOf(clRed));
    EXPECT_NE(PixelAt(Buttons[2], 9, 9), ColorRefOf(clRed));
}

TEST_F(ButtonsTest, FlatSpeedButtonsShowTheirFrameOnlyWhileTheMouseIsOverThem) {
    auto* Flat = Add<TSpeedButton>(10, 10, 25, 25, "Flat");
    auto* Other = Add<TSpeedButton>(40, 10, 25, 25, "Other");
    auto* Plain = Add<TButton>(10, 100, 75, 25, "Plain");  // a window of its own
    Flat->SetFlat(true);
    Other->SetFlat(true);
    const auto MoveOver = [&](TControl* C) {
        ZynMouseMoveTo(C->ClientToScreen(POINT{C->GetWidth() / 2, C->GetHeight() / 2}));
        ZynPumpMessages();
        Repaint();
    };
    const COLORREF Face = GetSysColor(COLOR_BTNFACE), Light = GetSysColor(COLOR_BTNHIGHLIGHT);
    Repaint();
    EXPECT_EQ(PixelAt(Flat, 0, 0), Face);  // no frame while up
    MoveOver(Flat);
    EXPECT_EQ(PixelAt(Flat, 0, 0), Light);  // the raised frame under the mouse
    EXPECT_EQ(PixelAt(Other, 0, 0), Face);
    MoveOver(Other);  // from one graphic control to its neighbour
    EXPECT_EQ(PixelAt(Flat, 0, 0), Face);
    EXPECT_EQ(PixelAt(Other, 0, 0), Light);
    MoveOver(Plain);  // into another window: the form hears the mouse leave
    EXPECT_EQ(PixelAt(Other, 0, 0), Face);
    MoveOver(Flat);
    EXPECT_EQ(PixelAt(Flat, 0, 0), Light);
    ZynMouseMoveTo(POINT{2, 2});  // off the form altogether
    ZynPumpMessages();
    Repaint();
    EXPECT_EQ(PixelAt(Flat, 0, 0), Face);
}

}  // namespace
