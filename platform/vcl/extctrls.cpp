/*
 * Implements the timer and the extra controls (panel, bevel, image, shape and radio group) and
 * publishes their properties. The timer owns a hidden message window and keeps one system timer,
 * id 1, in step with Enabled, Interval and OnTimer, turning each WM_TIMER into OnTimer. TPanel and
 * TRadioGroup paint through TCustomControl's canvas, while TBevel, TImage and TShape draw in
 * PaintCanvas on their parent's window. Their setters invalidate, so the next paint uses the new
 * state. TRadioGroup keeps one child radio button per string in Items and keeps ItemIndex and the
 * buttons' checks in step.
 */
#include "platform/vcl/extctrls.h"

#include <algorithm>

#include "platform/classes/formfile.h"
#include "platform/classes/published.h"
#include "platform/classes/wndmethods.h"
#include "platform/vcl/application.h"

ZYN_PROPERTIES(TTimer, TComponent) {
    P.Add("Enabled", &TTimer::GetEnabled, &TTimer::SetEnabled).Default(true);
    P.Add("Interval", &TTimer::GetInterval, &TTimer::SetInterval).Default(1000);
    P.Add("OnTimer", &TTimer::GetOnTimer, &TTimer::SetOnTimer);
}

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
    // The window's procedure calls back into this timer. The destructor therefore frees the window
    // before the timer goes away.
    FWindowHandle = AllocateHWnd([this](TMessage& M) { WndProc(M); });
}

TTimer::~TTimer() {
    // With Enabled cleared, UpdateTimer only kills the timer, so no WM_TIMER arrives once the
    // window is freed.
    FEnabled = false;
    UpdateTimer();
    DeallocateHWnd(FWindowHandle);
}

void TTimer::UpdateTimer() {
    // Killing on every call means each change restarts the count with the new settings. A new
    // Interval therefore starts a full fresh period.
    KillTimer(FWindowHandle, 1);
    // An interval of 0, a disabled timer or a missing handler leaves no timer running. A failure
    // to create one throws EOutOfResources.
    if (FInterval != 0 && FEnabled && FOnTimer)
        if (!SetTimer(FWindowHandle, 1, FInterval, nullptr)) throw EOutOfResources(SNoTimers);
}

void TTimer::SetEnabled(bool Value) {
    // Unchanged values skip the restart. SetOnTimer restarts even when the handler is the same.
    if (Value == FEnabled) return;
    FEnabled = Value;
    UpdateTimer();
}

void TTimer::SetInterval(Cardinal Value) {
    if (Value == FInterval) return;
    FInterval = Value;
    UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent Value) {
    FOnTimer = std::move(Value);
    UpdateTimer();
}

void TTimer::Timer() {
    if (FOnTimer) FOnTimer(this);
}

void TTimer::WndProc(TMessage& Message) {
    if (Message.Msg != WM_TIMER) {
        // Every message other than WM_TIMER goes to the default window procedure, with its result
        // passed back.
        Message.Result = DefWindowProc(FWindowHandle, Message.Msg, Message.WParam, Message.LParam);
        return;
    }
    try {
        Timer();
    } catch (...) {
        // Exceptions from OnTimer go to the application's handler rather than out of the window
        // procedure. Without an Application they are dropped.
        if (Application) Application->HandleException(this);
    }
}

// ---------------------------------------------------------------------------------------------
// The extra controls

