/*
 * Moves shell items between programs as CIDA blocks and as path text. Registered caches format
 * numbers per session folder. ZynBuildCIDA and ZynBuildPathText write new zeroed global blocks.
 * ZynReadCIDA checks a block from outside and copies each list out before anything uses it.
 * TZynShellItemsDataObject keeps its own clones of the lists and renders a new block from them
 * each time a format is asked for; CF_HDROP and CF_TEXT go through ZynItemPaths, so items without
 * a file-system path are left out of both.
 */
#include "platform/shell/shelldataobject.h"

#include <cstring>
#include <map>
#include <mutex>

#include "platform/shell/shellfolder.h"
#include "platform/win32/session.h"

namespace {

// A registered format's number, asked of the session once per session folder: the folder is
// chosen after the libraries load, and a program (a test) may move to another.
CLIPFORMAT Registered(const char* Name) {
    static std::mutex Lock;
    static std::map<std::pair<String, String>, CLIPFORMAT> Known;
    // The key is built on every call from the current session folder, so a change of folder leads
    // to a new registration.
    const auto Key = std::make_pair(ZynSessionFolder(), String(Name));
    std::lock_guard<std::mutex> G(Lock);
    auto It = Known.find(Key);
    if (It != Known.end()) return It->second;
    const auto Number = static_cast<CLIPFORMAT>(RegisterClipboardFormatA(Name));
    // A failed registration (zero) is not remembered, so the next call tries again.
    if (Number) Known[Key] = Number;
    return Number;
}

}  // namespace

CLIPFORMAT ZynCFShellIDList() {
    return Registered(CFSTR_SHELLIDLIST);
}

CLIPFORMAT ZynCFPreferredDropEffect() {
    return Registered(CFSTR_PREFERREDDROPEFFECT);
}

HGLOBAL ZynBuildCIDA(LPCITEMIDLIST Parent, const std::vector<LPCITEMIDLIST>& Children) {
    const size_t Count = Children.size();
    // The header is the count plus Count + 1 offsets. With a 4-byte UINT, two children take (2 +
    // 2) * 4 = 16 bytes, and the first list starts at offset 16.
    size_t Size = (Count + 2) * sizeof(UINT) + ILGetSize(Parent);
    for (LPCITEMIDLIST C : Children) Size += ILGetSize(C);
    HGLOBAL Block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, Size);
    auto* P = static_cast<char*>(GlobalLock(Block));
    // A failed GlobalAlloc gives a null block, which GlobalLock turns into a null P, so running
    // out of memory ends here.
    if (!P) return nullptr;
    const auto Put = [P](size_t At, UINT Value) { std::memcpy(P + At, &Value, sizeof Value); };
    Put(0, static_cast<UINT>(Count));
    size_t At = (Count + 2) * sizeof(UINT);
    // I == 0 is the parent. Slot I + 1 holds the offset of list I, and each list is packed right
    // after the one before it.
    for (size_t I = 0; I <= Count; ++I) {
        LPCITEMIDLIST List = I == 0 ? Parent : Children[I - 1];
        const UINT Length = ILGetSize(List);
        Put((I + 1) * sizeof(UINT), static_cast<UINT>(At));
        // A null list stands for the desktop: the zeroed block already holds its terminator.
        if (Length) std::memcpy(P + At, List, Length);
        At += Length ? Length : 2;
    }
    GlobalUnlock(Block);
    return Block;
}

std::vector<String> ZynItemPaths(LPCITEMIDLIST Parent, const std::vector<LPCITEMIDLIST>& Children) {
    std::vector<String> Paths;
    for (LPCITEMIDLIST C : Children) {
        LPITEMIDLIST Absolute = ILCombine(Parent, C);
        String Path = Absolute ? ZynPathFromIDList(Absolute) : String();
        ILFree(Absolute);
        // Items whose combined list has no file-system path are skipped, so the result can be
        // shorter than Children and the indices need not match.
        if (!Path.empty()) Paths.push_back(std::move(Path));
    }
    return Paths;
}

