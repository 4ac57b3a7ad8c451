/*
 * Implements the class library's string routines over String with 1-based positions; the substring
 * and search helpers clamp, return 0 or empty, or do nothing on out-of-range input instead of
 * throwing. Integer text goes through ValInt, and every float output goes through FloatToDecimal,
 * which rounds a double into a TFloatRec that FloatToStrF, FormatFloat and their helpers lay out.
 * Layout reads the format globals (DecimalSeparator, ThousandSeparator, CurrencyString,
 * CurrencyFormat, NegCurrFormat) at each call, so changing one changes the next result. The
 * throwing converters raise EConvertError with a message naming the input, the Try forms return
 * false, and the Def forms return the default. Case folding touches only ASCII letters, in the
 * Ansi forms as well.
 */
#include "platform/rtl/strings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"

// The texts BoolToStr writes when UseBoolStrs is set and TryStrToBool accepts in any ASCII case;
// changing them changes both.
String DefaultTrueBoolStr = "True";
String DefaultFalseBoolStr = "False";

namespace {

// ASCII only: every byte outside a-z passes through unchanged, so the length and byte positions of
// a string never change.
char Upper(char C) {
    return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 32) : C;
}
char Lower(char C) {
    return (C >= 'A' && C <= 'Z') ? static_cast<char>(C + 32) : C;
}

// Reduces the byte or length difference of CompareStr or CompareText to -1, 0 or 1 for the Ansi
// compare forms.
Integer Sign(Integer V) {
    return V < 0 ? -1 : (V > 0 ? 1 : 0);
}

// The class library's Val for integers of Bits bits. Decimal text must fit the signed range;
// hex text may use all bits (so "$FFFFFFFF" is -1 as an Integer).
bool ValInt(const String& S, int Bits, Int64& Value) {
    // Order: leading spaces, at most one sign, then an optional hex prefix ($, x, X or 0x), then
    // digits only; a trailing space or any other character fails.
    size_t I = 0;
    const size_t N = S.size();
    while (I < N && S[I] == ' ') ++I;
    bool Negative = false;
    if (I < N && (S[I] == '-' || S[I] == '+')) {
        Negative = S[I] == '-';
        ++I;
    }
    bool Hex = false;
    if (I < N && (S[I] == '$' || S[I] == 'x' || S[I] == 'X')) {
        Hex = true;
        ++I;
    } else if (I + 1 < N && S[I] == '0' && (S[I + 1] == 'x' || S[I + 1] == 'X')) {
        Hex = true;
        I += 2;
    }
    // Empty text, or a sign or prefix with nothing after it, fails.
    if (I >= N) return false;
    uint64_t Acc = 0;
    if (Hex) {
        const uint64_t Limit = Bits == 64 ? ~uint64_t(0) : 0xFFFFFFFFu;
        for (; I < N; ++I) {
            char C = S[I];
            int D;
            if (C >= '0' && C <= '9')
                D = C - '0';
            else if (Upper(C) >= 'A' && Upper(C) <= 'F')
                D = Upper(C) - 'A' + 10;
            else
                return false;
            // Rejects a digit before the shift could push Acc past Limit (for 32 bits, once Acc
            // exceeds 0x0FFFFFFF); leading zeros keep Acc at 0 and so are allowed.
            if (Acc > (Limit >> 4)) return false;
            Acc = (Acc << 4) | static_cast<uint64_t>(D);
        }
        // The 32-bit value is read as a signed Integer before the sign applies, so "-$FFFFFFFF"
        // gives 1; "-$80000000" stays INT32_MIN because its negation would leave the Integer
        // range.
        if (Bits == 32) {
            Int64 V = static_cast<Int64>(static_cast<Integer>(static_cast<uint32_t>(Acc)));
            Value = Negative ? -V : V;
            if (Negative && V == INT32_MIN) Value = V;
        } else {
            // Unsigned wrap: "-$1" and "$FFFFFFFFFFFFFFFF" both give -1.
            Value = static_cast<Int64>(Acc);
            if (Negative) Value = static_cast<Int64>(0 - Acc);
        }
        return true;
    }
    // The limit is one larger for negative text so the minimum fits: 32 bits accept up to
    // 2147483647, or -2147483648 with a minus.
    const uint64_t Limit = Bits == 64 ? (uint64_t(1) << 63) - (Negative ? 0 : 1)
                                      : (uint64_t(1) << 31) - (Negative ? 0 : 1);
    for (; I < N; ++I) {
        char C = S[I];
        if (C < '0' || C > '9') return false;
        uint64_t D = static_cast<uint64_t>(C - '0');
        // Tests before multiplying so Acc never overflows: with Limit 2147483647, Acc 214748364
        // and D 8, (2147483647 - 8) / 10 is 214748363, so it fails; D 7 passes and gives
        // 2147483647.
        if (Acc > (Limit - D) / 10) return false;
        Acc = Acc * 10 + D;
    }
    // Negating in unsigned arithmetic lets 2^63 become INT64_MIN without a signed overflow.
    Value = Negative ? static_cast<Int64>(0 - Acc) : static_cast<Int64>(Acc);
    return true;
}

// Puts S into the message's single %s; the rtlconsts texts used here each have exactly one.
[[noreturn]] void RaiseConvert(const char* Msg, const String& S) {
    throw EConvertError(Format(Msg, {S}));
}

// Emits nibbles low to high, pads with '0' up to Digits, then reverses; zero still gives "0"
// because the loop body runs once, and a Digits smaller than needed never cuts digits off.
String HexOf(uint64_t V, Integer Digits) {
    static const char HexDigits[] = "0123456789ABCDEF";
    String R;
    do {
        R += HexDigits[V & 15];
        V >>= 4;
    } while (V);
    while (Length(R) < Digits) R += '0';
    std::reverse(R.begin(), R.end());
    return R;
}

