// The font and colour dialogs.
#include <algorithm>
#include <iterator>

#include "platform/classes/published.h"
#include "platform/rtl/strings.h"
#include "platform/vcl/commdlg.h"
#include "platform/vcl/commdlg_build.h"

using namespace commdlg;

// Font has only a getter, so a stored font is loaded by changing the object GetFont returns. A
// MinFontSize or MaxFontSize of 0 is read by Build as no limit on that side. Options defaults to a
// set holding only fdEffects, so a new dialog shows the effect controls.
ZYN_PROPERTIES(TFontDialog, TCommonDialog) {
    P.Add("Font", &TFontDialog::GetFont);
    P.Add("MinFontSize", &TFontDialog::GetMinFontSize, &TFontDialog::SetMinFontSize).Default(0);
    P.Add("MaxFontSize", &TFontDialog::GetMaxFontSize, &TFontDialog::SetMaxFontSize).Default(0);
    P.Add("Options", &TFontDialog::GetOptions, &TFontDialog::SetOptions)
        .Default(TFontDialogOptions{fdEffects});
}

// CustomColors has only a getter; the colour form reads sixteen entries named ColorA to ColorP
// from it ('A' + 0 to 'A' + 15) and never writes them back.
ZYN_PROPERTIES(TColorDialog, TCommonDialog) {
    P.Add("Color", &TColorDialog::GetColor, &TColorDialog::SetColor).Default(clBlack);
    P.Add("CustomColors", &TColorDialog::GetCustomColors);
    P.Add("Options", &TColorDialog::GetOptions, &TColorDialog::SetOptions).Default(0);
}

namespace {

// Sizes offered in the size list, in ascending order. With fdLimitSize, Build drops those outside
// the dialog's limits. A font whose size is not in this table leaves the list with no selection.
constexpr Integer FontSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
// The order matches StyleIndex: bit 0 is italic and bit 1 is bold, so "Bold Italic" at index 3
// means both.
constexpr const char* StyleNames[] = {"Regular", "Italic", "Bold", "Bold Italic"};
struct TNamedColor {
    const char* Name;
    TColor Color;
};
// The colour box lists these names in this order, so its item index is an index into this table;
// Changed maps a selection back with TextColors[index].
constexpr TNamedColor TextColors[] = {
    {"Black", clBlack},   {"Maroon", clMaroon},   {"Green", clGreen}, {"Olive", clOlive},
    {"Navy", clNavy},     {"Purple", clPurple},   {"Teal", clTeal},   {"Gray", clGray},
    {"Silver", clSilver}, {"Red", clRed},         {"Lime", clLime},   {"Yellow", clYellow},
    {"Blue", clBlue},     {"Fuchsia", clFuchsia}, {"Aqua", clAqua},   {"White", clWhite}};

// Gives the StyleNames row for a style set: italic adds 1 and bold adds 2, so {fsBold, fsItalic}
// gives 3. Underline and strikeout do not count here. Changed reverses the mapping with the same
// bits.
Integer StyleIndex(TFontStyles S) {
    return (S.Contains(fsItalic) ? 1 : 0) + (S.Contains(fsBold) ? 2 : 0);
}

}  // namespace

// The font dialog's form; the choices go to a working font, copied out on OK.
class TFontDialog::TFontForm {
public:
    // Copies the dialog's font into the working font before building, so every control starts from
    // its values and a cancelled run leaves the dialog's font as it was.
    explicit TFontForm(TFontDialog& Dialog);
    TForm* GetForm() const { return FForm.get(); }
    TFont* GetChosen() const { return FWork.get(); }

private:
    void Build();
    void BuildEffects();
    void Changed();
    void PaintSample();
    TListBox* AddList(const String& Name, const String& Caption, int Left, int Width);

