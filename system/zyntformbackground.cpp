/*
 * Paints a form's background in one of several styles: a gradient through a list of colours, a
 * tiled, stretched or centred bitmap, or a brush pattern. TZYNFormBackground owns one object of
 * each kind and picks among them by BackgroundStyle. Each part's setters call Changed, which the
 * background forwards to its OnChanged. TQuiet silences parts during whole-object copies so that a
 * copy is announced only once. The gradient describes its steps as a list of shapes handed to
 * ZynPaintShapes in one call; brush fills and DrawTrans compose their picture in an off-screen
 * TOffscreen and copy it to the target with one BitBlt.
 */
#include "system/zyntformbackground.h"

#include <cmath>
#include <vector>

#include "platform/classes/published.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/win32/imagelist.h"
#include "platform/win32/shapes.h"

namespace {

// Rounds to the nearest integer, halves to the even neighbour, as the class library's Round.
int R(double X) {
    // Under the default rounding mode nearbyint rounds 2.5 to 2 and 3.5 to 4.
    return static_cast<int>(std::nearbyint(X));
}

// A memory DC with a 32-bit bitmap of its own, freed with it.
class TOffscreen {
public:
    TOffscreen(int W, int H) : FDC(CreateCompatibleDC(nullptr)) {
        // Negative sizes are clamped to 0. The bitmap that the new one displaces from the DC is
        // kept so that it can be put back.
        FBitmap = CreateBitmap(std::max(W, 0), std::max(H, 0), 1, 32, nullptr);
        FOld = SelectObject(FDC, FBitmap);
    }
    ~TOffscreen() {
        // The original bitmap is selected back first, because a bitmap still selected into a DC
        // cannot be deleted.
        SelectObject(FDC, FOld);
        DeleteObject(FBitmap);
        DeleteDC(FDC);
    }
    // A copy would free the same handles twice.
    TOffscreen(const TOffscreen&) = delete;
    TOffscreen& operator=(const TOffscreen&) = delete;
    HDC DC() const { return FDC; }

private:
    HDC FDC;
    HBITMAP FBitmap;
    HGDIOBJ FOld;
};

// The step colour between A and B: per component A + MulDiv(N, B - A, Q - 1), a component of 0
// drawn as 1 (so no step is pure black).
COLORREF StepColor(COLORREF A, COLORREF B, int N, int Q) {
    COLORREF C = 0;
    // Shift takes 0, 8 and 16, the red, green and blue bytes of a COLORREF. For example, with A's
    // red 200, B's red 100, Q 3 and N 1 the result is 200 + MulDiv(1, -100, 2) = 150. With Q below
    // 2, A's component is kept.
    for (int Shift = 0; Shift <= 16; Shift += 8) {
        const int a = (A >> Shift) & 0xFF, b = (B >> Shift) & 0xFF;
        int v = Q < 2 ? a : a + MulDiv(N, b - a, Q - 1);
        if (v == 0) v = 1;
        C |= static_cast<COLORREF>(v & 0xFF) << Shift;
    }
    return C;
}

// Silences an object's OnChange for as long as it lives: a copy made of several parts is
// announced once, by its owner, not once per part.
template <class T>
class TQuiet {
public:
    // The handler is saved and cleared on construction and put back on destruction, even when the
    // code in between throws.
    explicit TQuiet(T& Object) : FObject(Object), FSaved(Object.GetOnChange()) {
        FObject.SetOnChange(nullptr);
    }
    ~TQuiet() { FObject.SetOnChange(std::move(FSaved)); }
    TQuiet(const TQuiet&) = delete;
    TQuiet& operator=(const TQuiet&) = delete;

private:
    T& FObject;
    TNotifyEvent FSaved;
};

// The colour list of a gradient: the ends around the valid lines of Colors.
std::vector<COLORREF> ColorList(TColor First, TStrings* Colors, TColor Last, bool Forward) {
    std::vector<COLORREF> Between;
    // Colors may be null. Lines are trimmed, and blank ones are skipped.
    if (Colors)
        for (Integer i = 0; i < Colors->GetCount(); ++i) {
            const String Text = Trim(Colors->Get(i));
            if (Text.empty()) continue;
            try {
                Between.push_back(ColorRefOf(StringToColor(Text)));
            } catch (const EConvertError&) {
                // A line that names no colour is left out rather than stopping the painting.
            }
        }
    // Forward puts First at the start and Last at the end; otherwise the two swap, while the
    // middle colours keep their order. The list always has at least two entries, so there is at
    // least one part.
    std::vector<COLORREF> List{ColorRefOf(Forward ? First : Last)};
    List.insert(List.end(), Between.begin(), Between.end());
    List.push_back(ColorRefOf(Forward ? Last : First));
    return List;
}

}  // namespace

