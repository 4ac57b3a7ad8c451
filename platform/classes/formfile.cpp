#include "platform/classes/formfile.h"

#include <cctype>
#include <charconv>
#include <map>
#include <mutex>

#include "platform/classes/collection.h"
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

TClassRegistry& Registry() {
    static TClassRegistry R;
    return R;
}

}  // namespace

void RegisterComponentClass(const String& Name, TComponentFactory Factory) {
    auto& R = Registry();
    std::lock_guard<std::mutex> Guard(R.Lock);
    R.Classes[UpperCase(Name)] = TComponentClass{Name, std::move(Factory)};
}

const TComponentClass* GetClass(const String& Name) {
    auto& R = Registry();
    std::lock_guard<std::mutex> Guard(R.Lock);
    auto It = R.Classes.find(UpperCase(Name));
    return It == R.Classes.end() ? nullptr : &It->second;
}

const TComponentClass& FindClass(const String& Name) {
    const TComponentClass* Class = GetClass(Name);
    if (!Class) throw EClassNotFound(Format(SClassNotFound, {Name}));
    return *Class;
}

// ---------------------------------------------------------------------------------------------
// The parsed form: objects, properties and values, each with the line it started on.

struct TFormProp;

struct TFormValue {
    enum TKind { vInteger, vFloat, vString, vIdent, vSet, vList, vBinary, vCollection };
    TKind Kind = vInteger;
    Int64 Int = 0;
    double Float = 0;
    String Str;                                   // string text, identifier, or binary bytes
    std::vector<String> Names;                    // set elements
    std::vector<TFormValue> List;                 // list elements
    std::vector<std::vector<TFormProp>> Items;    // collection items
    int Line = 0;
};

struct TFormProp {
    String Name;
    TFormValue Value;
    int Line = 0;
};

namespace {

struct TFormObject {
    String Name;
    String ClassName;
    std::vector<TFormProp> Props;
    std::vector<TFormObject> Children;
    int Line = 0;
};

// A read error that already names its line; others are placed by the property they occur in.
ZYN_EXCEPTION(EPlacedReadError, EReadError);

[[noreturn]] void ParseError(const String& Message, int Line) {
    throw EPlacedReadError(Format(SParseError, {Message, Line}));
}

// Deeper nesting than any real form has is refused instead of exhausting the stack.
constexpr int MaxNesting = 200;

class TLexer {
public:
    enum TToken { tEnd, tIdent, tString, tInteger, tFloat, tBinary, tSymbol };

    explicit TLexer(const String& Text) : FText(Text) { Next(); }

    TToken Token() const { return FToken; }
    const String& Text() const { return FValue; }  // identifier, string, binary bytes, symbol
    Int64 Int() const { return FInt; }
    double Float() const { return FFloat; }
    int Line() const { return FTokenLine; }
    bool IsSymbol(char C) const { return FToken == tSymbol && FValue[0] == C; }
    bool IsIdent(const char* Word) const { return FToken == tIdent && SameText(FValue, Word); }

    void Next() {
        SkipBlanks();
        FTokenLine = FLine;
        FValue.clear();
        if (FPos >= FText.size()) {
            FToken = tEnd;
            return;
        }
        char C = FText[FPos];
        if (std::isalpha(static_cast<unsigned char>(C)) || C == '_')
            ReadIdent();
        else if (C == '\'' || C == '#')
            ReadString();
        else if (std::isdigit(static_cast<unsigned char>(C)) || C == '-' || C == '$')
            ReadNumber();
        else if (C == '{')
            ReadBinary();
        else {
            FToken = tSymbol;
            FValue = String(1, C);
            ++FPos;
        }
    }

private:
    char Peek(size_t Ahead = 0) const {
        return FPos + Ahead < FText.size() ? FText[FPos + Ahead] : '\0';
    }
    static bool IsIdentChar(char C) {
        return std::isalnum(static_cast<unsigned char>(C)) || C == '_';
    }

    void SkipBlanks() {
        while (FPos < FText.size() && static_cast<unsigned char>(FText[FPos]) <= ' ') {
            if (FText[FPos] == '\n') ++FLine;
            ++FPos;
        }
    }

    // Dotted names ("DataStore.Datatype", "Form1.Store1") are one token.
    void ReadIdent() {
        FToken = tIdent;
        size_t Start = FPos;
        while (IsIdentChar(Peek()) || (Peek() == '.' && (std::isalpha(static_cast<unsigned char>(
                                                              Peek(1))) || Peek(1) == '_')))
            ++FPos;
        FValue = FText.substr(Start, FPos - Start);
    }

