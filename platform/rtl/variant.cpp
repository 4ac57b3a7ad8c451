/*
 * Implements the Variant's conversions and comparison. Each As accessor switches on the stored
 * tag: it reads FInt for integer and Boolean kinds, FDouble for doubles and dates, and FStr for
 * text. A kind it cannot convert, Null included, reaches CastError, which raises
 * EVariantTypeCastError. Text is parsed in turn as integer, float, Boolean or date, in an order
 * each accessor sets. operator== chooses a comparison from the pair of tags, and the free Var
 * functions forward to the members.
 */
#include "platform/rtl/variant.h"

#include <cmath>

#include "platform/rtl/datetime.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/strings.h"

namespace {

[[noreturn]] void CastError() {
    throw EVariantTypeCastError(SInvalidVarCast);
}

// Rounds half to even, as the class library's Round does.
Int64 RoundToInt64(double V) {
    // Non-finite values and values from about 9.2e18 upward in magnitude raise instead of
    // overflowing the Int64 cast, whose limit is about 9.22e18.
    if (!std::isfinite(V) || std::fabs(V) >= 9.2e18) CastError();
    return static_cast<Int64>(std::nearbyint(V));
}

bool IsNumber(TVarType T) {
    // Counts varDate as a number, unlike Variant::IsNumeric below.
    return T == varInteger || T == varInt64 || T == varDouble || T == varDate;
}

}  // namespace

Variant Variant::FromDateTime(TDateTime V) {
    Variant R;
    R.FType = varDate;
    R.FDouble = V;
    return R;
}

Variant Variant::MakeNull() {
    Variant R;
    R.FType = varNull;
    return R;
}

bool Variant::IsNumeric() const {
    return FType == varInteger || FType == varInt64 || FType == varDouble;
}

String Variant::AsString() const {
    switch (FType) {
        case varEmpty:
            return String();
        case varInteger:
        case varInt64:
            return IntToStr(FInt);
        case varDouble:
            return FloatToStr(FDouble);
        case varDate:
            return DateTimeToStr(FDouble);
        case varBoolean:
            // A Boolean is stored as 1 or 0 in FInt, so any nonzero value reads as True.
            return BoolToStr(FInt != 0, true);
        case varString:
            return FStr;
        default:
            // CastError never returns, so no value is needed after the switch; Null lands here.
            CastError();
    }
}

Int64 Variant::AsInt64() const {
    switch (FType) {
        case varEmpty:
            return 0;
        case varInteger:
        case varInt64:
            return FInt;
        case varDouble:
        case varDate:
            return RoundToInt64(FDouble);
        case varBoolean:
            // True converts to -1 and false to 0.
            return FInt ? -1 : 0;
        case varString: {
            Int64 I;
            // Text is tried as an integer first, then as a float that is rounded ("2.5" gives 2),
            // then as a Boolean ("True" gives -1).
            if (TryStrToInt64(FStr, I)) return I;
            Extended F;
            if (TryStrToFloat(FStr, F)) return RoundToInt64(F);
            bool B;
            if (TryStrToBool(FStr, B)) return B ? -1 : 0;
            CastError();
        }
        default:
            CastError();
    }
}

Integer Variant::AsInteger() const {
    Int64 V = AsInt64();
    // The range is checked after the 64-bit conversion, so 3000000000 passes AsInt64 but raises
    // here.
    if (V < INT32_MIN || V > INT32_MAX) CastError();
    return static_cast<Integer>(V);
}

Double Variant::AsFloat() const {
    switch (FType) {
        case varEmpty:
            return 0;
        case varInteger:
        case varInt64:
            return static_cast<double>(FInt);
        case varDouble:
        case varDate:
            return FDouble;
        case varBoolean:
            return FInt ? -1 : 0;
        case varString: {
            Extended F;
            // Float parsing is tried first, and integer parsing only as the fallback.
            if (TryStrToFloat(FStr, F)) return F;
            Int64 I;
            if (TryStrToInt64(FStr, I)) return static_cast<double>(I);  // "$FF"
            CastError();
        }
        default:
            CastError();
    }
}

bool Variant::AsBoolean() const {
    switch (FType) {
        case varEmpty:
            return false;
        case varInteger:
        case varInt64:
        case varBoolean:
            return FInt != 0;
        case varDouble:
        case varDate:
            return FDouble != 0;
        case varString: {
            bool B;
            if (TryStrToBool(FStr, B)) return B;
            CastError();
        }
        default:
            CastError();
    }
}