// --- TZYNFormGradient ---------------------------------------------------------------------------

ZYN_PROPERTIES(TZYNFormGradient, TGraphicsObject) {
    P.Add("BeginColor", &TZYNFormGradient::GetBeginColor, &TZYNFormGradient::SetBeginColor)
        .Default(clBtnShadow)
        .Idents(&ColorIdents);
    P.Add("EndColor", &TZYNFormGradient::GetEndColor, &TZYNFormGradient::SetEndColor)
        .Default(clBtnHighlight)
        .Idents(&ColorIdents);
    P.Add("FillStyle", &TZYNFormGradient::GetFillStyle, &TZYNFormGradient::SetFillStyle)
        .Default(Horizontal);
    // The default is the top of the range that SetColorCount accepts.
    P.Add("ColorCount", &TZYNFormGradient::GetColorCount, &TZYNFormGradient::SetColorCount)
        .Default(255);
    // No setter: the lines are edited in place through the list.
    P.Add("ColorsInBetween", &TZYNFormGradient::GetColorsInBetween);
}

TZYNFormGradient::TZYNFormGradient() : FColorsInBetween(std::make_unique<TStringList>()) {
    // Edits to the in-between lines count as a change of the gradient.
    FColorsInBetween->SetOnChange([this](TObject*) { Changed(); });
}

TZYNFormGradient::~TZYNFormGradient() = default;

void TZYNFormGradient::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TZYNFormGradient*>(Source)) {
        FBeginColor = S->FBeginColor;
        FEndColor = S->FEndColor;
        FFillStyle = S->FFillStyle;
        FColorCount = S->FColorCount;
        {
            // The list's own handler would call Changed during the copy; silenced, the gradient
            // announces once below, after every field is set.
            TQuiet Lines(*FColorsInBetween);
            FColorsInBetween->Assign(S->FColorsInBetween.get());
        }
        Changed();
        return;
    }
    TGraphicsObject::Assign(Source);
}

void TZYNFormGradient::SetBeginColor(TColor Value) {
    FBeginColor = Value;
    Changed();
}

void TZYNFormGradient::SetEndColor(TColor Value) {
    FEndColor = Value;
    Changed();
}

void TZYNFormGradient::SetFillStyle(TZYNFormFillStyle Value) {
    FFillStyle = Value;
    Changed();
}

void TZYNFormGradient::SetColorCount(Integer Value) {
    // Values outside 2..255 are ignored, so 300 keeps the old count; Changed is called either way.
    if (Value >= 2 && Value <= 255) FColorCount = Value;
    Changed();
}

void TZYNFormGradient::SetColorsInBetween(TStrings* Value) {
    // No Changed call here: the list's OnChange handler set in the constructor announces it.
    FColorsInBetween->Assign(Value);
}

namespace {

// The geometry shared by the steps: S parts between the colours of the list, Q steps each,
// and the list the steps' shapes go to.
struct TSteps {
    int W, H, Q, S;
    int Ws, Hs;  // a part's width and height plus one
    int W0, H0;  // a part's width and height
    // Out refers to the caller's shape list, which must outlive the struct.
    std::vector<ZYNSHAPE>& Out;

