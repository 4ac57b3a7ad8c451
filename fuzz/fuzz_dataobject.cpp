// Records of items and files from another program (a drop, the clipboard): the checked readers
// must refuse a bad block without reading past it, and every list of a block they accept must
// be walkable inside the copy they made.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/shell/shelldataobject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    // The block alone in memory of exactly its size, so that any read past it is caught.
    std::vector<uint8_t> Block(Data, Data + Size);
    TZynCIDAContents Items;
    if (ZynReadCIDA(Block.data(), Block.size(), Items)) {
        (void)ZynILCount(Items.Parent());
        for (LPCITEMIDLIST Child : Items.Children()) {
            for (LPCITEMIDLIST P = Child; P && P->mkid.cb; P = ILGetNext(P)) {
                (void)ZynILRecordKind(P);
                (void)ZynILRecordPayload(P);
            }
            LPITEMIDLIST Whole = ILCombine(Items.Parent(), Child);
            ILFree(Whole);
        }
    }
    std::vector<String> Files;
    POINT At;
    (void)ZynReadDropFiles(Block.data(), Block.size(), Files, &At);
    return 0;
}
