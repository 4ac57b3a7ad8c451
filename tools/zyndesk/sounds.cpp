// zyndesk sounds: what the session's programs played through the sound device's WAV sink.
#include <algorithm>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "platform/rtl/files.h"
#include "platform/win32/sound.h"
#include "tools/zyndesk/zyndesk.h"

namespace {

// Implements the zyndesk "sounds" command. It lists the .wav files in the sound sink folder, sorts
// their names, reads each file whole into memory and parses it with ZynParseWave. For each file it
// prints the name, rate, channels, bits per sample, the frame count (data bytes divided by the
// block alignment) and the length in seconds with three decimals. A file that does not parse is
// skipped without a message.
int Sounds(const TZynDeskArgs& Args) {
    if (!Args.empty()) return ZynDeskUsage("sounds", "takes no arguments");
    const String Folder = IncludeTrailingPathDelimiter(ZynSoundSinkFolder());
    std::vector<String> Names;
    TSearchRec F;
    // FindFirst returns 0 only when at least one file matched, and only then is the search closed.
    if (FindFirst(Folder + "*.wav", faAnyFile, F) == 0) {
        do Names.push_back(F.Name);
        while (FindNext(F) == 0);
        FindClose(F);
    }
    // Names are sorted as plain strings, so the listing order does not depend on the order of the
    // directory search.
    std::sort(Names.begin(), Names.end());
    for (const String& Name : Names) {
        std::ifstream In(Folder + Name, std::ios::binary);
        std::stringstream Bytes;
        Bytes << In.rdbuf();
        const std::string Image = Bytes.str();
        TZynWave W;
        if (!ZynParseWave(Image.data(), Image.size(), W)) continue;  // still being written
        std::cout << Name << "\t" << W.SamplesPerSec << "\t" << W.Channels << "\t" << W.BitsPerSample
                  << "\t" << W.Data.size() / W.BlockAlign() << "\t" << std::fixed
                  << std::setprecision(3) << W.Milliseconds() / 1000.0 << "\n";
    }
    return ExitDone;
}

const TZynDeskCommands Commands{
    {"sounds", "", "the sounds played in this session",
     "Lists the sounds the session's programs played into the sound device's WAV sink, one WAV\n"
     "file each (sound-PROCESS-NUMBER.wav), with the rate, the channels, the bits per sample,\n"
     "the frames played (repeats included) and the seconds.\n",
     Sounds},
};

}  // namespace
