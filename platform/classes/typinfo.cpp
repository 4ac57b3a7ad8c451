/*
 * Implements the lookups over published type information. MakeEnumInfo turns the text of an
 * enumerator list into a table of names by ordinal. The property and method tables are chained to
 * their base class's table: Find searches a class's own entries before its parent's, and All lists
 * the parent's entries before its own. Every name comparison ignores case. IsDefaultValue tells
 * whether a property still holds its default value.
 */
#include "platform/classes/typinfo.h"

#include "platform/rtl/strings.h"

TEnumInfo MakeEnumInfo(const char* TypeName, const char* Enumerators) {
    TEnumInfo Info;
    // An enumeration of a namespace is named without it, as its values are in form files.
    Info.TypeName = TypeName;
    // rfind strips only up to the last scope, so "zyndlg::TZYNBeeptype" and "a::b::TZYNBeeptype"
    // both become "TZYNBeeptype".
    const auto Scope = Info.TypeName.rfind("::");
    if (Scope != String::npos) Info.TypeName = Info.TypeName.substr(Scope + 2);
    String Rest = Enumerators;
    // Each pass takes the text up to the next comma, trimmed. For "sRegistry, sIniFile" that gives
    // "sRegistry", then " sIniFile", which has no comma: npos takes the rest, it is trimmed to
    // "sIniFile", and Rest becomes empty. A trailing comma adds no name, but ",," in the middle
    // adds an empty one.
    while (!Rest.empty()) {
        auto Comma = Rest.find(',');
        Info.Names.push_back(Trim(Rest.substr(0, Comma)));
        Rest = Comma == String::npos ? String() : Rest.substr(Comma + 1);
    }
    return Info;
}

// The scan stops at the first match, so with names that differ only in case, the lower ordinal is
// returned.
int TEnumInfo::IndexOf(const String& Name) const {
    for (size_t I = 0; I < Names.size(); ++I)
        if (SameText(Names[I], Name)) return static_cast<int>(I);
    return -1;
}

const TEnumInfo& TEnumTraits<bool>::Info() {
    static const TEnumInfo I{"Boolean", {"False", "True"}};
    return I;
}

// A StoredFunc, when set, decides instead of StoredFlag.
bool TPropInfo::IsStored(TPersistent* Instance) const {
    return StoredFunc ? StoredFunc(Instance) : StoredFlag;
}

bool TPropInfo::IsDefaultValue(TPersistent* Instance) const {
    switch (Kind) {
        case tkInteger: case tkInt64: case tkChar: case tkEnumeration: case tkSet:
            // An ordinal without a default is always written.
            return HasDefault && GetOrd(Instance) == DefaultOrd;
        // Unlike ordinals, a float or string without a declared default counts as default when it
        // is 0.0 or empty.
        case tkFloat:
            return GetFloat(Instance) == (HasDefault ? DefaultFloat : 0.0);
        case tkString:
            return GetStr(Instance) == (HasDefault ? DefaultStr : String());
        // An owned sub-object never counts as default; a reference does only while it is null.
        case tkClass:
            return IsReference && GetObj(Instance) == nullptr;
        case tkMethod:
            return true;  // a bound event is written by name, whatever it was bound from
        default:
            return true;
    }
}

bool TPropInfo::IsWritable() const {
    switch (Kind) {
        // Ordinal kinds and tkUnknown fall through to SetOrd.
        case tkFloat: return static_cast<bool>(SetFloat);
        case tkString: return static_cast<bool>(SetStr);
        case tkClass: return true;  // references have a setter; sub-objects are read in place
        case tkMethod: return static_cast<bool>(SetMethod);
        default: return static_cast<bool>(SetOrd);
    }
}

TPropTable::TPropTable(const String& ClassName, const TPropTable* Parent,
                       std::vector<TPropInfo> Own)
    : FClassName(ClassName), FParent(Parent), FOwn(std::move(Own)) {}

// Own entries are searched first, so a name redeclared in a derived class hides the base class's
// entry.
const TPropInfo* TPropTable::Find(const String& Name) const {
    for (const TPropInfo& P : FOwn)
        if (SameText(P.Name, Name)) return &P;
    return FParent ? FParent->Find(Name) : nullptr;
}

std::vector<const TPropInfo*> TPropTable::All() const {
    // The recursion lists the root's entries first. The pointers point into each table's FOwn, so
    // they last only as long as those tables.
    std::vector<const TPropInfo*> Result = FParent ? FParent->All() : std::vector<const TPropInfo*>{};
    for (const TPropInfo& P : FOwn) Result.push_back(&P);
    return Result;
}

bool InheritsFrom(const TPropTable* Table, const String& ClassName) {
    for (; Table; Table = Table->Parent())
        if (SameText(Table->ClassName(), ClassName)) return true;
    return false;
}

bool InheritsFrom(const TPropInfo& Prop, const String& ClassName) {
    // The declared name is tried first. ClassProps is called only when it is set, and the declared
    // class's own table counts as a match too.
    if (Prop.Kind != tkClass) return false;
    return SameText(Prop.TypeName, ClassName) ||
           (Prop.ClassProps && InheritsFrom(&Prop.ClassProps(), ClassName));
}

TMethodTable::TMethodTable(const TMethodTable* Parent, std::vector<TMethodInfo> Own)
    : FParent(Parent), FOwn(std::move(Own)) {}

const TMethodInfo* TMethodTable::Find(const String& Name) const {
    for (const TMethodInfo& M : FOwn)
        if (SameText(M.Name, Name)) return &M;
    return FParent ? FParent->Find(Name) : nullptr;
}
