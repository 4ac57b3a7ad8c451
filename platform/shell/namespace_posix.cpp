// Locations, paths and attributes of the namespace, read from the real file system.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/shell/namespace_internal.h"
#include "platform/shell/shellfolder.h"
#include "platform/win32/drives.h"
#include "platform/win32/winerror.h"

namespace {

struct TVirtualFolder {
    int Number;
    const char* Name;
    const char* ParsingName;
};
// Lookups scan this table in order by number or by parsing name.
constexpr TVirtualFolder VirtualFolders[] = {
    {ZYN_VF_COMPUTER, "Computer", "::Computer"},
    {ZYN_VF_TRASH, "Trash", "::Trash"},
    {ZYN_VF_NETWORK, "Network", "::Network"},
    {ZYN_VF_CONTROLS, "Control Panel", "::ControlPanel"},
    {ZYN_VF_PRINTERS, "Printers", "::Printers"},
    {ZYN_VF_INTERNET, "Internet", "::Internet"},
};

const TVirtualFolder* FindVirtual(int Number) {
    for (const TVirtualFolder& V : VirtualFolders)
        if (V.Number == Number) return &V;
    return nullptr;
}

// An unset variable and an empty one both give Default.
String EnvOr(const char* Name, const String& Default) {
    const char* V = std::getenv(Name);
    return V && *V ? String(V) : Default;
}

bool IsDirectory(const String& Path) {
    struct stat St;
    // stat follows links, so a link to a folder counts as a folder.
    return ::stat(Path.c_str(), &St) == 0 && S_ISDIR(St.st_mode);
}

bool Exists(const String& Path) {
    struct stat St;
    // lstat does not follow links, so a dangling link still exists.
    return ::lstat(Path.c_str(), &St) == 0;
}

// The names of a '/'-separated path, "." dropped and ".." taking the name before it away;
// false when ".." would climb above the start (unless Clamp, which keeps it at the start).
bool SplitNames(const String& Path, std::vector<String>& Names, bool Clamp = false) {
    // Names is appended to, not cleared. "a/./b/../c" yields a, c; "../x" fails, or yields x with
    // Clamp.
    size_t At = 0;
    // <= lets the text after the last slash be read as a name; empty names from doubled or
    // trailing slashes are skipped.
    while (At <= Path.size()) {
        size_t Slash = Path.find('/', At);
        if (Slash == String::npos) Slash = Path.size();
        const String Name = Path.substr(At, Slash - At);
        At = Slash + 1;
        if (Name.empty() || Name == ".") continue;
        if (Name == "..") {
            if (!Names.empty()) Names.pop_back();
            else if (!Clamp) return false;
        } else {
            Names.push_back(Name);
        }
    }
    return true;
}

// Appends one record per name below Folder, each checked on disk.
HRESULT AppendNames(LPITEMIDLIST& List, String Folder, const std::vector<String>& Names,
                    size_t From) {
    // Folder grows by one name per step, so each existence check and folder-or-file choice looks
    // at the full path; the choice follows links.
    for (size_t I = From; I < Names.size(); ++I) {
        Folder = ZynJoinPath(Folder, Names[I]);
        if (!Exists(Folder)) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        LPITEMIDLIST Record =
            ZynILCreateRecord(IsDirectory(Folder) ? ZYN_IDK_FOLDER : ZYN_IDK_FILE, Names[I]);
        // On failure List keeps the records added so far and stays the caller's to free; on
        // success the old list is swapped for the longer one.
        LPITEMIDLIST Longer = Record ? ILCombine(List, Record) : nullptr;
        ILFree(Record);
        if (!Longer) return E_OUTOFMEMORY;
        ILFree(List);
        List = Longer;
    }
    return S_OK;
}

// The number of leading names of Names that a drive root covers, -1 when it covers none.
int RootCovers(const String& Root, const std::vector<String>& Names) {
    // Root "/media/usb/" against media, usb, f covers 2; "/" splits into no names and covers 0.
    std::vector<String> RootNames;
    SplitNames(Root, RootNames);
    if (RootNames.size() > Names.size()) return -1;
    for (size_t I = 0; I < RootNames.size(); ++I)
        if (RootNames[I] != Names[I]) return -1;
    return static_cast<int>(RootNames.size());
}

bool HasSubFolder(const String& Path) {
    DIR* D = ::opendir(Path.c_str());
    if (!D) return false;
    bool Found = false;
    while (dirent* E = ::readdir(D)) {
        const String Name = E->d_name;
        if (Name == "." || Name == "..") continue;
        // d_type is taken as is when it says folder; unknown types and links need a stat to see
        // whether they lead to a folder.
        if (E->d_type == DT_DIR ||
            ((E->d_type == DT_UNKNOWN || E->d_type == DT_LNK) && IsDirectory(ZynJoinPath(Path, Name)))) {
            Found = true;
            break;
        }
    }
    ::closedir(D);
    return Found;
}

ULONG VirtualAttributes(int Number) {
    // Every virtual folder is a linkable folder with a property sheet; the switch adds what each
    // one also is.
    constexpr ULONG Base = SFGAO_FOLDER | SFGAO_CANLINK | SFGAO_HASPROPSHEET;
    switch (Number) {
    case ZYN_VF_COMPUTER: return Base | SFGAO_HASSUBFOLDER | SFGAO_FILESYSANCESTOR;
    case ZYN_VF_TRASH: return Base | SFGAO_DROPTARGET;
    case ZYN_VF_PRINTERS: return Base | SFGAO_DROPTARGET;
    case ZYN_VF_INTERNET: return Base | SFGAO_NONENUMERATED | SFGAO_BROWSABLE;
    default: return Base;
    }
}

ULONG FileSystemAttributes(const String& Path, const String& Name, ULONG Asked, bool& Gone) {
    struct stat Link, Target;
    // A failed lstat means the item is gone and has no attributes.
    Gone = ::lstat(Path.c_str(), &Link) != 0;
    if (Gone) return 0;
    // Only a link needs its target looked at.
    const bool Folder = S_ISLNK(Link.st_mode)
                            ? ::stat(Path.c_str(), &Target) == 0 && S_ISDIR(Target.st_mode)
                            : S_ISDIR(Link.st_mode);
    // Every item still present can be copied, moved, linked, renamed and deleted.
    ULONG A = SFGAO_CANCOPY | SFGAO_CANMOVE | SFGAO_CANLINK | SFGAO_CANRENAME |
              SFGAO_CANDELETE | SFGAO_HASPROPSHEET | SFGAO_FILESYSTEM;
    if (Folder) A |= SFGAO_FOLDER | SFGAO_FILESYSANCESTOR | SFGAO_DROPTARGET;
    else A |= SFGAO_STREAM;
    if (S_ISLNK(Link.st_mode)) A |= SFGAO_LINK;
    // A leading dot in Name, not in Path, marks the item hidden.
    if (!Name.empty() && Name[0] == '.') A |= SFGAO_HIDDEN | SFGAO_GHOSTED;
    // The access check and the folder scan run only when their bits are asked for, since both
    // touch the disk.
    if ((Asked & SFGAO_READONLY) && ::access(Path.c_str(), W_OK) != 0) A |= SFGAO_READONLY;
    if (Folder && (Asked & SFGAO_HASSUBFOLDER) && HasSubFolder(Path)) A |= SFGAO_HASSUBFOLDER;
    return A;
}

ULONG DriveAttributes(const String& Root, ULONG Asked) {
    ULONG A = SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR | SFGAO_DROPTARGET |
              SFGAO_CANLINK | SFGAO_HASPROPSHEET;
    const UINT Type = GetDriveType(Root.c_str());
    // Removable and optical drives are both marked removable.
    if (Type == DRIVE_REMOVABLE || Type == DRIVE_CDROM) A |= SFGAO_REMOVABLE;
    if (::access(Root.c_str(), W_OK) != 0) A |= SFGAO_READONLY;
    if ((Asked & SFGAO_HASSUBFOLDER) && HasSubFolder(Root)) A |= SFGAO_HASSUBFOLDER;
    return A;
}

}  // namespace

