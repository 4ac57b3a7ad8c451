// BMP and ICO reading and writing. Every size and offset of a file is checked against the
// bytes present before it is used, so a damaged file gives an error and never a bad read.
#include "platform/win32/bitmapfiles.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/win32/gdi_internal.h"

using namespace GdiDetail;

namespace {

// Pictures above this many pixels are refused rather than allocated.
constexpr int64_t MaxPixels = int64_t{1} << 26;

// Bounds-checked little-endian view of a byte buffer; callers test Has before every U16 or U32 so
// that the reads stay inside Size.
struct TReader {
    const Byte* Data;
    size_t Size;
    // Written as a subtraction so that Offset + Count cannot wrap: with Size 100, Offset 90 and
    // Count 12, 12 > 100 - 90, so the range is refused.
    bool Has(size_t Offset, size_t Count) const { return Offset <= Size && Count <= Size - Offset; }
    uint32_t U32(size_t O) const {
        return Data[O] | (Data[O + 1] << 8) | (Data[O + 2] << 16) | (uint32_t(Data[O + 3]) << 24);
    }
    uint16_t U16(size_t O) const { return static_cast<uint16_t>(Data[O] | (Data[O + 1] << 8)); }
};

// Appends little-endian values, the byte order of every BMP and ICO field.
void Put16(std::vector<Byte>& V, uint32_t X) {
    V.push_back(static_cast<Byte>(X));
    V.push_back(static_cast<Byte>(X >> 8));
}
void Put32(std::vector<Byte>& V, uint32_t X) {
    Put16(V, X & 0xFFFF);
    Put16(V, X >> 16);
}

// Counts the zero bits below a mask's lowest set bit, for example 5 for 0x03E0; an all-zero mask
// gives 0.
int Shift(uint32_t Mask) {
    int S = 0;
    while (Mask && !(Mask & 1)) {
        Mask >>= 1;
        ++S;
    }
    return S;
}

// One channel of a bit-field pixel scaled to 8 bits.
uint32_t Channel(uint32_t Pixel, uint32_t Mask) {
    if (!Mask) return 0;
    const int S = Shift(Mask);
    const uint32_t Max = Mask >> S;
    // Scales the field from 0..Max to 0..255 with rounding: for the mask 0x03E0, Max is 31, a
    // field of 31 gives 255 and a field of 16 gives (16 × 255 + 15) / 31 = 132.
    return static_cast<uint32_t>((uint64_t((Pixel & Mask) >> S) * 255 + Max / 2) / Max);
}

// The result of ReadDib: the size after HeightDivisor, the file's bits per pixel, and whether rows
// were stored bottom row first.
struct TDib {
    int Width = 0, Height = 0, BitCount = 0;
    bool BottomUp = true;
    std::shared_ptr<TSurface> Surface;
};

// Decodes a device-independent bitmap (header, palette, pixels) at Offset. PixelsAt is the
// pixel data's offset (0: right after the palette). RowsWanted limits the rows read (icons
// store their mask after the image).
bool ReadDib(const TReader& R, size_t Offset, size_t PixelsAt, int HeightDivisor, TDib& Out,
             String& Error) {
    // 12 bytes is the smallest header, the OS/2 form; a larger header is checked whole before its
    // fields are read.
    if (!R.Has(Offset, 12)) {
        Error = "The bitmap header is cut short";
        return false;
    }
    const uint32_t HeaderSize = R.U32(Offset);
    int64_t W, H;
    int Planes, Bits;
    uint32_t Compression = BI_RGB, ClrUsed = 0;
    size_t PaletteEntry = 4;
    // The 12-byte header has 16-bit width and height and 3-byte palette entries; headers of 40
    // bytes or more have 32-bit fields and 4-byte entries.
    if (HeaderSize == 12) {
        W = R.U16(Offset + 4);
        H = static_cast<int16_t>(R.U16(Offset + 6));
        Planes = R.U16(Offset + 8);
        Bits = R.U16(Offset + 10);
        PaletteEntry = 3;
    } else if (HeaderSize >= 40 && R.Has(Offset, HeaderSize)) {
        W = static_cast<int32_t>(R.U32(Offset + 4));
        H = static_cast<int32_t>(R.U32(Offset + 8));
        Planes = R.U16(Offset + 12);
        Bits = R.U16(Offset + 14);
        Compression = R.U32(Offset + 16);
        ClrUsed = R.U32(Offset + 32);
    } else {
        Error = "The bitmap header is not valid";
        return false;
    }
    // A positive height means the first stored row is the bottom of the picture. The divisor
    // applies to the absolute height, so an icon header of height 64 yields 32 rows.
    const bool BottomUp = H > 0;
    H = (H < 0 ? -H : H) / HeightDivisor;
    // W and H are 64-bit here, so their product cannot overflow before it is compared with
    // MaxPixels.
    if (W <= 0 || H <= 0 || W * H > MaxPixels) {
        Error = "The bitmap size is not valid";
        return false;
    }
    if (Planes != 1) {
        Error = "The bitmap has more than one plane";
        return false;
    }
    if (Bits != 1 && Bits != 4 && Bits != 8 && Bits != 16 && Bits != 24 && Bits != 32) {
        Error = "The bitmap's bit count is not supported";
        return false;
    }
    uint32_t Masks[3] = {0, 0, 0};
    size_t After = Offset + HeaderSize;
    // Bit-field masks come from header bytes 40 to 51 when the header is that long. Otherwise they
    // come from the 12 bytes after it, which then move the palette and the default pixel position
    // on.
    if (Compression == BI_BITFIELDS && (Bits == 16 || Bits == 32)) {
        if (HeaderSize >= 52) {
            for (int i = 0; i < 3; ++i) Masks[i] = R.U32(Offset + 40 + 4 * i);
        } else {
            if (!R.Has(After, 12)) {
                Error = "The bitmap's colour masks are cut short";
                return false;
            }
            for (int i = 0; i < 3; ++i) Masks[i] = R.U32(After + 4 * i);
            After += 12;
        }
    } else if (Compression != BI_RGB) {
        Error = "The bitmap's compression is not supported";
        return false;
    } else if (Bits == 16) {
        // Uncompressed 16- and 32-bit pixels use fixed masks: five bits per channel, or eight bits
        // per channel with the top byte left out.
        Masks[0] = 0x7C00, Masks[1] = 0x03E0, Masks[2] = 0x001F;
    } else if (Bits == 32) {
        Masks[0] = 0xFF0000, Masks[1] = 0xFF00, Masks[2] = 0xFF;
    }
    std::vector<uint32_t> Palette;
    if (Bits <= 8) {
        const uint32_t Max = 1u << Bits;
        // A ClrUsed of 0 means a full palette: 8 bits without ClrUsed read 256 entries, with
        // ClrUsed 16 they read 16, and more than 256 is an error.
        const uint32_t Count = ClrUsed && ClrUsed < Max ? ClrUsed : Max;
        if (ClrUsed > Max) {
            Error = "The bitmap's palette is too large";
            return false;
        }
        if (!R.Has(After, Count * PaletteEntry)) {
            Error = "The bitmap's palette is cut short";
            return false;
        }
        for (uint32_t i = 0; i < Count; ++i) {
            const Byte* P = R.Data + After + i * PaletteEntry;
            // Entries are stored blue, green, red and kept as red << 16 | green << 8 | blue, the
            // layout the pixel loop also produces.
            Palette.push_back(uint32_t(P[2]) << 16 | uint32_t(P[1]) << 8 | P[0]);
        }
        After += Count * PaletteEntry;
    }
    // A BMP file gives its own pixel offset; icons pass 0 and take the pixels right after the
    // palette.
    const size_t Start = PixelsAt ? PixelsAt : After;
    // Rows are padded to whole 32-bit words: 3 pixels of 24 bits take 9 bytes and occupy 12, and
    // 10 pixels of 1 bit occupy 4.
    const size_t RowBytes = static_cast<size_t>((W * Bits + 31) / 32) * 4;
    if (!R.Has(Start, RowBytes * static_cast<size_t>(H))) {
        Error = "The bitmap's pixels are cut short";
        return false;
    }
    auto S = std::make_shared<TSurface>();
    S->Allocate(static_cast<int>(W), static_cast<int>(H));
    for (int64_t Line = 0; Line < H; ++Line) {
        const Byte* Row = R.Data + Start + static_cast<size_t>(Line) * RowBytes;
        // Bottom-up data fills the surface from its last row upward, so surface row 0 is the top
        // of the picture either way.
        uint32_t* Dst = S->Row(static_cast<int>(BottomUp ? H - 1 - Line : Line));
        for (int64_t x = 0; x < W; ++x) {
            uint32_t P = 0;
            switch (Bits) {
                case 1:
                case 4:
                case 8: {
                    // Pixels are packed from the high bits of each byte: with 4 bits, x = 2 sits
                    // at Bit 8 and shifts by 4 (the high nibble of byte 1), and x = 3 shifts by 0
                    // (the low nibble).
                    const int64_t Bit = x * Bits;
                    const uint32_t Index =
                        (Row[Bit / 8] >> (8 - Bits - Bit % 8)) & ((1u << Bits) - 1);
                    // An index past the palette shows black.
                    P = Index < Palette.size() ? Palette[Index] : 0;
                    break;
                }
                case 16: {
                    const uint32_t V = Row[x * 2] | (Row[x * 2 + 1] << 8);
                    P = Channel(V, Masks[0]) << 16 | Channel(V, Masks[1]) << 8 |
                        Channel(V, Masks[2]);
                    break;
                }
                case 24:
                    // 24-bit pixels are stored blue, green, red.
                    P = uint32_t(Row[x * 3 + 2]) << 16 | Row[x * 3 + 1] << 8 | Row[x * 3];
                    break;
                case 32: {
                    const Byte* Q = Row + x * 4;
                    // Four bytes are assembled little-endian and split by the masks, so bits
                    // outside the three masks, such as the top byte under the default masks, are
                    // dropped.
                    const uint32_t V = Q[0] | Q[1] << 8 | Q[2] << 16 | uint32_t(Q[3]) << 24;
                    P = Channel(V, Masks[0]) << 16 | Channel(V, Masks[1]) << 8 |
                        Channel(V, Masks[2]);
                    break;
                }
            }
            Dst[x] = P;
        }
    }
    Out.Width = static_cast<int>(W);
    Out.Height = static_cast<int>(H);
    Out.BitCount = Bits;
    Out.BottomUp = BottomUp;
    Out.Surface = S;
    return true;
}

// Reads a 1-bit AND mask of W × H that follows a colour image.
std::shared_ptr<TSurface> ReadMask(const TReader& R, size_t Start, int W, int H, bool BottomUp) {
    // One bit per pixel, padded to 32-bit words like the colour rows.
    const size_t RowBytes = static_cast<size_t>((W + 31) / 32) * 4;
    auto M = std::make_shared<TSurface>();
    M->Mono = true;
    M->Allocate(W, H, 0);
    if (!R.Has(Start, RowBytes * static_cast<size_t>(H))) return M;  // no mask: all opaque
    for (int Line = 0; Line < H; ++Line) {
        const Byte* Row = R.Data + Start + static_cast<size_t>(Line) * RowBytes;
        uint32_t* Dst = M->Row(BottomUp ? H - 1 - Line : Line);
        // A set bit, meaning transparent, becomes white; bits run from the high bit of each byte,
        // so x = 9 tests 0x40 of byte 1.
        for (int x = 0; x < W; ++x) Dst[x] = (Row[x / 8] & (0x80 >> (x % 8))) ? 0xFFFFFF : 0;
    }
    return M;
}

// The palette for writing Bits bits per pixel, or false when the colours do not fit.
bool PaletteOf(const TSurface& S, int Bits, std::vector<uint32_t>& Palette,
               std::map<uint32_t, uint32_t>& Index) {
    // Collects colours in first-seen order, with Index mapping each colour to its slot; it fails
    // as soon as one colour too many appears, for example a third colour at 1 bit.
    const size_t Max = size_t{1} << Bits;
    for (int y = 0; y < S.Height; ++y)
        for (int x = 0; x < S.Width; ++x) {
            const uint32_t P = S.Row(y)[x];
            if (Index.count(P)) continue;
            if (Palette.size() == Max) return false;
            Index[P] = static_cast<uint32_t>(Palette.size());
            Palette.push_back(P);
        }
    if (S.Mono && Bits == 1) {
        // A monochrome bitmap keeps black at 0 and white at 1.
        Palette = {0, 0xFFFFFF};
        Index = {{0, 0}, {0xFFFFFF, 1}};
    }
    while (Palette.size() < Max) Palette.push_back(0);
    return true;
}

// Header (40 bytes), palette and bottom-up pixel rows of a surface.
void WriteDib(std::vector<Byte>& Out, const TSurface& S, int Bits, int HeightFactor) {
    std::vector<uint32_t> Palette;
    std::map<uint32_t, uint32_t> Index;
    // For palette depths the caller has already found that the colours fit; ZynWriteICO uses 32
    // bits, which has no palette.
    if (Bits <= 8) PaletteOf(S, Bits, Palette, Index);
    const size_t RowBytes = static_cast<size_t>((S.Width * Bits + 31) / 32) * 4;
    Put32(Out, 40);
    Put32(Out, static_cast<uint32_t>(S.Width));
    // HeightFactor 2 is the icon form, where the height counts both the colour rows and the mask
    // rows the caller appends.
    Put32(Out, static_cast<uint32_t>(S.Height * HeightFactor));
    Put16(Out, 1);
    Put16(Out, static_cast<uint32_t>(Bits));
    Put32(Out, BI_RGB);
    // The image size counts only the colour rows.
    Put32(Out, static_cast<uint32_t>(RowBytes * S.Height));
    Put32(Out, 3780);  // 96 dots per inch
    Put32(Out, 3780);
    // ClrUsed is the padded palette length: 2^Bits for palette depths and 0 for 24 and 32 bits.
    Put32(Out, static_cast<uint32_t>(Palette.size()));
    Put32(Out, 0);
    for (uint32_t P : Palette) Put32(Out, P);
    // Rows are written bottom row first, matching the positive height in the header.
    for (int y = S.Height - 1; y >= 0; --y) {
        std::vector<Byte> Row(RowBytes, 0);
        const uint32_t* Src = S.Row(y);
        for (int x = 0; x < S.Width; ++x) {
            const uint32_t P = Src[x];
            switch (Bits) {
                case 1:
                case 4:
                case 8: {
                    const int Bit = x * Bits;
                    // Same packing as ReadDib: with 1 bit, x = 0 shifts its index by 7 into the
                    // high bit of byte 0.
                    Row[static_cast<size_t>(Bit / 8)] |=
                        static_cast<Byte>(Index[P] << (8 - Bits - Bit % 8));
                    break;
                }
                case 24:
                    Row[static_cast<size_t>(x) * 3] = static_cast<Byte>(P);
                    Row[static_cast<size_t>(x) * 3 + 1] = static_cast<Byte>(P >> 8);
                    Row[static_cast<size_t>(x) * 3 + 2] = static_cast<Byte>(P >> 16);
                    break;
                case 32:
                    Row[static_cast<size_t>(x) * 4] = static_cast<Byte>(P);
                    Row[static_cast<size_t>(x) * 4 + 1] = static_cast<Byte>(P >> 8);
                    Row[static_cast<size_t>(x) * 4 + 2] = static_cast<Byte>(P >> 16);
                    // Every 32-bit pixel is written opaque; ZynWriteICO later clears the alpha
                    // where the mask is set.
                    Row[static_cast<size_t>(x) * 4 + 3] = 0xFF;
                    break;
            }
        }
        Out.insert(Out.end(), Row.begin(), Row.end());
    }
}

}  // namespace

