/*
 * Builds the data object, copying the item-list pointers into the const vector its base
 * constructor takes.
 */
#include "shell/zynshelldataobject.h"

namespace {

std::vector<LPCITEMIDLIST> AsConst(const TItemIDListArray& Items) {
    return std::vector<LPCITEMIDLIST>(Items.begin(), Items.end());
}

}  // namespace

TShellDataObject::TShellDataObject(LPCITEMIDLIST AParent, const TItemIDListArray& AItems)
    : TZynShellItemsDataObject(AParent, AsConst(AItems), false) {}