ZYN_PROPERTIES(TPanel, TControl) {
    P.Add("Caption", &TControl::GetCaption, &TControl::SetCaption).Type("TCaption");
    P.Add("Visible", &TControl::GetVisible, &TControl::SetVisible).Default(true);
    P.Add("Alignment", &TPanel::GetAlignment, &TPanel::SetAlignment).Default(taCenter);
    P.Add("BevelInner", &TPanel::GetBevelInner, &TPanel::SetBevelInner).Default(bvNone);
    P.Add("BevelOuter", &TPanel::GetBevelOuter, &TPanel::SetBevelOuter).Default(bvRaised);
    P.Add("BevelWidth", &TPanel::GetBevelWidth, &TPanel::SetBevelWidth).Default(1);
    P.Add("BorderWidth", &TPanel::GetBorderWidth, &TPanel::SetBorderWidth).Default(0);
    P.Add("Color", &TCustomControl::GetColor, &TCustomControl::SetColor).Default(clBtnFace);
    P.Add("OnEnter", &TWinControl::GetOnEnter, &TWinControl::SetOnEnter);
    P.Add("OnExit", &TWinControl::GetOnExit, &TWinControl::SetOnExit);
}

ZYN_PROPERTIES(TBevel, TControl) {
    P.Add("Visible", &TControl::GetVisible, &TControl::SetVisible).Default(true);
    P.Add("Shape", &TBevel::GetShape, &TBevel::SetShape).Default(bsBox);
    P.Add("Style", &TBevel::GetStyle, &TBevel::SetStyle).Default(bsLowered);
}

ZYN_PROPERTIES(TImage, TControl) {
    P.Add("Visible", &TControl::GetVisible, &TControl::SetVisible).Default(true);
    P.Add("AutoSize", &TImage::GetAutoSize, &TImage::SetAutoSize).Default(false);
    P.Add("Center", &TImage::GetCenter, &TImage::SetCenter).Default(false);
    P.Add("Stretch", &TImage::GetStretch, &TImage::SetStretch).Default(false);
    P.Add("Transparent", &TImage::GetTransparent, &TImage::SetTransparent).Default(false);
    P.Add("Picture", &TImage::GetPicture);
    P.Add("OnPaint", &TGraphicControl::GetOnPaint, &TGraphicControl::SetOnPaint);
}

ZYN_PROPERTIES(TShape, TControl) {
    P.Add("Visible", &TControl::GetVisible, &TControl::SetVisible).Default(true);
    P.Add("Shape", &TShape::GetShape, &TShape::SetShape).Default(stRectangle);
    P.Add("Pen", &TShape::GetPen);
    P.Add("Brush", &TShape::GetBrush);
}

ZYN_PROPERTIES(TRadioGroup, TControl) {
    P.Add("Caption", &TControl::GetCaption, &TControl::SetCaption).Type("TCaption");
    P.Add("Visible", &TControl::GetVisible, &TControl::SetVisible).Default(true);
    P.Add("Columns", &TRadioGroup::GetColumns, &TRadioGroup::SetColumns).Default(1);
    P.Add("Items", &TRadioGroup::GetItems);
    P.Add("ItemIndex", &TRadioGroup::GetItemIndex, &TRadioGroup::SetItemIndex).Default(-1);
    P.Add("Color", &TCustomControl::GetColor, &TCustomControl::SetColor).Default(clBtnFace);
    P.Add("OnEnter", &TWinControl::GetOnEnter, &TWinControl::SetOnEnter);
    P.Add("OnExit", &TWinControl::GetOnExit, &TWinControl::SetOnExit);
}

