// The freedesktop trash behind the recycle-bin calls.
#include "platform/win32/recyclebin.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <algorithm>
#include <filesystem>

#include "platform/rtl/files.h"
#include "platform/rtl/strings.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/drives.h"
#include "platform/win32/sound.h"
#include "platform/win32/winerror.h"

namespace fs = std::filesystem;

namespace {

// XDG_DATA_HOME is used only when it is an absolute path, so a relative value falls back to HOME,
// and to "/" when HOME is unset. For example, HOME=/home/u gives "/home/u/.local/share/Trash".
String HomeTrash() {
    const char* Data = std::getenv("XDG_DATA_HOME");
    if (Data && *Data == '/') return IncludeTrailingPathDelimiter(Data) + "Trash";
    const char* Home = std::getenv("HOME");
    return IncludeTrailingPathDelimiter(Home ? Home : "/") + ".local/share/Trash";
}

// Either half is enough, so a trash that has only files/ or only info/ is still listed and
// emptied.
bool IsTrash(const String& Folder) {
    return DirectoryExists(Folder + "/files") || DirectoryExists(Folder + "/info");
}

// The trash folders of one drive root (or of all), the home trash counted on the drive that
// holds it.
std::vector<String> TrashFolders(const String& Root) {
    std::vector<String> Found;
    const String Home = HomeTrash();
    const auto Drives = ZynDrives();
    // The longest drive root that prefixes the home trash wins. With roots "/" and "/home/",
    // "/home/u/.local/share/Trash" belongs to "/home/".
    String HomeDrive;
    for (const TZynDrive& D : Drives)
        if (IncludeTrailingPathDelimiter(Home).rfind(D.Root, 0) == 0 && D.Root.size() > HomeDrive.size())
            HomeDrive = D.Root;
    // The home trash is listed only for a query over all drives or for the drive that holds it.
    if ((Root.empty() || Root == HomeDrive) && IsTrash(Home)) Found.push_back(Home);
    const String Uid = IntToStr(static_cast<Integer>(getuid()));
    for (const TZynDrive& D : Drives) {
        if (!Root.empty() && D.Root != Root) continue;
        struct stat St {};
        const String Shared = D.Root + ".Trash";
        // lstat makes a linked .Trash fail S_ISDIR, and the sticky bit is required. Only an
        // existing uid folder inside it is counted.
        if (lstat(Shared.c_str(), &St) == 0 && S_ISDIR(St.st_mode) && (St.st_mode & S_ISVTX) &&
            IsTrash(Shared + "/" + Uid))
            Found.push_back(Shared + "/" + Uid);
        // This is checked apart from .Trash, so one drive can yield both trashes.
        if (IsTrash(D.Root + ".Trash-" + Uid)) Found.push_back(D.Root + ".Trash-" + Uid);
    }
    return Found;
}

struct TItem {
    String Info;  // the .trashinfo file
    String File;  // the trashed item (may be missing)
    String Name;
};

// Each "<name>.trashinfo" in info/ gives one item, and File is derived without checking that it
// exists. For example, "a.txt.trashinfo" gives Name "a.txt". A trash without info/ only sets Ec
// and adds nothing.
std::vector<TItem> Items(const std::vector<String>& Trashes) {
    std::vector<TItem> List;
    for (const String& T : Trashes) {
        std::error_code Ec;
        for (const auto& E : fs::directory_iterator(T + "/info", Ec)) {
            const String Info = E.path().string();
            if (ExtractFileExt(Info) != ".trashinfo") continue;
            const String Name = ChangeFileExt(ExtractFileName(Info), "");
            List.push_back({Info, T + "/files/" + Name, Name});
        }
    }
    return List;
}

// A non-folder counts its own st_size, so a link counts itself and not its target. Inside a
// folder, only entries that are neither folders nor links add bytes.
uint64_t SizeOf(const String& Path) {
    std::error_code Ec;
    struct stat St {};
    if (lstat(Path.c_str(), &St) != 0) return 0;
    if (!S_ISDIR(St.st_mode)) return static_cast<uint64_t>(St.st_size);
    uint64_t Total = 0;
    for (const auto& E : fs::recursive_directory_iterator(Path, Ec))
        if (!E.is_directory(Ec) && !E.is_symlink(Ec)) Total += E.file_size(Ec);
    return Total;
}

// Null or empty gives "", which means every trash. Any other path gets a trailing delimiter to
// match drive roots: "/mnt/usb" becomes "/mnt/usb/".
String RootOf(const char* Path) {
    return Path && *Path ? IncludeTrailingPathDelimiter(Path) : String();
}

// Only an explicit Yes confirms. One item is named in the question, and several are counted
// instead.
bool Confirmed(HWND Owner, const std::vector<TItem>& List) {
    const String Text =
        List.size() == 1
            ? "Are you sure you want to permanently delete \"" + List[0].Name + "\"?"
            : "Are you sure you want to permanently delete these " +
                  IntToStr(static_cast<Integer>(List.size())) + " items?";
    const char* Caption = List.size() == 1 ? "Delete File" : "Delete Multiple Items";
    return MessageBox(Owner, Text.c_str(), Caption, MB_YESNO | MB_ICONWARNING) == IDYES;
}

// ---------------------------------------------------------------------------------------------
// Putting items into the trash.

Integer ErrnoCode() {
    // This reads errno, so it must run before any later call can change it. Every unlisted errno
    // becomes ERROR_ACCESS_DENIED.
    switch (errno) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EBUSY: return ERROR_BUSY;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    default: return ERROR_ACCESS_DENIED;
    }
}

