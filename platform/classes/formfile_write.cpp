// Writing components as form-file text.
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

namespace {

constexpr size_t StringChunk = 64;   // characters of a string before it continues with "+"
constexpr size_t BinaryChunk = 32;   // bytes of binary data on one line

// Two spaces for each level.
String Indentation(int Level) { return String(static_cast<size_t>(Level) * 2, ' '); }

// A line break and the next line's indentation, appended in place (no temporary strings).
void BreakLine(String& Out, int Level) {
    Out += '\n';
    Out.append(static_cast<size_t>(Level) * 2, ' ');
}

// One string piece: printable characters quoted, the others as #code.
String QuoteChunk(const String& S) {
    // Runs of printable characters are quoted, with quotes doubled, and the others become #code.
    // For example, "it's" followed by a tab and "ok" becomes 'it''s'#9'ok'.
    String Out;
    bool InQuote = false;
    for (char C : S) {
        unsigned char U = static_cast<unsigned char>(C);
        if (U >= ' ' && U < 127) {
            if (!InQuote) Out += '\'';
            InQuote = true;
            if (C == '\'') Out += '\'';
            Out += C;
        } else {
            if (InQuote) Out += '\'';
            InQuote = false;
            Out += '#' + std::to_string(U);
        }
    }
    if (InQuote) Out += '\'';
    // An empty piece still has to produce a value, so it becomes ''.
    return Out.empty() ? String("''") : Out;
}

String FloatText(double Value) {
    char Buffer[64];
    // to_chars without a format gives the shortest text that reads back as the same double, for
    // example 0.1 becomes "0.1". 64 characters are more than any double needs.
    auto R = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
    return String(Buffer, R.ptr);
}

// The name under which Root's form file refers to Component.
String ReferenceName(TComponent* Component, TComponent* Root) {
    // Joins owner names down to the component, leaving out Root: Button1 owned by Frame1 owned by
    // Root gives "Frame1.Button1". When the owner chain ends at an unowned component that is not
    // Root, that component's name leads the path, for example "DataModule2.Button1".
    if (Component == Root) return Component->GetName();
    String Path = Component->GetName();
    for (TComponent* O = Component->GetOwner(); O && O != Root; O = O->GetOwner()) {
        if (!O->GetOwner()) return O->GetName() + "." + Path;  // in another root
        Path = O->GetName() + "." + Path;
    }
    return Path;
}

}  // namespace

String TWriter::WriteRootComponent(TComponent* Root) {
    // FRoot is kept for the whole write: method names and references are resolved against it.
    FRoot = Root;
    FOut.clear();
    WriteComponent(Root);
    return FOut;
}

void TWriter::Line(const String& Text) { FOut += Indentation(FIndent) + Text + "\n"; }

void TWriter::WriteComponent(TComponent* Instance) {
    Instance->SetWritingState(true);
    const String& Name = Instance->GetName();
    // An unnamed component gives just "object ClassName".
    Line("object " + (Name.empty() ? String() : Name + ": ") + Instance->ClassName());
    ++FIndent;
    WriteProperties(Instance, String());
    // The children come from GetChildren with FRoot, and each is written nested one level deeper
    // before "end".
    Instance->GetChildren([this](TComponent* Child) { WriteComponent(Child); }, FRoot);
    --FIndent;
    Line("end");
    Instance->SetWritingState(false);
}

void TWriter::WriteProperties(TPersistent* Instance, const String& Prefix) {
    // Published properties go first, then the data the object defines itself.
    for (const TPropInfo* Prop : Instance->GetProps().All())
        if (Prop->IsStored(Instance)) WriteProperty(Instance, *Prop, Prefix);
    const String Saved = FPrefix;
    // FPrefix lets DefineProperty on a sub-object write names such as "Font.Data". It is saved and
    // restored because sub-objects nest.
    FPrefix = Prefix;
    Instance->DefineProperties(this);
    FPrefix = Saved;
}

void TWriter::WriteProperty(TPersistent* Instance, const TPropInfo& Prop, const String& Prefix) {
    // An owned object is written as a collection (skipped when empty) or as its own properties
    // under a dotted prefix. An owned component is never written here.
    if (Prop.Kind == tkClass && !Prop.IsReference) {
        TPersistent* Sub = Prop.GetObj(Instance);
        if (!Sub) return;
        if (auto* Coll = dynamic_cast<TCollection*>(Sub)) {
            if (Coll->GetCount() == 0) return;
            BeginProperty(Prefix + Prop.Name);
            WriteCollection(Coll);
        } else if (!dynamic_cast<TComponent*>(Sub)) {
            WriteProperties(Sub, Prefix + Prop.Name + ".");
        }
        return;
    }
    if (Prop.Kind == tkMethod) {
        // Only handlers that are methods of the root have a name the form file can hold.
        const String Method = Prop.GetMethodName(Instance, FRoot);
        if (Method.empty()) return;
        BeginProperty(Prefix + Prop.Name);
        WriteIdent(Method);
        return;
    }
    // A property at its default value is left out.
    if (Prop.IsDefaultValue(Instance)) return;
    BeginProperty(Prefix + Prop.Name);
    switch (Prop.Kind) {
        case tkInteger:
        case tkInt64: {
            Int64 Value = Prop.GetOrd(Instance);
            String Ident;
            // Values that Idents can name are written as identifiers, matching the identifier
            // branch in the reader's SetValue.
            if (Prop.Idents && Prop.Idents->ToIdent(Value, Ident))
                WriteIdent(Ident);
            else
                WriteInteger(Value);
            break;
        }
        case tkChar:
            WriteString(String(1, static_cast<char>(Prop.GetOrd(Instance))));
            break;
        case tkEnumeration: {
            auto Ord = static_cast<size_t>(Prop.GetOrd(Instance));
            if (Ord < Prop.EnumType->Names.size())
                WriteIdent(Prop.EnumType->Names[Ord]);
            else
                WriteInteger(static_cast<Int64>(Ord));
            break;
        }
        case tkSet: {
            // Member names are written as "[a, c]" in ordinal order, as identifier text, so
            // nothing is quoted.
            auto Bits = static_cast<uint64_t>(Prop.GetOrd(Instance));
            String Text;
            for (size_t I = 0; I < Prop.EnumType->Names.size() && I < 64; ++I)
                if (Bits & (uint64_t(1) << I))
                    Text += (Text.empty() ? "" : ", ") + Prop.EnumType->Names[I];
            WriteIdent("[" + Text + "]");
            break;
        }
        case tkFloat:
            WriteFloat(Prop.GetFloat(Instance));
            break;
        case tkString:
            WriteString(Prop.GetStr(Instance));
            break;
        case tkClass: {
            auto* Target = dynamic_cast<TComponent*>(Prop.GetObj(Instance));
            WriteIdent(Target ? ReferenceName(Target, FRoot) : String("nil"));
            break;
        }
        default:
            break;
    }
}