    // 'quoted'''text'#13#10'more': quoted runs and character codes make one string.
    void ReadString() {
        FToken = tString;
        for (;;) {
            if (Peek() == '\'') {
                ++FPos;
                for (;;) {
                    if (FPos >= FText.size() || FText[FPos] == '\n')
                        ParseError("Unterminated string", FLine);
                    char C = FText[FPos++];
                    if (C == '\'') {
                        if (Peek() != '\'') break;
                        ++FPos;
                    }
                    FValue += C;
                }
            } else if (Peek() == '#') {
                ++FPos;
                size_t Start = FPos;
                while (std::isdigit(static_cast<unsigned char>(Peek()))) ++FPos;
                if (FPos == Start || FPos - Start > 3) ParseError(SNumberExpected, FLine);
                int Code = std::stoi(FText.substr(Start, FPos - Start));
                if (Code > 255) ParseError(SInvalidPropertyValue, FLine);
                FValue += static_cast<char>(Code);
            } else {
                return;
            }
        }
    }

    void ReadNumber() {
        size_t Start = FPos;
        bool Negative = Peek() == '-';
        if (Negative) ++FPos;
        if (Peek() == '$') {
            ++FPos;
            size_t Digits = FPos;
            while (std::isxdigit(static_cast<unsigned char>(Peek()))) ++FPos;
            uint64_t Value = 0;
            auto [End, Err] = std::from_chars(FText.data() + Digits, FText.data() + FPos, Value, 16);
            if (FPos == Digits || Err != std::errc()) ParseError(SNumberExpected, FLine);
            (void)End;
            FToken = tInteger;
            FInt = Negative ? -static_cast<Int64>(Value) : static_cast<Int64>(Value);
            return;
        }
        while (std::isdigit(static_cast<unsigned char>(Peek()))) ++FPos;
        bool IsFloat = false;
        if (Peek() == '.' && std::isdigit(static_cast<unsigned char>(Peek(1)))) {
            IsFloat = true;
            ++FPos;
            while (std::isdigit(static_cast<unsigned char>(Peek()))) ++FPos;
        }
        if ((Peek() == 'e' || Peek() == 'E') &&
            (std::isdigit(static_cast<unsigned char>(Peek(1))) ||
             ((Peek(1) == '+' || Peek(1) == '-') && std::isdigit(static_cast<unsigned char>(Peek(2)))))) {
            IsFloat = true;
            FPos += 2;
            while (std::isdigit(static_cast<unsigned char>(Peek()))) ++FPos;
        }
        const char* First = FText.data() + Start;
        const char* Last = FText.data() + FPos;
        std::from_chars_result R;
        if (IsFloat) {
            FToken = tFloat;
            R = std::from_chars(First, Last, FFloat);
        } else {
            FToken = tInteger;
            R = std::from_chars(First, Last, FInt);
        }
        if (R.ec != std::errc() || R.ptr != Last) ParseError(SNumberExpected, FLine);
    }

    // { 0A1B... } with any white space between the digit pairs.
    void ReadBinary() {
        FToken = tBinary;
        ++FPos;
        int High = -1;
        for (;;) {
            if (FPos >= FText.size()) ParseError(SInvalidBinary, FLine);
            char C = FText[FPos++];
            if (C == '}') break;
            if (C == '\n') ++FLine;
            if (static_cast<unsigned char>(C) <= ' ') continue;
            int Nibble = std::isdigit(static_cast<unsigned char>(C)) ? C - '0'
                         : (C >= 'A' && C <= 'F')                    ? C - 'A' + 10
                         : (C >= 'a' && C <= 'f')                    ? C - 'a' + 10
                                                                     : -1;
            if (Nibble < 0) ParseError(SInvalidBinary, FLine);
            if (High < 0) {
                High = Nibble;
            } else {
                FValue += static_cast<char>(High * 16 + Nibble);
                High = -1;
            }
        }
        if (High >= 0) ParseError(SInvalidBinary, FLine);
    }

    const String& FText;
    size_t FPos = 0;
    int FLine = 1;
    int FTokenLine = 1;
    TToken FToken = tEnd;
    String FValue;
    Int64 FInt = 0;
    double FFloat = 0;
};

class TParser {
public:
    explicit TParser(const String& Text) : FLex(Text) {}

