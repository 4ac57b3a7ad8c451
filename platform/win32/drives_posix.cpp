// Drives over the mount table of the process (/proc/self/mountinfo) and statvfs.
#include "platform/win32/drives.h"

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/rtl/files.h"
#include "platform/rtl/strings.h"
#include "platform/win32/kernelobject.h"

namespace {

// File systems that describe the kernel rather than hold files.
const std::set<String> PseudoFileSystems = {
    "proc",      "sysfs",    "devtmpfs", "devpts",     "cgroup",   "cgroup2",  "mqueue",
    "debugfs",   "tracefs",  "securityfs", "pstore",   "bpf",      "autofs",   "fusectl",
    "configfs",  "hugetlbfs", "binfmt_misc", "nsfs",   "rpc_pipefs", "efivarfs", "selinuxfs",
    "fuse.gvfsd-fuse", "fuse.portal", "nfsd"};
const std::set<String> RamFileSystems = {"tmpfs", "ramfs"};
const std::set<String> RemoteFileSystems = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "9p",
                                            "fuse.sshfs", "afs", "ceph", "glusterfs", "virtiofs"};
const std::set<String> OpticalFileSystems = {"iso9660", "udf"};
// These are the case-folding file systems: FlagsOf gives them no FILE_CASE_SENSITIVE_SEARCH but
// does give them FILE_UNICODE_ON_DISK.
const std::set<String> FoldingFileSystems = {"vfat", "msdos", "exfat", "ntfs", "ntfs3", "fuseblk"};

// mountinfo escapes blanks and backslashes in paths as three octal digits.
String Unescape(const String& S) {
    String Out;
    for (size_t I = 0; I < S.size(); ++I) {
        // A backslash counts as an escape only when three more characters follow and all are octal
        // digits. For example, "a\040b" becomes "a b", since octal 40 is 32, a blank. Any other
        // backslash is copied as it stands.
        if (S[I] == '\\' && I + 3 < S.size()) {
            const String Oct = S.substr(I + 1, 3);
            if (Oct.size() == 3 && std::all_of(Oct.begin(), Oct.end(), [](char C) { return C >= '0' && C <= '7'; })) {
                Out += static_cast<char>(std::stoi(Oct, nullptr, 8));
                I += 3;
                continue;
            }
        }
        Out += S[I];
    }
    return Out;
}

// Whether a block device is marked removable by the kernel (USB sticks, card readers).
bool RemovableDevice(const String& Source) {
    struct stat St {};
    // Only a path that stats as a block device can be removable. A source such as "tmpfs" or a
    // network share fails here and answers false.
    if (stat(Source.c_str(), &St) != 0 || !S_ISBLK(St.st_mode)) return false;
    char Link[PATH_MAX] = {};
    // sysfs names each block device by its major:minor number, so 8:1 gives /sys/dev/block/8:1.
    // readlink only checks that this entry is a link; its target is not used.
    const String Sys = "/sys/dev/block/" + IntToStr(static_cast<Integer>(major(St.st_rdev))) + ":" +
                       IntToStr(static_cast<Integer>(minor(St.st_rdev)));
    if (readlink(Sys.c_str(), Link, sizeof Link - 1) <= 0) return false;
    // A partition's flag is on its disk, one folder up.
    for (String Dir = Sys; !Dir.empty();) {
        // The loop tries at most two folders: the device's own, then its disk through "/..". On
        // the second pass Dir contains "/..", so the loop stops. A flag that cannot be read in
        // either folder gives false.
        std::ifstream Flag(Dir + "/removable");
        int Value = 0;
        if (Flag >> Value) return Value != 0;
        if (Dir.find("/..") != String::npos) break;
        Dir += "/..";
    }
    return false;
}

// The sets are checked in order: RAM, then remote, then optical. A file system in none of them
// falls through to the removable-device test and otherwise counts as fixed.
UINT TypeOf(const TZynDrive& D) {
    if (RamFileSystems.count(D.FileSystem)) return DRIVE_RAMDISK;
    if (RemoteFileSystems.count(D.FileSystem)) return DRIVE_REMOTE;
    if (OpticalFileSystems.count(D.FileSystem)) return DRIVE_CDROM;
    if (RemovableDevice(D.Source)) return DRIVE_REMOVABLE;
    return DRIVE_FIXED;
}

// Mounts inside the kernel's own trees are no drives whatever their type, except /dev/shm/, which
// is kept. The prefixes are matched against the root with its trailing '/', so "/devices/" is not
// under "/dev/".
bool UnderKernelTree(const String& Root) {
    for (const char* Tree : {"/proc/", "/sys/"})
        if (Root.rfind(Tree, 0) == 0) return true;
    return Root.rfind("/dev/", 0) == 0 && Root != "/dev/shm/";
}

