// The class library's common dialogs: components whose Execute shows a modal form of the model
// (built at run time, like the message dialogs) and returns true when the user confirmed.
// Cancel, Esc or closing the window returns false and leaves every property as it was.
//
//   TOpenDialog Open(Form);
//   Open.SetFilter("Text files (*.txt)|*.txt|All files (*)|*");
//   Open.SetInitialDir("/home/ann/notes");
//   if (Open.Execute()) Memo->GetLines()->LoadFromFile(Open.GetFileName());
//
//   TFontDialog Fonts(Form);
//   Fonts.GetFont()->Assign(Memo->GetFont());
//   if (Fonts.Execute()) Memo->SetFont(Fonts.GetFont());
#pragma once

#include <memory>

#include "platform/classes/stringlist.h"
#include "platform/classes/typinfo.h"
#include "platform/rtl/tset.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/graphics.h"

// What every common dialog has: the events around its window.
class TCommonDialog : public TComponent {
    ZYN_PUBLISHED
public:
    explicit TCommonDialog(TComponent* AOwner) : TComponent(AOwner) {}

    // Shows the dialog modally; true when the user confirmed a choice.
    virtual bool Execute() = 0;
    Integer GetHelpContext() const { return FHelpContext; }
    void SetHelpContext(Integer Value) { FHelpContext = Value; }
    // OnShow fires once the dialog's window shows, OnClose once it is gone.
    TNotifyEvent GetOnShow() const { return FOnShow; }
    void SetOnShow(TNotifyEvent Value) { FOnShow = std::move(Value); }
    TNotifyEvent GetOnClose() const { return FOnClose; }
    void SetOnClose(TNotifyEvent Value) { FOnClose = std::move(Value); }

protected:
    // Shows Form modally with the OnShow and OnClose events; true for mrOk.
    bool RunModal(TForm* Form);
    void Fire(const TNotifyEvent& Event) {
        if (Event) Event(this);
    }

private:
    Integer FHelpContext = 0;
    TNotifyEvent FOnShow;
    TNotifyEvent FOnClose;
};

ZYN_ENUM(TOpenOption, ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp,
         ofNoValidate, ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist, ofFileMustExist,
         ofCreatePrompt, ofShareAware, ofNoReadOnlyReturn, ofNoTestFileCreate, ofNoNetworkButton,
         ofNoLongNames, ofOldStyleDialog, ofNoDereferenceLinks, ofEnableIncludeNotify,
         ofEnableSizing);
using TOpenOptions = TSet<TOpenOption>;

// The texts of the file dialogs.
inline constexpr const char* SOpenDialogTitle = "Open";
inline constexpr const char* SSaveDialogTitle = "Save As";
inline constexpr const char* SFileNotFound =
    "%s\nFile not found.\nPlease verify the correct file name was given.";
inline constexpr const char* SPathNotFound =
    "%s\nPath does not exist.\nPlease verify the correct path was given.";
inline constexpr const char* SFileExistsReplace = "%s already exists.\nDo you want to replace it?";
inline constexpr const char* SFileCreatePrompt = "%s\nThis file does not exist.\nCreate the file?";
inline constexpr const char* SFileReadOnly =
    "%s\nThis file exists and is read-only.\nUse a different file name.";

// Picks one or more existing files: a list of the folder's entries (folders first, then the
// files the chosen filter matches), the folder chain, a file-name edit and a file-type combo.
class TOpenDialog : public TCommonDialog {
    ZYN_PUBLISHED
public:
    explicit TOpenDialog(TComponent* AOwner);
    ~TOpenDialog() override;

    bool Execute() override;
    // The file chosen (the first with ofAllowMultiSelect), an absolute path with '/'.
    const String& GetFileName() const { return FFileName; }
    void SetFileName(const String& Value) { FFileName = Value; }
    // Every file chosen, absolute paths in the order given.
    TStrings* GetFiles() const { return FFiles.get(); }
    // The folder listed first; empty: the folder of FileName, else the current folder.
    const String& GetInitialDir() const { return FInitialDir; }
    void SetInitialDir(const String& Value) { FInitialDir = Value; }
    // Pairs of description and masks: "Text files (*.txt)|*.txt|All files (*)|*"; masks of a
    // pair are separated by ';'. An empty filter lists every file.
    const String& GetFilter() const { return FFilter; }
    void SetFilter(const String& Value) { FFilter = Value; }
    // The pair shown, from 1; the user's choice comes back here.
    Integer GetFilterIndex() const { return FFilterIndex; }
    void SetFilterIndex(Integer Value) { FFilterIndex = Value; }
    // Appended (after a dot) to a name typed without extension; without a dot in front.
    const String& GetDefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const String& Value) { FDefaultExt = Value; }
    // The window's title; empty: "Open" or "Save As".
    const String& GetTitle() const { return FTitle; }
    void SetTitle(const String& Value) { FTitle = Value; }
    TOpenOptions GetOptions() const { return FOptions; }
    void SetOptions(TOpenOptions Value) { FOptions = Value; }

    // Asked before the dialog accepts a choice; CanClose = false keeps it open.
    TCloseQueryEvent GetOnCanClose() const { return FOnCanClose; }
    void SetOnCanClose(TCloseQueryEvent Value) { FOnCanClose = std::move(Value); }
    // The folder listed changed (the dialog's folder is GetFolder meanwhile).
    TNotifyEvent GetOnFolderChange() const { return FOnFolderChange; }
    void SetOnFolderChange(TNotifyEvent Value) { FOnFolderChange = std::move(Value); }
    TNotifyEvent GetOnSelectionChange() const { return FOnSelectionChange; }
    void SetOnSelectionChange(TNotifyEvent Value) { FOnSelectionChange = std::move(Value); }
    TNotifyEvent GetOnTypeChange() const { return FOnTypeChange; }
    void SetOnTypeChange(TNotifyEvent Value) { FOnTypeChange = std::move(Value); }
    // While the dialog shows: the folder listed (with a trailing '/').
    const String& GetFolder() const { return FFolder; }

