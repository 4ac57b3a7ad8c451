/*
 * Builds and runs the window of a colour popup. The constructor creates owner-drawn buttons for
 * close, the two custom colours, 80 swatches, the More toggle and apply. LayOut then positions
 * them from the popup's options and sizes the window. Paint draws the caption bar, the
 * process-wide spectrum bitmap and the brightness bar beneath it. Clicks go through Picked into
 * the popup's selection, and the apply, custom and auto-close paths end the showing with CloseWith
 * before calling the popup's ApplyColor. The spectrum is reference-counted through Acquire and
 * Release and refilled lazily whenever the frame style changes.
 */
#include "dialogs/zyntcolorform.h"

#include <algorithm>
#include <memory>

#include "dialogs/zyndialogconst.h"
#include "platform/rtl/colors.h"
#include "platform/win32/gdi.h"

namespace {

// Colours follow MakeColor's layout, with red in the low byte. The 40 entries fill 5 rows of 8 and
// pair index by index with sZYNAdvancedColorNames.
const TColor AdvancedPalette[40] = {
    0x000000, 0x20203E, 0x134000, 0x002F00, 0x444422, 0x710000, 0x804000, 0x313131,
    0x000093, 0x006CD9, 0x007777, 0x007900, 0x797900, 0xF40000, 0xC08080, 0x8B8B8B,
    0x0000FF, 0x2291FF, 0x00FF80, 0xA6A600, 0xD9D900, 0xFF8000, 0x950095, 0xA0A0A0,
    0x8000FF, 0x05B0FA, 0x00F4F4, 0x17FF17, 0xFFFF7D, 0xFFA54A, 0x4E009B, 0xC0C0C0,
    0xA6A6FF, 0xAAC6FF, 0x80FFFF, 0xA8FFA8, 0xFFFF97, 0xFFBBBB, 0xFF8AC5, 0xFFFFFF};
// 16 entries fill 2 rows of 8 and pair with sZYNBasicColorNames.
const TColor BasicPalette[16] = {0xFFFFFF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF00FF, 0xFF0000,
                                 0x0000FF, 0xC0C0C0, 0x800000, 0x008000, 0x008080, 0x000080,
                                 0x800080, 0x808000, 0x808080, 0x000000};
// System colour indexes; 23 is left out.
const int SystemIndexes[24] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                               12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 24};

// The hue stops of the spectrum, left to right.
const TColor HueStops[9] = {0x0000FF, 0x00FFFF, 0x00FF00, 0x808000, 0xFFFF00,
                            0xFF0000, 0xFF00FF, 0x000080, 0x0000FF};
// The index of the last hue stop, used to clamp segment lookups in ZynSpectrumColorAt.
constexpr int LastStop = 8;

// The custom buttons are put in the same group as the swatches.
constexpr int SwatchGroup = 10;
// More gets a group to itself; LayOut reads its down state to decide whether the spectrum shows.
constexpr int MoreGroup = 11;
// Text buttons run from x 4 to 160, the same right edge as the spectrum and the bar.
constexpr int InnerWidth = 160;

// The spectrum bitmap of the process and how it was last filled.
struct TSharedSpectrum {
    // Exists only while Users is above zero.
    std::unique_ptr<TBitmap> Bitmap;
    int Users = 0;
    // Filled and Edges together decide whether ZynColorSpectrum can return the bitmap as it is or
    // must redraw it.
    bool Filled = false;
    TZYNColorEdges Edges = ceNormal;
};
// A function-local static, so it is built on first use.
TSharedSpectrum& Shared() {
    static TSharedSpectrum S;
    return S;
}

// Shift 0, 8 and 16 pick out the low, middle and high bytes.
int Channel(TColor C, int Shift) {
    return (C >> Shift) & 0xFF;
}

// Each channel is masked to a byte before shifting, so an out-of-range value cannot spill into its
// neighbour.
TColor MakeColor(int R, int G, int B) {
    return (R & 0xFF) | (G & 0xFF) << 8 | (B & 0xFF) << 16;
}

