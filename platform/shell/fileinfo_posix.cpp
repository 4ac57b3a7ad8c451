// SHGetFileInfo and the type names of files.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/rtl/files.h"
#include "platform/rtl/strings.h"
#include "platform/shell/namespace_internal.h"
#include "platform/shell/shellfolder.h"
#include "platform/shell/sysimagelist.h"
#include "platform/win32/clock.h"
#include "platform/win32/contenttypes.h"
#include "platform/win32/drives.h"
#include "platform/win32/shellapi.h"

namespace {

void CopyField(char* Field, size_t Size, const String& Text) {
    const size_t N = std::min(Text.size(), Size - 1);
    std::memcpy(Field, Text.data(), N);
    Field[N] = 0;
}

// The extension of a file name; a name that only starts with a dot has none.
String ExtensionOf(const String& FileName) {
    const String Name = ExtractFileName(FileName);
    const size_t Dot = Name.rfind('.');
    return Dot == String::npos || Dot == 0 ? String() : Name.substr(Dot);
}

String DriveTypeName(const String& Root) {
    switch (GetDriveType(Root.c_str())) {
    case DRIVE_REMOVABLE: return "Removable Disk";
    case DRIVE_REMOTE: return "Network Drive";
    case DRIVE_CDROM: return "CD Drive";
    case DRIVE_RAMDISK: return "RAM Disk";
    default: return "Local Disk";
    }
}

String TypeNameAt(const TZynLocation& Where) {
    switch (Where.Place) {
    case TZynPlace::Desktop:
    case TZynPlace::Computer:
    case TZynPlace::Virtual: return "System Folder";
    case TZynPlace::Drive: return DriveTypeName(Where.Path);
    case TZynPlace::FileSystem: break;
    }
    struct stat St;
    const bool Folder = ::stat(Where.Path.c_str(), &St) == 0 && S_ISDIR(St.st_mode);
    return ZynFileTypeName(Where.Path, Folder);
}

// Whether a path is a program: a regular file that may be executed.
bool IsProgram(const String& Path) {
    struct stat St;
    return ::stat(Path.c_str(), &St) == 0 && S_ISREG(St.st_mode) && ::access(Path.c_str(), X_OK) == 0;
}

// The display name and attributes of an item through its parent folder, as every caller of
// the namespace would ask.
HRESULT AskParent(LPCITEMIDLIST pidl, UINT uFlags, SHFILEINFO* psfi) {
    TComPtr<IShellFolder> Folder;
    HRESULT Hr = SHGetDesktopFolder(Folder.Put());
    if (FAILED(Hr)) return Hr;
    LPCITEMIDLIST Child = pidl;
    if (pidl->mkid.cb != 0 && ILGetNext(pidl)->mkid.cb != 0) {
        LPITEMIDLIST Parent = ILClone(pidl);
        if (!Parent) return E_OUTOFMEMORY;
        ILRemoveLastID(Parent);
        TComPtr<IShellFolder> Bound;
        Hr = Folder->BindToObject(Parent, nullptr, IID_IShellFolder, Bound.PutVoid());
        ILFree(Parent);
        if (FAILED(Hr)) return Hr;
        Folder = Bound;
        Child = ILFindLastID(pidl);
    }
    if (uFlags & SHGFI_DISPLAYNAME) {
        STRRET Name;
        String Text;
        Hr = Folder->GetDisplayNameOf(Child, SHGDN_NORMAL, &Name);
        if (SUCCEEDED(Hr)) Hr = ZynStrRetToStr(&Name, Child, Text);
        if (FAILED(Hr)) return Hr;
        CopyField(psfi->szDisplayName, sizeof psfi->szDisplayName, Text);
    }
    if (uFlags & SHGFI_ATTRIBUTES) {
        ULONG Attributes = 0xFFFFFFFF & ~SFGAO_VALIDATE;
        Hr = Child->mkid.cb == 0 ? Folder->GetAttributesOf(0, nullptr, &Attributes)
                                 : Folder->GetAttributesOf(1, &Child, &Attributes);
        if (FAILED(Hr)) return Hr;
        psfi->dwAttributes = Attributes;
    }
    return S_OK;
}

// The icon of a document's type: the "DefaultIcon" of the class its extension names (or of the
// extension's own key), "file[,index]" with "%1" standing for the document itself. Only ICO
// files hold icons here (a program's icons are resources compiled into it, out of reach from
// another process), and an ICO file holds one, index 0; anything else gives the document icon.
int TypeIcon(const String& Path) {
    const String Extension = ExtensionOf(Path);
    if (Extension.empty()) return ZynIconDocument;
    String Class, Location;
    if (!(ZynClassValue(Extension, Class) && !Class.empty() &&
          ZynClassValue(Class + "\\DefaultIcon", Location)) &&
        !ZynClassValue(Extension + "\\DefaultIcon", Location))
        return ZynIconDocument;
    Location = Trim(Location);
    const size_t Comma = Location.rfind(',');
    if (Comma != String::npos) {
        if (Trim(Location.substr(Comma + 1)) != "0") return ZynIconDocument;
        Location = Trim(Location.substr(0, Comma));
    }
    if (Location.size() >= 2 && Location.front() == '"' && Location.back() == '"')
        Location = Location.substr(1, Location.size() - 2);
    if (Location == "%1") Location = Path;
    if (Location.empty()) return ZynIconDocument;
    const int Index = ZynSystemIconOfFile(Location);
    return Index >= 0 ? Index : ZynIconDocument;
}

// The system icon of a place: virtual folders by their number, files by what they are.
int IconAt(const TZynLocation& Where, bool Open) {
    switch (Where.Place) {
    case TZynPlace::Computer: return ZynIconComputer;
    case TZynPlace::Drive: return ZynIconDrive;
    case TZynPlace::Virtual:
        switch (Where.Virtual) {
        case ZYN_VF_TRASH: return ZynIconTrash;
        case ZYN_VF_PRINTERS: return ZynIconPrinter;
        case ZYN_VF_CONTROLS: return ZynIconControlPanel;
        case ZYN_VF_NETWORK:
        case ZYN_VF_INTERNET: return ZynIconNetwork;
        default: return ZynIconFolder;
        }
    case TZynPlace::Desktop:
    case TZynPlace::FileSystem: break;
    }
    struct stat St;
    if (::stat(Where.Path.c_str(), &St) == 0 && S_ISDIR(St.st_mode))
        return Open ? ZynIconFolderOpen : ZynIconFolder;
    return IsProgram(Where.Path) ? ZynIconProgram : TypeIcon(Where.Path);
}

bool IsLink(const TZynLocation& Where) {
    struct stat St;
    return Where.Place == TZynPlace::FileSystem && ::lstat(Where.Path.c_str(), &St) == 0 &&
           S_ISLNK(St.st_mode);
}

// Fills in the icon asked for; the answer is the list's handle for SHGFI_SYSICONINDEX.
DWORD_PTR AnswerIcon(int Index, bool Link, SHFILEINFO* psfi, UINT uFlags) {
    HIMAGELIST List = ZynSystemImageList(uFlags & SHGFI_SMALLICON);
    if (!List) return 0;
    if (psfi) psfi->iIcon = Index;
    if (uFlags & SHGFI_ICON) {
        if (!psfi) return 0;
        const UINT Overlay =
            Link && (uFlags & SHGFI_LINKOVERLAY) ? INDEXTOOVERLAYMASK(ZYN_OVERLAY_LINK) : 0;
        psfi->hIcon = ImageList_GetIcon(List, Index, ILD_TRANSPARENT | Overlay);
        if (!psfi->hIcon) return 0;
    }
    return uFlags & SHGFI_SYSICONINDEX ? reinterpret_cast<DWORD_PTR>(List) : 1;
}

constexpr UINT IconFlags = SHGFI_ICON | SHGFI_SYSICONINDEX;

DWORD_PTR InfoOfList(LPCITEMIDLIST pidl, SHFILEINFO* psfi, UINT uFlags) {
    TZynLocation Where;
    if (!pidl || !ZynStep(ZynDesktopLocation(), pidl, Where)) return 0;
    if (uFlags & SHGFI_EXETYPE)
        return Where.Place == TZynPlace::FileSystem && IsProgram(Where.Path) ? 0x4550 : 0;
    if (psfi && FAILED(AskParent(pidl, uFlags, psfi))) return 0;
    if (psfi && (uFlags & SHGFI_TYPENAME))
        CopyField(psfi->szTypeName, sizeof psfi->szTypeName, TypeNameAt(Where));
    if (uFlags & IconFlags)
        return AnswerIcon(IconAt(Where, uFlags & SHGFI_OPENICON), IsLink(Where), psfi, uFlags);
    return 1;
}

// A path that need not exist: its name and the attributes given stand for it.
DWORD_PTR InfoOfName(const String& Path, DWORD FileAttributes, SHFILEINFO* psfi, UINT uFlags) {
    if (uFlags & SHGFI_EXETYPE) return 0;
    const bool Folder = FileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    // A name stands for a folder or a document: whether it could run is not known.
    const int Icon = !Folder ? TypeIcon(Path)
                     : (uFlags & SHGFI_OPENICON) ? ZynIconFolderOpen : ZynIconFolder;
    if (!psfi) return uFlags & IconFlags ? AnswerIcon(Icon, false, nullptr, uFlags) : 1;
    if (uFlags & SHGFI_DISPLAYNAME)
        CopyField(psfi->szDisplayName, sizeof psfi->szDisplayName, ExtractFileName(Path));
    if (uFlags & SHGFI_TYPENAME)
        CopyField(psfi->szTypeName, sizeof psfi->szTypeName, ZynFileTypeName(Path, Folder));
    if (uFlags & SHGFI_ATTRIBUTES) {
        DWORD A = SFGAO_CANCOPY | SFGAO_CANMOVE | SFGAO_CANLINK | SFGAO_CANRENAME |
                  SFGAO_CANDELETE | SFGAO_HASPROPSHEET | SFGAO_FILESYSTEM;
        if (Folder) A |= SFGAO_FOLDER | SFGAO_FILESYSANCESTOR | SFGAO_DROPTARGET;
        if (FileAttributes & FILE_ATTRIBUTE_READONLY) A |= SFGAO_READONLY;
        if (FileAttributes & FILE_ATTRIBUTE_HIDDEN) A |= SFGAO_HIDDEN | SFGAO_GHOSTED;
        psfi->dwAttributes = A;
    }
    return uFlags & IconFlags ? AnswerIcon(Icon, false, psfi, uFlags) : 1;
}

// Type names by extension, remembered for a short while: a folder of thousands of files asks
// for the same few extensions again and again. A change of the associations in this process
// (SHCNE_ASSOCCHANGED) forgets them at once, one in another process within the time below.
constexpr DWORD TypeNameLifetimeMs = 2000;
struct TTypeNames {
    std::mutex Lock;
    std::unordered_map<String, std::pair<String, DWORD>> Names;  // name, tick when read
};
TTypeNames& TypeNames() {
    static TTypeNames Cache;
    return Cache;
}

String ReadTypeName(const String& Extension);

}  // namespace

