// The application manager's file associations: the list of file types the program opens, its
// registration under HKEY_CLASSES_ROOT, the editor dialog and the macro server through which
// the shell hands a document to the running instance.
#include "platform/classes/published.h"
#include "platform/classes/registry.h"
#include "platform/rtl/files.h"
#include "platform/rtl/strings.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/stdctrls.h"
#include "system/zyntappmanager.h"

// The published properties, with their stored defaults: ApplyOnRun false, Help 0, IconID 0 and
// DDEUniqueName the library's default topic name.
ZYN_PROPERTIES(TZYNAssociations, TPersistent) {
    using C = TZYNAssociations;
    P.Add("Extensions", &C::GetExtensions, &C::SetExtensions);
    P.Add("ApplyOnRun", &C::GetApplyOnRun, &C::SetApplyOnRun).Default(false);
    P.Add("Help", &C::GetHelp, &C::SetHelp).Default(0).Type("THelpContext");
    P.Add("DDEUniqueName", &C::GetDDEUniqueName, &C::SetDDEUniqueName).Default(sZYNDDEUniqueName);
    P.Add("IconID", &C::GetIconID, &C::SetIconID).Default(0);
}

// ---------------------------------------------------------------------------------------------
// The list and the macro syntax

std::vector<TZYNAssociationEntry> ZYNSplitAssociations(const String& List) {
    // Only entries closed by a '|' are taken: "Text:*.txt|Log:*.log" yields a single entry (Name
    // "Text", Association ".txt"), and the unclosed "Log:*.log" is dropped, as is an empty list.
    std::vector<TZYNAssociationEntry> Entries;
    String Rest = List;
    for (Integer Bar = Pos("|", Rest); Bar > 0; Bar = Pos("|", Rest)) {
        const String Entry = Copy(Rest, 1, Bar - 1);
        Rest = Copy(Rest, Bar + 1, Integer(Rest.size()));
        const Integer Colon = Pos(":", Entry);
        TZYNAssociationEntry E;
        // An entry without a colon is a name alone and gets an empty Association, which
        // ZYNIsExtension later rejects.
        E.Name = Colon > 0 ? Copy(Entry, 1, Colon - 1) : Entry;
        E.Association = Colon > 0 ? Copy(Entry, Colon + 1, Integer(Entry.size())) : String();
        // One leading '*' is removed, so "*.txt" and ".txt" both become ".txt"; the registry code
        // below works on the bare extension.
        if (!E.Association.empty() && E.Association[0] == '*') E.Association.erase(0, 1);
        Entries.push_back(std::move(E));
    }
    return Entries;
}

// Only a plain extension may become a key of its own: "*", a path ("a\b") or an empty text
// would rewrite some other key of HKEY_CLASSES_ROOT.
bool ZYNIsExtension(const String& Association) {
    // A lone "." fails the length check; ".tar.gz" fails on its second dot, ".t?t" on the wildcard
    // and ". txt" on the blank, which Byte(C) <= ' ' also rejects along with control characters.
    if (Association.size() < 2 || Association[0] != '.') return false;
    for (char C : Association.substr(1))
        if (C == '.' || C == '\\' || C == '/' || C == '*' || C == '?' || Byte(C) <= ' ')
            return false;
    return true;
}

// [command("argument")] or [command()]: blanks may stand inside the quoted argument (a file
// name may hold them) and nowhere else.
bool ZYNParseMacro(const String& Line, String& Command, String& Argument) {
    // Next() returns '\0' past the end, so each check below fails on a truncated line instead of
    // reading out of range.
    size_t At = 0;
    auto Next = [&]() -> char { return At < Line.size() ? Line[At] : '\0'; };
    if (Next() != '[') return false;
    ++At;
    const size_t Start = At;
    while (At < Line.size() && String("\t ()").find(Line[At]) == String::npos && Line[At] != '\0') ++At;
    if (At == Start) return false;
    Command = Line.substr(Start, At - Start);
    if (Next() != '(') return false;
    ++At;
    Argument.clear();
    // An argument must be quoted: "[open(x)]" leaves Argument empty and fails at the ')' check.
    // The first quote after the opening one ends the argument, so it cannot itself hold a '"'.
    if (Next() == '"') {
        const size_t Close = Line.find('"', At + 1);
        if (Close == String::npos) return false;
        Argument = Line.substr(At + 1, Close - At - 1);
        At = Close + 1;
    }
    if (Next() != ')') return false;
    ++At;
    // Only the character right after ')' is checked, so for "[open("a b.txt")]" the result is true
    // with Command "open" and Argument "a b.txt".
    return Next() == ']';
}

