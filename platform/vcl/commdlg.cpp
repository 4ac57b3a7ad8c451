/*
 * Runs the common dialogs modally and implements the open and save dialogs. Execute builds a
 * TFileForm around the dialog. The form parses the filter, builds its controls at run time and
 * lists the starting folder. On OK it turns the typed names into absolute paths, checks them
 * against the options and writes FileName and Files only once OnCanClose agrees. While the form
 * shows, the dialog's FFolder and FFilterIndex follow the user; Execute restores the filter index
 * on cancel and clears the folder afterwards.
 */
#include "platform/vcl/commdlg.h"

#include <algorithm>
#include <vector>

#include "platform/classes/published.h"
#include "platform/rtl/files.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strings.h"
#include "platform/vcl/application.h"
#include "platform/vcl/commdlg_build.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/stdctrls.h"

using namespace commdlg;

// The defaults registered here match the members' initial values in the header.
ZYN_PROPERTIES(TCommonDialog, TComponent) {
    P.Add("HelpContext", &TCommonDialog::GetHelpContext, &TCommonDialog::SetHelpContext).Default(0);
    P.Add("OnClose", &TCommonDialog::GetOnClose, &TCommonDialog::SetOnClose);
    P.Add("OnShow", &TCommonDialog::GetOnShow, &TCommonDialog::SetOnShow);
}

ZYN_PROPERTIES(TOpenDialog, TCommonDialog) {
    P.Add("DefaultExt", &TOpenDialog::GetDefaultExt, &TOpenDialog::SetDefaultExt);
    P.Add("FileName", &TOpenDialog::GetFileName, &TOpenDialog::SetFileName).Type("TFileName");
    P.Add("Filter", &TOpenDialog::GetFilter, &TOpenDialog::SetFilter);
    P.Add("FilterIndex", &TOpenDialog::GetFilterIndex, &TOpenDialog::SetFilterIndex).Default(1);
    P.Add("InitialDir", &TOpenDialog::GetInitialDir, &TOpenDialog::SetInitialDir);
    // The same set that FOptions starts with.
    P.Add("Options", &TOpenDialog::GetOptions, &TOpenDialog::SetOptions)
        .Default(TOpenOptions{ofHideReadOnly, ofEnableSizing});
    P.Add("Title", &TOpenDialog::GetTitle, &TOpenDialog::SetTitle);
    P.Add("OnCanClose", &TOpenDialog::GetOnCanClose, &TOpenDialog::SetOnCanClose);
    P.Add("OnFolderChange", &TOpenDialog::GetOnFolderChange, &TOpenDialog::SetOnFolderChange);
    P.Add("OnSelectionChange", &TOpenDialog::GetOnSelectionChange,
          &TOpenDialog::SetOnSelectionChange);
    P.Add("OnTypeChange", &TOpenDialog::GetOnTypeChange, &TOpenDialog::SetOnTypeChange);
}

// The save dialog publishes exactly the properties of TOpenDialog.
ZYN_PROPERTIES(TSaveDialog, TOpenDialog) {}

namespace commdlg {

// The caller owns the returned form; every control added later is owned by and parented to it.
std::unique_ptr<TForm> NewDialogForm(const String& Caption, int ClientW, int ClientH) {
    auto Form = std::make_unique<TForm>(Application, 0);
    Form->SetBorderStyle(bsDialog);
    Form->SetCaption(Caption);
    Form->SetClientWidth(ClientW);
    Form->SetClientHeight(ClientH);
    Form->SetPosition(poScreenCenter);
    return Form;
}

// FocusControl lets the label's accelerator (the '&' in Caption) move the focus to Focus.
TLabel* AddLabel(TForm* Form, const String& Caption, int Left, int Top, TWinControl* Focus) {
    auto* Label = new TLabel(Form);
    Label->SetParent(Form);
    Label->SetLeft(Left);
    Label->SetTop(Top);
    Label->SetCaption(Caption);
    Label->SetFocusControl(Focus);
    return Label;
}

TButton* AddButton(TForm* Form, const String& Name, const String& Caption, int Left, int Top,
                   TModalResult Result) {
    auto* Button = AddControl<TButton>(Form, Name, Left, Top, ButtonW, ButtonH);
    Button->SetCaption(Caption);
    Button->SetModalResult(Result);
    return Button;
}

// OK answers Enter and Cancel answers Esc; Cancel sits one button height plus 6 pixels below OK.
// Passing mrNone as OkResult stops OK from closing the form, so its click handler decides.
TButton* AddOkCancel(TForm* Form, const String& OkCaption, int Left, int Top,
                     TModalResult OkResult) {
    TButton* Ok = AddButton(Form, "OK", OkCaption, Left, Top, OkResult);
    Ok->SetDefault(true);
    AddButton(Form, "Cancel", "Cancel", Left, Top + ButtonH + 6, mrCancel)->SetCancel(true);
    return Ok;
}

}  // namespace commdlg

