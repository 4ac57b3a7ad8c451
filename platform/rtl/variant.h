// A small Variant: unassigned (empty), Null, Integer, Int64, Double, Boolean, String and Date.
// Conversions follow the class library: a number or date reads as text the way IntToStr,
// FloatToStr and DateTimeToStr write it, a Boolean as "True"/"False", text converts to numbers,
// Booleans and dates when it parses; a conversion that cannot be made (and any conversion of
// Null except VarToStr's) raises EVariantTypeCastError "Invalid variant type conversion".
#pragma once

#include "platform/rtl/exceptions.h"
#include "platform/rtl/types.h"

ZYN_EXCEPTION(EVariantError, Exception);
ZYN_EXCEPTION(EVariantTypeCastError, EVariantError);

using TVarType = Word;
inline constexpr TVarType varEmpty = 0x0000;
inline constexpr TVarType varNull = 0x0001;
inline constexpr TVarType varSmallint = 0x0002;
inline constexpr TVarType varInteger = 0x0003;
inline constexpr TVarType varSingle = 0x0004;
inline constexpr TVarType varDouble = 0x0005;
inline constexpr TVarType varCurrency = 0x0006;
inline constexpr TVarType varDate = 0x0007;
inline constexpr TVarType varBoolean = 0x000B;
inline constexpr TVarType varInt64 = 0x0014;
inline constexpr TVarType varString = 0x0100;
inline constexpr TVarType varTypeMask = 0x0FFF;

class Variant {
public:
    Variant() = default;  // unassigned
    Variant(int V) : FType(varInteger), FInt(V) {}
    Variant(long V) : FType(varInt64), FInt(V) {}
    Variant(long long V) : FType(varInt64), FInt(V) {}
    Variant(unsigned V) : FType(varInt64), FInt(V) {}
    Variant(double V) : FType(varDouble), FDouble(V) {}
    Variant(float V) : FType(varDouble), FDouble(V) {}
    Variant(bool V) : FType(varBoolean), FInt(V ? 1 : 0) {}
    Variant(char V) : FType(varString), FStr(1, V) {}
    Variant(const char* V) : FType(varString), FStr(V ? V : "") {}
    Variant(String V) : FType(varString), FStr(std::move(V)) {}

    static Variant FromDateTime(TDateTime V);
    static Variant MakeNull();

    TVarType VarType() const { return FType; }
    bool IsNull() const { return FType == varNull; }
    bool IsEmpty() const { return FType == varEmpty; }
    bool IsNumeric() const;

    String AsString() const;  // Null raises; empty gives ""
    Integer AsInteger() const;
    Int64 AsInt64() const;
    Double AsFloat() const;
    bool AsBoolean() const;
    TDateTime AsDateTime() const;

    // Null equals Null only; numbers compare by value; text against a number or date is read
    // as one first (raising when it is none); a Boolean compares by truth.
    friend bool operator==(const Variant& A, const Variant& B);
    friend bool operator!=(const Variant& A, const Variant& B) { return !(A == B); }

private:
    TVarType FType = varEmpty;
    Int64 FInt = 0;
    double FDouble = 0;
    String FStr;
};

Variant Null();
Variant Unassigned();
Variant VarFromDateTime(TDateTime DateTime);
TVarType VarType(const Variant& V);
bool VarIsNull(const Variant& V);
bool VarIsEmpty(const Variant& V);
bool VarIsClear(const Variant& V);
bool VarIsNumeric(const Variant& V);
bool VarIsStr(const Variant& V);
String VarToStr(const Variant& V);  // Null and unassigned give ""
String VarToStrDef(const Variant& V, const String& Default);
TDateTime VarToDateTime(const Variant& V);
// V converted to the type (varInteger, varInt64, varDouble, varBoolean, varString, varDate,
// varNull, varEmpty).
Variant VarAsType(const Variant& V, TVarType AVarType);
