// The form background painted on memory bitmaps and on a real form.
#include <gtest/gtest.h>

#include <vector>

#include "platform/vcl/forms.h"
#include "platform/win32/gdi.h"
#include "platform/win32/screen.h"
#include "system/zyntformbackground.h"
#include "tests/windowfixture.h"

namespace {

// A memory DC over a 32-bit bitmap pre-filled with a marker colour.
struct TTarget {
    static constexpr COLORREF Marker = 0x123456;
    HDC DC;
    HBITMAP Bitmap;
    HGDIOBJ Old;
    int W, H;
    TTarget(int AW, int AH) : DC(CreateCompatibleDC(nullptr)), W(AW), H(AH) {
        Bitmap = CreateBitmap(W, H, 1, 32, nullptr);
        Old = SelectObject(DC, Bitmap);
        HBRUSH B = CreateSolidBrush(Marker);
        RECT R{0, 0, W, H};
        FillRect(DC, &R, B);
        DeleteObject(B);
    }
    ~TTarget() {
        SelectObject(DC, Old);
        DeleteObject(Bitmap);
        DeleteDC(DC);
    }
    COLORREF operator()(int x, int y) const { return GetPixel(DC, x, y); }
};

TEST(FormBackground, BlackToWhiteHasNoPureBlack) {
    TZYNFormBackground B;
    B.SetBackgroundStyle(bGradient);
    B.GetGradient()->SetBeginColor(clBlack);
    B.GetGradient()->SetEndColor(clWhite);
    TTarget T(60, 256);
    ASSERT_TRUE(B.Draw(T.DC, T.W, true, T.H));
    EXPECT_EQ(T(0, 0), 0x010101u);    // the first step: black with its components raised to 1
    EXPECT_EQ(T(0, 255), 0xFEFEFEu);  // the last row is reached by the last step but one
    for (int y = 0; y < T.H; ++y) ASSERT_NE(T(30, y), 0u) << y;
    // Backwards the gradient starts at the end colour.
    B.Draw(T.DC, T.W, false, T.H);
    EXPECT_EQ(T(0, 0), 0xFFFFFFu);
}

TEST(FormBackground, ColoursInBetweenMakeEqualSegments) {
    TZYNFormGradient G;
    G.SetBeginColor(clRed);
    G.SetEndColor(clBlue);
    G.GetColorsInBetween()->Add("clLime");
    G.GetColorsInBetween()->Add("$00FFFF");  // yellow as a number
    G.GetColorsInBetween()->Add("not a colour");
    TTarget T(20, 300);
    G.MultiDraw(T.DC, T.W, true, clWhite, G.GetColorsInBetween(), T.H);
    // Three segments of R(300 / 3) + 1 = 101 rows, each starting at its first colour (within
    // the first steps) and half-way to the next colour in its middle.
    auto Near = [](COLORREF C, COLORREF Want) {
        for (int Shift = 0; Shift <= 16; Shift += 8)
            if (std::abs(int((C >> Shift) & 0xFF) - int((Want >> Shift) & 0xFF)) > 4) return false;
        return true;
    };
    const COLORREF Stops[4] = {0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000};
    for (int s = 0; s < 3; ++s) {
        EXPECT_TRUE(Near(T(5, s * 101 + 1), Stops[s]))
            << s << ": " << std::hex << T(5, s * 101 + 1);
        const COLORREF A = Stops[s], B = Stops[s + 1];
        COLORREF Mid = 0;
        for (int Shift = 0; Shift <= 16; Shift += 8)
            Mid |= ((((A >> Shift) & 0xFF) + ((B >> Shift) & 0xFF)) / 2) << Shift;
        EXPECT_TRUE(Near(T(5, s * 101 + 50), Mid)) << s << ": " << std::hex << T(5, s * 101 + 50);
    }
    EXPECT_GT(T(5, 299) >> 16, 0xF0u);  // the bottom row nearly reaches the end colour
}

TEST(FormBackground, ColorCountOutsideRangeKeepsOldValue) {
    TZYNFormGradient G;
    int Changes = 0;
    G.SetOnChange([&](TObject*) { ++Changes; });
    G.SetColorCount(16);
    for (int Bad : {1, 300, 0, -5}) {
        G.SetColorCount(Bad);
        EXPECT_EQ(G.GetColorCount(), 16) << Bad;
    }
    EXPECT_EQ(Changes, 5);  // the refused values still announce a change
    G.SetColorCount(2);
    EXPECT_EQ(G.GetColorCount(), 2);
}

TEST(FormBackground, EveryShapeCoversTheAreaDeterministically) {
    for (int Style = Circle; Style <= HorizontalDoppelBar; ++Style) {
        TZYNFormGradient G;
        G.SetBeginColor(clNavy);
        G.SetEndColor(clYellow);
        G.SetFillStyle(static_cast<TZYNFormFillStyle>(Style));
        TTarget A(90, 70), B(90, 70);
        G.MultiDraw(A.DC, A.W, true, clWhite, nullptr, A.H);
        G.MultiDraw(B.DC, B.W, true, clWhite, nullptr, B.H);
        int Painted = 0, Colours = 0;
        COLORREF Last = CLR_INVALID;
        for (int y = 0; y < A.H; ++y)
            for (int x = 0; x < A.W; ++x) {
                ASSERT_EQ(A(x, y), B(x, y)) << "style " << Style;
                Painted += A(x, y) != TTarget::Marker;
                if (A(x, y) != Last) ++Colours, Last = A(x, y);
            }
        EXPECT_EQ(Painted, A.W * A.H) << "style " << Style;
        EXPECT_GT(Colours, 10) << "style " << Style << " shows a gradient";
    }
}

// A hash of every pixel the gradient paints, for several sizes, directions and colour lists.
uint64_t GradientHash(TZYNFormFillStyle Style) {
    struct TCase {
        int W, H, Count;
        bool Forward;
        std::vector<const char*> Between;
    };
    const TCase Cases[] = {{90, 70, 255, true, {}},
                           {203, 151, 255, false, {"clLime", "clRed"}},
                           {640, 37, 16, true, {"clWhite"}},
                           {5, 300, 7, true, {}},
                           {1, 1, 2, true, {}},
                           {1920, 1080, 255, true, {}}};
    uint64_t Hash = 1469598103934665603ull;
    for (const TCase& C : Cases) {
        TZYNFormGradient G;
        G.SetBeginColor(clNavy);
        G.SetEndColor(clYellow);
        G.SetColorCount(C.Count);
        G.SetFillStyle(Style);
        for (const char* Line : C.Between) G.GetColorsInBetween()->Add(Line);
        TTarget T(C.W, C.H);
        G.MultiDraw(T.DC, T.W, C.Forward, clWhite, G.GetColorsInBetween(), T.H);
        std::vector<uint32_t> Pixels(size_t(C.W) * size_t(C.H));
        BITMAPINFO Info{};
        Info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        Info.bmiHeader.biWidth = C.W;
        Info.bmiHeader.biHeight = -C.H;
        Info.bmiHeader.biBitCount = 32;
        Info.bmiHeader.biCompression = BI_RGB;
        EXPECT_EQ(GetDIBits(T.DC, T.Bitmap, 0, UINT(C.H), Pixels.data(), &Info, DIB_RGB_COLORS),
                  C.H);
        for (uint32_t P : Pixels) Hash = (Hash ^ P) * 1099511628211ull;
    }
    return Hash;
}

// The shapes are drawn so that each pixel is written once; the picture must stay exactly what
// painting every step over the previous ones gives (hashes of that picture).
TEST(FormBackground, EveryShapePaintsTheSamePixelsAsStepByStepPainting) {
    const uint64_t Expected[] = {
        0x05b2d5db93ab9fd5ull, 0xbe566d926ae29922ull, 0x0c9e7ac129d0c73dull, 0x571026ae776131d0ull,
        0x7deace22f807a924ull, 0xf1ef1afb16b44b0aull, 0x47f6d92cd0de9912ull, 0x91ed4fadbdf9c33cull,
        0xc54fdd72a0146170ull, 0x730685c608e33089ull, 0xfcf889f4a01375f1ull, 0x872581d172f3a270ull,
        0x9cbcb6fa252c9b98ull};
    for (int Style = Circle; Style <= HorizontalDoppelBar; ++Style)
        EXPECT_EQ(GradientHash(TZYNFormFillStyle(Style)), Expected[Style])
            << EnumName(TZYNFormFillStyle(Style));
}

TEST(FormBackground, TextureStyles) {
    TZYNFormTexture Tex;
    TBitmap* Img = Tex.GetImage();
    Img->SetSize(4, 3);
    Img->GetCanvas()->GetBrush()->SetColor(clRed);
    Img->GetCanvas()->FillRect(Rect(0, 0, 4, 3));
    Img->GetCanvas()->SetPixel(0, 0, clLime);
    {
        TTarget T(10, 7);
        Tex.Draw(T.DC, T.W, clWhite, T.H);
        EXPECT_EQ(T(0, 0), 0x00FF00u);
        EXPECT_EQ(T(4, 3), 0x00FF00u);  // the next tile
        EXPECT_EQ(T(8, 6), 0x00FF00u);
        EXPECT_EQ(T(9, 6), 0x0000FFu);
    }
    {
        Tex.SetImageStyle(isStretched);
        TTarget T(8, 6);
        Tex.Draw(T.DC, T.W, clWhite, T.H);
        EXPECT_EQ(T(1, 1), 0x00FF00u);  // the corner pixel grew to 2 × 2
        EXPECT_EQ(T(2, 2), 0x0000FFu);
    }
    {
        Tex.SetImageStyle(isCenter);
        TTarget T(10, 9);
        Tex.Draw(T.DC, T.W, clWhite, T.H);
        EXPECT_EQ(T(3, 3), 0x00FF00u);        // ((10 - 4) div 2, (9 - 3) div 2)
        EXPECT_EQ(T(0, 0), TTarget::Marker);  // the rest stays as it was
    }
    {
        // Larger than the area: drawn from (0, 0) and cut.
        TTarget T(3, 2);
        Tex.Draw(T.DC, T.W, clWhite, T.H);
        EXPECT_EQ(T(0, 0), 0x00FF00u);
        EXPECT_EQ(T(2, 1), 0x0000FFu);
    }
    {
        Tex.SetImageStyle(isTile);
        Tex.SetTransparentColor(clRed);
        Tex.SetTransparentBackground(clBlue);
        TTarget T(4, 3);
        Tex.Draw(T.DC, T.W, clWhite, T.H);
        EXPECT_EQ(T(0, 0), 0x00FF00u);
        EXPECT_EQ(T(1, 0), 0xFF0000u);  // red shows the transparent background
    }
}

TEST(FormBackground, DrawReportsWhetherItPainted) {
    TZYNFormBackground B;
    int Changes = 0;
    B.SetOnChanged([&](TObject* Sender) {
        EXPECT_EQ(Sender, &B);
        ++Changes;
    });
    TTarget T(8, 8);
    EXPECT_FALSE(B.Draw(T.DC, 8, true, 8));  // bNormal
    B.SetBackgroundStyle(bTexture);
    EXPECT_FALSE(B.Draw(T.DC, 8, true, 8));  // no image
    EXPECT_EQ(T(4, 4), TTarget::Marker);
    B.GetGradient()->SetEndColor(clRed);
    B.GetBrushFill()->SetBrushColor(clRed);
    TZYNFormGradient Other;
    B.SetGradient(&Other);
    EXPECT_EQ(B.GetGradient()->GetEndColor(), clBtnHighlight);
    EXPECT_EQ(Changes, 4);
}

// Copying a whole texture or background is one change, however many parts it copies.
TEST(FormBackground, AssignAnnouncesOneChange) {
    TZYNFormTexture Texture, TextureSource;
    TextureSource.GetImage()->SetSize(3, 2);
    TextureSource.SetImageStyle(isStretched);
    int TextureChanges = 0;
    Texture.SetOnChange([&](TObject*) { ++TextureChanges; });
    Texture.Assign(&TextureSource);
    EXPECT_EQ(TextureChanges, 1);
    EXPECT_EQ(Texture.GetImage()->GetWidth(), 3);
    Texture.GetImage()->SetSize(5, 5);  // the image still reports its own changes afterwards
    EXPECT_GE(TextureChanges, 2);

    TZYNFormBackground Background, Source;
    Source.GetTexture()->Assign(&TextureSource);
    Source.GetGradient()->GetColorsInBetween()->Add("clRed");
    Source.GetBrushFill()->SetBrushStyle(bsCross);
    Source.SetBackgroundStyle(bGradient);
    int Changes = 0;
    Background.SetOnChanged([&](TObject*) { ++Changes; });
    Background.Assign(&Source);
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Background.GetBackgroundStyle(), bGradient);
    EXPECT_EQ(Background.GetBrushFill()->GetBrushStyle(), bsCross);
    EXPECT_EQ(Background.GetGradient()->GetColorsInBetween()->GetCount(), 1);
    Background.GetGradient()->SetEndColor(clRed);  // the parts still report to the background
    EXPECT_EQ(Changes, 2);
}

