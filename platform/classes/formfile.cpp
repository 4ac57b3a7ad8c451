/*
 * Keeps one process-wide registry of component classes, keyed by upper-case name and guarded by a
 * mutex, so class lookups ignore case and may run from any thread. It also gives TStrings its
 * "Strings" list property. The text shorthands run a fresh TWriter or TReader over a whole form
 * file, and TStream's component methods pass that text through the stream.
 */
#include "platform/classes/formfile.h"

#include <map>
#include <mutex>

#include "platform/classes/streams.h"
#include "platform/classes/stringlist.h"
#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/strings.h"

// ---------------------------------------------------------------------------------------------
// Class registration

namespace {

struct TClassRegistry {
    std::mutex Lock;
    std::map<String, TComponentClass> Classes;  // keyed by the upper-case name
};

// A function-local static is built on first use, so registrations made during other files' static
// initialization find it ready.
TClassRegistry& Registry() {
    static TClassRegistry R;
    return R;
}

}  // namespace

void RegisterComponentClass(const String& Name, TComponentFactory Factory) {
    auto& R = Registry();
    std::lock_guard<std::mutex> Guard(R.Lock);
    // Registering a name again, in any case, replaces the earlier entry and keeps the new
    // spelling.
    R.Classes[UpperCase(Name)] = TComponentClass{Name, std::move(Factory)};
}

const TComponentClass* GetClass(const String& Name) {
    auto& R = Registry();
    std::lock_guard<std::mutex> Guard(R.Lock);
    auto It = R.Classes.find(UpperCase(Name));
    // The pointer refers into the map; a later registration of the same name overwrites the entry
    // it points to.
    return It == R.Classes.end() ? nullptr : &It->second;
}

const TComponentClass& FindClass(const String& Name) {
    const TComponentClass* Class = GetClass(Name);
    if (!Class) throw EClassNotFound(Format(SClassNotFound, {Name}));
    return *Class;
}

// ---------------------------------------------------------------------------------------------
// String lists, streams and shorthands

void TStrings::DefineProperties(TFiler* Filer) {
    Filer->DefineProperty(
        "Strings",
        [this](TReader* Reader) {
            BeginUpdate();
            try {
                // Clearing first makes reading replace the lines instead of appending to them.
                Clear();
                Reader->ReadListBegin();
                while (!Reader->EndOfList()) Add(Reader->ReadString());
                Reader->ReadListEnd();
            } catch (...) {
                // EndUpdate must balance BeginUpdate on failure too, or the list would stay in
                // update state.
                EndUpdate();
                throw;
            }
            EndUpdate();
        },
        [this](TWriter* Writer) {
            Writer->WriteListBegin();
            for (Integer I = 0; I < GetCount(); ++I) Writer->WriteString(Get(I));
            Writer->WriteListEnd();
        },
        GetCount() > 0);
}

String ComponentToText(TComponent* Instance) { return TWriter().WriteRootComponent(Instance); }

TComponent* TextToComponent(const String& Text, TComponent* Instance) {
    return TReader().ReadRootComponent(Text, Instance);
}

void TStream::WriteComponent(TComponent* Instance) {
    const String Text = ComponentToText(Instance);
    WriteBuffer(Text.data(), static_cast<Integer>(Text.size()));
}

TComponent* TStream::ReadComponent(TComponent* Instance) {
    // Everything from the current position to the end of the stream is taken as the form text.
    String Text(static_cast<size_t>(GetSize() - GetPosition()), '\0');
    if (!Text.empty()) ReadBuffer(Text.data(), static_cast<Integer>(Text.size()));
    return TextToComponent(Text, Instance);
}