// The root a path names: its mount point with '/', or "" when the text is not one.
String RootText(const char* Path) {
    // A null path stands for the current folder. The text only gets a trailing '/' here, and
    // FindDrive then needs it to equal a drive's root exactly.
    String P = Path ? String(Path) : GetCurrentDir();
    if (P.empty()) return String();
    return IncludeTrailingPathDelimiter(P);
}

// This is an exact match on the root text. The pointer points into Drives and is valid only while
// that vector lives.
const TZynDrive* FindDrive(const std::vector<TZynDrive>& Drives, const String& Root) {
    for (const TZynDrive& D : Drives)
        if (D.Root == Root) return &D;
    return nullptr;
}

// The drive holding a path: the longest root it starts with.
const TZynDrive* DriveOf(const std::vector<TZynDrive>& Drives, const String& Path) {
    const TZynDrive* Best = nullptr;
    // Both sides end in '/', so a prefix match stops at a folder boundary. "/home/user" becomes
    // "/home/user/", which starts with "/" and "/home/" but not "/ho/", and the longer "/home/"
    // wins.
    const String P = IncludeTrailingPathDelimiter(Path);
    for (const TZynDrive& D : Drives)
        if (P.rfind(D.Root, 0) == 0 && (!Best || D.Root.size() > Best->Root.size())) Best = &D;
    return Best;
}

// The label of the device a file system was mounted from, from the by-label links of udev.
String LabelOf(const String& Source) {
    char Device[PATH_MAX] = {};
    // The source is resolved to a real device path so it can be compared with the resolved targets
    // of the label links. A source that is no path, such as "tmpfs", has no label.
    if (!realpath(Source.c_str(), Device)) return String();
    DIR* Dir = opendir("/dev/disk/by-label");
    if (!Dir) return String();
    String Label;
    while (dirent* E = readdir(Dir)) {
        if (E->d_name[0] == '.') continue;
        char Target[PATH_MAX] = {};
        const String Link = String("/dev/disk/by-label/") + E->d_name;
        if (realpath(Link.c_str(), Target) && std::strcmp(Target, Device) == 0) {
            // The link name is first unescaped for octal escapes, and then each \xNN is replaced
            // by the byte it names, so "My\x20Disk" becomes "My Disk". The loop stops when no \x
            // is left or too few characters follow it.
            Label = Unescape(E->d_name);
            // udev writes the label's special characters as \xNN.
            for (size_t I; (I = Label.find("\\x")) != String::npos && I + 4 <= Label.size();)
                Label.replace(I, 4, 1, static_cast<char>(std::stoi(Label.substr(I + 2, 2), nullptr, 16)));
            break;
        }
    }
    closedir(Dir);
    return Label;
}

// Options are compared item by item, so "ro" matches "ro" but not "rw" or "errors=remount-ro". A
// name also matches a valued item, so "compress" matches "compress=zstd".
bool HasOption(const String& Options, const String& Name) {
    std::istringstream In(Options);
    String Item;
    while (std::getline(In, Item, ','))
        if (Item == Name || Item.rfind(Name + "=", 0) == 0) return true;
    return false;
}

DWORD FlagsOf(const TZynDrive& D) {
    // Every drive keeps the case of names. The other flags come from the file-system type and the
    // mount options. For example, a btrfs mount with "ro,compress=zstd" gets case-sensitive
    // search, persistent ACLs, file compression, a compressed volume and read-only.
    DWORD Flags = FILE_CASE_PRESERVED_NAMES;
    const bool Folding = FoldingFileSystems.count(D.FileSystem) != 0;
    if (!Folding) Flags |= FILE_CASE_SENSITIVE_SEARCH;
    if (Folding || D.FileSystem == "udf" || D.FileSystem == "iso9660") Flags |= FILE_UNICODE_ON_DISK;
    static const std::set<String> Acls = {"ext2", "ext3", "ext4", "xfs", "btrfs", "f2fs",
                                          "zfs", "tmpfs", "jfs", "reiserfs"};
    if (Acls.count(D.FileSystem) && !HasOption(D.Options, "noacl")) Flags |= FILE_PERSISTENT_ACLS;
    static const std::set<String> Compressing = {"btrfs", "f2fs", "zfs"};
    if (Compressing.count(D.FileSystem)) Flags |= FILE_FILE_COMPRESSION;
    if (HasOption(D.Options, "compress") || HasOption(D.Options, "compress-force"))
        Flags |= FILE_VOLUME_IS_COMPRESSED;
    if (HasOption(D.Options, "ro")) Flags |= FILE_READ_ONLY_VOLUME;
    return Flags;
}