String ZynJoinPath(const String& Folder, const String& Name) {
    if (Folder.empty()) return Name;
    // "/" with "usr" gives "/usr", "/a" with "b" gives "/a/b"; an empty folder gives the name
    // alone.
    return Folder.back() == '/' ? Folder + Name : Folder + "/" + Name;
}

String ZynDesktopFolderPath() { return ZynSpecialFolderPath(CSIDL_DESKTOPDIRECTORY); }

String ZynTrashFilesPath() {
    // XDG_DATA_HOME when set and not empty, else $HOME/.local/share; with no HOME either, this is
    // /.local/share.
    const String DataHome = EnvOr("XDG_DATA_HOME", EnvOr("HOME", "") + "/.local/share");
    return DataHome + "/Trash/files";
}

String ZynVirtualFolderName(int Number) {
    const TVirtualFolder* V = FindVirtual(Number);
    return V ? String(V->Name) : String();
}

String ZynVirtualFolderParsingName(int Number) {
    const TVirtualFolder* V = FindVirtual(Number);
    return V ? String(V->ParsingName) : String();
}

int ZynVirtualFolderByParsingName(const String& Name) {
    for (const TVirtualFolder& V : VirtualFolders)
        if (Name == V.ParsingName) return V.Number;
    return -1;
}

