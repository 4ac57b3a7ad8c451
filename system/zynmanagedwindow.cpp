/*
 * Implements what managed windows share: the published size-limit properties with change
 * notification, the copying of limits into a WM_GETMINMAXINFO answer, and the delivery of a
 * WM_DROPFILES drop to its two events.
 */
#include "system/zynmanagedwindow.h"

#include "platform/classes/published.h"
#include "platform/win32/dropfiles.h"

// All four limits default to 0, the no-limit value, so a limit left unset is not written to a form
// file.
ZYN_PROPERTIES(TZYNSizeLimits, TPersistent) {
    using C = TZYNSizeLimits;
    P.Add("MinWidth", &C::GetMinWidth, &C::SetMinWidth).Default(0);
    P.Add("MinHeight", &C::GetMinHeight, &C::SetMinHeight).Default(0);
    P.Add("MaxWidth", &C::GetMaxWidth, &C::SetMaxWidth).Default(0);
    P.Add("MaxHeight", &C::GetMaxHeight, &C::SetMaxHeight).Default(0);
}

void TZYNSizeLimits::Set(Integer& Field, Integer Value) {
    // Setting the value a field already holds fires no OnChange.
    if (Field == Value) return;
    Field = Value;
    Changed();
}

void TZYNSizeLimits::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TZYNSizeLimits*>(Source);
    if (!S) return TGraphicsObject::Assign(Source);
    FMinWidth = S->FMinWidth;
    FMinHeight = S->FMinHeight;
    FMaxWidth = S->FMaxWidth;
    FMaxHeight = S->FMaxHeight;
    // All four fields are copied and Changed fires once, even when no field differed.
    Changed();
}

void ZYNApplySizeLimits(MINMAXINFO* Info, Integer MinWidth, Integer MaxWidth, Integer MinHeight,
                        Integer MaxHeight) {
    if (!Info) return;
    // A limit of 0 or below leaves the system's track size in place; for example, MinWidth 200
    // with MaxWidth 0 only raises the minimum width.
    if (MinWidth > 0) Info->ptMinTrackSize.x = MinWidth;
    if (MaxWidth > 0) Info->ptMaxTrackSize.x = MaxWidth;
    if (MinHeight > 0) Info->ptMinTrackSize.y = MinHeight;
    if (MaxHeight > 0) Info->ptMaxTrackSize.y = MaxHeight;
}

void ZYNDeliverDroppedFiles(WPARAM Drop, TObject* Sender, const TZYNOnDropFiles& OnDropFiles,
                            const TZYNGetDroppedFile& OnEachDroppedFile) {
    POINT At{0, 0};
    TStringList Files;
    for (const String& Name : ZynTakeDrop(reinterpret_cast<HDROP>(Drop), &At)) Files.Add(Name);
    // An empty drop fires neither event.
    if (Files.GetCount() == 0) return;
    if (OnDropFiles) OnDropFiles(Sender, At.x, At.y, &Files, Files.GetCount());
    if (OnEachDroppedFile)
        for (Integer I = 0; I < Files.GetCount(); ++I) OnEachDroppedFile(Sender, Files.Get(I));
}
