/*
 * Publishes the properties of TBitBtn and TSpeedButton and draws both buttons' faces. Each button
 * holds a TButtonGlyph, FLook, which measures the caption, places the glyph and caption with Place
 * along the layout axis, and draws one cell of the glyph strip with DrawGlyph. TBitBtn is a native
 * button forced to owner draw: its reflected WM_DRAWITEM reaches DrawItem, and a stock Kind
 * supplies a generated glyph, used when no glyph is given, plus its caption, modal result and
 * default or cancel role. TSpeedButton is a painted control. Buttons sharing a GroupIndex under
 * one parent keep at most one down through UpdateGroup, and mouse tracking in FDragging and
 * FPressed draws the pressed look while the left button is held.
 */
#include "platform/vcl/buttons.h"

#include <algorithm>
#include <vector>

#include "platform/classes/formfile.h"
#include "platform/classes/published.h"
#include "platform/vcl/forms.h"
#include "platform/win32/ownerdraw.h"
#include "platform/win32/stdctrls.h"

ZYN_PROPERTIES(TBitBtn, TButton) {
    P.Add("Kind", &TBitBtn::GetKind, &TBitBtn::SetKind).Default(bkCustom);
    // Glyph is registered with a getter alone; the bitmap it returns is changed in place.
    P.Add("Glyph", &TBitBtn::GetGlyph);
    P.Add("NumGlyphs", &TBitBtn::GetNumGlyphs, &TBitBtn::SetNumGlyphs).Default(1);
    P.Add("Layout", &TBitBtn::GetLayout, &TBitBtn::SetLayout).Default(blGlyphLeft);
    P.Add("Margin", &TBitBtn::GetMargin, &TBitBtn::SetMargin).Default(-1);
    P.Add("Spacing", &TBitBtn::GetSpacing, &TBitBtn::SetSpacing).Default(4);
}

ZYN_PROPERTIES(TSpeedButton, TControl) {
    P.Add("Caption", &TControl::GetCaption, &TControl::SetCaption).Type("TCaption");
    P.Add("Visible", &TControl::GetVisible, &TControl::SetVisible).Default(true);
    P.Add("Glyph", &TSpeedButton::GetGlyph);
    P.Add("NumGlyphs", &TSpeedButton::GetNumGlyphs, &TSpeedButton::SetNumGlyphs).Default(1);
    P.Add("Layout", &TSpeedButton::GetLayout, &TSpeedButton::SetLayout).Default(blGlyphLeft);
    P.Add("Margin", &TSpeedButton::GetMargin, &TSpeedButton::SetMargin).Default(-1);
    P.Add("Spacing", &TSpeedButton::GetSpacing, &TSpeedButton::SetSpacing).Default(4);
    P.Add("GroupIndex", &TSpeedButton::GetGroupIndex, &TSpeedButton::SetGroupIndex).Default(0);
    P.Add("AllowAllUp", &TSpeedButton::GetAllowAllUp, &TSpeedButton::SetAllowAllUp).Default(false);
    P.Add("Down", &TSpeedButton::GetDown, &TSpeedButton::SetDown).Default(false);
    P.Add("Flat", &TSpeedButton::GetFlat, &TSpeedButton::SetFlat).Default(false);
    P.Add("OnPaint", &TGraphicControl::GetOnPaint, &TGraphicControl::SetOnPaint);
}