LPITEMIDLIST ZynVirtualRecord(int Number) {
    // The payload is the folder number as a single byte.
    return ZynILCreateRecord(ZYN_IDK_VIRTUAL, String(1, static_cast<char>(Number)));
}

TZynLocation ZynDesktopLocation() {
    TZynLocation L;
    L.Place = TZynPlace::Desktop;
    L.Path = ZynDesktopFolderPath();
    return L;
}

bool ZynStep(const TZynLocation& Base, LPCITEMIDLIST Relative, TZynLocation& Out) {
    // Out starts at Base and moves one record at a time, so an empty relative list leaves Base
    // unchanged.
    Out = Base;
    for (LPCITEMIDLIST R = Relative; R && R->mkid.cb != 0; R = ILGetNext(R)) {
        const uint8_t Kind = ZynILRecordKind(R);
        const String Payload = ZynILRecordPayload(R);
        // Nothing lies below a file, and a foreign or unterminated record reads as an empty
        // payload and fails here.
        if (!Out.Folder || Payload.empty()) return false;
        switch (Kind) {
        case ZYN_IDK_VIRTUAL: {
            // Read as unsigned so that a byte above 127 does not turn negative.
            const int Number = static_cast<uint8_t>(Payload[0]);
            const bool AtDesktop = Out.Place == TZynPlace::Desktop;
            // Virtual folders stand below the desktop; only the control panel and printers may
            // also stand in the computer.
            const bool InComputer = Out.Place == TZynPlace::Computer &&
                                    (Number == ZYN_VF_CONTROLS || Number == ZYN_VF_PRINTERS);
            if (!FindVirtual(Number) || !(AtDesktop || InComputer)) return false;
            Out.Place = Number == ZYN_VF_COMPUTER ? TZynPlace::Computer : TZynPlace::Virtual;
            Out.Virtual = Number;
            // Only the trash maps to a real folder; the other virtual folders have no path.
            Out.Path = Number == ZYN_VF_TRASH ? ZynTrashFilesPath() : String();
            Out.Folder = true;
            break;
        }
        case ZYN_IDK_DRIVE:
            // A drive stands only in the computer, and its payload must be an absolute mount
            // point.
            if (Out.Place != TZynPlace::Computer || Payload[0] != '/') return false;
            Out.Place = TZynPlace::Drive;
            Out.Path = Payload;
            Out.Folder = true;
            break;
        case ZYN_IDK_FOLDER:
        case ZYN_IDK_FILE:
            // A name is one name: a separator or a dot name would lead elsewhere.
            if (Out.Path.empty() || Payload.find('/') != String::npos || Payload == "." ||
                Payload == "..")
                return false;
            // A name needs a location that has a path, such as the desktop, the trash, a drive or
            // a folder.
            Out.Place = TZynPlace::FileSystem;
            Out.Path = ZynJoinPath(Out.Path, Payload);
            // A file record makes the location a non-folder, so any record after it fails.
            Out.Folder = Kind == ZYN_IDK_FOLDER;
            break;
        default:
            return false;
        }
    }
    return true;
}

