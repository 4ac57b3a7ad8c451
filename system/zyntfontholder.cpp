/*
 * Embeds TrueType font files in the form file and installs them for the running program. In the
 * designer, SetFont looks the face up in the system's font registry entries, reads its file into
 * the item's memory stream and keeps the file name. DefineProperties writes that stream into the
 * form file as binary data and reads it back when the form loads. After loading, the holder's
 * Loaded calls InstallFont for each item marked AutoInstall; it skips faces the screen already
 * lists as TrueType, and otherwise writes the data to a temporary folder, builds a font resource
 * file and adds it. RemoveFont, also run when an item is destroyed, undoes an installation.
 */
#include "system/zyntfontholder.h"

#include "platform/classes/formfile.h"
#include "platform/classes/published.h"
#include "platform/classes/registry.h"
#include "platform/rtl/files.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/tempfiles.h"
#include "platform/win32/gdi.h"
#include "platform/win32/profilefolder.h"
#include "platform/win32/sysinfo.h"
#include "platform/win32/user.h"

namespace {

// The registry value of a face, "" when the system does not list it.
String FontRegistryEntry(const String& Name) {
    // The version picks the registry key: NT-family systems and the older ones keep the font list
    // under different keys.
    OSVERSIONINFO V{};
    V.dwOSVersionInfoSize = OSVERSIONINFO_SIZE;
    GetVersionEx(&V);
    TRegIniFile Reg("", KEY_READ);
    // The font list is read, read-only, from the machine-wide root.
    Reg.SetRootKey(HKEY_LOCAL_MACHINE);
    // The value name is the face plus a TrueType suffix. Its data is a file name, with or without
    // a folder, and "" comes back when the value is missing.
    return Reg.ReadString(V.dwPlatformId == VER_PLATFORM_WIN32_NT ? sZYNFontsKeyNT : sZYNFontsKey9x,
                          Name + sZYNTrueTypeSuffix, "");
}

// Where font files named without a folder are: the user's fonts shell folder, else the
// Windows folder's Fonts.
String FontsFolder() {
    TRegIniFile Reg("", KEY_READ);
    // An empty value means the shell folder is not recorded, so the folder is built from the
    // Windows folder instead.
    String Folder = Reg.ReadString(sZYNShellFoldersKey, sZYNFontsValue, "");
    // The trailing delimiter lets callers append a bare file name directly.
    if (!Folder.empty()) return IncludeTrailingPathDelimiter(Folder);
    return ZynWindowsFolder() + PathDelim + "Fonts" + PathDelim;
}

void BroadcastFontChange() {
    // Every top-level window is told that the set of fonts changed; this is sent after both adding
    // and removing a font.
    SendMessage(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);
}

// EnumFontFamilies callback. The LPARAM carries the TStringList to fill, and only faces whose
// metric has the TrueType bit are added, under their full name. Returning 1 lets the enumeration
// go on.
int CollectTrueType(const ENUMLOGFONT* Font, const TEXTMETRIC* Metric, DWORD, LPARAM List) {
    if (Metric->tmPitchAndFamily & TMPF_TRUETYPE)
        reinterpret_cast<TStringList*>(List)->Add(Font->elfFullName);
    return 1;
}

}  // namespace

ZYN_PROPERTIES(TZYNStoredFont, TCollectionItem) {
    using C = TZYNStoredFont;
    // The three properties are written to the form file only while the item holds font data, so a
    // cleared item leaves none of them behind.
    P.Add("Font", &C::GetFont, &C::SetFont).Type("TZYNTTFFont").Stored(&C::HasFontData);
    P.Add("FntFilename", &C::GetFntFilename, &C::SetFntFilename).Stored(&C::HasFontData);
    P.Add("AutoInstall", &C::GetAutoInstall, &C::SetAutoInstall).Stored(&C::HasFontData);
    P.Add("OnFontInstalled", &C::GetOnFontInstalled, &C::SetOnFontInstalled);
    P.Add("OnFontExists", &C::GetOnFontExists, &C::SetOnFontExists);
}

// FData exists from here on: SetFont replaces it with another stream, never with none.
TZYNStoredFont::TZYNStoredFont(TCollection* Collection)
    : TCollectionItem(Collection), FData(std::make_unique<TMemoryStream>()) {}

TZYNStoredFont::~TZYNStoredFont() {
    // An installed font is taken away and its temporary files deleted before the item goes.
    RemoveFont();
}

