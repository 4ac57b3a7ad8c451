// A gallery of the form background: the thirteen gradient shapes with and without colours in
// between, the three texture styles, the two brush fills, and a form with its frame and
// caption on the virtual screen.
#include <memory>

#include "platform/rtl/files.h"
#include "platform/vcl/forms.h"
#include "platform/win32/screen.h"
#include "system/zyntformbackground.h"
#include "tools/showcase/showcase.h"

namespace {

// Each cell is a tile plus an 8-pixel gap, with 26 pixels below the tile for its label.
constexpr int TileW = 160, TileH = 110, Columns = 5;

// A sheet of labelled tiles, saved as one PNG.
class TSheet {
public:
    // For 13 tiles: rows = (13 + 4) / 5 = 3, width = 5 * 168 + 8 = 848, height = 3 * 136 + 8 =
    // 416.
    explicit TSheet(int Count) {
        FBitmap.SetSize(Columns * (TileW + 8) + 8,
                        ((Count + Columns - 1) / Columns) * (TileH + 26) + 8);
        FBitmap.GetCanvas()->GetBrush()->SetColor(clBtnFace);
        FBitmap.GetCanvas()->FillRect(Rect(0, 0, FBitmap.GetWidth(), FBitmap.GetHeight()));
    }
    // Draws tile Index through Paint on a memory bitmap of the tile's size, with its label.
    void Tile(int Index, const String& Label, const std::function<void(HDC, int, int)>& Paint) {
        TBitmap T;
        T.SetSize(TileW, TileH);
        Paint(T.GetCanvas()->GetHandle(), TileW, TileH);
        // Index 7 lands in column 2, row 1: X = 8 + 2 * 168 = 344, Y = 8 + 136 = 144.
        const int X = 8 + (Index % Columns) * (TileW + 8), Y = 8 + (Index / Columns) * (TileH + 26);
        TCanvas* C = FBitmap.GetCanvas();
        C->Draw(X, Y, &T);
        // The label is drawn with a clear brush so no box shows behind it, and the solid style is
        // restored afterwards.
        C->GetBrush()->SetStyle(bsClear);
        C->GetFont()->SetColor(clBtnText);
        C->TextOut(X, Y + TileH + 4, Label);
        C->GetBrush()->SetStyle(bsSolid);
    }
    bool Save(const String& File) { return ZynSaveBitmapPNG(FBitmap.GetHandle(), File); }

private:
    TBitmap FBitmap;
};

// The name is recorded in the report before anything is saved, and the function returns the full
// path to save to.
String Picture(TSceneReport& R, const String& OutDir, const String& Name) {
    R.Pictures.push_back(Name);
    return IncludeTrailingPathDelimiter(OutDir) + Name;
}

TSceneRegistration Gradients{
    "Drawing: the thirteen gradient shapes",
    "The form background's gradient in each of its thirteen shapes, with and without colours in "
    "between, drawn into bitmaps.",
    "docs/drawing.md", [](TSceneReport& R, const String& OutDir) {
        // Two sheets are made: one with no colours in between and one with yellow and red between
        // navy and aqua.
        for (bool Between : {false, true}) {
            TSheet Sheet(13);
            // Style doubles as the tile index, so the tiles are laid out in the order of the
            // enum's values from Circle on.
            for (int Style = Circle; Style <= HorizontalDoppelBar; ++Style) {
                TZYNFormGradient G;
                G.SetFillStyle(static_cast<TZYNFormFillStyle>(Style));
                G.SetBeginColor(clNavy);
                G.SetEndColor(clAqua);
                G.SetColorCount(64);
                if (Between) {
                    G.GetColorsInBetween()->Add("clYellow");
                    G.GetColorsInBetween()->Add("clRed");
                }
                Sheet.Tile(Style, EnumName(static_cast<TZYNFormFillStyle>(Style)),
                           [&](HDC DC, int W, int H) {
                               // The gradient's own in-between list is passed; on the first pass
                               // it is empty.
                               G.MultiDraw(DC, W, true, clBtnFace, G.GetColorsInBetween(), H);
                           });
            }
            const String Name = Between ? "gradients-between.png" : "gradients.png";
            R.Check(Sheet.Save(Picture(R, OutDir, Name)),
                    Between ? "gradients navy → yellow → red → aqua written"
                            : "gradients navy → aqua written");
        }
    }};

TSceneRegistration Textures{
    "Drawing: textures and brush fills",
    "A bitmap tiled, centred and stretched, with a transparent colour, and the two hatch fills.",
    "docs/drawing.md", [](TSceneReport& R, const String& OutDir) {
        // The small test image has a white background, a maroon ellipse and a yellow rectangle,
        // and is shared by every texture tile.
        TBitmap Image;
        Image.SetSize(36, 28);
        TCanvas* C = Image.GetCanvas();
        C->GetBrush()->SetColor(clWhite);
        C->FillRect(Rect(0, 0, 36, 28));
        C->GetBrush()->SetColor(clMaroon);
        C->GetPen()->SetColor(clBlack);
        C->Ellipse(3, 3, 33, 25);
        C->GetBrush()->SetColor(clYellow);
        C->Rectangle(12, 9, 24, 19);
        TSheet Sheet(6);
        const TZYNFormImageStyle Styles[] = {isTile, isCenter, isStretched};
        for (int i = 0; i < 3; ++i) {
            TZYNFormTexture T;
            T.SetImage(&Image);
            T.SetImageStyle(Styles[i]);
            Sheet.Tile(i, EnumName(Styles[i]), [&](HDC DC, int W, int H) {
                // The fresh tile is cleared to button face first, so the parts the image leaves
                // uncovered (for example around the centred 36 by 28 picture) show that colour.
                HBRUSH B = CreateSolidBrush(ColorRefOf(clBtnFace));
                RECT All{0, 0, W, H};
                FillRect(DC, &All, B);
                DeleteObject(B);
                // T is captured by reference; Tile calls the painter at once, while T is still in
                // scope.
                T.Draw(DC, W, clBtnFace, H);
            });
        }
        {
            TZYNFormTexture T;
            T.SetImage(&Image);
            // White pixels of the image are treated as transparent, and sky blue is given as the
            // background behind them.
            T.SetTransparentColor(clWhite);
            T.SetTransparentBackground(clSkyBlue);
            Sheet.Tile(3, "isTile, white transparent",
                       [&](HDC DC, int W, int H) { T.Draw(DC, W, clBtnFace, H); });
        }
        // These two fills go into tiles 4 and 5, after the four texture tiles.
        const TZYNFormBackStyle Fills[] = {bBrushFillUseCurrent, bBrushFillFormColor};
        for (int i = 0; i < 2; ++i) {
            TZYNFormBackground B;
            B.SetBackgroundStyle(Fills[i]);
            B.GetBrushFill()->SetBrushStyle(bsDiagCross);
            B.GetBrushFill()->SetBrushColor(clNavy);
            Sheet.Tile(4 + i, EnumName(Fills[i]), [&](HDC DC, int W, int H) {
                // What the DC shows before: a light gradient, kept by UseCurrent in the gaps.
                TZYNFormGradient G;
                G.SetBeginColor(clWhite);
                G.SetEndColor(clLime);
                // No in-between colours are given, just white to lime.
                G.MultiDraw(DC, W, true, clWhite, nullptr, H);
                B.Draw(DC, W, true, H);
            });
        }
        R.Check(Sheet.Save(Picture(R, OutDir, "textures.png")), "textures and brush fills written");
    }};

TSceneRegistration FormShot{
    "Drawing: a form on the virtual screen",
    "A form painted with a gradient background through OnPaint, with its frame and caption, and "
    "the whole virtual screen with a second, active form.",
    "docs/drawing.md", [](TSceneReport& R, const String& OutDir) {
        ZynRepaintScreen();
        // Back is declared after Form and owned by it, so as a local it is destroyed before Form;
        // the OnPaint handler captures both by reference.
        auto Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(60, 50, 360, 240);
        Form->SetCaption("Form background");
        TZYNFormBackground Back(Form.get());
        Back.SetBackgroundStyle(bGradient);
        Back.GetGradient()->SetFillStyle(RoundMiddle);
        Back.GetGradient()->SetBeginColor(clNavy);
        Back.GetGradient()->SetEndColor(clSkyBlue);
        Form->SetOnPaint([&](TObject*) {
            TCanvas* C = Form->GetCanvas();
            RECT CR;
            GetClientRect(Form->GetHandle(), &CR);
            // The client rectangle starts at 0, 0, so right and bottom serve as the width and
            // height.
            Back.Draw(C->GetHandle(), CR.right, true, CR.bottom);
            C->GetFont()->SetColor(clWhite);
            C->GetFont()->SetSize(14);
            C->GetFont()->SetStyle(TFontStyles{fsBold});
            C->GetBrush()->SetStyle(bsClear);
            const String Text = "Painted with OnPaint";
            // The text is centred: x = (width - text width) / 2 and y = (height - text height) /
            // 2.
            C->TextOut((CR.right - C->TextWidth(Text)) / 2, (CR.bottom - C->TextHeight(Text)) / 2,
                       Text);
        });
        Form->Show();
        // Messages are pumped so OnPaint has drawn the form before it is captured.
        ZynPumpMessages();
        R.Check(ZynSaveWindowPNG(Form->GetHandle(), Picture(R, OutDir, "form.png")),
                "the form's window written with its frame and caption");
        // The second form is shown last, which is what makes it the active one in the screen
        // picture.
        auto Second = std::make_unique<TForm>(nullptr);
        Second->SetBounds(300, 200, 260, 150);
        Second->SetCaption("A second form, active");
        Second->Show();
        ZynPumpMessages();
        // This picture captures the whole virtual screen, not one window, so both forms appear in
        // it.
        R.Check(ZynSaveScreenPNG(Picture(R, OutDir, "screen.png")), "the whole screen written");
    }};

}  // namespace