    // Held by reference. Execute makes the form a local, so it never outlives the dialog it reads
    // options and limits from.
    TFontDialog& D;
    std::unique_ptr<TForm> FForm;
    // Edited by Changed and drawn by PaintSample. Execute copies it into the dialog's font only
    // when the modal run succeeds.
    std::unique_ptr<TFont> FWork;
    TListBox* FNames = nullptr;
    TListBox* FStyles = nullptr;
    TListBox* FSizes = nullptr;
    // Without fdEffects these three stay null, and Changed then keeps the working font's own
    // strikeout, underline and colour.
    TCheckBox* FStrikeOut = nullptr;
    TCheckBox* FUnderline = nullptr;
    TComboBox* FColor = nullptr;
    // The sample's place in client coordinates, below the style and size lists. PaintSample frames
    // it and centres the text inside.
    static constexpr TRect SampleRect{176, 150, 334, 226};
};

TFontDialog::TFontForm::TFontForm(TFontDialog& Dialog)
    : D(Dialog), FWork(std::make_unique<TFont>()) {
    // Must come before Build, which selects list items from the working font's name, style and
    // size.
    FWork->Assign(D.FFont.get());
    Build();
}

TListBox* TFontDialog::TFontForm::AddList(const String& Name, const String& Caption, int Left,
                                          int Width) {
    // Each list sits at y 24 under its label at y Margin (8) and is 108 high, so the lists end at
    // y 132, above the effects and the sample at y 150. The label's accelerator focuses the list.
    auto* List = AddControl<TListBox>(FForm.get(), Name, Left, 24, Width, 108);
    AddLabel(FForm.get(), Caption, Left, Margin, List);
    // A click on any list calls Changed, which rereads every control and not only the list
    // clicked.
    List->SetOnClick([this](TObject*) { Changed(); });
    return List;
}

void TFontDialog::TFontForm::Build() {
    FForm = NewDialogForm("Font", 425, 236);
    FNames = AddList("FontName", "&Font:", Margin, 160);
    for (const char* Family : SFontFamilies) FNames->GetItems()->Add(Family);
    // If the font's name is not among the families, nothing is selected, and Changed then leaves
    // the name alone.
    FNames->SetItemIndex(FNames->GetItems()->IndexOf(FWork->GetName()));
    FStyles = AddList("FontStyle", "Font st&yle:", 176, 100);
    for (const char* Style : StyleNames) FStyles->GetItems()->Add(Style);
    FStyles->SetItemIndex(StyleIndex(FWork->GetStyle()));
    FSizes = AddList("FontSize", "&Size:", 284, 50);
    // With fdLimitSize, a size is kept when each nonzero limit admits it. For example, Min 10 and
    // Max 24 keep 10 through 24, and Min 0 sets no lower bound. Without the option both limits are
    // ignored.
    const bool Limit = D.FOptions.Contains(fdLimitSize);
    for (Integer Size : FontSizes)
        if (!Limit || ((D.FMinFontSize == 0 || Size >= D.FMinFontSize) &&
                       (D.FMaxFontSize == 0 || Size <= D.FMaxFontSize)))
            FSizes->GetItems()->Add(IntToStr(Size));
    // Sizes are matched as text, so only a size equal to a table entry is selected: 12 selects
    // "12", but 13 selects nothing.
    FSizes->SetItemIndex(FSizes->GetItems()->IndexOf(IntToStr(FWork->GetSize())));
    // The effect controls exist only with fdEffects; otherwise their pointers stay null for
    // Changed to test.
    if (D.FOptions.Contains(fdEffects)) BuildEffects();
    // This label has no focus target and sits 16 pixels above the sample, at y 134.
    AddLabel(FForm.get(), "Sample", SampleRect.left, SampleRect.top - 16, nullptr);
    // OK and Cancel stack at x 342, to the right of the size list, which ends at x 334.
    AddOkCancel(FForm.get(), "OK", 342, 24);
    FForm->SetActiveControl(FNames);
    // The sample is redrawn on every paint of the form; Changed invalidates the form to bring that
    // about.
    FForm->SetOnPaint([this](TObject*) { PaintSample(); });
}

