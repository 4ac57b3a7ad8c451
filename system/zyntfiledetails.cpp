/*
 * Gathers the facts of one file or folder into TZYNFileDetails: version texts and fixed version
 * data through TZYNVersionRecord, then times, size, name parts and attributes from the file
 * system. SetFilename drives the process. Gather resets every fact, checks that the name exists,
 * reads the find data and version record, and fires OnUpdate. When that fails, OnError fires for a
 * non-empty name and the program's own file is gathered instead.
 */
#include "system/zyntfiledetails.h"

#include "platform/classes/published.h"
#include "platform/rtl/cmdline.h"
#include "platform/rtl/files.h"
#include "platform/rtl/strings.h"
#include "platform/win32/findfile.h"
#include "system/zynversionlookup.h"


ZYN_PROPERTIES(TZYNFileDetails, TZYNSystemComponent) {
    using C = TZYNFileDetails;
    P.Add("AboutFile", &C::GetAboutFile, &C::SetAboutFile);
    P.Add("CompanyName", &C::GetCompanyName, &C::SetCompanyName).Stored(false);
    P.Add("FileDescription", &C::GetFileDescription, &C::SetFileDescription).Stored(false);
    P.Add("FileVersion", &C::GetFileVersion, &C::SetFileVersion).Stored(false);
    P.Add("Comments", &C::GetComments, &C::SetComments).Stored(false);
    P.Add("InternalName", &C::GetInternalName, &C::SetInternalName).Stored(false);
    P.Add("LegalCopyright", &C::GetLegalCopyright, &C::SetLegalCopyright).Stored(false);
    P.Add("OriginalFilename", &C::GetOriginalFilename, &C::SetOriginalFilename).Stored(false);
    P.Add("ProductName", &C::GetProductName, &C::SetProductName).Stored(false);
    P.Add("ProductVersion", &C::GetProductVersion, &C::SetProductVersion).Stored(false);
    P.Add("BuildOptions", &C::GetBuildOptions, &C::SetBuildOptions).Stored(false);
    P.Add("OSType", &C::GetOSType, &C::SetOSType).Stored(false);
    P.Add("FileType", &C::GetFileType, &C::SetFileType).Stored(false);
    P.Add("FileSubType", &C::GetFileSubType, &C::SetFileSubType).Stored(false);
    P.Add("CreationTime", &C::GetCreationTime, &C::SetCreationTime).Stored(false);
    P.Add("LastAccessTime", &C::GetLastAccessTime, &C::SetLastAccessTime).Stored(false);
    P.Add("LastWriteTime", &C::GetLastWriteTime, &C::SetLastWriteTime).Stored(false);
    P.Add("Attributes", &C::GetAttributes, &C::SetAttributes).Stored(false);
    P.Add("FileSize", &C::GetFileSize, &C::SetFileSize).Stored(false);
    P.Add("FilePath", &C::GetFilePath, &C::SetFilePath).Stored(false);
    P.Add("FileExt", &C::GetFileExt, &C::SetFileExt).Stored(false);
    P.Add("AttribShort", &C::GetAttribShort, &C::SetAttribShort).Stored(false);
    P.Add("NameandExt", &C::GetNameandExt, &C::SetNameandExt).Stored(false);
    P.Add("DosFileName", &C::GetDosFileName, &C::SetDosFileName).Stored(false);
    P.Add("OnUpdate", &C::GetOnUpdate, &C::SetOnUpdate);
    P.Add("OnError", &C::GetOnError, &C::SetOnError);
}