// The serial number: the two halves of the file system's id folded into one, or, for file
// systems that report no id, the device number of the mount.
DWORD SerialOf(const String& Root) {
    struct statfs S {};
    if (statfs(Root.c_str(), &S) != 0) return 0;
    int Halves[2];
    std::memcpy(Halves, &S.f_fsid, sizeof Halves);
    // The id's two 32-bit halves are XORed, so 0x1234 and 0x5678 give 0x444C. A statfs failure
    // gives 0, and a fold of zero falls back to the st_dev of the root.
    DWORD Serial = static_cast<DWORD>(Halves[0]) ^ static_cast<DWORD>(Halves[1]);
    if (Serial == 0) {
        struct stat St {};
        if (stat(Root.c_str(), &St) == 0) Serial = static_cast<DWORD>(St.st_dev);
    }
    return Serial;
}

// A null buffer asks for nothing and succeeds. Size counts the terminating zero, so "ext4" needs
// 5. On a short buffer nothing is written.
bool CopyText(const String& Text, char* Buffer, DWORD Size) {
    if (!Buffer) return true;
    if (Text.size() + 1 > Size) return false;
    std::memcpy(Buffer, Text.c_str(), Text.size() + 1);
    return true;
}

// Clamps 64-bit counts to the largest DWORD instead of letting them wrap.
DWORD Saturate(uint64_t Value) {
    return Value > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(Value);
}

}  // namespace

std::vector<TZynDrive> ZynDrives() {
    std::vector<TZynDrive> Drives;
    std::ifstream In("/proc/self/mountinfo");
    String Line;
    while (std::getline(In, Line)) {
        // id parent major:minor root mount-point options [optional fields] - type source super
        std::istringstream Fields(Line);
        String Id, Parent, Device, Root, Point, Options, Field;
        // The first six fields are fixed. The optional fields after them vary in number, so they
        // are skipped up to the lone "-" before the type, source and super-block options are read.
        Fields >> Id >> Parent >> Device >> Root >> Point >> Options;
        while (Fields >> Field && Field != "-") {
        }
        TZynDrive D;
        String Super;
        Fields >> D.FileSystem >> D.Source >> Super;
        // Both the mount point and the source can hold octal escapes. The root gets the trailing
        // '/' that every drive root carries.
        D.Root = IncludeTrailingPathDelimiter(Unescape(Point));
        D.Source = Unescape(D.Source);
        // For example, "rw,relatime" and "rw,errors=remount-ro" give
        // "rw,relatime,rw,errors=remount-ro", which HasOption reads item by item.
        D.Options = Options + "," + Super;
        // Lines with no type after the separator, pseudo file systems and mounts in the kernel
        // trees are dropped here, before they can hide an earlier mount on the same point.
        if (D.FileSystem.empty() || PseudoFileSystems.count(D.FileSystem) || UnderKernelTree(D.Root))
            continue;
        // A later mount on the same point hides the earlier one.
        Drives.erase(std::remove_if(Drives.begin(), Drives.end(),
                                    [&](const TZynDrive& O) { return O.Root == D.Root; }),
                     Drives.end());
        // Typing happens only for kept mounts, so RemovableDevice reads /sys only for those.
        D.Type = TypeOf(D);
        Drives.push_back(std::move(D));
    }
    // Moves "/" to the front while every other drive keeps its mount-table order, so "/" is the
    // first drive that GetLogicalDriveStrings lists.
    std::stable_partition(Drives.begin(), Drives.end(), [](const TZynDrive& D) { return D.Root == "/"; });
    return Drives;
}

DWORD GetLogicalDriveStrings(DWORD nBufferLength, char* lpBuffer) {
    String All;
    for (const TZynDrive& D : ZynDrives()) {
        All += D.Root;
        All += '\0';
    }
    // Trace for the drives "/" and "/home/": All is "/\0/home/\0" (9 chars), and Needed is 10 with
    // the list's final zero. A buffer of 10 or more receives 10 bytes, and the call returns 9.
    const auto Needed = static_cast<DWORD>(All.size() + 1);
    if (!lpBuffer || nBufferLength < Needed) return Needed;
    std::memcpy(lpBuffer, All.data(), All.size());
    lpBuffer[All.size()] = 0;
    return Needed - 1;
}

UINT GetDriveType(const char* lpRootPathName) {
    const auto Drives = ZynDrives();
    // A given path must be a drive's root exactly. A null path takes the drive holding the current
    // folder by longest prefix, so it gives DRIVE_NO_ROOT_DIR only when no root is a prefix of
    // that folder.
    const TZynDrive* D = lpRootPathName ? FindDrive(Drives, RootText(lpRootPathName))
                                        : DriveOf(Drives, GetCurrentDir());
    return D ? D->Type : DRIVE_NO_ROOT_DIR;
}

