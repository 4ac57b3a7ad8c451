// BMP and ICO files and image lists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "platform/win32/bitmapfiles.h"
#include "platform/win32/gdi.h"
#include "platform/win32/imagelist.h"
#include "tests/helpers/commandoutput.h"

namespace {

// A memory DC with a bitmap selected, released at the end.
struct TSelected {
    // Created compatible with the screen, since nullptr is passed.
    HDC DC;
    HGDIOBJ Old;
    // Members initialise in declaration order, so DC exists before SelectObject runs; Old keeps
    // the DC's first bitmap for the destructor.
    explicit TSelected(HBITMAP B) : DC(CreateCompatibleDC(nullptr)), Old(SelectObject(DC, B)) {}
    ~TSelected() {
        SelectObject(DC, Old);
        DeleteDC(DC);
    }
};

// A 7 by 5 bitmap with at most Colours distinct pixel values. For example, at x 1, y 0 with
// Colours 16, 36 % 16 = 4 and 4 × 0x010307 = 0x040C1C. The caller deletes the bitmap.
HBITMAP Sample(int Colours) {
    HBITMAP B = CreateBitmap(7, 5, 1, 32, nullptr);
    TSelected S(B);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            SetPixel(S.DC, x, y, RGB(x * 36, y * 50, 0) % Colours * 0x010307);
    return B;
}

// Every pixel must survive writing and reading at each bit count.
TEST(BitmapFiles, RoundTripAtEveryBitCount) {
    struct {
        int Bits, Colours;
    } Cases[] = {{1, 2}, {4, 16}, {8, 256}, {24, 1 << 24}, {32, 1 << 24}};
    for (auto C : Cases) {
        HBITMAP B = Sample(C.Colours);
        const auto File = ZynWriteBMP(B, C.Bits);
        // 54 bytes are the 14-byte file header plus the 40-byte info header.
        ASSERT_GT(File.size(), 54u);
        EXPECT_EQ(File[28], C.Bits) << "bit count in the header";
        String Error;
        int Bits = 0;
        // ZynReadBMP reports the stored bit count through its last argument and explains a failure
        // in Error.
        HBITMAP Back = ZynReadBMP(File.data(), File.size(), Error, &Bits);
        ASSERT_TRUE(Back) << Error;
        EXPECT_EQ(Bits, C.Bits);
        TSelected A(B), R(Back);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                ASSERT_EQ(GetPixel(A.DC, x, y), GetPixel(R.DC, x, y))
                    << C.Bits << " " << x << "," << y;
        DeleteObject(B);
        DeleteObject(Back);
    }
    // Too many colours for a palette: written with 24 bits instead of losing colours.
    HBITMAP Many = Sample(1 << 24);
    EXPECT_EQ(ZynWriteBMP(Many, 4)[28], 24);
    DeleteObject(Many);
}

// Each case damages one field of a copy of a good 8-bit file; the reader must return no bitmap and
// a message.
TEST(BitmapFiles, DamagedFilesGiveErrors) {
    HBITMAP B = Sample(256);
    const auto Good = ZynWriteBMP(B, 8);
    DeleteObject(B);
    struct {
        const char* What;
        std::function<void(std::vector<Byte>&)> Damage;
    } Cases[] = {
        {"not a bitmap", [](auto& F) { F[0] = 'X'; }},
        {"cut short", [](auto& F) { F.resize(F.size() - 10); }},
        {"header only", [](auto& F) { F.resize(20); }},
        {"huge width", [](auto& F) { F[18] = 0xFF, F[19] = 0xFF, F[20] = 0xFF, F[21] = 0x7F; }},
        {"zero height", [](auto& F) { F[22] = F[23] = F[24] = F[25] = 0; }},
        {"bad bit count", [](auto& F) { F[28] = 7; }},
        {"compressed", [](auto& F) { F[30] = 1; }},
        {"palette too large", [](auto& F) { F[46] = 0, F[47] = 2; }},
        {"pixel offset beyond the end", [](auto& F) { F[10] = 0xFF, F[11] = 0xFF, F[12] = 0xFF; }},
    };
    for (auto& C : Cases) {
        auto F = Good;
        C.Damage(F);
        String Error;
        EXPECT_EQ(ZynReadBMP(F.data(), F.size(), Error), nullptr) << C.What;
        EXPECT_FALSE(Error.empty()) << C.What;
    }
    String Error;
    EXPECT_EQ(ZynReadBMP(nullptr, 0, Error), nullptr);
}

TEST(BitmapFiles, IconsKeepImageAndMask) {
    HBITMAP Color = CreateBitmap(16, 16, 1, 32, nullptr);
    HBITMAP Mask = CreateBitmap(16, 16, 1, 1, nullptr);
    {
        TSelected C(Color), M(Mask);
        RECT R{0, 0, 16, 16};
        HBRUSH Red = CreateSolidBrush(0x0000FF);
        FillRect(C.DC, &R, Red);
        DeleteObject(Red);
        // Black mask pixels keep the colour image and white ones let the background through; the
        // colour under the white half is black, so it adds nothing.
        PatBlt(M.DC, 0, 0, 16, 16, BLACKNESS);
        PatBlt(M.DC, 8, 0, 8, 16, WHITENESS);  // the right half is transparent
        PatBlt(C.DC, 8, 0, 8, 16, BLACKNESS);
    }
    // TRUE makes an icon, so the two hotspot zeros are not used.
    ICONINFO II{TRUE, 0, 0, Mask, Color};
    HICON Icon = CreateIconIndirect(&II);
    DeleteObject(Color);
    DeleteObject(Mask);
    const auto File = ZynWriteICO(Icon);
    DestroyIcon(Icon);
    // ImageMagick reads the same picture from the file: red and opaque on the left, transparent
    // on the right.
    {
        const std::string Path = std::string(std::getenv("HOME")) + "/written.ico";
        std::ofstream(Path, std::ios::binary)
            .write(reinterpret_cast<const char*>(File.data()), std::streamsize(File.size()));
        // ImageMagick prints each pixel as x,y: (r,g,b,a); the leading newline in the searches
        // keeps 1,3 from matching inside 11,3.
        const std::string Pixels = CommandOutput("convert " + Path + " -depth 8 txt:- 2>&1");
        EXPECT_NE(Pixels.find("16,16,"), std::string::npos) << Pixels.substr(0, 200);
        EXPECT_NE(Pixels.find("\n1,3: (255,0,0,255)"), std::string::npos) << Pixels.substr(0, 400);
        EXPECT_NE(Pixels.find("\n12,3: (0,0,0,0)"), std::string::npos) << Pixels.substr(0, 400);
    }
    String Error;
    HICON Back = ZynReadICO(File.data(), File.size(), Error);
    ASSERT_TRUE(Back) << Error;
    HBITMAP Canvas = CreateBitmap(20, 20, 1, 32, nullptr);
    TSelected D(Canvas);
    PatBlt(D.DC, 0, 0, 20, 20, WHITENESS);
    // Drawn at 2,2, canvas pixel 3,3 is icon pixel 1,1 in the red half, and canvas pixel 12,3 is
    // icon pixel 10,1 in the transparent half.
    DrawIcon(D.DC, 2, 2, Back);
    EXPECT_EQ(GetPixel(D.DC, 3, 3), 0x0000FFu);
    EXPECT_EQ(GetPixel(D.DC, 12, 3), 0xFFFFFFu);  // the background shows through
    DestroyIcon(Back);
    auto Cut = File;
    // 30 bytes keep the 6-byte icon header and one 16-byte directory entry but little of the
    // image.
    Cut.resize(30);
    EXPECT_EQ(ZynReadICO(Cut.data(), Cut.size(), Error), nullptr);
    EXPECT_FALSE(Error.empty());
    DeleteObject(Canvas);
}

// The 8 by 4 strip splits into two 4 by 4 images, and its white pixels become mask.
TEST(ImageLists, MaskedImagesDrawTransparently) {
    HIMAGELIST L = ImageList_Create(4, 4, ILC_COLOR32 | ILC_MASK, 2, 2);
    HBITMAP Strip = CreateBitmap(8, 4, 1, 32, nullptr);
    {
        TSelected S(Strip);
        PatBlt(S.DC, 0, 0, 8, 4, WHITENESS);  // white is the mask colour
        SetPixel(S.DC, 1, 1, 0x0000FF);
        SetPixel(S.DC, 5, 1, 0x00FF00);
    }
    EXPECT_EQ(ImageList_AddMasked(L, Strip, 0xFFFFFF), 0);
    EXPECT_EQ(ImageList_GetImageCount(L), 2);
    int cx = 0, cy = 0;
    ASSERT_TRUE(ImageList_GetIconSize(L, &cx, &cy));
    EXPECT_EQ(cx, 4);
    EXPECT_EQ(cy, 4);
    HBITMAP Target = CreateBitmap(6, 6, 1, 32, nullptr);
    TSelected T(Target);
    HBRUSH Blue = CreateSolidBrush(0xFF0000);
    RECT All{0, 0, 6, 6};
    FillRect(T.DC, &All, Blue);
    DeleteObject(Blue);
    // Image 1 is strip columns 4 to 7. Its green pixel 1,1 lands on target 2,2, and its white
    // corner 0,0 leaves the blue fill showing at 1,1.
    ASSERT_TRUE(ImageList_Draw(L, 1, T.DC, 1, 1, ILD_TRANSPARENT));
    EXPECT_EQ(GetPixel(T.DC, 2, 2), 0x00FF00u);
    EXPECT_EQ(GetPixel(T.DC, 1, 1), 0xFF0000u);
    // Only indexes 0 and 1 exist.
    EXPECT_FALSE(ImageList_Draw(L, 2, T.DC, 0, 0, ILD_NORMAL));
    ImageList_Destroy(L);
    DeleteObject(Strip);
    DeleteObject(Target);
}

}  // namespace