    // Rect takes a width and height and turns them into right and bottom edges; Ellipse and Line
    // take corners and end points as they are.
    void Rect(int x, int y, int w, int h, COLORREF C) const {
        Out.push_back({ZYN_SHAPE_RECT, RECT{x, y, x + w, y + h}, C});
    }
    void Ellipse(int l, int t, int r, int b, COLORREF C) const {
        Out.push_back({ZYN_SHAPE_ELLIPSE, RECT{l, t, r, b}, C});
    }
    void Line(int x1, int y1, int x2, int y2, COLORREF C) const {
        Out.push_back({ZYN_SHAPE_LINE, RECT{x1, y1, x2, y2}, C});
    }
};

int MD(int a, int b, int c) {
    // MulDiv multiplies through a 64-bit intermediate and rounds the quotient, so step offsets
    // come out to the nearest pixel without overflow.
    return MulDiv(a, b, c);
}

// Circle and Spectral: two fans of lines through the middle, several per step; Spectral
// alternates the step's colour with its mirror (the step counted from the other end).
void LineStep(const TSteps& G, bool Alternate, int s, int n, COLORREF Step, COLORREF Mirror) {
    // Each step draws offsets n to n+2 of its part, so neighbouring steps overlap and leave no
    // gap. With Ws 101 and Q 255, step 0 covers j 0 and 1. The first fan runs from x at the top to
    // W - x at the bottom; the second runs from y at the left to H - y at the right.
    for (int j = MD(n, G.Ws, G.Q); j <= MD(n + 2, G.Ws, G.Q); ++j)
        G.Line(s * G.Ws + j, 0, G.W - j - s * G.Ws, G.H, Alternate && !(j % 2) ? Mirror : Step);
    for (int i = MD(n, G.Hs, G.Q); i <= MD(n + 2, G.Hs, G.Q); ++i)
        G.Line(0, s * G.Hs + i, G.W, G.H - i - s * G.Hs, Alternate && !(i % 2) ? Mirror : Step);
}

// Bands across the whole picture: one (Horizontal, Vertical), two meeting in the middle
// (MiddleHBar, MiddleVBar) or three (the doppel bars).
void BandStep(const TSteps& G, TZYNFormFillStyle Style, int s, int n, COLORREF C) {
    const int W = G.W, H = G.H, Q = G.Q, Ws = G.Ws, Hs = G.Hs;
    switch (Style) {
        case Horizontal:
            // Horizontal: with one part and H 200, Hs is 201, so step 0 starts at y 0 and is MD(2,
            // 201, 255) = 2 high.
            G.Rect(0, s * Hs + MD(n, Hs, Q), W, MD(n + 2, Hs, Q) - MD(n, Hs, Q), C);
            break;
        case Vertical:
            G.Rect(s * Ws + MD(n, Ws, Q), 0, MD(n + 2, Ws, Q) - MD(n, Ws, Q), H, C);
            break;
        case MiddleHBar: {
            // One rectangle steps in from the bottom edge and one from the top, each over half a
            // part; the last colour is reached where they meet in the middle.
            const int yo = R(Hs / 2.0 * s) + 1, h2 = R(Hs / 2.0);
            const int a = H - MD(n, h2 + 1, Q), b = H - MD(n + 2, h2 + 1, Q);
            const int u = MD(n, h2, Q), v = MD(n + 2, h2, Q);
            G.Rect(0, a - yo - 1, W, b - a, C);
            G.Rect(0, yo + u, W, v - u + 1, C);
            break;
        }
        case MiddleVBar: {
            const int xo = R(Ws / 2.0 * s) + 1, w2 = R(Ws / 2.0);
            const int a = W - MD(n, w2 + 1, Q), b = W - MD(n + 2, w2 + 1, Q);
            const int u = MD(n, w2, Q), v = MD(n + 2, w2, Q);
            G.Rect(a - xo - 1, 0, b - a, H, C);
            G.Rect(xo + u, 0, v - u + 1, H, C);
            break;
        }
        case VerticalDoppelBar: {
            // t is a third of the width. The second rectangle mirrors the first about t, and the
            // third is the first shifted by 2t. These steps use n+1, not n+2, so they do not
            // overlap.
            const int xo = R(Ws / 3.0 * s) + 1, w3 = R(Ws / 3.0) + 1;
            const int u = MD(n, w3, Q), v = MD(n + 1, w3, Q), t = R(W / 3.0);
            G.Rect(xo + u, 0, v - u, H, C);
            G.Rect(2 * t - v - xo, 0, v - u, H, C);
            G.Rect(2 * t + xo + u, 0, v - u, H, C);
            break;
        }
        case HorizontalDoppelBar: {
            const int yo = R(Hs / 3.0 * s) + 1, h3 = R(Hs / 3.0) + 1;
            const int u = MD(n, h3, Q), v = MD(n + 1, h3, Q), t = R(H / 3.0);
            G.Rect(0, yo + u, W, v - u, C);
            G.Rect(0, 2 * t - v - yo, W, v - u, C);
            G.Rect(0, 2 * t + yo + u, W, v - u, C);
            break;
        }
        default:
            break;
    }
}

// Shapes that shrink towards a corner or the middle, each step inside the previous one:
// rectangles (LeftBottom, SquareMiddle) and ellipses (RoundMiddle, Singleflash, and
// DoppelFlash's pair growing from two opposite corners).
void ShrinkStep(const TSteps& G, TZYNFormFillStyle Style, int s, int n, COLORREF C) {
    const int W = G.W, H = G.H, Q = G.Q, Ws = G.Ws, Hs = G.Hs, W0 = G.W0, H0 = G.H0;
    switch (Style) {
        case LeftBottom: {
            const int dx = MD(n, Ws, Q), dy = MD(n, Hs, Q);
            // The top-left corner moves right and down with each step, while the right and bottom
            // edges stay at or beyond W and H. The steps therefore close in on the corner at (W,
            // H).
            G.Rect(R(double(Ws) * s) + dx, R(double(Hs) * s) + dy, W - dx, H - dy, C);
            break;
        }
        case SquareMiddle: {
            // Inset equally from all four sides, so each rectangle stays centred.
            const int xo = R(W0 / 2.0 * s), yo = R(H0 / 2.0 * s);
            const int dx = MD(n, R(W0 / 2.0), Q), dy = MD(n, R(H0 / 2.0), Q);
            G.Rect(xo + dx, yo + dy, W - 2 * dx - 2 * xo, H - 2 * dy - 2 * yo, C);
            break;
        }
        case RoundMiddle: {
            const int xo = R(Ws / 2.0 * s) + 1, yo = R(Hs / 2.0 * s) + 1;
            const int dx = MD(n, R(Ws / 2.0) + 1, Q), dy = MD(n, R(Hs / 2.0) + 1, Q);
            // Inset symmetrically on each side, so each ellipse stays centred and shrinks.
            G.Ellipse(xo + dx, yo + dy, W - dx - xo, H - dy - yo, C);
            break;
        }
        case DoppelFlash: {
            const int xo = R(double(Ws) * s) + 1, yo = R(double(Hs) * s) + 1;
            const int dx = MD(n, Ws, Q), dy = MD(n, Hs, Q);
            G.Ellipse(xo + dx, yo + dy, W, H, C);
            // The second ellipse mirrors the first through the middle of the picture.
            G.Ellipse(W - dx - xo, H - dy - yo, 0, 0, C);
            break;
        }
        case Singleflash: {
            const int dx = MD(n, W0, Q), dy = MD(n, H0, Q);
            // Like LeftBottom, but the offsets use the part size W0 and H0 without the extra
            // pixel.
            G.Ellipse(R(double(W0) * s) + dx, R(double(H0) * s) + dy, W, H, C);
            break;
        }
        default:
            break;
    }
}

}  // namespace

