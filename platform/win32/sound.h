// The sound device of the OS model. System sounds are recorded, in order, so that a test or
// the desktop tool can see which sounds an application asked for.
#pragma once

#include <vector>

#include "platform/win32/windef.h"

inline constexpr UINT MB_OK = 0x00;
inline constexpr UINT MB_ICONHAND = 0x10;
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONEXCLAMATION = 0x30;
inline constexpr UINT MB_ICONASTERISK = 0x40;
inline constexpr UINT MB_ICONERROR = MB_ICONHAND;
inline constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr UINT MB_ICONSTOP = MB_ICONHAND;
// The simple beep of the speaker.
inline constexpr UINT MB_SPEAKER_BEEP = 0xFFFFFFFF;

// Plays the system sound of a message-box type.
BOOL MessageBeep(UINT uType);

// Control surface: the system sounds played so far in this process, oldest first.
std::vector<UINT> ZynPlayedSystemSounds();
void ZynClearPlayedSystemSounds();
