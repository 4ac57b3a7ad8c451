// The class library's graphics: canvas drawing, bitmaps in files and form files, transparency,
// pictures, and forms painting through OnPaint.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/classes/formfile.h"
#include "platform/classes/published.h"
#include "platform/rtl/files.h"
#include "platform/rtl/strings.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/graphics.h"
#include "platform/win32/screen.h"
#include "tests/windowfixture.h"

// A component with a bitmap, for form files.
class TImageHolder : public TComponent {
    ZYN_PUBLISHED
public:
    // Tests create holders with no owner and keep them on the stack, so each one is destroyed at
    // the end of its scope.
    explicit TImageHolder(TComponent* AOwner) : TComponent(AOwner) {}
    TBitmap* GetImage() const { return FImage.get(); }
    TFont* GetFont() const { return FFont.get(); }

private:
    // Each holder owns its bitmap and font for its whole life, so the pointers the getters return
    // stay valid until the holder goes.
    std::unique_ptr<TBitmap> FImage = std::make_unique<TBitmap>();
    std::unique_ptr<TFont> FFont = std::make_unique<TFont>();
};

// Both properties have a getter and no setter, so reading a form file can only reach the bitmap
// and font through the objects those getters return.
ZYN_PROPERTIES(TImageHolder, TComponent) {
    P.Add("Image", &TImageHolder::GetImage);
    P.Add("Font", &TImageHolder::GetFont);
}

namespace {

// Puts Name in the directory named by HOME, adding a path delimiter when HOME lacks one; every
// file these tests write or read goes there.
String Home(const String& Name) {
    return IncludeTrailingPathDelimiter(String(std::getenv("HOME"))) + Name;
}

// Paints a 6 by 4 checkerboard: a pixel is red where x + y is odd and navy where it is even, so
// (0,0) is navy, (1,0) red and the bottom-left (0,3) red.
void Checker(TBitmap& B) {
    B.SetSize(6, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) B.GetCanvas()->SetPixel(x, y, (x + y) % 2 ? clRed : clNavy);
}

TEST(Graphics, CanvasDrawsWithPenBrushAndFont) {
    TBitmap B;
    B.SetSize(40, 30);
    TCanvas* C = B.GetCanvas();
    EXPECT_EQ(C->GetPixel(5, 5), clWhite);  // new bitmaps are white
    C->GetBrush()->SetColor(clYellow);
    C->GetPen()->SetColor(clRed);
    C->Rectangle(2, 2, 20, 20);
    EXPECT_EQ(C->GetPixel(2, 2), clRed);
    EXPECT_EQ(C->GetPixel(10, 10), clYellow);
    // In XOR mode the pen colour is combined with each pixel it crosses: white on the white
    // background gives black, which the line at y = 25 shows.
    C->GetPen()->SetMode(pmXor);
    C->GetPen()->SetColor(clWhite);
    C->MoveTo(0, 25);
    C->LineTo(40, 25);
    EXPECT_EQ(C->GetPixel(5, 25), clBlack);  // white XOR white
    C->GetFont()->SetSize(12);
    // The size in points and the height are linked, so setting 12 points reads back as a height of
    // -16.
    EXPECT_EQ(C->GetFont()->GetHeight(), -16);
    const int W = C->TextWidth("Wide text");
    EXPECT_GT(W, C->TextWidth("Wide"));
    // The test expects widths to add up, with nothing added where two strings meet.
    EXPECT_EQ(C->TextWidth("ab") + C->TextWidth("cd"), C->TextWidth("abcd"));
}

TEST(Graphics, BitmapFilesAndTransparency) {
    TBitmap B;
    Checker(B);
    B.SaveToFile(Home("c.bmp"));
    TBitmap Back;
    Back.LoadFromFile(Home("c.bmp"));
    EXPECT_EQ(Back.GetWidth(), 6);
    EXPECT_EQ(Back.GetHeight(), 4);
    EXPECT_EQ(Back.GetCanvas()->GetPixel(1, 0), clRed);
    EXPECT_EQ(Back.GetCanvas()->GetPixel(0, 0), clNavy);
    // Bottom-left decides the transparent colour unless one is set.
    EXPECT_EQ(Back.GetTransparentColor(), clRed);
    // The checkerboard's bottom-left (0,3) is red, so once transparency is on, red pixels are
    // skipped when the bitmap is drawn.
    Back.SetTransparent(true);
    TBitmap Target;
    Target.SetSize(6, 4);
    Target.GetCanvas()->GetBrush()->SetColor(clLime);
    Target.GetCanvas()->FillRect(Rect(0, 0, 6, 4));
    // Navy (0,0) is copied onto the lime target, while red (1,0) is transparent and leaves the
    // lime there.
    Target.GetCanvas()->Draw(0, 0, &Back);
    EXPECT_EQ(Target.GetCanvas()->GetPixel(0, 0), clNavy);
    EXPECT_EQ(Target.GetCanvas()->GetPixel(1, 0), clLime);
    // A file that is not a bitmap: a clear error, the bitmap unchanged.
    std::ofstream(Home("bad.bmp")) << "BMnot really";
    // The file starts with BM but holds no real bitmap; the load must throw and keep the 6 by 4
    // image already in Back.
    EXPECT_THROW(Back.LoadFromFile(Home("bad.bmp")), EInvalidGraphic);
    EXPECT_EQ(Back.GetWidth(), 6);
    TPicture P;
    P.LoadFromFile(Home("c.bmp"));
    EXPECT_EQ(P.GetWidth(), 6);
    // No c.gif is written by this test, so this load is expected to throw EInvalidGraphic too.
    EXPECT_THROW(P.LoadFromFile(Home("c.gif")), EInvalidGraphic);
}

TEST(Graphics, BitmapsAndFontsTravelInFormFiles) {
    // Registers TImageHolder with the class registry the form-file code uses, before any text is
    // written or read.
    RegisterClass<TImageHolder>();
    TImageHolder H(nullptr);
    H.SetName("Holder");
    Checker(*H.GetImage());
    H.GetFont()->SetColor(clBtnText);
    H.GetFont()->SetStyle(TFontStyles{fsBold});
    const String Text = ComponentToText(&H);
    // The bitmap goes out as data in braces, the font colour by its name and the style as a set.
    EXPECT_NE(Pos("Image.Data = {", Text), 0) << Text;
    EXPECT_NE(Pos("Font.Color = clBtnText", Text), 0) << Text;
    EXPECT_NE(Pos("Font.Style = [fsBold]", Text), 0) << Text;
    TImageHolder R(nullptr);
    // Reads into a fresh holder; at (3,2) the sum 3 + 2 is odd, so the copied checkerboard must be
    // red there.
    TextToComponent(Text, &R);
    ASSERT_EQ(R.GetImage()->GetWidth(), 6);
    EXPECT_EQ(R.GetImage()->GetCanvas()->GetPixel(3, 2), clRed);
    EXPECT_EQ(R.GetFont()->GetStyle(), TFontStyles{fsBold});
}

using FormPaint = TWindowTest;

TEST_F(FormPaint, OnPaintDrawsOnTheScreen) {
    auto* Form = new TForm(nullptr);
    Form->SetBounds(200, 150, 240, 160);
    Form->SetColor(clWhite);
    int Paints = 0;
    // The handler runs on each paint, counting the calls and filling client 10..30 with red on the
    // form's canvas.
    Form->SetOnPaint([&](TObject*) {
        ++Paints;
        TCanvas* C = Form->GetCanvas();
        C->GetBrush()->SetColor(clRed);
        C->FillRect(Rect(10, 10, 30, 30));
    });
    Form->Show();
    // Pumping lets the first paint happen before the screen is read.
    ZynPumpMessages();
    EXPECT_GE(Paints, 1);
    // Client (0,0) in screen coordinates: 15,15 falls inside the red square and 50,50 outside it.
    POINT O{0, 0};
    ClientToScreen(Form->GetHandle(), &O);
    // The screen reads give red in the low byte, so 0x0000FF is pure red.
    EXPECT_EQ(ZynScreenPixel(O.x + 15, O.y + 15), 0x0000FFu);
    EXPECT_EQ(ZynScreenPixel(O.x + 50, O.y + 50), 0xFFFFFFu);  // the form's colour
    EXPECT_TRUE(ZynSaveWindowPNG(Form->GetHandle(), Home("form.png")));
    EXPECT_TRUE(FileExists(Home("form.png")));
    delete Form;
}

}  // namespace