// The picture is described as the list of shapes each step would paint over the previous
// ones, starting with the first colour over everything, and painted in one pass
// (ZynPaintShapes), which costs far less than drawing the steps one over another.
// The base colour is covered at once by the first colour, so it never shows.
void TZYNFormGradient::MultiDraw(HDC DC, Integer Width, bool Forward, TColor /*BaseColor*/,
                                 TStrings* Colors, Integer Height) {
    // An empty or negative area draws nothing.
    if (Width <= 0 || Height <= 0) return;
    const auto List = ColorList(FBeginColor, Colors, FEndColor, Forward);
    const int W = Width, H = Height, Q = FColorCount;
    // One part fewer than colours: begin, one middle colour and end give S = 2.
    const int S = static_cast<int>(List.size()) - 1;
    std::vector<ZYNSHAPE> Shapes;
    // With W 300 and S 2, W0 is 150 and Ws is 151.
    const TSteps G{W,
                   H,
                   Q,
                   S,
                   R(double(W) / S) + 1,
                   R(double(H) / S) + 1,
                   R(double(W) / S),
                   R(double(H) / S),
                   Shapes};
    const RECT All{0, 0, W, H};
    Shapes.push_back({ZYN_SHAPE_RECT, All, List.front()});
    for (int s = 0; s < S; ++s) {
        const COLORREF A = List[static_cast<size_t>(s)], B = List[static_cast<size_t>(s) + 1];
        // Each part has Q steps, whose colour runs from A at n = 0 to exactly B at n = Q - 1.
        for (int n = 0; n < Q; ++n) {
            const COLORREF Step = StepColor(A, B, n, Q);
            switch (FFillStyle) {
                case Circle:
                case Spectral:
                    // Q - n - 1 counts the step from the other end, so with Q 255 the mirror of
                    // step 0 is step 254, which is B.
                    LineStep(G, FFillStyle == Spectral, s, n, Step, StepColor(A, B, Q - n - 1, Q));
                    break;
                case LeftBottom:
                case SquareMiddle:
                case RoundMiddle:
                case DoppelFlash:
                case Singleflash:
                    ShrinkStep(G, FFillStyle, s, n, Step);
                    break;
                default:
                    // Horizontal, Vertical and the middle and doppel bars; BandStep adds nothing
                    // for a style it does not handle.
                    BandStep(G, FFillStyle, s, n, Step);
                    break;
            }
        }
    }
    // A monochrome target turns the colours to black and white as a copy from a colour
    // bitmap does, so the picture is made in colour first.
    if (GetDeviceCaps(DC, BITSPIXEL) == 32) {
        // A 32-bit target is painted directly; a target of any other depth gets a 32-bit
        // off-screen picture copied across.
        ZynPaintShapes(DC, &All, Shapes.data(), static_cast<int>(Shapes.size()));
        return;
    }
    TOffscreen Pic(Width, Height);
    ZynPaintShapes(Pic.DC(), &All, Shapes.data(), static_cast<int>(Shapes.size()));
    BitBlt(DC, 0, 0, Width, Height, Pic.DC(), 0, 0, SRCCOPY);
}

