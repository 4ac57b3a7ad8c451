// The shell icons image list: the system lists' handle, never its own images.
#include "shell/zynshellicons.h"

#include "platform/classes/published.h"
#include "shell/zynshellimages.h"

ZYN_PROPERTIES(TZYNShellIcons, TCustomImageList) {
    P.Add("About", &TZYNShellIcons::GetAbout, &TZYNShellIcons::SetAbout).Stored(false);
    P.Add("SmallImages", &TZYNShellIcons::GetSmallImages, &TZYNShellIcons::SetSmallImages)
        .Default(true);
}

// The component holds the system list itself, so its count, size and every caller of its
// handle see the shell's icons; the list is shared and never destroyed here.
TZYNShellIcons::TZYNShellIcons(TComponent* AOwner) : TCustomImageList(AOwner) {
    SetShareImages(false);
    SetHandle(SystemList());  // the list made by the base goes
    SetShareImages(true);
}

HIMAGELIST TZYNShellIcons::SystemList() const {
    return FSmallImages ? ShellImages()->GetSmallHandle() : ShellImages()->GetLargeHandle();
}

void TZYNShellIcons::SetSmallImages(bool Value) {
    if (Value == FSmallImages) return;
    SetDrawingStyle(dsTransparent);
    FSmallImages = Value;
    SetHandle(SystemList());
}

Integer TZYNShellIcons::GetItemIDIndex(LPCITEMIDLIST pidl) {
    SetShareImages(true);
    return FSmallImages ? ShellImages()->GetSmallImageIndex(pidl, false)
                        : ShellImages()->GetLargeImageIndex(pidl, false);
}

Integer TZYNShellIcons::GetItemImageIndex(const String& Path) {
    SetShareImages(true);
    return FSmallImages ? ShellImages()->GetSmallFromPath(Path)
                        : ShellImages()->GetLargeFromPath(Path);
}

void TZYNShellIcons::DoDraw(Integer Index, TCanvas* Canvas, Integer X, Integer Y, UINT Style,
                            bool) {
    ImageList_Draw(SystemList(), Index, Canvas->GetHandle(), X, Y, Style | ILD_TRANSPARENT);
}
