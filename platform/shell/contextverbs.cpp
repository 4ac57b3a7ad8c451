// The work behind the context menus' own verbs: the file types' verbs, new folders, renaming
// with a prompt and the properties dialog.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <vector>

#include "platform/rtl/files.h"
#include "platform/rtl/strings.h"
#include "platform/shell/contextmenu_internal.h"
#include "platform/shell/fileoperation.h"
#include "platform/shell/fileoperation_internal.h"
#include "platform/shell/shellfolder.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/fielddialog.h"
#include "platform/win32/registry.h"
#include "platform/win32/shellapi.h"
#include "platform/win32/stdctrls.h"
#include "platform/win32/winerror.h"

namespace {

// Uses stat, which follows links, so a link to a folder counts as a folder; Out receives the stat
// data, which is all zero when stat failed.
bool IsDirectory(const String& Path, struct stat* Out = nullptr) {
    struct stat St {};
    const bool Is = ::stat(Path.c_str(), &St) == 0 && S_ISDIR(St.st_mode);
    if (Out) *Out = St;
    return Is;
}

// "1,234,567"
String Grouped(uint64_t N) {
    // Puts a comma before each digit whose remaining count is a multiple of three: 1234567 has 7
    // digits, so commas go before indexes 1 and 4, giving "1,234,567"; 0 gives "0".
    String Digits = std::to_string(N), Out;
    for (size_t I = 0; I < Digits.size(); ++I) {
        if (I && (Digits.size() - I) % 3 == 0) Out += ',';
        Out += Digits[I];
    }
    return Out;
}

String LocalTime(time_t T) {
    struct tm Local {};
    localtime_r(&T, &Local);
    char Text[32];
    strftime(Text, sizeof Text, "%Y-%m-%d %H:%M:%S", &Local);
    return Text;
}

// Bytes of an item (a folder: of everything in it, links not followed) and its counts.
struct TTally {
    // Bytes adds the size of every non-folder; Files and Folders count only what lies below the
    // chosen items, never the items themselves.
    uint64_t Bytes = 0;
    uint64_t Files = 0, Folders = 0;
};

// Uses lstat, so a link adds its own size and is never entered; Top marks a chosen item, whose
// bytes count but which adds nothing to Files or Folders. A path that cannot be read adds nothing.
void Tally(const String& Path, TTally& T, bool Top) {
    struct stat St {};
    if (::lstat(Path.c_str(), &St) != 0) return;
    if (!S_ISDIR(St.st_mode)) {
        T.Bytes += static_cast<uint64_t>(St.st_size);
        if (!Top) ++T.Files;
        return;
    }
    if (!Top) ++T.Folders;
    TSearchRec F;
    for (Integer R = FindFirst(IncludeTrailingPathDelimiter(Path) + "*", faAnyFile, F); R == 0;
         R = FindNext(F))
        if (F.Name != "." && F.Name != "..") Tally(IncludeTrailingPathDelimiter(Path) + F.Name, T, false);
    FindClose(F);
}

String TypeName(const String& Path) {
    SHFILEINFO Info{};
    // Asks by path, so the item must exist; any failure gives an empty type name.
    if (!SHGetFileInfo(Path.c_str(), 0, &Info, sizeof Info, SHGFI_TYPENAME)) return String();
    return Info.szTypeName;
}

String CreationTime(const String& Path) {
    struct statx X {};
    // The birth time is used only when statx sets it in the mask; file systems that keep none give
    // "Unknown".
    if (::statx(AT_FDCWD, Path.c_str(), 0, STATX_BTIME, &X) == 0 && (X.stx_mask & STATX_BTIME))
        return LocalTime(static_cast<time_t>(X.stx_btime.tv_sec));
    return "Unknown";
}

}  // namespace

String ZynClassOfPath(const String& Path) {
    // The folder test comes first, so a folder named "notes.txt" still has the class "Folder".
    if (IsDirectory(Path)) return "Folder";
    const String Name = ExtractFileName(Path), Ext = ExtractFileExt(Name);
    String Class;
    // A name that only starts with a dot has no extension.
    if (Ext.empty() || Ext.size() == Name.size() || !ZynClassValue(Ext, Class)) return String();
    return Class;
}

