// Feeds arbitrary bytes to the version-record reader, both as a whole file image (PE or ELF)
// and as a bare wide record: it must give a record or nothing, never crash or read out of
// bounds. A record it gives is walked with the lookups the detail components make.
#include <cstddef>
#include <cstdint>

#include "platform/win32/version.h"

namespace {

void Walk(const std::vector<Byte>& Record) {
    for (const String& Table : ZynVersionTables(Record.data()))
        if (Table.size() > Record.size()) __builtin_trap();
    static const char* const Paths[] = {"\\", "\\VarFileInfo\\Translation", "\\StringFileInfo",
                                        "\\StringFileInfo\\040904E4\\CompanyName",
                                        "\\StringFileInfo\\040904B0\\FileVersion", "\\a\\b\\c\\d"};
    for (const char* Path : Paths) {
        void* Value = nullptr;
        UINT Length = 0;
        if (VerQueryValue(Record.data(), Path, &Value, &Length)) {
            const auto* P = static_cast<const Byte*>(Value);
            if (P < Record.data() || P + Length > Record.data() + Record.size()) __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (const auto Record = ZynVersionRecordOf(Data, Size)) Walk(*Record);
    if (const auto Record = ZynConvertVersionRecord(Data, Size)) Walk(*Record);
    return 0;
}
