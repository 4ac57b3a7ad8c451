// Wave sounds for tests: a sound with a recognisable pattern, and the WAV files the sound
// device's sink wrote.
#pragma once

#include <string>

#include "platform/win32/sound.h"
#include "tests/helpers/filetext.h"

// Frames of a rising byte pattern, so that any slice of the sound shows where it came from.
inline TZynWave PatternWave(DWORD Rate, Word Channels, double Milliseconds) {
    TZynWave W;
    W.SamplesPerSec = Rate;
    W.Channels = Channels;
    W.BitsPerSample = 16;
    const size_t Frames = static_cast<size_t>(Rate * Milliseconds / 1000.0);
    W.Data.resize(Frames * W.BlockAlign());
    for (size_t I = 0; I < W.Data.size(); ++I) W.Data[I] = static_cast<Byte>(I * 7 + I / 251);
    return W;
}

// The sound the sink wrote for a played sound: parsed back from its WAV file.
inline TZynWave SinkWave(const TZynPlayedSound& Played) {
    const std::string Bytes = FileText(Played.SinkFile);
    TZynWave W;
    ZynParseWave(Bytes.data(), Bytes.size(), W);
    return W;
}
