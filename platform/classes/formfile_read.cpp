// Reading form-file text into components.
#include <cctype>
#include <charconv>

#include "platform/classes/collection.h"
#include "platform/classes/formfile.h"
#include "platform/classes/formfile_internal.h"
#include "platform/classes/streams.h"
#include "platform/classes/stringlist.h"
#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/strings.h"

// Holds everything one ReadRootComponent call needs between its steps. ReadRootComponent resets it
// with TState() first, so nothing carries over from an earlier read. ReadObject appends each
// component to Read, and also to Created when it made that component. Class references wait in
// Fixups until the whole tree exists.
struct TReader::TState {
    // A reference to a component by name, resolved once every component has been read.
    struct TFixup {
        // Instance and Prop say where the resolved component goes. Name is the text from the file,
        // looked up by FindReference. Line is what the error reports if the lookup fails.
        TPersistent* Instance;
        const TPropInfo* Prop;
        String Name;
        int Line;
    };
    // Where the value procedures of DefineProperty read from: a list being walked, or the
    // single value of the property.
    struct TCursor {
        // List points into the value being read, so the cursor is only usable while that value
        // lives. Index is the element NextValue hands out next.
        const std::vector<TFormValue>* List;
        size_t Index;
    };

    TComponent* Root = nullptr;
    std::vector<TComponent*> Read;      // every component read, in order, for Loaded
    std::vector<TComponent*> Created;   // those this read created, freed again on failure
    std::vector<TFixup> Fixups;

    // Pending is set only for the duration of Target->DefineProperties in ReadProperty. Handled
    // turns true at the first DefineProperty or DefineBinaryProperty whose name matches, so any
    // later match is ignored.
    const TFormProp* Pending = nullptr;  // the property DefineProperties is asked about
    bool Handled = false;
    // The pending property's value, handed out once by NextValue when no list is open.
    const TFormValue* Single = nullptr;
    // A stack with one entry per list opened by ReadListBegin, so nested lists are walked
    // innermost first.
    std::vector<TCursor> Cursors;
    int Line = 0;

    TComponent* ReadObject(TReader& R, const TFormObject& Obj, TComponent* Parent,
                           TComponent* Instance);
    void ReadProperty(TReader& R, TPersistent* Instance, const TFormProp& Prop);
    void SetValue(TReader& R, TPersistent* Instance, const TPropInfo& Info, const TFormValue& V);
    void ReadItems(TReader& R, TCollection* Coll, const TFormValue& V);
    void ResolveFixups();
    const TFormValue& NextValue();
};

namespace {

// Throws rather than returns, so callers need no return after it. The message has no place;
// ReadProperty wraps it with the property's owner, name and line.
[[noreturn]] void InvalidValue() { throw EReadError(SInvalidPropertyValue); }

// The component a reference names: "Name" anywhere in the root's tree, or a dotted path.
TComponent* FindInTree(TComponent* Owner, const String& Name) {
    // Looks at Owner's own components before descending, so a direct child wins over a same-named
    // one deeper down. The search goes depth-first in component order.
    if (TComponent* C = Owner->FindComponent(Name)) return C;
    for (Integer I = 0; I < Owner->GetComponentCount(); ++I)
        if (TComponent* C = FindInTree(Owner->GetComponent(I), Name)) return C;
    return nullptr;
}

// Splits Path at dots. A leading part that names the root (any case) is dropped. The first
// remaining part is searched in the whole tree, and each later part only among the components
// owned by the one before. For example, "Main.Edit1" under a root named "Main" gives Parts
// {"Main","Edit1"} and First 1, so it returns FindInTree(Root, "Edit1"). The result is null as
// soon as a step finds nothing.
TComponent* FindReference(TComponent* Root, const String& Path) {
    std::vector<String> Parts;
    for (size_t Start = 0;;) {
        size_t Dot = Path.find('.', Start);
        // With no dot, Dot is npos and substr takes the rest, so Parts is never empty, which the
        // Parts[0] test below relies on.
        Parts.push_back(Path.substr(Start, Dot - Start));
        if (Dot == String::npos) break;
        Start = Dot + 1;
    }
    size_t First = 0;
    TComponent* Current = Root;
    if (SameText(Parts[0], Root->GetName())) {
        if (Parts.size() == 1) return Root;
        First = 1;
    }
    for (size_t I = First; I < Parts.size() && Current; ++I)
        Current = I == First ? FindInTree(Current, Parts[I]) : Current->FindComponent(Parts[I]);
    return Current;
}

}  // namespace

