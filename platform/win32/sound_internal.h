// The outputs of the sound device: where the frames it plays go.
#pragma once

#include <memory>

#include "platform/win32/sound.h"

namespace SoundDetail {

class TSoundOutput {
public:
    virtual ~TSoundOutput() = default;
    virtual void Write(const Byte* Data, size_t Count) = 0;
    // The sound was stopped: what is still queued need not be heard.
    virtual void Discard() {}
    // "wav" or "alsa:<device>".
    virtual String Name() const = 0;
};

// The system's sound card through ALSA (the library is loaded when first needed); nullptr
// when the library or the device cannot be had or refuses the format.
std::unique_ptr<TSoundOutput> OpenAlsaOutput(const String& Device, const TZynWave& Format);

}  // namespace SoundDetail
