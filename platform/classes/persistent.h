// TPersistent: an object that can be copied with Assign.
#pragma once

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/object.h"
#include "platform/rtl/rtlconsts.h"

class TFiler;

class TPersistent : public TObject {
public:
    virtual void Assign(TPersistent* Source) {
        if (Source) {
            Source->AssignTo(this);
            return;
        }
        throw EConvertError(Format(SAssignError, {"nil", ClassName()}));
    }
    virtual void DefineProperties(TFiler*) {}
    virtual TPersistent* GetOwner() { return nullptr; }

protected:
    virtual void AssignTo(TPersistent* Dest) {
        throw EConvertError(Format(SAssignError, {ClassName(), Dest->ClassName()}));
    }
};