// The frame of the Edges option, drawn around R enlarged by 1.
void DrawColorEdges(HDC DC, RECT R, TZYNColorEdges Edges) {
    struct TStyle {
        UINT Edge, Flags;
    };
    // Indexed by the TZYNColorEdges value, so the order must follow that enum. The first row is
    // never read because ceNormal returns early.
    static const TStyle Styles[] = {{0, 0},
                                    {BDR_RAISEDOUTER, BF_SOFT},
                                    {EDGE_ETCHED, BF_FLAT},
                                    {EDGE_ETCHED, BF_MONO},
                                    {EDGE_SUNKEN, BF_SOFT},
                                    {EDGE_SUNKEN, 0},
                                    {EDGE_RAISED, 0},
                                    {EDGE_RAISED, BF_SOFT},
                                    {EDGE_BUMP, BF_SOFT}};
    if (Edges == ceNormal) return;
    // The frame lies just outside R; a swatch's rectangle of 2 to 17 gets its frame on 1 to 18.
    InflateRect(&R, 1, 1);
    DrawEdge(DC, &R, Styles[Edges].Edge, BF_RECT | Styles[Edges].Flags);
}

// A sunken flat edge on R and the Edges frame just inside it.
void FrameArea(HDC DC, RECT R, TZYNColorEdges Edges) {
    DrawEdge(DC, &R, EDGE_SUNKEN, BF_RECT | BF_FLAT);
    // Shrinking by 3 and then growing by 1 in DrawColorEdges puts the option frame 2 pixels inside
    // the sunken edge. A 155-wide area thus gets that frame on 2 to 153.
    InflateRect(&R, -3, -3);
    DrawColorEdges(DC, R, Edges);
}