    TFormObject ParseRoot() {
        TFormObject Root = ParseObject(0);
        if (FLex.Token() != TLexer::tEnd) ParseError("End of file expected", FLex.Line());
        return Root;
    }

private:
    void Expect(char Symbol) {
        if (!FLex.IsSymbol(Symbol)) ParseError(Format(SCharExpected, {String(1, Symbol)}), FLex.Line());
        FLex.Next();
    }
    String ExpectIdent() {
        if (FLex.Token() != TLexer::tIdent) ParseError(SIdentifierExpected, FLex.Line());
        String Name = FLex.Text();
        FLex.Next();
        return Name;
    }
    void CheckDepth(int Depth) {
        if (Depth > MaxNesting) ParseError("Nesting too deep", FLex.Line());
    }
    bool AtObjectStart() const {
        return FLex.IsIdent("object") || FLex.IsIdent("inherited") || FLex.IsIdent("inline");
    }

    // object Name: TClass / object TClass, then properties, nested objects and "end".
    TFormObject ParseObject(int Depth) {
        CheckDepth(Depth);
        TFormObject Obj;
        Obj.Line = FLex.Line();
        if (!AtObjectStart()) ParseError("'object' expected", FLex.Line());
        FLex.Next();
        String First = ExpectIdent();
        if (FLex.IsSymbol(':')) {
            FLex.Next();
            Obj.Name = First;
            Obj.ClassName = ExpectIdent();
        } else {
            Obj.ClassName = First;
        }
        while (!FLex.IsIdent("end")) {
            if (FLex.Token() == TLexer::tEnd) ParseError("'end' expected", FLex.Line());
            if (AtObjectStart())
                Obj.Children.push_back(ParseObject(Depth + 1));
            else
                Obj.Props.push_back(ParseProperty(Depth));
        }
        FLex.Next();
        return Obj;
    }

    TFormProp ParseProperty(int Depth) {
        TFormProp Prop;
        Prop.Line = FLex.Line();
        Prop.Name = ExpectIdent();
        Expect('=');
        Prop.Value = ParseValue(Depth + 1);
        return Prop;
    }

    TFormValue ParseValue(int Depth) {
        CheckDepth(Depth);
        TFormValue V;
        V.Line = FLex.Line();
        switch (FLex.Token()) {
            case TLexer::tInteger:
                V.Kind = TFormValue::vInteger;
                V.Int = FLex.Int();
                FLex.Next();
                return V;
            case TLexer::tFloat:
                V.Kind = TFormValue::vFloat;
                V.Float = FLex.Float();
                FLex.Next();
                return V;
            case TLexer::tString:
                V.Kind = TFormValue::vString;
                V.Str = FLex.Text();
                FLex.Next();
                // Long strings are continued with "+" on the next line.
                while (FLex.IsSymbol('+')) {
                    FLex.Next();
                    if (FLex.Token() != TLexer::tString) ParseError(SStringExpected, FLex.Line());
                    V.Str += FLex.Text();
                    FLex.Next();
                }
                return V;
            case TLexer::tIdent:
                // A missing value: the next line's keyword is no identifier value.
                if (FLex.IsIdent("end") || FLex.IsIdent("item") || AtObjectStart()) break;
                V.Kind = TFormValue::vIdent;
                V.Str = FLex.Text();
                FLex.Next();
                return V;
            case TLexer::tBinary:
                V.Kind = TFormValue::vBinary;
                V.Str = FLex.Text();
                FLex.Next();
                return V;
            default:
                break;
        }
        if (FLex.IsSymbol('[')) return ParseSet(V);
        if (FLex.IsSymbol('(')) return ParseList(V, Depth);
        if (FLex.IsSymbol('<')) return ParseCollection(V, Depth);
        ParseError(SInvalidPropertyValue, V.Line);
    }

    TFormValue ParseSet(TFormValue V) {
        V.Kind = TFormValue::vSet;
        FLex.Next();
        if (!FLex.IsSymbol(']')) {
            V.Names.push_back(ExpectIdent());
            while (FLex.IsSymbol(',')) {
                FLex.Next();
                V.Names.push_back(ExpectIdent());
            }
        }
        Expect(']');
        return V;
    }

    TFormValue ParseList(TFormValue V, int Depth) {
        V.Kind = TFormValue::vList;
        FLex.Next();
        while (!FLex.IsSymbol(')')) {
            if (FLex.Token() == TLexer::tEnd) ParseError(Format(SCharExpected, {")"}), FLex.Line());
            V.List.push_back(ParseValue(Depth + 1));
        }
        FLex.Next();
        return V;
    }