namespace {

// Runs the registration during static initialisation; the bool exists only to hold the call.
const bool Registered = (RegisterClasses<TBitBtn, TSpeedButton>(), true);

// What a stock kind of TBitBtn brings: its caption, result, role and glyph strokes.
struct TKindLook {
    // Caption, modal result and default or cancel role given to the button when the kind is set
    // outside loading.
    const char* Caption;
    TModalResult Result;
    bool Default;
    bool Cancel;
    // Pen colour of the glyph's strokes.
    TColor Ink;
    // Polylines on the 18x18 glyph grid.
    std::vector<std::vector<POINT>> Strokes;
};

// The first point is repeated at the end so the polyline closes the outline.
const std::vector<POINT> Octagon{{6, 2},  {11, 2}, {15, 6}, {15, 11}, {11, 15},
                                 {6, 15}, {2, 11}, {2, 6},  {6, 2}};

const TKindLook& KindLook(TBitBtnKind Kind) {
    static const TKindLook Looks[] = {
        {"", mrNone, false, false, clBlack, {}},
        {"OK", mrOk, true, false, clGreen, {{{3, 9}, {7, 13}, {14, 4}}}},
        {"Cancel", mrCancel, false, true, clRed, {{{4, 4}, {13, 13}}, {{13, 4}, {4, 13}}}},
        {"&Help",
         mrNone,
         false,
         false,
         clNavy,
         {{{5, 6}, {5, 4}, {7, 2}, {11, 2}, {13, 4}, {13, 6}, {9, 9}, {9, 11}},
          {{9, 14}, {9, 15}}}},
        {"&Yes", mrYes, true, false, clGreen, {{{3, 9}, {7, 13}, {14, 4}}}},
        {"&No", mrNo, false, true, clRed, {Octagon, {{4, 13}, {13, 4}}}},
        {"&Close",
         mrNone,
         false,
         false,
         clTeal,
         {{{4, 2}, {13, 2}, {13, 15}, {4, 15}, {4, 2}}, {{10, 8}, {11, 8}}}},
        {"Abort", mrAbort, false, false, clRed, {Octagon, {{6, 6}, {11, 11}}, {{11, 6}, {6, 11}}}},
        {"&Retry",
         mrRetry,
         false,
         false,
         clGreen,
         {{{13, 5}, {10, 2}, {6, 2}, {3, 5}, {3, 11}, {6, 14}, {10, 14}, {13, 11}},
          {{13, 1}, {13, 5}, {9, 5}}}},
        {"&Ignore",
         mrIgnore,
         false,
         false,
         clNavy,
         {{{2, 9}, {14, 9}}, {{10, 5}, {14, 9}, {10, 13}}}},
        {"&All",
         mrAll,
         false,
         false,
         clGreen,
         {{{1, 9}, {4, 12}, {9, 4}}, {{7, 9}, {10, 12}, {16, 4}}}},
    };
    // Looks is indexed by Kind's value, so its rows must stay in the order of TBitBtnKind's
    // enumerators, starting with the empty row for bkCustom.
    return Looks[Kind];
}

// The glyph of a stock kind: its strokes on an olive ground, which the bottom-left pixel
// makes transparent.
std::unique_ptr<TBitmap> MakeKindGlyph(TBitBtnKind Kind) {
    auto Glyph = std::make_unique<TBitmap>();
    // DrawGlyph treats the colour of pixel (0, 17) as transparent. That pixel stays olive because
    // the strokes stay above row 17, so the whole olive ground is clear.
    Glyph->SetSize(18, 18);
    TCanvas* C = Glyph->GetCanvas();
    C->GetBrush()->SetColor(clOlive);
    C->FillRect(Rect(0, 0, 18, 18));
    C->GetPen()->SetColor(KindLook(Kind).Ink);
    C->GetPen()->SetWidth(2);
    for (const auto& Stroke : KindLook(Kind).Strokes) C->Polyline(Stroke);
    return Glyph;
}

// Places a glyph of length G and a caption of length T along a side of length L.
void Place(int L, int G, int T, int Margin, int Spacing, int& GPos, int& TPos) {
    if (G == 0 || T == 0) Spacing = 0;
    if (Margin < 0 && Spacing < 0) {
        Margin = Spacing = (L - G - T) / 3;
    } else if (Margin < 0) {
        Margin = (L - G - Spacing - T) / 2;
    } else if (Spacing < 0) {
        Spacing = (L - Margin - G - T) / 2;
    }
    GPos = Margin;
    TPos = Margin + G + Spacing;
}

bool IsLight(TColor Color) {
    const COLORREF C = ColorRefOf(Color);
    // Only white and the system highlight count as light. Those pixels are left out of the
    // embossed glyph, so they do not show as dark marks.
    return C == ColorRefOf(clWhite) || C == GetSysColor(COLOR_BTNHIGHLIGHT);
}

void DrawCaption(HDC DC, const String& Caption, RECT R, bool Enabled) {
    SetBkMode(DC, TRANSPARENT);
    const int Length = static_cast<int>(Caption.size());
    // A disabled caption is drawn twice, in highlight one pixel down and right and then in shadow,
    // which gives an etched look.
    if (!Enabled) {
        RECT Lit = R;
        OffsetRect(&Lit, 1, 1);
        SetTextColor(DC, GetSysColor(COLOR_BTNHIGHLIGHT));
        DrawText(DC, Caption.c_str(), Length, &Lit, DT_SINGLELINE | DT_LEFT | DT_TOP);
    }
    SetTextColor(DC, GetSysColor(Enabled ? COLOR_BTNTEXT : COLOR_BTNSHADOW));
    DrawText(DC, Caption.c_str(), Length, &R, DT_SINGLELINE | DT_LEFT | DT_TOP);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Glyphs

Integer ClampNumGlyphs(Integer Count) {
    // Keeps the glyph count between 1 and 4, so 0 gives 1 and 6 gives 4.
    return std::clamp<Integer>(Count, 1, 4);
}

void DrawGlyph(TCanvas* Canvas, TBitmap* Glyph, Integer Count, TButtonState State, int X, int Y) {
    if (!Glyph || Glyph->GetEmpty()) return;
    const Integer N = ClampNumGlyphs(Count);
    // The strip is cut into N cells of equal width. A 64-pixel-wide strip with 4 glyphs has
    // 16-pixel cells, and cell k starts at x = 16k.
    const int W = Glyph->GetWidth() / N, H = Glyph->GetHeight();
    if (W == 0) return;
    int Index = State;
    // A state with no cell of its own falls back to the down cell for bsExclusive when the strip
    // has one, otherwise to the up cell.
    if (Index >= N) Index = State == bsExclusive && N > bsDown ? bsDown : bsUp;
    // Disabled without a disabled cell of its own: the chosen cell is drawn embossed instead.
    const bool Emboss = State == bsDisabled && Index != bsDisabled;
    TCanvas* Source = Glyph->GetCanvas();
    // The bitmap's bottom-left pixel gives the transparent colour for every cell.
    const COLORREF Clear = ColorRefOf(Source->GetPixel(0, H - 1));
    HDC DC = Canvas->GetHandle();
    // Embossed: the glyph's dark pixels as a highlight one pixel down and right, then in shadow.
    for (int Pass = Emboss ? 0 : 1; Pass < 2; ++Pass)
        for (int Row = 0; Row < H; ++Row)
            for (int Col = 0; Col < W; ++Col) {
                const TColor C = Source->GetPixel(Index * W + Col, Row);
                if (ColorRefOf(C) == Clear) continue;
                if (!Emboss) {
                    ::SetPixel(DC, X + Col, Y + Row, ColorRefOf(C));
                } else if (!IsLight(C)) {
                    ::SetPixel(DC, X + Col + 1 - Pass, Y + Row + 1 - Pass,
                               GetSysColor(Pass == 0 ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW));
                }
            }
}

TButtonGlyph::TButtonGlyph() : FGlyph(std::make_unique<TBitmap>()) {}

void TButtonGlyph::Draw(TCanvas* Canvas, const TRect& Client, const String& Caption,
                        TButtonState State, TBitmap* Fallback) const {
    // The button's own glyph wins. Otherwise the Fallback, the kind glyph, is drawn as a single
    // cell whatever NumGlyphs says.
    TBitmap* G = FGlyph->GetEmpty() ? Fallback : FGlyph.get();
    const Integer Count = G == FGlyph.get() ? NumGlyphs : 1;
    int GW = 0, GH = 0;
    if (G && !G->GetEmpty()) {
        GW = G->GetWidth() / ClampNumGlyphs(Count);
        GH = G->GetHeight();
    }
    HDC DC = Canvas->GetHandle();
    // The caption is measured and drawn in the default GUI font, and the old font is put back at
    // the end.
    HGDIOBJ OldFont = SelectObject(DC, GetStockObject(DEFAULT_GUI_FONT));
    RECT Text{0, 0, 0, 0};
    if (!Caption.empty())
        DrawText(DC, Caption.c_str(), static_cast<int>(Caption.size()), &Text,
                 DT_CALCRECT | DT_SINGLELINE);
    const int TW = Text.right, TH = Text.bottom;
    const int CW = Client.right - Client.left, CH = Client.bottom - Client.top;
    const bool Across = Layout == blGlyphLeft || Layout == blGlyphRight;
    // Both parts start centred on both axes. Place then rewrites only the axis the layout runs
    // along: horizontal for glyph left or right, vertical for top or bottom.
    int GX = (CW - GW) / 2, GY = (CH - GH) / 2, TX = (CW - TW) / 2, TY = (CH - TH) / 2;
    int& GPos = Across ? GX : GY;
    int& TPos = Across ? TX : TY;
    const int L = Across ? CW : CH;
    const int GL = Across ? GW : GH, TL = Across ? TW : TH;
    Place(L, GL, TL, Margin, Spacing, GPos, TPos);
    if (Layout == blGlyphRight || Layout == blGlyphBottom) {
        // Mirrors the positions for right and bottom layouts. With L=75, G=18, GPos 11 and T=30,
        // TPos 33, the glyph moves to 46 and the caption to 12.
        GPos = L - GPos - GL;
        TPos = L - TPos - TL;
    }
    // Down and exclusive states shift the glyph and caption one pixel down and right.
    const int Push = State == bsDown || State == bsExclusive ? 1 : 0;
    DrawGlyph(Canvas, G, Count, State, Client.left + GX + Push, Client.top + GY + Push);
    if (!Caption.empty()) {
        RECT R{Client.left + TX + Push, Client.top + TY + Push, 0, 0};
        R.right = R.left + TW;
        R.bottom = R.top + TH;
        DrawCaption(DC, Caption, R, State != bsDisabled);
    }
    SelectObject(DC, OldFont);
}

// ---------------------------------------------------------------------------------------------
// TBitBtn

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner) {
    FLook.GetGlyph()->SetOnChange([this](TObject*) { Changed(); });
}

TBitBtn::~TBitBtn() = default;

void TBitBtn::CreateParams(TCreateParams& Params) {
    TButton::CreateParams(Params);
    // The button-type bits are cleared before BS_OWNERDRAW is set, so no push or default-push type
    // survives.
    Params.Style = (Params.Style & ~BS_TYPEMASK) | BS_OWNERDRAW;
}

void TBitBtn::Changed() {
    Invalidate();
}

void TBitBtn::SetGlyph(TBitmap* Value) {
    FLook.GetGlyph()->Assign(Value);
}

void TBitBtn::SetNumGlyphs(TNumGlyphs Value) {
    FLook.NumGlyphs = Value;
    Changed();
}

void TBitBtn::SetKind(TBitBtnKind Value) {
    // Assigning the same kind again returns early, so it does not restore a caption the user has
    // changed.
    if (FKind == Value) return;
    FKind = Value;
    FKindGlyph.reset();
    if (Value != bkCustom) FKindGlyph = MakeKindGlyph(Value);
    // A form file holds the caption and result the kind gave, perhaps changed since.
    if (Value != bkCustom && !GetComponentState().Contains(csLoading)) {
        const TKindLook& Look = KindLook(Value);
        SetCaption(Look.Caption);
        SetModalResult(Look.Result);
        SetDefault(Look.Default);
        SetCancel(Look.Cancel);
    }
    Changed();
}

void TBitBtn::SetLayout(TButtonLayout Value) {
    FLook.Layout = Value;
    Changed();
}

void TBitBtn::SetMargin(Integer Value) {
    // Any value below -1 becomes -1, the automatic value.
    FLook.Margin = Value < -1 ? -1 : Value;
    Changed();
}

void TBitBtn::SetSpacing(Integer Value) {
    FLook.Spacing = Value < -1 ? -1 : Value;
    Changed();
}

void TBitBtn::Click() {
    // A Close button closes its parent form and calls TButtonControl::Click directly, going past
    // TButton::Click. Without a parent form it behaves like any button.
    if (FKind == bkClose)
        if (TCustomForm* Form = GetParentForm(this)) {
            Form->Close();
            TButtonControl::Click();
            return;
        }
    TButton::Click();
}

void TBitBtn::Dispatch(TMessage& Message) {
    // The parent reflects WM_DRAWITEM back to the control; TRUE tells it the item was drawn.
    if (Message.Msg == CN_BASE + WM_DRAWITEM) {
        DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(Message.LParam));
        Message.Result = TRUE;
        return;
    }
    // The window stays owner-drawn when it becomes the default button; Default is drawn
    // from the property.
    if (Message.Msg == BM_SETSTYLE) Message.WParam = BS_OWNERDRAW;
    TButton::Dispatch(Message);
}

