// Built as C++23 (see platform/CMakeLists.txt) for resize_and_overwrite, the one way to size a
// string without clearing it; the string's layout is the same in every language mode.
#include <sys/mman.h>

#include <cstdint>

#include "platform/rtl/strings.h"

String LargeString(size_t Size) {
    String S;
    S.reserve(Size);  // not touched yet: the advice below still applies to its pages
    constexpr uintptr_t Huge = 2 << 20;
    const auto Start = reinterpret_cast<uintptr_t>(S.data());
    const uintptr_t Begin = (Start + Huge - 1) & ~(Huge - 1), End = (Start + Size) & ~(Huge - 1);
    if (End > Begin) madvise(reinterpret_cast<void*>(Begin), End - Begin, MADV_HUGEPAGE);
    S.resize_and_overwrite(Size, [](char*, size_t N) { return N; });
    return S;
}