HBITMAP ZynReadBMP(const Byte* Data, size_t Size, String& Error, int* BitCount) {
    Error.clear();
    // A null Data is treated as an empty buffer, so the 14-byte check refuses it.
    TReader R{Data, Data ? Size : 0};
    if (!R.Has(0, 14) || Data[0] != 'B' || Data[1] != 'M') {
        Error = "The file is not a bitmap";
        return nullptr;
    }
    // Byte 10 holds the pixel offset, which must be at least 26 (the 14-byte file header plus the
    // smallest 12-byte info header) and must lie inside the file.
    const uint32_t PixelsAt = R.U32(10);
    if (PixelsAt < 14 + 12 || PixelsAt >= Size) {
        Error = "The bitmap's pixel offset is not valid";
        return nullptr;
    }
    TDib Dib;
    if (!ReadDib(R, 14, PixelsAt, 1, Dib, Error)) return nullptr;
    // BitCount is the depth stored in the file; the surface holds expanded colour values whatever
    // that depth was.
    if (BitCount) *BitCount = Dib.BitCount;
    if (Dib.BitCount == 1) {
        // Two colours stay a monochrome bitmap when they are black and white.
        bool BlackWhite = true;
        for (uint32_t P : Dib.Surface->Owned) BlackWhite = BlackWhite && (P == 0 || P == 0xFFFFFF);
        Dib.Surface->Mono = BlackWhite;
    }
    return AddSurface(Dib.Surface);
}

