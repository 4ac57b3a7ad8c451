// Feeds arbitrary bytes to the ICO reader: an icon or an error message, never a crash, an out
// of bounds read or a leak. An icon it returns is drawn, written back and read again.
#include <cstddef>
#include <cstdint>

#include "platform/win32/bitmapfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    String Error;
    HICON I = ZynReadICO(Data, Size, Error);
    if (!I) {
        if (Error.empty()) __builtin_trap();
        return 0;
    }
    HDC DC = CreateCompatibleDC(nullptr);
    HBITMAP B = CreateBitmap(16, 16, 1, 32, nullptr);
    HGDIOBJ Old = SelectObject(DC, B);
    DrawIconEx(DC, 0, 0, I, 16, 16, 0, nullptr, DI_NORMAL);
    SelectObject(DC, Old);
    DeleteObject(B);
    DeleteDC(DC);
    const auto Again = ZynWriteICO(I);
    HICON J = ZynReadICO(Again.data(), Again.size(), Error);
    if (!J) __builtin_trap();
    DestroyIcon(J);
    DestroyIcon(I);
    return 0;
}
