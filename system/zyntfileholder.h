// TZYNFileHolder: whole files embedded in the form file, written back to disk at run time.
#pragma once

#include <memory>

#include "platform/classes/streams.h"
#include "system/zynsystemclass.h"

class TZYNStoredFile : public TCollectionItem {
    ZYN_PUBLISHED
public:
    explicit TZYNStoredFile(TCollection* Collection);

    // The four describing properties take a value only while the form file is read.
    TDateTime GetFileDate() const { return FFileDate; }
    void SetFileDate(TDateTime Value);
    const String& GetNameOfFile() const { return FNameOfFile; }
    void SetNameOfFile(const String& Value);
    const String& GetFilePath() const { return FFilePath; }
    void SetFilePath(const String& Value);
    Integer GetFileSize() const { return FFileSize; }
    void SetFileSize(Integer Value);

    // Reads an existing file with its date, name, folder and size; a missing file changes
    // nothing.
    void LoadFromFile(const String& FileName);
    // Writes the content, unless it is empty.
    void SaveToFile(const String& FileName);
    // Writes the content to a new file in the temporary folder and returns its name.
    String SaveToTempFile();
    // The content becomes Stream's whole content.
    void LoadFromStream(TStream* Stream);
    // A memory stream's content is replaced by the item's; another stream gets the content
    // written at its position.
    void SaveToStream(TStream* Stream);
    bool Empty() const { return FContent->GetSize() == 0; }
    void Clear();

    String GetDisplayName() const override;
    void Assign(TPersistent* Source) override;
    void DefineProperties(TFiler* Filer) override;

private:
    bool Loading() const;

    std::unique_ptr<TMemoryStream> FContent;
    TDateTime FFileDate = 0;
    String FNameOfFile;
    String FFilePath;
    Integer FFileSize = 0;
};

class TZYNStoredFiles : public TZYNCollection {
public:
    explicit TZYNStoredFiles(TPersistent* AOwner);
    TZYNStoredFile* Add() { return static_cast<TZYNStoredFile*>(TCollection::Add()); }
    TZYNStoredFile* GetZYNStoredFile(Integer Index) const {
        return static_cast<TZYNStoredFile*>(GetItem(Index));
    }
    void SetZYNStoredFile(Integer Index, TZYNStoredFile* Value) { SetItem(Index, Value); }
};

class TZYNFileHolder : public TZYNSystemComponent {
    ZYN_PUBLISHED
public:
    explicit TZYNFileHolder(TComponent* AOwner);
    ~TZYNFileHolder() override;

    TZYNStoredFiles* GetFiles() const { return FFiles.get(); }
    void SetFiles(TZYNStoredFiles* Value) { FFiles->Assign(Value); }

    // For an index outside the list nothing is written (and the name is "").
    void SaveToFile(Integer Index, const String& FileName);
    String SaveToTempFile(Integer Index);

private:
    std::unique_ptr<TZYNStoredFiles> FFiles;
};
