// String helpers with the class library's semantics: positions count from 1, Copy and Delete
// clamp like Pascal, conversions raise EConvertError with the class library's messages.
// Strings are single-byte; the Ansi* variants behave like the plain ones (ASCII case rules).
#pragma once

#include "platform/rtl/formatsettings.h"
#include "platform/rtl/tset.h"
#include "platform/rtl/types.h"

inline constexpr const char* sLineBreak = "\n";

inline Integer Length(const String& S) {
    return static_cast<Integer>(S.size());
}

// Characters Index..Index+Count-1; Index < 1 counts as 1, a range past the end is cut.
String Copy(const String& S, Integer Index, Integer Count);
// Position of the first Sub in S, 0 when absent (or when Sub is empty).
Integer Pos(const String& Sub, const String& S);
// Like Pos, starting at Offset; 0 when Offset < 1 or past the end.
Integer PosEx(const String& Sub, const String& S, Integer Offset = 1);
inline Integer AnsiPos(const String& Sub, const String& S) {
    return Pos(Sub, S);
}
// Removes Count characters at Index; nothing when Index is outside 1..Length(S).
void Delete(String& S, Integer Index, Integer Count);
// Inserts Source before character Index of S (clamped to 1..Length(S)+1).
void Insert(const String& Source, String& S, Integer Index);

String Trim(const String& S);  // removes characters <= ' ' at both ends
String TrimLeft(const String& S);
String TrimRight(const String& S);
String UpperCase(const String& S);  // ASCII letters only
String LowerCase(const String& S);
String AnsiUpperCase(const String& S);
String AnsiLowerCase(const String& S);
Char UpCase(Char C);

// Difference of the first differing characters (after upper-casing for the *Text forms),
// else of the lengths: < 0, 0 or > 0.
Integer CompareStr(const String& S1, const String& S2);
Integer CompareText(const String& S1, const String& S2);
bool SameStr(const String& S1, const String& S2);
bool SameText(const String& S1, const String& S2);
Integer AnsiCompareStr(const String& S1, const String& S2);   // -1, 0 or 1
Integer AnsiCompareText(const String& S1, const String& S2);  // -1, 0 or 1
bool AnsiSameStr(const String& S1, const String& S2);
bool AnsiSameText(const String& S1, const String& S2);

enum TReplaceFlag { rfReplaceAll, rfIgnoreCase };
using TReplaceFlags = TSet<TReplaceFlag>;
String StringReplace(const String& S, const String& OldPattern, const String& NewPattern,
                     TReplaceFlags Flags);

String QuotedStr(const String& S);
String AnsiQuotedStr(const String& S, Char Quote);
// The text between the quotes with doubled quotes made single. Src advances past the closing
// quote; the result is empty when Src does not start with Quote.
String AnsiExtractQuotedStr(const char*& Src, Char Quote);
// The dequoted text, or S itself when S is not quoted.
String AnsiDequotedStr(const String& S, Char Quote);

String IntToStr(Integer Value);
String IntToStr(Int64 Value);
String IntToStr(Cardinal Value);
String IntToStr(uint64_t Value);
String IntToStr(long long Value);
// Upper-case hex with at least Digits digits; negative values in two's complement of their
// width.
String IntToHex(Integer Value, Integer Digits);
String IntToHex(Int64 Value, Integer Digits);
String IntToHex(Cardinal Value, Integer Digits);
String IntToHex(uint64_t Value, Integer Digits);
// Text to integer as the class library's Val reads it: leading blanks, a sign, decimal digits
// or hex after '$', 'x' or '0x'; nothing may follow.
Integer StrToInt(const String& S);
Integer StrToIntDef(const String& S, Integer Default);
bool TryStrToInt(const String& S, Integer& Value);
Int64 StrToInt64(const String& S);
Int64 StrToInt64Def(const String& S, Int64 Default);
bool TryStrToInt64(const String& S, Int64& Value);

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };
// The class library's float formatting (FloatToText): Precision significant digits, Digits as
// the format wants it (decimals for fixed, number and currency; minimum exponent digits for
// exponent). Separators and currency come from the format settings.
String FloatToStrF(Extended Value, TFloatFormat Format, Integer Precision, Integer Digits);
String FloatToStr(Extended Value);  // ffGeneral, 15 digits
String CurrToStr(Extended Value);
// Formats with a picture: "0" a digit, "#" a digit when significant, "." the decimal point,
// "," thousand separators, "E+0"/"E-0" an exponent, 'text' or "text" literally, and up to three
// sections "positive;negative;zero". An empty format gives FloatToStr's text.
String FormatFloat(const String& Format, Extended Value);
String FormatCurr(const String& Format, Extended Value);
// Text to float: blanks around, a sign, digits with DecimalSeparator, an exponent.
Extended StrToFloat(const String& S);
Extended StrToFloatDef(const String& S, Extended Default);
bool TryStrToFloat(const String& S, Extended& Value);

// The texts BoolToStr(B, true) writes and StrToBool accepts besides numbers.
extern String DefaultTrueBoolStr;
extern String DefaultFalseBoolStr;
String BoolToStr(bool B, bool UseBoolStrs = false);  // "-1"/"0" or "True"/"False"
bool StrToBool(const String& S);
bool StrToBoolDef(const String& S, bool Default);
bool TryStrToBool(const String& S, bool& Value);

String StringOfChar(Char Ch, Integer Count);
// True when S[Index] is one of Delimiters.
bool IsDelimiter(const String& Delimiters, const String& S, Integer Index);
// Position of the last character of S that is one of Delimiters, 0 when none.
Integer LastDelimiter(const String& Delimiters, const String& S);

enum TTextLineBreakStyle { tlbsLF, tlbsCRLF };
// Makes every line break (CR LF, LF, CR) the style's; the default follows sLineBreak.
String AdjustLineBreaks(const String& S, TTextLineBreakStyle Style = tlbsLF);
// Breaks Line into lines of at most MaxCol characters at one of BreakChars, never inside
// quotes; a word longer than MaxCol stays whole.
String WrapText(const String& Line, const String& BreakStr, const String& BreakChars,
                Integer MaxCol);
String WrapText(const String& Line, Integer MaxCol = 45);

// A few routines of the class library's string utilities unit.
String LeftStr(const String& S, Integer Count);
String RightStr(const String& S, Integer Count);
String MidStr(const String& S, Integer Start, Integer Count);
String DupeString(const String& S, Integer Count);
String ReverseString(const String& S);
bool AnsiStartsStr(const String& SubText, const String& Text);
bool AnsiStartsText(const String& SubText, const String& Text);
bool AnsiEndsStr(const String& SubText, const String& Text);
bool AnsiEndsText(const String& SubText, const String& Text);
bool AnsiContainsStr(const String& Text, const String& SubText);
bool AnsiContainsText(const String& Text, const String& SubText);
String AnsiReplaceStr(const String& Text, const String& FromText, const String& ToText);
String AnsiReplaceText(const String& Text, const String& FromText, const String& ToText);

// A string of Size bytes for a result about to be written whole: the bytes are not cleared (the
// caller overwrites them and cuts the string to what it wrote), and the kernel may back the
// memory with large pages. A result of many MiB otherwise spends most of its time in page
// faults and in clearing memory twice.
String LargeString(size_t Size);
