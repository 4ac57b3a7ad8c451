// The form-file parser: text into objects, properties and values.
#include <cctype>
#include <charconv>

#include "platform/classes/formfile_internal.h"
#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/strings.h"

// The message and the line number are formatted together, so callers only need the raw message.
void ParseError(const String& Message, int Line) {
    throw EPlacedReadError(Format(SParseError, {Message, Line}));
}

namespace {

// Deeper nesting than any real form has is refused instead of exhausting the stack.
constexpr int MaxNesting = 200;

// Always holds exactly one lookahead token: the constructor reads the first one, and Next
// advances. FText is a reference, so the text must outlive the lexer. Errors are raised straight
// from the scanning methods with the current line.
class TLexer {
public:
    enum TToken { tEnd, tIdent, tString, tInteger, tFloat, tBinary, tSymbol };

    explicit TLexer(const String& Text) : FText(Text) { Next(); }

    TToken Token() const { return FToken; }
    const String& Text() const { return FValue; }  // identifier, string, binary bytes, symbol
    Int64 Int() const { return FInt; }
    double Float() const { return FFloat; }
    int Line() const { return FTokenLine; }
    // A symbol token always holds exactly one character, so FValue[0] is that character.
    bool IsSymbol(char C) const { return FToken == tSymbol && FValue[0] == C; }
    bool IsIdent(const char* Word) const { return FToken == tIdent && SameText(FValue, Word); }

