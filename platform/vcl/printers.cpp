// The printer model and the printer setup dialog.
#include "platform/vcl/printers.h"

#include "platform/classes/published.h"
#include "platform/rtl/format.h"
#include "platform/vcl/commdlg.h"
#include "platform/vcl/commdlg_build.h"

using namespace commdlg;

namespace {

struct TPaper {
    const char* Name;
    Integer Width, Height;  // tenths of a millimetre, portrait
};
constexpr TPaper Papers[] = {
    {"A4", 2100, 2970}, {"Letter", 2159, 2794}, {"Legal", 2159, 3556}, {"A5", 1480, 2100}};
constexpr const char* PrinterNames[] = {"Office Laser", "Colour Inkjet", "Print to File"};

// Looks a paper up by exact name; a name that matches none falls back to the first entry, A4,
// instead of failing.
const TPaper& PaperOf(const String& Name) {
    for (const TPaper& P : Papers)
        if (Name == P.Name) return P;
    return Papers[0];
}

// Converts tenths of a millimetre to dots, with 254 tenths to the inch; the division truncates, so
// A4's 2100 at 300 dpi gives 630000 / 254 = 2480.
Integer Dots(Integer TenthsOfMm, Integer Dpi) {
    return TenthsOfMm * Dpi / 254;
}

}  // namespace

TPrinter::TPrinter()
    : FPrinters(std::make_unique<TStringList>()), FPapers(std::make_unique<TStringList>()) {
    // The printer list takes the order of PrinterNames, so index 0, the default, is its first
    // name.
    for (const char* Name : PrinterNames) FPrinters->Add(Name);
    for (const TPaper& P : Papers) FPapers->Add(P.Name);
}

TPrinter::~TPrinter() = default;

void TPrinter::SetPrinterIndex(Integer Value) {
    // -1 is taken as the first printer; the dialog passes -1 here when its printer list has no
    // selection.
    if (Value == -1) Value = 0;
    if (Value < 0 || Value >= FPrinters->GetCount()) throw EPrinter(SPrinterIndexError);
    FPrinterIndex = Value;
}

void TPrinter::SetPaperName(const String& Value) {
    if (FPapers->IndexOf(Value) < 0) throw EPrinter(Format(SUnknownPaper, {Value}));
    // Stores the list's own entry found by IndexOf rather than the text passed in.
    FPaperName = FPapers->Get(FPapers->IndexOf(Value));
}

Integer TPrinter::GetPageWidth() const {
    const TPaper& P = PaperOf(FPaperName);
    // Landscape takes the paper's height as the width, so A4 landscape is 2970 * 300 / 254 = 3507
    // dots wide.
    return Dots(FOrientation == poPortrait ? P.Width : P.Height, GetDotsPerInch());
}

Integer TPrinter::GetPageHeight() const {
    const TPaper& P = PaperOf(FPaperName);
    return Dots(FOrientation == poPortrait ? P.Height : P.Width, GetDotsPerInch());
}

TPrinter* Printer() {
    // Built on the first call and kept for the rest of the process, so every caller reads and
    // changes one shared choice.
    static TPrinter The;
    return &The;
}

ZYN_PROPERTIES(TPrinterSetupDialog, TCommonDialog) {}

// Shows the current choice and writes printer, paper and orientation back to Printer() only when
// the form is confirmed; Cancel returns false and changes nothing.
bool TPrinterSetupDialog::Execute() {
    TPrinter* P = Printer();
    std::unique_ptr<TForm> Form = NewDialogForm("Print Setup", 340, 120);
    TForm* F = Form.get();
    auto* Names = AddControl<TComboBox>(F, "PrinterName", 80, Margin, 160, EditH);
    Names->SetStyle(csDropDownList);
    Names->SetItems(P->GetPrinters());
    Names->SetItemIndex(P->GetPrinterIndex());
    AddLabel(F, "&Name:", Margin, Margin + 4, Names);
    auto* Paper = AddControl<TComboBox>(F, "PaperSize", 80, 38, 160, EditH);
    Paper->SetStyle(csDropDownList);
    Paper->SetItems(P->GetPapers());
    // IndexOf gives -1 for a name missing from the list, which leaves no paper selected.
    Paper->SetItemIndex(P->GetPapers()->IndexOf(P->GetPaperName()));
    AddLabel(F, "Paper si&ze:", Margin, 42, Paper);
    auto* Portrait = AddControl<TRadioButton>(F, "Portrait", 80, 70, 80, 17);
    Portrait->SetCaption("P&ortrait");
    auto* Landscape = AddControl<TRadioButton>(F, "Landscape", 80, 92, 80, 17);
    Landscape->SetCaption("&Landscape");
    (P->GetOrientation() == poPortrait ? Portrait : Landscape)->SetChecked(true);
    AddOkCancel(F, "OK", 257, Margin);
    F->SetActiveControl(Names);
    if (!RunModal(F)) return false;
    P->SetPrinterIndex(Names->GetItemIndex());
    // With no paper selected the paper name stays as it was.
    if (Paper->GetItemIndex() >= 0) P->SetPaperName(P->GetPapers()->Get(Paper->GetItemIndex()));
    P->SetOrientation(Landscape->GetChecked() ? poLandscape : poPortrait);
    return true;
}
