// Drives of the OS model are the mounted file systems of the machine: a drive's root is its
// mount point with a trailing '/', and "/" is the first drive. Pseudo file systems (proc, sysfs,
// cgroups, device nodes, ...) are no drives; a RAM file system (tmpfs, ramfs) is a RAM disk.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/types.h"
#include "platform/win32/kernel.h"

// The roots of every drive, each ending in '/' and a zero, the list ending in a second zero.
// Returns the length without the last zero, or the size needed (with it) when nBufferLength is
// too small, in which case nothing is written.
DWORD GetLogicalDriveStrings(DWORD nBufferLength, char* lpBuffer);

inline constexpr UINT DRIVE_UNKNOWN = 0;
inline constexpr UINT DRIVE_NO_ROOT_DIR = 1;
inline constexpr UINT DRIVE_REMOVABLE = 2;
inline constexpr UINT DRIVE_FIXED = 3;
inline constexpr UINT DRIVE_REMOTE = 4;
inline constexpr UINT DRIVE_CDROM = 5;
inline constexpr UINT DRIVE_RAMDISK = 6;
// The kind of drive whose root is lpRootPathName (the trailing '/' may be left out; null is the
// current folder's drive). DRIVE_NO_ROOT_DIR for a path that is no drive's root.
UINT GetDriveType(const char* lpRootPathName);

inline constexpr DWORD FILE_CASE_SENSITIVE_SEARCH = 0x00000001;
inline constexpr DWORD FILE_CASE_PRESERVED_NAMES = 0x00000002;
inline constexpr DWORD FILE_UNICODE_ON_DISK = 0x00000004;
inline constexpr DWORD FILE_PERSISTENT_ACLS = 0x00000008;
inline constexpr DWORD FILE_FILE_COMPRESSION = 0x00000010;
inline constexpr DWORD FILE_VOLUME_IS_COMPRESSED = 0x00008000;
inline constexpr DWORD FILE_READ_ONLY_VOLUME = 0x00080000;
// The volume's label (the file system's label, empty when it has none), serial number (from
// the file system's id), longest file name, flags and file-system type ("ext4", "tmpfs", ...).
// Every out-parameter may be null. ERROR_PATH_NOT_FOUND for a path that is no drive's root;
// ERROR_MORE_DATA when a text does not fit its buffer.
BOOL GetVolumeInformation(const char* lpRootPathName, char* lpVolumeNameBuffer,
                          DWORD nVolumeNameSize, DWORD* lpVolumeSerialNumber,
                          DWORD* lpMaximumComponentLength, DWORD* lpFileSystemFlags,
                          char* lpFileSystemNameBuffer, DWORD nFileSystemNameSize);
// Labels belong to the file system's own tools, which need the administrator: always FALSE,
// ERROR_ACCESS_DENIED for a drive and ERROR_PATH_NOT_FOUND for anything else.
BOOL SetVolumeLabel(const char* lpRootPathName, const char* lpVolumeName);

// Free bytes for this user, total bytes and free bytes of the drive holding the path (any
// folder on it); each out-parameter may be null.
BOOL GetDiskFreeSpaceEx(const char* lpDirectoryName, uint64_t* lpFreeBytesAvailableToCaller,
                        uint64_t* lpTotalNumberOfBytes, uint64_t* lpTotalNumberOfFreeBytes);
// The same in clusters; counts above 0xFFFFFFFF read as 0xFFFFFFFF.
BOOL GetDiskFreeSpace(const char* lpRootPathName, DWORD* lpSectorsPerCluster,
                      DWORD* lpBytesPerSector, DWORD* lpNumberOfFreeClusters,
                      DWORD* lpTotalNumberOfClusters);

// Control surface: a drive as the model sees it.
struct TZynDrive {
    String Root;        // the mount point with a trailing '/'
    String FileSystem;  // the file-system type
    String Source;      // the device or source the file system was mounted from
    String Options;     // mount options and super-block options, comma-separated
    UINT Type = DRIVE_UNKNOWN;
};
std::vector<TZynDrive> ZynDrives();
