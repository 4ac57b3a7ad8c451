// The file-operation engine: reads the name lists, expands masks, asks the user, shows the
// progress and the errors, and runs each item through the file-system steps.
#include "platform/shell/fileoperation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/rtl/files.h"
#include "platform/rtl/strings.h"
#include "platform/shell/fileoperation_internal.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/recyclebin.h"
#include "platform/win32/shellapi.h"
#include "platform/win32/winerror.h"

namespace {

// Reads names that each end in a null, with an empty name ending the list: "a\0b\0\0" gives {"a",
// "b"}, and a null pointer gives none.
std::vector<String> SplitList(LPCSTR List) {
    std::vector<String> Names;
    for (const char* P = List; P && *P; P += std::strlen(P) + 1) Names.emplace_back(P);
    return Names;
}

bool HasMask(const String& Path) {
    const String Name = ExtractFileName(Path);
    return Name.find_first_of("*?") != String::npos;
}

String FolderOf(const String& Path) {
    const size_t Slash = Path.rfind('/');
    // "/a/b" gives "/a", "/a" gives "/", and a name with no slash also gives "/".
    return Slash == 0 || Slash == String::npos ? String("/") : Path.substr(0, Slash);
}

String Join(const String& Folder, const String& Name) {
    // Avoids a doubled slash when the folder is the root.
    return Folder == "/" ? "/" + Name : Folder + "/" + Name;
}

// Uses lstat, so a link exists even when its target does not.
bool Exists(const String& Path, struct stat* St = nullptr) {
    struct stat Own {};
    return ::lstat(Path.c_str(), St ? St : &Own) == 0;
}

// A folder, or a link to one (where a target goes).
bool IsFolder(const String& Path) {
    struct stat St {};
    return ::stat(Path.c_str(), &St) == 0 && S_ISDIR(St.st_mode);
}

// A folder itself, not a link to one (what is copied, moved or merged as a tree).
bool IsTree(const String& Path) {
    struct stat St {};
    return ::lstat(Path.c_str(), &St) == 0 && S_ISDIR(St.st_mode);
}

// "Copy of x", then "Copy (2) of x", ... : the first that is free in the target's folder.
String CopyName(const String& Target) {
    // Probes until a name is free, with no upper bound: for "/d/x" it tries "/d/Copy of x", then
    // "/d/Copy (2) of x".
    const String Folder = FolderOf(Target), Name = ExtractFileName(Target);
    for (int N = 1;; ++N) {
        const String Try =
            Join(Folder, (N == 1 ? String("Copy of ") : "Copy (" + IntToStr(N) + ") of ") + Name);
        if (!Exists(Try)) return Try;
    }
}

struct TTexts {
    const char* Verb;    // "copy"
    const char* Title;   // default progress title
    const char* Error;   // caption of the error box
};

// Any code other than move, copy or delete gets the rename texts; Run refuses out-of-range codes
// before any text is used.
TTexts TextsOf(UINT Function) {
    switch (Function) {
    case FO_MOVE: return {"move", "Moving...", "Error Moving File or Folder"};
    case FO_COPY: return {"copy", "Copying...", "Error Copying File or Folder"};
    case FO_DELETE: return {"delete", "Deleting...", "Error Deleting File or Folder"};
    default: return {"rename", "Renaming...", "Error Renaming File or Folder"};
    }
}

// One operation per call. It keeps a reference to the caller's struct and writes back
// fAnyOperationsAborted and hNameMappings; FDone and FTotal feed the progress, and FMappings
// collects the names chosen under FOF_RENAMEONCOLLISION.
class TOperation {
public:
    explicit TOperation(SHFILEOPSTRUCTA& Op) : FOp(Op), FTexts(TextsOf(Op.wFunc)) {}
    int Run();

private:
    int Ask(const String& Text, const char* Caption, UINT Buttons);
    Integer Fail(Integer Code, const String& Path);
    Integer Expand(const std::vector<String>& Names, std::vector<String>& Items);
    bool Progress(const String& Path);

    int Delete(const std::vector<String>& Items);
    int Rename(const std::vector<String>& Sources, const std::vector<String>& Targets);
    int Transfer(const std::vector<String>& Items, const std::vector<String>& Targets);
    Integer TransferOne(const String& Source, String Target);
    Integer Collision(const String& Source, String& Target, bool& Replace, bool& Skip);
    Integer Move(const String& Source, const String& Target, bool Replace);
    Integer MoveInto(const String& Source, const String& Target);
    Integer MakeTargetFolder(const String& Folder);
    void Notify(LONG Event, const String& Path, const String& Other = String());
    void Skipped() { FOp.fAnyOperationsAborted = TRUE; }

