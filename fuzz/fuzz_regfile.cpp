// Feeds arbitrary text to the .reg file reader: it must answer with changes or ERegFileError,
// and every value it reads must come back the same when written out and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tools/zynreg/regfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    std::vector<TRegFileChange> Changes;
    try {
        Changes = ParseRegFile(String(reinterpret_cast<const char*>(Data), Size));
    } catch (const ERegFileError&) {
        return 0;
    }
    for (const TRegFileChange& C : Changes) {
        if (C.Kind != TRegFileChange::rcSetValue) continue;
        const String Text =
            "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n" + FormatRegValue(C.Name, C.Type, C.Data) + "\n";
        const auto Again = ParseRegFile(Text);
        if (Again.size() != 2 || Again[1].Name != C.Name || Again[1].Type != C.Type ||
            Again[1].Data != C.Data)
            abort();
    }
    return 0;
}