// The form's own OnShow is captured before it is replaced and runs first, then the dialog's
// OnShow. OnClose fires after ShowModal returns, whatever the result; only mrOk counts as a
// confirmation.
bool TCommonDialog::RunModal(TForm* Form) {
    const TNotifyEvent Inner = Form->GetOnShow();
    Form->SetOnShow([this, Inner](TObject* Sender) {
        if (Inner) Inner(Sender);
        Fire(FOnShow);
    });
    const bool Ok = Form->ShowModal() == mrOk;
    Fire(FOnClose);
    return Ok;
}

namespace {

struct TFilterPair {
    String Description;
    std::vector<String> Masks;
};

// Always returns at least one part, each trimmed, so consecutive or trailing delimiters give empty
// parts: "a; b;" splits into "a", "b" and "".
std::vector<String> Split(const String& Text, char Delim) {
    std::vector<String> Parts;
    size_t Start = 0;
    for (;;) {
        const size_t At = Text.find(Delim, Start);
        Parts.push_back(Trim(Text.substr(Start, At == String::npos ? String::npos : At - Start)));
        if (At == String::npos) return Parts;
        Start = At + 1;
    }
}

// "Text (*.txt)|*.txt|All|*": pairs of description and masks; an empty filter lists all.
std::vector<TFilterPair> ParseFilter(const String& Filter) {
    std::vector<TFilterPair> Pairs;
    // One pair with mask "*", so the clamp in TFileForm leaves index 1 and FillList always has
    // masks to match.
    if (Filter.empty()) return {{"", {"*"}}};
    const std::vector<String> Parts = Split(Filter, '|');
    // Parts are taken two at a time, and a trailing description without masks gets "*":
    // "Text|*.txt;*.md|All" gives {"Text", {"*.txt", "*.md"}} and {"All", {"*"}}.
    for (size_t I = 0; I < Parts.size(); I += 2)
        Pairs.push_back({Parts[I], Split(I + 1 < Parts.size() ? Parts[I + 1] : "*", ';')});
    return Pairs;
}

bool MatchesAny(const String& Name, const std::vector<String>& Masks) {
    return std::any_of(Masks.begin(), Masks.end(),
                       [&](const String& Mask) { return MatchesMask(Name, Mask); });
}

// The names typed in the file-name edit: several quoted ones, or the whole text as one.
std::vector<String> TypedNames(const String& Text, bool Multi) {
    // With quotes and multi-select, each quoted run is one untrimmed name and text outside quotes
    // is ignored; an unclosed quote takes the rest. "\"a.txt\" \"b.txt\"" gives a.txt and b.txt.
    // Blank quoted names are dropped, so the result can be empty.
    if (!Multi || Text.find('"') == String::npos) return {Trim(Text)};
    std::vector<String> Names;
    size_t At = 0;
    while ((At = Text.find('"', At)) != String::npos) {
        const size_t End = Text.find('"', At + 1);
        const String Name = Text.substr(At + 1, End == String::npos ? String::npos : End - At - 1);
        if (!Trim(Name).empty()) Names.push_back(Name);
        if (End == String::npos) break;
        At = End + 1;
    }
    return Names;
}

}  // namespace