// "/a/b" gives "/a". Both "/a" and a name without any slash give "/".
String ParentOf(const String& Path) {
    const size_t Slash = Path.rfind('/');
    return Slash == 0 || Slash == String::npos ? String("/") : Path.substr(0, Slash);
}

// A folder (and its parents) for the trash, private to the user.
bool MakeFolder(const String& Path) {
    struct stat St {};
    // An existing path succeeds only when it is a real folder, since lstat makes a link fail.
    // EEXIST is accepted when another process creates the folder first.
    if (lstat(Path.c_str(), &St) == 0) return S_ISDIR(St.st_mode);
    if (Path != "/" && !MakeFolder(ParentOf(Path))) return false;
    return mkdir(Path.c_str(), 0700) == 0 || errno == EEXIST;
}

// The device of a place that may not exist yet: that of its nearest existing folder.
dev_t DeviceOf(String Path) {
    // For example, a home trash that does not exist yet takes the device of ~/.local/share, or of
    // whichever ancestor exists.
    struct stat St {};
    while (stat(Path.c_str(), &St) != 0 && Path != "/") Path = ParentOf(Path);
    return St.st_dev;
}

// The top folder of the file system that holds Folder (a real path).
String TopOf(const String& Folder, dev_t Device) {
    String Top = Folder;
    // The climb stops at the first parent on another device, or one that cannot be read. For
    // /mnt/usb/docs on the device mounted at /mnt/usb, this gives "/mnt/usb".
    while (Top != "/") {
        struct stat St {};
        const String Up = ParentOf(Top);
        if (stat(Up.c_str(), &St) != 0 || St.st_dev != Device) break;
        Top = Up;
    }
    return Top;
}

// The trash for an item on Device, made when missing; Top is "" for the home trash.
bool TrashFor(const String& Folder, dev_t Device, String& Trash, String& Top) {
    const String Home = HomeTrash();
    // The home trash is used only on its own device, so the later rename never crosses file
    // systems.
    if (DeviceOf(Home) == Device) {
        Trash = Home;
        Top.clear();
    } else {
        Top = TopOf(Folder, Device);
        const String Uid = IntToStr(static_cast<Integer>(getuid()));
        // A Top of "/" is dropped so the path becomes "/.Trash" and not "//.Trash".
        const String Shared = (Top == "/" ? String() : Top) + "/.Trash";
        struct stat St {};
        // The shared trash is used only when it is a sticky real folder and the uid subfolder can
        // be made. Otherwise ".Trash-<uid>" is used, and the MakeFolder calls below create it with
        // mode 0700.
        const bool SharedFits = lstat(Shared.c_str(), &St) == 0 && S_ISDIR(St.st_mode) &&
                                (St.st_mode & S_ISVTX) && MakeFolder(Shared + "/" + Uid);
        Trash = SharedFits ? Shared + "/" + Uid : (Top == "/" ? String() : Top) + "/.Trash-" + Uid;
    }
    return MakeFolder(Trash + "/files") && MakeFolder(Trash + "/info");
}

// The path as a .trashinfo keeps it: every byte outside the unreserved set and '/' escaped.
String UrlEncoded(const String& Path) {
    // Each byte is taken as unsigned char before isalnum. For example, "a b" gives "a%20b" and
    // byte 0xC3 gives "%C3".
    static const char Hex[] = "0123456789ABCDEF";
    String Out;
    for (unsigned char C : Path) {
        if (std::isalnum(C) || C == '/' || C == '-' || C == '_' || C == '.' || C == '~') {
            Out += static_cast<char>(C);
        } else {
            Out += '%';
            Out += Hex[C >> 4];
            Out += Hex[C & 15];
        }
    }
    return Out;
}