void TFontDialog::TFontForm::BuildEffects() {
    TForm* F = FForm.get();
    // The checkboxes sit at y 150 and 172, and the colour box at y 210 with its label at y 194,
    // all in the left column under the name list.
    FStrikeOut = AddControl<TCheckBox>(F, "StrikeOut", Margin, 150, 120, 17);
    FStrikeOut->SetCaption("Stri&keout");
    FStrikeOut->SetChecked(FWork->GetStyle().Contains(fsStrikeOut));
    FUnderline = AddControl<TCheckBox>(F, "Underline", Margin, 172, 120, 17);
    FUnderline->SetCaption("&Underline");
    FUnderline->SetChecked(FWork->GetStyle().Contains(fsUnderline));
    FColor = AddControl<TComboBox>(F, "FontColor", Margin, 210, 120, EditH);
    // A drop-down list admits only listed entries, so every valid index lands inside TextColors.
    FColor->SetStyle(csDropDownList);
    for (const TNamedColor& C : TextColors) FColor->GetItems()->Add(C.Name);
    // Looks for the font's colour among the sixteen. Any other colour gives index -1, and Changed
    // then keeps the font's colour, because it only applies indices of 0 or more.
    const auto* At =
        std::find_if(std::begin(TextColors), std::end(TextColors),
                     [&](const TNamedColor& C) { return C.Color == FWork->GetColor(); });
    FColor->SetItemIndex(At == std::end(TextColors) ? -1 : static_cast<Integer>(At - TextColors));
    AddLabel(F, "&Color:", Margin, 194, FColor);
    // Both checkboxes share one handler; the casts give the initializer list a single element
    // type.
    for (TWinControl* Effect :
         {static_cast<TWinControl*>(FStrikeOut), static_cast<TWinControl*>(FUnderline)})
        Effect->SetOnClick([this](TObject*) { Changed(); });
    FColor->SetOnSelect([this](TObject*) { Changed(); });
}

// Takes what the lists and effects show into the working font and redraws the sample.
void TFontDialog::TFontForm::Changed() {
    // Every control is read back on each event, so one handler serves them all. The name and size
    // change only while their lists have a selection.
    if (FNames->GetItemIndex() >= 0)
        FWork->SetName(FNames->GetItems()->Get(FNames->GetItemIndex()));
    if (FSizes->GetItemIndex() >= 0)
        FWork->SetSize(StrToInt(FSizes->GetItems()->Get(FSizes->GetItemIndex())));
    // The style is built from nothing. The style row's bits give italic and bold, so row 3 gives
    // both; no selection (-1) is clamped to 0, which is Regular.
    TFontStyles Style;
    const Integer S = std::max<Integer>(0, FStyles->GetItemIndex());
    if (S & 1) Style.Include(fsItalic);
    if (S & 2) Style.Include(fsBold);
    // Without the effect checkboxes, the working font's own strikeout and underline carry over.
    if (FStrikeOut ? FStrikeOut->GetChecked() : FWork->GetStyle().Contains(fsStrikeOut))
        Style.Include(fsStrikeOut);
    if (FUnderline ? FUnderline->GetChecked() : FWork->GetStyle().Contains(fsUnderline))
        Style.Include(fsUnderline);
    FWork->SetStyle(Style);
    if (FColor && FColor->GetItemIndex() >= 0)
        FWork->SetColor(TextColors[FColor->GetItemIndex()].Color);
    // Repaints the whole form, which redraws the sample through the form's paint handler.
    FForm->Invalidate();
}

void TFontDialog::TFontForm::PaintSample() {
    TCanvas* C = FForm->GetCanvas();
    // The frame is filled with the window colour and outlined in the shadow colour; the text is
    // then drawn in the working font.
    C->GetBrush()->SetColor(clWindow);
    C->GetPen()->SetColor(clBtnShadow);
    C->Rectangle(SampleRect);
    C->GetFont()->Assign(FWork.get());
    const String Text = "AaBbYyZz";
    const SIZE Size = C->TextExtent(Text);
    // Clips the text to the inside of the frame, so a size such as 72 cannot draw over the border
    // or the nearby controls.
    const TRect Inner{SampleRect.left + 1, SampleRect.top + 1, SampleRect.right - 1,
                      SampleRect.bottom - 1};
    // Centres the text. For the 158-wide rectangle from x 176 to 334, a text 60 pixels wide starts
    // at (176 + 334 - 60) / 2 = 225. Text wider than the frame starts left of it and is clipped.
    C->TextRect(Inner, (SampleRect.left + SampleRect.right - Size.cx) / 2,
                (SampleRect.top + SampleRect.bottom - Size.cy) / 2, Text);
}

