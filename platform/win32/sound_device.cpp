// The wave sound device: one player thread for the sound that plays, feeding the output in
// real time, and the record of every sound asked for.
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/rtl/files.h"
#include "platform/win32/session.h"
#include "platform/win32/sound.h"
#include "platform/win32/sound_internal.h"

namespace {

using Clock = std::chrono::steady_clock;
using SoundDetail::TSoundOutput;

// The WAV sink: a WAV file whose header sizes are set when the sound ends.
class TWavSink : public TSoundOutput {
public:
    // The header is written from the format with no data, so both of its size fields stay zero
    // until the destructor patches them; when fopen fails, the sink silently drops every write.
    TWavSink(const String& Name, const TZynWave& Format) : FName(Name) {
        FFile = std::fopen(Name.c_str(), "wb");
        TZynWave Header = Format;
        Header.Data.clear();
        const String Bytes = ZynWaveFile(Header);
        if (FFile) std::fwrite(Bytes.data(), 1, Bytes.size(), FFile);
    }
    ~TWavSink() override {
        if (!FFile) return;
        // RIFF size, then the data chunk's size.
        const DWORD Sizes[2] = {36 + FBytes, FBytes};
        // Each size goes in as four little-endian bytes; these offsets and the 36 fit a 44-byte
        // header with the data chunk last, so 1000 data bytes give a RIFF size of 1036 in a file
        // of 1044.
        const long Offsets[2] = {4, 40};
        for (int I = 0; I < 2; ++I) {
            Byte Le[4];
            for (int B = 0; B < 4; ++B) Le[B] = static_cast<Byte>(Sizes[I] >> (8 * B));
            std::fseek(FFile, Offsets[I], SEEK_SET);
            std::fwrite(Le, 1, 4, FFile);
        }
        std::fclose(FFile);
    }
    void Write(const Byte* Data, size_t Count) override {
        // Only a complete write is counted, so the patched sizes can never exceed what the file
        // holds.
        if (FFile && std::fwrite(Data, 1, Count, FFile) == Count) FBytes += static_cast<DWORD>(Count);
    }
    String Name() const override { return "wav"; }
    const String& FileName() const { return FName; }

private:
    String FName;
    std::FILE* FFile = nullptr;
    DWORD FBytes = 0;
};

// Shared by Play, StopCurrent and the player thread; Record is the index of the sound's entry in
// FRecords, and Done is set under FLock by the thread once its output is closed.
struct TPlayer {
    TZynWave Wave;
    bool Loop = false;
    size_t Record = 0;
    bool Stop = false;  // under the device lock
    bool Done = false;
    std::thread Thread;
};

class TDevice {
public:
    ~TDevice() { StopCurrent(); }

    // FCallLock makes plays and stops take turns; the old sound is stopped and joined before the
    // new record and player are made current.
    BOOL Play(TZynWave Wave, const String& Source, UINT Flags) {
        std::unique_lock<std::mutex> Call(FCallLock);
        if (Flags & SND_NOSTOP) {
            std::lock_guard<std::mutex> G(FLock);
            if (FCurrent && !FCurrent->Done) return FALSE;
        }
        StopCurrent();
        auto P = std::make_shared<TPlayer>();
        // SND_LOOP without SND_ASYNC plays one pass, since a synchronous caller would otherwise
        // never return.
        P->Loop = (Flags & SND_ASYNC) && (Flags & SND_LOOP);
        {
            std::lock_guard<std::mutex> G(FLock);
            TZynPlayedSound R;
            R.Source = Source;
            R.Flags = Flags;
            R.Channels = Wave.Channels;
            R.SamplesPerSec = Wave.SamplesPerSec;
            R.BitsPerSample = Wave.BitsPerSample;
            R.DataBytes = static_cast<DWORD>(Wave.Data.size());
            R.Playing = true;
            P->Record = FRecords.size();
            FRecords.push_back(R);
            P->Wave = std::move(Wave);
            FCurrent = P;
        }
        // The lambda holds its own shared_ptr, so the player outlives StopCurrent moving it out of
        // FCurrent.
        P->Thread = std::thread([this, P] { Run(*P); });
        // A synchronous caller waits for its sound without holding up a stop from elsewhere.
        Call.unlock();
        if (!(Flags & SND_ASYNC)) {
            std::unique_lock<std::mutex> G(FLock);
            // A stop from another thread also ends this wait, because the stopped player still
            // sets Done and notifies.
            FWake.wait(G, [&] { return P->Done; });
        }
        return TRUE;
    }

