/*
 * Tests ZynParseWave on sound-file images and sndPlaySound against a sound device that keeps a
 * record of every play. Each record gives the source, flags, frames played, whether it was
 * stopped, and the output that got the samples; SinkWave reads those samples back. Tests write
 * files under HOME, poll ZynSoundPlaying until playback ends, and compare with sox when it is
 * installed. ZynClearPlayedSounds empties the play records between parts of a test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <thread>

#include "platform/win32/sound.h"
#include "tests/helpers/wavesound.h"
#include "tests/helpers/commandoutput.h"

namespace {

using Clock = std::chrono::steady_clock;

String Home() {
    // Files are written directly under the home directory, so a slash is added.
    return String(std::getenv("HOME")) + "/";
}

void WriteBytes(const String& Name, const std::string& Bytes) {
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is played.
    std::ofstream(Name, std::ios::binary) << Bytes;
}

double MillisecondsSince(Clock::time_point Start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - Start).count();
}

// Polls every 5 ms; false if a sound still plays after TimeoutMs.
bool WaitUntilStopped(int TimeoutMs) {
    const auto Start = Clock::now();
    while (ZynSoundPlaying())
        if (MillisecondsSince(Start) > TimeoutMs) return false;
        else std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return true;
}

// --- the wave format ---------------------------------------------------------------------------

TEST(WaveFile, ParsesPCMAndRefusesWhatIsNot) {
    // 8000 Hz, two channels, 10 ms: 80 frames of 2 * 2 bytes, 320 data bytes.
    const std::string Good = ZynWaveFile(PatternWave(8000, 2, 10));
    // Overwrites bytes of a copy at a header offset: 0 RIFF tag, 8 WAVE tag, 16 format chunk size,
    // 20 format code, 22 channels, 32 block alignment, 34 bits per sample.
    auto Patched = [&](size_t At, const std::string& Bytes) {
        std::string S = Good;
        S.replace(At, Bytes.size(), Bytes);
        return S;
    };
    struct TCase {
        const char* What;
        std::string Image;
        bool Ok;
        size_t DataBytes;
    } Cases[] = {
        {"plain PCM", Good, true, 320},
        {"data cut short keeps whole frames", Good.substr(0, Good.size() - 3), true, 316},
        {"bytes past the RIFF size are ignored", Good + "junk", true, 320},
        {"not RIFF", Patched(0, "RIFX"), false, 0},
        {"not WAVE", Patched(8, "AVI "), false, 0},
        {"not PCM", Patched(20, std::string("\x03\x00", 2)), false, 0},
        {"no channels", Patched(22, std::string("\x00\x00", 2)), false, 0},
        {"odd sample size", Patched(34, std::string("\x0C\x00", 2)), false, 0},
        {"block alignment off", Patched(32, std::string("\x03\x00", 2)), false, 0},
        {"format chunk runs past the end", Patched(16, std::string("\xFF\xFF\x00\x00", 4)), false, 0},
        {"no data chunk", Good.substr(0, 36), false, 0},
        {"too short", "RIFF", false, 0},
    };
    for (const auto& C : Cases) {
        TZynWave W;
        String Why;
        EXPECT_EQ(ZynParseWave(C.Image.data(), C.Image.size(), W, &Why), C.Ok) << C.What;
        if (C.Ok) {
            EXPECT_EQ(W.Data.size(), C.DataBytes) << C.What;
            EXPECT_EQ(W.SamplesPerSec, 8000u);
            EXPECT_EQ(W.Channels, 2);
        } else {
            // A refusal must also say why.
            EXPECT_FALSE(Why.empty()) << C.What;
        }
    }
}

// --- the device --------------------------------------------------------------------------------

TEST(SoundDevice, ASynchronousSoundLastsItsDurationAndReachesTheSink) {
    // 200 ms of mono at 8000 Hz is 1600 frames.
    const TZynWave W = PatternWave(8000, 1, 200);
    const String Name = Home() + "beep.wav";
    WriteBytes(Name, ZynWaveFile(W));
    const auto Start = Clock::now();
    EXPECT_TRUE(sndPlaySound(Name.c_str(), SND_SYNC | SND_NODEFAULT));
    // 195 leaves slack for clock granularity.
    EXPECT_GE(MillisecondsSince(Start), 195);
    EXPECT_FALSE(ZynSoundPlaying());
    const auto Played = ZynPlayedSounds();
    ASSERT_EQ(Played.size(), 1u);
    EXPECT_EQ(Played[0].Source, Name);
    // SND_SYNC is zero, so only SND_NODEFAULT is recorded.
    EXPECT_EQ(Played[0].Flags, SND_NODEFAULT);
    EXPECT_EQ(Played[0].FramesPlayed, 1600u);
    EXPECT_FALSE(Played[0].Stopped);
    EXPECT_EQ(Played[0].Output, "wav");
    EXPECT_EQ(SinkWave(Played[0]).Data, W.Data);

    // A missing or broken sound: the default sound unless the caller said no.
    ZynClearPlayedSystemSounds();
    EXPECT_FALSE(sndPlaySound((Home() + "missing.wav").c_str(), SND_NODEFAULT));
    EXPECT_TRUE(ZynPlayedSystemSounds().empty());
    // Without SND_NODEFAULT the MB_OK system sound plays, but no play record is added.
    EXPECT_FALSE(sndPlaySound((Home() + "missing.wav").c_str(), SND_ASYNC));
    EXPECT_EQ(ZynPlayedSystemSounds(), std::vector<UINT>{MB_OK});
    EXPECT_EQ(ZynPlayedSounds().size(), 1u);
}

TEST(SoundDevice, AnAsynchronousSoundReplacesTheOneThatPlays) {
    // The long sound lasts 5000 ms, 40000 frames at 8000 Hz.
    const std::string Long = ZynWaveFile(PatternWave(8000, 1, 5000));
    const std::string Short = ZynWaveFile(PatternWave(11025, 2, 100));
    const auto Start = Clock::now();
    ASSERT_TRUE(sndPlaySound(Long.data(), SND_ASYNC | SND_MEMORY | SND_NODEFAULT));
    EXPECT_LT(MillisecondsSince(Start), 100);
    EXPECT_TRUE(ZynSoundPlaying());
    // SND_NOSTOP leaves a playing sound alone.
    EXPECT_FALSE(sndPlaySound(Short.data(), SND_ASYNC | SND_MEMORY | SND_NOSTOP));
    // About 100 ms, some 800 frames, play before the replacement.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(sndPlaySound(Short.data(), SND_ASYNC | SND_MEMORY | SND_NODEFAULT));
    ASSERT_TRUE(WaitUntilStopped(2000));
    const auto Played = ZynPlayedSounds();
    ASSERT_EQ(Played.size(), 2u);
    EXPECT_TRUE(Played[0].Stopped);
    EXPECT_EQ(Played[0].Source, "memory");
    // 8000 frames is one second at 8000 Hz.
    EXPECT_LT(Played[0].FramesPlayed, 8000u);  // well short of its five seconds
    EXPECT_GT(Played[0].FramesPlayed, 0u);
    EXPECT_FALSE(Played[1].Stopped);
    // 11025 Hz for 100 ms is 1102.5 frames, cut to 1102.
    EXPECT_EQ(Played[1].FramesPlayed, 1102u);
    EXPECT_EQ(SinkWave(Played[1]).Channels, 2);
}

TEST(SoundDevice, ALoopedSoundRepeatsFromItsOwnCopyUntilStopped) {
    const TZynWave W = PatternWave(8000, 1, 50);
    // 50 ms at 8000 Hz: 400 frames, 800 bytes.
    const std::string Image = ZynWaveFile(W);
    {
        // The caller's memory is gone and reused right after the call.
        auto Buffer = std::make_unique<char[]>(Image.size());
        std::memcpy(Buffer.get(), Image.data(), Image.size());
        ASSERT_TRUE(sndPlaySound(Buffer.get(), SND_ASYNC | SND_LOOP | SND_MEMORY));
        // Overwriting right after the call; the output below still matches, so the device played
        // its own copy.
        std::memset(Buffer.get(), 0x55, Image.size());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(ZynSoundPlaying());
    // A null sound stops the one that plays.
    EXPECT_TRUE(sndPlaySound(nullptr, 0));
    EXPECT_FALSE(ZynSoundPlaying());
    const auto Played = ZynPlayedSounds();
    ASSERT_EQ(Played.size(), 1u);
    EXPECT_TRUE(Played[0].Stopped);
    EXPECT_EQ(Played[0].Flags, SND_ASYNC | SND_LOOP | SND_MEMORY);
    const TZynWave Out = SinkWave(Played[0]);
    // 300 ms of 50 ms passes is about six; four leaves slack.
    ASSERT_GE(Out.Data.size(), 4 * W.Data.size());  // at least four passes in 300 ms
    // Mono 16-bit: two bytes per frame.
    EXPECT_EQ(Out.Data.size(), Played[0].FramesPlayed * 2u);
    for (size_t I = 0; I < Out.Data.size(); ++I)
        ASSERT_EQ(Out.Data[I], W.Data[I % W.Data.size()]) << "byte " << I;

    // Without SND_ASYNC a loop plays once.
    ZynClearPlayedSounds();
    ASSERT_TRUE(sndPlaySound(Image.data(), SND_LOOP | SND_MEMORY));
    EXPECT_FALSE(ZynSoundPlaying());
    EXPECT_EQ(ZynPlayedSounds().at(0).FramesPlayed, 400u);
}

TEST(SoundDevice, ASoundCardThatCannotBeHadLeavesTheSoundInTheWavSink) {
    // A device that does not exist, so output falls back to the wav sink.
    setenv("ZYN_SOUND_DEVICE", "alsa:zyn-no-such-device", 1);
    const std::string Image = ZynWaveFile(PatternWave(8000, 1, 20));
    EXPECT_TRUE(sndPlaySound(Image.data(), SND_MEMORY));
    const auto Played = ZynPlayedSounds();
    ASSERT_EQ(Played.size(), 1u);
    EXPECT_EQ(Played[0].Output, "wav");
    // 20 ms at 8000 Hz mono is 160 frames, 320 bytes.
    EXPECT_EQ(SinkWave(Played[0]).Data.size(), 320u);
}

// --- sox reads and writes the same files ---------------------------------------------------------

bool HaveSox() {
    // command -v exits with 0 only when sox is found.
    return std::system("command -v sox >/dev/null 2>&1") == 0;
}

std::string Output(const std::string& Command) {
    std::string Out = CommandOutput(Command);
    while (!Out.empty() && (Out.back() == '\n' || Out.back() == ' ')) Out.pop_back();
    return Out;
}

TEST(SoundDevice, PlaysWhatSoxWritesAndWritesWhatSoxReads) {
    if (!HaveSox()) GTEST_SKIP() << "sox is not installed (scripts/setup.sh installs it)";
    const String Tone = Home() + "tone.wav";
    // 0.3 s of a 440 Hz sine, 22050 Hz, stereo, 16-bit: 0.3 * 22050 = 6615 frames.
    ASSERT_EQ(std::system(("sox -n -r 22050 -c 2 -b 16 " + Tone + " synth 0.3 sine 440").c_str()), 0);
    ASSERT_TRUE(sndPlaySound(Tone.c_str(), SND_SYNC));
    const auto Played = ZynPlayedSounds();
    ASSERT_EQ(Played.size(), 1u);
    EXPECT_EQ(Played[0].SamplesPerSec, 22050u);
    EXPECT_EQ(Played[0].Channels, 2);
    EXPECT_EQ(Played[0].FramesPlayed, 6615u);
    const std::string Sink = Played[0].SinkFile;
    EXPECT_EQ(Output("sox --i -r " + Sink), "22050");
    EXPECT_EQ(Output("sox --i -c " + Sink), "2");
    EXPECT_EQ(Output("sox --i -s " + Sink), "6615");
    // The same samples as sox's own file.
    EXPECT_EQ(Output("sox " + Sink + " -t raw - | md5sum"), Output("sox " + Tone + " -t raw - | md5sum"));
}

}  // namespace
