// RIFF/WAVE PCM images: parsing with every field checked, and writing.
#include <algorithm>
#include <cstring>

#include "platform/win32/sound.h"

namespace {

// The sample format tags accepted. The extensible tag is only a wrapper: ReadFormat reads the real
// tag from its sub-format.
constexpr Word WAVE_FORMAT_PCM = 1;
constexpr Word WAVE_FORMAT_EXTENSIBLE = 0xFFFE;
// Highest sample rate ReadFormat accepts; a higher rate fails as "unsupported rate".
constexpr DWORD MaxRate = 384000;

// Reads four bytes low byte first. The top byte is widened to DWORD before the shift so a set top
// bit does not land in the sign of int; bytes 24 00 00 00 give 36.
DWORD Le32(const Byte* P) {
    return P[0] | (P[1] << 8) | (P[2] << 16) | (static_cast<DWORD>(P[3]) << 24);
}
Word Le16(const Byte* P) {
    return static_cast<Word>(P[0] | (P[1] << 8));
}
// Appends V low byte first, the inverse of Le32: 36 becomes 24 00 00 00.
void Put32(String& S, DWORD V) {
    for (int I = 0; I < 4; ++I) S.push_back(static_cast<char>((V >> (8 * I)) & 0xFF));
}
void Put16(String& S, Word V) {
    S.push_back(static_cast<char>(V & 0xFF));
    S.push_back(static_cast<char>(V >> 8));
}

// Stores the reason only when the caller asked for one, and returns false so callers can write
// "return Fail(...)".
bool Fail(String* Why, const char* Text) {
    if (Why) *Why = Text;
    return false;
}

// The format chunk: plain PCM, or the extensible form whose sub-format is PCM.
bool ReadFormat(const Byte* P, DWORD Size, TZynWave& Wave, String* Why) {
    // Sixteen bytes cover the tag, channels, rate, byte rate, block alignment and bits per sample.
    // The byte rate at offset 8 is read by nothing here.
    if (Size < 16) return Fail(Why, "format chunk too short");
    Word Tag = Le16(P);
    if (Tag == WAVE_FORMAT_EXTENSIBLE) {
        if (Size < 40) return Fail(Why, "extensible format chunk too short");
        // The sub-format GUID starts at offset 24 of the extensible chunk.
        Tag = Le16(P + 24);  // the first two bytes of the sub-format GUID
    }
    if (Tag != WAVE_FORMAT_PCM) return Fail(Why, "not PCM data");
    Wave.Channels = Le16(P + 2);
    Wave.SamplesPerSec = Le32(P + 4);
    const Word Align = Le16(P + 12);
    Wave.BitsPerSample = Le16(P + 14);
    if (Wave.Channels < 1 || Wave.Channels > 8) return Fail(Why, "unsupported channel count");
    if (Wave.SamplesPerSec < 1 || Wave.SamplesPerSec > MaxRate) return Fail(Why, "unsupported rate");
    if (Wave.BitsPerSample != 8 && Wave.BitsPerSample != 16 && Wave.BitsPerSample != 24 &&
        Wave.BitsPerSample != 32)
        return Fail(Why, "unsupported sample size");
    // The stored alignment must equal what BlockAlign() gives for the channel count and sample
    // size just read.
    if (Align != Wave.BlockAlign()) return Fail(Why, "block alignment does not fit the format");
    return true;
}

}  // namespace

double TZynWave::Milliseconds() const {
    // A zero rate or alignment gives 0 instead of dividing by zero. Only whole frames count: 88200
    // bytes at 44100 Hz with a BlockAlign() of 2 is 44100 frames, 1000 ms.
    if (!SamplesPerSec || !BlockAlign()) return 0;
    return static_cast<double>(Data.size() / BlockAlign()) * 1000.0 / SamplesPerSec;
}

bool ZynParseWave(const void* Image, size_t Size, TZynWave& Wave, String* Why) {
    // Reset first, so nothing from an earlier call survives in Wave.
    Wave = TZynWave{};
    const auto* P = static_cast<const Byte*>(Image);
    if (!P || Size < 12 || std::memcmp(P, "RIFF", 4) != 0 || std::memcmp(P + 8, "WAVE", 4) != 0)
        return Fail(Why, "not a RIFF/WAVE image");
    // The RIFF size bounds the image; bytes beyond it are not part of the sound.
    const size_t End = std::min<size_t>(Size, 8 + static_cast<size_t>(Le32(P + 4)));
    bool HaveFormat = false, HaveData = false;
    const Byte* Data = nullptr;
    size_t DataSize = 0;
    // A chunk needs its full 8-byte header inside End; shorter trailing bytes are ignored. Because
    // Pos + 8 <= End, the value End - Body below cannot wrap.
    for (size_t Pos = 12; Pos + 8 <= End;) {
        const Byte* Chunk = P + Pos;
        const size_t Body = Pos + 8;
        size_t ChunkSize = Le32(Chunk + 4);
        if (std::memcmp(Chunk, "data", 4) == 0) {
            if (HaveData) return Fail(Why, "two data chunks");
            // A data chunk longer than the image (a recording cut short) keeps what is there.
            ChunkSize = std::min(ChunkSize, End - Body);
            Data = P + Body;
            DataSize = ChunkSize;
            HaveData = true;
        } else if (ChunkSize > End - Body) {
            // Every other chunk, known or unknown, must lie wholly within the RIFF size.
            return Fail(Why, "chunk runs past the end of the image");
        } else if (std::memcmp(Chunk, "fmt ", 4) == 0) {
            if (HaveFormat) return Fail(Why, "two format chunks");
            // Unknown chunks such as "LIST" fall through and are only skipped.
            if (!ReadFormat(Chunk + 8, static_cast<DWORD>(ChunkSize), Wave, Why)) return false;
            HaveFormat = true;
        }
        // Odd-sized chunks are followed by one pad byte: a 5-byte chunk at Pos 12 leads to Pos 20
        // + 5 + 1 = 26.
        Pos = Body + ChunkSize + (ChunkSize & 1);
    }
    if (!HaveFormat) return Fail(Why, "no format chunk");
    if (!HaveData) return Fail(Why, "no data chunk");
    // Drops a trailing partial frame: 1003 bytes with a BlockAlign() of 4 keep 1000.
    DataSize -= DataSize % Wave.BlockAlign();
    Wave.Data.assign(Data, Data + DataSize);
    return true;
}

String ZynWaveFile(const TZynWave& Wave) {
    String S = "RIFF";
    // The RIFF size counts everything after its own 8 bytes: "WAVE" (4), the format chunk (8 + 16)
    // and the data header (8), 36 in all, plus the samples.
    Put32(S, static_cast<DWORD>(36 + Wave.Data.size()));
    S += "WAVEfmt ";
    Put32(S, 16);
    Put16(S, WAVE_FORMAT_PCM);
    Put16(S, Wave.Channels);
    Put32(S, Wave.SamplesPerSec);
    // Byte rate is rate times block alignment: 44100 Hz with a BlockAlign() of 4 gives 176400.
    Put32(S, Wave.SamplesPerSec * Wave.BlockAlign());
    Put16(S, Wave.BlockAlign());
    Put16(S, Wave.BitsPerSample);
    S += "data";
    Put32(S, static_cast<DWORD>(Wave.Data.size()));
    S.append(reinterpret_cast<const char*>(Wave.Data.data()), Wave.Data.size());
    return S;
}