// The form of a file dialog while it shows; the dialog's FFolder and FFilterIndex follow the
// user, the chosen names go to the dialog only when accepted.
class TOpenDialog::TFileForm {
public:
    explicit TFileForm(TOpenDialog& Dialog);
    TForm* GetForm() const { return FForm.get(); }

private:
    struct TEntry {
        String Name;
        bool Folder;
    };
    void Build();
    void ChangeFolder(const String& Folder);
    void FillFolderChain();
    void FillList();
    void SelectionChanged();
    void ListDblClick();
    void OkClicked();
    // Checks each name as the options ask (asking the user where they say so); false keeps
    // the dialog open.
    bool Validate(std::vector<String>& Paths);
    bool ValidateOne(String& Path);
    void Accept(const std::vector<String>& Paths);
    bool Refuse(const char* Text, const String& Path);
    String Resolve(const String& Name) const;

    // The dialog edited. It outlives the form because Execute holds the form on its stack.
    TOpenDialog& D;
    std::unique_ptr<TForm> FForm;
    TComboBox* FFolders = nullptr;
    TListBox* FList = nullptr;
    TEdit* FName = nullptr;
    TComboBox* FTypes = nullptr;
    TCheckBox* FReadOnly = nullptr;
    // Parsed once; D.FFilterIndex - 1 indexes it.
    std::vector<TFilterPair> FFilters;
    std::vector<TEntry> FEntries;
};

TOpenDialog::TFileForm::TFileForm(TOpenDialog& Dialog) : D(Dialog) {
    FFilters = ParseFilter(D.FFilter);
    // FillList indexes FFilters with this value, so it must be in range: with two pairs, 0 becomes
    // 1 and 5 becomes 2.
    D.FFilterIndex = std::clamp<Integer>(D.FFilterIndex, 1, static_cast<Integer>(FFilters.size()));
    // Build must come first, since ChangeFolder fills the folder combo and the list it creates.
    Build();
    String Start = D.FInitialDir;
    if (Start.empty() || !DirectoryExists(Start)) Start = ExtractFileDir(D.FFileName);
    if (Start.empty() || !DirectoryExists(Start)) Start = GetCurrentDir();
    // Only the name part goes into the edit; the folder shows as the listing.
    FName->SetText(ExtractFileName(D.FFileName));
    ChangeFolder(Start);
}

void TOpenDialog::TFileForm::Build() {
    const String Title =
        !D.FTitle.empty() ? D.FTitle : String(D.IsSave() ? SSaveDialogTitle : SOpenDialogTitle);
    FForm = NewDialogForm(Title, 440, 300);
    TForm* F = FForm.get();
    FFolders = AddControl<TComboBox>(F, "Folder", 80, 8, 352, EditH);
    FFolders->SetStyle(csDropDownList);
    // Picking an ancestor in the chain lists that folder.
    FFolders->SetOnSelect(
        [this](TObject*) { ChangeFolder(FFolders->GetItems()->Get(FFolders->GetItemIndex())); });
    AddLabel(F, D.IsSave() ? "Save &in:" : "Look &in:", Margin, 11, FFolders);
    FList = AddControl<TListBox>(F, "Files", Margin, 36, 424, 170);
    FList->SetMultiSelect(D.FOptions.Contains(ofAllowMultiSelect));
    FList->SetOnClick([this](TObject*) { SelectionChanged(); });
    FList->SetOnDblClick([this](TObject*) { ListDblClick(); });
    FName = AddControl<TEdit>(F, "FileName", 100, 214, 246, EditH);
    AddLabel(F, "File &name:", Margin, 218, FName);
    FTypes = AddControl<TComboBox>(F, "FileType", 100, 245, 246, EditH);
    FTypes->SetStyle(csDropDownList);
    for (const TFilterPair& Pair : FFilters) FTypes->GetItems()->Add(Pair.Description);
    // The combo counts from 0 and FilterIndex from 1, hence the -1 here and the +1 below.
    FTypes->SetItemIndex(D.FFilterIndex - 1);
    // The dialog's FilterIndex and the list are updated before OnTypeChange fires, so the handler
    // sees the new type.
    FTypes->SetOnSelect([this](TObject*) {
        D.FFilterIndex = FTypes->GetItemIndex() + 1;
        FillList();
        D.Fire(D.FOnTypeChange);
    });
    AddLabel(F, "Files of &type:", Margin, 249, FTypes);
    // Because OkResult is mrNone, only OkClicked ends the dialog, through Accept setting mrOk.
    AddOkCancel(F, D.IsSave() ? "&Save" : "&Open", 357, 213, mrNone)->SetOnClick([this](TObject*) {
        OkClicked();
    });
    // Without the check box FReadOnly stays null, and Accept then leaves ofReadOnly alone.
    if (!D.FOptions.Contains(ofHideReadOnly)) {
        FReadOnly = AddControl<TCheckBox>(F, "ReadOnly", 100, 276, 200, 17);
        FReadOnly->SetCaption("Open as &read-only");
        FReadOnly->SetChecked(D.FOptions.Contains(ofReadOnly));
    }
    // The name has the focus and is selected as the dialog shows: typing replaces it.
    F->SetActiveControl(FName);
    F->SetOnShow([this](TObject*) { FName->SelectAll(); });
}

