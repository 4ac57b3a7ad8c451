// Sound output to an ALSA device. The library is bound at run time, so that neither building
// nor running the suite needs it; only a process configured for it (ZYN_SOUND_DEVICE=alsa)
// ever loads it.
#include <dlfcn.h>

#include <mutex>

#include "platform/win32/sound_internal.h"

namespace SoundDetail {

namespace {

// The few entry points used, with the library's own numbers for its enumerations.
struct TAlsa {
    using Open = int (*)(void** Pcm, const char* Name, int Stream, int Mode);
    using SetParams = int (*)(void* Pcm, int Format, int Access, unsigned Channels, unsigned Rate,
                              int SoftResample, unsigned LatencyUs);
    using WriteI = long (*)(void* Pcm, const void* Buffer, unsigned long Frames);
    using Recover = int (*)(void* Pcm, int Err, int Silent);
    using Simple = int (*)(void* Pcm);
    Open PcmOpen = nullptr;
    SetParams PcmSetParams = nullptr;
    WriteI PcmWriteI = nullptr;
    Recover PcmRecover = nullptr;
    Simple PcmDrain = nullptr;
    Simple PcmDrop = nullptr;
    Simple PcmClose = nullptr;
    bool Loaded = false;
};

constexpr int StreamPlayback = 0;
constexpr int AccessRwInterleaved = 3;
constexpr int FormatU8 = 1, FormatS16Le = 2, FormatS32Le = 10, FormatS24_3Le = 32;

const TAlsa& Alsa() {
    static TAlsa A;
    static std::once_flag Once;
    std::call_once(Once, [] {
        void* Lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!Lib) return;
        auto Bind = [&](auto& Slot, const char* Name) {
            Slot = reinterpret_cast<std::remove_reference_t<decltype(Slot)>>(dlsym(Lib, Name));
            return Slot != nullptr;
        };
        A.Loaded = Bind(A.PcmOpen, "snd_pcm_open") && Bind(A.PcmSetParams, "snd_pcm_set_params") &&
                   Bind(A.PcmWriteI, "snd_pcm_writei") && Bind(A.PcmRecover, "snd_pcm_recover") &&
                   Bind(A.PcmDrain, "snd_pcm_drain") && Bind(A.PcmDrop, "snd_pcm_drop") &&
                   Bind(A.PcmClose, "snd_pcm_close");
    });
    return A;
}

int FormatOf(Word Bits) {
    switch (Bits) {
        case 8: return FormatU8;
        case 16: return FormatS16Le;
        case 24: return FormatS24_3Le;
        default: return FormatS32Le;
    }
}

class TAlsaOutput : public TSoundOutput {
public:
    TAlsaOutput(void* Pcm, String Device, size_t FrameBytes)
        : FPcm(Pcm), FDevice(std::move(Device)), FFrameBytes(FrameBytes) {}
    ~TAlsaOutput() override {
        if (FDiscard)
            Alsa().PcmDrop(FPcm);
        else
            Alsa().PcmDrain(FPcm);
        Alsa().PcmClose(FPcm);
    }
    void Write(const Byte* Data, size_t Count) override {
        unsigned long Frames = Count / FFrameBytes;
        while (Frames > 0) {
            const long N = Alsa().PcmWriteI(FPcm, Data, Frames);
            if (N < 0) {
                // An underrun (the player was late) is recovered; anything else drops the rest.
                if (Alsa().PcmRecover(FPcm, static_cast<int>(N), 1) < 0) return;
                continue;
            }
            Data += static_cast<size_t>(N) * FFrameBytes;
            Frames -= static_cast<unsigned long>(N);
        }
    }
    void Discard() override { FDiscard = true; }
    String Name() const override { return "alsa:" + FDevice; }

private:
    void* FPcm;
    String FDevice;
    size_t FFrameBytes;
    bool FDiscard = false;
};

}  // namespace

std::unique_ptr<TSoundOutput> OpenAlsaOutput(const String& Device, const TZynWave& Format) {
    const TAlsa& A = Alsa();
    if (!A.Loaded || !Format.BlockAlign()) return nullptr;
    void* Pcm = nullptr;
    if (A.PcmOpen(&Pcm, Device.c_str(), StreamPlayback, 0) < 0) return nullptr;
    // A tenth of a second of latency: the player feeds 20 ms slices as their time comes.
    if (A.PcmSetParams(Pcm, FormatOf(Format.BitsPerSample), AccessRwInterleaved, Format.Channels,
                       Format.SamplesPerSec, 1, 100000) < 0) {
        A.PcmClose(Pcm);
        return nullptr;
    }
    return std::make_unique<TAlsaOutput>(Pcm, Device, Format.BlockAlign());
}

}  // namespace SoundDetail
