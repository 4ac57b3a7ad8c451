// Resources registered per module; modules are told apart by their load address, which the
// dynamic linker gives for any address inside them.
#include <dlfcn.h>

#include <map>
#include <tuple>
#include <mutex>

#include "platform/rtl/strings.h"
#include "platform/win32/bitmapfiles.h"
#include "platform/win32/resources.h"
#include "platform/win32/winerror.h"

namespace {

// Resources live in one process-wide table, guarded by a mutex and keyed by module, upper-cased
// type and upper-cased name, so lookups ignore case. A module is the load base that dladdr reports
// for any address inside it. ZynAddResource stores only the caller's pointer and size, not the
// bytes. An HRSRC is the address of the table entry itself, so LoadResource and SizeofResource
// read that entry directly.
struct TResource {
    const void* Data;
    size_t Size;
};

struct TResourceTable {
    std::mutex Lock;
    // Module, upper-case type, upper-case name.
    std::map<std::tuple<HMODULE, String, String>, TResource> Entries;
};

TResourceTable& Table() {
    static TResourceTable T;
    return T;
}

}  // namespace

HMODULE ZynModuleOf(const void* Address) {
    Dl_info Info{};
    // An address outside any loaded object, or one without a base, gives nullptr.
    if (!dladdr(Address, &Info) || !Info.dli_fbase) return nullptr;
    return static_cast<HMODULE>(Info.dli_fbase);
}

void ZynAddResource(HMODULE Module, const char* Type, const char* Name, const void* Data,
                    size_t Size) {
    auto& T = Table();
    std::lock_guard<std::mutex> Guard(T.Lock);
    // A second add under the same module, type and name overwrites that entry in place.
    T.Entries[{Module, UpperCase(Type), UpperCase(Name)}] = TResource{Data, Size};
}

HRSRC FindResource(HMODULE hModule, const char* lpName, const char* lpType) {
    auto& T = Table();
    std::lock_guard<std::mutex> Guard(T.Lock);
    const String Type = UpperCase(lpType ? lpType : "");
    auto It = T.Entries.find({hModule, Type, UpperCase(lpName ? lpName : "")});
    // The handle points into the map's node; std::map keeps nodes in place as entries are added,
    // and a replacement assigns into the same node.
    if (It != T.Entries.end())
        return reinterpret_cast<HRSRC>(const_cast<TResource*>(&It->second));
    // On a miss, a scan of the module's entries tells a missing name from a missing type.
    bool TypeKnown = false;
    for (const auto& [Key, Value] : T.Entries)
        TypeKnown = TypeKnown || (std::get<0>(Key) == hModule && std::get<1>(Key) == Type);
    SetLastError(TypeKnown ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC hResInfo) {
    if (!hResInfo) return nullptr;
    return const_cast<void*>(reinterpret_cast<const TResource*>(hResInfo)->Data);
}

void* LockResource(HGLOBAL hResData) { return hResData; }

DWORD SizeofResource(HMODULE, HRSRC hResInfo) {
    return hResInfo ? static_cast<DWORD>(reinterpret_cast<const TResource*>(hResInfo)->Size) : 0;
}

HBITMAP LoadBitmap(HINSTANCE hInstance, const char* lpBitmapName) {
    HRSRC Info = FindResource(hInstance, lpBitmapName, RT_BITMAP);
    if (!Info) return nullptr;
    String Error;
    return ZynReadBMP(static_cast<const Byte*>(LockResource(LoadResource(hInstance, Info))),
                      SizeofResource(hInstance, Info), Error);
}
