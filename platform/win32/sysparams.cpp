// SystemParametersInfo over the user's registry, and the wallpaper on the virtual screen.
#include "platform/win32/sysparams.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include "platform/rtl/strings.h"
#include "platform/win32/bitmapfiles.h"
#include "platform/win32/registry.h"
#include "platform/win32/screen.h"
#include "platform/win32/session.h"
#include "platform/win32/syscolors.h"
#include "platform/win32/user.h"
#include "platform/win32/user_internal.h"
#include "platform/win32/wallpaper_internal.h"

namespace {

// The kind decides how a value is written back and how a get reports it.
enum TKind { kBool, kNumber };

// A setting: where it is kept, how, and its value on a fresh system.
struct TSetting {
    // Get and Set are both looked up in FindSetting, so either action code finds the entry.
    UINT Get, Set;
    const char* Key;
    const char* Name;
    TKind Kind;
    // The default is used when neither this process nor the registry holds the value, or when the
    // text held is not a number.
    int Default;
};
constexpr TSetting Settings[] = {
    {SPI_GETBEEP, SPI_SETBEEP, "Control Panel\\Sound", "Beep", kBool, 1},
    {SPI_GETSCREENSAVETIMEOUT, SPI_SETSCREENSAVETIMEOUT, "Control Panel\\Desktop", "ScreenSaveTimeOut",
     kNumber, 900},
    {SPI_GETSCREENSAVEACTIVE, SPI_SETSCREENSAVEACTIVE, "Control Panel\\Desktop", "ScreenSaveActive",
     kBool, 1},
    {SPI_GETDRAGFULLWINDOWS, SPI_SETDRAGFULLWINDOWS, "Control Panel\\Desktop", "DragFullWindows",
     kBool, 1},
    {SPI_GETANIMATION, SPI_SETANIMATION, "Control Panel\\Desktop\\WindowMetrics", "MinAnimate",
     kBool, 1},
    {SPI_GETFONTSMOOTHING, SPI_SETFONTSMOOTHING, "Control Panel\\Desktop", "FontSmoothing", kBool, 1},
    {SPI_GETSNAPTODEFBUTTON, SPI_SETSNAPTODEFBUTTON, "Control Panel\\Mouse", "SnapToDefaultButton",
     kBool, 0},
};

// Pixels holds Width*Height 32-bit values, row by row from the top. An empty vector means there is
// no wallpaper.
struct TWallpaper {
    std::vector<uint32_t> Pixels;
    int Width = 0, Height = 0;
    bool Tiled = true;
};

// Lock guards Unsaved and the wallpaper fields.
struct TState {
    std::mutex Lock;
    std::map<String, String> Unsaved;  // "key\name" -> text, this process only
    TWallpaper Wallpaper;              // drawn under the window lock; set under both
    bool WallpaperLoaded = false;
};

// The state is made on the heap and never freed, so it stays usable during static destruction.
TState& State() {
    static auto* S = new TState;
    return *S;
}

// A value set for this process wins over the registry, and the default is used only when the
// registry has no value either.
String ReadText(const char* Key, const char* Name, const String& Default) {
    {
        TState& S = State();
        std::lock_guard<std::mutex> G(S.Lock);
        const auto It = S.Unsaved.find(String(Key) + "\\" + Name);
        if (It != S.Unsaved.end()) return It->second;
    }
    // The last byte stays zero, so the buffer always ends in a terminator.
    char Buffer[1024] = {};
    DWORD Size = sizeof Buffer - 1, Type = 0;
    if (ZynRegQueryKeyValue(HKEY_CURRENT_USER, Key, Name, &Type, reinterpret_cast<Byte*>(Buffer),
                            &Size) != ERROR_SUCCESS)
        return Default;
    // A 4-byte REG_DWORD is turned into decimal text, so 900 stored as a number reads the same as
    // the string "900".
    if (Type == REG_DWORD && Size == 4) {
        DWORD V;
        std::memcpy(&V, Buffer, 4);
        return IntToStr(static_cast<Integer>(V));
    }
    return String(Buffer);
}

// With SPIF_UPDATEINIFILE the text goes to the registry as REG_SZ, including its terminator. Any
// unsaved override is then dropped so that ReadText sees the saved value. Without the flag, the
// value lives only in this process.
bool WriteText(const char* Key, const char* Name, const String& Value, UINT WinIni) {
    if (WinIni & SPIF_UPDATEINIFILE) {
        if (RegSetKeyValue(HKEY_CURRENT_USER, Key, Name, REG_SZ, Value.c_str(),
                           static_cast<DWORD>(Value.size() + 1)) != ERROR_SUCCESS)
            return false;
        TState& S = State();
        std::lock_guard<std::mutex> G(S.Lock);
        S.Unsaved.erase(String(Key) + "\\" + Name);
        return true;
    }
    TState& S = State();
    std::lock_guard<std::mutex> G(S.Lock);
    S.Unsaved[String(Key) + "\\" + Name] = Value;
    return true;
}

void Announce(UINT Action, UINT WinIni) {
    if (WinIni & SPIF_SENDCHANGE) ZynBroadcast(WM_SETTINGCHANGE, Action, 0, 2000);
}

// IsGet is written only when an entry is found.
const TSetting* FindSetting(UINT Action, bool& IsGet) {
    for (const TSetting& S : Settings) {
        if (S.Get == Action || S.Set == Action) {
            IsGet = S.Get == Action;
            return &S;
        }
    }
    return nullptr;
}

BOOL Fail(DWORD Error) {
    SetLastError(Error);
    return FALSE;
}

// ANIMATIONINFO is checked before branching because both the get and the set of animation read it
// through pvParam.
BOOL Setting(const TSetting& S, bool IsGet, UINT uiParam, void* pvParam, UINT WinIni) {
    const bool Animation = S.Get == SPI_GETANIMATION;
    auto* Info = static_cast<ANIMATIONINFO*>(pvParam);
    if (Animation && (!Info || Info->cbSize != ANIMATIONINFO_SIZE)) return Fail(ERROR_INVALID_PARAMETER);
    if (IsGet) {
        if (!pvParam) return Fail(ERROR_INVALID_PARAMETER);
        // Unset ScreenSaveTimeOut gives "900", which parses to 900. Text that is not a number
        // falls back to the default.
        const int Value = StrToIntDef(ReadText(S.Key, S.Name, IntToStr(S.Default)), S.Default);
        if (Animation)
            Info->iMinAnimate = Value != 0;
        else if (S.Kind == kBool)
            *static_cast<BOOL*>(pvParam) = Value != 0 ? TRUE : FALSE;
        else
            *static_cast<int*>(pvParam) = Value;
        return TRUE;
    }
    // Booleans are stored as "1" or "0", so SPI_SETBEEP with uiParam 5 stores "1".
    const int Value = Animation ? (Info->iMinAnimate != 0) : static_cast<int>(uiParam);
    const String Text = S.Kind == kBool ? String(Value ? "1" : "0") : IntToStr(Value);
    if (!WriteText(S.Key, S.Name, Text, WinIni)) return Fail(ERROR_ACCESS_DENIED);
    Announce(S.Set, WinIni);
    return TRUE;
}

// Reads a BMP file into a wallpaper; false with the error set when it is none.
bool LoadWallpaper(const String& FileName, TWallpaper& Out) {
    std::ifstream In(FileName, std::ios::binary);
    if (!In) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    // The whole file is read into memory before parsing.
    const std::vector<Byte> Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    String Error;
    HBITMAP Bitmap = ZynReadBMP(Bytes.data(), Bytes.size(), Error);
    if (!Bitmap) {
        SetLastError(ERROR_BAD_FORMAT);
        return false;
    }
    const auto Surface = GdiDetail::SurfaceOf(Bitmap);
    Out.Width = Surface->Width;
    Out.Height = Surface->Height;
    // Each row copies Width*4 bytes, one 32-bit value per pixel, from the surface.
    Out.Pixels.resize(static_cast<size_t>(Out.Width) * Out.Height);
    for (int Y = 0; Y < Out.Height; ++Y)
        std::memcpy(&Out.Pixels[static_cast<size_t>(Y) * Out.Width], Surface->Row(Y),
                    static_cast<size_t>(Out.Width) * 4);
    DeleteObject(Bitmap);
    return true;
}

// The window lock is taken before the state lock, the same order used while the screen draws the
// wallpaper under the window lock. The repaint is made only after both locks are released.
void InstallWallpaper(TWallpaper Paper) {
    {
        std::lock_guard<std::mutex> W(UserDetail::Lock());
        TState& S = State();
        std::lock_guard<std::mutex> G(S.Lock);
        S.Wallpaper = std::move(Paper);
        S.WallpaperLoaded = true;
    }
    ZynRepaintScreen();
}

BOOL SetWallpaper(void* pvParam, UINT WinIni) {
    if (!pvParam) return Fail(ERROR_INVALID_PARAMETER);
    const String FileName = static_cast<const char*>(pvParam);
    TWallpaper Paper;
    // An empty name leaves Paper empty, which clears the wallpaper. The file is loaded before the
    // name is written, so a bad file leaves the stored name unchanged.
    if (!FileName.empty() && !LoadWallpaper(FileName, Paper)) return FALSE;
    // Any value other than "0" tiles the picture.
    Paper.Tiled = ReadText("Control Panel\\Desktop", "TileWallPaper", "1") != "0";
    if (!WriteText("Control Panel\\Desktop", "Wallpaper", FileName, WinIni)) return Fail(ERROR_ACCESS_DENIED);
    InstallWallpaper(std::move(Paper));
    Announce(SPI_SETDESKWALLPAPER, WinIni);
    return TRUE;
}

BOOL GetWallpaper(UINT Size, void* pvParam) {
    if (!pvParam || Size == 0) return Fail(ERROR_INVALID_PARAMETER);
    const String Name = ReadText("Control Panel\\Desktop", "Wallpaper", "");
    // Size must count the terminator, so "a.bmp" needs 6 bytes.
    if (Name.size() + 1 > Size) return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(pvParam, Name.c_str(), Name.size() + 1);
    return TRUE;
}

}  // namespace