HGLOBAL ZynBuildPathText(const std::vector<String>& Paths) {
    // The size is one byte for the closing zero plus each path with its own zero: "/a" and "/bc"
    // need 1 + 3 + 4 = 8 bytes. With no paths the block is a single zero.
    size_t Size = 1;
    for (const String& S : Paths) Size += S.size() + 1;
    HGLOBAL Block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, Size);
    auto* P = static_cast<char*>(GlobalLock(Block));
    if (!P) return nullptr;
    size_t At = 0;
    for (const String& S : Paths) {
        // Copying size() + 1 bytes takes the path's terminator; the final extra zero is already
        // there from GMEM_ZEROINIT.
        std::memcpy(P + At, S.c_str(), S.size() + 1);
        At += S.size() + 1;
    }
    GlobalUnlock(Block);
    return Block;
}

// The pointers point into this object's own buffers and stay valid only while it lives and is not
// changed.
std::vector<LPCITEMIDLIST> TZynCIDAContents::Children() const {
    std::vector<LPCITEMIDLIST> Out;
    for (const auto& C : FChildren) Out.push_back(AsList(C));
    return Out;
}

bool ZynReadCIDA(const void* Data, size_t Size, TZynCIDAContents& Out) {
    // The block must hold at least the count and one offset (the parent's); this also keeps Size /
    // sizeof(UINT) - 2 below from wrapping.
    if (!Data || Size < 2 * sizeof(UINT)) return false;
    const auto* Bytes = static_cast<const char*>(Data);
    UINT Count;
    std::memcpy(&Count, Bytes, sizeof Count);
    // The count and its offsets must fit before anything is read from them.
    if (Count > Size / sizeof(UINT) - 2) return false;
    // Lists are collected in a local object and reach Out only after every one has passed, which
    // leaves Out untouched on any failure.
    TZynCIDAContents Read;
    for (size_t I = 0; I <= Count; ++I) {
        UINT Offset;
        std::memcpy(&Offset, Bytes + (I + 1) * sizeof(UINT), sizeof Offset);
        if (Offset >= Size || !ZynILIsValid(Bytes + Offset, Size - Offset)) return false;
        // ZynILIsValid has already bounded the list within the block, so Length bytes can be
        // copied without reading past Size.
        const UINT Length = ILGetSize(reinterpret_cast<LPCITEMIDLIST>(Bytes + Offset));
        std::vector<char> List(Bytes + Offset, Bytes + Offset + Length);
        if (I == 0)
            Read.FParent = std::move(List);
        else
            Read.FChildren.push_back(std::move(List));
    }
    Out = std::move(Read);
    return true;
}

bool ZynReadCIDA(IDataObject* Data, TZynCIDAContents& Out) {
    std::vector<char> Bytes;
    return ZynDataObjectBytes(Data, ZynCFShellIDList(), Bytes) &&
           ZynReadCIDA(Bytes.data(), Bytes.size(), Out);
}

TZynShellItemsDataObject::TZynShellItemsDataObject(LPCITEMIDLIST Parent,
                                                   const std::vector<LPCITEMIDLIST>& Children,
                                                   bool AcceptSetData)
    : TZynDataObject(AcceptSetData), FParent(Parent ? ILClone(Parent) : nullptr) {
    for (LPCITEMIDLIST C : Children) FChildren.push_back(ILClone(C));
    // Formats are offered in the order they are registered: the shell IDList array first, then
    // CF_HDROP, then CF_TEXT.
    RegisterAs(ZynCFShellIDList());
    RegisterAs(CF_HDROP);
    RegisterAs(CF_TEXT);
}

TZynShellItemsDataObject::~TZynShellItemsDataObject() {
    ILFree(FParent);
    for (LPITEMIDLIST C : FChildren) ILFree(C);
}

HGLOBAL TZynShellItemsDataObject::Render(const FORMATETC& Format) {
    // The clones stay owned by this object; every call builds a new block from them.
    const std::vector<LPCITEMIDLIST> Children(FChildren.begin(), FChildren.end());
    if (Format.cfFormat == ZynCFShellIDList()) return ZynBuildCIDA(FParent, Children);
    if (Format.cfFormat == CF_HDROP) return ZynBuildDropFiles(ZynItemPaths(FParent, Children));
    if (Format.cfFormat == CF_TEXT) return ZynBuildPathText(ZynItemPaths(FParent, Children));
    return nullptr;
}