TZYNFontHolder* TZYNStoredFont::Holder() const {
    TCollection* C = GetCollection();
    // Null for an item with no collection, or one whose owner is not a font holder.
    return C ? dynamic_cast<TZYNFontHolder*>(C->GetOwner()) : nullptr;
}

bool TZYNStoredFont::HolderIn(TComponentStateItem State) const {
    return ZYNHasState(Holder(), State);
}

void TZYNStoredFont::SetFont(const TZYNTTFFont& Value) {
    // While the form file is read, the name is only recorded; the data arrives separately through
    // the StoredFont binary property, so nothing is looked up.
    if (HolderIn(csLoading)) {
        FFont = Value;
        return;
    }
    if (!HolderIn(csDesigning)) throw Exception(sZYNFontsAtRuntime);
    // An empty name clears everything. Emptying the data also stops the three conditionally stored
    // properties from being written.
    if (Value.empty()) {
        RemoveFont();
        FData->Clear();
        FFont.clear();
        FFntFilename.clear();
        return;
    }
    // The font in hand stays until the new one is found and read: a mistyped name or an
    // unreadable file changes nothing.
    const String Entry = FontRegistryEntry(Value);
    if (Entry.empty()) throw Exception(sZYNNoFontRegistryEntry + AnsiQuotedStr(Value, '"'));
    // A registry entry that names a folder is used as it stands. A bare file name is looked for in
    // FontsFolder(), so an entry of just a file name resolves to FontsFolder() plus that name.
    const String Folder = ExtractFilePath(Entry).empty() ? FontsFolder() : ExtractFilePath(Entry);
    auto Data = std::make_unique<TMemoryStream>();
    Data->LoadFromFile(Folder + ExtractFileName(Entry));
    // The previous face's installation is undone only now, once the new data is in hand.
    RemoveFont();
    FData = std::move(Data);
    FFont = Value;
    // Only the file's name is kept; InstallFont derives its temporary file names from it.
    FFntFilename = ExtractFileName(Entry);
}

void TZYNStoredFont::SetFntFilename(const String& Value) {
    // In the designer a hand-typed value is dropped without an error, leaving the name that
    // SetFont set.
    if (HolderIn(csDesigning) && !HolderIn(csLoading)) return;
    FFntFilename = Value;
}

void TZYNStoredFont::LoadFromFile(const String& FileName) {
    FData->LoadFromFile(FileName);
}

void TZYNStoredFont::WriteToFile(const String& FileName) {
    if (!Empty()) FData->SaveToFile(FileName);
}

void TZYNStoredFont::FreeDataAtRuntime() {
    // The designer keeps the data so the form file can still store it. At run time it is released,
    // which also makes Empty() true, so a later InstallFont does nothing.
    if (!HolderIn(csDesigning)) FData->Clear();
}

void TZYNStoredFont::InstallFont() {
    // Returns at once when already installed, when no face is named or when there is no data.
    if (FInstalled || FFont.empty() || Empty()) return;
    TZYNFontHolder* H = Holder();
    // GetTTFFonts enumerates anew on each call, so fonts added since an earlier check are seen.
    TStringList* Present = H ? H->GetTTFFonts() : nullptr;
    bool Exists = false;
    // A case-insensitive match against the full names; the loop stops at the first hit.
    for (Integer I = 0; Present && I < Present->GetCount() && !Exists; ++I)
        Exists = SameText(Present->Get(I), FFont);
    if (Exists) {
        // A face the system already has counts as done: the data is dropped, but FInstalled stays
        // false, so RemoveFont later has nothing to undo.
        FreeDataAtRuntime();
        if (FOnFontExists) FOnFontExists(this);
        if (H && H->GetOnFontExists()) H->GetOnFontExists()(this, FFont);
        return;
    }
    // A folder of the item's own keeps the file's name without meeting another program's
    // copy of the same font.
    FTempFolder = ZynCreateTempFolder("zynfont-");
    // No temporary folder means no installation, and the data stays.
    if (FTempFolder.empty()) return;
    // Both files share the stored name's base, or "font" when none is stored; a stored arial.ttf
    // gives arial.fot and arial.ttf.
    const String Base = FFntFilename.empty() ? String("font") : FFntFilename;
    FResourceFile = FTempFolder + ChangeFileExt(Base, ".fot");
    FFontFile = FTempFolder + ChangeFileExt(Base, ".ttf");
    FData->SaveToFile(FFontFile);
    CreateScalableFontResource(0, FResourceFile.c_str(), FFontFile.c_str(), nullptr);
    // AddFontResource returns the number of fonts added, so 0 means failure.
    if (!FileExists(FResourceFile) || AddFontResource(FResourceFile.c_str()) == 0) {
        // Nothing is left behind by a font that could not be installed; its data stays for
        // another try.
        DeleteInstalledFiles();
        return;
    }
    // From here on RemoveFont will undo the installation, including when the item is destroyed.
    FInstalled = true;
    FreeDataAtRuntime();
    // Windows are told of the new font first; then the item's event fires, and then the holder's
    // event.
    BroadcastFontChange();
    if (FOnFontInstalled) FOnFontInstalled(this);
    if (H && H->GetOnFontInstalled()) H->GetOnFontInstalled()(this, FFont);
}

