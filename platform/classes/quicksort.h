// The in-place quicksort behind TList.Sort and TStringList.CustomSort.
#pragma once

#include "platform/rtl/types.h"

// Sorts positions L..R through Compare(I, J) (< 0, 0, > 0) and Exchange(I, J). Both take
// positions, not items, because a string list's custom comparison looks the items up itself.
// The scans are bounded by the range, so a comparison that is not a consistent order leaves
// the items in some order but never reaches outside the range.
template <class TCompare, class TExchange>
void QuickSortRange(Integer L, Integer R, const TCompare& Compare, const TExchange& Exchange) {
    while (L < R) {
        Integer I = L;
        Integer J = R;
        Integer P = L + (R - L) / 2;
        do {
            while (I < R && Compare(I, P) < 0) ++I;
            while (J > L && Compare(J, P) > 0) --J;
            if (I <= J) {
                if (I != J) {
                    Exchange(I, J);
                    // The pivot is compared by position: follow it when it moves.
                    if (P == I)
                        P = J;
                    else if (P == J)
                        P = I;
                }
                ++I;
                --J;
            }
        } while (I <= J);
        // Recurse into the smaller part and loop on the larger one to bound the stack depth.
        if (J - L < R - I) {
            QuickSortRange(L, J, Compare, Exchange);
            L = I;
        } else {
            QuickSortRange(I, R, Compare, Exchange);
            R = J;
        }
    }
}