std::vector<Byte> ZynWriteBMP(HBITMAP Bitmap, int BitCount) {
    auto S = SurfaceOf(Bitmap);
    if (!S) return {};
    // Depths other than 1, 4, 8 and 32, 16 included, are written as 24 bits.
    if (BitCount != 1 && BitCount != 4 && BitCount != 8 && BitCount != 32) BitCount = 24;
    if (BitCount <= 8) {
        std::vector<uint32_t> P;
        std::map<uint32_t, uint32_t> I;
        // This trial palette only decides whether the depth fits; WriteDib builds it again.
        if (!PaletteOf(*S, BitCount, P, I)) BitCount = 24;
    }
    std::vector<Byte> Out{'B', 'M'};
    // The file size, the two reserved words and the pixel offset start as zero and are patched
    // once the length is known.
    Put32(Out, 0);  // file size, below
    Put32(Out, 0);
    Put32(Out, 0);  // pixel offset, below
    WriteDib(Out, *S, BitCount, 1);
    // For example, 8 bits give a 1024-byte palette and a pixel offset of 14 + 40 + 1024 = 1078,
    // and 24 bits give 54.
    const uint32_t Palette = BitCount <= 8 ? (4u << BitCount) : 0;
    const uint32_t PixelsAt = 14 + 40 + Palette;
    const uint32_t FileSize = static_cast<uint32_t>(Out.size());
    for (int i = 0; i < 4; ++i) {
        Out[2 + i] = static_cast<Byte>(FileSize >> (8 * i));
        Out[10 + i] = static_cast<Byte>(PixelsAt >> (8 * i));
    }
    return Out;
}