std::vector<TZynTypeVerb> ZynClassVerbs(const String& Class, String& DefaultVerb) {
    std::vector<TZynTypeVerb> Verbs;
    DefaultVerb.clear();
    HKEY Key{};
    if (Class.empty() ||
        RegOpenKeyEx(HKEY_CLASSES_ROOT, (Class + "\\shell").c_str(), 0, KEY_READ, &Key) != ERROR_SUCCESS)
        return Verbs;
    char Name[256];
    for (DWORD I = 0;; ++I) {
        // RegEnumKeyEx overwrites Size with the name's length, so it is reset before each key; any
        // failure, including running out of keys, ends the loop.
        DWORD Size = sizeof Name;
        if (RegEnumKeyEx(Key, I, Name, &Size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        TZynTypeVerb V{Name, String()};
        // A verb with no caption, or an empty one, shows its key name with an accelerator and a
        // capital first letter: "open" becomes "&Open".
        if (!ZynClassValue(Class + "\\shell\\" + V.Verb, V.Caption) || V.Caption.empty())
            V.Caption = "&" + UpperCase(V.Verb.substr(0, 1)) + V.Verb.substr(1);
        Verbs.push_back(V);
    }
    RegCloseKey(Key);
    String Named;
    // The default is the shell key's own value if it names one of the verbs (compared without
    // case), else a verb named "open", else the first key; it keeps the key's spelling and stays
    // empty only when there are no verbs.
    ZynClassValue(Class + "\\shell", Named);
    for (const TZynTypeVerb& V : Verbs)
        if (SameText(V.Verb, Named)) DefaultVerb = V.Verb;
    for (const TZynTypeVerb& V : Verbs)
        if (DefaultVerb.empty() && SameText(V.Verb, "open")) DefaultVerb = V.Verb;
    if (DefaultVerb.empty() && !Verbs.empty()) DefaultVerb = Verbs[0].Verb;
    return Verbs;
}

HRESULT ZynNewFolder(const String& Folder, String& Made) {
    // Tries "New Folder", then "New Folder (2)" and so on up to "(9999)"; only when every one
    // exists does it return ERROR_ALREADY_EXISTS.
    for (int N = 1; N < 10000; ++N) {
        const String Name = N == 1 ? String("New Folder") : "New Folder (" + IntToStr(N) + ")";
        const String Path = IncludeTrailingPathDelimiter(Folder) + Name;
        // mkdir itself decides whether the name is free, so two makers never share one.
        if (::mkdir(Path.c_str(), 0777) == 0) {
            Made = Path;
            SHChangeNotify(SHCNE_MKDIR, SHCNF_PATHA, Path.c_str(), nullptr);
            return S_OK;
        }
        // Any error other than an existing name, such as a missing or unwritable Folder, ends the
        // search at once.
        if (errno != EEXIST) return HRESULT_FROM_WIN32(ZynErrnoToWin32(errno));
    }
    return HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS);
}

HRESULT ZynAskAndRename(HWND Owner, const String& Path, bool NoUI) {
    // Without a prompt there is no new name to give.
    if (NoUI) return E_FAIL;
    std::vector<TZynDialogField> Fields{{"New name", ExtractFileName(Path)}};
    // Returns an empty string for an acceptable name and a message otherwise.
    const auto Check = [](const std::vector<TZynDialogField>& F) -> String {
        const String& Name = F[0].Value;
        if (Name.empty() || Name == "." || Name == "..") return "Type a name for the item.";
        if (Name.find('/') != String::npos) return "A name cannot contain '/'.";
        return String();
    };
    const int Answer = ZynFieldDialog(Owner, "ZynRename", "Rename", Fields, Check);
    if (Answer != IDOK) return S_FALSE;
    // SHFileOperationA reads both as lists ended by an empty name, hence the extra nulls; the new
    // name is bare, so the rename keeps the item in its own folder.
    const String From = Path + '\0' + '\0', To = Fields[0].Value + '\0' + '\0';
    SHFILEOPSTRUCTA Op{};
    Op.hwnd = Owner;
    Op.wFunc = FO_RENAME;
    Op.pFrom = From.c_str();
    Op.pTo = To.c_str();
    Op.fFlags = FOF_SILENT;
    const int Result = SHFileOperationA(&Op);
    return Result == 0 ? S_OK : HRESULT_FROM_WIN32(Result);
}

HRESULT ZynShowProperties(HWND Owner, const std::vector<String>& Paths) {
    if (Paths.empty()) return E_INVALIDARG;
    TTally T;
    bool AnyFolder = false;
    for (const String& P : Paths) {
        // Every chosen item is tallied, so a folder and a file selected together add both sizes.
        AnyFolder = AnyFolder || IsDirectory(P);
        Tally(P, T, true);
    }
    const bool One = Paths.size() == 1;
    const String Name = One ? ExtractFileName(Paths[0]) : IntToStr(static_cast<Integer>(Paths.size())) + " items";
    // Type starts from the first item and becomes "Multiple types" once any item differs;
    // Location, too, comes from the first item only.
    String Type = TypeName(Paths[0]);
    for (const String& P : Paths)
        if (TypeName(P) != Type) Type = "Multiple types";
    std::vector<TZynDialogField> Fields{
        {"Name", Name, ES_READONLY},
        {"Type", Type, ES_READONLY},
        {"Location", ExcludeTrailingPathDelimiter(ExtractFilePath(Paths[0])), ES_READONLY},
        {"Size", Grouped(T.Bytes) + " bytes", ES_READONLY}};
    if (AnyFolder)
        Fields.push_back({"Contains", Grouped(T.Files) + " files, " + Grouped(T.Folders) + " folders",
                          ES_READONLY});
    struct stat St {};
    // Times appear only for a single item and come from lstat, so a link shows its own times.
    if (One && ::lstat(Paths[0].c_str(), &St) == 0) {
        Fields.push_back({"Modified", LocalTime(St.st_mtime), ES_READONLY});
        Fields.push_back({"Accessed", LocalTime(St.st_atime), ES_READONLY});
        Fields.push_back({"Created", CreationTime(Paths[0]), ES_READONLY});
    }
    const int Answer =
        ZynFieldDialog(Owner, ZYN_PROPERTIES_CLASS, Name + " Properties", Fields, nullptr);
    return Answer ? S_OK : E_FAIL;
}
