/*
 * Implements Format and FmtStr. Each call builds a TFormatter over the format text and the
 * argument array and runs it once. Run copies plain characters, and for each specifier it reads
 * the optional index, the '-' flag, the width and the precision; Convert then takes the next
 * argument through NextArg and turns it into text, which Run pads to the width. FArgIndex is the
 * one state these steps share: NextArg and "*" fields advance it, and an explicit index moves it,
 * so later specifiers continue from there. Errors end the call with EConvertError, thrown by
 * Invalid or NextArg.
 */
#include "platform/rtl/format.h"

#include <algorithm>
#include <cstdio>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/strings.h"

namespace {

// Fills a message's single %s without going through Format (which raises these errors).
String Quote(const char* Msg, const String& Fmt) {
    String R = Msg;
    // Only the first "%s" is replaced; a message without one comes back unchanged.
    auto P = R.find("%s");
    if (P != String::npos) R.replace(P, 2, Fmt);
    return R;
}

// Keeps a reference to Fmt, not a copy, so an instance must not outlive that string; the Format
// overloads create and run it in one expression.
class TFormatter {
public:
    TFormatter(const String& Fmt, const TVarRec* Args, size_t Count)
        : FFmt(Fmt), FArgs(Args), FCount(Count) {}

    String Run() {
        String Result;
        size_t I = 0;
        const size_t N = FFmt.size();
        while (I < N) {
            char C = FFmt[I++];
            if (C != '%') {
                Result += C;
                continue;
            }
            // A lone '%' at the very end has no type letter, so "50%" raises SInvalidFormat.
            if (I >= N) Invalid();
            if (FFmt[I] == '%') {
                Result += '%';
                ++I;
                continue;
            }
            // [index ":"] ["-"] [width] ["." prec] type; index, width and prec may be "*".
            bool HasNumber = false;
            Integer Number = ReadNumber(I, HasNumber);
            // An index moves the argument position for this specifier and the ones after it.
            // "%1:s, %0:s" with {"world", "hello"} takes argument 1 ("hello") and leaves the
            // position at 2, then restarts at 0 for "world", giving "hello, world". A negative "*"
            // index is clamped to 0.
            if (I < N && FFmt[I] == ':') {
                if (!HasNumber) Invalid();
                FArgIndex = static_cast<size_t>(std::max(Number, 0));
                ++I;
                Number = ReadNumber(I, HasNumber);
            }
            bool Left = false;
            // '-' is looked for only when no width has been read yet, so "%-5s" pads on the right,
            // while "%5-s" fails because '-' is read as the type.
            if (!HasNumber && I < N && FFmt[I] == '-') {
                Left = true;
                ++I;
                Number = ReadNumber(I, HasNumber);
            }
            Integer Width = HasNumber ? Number : 0;
            Integer Prec = -1;
            if (I < N && FFmt[I] == '.') {
                ++I;
                bool HasPrec = false;
                Prec = ReadNumber(I, HasPrec);
                // A '.' without digits, as in "%.d", means no precision, the same as leaving it
                // out.
                if (!HasPrec) Prec = -1;
            }
            // A negative width can only come from "*"; it left-aligns, so width -6 pads "ab" to
            // "ab    ".
            if (Width < 0) {
                Left = true;
                Width = -Width;
            }
            if (I >= N) Invalid();
            char Type = UpCase(FFmt[I++]);
            String Text = Convert(Type, Prec);
            // Width only pads and never cuts: "%5d" with 42 gives "   42", "%-5d" gives "42   ",
            // and "%1d" with 123 stays "123".
            if (Length(Text) < Width) {
                String Pad(static_cast<size_t>(Width - Length(Text)), ' ');
                Text = Left ? Text + Pad : Pad + Text;
            }
            Result += Text;
        }
        return Result;
    }

private:
    [[noreturn]] void Invalid() const { throw EConvertError(Quote(SInvalidFormat, FFmt)); }

    const TVarRec& NextArg() {
        if (FArgIndex >= FCount) throw EConvertError(Quote(SArgumentMissing, FFmt));
        return FArgs[FArgIndex++];
    }

    // Digits, or "*" taking an Integer argument.
    Integer ReadNumber(size_t& I, bool& Has) {
        Has = false;
        if (I < FFmt.size() && FFmt[I] == '*') {
            ++I;
            // The "*" takes the next argument before the value it sizes, so "%*d" with {5, 42}
            // pads 42 to width 5.
            const TVarRec& A = NextArg();
            if (A.VType != TVarRec::vtInteger) Invalid();
            Has = true;
            return A.VInteger;
        }
        Integer V = 0;
        while (I < FFmt.size() && FFmt[I] >= '0' && FFmt[I] <= '9') {
            // Digits stop adding once the value reaches nine digits, so a very long run of digits
            // stays within Integer range.
            if (V < 100000000) V = V * 10 + (FFmt[I] - '0');
            ++I;
            Has = true;
        }
        return V;
    }

    // Zero-pads the digits and then puts the sign back, so precision 3 turns "-7" into "-007" and
    // "7" into "007"; a precision at or below the digit count changes nothing.
    static String WithMinDigits(String Digits, Integer Prec) {
        bool Negative = !Digits.empty() && Digits[0] == '-';
        if (Negative) Digits.erase(0, 1);
        if (Prec > 0 && Length(Digits) < Prec)
            Digits.insert(0, static_cast<size_t>(Prec - Length(Digits)), '0');
        return Negative ? "-" + Digits : Digits;
    }