    void Stop() {
        std::lock_guard<std::mutex> Call(FCallLock);
        StopCurrent();
    }

    std::vector<TZynPlayedSound> Records() {
        std::lock_guard<std::mutex> G(FLock);
        return FRecords;
    }
    void ClearRecords() {
        std::lock_guard<std::mutex> G(FLock);
        // The record of a sound still playing stays, so that its player can update it.
        if (FCurrent && !FCurrent->Done) return;
        FRecords.clear();
    }
    bool Playing() {
        std::lock_guard<std::mutex> G(FLock);
        return FCurrent && !FCurrent->Done;
    }

private:
    void StopCurrent() {
        std::shared_ptr<TPlayer> Old;
        {
            std::lock_guard<std::mutex> G(FLock);
            Old = std::move(FCurrent);
            // The flag is set under FLock and followed by notify_all so the player's wait_until
            // returns at once; the join happens outside the lock because the player needs FLock to
            // finish.
            if (Old) Old->Stop = true;
        }
        FWake.notify_all();
        if (Old && Old->Thread.joinable()) Old->Thread.join();
    }

    // The sound card when the process is configured for one and it takes the sound, else the
    // WAV sink.
    std::unique_ptr<TSoundOutput> OpenOutput(const TZynWave& Wave, size_t Record) {
        const char* Device = std::getenv("ZYN_SOUND_DEVICE");
        const String Chosen = Device ? Device : "";
        // The rfind at 0 is a prefix test: "alsa:hw:0" gives the device "hw:0", while "alsa" or a
        // bare "alsa:" gives "default".
        if (Chosen == "alsa" || Chosen.rfind("alsa:", 0) == 0) {
            const String Name = Chosen.size() > 5 ? Chosen.substr(5) : String("default");
            if (auto Card = SoundDetail::OpenAlsaOutput(Name, Wave)) return Card;
        }
        const String Folder = ZynSoundSinkFolder();
        ForceDirectories(Folder);
        char Name[64];
        // The name joins the process id and the 1-based record number padded to four digits: pid
        // 1234 and record 0 give "/sound-1234-0001.wav".
        std::snprintf(Name, sizeof Name, "/sound-%d-%04zu.wav", static_cast<int>(getpid()), Record + 1);
        return std::make_unique<TWavSink>(Folder + Name, Wave);
    }

    // Feeds the output a slice of 20 ms at a time, each when its time has come, so that the
    // output has received exactly what a listener would have heard so far.
    void Run(TPlayer& P) {
        const TZynWave& W = P.Wave;
        const size_t Align = W.BlockAlign();
        // A wave with no whole frame gives zero frames, so the loop below is skipped and the sound
        // ends at once with nothing written.
        const size_t PassFrames = Align ? W.Data.size() / Align : 0;
        // One fiftieth of the rate is 20 ms: 882 frames at 44100 Hz, and at least one frame for
        // rates under 50 Hz.
        const size_t Slice = std::max<size_t>(1, W.SamplesPerSec / 50);
        auto Sink = OpenOutput(W, P.Record);
        {
            std::lock_guard<std::mutex> G(FLock);
            FRecords[P.Record].Output = Sink->Name();
            if (auto* Wav = dynamic_cast<TWavSink*>(Sink.get())) FRecords[P.Record].SinkFile = Wav->FileName();
        }
        const auto Start = Clock::now();
        size_t Played = 0;
        bool Stopped = false;
        while (PassFrames) {
            // Pos wraps for a looped sound, and the slice is cut at the end of the pass so the
            // next one starts at frame 0: with 1000 frames and slices of 882, writes go 882, 118,
            // then 882 from the start.
            const size_t Pos = Played % PassFrames;
            if (!P.Loop && Played >= PassFrames) break;
            const size_t N = std::min(Slice, PassFrames - Pos);
            Sink->Write(W.Data.data() + Pos * Align, N * Align);
            Played += N;
            // The deadline comes from the start time and the total frames, not from the previous
            // slice, so delays do not add up over a long sound.
            const auto Due = Start + std::chrono::microseconds(static_cast<int64_t>(
                                         static_cast<double>(Played) * 1e6 / W.SamplesPerSec));
            std::unique_lock<std::mutex> G(FLock);
            FRecords[P.Record].FramesPlayed = static_cast<DWORD>(Played);
            // The predicate is true only when Stop was set, which ends playback; at the deadline
            // it is false and the next slice goes out.
            if (FWake.wait_until(G, Due, [&] { return P.Stop; })) {
                Stopped = true;
                break;
            }
        }
        // Marks the output as stopped, so the ALSA output drops its buffered frames instead of
        // draining them.
        if (Stopped) Sink->Discard();
        // The output is closed before Done is set, so the WAV header is complete or the card
        // released by the time a synchronous caller returns.
        Sink.reset();
        {
            std::lock_guard<std::mutex> G(FLock);
            FRecords[P.Record].Playing = false;
            FRecords[P.Record].Stopped = Stopped;
            P.Done = true;
        }
        FWake.notify_all();
    }