void DrawLabel(HDC DC, const String& Text, RECT R, COLORREF Color, UINT Flags) {
    // The old font is put back at the end so that the caller's DC is not left with the stock font.
    HGDIOBJ Old = SelectObject(DC, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(DC, TRANSPARENT);
    SetTextColor(DC, Color);
    // DrawText honours DT_VCENTER only on single-line text, which is why DT_SINGLELINE is always
    // added.
    DrawText(DC, Text.c_str(), static_cast<int>(Text.size()), &R, Flags | DT_SINGLELINE);
    SelectObject(DC, Old);
}

// A 12 × 12 swatch at Left, 5 with a shadow outline; hollow for clNone.
void DrawSmallSwatch(TCanvas* C, int Left, TColor Color) {
    C->GetPen()->SetColor(clBtnShadow);
    // A clear brush draws only the outline, so clNone shows as a hollow square.
    C->GetBrush()->SetStyle(Color == clNone ? bsClear : bsSolid);
    if (Color != clNone) C->GetBrush()->SetColor(Color);
    C->Rectangle(Left, 5, Left + 12, 17);
    // Restored to solid so that later fills on the same canvas are not left hollow.
    C->GetBrush()->SetStyle(bsSolid);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The spectrum

TColor ZynSpectrumColorAt(int X, int Y) {
    // W is 155 / 8 = 19. X = 40 gives segment 3, blending stop 2 into stop 3 at T = 2 of 19.
    // Segments 1 to 8 cover columns 0 to 151.
    const int W = ZynSpectrumWidth / 8;
    const int Segment = X / W + 1;
    // 155 is not a multiple of 8: the last columns lie past the last segment and keep the last
    // stop rather than reading beyond the table.
    const TColor From = HueStops[std::min(Segment - 1, LastStop)];
    const TColor To = HueStops[std::min(Segment, LastStop)];
    const int T = X - (Segment - 1) * W;
    int C[3];
    for (int I = 0; I < 3; ++I) {
        const int A = Channel(From, 8 * I), B = Channel(To, 8 * I);
        const int Base = (A + (B - A) * T / W) & 0xFF;
        // Darkens towards black by Y/120 rather than Y/100, so the bottom row keeps some colour. A
        // channel of 255 at Y = 99 becomes 255 − 210 = 45.
        C[I] = Base + (0 - Base) * Y / 120;
    }
    return MakeColor(C[0], C[1], C[2]);
}

TColor ZynBrightnessColorAt(TColor Selected, int Column) {
    // ColorToRGB turns system colours, such as the system swatches' tagged values, into real RGB
    // before the channels are read.
    const TColor RGBValue = ColorToRGB(Selected);
    int C[3];
    for (int I = 0; I < 3; ++I) {
        const int Ch = Channel(RGBValue, 8 * I);
        // Column 0 is 1/100 of the way from white to the channel, and column 99 is exactly the
        // channel. For a channel of 128, column 49 gives 255 − 63 = 192. The bar is 156 columns
        // wide, so the darker ramp stops at column 155, about 56/100 of the way to black.
        C[I] = Column < 100 ? 255 + (Ch - 255) * (Column + 1) / 100
                            : Ch + (0 - Ch) * (Column - 99) / 100;
    }
    return MakeColor(C[0], C[1], C[2]);
}

void ZynSpectrumAcquire() {
    TSharedSpectrum& S = Shared();
    // Post-increment: only the first holder creates the bitmap.
    if (S.Users++ == 0) S.Bitmap = std::make_unique<TBitmap>();
}

void ZynSpectrumRelease() {
    TSharedSpectrum& S = Shared();
    // Only the last release frees it. Clearing Filled makes the next holder's first call refill
    // the new bitmap.
    if (--S.Users > 0) return;
    S.Bitmap.reset();
    S.Filled = false;
}

TBitmap* ZynColorSpectrum(TZYNColorEdges Edges) {
    TSharedSpectrum& S = Shared();
    // Null when no popup holds the spectrum; Paint checks for this.
    if (!S.Bitmap) return nullptr;
    if (S.Filled && S.Edges == Edges) return S.Bitmap.get();
    S.Bitmap->SetSize(ZynSpectrumWidth, ZynSpectrumHeight);
    TCanvas* C = S.Bitmap->GetCanvas();
    for (int Y = 0; Y < ZynSpectrumHeight; ++Y)
        for (int X = 0; X < ZynSpectrumWidth; ++X) C->SetPixel(X, Y, ZynSpectrumColorAt(X, Y));
    // The frame is drawn into the bitmap, so colours read from it near the border are frame
    // pixels; MouseDown keeps 2 pixels clear of the edge.
    FrameArea(C->GetHandle(), Rect(0, 0, ZynSpectrumWidth, ZynSpectrumHeight), Edges);
    S.Filled = true;
    S.Edges = Edges;
    return S.Bitmap.get();
}

// ---------------------------------------------------------------------------------------------
// The window

TZYNColorForm::TZYNColorForm(TZYNColorPopup* Popup) : TForm(nullptr, 0), FPopup(Popup) {
    SetBorderStyle(bsNone);
    // Paints an X from two diagonal lines on the 12 × 12 button.
    FClose = NewButton(0, [this](TObject*, TRect) {
        TCanvas* C = FClose->GetCanvas();
        C->GetPen()->SetColor(clBlack);
        C->MoveTo(3, 3);
        C->LineTo(9, 9);
        C->MoveTo(8, 3);
        C->LineTo(2, 9);
    });
    // Placed inside the caption bar, to the right of where the modal caption's text ends at 149.
    FClose->SetBounds(150, 4, 12, 12);
    FClose->SetOnClick([this](TObject*) { CloseWith(mrZYNColorClose); });
    FCustom1 = NewButton(SwatchGroup, [this](TObject*, TRect) {
        PaintTextButton(FCustom1, FPopup->GetCustomBtn1()->GetColor(),
                        FPopup->GetCustomBtn1()->GetCaption());
    });
    FCustom1->SetOnClick([this](TObject*) { CustomClick(1); });
    FCustom2 = NewButton(SwatchGroup, [this](TObject*, TRect) {
        PaintTextButton(FCustom2, FPopup->GetCustomBtn2()->GetColor(),
                        FPopup->GetCustomBtn2()->GetCaption());
    });
    FCustom2->SetOnClick([this](TObject*) { CustomClick(2); });
    MakeSwatches();
    FMore = NewButton(MoreGroup, [this](TObject*, TRect) {
        TCanvas* C = FMore->GetCanvas();
        RECT R = Rect(3, 3, FMore->GetWidth() - 3, FMore->GetHeight() - 3);
        DrawEdge(C->GetHandle(), &R, BDR_SUNKENOUTER, BF_RECT);
        DrawLabel(C->GetHandle(), FPopup->GetMore()->GetCaption(), R, GetSysColor(COLOR_BTNTEXT),
                  DT_CENTER | DT_VCENTER);
    });
    FMore->SetAllowAllUp(true);
    FMore->SetValue(100);
    // Re-laying out reads More's new down state, showing or hiding the spectrum and resizing the
    // window.
    FMore->SetOnClick([this](TObject*) { LayOut(); });
    FApply = NewButton(0, [this](TObject*, TRect) { PaintApply(); });
    FApply->SetValue(100);
    FApply->SetOnClick([this](TObject*) { ApplyClick(); });
}

TZYNDrawButton* TZYNColorForm::NewButton(Integer GroupIndex, TZYNOnPaintButton OnPaint) {
    auto* B = new TZYNDrawButton(this);
    B->SetParent(this);
    B->SetGroupIndex(GroupIndex);
    B->SetOnPaint(std::move(OnPaint));
    return B;
}

// Each swatch keeps its position within its own list in Value and its colour in Tag; PaintSwatch
// and SwatchClick read the colour back from Tag.
void TZYNColorForm::MakeSwatches() {
    auto Make = [this](std::vector<TZYNDrawButton*>& List, TColor Color, const char* Name) {
        TZYNDrawButton* B = NewButton(SwatchGroup, [this](TObject* Sender, TRect) {
            PaintSwatch(static_cast<TZYNDrawButton*>(Sender));
        });
        B->SetValue(static_cast<Integer>(List.size()));
        B->SetTag(static_cast<Integer>(Color));
        B->SetHint(Name);
        B->SetShowHint(true);
        B->SetOnClick([this](TObject* Sender) { SwatchClick(Sender); });
        List.push_back(B);
    };
    for (int I = 0; I < 40; ++I) Make(FAdvanced, AdvancedPalette[I], sZYNAdvancedColorNames[I]);
    for (int I = 0; I < 16; ++I) Make(FBasic, BasicPalette[I], sZYNBasicColorNames[I]);
    // System swatches store clSystemColor combined with an index, so they show the system's
    // current colour. Position 23 carries index 24.
    for (int I = 0; I < 24; ++I)
        Make(FSystem, static_cast<TColor>(clSystemColor | SystemIndexes[I]),
             sZYNSystemColorNames[I]);
}

void TZYNColorForm::CreateParams(TCreateParams& Params) {
    TForm::CreateParams(Params);
    // Drops the caption for a thin dialog frame, since the form paints its own caption bar.
    Params.Style = (Params.Style & ~WS_CAPTION) | WS_DLGFRAME;
    // Topmost keeps the popup above other windows; the tool-window style keeps it off the taskbar.
    Params.ExStyle |= WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
    Params.WindowClass.style |= CS_DBLCLKS;
}

// Rows of 8 swatches of 19 × 19 from Y.
void TZYNColorForm::PlaceSwatches(std::vector<TZYNDrawButton*>& Row, bool Shown, int Y) {
    for (size_t I = 0; I < Row.size(); ++I) {
        Row[I]->SetVisible(Shown);
        // Swatch 13 lands in column 5, row 1, at x 6 + 95 = 101 and y Y + 19.
        Row[I]->SetBounds(6 + 19 * static_cast<int>(I % 8), Y + 19 * static_cast<int>(I / 8), 19,
                          19);
    }
}

void TZYNColorForm::LayOut() {
    TZYNColorOptions* Options = FPopup->GetOptions();
    FClose->SetVisible(FPopup->GetModal());
    // Starts below the caption bar, which runs from y 1 to 19.
    int Y = 20;
    auto PlaceText = [&Y](TZYNDrawButton* B, TZYNClrButton* Settings, bool Shown) {
        B->SetVisible(Shown);
        if (!Shown) return;
        B->SetBounds(4, Y, InnerWidth - 4, 22);
        Settings->SetPosition(4, Y);
        // Each text button is 22 high, with 3 pixels of gap before the next.
        Y += 25;
    };
    PlaceText(FCustom1, FPopup->GetCustomBtn1(), FPopup->GetCustomBtn1()->GetVisible());
    PlaceText(FCustom2, FPopup->GetCustomBtn2(), FPopup->GetCustomBtn2()->GetVisible());
    const bool Basic = Options->GetSelection() == BasicColors;
    // The palettes take 45, 100 and 70 pixels: rows of 19 and a little room below.
    PlaceSwatches(Basic ? FAdvanced : FBasic, false, Y);
    PlaceSwatches(Basic ? FBasic : FAdvanced, true, Y);
    Y += Basic ? 45 : 100;
    PlaceSwatches(FSystem, Options->GetSystemColors(), Y);
    if (Options->GetSystemColors()) Y += 70;
    const bool Toggle = FPopup->GetMore()->GetVisible() && Options->GetAdvanced();
    PlaceText(FMore, FPopup->GetMore(), Toggle);
    // With More unavailable, the Advanced option alone shows the spectrum. Otherwise More must be
    // down as well.
    FSpectrumShown = Options->GetAdvanced() && (!Toggle || FMore->GetDown());
    // Recorded even when the spectrum is hidden, because Paint fills the face colour from here
    // down.
    FSpectrumTop = Y;
    // 125 covers the 100-high spectrum, a 5 gap, the 10-high bar, the 8-high marker strip and 2 to
    // spare.
    if (FSpectrumShown) Y += 125;
    FApply->SetBounds(4, Y, InnerWidth - 4, 22);
    FPopup->GetApply()->SetPosition(4, Y);
    // Every layout retints the bar for the popup's current selection.
    FBarColor = FPopup->GetSelected();
    // Zero means the marker is unset, so it is centred at 86 only once. The bar's hit area starts
    // past x 4, so a click never sets it back to zero.
    if (FMarkerX == 0) FMarkerX = 172 / 2;
    // Width is fixed at 172, and the height leaves 29 below the apply button's top. The advanced
    // palette alone gives an apply button at 120 and a height of 149.
    SetBounds(GetLeft(), GetTop(), 172, Y + 29);
    Invalidate();
}

std::vector<TZYNDrawButton*> TZYNColorForm::VisibleSwatches() const {
    std::vector<TZYNDrawButton*> Result;
    // Order is advanced, basic, then system, and the hidden palette is left out.
    for (const auto* List : {&FAdvanced, &FBasic, &FSystem})
        for (TZYNDrawButton* B : *List)
            if (B->GetVisible()) Result.push_back(B);
    return Result;
}

// ---------------------------------------------------------------------------------------------
// Painting

void TZYNColorForm::Paint() {
    PaintCaptionBar();
    TCanvas* C = GetCanvas();
    if (FSpectrumShown) {
        if (TBitmap* Spectrum = ZynColorSpectrum(FPopup->GetOptions()->GetEdges()))
            C->Draw(4, FSpectrumTop, Spectrum);
        PaintBar();
    } else {
        C->GetBrush()->SetColor(clBtnFace);
        C->FillRect(Rect(0, FSpectrumTop, GetClientWidth(), GetClientHeight()));
    }
    // The inherited Paint runs after the form's own drawing.
    TForm::Paint();
}

// The bar and the marker strip under it.
void TZYNColorForm::InvalidateBar() {
    RECT R = GetBarRect();
    // Takes in the 8-pixel marker strip below the bar.
    R.bottom += 8;
    // FALSE skips erasing the background, since PaintBar repaints the whole area.
    InvalidateRect(GetHandle(), &R, FALSE);
}

void TZYNColorForm::PaintCaptionBar() {
    HDC DC = GetCanvas()->GetHandle();
    RECT Bar = Rect(1, 1, 165, 19);
    FillRect(DC, &Bar, GetSysColorBrush(COLOR_ACTIVECAPTION));
    DrawEdge(DC, &Bar, EDGE_ETCHED, BF_RECT | BF_FLAT);
    // The caption's text stops at 149 when the close button is shown and at 161 when it is not.
    RECT Text = Rect(5, 3, FPopup->GetModal() ? 149 : 161, 17);
    DrawLabel(DC, FPopup->GetCaption(), Text, RGB(255, 255, 255),
              DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
}

void TZYNColorForm::PaintBar() {
    TCanvas* C = GetCanvas();
    const TRect Bar = GetBarRect();
    for (int X = Bar.left; X < Bar.right; ++X) {
        C->GetPen()->SetColor(ZynBrightnessColorAt(FBarColor, X - Bar.left));
        C->MoveTo(X, Bar.top);
        C->LineTo(X, Bar.bottom);
    }
    // The frame is drawn over the ramp once all the columns are in place.
    FrameArea(C->GetHandle(), Bar, FPopup->GetOptions()->GetEdges());
    // The marker strip under the bar, and the marker: a small triangle pointing up.
    C->GetBrush()->SetColor(clBtnFace);
    C->FillRect(Rect(0, Bar.bottom, GetClientWidth(), Bar.bottom + 8));
    C->GetPen()->SetColor(clBlack);
    for (int I = 0; I < 5; ++I) {
        C->MoveTo(FMarkerX - I, Bar.bottom + 1 + I);
        // LineTo leaves out its end point, so rows are 1, 3, 5, 7 and 9 pixels wide, centred on
        // FMarkerX with the tip at the top.
        C->LineTo(FMarkerX + I + 1, Bar.bottom + 1 + I);
    }
}

void TZYNColorForm::PaintSwatch(TZYNDrawButton* Button) {
    TCanvas* C = Button->GetCanvas();
    C->GetPen()->SetColor(clBtnShadow);
    C->GetBrush()->SetColor(static_cast<TColor>(Button->GetTag()));
    C->Rectangle(2, 2, 17, 17);
    // A pressed swatch gets no option frame, so only its plain outline shows.
    if (!Button->GetDown())
        DrawColorEdges(C->GetHandle(), Rect(2, 2, 17, 17), FPopup->GetOptions()->GetEdges());
}

void TZYNColorForm::PaintTextButton(TZYNDrawButton* Button, TColor Swatch, const String& Caption) {
    TCanvas* C = Button->GetCanvas();
    DrawSmallSwatch(C, 5, Swatch);
    // FrameRect draws with the brush, which is why the brush takes the shadow colour here.
    C->GetBrush()->SetColor(clBtnShadow);
    C->FrameRect(Rect(3, 3, Button->GetWidth() - 3, 19));
    DrawLabel(C->GetHandle(), Caption, Rect(17, 3, Button->GetWidth() - 3, 19),
              GetSysColor(COLOR_BTNTEXT), DT_CENTER | DT_VCENTER);
}

void TZYNColorForm::PaintApply() {
    TCanvas* C = FApply->GetCanvas();
    const int W = FApply->GetWidth();
    // The left square shows the popup's current colour and the right square the selection, with
    // the caption between them.
    DrawSmallSwatch(C, 5, FPopup->GetCurrent());
    DrawSmallSwatch(C, W - 18, FPopup->GetSelected());
    DrawLabel(C->GetHandle(), FPopup->GetApply()->GetCaption(), Rect(17, 0, W - 18, 22),
              GetSysColor(COLOR_BTNTEXT), DT_CENTER | DT_VCENTER);
}

// ---------------------------------------------------------------------------------------------
// Picking, applying and closing

void TZYNColorForm::Picked(TColor Color) {
    FPopup->Select(Color);
    // Only the apply button is repainted, because it is the part that shows the selection.
    FApply->Repaint();
}

void TZYNColorForm::SwatchClick(TObject* Sender) {
    Picked(static_cast<TColor>(static_cast<TZYNDrawButton*>(Sender)->GetTag()));
    FBarColor = FPopup->GetSelected();
    if (FSpectrumShown) InvalidateBar();
    if (!FPopup->GetAutoClose()) return;
    CloseWith(mrOk);
    // Auto-close applies the selection straight away without raising FOnApply, unlike ApplyClick.
    FPopup->ApplyColor(FPopup->GetSelected());
}

void TZYNColorForm::ApplyClick() {
    CloseWith(mrOk);
    // Both values are read before ApplyColor, so the handler receives the same pair the apply
    // button showed.
    const TColor Old = FPopup->GetCurrent(), Selected = FPopup->GetSelected();
    if (FPopup->FOnApply) FPopup->FOnApply(this, Old, Selected);
    FPopup->ApplyColor(Selected);
}

void TZYNColorForm::CustomClick(int Index) {
    CloseWith(mrOk);
    TZYNClrDetailBtn* Settings = Index == 1 ? FPopup->GetCustomBtn1() : FPopup->GetCustomBtn2();
    const TZYNOnColorApply& Event = Index == 1 ? FPopup->FOnCustomBtn1 : FPopup->FOnCustomBtn2;
    if (Event) Event(this, FPopup->GetCurrent(), Settings->GetColor());
    // Applies the custom button's own colour, not the current selection.
    FPopup->ApplyColor(Settings->GetColor());
}

void TZYNColorForm::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TForm::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !FSpectrumShown) return;
    const POINT At{X, Y};
    RECT Spectrum = GetSpectrumRect(), Bar = GetBarRect();
    // Hit areas are shrunk by 2 so that clicks on the outer edge are ignored.
    InflateRect(&Spectrum, -2, -2);
    InflateRect(&Bar, -2, -2);
    // Reaches 10 pixels below the bar, so clicks on the marker strip also count.
    Bar.bottom += 12;
    if (PtInRect(&Spectrum, At)) {
        Picked(ZynColorSpectrum(FPopup->GetOptions()->GetEdges())
                   ->GetCanvas()
                   ->GetPixel(X - GetSpectrumRect().left, Y - FSpectrumTop));
        FBarColor = FPopup->GetSelected();
        InvalidateBar();
    } else if (PtInRect(&Bar, At)) {
        // The bar keeps the ramps it shows; only the marker moves.
        Picked(ZynBrightnessColorAt(FBarColor, X - GetBarRect().left));
        FMarkerX = X;
        InvalidateBar();
    }
}

void TZYNColorForm::MouseMove(TShiftState Shift, int X, int Y) {
    TForm::MouseMove(Shift, X, Y);
    // Over the form itself no button has the mouse.
    for (Integer I = 0; I < GetControlCount(); ++I)
        if (auto* B = dynamic_cast<TZYNDrawButton*>(GetControl(I))) B->SetMouseInControl(false);
}

void TZYNColorForm::CloseWith(TModalResult Result) {
    if (FPopup->GetModal()) {
        // A modal showing ends by setting the result, which the modal loop reads.
        SetModalResult(Result);
    } else if (!FClosing && GetVisible()) {
        // Hide deactivates the window, and Dispatch answers deactivation by calling CloseWith
        // again; the flag and the visibility test stop that nested call.
        FClosing = true;
        Hide();
        FClosing = false;
    }
}

void TZYNColorForm::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case WM_NCHITTEST: {
            // The inherited handler runs first so that only plain client hits are turned into
            // caption hits.
            TForm::Dispatch(Message);
            if (!FPopup->GetModal() || Message.Result != HTCLIENT) return;
            // The caption bar drags the window.
            RECT Window;
            GetWindowRect(GetHandle(), &Window);
            // The short casts keep negative screen coordinates on monitors left of or above the
            // primary one.
            const int X = static_cast<short>(LOWORD(Message.LParam)) - Window.left;
            const int Y = static_cast<short>(HIWORD(Message.LParam)) - Window.top;
            // Covers the caption text and stops short of the close button at x 150, so the close
            // button stays clickable.
            if (Y >= 3 && Y <= 19 && X >= 5 && X <= 144) Message.Result = HTCAPTION;
            return;
        }
        case WM_ACTIVATE:
            TForm::Dispatch(Message);
            // A drop-down closes as soon as it loses activation to another window.
            if (LOWORD(Message.WParam) == WA_INACTIVE && !FPopup->GetModal()) CloseWith(mrCancel);
            return;
        case WM_ACTIVATEAPP:
            TForm::Dispatch(Message);
            // A false WParam means the application is losing activation, so a drop-down closes
            // then too.
            if (!Message.WParam && !FPopup->GetModal()) CloseWith(mrCancel);
            return;
        case CM_DEACTIVATE:
            // Closes first and then still passes the message to the inherited handler.
            if (!FPopup->GetModal()) CloseWith(mrCancel);
            break;
    }
    TForm::Dispatch(Message);
}