TDateTime Variant::AsDateTime() const {
    switch (FType) {
        case varString: {
            TDateTime D;
            // Text is read as a date-time first, then as a plain day number ("1.5" is one and a
            // half days after the epoch).
            if (TryStrToDateTime(FStr, D)) return D;
            Extended F;
            if (TryStrToFloat(FStr, F)) return F;
            CastError();
        }
        default:
            // Every other kind goes through the float conversion, so integer 2 gives day 2 and
            // Null raises.
            return AsFloat();
    }
}

bool operator==(const Variant& A, const Variant& B) {
    const TVarType TA = A.FType, TB = B.FType;
    // Null equals only Null; against anything else the result is false rather than an error.
    if (TA == varNull || TB == varNull) return TA == TB;
    if (TA == varEmpty && TB == varEmpty) return true;
    if (TA == varString && (TB == varString || TB == varEmpty)) return A.FStr == B.AsString();
    if (TB == varString && TA == varEmpty) return B.FStr.empty();
    // With a Boolean on either side, both sides become truth values, so 5 equals true and the text
    // "True" does too.
    if (TA == varBoolean || TB == varBoolean) return A.AsBoolean() == B.AsBoolean();
    if (TA == varDate && TB == varString) return SameDateTime(A.FDouble, B.AsDateTime());
    if (TB == varDate && TA == varString) return SameDateTime(A.AsDateTime(), B.FDouble);
    // Integers compare exactly; anything with a fraction as a float.
    const bool IntA = TA == varInteger || TA == varInt64 || TA == varEmpty;
    const bool IntB = TB == varInteger || TB == varInt64 || TB == varEmpty;
    // An unassigned Variant keeps FInt at 0, so it equals integer 0 exactly.
    if (IntA && IntB) return A.FInt == B.FInt;
    // Mixed numbers and text compare as floats; text that does not parse raises inside AsFloat.
    if ((IntA || IsNumber(TA) || TA == varString) && (IntB || IsNumber(TB) || TB == varString))
        return A.AsFloat() == B.AsFloat();
    CastError();
}

Variant Null() {
    return Variant::MakeNull();
}
Variant Unassigned() {
    return Variant();
}
Variant VarFromDateTime(TDateTime DateTime) {
    return Variant::FromDateTime(DateTime);
}
TVarType VarType(const Variant& V) {
    return V.VarType();
}
bool VarIsNull(const Variant& V) {
    return V.IsNull();
}
bool VarIsEmpty(const Variant& V) {
    return V.IsEmpty();
}
bool VarIsClear(const Variant& V) {
    // Identical to VarIsEmpty: only the unassigned kind counts as clear.
    return V.IsEmpty();
}
bool VarIsNumeric(const Variant& V) {
    return V.IsNumeric();
}
bool VarIsStr(const Variant& V) {
    return V.VarType() == varString;
}

String VarToStr(const Variant& V) {
    return VarToStrDef(V, String());
}

String VarToStrDef(const Variant& V, const String& Default) {
    // Null and unassigned both give Default; any other kind goes through AsString.
    if (V.IsNull() || V.IsEmpty()) return Default;
    return V.AsString();
}

TDateTime VarToDateTime(const Variant& V) {
    return V.AsDateTime();
}

Variant VarAsType(const Variant& V, TVarType AVarType) {
    // The mask drops flag bits above the base type. Smallint maps to the Integer kind, and Single
    // and Currency map to Double, the kinds this Variant stores.
    switch (AVarType & varTypeMask) {
        case varEmpty:
            return Variant();
        case varNull:
            return Null();
        case varSmallint:
        case varInteger:
            return Variant(V.AsInteger());
        case varInt64:
            // The long long constructor is what selects the varInt64 tag.
            return Variant(static_cast<long long>(V.AsInt64()));
        case varSingle:
        case varDouble:
        case varCurrency:
            return Variant(V.AsFloat());
        case varDate:
            return VarFromDateTime(V.AsDateTime());
        case varBoolean:
            return Variant(V.AsBoolean());
        case varString:
            return Variant(V.AsString());
        default:
            CastError();
    }
}
