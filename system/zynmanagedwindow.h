// What the form and control managers share about the window they manage: size limits for its
// WM_GETMINMAXINFO answer, its style bits as a property set, and files dropped on it.
#pragma once

#include <functional>

#include "platform/classes/stringlist.h"
#include "platform/rtl/tset.h"
#include "platform/vcl/graphics.h"
#include "platform/win32/user.h"

// Minimum and maximum width and height in pixels; 0 is no limit. A change fires OnChange.
class TZYNSizeLimits : public TGraphicsObject {
    ZYN_PUBLISHED
public:
    Integer GetMinWidth() const { return FMinWidth; }
    void SetMinWidth(Integer Value) { Set(FMinWidth, Value); }
    Integer GetMinHeight() const { return FMinHeight; }
    void SetMinHeight(Integer Value) { Set(FMinHeight, Value); }
    Integer GetMaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(Integer Value) { Set(FMaxWidth, Value); }
    Integer GetMaxHeight() const { return FMaxHeight; }
    void SetMaxHeight(Integer Value) { Set(FMaxHeight, Value); }
    void Assign(TPersistent* Source) override;

private:
    void Set(Integer& Field, Integer Value);
    Integer FMinWidth = 0, FMinHeight = 0, FMaxWidth = 0, FMaxHeight = 0;
};

// Puts each limit above 0 into the tracking sizes of Info.
void ZYNApplySizeLimits(MINMAXINFO* Info, Integer MinWidth, Integer MaxWidth, Integer MinHeight,
                        Integer MaxHeight);

// A property of a style set and the window-style bit it stands for.
template <class E>
struct TZYNStyleBit {
    E Property;
    DWORD Bit;
};

// The set a window's styles stand for; Caption only when both of its bits are set.
template <class E, size_t N, size_t M>
TSet<E> ZYNStyleSet(DWORD Style, DWORD Ex, E Caption, const TZYNStyleBit<E> (&Bits)[N],
                    const TZYNStyleBit<E> (&ExBits)[M]) {
    TSet<E> P;
    if ((Style & WS_CAPTION) == WS_CAPTION) P.Include(Caption);
    for (const auto& B : Bits)
        if (Style & B.Bit) P.Include(B.Property);
    for (const auto& B : ExBits)
        if (Ex & B.Bit) P.Include(B.Property);
    return P;
}

// Turns the bits of a set on and off in Style and Ex: the single bits first, then the caption,
// which decides the title bar (with it both of its bits; without it a title bar made of border
// and dialog frame loses the frame, so leaving the caption out removes the title bar even
// while the border and the dialog frame are asked for). The window stays a parent of controls
// (WS_EX_CONTROLPARENT) either way.
template <class E, size_t N, size_t M>
void ZYNApplyStyleSet(TSet<E> P, E Caption, const TZYNStyleBit<E> (&Bits)[N],
                      const TZYNStyleBit<E> (&ExBits)[M], DWORD& Style, DWORD& Ex) {
    for (const auto& B : Bits) Style = P.Contains(B.Property) ? Style | B.Bit : Style & ~B.Bit;
    if (P.Contains(Caption))
        Style |= WS_CAPTION;
    else if ((Style & WS_CAPTION) == WS_CAPTION)
        Style &= ~WS_DLGFRAME;
    for (const auto& B : ExBits) Ex = P.Contains(B.Property) ? Ex | B.Bit : Ex & ~B.Bit;
    Ex |= WS_EX_CONTROLPARENT;
}

// Files dropped on a managed window: X, Y in client coordinates, the names exactly as dropped
// and FileCount the list's count.
using TZYNOnDropFiles = std::function<void(TObject* Sender, Integer X, Integer Y,
                                           TStringList* Files, Integer FileCount)>;
using TZYNGetDroppedFile = std::function<void(TObject* Sender, const String& FileAndPath)>;

// Takes the drop object of a WM_DROPFILES (releasing it) and fires OnDropFiles, then
// OnEachDroppedFile for every name, with Sender.
void ZYNDeliverDroppedFiles(WPARAM Drop, TObject* Sender, const TZYNOnDropFiles& OnDropFiles,
                            const TZYNGetDroppedFile& OnEachDroppedFile);
