// The form-file text as the parser sees it: objects, properties and values, each with the line
// it started on. Shared by the reader and the parser; not part of the public interface.
#pragma once

#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/types.h"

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

struct TFormObject {
    String Name;
    String ClassName;
    std::vector<TFormProp> Props;
    std::vector<TFormObject> Children;
    int Line = 0;
};

// A read error that already names its line; others are placed by the property they occur in.
ZYN_EXCEPTION(EPlacedReadError, EReadError);

// Raises EPlacedReadError with the message and the line it occurred on.
[[noreturn]] void ParseError(const String& Message, int Line);

// Parses a whole form file; EPlacedReadError names the line of the first error.
TFormObject ParseFormText(const String& Text);
