/*
 * Loads a file's version resource once into a byte buffer and builds the path prefix of the string
 * table that text lookups use. The constructor picks the language and code page from the
 * translation list. If no table exists under that name, it falls back to the first table in the
 * record. Text appends a key to the prefix. Fixed copies the fixed-size record. An empty buffer
 * stands for a file with no record, and it makes both lookups return nothing.
 */
#include "system/zynversionlookup.h"

#include <cstring>

#include "platform/rtl/strings.h"

namespace {

String Hex4(unsigned Value) {
    // Only the low 16 bits are used, printed as four hex digits. For example, 1033 gives "0409".
    return IntToHex(static_cast<Integer>(Value & 0xFFFF), 4);
}

}  // namespace

TZYNVersionRecord::TZYNVersionRecord(const String& FileName) {
    DWORD Handle = 0;
    const DWORD Size = GetFileVersionInfoSize(FileName.c_str(), &Handle);
    // A size of zero leaves FData empty, so Found is false and every lookup returns nothing.
    if (Size == 0) return;
    FData.resize(Size);
    if (!GetFileVersionInfo(FileName.c_str(), Handle, Size, FData.data())) {
        // A failed read empties the buffer again, so a half-filled record is never used.
        FData.clear();
        return;
    }
    // When the file has no translation list, these defaults make the prefix
    // "\StringFileInfo\04090000\".
    unsigned Language = 1033, CodePage = 0;
    void* Pairs = nullptr;
    UINT Length = 0;
    if (VerQueryValue(FData.data(), "\\VarFileInfo\\Translation", &Pairs, &Length)) {
        const auto* Words = static_cast<const Byte*>(Pairs);
        // Each pair is four bytes, a language and then a code page, each stored low byte first.
        // The loop stops at the first 1033, or else keeps the last pair. Trailing bytes that do
        // not make a full pair are ignored.
        for (UINT I = 0; I + 4 <= Length; I += 4) {
            Language = Words[I] | (Words[I + 1] << 8);
            CodePage = Words[I + 2] | (Words[I + 3] << 8);
            if (Language == 1033) break;
        }
    }
    FPrefix = "\\StringFileInfo\\" + Hex4(Language) + Hex4(CodePage) + "\\";
    // A table named otherwise than the translation list says still holds the file's texts:
    // the first table is read rather than none.
    void* Table = nullptr;
    // A table exists under the chosen name, so the prefix stays.
    if (VerQueryValue(FData.data(), FPrefix.c_str(), &Table, &Length)) return;
    const auto Tables = ZynVersionTables(FData.data());
    // When the record has no table at all, the prefix stays unchanged and every Text call returns
    // nothing.
    if (!Tables.empty()) FPrefix = "\\StringFileInfo\\" + Tables.front() + "\\";
}

std::optional<String> TZYNVersionRecord::Text(const String& Key) const {
    if (FData.empty()) return std::nullopt;
    void* Value = nullptr;
    UINT Length = 0;
    if (!VerQueryValue(FData.data(), (FPrefix + Key).c_str(), &Value, &Length)) return std::nullopt;
    // The value is copied up to its first zero byte.
    return String(static_cast<const char*>(Value));
}

std::optional<VS_FIXEDFILEINFO> TZYNVersionRecord::Fixed() const {
    void* Value = nullptr;
    UINT Length = 0;
    // A block shorter than the fixed record returns nothing, so memcpy never reads past the block.
    if (FData.empty() || !VerQueryValue(FData.data(), "\\", &Value, &Length) ||
        Length < sizeof(VS_FIXEDFILEINFO))
        return std::nullopt;
    VS_FIXEDFILEINFO Fixed;
    std::memcpy(&Fixed, Value, sizeof Fixed);
    return Fixed;
}
