// The font files the OS model knows: the system's own and those the program added (the
// registry's first content lists the former in its Fonts keys).
#pragma once

#include <vector>

#include "platform/rtl/types.h"
#include "platform/win32/gdi.h"

struct TZynFontFile {
    String Family;    // "DejaVu Sans"
    String Style;     // "Book", "Bold", "Oblique", ...
    String FullName;  // "DejaVu Sans", "DejaVu Sans Bold"
    String File;      // absolute
    bool Bold = false;
    bool Italic = false;
    bool Fixed = false;
};

// The TrueType faces of the system font folder, by file name.
const std::vector<TZynFontFile>& ZynSystemFontFiles();
// The faces added with AddFontResource and not removed yet.
std::vector<TZynFontFile> ZynAddedFontFiles();