void TOpenDialog::TFileForm::ChangeFolder(const String& Folder) {
    // An absolute path ending in a delimiter, so FillList can append "*" and entry names directly.
    // FFolder is empty on the first call, so OnFolderChange fires once as the dialog opens, after
    // the list is filled.
    const String Next = IncludeTrailingPathDelimiter(ExpandFileName(Folder));
    const bool Changed = Next != D.FFolder;
    D.FFolder = Next;
    FillFolderChain();
    FillList();
    if (Changed) D.Fire(D.FOnFolderChange);
}

void TOpenDialog::TFileForm::FillFolderChain() {
    TStrings* Items = FFolders->GetItems();
    Items->Clear();
    // One item per delimiter, the prefix before it, with the root shown as "/": "/home/a/" gives
    // "/", "/home" and "/home/a". The last item, the folder listed, is selected.
    for (size_t At = 0; (At = D.FFolder.find(PathDelim, At)) != String::npos; ++At)
        Items->Add(At == 0 ? String(1, PathDelim) : D.FFolder.substr(0, At));
    FFolders->SetItemIndex(Items->GetCount() - 1);
}

void TOpenDialog::TFileForm::FillList() {
    std::vector<TEntry> Folders, Files;
    const std::vector<String>& Masks = FFilters[static_cast<size_t>(D.FFilterIndex - 1)].Masks;
    TSearchRec Rec;
    // Loops while FindFirst/FindNext return 0. Folders are listed whatever the mask; files are
    // listed only when a mask of the chosen pair matches.
    for (Integer R = FindFirst(D.FFolder + "*", faDirectory | faReadOnly | faArchive, Rec); R == 0;
         R = FindNext(Rec)) {
        if (Rec.Name == "." || Rec.Name == "..") continue;
        if (Rec.Attr & faDirectory)
            Folders.push_back({Rec.Name, true});
        else if (MatchesAny(Rec.Name, Masks))
            Files.push_back({Rec.Name, false});
    }
    FindClose(Rec);
    // Case-insensitive order, with ties broken case-sensitively so the order is stable: "Readme"
    // sorts before "readme", since 'R' < 'r'.
    const auto ByName = [](const TEntry& A, const TEntry& B) {
        const Integer C = CompareText(A.Name, B.Name);
        return C != 0 ? C < 0 : A.Name < B.Name;
    };
    std::sort(Folders.begin(), Folders.end(), ByName);
    std::sort(Files.begin(), Files.end(), ByName);
    FEntries.clear();
    // ".." is offered everywhere but the root; ChangeFolder's ExpandFileName resolves it.
    if (D.FFolder != String(1, PathDelim)) FEntries.push_back({"..", true});
    FEntries.insert(FEntries.end(), Folders.begin(), Folders.end());
    FEntries.insert(FEntries.end(), Files.begin(), Files.end());
    TStrings* Items = FList->GetItems();
    Items->BeginUpdate();
    Items->Clear();
    // Folders show a trailing delimiter, while FEntries keeps bare names for building paths.
    for (const TEntry& E : FEntries) Items->Add(E.Folder ? E.Name + PathDelim : E.Name);
    Items->EndUpdate();
}

