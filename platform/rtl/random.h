// The class library's pseudo-random numbers: one process-wide linear congruential generator
// whose state is RandSeed. Setting RandSeed repeats a sequence; Randomize seeds it from the
// clock. Not for cryptography, and not synchronised between threads (as in the class library).
#pragma once

#include "platform/rtl/types.h"

extern Integer RandSeed;

void Randomize();
Extended Random();                                // 0 <= result < 1
Integer Random(Integer Range);                    // 0 <= result < Range; 0 when Range <= 0
Integer RandomRange(Integer AFrom, Integer ATo);  // between the two, the larger excluded
