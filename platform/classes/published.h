// Declaring a class's published properties:
//
//   // header, first line of the class body
//   class TZYNRegistry : public TPersistent {
//       ZYN_PUBLISHED
//   public: ...
//
//   // .cpp
//   ZYN_PROPERTIES(TZYNRegistry, TPersistent) {
//       P.Add("Rootkey", &TZYNRegistry::GetRootkey, &TZYNRegistry::SetRootkey)
//           .Default(hkeyCurrentUser);
//       P.Add("Path", &TZYNRegistry::GetPath, &TZYNRegistry::SetPath);
//   }
//
// The kind of each property follows from its getter's type: integers, bool, char, published
// enumerations (ZYN_ENUM), TSet of one, floating point, String, pointers to persistent
// objects — owned sub-objects when there is no setter, references to other components when
// there is one — and events (std::function types), which a form file binds by method name.
// The type name a designer sees follows from the type too; .Type("TCaption") names an alias.
//
// A root class (a form, a data module) publishes the methods its form file may bind:
//
//   class TMainForm : public TForm {
//       ZYN_PUBLISHED_METHODS
//   public:
//       void StoreData1Error(TObject* Sender);
//   };
//   ZYN_METHODS(TMainForm, TForm) { M.Add("StoreData1Error", &TMainForm::StoreData1Error); }
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include "platform/classes/component.h"
#include "platform/rtl/tset.h"

namespace published_detail {

// Recognises TSet instantiations and exposes their enumeration type, so a set property can find
// the enumeration's traits.
template <class T>
struct IsSet : std::false_type {};
template <class E>
struct IsSet<TSet<E>> : std::true_type {
    using Enum = E;
};

// True only when TEnumTraits<E>::Info() is a valid expression, which lets Declare turn an
// enumeration without traits into a readable static_assert instead of a substitution error.
template <class E, class = void>
struct HasEnumTraits : std::false_type {};
template <class E>
struct HasEnumTraits<E, std::void_t<decltype(TEnumTraits<E>::Info())>> : std::true_type {};

// Matches std::function types and exposes their signature; event properties are detected this way,
// and their bound methods are typed by that signature.
template <class T>
struct IsFunction : std::false_type {};
template <class R, class... Args>
struct IsFunction<std::function<R(Args...)>> : std::true_type {
    using Signature = R(Args...);
};

// The name a designer shows for an ordinal or floating-point type.
template <class V>
const char* OrdinalTypeName() {
    // bool and char are tested before the size-based branches because both are integral; for the
    // rest only signedness and size count, so int16_t gives SmallInt and a four-byte unsigned type
    // gives Cardinal.
    if constexpr (std::is_same_v<V, bool>) return "Boolean";
    else if constexpr (std::is_same_v<V, char>) return "Char";
    else if constexpr (std::is_same_v<V, float>) return "Single";
    else if constexpr (std::is_floating_point_v<V>) return "Double";
    else if constexpr (std::is_signed_v<V>)
        return sizeof(V) == 1 ? "ShortInt" : sizeof(V) == 2 ? "SmallInt" : sizeof(V) == 4 ? "Integer" : "Int64";
    else
        return sizeof(V) == 1 ? "Byte" : sizeof(V) == 2 ? "Word" : sizeof(V) == 4 ? "Cardinal" : "UInt64";
}

// Sets travel as their bit pattern from ToInt; everything else, enumerations and bool included, is
// cast straight to Int64.
template <class V>
Int64 ToOrd(const V& Value) {
    if constexpr (IsSet<V>::value)
        return static_cast<Int64>(Value.ToInt());
    else
        return static_cast<Int64>(Value);
}

// The inverse of ToOrd: a set is rebuilt with FromInt from the bits, and any other type is
// converted back by static_cast.
template <class V>
V FromOrd(Int64 Ord) {
    if constexpr (IsSet<V>::value)
        return V::FromInt(static_cast<uint64_t>(Ord));
    else
        return static_cast<V>(Ord);
}

}  // namespace published_detail