HRESULT ZynParseFileSystemPath(const String& Path, LPITEMIDLIST* ppidl) {
    *ppidl = nullptr;
    std::vector<String> Names;
    // *ppidl is already null, so every failure leaves it null; only absolute paths are taken.
    if (Path.empty() || Path[0] != '/') return E_INVALIDARG;
    SplitNames(Path, Names, true);  // ".." at the root stays at the root, as the system does
    // The drive is the longest mount point that holds the path.
    String Root = "/";
    // Covered starts at 0, so a drive must cover at least one name and "/" stays the default root.
    // With a drive at "/media/usb/", "/media/usb/docs" covers 2 and only docs becomes a name
    // record.
    int Covered = 0;
    for (const TZynDrive& D : ZynDrives()) {
        const int N = RootCovers(D.Root, Names);
        if (N > Covered) {
            Covered = N;
            Root = D.Root;
        }
    }
    LPITEMIDLIST Computer = ZynVirtualRecord(ZYN_VF_COMPUTER);
    LPITEMIDLIST Drive = ZynILCreateRecord(ZYN_IDK_DRIVE, Root);
    // Both records must exist before combining, and both are freed either way since the combined
    // list is a new allocation.
    LPITEMIDLIST List = Computer && Drive ? ILCombine(Computer, Drive) : nullptr;
    ILFree(Computer);
    ILFree(Drive);
    if (!List) return E_OUTOFMEMORY;
    // Name records start after the names the drive root covers.
    const HRESULT Hr = AppendNames(List, Root, Names, static_cast<size_t>(Covered));
    if (FAILED(Hr)) {
        ILFree(List);
        return Hr;
    }
    *ppidl = List;
    return S_OK;
}

HRESULT ZynParseRelativePath(const String& Folder, const String& Relative, LPITEMIDLIST* ppidl) {
    *ppidl = nullptr;
    std::vector<String> Names;
    // Without Clamp a ".." above the folder makes SplitNames fail; a path that resolves to no
    // names, such as ".", is rejected too.
    if (Relative.empty() || Relative[0] == '/' || !SplitNames(Relative, Names) || Names.empty())
        return E_INVALIDARG;
    // An empty list is just the two-byte zero terminator.
    LPITEMIDLIST List = static_cast<LPITEMIDLIST>(CoTaskMemAlloc(2));
    if (!List) return E_OUTOFMEMORY;
    List->mkid.cb = 0;
    const HRESULT Hr = AppendNames(List, Folder, Names, 0);
    if (FAILED(Hr)) {
        ILFree(List);
        return Hr;
    }
    *ppidl = List;
    return S_OK;
}

bool ZynAttributesOf(const TZynLocation& L, const String& Name, ULONG Asked, ULONG& Attributes) {
    bool Gone = false;
    switch (L.Place) {
    case TZynPlace::Desktop:
        // The desktop's attributes are fixed, and it is never gone.
        Attributes = SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSANCESTOR | SFGAO_DROPTARGET;
        break;
    case TZynPlace::Computer:
    case TZynPlace::Virtual: Attributes = VirtualAttributes(L.Virtual); break;
    case TZynPlace::Drive:
        // Only drives and file-system items can be gone; a drive is gone when its root is no
        // longer a folder.
        Gone = !IsDirectory(L.Path);
        Attributes = Gone ? 0 : DriveAttributes(L.Path, Asked);
        break;
    case TZynPlace::FileSystem: Attributes = FileSystemAttributes(L.Path, Name, Asked, Gone); break;
    }
    return !Gone;
}