// The decimal form of a float as the class library's TFloatRec: Digits without the point,
// the value being 0.Digits * 10^Exponent. Digits is empty for zero.
struct TFloatRec {
    // Examples: 123.45 has Digits "12345" and Exponent 3; 0.05 has Digits "5" and Exponent -1.
    Integer Exponent = 0;
    bool Negative = false;
    bool Special = false;  // NaN or infinity: Digits holds the text
    String Digits;
};

// Rounds half away from zero to Precision significant digits and to Decimals digits after
// the point, whichever keeps fewer.
TFloatRec FloatToDecimal(double Value, Integer Precision, Integer Decimals) {
    // The sign bit catches -0.0 too, but Negative is cleared again for zero, NaN and any value
    // that rounds to nothing.
    TFloatRec R;
    R.Negative = std::signbit(Value);
    if (std::isnan(Value)) {
        R.Special = true;
        R.Negative = false;
        R.Digits = "NAN";
        return R;
    }
    if (std::isinf(Value)) {
        R.Special = true;
        R.Digits = "INF";
        return R;
    }
    if (Value == 0) {
        R.Negative = false;
        return R;
    }
    // Scientific form with 16 fraction digits gives 17 significant digits: 123.45 prints as
    // 1.2345000000000000e+02.
    char Buf[64];
    auto Res =
        std::to_chars(Buf, Buf + sizeof Buf, std::fabs(Value), std::chars_format::scientific, 16);
    String Text(Buf, Res.ptr);
    auto E = Text.find('e');
    String Digits;
    for (size_t I = 0; I < E; ++I)
        if (Text[I] != '.') Digits += Text[I];
    // The printed exponent counts from d.ddd and Exponent from 0.ddd, hence the +1: e+02 gives
    // Exponent 3.
    R.Exponent = std::atoi(Text.c_str() + E + 1) + 1;
    // Keeps the smaller of Precision (capped at 17) significant digits and Exponent+Decimals
    // digits, the latter reaching Decimals places after the point: 123.456 with Precision 18 and
    // Decimals 2 keeps 3 + 2 = 5 digits.
    Integer Keep = std::min<Integer>(std::min<Integer>(Precision, 17),
                                     R.Exponent + std::max<Integer>(Decimals, 0));
    // Keep 0 can still round up (0.006 to 2 places ends as Digits "1", Exponent -1, i.e. 0.01),
    // but a negative Keep means the value lies below half the last place and becomes zero: 0.0006
    // to 2 places has Keep -1.
    if (Keep < 0) {
        Digits.clear();
    } else {
        // Only the first dropped digit decides: "1249" kept to 2 digits is "12", since the 4 is
        // below 5.
        bool Up = Keep < Length(Digits) && Digits[Keep] >= '5';
        Digits.resize(Keep);
        if (Up) {
            Integer I = Keep - 1;
            while (I >= 0 && Digits[I] == '9') Digits[I--] = '0';
            if (I >= 0)
                ++Digits[I];
            else {
                Digits.insert(Digits.begin(), '1');
                ++R.Exponent;
            }
        }
    }
    while (!Digits.empty() && Digits.back() == '0') Digits.pop_back();
    // Zero after rounding matches an exact zero, so callers need only test Digits.empty().
    if (Digits.empty()) {
        R.Negative = false;
        R.Exponent = 0;
    }
    R.Digits = Digits;
    return R;
}

// E, then '-' for a negative exponent or '+' only when PlusSign is set, then the magnitude padded
// to MinDigits: (5, 3, true) gives "E+005".
String ExponentText(Integer Exp, Integer MinDigits, bool PlusSign) {
    String R = "E";
    if (Exp < 0)
        R += '-';
    else if (PlusSign)
        R += '+';
    String D = std::to_string(Exp < 0 ? -Exp : Exp);
    while (Length(D) < MinDigits) D.insert(D.begin(), '0');
    return R + D;
}

// Integer part and Decimals fraction digits, with thousand separators when asked.
String FixedText(const TFloatRec& R, Integer Decimals, bool Thousands) {
    // The integer part takes Exponent digits and pads with zeros past the end of Digits (Digits
    // "15", Exponent 4 gives "1500"); an Exponent of 0 or below gives "0".
    String Int;
    if (R.Exponent <= 0)
        Int = "0";
    else
        for (Integer I = 0; I < R.Exponent; ++I) Int += I < Length(R.Digits) ? R.Digits[I] : '0';
    // Grouping counts from the right, with a separator before each position that has a multiple of
    // three digits after it: "1234567" becomes 1,234,567. A '\0' ThousandSeparator turns grouping
    // off.
    if (Thousands && ThousandSeparator != '\0') {
        String Grouped;
        Integer N = Length(Int);
        for (Integer I = 0; I < N; ++I) {
            if (I > 0 && (N - I) % 3 == 0) Grouped += ThousandSeparator;
            Grouped += Int[I];
        }
        Int = Grouped;
    }
    // Decimals of 0 or below gives neither a separator nor a fraction.
    if (Decimals <= 0) return Int;
    String Frac;
    for (Integer I = 0; I < Decimals; ++I) {
        Integer Index = R.Exponent + I;
        Frac += (Index >= 0 && Index < Length(R.Digits)) ? R.Digits[Index] : '0';
    }
    return Int + DecimalSeparator + Frac;
}

