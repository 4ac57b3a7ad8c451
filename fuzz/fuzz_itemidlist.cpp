// Item-ID lists from outside (a drop, the clipboard, a stored list): the block is checked
// first, and a list that passes is walked, copied, combined and asked for its path and names
// as every caller would, which must stay inside the block.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/shell/itemidlist.h"
#include "platform/shell/shellfolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (!ZynILIsValid(Data, Size)) return 0;
    // The list in a block of exactly its size, so that any read past it is caught.
    auto* List = static_cast<LPITEMIDLIST>(CoTaskMemAlloc(Size));
    if (!List) return 0;
    std::memcpy(List, Data, Size);
    for (LPCITEMIDLIST P = List; P && P->mkid.cb; P = ILGetNext(P)) {
        (void)ZynILRecordKind(P);
        (void)ZynILRecordPayload(P);
        // A name at any offset of the record is read only inside it.
        STRRET S{};
        S.uType = STRRET_OFFSET;
        S.uOffset = P->mkid.cb > 3 ? P->mkid.cb / 2 : 3;
        char Buffer[32];
        StrRetToBuf(&S, P, Buffer, sizeof Buffer);
    }
    LPITEMIDLIST Copy = ILClone(List);
    LPITEMIDLIST Twice = ILCombine(List, Copy);
    (void)ILIsParent(List, Twice, FALSE);
    (void)ILFindChild(List, Twice);
    ILRemoveLastID(Copy);
    (void)ZynPathFromIDList(List);
    SHFILEINFO Info;
    SHGetFileInfo(reinterpret_cast<const char*>(List), 0, &Info, sizeof Info,
                  SHGFI_PIDL | SHGFI_DISPLAYNAME | SHGFI_ATTRIBUTES);
    ILFree(Twice);
    ILFree(Copy);
    ILFree(List);
    return 0;
}