HICON ZynReadICO(const Byte* Data, size_t Size, String& Error, int DesiredSize) {
    Error.clear();
    TReader R{Data, Data ? Size : 0};
    // The 6-byte directory header holds a zero word, the type (1 for icons, 2 for cursors) and the
    // image count, followed by one 16-byte entry per image.
    if (!R.Has(0, 6) || R.U16(0) != 0 || (R.U16(2) != 1 && R.U16(2) != 2)) {
        Error = "The file is not an icon";
        return nullptr;
    }
    const int Count = R.U16(4);
    if (Count == 0 || !R.Has(6, static_cast<size_t>(Count) * 16)) {
        Error = "The icon's directory is cut short";
        return nullptr;
    }
    // Of the images, the one nearest in size, then with the most bits per pixel.
    int Best = -1;
    int64_t BestScore = 0;
    for (int i = 0; i < Count; ++i) {
        const size_t E = 6 + static_cast<size_t>(i) * 16;
        // In an entry, byte 0 is the width (0 for 256), and bytes 8 and 12 hold the data length
        // and offset.
        const uint32_t Offset = R.U32(E + 12), Length = R.U32(E + 8);
        // An entry is skipped when its data, or at least a 40-byte header, does not fit in the
        // file, or when the data starts with the PNG signature.
        if (!R.Has(Offset, std::max<uint32_t>(Length, 40)) || R.U32(Offset) == 0x474E5089) continue;
        const int W = Data[E] ? Data[E] : 256;
        // The bit count is taken from the image's own header rather than from the entry.
        const int Bits = R.Has(Offset, 16) ? R.U16(Offset + 14) : 0;
        // Distance from DesiredSize outweighs any bit count: wanting 32, a 32-pixel 8-bit image
        // scores 8 and beats a 16-pixel 32-bit one at -15968. On equal scores the earlier entry
        // stays.
        const int64_t Score = -int64_t(std::abs(W - DesiredSize)) * 1000 + Bits;
        if (Best < 0 || Score > BestScore) {
            Best = i;
            BestScore = Score;
        }
    }
    if (Best < 0) {
        Error = "The icon has no image that can be read";
        return nullptr;
    }
    const size_t E = 6 + static_cast<size_t>(Best) * 16;
    const uint32_t Offset = R.U32(E + 12);
    TDib Dib;
    // The image's header counts the colour image and the mask together in its height.
    if (!ReadDib(R, Offset, 0, 2, Dib, Error)) return nullptr;
    const uint32_t HeaderSize = R.U32(Offset);
    const size_t Palette = Dib.BitCount <= 8 ? (size_t{4} << Dib.BitCount) : 0;
    const uint32_t ClrUsed = HeaderSize >= 40 ? R.U32(Offset + 32) : 0;
    // The colour rows follow the header and the palette, whose length comes from ClrUsed when set
    // and from 4 << BitCount otherwise. A 32×32 4-bit image with a 40-byte header puts the mask at
    // Offset + 40 + 64 + 512.
    const size_t PaletteBytes = Dib.BitCount <= 8 && ClrUsed ? ClrUsed * size_t{4} : Palette;
    const size_t ColorBytes =
        static_cast<size_t>((Dib.Width * Dib.BitCount + 31) / 32) * 4 * Dib.Height;
    const size_t MaskAt = Offset + HeaderSize + PaletteBytes + ColorBytes;
    auto I = std::make_shared<TIconObj>();
    // Type 1 is an icon; for a cursor, entry bytes 4 and 6 hold the hot spot.
    I->IsIcon = R.U16(2) == 1;
    if (!I->IsIcon) {
        I->HotX = R.U16(E + 4);
        I->HotY = R.U16(E + 6);
    }
    I->Color = Dib.Surface;
    // A missing or short mask yields an all-opaque mask rather than an error.
    I->Mask = ReadMask(R, MaskAt, Dib.Width, Dib.Height, Dib.BottomUp);
    // Pixels under the mask are black, so that drawing with SRCINVERT leaves the background.
    for (int y = 0; y < Dib.Height; ++y)
        for (int x = 0; x < Dib.Width; ++x)
            if (I->Mask->Row(y)[x]) I->Color->Row(y)[x] = 0;
    return AddIcon(I);
}