TEST(FormBackground, BrushFills) {
    TZYNFormBackground B;
    B.GetBrushFill()->SetBrushStyle(bsHorizontal);
    B.GetBrushFill()->SetBrushColor(clRed);
    B.SetBackgroundStyle(bBrushFillUseCurrent);
    TTarget T(8, 8);
    ASSERT_TRUE(B.Draw(T.DC, 8, true, 8));
    EXPECT_EQ(T(0, 7), 0x0000FFu);        // a hatch line
    EXPECT_EQ(T(0, 0), TTarget::Marker);  // the gaps keep what was there
    B.SetBackgroundStyle(bBrushFillFormColor);
    ASSERT_TRUE(B.Draw(T.DC, 8, true, 8));
    EXPECT_EQ(T(0, 7), 0x0000FFu);
    EXPECT_EQ(T(0, 0), GetSysColor(COLOR_BTNFACE));  // the form colour (no form: button face)
}

TEST(FormBackground, DrawTransKeepsThePictureOverTheBackground) {
    TBitmap Pic;
    Pic.SetSize(10, 10);
    TCanvas* C = Pic.GetCanvas();
    C->GetBrush()->SetColor(clFuchsia);
    C->FillRect(Rect(0, 0, 10, 10));
    C->GetBrush()->SetColor(clLime);
    C->FillRect(Rect(2, 2, 5, 5));
    TZYNFormBackground B;
    B.SetBackgroundStyle(bBrushFillFormColor);
    B.GetBrushFill()->SetBrushColor(clNavy);
    B.DrawTrans(C, 10, clFuchsia, true, 10);
    EXPECT_EQ(C->GetPixel(3, 3), clLime);
    EXPECT_EQ(C->GetPixel(8, 8), clNavy);
}