// --- TZYNFormTexture ----------------------------------------------------------------------------

ZYN_PROPERTIES(TZYNFormTexture, TGraphicsObject) {
    P.Add("Image", &TZYNFormTexture::GetImage);
    P.Add("ImageStyle", &TZYNFormTexture::GetImageStyle, &TZYNFormTexture::SetImageStyle)
        .Default(isTile);
    P.Add("TransparentColor", &TZYNFormTexture::GetTransparentColor,
          &TZYNFormTexture::SetTransparentColor)
        .Default(clNone)
        .Idents(&ColorIdents);
    P.Add("TransparentBackground", &TZYNFormTexture::GetTransparentBackground,
          &TZYNFormTexture::SetTransparentBackground)
        .Default(clBtnFace)
        .Idents(&ColorIdents);
}

TZYNFormTexture::TZYNFormTexture() : FImage(std::make_unique<TBitmap>()) {
    // Changes to the image count as a change of the texture.
    FImage->SetOnChange([this](TObject*) { Changed(); });
}

TZYNFormTexture::~TZYNFormTexture() = default;

void TZYNFormTexture::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TZYNFormTexture*>(Source)) {
        {
            // The image's handler is silenced during the copy so the texture announces once,
            // below.
            TQuiet Image(*FImage);
            FImage->Assign(S->FImage.get());
        }
        FImageStyle = S->FImageStyle;
        FTransparentColor = S->FTransparentColor;
        FTransparentBackground = S->FTransparentBackground;
        Changed();
        return;
    }
    TGraphicsObject::Assign(Source);
}

