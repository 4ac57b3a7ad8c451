/*
 * Copies objects by double dispatch: Assign hands the work to Source->AssignTo, whose base version
 * reports back through Dest->AssignError. A copy therefore succeeds only when one side overrides
 * its method, and a null Source is named "nil" in the error. GetNamePath prefixes the class name
 * with the owner's non-empty path and a dot.
 */
#include "platform/classes/persistent.h"

#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"

void TPersistent::Assign(TPersistent* Source) {
    if (Source) {
        Source->AssignTo(this);
        return;
    }
    AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* Dest) { Dest->AssignError(this); }

void TPersistent::AssignError(TPersistent* Source) {
    const String SourceName = Source ? Source->ClassName() : String("nil");
    throw EConvertError(Format(SAssignError, {SourceName, ClassName()}));
}

String TPersistent::GetNamePath() const {
    String Result = ClassName();
    if (TPersistent* Owner = GetOwner()) {
        const String OwnerPath = Owner->GetNamePath();
        if (!OwnerPath.empty()) Result = OwnerPath + "." + Result;
    }
    return Result;
}

const TPropTable& TPersistent::StaticProps() {
    static const TPropTable Empty("TPersistent", nullptr, {});
    return Empty;
}

const TMethodTable& TPersistent::StaticMethods() {
    static const TMethodTable Empty;
    return Empty;
}

void TPersistent::DefineProperties(TFiler*) {}