void ZynForgetFileTypes() {
    std::lock_guard<std::mutex> Guard(TypeNames().Lock);
    TypeNames().Names.clear();
}

String ZynFileTypeName(const String& FileName, bool Folder) {
    if (Folder) return "File Folder";
    const String Extension = ExtensionOf(FileName);
    if (Extension.empty()) return "File";
    TTypeNames& Cache = TypeNames();
    const DWORD Now = GetTickCount();
    {
        std::lock_guard<std::mutex> Guard(Cache.Lock);
        auto It = Cache.Names.find(Extension);
        if (It != Cache.Names.end() && Now - It->second.second < TypeNameLifetimeMs)
            return It->second.first;
    }
    const String Name = ReadTypeName(Extension);
    std::lock_guard<std::mutex> Guard(Cache.Lock);
    Cache.Names[Extension] = {Name, Now};
    return Name;
}

namespace {

String ReadTypeName(const String& Extension) {
    // The registry's class for the extension names the type.
    String Class, Name;
    if (ZynClassValue(Extension, Class) && !Class.empty() && ZynClassValue(Class, Name) &&
        !Name.empty())
        return Name;
    // Else the system's description of the content type, with a capital first letter as the
    // registry's names have.
    String Type;
    if (!ZynClassValue(Extension, Type, "Content Type") || Type.empty())
        Type = ZynSystemContentType(Extension);
    String Comment = ZynSystemContentTypeComment(Type);
    if (!Comment.empty()) {
        Comment[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(Comment[0])));
        return Comment;
    }
    return UpperCase(Extension.substr(1)) + " File";
}

}  // namespace