// Shortest form, since Digits carries no trailing zeros. Scientific when the integer part would
// need more than Precision digits or the value is below 0.0001 (Exponent < -3): 1e-5 with
// Precision 15 and ExpDigits 0 gives "1E-5", while 0.0001 stays "0.0001".
String GeneralText(const TFloatRec& R, Integer Precision, Integer ExpDigits) {
    if (R.Digits.empty()) return "0";
    String Result = R.Negative ? "-" : "";
    if (R.Exponent > Precision || R.Exponent < -3) {
        Result += R.Digits[0];
        if (Length(R.Digits) > 1) Result += DecimalSeparator + R.Digits.substr(1);
        return Result + ExponentText(R.Exponent - 1, ExpDigits, false);
    }
    // -Exponent zeros go between the point and Digits: Digits "15", Exponent -2 gives "0.0015".
    if (R.Exponent <= 0) {
        Result += '0';
        Result += DecimalSeparator;
        Result += String(-R.Exponent, '0') + R.Digits;
        return Result;
    }
    // Exactly Exponent digits before the point, padded with zeros when Digits is shorter: Digits
    // "12", Exponent 4 gives "1200".
    Integer IntLen = R.Exponent;
    for (Integer I = 0; I < IntLen; ++I) Result += I < Length(R.Digits) ? R.Digits[I] : '0';
    if (Length(R.Digits) > IntLen) Result += DecimalSeparator + R.Digits.substr(IntLen);
    return Result;
}

// Places CurrencyString around the unsigned Number by CurrencyFormat, or by NegCurrFormat for
// negatives; 0 and any value outside the listed cases take the default branch. NegCurrFormat 8
// with "$" and "1.00" gives "-1.00 $".
String CurrencyText(const String& Number, bool Negative) {
    const String& C = CurrencyString;
    if (!Negative) {
        switch (CurrencyFormat) {
            case 1:
                return Number + C;
            case 2:
                return C + " " + Number;
            case 3:
                return Number + " " + C;
            default:
                return C + Number;
        }
    }
    switch (NegCurrFormat) {
        case 1:
            return "-" + C + Number;
        case 2:
            return C + "-" + Number;
        case 3:
            return C + Number + "-";
        case 4:
            return "(" + Number + C + ")";
        case 5:
            return "-" + Number + C;
        case 6:
            return Number + "-" + C;
        case 7:
            return Number + C + "-";
        case 8:
            return "-" + Number + " " + C;
        case 9:
            return "-" + C + " " + Number;
        case 10:
            return Number + " " + C + "-";
        case 11:
            return C + " " + Number + "-";
        case 12:
            return C + " -" + Number;
        case 13:
            return Number + "- " + C;
        case 14:
            return "(" + C + " " + Number + ")";
        case 15:
            return "(" + Number + " " + C + ")";
        default:
            return "(" + C + Number + ")";
    }
}

// Splits a FormatFloat picture into its sections (at ';' outside quotes).
std::vector<String> PictureSections(const String& Format) {
    // Starts with one empty section so an empty picture, or one without ';', still has
    // Sections[0]. Quote characters stay in the text because ApplyPicture reads them again:
    // "#;(#)" splits into "#" and "(#)".
    std::vector<String> Sections(1);
    char Quote = 0;
    for (char C : Format) {
        if (Quote) {
            if (C == Quote) Quote = 0;
        } else if (C == '\'' || C == '"') {
            Quote = C;
        } else if (C == ';') {
            Sections.emplace_back();
            continue;
        }
        Sections.back() += C;
    }
    return Sections;
}

// FirstIntZero is the index, among integer placeholders, of the first '0' and LastFracZero that of
// the last '0' among fraction placeholders; -1 means none.
struct TPicture {
    Integer IntPlaces = 0, FirstIntZero = -1;   // placeholders before the point
    Integer FracPlaces = 0, LastFracZero = -1;  // and after it
    bool Thousands = false;
    bool Scientific = false;
};

// Skips quoted text, counts placeholders on each side of the first '.', notes any ',', and turns
// scientific at E+ or E-; placeholders after that, such as the 00 in "0.00E+00", are not counted.
// "#,##0.0#" gives IntPlaces 4, FirstIntZero 3, FracPlaces 2, LastFracZero 0 and Thousands.
TPicture ParsePicture(const String& Section) {
    TPicture P;
    bool Point = false;
    char Quote = 0;
    for (size_t I = 0; I < Section.size(); ++I) {
        char C = Section[I];
        if (Quote) {
            if (C == Quote) Quote = 0;
            continue;
        }
        switch (C) {
            case '\'':
            case '"':
                Quote = C;
                break;
            case '0':
            case '#':
                if (P.Scientific) break;
                if (Point) {
                    if (C == '0') P.LastFracZero = P.FracPlaces;
                    ++P.FracPlaces;
                } else {
                    if (C == '0' && P.FirstIntZero < 0) P.FirstIntZero = P.IntPlaces;
                    ++P.IntPlaces;
                }
                break;
            case '.':
                Point = true;
                break;
            case ',':
                P.Thousands = true;
                break;
            case 'E':
            case 'e':
                if (I + 1 < Section.size() && (Section[I + 1] == '+' || Section[I + 1] == '-'))
                    P.Scientific = true;
                break;
            default:
                break;
        }
    }
    return P;
}