#include "platform/vcl/imglist.h"

namespace {

TEST(Graphics, ImageListDrawsMaskedAndGreyed) {
    TCustomImageList L(nullptr);
    L.SetWidth(4);
    L.SetHeight(4);
    TBitmap Strip;
    Strip.SetSize(8, 4);  // white: the mask colour
    Strip.GetCanvas()->SetPixel(1, 1, clBlack);
    Strip.GetCanvas()->SetPixel(5, 2, clRed);
    // The 8 by 4 strip is cut into two 4 by 4 images with white as the mask; AddMasked returns 0,
    // the index of the first.
    EXPECT_EQ(L.AddMasked(&Strip, clWhite), 0);
    EXPECT_EQ(L.GetCount(), 2);
    TBitmap Target;
    Target.SetSize(10, 10);
    TCanvas* C = Target.GetCanvas();
    C->GetBrush()->SetColor(clLime);
    C->FillRect(Rect(0, 0, 10, 10));
    // Image 1 is the right half: the strip's red pixel at (5,2) lands at (5 - 4, 2) = (1,2), and
    // masked white pixels leave the lime.
    L.Draw(C, 0, 0, 1);
    EXPECT_EQ(C->GetPixel(5 - 4, 2), clRed);
    EXPECT_EQ(C->GetPixel(0, 0), clLime);
    // Passing false draws image 0 greyed: its black pixel at strip (1,1), drawn from (5,5), gives
    // a shadow at (6,6) and a highlight one pixel further at (7,7), while masked pixels stay lime.
    L.Draw(C, 5, 5, 0, false);
    EXPECT_EQ(C->GetPixel(6, 6), ColorToRGB(clBtnShadow));
    EXPECT_EQ(C->GetPixel(7, 7), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(C->GetPixel(5, 5), clLime);
    // Only indices 0 and 1 exist, so deleting 2 throws.
    EXPECT_THROW(L.Delete(2), EInvalidOperation);
    L.SetWidth(8);  // a new size empties the list
    EXPECT_EQ(L.GetCount(), 0);
}

}  // namespace
