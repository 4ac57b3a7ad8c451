// System settings of the user's desktop behind SystemParametersInfo. A setting lives in the
// user's registry ("Control Panel\..." of HKEY_CURRENT_USER) when written with
// SPIF_UPDATEINIFILE, which every process of the user then reads; written without it, the
// change holds for this process only. SPIF_SENDCHANGE broadcasts WM_SETTINGCHANGE (wParam the
// action) to every top-level window of the session.
//
// The wallpaper is a BMP file drawn on the virtual screen's desktop wherever no window covers
// it, tiled from the top-left corner or centred, as "TileWallPaper" of "Control Panel\Desktop"
// says when it is set.
#pragma once

#include "platform/rtl/types.h"
#include "platform/win32/gdi.h"
#include "platform/win32/kernel.h"

inline constexpr UINT SPI_GETBEEP = 1;
inline constexpr UINT SPI_SETBEEP = 2;
inline constexpr UINT SPI_GETSCREENSAVETIMEOUT = 14;
inline constexpr UINT SPI_SETSCREENSAVETIMEOUT = 15;
inline constexpr UINT SPI_GETSCREENSAVEACTIVE = 16;
inline constexpr UINT SPI_SETSCREENSAVEACTIVE = 17;
inline constexpr UINT SPI_SETDESKWALLPAPER = 20;
inline constexpr UINT SPI_SETDRAGFULLWINDOWS = 37;
inline constexpr UINT SPI_GETDRAGFULLWINDOWS = 38;
inline constexpr UINT SPI_GETANIMATION = 72;
inline constexpr UINT SPI_SETANIMATION = 73;
inline constexpr UINT SPI_GETFONTSMOOTHING = 74;
inline constexpr UINT SPI_SETFONTSMOOTHING = 75;
inline constexpr UINT SPI_GETWINDOWSEXTENSION = 92;
inline constexpr UINT SPI_GETSNAPTODEFBUTTON = 95;
inline constexpr UINT SPI_SETSNAPTODEFBUTTON = 96;
inline constexpr UINT SPI_GETDESKWALLPAPER = 115;

inline constexpr UINT SPIF_UPDATEINIFILE = 1;
inline constexpr UINT SPIF_SENDCHANGE = 2;

// Version tag 8 in cbSize.
inline constexpr UINT ANIMATIONINFO_SIZE = 8;
struct ANIMATIONINFO {
    UINT cbSize;
    int iMinAnimate;
};

// Getters write through pvParam (BOOL* or int*, ANIMATIONINFO*, a text buffer of uiParam
// characters); setters take the value in uiParam (ANIMATIONINFO* or the file name in pvParam).
// FALSE with ERROR_INVALID_PARAMETER for an unknown action or a bad parameter;
// SPI_SETDESKWALLPAPER fails with ERROR_FILE_NOT_FOUND or ERROR_BAD_FORMAT, changing nothing,
// when the file is not a readable BMP (an empty name removes the wallpaper).
// SPI_GETWINDOWSEXTENSION fails: the extension pack belongs to another family of the system.
BOOL SystemParametersInfo(UINT uiAction, UINT uiParam, void* pvParam, UINT fWinIni);

// Paints the desktop's look (its colour and the wallpaper) into a DC whose origin is the
// screen's top-left corner, as the desktop window of a shell does.
BOOL PaintDesktop(HDC hdc);

// Control surface: forgets this process's unsaved settings and the wallpaper it holds, so the
// next reads come from the registry again.
void ZynResetSystemParameters();