// ---------------------------------------------------------------------------------------------
// TZYNAssociations

TZYNAssociations::TZYNAssociations(TZYNAppManager* AManager) : FManager(AManager) {
    // The designer gets no conversation server, so FServer stays unset and SetDDEUniqueName only
    // stores the name.
    if (FManager->Designing()) return;
    FServer = new TDdeServerConv(nullptr);
    FServer->SetOnExecuteMacro([this](TObject* Sender, TStrings* Msg) { AssociationsMacro(Sender, Msg); });
    FServer->SetOnOpen([this](TObject* Sender) {
        if (FManager->FOnDDEOpen) FManager->FOnDDEOpen(Sender);
    });
    FServer->SetOnClose([this](TObject* Sender) {
        if (FManager->FOnDDEClose) FManager->FOnDDEClose(Sender);
    });
    // The topic is the current FDDEUniqueName; a later SetDDEUniqueName moves the server to the
    // new topic.
    FServer->SetTopic(FDDEUniqueName);
}

TZYNAssociations::~TZYNAssociations() { delete FServer; }

TPersistent* TZYNAssociations::GetOwner() const { return FManager; }

String TZYNAssociations::ExeBase() {
    // The base name is cut at the first dot, so "my.app.exe" gives "my", and a name without a dot
    // is returned whole.
    const String Name = ExtractFileName(Application->GetExeName());
    const Integer Dot = Pos(".", Name);
    return Dot > 0 ? Copy(Name, 1, Dot - 1) : Name;
}

void TZYNAssociations::SetDDEUniqueName(const String& Value) {
    FDDEUniqueName = Value;
    if (FServer) FServer->SetTopic(Value);
}

bool TZYNAssociations::ApplyAll() {
    // Becomes false as soon as an entry is refused as a plain extension; the other entries are
    // still written.
    bool AllWritten = true;
    if (!FManager->Designing()) {
        const String Class = DocumentClass();
        const String Exe = Application->GetExeName();
        TRegIniFile Reg("");
        Reg.SetRootKey(HKEY_CLASSES_ROOT);
        Reg.OpenKey("", false);
        for (const TZYNAssociationEntry& E : ZYNSplitAssociations(FExtensions)) {
            if (!ZYNIsExtension(E.Association)) {
                AllWritten = false;
                continue;
            }
            // The extension's default value names the document class. The class keys below are
            // written again for every accepted entry, each time with the same values.
            Reg.WriteString(E.Association, "", Class);
            Reg.WriteString(Class, "", Application->GetTitle());
            // The icon is given as "exe path,IconID", for example "C:\App\app.exe,0".
            Reg.WriteString(Class + sZYNDefaultIconSuffix, "", Exe + "," + IntToStr(Integer(FIconID)));
            Reg.WriteString(Class + sZYNShellOpenCommand, "", "\"" + Exe + sZYNOpenCommandTail);
            Reg.WriteString(Class + sZYNShellOpenDdeexec, "", sZYNOpenMacro);
            Reg.WriteString(Class + sZYNShellOpenDdeTopic, "", FDDEUniqueName);
        }
        Reg.CloseKey();
    }
    // The shell is told about the change in the designer as well, although nothing was written
    // there.
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST | SHCNF_FLUSH, nullptr, nullptr);
    return !FManager->Designing() && AllWritten;
}