std::vector<Byte> ZynWriteICO(HICON Icon) {
    auto I = FindIcon(Icon);
    if (!I) return {};
    const TSurface& M = *I->Mask;
    std::shared_ptr<TSurface> Color = I->Color;
    // With a colour surface the mask has the image's height; without one, the mask surface is
    // twice as tall and H is half of it.
    const int W = M.Width, H = Color ? M.Height : M.Height / 2;
    if (!Color) {
        // A monochrome icon: its image is the lower half of the mask bitmap.
        Color = std::make_shared<TSurface>();
        Color->Allocate(W, H);
        for (int y = 0; y < H; ++y) std::memcpy(Color->Row(y), M.Row(H + y), sizeof(uint32_t) * W);
    }
    std::vector<Byte> Image;
    // The 32-bit image is its 40-byte header with no palette, then bottom-up rows, so pixel (x, y)
    // has its alpha at 40 + ((H - 1 - y) × W + x) × 4 + 3; for 32×32, pixel (0, 0) is at 4011.
    WriteDib(Image, *Color, 32, 2);
    // Mask rows use one bit per pixel, padded to 32-bit words and written bottom row first like
    // the colour rows.
    const size_t MaskRow = static_cast<size_t>((W + 31) / 32) * 4;
    for (int y = H - 1; y >= 0; --y) {
        std::vector<Byte> Row(MaskRow, 0);
        for (int x = 0; x < W; ++x)
            if (M.Row(y)[x]) Row[static_cast<size_t>(x / 8)] |= static_cast<Byte>(0x80 >> (x % 8));
        Image.insert(Image.end(), Row.begin(), Row.end());
    }
    // Transparent pixels get alpha 0 for readers that use the alpha channel.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (M.Row(y)[x]) Image[40 + (static_cast<size_t>(H - 1 - y) * W + x) * 4 + 3] = 0;
    std::vector<Byte> Out;
    // Directory header: zero word, type 1 for an icon or 2 for a cursor, and one image.
    Put16(Out, 0);
    Put16(Out, I->IsIcon ? 1 : 2);
    Put16(Out, 1);
    // Width and height bytes use 0 for 256 or more; the colour count and reserved bytes are 0.
    Out.push_back(static_cast<Byte>(W >= 256 ? 0 : W));
    Out.push_back(static_cast<Byte>(H >= 256 ? 0 : H));
    Out.push_back(0);
    Out.push_back(0);
    // Icons store 1 plane and 32 bits here; cursors store their hot spot in the same two words.
    Put16(Out, I->IsIcon ? 1 : I->HotX);
    Put16(Out, I->IsIcon ? 32 : I->HotY);
    Put32(Out, static_cast<uint32_t>(Image.size()));
    // 22 is the 6-byte header plus this one 16-byte entry, so the image follows directly.
    Put32(Out, 22);
    Out.insert(Out.end(), Image.begin(), Image.end());
    return Out;
}
