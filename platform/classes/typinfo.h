// Published-property tables: the run-time type information that form files and the designer
// use. Each class that publishes properties lists them, in declaration order, in a TPropTable
// chained to its base class's table (see published.h for how a class declares its table).
#pragma once

#include <functional>
#include <vector>

#include "platform/rtl/types.h"

class TPersistent;

enum TTypeKind {
    tkUnknown, tkInteger, tkChar, tkEnumeration, tkFloat, tkString, tkSet, tkClass, tkMethod,
    tkInt64
};

// The names of an enumeration's values, by ordinal.
struct TEnumInfo {
    String TypeName;
    std::vector<String> Names;

    // The ordinal of a name (compared case-insensitively), or -1.
    int IndexOf(const String& Name) const;
};

// Builds the name table from the text of an enumerator list ("sRegistry, sIniFile").
TEnumInfo MakeEnumInfo(const char* TypeName, const char* Enumerators);

// The name table of a published enumeration; declare one with ZYN_ENUM or ZYN_ENUM_NAMES.
template <class E>
struct TEnumTraits;

template <>
struct TEnumTraits<bool> {
    static const TEnumInfo& Info();
};

// Declares a Pascal enumeration together with its name table:
//   ZYN_ENUM(TZYNDatatype, sRegistry, sIniFile);
#define ZYN_ENUM(Type, ...)   \
    enum Type { __VA_ARGS__ }; \
    ZYN_ENUM_NAMES(Type, __VA_ARGS__)

// Adds the name table to an enumeration declared elsewhere; the list must name every value
// in ordinal order.
#define ZYN_ENUM_NAMES(Type, ...)                                            \
    template <>                                                              \
    struct TEnumTraits<Type> {                                               \
        static const TEnumInfo& Info() {                                     \
            static const TEnumInfo I = MakeEnumInfo(#Type, #__VA_ARGS__);    \
            return I;                                                        \
        }                                                                    \
    }

// The name of an enumeration value, as form files write it.
template <class E>
String EnumName(E Value) {
    const auto& Names = TEnumTraits<E>::Info().Names;
    auto I = static_cast<size_t>(Value);
    return I < Names.size() ? Names[I] : String();
}

// Integer properties whose values have names (colours: clRed).
struct TIdentMapping {
    bool (*ToIdent)(Int64 Value, String& Ident);
    bool (*FromIdent)(const String& Ident, Int64& Value);
};

// One published property. The accessors are type-erased over TPersistent*; which of them are
// set depends on Kind.
struct TPropInfo {
    String Name;
    TTypeKind Kind = tkUnknown;
    const TEnumInfo* EnumType = nullptr;     // tkEnumeration, tkSet
    const TIdentMapping* Idents = nullptr;   // tkInteger with named values

    std::function<Int64(TPersistent*)> GetOrd;   // tkInteger, tkInt64, tkChar, tkEnumeration, tkSet
    std::function<void(TPersistent*, Int64)> SetOrd;
    std::function<double(TPersistent*)> GetFloat;
    std::function<void(TPersistent*, double)> SetFloat;
    std::function<String(TPersistent*)> GetStr;
    std::function<void(TPersistent*, const String&)> SetStr;
    std::function<TPersistent*(TPersistent*)> GetObj;
    // Component references only: set the referenced component; false when it has the wrong
    // class. Owned sub-objects have no setter: their properties are read in place.
    std::function<bool(TPersistent*, TPersistent*)> SetObj;
    bool IsReference = false;  // tkClass naming another component, not owning it

    bool HasDefault = false;
    Int64 DefaultOrd = 0;
    double DefaultFloat = 0;
    String DefaultStr;
    bool StoredFlag = true;
    std::function<bool(TPersistent*)> StoredFunc;

    bool IsStored(TPersistent* Instance) const;
    // True when the value equals the default, so that a form file need not hold it.
    bool IsDefaultValue(TPersistent* Instance) const;
    bool IsWritable() const;
};

// A class's published properties; the base class's come first.
class TPropTable {
public:
    TPropTable() = default;
    TPropTable(const TPropTable* Parent, std::vector<TPropInfo> Own);

    const TPropInfo* Find(const String& Name) const;
    std::vector<const TPropInfo*> All() const;
    const std::vector<TPropInfo>& Own() const { return FOwn; }
    const TPropTable* Parent() const { return FParent; }

private:
    const TPropTable* FParent = nullptr;
    std::vector<TPropInfo> FOwn;
};