namespace {

// Runs RegisterClasses during static initialisation; the bool itself is not read.
const bool Registered = (RegisterClasses<TPanel, TBevel, TImage, TShape, TRadioGroup>(), true);

// Draws Text in R with the standard font: flags for alignment, colour of button text.
void DrawCaption(TCanvas* Canvas, const String& Text, RECT R, UINT Flags) {
    HDC DC = Canvas->GetHandle();
    // The caller's font is selected back after drawing, so the canvas keeps its own font.
    HGDIOBJ Old = SelectObject(DC, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(DC, TRANSPARENT);
    SetTextColor(DC, GetSysColor(COLOR_BTNTEXT));
    DrawText(DC, Text.c_str(), static_cast<int>(Text.size()), &R, Flags);
    SelectObject(DC, Old);
}

UINT AlignmentFlags(TAlignment Alignment) {
    // taLeftJustify, and any value that is neither centred nor right-justified, gives DT_LEFT.
    return Alignment == taCenter ? DT_CENTER : Alignment == taRightJustify ? DT_RIGHT : DT_LEFT;
}

}  // namespace

// Draws Width nested one-pixel frames, lighter or darker on top-left versus bottom-right. It
// returns R shrunk by Width on every side: 0,0,100,50 with Width 2 comes back as 2,2,98,48.
void Frame3D(TCanvas* Canvas, TRect& R, TColor TopLeft, TColor BottomRight, int Width) {
    Canvas->GetPen()->SetWidth(1);
    // The right and bottom edges are exclusive, so they are moved onto the last pixel for drawing
    // and restored after the loop.
    --R.bottom;
    --R.right;
    for (int I = 0; I < Width; ++I) {
        Canvas->GetPen()->SetColor(TopLeft);
        Canvas->Polyline({{R.left, R.bottom}, {R.left, R.top}, {R.right, R.top}});
        Canvas->GetPen()->SetColor(BottomRight);
        // Ends at left-1 because Polyline leaves out its last point, so the bottom line reaches
        // the left column.
        Canvas->Polyline({{R.right, R.top}, {R.right, R.bottom}, {R.left - 1, R.bottom}});
        InflateRect(&R, -1, -1);
    }
    ++R.bottom;
    ++R.right;
}

// --- TPanel -----------------------------------------------------------------------------------

TPanel::TPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    FWidth = 185;
    FHeight = 41;
}

void TPanel::SetBevelInner(TBevelCut Value) {
    FBevelInner = Value;
    Invalidate();
}

void TPanel::SetBevelOuter(TBevelCut Value) {
    FBevelOuter = Value;
    Invalidate();
}

void TPanel::SetBevelWidth(Integer Value) {
    // BevelWidth is at least 1 and BorderWidth at least 0, so a negative value cannot grow the
    // inner rectangle.
    FBevelWidth = Value < 1 ? 1 : Value;
    Invalidate();
}

void TPanel::SetBorderWidth(Integer Value) {
    FBorderWidth = Value < 0 ? 0 : Value;
    Invalidate();
}

void TPanel::SetAlignment(TAlignment Value) {
    FAlignment = Value;
    Invalidate();
}

void TPanel::SetText(const String& Value) {
    TCustomControl::SetText(Value);
    Invalidate();
}

void TPanel::Paint() {
    TRect R = ClientRectOf(this);
    FCanvas.GetBrush()->SetColor(FColor);
    FCanvas.FillRect(R);
    // Both kinds of cut shrink R by the bevel width: bvSpace by inflating, the others inside
    // Frame3D. bvNone shrinks nothing.
    auto Bevel = [&](TBevelCut Cut) {
        if (Cut == bvNone) return;
        if (Cut == bvSpace)
            InflateRect(&R, -FBevelWidth, -FBevelWidth);
        else
            Frame3D(&FCanvas, R, Cut == bvRaised ? clBtnHighlight : clBtnShadow,
                    Cut == bvRaised ? clBtnShadow : clBtnHighlight, FBevelWidth);
    };
    Bevel(FBevelOuter);
    // The border lies between the two bevels. For 185 by 41 with a raised outer bevel of 1 and a
    // border of 2, the caption gets 3,3,182,38.
    InflateRect(&R, -FBorderWidth, -FBorderWidth);
    Bevel(FBevelInner);
    // The caption is a single line, centred vertically and aligned horizontally by Alignment.
    DrawCaption(&FCanvas, GetText(), R, DT_SINGLELINE | DT_VCENTER | AlignmentFlags(FAlignment));
}

// --- TBevel -----------------------------------------------------------------------------------