void TZYNFormTexture::SetImage(TBitmap* Value) {
    // Announced through the image's OnChange, set in the constructor.
    FImage->Assign(Value);
}

void TZYNFormTexture::SetImageStyle(TZYNFormImageStyle Value) {
    FImageStyle = Value;
    Changed();
}

void TZYNFormTexture::SetTransparentColor(TColor Value) {
    FTransparentColor = Value;
    Changed();
}

void TZYNFormTexture::SetTransparentBackground(TColor Value) {
    FTransparentBackground = Value;
    Changed();
}

void TZYNFormTexture::Draw(HDC DC, Integer Width, TColor BackColor, Integer Height) {
    // An empty image draws nothing and leaves the area as it was.
    if (FImage->GetEmpty()) return;
    const int w = FImage->GetWidth(), h = FImage->GetHeight();
    TBitmap* Picture = FImage.get();
    std::unique_ptr<TBitmap> Copy;
    // clNone means no transparent colour, and the image is drawn as it is.
    if (FTransparentColor != clNone) {
        // A copy in which the transparent colour shows the transparent background.
        Copy = std::make_unique<TBitmap>();
        Copy->SetSize(w, h);
        // BrushCopy puts this brush colour in place of the transparent colour.
        Copy->GetCanvas()->GetBrush()->SetColor(FTransparentBackground);
        Copy->GetCanvas()->BrushCopy(Rect(0, 0, w, h), FImage.get(), Rect(0, 0, w, h),
                                     FTransparentColor);
        Picture = Copy.get();
    }
    HDC Src = Picture->GetCanvas()->GetHandle();
    switch (FImageStyle) {
        case isTile:
            // Tiles from the top-left, going one tile past Width / w so that a partial last column
            // and row are drawn too. Width 250 with w 100 gives i = 0, 1, 2.
            for (int i = 0; i <= Width / w; ++i)
                for (int j = 0; j <= Height / h; ++j)
                    BitBlt(DC, i * w, j * h, w, h, Src, 0, 0, SRCCOPY);
            break;
        case isStretched:
            // The whole image is scaled to the area, without keeping its proportions.
            StretchBlt(DC, 0, 0, Width, Height, Src, 0, 0, w, h, SRCCOPY);
            break;
        case isCenter: {
            SetBkColor(DC, ColorRefOf(BackColor));
            SetBkMode(DC, OPAQUE);
            // A smaller image is centred, so width 100 in 250 starts at x 75; a larger one starts
            // at 0. Only the image's rectangle is painted.
            const int x = w < Width ? (Width - w) / 2 : 0;
            const int y = h < Height ? (Height - h) / 2 : 0;
            // A picture larger than the area is cut at the area's edges.
            BitBlt(DC, x, y, std::min(w, Width), std::min(h, Height), Src, 0, 0, SRCCOPY);
            break;
        }
    }
}

// --- TZYNFormBrushFill --------------------------------------------------------------------------

ZYN_PROPERTIES(TZYNFormBrushFill, TGraphicsObject) {
    P.Add("BrushStyle", &TZYNFormBrushFill::GetBrushStyle, &TZYNFormBrushFill::SetBrushStyle)
        .Default(bsSolid);
    P.Add("BrushColor", &TZYNFormBrushFill::GetBrushColor, &TZYNFormBrushFill::SetBrushColor)
        .Default(clBtnFace)
        .Idents(&ColorIdents);
}

void TZYNFormBrushFill::Assign(TPersistent* Source) {
    // Both fields are copied, then announced once.
    if (auto* S = dynamic_cast<TZYNFormBrushFill*>(Source)) {
        FBrushStyle = S->FBrushStyle;
        FBrushColor = S->FBrushColor;
        Changed();
        return;
    }
    TGraphicsObject::Assign(Source);
}

