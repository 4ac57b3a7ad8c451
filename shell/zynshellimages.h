// Process-wide access to the shell's system image lists and to the icons of items and paths.
#pragma once

#include "platform/shell/shellfolder.h"
#include "platform/vcl/graphics.h"
#include "platform/win32/imagelist.h"
#include "shell/zynshellclass.h"

class ShellImagesClass : public TObject, public TZYNShellSingleton<ShellImagesClass> {
public:
    ShellImagesClass();
    ~ShellImagesClass() override;

    HIMAGELIST GetSmallHandle();
    HIMAGELIST GetLargeHandle();
    SIZE GetSmallSize();
    SIZE GetLargeSize();
    // The system index of an absolute list (the open variant with Open); 0 when the lookup
    // fails.
    Integer GetSmallImageIndex(LPCITEMIDLIST pidl, bool Open);
    Integer GetLargeImageIndex(LPCITEMIDLIST pidl, bool Open);
    Integer GetSmallImageIndexFromList(LPCITEMIDLIST pidl, bool Open) {
        return GetSmallImageIndex(pidl, Open);
    }
    Integer GetLargeImageIndexFromList(LPCITEMIDLIST pidl, bool Open) {
        return GetLargeImageIndex(pidl, Open);
    }
    // The index of a path that need not exist (the same in both lists); 0 on failure.
    Integer GetSmallFromPath(const String& Path);
    Integer GetLargeFromPath(const String& Path);
    // The icon of an absolute list, held by this object until the next call of the same size
    // (the caller must not free it).
    TIcon* GetSmallIcon(LPCITEMIDLIST pidl);
    TIcon* GetLargeIcon(LPCITEMIDLIST pidl);
    String GetDisplayName(LPCITEMIDLIST pidl);
    bool GetIsExecuteable(LPCITEMIDLIST pidl);

private:
    TIcon* TakeIcon(TIcon& Icon, LPCITEMIDLIST pidl, UINT Flags);
    TIcon FSmallIcon, FLargeIcon;
};

// The singleton, created on first use.
inline ShellImagesClass* ShellImages() { return ShellImagesClass::Instance(); }
