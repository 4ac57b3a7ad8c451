// Published-property tables: the run-time type information that form files and the designer
// use. Each class that publishes properties lists them, in declaration order, in a TPropTable
// chained to its base class's table (see published.h for how a class declares its table).
#pragma once

#include <any>
#include <functional>
#include <vector>

#include "platform/rtl/types.h"

class TPersistent;
class TPropTable;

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
// in ordinal order. Use it at global scope; an enumeration of a namespace is named with it
// (ZYN_ENUM_NAMES(zyndlg::TZYNBeeptype, ...)) and keeps its plain name.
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
    // The declared type as a designer names it: "Integer", "String", "TCaption", "TNotifyEvent",
    // an enumeration's or a class's name.
    String TypeName;
    // tkClass: the published properties of the declared class, whose chain of tables tells its
    // ancestors (see InheritsFrom). A function, because a class may have properties of its own
    // type and its table is still being built.
    const TPropTable& (*ClassProps)() = nullptr;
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
    // tkMethod: the name of the Root's method the event is bound to ("" when it is unassigned
    // or bound to anything else), and binding it to the Root's method of that name (false when
    // the Root has no such method or its parameters differ). An empty name clears the event.
    std::function<String(TPersistent*, TPersistent* Root)> GetMethodName;
    std::function<bool(TPersistent*, TPersistent* Root, const String& Name)> SetMethod;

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
    TPropTable(const String& ClassName, const TPropTable* Parent, std::vector<TPropInfo> Own);

    const TPropInfo* Find(const String& Name) const;
    std::vector<const TPropInfo*> All() const;
    const std::vector<TPropInfo>& Own() const { return FOwn; }
    const TPropTable* Parent() const { return FParent; }
    // The class that declared this table.
    const String& ClassName() const { return FClassName; }

private:
    String FClassName;
    const TPropTable* FParent = nullptr;
    std::vector<TPropInfo> FOwn;
};

// True when the class whose table this is, or one of its ancestors, is named ClassName
// (compared case-insensitively). A designer matches property editors by class with it.
bool InheritsFrom(const TPropTable* Table, const String& ClassName);
// True when a tkClass property's declared class is ClassName or descends from it.
bool InheritsFrom(const TPropInfo& Prop, const String& ClassName);

// One published method: an event handler a form file can bind by name.
struct TMethodInfo {
    String Name;
    // The method bound to an instance, as the std::function of its event type.
    std::function<std::any(TPersistent* Instance)> Bind;
};

// A class's published methods; the base class's are found too.
class TMethodTable {
public:
    TMethodTable() = default;
    TMethodTable(const TMethodTable* Parent, std::vector<TMethodInfo> Own);

    const TMethodInfo* Find(const String& Name) const;

private:
    const TMethodTable* FParent = nullptr;
    std::vector<TMethodInfo> FOwn;
};

// What a form file's event line binds: a published method of Data, remembered by name so that
// the event can be written back. Events hold it inside their std::function.
template <class Signature>
struct TBoundMethod;
template <class R, class... Args>
struct TBoundMethod<R(Args...)> {
    TPersistent* Data = nullptr;
    String Name;
    std::function<R(TPersistent*, Args...)> Code;

    R operator()(Args... A) const { return Code(Data, std::forward<Args>(A)...); }
};

// The type name of an event type, for its published properties; declare one with
// ZYN_EVENT_TYPE(TNotifyEvent).
template <class F>
struct TEventTypeName {
    static const char* Name() { return "TMethod"; }
};
#define ZYN_EVENT_TYPE(Alias)                            \
    template <>                                          \
    struct TEventTypeName<Alias> {                       \
        static const char* Name() { return #Alias; }     \
    }