// An extension that another program has taken since is left to it.
bool TZYNAssociations::DeleteAll(const String& List) {
    if (!FManager->Designing()) {
        const String Class = DocumentClass();
        TRegIniFile Reg("");
        Reg.SetRootKey(HKEY_CLASSES_ROOT);
        Reg.OpenKey("", false);
        for (const TZYNAssociationEntry& E : ZYNSplitAssociations(List)) {
            if (!ZYNIsExtension(E.Association)) continue;
            // The value is cleared, not the key deleted, and only where it still names this
            // program's class.
            if (Reg.ReadString(E.Association, "", "") == Class)
                Reg.WriteString(E.Association, "", "");
        }
        Reg.CloseKey();
    }
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST | SHCNF_FLUSH, nullptr, nullptr);
    return !FManager->Designing();
}

String TZYNAssociations::GetAll(const String& List) {
    if (FManager->Designing()) return String();
    const String Class = DocumentClass();
    TRegIniFile Reg("");
    Reg.SetRootKey(HKEY_CLASSES_ROOT);
    Reg.OpenKey("", false);
    // The list counts as this program's only when the class's open command holds this executable's
    // path; otherwise the result is empty.
    const bool Ours = Pos(Application->GetExeName(),
                          Reg.ReadString(Class + sZYNShellOpenCommand, "", "")) > 0;
    String Result;
    for (const TZYNAssociationEntry& E : ZYNSplitAssociations(List)) {
        if (!ZYNIsExtension(E.Association)) continue;
        if (Ours && Reg.ReadString(E.Association, "", "") == Class)
            Result += E.Name + ":*" + E.Association + "|";
    }
    Reg.CloseKey();
    return Result;
}

