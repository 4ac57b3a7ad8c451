#include "system/zyntformbackground.h"

#include <cmath>
#include <vector>

#include "platform/classes/published.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/win32/imagelist.h"

namespace {

// Rounds to the nearest integer, halves to the even neighbour, as the class library's Round.
int R(double X) {
    return static_cast<int>(std::nearbyint(X));
}

// A memory DC with a 32-bit bitmap of its own, freed with it.
class TOffscreen {
public:
    TOffscreen(int W, int H) : FDC(CreateCompatibleDC(nullptr)) {
        FBitmap = CreateBitmap(std::max(W, 0), std::max(H, 0), 1, 32, nullptr);
        FOld = SelectObject(FDC, FBitmap);
    }
    ~TOffscreen() {
        SelectObject(FDC, FOld);
        DeleteObject(FBitmap);
        DeleteDC(FDC);
    }
    TOffscreen(const TOffscreen&) = delete;
    TOffscreen& operator=(const TOffscreen&) = delete;
    HDC DC() const { return FDC; }

private:
    HDC FDC;
    HBITMAP FBitmap;
    HGDIOBJ FOld;
};

// Pen and brush of one colour selected into a DC for as long as the object lives.
class TStepTools {
public:
    TStepTools(HDC DC, COLORREF Color)
        : FDC(DC), FPen(CreatePen(PS_SOLID, 1, Color)), FBrush(CreateSolidBrush(Color)) {
        FOldPen = SelectObject(DC, FPen);
        FOldBrush = SelectObject(DC, FBrush);
    }
    ~TStepTools() {
        SelectObject(FDC, FOldPen);
        SelectObject(FDC, FOldBrush);
        DeleteObject(FPen);
        DeleteObject(FBrush);
    }
    TStepTools(const TStepTools&) = delete;
    TStepTools& operator=(const TStepTools&) = delete;
    void PenColor(COLORREF Color) {
        HPEN P = CreatePen(PS_SOLID, 1, Color);
        SelectObject(FDC, P);
        DeleteObject(FPen);
        FPen = P;
    }

private:
    HDC FDC;
    HPEN FPen;
    HBRUSH FBrush;
    HGDIOBJ FOldPen, FOldBrush;
};

// The step colour between A and B: per component A + MulDiv(N, B - A, Q - 1), a component of 0
// drawn as 1 (so no step is pure black).
COLORREF StepColor(COLORREF A, COLORREF B, int N, int Q) {
    COLORREF C = 0;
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

void Line(HDC DC, int X1, int Y1, int X2, int Y2) {
    MoveToEx(DC, X1, Y1, nullptr);
    LineTo(DC, X2, Y2);
}

// The colour list of a gradient: the ends around the valid lines of Colors.
std::vector<COLORREF> ColorList(TColor First, TStrings* Colors, TColor Last, bool Forward) {
    std::vector<COLORREF> Between;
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
    P.Add("ColorCount", &TZYNFormGradient::GetColorCount, &TZYNFormGradient::SetColorCount)
        .Default(255);
    P.Add("ColorsInBetween", &TZYNFormGradient::GetColorsInBetween);
}

TZYNFormGradient::TZYNFormGradient() : FColorsInBetween(std::make_unique<TStringList>()) {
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
    if (Value >= 2 && Value <= 255) FColorCount = Value;
    Changed();
}

void TZYNFormGradient::SetColorsInBetween(TStrings* Value) {
    FColorsInBetween->Assign(Value);
}

void TZYNFormGradient::MultiDraw(HDC DC, Integer Width, bool Forward, TColor BaseColor,
                                 TStrings* Colors, Integer Height) {
    if (Width <= 0 || Height <= 0) return;
    const auto List = ColorList(FBeginColor, Colors, FEndColor, Forward);
    TOffscreen Pic(Width, Height);
    HDC B = Pic.DC();
    const RECT All{0, 0, Width, Height};
    HBRUSH Base = CreateSolidBrush(ColorRefOf(BaseColor));
    FillRect(B, &All, Base);
    DeleteObject(Base);
    HBRUSH First = CreateSolidBrush(List.front());
    FillRect(B, &All, First);
    DeleteObject(First);

    const int W = Width, H = Height, Q = FColorCount;
    const int S = static_cast<int>(List.size()) - 1;
    const int Ws = R(double(W) / S) + 1, Hs = R(double(H) / S) + 1;
    const int W0 = R(double(W) / S), H0 = R(double(H) / S);
    auto MD = [](int a, int b, int c) { return MulDiv(a, b, c); };
    for (int s = 0; s < S; ++s) {
        const COLORREF A = List[static_cast<size_t>(s)], Bc = List[static_cast<size_t>(s) + 1];
        for (int n = 0; n < Q; ++n) {
            const COLORREF Step = StepColor(A, Bc, n, Q);
            const COLORREF Mirror = StepColor(A, Bc, Q - n - 1, Q);
            TStepTools Tools(B, Step);
            switch (FFillStyle) {
                case Circle:
                case Spectral: {
                    const bool Alternate = FFillStyle == Spectral;
                    for (int j = MD(n, Ws, Q); j <= MD(n + 2, Ws, Q); ++j) {
                        if (Alternate) Tools.PenColor(j % 2 ? Step : Mirror);
                        Line(B, s * Ws + j, 0, W - j - s * Ws, H);
                    }
                    for (int i = MD(n, Hs, Q); i <= MD(n + 2, Hs, Q); ++i) {
                        if (Alternate) Tools.PenColor(i % 2 ? Step : Mirror);
                        Line(B, 0, s * Hs + i, W, H - i - s * Hs);
                    }
                    break;
                }
                case Horizontal:
                    PatBlt(B, 0, s * Hs + MD(n, Hs, Q), W, MD(n + 2, Hs, Q) - MD(n, Hs, Q),
                           PATCOPY);
                    break;
                case Vertical:
                    PatBlt(B, s * Ws + MD(n, Ws, Q), 0, MD(n + 2, Ws, Q) - MD(n, Ws, Q), H,
                           PATCOPY);
                    break;
                case LeftBottom: {
                    const int dx = MD(n, Ws, Q), dy = MD(n, Hs, Q);
                    PatBlt(B, R(double(Ws) * s) + dx, R(double(Hs) * s) + dy, W - dx, H - dy,
                           PATCOPY);
                    break;
                }
                case RoundMiddle: {
                    const int xo = R(Ws / 2.0 * s) + 1, yo = R(Hs / 2.0 * s) + 1;
                    const int dx = MD(n, R(Ws / 2.0) + 1, Q), dy = MD(n, R(Hs / 2.0) + 1, Q);
                    Ellipse(B, xo + dx, yo + dy, W - dx - xo, H - dy - yo);
                    break;
                }
                case SquareMiddle: {
                    const int xo = R(W0 / 2.0 * s), yo = R(H0 / 2.0 * s);
                    const int dx = MD(n, R(W0 / 2.0), Q), dy = MD(n, R(H0 / 2.0), Q);
                    PatBlt(B, xo + dx, yo + dy, W - 2 * dx - 2 * xo, H - 2 * dy - 2 * yo, PATCOPY);
                    break;
                }
                case DoppelFlash: {
                    const int xo = R(double(Ws) * s) + 1, yo = R(double(Hs) * s) + 1;
                    const int dx = MD(n, Ws, Q), dy = MD(n, Hs, Q);
                    Ellipse(B, xo + dx, yo + dy, W, H);
                    Ellipse(B, W - dx - xo, H - dy - yo, 0, 0);
                    break;
                }
                case Singleflash: {
                    const int dx = MD(n, W0, Q), dy = MD(n, H0, Q);
                    Ellipse(B, R(double(W0) * s) + dx, R(double(H0) * s) + dy, W, H);
                    break;
                }
                case MiddleHBar: {
                    const int yo = R(Hs / 2.0 * s) + 1, h2 = R(Hs / 2.0);
                    const int a = H - MD(n, h2 + 1, Q), b = H - MD(n + 2, h2 + 1, Q);
                    const int u = MD(n, h2, Q), v = MD(n + 2, h2, Q);
                    PatBlt(B, 0, a - yo - 1, W, b - a, PATCOPY);
                    PatBlt(B, 0, yo + u, W, v - u + 1, PATCOPY);
                    break;
                }
                case MiddleVBar: {
                    const int xo = R(Ws / 2.0 * s) + 1, w2 = R(Ws / 2.0);
                    const int a = W - MD(n, w2 + 1, Q), b = W - MD(n + 2, w2 + 1, Q);
                    const int u = MD(n, w2, Q), v = MD(n + 2, w2, Q);
                    PatBlt(B, a - xo - 1, 0, b - a, H, PATCOPY);
                    PatBlt(B, xo + u, 0, v - u + 1, H, PATCOPY);
                    break;
                }
                case VerticalDoppelBar: {
                    const int xo = R(Ws / 3.0 * s) + 1, w3 = R(Ws / 3.0) + 1;
                    const int u = MD(n, w3, Q), v = MD(n + 1, w3, Q), t = R(W / 3.0);
                    PatBlt(B, xo + u, 0, v - u, H, PATCOPY);
                    PatBlt(B, 2 * t - v - xo, 0, v - u, H, PATCOPY);
                    PatBlt(B, 2 * t + xo + u, 0, v - u, H, PATCOPY);
                    break;
                }
                case HorizontalDoppelBar: {
                    const int yo = R(Hs / 3.0 * s) + 1, h3 = R(Hs / 3.0) + 1;
                    const int u = MD(n, h3, Q), v = MD(n + 1, h3, Q), t = R(H / 3.0);
                    PatBlt(B, 0, yo + u, W, v - u, PATCOPY);
                    PatBlt(B, 0, 2 * t - v - yo, W, v - u, PATCOPY);
                    PatBlt(B, 0, 2 * t + yo + u, W, v - u, PATCOPY);
                    break;
                }
            }
        }
    }
    BitBlt(DC, 0, 0, Width, Height, B, 0, 0, SRCCOPY);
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
    FImage->SetOnChange([this](TObject*) { Changed(); });
}

TZYNFormTexture::~TZYNFormTexture() = default;

void TZYNFormTexture::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TZYNFormTexture*>(Source)) {
        {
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
    if (FImage->GetEmpty()) return;
    const int w = FImage->GetWidth(), h = FImage->GetHeight();
    TBitmap* Picture = FImage.get();
    std::unique_ptr<TBitmap> Copy;
    if (FTransparentColor != clNone) {
        // A copy in which the transparent colour shows the transparent background.
        Copy = std::make_unique<TBitmap>();
        Copy->SetSize(w, h);
        Copy->GetCanvas()->GetBrush()->SetColor(FTransparentBackground);
        Copy->GetCanvas()->BrushCopy(Rect(0, 0, w, h), FImage.get(), Rect(0, 0, w, h),
                                     FTransparentColor);
        Picture = Copy.get();
    }
    HDC Src = Picture->GetCanvas()->GetHandle();
    switch (FImageStyle) {
        case isTile:
            for (int i = 0; i <= Width / w; ++i)
                for (int j = 0; j <= Height / h; ++j)
                    BitBlt(DC, i * w, j * h, w, h, Src, 0, 0, SRCCOPY);
            break;
        case isStretched:
            StretchBlt(DC, 0, 0, Width, Height, Src, 0, 0, w, h, SRCCOPY);
            break;
        case isCenter: {
            SetBkColor(DC, ColorRefOf(BackColor));
            SetBkMode(DC, OPAQUE);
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
    auto Forward = [this](TObject*) { Changed(); };
    FTexture->SetOnChange(Forward);
    FGradient->SetOnChange(Forward);
    FBrushFill->SetOnChange(Forward);
}

TZYNFormBackground::~TZYNFormBackground() = default;

void TZYNFormBackground::Changed() {
    if (FOnChanged) FOnChanged(this);
}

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
    if (auto* F = dynamic_cast<TCustomForm*>(FForm)) return F->GetColor();
    return clBtnFace;
}

bool TZYNFormBackground::Designing() const {
    return FForm && FForm->GetComponentState().Contains(csDesigning);
}

bool TZYNFormBackground::Draw(HDC DC, Integer Width, bool Forward, Integer Height) {
    if (FBackgroundStyle == bNormal) return false;
    if (Designing() && !FDesignPreview) return false;
    if (FBackgroundStyle == bTexture && FTexture->GetImage()->GetEmpty()) return false;
    switch (FBackgroundStyle) {
        case bGradient:
            FGradient->MultiDraw(DC, Width, Forward, FormColor(), FGradient->GetColorsInBetween(),
                                 Height);
            break;
        case bTexture:
            FTexture->Draw(DC, Width, FormColor(), Height);
            break;
        case bBrushFillUseCurrent:
        case bBrushFillFormColor:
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
        BitBlt(Pic.DC(), 0, 0, Width, Height, DC, 0, 0, SRCCOPY);
    }
    TBrush Brush;
    Brush.SetColor(FBrushFill->GetBrushColor());
    Brush.SetStyle(FBrushFill->GetBrushStyle());
    if (Brush.GetStyle() != bsClear) {
        SetBkMode(Pic.DC(), TRANSPARENT);
        HGDIOBJ Old = SelectObject(Pic.DC(), Brush.GetHandle());
        PatBlt(Pic.DC(), 0, 0, Width, Height, PATCOPY);
        SelectObject(Pic.DC(), Old);
    }
    BitBlt(DC, 0, 0, Width, Height, Pic.DC(), 0, 0, SRCCOPY);
}

void TZYNFormBackground::DrawTrans(TCanvas* Canvas, Integer Width, TColor MaskColor, bool Forward,
                                   Integer Height) {
    if (!Canvas || Width <= 0 || Height <= 0) return;
    HDC DC = Canvas->GetHandle();
    // The picture on the canvas, set aside.
    TBitmap Picture;
    Picture.SetSize(Width, Height);
    BitBlt(Picture.GetCanvas()->GetHandle(), 0, 0, Width, Height, DC, 0, 0, SRCCOPY);
    // The background, then the picture over it with MaskColor transparent.
    TOffscreen Back(Width, Height);
    BitBlt(Back.DC(), 0, 0, Width, Height, DC, 0, 0, SRCCOPY);
    Draw(Back.DC(), Width, Forward, Height);
    HIMAGELIST List = ImageList_Create(Width, Height, ILC_COLOR32 | ILC_MASK, 1, 0);
    HBITMAP Handle = Picture.ReleaseHandle();
    ImageList_AddMasked(List, Handle, ColorRefOf(MaskColor));
    DeleteObject(Handle);
    ImageList_Draw(List, 0, Back.DC(), 0, 0, ILD_TRANSPARENT);
    ImageList_Destroy(List);
    BitBlt(DC, 0, 0, Width, Height, Back.DC(), 0, 0, SRCCOPY);
}