// Table settings are tried first. Of the other actions, only the two wallpaper actions are
// handled.
BOOL SystemParametersInfo(UINT uiAction, UINT uiParam, void* pvParam, UINT fWinIni) {
    bool IsGet = false;
    if (const TSetting* S = FindSetting(uiAction, IsGet)) return Setting(*S, IsGet, uiParam, pvParam, fWinIni);
    switch (uiAction) {
        case SPI_SETDESKWALLPAPER:
            return SetWallpaper(pvParam, fWinIni);
        case SPI_GETDESKWALLPAPER:
            return GetWallpaper(uiParam, pvParam);
        default:
            return Fail(ERROR_INVALID_PARAMETER);
    }
}

BOOL PaintDesktop(HDC hdc) {
    RECT Area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    HBRUSH Background = CreateSolidBrush(GetSysColor(COLOR_BACKGROUND));
    FillRect(hdc, &Area, Background);
    DeleteObject(Background);
    TWallpaper Paper;
    {
        TState& S = State();
        std::lock_guard<std::mutex> G(S.Lock);
        // The wallpaper is copied so the drawing below runs without holding the state lock.
        Paper = S.Wallpaper;
    }
    if (Paper.Pixels.empty()) return TRUE;
    BITMAPINFO Info{};
    Info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    Info.bmiHeader.biWidth = Paper.Width;
    // A negative height makes a top-down DIB, matching the row order of Pixels.
    Info.bmiHeader.biHeight = -Paper.Height;
    Info.bmiHeader.biPlanes = 1;
    Info.bmiHeader.biBitCount = 32;
    void* Bits = nullptr;
    HBITMAP Picture = CreateDIBSection(hdc, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
    if (!Picture) return FALSE;
    std::memcpy(Bits, Paper.Pixels.data(), Paper.Pixels.size() * 4);
    HDC Memory = CreateCompatibleDC(hdc);
    HGDIOBJ Old = SelectObject(Memory, Picture);
    if (Paper.Tiled) {
        // Tiles start at the screen's corner. An 800-pixel-wide screen with a 300-pixel picture
        // draws at X = 0, 300 and 600.
        for (int Y = 0; Y < Area.bottom; Y += Paper.Height)
            for (int X = 0; X < Area.right; X += Paper.Width)
                BitBlt(hdc, X, Y, Paper.Width, Paper.Height, Memory, 0, 0, SRCCOPY);
    } else {
        // A picture larger than the screen gets a negative offset and is clipped on both sides.
        BitBlt(hdc, (Area.right - Paper.Width) / 2, (Area.bottom - Paper.Height) / 2, Paper.Width,
               Paper.Height, Memory, 0, 0, SRCCOPY);
    }
    SelectObject(Memory, Old);
    DeleteDC(Memory);
    DeleteObject(Picture);
    return TRUE;
}

// Only the overrides held by this process and the wallpaper are reset. The registry is not
// touched.
void ZynResetSystemParameters() {
    {
        TState& S = State();
        std::lock_guard<std::mutex> G(S.Lock);
        S.Unsaved.clear();
    }
    InstallWallpaper(TWallpaper{});
}

namespace UserDetail {

// Called with the window lock held.
void PaintWallpaperLocked(GdiDetail::TSurface& Screen, const std::vector<RECT>& Areas) {
    TState& S = State();
    std::lock_guard<std::mutex> G(S.Lock);
    const TWallpaper& P = S.Wallpaper;
    if (P.Pixels.empty()) return;
    // Centred: the picture's top-left corner; tiled: the pattern starts at the screen's corner.
    const int Left = P.Tiled ? 0 : (Screen.Width - P.Width) / 2;
    const int Top = P.Tiled ? 0 : (Screen.Height - P.Height) / 2;
    for (const RECT& R : Areas)
        for (int Y = std::max<int>(R.top, 0); Y < std::min<int>(R.bottom, Screen.Height); ++Y) {
            uint32_t* Row = Screen.Row(Y);
            for (int X = std::max<int>(R.left, 0); X < std::min<int>(R.right, Screen.Width); ++X) {
                // For a centred 200-pixel picture on an 800-pixel screen, Left is 300, so X = 300
                // maps to Px = 0. When tiled, Left and Top are 0 and X and Y are at least 0, so
                // the remainders below are never negative.
                int Px = X - Left, Py = Y - Top;
                if (P.Tiled) {
                    Px %= P.Width;
                    Py %= P.Height;
                } else if (Px < 0 || Py < 0 || Px >= P.Width || Py >= P.Height) {
                    continue;
                }
                Row[X] = P.Pixels[static_cast<size_t>(Py) * P.Width + Px];
            }
        }
}

}  // namespace UserDetail