// Chains the modifiers of one property: P.Add(...).Default(5).Stored(false).
template <class C>
class TPropDecl {
public:
    // Holds a reference into the builder's vector, so modifiers must be chained in the same
    // statement as Add: the next Add pushes another TPropInfo and can reallocate the vector.
    explicit TPropDecl(TPropInfo& Info) : FInfo(Info) {}

    template <class V>
    TPropDecl& Default(const V& Value) {
        // The branch follows V, not the property's kind: floating values go to DefaultFloat,
        // anything convertible to String goes to DefaultStr, and enumerations, bool, sets and
        // integers go to DefaultOrd through ToOrd.
        FInfo.HasDefault = true;
        if constexpr (std::is_floating_point_v<V>)
            FInfo.DefaultFloat = Value;
        else if constexpr (std::is_convertible_v<V, String>)
            FInfo.DefaultStr = Value;
        else
            FInfo.DefaultOrd = published_detail::ToOrd(Value);
        return *this;
    }
    TPropDecl& NoDefault() {
        FInfo.HasDefault = false;
        return *this;
    }
    TPropDecl& Stored(bool Value) {
        FInfo.StoredFlag = Value;
        return *this;
    }
    // The predicate is called on the object cast to C, so it applies only to objects of the class
    // that declared the property.
    TPropDecl& Stored(bool (C::*Predicate)() const) {
        FInfo.StoredFunc = [Predicate](TPersistent* Obj) {
            return (static_cast<C*>(Obj)->*Predicate)();
        };
        return *this;
    }
    TPropDecl& Idents(const TIdentMapping* Mapping) {
        FInfo.Idents = Mapping;
        return *this;
    }
    // The declared type's name where the C++ type is an alias of a more general one
    // (TCaption for String, TColor for Integer, TDateTime for Double).
    TPropDecl& Type(const char* TypeName) {
        FInfo.TypeName = TypeName;
        return *this;
    }

private:
    TPropInfo& FInfo;
};

template <class C>
class TPropBuilder {
public:
    explicit TPropBuilder(std::vector<TPropInfo>& List) : FList(List) {}