// Writes Value through one picture section. Negative tells whether to put a minus sign first
// (the single-section case).
String ApplyPicture(const String& Section, const TPicture& P, double Value, bool Negative) {
    // Works on the magnitude; a sign appears only through Negative or as literal text in the
    // section.
    const double Abs = std::fabs(Value);
    String IntDigits, FracDigits;
    Integer Exponent = 0;
    // Precision is the total placeholder count (at least 1); the first max(IntPlaces, 1) padded
    // digits go before the point and the exponent is shifted to match: 1234.5 through "0.00E+00"
    // gives digits "123", Exponent 4 - 1 = 3, and so "1.23E+03".
    if (P.Scientific) {
        const Integer Precision = std::max(P.IntPlaces + P.FracPlaces, 1);
        TFloatRec R = FloatToDecimal(Abs, Precision, 9999);
        String D = R.Digits;
        D.resize(static_cast<size_t>(Precision), '0');
        const Integer IntCount = std::max(P.IntPlaces, 1);
        IntDigits = D.substr(0, static_cast<size_t>(std::min<Integer>(IntCount, Precision)));
        FracDigits = D.substr(IntDigits.size());
        Exponent = R.Digits.empty() ? 0 : R.Exponent - IntCount;
        while (IntDigits.size() > 1 && IntDigits[0] == '0') IntDigits.erase(0, 1);
    } else {
        // Rounded to FracPlaces decimals; the integer digits are exactly the first Exponent
        // digits, so a value below 1 has none unless MinInt pads it.
        TFloatRec R = FloatToDecimal(Abs, 18, P.FracPlaces);
        for (Integer I = 0; I < R.Exponent; ++I)
            IntDigits += I < Length(R.Digits) ? R.Digits[I] : '0';
        for (Integer I = 0; I < P.FracPlaces; ++I) {
            Integer Index = R.Exponent + I;
            FracDigits += (Index >= 0 && Index < Length(R.Digits)) ? R.Digits[Index] : '0';
        }
    }
    // Leading zeros for the "0" placeholders of the integer part.
    const Integer MinInt = P.FirstIntZero < 0 ? 0 : P.IntPlaces - P.FirstIntZero;
    // MinInt counts the placeholders from the first '0' to the point: "#0.00" gives 1, so 0.5
    // shows as "0.50", while "#.00" gives ".50".
    if (Length(IntDigits) < MinInt)
        IntDigits.insert(0, static_cast<size_t>(MinInt - Length(IntDigits)), '0');
    // Fraction digits down to the last "0" placeholder or the last significant digit.
    Integer FracKeep = P.FracPlaces;
    while (FracKeep > P.LastFracZero + 1 && FracDigits[FracKeep - 1] == '0') --FracKeep;

    // FracKeep also decides the point: "0.##" with 2.0 keeps no fraction digits, so the '.' is
    // dropped too and the result is "2".
    String Result = Negative ? "-" : "";
    const Integer IntLen = Length(IntDigits);
    Integer IntSeen = 0, FracSeen = 0;
    bool Point = false;
    char Quote = 0;
    // With Thousands, a separator follows each digit that has a multiple of three digits to its
    // right, so grouping follows the digits and not where ',' stands in the picture.
    auto PutIntDigit = [&](Integer Index) {
        Result += IntDigits[Index];
        const Integer Right = IntLen - Index - 1;
        if (P.Thousands && Right > 0 && Right % 3 == 0 && ThousandSeparator != '\0')
            Result += ThousandSeparator;
    };
    // This second pass writes the section: quoted and other literal text is copied, and digits
    // come out at their placeholders.
    for (size_t I = 0; I < Section.size(); ++I) {
        char C = Section[I];
        if (Quote) {
            if (C == Quote)
                Quote = 0;
            else
                Result += C;
            continue;
        }
        switch (C) {
            case '\'':
            case '"':
                Quote = C;
                break;
            case '0':
            case '#':
                if (!Point) {
                    // Placeholder k of n shows the digit at the same distance from the point;
                    // the first one also shows every digit that has no placeholder.
                    const Integer FromRight = P.IntPlaces - IntSeen - 1;
                    // With "##0" and IntDigits "12345", the first placeholder has Index 2 and
                    // writes "123"; with IntDigits "5" its Index is -2 and it writes nothing.
                    const Integer Index = IntLen - FromRight - 1;
                    if (IntSeen == 0)
                        for (Integer K = 0; K < Index; ++K) PutIntDigit(K);
                    if (Index >= 0) PutIntDigit(Index);
                    ++IntSeen;
                } else {
                    // Placeholders past FracKeep write nothing, which drops optional trailing
                    // zeros.
                    if (FracSeen < FracKeep) Result += FracDigits[FracSeen];
                    ++FracSeen;
                }
                break;
            case '.':
                if (!Point) {
                    // A picture with no integer placeholders still shows the integer digits, just
                    // before the point: ".00" with 12.5 gives "12.50".
                    if (P.IntPlaces == 0)
                        for (Integer K = 0; K < IntLen; ++K) PutIntDigit(K);
                    Point = true;
                    if (FracKeep > 0) Result += DecimalSeparator;
                } else {
                    // Only the first '.' is the decimal point; any later one is literal text.
                    Result += C;
                }
                break;
            // A ',' only turns grouping on, through ParsePicture, and writes nothing itself.
            case ',':
                break;
            case 'E':
            case 'e':
                // E or e followed by + or - writes the exponent: '-' whenever it is negative and
                // '+' only for a + in the picture, then at least as many digits as '0's follow;
                // without a sign the letter is literal.
                if (P.Scientific && I + 1 < Section.size() &&
                    (Section[I + 1] == '+' || Section[I + 1] == '-')) {
                    Result += C;
                    const bool Plus = Section[++I] == '+';
                    if (Exponent < 0)
                        Result += '-';
                    else if (Plus)
                        Result += '+';
                    Integer MinDigits = 0;
                    while (I + 1 < Section.size() && Section[I + 1] == '0') {
                        ++MinDigits;
                        ++I;
                    }
                    String E = std::to_string(Exponent < 0 ? -Exponent : Exponent);
                    if (Length(E) < MinDigits)
                        E.insert(0, static_cast<size_t>(MinDigits - Length(E)), '0');
                    Result += E;
                } else {
                    Result += C;
                }
                break;
            default:
                Result += C;
                break;
        }
    }
    return Result;
}

// Every byte up to space counts as blank, control characters included; the unsigned cast keeps
// bytes of 0x80 and above from being blank.
bool IsBlank(char C) {
    return static_cast<unsigned char>(C) <= ' ';
}

}  // namespace