TBevel::TBevel(TComponent* AOwner) : TPaintedControl(AOwner) {
    FWidth = 50;
    FHeight = 50;
}

void TBevel::SetShape(TBevelShape Value) {
    FShape = Value;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle Value) {
    FStyle = Value;
    Invalidate();
}

void TBevel::PaintCanvas() {
    // Coordinates are the control's own, because the painted canvas already has its origin at the
    // control's top left.
    RECT R{0, 0, FWidth, FHeight};
    const bool Low = FStyle == bsLowered;
    // Lowered uses etched lines and raised uses bumped lines. A box instead uses a single sunken
    // or raised border.
    const UINT Line = Low ? EDGE_ETCHED : EDGE_BUMP;
    HDC DC = FCanvas.GetHandle();
    switch (FShape) {
        case bsBox:
            DrawEdge(DC, &R, Low ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
            break;
        case bsFrame:
            DrawEdge(DC, &R, Line, BF_RECT);
            break;
        case bsTopLine:
            DrawEdge(DC, &R, Line, BF_TOP);
            break;
        case bsBottomLine:
            DrawEdge(DC, &R, Line, BF_BOTTOM);
            break;
        case bsLeftLine:
            DrawEdge(DC, &R, Line, BF_LEFT);
            break;
        case bsRightLine:
            DrawEdge(DC, &R, Line, BF_RIGHT);
            break;
        case bsSpacer:
            // A spacer only takes space and draws nothing.
            break;
    }
}

// --- TImage -----------------------------------------------------------------------------------

TImage::TImage(TComponent* AOwner)
    : TPaintedControl(AOwner), FPicture(std::make_unique<TPicture>()) {
    FWidth = 105;
    FHeight = 105;
    // Every change to the picture reapplies transparency and auto-size, then repaints.
    FPicture->SetOnChange([this](TObject*) { PictureChanged(); });
}

TImage::~TImage() = default;

void TImage::SetCenter(bool Value) {
    FCenter = Value;
    Invalidate();
}

void TImage::SetStretch(bool Value) {
    FStretch = Value;
    Invalidate();
}

void TImage::SetTransparent(bool Value) {
    FTransparent = Value;
    PictureChanged();
}

void TImage::SetAutoSize(bool Value) {
    FAutoSize = Value;
    PictureChanged();
}

void TImage::PictureChanged() {
    TGraphic* G = FPicture->GetGraphic();
    // Only a TBitmap carries the flag. Setting it fires the picture's change event, and on that
    // pass the values already match.
    if (auto* B = dynamic_cast<TBitmap*>(G); B && B->GetTransparent() != FTransparent)
        B->SetTransparent(FTransparent);  // comes back here once
    // An empty or missing graphic never resizes the control, even with AutoSize on.
    if (G && FAutoSize && !G->GetEmpty()) SetBounds(FLeft, FTop, G->GetWidth(), G->GetHeight());
    Invalidate();
}

void TImage::PaintCanvas() {
    TGraphic* G = FPicture->GetGraphic();
    if (!G || G->GetEmpty()) return;
    const int W = G->GetWidth(), H = G->GetHeight();
    // By default the graphic is drawn at natural size at the top left. Stretch fills the control
    // and wins over Center. Center puts a 65-pixel image in a 105-pixel control at offset 20.
    TRect R = Bounds(0, 0, W, H);
    if (FStretch)
        R = Rect(0, 0, FWidth, FHeight);
    else if (FCenter)
        R = Bounds((FWidth - W) / 2, (FHeight - H) / 2, W, H);
    FCanvas.StretchDraw(R, G);
}

// --- TShape -----------------------------------------------------------------------------------

TShape::TShape(TComponent* AOwner)
    : TPaintedControl(AOwner), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>()) {
    FWidth = 65;
    FHeight = 65;
    FPen->SetOnChange([this](TObject*) { Invalidate(); });
    FBrush->SetOnChange([this](TObject*) { Invalidate(); });
}

