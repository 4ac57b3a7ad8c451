// BMP and ICO files in their platform formats: reading (with a clear error for a damaged or
// unsupported file) and writing.
#pragma once

#include <vector>

#include "platform/rtl/types.h"
#include "platform/win32/gdi.h"

// A bitmap from the bytes of a BMP file (1, 4, 8, 16, 24 or 32 bits, uncompressed or with bit
// fields; OS/2 headers too). nullptr and a message in Error for anything else. BitCount, when
// given, receives the file's bits per pixel.
HBITMAP ZynReadBMP(const Byte* Data, size_t Size, String& Error, int* BitCount = nullptr);
// The bytes of a BMP file holding the bitmap with 1, 4, 8, 24 or 32 bits per pixel. A palette
// format that cannot hold the bitmap's colours is written with 24 bits instead. Empty for an
// invalid handle.
std::vector<Byte> ZynWriteBMP(HBITMAP Bitmap, int BitCount = 24);

// An icon from the bytes of an ICO (or CUR) file: of its images, the one nearest to
// DesiredSize pixels, with the most colours among those. nullptr and a message in Error for a
// damaged file or one with only PNG-compressed images.
HICON ZynReadICO(const Byte* Data, size_t Size, String& Error, int DesiredSize = 32);
// The bytes of an ICO file with one 32-bit image and its AND mask.
std::vector<Byte> ZynWriteICO(HICON Icon);