void TBitBtn::DrawItem(const DRAWITEMSTRUCT& Item) {
    const bool Pushed = Item.itemState & ODS_SELECTED;
    const bool Disabled = Item.itemState & ODS_DISABLED;
    HDC DC = Item.hDC;
    RECT R = Item.rcItem;
    FillRect(DC, &R, GetSysColorBrush(COLOR_BTNFACE));
    // The default button gets an extra dark frame, and the rest is drawn one pixel further in.
    if (GetDefault()) {
        FrameRect(DC, &R, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&R, -1, -1);
    }
    // A pushed default button shows a flat shadow frame instead of the pressed 3-D edge.
    if (Pushed && GetDefault()) {
        FrameRect(DC, &R, GetSysColorBrush(COLOR_BTNSHADOW));
    } else {
        DrawFrameControl(DC, &R, DFC_BUTTON, DFCS_BUTTONPUSH | (Pushed ? DFCS_PUSHED : 0));
    }
    TCanvas Canvas;
    Canvas.SetHandle(DC);
    RECT Inner = R;
    InflateRect(&Inner, -2, -2);
    FLook.Draw(&Canvas, Inner, GetCaption(),
               Disabled ? bsDisabled
               : Pushed ? bsDown
                        : bsUp,
               FKindGlyph.get());
    // The handle is detached before the canvas goes out of scope, because the DC belongs to the
    // system's draw call.
    Canvas.SetHandle(nullptr);
    // The focus rectangle sits 3 pixels inside the frame, clear of the edge drawn above.
    if (Item.itemState & ODS_FOCUS) {
        RECT F = R;
        InflateRect(&F, -3, -3);
        DrawFocusRect(DC, &F);
    }
}