    std::mutex FCallLock;  // one play or stop at a time
    std::mutex FLock;      // the record and the current player
    std::condition_variable FWake;
    std::vector<TZynPlayedSound> FRecords;
    std::shared_ptr<TPlayer> FCurrent;
};

TDevice& Device() {
    static TDevice D;
    return D;
}

// The wave image at a caller's memory: its length is in its RIFF header.
bool ReadMemoryImage(const char* Image, TZynWave& Wave) {
    Byte Head[8];
    std::memcpy(Head, Image, 8);
    if (std::memcmp(Head, "RIFF", 4) != 0) return false;
    // The RIFF size counts the bytes after this 8-byte header, so the whole image is 8 plus this
    // value, refused beyond 1 GiB.
    const DWORD RiffSize = Head[4] | (Head[5] << 8) | (Head[6] << 16) | (static_cast<DWORD>(Head[7]) << 24);
    if (RiffSize > (1u << 30)) return false;
    return ZynParseWave(Image, 8 + static_cast<size_t>(RiffSize), Wave);
}

bool ReadFileImage(const String& Name, TZynWave& Wave) {
    std::FILE* F = std::fopen(Name.c_str(), "rb");
    if (!F) return false;
    std::vector<Byte> Bytes;
    Byte Buffer[65536];
    // The whole file is read in 64 KiB chunks before parsing.
    for (size_t N; (N = std::fread(Buffer, 1, sizeof Buffer, F)) > 0;)
        Bytes.insert(Bytes.end(), Buffer, Buffer + N);
    std::fclose(F);
    return ZynParseWave(Bytes.data(), Bytes.size(), Wave);
}

}  // namespace

String ZynSoundSinkFolder() {
    const char* Env = std::getenv("ZYN_SOUND_SINK");
    // The trailing delimiter is removed because the sink's file names already start with '/'.
    if (Env && *Env) return ExcludeTrailingPathDelimiter(Env);
    return ZynSessionFolder() + "/sound";
}

BOOL sndPlaySound(const char* lpszSound, UINT fuSound) {
    // A null sound or SND_PURGE only stops the current sound, and the call reports TRUE.
    if (!lpszSound || (fuSound & SND_PURGE)) {
        Device().Stop();
        return TRUE;
    }
    TZynWave Wave;
    const bool Memory = fuSound & SND_MEMORY;
    const bool Ok = Memory ? ReadMemoryImage(lpszSound, Wave) : ReadFileImage(lpszSound, Wave);
    if (!Ok) {
        // The default sound goes through MessageBeep, so it appears among the played system sounds
        // rather than the wave records.
        if (!(fuSound & SND_NODEFAULT)) MessageBeep(MB_OK);
        return FALSE;
    }
    return Device().Play(std::move(Wave), Memory ? String("memory") : String(lpszSound), fuSound);
}

BOOL PlaySound(const char* pszSound, HMODULE, DWORD fdwSound) {
    // Without SND_MEMORY the string is always read as a file name, so SND_FILENAME is cleared and
    // the module is ignored.
    return sndPlaySound(pszSound, fdwSound & ~SND_FILENAME);
}

std::vector<TZynPlayedSound> ZynPlayedSounds() {
    return Device().Records();
}

void ZynClearPlayedSounds() {
    Device().ClearRecords();
}

bool ZynSoundPlaying() {
    return Device().Playing();
}
