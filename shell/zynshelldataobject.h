// The shell package's data object: some items of one folder offered as a list of item-ID lists
// (CFSTR_SHELLIDLIST), as dropped files (CF_HDROP) and as text (CF_TEXT), for the clipboard
// and for drag and drop; and the enumerator of its formats.
#pragma once

#include <vector>

#include "platform/shell/shelldataobject.h"

using TItemIDListArray = std::vector<PItemIDList>;
using TFormatListArray = std::vector<FORMATETC>;

// Enumerates a copy of a format list from a cursor.
class TShellEnumFormatEtc : public TZynEnumFormatEtc {
public:
    explicit TShellEnumFormatEtc(TFormatListArray Formats, size_t Cursor = 0)
        : TZynEnumFormatEtc(std::move(Formats), Cursor) {}

protected:
    TZynEnumFormatEtc* MakeClone() const override {
        return new TShellEnumFormatEtc(FFormats, FCursor);
    }
};

// Built from the parent folder's absolute list and the items' relative lists. It keeps copies
// of them, so the caller may free its own lists at once, even while a drag is running.
// Formats are offered on global blocks only; SetData, GetDataHere and GetCanonicalFormatEtc
// answer E_NOTIMPL and the advise functions OLE_E_ADVISENOTSUPPORTED. Created with one
// reference, which the creator releases.
class TShellDataObject : public TZynShellItemsDataObject {
public:
    TShellDataObject(LPCITEMIDLIST AParent, const TItemIDListArray& AItems);
    // Appends a format offered on a global block for the content.
    void RegisterAs(CLIPFORMAT Format) { TZynShellItemsDataObject::RegisterAs(Format); }
    const TFormatListArray& GetFormatList() const { return Formats(); }

protected:
    IEnumFORMATETC* MakeEnumerator() override { return new TShellEnumFormatEtc(Formats()); }
};
