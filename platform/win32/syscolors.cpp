#include "platform/win32/syscolors.h"

#include <atomic>

namespace {

// The classic grey scheme, 0x00BBGGRR.
constexpr DWORD ClassicScheme[COLOR_ENDCOLORS + 1] = {
    0xC0C0C0,  // COLOR_SCROLLBAR
    0x808000,  // COLOR_BACKGROUND (teal desktop)
    0x800000,  // COLOR_ACTIVECAPTION (navy)
    0x808080,  // COLOR_INACTIVECAPTION
    0xC0C0C0,  // COLOR_MENU
    0xFFFFFF,  // COLOR_WINDOW
    0x000000,  // COLOR_WINDOWFRAME
    0x000000,  // COLOR_MENUTEXT
    0x000000,  // COLOR_WINDOWTEXT
    0xFFFFFF,  // COLOR_CAPTIONTEXT
    0xC0C0C0,  // COLOR_ACTIVEBORDER
    0xC0C0C0,  // COLOR_INACTIVEBORDER
    0x808080,  // COLOR_APPWORKSPACE
    0x800000,  // COLOR_HIGHLIGHT
    0xFFFFFF,  // COLOR_HIGHLIGHTTEXT
    0xC0C0C0,  // COLOR_BTNFACE
    0x808080,  // COLOR_BTNSHADOW
    0x808080,  // COLOR_GRAYTEXT
    0x000000,  // COLOR_BTNTEXT
    0xC0C0C0,  // COLOR_INACTIVECAPTIONTEXT
    0xFFFFFF,  // COLOR_BTNHIGHLIGHT
    0x000000,  // COLOR_3DDKSHADOW
    0xDFDFDF,  // COLOR_3DLIGHT
    0x000000,  // COLOR_INFOTEXT
    0xE1FFFF,  // COLOR_INFOBK (pale yellow)
    0x000000,  // 25, unused
    0xFF0000,  // COLOR_HOTLIGHT (blue)
    0xD08410,  // COLOR_GRADIENTACTIVECAPTION
    0xB5B5B5,  // COLOR_GRADIENTINACTIVECAPTION
    0x800000,  // COLOR_MENUHILIGHT
    0xC0C0C0,  // COLOR_MENUBAR
};

// Atomic entries: the table is read from any thread while a test may change it. Built on
// first use, so that static objects of other units may ask for colours.
using TScheme = std::atomic<DWORD>[COLOR_ENDCOLORS + 1];
TScheme& Scheme() {
    static TScheme Table;
    static const bool Filled = [] {
        for (int I = 0; I <= COLOR_ENDCOLORS; ++I) Table[I].store(ClassicScheme[I]);
        return true;
    }();
    (void)Filled;
    return Table;
}

}  // namespace

DWORD GetSysColor(int nIndex) {
    if (nIndex < 0 || nIndex > COLOR_ENDCOLORS) return 0;
    return Scheme()[nIndex].load(std::memory_order_relaxed);
}

void ZynSetSysColor(int nIndex, DWORD Color) {
    if (nIndex < 0 || nIndex > COLOR_ENDCOLORS) return;
    Scheme()[nIndex].store(Color & 0xFFFFFF, std::memory_order_relaxed);
}

void ZynResetSysColors() {
    for (int I = 0; I <= COLOR_ENDCOLORS; ++I)
        Scheme()[I].store(ClassicScheme[I], std::memory_order_relaxed);
}