// The registered component class an object line names.
static const TComponentClass& FindComponentClass(const TFormObject& Obj) {
    // A class that is not registered, or has no Create, is reported through ParseError at the
    // object's line.
    const TComponentClass* Class = GetClass(Obj.ClassName);
    if (!Class || !Class->Create) ParseError(Format(SClassNotFound, {Obj.ClassName}), Obj.Line);
    return *Class;
}

TReader::TReader() : FState(std::make_unique<TState>()) {}
TReader::~TReader() = default;

// The text is parsed before any component is touched. The tree is then built, and references are
// resolved only once every name exists. On success, the loading state of every component is
// cleared before any Loaded runs, so each Loaded sees the others already out of loading.
TComponent* TReader::ReadRootComponent(const String& Text, TComponent* Instance) {
    TFormObject Form = ParseFormText(Text);
    TState& S = *FState;
    // Drops fixups, cursors and lists left from an earlier read.
    S = TState();
    try {
        FRoot = S.ReadObject(*this, Form, nullptr, Instance);
        S.Root = FRoot;
        S.ResolveFixups();
    } catch (...) {
        // Free what this read created, newest first, so that owners outlive their children;
        // what existed before the read stays, out of the loading state.
        for (auto It = S.Created.rbegin(); It != S.Created.rend(); ++It) {
            // Removing a component from Read before deleting it keeps the loop below away from
            // freed components.
            std::erase(S.Read, *It);
            delete *It;
        }
        // Only the components that existed before the read remain in Read: the passed Instance or
        // ones found already owned. They still get Loaded, even though the read failed.
        for (TComponent* C : S.Read) {
            C->SetLoadingState(false);
            C->Loaded();
        }
        FRoot = nullptr;
        throw;
    }
    // Two passes, so that every loading flag is cleared before the first Loaded call.
    for (TComponent* C : S.Read) C->SetLoadingState(false);
    for (TComponent* C : S.Read) C->Loaded();
    return FRoot;
}

// Picks the component to read into. That is the given Instance, or one the parent's child owner
// already owns with the same name and class (class compared in any case), or else a new one. Only
// new components go into Created. It then marks the component loading, names it, reads its
// properties in file order and reads its children depth-first.
TComponent* TReader::TState::ReadObject(TReader& R, const TFormObject& Obj, TComponent* Parent,
                                        TComponent* Instance) {
    Line = Obj.Line;
    TComponent* C = Instance;
    if (!C && Parent) {
        // A component its owner already made (in its constructor) is read into, not re-created.
        TComponent* Owner = Parent->GetChildOwner();
        TComponent* Existing = Owner ? Owner->FindComponent(Obj.Name) : nullptr;
        if (Existing && SameText(Existing->ClassName(), Obj.ClassName)) C = Existing;
        if (!C) {
            C = FindComponentClass(Obj).Create(Owner);
            Created.push_back(C);
        }
        // Only components that report HasParent are handed the parent; the others are only owned.
        if (C->HasParent()) C->SetParentComponent(Parent);
    } else if (!C) {
        C = FindComponentClass(Obj).Create(nullptr);
        Created.push_back(C);
    }
    // Loading is set before the name and properties, and the component is pushed on Read, so that
    // ReadRootComponent clears the flag again on success or failure.
    C->SetLoadingState(true);
    Read.push_back(C);
    try {
        // A failing SetName keeps its message but is reported at the object's line.
        C->SetName(Obj.Name);
    } catch (const Exception& E) {
        ParseError(E.GetMessage(), Obj.Line);
    }
    // Root is known before the root's own properties are read, so tkMethod values in SetValue can
    // already find handlers on it.
    if (!Parent) Root = C;
    for (const TFormProp& Prop : Obj.Props) ReadProperty(R, C, Prop);
    for (const TFormObject& Child : Obj.Children) ReadObject(R, Child, C, nullptr);
    return C;
}

