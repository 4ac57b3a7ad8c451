// PNG writing through libpng: 8-bit RGB rows from the 0x00RRGGBB pixels of a surface.
#include <png.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "platform/win32/gdi_internal.h"

namespace GdiDetail {

// Row(y) must return at least Width pixels; rows are requested in order from 0 to Height-1, and
// each is converted into the one reused Line buffer before the next call.
bool WritePNG(const String& FileName, int Width, int Height,
              const std::function<const uint32_t*(int)>& Row) {
    if (Width <= 0 || Height <= 0) return false;
    FILE* F = std::fopen(FileName.c_str(), "wb");
    if (!F) return false;
    png_structp Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop Info = Png ? png_create_info_struct(Png) : nullptr;
    bool Ok = false;
    std::vector<png_byte> Line(static_cast<size_t>(Width) * 3);
    // On a libpng error, control jumps back here with a nonzero result and the writes are skipped,
    // so Ok stays false.
    if (Png && Info && setjmp(png_jmpbuf(Png)) == 0) {
        png_init_io(Png, F);
        png_set_IHDR(Png, Info, static_cast<png_uint_32>(Width), static_cast<png_uint_32>(Height),
                     8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(Png, Info);
        for (int y = 0; y < Height; ++y) {
            const uint32_t* Src = Row(y);
            for (int x = 0; x < Width; ++x) {
                // The top byte of each pixel is dropped: 0x00123456 becomes the bytes 0x12, 0x34
                // and 0x56, in R, G, B order.
                Line[static_cast<size_t>(x) * 3] = static_cast<png_byte>(Src[x] >> 16);
                Line[static_cast<size_t>(x) * 3 + 1] = static_cast<png_byte>(Src[x] >> 8);
                Line[static_cast<size_t>(x) * 3 + 2] = static_cast<png_byte>(Src[x]);
            }
            png_write_row(Png, Line.data());
        }
        png_write_end(Png, nullptr);
        Ok = true;
    }
    png_destroy_write_struct(Png ? &Png : nullptr, Info ? &Info : nullptr);
    Ok = std::fclose(F) == 0 && Ok;
    // If anything failed after the file was opened, including the close itself, the file is
    // removed, so no partial PNG is left.
    if (!Ok) std::remove(FileName.c_str());
    return Ok;
}

}  // namespace GdiDetail