// Only selected files count, never folders. One name goes into the edit plain, several go in
// quoted and space-separated, the form TypedNames reads back. With no file selected the edit keeps
// its text, but OnSelectionChange still fires.
void TOpenDialog::TFileForm::SelectionChanged() {
    std::vector<String> Names;
    for (Integer I = 0; I < static_cast<Integer>(FEntries.size()); ++I) {
        const bool Chosen =
            FList->GetMultiSelect() ? FList->GetSelected(I) : FList->GetItemIndex() == I;
        if (Chosen && !FEntries[static_cast<size_t>(I)].Folder)
            Names.push_back(FEntries[static_cast<size_t>(I)].Name);
    }
    if (Names.size() == 1) FName->SetText(Names[0]);
    if (Names.size() > 1) {
        String Text;
        for (const String& Name : Names) Text += (Text.empty() ? "\"" : " \"") + Name + "\"";
        FName->SetText(Text);
    }
    D.Fire(D.FOnSelectionChange);
}

void TOpenDialog::TFileForm::ListDblClick() {
    const Integer Index = FList->GetItemIndex();
    // The index is -1 when nothing is selected.
    if (Index < 0 || Index >= static_cast<Integer>(FEntries.size())) return;
    const TEntry& E = FEntries[static_cast<size_t>(Index)];
    if (E.Folder)
        ChangeFolder(D.FFolder + E.Name);
    else
        OkClicked();
}

// A name starting with the delimiter is absolute; any other name is relative to the listed folder.
// ExpandFileName then resolves "." and "..".
String TOpenDialog::TFileForm::Resolve(const String& Name) const {
    return ExpandFileName(!Name.empty() && Name[0] == PathDelim ? Name : D.FFolder + Name);
}

void TOpenDialog::TFileForm::OkClicked() {
    // Enter on a folder of the list opens it.
    const Integer Index = FList->GetItemIndex();
    // OK is the default button, so Enter lands here; with the list focused on a folder, Enter
    // enters that folder.
    if (FList->Focused() && Index >= 0 && Index < static_cast<Integer>(FEntries.size()) &&
        FEntries[static_cast<size_t>(Index)].Folder) {
        ChangeFolder(D.FFolder + FEntries[static_cast<size_t>(Index)].Name);
        return;
    }
    const std::vector<String> Names =
        TypedNames(FName->GetText(), D.FOptions.Contains(ofAllowMultiSelect));
    // Nothing typed: the dialog stays as it is.
    if (Names.empty() || Names[0].empty()) return;
    std::vector<String> Paths;
    for (const String& Name : Names) Paths.push_back(Resolve(Name));
    // A folder typed alone opens it.
    if (Paths.size() == 1 && DirectoryExists(Paths[0])) {
        ChangeFolder(Paths[0]);
        FName->SetText("");
        return;
    }
    if (Validate(Paths)) Accept(Paths);
}

bool TOpenDialog::TFileForm::Refuse(const char* Text, const String& Path) {
    // Refuse always returns false, so callers return its result directly.
    MessageDlg(Format(Text, {Path}), mtWarning, TMsgDlgButtons{mbOK}, 0);
    return false;
}