    String Convert(char Type, Integer Prec) {
        // The argument is taken before the type letter is checked, so a missing argument reports
        // SArgumentMissing even when the type letter is unknown.
        const TVarRec& A = NextArg();
        switch (Type) {
            case 'D':
                switch (A.VType) {
                    case TVarRec::vtInteger:
                        return WithMinDigits(IntToStr(A.VInteger), Prec);
                    case TVarRec::vtInt64:
                        return WithMinDigits(IntToStr(A.VInt64), Prec);
                    case TVarRec::vtUInt64:
                        return WithMinDigits(IntToStr(A.VUInt64), Prec);
                    default:
                        Invalid();
                }
            case 'U':
                switch (A.VType) {
                    case TVarRec::vtInteger:
                        // A negative Integer or Int64 goes through an unsigned cast, so it prints
                        // without a minus sign.
                        return WithMinDigits(IntToStr(static_cast<Cardinal>(A.VInteger)), Prec);
                    case TVarRec::vtInt64:
                        return WithMinDigits(IntToStr(static_cast<uint64_t>(A.VInt64)), Prec);
                    case TVarRec::vtUInt64:
                        return WithMinDigits(IntToStr(A.VUInt64), Prec);
                    default:
                        Invalid();
                }
            case 'X':
                switch (A.VType) {
                    case TVarRec::vtInteger:
                        // The precision is the minimum number of hex digits passed to IntToHex;
                        // without a precision it is 0.
                        return IntToHex(A.VInteger, std::max(Prec, 0));
                    case TVarRec::vtInt64:
                        return IntToHex(A.VInt64, std::max(Prec, 0));
                    case TVarRec::vtUInt64:
                        return IntToHex(A.VUInt64, std::max(Prec, 0));
                    default:
                        Invalid();
                }
            case 'E':
            case 'F':
            case 'G':
            case 'N':
            case 'M': {
                // Only vtExtended is accepted, so an integer argument to "%f" raises
                // SInvalidFormat instead of being converted.
                if (A.VType != TVarRec::vtExtended) Invalid();
                const double V = A.VExtended;
                // Without a precision, E and G use 15 significant digits, F and N use 2 decimals,
                // and M uses CurrencyDecimals.
                switch (Type) {
                    case 'E':
                        return FloatToStrF(V, ffExponent, Prec < 0 ? 15 : Prec, 3);
                    case 'F':
                        return FloatToStrF(V, ffFixed, 18, Prec < 0 ? 2 : Prec);
                    case 'G':
                        return FloatToStrF(V, ffGeneral, Prec < 0 ? 15 : Prec, 0);
                    case 'N':
                        return FloatToStrF(V, ffNumber, 18, Prec < 0 ? 2 : Prec);
                    default:
                        return FloatToStrF(V, ffCurrency, 18, Prec < 0 ? CurrencyDecimals : Prec);
                }
            }
            case 'P': {
                const void* P;
                switch (A.VType) {
                    case TVarRec::vtPointer:
                        P = A.VPointer;
                        break;
                    case TVarRec::vtPChar:
                        P = A.VPChar;
                        break;
                    case TVarRec::vtObject:
                        P = A.VObject;
                        break;
                    default:
                        Invalid();
                }
                // The pointer is zero-padded to two hex digits per byte, giving 16 digits where
                // pointers are 8 bytes.
                return IntToHex(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(P)),
                                static_cast<Integer>(sizeof(void*) * 2));
            }
            case 'S': {
                String S;
                switch (A.VType) {
                    case TVarRec::vtChar:
                        S = String(1, A.VChar);
                        break;
                    case TVarRec::vtAnsiString:
                        S = *A.VAnsiString;
                        break;
                    case TVarRec::vtPChar:
                        // A string_view argument carries its own length and needs no terminating
                        // zero; a null zero-terminated pointer gives an empty string.
                        if (A.VLength != TVarRec::NoLength)
                            S.assign(A.VPChar, A.VLength);
                        else if (A.VPChar)
                            S = A.VPChar;
                        break;
                    default:
                        Invalid();
                }
                // The precision cuts the text: "%.2s" with "hello" gives "he".
                if (Prec >= 0 && Length(S) > Prec) S.resize(static_cast<size_t>(Prec));
                return S;
            }
            default:
                Invalid();
        }
    }

    const String& FFmt;
    const TVarRec* FArgs;
    size_t FCount;
    // Position of the argument NextArg returns next; it starts at 0, and only an index specifier
    // moves it backwards.
    size_t FArgIndex = 0;
};

}  // namespace

String Format(const String& Fmt, std::initializer_list<TVarRec> Args) {
    return TFormatter(Fmt, Args.begin(), Args.size()).Run();
}

String Format(const String& Fmt, const std::vector<TVarRec>& Args) {
    return TFormatter(Fmt, Args.data(), Args.size()).Run();
}

void FmtStr(String& Result, const String& Fmt, std::initializer_list<TVarRec> Args) {
    Result = Format(Fmt, Args);
}

void FmtStr(String& Result, const String& Fmt, const std::vector<TVarRec>& Args) {
    Result = Format(Fmt, Args);
}
