// The bases every mail component and every mail collection derives from.
#pragma once

#include "mail/zynmailconst.h"
#include "platform/classes/collection.h"
#include "platform/classes/component.h"
#include "platform/classes/typinfo.h"

// A program that includes a component header of this package links its library even when it
// meets the components only in form files: this reference keeps the linker from dropping the
// library, whose loading registers every class of the package.
bool ZynMailPackageLinked();
namespace zyn_package {
inline const bool MailLinked = ZynMailPackageLinked();
}

// A string type of its own, so that a designer can attach an editor to the About text.
using TZYNAboutMailStr = String;

// Every mail component: shows the package caption as About, which is never stored, and has an
// action of its own in Execute.
class TZYNMailsComponent : public TComponent {
    ZYN_PUBLISHED
public:
    explicit TZYNMailsComponent(TComponent* AOwner) : TComponent(AOwner) {}

    const TZYNAboutMailStr& GetAbout() const { return FAbout; }
    void SetAbout(const TZYNAboutMailStr& Value) { FAbout = Value; }
    // Does nothing here and returns False.
    virtual bool Execute() { return false; }

private:
    TZYNAboutMailStr FAbout = sZYNMailCaption;
};

// Every mail collection: it knows the component (or message) that owns it.
class TZYNMailCollection : public TCollection {
public:
    TZYNMailCollection(TPersistent* AOwner, TItemFactory ItemFactory)
        : TCollection(std::move(ItemFactory)), FOwner(AOwner) {}
    TPersistent* GetOwner() const override { return FOwner; }
    TPersistent* GetIntOwner() const { return GetOwner(); }

protected:
    // Frees the item at Index and returns True; a failure (a bad index included) goes to the
    // application's exception handler and gives False.
    bool DeleteItem(Integer Index);

private:
    TPersistent* FOwner;
};