// An Index below 1 starts at 1 without shortening Count, so Copy("abc", 0, 2) gives "ab"; a Count
// past the end stops at the end.
String Copy(const String& S, Integer Index, Integer Count) {
    if (Index < 1) Index = 1;
    if (Count <= 0 || Index > Length(S)) return String();
    return S.substr(static_cast<size_t>(Index - 1), static_cast<size_t>(Count));
}

Integer Pos(const String& Sub, const String& S) {
    return PosEx(Sub, S, 1);
}

// 1-based position, or 0 when there is no match, when Sub is empty, or when Offset lies outside
// 1..Length(S).
Integer PosEx(const String& Sub, const String& S, Integer Offset) {
    if (Sub.empty() || Offset < 1 || Offset > Length(S)) return 0;
    auto P = S.find(Sub, static_cast<size_t>(Offset - 1));
    return P == String::npos ? 0 : static_cast<Integer>(P) + 1;
}

// An out-of-range Index or a Count of 0 or below leaves S unchanged; a Count past the end deletes
// up to the end.
void Delete(String& S, Integer Index, Integer Count) {
    if (Index < 1 || Index > Length(S) || Count <= 0) return;
    S.erase(static_cast<size_t>(Index - 1), static_cast<size_t>(Count));
}

// Index is clamped to 1..Length(S)+1, so 0 prepends and any position past the end appends.
void Insert(const String& Source, String& S, Integer Index) {
    Index = std::clamp(Index, 1, Length(S) + 1);
    S.insert(static_cast<size_t>(Index - 1), Source);
}

String Trim(const String& S) {
    return TrimLeft(TrimRight(S));
}

String TrimLeft(const String& S) {
    size_t I = 0;
    while (I < S.size() && IsBlank(S[I])) ++I;
    return S.substr(I);
}

String TrimRight(const String& S) {
    size_t N = S.size();
    while (N > 0 && IsBlank(S[N - 1])) --N;
    return S.substr(0, N);
}

String UpperCase(const String& S) {
    String R = S;
    for (char& C : R) C = Upper(C);
    return R;
}

String LowerCase(const String& S) {
    String R = S;
    for (char& C : R) C = Lower(C);
    return R;
}

// No locale mapping: the Ansi forms give the same results as the ASCII ones.
String AnsiUpperCase(const String& S) {
    return UpperCase(S);
}
String AnsiLowerCase(const String& S) {
    return LowerCase(S);
}
Char UpCase(Char C) {
    return Upper(C);
}

// Returns the difference of the first unequal bytes, compared unsigned, or else the length
// difference, not just -1, 0 or 1: ("ab", "abc") gives -1.
Integer CompareStr(const String& S1, const String& S2) {
    size_t N = std::min(S1.size(), S2.size());
    for (size_t I = 0; I < N; ++I)
        if (S1[I] != S2[I])
            return static_cast<unsigned char>(S1[I]) - static_cast<unsigned char>(S2[I]);
    return Length(S1) - Length(S2);
}

// Compares the uppercase forms byte by byte: ("abc", "ABD") gives 'C' - 'D', which is -1.
Integer CompareText(const String& S1, const String& S2) {
    size_t N = std::min(S1.size(), S2.size());
    for (size_t I = 0; I < N; ++I) {
        unsigned char A = static_cast<unsigned char>(Upper(S1[I]));
        unsigned char B = static_cast<unsigned char>(Upper(S2[I]));
        if (A != B) return A - B;
    }
    return Length(S1) - Length(S2);
}

bool SameStr(const String& S1, const String& S2) {
    return S1 == S2;
}
bool SameText(const String& S1, const String& S2) {
    return CompareText(S1, S2) == 0;
}
Integer AnsiCompareStr(const String& S1, const String& S2) {
    return Sign(CompareStr(S1, S2));
}
Integer AnsiCompareText(const String& S1, const String& S2) {
    return Sign(CompareText(S1, S2));
}
bool AnsiSameStr(const String& S1, const String& S2) {
    return S1 == S2;
}
bool AnsiSameText(const String& S1, const String& S2) {
    return CompareText(S1, S2) == 0;
}

// With rfIgnoreCase it searches uppercased copies but copies the output text from S; Upper maps
// byte for byte, so positions agree. Without rfReplaceAll only the first match is replaced, and
// the search resumes after each replacement, so "aaa" with pattern "aa" has one match.
String StringReplace(const String& S, const String& OldPattern, const String& NewPattern,
                     TReplaceFlags Flags) {
    if (OldPattern.empty()) return S;
    const bool IgnoreCase = Flags.Contains(rfIgnoreCase);
    const String SearchIn = IgnoreCase ? UpperCase(S) : S;
    const String Pattern = IgnoreCase ? UpperCase(OldPattern) : OldPattern;
    String Result;
    size_t From = 0;
    while (true) {
        auto P = SearchIn.find(Pattern, From);
        if (P == String::npos) break;
        Result.append(S, From, P - From);
        Result += NewPattern;
        From = P + Pattern.size();
        if (!Flags.Contains(rfReplaceAll)) break;
    }
    Result.append(S, From, String::npos);
    return Result;
}

String QuotedStr(const String& S) {
    return AnsiQuotedStr(S, '\'');
}

// Wraps S in Quote and doubles every Quote inside it: it's becomes 'it''s'.
String AnsiQuotedStr(const String& S, Char Quote) {
    String R(1, Quote);
    for (char C : S) {
        R += C;
        if (C == Quote) R += C;
    }
    R += Quote;
    return R;
}

// Reads one quoted token and moves Src past its closing quote, turning each doubled quote into
// one; without a closing quote it takes the text to the end. A null Src, or a first character
// other than Quote, returns empty and leaves Src where it was.
String AnsiExtractQuotedStr(const char*& Src, Char Quote) {
    String R;
    if (!Src || *Src != Quote) return R;
    ++Src;
    while (*Src) {
        if (*Src == Quote) {
            if (Src[1] == Quote) {
                R += Quote;
                Src += 2;
                continue;
            }
            ++Src;
            break;
        }
        R += *Src++;
    }
    return R;
}