void TZYNStoredFont::RemoveFont() {
    if (!FInstalled) return;
    // Removes by the same .fot path it was added with.
    RemoveFontResource(FResourceFile.c_str());
    FInstalled = false;
    BroadcastFontChange();
    DeleteInstalledFiles();
}

void TZYNStoredFont::DeleteInstalledFiles() {
    if (!FResourceFile.empty()) DeleteFile(FResourceFile);
    if (!FFontFile.empty()) DeleteFile(FFontFile);
    // The folder is removed last, after the files in it, since a folder that still holds files
    // cannot be removed.
    if (!FTempFolder.empty()) RemoveDir(FTempFolder);
    FResourceFile.clear();
    FFontFile.clear();
    FTempFolder.clear();
}

String TZYNStoredFont::GetDisplayName() const {
    return FFont.empty() ? String(sZYNNoFontStored) : FFont;
}

void TZYNStoredFont::Assign(TPersistent* Source) {
    // Another kind of source goes to the base class.
    auto* Other = dynamic_cast<TZYNStoredFont*>(Source);
    if (!Other) {
        TCollectionItem::Assign(Source);
        return;
    }
    // Copies the data, the names and AutoInstall, but not the events and not the installed state
    // or its files.
    FData->LoadFromStream(Other->FData.get());
    FFont = Other->FFont;
    FFntFilename = Other->FFntFilename;
    FAutoInstall = Other->FAutoInstall;
}

void TZYNStoredFont::DefineProperties(TFiler* Filer) {
    TCollectionItem::DefineProperties(Filer);
    // The font file travels as the binary property StoredFont, written only when there is data;
    // reading replaces FData's content with the stream's.
    Filer->DefineBinaryProperty(
        "StoredFont", [this](TStream* S) { FData->LoadFromStream(S); },
        [this](TStream* S) { FData->SaveToStream(S); }, !Empty());
}

// Items are made as TZYNStoredFont, which the static_casts in the collection's accessors rely on.
TZYNStoredFonts::TZYNStoredFonts(TPersistent* AOwner) : TZYNCollection(AOwner, ItemClass<TZYNStoredFont>()) {}

ZYN_PROPERTIES(TZYNFontHolder, TZYNSystemComponent) {
    using C = TZYNFontHolder;
    P.Add("Fonts", &C::GetFonts);
    P.Add("OnFontInstalled", &C::GetOnFontInstalled, &C::SetOnFontInstalled).Type("TZYNFontInstallEvent");
    P.Add("OnFontExists", &C::GetOnFontExists, &C::SetOnFontExists).Type("TZYNFontInstallEvent");
}

TZYNFontHolder::TZYNFontHolder(TComponent* AOwner)
    : TZYNSystemComponent(AOwner),
      FFonts(std::make_unique<TZYNStoredFonts>(this)),
      FTTFFonts(std::make_unique<TStringList>()) {}

TZYNFontHolder::~TZYNFontHolder() {
    Destroying();
    // The collection is freed explicitly, before the members declared after it, so each item
    // removes its installed font while the holder's other members still exist.
    FFonts.reset();
}

TStringList* TZYNFontHolder::GetTTFFonts() {
    // The same list is cleared and refilled on every call, so a pointer kept from an earlier call
    // sees the newest enumeration.
    FTTFFonts->Clear();
    HDC Screen = GetDC(nullptr);
    EnumFontFamilies(Screen, nullptr, CollectTrueType, reinterpret_cast<LPARAM>(FTTFFonts.get()));
    ReleaseDC(nullptr, Screen);
    return FTTFFonts.get();
}

void TZYNFontHolder::Loaded() {
    // Runs after the form file is read, so each item already has its data, name and AutoInstall
    // when it is installed.
    TZYNSystemComponent::Loaded();
    for (Integer I = 0; I < FFonts->GetCount(); ++I)
        if (FFonts->GetZYNStoredFont(I)->GetAutoInstall()) FFonts->GetZYNStoredFont(I)->InstallFont();
}