BOOL GetVolumeInformation(const char* lpRootPathName, char* lpVolumeNameBuffer,
                          DWORD nVolumeNameSize, DWORD* lpVolumeSerialNumber,
                          DWORD* lpMaximumComponentLength, DWORD* lpFileSystemFlags,
                          char* lpFileSystemNameBuffer, DWORD nFileSystemNameSize) {
    const auto Drives = ZynDrives();
    // Here a null path becomes the current folder, which must itself be a mount point. A root
    // whose statvfs fails is treated as no drive.
    const TZynDrive* D = FindDrive(Drives, RootText(lpRootPathName));
    struct statvfs V {};
    if (!D || statvfs(D->Root.c_str(), &V) != 0) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // Both texts are copied before any number is written, so on ERROR_MORE_DATA the serial, length
    // and flags are left untouched.
    if (!CopyText(LabelOf(D->Source), lpVolumeNameBuffer, nVolumeNameSize) ||
        !CopyText(D->FileSystem, lpFileSystemNameBuffer, nFileSystemNameSize)) {
        SetLastError(ERROR_MORE_DATA);
        return FALSE;
    }
    if (lpVolumeSerialNumber) *lpVolumeSerialNumber = SerialOf(D->Root);
    // f_namemax is the longest name allowed in one path component, for example 255 on ext4.
    if (lpMaximumComponentLength) *lpMaximumComponentLength = static_cast<DWORD>(V.f_namemax);
    if (lpFileSystemFlags) *lpFileSystemFlags = FlagsOf(*D);
    return TRUE;
}

// The new label is ignored. The only outcome is the error code, which tells a drive from a path
// that is no drive.
BOOL SetVolumeLabel(const char* lpRootPathName, const char*) {
    const auto Drives = ZynDrives();
    SetLastError(FindDrive(Drives, RootText(lpRootPathName)) ? ERROR_ACCESS_DENIED
                                                             : ERROR_PATH_NOT_FOUND);
    return FALSE;
}

BOOL GetDiskFreeSpaceEx(const char* lpDirectoryName, uint64_t* lpFreeBytesAvailableToCaller,
                        uint64_t* lpTotalNumberOfBytes, uint64_t* lpTotalNumberOfFreeBytes) {
    // A null or empty path means the current folder. Any path on the drive works, no drive lookup
    // happens, and errors come from errno.
    const String Path = lpDirectoryName && *lpDirectoryName ? String(lpDirectoryName) : GetCurrentDir();
    struct statvfs V {};
    if (statvfs(Path.c_str(), &V) != 0) {
        ZynSetLastErrorFromErrno(errno);
        return FALSE;
    }
    // Counts are in fragments of f_frsize bytes. f_bavail leaves out the blocks reserved for the
    // superuser, which f_bfree includes, so the two free figures can differ.
    const auto Unit = static_cast<uint64_t>(V.f_frsize);
    if (lpFreeBytesAvailableToCaller) *lpFreeBytesAvailableToCaller = V.f_bavail * Unit;
    if (lpTotalNumberOfBytes) *lpTotalNumberOfBytes = V.f_blocks * Unit;
    if (lpTotalNumberOfFreeBytes) *lpTotalNumberOfFreeBytes = V.f_bfree * Unit;
    return TRUE;
}

BOOL GetDiskFreeSpace(const char* lpRootPathName, DWORD* lpSectorsPerCluster,
                      DWORD* lpBytesPerSector, DWORD* lpNumberOfFreeClusters,
                      DWORD* lpTotalNumberOfClusters) {
    const auto Drives = ZynDrives();
    // The drive is found by longest prefix, so any folder on a drive is accepted. statvfs then
    // runs on that folder rather than on the drive's root.
    const TZynDrive* D = DriveOf(Drives, RootText(lpRootPathName));
    struct statvfs V {};
    if (!D || statvfs(RootText(lpRootPathName).c_str(), &V) != 0) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // A cluster is the file system's fragment; sectors are 512 bytes where that divides it.
    const auto Fragment = static_cast<DWORD>(V.f_frsize);
    // For example, 4096-byte fragments give 512-byte sectors and 8 sectors per cluster, while a
    // 1000-byte fragment is its own single sector.
    const DWORD Sector = Fragment % 512 == 0 ? 512 : Fragment;
    if (lpSectorsPerCluster) *lpSectorsPerCluster = Fragment / Sector;
    if (lpBytesPerSector) *lpBytesPerSector = Sector;
    // Free clusters use f_bavail, the count open to the caller, as GetDiskFreeSpaceEx does for the
    // caller's free bytes.
    if (lpNumberOfFreeClusters) *lpNumberOfFreeClusters = Saturate(V.f_bavail);
    if (lpTotalNumberOfClusters) *lpTotalNumberOfClusters = Saturate(V.f_blocks);
    return TRUE;
}