// Any empty extraction returns S itself, so unquoted text and an empty quoted pair '' both come
// back unchanged.
String AnsiDequotedStr(const String& S, Char Quote) {
    const char* P = S.c_str();
    String R = AnsiExtractQuotedStr(P, Quote);
    return R.empty() ? S : R;
}

String IntToStr(Integer Value) {
    return std::to_string(Value);
}
String IntToStr(Int64 Value) {
    return std::to_string(Value);
}
String IntToStr(Cardinal Value) {
    return std::to_string(Value);
}
String IntToStr(uint64_t Value) {
    return std::to_string(Value);
}
String IntToStr(long long Value) {
    return std::to_string(Value);
}

// A negative value shows as its two's complement at the type's width and is never cut to Digits:
// -1 as an Integer with Digits 4 gives "FFFFFFFF".
String IntToHex(Integer Value, Integer Digits) {
    return HexOf(static_cast<uint32_t>(Value), Digits);
}
String IntToHex(Int64 Value, Integer Digits) {
    return HexOf(static_cast<uint64_t>(Value), Digits);
}
String IntToHex(Cardinal Value, Integer Digits) {
    return HexOf(Value, Digits);
}
String IntToHex(uint64_t Value, Integer Digits) {
    return HexOf(Value, Digits);
}

// ValInt has already limited the text to 32 bits, so the cast keeps the value; on failure Value is
// left untouched.
bool TryStrToInt(const String& S, Integer& Value) {
    Int64 V;
    if (!ValInt(S, 32, V)) return false;
    Value = static_cast<Integer>(V);
    return true;
}

Integer StrToInt(const String& S) {
    Integer V;
    if (!TryStrToInt(S, V)) RaiseConvert(SInvalidInteger, S);
    return V;
}

Integer StrToIntDef(const String& S, Integer Default) {
    Integer V;
    return TryStrToInt(S, V) ? V : Default;
}

bool TryStrToInt64(const String& S, Int64& Value) {
    return ValInt(S, 64, Value);
}

Int64 StrToInt64(const String& S) {
    Int64 V;
    if (!TryStrToInt64(S, V)) RaiseConvert(SInvalidInteger, S);
    return V;
}

Int64 StrToInt64Def(const String& S, Int64 Default) {
    Int64 V;
    return TryStrToInt64(S, V) ? V : Default;
}

// Precision is clamped to 1..18 first. NaN and infinities come back as "NAN", "INF" or "-INF" in
// every format.
String FloatToStrF(Extended Value, TFloatFormat Format, Integer Precision, Integer Digits) {
    Precision = std::clamp(Precision, 1, 18);
    switch (Format) {
        // Always Precision significant digits, padded with zeros, one of them before the point,
        // and a signed exponent of at least Digits (0..4) digits: 1234.5 with Precision 3 and
        // Digits 2 gives "1.23E+03", and zero gives "0.00E+00".
        case ffExponent: {
            TFloatRec R = FloatToDecimal(Value, Precision, 9999);
            if (R.Special) return (R.Negative ? "-" : "") + R.Digits;
            String Result = R.Negative ? "-" : "";
            String D = R.Digits;
            D.resize(static_cast<size_t>(Precision), '0');
            Result += D[0];
            if (Precision > 1) Result += DecimalSeparator + D.substr(1);
            return Result + ExponentText(R.Digits.empty() ? 0 : R.Exponent - 1,
                                         std::clamp(Digits, 0, 4), true);
        }
        case ffFixed:
        case ffNumber:
        case ffCurrency: {
            // These three formats round to Digits places (0..18) before anything else.
            Digits = std::clamp(Digits, 0, 18);
            TFloatRec R = FloatToDecimal(Value, 18, Digits);
            if (R.Special) return (R.Negative ? "-" : "") + R.Digits;
            // An integer part longer than Precision digits sends fixed and number output to
            // general form, but never currency: 123456 with Precision 4 gives "1.235E5".
            if (Format != ffCurrency && R.Exponent > Precision)
                return GeneralText(FloatToDecimal(Value, Precision, 9999), Precision, 0);
            // Separators are added only for ffNumber and ffCurrency; the sign is added afterwards,
            // by CurrencyText for currency.
            String Number = FixedText(R, Digits, Format != ffFixed);
            if (Format == ffCurrency) return CurrencyText(Number, R.Negative);
            return (R.Negative ? "-" : "") + Number;
        }
        case ffGeneral:
        default: {
            TFloatRec R = FloatToDecimal(Value, Precision, 9999);
            if (R.Special) return (R.Negative ? "-" : "") + R.Digits;
            return GeneralText(R, Precision, std::clamp(Digits, 0, 4));
        }
    }
}

// General form with 15 significant digits: 0.1 gives "0.1" and 1e20 gives "1E20".
String FloatToStr(Extended Value) {
    return FloatToStrF(Value, ffGeneral, 15, 0);
}

// Up to three sections separated by ';': positive, negative and zero, where an empty or missing
// section uses the first. An empty picture, NaN and infinities fall back to FloatToStr.
String FormatFloat(const String& Format, Extended Value) {
    if (Format.empty()) return FloatToStr(Value);
    if (std::isnan(Value) || std::isinf(Value)) return FloatToStr(Value);
    const std::vector<String> Sections = PictureSections(Format);
    auto SectionOr0 = [&](size_t Index) {
        return Index < Sections.size() && !Sections[Index].empty() ? Sections[Index] : Sections[0];
    };
    // A value that rounds to zero in the first section's picture is zero.
    const TPicture First = ParsePicture(Sections[0]);
    // "0.00" with -0.004 rounds to nothing, so the zero section prints "0.00" and never "-0.00"; a
    // scientific first section skips this test.
    const double Rounded =
        First.Scientific
            ? Value
            : (FloatToDecimal(Value, 18, First.FracPlaces).Digits.empty() ? 0.0 : Value);
    if (Rounded == 0) {
        const String S = SectionOr0(2);
        return ApplyPicture(S, ParsePicture(S), 0.0, false);
    }
    // "#;(#)" with -5 gives "(5)", while "#" alone gives "-5".
    if (Value < 0) {
        const bool Own = Sections.size() > 1 && !Sections[1].empty();
        const String S = Own ? Sections[1] : Sections[0];
        const TPicture P = ParsePicture(S);
        // Borrowing the first section's picture brings a minus sign; an own one does not.
        return ApplyPicture(S, P, Value, !Own);
    }
    return ApplyPicture(Sections[0], First, Value, false);
}