String DeletionDate() {
    const time_t Now = time(nullptr);
    struct tm Local {};
    localtime_r(&Now, &Local);
    char Text[32];
    // The date is local time without a zone, 19 characters, which fits in the buffer.
    strftime(Text, sizeof Text, "%Y-%m-%dT%H:%M:%S", &Local);
    return Text;
}

// The N-th candidate name in the trash for Name ("a.txt", "a_2.txt", ...), short enough that
// "<name>.trashinfo" is still a valid name.
String Candidate(const String& Name, int N) {
    const size_t Dot = Name.rfind('.');
    // A leading dot is no extension, so ".bashrc" keeps the whole name as its stem. "a.tar.gz"
    // with N=3 gives stem "a.tar" and extension ".gz", so the result is "a.tar_3.gz".
    String Stem = Dot == String::npos || Dot == 0 ? Name : Name.substr(0, Dot);
    const String Ext = Stem.size() == Name.size() ? String() : Name.substr(Dot);
    const String Suffix = N > 1 ? "_" + IntToStr(N) : String();
    const size_t Room = NAME_MAX - std::strlen(".trashinfo");
    if (Stem.size() + Suffix.size() + Ext.size() > Room) {
        // Keep is the stem length that still fits, never below 1. The loop steps back over
        // continuation bytes (10xxxxxx), so the cut falls before a lead byte.
        size_t Keep = Room > Suffix.size() + Ext.size() ? Room - Suffix.size() - Ext.size() : 1;
        // Never cut inside a UTF-8 sequence.
        while (Keep > 1 && (static_cast<unsigned char>(Stem[Keep]) & 0xC0) == 0x80) --Keep;
        Stem.resize(std::min(Keep, Stem.size()));
    }
    return Stem + Suffix + Ext;
}

// Claims a free name in Trash by creating its .trashinfo exclusively and writing it.
Integer WriteInfo(const String& Trash, const String& Name, const String& Recorded, String& Claimed) {
    for (int N = 1; N < 100000; ++N) {
        const String Try = Candidate(Name, N);
        const String Info = Trash + "/info/" + Try + ".trashinfo";
        // The O_EXCL create is the claim itself: two callers racing for one name cannot both win.
        // After 99999 tries the call gives up.
        const int Fd = open(Info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (Fd < 0) {
            if (errno == EEXIST) continue;
            return ErrnoCode();
        }
        struct stat St {};
        // A files/ entry without its info still blocks the name. The just-made info is removed and
        // the next candidate is tried.
        if (lstat((Trash + "/files/" + Try).c_str(), &St) == 0) {
            // An item left without its info: its name stays taken.
            close(Fd);
            unlink(Info.c_str());
            continue;
        }
        const String Text = "[Trash Info]\nPath=" + UrlEncoded(Recorded) +
                            "\nDeletionDate=" + DeletionDate() + "\n";
        // A short write counts as failure. The error is read before close() can change errno.
        const bool Written = write(Fd, Text.data(), Text.size()) == static_cast<ssize_t>(Text.size());
        const Integer Error = Written ? 0 : ErrnoCode();
        // If the write succeeded but close failed, Error is 0, so ERROR_WRITE_FAULT is returned.
        if (close(Fd) != 0 || !Written) {
            unlink(Info.c_str());
            return Error ? Error : ERROR_WRITE_FAULT;
        }
        Claimed = Try;
        return 0;
    }
    return ERROR_ALREADY_EXISTS;
}

}  // namespace