void TZYNFormBrushFill::SetBrushStyle(TBrushStyle Value) {
    FBrushStyle = Value;
    Changed();
}

void TZYNFormBrushFill::SetBrushColor(TColor Value) {
    FBrushColor = Value;
    Changed();
}

// --- TZYNFormBackground -------------------------------------------------------------------------

ZYN_PROPERTIES(TZYNFormBackground, TPersistent) {
    P.Add("Texture", &TZYNFormBackground::GetTexture);
    P.Add("Gradient", &TZYNFormBackground::GetGradient);
    P.Add("BrushFill", &TZYNFormBackground::GetBrushFill);
    P.Add("BackgroundStyle", &TZYNFormBackground::GetBackgroundStyle,
          &TZYNFormBackground::SetBackgroundStyle)
        .Default(bNormal);
    P.Add("OnChanged", &TZYNFormBackground::GetOnChanged, &TZYNFormBackground::SetOnChanged);
}

TZYNFormBackground::TZYNFormBackground(TWinControl* Form)
    : FForm(Form),
      FTexture(std::make_unique<TZYNFormTexture>()),
      FGradient(std::make_unique<TZYNFormGradient>()),
      FBrushFill(std::make_unique<TZYNFormBrushFill>()) {
    // Changes in any of the three parts reach the background's OnChanged.
    auto Forward = [this](TObject*) { Changed(); };
    FTexture->SetOnChange(Forward);
    FGradient->SetOnChange(Forward);
    FBrushFill->SetOnChange(Forward);
}

TZYNFormBackground::~TZYNFormBackground() = default;

void TZYNFormBackground::Changed() {
    if (FOnChanged) FOnChanged(this);
}

// The three parts' Assign calls fire their own Changed; silenced, they reach OnChanged once, at
// the end.
void TZYNFormBackground::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TZYNFormBackground*>(Source)) {
        {
            TQuiet Texture(*FTexture);
            TQuiet Gradient(*FGradient);
            TQuiet BrushFill(*FBrushFill);
            FTexture->Assign(S->FTexture.get());
            FGradient->Assign(S->FGradient.get());
            FBrushFill->Assign(S->FBrushFill.get());
        }
        FBackgroundStyle = S->FBackgroundStyle;
        Changed();
        return;
    }
    TPersistent::Assign(Source);
}

void TZYNFormBackground::SetTexture(TZYNFormTexture* Value) {
    // Announced through the part's own Changed, forwarded by the handler set in the constructor.
    FTexture->Assign(Value);
}

void TZYNFormBackground::SetGradient(TZYNFormGradient* Value) {
    FGradient->Assign(Value);
}

void TZYNFormBackground::SetBrushFill(TZYNFormBrushFill* Value) {
    FBrushFill->Assign(Value);
}

void TZYNFormBackground::SetBackgroundStyle(TZYNFormBackStyle Value) {
    FBackgroundStyle = Value;
    Changed();
}

TColor TZYNFormBackground::FormColor() const {
    // A control that is not a form, or no control at all, gives clBtnFace.
    if (auto* F = dynamic_cast<TCustomForm*>(FForm)) return F->GetColor();
    return clBtnFace;
}

bool TZYNFormBackground::Designing() const {
    // Without a form, nothing counts as designing.
    return FForm && FForm->GetComponentState().Contains(csDesigning);
}

bool TZYNFormBackground::Draw(HDC DC, Integer Width, bool Forward, Integer Height) {
    // False means nothing was drawn.
    if (FBackgroundStyle == bNormal) return false;
    // The designer shows the plain form unless the preview flag is set.
    if (Designing() && !FDesignPreview) return false;
    // An empty texture reports false, matching what is actually drawn.
    if (FBackgroundStyle == bTexture && FTexture->GetImage()->GetEmpty()) return false;
    switch (FBackgroundStyle) {
        case bGradient:
            // The form colour is passed as the base colour, which MultiDraw does not use.
            FGradient->MultiDraw(DC, Width, Forward, FormColor(), FGradient->GetColorsInBetween(),
                                 Height);
            break;
        case bTexture:
            FTexture->Draw(DC, Width, FormColor(), Height);
            break;
        case bBrushFillUseCurrent:
        case bBrushFillFormColor:
            // DrawBrushFill tells the two styles apart by FBackgroundStyle.
            DrawBrushFill(DC, Width, Height);
            break;
        case bNormal:
            break;
    }
    return true;
}

