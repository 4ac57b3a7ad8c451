// Format: the class library's formatting of an "array of const".
//
//   Format("%s has %d items", {Name, Count})
//   Format("%1:s, %0:s", {"world", "hello"})
//
// Specifiers: "%" [index ":"] ["-"] [width] ["." precision] type, with index, width and
// precision given as "*" to take them from the arguments. Types: d u e f g n m p s x, and "%%".
// A wrong argument type raises EConvertError with SInvalidFormat, a missing argument with
// SArgumentMissing (both quoting the format string), as the class library does. As there,
// Boolean arguments fit no specifier, and integers do not format as floats.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/rtl/types.h"

class TObject;

// One element of an array of const. It refers to string arguments without copying them, so it
// lives only as long as the call it is built for.
struct TVarRec {
    enum TVType {
        vtInteger,
        vtBoolean,
        vtChar,
        vtExtended,
        vtPointer,
        vtPChar,
        vtObject,
        vtAnsiString,
        vtInt64,
        vtUInt64
    };
    TVType VType;
    union {
        Integer VInteger;
        bool VBoolean;
        char VChar;
        double VExtended;
        const void* VPointer;
        const char* VPChar;
        const TObject* VObject;
        const String* VAnsiString;
        Int64 VInt64;
        uint64_t VUInt64;
    };
    // The length of a vtPChar built from a string_view; NoLength for a zero-terminated text.
    static constexpr std::size_t NoLength = static_cast<std::size_t>(-1);
    std::size_t VLength = NoLength;

    TVarRec(int V) : VType(vtInteger), VInteger(V) {}
    TVarRec(unsigned V) : VType(vtInt64), VInt64(V) {}
    TVarRec(long V) : VType(vtInt64), VInt64(V) {}
    TVarRec(long long V) : VType(vtInt64), VInt64(V) {}
    TVarRec(unsigned long V) : VType(vtUInt64), VUInt64(V) {}
    TVarRec(unsigned long long V) : VType(vtUInt64), VUInt64(V) {}
    TVarRec(bool V) : VType(vtBoolean), VBoolean(V) {}
    TVarRec(char V) : VType(vtChar), VChar(V) {}
    TVarRec(double V) : VType(vtExtended), VExtended(V) {}
    TVarRec(float V) : VType(vtExtended), VExtended(V) {}
    TVarRec(long double V) : VType(vtExtended), VExtended(static_cast<double>(V)) {}
    TVarRec(const char* V) : VType(vtPChar), VPChar(V) {}
    TVarRec(const String& V) : VType(vtAnsiString), VAnsiString(&V) {}
    TVarRec(std::string_view V) : VType(vtPChar), VPChar(V.data()), VLength(V.size()) {}
    TVarRec(const void* V) : VType(vtPointer), VPointer(V) {}
    TVarRec(std::nullptr_t) : VType(vtPointer), VPointer(nullptr) {}
    TVarRec(const TObject* V) : VType(vtObject), VObject(V) {}
};

String Format(const String& Fmt, std::initializer_list<TVarRec> Args);
String Format(const String& Fmt, const std::vector<TVarRec>& Args);
void FmtStr(String& Result, const String& Fmt, std::initializer_list<TVarRec> Args);
void FmtStr(String& Result, const String& Fmt, const std::vector<TVarRec>& Args);
