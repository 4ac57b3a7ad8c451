// TObject: the root of the class library's classes.
#pragma once

#include <new>
#include <typeinfo>

#include "platform/rtl/types.h"

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = default;
    TObject& operator=(const TObject&) = default;
    virtual ~TObject() = default;

    // Runs when the object is deleted, before any destructor body, while every part of the
    // object is still whole: components announce their removal here.
    virtual void BeforeDestruction() {}

    // delete calls BeforeDestruction on the whole object, then destroys and frees it. The
    // usual form frees the memory of an object whose constructor threw.
    static void* operator new(std::size_t Size) { return ::operator new(Size); }
    void operator delete(TObject* Obj, std::destroying_delete_t);
    void operator delete(void* Block) { ::operator delete(Block); }

    // The class's own name as written in the source ("TZYNStoreData"); messages and form
    // files use it.
    String ClassName() const;
    bool ClassNameIs(const String& Name) const;
};

// The name of a C++ type as ClassName() reports it.
String ClassNameOf(const std::type_info& Type);