// A dotted name such as "Font.Size" walks through owned sub-objects to the final name. A published
// property goes to SetValue. Otherwise the target's DefineProperties is asked to claim it. Errors
// other than EPlacedReadError come out as "Owner.Prop: message" at the property's line.
void TReader::TState::ReadProperty(TReader& R, TPersistent* Instance, const TFormProp& Prop) {
    Line = Prop.Line;
    auto* Component = dynamic_cast<TComponent*>(Instance);
    const String Owner = Component ? Component->GetName() : Instance->ClassName();
    try {
        // Walk the dotted path through owned sub-objects.
        TPersistent* Target = Instance;
        String Name = Prop.Name;
        // For "Font.Style": Dot is 4, and "Font" must be a non-reference class property with an
        // object. Target becomes that object and Name becomes "Style".
        for (size_t Dot; (Dot = Name.find('.')) != String::npos;) {
            const TPropInfo* Info = Target->GetProps().Find(Name.substr(0, Dot));
            if (!Info || Info->Kind != tkClass || Info->IsReference || !Info->GetObj(Target))
                throw EReadError(Format(SUnknownProperty, {Name.substr(0, Dot)}));
            Target = Info->GetObj(Target);
            Name = Name.substr(Dot + 1);
        }
        if (const TPropInfo* Info = Target->GetProps().Find(Name)) {
            SetValue(R, Target, *Info, Prop.Value);
            return;
        }
        // Not published: perhaps data the object defines for itself.
        Handled = false;
        // The copy carries only the last segment of the name, so DefineProperty compares against
        // "Style", not "Font.Style". Pending points at this local and is reset right after the
        // call.
        TFormProp Local = Prop;
        Local.Name = Name;
        Pending = &Local;
        Target->DefineProperties(&R);
        Pending = nullptr;
        if (!Handled) throw EReadError(Format(SUnknownProperty, {Name}));
    } catch (const EPlacedReadError&) {
        throw;
    } catch (const Exception& E) {
        // Clears the pointer to Local and any open cursors, so a failed DefineProperties leaves
        // nothing pointing into this frame.
        Pending = nullptr;
        Cursors.clear();
        ParseError(Format(SPropertyException, {Owner, ".", Prop.Name, E.GetMessage()}), Prop.Line);
    }
}