bool TOpenDialog::TFileForm::ValidateOne(String& Path) {
    const TOpenOptions O = D.FOptions;
    // Path is a reference, so Accept receives the extended names. A save dialog extends every name
    // without an extension; an open dialog extends only names that don't exist. With DefaultExt
    // "txt", saving "notes" gives "notes.txt", while opening an existing "Makefile" keeps it.
    if (ExtractFileExt(Path).empty() && !D.FDefaultExt.empty() && (D.IsSave() || !FileExists(Path)))
        Path += "." + D.FDefaultExt;
    // Checked after the extension is added, so it tests the final name.
    const bool Exists = FileExists(Path);
    if ((O.Contains(ofPathMustExist) || O.Contains(ofFileMustExist)) &&
        !DirectoryExists(ExtractFileDir(Path)))
        return Refuse(SPathNotFound, ExtractFileDir(Path));
    if (!Exists && O.Contains(ofFileMustExist)) return Refuse(SFileNotFound, Path);
    if (Exists && O.Contains(ofNoReadOnlyReturn) && (FileGetAttr(Path) & faReadOnly))
        return Refuse(SFileReadOnly, Path);
    // Refusals come before questions. Yes accepts this name; No keeps the dialog open. Returning
    // here skips the create prompt.
    if (Exists && D.IsSave() && O.Contains(ofOverwritePrompt))
        return MessageDlg(Format(SFileExistsReplace, {Path}), mtWarning,
                          TMsgDlgButtons{mbYes, mbNo}, 0) == mrYes;
    if (!Exists && O.Contains(ofCreatePrompt))
        return MessageDlg(Format(SFileCreatePrompt, {Path}), mtConfirmation,
                          TMsgDlgButtons{mbYes, mbNo}, 0) == mrYes;
    return true;
}

bool TOpenDialog::TFileForm::Validate(std::vector<String>& Paths) {
    // all_of stops at the first false, so later names are neither extended nor asked about.
    return std::all_of(Paths.begin(), Paths.end(), [this](String& P) { return ValidateOne(P); });
}

void TOpenDialog::TFileForm::Accept(const std::vector<String>& Paths) {
    // FileName and Files are set before OnCanClose so the handler can inspect them; a refusal
    // restores both and the dialog stays open.
    const String OldName = D.FFileName;
    TStringList OldFiles;
    OldFiles.Assign(D.FFiles.get());
    D.FFileName = Paths[0];
    D.FFiles->Clear();
    for (const String& P : Paths) D.FFiles->Add(P);
    bool CanClose = true;
    if (D.FOnCanClose) D.FOnCanClose(&D, CanClose);
    if (!CanClose) {
        D.FFileName = OldName;
        D.FFiles->Assign(&OldFiles);
        return;
    }
    // The options change only once the choice is accepted.
    if (FReadOnly)
        D.FOptions = FReadOnly->GetChecked() ? D.FOptions + TOpenOptions{ofReadOnly}
                                             : D.FOptions - TOpenOptions{ofReadOnly};
    const String Ext = ExtractFileExt(D.FFileName);
    // Compares case-insensitively with the first file: with DefaultExt "txt", "a.TXT" clears the
    // flag and "a.md" sets it. An empty DefaultExt always clears it.
    const bool Different = !D.FDefaultExt.empty() && !SameText(Ext, "." + D.FDefaultExt);
    D.FOptions = Different ? D.FOptions + TOpenOptions{ofExtensionDifferent}
                           : D.FOptions - TOpenOptions{ofExtensionDifferent};
    // Unless ofNoChangeDir is set, the process's current folder becomes the chosen file's folder.
    if (!D.FOptions.Contains(ofNoChangeDir)) SetCurrentDir(ExtractFileDir(D.FFileName));
    // Ends ShowModal, so RunModal returns true.
    FForm->SetModalResult(mrOk);
}

TOpenDialog::TOpenDialog(TComponent* AOwner)
    : TCommonDialog(AOwner), FFiles(std::make_unique<TStringList>()) {}

TOpenDialog::~TOpenDialog() = default;

bool TOpenDialog::Execute() {
    // The choices made while the dialog shows are undone when it is cancelled.
    const Integer OldFilterIndex = FFilterIndex;
    TFileForm Dialog(*this);
    const bool Ok = RunModal(Dialog.GetForm());
    // This also undoes the clamp done in TFileForm's constructor; on OK the clamped index stays.
    if (!Ok) FFilterIndex = OldFilterIndex;
    // GetFolder is empty outside the dialog, and the next run's first ChangeFolder counts as a
    // change.
    FFolder.clear();
    return Ok;
}