    TFormValue ParseCollection(TFormValue V, int Depth) {
        V.Kind = TFormValue::vCollection;
        FLex.Next();
        while (!FLex.IsSymbol('>')) {
            if (!FLex.IsIdent("item")) ParseError("'item' expected", FLex.Line());
            FLex.Next();
            std::vector<TFormProp> Item;
            while (!FLex.IsIdent("end")) {
                if (FLex.Token() == TLexer::tEnd) ParseError("'end' expected", FLex.Line());
                Item.push_back(ParseProperty(Depth + 1));
            }
            FLex.Next();
            V.Items.push_back(std::move(Item));
        }
        FLex.Next();
        return V;
    }

    TLexer FLex;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Writing

namespace {

constexpr size_t StringChunk = 64;   // characters of a string before it continues with "+"
constexpr size_t BinaryChunk = 32;   // bytes of binary data on one line

String Indentation(int Level) { return String(static_cast<size_t>(Level) * 2, ' '); }

// One string piece: printable characters quoted, the others as #code.
String QuoteChunk(const String& S) {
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
    return Out.empty() ? String("''") : Out;
}

String FloatText(double Value) {
    char Buffer[64];
    auto R = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
    return String(Buffer, R.ptr);
}

// The name under which Root's form file refers to Component.
String ReferenceName(TComponent* Component, TComponent* Root) {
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
    FRoot = Root;
    FOut.clear();
    WriteComponent(Root);
    return FOut;
}

void TWriter::Line(const String& Text) { FOut += Indentation(FIndent) + Text + "\n"; }

void TWriter::WriteComponent(TComponent* Instance) {
    Instance->SetWritingState(true);
    const String& Name = Instance->GetName();
    Line("object " + (Name.empty() ? String() : Name + ": ") + Instance->ClassName());
    ++FIndent;
    WriteProperties(Instance, String());
    Instance->GetChildren([this](TComponent* Child) { WriteComponent(Child); }, FRoot);
    --FIndent;
    Line("end");
    Instance->SetWritingState(false);
}

void TWriter::WriteProperties(TPersistent* Instance, const String& Prefix) {
    for (const TPropInfo* Prop : Instance->GetProps().All())
        if (Prop->IsStored(Instance)) WriteProperty(Instance, *Prop, Prefix);
    const String Saved = FPrefix;
    FPrefix = Prefix;
    Instance->DefineProperties(this);
    FPrefix = Saved;
}

void TWriter::WriteProperty(TPersistent* Instance, const TPropInfo& Prop, const String& Prefix) {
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
    if (Prop.IsDefaultValue(Instance)) return;
    BeginProperty(Prefix + Prop.Name);
    switch (Prop.Kind) {
        case tkInteger:
        case tkInt64: {
            Int64 Value = Prop.GetOrd(Instance);
            String Ident;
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

void TWriter::BeginProperty(const String& Name) {
    FOut += Indentation(FIndent) + Name + " = ";
    FValueOpen = true;
}

// Puts the next value where it belongs: after "Name = ", or on a line of its own in a list.
void TWriter::BeginValue() {
    if (FValueOpen)
        FValueOpen = false;
    else
        FOut += "\n" + Indentation(FIndent);
}

void TWriter::WriteIdent(const String& Ident) {
    BeginValue();
    FOut += Ident;
    if (FListDepth == 0) FOut += "\n";
}

void TWriter::WriteInteger(Int64 Value) { WriteIdent(std::to_string(Value)); }

void TWriter::WriteBoolean(bool Value) { WriteIdent(Value ? "True" : "False"); }

void TWriter::WriteFloat(double Value) { WriteIdent(FloatText(Value)); }

void TWriter::WriteString(const String& Value) {
    String Text;
    for (size_t I = 0; I == 0 || I < Value.size(); I += StringChunk) {
        if (I > 0) Text += " +\n" + Indentation(FIndent + 1);
        Text += QuoteChunk(Value.substr(I, StringChunk));
    }
    WriteIdent(Text);
}

void TWriter::WriteListBegin() {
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
    FListDepth = 0;
    for (Integer I = 0; I < Value->GetCount(); ++I) {
        FOut += "\n" + Indentation(FIndent) + "item\n";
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
        if (I % BinaryChunk == 0) FOut += "\n" + Indentation(FIndent + 1);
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
    WriteData(&Data);
    BeginProperty(FPrefix + Name);
    WriteBinary(String(static_cast<const char*>(Data.GetMemory()),
                       static_cast<size_t>(Data.GetSize())));
}

// ---------------------------------------------------------------------------------------------
// Reading

struct TReader::TState {
    // A reference to a component by name, resolved once every component has been read.
    struct TFixup {
        TPersistent* Instance;
        const TPropInfo* Prop;
        String Name;
        int Line;
    };
    // Where the value procedures of DefineProperty read from: a list being walked, or the
    // single value of the property.
    struct TCursor {
        const std::vector<TFormValue>* List;
        size_t Index;
    };

    TComponent* Root = nullptr;
    std::vector<TComponent*> Read;      // every component read, in order, for Loaded
    std::vector<TComponent*> Created;   // those this read created, freed again on failure
    std::vector<TFixup> Fixups;

    const TFormProp* Pending = nullptr;  // the property DefineProperties is asked about
    bool Handled = false;
    const TFormValue* Single = nullptr;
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

[[noreturn]] void InvalidValue() { throw EReadError(SInvalidPropertyValue); }

// The component a reference names: "Name" anywhere in the root's tree, or a dotted path.
TComponent* FindInTree(TComponent* Owner, const String& Name) {
    if (TComponent* C = Owner->FindComponent(Name)) return C;
    for (Integer I = 0; I < Owner->GetComponentCount(); ++I)
        if (TComponent* C = FindInTree(Owner->GetComponent(I), Name)) return C;
    return nullptr;
}

TComponent* FindReference(TComponent* Root, const String& Path) {
    std::vector<String> Parts;
    for (size_t Start = 0;;) {
        size_t Dot = Path.find('.', Start);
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

TReader::TReader() : FState(std::make_unique<TState>()) {}
TReader::~TReader() = default;

TComponent* TReader::ReadRootComponent(const String& Text, TComponent* Instance) {
    TFormObject Form = TParser(Text).ParseRoot();
    TState& S = *FState;
    S = TState();
    try {
        FRoot = S.ReadObject(*this, Form, nullptr, Instance);
        S.Root = FRoot;
        S.ResolveFixups();
    } catch (...) {
        // Free what this read created, newest first, so that owners outlive their children;
        // what existed before the read stays, out of the loading state.
        for (auto It = S.Created.rbegin(); It != S.Created.rend(); ++It) {
            std::erase(S.Read, *It);
            delete *It;
        }
        for (TComponent* C : S.Read) {
            C->SetLoadingState(false);
            C->Loaded();
        }
        FRoot = nullptr;
        throw;
    }
    for (TComponent* C : S.Read) C->SetLoadingState(false);
    for (TComponent* C : S.Read) C->Loaded();
    return FRoot;
}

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
            const TComponentClass* Class = GetClass(Obj.ClassName);
            if (!Class) ParseError(Format(SClassNotFound, {Obj.ClassName}), Obj.Line);
            C = Class->Create(Owner);
            Created.push_back(C);
        }
        if (C->HasParent()) C->SetParentComponent(Parent);
    } else if (!C) {
        const TComponentClass* Class = GetClass(Obj.ClassName);
        if (!Class) ParseError(Format(SClassNotFound, {Obj.ClassName}), Obj.Line);
        C = Class->Create(nullptr);
        Created.push_back(C);
    }
    C->SetLoadingState(true);
    Read.push_back(C);
    try {
        C->SetName(Obj.Name);
    } catch (const Exception& E) {
        ParseError(E.GetMessage(), Obj.Line);
    }
    if (!Parent) Root = C;
    for (const TFormProp& Prop : Obj.Props) ReadProperty(R, C, Prop);
    for (const TFormObject& Child : Obj.Children) ReadObject(R, Child, C, nullptr);
    return C;
}

void TReader::TState::ReadProperty(TReader& R, TPersistent* Instance, const TFormProp& Prop) {
    Line = Prop.Line;
    auto* Component = dynamic_cast<TComponent*>(Instance);
    const String Owner = Component ? Component->GetName() : Instance->ClassName();
    try {
        // Walk the dotted path through owned sub-objects.
        TPersistent* Target = Instance;
        String Name = Prop.Name;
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
        TFormProp Local = Prop;
        Local.Name = Name;
        Pending = &Local;
        Target->DefineProperties(&R);
        Pending = nullptr;
        if (!Handled) throw EReadError(Format(SUnknownProperty, {Name}));
    } catch (const EPlacedReadError&) {
        throw;
    } catch (const Exception& E) {
        Pending = nullptr;
        Cursors.clear();
        ParseError(Format(SPropertyException, {Owner, ".", Prop.Name, E.GetMessage()}), Prop.Line);
    }
}

void TReader::TState::SetValue(TReader& R, TPersistent* Instance, const TPropInfo& Info,
                               const TFormValue& V) {
    using K = TFormValue;
    if (Info.Kind == tkClass && !Info.IsReference) {
        auto* Coll = dynamic_cast<TCollection*>(Info.GetObj(Instance));
        if (!Coll || (V.Kind != K::vCollection && V.Kind != K::vList)) InvalidValue();
        if (V.Kind == K::vList && !V.List.empty()) InvalidValue();
        ReadItems(R, Coll, V);
        return;
    }
    if (!Info.IsWritable()) throw EReadError(SReadOnlyProperty);
    switch (Info.Kind) {
        case tkInteger:
        case tkInt64: {
            Int64 Value = 0;
            if (V.Kind == K::vInteger)
                Value = V.Int;
            else if (!(V.Kind == K::vIdent && Info.Idents && Info.Idents->FromIdent(V.Str, Value)))
                InvalidValue();
            if (Info.Kind == tkInteger && (Value < INT32_MIN || Value > UINT32_MAX))
                InvalidValue();
            Info.SetOrd(Instance, Value);
            return;
        }
        case tkChar:
            if (V.Kind == K::vString && V.Str.size() == 1)
                Info.SetOrd(Instance, static_cast<unsigned char>(V.Str[0]));
            else if (V.Kind == K::vInteger && V.Int >= 0 && V.Int < 256)
                Info.SetOrd(Instance, V.Int);
            else
                InvalidValue();
            return;
        case tkEnumeration: {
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
    Coll->BeginUpdate();
    try {
        Coll->Clear();
        for (const auto& Item : V.Items) {
            TCollectionItem* New = Coll->Add();
            for (const TFormProp& Prop : Item) ReadProperty(R, New, Prop);
        }
    } catch (...) {
        Coll->EndUpdate();
        throw;
    }
    Coll->EndUpdate();
}

void TReader::TState::ResolveFixups() {
    for (const TFixup& F : Fixups) {
        TComponent* Target = FindReference(Root, F.Name);
        if (!Target) ParseError(Format(SUnresolvedReference, {F.Name}), F.Line);
        if (!F.Prop->SetObj(F.Instance, Target)) ParseError(SInvalidPropertyValue, F.Line);
    }
}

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
    if (V.Kind != TFormValue::vIdent || TEnumTraits<bool>::Info().IndexOf(V.Str) < 0)
        InvalidValue();
    return SameText(V.Str, "True");
}

double TReader::ReadFloat() {
    const TFormValue& V = FState->NextValue();
    if (V.Kind == TFormValue::vFloat) return V.Float;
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
    FState->Cursors.push_back({&V.List, 0});
}

bool TReader::EndOfList() {
    if (FState->Cursors.empty()) return true;
    const auto& C = FState->Cursors.back();
    return C.Index >= C.List->size();
}

void TReader::ReadListEnd() {
    if (!EndOfList()) InvalidValue();
    FState->Cursors.pop_back();
}

void TReader::ReadCollection(TCollection* Value) {
    const TFormValue& V = FState->NextValue();
    if (V.Kind != TFormValue::vCollection) InvalidValue();
    FState->ReadItems(*this, Value, V);
}

void TReader::DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc&,
                             bool) {
    TState& S = *FState;
    if (S.Handled || !S.Pending || !SameText(Name, S.Pending->Name) || !ReadData) return;
    S.Handled = true;
    S.Single = &S.Pending->Value;
    S.Cursors.clear();
    ReadData(this);
    S.Single = nullptr;
}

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

// ---------------------------------------------------------------------------------------------
// String lists, streams and shorthands

void TStrings::DefineProperties(TFiler* Filer) {
    Filer->DefineProperty(
        "Strings",
        [this](TReader* Reader) {
            BeginUpdate();
            try {
                Clear();
                Reader->ReadListBegin();
                while (!Reader->EndOfList()) Add(Reader->ReadString());
                Reader->ReadListEnd();
            } catch (...) {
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
    String Text(static_cast<size_t>(GetSize() - GetPosition()), '\0');
    if (!Text.empty()) ReadBuffer(Text.data(), static_cast<Integer>(Text.size()));
    return TextToComponent(Text, Instance);
}