DWORD_PTR SHGetFileInfo(const char* pszPath, DWORD dwFileAttributes, SHFILEINFO* psfi,
                        UINT cbFileInfo, UINT uFlags) {
    if (psfi && cbFileInfo < sizeof(SHFILEINFO)) return 0;
    if (psfi) std::memset(psfi, 0, sizeof *psfi);
    if (uFlags & SHGFI_PIDL) return InfoOfList(reinterpret_cast<LPCITEMIDLIST>(pszPath), psfi, uFlags);
    if (!pszPath) return 0;
    if (uFlags & SHGFI_USEFILEATTRIBUTES)
        return InfoOfName(pszPath, dwFileAttributes, psfi, uFlags);
    String Path = pszPath;
    // No name with SHGFI_SYSICONINDEX asks for the list itself.
    if (Path.empty() && (uFlags & SHGFI_SYSICONINDEX) && !(uFlags & SHGFI_ICON))
        return reinterpret_cast<DWORD_PTR>(ZynSystemImageList(uFlags & SHGFI_SMALLICON));
    if (Path.empty()) return 0;
    if (Path[0] != '/') Path = ZynJoinPath(GetCurrentDir(), Path);
    LPITEMIDLIST List = nullptr;
    if (FAILED(ZynParseFileSystemPath(Path, &List))) return 0;
    const DWORD_PTR Result = InfoOfList(List, psfi, uFlags);
    ILFree(List);
    return Result;
}