// Goes through FormatFloat unchanged, so no CurrencyString is inserted.
String FormatCurr(const String& Format, Extended Value) {
    return FormatFloat(Format, Value);
}

// FloatToStrF clamps the Precision of 19 to 18.
String CurrToStr(Extended Value) {
    return FloatToStrF(Value, ffGeneral, 19, 0);
}

// Accepts spaces at either end, one sign, digits with at most one DecimalSeparator and at least
// one digit, and an exponent that must have a digit; anything else fails, including '.' when
// DecimalSeparator differs. Plain rebuilds the number with '.' for from_chars, which does not use
// the locale.
bool TryStrToFloat(const String& S, Extended& Value) {
    size_t I = 0, N = S.size();
    while (I < N && S[I] == ' ') ++I;
    while (N > I && S[N - 1] == ' ') --N;
    String Plain;  // the number with '.' as its point, for from_chars
    if (I < N && (S[I] == '+' || S[I] == '-')) {
        if (S[I] == '-') Plain += '-';
        ++I;
    }
    bool AnyDigit = false;
    while (I < N && S[I] >= '0' && S[I] <= '9') {
        Plain += S[I++];
        AnyDigit = true;
    }
    if (I < N && S[I] == DecimalSeparator) {
        Plain += '.';
        ++I;
        while (I < N && S[I] >= '0' && S[I] <= '9') {
            Plain += S[I++];
            AnyDigit = true;
        }
    }
    if (!AnyDigit) return false;
    bool NegativeExponent = false;
    if (I < N && (S[I] == 'E' || S[I] == 'e')) {
        Plain += 'e';
        ++I;
        if (I < N && (S[I] == '+' || S[I] == '-')) {
            NegativeExponent = S[I] == '-';
            Plain += S[I++];
        }
        bool ExpDigit = false;
        while (I < N && S[I] >= '0' && S[I] <= '9') {
            Plain += S[I++];
            ExpDigit = true;
        }
        if (!ExpDigit) return false;
    }
    if (I != N) return false;
    double V = 0;
    const char* Begin = Plain.c_str();
    if (*Begin == '-') ++Begin;  // from_chars takes no sign for the magnitude below
    auto Res = std::from_chars(Begin, Plain.c_str() + Plain.size(), V);
    // Out of range with a '-' exponent is underflow and reads as 0 ("1e-400"); otherwise ("1e400")
    // the text fails instead of giving infinity.
    if (Res.ec == std::errc::result_out_of_range) {
        if (!NegativeExponent) return false;
        V = 0;  // underflow reads as zero
    } else if (Res.ec != std::errc()) {
        return false;
    }
    // The sign is applied last, so "-0" gives negative zero.
    Value = Plain[0] == '-' ? -V : V;
    return true;
}

Extended StrToFloat(const String& S) {
    Extended V;
    if (!TryStrToFloat(S, V)) RaiseConvert(SInvalidFloat, S);
    return V;
}

Extended StrToFloatDef(const String& S, Extended Default) {
    Extended V;
    return TryStrToFloat(S, V) ? V : Default;
}

// Without UseBoolStrs, true is "-1" and false "0", which TryStrToBool reads back as numbers.
String BoolToStr(bool B, bool UseBoolStrs) {
    if (UseBoolStrs) return B ? DefaultTrueBoolStr : DefaultFalseBoolStr;
    return B ? "-1" : "0";
}

// Numbers come first: any text TryStrToFloat accepts is true unless it is zero, so "0.0" is false
// and "2" true; then the two DefaultBoolStr texts are matched in any ASCII case.
bool TryStrToBool(const String& S, bool& Value) {
    Extended F;
    if (TryStrToFloat(S, F)) {
        Value = F != 0;
        return true;
    }
    if (AnsiSameText(S, DefaultTrueBoolStr)) {
        Value = true;
        return true;
    }
    if (AnsiSameText(S, DefaultFalseBoolStr)) {
        Value = false;
        return true;
    }
    return false;
}

bool StrToBool(const String& S) {
    bool B;
    if (!TryStrToBool(S, B)) RaiseConvert(SInvalidBoolean, S);
    return B;
}

bool StrToBoolDef(const String& S, bool Default) {
    bool B;
    return TryStrToBool(S, B) ? B : Default;
}

String StringOfChar(Char Ch, Integer Count) {
    return Count > 0 ? String(static_cast<size_t>(Count), Ch) : String();
}

// Index is 1-based; out of range gives false.
bool IsDelimiter(const String& Delimiters, const String& S, Integer Index) {
    if (Index < 1 || Index > Length(S)) return false;
    return Delimiters.find(S[Index - 1]) != String::npos;
}

// 1-based position of the last character of S found in Delimiters, or 0 when there is none.
Integer LastDelimiter(const String& Delimiters, const String& S) {
    auto P = S.find_last_of(Delimiters);
    return P == String::npos ? 0 : static_cast<Integer>(P) + 1;
}

