// A TrueType font the system does not have, made from a system font by renaming it in its
// name table, and the pixels of a text drawn in a face.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win32/gdi.h"
#include "platform/win32/user.h"
#include "tests/helpers/filetext.h"

// The system's DejaVu Serif as "ZynTst Serif": every "DejaVu" of the name table, in single-
// and two-byte form, becomes "ZynTst" (same length, so no offset moves).
inline std::string RenamedSerifFont() {
    std::string Font = FileText("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
    auto U32 = [&](size_t At) {
        return (static_cast<uint32_t>(static_cast<uint8_t>(Font[At])) << 24) |
               (static_cast<uint8_t>(Font[At + 1]) << 16) | (static_cast<uint8_t>(Font[At + 2]) << 8) |
               static_cast<uint8_t>(Font[At + 3]);
    };
    const size_t Tables = (static_cast<uint8_t>(Font[4]) << 8) | static_cast<uint8_t>(Font[5]);
    for (size_t I = 0; I < Tables; ++I) {
        const size_t Entry = 12 + 16 * I;
        if (Font.compare(Entry, 4, "name") != 0) continue;
        const size_t Start = U32(Entry + 8), End = Start + U32(Entry + 12);
        const std::string Wide(std::string("\0D\0e\0j\0a\0V\0u", 12));
        const std::string WideNew(std::string("\0Z\0y\0n\0T\0s\0t", 12));
        for (auto [From, To] : {std::pair{std::string("DejaVu"), std::string("ZynTst")}, std::pair{Wide, WideNew}})
            for (size_t At = Font.find(From, Start); At != std::string::npos && At < End;
                 At = Font.find(From, At + 1))
                Font.replace(At, From.size(), To);
    }
    return Font;
}

// The pixels of Text drawn black on white in Face at 24 pixels.
inline std::vector<COLORREF> TextPixels(const char* Face, const char* Text) {
    const int W = 260, H = 36;
    HDC Screen = GetDC(nullptr);
    HDC DC = CreateCompatibleDC(Screen);
    HBITMAP Bitmap = CreateCompatibleBitmap(Screen, W, H);
    ReleaseDC(nullptr, Screen);
    HGDIOBJ OldBitmap = SelectObject(DC, Bitmap);
    PatBlt(DC, 0, 0, W, H, WHITENESS);
    HFONT Font = CreateFont(-24, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, Face);
    HGDIOBJ OldFont = SelectObject(DC, Font);
    TextOut(DC, 4, 4, Text, static_cast<int>(std::string(Text).size()));
    std::vector<COLORREF> Pixels;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) Pixels.push_back(GetPixel(DC, x, y));
    SelectObject(DC, OldFont);
    SelectObject(DC, OldBitmap);
    DeleteObject(Font);
    DeleteObject(Bitmap);
    DeleteDC(DC);
    return Pixels;
}
