/*
 * Reads one drive's volume facts, kind and sizes into the fields of TZYNDriveDetails, and lists
 * the roots of all drives. SetDriveDetails is the one gathering path: the constructor, Loaded and
 * SetDrive all call it, and it ends by firing OnUpdate, so every read-only property reflects the
 * latest call. GetDrives clears and refills the component's own list on each call, so a caller
 * holding the returned pointer sees it change.
 */
#include "system/zyntdrivedetails.h"

#include <vector>

#include "platform/classes/published.h"
#include "platform/rtl/strings.h"
#include "platform/win32/drives.h"


// Only Drive and OnUpdate are streamed. The other properties are facts read back from the drive
// and have empty setters, so they are marked not stored.
ZYN_PROPERTIES(TZYNDriveDetails, TZYNSystemComponent) {
    using C = TZYNDriveDetails;
    P.Add("Drive", &C::GetDrive, &C::SetDrive).Default(String("/"));
    P.Add("VolumeLabel", &C::GetVolumeLabel, &C::SetVolumeLabel).Stored(false);
    P.Add("SerialNumber", &C::GetSerialNumber, &C::SetSerialNumber).Stored(false);
    P.Add("MaxFilesLength", &C::GetMaxFilesLength, &C::SetMaxFilesLength).Stored(false);
    P.Add("SystemName", &C::GetSystemName, &C::SetSystemName).Stored(false);
    P.Add("SystemFlags", &C::GetSystemFlags, &C::SetSystemFlags).Stored(false);
    P.Add("DriveType", &C::GetDriveType, &C::SetDriveType).Stored(false);
    P.Add("FreeBytes", &C::GetFreeBytes, &C::SetFreeBytes).Stored(false);
    P.Add("TotalBytes", &C::GetTotalBytes, &C::SetTotalBytes).Stored(false);
    P.Add("UsedBytes", &C::GetUsedBytes, &C::SetUsedBytes).Stored(false);
    P.Add("OnUpdate", &C::GetOnUpdate, &C::SetOnUpdate);
}

namespace {

// Each known bit is tested on its own. Flags holding the case-preserved and Unicode bits give
// {isPreservedCase, hasUniCodeStoredOnDisk}; bits not in the table are dropped.
TZYNDriveDetailSet FlagsOf(DWORD Flags) {
    static constexpr struct {
        DWORD Bit;
        TZYNDriveDetailFlags Flag;
    } Map[] = {{FILE_CASE_PRESERVED_NAMES, isPreservedCase},
               {FILE_CASE_SENSITIVE_SEARCH, isCaseSensitive},
               {FILE_UNICODE_ON_DISK, hasUniCodeStoredOnDisk},
               {FILE_PERSISTENT_ACLS, hasPersistentACLS},
               {FILE_FILE_COMPRESSION, hasFileCompression},
               {FILE_VOLUME_IS_COMPRESSED, isCompressed}};
    TZYNDriveDetailSet Set;
    for (const auto& M : Map)
        if (Flags & M.Bit) Set.Include(M.Flag);
    return Set;
}

// Any unlisted value gives dUnknown. dNonExisting matters later, because it skips the size query.
TZYNDriveType TypeOf(UINT Type) {
    switch (Type) {
        case DRIVE_NO_ROOT_DIR: return dNonExisting;
        case DRIVE_REMOVABLE: return dRemoveable;
        case DRIVE_FIXED: return dFixed;
        case DRIVE_REMOTE: return dRemote;
        case DRIVE_CDROM: return dCDRom;
        case DRIVE_RAMDISK: return dRamDisk;
        default: return dUnknown;
    }
}

}  // namespace

TZYNDriveDetails::TZYNDriveDetails(TComponent* AOwner)
    : TZYNSystemComponent(AOwner), FDrives(std::make_unique<TStringList>()) {
    // FDrive already holds "/" from its initializer. No handler is assigned yet, so no OnUpdate
    // call is made here.
    SetDriveDetails(FDrive);
}

TZYNDriveDetails::~TZYNDriveDetails() {
    Destroying();
}

void TZYNDriveDetails::Loaded() {
    TZYNSystemComponent::Loaded();
    // Gathers again once streaming is done, so a handler streamed in after Drive is fired for the
    // final drive.
    SetDriveDetails(FDrive);
}

void TZYNDriveDetails::SetDrive(const String& Value) {
    // Assigning the same text neither gathers again nor fires OnUpdate.
    if (Value == FDrive) return;
    FDrive = Value;
    SetDriveDetails(FDrive);
}

void TZYNDriveDetails::SetDriveDetails(const String& ADrive) {
    char Label[261] = {}, System[261] = {};
    DWORD Serial = 0, MaxLength = 0, Flags = 0;
    // Cleared first, so a failed volume query leaves empty texts and zeros instead of the previous
    // drive's values.
    FVolumeLabel.clear();
    FSystemName.clear();
    FSerialNumber.clear();
    FMaxFilesLength = 0;
    FSystemFlags = {};
    if (GetVolumeInformation(ADrive.c_str(), Label, sizeof Label, &Serial, &MaxLength, &Flags, System,
                             sizeof System)) {
        FVolumeLabel = Label;
        FSystemName = System;
        FMaxFilesLength = MaxLength;
        const String Hex = IntToHex(static_cast<Int64>(Serial), 8);
        // The 8-digit hex of the serial is split in two: 0x1A2B3C4D gives "1A2B:3C4D".
        FSerialNumber = Copy(Hex, 1, 4) + ":" + Copy(Hex, 5, 4);
        FSystemFlags = FlagsOf(Flags);
    }
    FDriveType = TypeOf(::GetDriveType(ADrive.c_str()));
    // Sizes are asked by the drive's root; a text that names no drive gives -1 for both.
    Int64 Total = -1, Free = -1;
    uint64_t Available = 0, AllBytes = 0;
    if (FDriveType != dNonExisting && GetDiskFreeSpaceEx(ADrive.c_str(), &Available, &AllBytes, nullptr)) {
        Total = static_cast<Int64>(AllBytes);
        Free = static_cast<Int64>(Available);
    }
    FTotalBytes = IntToStr(Total);
    FFreeBytes = IntToStr(Free);
    // When both sizes are -1, used comes out as "0".
    FUsedBytes = IntToStr(Total - Free);
    if (FOnUpdate) FOnUpdate(this);
}

TStringList* TZYNDriveDetails::GetDrives() {
    FDrives->Clear();
    // The list is as long as the machine's mounts make it; the buffer is sized to fit.
    const DWORD Needed = GetLogicalDriveStrings(0, nullptr);
    std::vector<char> Buffer(Needed + 1, 0);
    const DWORD Length = GetLogicalDriveStrings(static_cast<DWORD>(Buffer.size()), Buffer.data());
    // Each step reads one zero-ended root and moves past its zero. The walk stops at the empty
    // entry or at the returned length, so "/\0/dev/shm/\0\0" yields "/" and "/dev/shm/".
    for (DWORD I = 0; I < Length && Buffer[I];) {
        const String Root = Buffer.data() + I;
        FDrives->Add(Root);
        I += static_cast<DWORD>(Root.size()) + 1;
    }
    return FDrives.get();
}

void TZYNDriveDetails::SetVolumeLabel(const String& Value) {
    // An empty label or an unset drive leaves everything as it is. When the system call fails,
    // FVolumeLabel keeps its old text.
    if (Value.empty() || FDrive.empty()) return;
    if (::SetVolumeLabel(FDrive.c_str(), Value.c_str())) FVolumeLabel = Value;
}
