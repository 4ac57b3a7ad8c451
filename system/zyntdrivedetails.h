// TZYNDriveDetails: the label, serial number, file system, kind and sizes of one drive, and the
// list of all drives. Drives are named by their roots, which are mount points ("/", "/dev/shm/").
#pragma once

#include <memory>

#include "platform/classes/stringlist.h"
#include "platform/classes/events.h"
#include "system/zynsystemclass.h"

ZYN_ENUM(TZYNDriveType, dUnknown, dNonExisting, dRemoveable, dFixed, dRemote, dCDRom, dRamDisk);
ZYN_ENUM(TZYNDriveDetailFlags, isPreservedCase, isCaseSensitive, hasUniCodeStoredOnDisk,
         hasPersistentACLS, hasFileCompression, isCompressed);
using TZYNDriveDetailSet = TSet<TZYNDriveDetailFlags>;

class TZYNDriveDetails : public TZYNSystemComponent {
    ZYN_PUBLISHED
public:
    explicit TZYNDriveDetails(TComponent* AOwner);
    ~TZYNDriveDetails() override;

    // Gathers the facts of a drive and fires OnUpdate.
    void SetDriveDetails(const String& ADrive);
    // The component's own list, filled again with the root of every drive.
    TStringList* GetDrives();

    const String& GetDrive() const { return FDrive; }
    void SetDrive(const String& Value);
    const String& GetVolumeLabel() const { return FVolumeLabel; }
    // Asks the system to relabel the drive; the property changes only when it did.
    void SetVolumeLabel(const String& Value);
    const String& GetSerialNumber() const { return FSerialNumber; }
    void SetSerialNumber(const String&) {}
    Cardinal GetMaxFilesLength() const { return FMaxFilesLength; }
    void SetMaxFilesLength(Cardinal) {}
    const String& GetSystemName() const { return FSystemName; }
    void SetSystemName(const String&) {}
    TZYNDriveDetailSet GetSystemFlags() const { return FSystemFlags; }
    void SetSystemFlags(TZYNDriveDetailSet) {}
    TZYNDriveType GetDriveType() const { return FDriveType; }
    void SetDriveType(TZYNDriveType) {}
    const String& GetFreeBytes() const { return FFreeBytes; }
    void SetFreeBytes(const String&) {}
    const String& GetTotalBytes() const { return FTotalBytes; }
    void SetTotalBytes(const String&) {}
    const String& GetUsedBytes() const { return FUsedBytes; }
    void SetUsedBytes(const String&) {}
    TNotifyEvent GetOnUpdate() const { return FOnUpdate; }
    void SetOnUpdate(TNotifyEvent Value) { FOnUpdate = std::move(Value); }

protected:
    void Loaded() override;

private:
    String FDrive = "/";
    String FVolumeLabel, FSerialNumber, FSystemName, FFreeBytes, FTotalBytes, FUsedBytes;
    Cardinal FMaxFilesLength = 0;
    TZYNDriveDetailSet FSystemFlags;
    TZYNDriveType FDriveType = dUnknown;
    TNotifyEvent FOnUpdate;
    std::unique_ptr<TStringList> FDrives;
};