// The pattern in BrushColor; its gaps keep what the DC shows (UseCurrent) or take the form's
// colour (FormColor). Drawn off-screen and copied in one go.
void TZYNFormBackground::DrawBrushFill(HDC DC, Integer Width, Integer Height) {
    if (Width <= 0 || Height <= 0) return;
    TOffscreen Pic(Width, Height);
    if (FBackgroundStyle == bBrushFillFormColor) {
        HBRUSH F = CreateSolidBrush(ColorRefOf(FormColor()));
        const RECT All{0, 0, Width, Height};
        FillRect(Pic.DC(), &All, F);
        DeleteObject(F);
    } else {
        // The picture the target shows now is copied, so the pattern's gaps keep it.
        BitBlt(Pic.DC(), 0, 0, Width, Height, DC, 0, 0, SRCCOPY);
    }
    TBrush Brush;
    Brush.SetColor(FBrushFill->GetBrushColor());
    Brush.SetStyle(FBrushFill->GetBrushStyle());
    // bsClear draws no pattern, so the copy or the plain form colour goes back unchanged.
    if (Brush.GetStyle() != bsClear) {
        // The TRANSPARENT mode leaves the gaps of a hatch unpainted, so the prepared picture shows
        // through them.
        SetBkMode(Pic.DC(), TRANSPARENT);
        HGDIOBJ Old = SelectObject(Pic.DC(), Brush.GetHandle());
        PatBlt(Pic.DC(), 0, 0, Width, Height, PATCOPY);
        // The old object is selected back before Brush, which owns the handle, goes out of scope.
        SelectObject(Pic.DC(), Old);
    }
    BitBlt(DC, 0, 0, Width, Height, Pic.DC(), 0, 0, SRCCOPY);
}

void TZYNFormBackground::DrawTrans(TCanvas* Canvas, Integer Width, TColor MaskColor, bool Forward,
                                   Integer Height) {
    // A null canvas or an empty area does nothing.
    if (!Canvas || Width <= 0 || Height <= 0) return;
    HDC DC = Canvas->GetHandle();
    // The picture on the canvas, set aside.
    TBitmap Picture;
    Picture.SetSize(Width, Height);
    // The canvas's current picture is set aside before the background is drawn over it.
    BitBlt(Picture.GetCanvas()->GetHandle(), 0, 0, Width, Height, DC, 0, 0, SRCCOPY);
    // The background, then the picture over it with MaskColor transparent.
    TOffscreen Back(Width, Height);
    // Back starts as the same picture, so a Draw that paints nothing leaves it as it was.
    BitBlt(Back.DC(), 0, 0, Width, Height, DC, 0, 0, SRCCOPY);
    Draw(Back.DC(), Width, Forward, Height);
    // A one-image list the size of the picture. ILC_MASK lets ImageList_AddMasked build a mask in
    // which MaskColor pixels are transparent.
    HIMAGELIST List = ImageList_Create(Width, Height, ILC_COLOR32 | ILC_MASK, 1, 0);
    // ReleaseHandle takes the bitmap out of Picture. The image list keeps its own copy, so the
    // handle is deleted here.
    HBITMAP Handle = Picture.ReleaseHandle();
    ImageList_AddMasked(List, Handle, ColorRefOf(MaskColor));
    DeleteObject(Handle);
    ImageList_Draw(List, 0, Back.DC(), 0, 0, ILD_TRANSPARENT);
    ImageList_Destroy(List);
    // The composed result reaches the canvas in one copy.
    BitBlt(DC, 0, 0, Width, Height, Back.DC(), 0, 0, SRCCOPY);
}