using FormBackgroundOnForm = TWindowTest;

TEST_F(FormBackgroundOnForm, PaintsIntoTheFormsWindow) {
    auto* Form = new TForm(nullptr);
    Form->SetBounds(50, 60, 200, 150);
    Form->SetColor(clTeal);
    TZYNFormBackground B(Form);
    B.SetBackgroundStyle(bBrushFillFormColor);
    B.GetBrushFill()->SetBrushStyle(bsCross);
    B.GetBrushFill()->SetBrushColor(clYellow);
    Form->Show();
    ZynPumpMessages();
    RECT CR;
    GetClientRect(Form->GetHandle(), &CR);
    HDC DC = GetDC(Form->GetHandle());
    EXPECT_TRUE(B.Draw(DC, CR.right, true, CR.bottom));
    ReleaseDC(Form->GetHandle(), DC);
    POINT O{0, 0};
    ClientToScreen(Form->GetHandle(), &O);
    EXPECT_EQ(ZynScreenPixel(O.x + 7, O.y), 0x00FFFFu);      // a line of the cross
    EXPECT_EQ(ZynScreenPixel(O.x + 1, O.y + 1), 0x808000u);  // the form's teal
    EXPECT_NE(ZynScreenPixel(O.x - 1, O.y + 1), 0x808000u);  // nothing outside the client
    delete Form;
}

}  // namespace