    template <class G, class S>
    TPropDecl<C> Add(const char* Name, G Getter, S Setter) {
        return Declare(Name, Getter, Setter);
    }
    // A property with a getter only: an owned sub-object, or a read-only value.
    template <class G>
    TPropDecl<C> Add(const char* Name, G Getter) {
        return Declare(Name, Getter, nullptr);
    }

private:
    // Picks the property kind at compile time from V, the decayed result of calling the getter on
    // a C*, and installs type-erased accessors that cast the TPersistent back to C. Passing
    // nullptr as Setter makes S std::nullptr_t, which skips every setter lambda and leaves the
    // property read-only.
    template <class G, class S>
    TPropDecl<C> Declare(const char* Name, G Getter, S Setter) {
        using namespace published_detail;
        using V = std::decay_t<std::invoke_result_t<G, C*>>;
        TPropInfo Info;
        Info.Name = Name;
        auto Self = [](TPersistent* Obj) { return static_cast<C*>(Obj); };

        // A pointer getter makes an object property; T must derive from TPersistent, and
        // ClassProps lets a reader walk the sub-object's own table.
        if constexpr (std::is_pointer_v<V>) {
            using T = std::remove_pointer_t<V>;
            static_assert(std::is_base_of_v<TPersistent, T>, "object properties are persistent");
            Info.Kind = tkClass;
            Info.TypeName = ClassNameOf(typeid(T));
            Info.ClassProps = &T::StaticProps;
            Info.GetObj = [=](TPersistent* Obj) -> TPersistent* {
                return std::invoke(Getter, Self(Obj));
            };
            // A setter is allowed only for TComponent types and marks the property as a reference
            // rather than an owned sub-object.
            if constexpr (!std::is_same_v<S, std::nullptr_t>) {
                static_assert(std::is_base_of_v<TComponent, T>,
                              "only component references have setters");
                Info.IsReference = true;
                Info.SetObj = [=](TPersistent* Obj, TPersistent* Value) {
                    // A non-null value of the wrong class is refused with false and the setter is
                    // not called; null passes through as a null T*.
                    T* Typed = dynamic_cast<T*>(Value);
                    if (Value && !Typed) return false;
                    std::invoke(Setter, Self(Obj), Typed);
                    return true;
                };
            }
        } else if constexpr (IsFunction<V>::value) {
            DeclareEvent<V>(Info, Getter, Setter);
        } else if constexpr (std::is_same_v<V, String>) {
            Info.Kind = tkString;
            Info.TypeName = "String";
            Info.GetStr = [=](TPersistent* Obj) { return String(std::invoke(Getter, Self(Obj))); };
            if constexpr (!std::is_same_v<S, std::nullptr_t>)
                Info.SetStr = [=](TPersistent* Obj, const String& Value) {
                    std::invoke(Setter, Self(Obj), Value);
                };
        } else if constexpr (std::is_floating_point_v<V>) {
            Info.Kind = tkFloat;
            Info.TypeName = OrdinalTypeName<V>();
            Info.GetFloat = [=](TPersistent* Obj) {
                return static_cast<double>(std::invoke(Getter, Self(Obj)));
            };
            if constexpr (!std::is_same_v<S, std::nullptr_t>)
                Info.SetFloat = [=](TPersistent* Obj, double Value) {
                    std::invoke(Setter, Self(Obj), static_cast<V>(Value));
                };
        } else {
            // bool and char are checked before the integral fallback because std::is_integral is
            // true for both; bool becomes an enumeration through TEnumTraits<bool>.
            if constexpr (std::is_same_v<V, bool>) {
                Info.Kind = tkEnumeration;
                Info.EnumType = &TEnumTraits<bool>::Info();
                Info.TypeName = "Boolean";
            } else if constexpr (std::is_same_v<V, char>) {
                Info.Kind = tkChar;
                Info.TypeName = "Char";
            } else if constexpr (std::is_enum_v<V>) {
                static_assert(HasEnumTraits<V>::value, "declare the enumeration with ZYN_ENUM");
                Info.Kind = tkEnumeration;
                Info.EnumType = &TEnumTraits<V>::Info();
                Info.TypeName = Info.EnumType->TypeName;
            } else if constexpr (IsSet<V>::value) {
                Info.Kind = tkSet;
                Info.EnumType = &TEnumTraits<typename IsSet<V>::Enum>::Info();
                Info.TypeName = "set of " + Info.EnumType->TypeName;
            } else {
                static_assert(std::is_integral_v<V>, "unsupported property type");
                // Integers wider than four bytes use tkInt64; every other integral type, a
                // four-byte unsigned one included, uses tkInteger.
                Info.Kind = sizeof(V) > 4 ? tkInt64 : tkInteger;
                Info.TypeName = OrdinalTypeName<V>();
            }
            // Every kind in this branch, sets included, is read and written as an Int64 through
            // ToOrd and FromOrd, so one pair of accessors serves them all.
            Info.GetOrd = [=](TPersistent* Obj) { return ToOrd(std::invoke(Getter, Self(Obj))); };
            if constexpr (!std::is_same_v<S, std::nullptr_t>)
                Info.SetOrd = [=](TPersistent* Obj, Int64 Value) {
                    std::invoke(Setter, Self(Obj), FromOrd<V>(Value));
                };
        }
        // The returned TPropDecl refers to the element just pushed, which is why its modifiers
        // apply to this property.
        FList.push_back(std::move(Info));
        return TPropDecl<C>(FList.back());
    }

