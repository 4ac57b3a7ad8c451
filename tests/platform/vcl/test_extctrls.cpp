// Panels, bevels, shapes, images and radio groups: their pixels and their behaviour under
// injected clicks.
#include <gtest/gtest.h>

#include <functional>

#include "platform/classes/formfile.h"
#include "platform/vcl/comctrls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/stdctrls.h"
#include "tests/platform/vcl/formfixture.h"

namespace {

// The fixture is TFormTest, which supplies Add, Repaint, PixelAt, CountColor, ClickAt and Form for
// every test here.
class ExtCtrlsTest : public TFormTest {};

// System colours are read at run time, so the expected pixels follow the current scheme rather
// than fixed RGB values.
COLORREF Sys(int Index) {
    return GetSysColor(Index);
}

TEST_F(ExtCtrlsTest, PanelsBevelsAndShapesPaintTheirFrames) {
    struct Case {
        const char* What;
        // Make builds a fresh control for each case, because every control is deleted once its
        // pixel has been checked.
        std::function<TControl*(ExtCtrlsTest&)> Make;
        POINT At;
        COLORREF Expected;
    };
    // The outer lambda captures its settings by value, so the returned maker still holds them
    // after Panel has returned.
    auto Panel = [](TBevelCut Outer, TBevelCut Inner, int BevelWidth, int Border) {
        return [=](ExtCtrlsTest& T) -> TControl* {
            // Every control here is 100 × 60, so (99, 59) is its bottom-right pixel.
            auto* P = T.Add<TPanel>(10, 10, 100, 60, "Panel");
            P->SetBevelOuter(Outer);
            P->SetBevelInner(Inner);
            P->SetBevelWidth(BevelWidth);
            P->SetBorderWidth(Border);
            return P;
        };
    };
    auto Bevel = [](TBevelShape Shape, TBevelStyle Style) {
        return [=](ExtCtrlsTest& T) -> TControl* {
            auto* B = T.Add<TBevel>(10, 10, 100, 60, "Bevel");
            B->SetShape(Shape);
            B->SetStyle(Style);
            return B;
        };
    };
    auto Shape = [](TShapeType Type) {
        return [=](ExtCtrlsTest& T) -> TControl* {
            auto* S = T.Add<TShape>(10, 10, 100, 60, "Shape");
            S->SetShape(Type);
            S->GetBrush()->SetColor(clRed);
            return S;
        };
    };
    // Trace of the "border then inner bevel" case: the raised outer bevel is 1 pixel wide at x =
    // 0, and the 3-pixel border of face colour covers 1 to 3, so the lowered inner bevel begins at
    // 4 with its shadow. In the square and circle cases a 60-high shape is centred in 100 × 60, so
    // its left side is at (100 - 60) / 2 = 20; x = 10 and x = 15 lie outside it.
    const Case Cases[] = {
        {"raised panel, top left", Panel(bvRaised, bvNone, 1, 0), {0, 0}, Sys(COLOR_BTNHIGHLIGHT)},
        {"raised panel, bottom right",
         Panel(bvRaised, bvNone, 1, 0),
         {99, 59},
         Sys(COLOR_BTNSHADOW)},
        {"lowered panel", Panel(bvLowered, bvNone, 1, 0), {0, 0}, Sys(COLOR_BTNSHADOW)},
        {"bevel width 2", Panel(bvRaised, bvNone, 2, 0), {1, 1}, Sys(COLOR_BTNHIGHLIGHT)},
        {"border then inner bevel", Panel(bvRaised, bvLowered, 1, 3), {4, 4}, Sys(COLOR_BTNSHADOW)},
        {"the border is the face", Panel(bvRaised, bvLowered, 1, 3), {2, 2}, Sys(COLOR_BTNFACE)},
        {"lowered box", Bevel(bsBox, bsLowered), {0, 0}, Sys(COLOR_BTNSHADOW)},
        {"lowered box, bottom", Bevel(bsBox, bsLowered), {99, 59}, Sys(COLOR_BTNHIGHLIGHT)},
        {"raised box", Bevel(bsBox, bsRaised), {0, 0}, Sys(COLOR_BTNHIGHLIGHT)},
        {"top line", Bevel(bsTopLine, bsLowered), {50, 0}, Sys(COLOR_BTNSHADOW)},
        {"top line's light", Bevel(bsTopLine, bsLowered), {50, 1}, Sys(COLOR_BTNHIGHLIGHT)},
        {"top line only", Bevel(bsTopLine, bsLowered), {50, 59}, Sys(COLOR_BTNFACE)},
        {"right line", Bevel(bsRightLine, bsLowered), {99, 30}, Sys(COLOR_BTNHIGHLIGHT)},
        {"rectangle's pen", Shape(stRectangle), {0, 0}, ColorRefOf(clBlack)},
        {"rectangle's brush", Shape(stRectangle), {50, 30}, ColorRefOf(clRed)},
        {"ellipse's corner", Shape(stEllipse), {2, 2}, Sys(COLOR_BTNFACE)},
        {"ellipse's middle", Shape(stEllipse), {50, 30}, ColorRefOf(clRed)},
        {"square is centred", Shape(stSquare), {10, 30}, Sys(COLOR_BTNFACE)},
        {"square's left side", Shape(stSquare), {20, 30}, ColorRefOf(clBlack)},
        {"circle beside", Shape(stCircle), {15, 30}, Sys(COLOR_BTNFACE)},
        {"circle's middle", Shape(stCircle), {50, 30}, ColorRefOf(clRed)},
    };
    for (const Case& C : Cases) {
        // Each case adds its control to the form, repaints before the pixel is read, and deletes
        // the control so the next case starts on an empty form.
        TControl* Control = C.Make(*this);
        Repaint();
        EXPECT_EQ(PixelAt(Control, C.At.x, C.At.y), C.Expected) << C.What;
        delete Control;
    }
}

TEST_F(ExtCtrlsTest, PanelCaptionIsAlignedInsideTheBevels) {
    auto* P = Add<TPanel>(10, 10, 200, 40, "Panel");
    P->SetCaption("Left");
    P->SetAlignment(taLeftJustify);
    Repaint();
    // InkIn counts the pixels in the text colour across columns From to To - 1 over the panel's
    // full 40-pixel height.
    auto InkIn = [&](int From, int To) {
        int N = 0;
        for (int X = From; X < To; ++X)
            for (int Y = 0; Y < 40; ++Y) N += PixelAt(P, X, Y) == Sys(COLOR_BTNTEXT);
        return N;
    };
    // A left-justified caption leaves ink near the left edge and none from x = 60 onwards.
    EXPECT_GT(InkIn(1, 40), 5);
    EXPECT_EQ(InkIn(60, 199), 0);
}

// The bitmap is 10 × 10 fuchsia with a blue 4 × 4 square at 3..6, and fuchsia is the colour meant
// to vanish once Transparent is on.
TEST_F(ExtCtrlsTest, ImageShowsABitmapCentredWithoutItsTransparentColour) {
    auto* Image = Add<TImage>(10, 10, 40, 40, "Image");
    TBitmap Bitmap;
    Bitmap.SetSize(10, 10);
    Bitmap.GetCanvas()->GetBrush()->SetColor(clFuchsia);
    Bitmap.GetCanvas()->FillRect(Rect(0, 0, 10, 10));
    Bitmap.GetCanvas()->GetBrush()->SetColor(clBlue);
    Bitmap.GetCanvas()->FillRect(Rect(3, 3, 7, 7));
    Image->GetPicture()->SetBitmap(&Bitmap);
    Repaint();
    EXPECT_EQ(PixelAt(Image, 0, 0), ColorRefOf(clFuchsia));  // at the top left, opaque
    Image->SetCenter(true);
    Image->SetTransparent(true);
    Repaint();
    // Centred in 40 × 40, the bitmap is offset by (40 - 10) / 2 = 15. The blue square then covers
    // 18..21, while (15, 15) is the bitmap's fuchsia corner and shows the face colour.
    EXPECT_EQ(PixelAt(Image, 20, 20), ColorRefOf(clBlue));
    EXPECT_EQ(PixelAt(Image, 15, 15), Sys(COLOR_BTNFACE));
    EXPECT_EQ(CountColor(Image, ColorRefOf(clFuchsia)), 0);
    Image->SetStretch(true);
    Repaint();
    // Stretching 10 to 40 is a factor of 4, so the blue 4 × 4 becomes 16 × 16 = 256 pixels.
    EXPECT_EQ(CountColor(Image, ColorRefOf(clBlue)), 256);  // 4 × 4 grown to 16 × 16
    // AutoSize shrinks the control to the bitmap's own 10 × 10.
    Image->SetAutoSize(true);
    EXPECT_EQ(Image->GetWidth(), 10);
    EXPECT_EQ(Image->GetHeight(), 10);
}

TEST_F(ExtCtrlsTest, RadioGroupMakesAButtonPerItemInColumns) {
    auto* Group = Add<TRadioGroup>(10, 10, 200, 80, "Group");
    Group->SetCaption("Size");
    // With 2 columns and 3 items each column holds 2 rows, so items 0 and 1 share the first column
    // and item 2 starts the second, at half of the 200 width.
    Group->SetColumns(2);
    int Clicks = 0;
    Group->SetOnClick([&](TObject*) { ++Clicks; });
    Group->GetItems()->SetText("Small\nMedium\nLarge");
    // Messages are pumped so the buttons made for the new items exist before they are counted.
    ZynPumpMessages();
    ASSERT_EQ(Group->GetControlCount(), 3);
    EXPECT_EQ(Group->GetButton(1)->GetCaption(), "Medium");
    EXPECT_LT(Group->GetButton(0)->GetLeft(), 100);  // two rows in the first column
    EXPECT_LT(Group->GetButton(1)->GetLeft(), 100);
    EXPECT_GE(Group->GetButton(2)->GetLeft(), 100);
    EXPECT_EQ(Group->GetItemIndex(), -1);
    // A real click on button 2 selects index 2 and fires the group's OnClick once.
    ClickAt(Group->GetButton(2), 5, 8);
    EXPECT_EQ(Group->GetItemIndex(), 2);
    EXPECT_EQ(Clicks, 1);
    Group->SetItemIndex(0);
    EXPECT_TRUE(Group->GetButton(0)->GetChecked());
    EXPECT_FALSE(Group->GetButton(2)->GetChecked());
    Group->GetItems()->Delete(2);  // fewer items: fewer buttons
    EXPECT_EQ(Group->GetControlCount(), 2);
    // Deleting item 2 leaves the selected index 0 unchanged.
    EXPECT_EQ(Group->GetItemIndex(), 0);
    Group->SetItemIndex(5);  // out of range: none
    EXPECT_EQ(Group->GetItemIndex(), -1);
}

}  // namespace

