// The system image lists through SHGetFileInfo, as every shell control asks for them.
#include "shell/zynshellimages.h"

#include "platform/win32/kernel.h"

namespace {

// SHGetFileInfo with a cleared record; the record is filled in place.
DWORD_PTR FileInfo(const void* Item, DWORD Attributes, SHFILEINFO& Info, UINT Flags) {
    // TakeIcon reads hIcon without checking the result, so clearing the record first means a
    // failed lookup hands it a null handle.
    Info = SHFILEINFO{};
    try {
        // With SHGFI_PIDL the pointer is an item-ID list, otherwise a path; both go through the
        // same parameter.
        return SHGetFileInfo(static_cast<const char*>(Item), Attributes, &Info, sizeof Info, Flags);
    } catch (...) {
        return 0;  // a failed lookup is index 0, never an error
    }
}

// SHGFI_SYSICONINDEX makes the return value the system list's handle and fills iIcon with the
// item's index in it.
constexpr UINT ListFlags = SHGFI_SYSICONINDEX | SHGFI_LINKOVERLAY;

Integer IndexOf(LPCITEMIDLIST pidl, UINT Flags) {
    SHFILEINFO Info;
    // A null list skips the call and gives 0, the same as a failed call.
    return pidl && FileInfo(pidl, 0, Info, SHGFI_PIDL | ListFlags | Flags) ? Info.iIcon : 0;
}

Integer IndexOfPath(const String& Path) {
    SHFILEINFO Info;
    // SHGFI_USEFILEATTRIBUTES with FILE_ATTRIBUTE_NORMAL looks the path up by its name alone, so
    // it need not exist; SHGFI_SMALLICON is set for both list sizes.
    const UINT Flags =
        SHGFI_USEFILEATTRIBUTES | SHGFI_SMALLICON | SHGFI_ICON | SHGFI_SYSICONINDEX | SHGFI_LINKOVERLAY;
    if (!FileInfo(Path.c_str(), FILE_ATTRIBUTE_NORMAL, Info, Flags)) return 0;
    // Only the index is wanted; the icon handed out with it would otherwise be lost.
    if (Info.hIcon) DestroyIcon(Info.hIcon);
    return Info.iIcon;
}

SIZE SizeOf(HIMAGELIST List) {
    int Cx = 0, Cy = 0;
    ImageList_GetIconSize(List, &Cx, &Cy);
    return SIZE{Cx, Cy};
}

}  // namespace

ShellImagesClass::ShellImagesClass() = default;
ShellImagesClass::~ShellImagesClass() = default;

HIMAGELIST ShellImagesClass::GetSmallHandle() {
    SHFILEINFO Info;
    // The handle comes back as the call's return value, not in the record.
    return reinterpret_cast<HIMAGELIST>(FileInfo("", 0, Info, ListFlags | SHGFI_SMALLICON));
}

HIMAGELIST ShellImagesClass::GetLargeHandle() {
    SHFILEINFO Info;
    return reinterpret_cast<HIMAGELIST>(FileInfo("", 0, Info, ListFlags));
}

SIZE ShellImagesClass::GetSmallSize() { return SizeOf(GetSmallHandle()); }
SIZE ShellImagesClass::GetLargeSize() { return SizeOf(GetLargeHandle()); }

Integer ShellImagesClass::GetSmallImageIndex(LPCITEMIDLIST pidl, bool Open) {
    // Open adds the open-state flag, e.g. true asks with SHGFI_SMALLICON | SHGFI_OPENICON.
    return IndexOf(pidl, SHGFI_SMALLICON | (Open ? SHGFI_OPENICON : 0));
}

Integer ShellImagesClass::GetLargeImageIndex(LPCITEMIDLIST pidl, bool Open) {
    // Without SHGFI_SMALLICON the index is looked up for the large list.
    return IndexOf(pidl, Open ? SHGFI_OPENICON : 0);
}

Integer ShellImagesClass::GetSmallFromPath(const String& Path) { return IndexOfPath(Path); }
// Same answer as the small lookup, since IndexOfPath always asks with SHGFI_SMALLICON.
Integer ShellImagesClass::GetLargeFromPath(const String& Path) { return IndexOfPath(Path); }

TIcon* ShellImagesClass::TakeIcon(TIcon& Icon, LPCITEMIDLIST pidl, UINT Flags) {
    SHFILEINFO Info;
    // The result is not checked: on failure the cleared record gives SetHandle a null icon.
    FileInfo(pidl, 0, Info, SHGFI_PIDL | SHGFI_ICON | Flags);
    // SetHandle destroys the icon handed out before.
    Icon.SetHandle(Info.hIcon);
    return &Icon;
}

TIcon* ShellImagesClass::GetSmallIcon(LPCITEMIDLIST pidl) {
    return TakeIcon(FSmallIcon, pidl, SHGFI_SMALLICON);
}

TIcon* ShellImagesClass::GetLargeIcon(LPCITEMIDLIST pidl) { return TakeIcon(FLargeIcon, pidl, 0); }

String ShellImagesClass::GetDisplayName(LPCITEMIDLIST pidl) {
    SHFILEINFO Info;
    return FileInfo(pidl, 0, Info, SHGFI_PIDL | SHGFI_DISPLAYNAME) ? String(Info.szDisplayName)
                                                                    : String();
}

bool ShellImagesClass::GetIsExecuteable(LPCITEMIDLIST pidl) {
    SHFILEINFO Info;
    // With SHGFI_EXETYPE a nonzero return marks an executable, which AddToMRU keeps out of the
    // recent documents.
    return FileInfo(pidl, 0, Info, SHGFI_PIDL | SHGFI_EXETYPE) != 0;
}