namespace {

// Each attribute writes one letter into this text at positions 1 to 8, so a read-only archive file
// shows as "--RA ----".
constexpr const char* AttribTemplate = "---- ----";

// Indexed directly by driver subtypes 0 to 10, so its order must not change.
const char* const DriverTypes[] = {"Unknown", "Printer", "Keyboard", "Language", "Display", "Mouse",
                                   "Network", "System", "Installable", "Sound", "Comm"};
// Indexed by font subtype minus one, for subtypes 1 to 3.
const char* const FontTypes[] = {"Raster", "Vector", "TrueType"};

// The file time as local time: through the DOS date-time where it has one; a time outside the
// DOS years (before 1980) is converted exactly instead.
TDateTime LocalTime(const FILETIME& Utc) {
    FILETIME Local{};
    // A failed conversion to local time gives the current time.
    if (!FileTimeToLocalFileTime(&Utc, &Local)) return Now();
    WORD Date = 0, Time = 0;
    // The DOS date fills the high 16 bits and the time the low 16, which is the packed form
    // FileDateToDateTime reads.
    if (FileTimeToDosDateTime(&Local, &Date, &Time)) return FileDateToDateTime((Integer(Date) << 16) | Time);
    return ZynFileTimeToDateTime(Local);
}

// The base system is the high word of the file-OS field (the low word is the windowing layer).
TZYNOSType OSTypeOf(DWORD FileOS) {
    const DWORD Base = FileOS >> 16;
    // The base value is cast straight onto TZYNOSType, so 1 gives oDOS and 4 gives oNT; anything
    // above 4 gives oUnknown.
    return Base <= 4 ? static_cast<TZYNOSType>(Base) : oUnknown;
}

TZYNVerFileType FileTypeOf(DWORD Type) {
    switch (Type & 0xFF) {
        case VFT_APP: return tApplication;
        case VFT_DLL: return tDLL;
        case VFT_DRV: return tDriver;
        case VFT_FONT: return tFont;
        case VFT_VXD: return tVXD;
        case VFT_STATIC_LIB: return tStaticLibrary;
        default: return tUnknown;
    }
}

String SubTypeText(DWORD Type, DWORD SubType) {
    // A driver of subtype 4 gives "Display" and a font of subtype 3 gives "TrueType". Any other
    // pairing, such as an application with subtype 7, gives the number as text, "7".
    if (Type == VFT_DRV && SubType <= 10) return DriverTypes[SubType];
    if (Type == VFT_FONT && SubType >= 1 && SubType <= 3) return FontTypes[SubType - 1];
    return IntToStr(static_cast<Cardinal>(SubType));
}

}  // namespace

TZYNFileDetails::TZYNFileDetails(TComponent* AOwner) : TZYNSystemComponent(AOwner) {
    // ParamStr(0), the running program's path, is gathered first, so a new component already holds
    // facts.
    SetFilename(ParamStr(0));
}

TZYNFileDetails::~TZYNFileDetails() {
    Destroying();
}

void TZYNFileDetails::Loaded() {
    TZYNSystemComponent::Loaded();
    // Gathers the streamed AboutFile again once loading ends. An empty one falls back to the
    // program's own file without OnError.
    SetFilename(FAboutFile);
}

String TZYNFileDetails::GetVersionValue(const String& Key) {
    // Each call reads the version record of FAboutFile afresh. OnUpdate fires only when the key is
    // found, before the value is returned.
    const auto Value = TZYNVersionRecord(FAboutFile).Text(Key);
    if (!Value) return sZYNNoVersionInfo;
    if (FOnUpdate) FOnUpdate(this);
    return *Value;
}

void TZYNFileDetails::Reset() {
    // Times are set to now, so a failed gather never shows the previous file's times.
    FAttribShort = AttribTemplate;
    FAboutFile.clear();
    FFilePath.clear();
    FNameandExt.clear();
    FFileExt.clear();
    FDosFileName.clear();
    FFileSize = 0;
    FAttributes = {};
    FCreationTime = FLastAccessTime = FLastWriteTime = Now();
}

void TZYNFileDetails::SetFilename(const String& Name) {
    if (Gather(Name)) return;
    // An empty name fails without OnError. When the program's own file is the name that failed, it
    // is not tried twice, and the facts stay as Reset left them.
    if (!Name.empty() && FOnError) FOnError(this);
    const String Own = ParamStr(0);
    if (Name != Own) Gather(Own);
}