namespace {

// BoundsOf turns left, top, width and height into a rectangle, so results compare directly with
// Rect values.
TRect BoundsOf(const TControl* C) {
    return Rect(C->GetLeft(), C->GetTop(), C->GetLeft() + C->GetWidth(),
                C->GetTop() + C->GetHeight());
}

}  // namespace

// Top and bottom strips span the full width, left and right strips fit between them, and alClient
// takes the rest. With W and H as the client size, Client is (40, 30, W - 60, H - 20).
TEST_F(ExtCtrlsTest, AlignedControlsShareTheClientAreaAndFollowItsSize) {
    auto* Top = Add<TPanel>(0, 0, 50, 30, "Top");
    auto* Bottom = Add<TPanel>(0, 0, 50, 20, "Bottom");
    auto* Left = Add<TPanel>(0, 0, 40, 50, "Left");
    auto* Right = Add<TPanel>(0, 0, 60, 50, "Right");
    auto* Client = Add<TPanel>(0, 0, 10, 10, "Client");
    // Inner's parent is Client, so its alTop spans Client's client width and keeps its own height
    // of 8.
    auto* Inner = Add<TPanel>(5, 5, 10, 8, "Inner", Client);  // aligned inside a panel
    auto* Fixed = Add<TButton>(7, 9, 75, 25, "Fixed");
    Top->SetAlign(alTop);
    Bottom->SetAlign(alBottom);
    Left->SetAlign(alLeft);
    Right->SetAlign(alRight);
    Client->SetAlign(alClient);
    Inner->SetAlign(alTop);
    int W = Form->GetClientWidth(), H = Form->GetClientHeight();
    auto Expect = [&] {
        EXPECT_EQ(BoundsOf(Top), Rect(0, 0, W, 30));
        EXPECT_EQ(BoundsOf(Bottom), Rect(0, H - 20, W, H));
        EXPECT_EQ(BoundsOf(Left), Rect(0, 30, 40, H - 20));
        EXPECT_EQ(BoundsOf(Right), Rect(W - 60, 30, W, H - 20));
        EXPECT_EQ(BoundsOf(Client), Rect(40, 30, W - 60, H - 20));
        EXPECT_EQ(BoundsOf(Inner), Rect(0, 0, Client->GetClientWidth(), 8));
        EXPECT_EQ(BoundsOf(Fixed), Rect(7, 9, 82, 34));  // alNone keeps its place
    };
    Expect();

    Form->SetBounds(50, 50, 500, 400);  // the form resized: everything follows
    ZynPumpMessages();
    W = Form->GetClientWidth();
    H = Form->GetClientHeight();
    Expect();

    // Growing Top from 30 to 50 moves Client's top edge to 50.
    Top->SetHeight(50);  // a strip that grows pushes the rest
    EXPECT_EQ(BoundsOf(Client).top, 50);
    Top->Hide();  // a hidden one gives its strip up
    // Once Top is hidden, Client starts at y = 0.
    EXPECT_EQ(BoundsOf(Client), Rect(40, 0, W - 60, H - 20));
    Top->Show();
    Top->SetHeight(30);
    // With Left released, Client widens to x = 0, while Left keeps the bounds it was last given.
    Left->SetAlign(alNone);  // released: keeps its last bounds
    EXPECT_EQ(BoundsOf(Left), Rect(0, 30, 40, H - 20));
    EXPECT_EQ(BoundsOf(Client), Rect(0, 30, W - 60, H - 20));
    // Deleting Right gives its strip to Client, whose right edge becomes W.
    delete Right;
    EXPECT_EQ(BoundsOf(Client), Rect(0, 30, W, H - 20));

    // Align is kept in form files; a status bar's own bottom alignment is its default.
    auto* Bar = Add<TStatusBar>(0, 0, 10, 19, "Bar");
    const String Text = ComponentToText(Form.get());
    EXPECT_NE(Text.find("Align = alClient"), String::npos) << Text;
    const auto BarAt = Text.find("object Bar: TStatusBar");
    ASSERT_NE(BarAt, String::npos);
    // No "Align" appears anywhere from the bar's object onwards, so its default alBottom is not
    // written out.
    EXPECT_EQ(Text.find("Align", BarAt), String::npos);
    EXPECT_EQ(Bar->GetAlign(), alBottom);
}
