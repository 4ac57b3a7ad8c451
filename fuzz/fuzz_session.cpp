// Feeds arbitrary bytes to the readers of what other processes of the desktop session wrote
// (the hot-key, tray, session-end and display files of the session folder) and to the key
// combination and display mode texts zyndesk reads from its command line. Nothing may crash,
// and a display mode taken from the session must be one a screen can be made for.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "platform/win32/display.h"
#include "platform/win32/session.h"

namespace {

const std::string& Folder() {
    static const std::string Path = [] {
        char Name[] = "/tmp/zyn-fuzz-session-XXXXXX";
        if (!mkdtemp(Name)) abort();
        setenv("ZYN_SESSION", Name, 1);
        return std::string(Name);
    }();
    return Path;
}

void Write(const char* Name, const std::string& Text) {
    std::ofstream(Folder() + "/" + Name, std::ios::binary | std::ios::trunc) << Text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size == 0) return 0;
    const std::string Text(reinterpret_cast<const char*>(Data) + 1, Size - 1);
    Folder();
    switch (Data[0] % 6) {
        case 0: {
            UINT Mods = 0, Key = 0;
            if (ZynParseKeyCombination(Text, Mods, Key)) ZynKeyCombinationText(Mods, Key);
            break;
        }
        case 1: {
            TZynDisplayMode M;
            if (ZynParseDisplayMode(Text, M)) ZynDisplayModeText(M);
            break;
        }
        case 2:
            Write("hotkeys", Text);
            ZynHotKeys();
            break;
        case 3:
            Write("tray", Text);
            ZynTrayIcons();
            break;
        case 4:
            Write("ends", Text);
            ZynSessionEnds();
            break;
        case 5: {
            Write("display", Text);
            Write("display-modes", Text);
            const TZynDisplayMode M = ZynCurrentDisplayMode();
            if (M.Width == 0 || M.Width > 16384 || M.Height == 0 || M.Height > 16384) abort();
            for (const auto& Mode : ZynDisplayModes())
                if (Mode.Width == 0 || Mode.Width > 16384) abort();
            break;
        }
    }
    return 0;
}
