#include "platform/rtl/object.h"

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>
#include <typeindex>
#include <typeinfo>


String ClassNameOf(const std::type_info& Type) {
    // Demangling is slow and names never change: keep each one once.
    static std::mutex Lock;
    static std::map<std::type_index, String> Cache;
    std::lock_guard<std::mutex> Guard(Lock);
    auto It = Cache.find(Type);
    if (It != Cache.end()) return It->second;
    int Status = 0;
    char* Demangled = abi::__cxa_demangle(Type.name(), nullptr, nullptr, &Status);
    String Name = Status == 0 && Demangled ? String(Demangled) : String(Type.name());
    std::free(Demangled);
    // Classes of an unnamed namespace or nested classes keep only their own name.
    auto Colon = Name.rfind("::");
    if (Colon != String::npos) Name = Name.substr(Colon + 2);
    return Cache.emplace(Type, Name).first->second;
}

void TObject::operator delete(TObject* Obj, std::destroying_delete_t) {
    // The block starts at the most derived object, which need not be where TObject sits.
    void* Block = dynamic_cast<void*>(Obj);
    Obj->BeforeDestruction();
    Obj->~TObject();
    ::operator delete(Block);
}

String TObject::ClassName() const { return ClassNameOf(typeid(*this)); }

bool TObject::ClassNameIs(const String& Name) const {
    const String Own = ClassName();
    return Own.size() == Name.size() &&
           std::equal(Own.begin(), Own.end(), Name.begin(), [](char A, char B) {
               return std::tolower(static_cast<unsigned char>(A)) ==
                      std::tolower(static_cast<unsigned char>(B));
           });
}