// ---------------------------------------------------------------------------------------------
// TSpeedButton

TSpeedButton::TSpeedButton(TComponent* AOwner) : TPaintedControl(AOwner) {
    // Default size 23 by 22.
    FWidth = 23;
    FHeight = 22;
    FLook.GetGlyph()->SetOnChange([this](TObject*) { Invalidate(); });
}

void TSpeedButton::SetGlyph(TBitmap* Value) {
    FLook.GetGlyph()->Assign(Value);
}

void TSpeedButton::SetNumGlyphs(TNumGlyphs Value) {
    FLook.NumGlyphs = Value;
    Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout Value) {
    FLook.Layout = Value;
    Invalidate();
}

void TSpeedButton::SetMargin(Integer Value) {
    FLook.Margin = Value < -1 ? -1 : Value;
    Invalidate();
}

void TSpeedButton::SetSpacing(Integer Value) {
    FLook.Spacing = Value < -1 ? -1 : Value;
    Invalidate();
}

void TSpeedButton::SetGroupIndex(Integer Value) {
    FGroupIndex = Value;
    UpdateGroup();
}

void TSpeedButton::SetAllowAllUp(bool Value) {
    FAllowAllUp = Value;
    UpdateGroup();
}

void TSpeedButton::SetFlat(bool Value) {
    FFlat = Value;
    Invalidate();
}

