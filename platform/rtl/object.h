// TObject: the root of the class library's classes.
#pragma once

#include <typeinfo>

#include "platform/rtl/types.h"

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = default;
    TObject& operator=(const TObject&) = default;
    virtual ~TObject() = default;

    // The class's own name as written in the source ("TZYNStoreData"); messages and form
    // files use it.
    String ClassName() const;
    bool ClassNameIs(const String& Name) const;
};

// The name of a C++ type as ClassName() reports it.
String ClassNameOf(const std::type_info& Type);
