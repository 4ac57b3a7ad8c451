// The printer model: the printers the session offers and the one chosen, with its paper and
// orientation. Nothing is printed yet; the choice is kept for the process and read back.
//
//   Printer()->SetPrinterIndex(Printer()->GetPrinters()->IndexOf("Office Laser"));
//   Printer()->SetOrientation(poLandscape);
//   Integer Wide = Printer()->GetPageWidth();  // dots at GetDotsPerInch()
#pragma once

#include <memory>

#include "platform/classes/stringlist.h"
#include "platform/classes/typinfo.h"
#include "platform/rtl/exceptions.h"

ZYN_ENUM(TPrinterOrientation, poPortrait, poLandscape);

class EPrinter : public Exception {
public:
    using Exception::Exception;
};

inline constexpr const char* SPrinterIndexError = "Printer index out of range";
inline constexpr const char* SUnknownPaper = "Unknown paper size: %s";

class TPrinter : public TObject {
public:
    TPrinter();
    ~TPrinter() override;

    // The printers' names; the first is the default one.
    TStrings* GetPrinters() const { return FPrinters.get(); }
    // The printer chosen; -1 chooses the default. EPrinter outside the list.
    Integer GetPrinterIndex() const { return FPrinterIndex; }
    void SetPrinterIndex(Integer Value);
    TPrinterOrientation GetOrientation() const { return FOrientation; }
    void SetOrientation(TPrinterOrientation Value) { FOrientation = Value; }
    // The paper sizes the printers take ("A4", "Letter", ...) and the one chosen; EPrinter for
    // a name not in the list.
    TStrings* GetPapers() const { return FPapers.get(); }
    const String& GetPaperName() const { return FPaperName; }
    void SetPaperName(const String& Value);
    // The printable page in dots, following the paper and the orientation.
    Integer GetDotsPerInch() const { return 300; }
    Integer GetPageWidth() const;
    Integer GetPageHeight() const;

private:
    std::unique_ptr<TStringList> FPrinters;
    std::unique_ptr<TStringList> FPapers;
    Integer FPrinterIndex = 0;
    TPrinterOrientation FOrientation = poPortrait;
    String FPaperName = "A4";
};

// The process's printer.
TPrinter* Printer();