TShape::~TShape() = default;

void TShape::SetShape(TShapeType Value) {
    FShape = Value;
    Invalidate();
}

void TShape::PaintCanvas() {
    // The canvas draws with the shape's own pen and brush, whose changes invalidate the control.
    FCanvas.SetPen(FPen.get());
    FCanvas.SetBrush(FBrush.get());
    // The pen's middle runs half its width inside the bounds.
    const int PenWidth = FPen->GetWidth();
    int X = PenWidth / 2, Y = PenWidth / 2;
    // A 65-wide shape with pen 3 gets X = 1 and W = 63. With pen 0, W is 65 and the shape fills
    // the bounds exactly.
    int W = FWidth - PenWidth + 1, H = FHeight - PenWidth + 1;
    if (PenWidth == 0) {
        --W;
        --H;
    }
    const bool Square = FShape == stSquare || FShape == stRoundSquare || FShape == stCircle;
    if (Square) {
        // The square kinds use the smaller side, centred: 100 by 60 with pen 1 gives S = 60 and X
        // = 20.
        const int S = std::min(W, H);
        X += (W - S) / 2;
        Y += (H - S) / 2;
        W = H = S;
    }
    // Rounded corners use a quarter of the smaller side, 15 for 60.
    const int Corner = std::min(W, H) / 4;
    switch (FShape) {
        case stRectangle:
        case stSquare:
            FCanvas.Rectangle(X, Y, X + W, Y + H);
            break;
        case stRoundRect:
        case stRoundSquare:
            FCanvas.RoundRect(X, Y, X + W, Y + H, Corner, Corner);
            break;
        case stEllipse:
        case stCircle:
            FCanvas.Ellipse(X, Y, X + W, Y + H);
            break;
    }
}

// --- TRadioGroup ------------------------------------------------------------------------------

TRadioGroup::TRadioGroup(TComponent* AOwner)
    : TCustomControl(AOwner), FItems(std::make_unique<TStringList>()) {
    FWidth = 185;
    FHeight = 105;
    // Each change to Items rebuilds the buttons to match.
    FItems->SetOnChange([this](TObject*) { UpdateButtons(); });
}

TRadioGroup::~TRadioGroup() {
    // Unhooks the handler, so Items no longer calls back into this control while it is destroyed.
    FItems->SetOnChange(nullptr);
}

void TRadioGroup::SetItemIndex(Integer Value) {
    // While loading, the value is stored unchecked because Items may not be loaded yet.
    // UpdateButtons in Loaded applies it, dropping it to -1 when out of range.
    if (GetComponentState().Contains(csLoading)) {
        FItemIndex = Value;
        return;
    }
    // Out-of-range values mean no selection: with 3 items, 5 becomes -1.
    if (Value < -1 || Value >= FItems->GetCount()) Value = -1;
    if (Value == FItemIndex) return;
    FItemIndex = Value;
    for (size_t I = 0; I < FButtons.size(); ++I)
        if (static_cast<Integer>(I) != Value) FButtons[I]->SetChecked(false);
    if (Value >= 0) FButtons[static_cast<size_t>(Value)]->SetChecked(true);
    // Click fires only when the index actually changed.
    Click();
}

void TRadioGroup::SetColumns(Integer Value) {
    // Clamps to 1..16, so 0 gives one column.
    FColumns = std::clamp<Integer>(Value, 1, 16);
    ArrangeButtons();
}

void TRadioGroup::SetText(const String& Value) {
    TCustomControl::SetText(Value);
    Invalidate();
}

void TRadioGroup::Loaded() {
    TCustomControl::Loaded();
    UpdateButtons();
}

void TRadioGroup::Resize() {
    TCustomControl::Resize();
    ArrangeButtons();
}