void TReader::TState::SetValue(TReader& R, TPersistent* Instance, const TPropInfo& Info,
                               const TFormValue& V) {
    using K = TFormValue;
    // An owned object property accepts only a collection, given either as <...> items or as an
    // empty list "()". Both go through ReadItems, which clears the collection first.
    if (Info.Kind == tkClass && !Info.IsReference) {
        auto* Coll = dynamic_cast<TCollection*>(Info.GetObj(Instance));
        if (!Coll || (V.Kind != K::vCollection && V.Kind != K::vList)) InvalidValue();
        if (V.Kind == K::vList && !V.List.empty()) InvalidValue();
        ReadItems(R, Coll, V);
        return;
    }
    // Writability is checked only after the owned-object branch, since a collection is filled
    // through its getter, not set.
    if (!Info.IsWritable()) throw EReadError(SReadOnlyProperty);
    switch (Info.Kind) {
        case tkInteger:
        case tkInt64: {
            Int64 Value = 0;
            // An identifier is accepted only through the property's Idents mapping.
            if (V.Kind == K::vInteger)
                Value = V.Int;
            else if (!(V.Kind == K::vIdent && Info.Idents && Info.Idents->FromIdent(V.Str, Value)))
                InvalidValue();
            // The tkInteger range covers both signed and unsigned 32-bit values. Both -1 and
            // 4294967295 pass, while 4294967296 is rejected.
            if (Info.Kind == tkInteger && (Value < INT32_MIN || Value > UINT32_MAX))
                InvalidValue();
            Info.SetOrd(Instance, Value);
            return;
        }
        case tkChar:
            // Takes a one-character string or a code from 0 to 255, for example 'A' or 65.
            if (V.Kind == K::vString && V.Str.size() == 1)
                Info.SetOrd(Instance, static_cast<unsigned char>(V.Str[0]));
            else if (V.Kind == K::vInteger && V.Int >= 0 && V.Int < 256)
                Info.SetOrd(Instance, V.Int);
            else
                InvalidValue();
            return;
        case tkEnumeration: {
            // Only a name that EnumType knows is accepted; a number is rejected.
            int Ord = V.Kind == K::vIdent ? Info.EnumType->IndexOf(V.Str) : -1;
            if (Ord < 0) InvalidValue();
            Info.SetOrd(Instance, Ord);
            return;
        }
        case tkSet: {
            if (V.Kind != K::vSet) InvalidValue();
            uint64_t Bits = 0;
            for (const String& Name : V.Names) {
                int Ord = Info.EnumType->IndexOf(Name);
                // The set is stored as the bits of a 64-bit ordinal, so member ordinals must be
                // below 64. [a, c] with ordinals 0 and 2 gives 5.
                if (Ord < 0 || Ord >= 64) InvalidValue();
                Bits |= uint64_t(1) << Ord;
            }
            Info.SetOrd(Instance, static_cast<Int64>(Bits));
            return;
        }
        case tkFloat:
            if (V.Kind == K::vFloat)
                Info.SetFloat(Instance, V.Float);
            else if (V.Kind == K::vInteger)
                Info.SetFloat(Instance, static_cast<double>(V.Int));
            else
                InvalidValue();
            return;
        case tkString:
            if (V.Kind != K::vString) InvalidValue();
            Info.SetStr(Instance, V.Str);
            return;
        case tkMethod: {
            if (V.Kind != K::vIdent) InvalidValue();
            // "nil" in any case clears the handler with an empty name. Any other name is looked up
            // on Root, and SetMethod returning false means it was not found.
            const String Method = SameText(V.Str, "nil") ? String() : V.Str;
            if (!Info.SetMethod(Instance, Root, Method))
                throw EReadError(Format(SMethodNotFound, {V.Str}));
            return;
        }
        // "nil" is applied now. A name is queued instead, since its component may appear later in
        // the file.
        case tkClass:
            if (V.Kind != K::vIdent) InvalidValue();
            if (SameText(V.Str, "nil"))
                Info.SetObj(Instance, nullptr);
            else
                Fixups.push_back({Instance, &Info, V.Str, V.Line});
            return;
        default:
            InvalidValue();
    }
}

void TReader::TState::ReadItems(TReader& R, TCollection* Coll, const TFormValue& V) {
    // The BeginUpdate is matched by EndUpdate on both the success and the failure path. Clear
    // comes first, so the file's items replace the collection's items rather than add to them.
    Coll->BeginUpdate();
    try {
        Coll->Clear();
        for (const auto& Item : V.Items) {
            TCollectionItem* New = Coll->Add();
            // Items go through ReadProperty, so dotted names and DefineProperties also work inside
            // an item.
            for (const TFormProp& Prop : Item) ReadProperty(R, New, Prop);
        }
    } catch (...) {
        Coll->EndUpdate();
        throw;
    }
    Coll->EndUpdate();
}

// Runs once the whole tree exists, so forward references resolve. The first name not found, or the
// first target SetObj refuses, stops with a parse error at the reference's line.
void TReader::TState::ResolveFixups() {
    for (const TFixup& F : Fixups) {
        TComponent* Target = FindReference(Root, F.Name);
        if (!Target) ParseError(Format(SUnresolvedReference, {F.Name}), F.Line);
        if (!F.Prop->SetObj(F.Instance, Target)) ParseError(SInvalidPropertyValue, F.Line);
    }
}

