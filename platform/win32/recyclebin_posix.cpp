// The freedesktop trash behind the recycle-bin calls.
#include "platform/win32/recyclebin.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/rtl/files.h"
#include "platform/rtl/strings.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/drives.h"
#include "platform/win32/sound.h"

namespace fs = std::filesystem;

namespace {

String HomeTrash() {
    const char* Data = std::getenv("XDG_DATA_HOME");
    if (Data && *Data == '/') return IncludeTrailingPathDelimiter(Data) + "Trash";
    const char* Home = std::getenv("HOME");
    return IncludeTrailingPathDelimiter(Home ? Home : "/") + ".local/share/Trash";
}

bool IsTrash(const String& Folder) {
    return DirectoryExists(Folder + "/files") || DirectoryExists(Folder + "/info");
}

// The trash folders of one drive root (or of all), the home trash counted on the drive that
// holds it.
std::vector<String> TrashFolders(const String& Root) {
    std::vector<String> Found;
    const String Home = HomeTrash();
    const auto Drives = ZynDrives();
    String HomeDrive;
    for (const TZynDrive& D : Drives)
        if (IncludeTrailingPathDelimiter(Home).rfind(D.Root, 0) == 0 && D.Root.size() > HomeDrive.size())
            HomeDrive = D.Root;
    if ((Root.empty() || Root == HomeDrive) && IsTrash(Home)) Found.push_back(Home);
    const String Uid = IntToStr(static_cast<Integer>(getuid()));
    for (const TZynDrive& D : Drives) {
        if (!Root.empty() && D.Root != Root) continue;
        struct stat St {};
        const String Shared = D.Root + ".Trash";
        if (lstat(Shared.c_str(), &St) == 0 && S_ISDIR(St.st_mode) && (St.st_mode & S_ISVTX) &&
            IsTrash(Shared + "/" + Uid))
            Found.push_back(Shared + "/" + Uid);
        if (IsTrash(D.Root + ".Trash-" + Uid)) Found.push_back(D.Root + ".Trash-" + Uid);
    }
    return Found;
}

struct TItem {
    String Info;  // the .trashinfo file
    String File;  // the trashed item (may be missing)
    String Name;
};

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

String RootOf(const char* Path) {
    return Path && *Path ? IncludeTrailingPathDelimiter(Path) : String();
}

bool Confirmed(HWND Owner, const std::vector<TItem>& List) {
    const String Text =
        List.size() == 1
            ? "Are you sure you want to permanently delete \"" + List[0].Name + "\"?"
            : "Are you sure you want to permanently delete these " +
                  IntToStr(static_cast<Integer>(List.size())) + " items?";
    const char* Caption = List.size() == 1 ? "Delete File" : "Delete Multiple Items";
    return MessageBox(Owner, Text.c_str(), Caption, MB_YESNO | MB_ICONWARNING) == IDYES;
}

}  // namespace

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
    if (!(dwFlags & SHERB_NOCONFIRMATION) && !List.empty() && !Confirmed(hwnd, List)) return E_ABORT;
    bool Failed = false;
    for (const String& T : Trashes) {
        for (const char* Part : {"/files", "/info"}) {
            for (const auto& E : fs::directory_iterator(T + Part, Ec)) {
                fs::remove_all(E.path(), Ec);
                if (Ec) Failed = true;
            }
        }
        fs::remove(T + "/directorysizes", Ec);
    }
    if (!(dwFlags & SHERB_NOSOUND)) MessageBeep(MB_OK);
    return Failed ? E_FAIL : S_OK;
}

HRESULT SHQueryRecycleBin(const char* pszRootPath, SHQUERYRBINFO* pSHQueryRBInfo) {
    if (!pSHQueryRBInfo || pSHQueryRBInfo->cbSize != SHQUERYRBINFO_SIZE) return E_FAIL;
    uint64_t Count = 0, Bytes = 0;
    for (const TItem& I : Items(TrashFolders(RootOf(pszRootPath)))) {
        struct stat St {};
        if (lstat(I.File.c_str(), &St) != 0) continue;
        ++Count;
        Bytes += SizeOf(I.File);
    }
    pSHQueryRBInfo->SizeLow = static_cast<uint32_t>(Bytes);
    pSHQueryRBInfo->SizeHigh = static_cast<uint32_t>(Bytes >> 32);
    pSHQueryRBInfo->ItemsLow = static_cast<uint32_t>(Count);
    pSHQueryRBInfo->ItemsHigh = static_cast<uint32_t>(Count >> 32);
    return S_OK;
}
