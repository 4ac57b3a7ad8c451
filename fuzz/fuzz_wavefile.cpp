// Feeds arbitrary bytes to the wave parser: it must read only inside the image, and a sound it
// accepts must be consistent (whole frames of a checked format) and survive writing and
// parsing again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/win32/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    // An exact-size copy, so that a read past the end is caught.
    std::vector<uint8_t> Image(Data, Data + Size);
    TZynWave Wave;
    if (!ZynParseWave(Image.data(), Image.size(), Wave)) return 0;
    if (Wave.BlockAlign() == 0 || Wave.Data.size() % Wave.BlockAlign() != 0) abort();
    const String Written = ZynWaveFile(Wave);
    TZynWave Again;
    if (!ZynParseWave(Written.data(), Written.size(), Again)) abort();
    if (Again.Data != Wave.Data || Again.Channels != Wave.Channels ||
        Again.SamplesPerSec != Wave.SamplesPerSec || Again.BitsPerSample != Wave.BitsPerSample)
        abort();
    return 0;
}