// One radio button per item, captioned with it; a click on one makes it the ItemIndex.
void TRadioGroup::UpdateButtons() {
    // Skipped while loading; Loaded calls it once Items is complete.
    if (GetComponentState().Contains(csLoading)) return;
    const size_t Count = static_cast<size_t>(FItems->GetCount());
    while (FButtons.size() > Count) {
        // Surplus buttons are deleted from the end. The buttons that remain are reused, with their
        // captions updated below.
        delete FButtons.back();
        FButtons.pop_back();
    }
    while (FButtons.size() < Count) {
        auto* Button = new TRadioButton(this);
        const Integer Index = static_cast<Integer>(FButtons.size());
        // Each new button captures its index. Only a click that leaves it checked selects it.
        Button->SetOnClick([this, Button, Index](TObject*) {
            if (Button->GetChecked()) SetItemIndex(Index);
        });
        Button->SetParent(this);
        FButtons.push_back(Button);
    }
    // Shrinking Items below the selection drops the selection to -1.
    if (FItemIndex >= static_cast<Integer>(Count)) FItemIndex = -1;
    for (size_t I = 0; I < Count; ++I) {
        FButtons[I]->SetCaption(FItems->Get(static_cast<Integer>(I)));
        // Checks are set directly rather than through SetItemIndex, which is what calls Click.
        FButtons[I]->SetChecked(static_cast<Integer>(I) == FItemIndex);
    }
    ArrangeButtons();
}

void TRadioGroup::ArrangeButtons() {
    if (FButtons.empty()) return;
    const int Count = static_cast<int>(FButtons.size());
    // Buttons fill columns top to bottom. With 5 items in 2 columns there are 3 rows, and item 3
    // lands in column 1, row 0.
    const int Rows = (Count + FColumns - 1) / FColumns;
    // The top 16 pixels leave room for the caption and 4 are kept at the bottom. Height 105 with 3
    // rows gives rows 28 high, with each 17-pixel button offset 5 inside its row.
    const int Top = 16, Inside = FHeight - Top - 4;
    // A width of 185 in 2 columns gives 87 per column: buttons 79 wide at x 8 and 95.
    const int ColumnWidth = (FWidth - 10) / FColumns;
    // At least 1, so a group too short for its rows still stacks its buttons.
    const int RowHeight = std::max(Inside / Rows, 1);
    for (int I = 0; I < Count; ++I) {
        const int Column = I / Rows, Row = I % Rows;
        FButtons[static_cast<size_t>(I)]->SetBounds(8 + Column * ColumnWidth,
                                                    Top + Row * RowHeight + (RowHeight - 17) / 2,
                                                    ColumnWidth - 8, 17);
    }
}

void TRadioGroup::Paint() {
    TRect R = ClientRectOf(this);
    FCanvas.GetBrush()->SetColor(FColor);
    FCanvas.FillRect(R);
    // The frame starts 6 pixels down so that the caption sits across its top line.
    RECT Frame{0, 6, FWidth, FHeight};
    DrawEdge(FCanvas.GetHandle(), &Frame, EDGE_ETCHED, BF_RECT);
    const String Text = GetText();
    // An empty caption leaves the frame's top line unbroken.
    if (Text.empty()) return;
    HDC DC = FCanvas.GetHandle();
    HGDIOBJ Old = SelectObject(DC, GetStockObject(DEFAULT_GUI_FONT));
    RECT T{0, 0, 0, 0};
    // Measures the caption in the default GUI font, the same font DrawCaption draws with.
    DrawText(DC, Text.c_str(), static_cast<int>(Text.size()), &T, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(DC, Old);
    // Erases the frame line behind the caption, with 2 pixels of padding on each side of the text
    // drawn at x 8.
    RECT Back{6, 0, 6 + T.right + 4, T.bottom};
    FCanvas.FillRect(Back);
    DrawCaption(&FCanvas, Text, RECT{8, 0, 8 + T.right, T.bottom}, DT_SINGLELINE | DT_LEFT);
}