    SHFILEOPSTRUCTA& FOp;
    TTexts FTexts;
    std::unique_ptr<TZynFileProgress> FProgress;
    std::vector<std::pair<String, String>> FMappings;
    int FDone = 0, FTotal = 0;
    bool FMasked = false;  // a source named a mask
};

int TOperation::Ask(const String& Text, const char* Caption, UINT Buttons) {
    // FOF_NOCONFIRMATION answers yes to every question, including replacing files, merging folders
    // and making target folders.
    if (FOp.fFlags & FOF_NOCONFIRMATION) return IDYES;
    const int Answer = MessageBox(FOp.hwnd, Text.c_str(), Caption, Buttons | MB_ICONQUESTION);
    // A box nobody could answer counts as cancelled, never as consent.
    return Answer == IDYES || Answer == IDNO ? Answer : IDCANCEL;
}

Integer TOperation::Fail(Integer Code, const String& Path) {
    // A cancel shows no box and only marks the operation aborted. Other codes show "Cannot <verb>
    // <name>: <message>" unless FOF_NOERRORUI is set. Every code is passed back, so callers can
    // return Fail(...) directly.
    if (Code == ERROR_CANCELLED) {
        FOp.fAnyOperationsAborted = TRUE;
        return Code;
    }
    if (!(FOp.fFlags & FOF_NOERRORUI)) {
        const String Text = String("Cannot ") + FTexts.Verb + " " + ExtractFileName(Path) + ": " +
                            SysErrorMessage(Code);
        MessageBox(FOp.hwnd, Text.c_str(), FTexts.Error, MB_OK | MB_ICONHAND);
    }
    return Code;
}

// The items the names stand for; a mask in the last component lists its folder.
Integer TOperation::Expand(const std::vector<String>& Names, std::vector<String>& Items) {
    for (const String& Name : Names) {
        const String Path = ZynAbsolutePath(Name);
        // The root is always refused, and the first failing name ends the expansion with its
        // error.
        if (Path == "/") return Fail(ERROR_INVALID_PARAMETER, Path);
        FMasked = FMasked || HasMask(Path);
        if (!HasMask(Path)) {
            // A name given outright must exist, while a mask that matches nothing simply adds no
            // items.
            if (!Exists(Path)) return Fail(ERROR_FILE_NOT_FOUND, Path);
            Items.push_back(Path);
            continue;
        }
        const String Folder = FolderOf(Path), Mask = ExtractFileName(Path);
        // IsFolder follows links, so a mask may sit in a linked folder.
        if (!IsFolder(Folder)) return Fail(ERROR_PATH_NOT_FOUND, Folder);
        TSearchRec Found;
        for (Integer R = FindFirst(Join(Folder, Mask), faAnyFile, Found); R == 0; R = FindNext(Found)) {
            if (Found.Name == "." || Found.Name == "..") continue;
            const String Item = Join(Folder, Found.Name);
            // FOF_FILESONLY drops folders only from what a mask finds, not from names given
            // outright.
            if ((FOp.fFlags & FOF_FILESONLY) && IsFolder(Item)) continue;
            Items.push_back(Item);
        }
        FindClose(Found);
    }
    return 0;
}

bool TOperation::Progress(const String& Path) {
    // True means go on; without a progress object nothing can cancel.
    return !FProgress || FProgress->Update(ExtractFileName(Path), FDone, FTotal);
}

void TOperation::Notify(LONG Event, const String& Path, const String& Other) {
    SHChangeNotify(Event, SHCNF_PATHA, Path.c_str(), Other.empty() ? nullptr : Other.c_str());
}

int TOperation::Run() {
    // The outputs are cleared first, so every early return leaves them reset.
    FOp.fAnyOperationsAborted = FALSE;
    FOp.hNameMappings = nullptr;
    if (FOp.wFunc < FO_MOVE || FOp.wFunc > FO_RENAME) return ERROR_INVALID_PARAMETER;
    const std::vector<String> Sources = SplitList(FOp.pFrom);
    const std::vector<String> Targets = SplitList(FOp.pTo);
    if (Sources.empty()) return ERROR_INVALID_PARAMETER;
    if (FOp.wFunc != FO_DELETE && Targets.empty()) return ERROR_INVALID_PARAMETER;
    const String Title = FOp.lpszProgressTitle && *FOp.lpszProgressTitle
                             ? String(FOp.lpszProgressTitle) : String(FTexts.Title);
    // The progress object is made before the rename branch, so renames report through it too; its
    // two flags follow FOF_SILENT and FOF_SIMPLEPROGRESS.
    FProgress = std::make_unique<TZynFileProgress>(FOp.hwnd, Title, !(FOp.fFlags & FOF_SILENT),
                                                   !(FOp.fFlags & FOF_SIMPLEPROGRESS));
    // Renames expand no masks and follow none of the delete or transfer rules below.
    if (FOp.wFunc == FO_RENAME) return Rename(Sources, Targets);
    std::vector<String> Items;
    if (FOp.fFlags & FOF_MULTIDESTFILES && FOp.wFunc != FO_DELETE) {
        // One target per source: masks would make the pairs ambiguous.
        if (Targets.size() != Sources.size()) return ERROR_INVALID_PARAMETER;
        for (const String& S : Sources)
            if (HasMask(S)) return ERROR_INVALID_PARAMETER;
    }
    // Expansion runs after the pairing checks, so FTotal counts the expanded items, not the names.
    if (Integer Error = Expand(Sources, Items)) return Error;
    FTotal = static_cast<int>(Items.size());
    int Result = FOp.wFunc == FO_DELETE ? Delete(Items) : Transfer(Items, Targets);
    // A cancel that the steps did not report but the progress window recorded still ends as
    // ERROR_CANCELLED.
    if (Result == 0 && FProgress->Cancelled()) Result = Fail(ERROR_CANCELLED, String());
    if ((FOp.fFlags & FOF_WANTMAPPINGHANDLE) && !FMappings.empty()) {
        // The caller owns the result: the header and the array come from new and the paths from
        // strdup, which matches what SHFreeNameMappings releases. The lengths exclude the null.
        auto* Header = new SHNAMEMAPPINGHEADER{static_cast<UINT>(FMappings.size()),
                                               new SHNAMEMAPPINGA[FMappings.size()]};
        for (size_t I = 0; I < FMappings.size(); ++I) {
            SHNAMEMAPPINGA& M = Header->lpSHNameMapping[I];
            M.pszOldPath = strdup(FMappings[I].first.c_str());
            M.pszNewPath = strdup(FMappings[I].second.c_str());
            M.cchOldPath = static_cast<int>(FMappings[I].first.size());
            M.cchNewPath = static_cast<int>(FMappings[I].second.size());
        }
        FOp.hNameMappings = Header;
    }
    return Result;
}

int TOperation::Delete(const std::vector<String>& Items) {
    // No items, as when a mask matches nothing, asks nothing and succeeds.
    if (Items.empty()) return 0;
    const bool Undo = FOp.fFlags & FOF_ALLOWUNDO;
    String Text, Caption;
    if (Items.size() == 1) {
        const String Name = "'" + ExtractFileName(Items[0]) + "'";
        Caption = IsFolder(Items[0]) ? "Confirm Folder Delete" : "Confirm File Delete";
        Text = Undo ? "Are you sure you want to send " + Name + " to the Trash?"
                    : "Are you sure you want to permanently delete " + Name + "?";
    } else {
        const String Count = IntToStr(static_cast<Integer>(Items.size()));
        Caption = "Confirm Multiple File Delete";
        Text = Undo ? "Are you sure you want to send these " + Count + " items to the Trash?"
                    : "Are you sure you want to permanently delete these " + Count + " items?";
    }
    // One question covers all items; declining marks the operation aborted but still returns 0.
    if (Ask(Text, Caption.c_str(), MB_YESNO) != IDYES) {
        Skipped();
        return 0;
    }
    for (const String& Item : Items) {
        if (!Progress(Item)) return Fail(ERROR_CANCELLED, Item);
        // The kind is read before removal because the path is gone afterwards; it selects the
        // notification.
        const bool Folder = IsTree(Item);
        // With FOF_ALLOWUNDO the item goes to the trash, otherwise ZynRemoveTree removes it; the
        // first error stops the loop and items already removed stay removed.
        const Integer Error = Undo ? ZynMoveToTrash(Item) : ZynRemoveTree(Item);
        if (Error) return Fail(Error, Item);
        Notify(Folder ? SHCNE_RMDIR : SHCNE_DELETE, Item);
        ++FDone;
    }
    return 0;
}

int TOperation::Rename(const std::vector<String>& Sources, const std::vector<String>& Targets) {
    // Sources and targets pair by index, so the counts must match.
    if (Sources.size() != Targets.size()) return ERROR_INVALID_PARAMETER;
    FTotal = static_cast<int>(Sources.size());
    for (size_t I = 0; I < Sources.size(); ++I) {
        if (HasMask(Sources[I])) return ERROR_INVALID_PARAMETER;
        const String Source = ZynAbsolutePath(Sources[I]);
        // A bare name stays in the source's folder; a path must name that same folder.
        const String Target = Targets[I].find('/') == String::npos
                                  ? Join(FolderOf(Source), Targets[I])
                                  : ZynAbsolutePath(Targets[I]);
        // The new name comes from the target as given: for source "/home/a/x", both "y" and
        // "/home/a/y" give "y", while "/home/b/y" fails below because its folder differs.
        const String NewName = ExtractFileName(Targets[I]);
        if (NewName.empty() || NewName == "." || NewName == ".." || HasMask(NewName))
            return Fail(ERROR_INVALID_NAME, Targets[I]);
        if (FolderOf(Target) != FolderOf(Source)) return Fail(ERROR_INVALID_PARAMETER, Source);
        if (!Exists(Source)) return Fail(ERROR_FILE_NOT_FOUND, Source);
        if (!Progress(Source)) return Fail(ERROR_CANCELLED, Source);
        // Renaming to the same path does nothing and is not counted in FDone.
        if (Target == Source) continue;
        if (Integer Error = ZynRenameNoReplace(Source, Target)) return Fail(Error, Source);
        Notify(SHCNE_RENAMEITEM, Source, Target);
        ++FDone;
    }
    return 0;
}

// Makes a missing target folder (and its parents), asking first unless told not to.
Integer TOperation::MakeTargetFolder(const String& Folder) {
    // An existing folder, or a link to one, needs nothing.
    if (IsFolder(Folder)) return 0;
    if (!(FOp.fFlags & FOF_NOCONFIRMMKDIR)) {
        const String Text = "The folder '" + Folder + "' does not exist.\n\nDo you want to create it?";
        if (Ask(Text, "Confirm Create Folder", MB_YESNO) != IDYES) {
            Skipped();
            // The refusal is returned without Fail, so no error box appears; callers treat it as a
            // skipped item.
            return ERROR_CANCELLED;
        }
    }
    // ForceDirectories also makes missing parents, yet only Folder itself is notified.
    if (!ForceDirectories(Folder)) return Fail(ZynErrnoToWin32(errno), Folder);
    Notify(SHCNE_MKDIR, Folder);
    return 0;
}

int TOperation::Transfer(const std::vector<String>& Items, const std::vector<String>& Targets) {
    // With FOF_MULTIDESTFILES each item pairs with the target of the same index.
    if (FOp.fFlags & FOF_MULTIDESTFILES) {
        for (size_t I = 0; I < Items.size(); ++I) {
            String Target = ZynAbsolutePath(Targets[I]);
            // An existing folder target takes the item inside it, unless it is the item itself,
            // which is then treated as the new name and handled by Collision; any other target's
            // folder is made if needed.
            if (IsFolder(Target) && !ZynSameFile(Target, Items[I])) {
                Target = Join(Target, ExtractFileName(Items[I]));
            } else if (Integer Error = MakeTargetFolder(FolderOf(Target))) {
                if (Error == ERROR_CANCELLED) continue;  // the user chose not to make it
                return Error;
            }
            if (Integer Error = TransferOne(Items[I], Target)) return Error;
        }
        return 0;
    }
    // Without FOF_MULTIDESTFILES there must be exactly one target.
    if (Targets.size() != 1) return ERROR_INVALID_PARAMETER;
    const String Dest = ZynAbsolutePath(Targets[0]);
    // Several items or a mask always go into a folder; a lone item named outright goes into one
    // only when the target ends with '/'.
    const bool Single = Items.size() == 1 && !FMasked;
    const bool AsFolder = !Single || Targets[0].back() == '/';
    // An existing folder takes every item inside it: copying "a.txt" to the folder "/x" gives
    // "/x/a.txt".
    if (IsFolder(Dest)) {
        for (const String& Item : Items)
            if (Integer Error = TransferOne(Item, Join(Dest, ExtractFileName(Item)))) return Error;
        return 0;
    }
    // An existing non-folder cannot take items as a folder, so this fails with ERROR_DIRECTORY and
    // its error box.
    if (Exists(Dest) && AsFolder) return Fail(ERROR_DIRECTORY, Dest);
    if (Items.empty()) return 0;
    // A single item to a name that is no folder: the item gets that name.
    const Integer Made = MakeTargetFolder(AsFolder ? Dest : FolderOf(Dest));
    // Declining to make the folder ends with 0, as a skip, while a real failure is returned.
    if (Made) return Made == ERROR_CANCELLED ? 0 : Made;
    // One "a.txt" to "/x/b.txt" makes "/x" if needed and gives "/x/b.txt"; two items to a missing
    // "/x/new" make "/x/new" and put both inside it.
    if (!AsFolder) return TransferOne(Items[0], Dest);
    for (const String& Item : Items)
        if (Integer Error = TransferOne(Item, Join(Dest, ExtractFileName(Item)))) return Error;
    return 0;
}

// What to do when Target exists: another name, replace, merge, skip or fail.
Integer TOperation::Collision(const String& Source, String& Target, bool& Replace, bool& Skip) {
    struct stat S {}, T {};
    // A free target needs no decision.
    if (!Exists(Target, &T)) return 0;
    ::lstat(Source.c_str(), &S);
    // This is tested before the same-file check, so copying an item onto itself makes "Copy of
    // ..." beside it; each pair is recorded for the mapping handle.
    if (FOp.fFlags & FOF_RENAMEONCOLLISION) {
        const String Renamed = CopyName(Target);
        FMappings.emplace_back(Source, Renamed);
        Target = Renamed;
        return 0;
    }
    if (ZynSameFile(Source, Target)) return ERROR_FILE_EXISTS;
    // Source was read with lstat, so a link counts as a non-folder; a folder meeting a file of the
    // same name, or the reverse, fails with ERROR_ALREADY_EXISTS.
    const bool FolderS = S_ISDIR(S.st_mode), FolderT = S_ISDIR(T.st_mode);
    if (FolderS != FolderT) return ERROR_ALREADY_EXISTS;
    const String Name = "'" + ExtractFileName(Target) + "'";
    const String Text =
        FolderS ? "This folder already contains a folder named " + Name +
                      ".\n\nIf the files in the existing folder have the same name as files in "
                      "the folder you are moving or copying, they will be replaced. Do you "
                      "still want to move or copy the folder?"
                : "This folder already contains a file named " + Name +
                      ".\n\nWould you like to replace the existing file?";
    // Yes replaces (for folders, merges), No skips only this item, and Cancel or any other answer
    // cancels the whole operation.
    switch (Ask(Text, FolderS ? "Confirm Folder Replace" : "Confirm File Replace", MB_YESNOCANCEL)) {
    case IDYES: Replace = true; return 0;
    case IDNO: Skip = true; return 0;
    default: return ERROR_CANCELLED;
    }
}

Integer TOperation::TransferOne(const String& Source, String Target) {
    // Each item checks for a cancel before any work.
    if (!Progress(Source)) return Fail(ERROR_CANCELLED, Source);
    if (!Exists(Source)) return Fail(ERROR_FILE_NOT_FOUND, Source);
    bool Replace = false, Skip = false;
    if (Integer Error = Collision(Source, Target, Replace, Skip)) return Fail(Error, Source);
    // A skipped item still counts as done, so the progress reaches its total, and the operation is
    // marked aborted.
    if (Skip) {
        Skipped();
        ++FDone;
        return 0;
    }
    // Read with lstat, so a link to a folder moves or copies as a single item.
    const bool Folder = IsTree(Source);
    // A folder cannot hold a copy of itself.
    if (Folder && ZynIsInside(Target, Source)) return Fail(ERROR_INVALID_PARAMETER, Source);
    Integer Error;
    if (FOp.wFunc == FO_COPY) {
        TZynCopyHooks Hooks;
        // The hook reports each path copied, so a cancel in the progress window can stop partway
        // through a tree.
        Hooks.Step = [this](const String& Path) { return Progress(Path); };
        Error = ZynCopyTree(Source, Target, Replace, Hooks);
        if (!Error) Notify(Folder ? SHCNE_MKDIR : SHCNE_CREATE, Target);
    } else {
        Error = Move(Source, Target, Replace);
    }
    // Each error from the copy or move is reported once, here through Fail.
    if (Error) return Fail(Error, Source);
    ++FDone;
    return 0;
}

// Moves by renaming where the file system allows, else by copying completely and only then
// removing the source.
Integer TOperation::Move(const String& Source, const String& Target, bool Replace) {
    const bool Folder = IsTree(Source);
    // Replacing a folder merges it into the existing one rather than renaming over it.
    if (Replace && Folder) return MoveInto(Source, Target);
    // With Replace, rename overwrites an existing file; without it ZynRenameNoReplace is used.
    const Integer Renamed = Replace ? (::rename(Source.c_str(), Target.c_str()) == 0
                                           ? 0 : ZynErrnoToWin32(errno))
                                    : ZynRenameNoReplace(Source, Target);
    if (Renamed == 0) {
        Notify(SHCNE_RENAMEITEM, Source, Target);
        return 0;
    }
    // Only a move across file systems falls back to copying; any other rename error is returned as
    // it is.
    if (Renamed != ERROR_NOT_SAME_DEVICE) return Renamed;
    TZynCopyHooks Hooks;
    Hooks.Step = [this](const String& Path) { return Progress(Path); };
    if (Integer Error = ZynCopyTree(Source, Target, Replace, Hooks)) return Error;
    Notify(Folder ? SHCNE_MKDIR : SHCNE_CREATE, Target);
    // The source is removed only after the copy succeeded; if ZynRemoveTree then fails, its error
    // is returned while the copy already exists.
    if (Integer Error = ZynRemoveTree(Source)) return Error;
    Notify(Folder ? SHCNE_RMDIR : SHCNE_DELETE, Source);
    return 0;
}

// Merges the folder Source into the existing folder Target, replacing files of the same
// name (the user agreed to that for the whole folder).
Integer TOperation::MoveInto(const String& Source, const String& Target) {
    TSearchRec Found;
    std::vector<String> Names;
    // All names are collected before anything moves, so the search never runs over a folder that
    // is changing.
    for (Integer R = FindFirst(Join(Source, "*"), faAnyFile, Found); R == 0; R = FindNext(Found))
        if (Found.Name != "." && Found.Name != "..") Names.push_back(Found.Name);
    FindClose(Found);
    for (const String& Name : Names) {
        const String From = Join(Source, Name), To = Join(Target, Name);
        if (!Progress(From)) return ERROR_CANCELLED;
        struct stat T {};
        const bool Taken = Exists(To, &T);
        const bool FolderFrom = IsTree(From);
        // A file meeting a folder of the same name, or the reverse, stops the merge with
        // ERROR_ALREADY_EXISTS; entries moved before it stay moved.
        if (Taken && S_ISDIR(T.st_mode) != FolderFrom) return ERROR_ALREADY_EXISTS;
        // Folders meeting folders merge recursively; anything else moves, replacing only when the
        // name was taken.
        if (Integer Error = Taken && FolderFrom ? MoveInto(From, To) : Move(From, To, Taken))
            return Error;
    }
    // rmdir succeeds only on an empty folder, so the source goes only after every entry has left
    // it.
    if (::rmdir(Source.c_str()) != 0) return ZynErrnoToWin32(errno);
    Notify(SHCNE_RMDIR, Source);
    return 0;
}

}  // namespace

int SHFileOperationA(SHFILEOPSTRUCTA* lpFileOp) {
    // Returns 0 on success or a Win32 error code otherwise.
    if (!lpFileOp) return ERROR_INVALID_PARAMETER;
    TOperation Operation(*lpFileOp);
    return Operation.Run();
}

// Releases what Run allocated under FOF_WANTMAPPINGHANDLE; a null handle is ignored.
void SHFreeNameMappings(void* hNameMappings) {
    auto* Header = static_cast<SHNAMEMAPPINGHEADER*>(hNameMappings);
    if (!Header) return;
    for (UINT I = 0; I < Header->uNumberOfMappings; ++I) {
        std::free(Header->lpSHNameMapping[I].pszOldPath);
        std::free(Header->lpSHNameMapping[I].pszNewPath);
    }
    delete[] Header->lpSHNameMapping;
    delete Header;
}
