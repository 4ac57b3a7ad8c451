/*
 * Keeps copies of files inside a component. Each TZYNStoredFile holds a file's bytes in a memory
 * stream, together with its date, name, folder and size, and TZYNFileHolder owns a collection of
 * them. Content enters through LoadFromFile, a stream or Assign, and is streamed with the owner as
 * the binary property FileContents. The metadata setters act only while the owner is loading.
 */
#include "system/zyntfileholder.h"

#include "platform/classes/formfile.h"
#include "platform/classes/published.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/files.h"
#include "platform/rtl/tempfiles.h"

ZYN_PROPERTIES(TZYNStoredFile, TCollectionItem) {
    using C = TZYNStoredFile;
    P.Add("FileDate", &C::GetFileDate, &C::SetFileDate).Type("TDateTime");
    P.Add("NameOfFile", &C::GetNameOfFile, &C::SetNameOfFile);
    P.Add("FilePath", &C::GetFilePath, &C::SetFilePath);
    P.Add("FileSize", &C::GetFileSize, &C::SetFileSize).Default(0);
}

TZYNStoredFile::TZYNStoredFile(TCollection* Collection)
    : TCollectionItem(Collection), FContent(std::make_unique<TMemoryStream>()) {}

// True only while the component owning the collection is being loaded. An item outside a
// collection is never loading.
bool TZYNStoredFile::Loading() const {
    TCollection* C = GetCollection();
    return C && ZYNHasState(dynamic_cast<TComponent*>(C->GetOwner()), csLoading);
}

void TZYNStoredFile::SetFileDate(TDateTime Value) {
    if (Loading()) FFileDate = Value;
}

void TZYNStoredFile::SetNameOfFile(const String& Value) {
    if (Loading()) FNameOfFile = Value;
}

void TZYNStoredFile::SetFilePath(const String& Value) {
    if (Loading()) FFilePath = Value;
}

void TZYNStoredFile::SetFileSize(Integer Value) {
    if (Loading()) FFileSize = Value;
}

void TZYNStoredFile::LoadFromFile(const String& FileName) {
    TSearchRec F;
    // A missing file, or one FindFirst cannot find, leaves the item unchanged.
    if (!FileExists(FileName) || FindFirst(FileName, faAnyFile, F) != 0) return;
    FindClose(F);
    FContent->LoadFromFile(FileName);
    // F.Time is the file's packed DOS date-time from the search record.
    FFileDate = FileDateToDateTime(F.Time);
    FNameOfFile = ExtractFileName(FileName);
    FFilePath = ExcludeTrailingPathDelimiter(ExtractFilePath(FileName));
    FFileSize = static_cast<Integer>(F.Size);
}

void TZYNStoredFile::SaveToFile(const String& FileName) {
    if (!Empty()) FContent->SaveToFile(FileName);
}

String TZYNStoredFile::SaveToTempFile() {
    // An empty name means no temporary file was made: nothing is written and the empty name is
    // returned.
    const String Name = ZynCreateTempFile(String(), "tmp", ".tmp");
    if (!Name.empty()) FContent->SaveToFile(Name);
    return Name;
}

void TZYNStoredFile::LoadFromStream(TStream* Stream) {
    FContent->LoadFromStream(Stream);
}

void TZYNStoredFile::SaveToStream(TStream* Stream) {
    // A memory stream target has its contents replaced by the item's. Any other stream receives
    // the bytes at its current position.
    if (auto* Memory = dynamic_cast<TMemoryStream*>(Stream)) {
        Memory->LoadFromStream(FContent.get());
        return;
    }
    FContent->SaveToStream(Stream);
}

void TZYNStoredFile::Clear() {
    FContent->Clear();
    FFileDate = 0;
    FNameOfFile.clear();
    FFilePath.clear();
    FFileSize = 0;
}

String TZYNStoredFile::GetDisplayName() const {
    return FNameOfFile.empty() ? String(sZYNNoFileStored) : FNameOfFile;
}

void TZYNStoredFile::Assign(TPersistent* Source) {
    auto* Other = dynamic_cast<TZYNStoredFile*>(Source);
    if (!Other) {
        TCollectionItem::Assign(Source);
        return;
    }
    FFileDate = Other->FFileDate;
    FNameOfFile = Other->FNameOfFile;
    FFilePath = Other->FFilePath;
    FFileSize = Other->FFileSize;
    // The content is read into this item's own stream, so the two items do not share one.
    FContent->LoadFromStream(Other->FContent.get());
}

void TZYNStoredFile::DefineProperties(TFiler* Filer) {
    TCollectionItem::DefineProperties(Filer);
    // The content is written only when the item is not empty; reading fills FContent from the
    // stream.
    Filer->DefineBinaryProperty(
        "FileContents", [this](TStream* S) { FContent->LoadFromStream(S); },
        [this](TStream* S) { FContent->SaveToStream(S); }, !Empty());
}

TZYNStoredFiles::TZYNStoredFiles(TPersistent* AOwner) : TZYNCollection(AOwner, ItemClass<TZYNStoredFile>()) {}

ZYN_PROPERTIES(TZYNFileHolder, TZYNSystemComponent) {
    P.Add("Files", &TZYNFileHolder::GetFiles);
}

TZYNFileHolder::TZYNFileHolder(TComponent* AOwner)
    : TZYNSystemComponent(AOwner), FFiles(std::make_unique<TZYNStoredFiles>(this)) {}

TZYNFileHolder::~TZYNFileHolder() {
    Destroying();
    // The collection is freed right after Destroying, before the base destructor runs.
    FFiles.reset();
}

void TZYNFileHolder::SaveToFile(Integer Index, const String& FileName) {
    // An index outside 0 to Count-1 writes nothing.
    if (Index >= 0 && Index < FFiles->GetCount()) FFiles->GetZYNStoredFile(Index)->SaveToFile(FileName);
}

String TZYNFileHolder::SaveToTempFile(Integer Index) {
    // An index out of range returns an empty name, the same result as a failed temporary file.
    if (Index < 0 || Index >= FFiles->GetCount()) return String();
    return FFiles->GetZYNStoredFile(Index)->SaveToTempFile();
}