void TZYNAssociations::AssociationsMacro(TObject*, TStrings* Msg) {
    for (Integer I = 0; I < Msg->GetCount(); ++I) {
        String Command, Argument;
        // Lines that do not parse as a macro are skipped silently.
        if (!ZYNParseMacro(Msg->Get(I), Command, Argument)) continue;
        // "open" is matched in any letter case and goes to OnFileOpen with the file name. Every
        // other command goes to OnDDEMacro with its command and argument.
        if (LowerCase(Command) == "open") {
            if (FManager->FOnFileOpen) FManager->FOnFileOpen(this, Argument);
        } else if (FManager->FOnDDEMacro) {
            FManager->FOnDDEMacro(this, Command, Argument);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The editor

bool TZYNAppManager::ShowAssociations() {
    // The stored list lives under the document class's own key, in the sZYNAssociationsValue
    // value.
    const String Key = "\\" + TZYNAssociations::DocumentClass();
    TRegistry Reg;
    Reg.SetRootKey(HKEY_CLASSES_ROOT);
    String List;
    THelpContext Help = 0;
    if (Designing()) {
        // The designer only looks: it creates no key.
        Reg.OpenKeyReadOnly(Key);
        List = FAssociations->GetExtensions();
    } else {
        // At run time the key is created when missing, so the list can be written back after OK.
        Reg.OpenKey(Key, true);
        // A list never stored (or unreadable) is the one the program was built with.
        try {
            List = Reg.ValueExists(sZYNAssociationsValue) ? Reg.ReadString(sZYNAssociationsValue)
                                                          : FAssociations->GetExtensions();
        } catch (const Exception&) {
            List = FAssociations->GetExtensions();
        }
        // Only entries still registered to this program's class and executable are kept for the
        // dialog.
        List = FAssociations->GetAll(List);
        Help = FAssociations->GetHelp();
    }
    // The listed extensions are released before the dialog opens. The list is then set to the
    // dialog's result or restored on Cancel, and ApplyAssociations runs with it in place, so
    // extensions dropped in the dialog stay unregistered.
    FAssociations->DeleteAll(List);
    bool Accepted = false;
    {
        TZYNAssociationsDlg Dialog(List, Help);
        if (Dialog.ShowModal() == mrOk) {
            FAssociations->SetExtensions(Dialog.GetList());
            // In the designer the key was opened read-only, so the list is kept only in the
            // property.
            if (!Designing()) Reg.WriteString(sZYNAssociationsValue, Dialog.GetList());
            Accepted = true;
        } else {
            FAssociations->SetExtensions(List);
        }
    }
    ApplyAssociations();
    Reg.CloseKey();
    return Accepted;
}

namespace {

template <class T>
T* Place(TWinControl* Parent, TComponent* Owner, int X, int Y, int W, int H) {
    auto* Control = new T(Owner);
    Control->SetParent(Parent);
    Control->SetBounds(X, Y, W, H);
    return Control;
}

constexpr Integer GridRows = 50;

}  // namespace

TZYNAssociationsDlg::TZYNAssociationsDlg(const String& List, THelpContext HelpContext)
    : TForm(Application, 0) {
    SetCaption(sZYNAssociationsCaption);
    SetBorderStyle(bsDialog);
    // Only the system menu icon is shown, without minimize or maximize boxes.
    SetBorderIcons(TBorderIcons{biSystemMenu});
    SetClientWidth(365);
    SetClientHeight(255);
    SetPosition(poScreenCenter);

    // The button panel along the bottom edge.
    auto* Bottom = Place<TPanel>(this, this, 0, 219, 365, 36);
    Bottom->SetBevelOuter(bvNone);
    Bottom->SetCaption("");
    const bool WithHelp = HelpContext != 0;
    // Without a help context, OK and Cancel move right by one slot (200 and 280), so the rightmost
    // position at 280 is always taken.
    auto* Ok = Place<TButton>(Bottom, this, WithHelp ? 120 : 200, 8, 75, 25);
    Ok->SetCaption(sZYNAssocOk);
    Ok->SetModalResult(mrOk);
    auto* Cancel = Place<TButton>(Bottom, this, WithHelp ? 200 : 280, 8, 75, 25);
    Cancel->SetCaption(sZYNCancelButton);
    Cancel->SetModalResult(mrCancel);
    if (WithHelp) {
        auto* Help = Place<TButton>(Bottom, this, 280, 8, 75, 25);
        Help->SetCaption(sZYNHelpButton);
        // The help context travels in the button's Tag, and the click handler reads it from there.
        Help->SetTag(HelpContext);
        Help->SetOnClick([Help](TObject*) { Application->HelpContext(Integer(Help->GetTag())); });
    }

    FGrid = Place<TStringGrid>(this, this, 8, 8, 338, 184);
    FGrid->SetColCount(2);
    FGrid->SetFixedCols(0);
    // Row 0 is the fixed header, so at most 49 entries can be shown or entered; the loop below
    // stops there and drops any further entries.
    FGrid->SetRowCount(GridRows);
    FGrid->SetFixedRows(1);
    FGrid->SetDefaultColWidth(158);
    FGrid->SetDefaultRowHeight(17);
    FGrid->SetOptions(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine,
                                   goRangeSelect, goEditing, goTabs, goAlwaysShowEditor});
    FGrid->SetCells(0, 0, sZYNAssocName);
    FGrid->SetCells(1, 0, sZYNAssocAssociation);
    // The rows show the associations as stored, with their '*'.
    String Rest = List;
    Integer Row = 1;
    // Row advances together with Bar, so each '|'-closed entry fills exactly one row, and an
    // unclosed tail is not shown.
    for (Integer Bar = Pos("|", Rest); Bar > 0 && Row < GridRows; Bar = Pos("|", Rest), ++Row) {
        const String Entry = Copy(Rest, 1, Bar - 1);
        Rest = Copy(Rest, Bar + 1, Integer(Rest.size()));
        const Integer Colon = Pos(":", Entry);
        FGrid->SetCells(0, Row, Colon > 0 ? Copy(Entry, 1, Colon - 1) : Entry);
        FGrid->SetCells(1, Row, Colon > 0 ? Copy(Entry, Colon + 1, Integer(Entry.size())) : "");
    }
    SetActiveControl(FGrid);
}

String TZYNAssociationsDlg::GetList() const {
    String List;
    // Rows with an empty name are skipped. The association text is taken exactly as typed, with or
    // without its '*', and each entry ends with the '|' that ZYNSplitAssociations needs.
    for (Integer Row = 1; Row < FGrid->GetRowCount(); ++Row)
        if (!FGrid->GetCells(0, Row).empty())
            List += FGrid->GetCells(0, Row) + ":" + FGrid->GetCells(1, Row) + "|";
    return List;
}