    // Each call leaves FPos just after the token it recognised, ready for the next one.
    void Next() {
        SkipBlanks();
        // The line is taken after skipping blanks, so errors point at the token's own line rather
        // than at the end of the line before it.
        FTokenLine = FLine;
        FValue.clear();
        if (FPos >= FText.size()) {
            FToken = tEnd;
            return;
        }
        char C = FText[FPos];
        // A leading '-' or '$' also starts a number, so "-5" and "$FF" are single tokens. Any
        // other character becomes a one-character symbol.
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
    // Past the end this returns '\0', which fails every character test, so the scanning loops stop
    // at the end of the text without bounds checks of their own.
    char Peek(size_t Ahead = 0) const {
        return FPos + Ahead < FText.size() ? FText[FPos + Ahead] : '\0';
    }
    static bool IsIdentChar(char C) {
        return std::isalnum(static_cast<unsigned char>(C)) || C == '_';
    }

    void SkipBlanks() {
        // Every byte up to the space character counts as blank, tabs and carriage returns
        // included; only '\n' advances the line count.
        while (FPos < FText.size() && static_cast<unsigned char>(FText[FPos]) <= ' ') {
            if (FText[FPos] == '\n') ++FLine;
            ++FPos;
        }
    }

    // Dotted names ("DataStore.Datatype", "Form1.Store1") are one token.
    void ReadIdent() {
        FToken = tIdent;
        size_t Start = FPos;
        // A dot joins the name only when a letter or '_' follows it. "A.B" is one token, while in
        // "A.1" or "A. B" the dot is left over as a symbol.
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
                    // A string may not run past the end of its line or of the text.
                    if (FPos >= FText.size() || FText[FPos] == '\n')
                        ParseError("Unterminated string", FLine);
                    char C = FText[FPos++];
                    if (C == '\'') {
                        // A doubled quote stands for one quote character: 'it''s' reads as it's. A
                        // single quote ends the run.
                        if (Peek() != '\'') break;
                        ++FPos;
                    }
                    FValue += C;
                }
            } else if (Peek() == '#') {
                ++FPos;
                size_t Start = FPos;
                while (std::isdigit(static_cast<unsigned char>(Peek()))) ++FPos;
                // A character code must have one to three digits, and a value above 255 is
                // refused.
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
        // The sign is consumed here for hex values only. For decimal values Start still covers it,
        // and from_chars reads it: "-$10" gives -16 and "-16" gives -16.
        bool Negative = Peek() == '-';
        if (Negative) ++FPos;
        if (Peek() == '$') {
            ++FPos;
            size_t Digits = FPos;
            while (std::isxdigit(static_cast<unsigned char>(Peek()))) ++FPos;
            uint64_t Value = 0;
            auto [End, Err] = std::from_chars(FText.data() + Digits, FText.data() + FPos, Value, 16);
            // No hex digits after '$', or digits beyond 64 bits, is an error.
            if (FPos == Digits || Err != std::errc()) ParseError(SNumberExpected, FLine);
            (void)End;
            FToken = tInteger;
            FInt = Negative ? -static_cast<Int64>(Value) : static_cast<Int64>(Value);
            return;
        }
        while (std::isdigit(static_cast<unsigned char>(Peek()))) ++FPos;
        bool IsFloat = false;
        // A dot counts as a decimal point only when a digit follows it, so in "1." the dot is left
        // as a symbol.
        if (Peek() == '.' && std::isdigit(static_cast<unsigned char>(Peek(1)))) {
            IsFloat = true;
            ++FPos;
            while (std::isdigit(static_cast<unsigned char>(Peek()))) ++FPos;
        }
        // An exponent is taken only when digits follow it, with an optional sign: "2e5" and "2E-3"
        // are floats, but in "2e" the 'e' is not read as part of the number.
        if ((Peek() == 'e' || Peek() == 'E') &&
            (std::isdigit(static_cast<unsigned char>(Peek(1))) ||
             ((Peek(1) == '+' || Peek(1) == '-') && std::isdigit(static_cast<unsigned char>(Peek(2)))))) {
            IsFloat = true;
            // This skips the 'e' and either its sign or its first digit; the loop then reads the
            // remaining digits.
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
        // The whole scanned text must convert. A lone "-" fails here, and so does a decimal value
        // outside the Int64 range.
        if (R.ec != std::errc() || R.ptr != Last) ParseError(SNumberExpected, FLine);
    }

    // { 0A1B... } with any white space between the digit pairs.
    void ReadBinary() {
        FToken = tBinary;
        ++FPos;
        // High holds the first digit of a pending pair, or -1 when none is pending. White space
        // may fall even inside a pair: "{ 0 A 1B }" gives the same two bytes as "{0A1B}".
        int High = -1;
        for (;;) {
            // A missing '}' is an error.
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
        // An odd number of hex digits leaves half a byte and is refused.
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

// A recursive-descent parser over the lexer. Every rule starts at the current token and leaves the
// lexer on the first token after what it consumed. Depth grows by one for each object, property
// value, list element and collection item.
class TParser {
public:
    explicit TParser(const String& Text) : FLex(Text) {}

    TFormObject ParseRoot() {
        TFormObject Root = ParseObject(0);
        // Anything after the root's "end" is an error, so a file holds exactly one root object.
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
    // Refused once Depth exceeds MaxNesting, so deep input fails with a read error instead of
    // overflowing the stack.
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
        // The object's line is the line of its keyword, which later errors about the object can
        // cite.
        Obj.Line = FLex.Line();
        if (!AtObjectStart()) ParseError("'object' expected", FLex.Line());
        FLex.Next();
        String First = ExpectIdent();
        // A colon after the first identifier means it was the name: "object Form1: TForm1".
        // Without one, the identifier is the class name and Name stays empty.
        if (FLex.IsSymbol(':')) {
            FLex.Next();
            Obj.Name = First;
            Obj.ClassName = ExpectIdent();
        } else {
            Obj.ClassName = First;
        }
        while (!FLex.IsIdent("end")) {
            if (FLex.Token() == TLexer::tEnd) ParseError("'end' expected", FLex.Line());
            // A nested object is told apart from a property only by its leading keyword.
            if (AtObjectStart())
                Obj.Children.push_back(ParseObject(Depth + 1));
            else
                Obj.Props.push_back(ParseProperty(Depth));
        }
        // This consumes "end".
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
                    // A "+" must be followed by another string.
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
        // Brackets arrive as symbol tokens through the default case above.
        if (FLex.IsSymbol('[')) return ParseSet(V);
        if (FLex.IsSymbol('(')) return ParseList(V, Depth);
        if (FLex.IsSymbol('<')) return ParseCollection(V, Depth);
        // ParseError never returns, so no value is needed after it.
        ParseError(SInvalidPropertyValue, V.Line);
    }

    TFormValue ParseSet(TFormValue V) {
        V.Kind = TFormValue::vSet;
        FLex.Next();
        // "[]" is an empty set. Elements are separated by commas, and a trailing comma is refused
        // by ExpectIdent.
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
        // List elements have no separators between them and may be any value, nested lists
        // included: "(1 'a' (2))".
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
            // Each item begins with "item" and holds only properties up to its "end"; nested
            // objects are not allowed inside it.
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

TFormObject ParseFormText(const String& Text) { return TParser(Text).ParseRoot(); }