void TSpeedButton::SetDown(bool Value) {
    // Only a grouped button stays down; the last down one of a group goes up only with
    // AllowAllUp.
    if (FGroupIndex == 0) Value = false;
    if (Value == FDown) return;
    // While loading, a form file may set a down button up even without AllowAllUp.
    if (FDown && !FAllowAllUp && !GetComponentState().Contains(csLoading)) return;
    FDown = Value;
    if (Value) UpdateGroup();
    Invalidate();
}

// Shares this button's AllowAllUp with its group and, when it is down, takes the others up.
void TSpeedButton::UpdateGroup() {
    // Only speed buttons with the same parent form a group; buttons elsewhere with the same index
    // are not touched. The others' FDown is changed directly, not through SetDown, so their own
    // AllowAllUp check is skipped and nothing recurses.
    if (FGroupIndex == 0 || !FParent) return;
    for (Integer I = 0; I < FParent->GetControlCount(); ++I) {
        auto* Other = dynamic_cast<TSpeedButton*>(FParent->GetControl(I));
        if (!Other || Other == this || Other->FGroupIndex != FGroupIndex) continue;
        Other->FAllowAllUp = FAllowAllUp;
        if (FDown && Other->FDown) {
            Other->FDown = false;
            Other->Invalidate();
        }
    }
}