void TZYNFileDetails::ReadVersion() {
    // Defaults come first, so a file without a version record, or missing some keys, shows
    // sZYNNoVersionInfo in those texts; Comments defaults to empty instead.
    for (String* Text : {&FCompanyName, &FFileDescription, &FFileVersion, &FInternalName,
                         &FLegalCopyright, &FOriginalFilename, &FProductName, &FProductVersion})
        *Text = sZYNNoVersionInfo;
    FComments.clear();
    FBuildOptions = {};
    FOSType = oUnknown;
    FFileType = tUnknown;
    FFileSubType.clear();
    const TZYNVersionRecord Record(FAboutFile);
    static const struct {
        const char* Key;
        String TZYNFileDetails::*Field;
    } Texts[] = {{"CompanyName", &TZYNFileDetails::FCompanyName},
                 {"FileDescription", &TZYNFileDetails::FFileDescription},
                 {"FileVersion", &TZYNFileDetails::FFileVersion},
                 {"InternalName", &TZYNFileDetails::FInternalName},
                 {"LegalCopyRight", &TZYNFileDetails::FLegalCopyright},
                 {"OriginalFileName", &TZYNFileDetails::FOriginalFilename},
                 {"ProductName", &TZYNFileDetails::FProductName},
                 {"ProductVersion", &TZYNFileDetails::FProductVersion},
                 {"Comments", &TZYNFileDetails::FComments}};
    for (const auto& T : Texts)
        if (const auto Value = Record.Text(T.Key)) this->*T.Field = *Value;
    const auto Fixed = Record.Fixed();
    if (!Fixed) return;
    // Only the six low flag bits are kept, as many as TZYNBuildType has members.
    FBuildOptions = TZYNBuildTypeSet::FromInt(Fixed->dwFileFlags & 0x3F);
    FOSType = OSTypeOf(Fixed->dwFileOS);
    FFileType = FileTypeOf(Fixed->dwFileType);
    // The subtype is chosen by the low byte of the type, the same byte FileTypeOf compares.
    FFileSubType = SubTypeText(Fixed->dwFileType & 0xFF, Fixed->dwFileSubtype);
}

bool TZYNFileDetails::Gather(const String& Name) {
    // Reset comes first, so every failing return below leaves blank name parts, a zero size and
    // the bare attribute template.
    Reset();
    if (Name.empty() || (!FileExists(Name) && !DirectoryExists(Name))) return false;
    WIN32_FIND_DATA Found{};
    // Existence alone is not enough: the find data supply the size, times, short name and
    // attributes. A name FindFirstFile cannot open fails as well, and the handle is closed at once
    // after the first match.
    const HANDLE Find = FindFirstFile(Name.c_str(), &Found);
    if (Find == INVALID_HANDLE_VALUE) return false;
    FindClose(Find);
    // Set before ReadVersion, which reads the version record of FAboutFile.
    FAboutFile = Name;
    ReadVersion();
    FFilePath = ExtractFilePath(Name);
    FNameandExt = ExtractFileName(Name);
    FFileExt = ExtractFileExt(Name);
    FFileSize = Found.nFileSizeHigh ? 0xFFFFFFFFu : Found.nFileSizeLow;
    FCreationTime = LocalTime(Found.ftCreationTime);
    FLastAccessTime = LocalTime(Found.ftLastAccessTime);
    FLastWriteTime = LocalTime(Found.ftLastWriteTime);
    // Uses the short 8.3 name when the file system keeps one, and the long name otherwise.
    FDosFileName = Found.cAlternateFileName[0] ? String(Found.cAlternateFileName) : FNameandExt;
    static const struct {
        DWORD Bit;
        TZYNFileAttributeFlags Flag;
        int Position;
        char Letter;
    } Attributes[] = {{FILE_ATTRIBUTE_SYSTEM, aSystem, 1, 'S'},
                      {FILE_ATTRIBUTE_HIDDEN, aHidden, 2, 'H'},
                      {FILE_ATTRIBUTE_READONLY, aReadOnly, 3, 'R'},
                      {FILE_ATTRIBUTE_ARCHIVE, aArchive, 4, 'A'},
                      {FILE_ATTRIBUTE_NORMAL, aNormal, 5, 'N'},
                      {FILE_ATTRIBUTE_DIRECTORY, aDirectory, 6, 'D'},
                      {FILE_ATTRIBUTE_COMPRESSED, aCompressed, 7, 'C'},
                      {FILE_ATTRIBUTE_TEMPORARY, aTemp, 8, 'T'}};
    // Each attribute bit that is set adds its flag and writes its letter over the template at
    // Position minus one.
    for (const auto& A : Attributes)
        if (Found.dwFileAttributes & A.Bit) {
            FAttributes.Include(A.Flag);
            FAttribShort[A.Position - 1] = A.Letter;
        }
    if (FOnUpdate) FOnUpdate(this);
    return true;
}