// While a list is open, this returns the next element of the innermost list and fails past its
// end. With no list open, it returns Single once and then fails, so a procedure that reads more
// values than the property holds raises an error.
const TFormValue& TReader::TState::NextValue() {
    if (!Cursors.empty()) {
        TCursor& C = Cursors.back();
        if (C.Index >= C.List->size()) InvalidValue();
        return (*C.List)[C.Index++];
    }
    if (!Single) InvalidValue();
    const TFormValue* V = Single;
    Single = nullptr;
    return *V;
}

Int64 TReader::ReadInteger() {
    const TFormValue& V = FState->NextValue();
    if (V.Kind != TFormValue::vInteger) InvalidValue();
    return V.Int;
}

bool TReader::ReadBoolean() {
    const TFormValue& V = FState->NextValue();
    // Only names the bool enum info knows are accepted. The result is true only for "True" in any
    // case.
    if (V.Kind != TFormValue::vIdent || TEnumTraits<bool>::Info().IndexOf(V.Str) < 0)
        InvalidValue();
    return SameText(V.Str, "True");
}

double TReader::ReadFloat() {
    const TFormValue& V = FState->NextValue();
    if (V.Kind == TFormValue::vFloat) return V.Float;
    // An integer literal also reads as a float, so 3 gives 3.0.
    if (V.Kind == TFormValue::vInteger) return static_cast<double>(V.Int);
    InvalidValue();
}

String TReader::ReadString() {
    const TFormValue& V = FState->NextValue();
    if (V.Kind != TFormValue::vString) InvalidValue();
    return V.Str;
}

String TReader::ReadIdent() {
    const TFormValue& V = FState->NextValue();
    if (V.Kind != TFormValue::vIdent) InvalidValue();
    return V.Str;
}

void TReader::ReadListBegin() {
    const TFormValue& V = FState->NextValue();
    if (V.Kind != TFormValue::vList) InvalidValue();
    // Later reads come from this list until ReadListEnd pops it.
    FState->Cursors.push_back({&V.List, 0});
}

bool TReader::EndOfList() {
    // With no list open there is nothing to walk, so this counts as the end.
    if (FState->Cursors.empty()) return true;
    const auto& C = FState->Cursors.back();
    return C.Index >= C.List->size();
}

void TReader::ReadListEnd() {
    // Every element must have been read: leaving 1 of 4 unread raises an error.
    if (!EndOfList()) InvalidValue();
    FState->Cursors.pop_back();
}

void TReader::ReadCollection(TCollection* Value) {
    const TFormValue& V = FState->NextValue();
    if (V.Kind != TFormValue::vCollection) InvalidValue();
    FState->ReadItems(*this, Value, V);
}

// Called from the object's DefineProperties. It acts only when a property is pending and not yet
// handled, the name matches in any case, and there is a read procedure. The procedure then reads
// the pending value through the Read* methods.
void TReader::DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc&,
                             bool) {
    TState& S = *FState;
    if (S.Handled || !S.Pending || !SameText(Name, S.Pending->Name) || !ReadData) return;
    S.Handled = true;
    S.Single = &S.Pending->Value;
    S.Cursors.clear();
    ReadData(this);
    // Cleared afterwards, so a NextValue call outside the procedure fails.
    S.Single = nullptr;
}

// The value must be binary data in {...} form. Its bytes in V.Str are copied into a memory stream,
// which is rewound to 0 so the procedure reads from the start. No bytes give an empty stream.
void TReader::DefineBinaryProperty(const String& Name, const TStreamProc& ReadData,
                                   const TStreamProc&, bool) {
    TState& S = *FState;
    if (S.Handled || !S.Pending || !SameText(Name, S.Pending->Name) || !ReadData) return;
    S.Handled = true;
    const TFormValue& V = S.Pending->Value;
    if (V.Kind != TFormValue::vBinary) InvalidValue();
    TMemoryStream Data;
    if (!V.Str.empty()) Data.WriteBuffer(V.Str.data(), static_cast<Integer>(V.Str.size()));
    Data.SetPosition(0);
    ReadData(&Data);
}
