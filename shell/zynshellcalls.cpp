/*
 * Loads the shell library and binds its item-ID-list helpers, then wraps shell calls that convert
 * between item ID lists, paths, display names, file types and icon indexes. Start-up is counted.
 * Only the first ZynShellUnitStartup binds the functions, starts OLE and fetches the shell
 * allocator, and only the shut-down that brings the count back to zero undoes all of that. A
 * static TUnit calls both, one when the library loads and the other when it unloads. Item ID lists
 * handed to callers are shell-allocated and are freed with ShellFree.
 */
#include "shell/zynshellcalls.h"
#include "shell/zynshellimages.h"
#include "shell/zynshellnotifier.h"

#include "platform/win32/libraries.h"

// Set by the first start-up, then released and cleared by the last shut-down. While it is null,
// ShellFree frees nothing.
IMalloc* InternalShellMalloc = nullptr;

namespace zynshellcalls {
// Each pointer stays null until BindAll runs. It also stays null if Shell32 fails to load or has
// no export at its ordinal, so the unit must be started before any of them is called.
TILGetNext ILGetNext = nullptr;
TILFindLastID ILFindLastID = nullptr;
TILFindChild ILFindChild = nullptr;
TILClone ILClone = nullptr;
TILCloneFirst ILCloneFirst = nullptr;
TILCombine ILCombine = nullptr;
TILAppendID ILAppendID = nullptr;
TILRemoveLastID ILRemoveLastID = nullptr;
TILIsEqual ILIsEqual = nullptr;
TILIsParent ILIsParent = nullptr;
TILGetSize ILGetSize = nullptr;
TSHChangeNotifyRegister SHChangeNotifyRegister = nullptr;
TSHChangeNotifyDeregister SHChangeNotifyDeregister = nullptr;
TSHILCreateFromPath SHILCreateFromPath = nullptr;
}  // namespace zynshellcalls

namespace {

// Balances nested start-ups and shut-downs; only the step up from zero and the step back down to
// zero do any work.
int StartupCount = 0;
HMODULE Shell32 = nullptr;

// The ordinal is passed where the name pointer would go, using its value as the address, and
// GetProcAddress reads that as a lookup by ordinal instead of by name.
template <class F>
void Bind(F& Function, WORD Ordinal) {
    Function = reinterpret_cast<F>(
        GetProcAddress(Shell32, reinterpret_cast<const char*>(static_cast<uintptr_t>(Ordinal))));
}

void BindAll() {
    // If the load fails, Shell32 and every pointer stay null, and shut-down then skips
    // FreeLibrary.
    Shell32 = LoadLibrary("Shell32.dll");
    if (!Shell32) return;
    Bind(zynshellcalls::ILGetNext, 153);
    Bind(zynshellcalls::ILFindLastID, 16);
    Bind(zynshellcalls::ILFindChild, 24);
    Bind(zynshellcalls::ILClone, 18);
    Bind(zynshellcalls::ILCloneFirst, 19);
    Bind(zynshellcalls::ILCombine, 25);
    Bind(zynshellcalls::ILAppendID, 154);
    Bind(zynshellcalls::ILRemoveLastID, 17);
    Bind(zynshellcalls::ILIsEqual, 21);
    Bind(zynshellcalls::ILIsParent, 23);
    Bind(zynshellcalls::ILGetSize, 152);
    Bind(zynshellcalls::SHChangeNotifyRegister, 2);
    Bind(zynshellcalls::SHChangeNotifyDeregister, 4);
    Bind(zynshellcalls::SHILCreateFromPath, 28);
}

// The package's own start-up and shut-down, run when its library is loaded and unloaded.
struct TUnit {
    // Because this runs in a static object's constructor, start-up happens while the library is
    // being initialised. Callers that start the unit themselves only raise the count, and need a
    // matching shut-down of their own.
    TUnit() { ZynShellUnitStartup(); }
    ~TUnit() { ZynShellUnitShutdown(); }
} Unit;

// The desktop folder, or nullptr.
TComPtr<IShellFolder> Desktop() {
    TComPtr<IShellFolder> Folder;
    // If the call fails, Folder stays empty, and callers test for that with !Folder.
    SHGetDesktopFolder(Folder.Put());
    return Folder;
}

// A STRRET of pidl as a string; "" when it cannot be read.
String FromStrRet(STRRET& Name, LPCITEMIDLIST pidl) {
    String Text;
    // A failed conversion gives an empty string, never partial text.
    return SUCCEEDED(ZynStrRetToStr(&Name, pidl, Text)) ? Text : String();
}

}  // namespace

// The count goes up even on the first call, so the matching shut-down balances it whether or not
// the library and OLE actually started.
void ZynShellUnitStartup() {
    if (StartupCount++ > 0) return;
    BindAll();
    OleInitialize(nullptr);
    SHGetMalloc(&InternalShellMalloc);
}

void ZynShellUnitShutdown() {
    // A shut-down at count zero has no matching start-up and does nothing. The singletons are
    // released first, while OLE and Shell32 are still up, then the allocator, then OLE, and the
    // library is freed last.
    if (StartupCount == 0 || --StartupCount > 0) return;
    TZYNShellNotifier::ReleaseInstance();
    ShellImagesClass::ReleaseInstance();
    if (InternalShellMalloc) InternalShellMalloc->Release();
    InternalShellMalloc = nullptr;
    OleUninitialize();
    if (Shell32) FreeLibrary(Shell32);
    Shell32 = nullptr;
}