Integer ZynMoveToTrash(const String& Path, String* TrashedAs) {
    struct stat St {};
    // lstat keeps a link unfollowed, and St.st_dev is the device of the entry itself.
    if (Path.empty() || lstat(Path.c_str(), &St) != 0) return ERROR_FILE_NOT_FOUND;
    // The item itself is kept as named (a link stays a link); its folder is resolved.
    const String Name = ExtractFileName(ExcludeTrailingPathDelimiter(Path));
    char Real[PATH_MAX];
    // Only the parent folder goes through realpath, with "." standing in when the path has no
    // folder part. "." and ".." are refused as names.
    if (Name.empty() || Name == "." || Name == ".." ||
        !realpath(ExtractFilePath(ExcludeTrailingPathDelimiter(Path)).empty()
                      ? "."
                      : ExtractFilePath(ExcludeTrailingPathDelimiter(Path)).c_str(),
                  Real))
        return ERROR_INVALID_PARAMETER;
    // At the root, this gives "/name" and not "//name".
    const String Folder = Real, Full = (Folder == "/" ? String() : Folder) + "/" + Name;
    String Trash, Top;
    if (!TrashFor(Folder, St.st_dev, Trash, Top)) return ErrnoCode();
    // The home trash records the absolute path. Otherwise the path is relative to Top: with Top
    // "/mnt/usb", "/mnt/usb/docs/a.txt" becomes "docs/a.txt", and with Top "/", only the leading
    // slash is stripped.
    const String Recorded = Top.empty() ? Full : Full.substr(Top == "/" ? 1 : Top.size() + 1);
    String Claimed;
    // The info is written before the move, so an interrupted move leaves an info without its item,
    // which SHQueryRecycleBin does not count.
    if (Integer Error = WriteInfo(Trash, Name, Recorded, Claimed)) return Error;
    const String Target = Trash + "/files/" + Claimed;
    const String Info = Trash + "/info/" + Claimed + ".trashinfo";
    // RENAME_NOREPLACE refuses to overwrite an entry that appeared in files/ after the claim.
    // EINVAL, where the file system lacks the flag, falls back to a plain rename. On failure the
    // claimed info is removed.
    if (renameat2(AT_FDCWD, Full.c_str(), AT_FDCWD, Target.c_str(), RENAME_NOREPLACE) != 0 &&
        (errno != EINVAL || rename(Full.c_str(), Target.c_str()) != 0)) {
        const Integer Error = ErrnoCode();
        unlink(Info.c_str());
        return Error;
    }
    if (TrashedAs) *TrashedAs = Target;
    return 0;
}

std::vector<String> ZynTrashFolders() {
    return TrashFolders(String());
}

HRESULT SHEmptyRecycleBin(HWND hwnd, const char* pszRootPath, DWORD dwFlags) {
    const auto Trashes = TrashFolders(RootOf(pszRootPath));
    const auto List = Items(Trashes);
    // Items without their .trashinfo are leftovers of an interrupted move: emptying takes them too.
    bool Leftovers = false;
    std::error_code Ec;
    for (const String& T : Trashes)
        if (fs::exists(T + "/files", Ec) && !fs::is_empty(T + "/files", Ec)) Leftovers = true;
    if (List.empty() && !Leftovers) return S_OK;
    // The question is asked only when there is at least one info item, so leftovers alone are
    // removed without asking.
    if (!(dwFlags & SHERB_NOCONFIRMATION) && !List.empty() && !Confirmed(hwnd, List)) return E_ABORT;
    bool Failed = false;
    for (const String& T : Trashes) {
        for (const char* Part : {"/files", "/info"}) {
            for (const auto& E : fs::directory_iterator(T + Part, Ec)) {
                // Each remove_all resets Ec, so only a failed removal sets Failed.
                fs::remove_all(E.path(), Ec);
                if (Ec) Failed = true;
            }
        }
        // The directorysizes cache is dropped with the items it describes.
        fs::remove(T + "/directorysizes", Ec);
    }
    // The beep plays after deleting, even when some removals failed.
    if (!(dwFlags & SHERB_NOSOUND)) MessageBeep(MB_OK);
    return Failed ? E_FAIL : S_OK;
}

HRESULT SHQueryRecycleBin(const char* pszRootPath, SHQUERYRBINFO* pSHQueryRBInfo) {
    // Any other cbSize returns E_FAIL and writes nothing.
    if (!pSHQueryRBInfo || pSHQueryRBInfo->cbSize != SHQUERYRBINFO_SIZE) return E_FAIL;
    uint64_t Count = 0, Bytes = 0;
    for (const TItem& I : Items(TrashFolders(RootOf(pszRootPath)))) {
        struct stat St {};
        // An info whose item is missing adds neither count nor bytes.
        if (lstat(I.File.c_str(), &St) != 0) continue;
        ++Count;
        Bytes += SizeOf(I.File);
    }
    // The 64-bit totals are split into halves. For example, 5 GiB (0x140000000) gives SizeHigh 1
    // and SizeLow 0x40000000.
    pSHQueryRBInfo->SizeLow = static_cast<uint32_t>(Bytes);
    pSHQueryRBInfo->SizeHigh = static_cast<uint32_t>(Bytes >> 32);
    pSHQueryRBInfo->ItemsLow = static_cast<uint32_t>(Count);
    pSHQueryRBInfo->ItemsHigh = static_cast<uint32_t>(Count >> 32);
    return S_OK;
}
