// Feeds arbitrary bytes to the BMP reader: it must answer with a bitmap or an error message,
// never crash, read out of bounds or leak. A bitmap it returns is written back and read again.
#include <cstddef>
#include <cstdint>

#include "platform/win32/bitmapfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    String Error;
    HBITMAP B = ZynReadBMP(Data, Size, Error);
    if (!B) {
        if (Error.empty()) __builtin_trap();
        return 0;
    }
    const auto Again = ZynWriteBMP(B, 32);
    HBITMAP C = ZynReadBMP(Again.data(), Again.size(), Error);
    if (!C) __builtin_trap();
    DeleteObject(C);
    DeleteObject(B);
    return 0;
}
