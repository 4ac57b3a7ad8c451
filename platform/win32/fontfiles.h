// The font files the OS model knows: the system's own and those a program added. Shared by
// the text drawing, the font functions and the registry's first content (its Fonts key).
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

namespace GdiDetail {
// The file of the added face that best fits Log's face name, weight and slant; "" when no
// added font has that face name.
String AddedFontFile(const LOGFONT& Log);
}  // namespace GdiDetail
