// The base classes, exceptions and checks every component of the system package shares.
#pragma once

#include <typeinfo>

#include "platform/classes/collection.h"
#include "platform/classes/component.h"
#include "platform/classes/typinfo.h"
#include "platform/rtl/format.h"
#include "platform/win32/windef.h"
#include "system/zynsystemconst.h"

// A program that includes a component header of this package links its library even when it
// meets the components only in form files: this reference keeps the linker from dropping the
// library, whose loading registers every class of the package.
bool ZynSystemPackageLinked();
// The package library's module handle: its resources are found under it.
HINSTANCE ZynSystemInstance();
namespace zyn_package {
inline const bool SystemLinked = ZynSystemPackageLinked();
}

using TZYNAboutStr = String;
using TZYNExecSysStr = String;

ZYN_EXCEPTION(EZYNOwnerFormNeeded, Exception);
ZYN_EXCEPTION(EZYNDuplicateError, Exception);

// The sound a message or dialog component plays before it shows itself.
ZYN_ENUM(TZYNBeeptype, bNone, bDefault, bAsterix, bExclamation, bQuestion, bCriticalStop);

// Plays the sound of Beep through MessageBeep; bNone plays nothing.
void ZYNPlayBeep(TZYNBeeptype Beep);

// Every system component: shows the package caption as About, which is never stored.
class TZYNSystemComponent : public TComponent {
    ZYN_PUBLISHED
public:
    explicit TZYNSystemComponent(TComponent* AOwner) : TComponent(AOwner) {}

    const TZYNAboutStr& GetAbout() const { return FAbout; }
    void SetAbout(const TZYNAboutStr& Value) { FAbout = Value; }

private:
    TZYNAboutStr FAbout = sZYNSystemCaption;
};

// A system component with an action of its own.
class TZYNExecuteComponent : public TZYNSystemComponent {
public:
    using TZYNSystemComponent::TZYNSystemComponent;
    virtual bool Execute() { return false; }
};

// The base of every collection of the package: it knows the component that owns it.
class TZYNCollection : public TCollection {
public:
    TZYNCollection(TPersistent* AOwner, TItemFactory ItemFactory)
        : TCollection(std::move(ItemFactory)), FOwner(AOwner) {}
    TPersistent* GetOwner() const override { return FOwner; }
    TPersistent* GetIntOwner() const { return GetOwner(); }
    // Frees the item and returns true; a failure goes to the application's exception handler
    // and gives false.
    bool Delete(Integer Index);

private:
    TPersistent* FOwner;
};

// Owner check: raises EZYNOwnerFormNeeded unless AOwner is a TRequired (TWinControl for most
// components that need a window, TCustomForm for some). Call it from the constructor body.
template <class TRequired>
void ZYNCheckOwner(const TComponent* Self, TComponent* AOwner) {
    if (!dynamic_cast<TRequired*>(AOwner))
        throw EZYNOwnerFormNeeded(Format(sZYNOwnerNeedsWinControl, {Self->ClassName()}));
}

// Whether a component (nullptr: none) is in a state (designing, loading, destroying).
inline bool ZYNHasState(const TComponent* C, TComponentStateItem State) {
    return C && C->GetComponentState().Contains(State);
}

// Enables or disables the shutdown privilege of the process (what ending the session or
// restarting for a display mode needs).
void ZYNSetShutdownPrivilege(bool Enable);

// One per form: raises EZYNDuplicateError when the owner holds another component of Self's
// class.
void ZYNCheckOnePerForm(const TComponent* Self);

// One per application: raises EZYNDuplicateError when ExistingCount instances already exist
// outside the designer.
void ZYNCheckOnePerApplication(const TComponent* Self, Integer ExistingCount);
