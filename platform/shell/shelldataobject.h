// Shell items as data: the clipboard formats through which items of the namespace travel
// (between the views of one program, to other programs of the session, through the clipboard
// and drag and drop), their records, and the data object the folders hand out for their items.
//
// A CIDA ("Shell IDList Array") is: the count of items (32 bits), then count + 1 offsets (32
// bits each, from the start of the block) to the parent folder's absolute list and to each
// item's list relative to it, then the lists themselves. Records that come from another
// program are read only through ZynReadCIDA / ZynReadDropFiles, which check every offset and
// length against the block.
#pragma once

#include <vector>

#include "platform/shell/itemidlist.h"
#include "platform/win32/dropfiles.h"
#include "platform/win32/ole.h"

inline constexpr const char* CFSTR_SHELLIDLIST = "Shell IDList Array";
inline constexpr const char* CFSTR_PREFERREDDROPEFFECT = "Preferred DropEffect";

struct CIDA {
    UINT cidl;
    UINT aoffset[1];
};

// The numbers of the shell's registered formats in this session.
CLIPFORMAT ZynCFShellIDList();
CLIPFORMAT ZynCFPreferredDropEffect();

// A new global block (movable, shared, zeroed) with the CIDA of a parent folder's absolute
// list and its items' relative lists; nullptr when memory runs out.
HGLOBAL ZynBuildCIDA(LPCITEMIDLIST Parent, const std::vector<LPCITEMIDLIST>& Children);
// The file-system paths of the items that have one, in order.
std::vector<String> ZynItemPaths(LPCITEMIDLIST Parent, const std::vector<LPCITEMIDLIST>& Children);
// The paths as text: each followed by a zero, and one more zero at the end.
HGLOBAL ZynBuildPathText(const std::vector<String>& Paths);

// The lists of a CIDA, each copied out of the block it was read from.
class TZynCIDAContents {
public:
    LPCITEMIDLIST Parent() const { return AsList(FParent); }
    size_t Count() const { return FChildren.size(); }
    LPCITEMIDLIST Child(size_t Index) const { return AsList(FChildren[Index]); }
    std::vector<LPCITEMIDLIST> Children() const;

private:
    friend bool ZynReadCIDA(const void* Data, size_t Size, TZynCIDAContents& Out);
    static LPCITEMIDLIST AsList(const std::vector<char>& B) {
        return reinterpret_cast<LPCITEMIDLIST>(B.data());
    }
    std::vector<char> FParent;
    std::vector<std::vector<char>> FChildren;
};
// Reads a CIDA that came from outside: false (and Out untouched) unless the count and its
// offsets fit in the block and every list is a well-formed list inside it (ZynILIsValid).
bool ZynReadCIDA(const void* Data, size_t Size, TZynCIDAContents& Out);
// The same from a data object (its CFSTR_SHELLIDLIST format).
bool ZynReadCIDA(IDataObject* Data, TZynCIDAContents& Out);

// The data object of some items of one folder: offers CFSTR_SHELLIDLIST, CF_HDROP and CF_TEXT
// (in that order) and copies the lists it is given, so the caller may free them at once. With
// AcceptSetData, formats set by the user of the object (CFSTR_PREFERREDDROPEFFECT: cut or
// copy) are kept and offered too.
class TZynShellItemsDataObject : public TZynDataObject {
public:
    TZynShellItemsDataObject(LPCITEMIDLIST Parent, const std::vector<LPCITEMIDLIST>& Children,
                             bool AcceptSetData = true);
    LPCITEMIDLIST ParentList() const { return FParent; }
    const std::vector<LPITEMIDLIST>& ChildLists() const { return FChildren; }

protected:
    ~TZynShellItemsDataObject() override;
    HGLOBAL Render(const FORMATETC& Format) override;
    // Adds a format on a global block for the content.
    void RegisterAs(CLIPFORMAT Format) { AddFormat(ZynHGlobalFormat(Format)); }

private:
    LPITEMIDLIST FParent;
    std::vector<LPITEMIDLIST> FChildren;
};