void TSpeedButton::Click() {
    // Clicking a down button without AllowAllUp leaves it down; ungrouped buttons never change
    // state.
    if (FGroupIndex != 0) {
        if (!FDown) {
            FDown = true;
            UpdateGroup();
        } else if (FAllowAllUp) {
            FDown = false;
        }
        Invalidate();
    }
    TPaintedControl::Click();
}

void TSpeedButton::Dispatch(TMessage& Message) {
    if (Message.Msg == CM_MOUSEENTER || Message.Msg == CM_MOUSELEAVE) {
        // Enter and leave only drive the raised edge of a flat button and are not passed to the
        // base class.
        FMouseInControl = Message.Msg == CM_MOUSEENTER;
        if (FFlat && FEnabled) Invalidate();
        return;
    }
    TPaintedControl::Dispatch(Message);
}

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TPaintedControl::MouseDown(Button, Shift, X, Y);
    // Only the left button of an enabled control starts a press.
    if (Button != mbLeft || !FEnabled) return;
    FDragging = FPressed = true;
    Repaint();
}

void TSpeedButton::MouseMove(TShiftState Shift, int X, int Y) {
    TPaintedControl::MouseMove(Shift, X, Y);
    if (!FDragging) return;
    // X and Y are client coordinates. The face is redrawn only when the pointer crosses the edge.
    const bool Inside = X >= 0 && Y >= 0 && X < FWidth && Y < FHeight;
    if (Inside == FPressed) return;
    FPressed = Inside;
    Repaint();
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Any release ends the press; the base class runs afterwards.
    FDragging = FPressed = false;
    Invalidate();
    TPaintedControl::MouseUp(Button, Shift, X, Y);
}

void TSpeedButton::PaintCanvas() {
    HDC DC = FCanvas.GetHandle();
    RECT R{0, 0, FWidth, FHeight};
    const bool Down = FDown || FPressed;
    if (FDown && !FPressed) {
        // A button held down shows a checked face: a highlight dither.
        FCanvas.GetBrush()->SetColor(clBtnHighlight);
        FCanvas.FillRect(R);
    } else {
        FillRect(DC, &R, GetSysColorBrush(COLOR_BTNFACE));
    }
    // Down gives a sunken edge, shallow when flat. A raised edge is drawn when not flat, or on a
    // flat button only while the mouse is over it and it is enabled.
    if (Down)
        DrawEdge(DC, &R, FFlat ? BDR_SUNKENOUTER : EDGE_SUNKEN, BF_RECT);
    else if (!FFlat)
        DrawEdge(DC, &R, EDGE_RAISED, BF_RECT);
    else if (FMouseInControl && FEnabled)
        DrawEdge(DC, &R, BDR_RAISEDINNER, BF_RECT);
    RECT Inner = R;
    InflateRect(&Inner, -2, -2);
    // A button held down and not being pressed draws as bsExclusive, which DrawGlyph maps to the
    // down cell when there is none of its own.
    const TButtonState State = !FEnabled            ? bsDisabled
                               : FDown && !FPressed ? bsExclusive
                               : Down               ? bsDown
                                                    : bsUp;
    FLook.Draw(&FCanvas, Inner, GetCaption(), State, nullptr);
}
