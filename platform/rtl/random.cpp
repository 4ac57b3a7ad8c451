/*
 * Each draw advances the shared RandSeed by one 32-bit multiply-add step and scales the new state:
 * Random() divides it by 2^32, and Random(Range) keeps the high 32 bits of State times Range.
 */
#include "platform/rtl/random.h"

#include <chrono>

Integer RandSeed = 0;

namespace {

// One step of the generator; the new state as an unsigned 32-bit number.
uint32_t NextState() {
    uint32_t S = static_cast<uint32_t>(RandSeed) * 0x08088405u + 1u;
    RandSeed = static_cast<Integer>(S);
    return S;
}

}  // namespace

void Randomize() {
    auto Now = std::chrono::system_clock::now().time_since_epoch();
    auto Ticks = std::chrono::duration_cast<std::chrono::microseconds>(Now).count();
    RandSeed = static_cast<Integer>(static_cast<uint32_t>(Ticks ^ (Ticks >> 32)));
}

Extended Random() {
    return NextState() / 4294967296.0;
}

Integer Random(Integer Range) {
    if (Range <= 0) return 0;
    // The high half of the 64-bit product spreads the state over 0..Range-1: state 2^31 with Range
    // 10 gives 5.
    return static_cast<Integer>(
        (static_cast<uint64_t>(NextState()) * static_cast<uint32_t>(Range)) >> 32);
}

Integer RandomRange(Integer AFrom, Integer ATo) {
    if (AFrom > ATo) return Random(AFrom - ATo) + ATo;
    return Random(ATo - AFrom) + AFrom;
}
