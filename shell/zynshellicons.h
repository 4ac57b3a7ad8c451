// An image list that draws the shell's system icons, so that ordinary controls can show them.
#pragma once

#include "platform/vcl/imglist.h"
#include "shell/zynshellclass.h"

class TZYNShellIcons : public TCustomImageList {
    ZYN_PUBLISHED
public:
    explicit TZYNShellIcons(TComponent* AOwner);

    const TZYNAboutShellStr& GetAbout() const { return FAbout; }
    void SetAbout(const TZYNAboutShellStr&) {}  // read-only: the caption stays
    // Draw from the small (True) or the large system list.
    bool GetSmallImages() const { return FSmallImages; }
    void SetSmallImages(bool Value);

    // The closed-state index of an absolute list in the list drawn from.
    Integer GetItemIDIndex(LPCITEMIDLIST pidl);
    // The index of a path that need not exist.
    Integer GetItemImageIndex(const String& Path);

protected:
    void DoDraw(Integer Index, TCanvas* Canvas, Integer X, Integer Y, UINT Style,
                bool Enabled) override;

private:
    HIMAGELIST SystemList() const;
    TZYNAboutShellStr FAbout = sZYNShellCaption;
    bool FSmallImages = true;
};
