/*
 * Walks a folder tree for the files that match each mask of a ';'-separated list, adding every
 * match to LocatedObjects and reporting folders and files through handlers that can stop the
 * search. Execute normalizes the start folder and runs one walk per mask. Scandirectory recurses
 * depth-first, taking a folder's files before its sub-folders, both in sorted order.
 */
#include "system/zyntfilecollector.h"

#include "platform/classes/published.h"
#include "platform/rtl/files.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/tempfiles.h"
#include "platform/vcl/application.h"

ZYN_PROPERTIES(TZYNFileCollector, TZYNExecuteComponent) {
    using C = TZYNFileCollector;
    P.Add("OnDirectoryFound", &C::GetOnDirectoryFound, &C::SetOnDirectoryFound)
        .Type("TZYNOnFileFound");
    P.Add("OnFileFound", &C::GetOnFileFound, &C::SetOnFileFound).Type("TZYNOnFileFound");
    P.Add("LocatedObjects", &C::GetLocatedObjects);
    P.Add("InitialDirectory", &C::GetInitialDirectory, &C::SetInitialDirectory);
    P.Add("FileMask", &C::GetFileMask, &C::SetFileMask);
    P.Add("OnStart", &C::GetOnStart, &C::SetOnStart);
    P.Add("OnDone", &C::GetOnDone, &C::SetOnDone);
    P.Add("DoSubDirectories", &C::GetDoSubDirectories, &C::SetDoSubDirectories).Default(true);
}

TZYNFileCollector::TZYNFileCollector(TComponent* AOwner)
    : TZYNExecuteComponent(AOwner), FLocatedObjects(std::make_unique<TStringList>()) {}

bool TZYNFileCollector::Execute() {
    // Runs on every way out of Execute, so FVisited is emptied and OnDone fires even when a
    // handler throws.
    struct TDone {
        TZYNFileCollector& Self;
        ~TDone() {
            Self.FVisited.clear();
            if (Self.FOnDone) Self.FOnDone(&Self);
        }
    } Done{*this};
    // Reset so that a stop left over from an earlier run does not end this one at once.
    FContinue = true;
    if (FOnStart) FOnStart(this);
    FLocatedObjects->Clear();
    if (FInitialDirectory.empty()) FInitialDirectory = GetCurrentDir();
    // Trailing delimiters are trimmed and one is put back, which keeps a lone "/": "/tmp//"
    // becomes "/tmp/".
    while (FInitialDirectory.size() > 1 && FInitialDirectory.back() == PathDelim)
        FInitialDirectory.pop_back();
    FInitialDirectory = IncludeTrailingPathDelimiter(FInitialDirectory);
    // Every mask walks the whole tree; a handler that stops the search stops it for the
    // masks still to come as well.
    String Masks = FFileMask;
    while (FContinue) {
        const Integer Sep = Pos(";", Masks);
        // "*.txt;*.log" first walks with "*.txt" and keeps "*.log". It then walks with that and
        // stops, since no ';' is left.
        const String Mask = Sep ? Copy(Masks, 1, Sep - 1) : Masks;
        FVisited.clear();
        Scandirectory(FInitialDirectory, Mask);
        if (!Sep) break;
        Masks = Copy(Masks, Sep + 1, static_cast<Integer>(Masks.size()));
    }
    return FLocatedObjects->GetCount() > 0;
}

std::unique_ptr<TStringList> TZYNFileCollector::SortedList() const {
    // Case-sensitive, so that "A.txt" and "a.txt" of one folder are both kept.
    auto List = std::make_unique<TStringList>();
    List->SetCaseSensitive(true);
    List->SetSorted(true);
    List->SetDuplicates(dupAccept);
    return List;
}

bool TZYNFileCollector::Scandirectory(const String& Dir, const String& Mask) {
    // Lets the application handle pending messages before each folder, so the interface keeps
    // responding during a long walk.
    if (Application) Application->ProcessMessages();
    if (FOnDirectoryFound) FOnDirectoryFound(this, Dir, FContinue);
    if (!FContinue) return false;
    FVisited.insert(ZynRealPath(Dir));

    auto Folders = SortedList();
    TSearchRec F;
    // Folders are listed with "*.*" and not the mask, so a folder whose name does not match is
    // still entered.
    if (FindFirst(Dir + "*.*", faAnyFile, F) == 0) {
        do
            if ((F.Attr & faDirectory) && F.Name != "." && F.Name != "..")
                Folders->Add(Dir + F.Name + PathDelim);
        while (FindNext(F) == 0);
        FindClose(F);
    }
    auto Files = SortedList();
    if (FindFirst(Dir + Mask, faAnyFile, F) == 0) {
        do
            if (!(F.Attr & (faDirectory | faVolumeID))) Files->Add(Dir + F.Name);
        while (FindNext(F) == 0);
        FindClose(F);
    }

    bool Found = false;
    for (Integer I = 0; I < Files->GetCount() && FContinue; ++I) {
        // The file is recorded before OnFileFound runs, so a file whose handler stops the search
        // is still in the list.
        FLocatedObjects->Add(Files->Get(I));
        Found = true;
        if (FOnFileFound) FOnFileFound(this, Files->Get(I), FContinue);
    }
    if (FDoSubDirectories)
        for (Integer I = 0; I < Folders->GetCount() && FContinue; ++I)
            if (!FVisited.count(ZynRealPath(Folders->Get(I)))) Scandirectory(Folders->Get(I), Mask);
    return Found;
}
