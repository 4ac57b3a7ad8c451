// The sound device of the OS model. System sounds are recorded, in order, so that a test or
// the desktop tool can see which sounds an application asked for.
//
// Wave sounds (sndPlaySound, PlaySound) are RIFF/WAVE PCM files or memory images. The device
// copies a sound when it is asked to play it, so the caller may free its memory at once, and
// plays it in real time on a thread of its own: a synchronous sound returns after its real
// duration, an asynchronous one replaces the sound that plays, a looped one repeats until it is
// stopped or replaced. What the device plays goes to its output: by default a WAV file per
// sound in the sink folder ($ZYN_SOUND_SINK, else <session>/sound), holding exactly the frames
// played (so a looped sound stopped early holds its repeats so far). A process started with
// ZYN_SOUND_DEVICE=alsa (or alsa:<device name>) plays on the system's sound card instead, and
// falls back to the WAV sink when the card cannot be had.
#pragma once

#include <vector>

#include "platform/rtl/types.h"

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

// sndPlaySound and PlaySound flags.
inline constexpr UINT SND_SYNC = 0x0000;
inline constexpr UINT SND_ASYNC = 0x0001;
inline constexpr UINT SND_NODEFAULT = 0x0002;
inline constexpr UINT SND_MEMORY = 0x0004;
inline constexpr UINT SND_LOOP = 0x0008;
inline constexpr UINT SND_NOSTOP = 0x0010;
inline constexpr UINT SND_PURGE = 0x0040;
inline constexpr UINT SND_FILENAME = 0x00020000;

// Plays a wave file (or, with SND_MEMORY, the wave image lpszSound points to); a null sound
// stops the one that plays. FALSE when the sound cannot be read or is not PCM wave data (the
// default system sound plays instead unless SND_NODEFAULT), or, with SND_NOSTOP, when another
// sound is playing. SND_LOOP takes effect only with SND_ASYNC.
BOOL sndPlaySound(const char* lpszSound, UINT fuSound);
// The same with a module argument (not used: sounds are files or memory images).
BOOL PlaySound(const char* pszSound, HMODULE hmod, DWORD fdwSound);

// A RIFF/WAVE PCM sound, checked: 1 to 8 channels, 8, 16, 24 or 32 bits, 1 Hz to 384 kHz, and
// the data cut to the bytes present and to whole frames.
struct TZynWave {
    Word Channels = 0;
    DWORD SamplesPerSec = 0;
    Word BitsPerSample = 0;
    std::vector<Byte> Data;
    Word BlockAlign() const { return static_cast<Word>(Channels * (BitsPerSample / 8)); }
    // The sound's length in milliseconds.
    double Milliseconds() const;
};
// Parses a wave image of Size bytes; false, with the reason in Why, when it is not one.
bool ZynParseWave(const void* Image, size_t Size, TZynWave& Wave, String* Why = nullptr);
// The WAV file bytes of a sound.
String ZynWaveFile(const TZynWave& Wave);

// Control surface: every wave sound the device was asked to play, oldest first, with what
// became of it.
struct TZynPlayedSound {
    String Source;       // the file name, or "memory"
    UINT Flags = 0;      // as the caller gave them
    Word Channels = 0;
    DWORD SamplesPerSec = 0;
    Word BitsPerSample = 0;
    DWORD DataBytes = 0;      // the bytes of one pass
    DWORD FramesPlayed = 0;   // frames sent to the output so far, repeats included
    bool Playing = false;
    bool Stopped = false;     // ended by a stop or by the next sound, not by its end
    String Output;            // "wav", or "alsa:<device>" for the sound card
    String SinkFile;          // the WAV file of the output, when the output is the WAV sink
};
std::vector<TZynPlayedSound> ZynPlayedSounds();
void ZynClearPlayedSounds();
// Whether a sound is playing now.
bool ZynSoundPlaying();
// The folder the WAV sink writes into (not created until a sound plays).
String ZynSoundSinkFolder();