TFontDialog::TFontDialog(TComponent* AOwner)
    : TCommonDialog(AOwner), FFont(std::make_unique<TFont>()) {}

TFontDialog::~TFontDialog() = default;

// A fresh form is built on each run, so changes to options, limits or font made between calls take
// effect. The dialog's font is overwritten only when RunModal reports success.
bool TFontDialog::Execute() {
    TFontForm Dialog(*this);
    if (!RunModal(Dialog.GetForm())) return false;
    FFont->Assign(Dialog.GetChosen());
    return true;
}

namespace {

// Grid geometry in pixels: 20-pixel swatches every 26 pixels, eight to a row, six basic rows and
// two custom rows.
constexpr int Swatch = 20, SwatchStep = 26, Columns = 8, BasicRows = 6, CustomRows = 2;
// CustomTop is 26 + 6 * 26 + 22 = 204, which leaves room for the custom label at y 186.
constexpr int GridLeft = Margin, BasicTop = 26, CustomTop = BasicTop + BasicRows * SwatchStep + 22;

// The basic colours: eight hues from light to dark in five rows, and a row of greys.
TColor BasicColor(int Index) {
    static constexpr Byte Hues[Columns][3] = {{255, 0, 0},   {255, 128, 0}, {255, 255, 0},
                                              {0, 255, 0},   {0, 255, 255}, {0, 0, 255},
                                              {128, 0, 255}, {255, 0, 255}};
    // Index runs from 0 to 47, eight to a row; row 5, the last, holds the greys.
    const int Row = Index / Columns, Col = Index % Columns;
    if (Row == BasicRows - 1) {
        // Greys run from black in column 0 to white in column 7; column 3 gives 3 * 255 / 7 = 109.
        const int Grey = Col * 255 / (Columns - 1);
        return static_cast<TColor>(RGB(Grey, Grey, Grey));
    }
    // Row 0 mixes the hue with white; rows 1-4 darken it to 100, 75, 50 and 25 percent.
    const auto Channel = [&](int C) {
        const int V = Hues[Col][C];
        // For the hue {255, 128, 0}, row 0 gives (255, 191, 127) and row 3 gives (127, 64, 0).
        return Row == 0 ? (V + 255) / 2 : V * (5 - Row) / 4;
    };
    return static_cast<TColor>(RGB(Channel(0), Channel(1), Channel(2)));
}

TColor HexColor(const String& Text) {
    // Accepts exactly six hex digits as RRGGBB, so "FF8000" gives red 255, green 128 and blue 0.
    // Any other length, or any non-hex character, gives clWhite.
    if (Text.size() != 6 || !std::all_of(Text.begin(), Text.end(), ::isxdigit)) return clWhite;
    const unsigned long V = std::stoul(Text, nullptr, 16);
    return static_cast<TColor>(RGB((V >> 16) & 0xFF, (V >> 8) & 0xFF, V & 0xFF));
}

TRect SwatchRect(int Top, int Index) {
    const int X = GridLeft + (Index % Columns) * SwatchStep;
    const int Y = Top + (Index / Columns) * SwatchStep;
    return TRect{X, Y, X + Swatch, Y + Swatch};
}

}  // namespace

// The colour dialog's form: swatches painted on the form, picked with the mouse.
class TColorDialog::TColorForm {
public:
    explicit TColorForm(TColorDialog& Dialog);
    TForm* GetForm() const { return FForm.get(); }
    TColor GetChosen() const { return FChosen; }

private:
    void Paint();
    void PaintGrid(int Top, const TColor* Colors, int Count);
    void MouseDown(int X, int Y);

    std::unique_ptr<TForm> FForm;
    // Held in the same order SwatchRect lays them out, so PaintGrid and MouseDown index them
    // alike.
    TColor FBasic[Columns * BasicRows];
    TColor FCustom[Columns * CustomRows];
    // Starts at the dialog's colour, which may match no swatch; then no swatch is outlined, but
    // the preview still shows it.
    TColor FChosen;
    // Right of the grid: x runs from 8 + 208 + 8 = 224 to 299, and y from 26 to 86.
    static constexpr TRect PreviewRect{GridLeft + Columns * SwatchStep + 8, 26,
                                       GridLeft + Columns* SwatchStep + 8 + ButtonW, 86};
};

