// TZYNFontHolder: TrueType fonts taken from the system in the designer, embedded in the form
// file and installed for the running program, which can then draw text in them.
#pragma once

#include <functional>
#include <memory>

#include "platform/classes/events.h"
#include "platform/classes/stringlist.h"
#include "platform/classes/streams.h"
#include "system/zynsystemclass.h"

class TZYNFontHolder;

// A TrueType face name.
using TZYNTTFFont = String;
using TZYNFontInstallEvent = std::function<void(TObject* Sender, const String& FontName)>;

class TZYNStoredFont : public TCollectionItem {
    ZYN_PUBLISHED
public:
    explicit TZYNStoredFont(TCollection* Collection);
    ~TZYNStoredFont() override;

    // In the designer, setting a face name embeds that font's file; at run time it raises.
    const TZYNTTFFont& GetFont() const { return FFont; }
    void SetFont(const TZYNTTFFont& Value);
    // Writable at run time and from the form file, not in the designer.
    const String& GetFntFilename() const { return FFntFilename; }
    void SetFntFilename(const String& Value);
    bool GetAutoInstall() const { return FAutoInstall; }
    void SetAutoInstall(bool Value) { FAutoInstall = Value; }
    TNotifyEvent GetOnFontInstalled() const { return FOnFontInstalled; }
    void SetOnFontInstalled(TNotifyEvent Value) { FOnFontInstalled = std::move(Value); }
    TNotifyEvent GetOnFontExists() const { return FOnFontExists; }
    void SetOnFontExists(TNotifyEvent Value) { FOnFontExists = std::move(Value); }

    void LoadFromFile(const String& FileName);
    // Writes nothing when there is no font data.
    void WriteToFile(const String& FileName);
    // Makes the font available to this program, unless the system has it already.
    void InstallFont();
    // Takes an installed font away again and deletes its temporary files.
    void RemoveFont();
    bool Empty() const { return FData->GetSize() == 0; }
    bool GetInstalled() const { return FInstalled; }
    // The font file and font resource file of an installed font ("" otherwise).
    const String& GetInstalledFontFile() const { return FFontFile; }
    const String& GetInstalledResourceFile() const { return FResourceFile; }

    String GetDisplayName() const override;
    void Assign(TPersistent* Source) override;
    void DefineProperties(TFiler* Filer) override;
    bool HasFontData() const { return !Empty(); }

private:
    TZYNFontHolder* Holder() const;
    bool HolderIn(TComponentStateItem State) const;
    void DeleteInstalledFiles();
    void FreeDataAtRuntime();

    std::unique_ptr<TMemoryStream> FData;
    TZYNTTFFont FFont;
    String FFntFilename;
    bool FAutoInstall = false;
    TNotifyEvent FOnFontInstalled;
    TNotifyEvent FOnFontExists;
    // The temporary copy an installation made: a folder of this item's own, its font file and
    // its font resource file.
    String FTempFolder;
    String FFontFile;
    String FResourceFile;
    bool FInstalled = false;
};

class TZYNStoredFonts : public TZYNCollection {
public:
    explicit TZYNStoredFonts(TPersistent* AOwner);
    TZYNStoredFont* Add() { return static_cast<TZYNStoredFont*>(TCollection::Add()); }
    TZYNStoredFont* GetZYNStoredFont(Integer Index) const {
        return static_cast<TZYNStoredFont*>(GetItem(Index));
    }
    void SetZYNStoredFont(Integer Index, TZYNStoredFont* Value) { SetItem(Index, Value); }
};

class TZYNFontHolder : public TZYNSystemComponent {
    ZYN_PUBLISHED
public:
    explicit TZYNFontHolder(TComponent* AOwner);
    ~TZYNFontHolder() override;

    TZYNStoredFonts* GetFonts() const { return FFonts.get(); }
    void SetFonts(TZYNStoredFonts* Value) { FFonts->Assign(Value); }
    TZYNFontInstallEvent GetOnFontInstalled() const { return FOnFontInstalled; }
    void SetOnFontInstalled(TZYNFontInstallEvent Value) { FOnFontInstalled = std::move(Value); }
    TZYNFontInstallEvent GetOnFontExists() const { return FOnFontExists; }
    void SetOnFontExists(TZYNFontInstallEvent Value) { FOnFontExists = std::move(Value); }

    // The full names of the screen's TrueType fonts, in the holder's own list.
    TStringList* GetTTFFonts();

    // Installs the fonts marked AutoInstall, in order.
    void Loaded() override;

private:
    std::unique_ptr<TZYNStoredFonts> FFonts;
    TZYNFontInstallEvent FOnFontInstalled;
    TZYNFontInstallEvent FOnFontExists;
    std::unique_ptr<TStringList> FTTFFonts;
};