String ShellGetNameFromItemID(LPCITEMIDLIST pidl) {
    SHFILEINFO Info;
    // With SHGFI_PIDL, the first argument is read as the item ID list and not as a path. A failed
    // call gives an empty name.
    if (!SHGetFileInfo(reinterpret_cast<const char*>(pidl), 0, &Info, sizeof Info,
                       SHGFI_PIDL | SHGFI_DISPLAYNAME))
        return String();
    return Info.szDisplayName;
}

// The first argument is not used. PathType indexes ShellPathFlags to choose which display-name
// form is returned.
String ShellGetPath(TObject*, IShellFolder* Folder, LPCITEMIDLIST pidl, TZYNShellPathType PathType) {
    if (!Folder) return String();
    STRRET Name;
    if (FAILED(Folder->GetDisplayNameOf(pidl, ShellPathFlags[PathType], &Name))) return String();
    return FromStrRet(Name, pidl);
}

PItemIDList ShellGetItemIDFromPath(UINT, const String& Path) {
    TComPtr<IShellFolder> Folder = Desktop();
    // The first argument is not used. An empty path, or no desktop folder, gives nullptr;
    // otherwise the caller owns the parsed list and frees it with ShellFree.
    if (!Folder || Path.empty()) return nullptr;
    std::wstring Wide = ZynWideFromAnsi(Path);
    PItemIDList Result = nullptr;
    if (FAILED(Folder->ParseDisplayName(nullptr, nullptr, Wide.data(), nullptr, &Result, nullptr)))
        return nullptr;
    return Result;
}

String ShellGetFileTypeFromExt(const String& Ext) {
    // A bare extension stands for a file with it; the shell reads a lone dot name (".profile")
    // as a name without an extension.
    const String Name = !Ext.empty() && Ext[0] == '.' ? "file" + Ext : Ext;
    SHFILEINFO Info;
    if (!SHGetFileInfo(Name.c_str(), 0, &Info, sizeof Info, SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES))
        return String();
    return Info.szTypeName;
}

String ShellGetPathFromItemID(LPCITEMIDLIST pidl) {
    TComPtr<IShellFolder> Folder = Desktop();
    STRRET Name;
    // The name is asked of the desktop folder, so the result is the item's full parsing name. No
    // folder, or a failed call, gives "".
    if (!Folder || FAILED(Folder->GetDisplayNameOf(pidl, SHGDN_FORPARSING, &Name))) return String();
    return FromStrRet(Name, pidl);
}

HRESULT ShellGetFolderFromItemID(LPCITEMIDLIST pidl, TComPtr<IShellFolder>& Folder) {
    TComPtr<IShellFolder> Root;
    HRESULT Hr = SHGetDesktopFolder(Root.Put());
    if (FAILED(Hr)) return Hr;
    // A null list, or an empty one whose first item has size zero, stands for the desktop itself,
    // so the desktop folder is handed back without binding.
    if (pidl && pidl->mkid.cb != 0)
        return Root->BindToObject(pidl, nullptr, IID_IShellFolder, Folder.PutVoid());
    Folder = Root;
    return S_OK;
}

int ShellGetIconIndex(const String& Path, DWORD Attributes) {
    SHFILEINFO Info;
    // SHGFI_USEFILEATTRIBUTES makes the call use Attributes instead of reading the file, so Path
    // need not exist. The result is an index into the system image list.
    SHGetFileInfo(Path.c_str(), Attributes, &Info, sizeof Info,
                  SHGFI_SYSICONINDEX | SHGFI_USEFILEATTRIBUTES);
    return Info.iIcon;
}

HRESULT ShellGetParentAndChild(HWND Owner, PItemIDList& Parent, PItemIDList& Child) {
    // Both outputs are cleared first, so any early failure returns them as nullptr.
    Parent = Child = nullptr;
    PItemIDList DesktopList = nullptr;
    HRESULT Hr = SHGetSpecialFolderLocation(Owner, CSIDL_DESKTOP, &DesktopList);
    if (FAILED(Hr)) return Hr;
    const String Path = ZynPathFromIDList(DesktopList);
    ShellFree(DesktopList);
    TComPtr<IShellFolder> Folder = Desktop();
    if (!Folder) return E_FAIL;
    std::wstring Wide = ZynWideFromAnsi(Path);
    PItemIDList Parsed = nullptr;
    Hr = Folder->ParseDisplayName(Owner, nullptr, Wide.data(), nullptr, &Parsed, nullptr);
    if (FAILED(Hr)) return Hr;
    // The split needs the bound pointers. For example, a parsed list A/B/C gives Parent A/B (a
    // clone with its last ID removed) and Child C (a clone of the last ID alone).
    Parent = zynshellcalls::ILClone(Parsed);
    zynshellcalls::ILRemoveLastID(Parent);
    Child = zynshellcalls::ILClone(zynshellcalls::ILFindLastID(Parsed));
    // Parsed is freed only after both clones exist, because ILFindLastID returns a pointer into
    // Parsed.
    ShellFree(Parsed);
    // Returns E_OUTOFMEMORY if either clone came back null.
    return Parent && Child ? S_OK : E_OUTOFMEMORY;
}

String GetStringPIDL(LPCITEMIDLIST pidl) {
    // The whole path, however long: a fixed buffer would give a long path as no path at all.
    return ZynPathFromIDList(pidl);
}

void ShellFree(LPITEMIDLIST pidl) {
    // Frees through the allocator fetched at start-up. Before start-up, after the last shut-down,
    // or for a null list, it does nothing.
    if (InternalShellMalloc && pidl) InternalShellMalloc->Free(pidl);
}