TColorDialog::TColorForm::TColorForm(TColorDialog& Dialog) : FChosen(Dialog.FColor) {
    for (int I = 0; I < Columns * BasicRows; ++I) FBasic[I] = BasicColor(I);
    for (int I = 0; I < Columns * CustomRows; ++I)
        FCustom[I] = HexColor(Dialog.FCustomColors->GetValue("Color" + String(1, char('A' + I))));
    // The client size comes out as 307 wide (299 + 8) and 264 high (204 + 2 * 26 + 8).
    const int Right = PreviewRect.right + Margin;
    FForm = NewDialogForm("Color", Right, CustomTop + CustomRows * SwatchStep + Margin);
    AddLabel(FForm.get(), "&Basic colors:", GridLeft, Margin, nullptr);
    AddLabel(FForm.get(), "&Custom colors:", GridLeft, CustomTop - 18, nullptr);
    // OK and Cancel stack below the preview, from y 98.
    AddOkCancel(FForm.get(), "OK", PreviewRect.left, PreviewRect.bottom + 12);
    FForm->SetOnPaint([this](TObject*) { Paint(); });
    // Only the left button picks a colour; other buttons are ignored.
    FForm->SetOnMouseDown([this](TObject*, TMouseButton Button, TShiftState, int X, int Y) {
        if (Button == mbLeft) MouseDown(X, Y);
    });
}

void TColorDialog::TColorForm::PaintGrid(int Top, const TColor* Colors, int Count) {
    TCanvas* C = FForm->GetCanvas();
    for (int I = 0; I < Count; ++I) {
        const TRect R = SwatchRect(Top, I);
        // Every swatch equal to FChosen is marked. A white choice outlines the last grey and also
        // each custom slot that fell back to white.
        C->GetPen()->SetColor(Colors[I] == FChosen ? clBlack : clBtnShadow);
        C->GetBrush()->SetColor(Colors[I]);
        C->Rectangle(R);
        // The focus rectangle sits 2 pixels outside the swatch, inside the 6-pixel gap to its
        // neighbours.
        if (Colors[I] == FChosen)
            C->DrawFocusRect(TRect{R.left - 2, R.top - 2, R.right + 2, R.bottom + 2});
    }
}

void TColorDialog::TColorForm::Paint() {
    // The grids are painted first and the preview last, so the preview always shows FChosen.
    PaintGrid(BasicTop, FBasic, Columns * BasicRows);
    PaintGrid(CustomTop, FCustom, Columns * CustomRows);
    TCanvas* C = FForm->GetCanvas();
    C->GetPen()->SetColor(clBlack);
    C->GetBrush()->SetColor(FChosen);
    C->Rectangle(PreviewRect);
}

void TColorDialog::TColorForm::MouseDown(int X, int Y) {
    // Swatch rectangles are half-open, so a click in the gap between swatches picks nothing. A hit
    // sets the colour and repaints both the marks and the preview.
    const auto Hit = [&](int Top, const TColor* Colors, int Count) {
        for (int I = 0; I < Count; ++I) {
            const TRect R = SwatchRect(Top, I);
            if (X >= R.left && X < R.right && Y >= R.top && Y < R.bottom) {
                FChosen = Colors[I];
                FForm->Invalidate();
                return true;
            }
        }
        return false;
    };
    // The basic grid is tested first; the custom grid only if the click missed it.
    if (!Hit(BasicTop, FBasic, Columns * BasicRows)) Hit(CustomTop, FCustom, Columns * CustomRows);
}

TColorDialog::TColorDialog(TComponent* AOwner)
    : TCommonDialog(AOwner), FCustomColors(std::make_unique<TStringList>()) {}

TColorDialog::~TColorDialog() = default;

// Only the chosen colour is copied out; the custom colours are read and never written back.
bool TColorDialog::Execute() {
    TColorForm Dialog(*this);
    if (!RunModal(Dialog.GetForm())) return false;
    FColor = Dialog.GetChosen();
    return true;
}