    // An event: read and written as the name of a published method of the root.
    template <class F, class G, class S>
    static void DeclareEvent(TPropInfo& Info, G Getter, S Setter) {
        using Bound = TBoundMethod<typename published_detail::IsFunction<F>::Signature>;
        // An event keeps no function in the form file, only a method name resolved against the
        // root's published-method table.
        Info.Kind = tkMethod;
        Info.TypeName = TEventTypeName<F>::Name();
        auto Self = [](TPersistent* Obj) { return static_cast<C*>(Obj); };
        // A name is returned only when the stored std::function holds a TBoundMethod whose Data is
        // Root; a handler bound to another object, or a plain lambda, reads as empty and so is not
        // written out.
        Info.GetMethodName = [=](TPersistent* Obj, TPersistent* Root) -> String {
            F Event = std::invoke(Getter, Self(Obj));
            const Bound* Method = Event.template target<Bound>();
            return Method && Method->Data == Root ? Method->Name : String();
        };
        if constexpr (!std::is_same_v<S, std::nullptr_t>)
            Info.SetMethod = [=](TPersistent* Obj, TPersistent* Root, const String& Name) {
                // An empty name clears the event by setting a default-constructed F.
                if (Name.empty()) {
                    std::invoke(Setter, Self(Obj), F());
                    return true;
                }
                // Fails with false when there is no root, no method of that name, or a bound
                // handler of another type than F; the setter is then not called.
                const TMethodInfo* Method = Root ? Root->GetMethods().Find(Name) : nullptr;
                if (!Method) return false;
                std::any Handler = Method->Bind(Root);
                // any_cast needs the exact type: Bind yields std::function<R(Args...)> of the
                // method's signature, so a method void(TObject*) binds only to an event of type
                // std::function<void(TObject*)>.
                const F* Typed = std::any_cast<F>(&Handler);
                if (!Typed) return false;
                std::invoke(Setter, Self(Obj), *Typed);
                return true;
            };
    }

    std::vector<TPropInfo>& FList;
};

// Fills a class's published-method table: M.Add("Name", &C::Method).
template <class C>
class TMethodBuilder {
public:
    explicit TMethodBuilder(std::vector<TMethodInfo>& List) : FList(List) {}

    // Registers a non-const member function by name; Bind later ties it to the instance passed in.
    template <class R, class... Args>
    void Add(const char* Name, R (C::*Method)(Args...)) {
        TMethodInfo Info;
        Info.Name = Name;
        // Name is copied into a String so that the bound method can report it back to
        // GetMethodName.
        Info.Bind = [Method, Name = String(Name)](TPersistent* Instance) -> std::any {
            TBoundMethod<R(Args...)> Bound;
            Bound.Data = Instance;
            Bound.Name = Name;
            // Code receives the instance as Data and casts it back to C, so the handler works only
            // for instances of the registering class.
            Bound.Code = [Method](TPersistent* Data, Args... A) -> R {
                return (static_cast<C*>(Data)->*Method)(std::forward<Args>(A)...);
            };
            // Wrapping the TBoundMethod itself, not a lambda around it, is what lets GetMethodName
            // recover it with target<TBoundMethod>() and compare its Data and Name.
            return std::function<R(Args...)>(std::move(Bound));
        };
        FList.push_back(std::move(Info));
    }

private:
    std::vector<TMethodInfo>& FList;
};

// Defines Class::StaticProps(); the braces that follow fill the builder P.
#define ZYN_PROPERTIES(Class, Base)                                                  \
    static void ZynDefineProps_##Class(TPropBuilder<Class>& P);                      \
    const TPropTable& Class::StaticProps() {                                         \
        static const TPropTable Table(#Class, &Base::StaticProps(), [] {             \
            std::vector<TPropInfo> Own;                                              \
            TPropBuilder<Class> Builder(Own);                                        \
            ZynDefineProps_##Class(Builder);                                         \
            return Own;                                                              \
        }());                                                                        \
        return Table;                                                                \
    }                                                                                \
    static void ZynDefineProps_##Class([[maybe_unused]] TPropBuilder<Class>& P)

// Defines Class::StaticMethods(); the braces that follow fill the builder M.
#define ZYN_METHODS(Class, Base)                                                     \
    static void ZynDefineMethods_##Class(TMethodBuilder<Class>& M);                  \
    const TMethodTable& Class::StaticMethods() {                                     \
        static const TMethodTable Table(&Base::StaticMethods(), [] {                 \
            std::vector<TMethodInfo> Own;                                            \
            TMethodBuilder<Class> Builder(Own);                                      \
            ZynDefineMethods_##Class(Builder);                                       \
            return Own;                                                              \
        }());                                                                        \
        return Table;                                                                \
    }                                                                                \
    static void ZynDefineMethods_##Class([[maybe_unused]] TMethodBuilder<Class>& M)