// CR LF, a lone CR and a lone LF each become one Break, so "a\r\nb\rc" gives "a\nb\nc" for any
// style other than tlbsCRLF.
String AdjustLineBreaks(const String& S, TTextLineBreakStyle Style) {
    const char* Break = Style == tlbsCRLF ? "\r\n" : "\n";
    String R;
    for (size_t I = 0; I < S.size(); ++I) {
        char C = S[I];
        if (C == '\r') {
            if (I + 1 < S.size() && S[I + 1] == '\n') ++I;
            R += Break;
        } else if (C == '\n') {
            R += Break;
        } else {
            R += C;
        }
    }
    return R;
}

// Copies Line and inserts BreakStr after the last BreakChars character seen once a line passes
// MaxCol; no break is placed inside single- or double-quoted text, and a BreakStr already in Line,
// matched ignoring ASCII case, ends a line without adding another.
String WrapText(const String& Line, const String& BreakStr, const String& BreakChars,
                Integer MaxCol) {
    // The class library's algorithm, 1-based like its source.
    const String QuoteChars = "'\"";
    auto In = [](const String& Set, char C) { return Set.find(C) != String::npos; };
    const Integer LineLen = Length(Line), BreakLen = Length(BreakStr);
    // Col counts columns of the current output line, LinePos is where that line starts in Line,
    // and BreakPos is the last position a break may follow, 0 before any.
    Integer Col = 1, P = 1, LinePos = 1, BreakPos = 0;
    // A space means the scan is outside quotes; otherwise this holds the open quote character.
    char QuoteChar = ' ';
    bool ExistingBreak = false;
    String Result;
    while (P <= LineLen) {
        char CurChar = Line[P - 1];
        if (BreakLen > 0 && CurChar == BreakStr[0]) {
            if (QuoteChar == ' ') {
                ExistingBreak = CompareText(BreakStr, Copy(Line, P, BreakLen)) == 0;
                if (ExistingBreak) {
                    P += BreakLen - 1;
                    BreakPos = P;
                }
            }
        } else if (In(BreakChars, CurChar)) {
            if (QuoteChar == ' ') BreakPos = P;
        } else if (In(QuoteChars, CurChar)) {
            if (CurChar == QuoteChar)
                QuoteChar = ' ';
            else if (QuoteChar == ' ')
                QuoteChar = CurChar;
        }
        ++P;
        ++Col;
        // Breaks outside quotes when an existing break was met, or once past MaxCol if a break
        // position lies inside the current line; a line with no such position runs on past MaxCol.
        if (!In(QuoteChars, QuoteChar) && (ExistingBreak || (Col > MaxCol && BreakPos > LinePos))) {
            // Col restarts with the characters already read past the break.
            Col = P - BreakPos;
            Result += Copy(Line, LinePos, BreakPos - LinePos + 1);
            if (!In(QuoteChars, CurChar)) {
                while (P <= LineLen) {
                    if (In(BreakChars, Line[P - 1]))
                        ++P;
                    else if (Copy(Line, P, Length(sLineBreak)) == sLineBreak)
                        P += Length(sLineBreak);
                    else
                        break;
                }
            }
            // BreakStr is added only for new breaks, and not when at most one character of Line is
            // left unread.
            if (!ExistingBreak && P < LineLen) Result += BreakStr;
            ++BreakPos;
            LinePos = BreakPos;
            ExistingBreak = false;
        }
    }
    // Whatever follows the last break is copied as it is.
    Result += Copy(Line, LinePos, LineLen);
    return Result;
}

// Lines are separated by sLineBreak and may break after a space, a hyphen or a tab.
String WrapText(const String& Line, Integer MaxCol) {
    return WrapText(Line, sLineBreak, " -\t", MaxCol);
}

String LeftStr(const String& S, Integer Count) {
    return Copy(S, 1, Count);
}
// A Count of at least the length returns all of S; a Count of 0 or below returns empty.
String RightStr(const String& S, Integer Count) {
    if (Count <= 0) return String();
    return Count >= Length(S) ? S : S.substr(S.size() - static_cast<size_t>(Count));
}
String MidStr(const String& S, Integer Start, Integer Count) {
    return Copy(S, Start, Count);
}
// A Count of 0 or below gives empty.
String DupeString(const String& S, Integer Count) {
    String R;
    for (Integer I = 0; I < Count; ++I) R += S;
    return R;
}
String ReverseString(const String& S) {
    return String(S.rbegin(), S.rend());
}
// compare reads at most Text.size() characters, so a SubText longer than Text never matches, and
// an empty SubText always does.
bool AnsiStartsStr(const String& SubText, const String& Text) {
    return Text.compare(0, SubText.size(), SubText) == 0;
}
bool AnsiStartsText(const String& SubText, const String& Text) {
    return SameText(Copy(Text, 1, Length(SubText)), SubText);
}
bool AnsiEndsStr(const String& SubText, const String& Text) {
    return SubText.size() <= Text.size() && RightStr(Text, Length(SubText)) == SubText;
}
bool AnsiEndsText(const String& SubText, const String& Text) {
    return SubText.size() <= Text.size() && SameText(RightStr(Text, Length(SubText)), SubText);
}
// An empty SubText is found in any Text, even an empty one.
bool AnsiContainsStr(const String& Text, const String& SubText) {
    return Text.find(SubText) != String::npos;
}
bool AnsiContainsText(const String& Text, const String& SubText) {
    return UpperCase(Text).find(UpperCase(SubText)) != String::npos;
}
// Replaces every match, case-sensitive; an empty FromText returns Text unchanged.
String AnsiReplaceStr(const String& Text, const String& FromText, const String& ToText) {
    return StringReplace(Text, FromText, ToText, {rfReplaceAll});
}
String AnsiReplaceText(const String& Text, const String& FromText, const String& ToText) {
    return StringReplace(Text, FromText, ToText, {rfReplaceAll, rfIgnoreCase});
}
