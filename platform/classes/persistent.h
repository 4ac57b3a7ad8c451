// TPersistent: objects that can be copied with Assign and stored in form files.
#pragma once

#include "platform/classes/typinfo.h"
#include "platform/rtl/exceptions.h"

class TFiler;

class TPersistent : public TObject {
public:
    // Copies Source into this object. The base class lets Source try (AssignTo) and raises
    // EConvertError "Cannot assign a X to a Y" when neither side knows the other.
    virtual void Assign(TPersistent* Source);
    // The object's path for the designer ("Form1.Store1.DataStore").
    virtual String GetNamePath() const;
    // The object that owns this one in the form file, if any.
    virtual TPersistent* GetOwner() const { return nullptr; }

    // Published properties: each class with a table of its own declares it with ZYN_PUBLISHED.
    static const TPropTable& StaticProps();
    virtual const TPropTable& GetProps() const { return StaticProps(); }
    // Published methods: the event handlers a form file can bind by name (declared with
    // ZYN_PUBLISHED_METHODS; forms and data modules have them).
    static const TMethodTable& StaticMethods();
    virtual const TMethodTable& GetMethods() const { return StaticMethods(); }

    // Extra data a form file keeps besides the published properties.
    virtual void DefineProperties(TFiler* Filer);

protected:
    virtual void AssignTo(TPersistent* Dest);
    [[noreturn]] void AssignError(TPersistent* Source);
};

// Declares a class's own published-property table; define it with ZYN_PROPERTIES in the .cpp.
#define ZYN_PUBLISHED                                                       \
public:                                                                     \
    static const TPropTable& StaticProps();                                 \
    const TPropTable& GetProps() const override { return StaticProps(); }   \
                                                                            \
private:

// Declares a class's own published-method table; define it with ZYN_METHODS in the .cpp.
#define ZYN_PUBLISHED_METHODS                                                   \
public:                                                                         \
    static const TMethodTable& StaticMethods();                                 \
    const TMethodTable& GetMethods() const override { return StaticMethods(); } \
                                                                                \
private:
