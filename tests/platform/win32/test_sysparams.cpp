/*
 * These tests check system parameters in two areas. One is font smoothing and screen-saver timeout
 * set for the process alone versus stored under HKEY_CURRENT_USER, the WM_SETTINGCHANGE broadcast,
 * and refused bad requests. The other is the desktop wallpaper: WriteBmp writes a small BMP under
 * HOME, SetTile stores TileWallPaper, and setting the wallpaper repaints the screen tiled or
 * centred according to that value.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/win32/registry.h"
#include "platform/win32/screen.h"
#include "platform/win32/syscolors.h"
#include "platform/win32/sysparams.h"
#include "testwindow.h"

namespace {

// A 24-bit BMP file whose pixel (x, y) is Color(x, y) (a COLORREF).
template <class F>
std::string WriteBmp(const std::string& Name, int W, int H, F Color) {
    // Each BMP row is padded to a multiple of 4 bytes; e.g. W = 5 needs 15 bytes, rounded to 16.
    const int Row = (W * 3 + 3) & ~3;
    // 54 bytes are the 14-byte file header plus the 40-byte info header; all other header fields,
    // such as compression, stay zero.
    std::vector<uint8_t> B(54 + static_cast<size_t>(Row) * H, 0);
    auto Put32 = [&](size_t At, uint32_t V) {
        for (int I = 0; I < 4; ++I) B[At + I] = static_cast<uint8_t>(V >> (8 * I));
    };
    B[0] = 'B';
    B[1] = 'M';
    Put32(2, static_cast<uint32_t>(B.size()));
    Put32(10, 54);
    Put32(14, 40);
    Put32(18, static_cast<uint32_t>(W));
    Put32(22, static_cast<uint32_t>(H));
    B[26] = 1;
    B[28] = 24;
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) {
            const uint32_t C = Color(X, Y);
            // A positive height in the header means rows are stored bottom-up, hence H - 1 - Y.
            uint8_t* P = &B[54 + static_cast<size_t>(H - 1 - Y) * Row + static_cast<size_t>(X) * 3];
            // A COLORREF is 0x00BBGGRR, while the file wants blue, green, red, so blue comes from
            // bits 16 to 23.
            P[0] = static_cast<uint8_t>(C >> 16);
            P[1] = static_cast<uint8_t>(C >> 8);
            P[2] = static_cast<uint8_t>(C);
        }
    const std::string Path = std::string(getenv("HOME")) + "/" + Name;
    std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char*>(B.data()),
                                                static_cast<std::streamsize>(B.size()));
    return Path;
}

std::string StoredText(const char* Key, const char* Name) {
    char Buffer[512] = {};
    DWORD Size = sizeof Buffer;
    if (ZynRegQueryKeyValue(HKEY_CURRENT_USER, Key, Name, nullptr, reinterpret_cast<Byte*>(Buffer), &Size) !=
        ERROR_SUCCESS)
        return "<none>";
    return Buffer;
}

void SetTile(const char* Value) {
    // The size 2 covers one character and its terminator.
    RegSetKeyValue(HKEY_CURRENT_USER, "Control Panel\\Desktop", "TileWallPaper", REG_SZ, Value, 2);
}

TEST(SystemParameters, SettingsPersistOnlyWhenAskedAndAnnounceTheChange) {
    BOOL On = FALSE;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETFONTSMOOTHING, 0, &On, 0));
    EXPECT_TRUE(On);  // a fresh user's default

    // For this process only.
    ASSERT_TRUE(SystemParametersInfo(SPI_SETFONTSMOOTHING, 0, nullptr, 0));
    ASSERT_TRUE(SystemParametersInfo(SPI_GETFONTSMOOTHING, 0, &On, 0));
    EXPECT_FALSE(On);
    EXPECT_EQ(StoredText("Control Panel\\Desktop", "FontSmoothing"), "<none>");

    // Kept in the user's registry, and every top-level window is told.
    TTestWindow Window(WS_OVERLAPPEDWINDOW);
    ASSERT_TRUE(SystemParametersInfo(SPI_SETSCREENSAVETIMEOUT, 600, nullptr, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE));
    EXPECT_EQ(StoredText("Control Panel\\Desktop", "ScreenSaveTimeOut"), "600");
    int Seconds = 0;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETSCREENSAVETIMEOUT, 0, &Seconds, 0));
    EXPECT_EQ(Seconds, 600);
    // Window is top-level, so it receives the broadcast. Its last recorded message carries the
    // action in wParam.
    ASSERT_TRUE(Window.Saw(WM_SETTINGCHANGE));
    EXPECT_EQ(Window.Details.back().wParam, SPI_SETSCREENSAVETIMEOUT);

    // What another process of the user reads comes from the registry.
    ZynResetSystemParameters();
    // After the reset, values are read from the registry again; smoothing is on, since the off was
    // never stored.
    ASSERT_TRUE(SystemParametersInfo(SPI_GETFONTSMOOTHING, 0, &On, 0));
    EXPECT_TRUE(On);

    // cbSize 4 and uiParam 4 do not match the size of ANIMATIONINFO, so the call is refused.
    ANIMATIONINFO Wrong{4, 1};
    EXPECT_FALSE(SystemParametersInfo(SPI_GETANIMATION, 4, &Wrong, 0));
    EXPECT_FALSE(SystemParametersInfo(9999, 0, &On, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(SystemParametersInfo(SPI_GETWINDOWSEXTENSION, 1, &On, 0));
}

TEST(SystemParameters, WallpaperIsDrawnTiledOrCentredOnTheDesktop) {
    auto Color = [](int X, int Y) { return static_cast<uint32_t>(RGB(40 * X + 10, 100 * Y + 20, 200)); };
    const std::string File = WriteBmp("paper.bmp", 4, 2, Color);
    SetTile("1");
    ASSERT_TRUE(SystemParametersInfo(SPI_SETDESKWALLPAPER, 0, const_cast<char*>(File.c_str()), SPIF_UPDATEINIFILE));
    // Tiling starts at the screen origin, so the screen point (X, Y) shows picture pixel (X % 4, Y
    // % 2); e.g. (1022, 767) shows (2, 1).
    for (const auto& [X, Y] : std::vector<std::pair<int, int>>{{0, 0}, {3, 1}, {5, 0}, {1022, 767}, {513, 385}})
        EXPECT_EQ(ZynScreenPixel(X, Y), Color(X % 4, Y % 2)) << X << "," << Y;
    EXPECT_EQ(StoredText("Control Panel\\Desktop", "Wallpaper"), File);
    char Name[512];
    ASSERT_TRUE(SystemParametersInfo(SPI_GETDESKWALLPAPER, sizeof Name, Name, 0));
    EXPECT_EQ(std::string(Name), File);
    ASSERT_TRUE(ZynSaveScreenPNG(std::string(getenv("HOME")) + "/tiled.png"));

    SetTile("0");
    ASSERT_TRUE(SystemParametersInfo(SPI_SETDESKWALLPAPER, 0, const_cast<char*>(File.c_str()), SPIF_UPDATEINIFILE));
    // Centred on a 1024 by 768 screen, the 4 by 2 picture starts at (510, 383).
    const int Left = (1024 - 4) / 2, Top = (768 - 2) / 2;
    EXPECT_EQ(ZynScreenPixel(Left, Top), Color(0, 0));
    EXPECT_EQ(ZynScreenPixel(Left + 3, Top + 1), Color(3, 1));
    const COLORREF Desktop = GetSysColor(COLOR_BACKGROUND);
    EXPECT_EQ(ZynScreenPixel(0, 0), Desktop);
    EXPECT_EQ(ZynScreenPixel(Left - 1, Top), Desktop);

    // A file that is no picture is refused and changes nothing.
    const std::string Bad = std::string(getenv("HOME")) + "/bad.bmp";
    std::ofstream(Bad) << "not a bitmap";
    EXPECT_FALSE(SystemParametersInfo(SPI_SETDESKWALLPAPER, 0, const_cast<char*>(Bad.c_str()), SPIF_UPDATEINIFILE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_FORMAT));
    // The refused file leaves both the stored name and the screen as before.
    EXPECT_EQ(StoredText("Control Panel\\Desktop", "Wallpaper"), File);
    EXPECT_EQ(ZynScreenPixel(Left, Top), Color(0, 0));

    // An empty name takes the picture away.
    char Empty[] = "";
    // An empty name removes the picture, so the centre shows the desktop colour again.
    ASSERT_TRUE(SystemParametersInfo(SPI_SETDESKWALLPAPER, 0, Empty, SPIF_UPDATEINIFILE));
    EXPECT_EQ(ZynScreenPixel(Left, Top), Desktop);
}

}  // namespace