protected:
    // Whether this is the save dialog: its button, title and checks differ.
    virtual bool IsSave() const { return false; }

private:
    class TFileForm;
    String FFileName;
    std::unique_ptr<TStringList> FFiles;
    String FInitialDir;
    String FFilter;
    Integer FFilterIndex = 1;
    String FDefaultExt;
    String FTitle;
    TOpenOptions FOptions{ofHideReadOnly, ofEnableSizing};
    String FFolder;
    TCloseQueryEvent FOnCanClose;
    TNotifyEvent FOnFolderChange;
    TNotifyEvent FOnSelectionChange;
    TNotifyEvent FOnTypeChange;
};

// Picks a name to save under: the open dialog with "&Save", DefaultExt appended to a name
// without extension, and with ofOverwritePrompt a question before an existing file is chosen.
class TSaveDialog : public TOpenDialog {
    ZYN_PUBLISHED
public:
    using TOpenDialog::TOpenDialog;

protected:
    bool IsSave() const override { return true; }
};

ZYN_ENUM(TFontDialogOption, fdAnsiOnly, fdTrueTypeOnly, fdEffects, fdFixedPitchOnly,
         fdForceFontExist, fdNoFaceSel, fdNoOEMFonts, fdNoSimulations, fdNoSizeSel, fdNoStyleSel,
         fdNoVectorFonts, fdShowHelp, fdWysiwyg, fdLimitSize, fdScalableOnly, fdApplyButton);
using TFontDialogOptions = TSet<TFontDialogOption>;

// The font families the model draws (its FreeType fonts), as the font dialog lists them.
inline constexpr const char* SFontFamilies[] = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"};

// Picks a font: family, style, size and, with fdEffects, underline, strike-out and colour,
// with a sample drawn in the font as it is chosen.
class TFontDialog : public TCommonDialog {
    ZYN_PUBLISHED
public:
    explicit TFontDialog(TComponent* AOwner);
    ~TFontDialog() override;

    bool Execute() override;
    // The font shown first and the one chosen (the dialog keeps its own; Assign copies in).
    TFont* GetFont() const { return FFont.get(); }
    void SetFont(TFont* Value) { FFont->Assign(Value); }
    // With fdLimitSize only sizes in MinFontSize..MaxFontSize are listed (0: no bound).
    Integer GetMinFontSize() const { return FMinFontSize; }
    void SetMinFontSize(Integer Value) { FMinFontSize = Value; }
    Integer GetMaxFontSize() const { return FMaxFontSize; }
    void SetMaxFontSize(Integer Value) { FMaxFontSize = Value; }
    TFontDialogOptions GetOptions() const { return FOptions; }
    void SetOptions(TFontDialogOptions Value) { FOptions = Value; }

private:
    class TFontForm;
    std::unique_ptr<TFont> FFont;
    Integer FMinFontSize = 0;
    Integer FMaxFontSize = 0;
    TFontDialogOptions FOptions{fdEffects};
};

ZYN_ENUM(TColorDialogOption, cdFullOpen, cdPreventFullOpen, cdShowHelp, cdSolidColor, cdAnyColor);
using TColorDialogOptions = TSet<TColorDialogOption>;

// Picks a colour with the mouse from a grid of basic colours and the custom ones.
class TColorDialog : public TCommonDialog {
    ZYN_PUBLISHED
public:
    explicit TColorDialog(TComponent* AOwner);
    ~TColorDialog() override;

    bool Execute() override;
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    // Up to 16 lines "ColorA=RRGGBB" .. "ColorP=RRGGBB" (hex red, green, blue); a missing or
    // unreadable one shows white.
    TStrings* GetCustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(TStrings* Value) { FCustomColors->Assign(Value); }
    TColorDialogOptions GetOptions() const { return FOptions; }
    void SetOptions(TColorDialogOptions Value) { FOptions = Value; }

private:
    class TColorForm;
    TColor FColor = clBlack;
    std::unique_ptr<TStringList> FCustomColors;
    TColorDialogOptions FOptions;
};

// Chooses the printer, paper and orientation of the printer model (printers.h); OK applies
// them to Printer().
class TPrinterSetupDialog : public TCommonDialog {
    ZYN_PUBLISHED
public:
    using TCommonDialog::TCommonDialog;
    bool Execute() override;
};