// Leaves the value open, so the next value goes on this line after " = ".
void TWriter::BeginProperty(const String& Name) {
    FOut += Indentation(FIndent) + Name + " = ";
    FValueOpen = true;
}

// Puts the next value where it belongs: after "Name = ", or on a line of its own in a list.
void TWriter::BeginValue() {
    if (FValueOpen)
        FValueOpen = false;
    else
        BreakLine(FOut, FIndent);
}

void TWriter::WriteIdent(const String& Ident) {
    BeginValue();
    FOut += Ident;
    // Inside a list no line ends here; WriteListEnd ends the line after the outermost ")".
    if (FListDepth == 0) FOut += "\n";
}

void TWriter::WriteInteger(Int64 Value) { WriteIdent(std::to_string(Value)); }

void TWriter::WriteBoolean(bool Value) { WriteIdent(Value ? "True" : "False"); }

void TWriter::WriteFloat(double Value) { WriteIdent(FloatText(Value)); }

void TWriter::WriteString(const String& Value) {
    String Text;
    // The loop runs at least once, so an empty string still writes ''. For 130 characters it
    // writes chunks of 64, 64 and 2, joined by " +" and continuing one level deeper.
    for (size_t I = 0; I == 0 || I < Value.size(); I += StringChunk) {
        if (I > 0) Text += " +\n" + Indentation(FIndent + 1);
        Text += QuoteChunk(Value.substr(I, StringChunk));
    }
    WriteIdent(Text);
}

void TWriter::WriteListBegin() {
    // BeginValue cleared FValueOpen, so each element after "(" begins on its own line, indented
    // one level deeper.
    BeginValue();
    FOut += "(";
    ++FListDepth;
    ++FIndent;
}

void TWriter::WriteListEnd() {
    FOut += ")";
    --FIndent;
    if (--FListDepth == 0) FOut += "\n";
}

void TWriter::WriteCollection(TCollection* Value) {
    BeginValue();
    FOut += "<";
    ++FIndent;
    const int SavedDepth = FListDepth;
    // List depth is set to 0 while items are written, so each item property ends its own line. It
    // is restored afterwards for the closing ">".
    FListDepth = 0;
    for (Integer I = 0; I < Value->GetCount(); ++I) {
        BreakLine(FOut, FIndent);
        FOut += "item\n";
        ++FIndent;
        WriteProperties(Value->GetItem(I), String());
        --FIndent;
        FOut += Indentation(FIndent) + "end";
    }
    FListDepth = SavedDepth;
    --FIndent;
    FOut += ">";
    if (FListDepth == 0) FOut += "\n";
}

void TWriter::WriteBinary(const String& Bytes) {
    static const char Hex[] = "0123456789ABCDEF";
    BeginValue();
    FOut += "{";
    for (size_t I = 0; I < Bytes.size(); ++I) {
        // A new line every 32 bytes, with two uppercase hex digits per byte.
        if (I % BinaryChunk == 0) BreakLine(FOut, FIndent + 1);
        auto B = static_cast<unsigned char>(Bytes[I]);
        FOut += Hex[B >> 4];
        FOut += Hex[B & 15];
    }
    FOut += "}";
    if (FListDepth == 0) FOut += "\n";
}

void TWriter::DefineProperty(const String& Name, const TReaderProc&, const TWriterProc& WriteData,
                             bool HasData) {
    if (!HasData || !WriteData) return;
    // Mark lets the property be cut back out if WriteData writes no value.
    const size_t Mark = FOut.size();
    BeginProperty(FPrefix + Name);
    WriteData(this);
    if (FValueOpen) {  // the procedure wrote no value after all: leave the property out
        FOut.resize(Mark);
        FValueOpen = false;
    }
}

void TWriter::DefineBinaryProperty(const String& Name, const TStreamProc&,
                                   const TStreamProc& WriteData, bool HasData) {
    if (!HasData || !WriteData) return;
    TMemoryStream Data;
    // The data is produced before the name is written. An empty stream still writes the property
    // with empty braces.
    WriteData(&Data);
    BeginProperty(FPrefix + Name);
    WriteBinary(String(static_cast<const char*>(Data.GetMemory()),
                       static_cast<size_t>(Data.GetSize())));
}
