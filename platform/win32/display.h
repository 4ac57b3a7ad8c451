// The display device of the desktop session: a list of modes (size, colour depth, refresh
// rate), the mode in use (it sets the screen metrics and the virtual screen's size in every
// process of the session) and the mode stored in the registry. Some modes can be made to need
// a restart or to fail, as real hardware would; a change is broadcast as WM_DISPLAYCHANGE
// (wParam the bits per pixel, lParam MAKELPARAM(width, height)).
#pragma once

#include <vector>

#include "platform/rtl/types.h"
#include "platform/win32/user.h"

inline constexpr DWORD DM_BITSPERPEL = 0x00040000;
inline constexpr DWORD DM_PELSWIDTH = 0x00080000;
inline constexpr DWORD DM_PELSHEIGHT = 0x00100000;
inline constexpr DWORD DM_DISPLAYFLAGS = 0x00200000;
inline constexpr DWORD DM_DISPLAYFREQUENCY = 0x00400000;

inline constexpr int CCHDEVICENAME = 32;
inline constexpr int CCHFORMNAME = 32;
// The size tag of the DEVMODE version this model writes; dmSize is set on every mode returned.
inline constexpr WORD DEVMODE_SIZE = 156;
// The display device's view of the record (the printer fields are kept as reserved room).
struct DEVMODE {
    char dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    LONG dmPositionX;
    LONG dmPositionY;
    DWORD dmDisplayOrientation;
    DWORD dmDisplayFixedOutput;
    SHORT dmColor;
    SHORT dmDuplex;
    SHORT dmYResolution;
    SHORT dmTTOption;
    SHORT dmCollate;
    char dmFormName[CCHFORMNAME];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
    DWORD dmPanningWidth;
    DWORD dmPanningHeight;
};

inline constexpr DWORD ENUM_CURRENT_SETTINGS = static_cast<DWORD>(-1);
inline constexpr DWORD ENUM_REGISTRY_SETTINGS = static_cast<DWORD>(-2);
// Mode iModeNum of the primary display (lpszDeviceName nullptr, "" or "DISPLAY"), the mode in
// use or the stored one. FALSE past the last mode or for another device.
BOOL EnumDisplaySettings(const char* lpszDeviceName, DWORD iModeNum, DEVMODE* lpDevMode);

inline constexpr DWORD CDS_UPDATEREGISTRY = 0x00000001;
inline constexpr DWORD CDS_TEST = 0x00000002;
inline constexpr DWORD CDS_FULLSCREEN = 0x00000004;
inline constexpr DWORD CDS_GLOBAL = 0x00000008;
inline constexpr DWORD CDS_SET_PRIMARY = 0x00000010;
inline constexpr DWORD CDS_RESET = 0x40000000;
inline constexpr DWORD CDS_NORESET = 0x10000000;

inline constexpr LONG DISP_CHANGE_SUCCESSFUL = 0;
inline constexpr LONG DISP_CHANGE_RESTART = 1;
inline constexpr LONG DISP_CHANGE_FAILED = -1;
inline constexpr LONG DISP_CHANGE_BADMODE = -2;
inline constexpr LONG DISP_CHANGE_NOTUPDATED = -3;
inline constexpr LONG DISP_CHANGE_BADFLAGS = -4;
inline constexpr LONG DISP_CHANGE_BADPARAM = -5;
// Switches to the mode that has the fields dmFields names (the others as now); nullptr goes
// back to the stored mode. CDS_UPDATEREGISTRY also stores it, CDS_TEST only checks it.
LONG ChangeDisplaySettings(DEVMODE* lpDevMode, DWORD dwFlags);

// ---------------------------------------------------------------------------------------------
// Control surface

// What switching to a mode does on this device.
enum TZynModeBehaviour { zmbSwitches, zmbNeedsRestart, zmbFails };
struct TZynDisplayMode {
    DWORD Width = 0;
    DWORD Height = 0;
    DWORD BitsPerPixel = 0;
    DWORD Frequency = 0;
    TZynModeBehaviour Behaviour = zmbSwitches;
};
// The device's modes, in the order EnumDisplaySettings lists them.
std::vector<TZynDisplayMode> ZynDisplayModes();
// Replaces the mode list for the whole session (an empty list brings the default list back).
void ZynSetDisplayModes(const std::vector<TZynDisplayMode>& Modes);
TZynDisplayMode ZynCurrentDisplayMode();
// When the registry cannot be written, a change with CDS_UPDATEREGISTRY switches but reports
// DISP_CHANGE_NOTUPDATED. For the whole session.
void ZynSetDisplayRegistryWritable(bool Writable);
// "1024x768x32@60" and the like (the frequency optional when parsing).
String ZynDisplayModeText(const TZynDisplayMode& Mode);
bool ZynParseDisplayMode(const String& Text, TZynDisplayMode& Mode);
