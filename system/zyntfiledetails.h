// TZYNFileDetails: the version texts, build options, kind, times, attributes, size and name
// parts of a file (the program's own file until another is set).
#pragma once

#include "platform/rtl/datetime.h"
#include "platform/classes/events.h"
#include "system/zynsystemclass.h"

// Filled by Gather from the file's attribute bits; any number of them may be set together.
ZYN_ENUM(TZYNFileAttributeFlags, aArchive, aCompressed, aDirectory, aHidden, aNormal, aReadOnly,
         aSystem, aTemp);
using TZYNFileAttributeSet = TSet<TZYNFileAttributeFlags>;
// Filled from the six low bits of the fixed version flags.
ZYN_ENUM(TZYNBuildType, bDebug, bPreRelease, bPatched, bPrivateBuild, bInfoInferred, bSpecialBuild);
using TZYNBuildTypeSet = TSet<TZYNBuildType>;
// Order matters: OSTypeOf casts the high word of the file-OS value, 0 to 4, directly onto these
// members.
ZYN_ENUM(TZYNOSType, oUnknown, oDOS, oOS216, oOS232, oNT);
// Only the six types FileTypeOf recognizes by low byte; every other type gives tUnknown.
ZYN_ENUM(TZYNVerFileType, tUnknown, tApplication, tDLL, tDriver, tFont, tVXD, tStaticLibrary);

// Every fact is read again on each SetFilename or AboutFile assignment. The other setters do
// nothing, so those properties are read-only and not streamed.
class TZYNFileDetails : public TZYNSystemComponent {
    ZYN_PUBLISHED
public:
    explicit TZYNFileDetails(TComponent* AOwner);
    ~TZYNFileDetails() override;

    // Any text of the file's version record; "No Version Information available" without one.
    String GetVersionValue(const String& Key);

    // The name of the file last gathered. It is empty when neither that file nor the program's own
    // could be read.
    const String& GetAboutFile() const { return FAboutFile; }
    // Gathers the facts of the file; a missing file fires OnError and shows the program's own.
    void SetFilename(const String& Name);
    // The published route into SetFilename, so streaming AboutFile gathers at once.
    void SetAboutFile(const String& Name) { SetFilename(Name); }
    const String& GetCompanyName() const { return FCompanyName; }
    void SetCompanyName(const String&) {}
    const String& GetFileDescription() const { return FFileDescription; }
    void SetFileDescription(const String&) {}
    const String& GetFileVersion() const { return FFileVersion; }
    void SetFileVersion(const String&) {}
    const String& GetComments() const { return FComments; }
    void SetComments(const String&) {}
    const String& GetInternalName() const { return FInternalName; }
    void SetInternalName(const String&) {}
    const String& GetLegalCopyright() const { return FLegalCopyright; }
    void SetLegalCopyright(const String&) {}
    const String& GetOriginalFilename() const { return FOriginalFilename; }
    void SetOriginalFilename(const String&) {}
    const String& GetProductName() const { return FProductName; }
    void SetProductName(const String&) {}
    const String& GetProductVersion() const { return FProductVersion; }
    void SetProductVersion(const String&) {}
    TZYNBuildTypeSet GetBuildOptions() const { return FBuildOptions; }
    void SetBuildOptions(TZYNBuildTypeSet) {}
    TZYNOSType GetOSType() const { return FOSType; }
    void SetOSType(TZYNOSType) {}
    TZYNVerFileType GetFileType() const { return FFileType; }
    void SetFileType(TZYNVerFileType) {}
    // The subtype as text: a driver or font kind by name, otherwise the number.
    const String& GetFileSubType() const { return FFileSubType; }
    void SetFileSubType(const String&) {}
    // Local times of the gathered file. After a failed gather, they hold the time of that gather.
    TDateTime GetCreationTime() const { return FCreationTime; }
    void SetCreationTime(TDateTime) {}
    TDateTime GetLastAccessTime() const { return FLastAccessTime; }
    void SetLastAccessTime(TDateTime) {}
    TDateTime GetLastWriteTime() const { return FLastWriteTime; }
    void SetLastWriteTime(TDateTime) {}
    TZYNFileAttributeSet GetAttributes() const { return FAttributes; }
    void SetAttributes(TZYNFileAttributeSet) {}
    // The size, or 0xFFFFFFFF for a file of 4 GB or more, which the 32-bit value cannot hold.
    Cardinal GetFileSize() const { return FFileSize; }
    void SetFileSize(Cardinal) {}
    const String& GetFilePath() const { return FFilePath; }
    void SetFilePath(const String&) {}
    const String& GetFileExt() const { return FFileExt; }
    void SetFileExt(const String&) {}
    const String& GetAttribShort() const { return FAttribShort; }
    void SetAttribShort(const String&) {}
    const String& GetNameandExt() const { return FNameandExt; }
    void SetNameandExt(const String&) {}
    // The short name when one exists, otherwise the same text as NameandExt.
    const String& GetDosFileName() const { return FDosFileName; }
    void SetDosFileName(const String&) {}
    TNotifyEvent GetOnUpdate() const { return FOnUpdate; }
    void SetOnUpdate(TNotifyEvent Value) { FOnUpdate = std::move(Value); }
    // OnError fires only for a non-empty name that could not be gathered, and before the fallback
    // to the program's own file.
    TNotifyEvent GetOnError() const { return FOnError; }
    void SetOnError(TNotifyEvent Value) { FOnError = std::move(Value); }

protected:
    void Loaded() override;

private:
    void Reset();
    bool Gather(const String& Name);
    void ReadVersion();

    // Each gather rewrites the name parts and the attribute text. The version texts are rewritten
    // only when a gather succeeds.
    String FAboutFile, FCompanyName, FFileDescription, FFileVersion, FComments, FInternalName,
        FLegalCopyright, FOriginalFilename, FProductName, FProductVersion, FFileSubType, FFilePath,
        FFileExt, FAttribShort, FNameandExt, FDosFileName;
    TZYNBuildTypeSet FBuildOptions;
    TZYNOSType FOSType = oUnknown;
    TZYNVerFileType FFileType = tUnknown;
    // Zero only until the constructor's first gather.
    TDateTime FCreationTime = 0, FLastAccessTime = 0, FLastWriteTime = 0;
    TZYNFileAttributeSet FAttributes;
    Cardinal FFileSize = 0;
    // OnUpdate fires after each successful gather and each time GetVersionValue finds its key.
    TNotifyEvent FOnUpdate, FOnError;
};
