/*
 * Tests the wave holder's embedded (internal) and file-based (external) sounds against the
 * platform's recording sound sink. Each test first writes a generated wave to chime.wav. Designed
 * builds a holder in design mode, embeds the file, then writes the holder to form-file text and
 * reads it back, as a running program would receive it. The played sounds are inspected through
 * ZynPlayedSounds and SinkWave, and TearDown stops any sound still playing so that a looped sound
 * does not carry into the next test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

#include "platform/classes/formfile.h"
#include "platform/rtl/exceptions.h"
#include "system/zyntwaveholder.h"
#include "tests/helpers/wavesound.h"

namespace {

using Clock = std::chrono::steady_clock;

String Home() {
    return String(std::getenv("HOME")) + "/";
}

class WaveHolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Writes the generated wave as a complete wave file for loading and playing.
        std::ofstream(Chime, std::ios::binary) << ZynWaveFile(Sound);
    }
    void TearDown() override { sndPlaySound(nullptr, 0); }

    // A holder as the form file brings it to a running program: the sound embedded in the
    // designer, the flags as set there.
    std::unique_ptr<TZYNWaveHolder> Designed(bool Asynchronous, bool Looped) {
        TZYNWaveHolder Designer(nullptr);
        // Embedding works only in design mode; the last test shows that Add returns nullptr
        // otherwise.
        Designer.SetDesigning(true);
        TZYNInternalWave* W = Designer.GetInternals()->Add();
        W->LoadFromFile(Chime);
        W->SetAsynchronous(Asynchronous);
        W->SetLooped(Looped);
        Designer.GetExternals()->Add()->SetWavFileName(Chime);
        const String Text = ComponentToText(&Designer);
        // The component read back is cast to the holder type, and the unique_ptr hands ownership
        // to the test.
        return std::unique_ptr<TZYNWaveHolder>(dynamic_cast<TZYNWaveHolder*>(TextToComponent(Text)));
    }

    TZynWave Sound = PatternWave(8000, 1, 60);
    String Chime = Home() + "chime.wav";
};

TEST_F(WaveHolderTest, PlaysEmbeddedAndFileSoundsWithTheirFlags) {
    auto H = Designed(true, false);
    ASSERT_EQ(H->GetInternals()->GetCount(), 1);
    // The display name is the file name without its folder.
    EXPECT_EQ(H->GetInternals()->GetZYNInternalWave(0)->GetDisplayName(), "chime.wav");
    EXPECT_EQ(H->GetExternals()->GetZYNExternalWave(0)->GetDisplayName(), "chime.wav");
    // Indexes outside the collections make both play calls return false without sending anything
    // to the sink.
    EXPECT_FALSE(H->PlayInternal(-1));
    EXPECT_FALSE(H->PlayExternal(1));
    EXPECT_TRUE(ZynPlayedSounds().empty());

    EXPECT_TRUE(H->PlayInternal(0));
    H->GetExternals()->GetZYNExternalWave(0)->SetAsynchronous(false);
    H->GetExternals()->GetZYNExternalWave(0)->SetLooped(true);  // no loop without asynchronous
    const auto Start = Clock::now();
    // A synchronous play returns only after the sound has finished, which the elapsed-time check
    // measures.
    EXPECT_TRUE(H->PlayExternal(0));
    const double Elapsed = std::chrono::duration<double, std::milli>(Clock::now() - Start).count();
    EXPECT_GE(Elapsed, 55);
    const auto Played = ZynPlayedSounds();
    ASSERT_EQ(Played.size(), 2u);
    EXPECT_EQ(Played[0].Flags, 7u);  // asynchronous, from memory, no default sound
    EXPECT_EQ(Played[1].Flags, 2u);  // synchronous, from the file
    EXPECT_EQ(Played[1].Source, Chime);
    // The sink received the file's sample data unchanged.
    EXPECT_EQ(SinkWave(Played[1]).Data, Sound.Data);

    std::remove(Chime.c_str());
    // Once the file is gone, PlayExternal returns false and nothing new is recorded.
    EXPECT_FALSE(H->PlayExternal(0));
    EXPECT_EQ(ZynPlayedSounds().size(), 2u);
}

TEST_F(WaveHolderTest, ALoopedSoundOutlivesItsHolderUntilStopped) {
    auto H = Designed(true, true);
    ASSERT_TRUE(H->PlayInternal(0));
    // The embedded data goes with the holder; the device plays its own copy.
    H.reset();
    // Waits long enough for the loop to repeat, so the output holds several copies of the sound.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    ASSERT_TRUE(ZynSoundPlaying());
    TZYNWaveHolder Other(nullptr);
    // A holder that played nothing still stops the sound, so stopping acts on the device and not
    // on one holder's sounds.
    Other.StopSounds();
    EXPECT_FALSE(ZynSoundPlaying());
    const auto Played = ZynPlayedSounds();
    ASSERT_EQ(Played.size(), 1u);
    EXPECT_EQ(Played[0].Flags, 15u);
    EXPECT_TRUE(Played[0].Stopped);
    const TZynWave Out = SinkWave(Played[0]);
    ASSERT_GE(Out.Data.size(), 3 * Sound.Data.size());
    // Every byte matches the sound repeated end to end, so each repeat starts again from the first
    // byte.
    for (size_t I = 0; I < Out.Data.size(); ++I)
        ASSERT_EQ(Out.Data[I], Sound.Data[I % Sound.Data.size()]) << "byte " << I;
}

TEST_F(WaveHolderTest, EmbeddingIsForTheDesignerAndAssignTakesOnlyWaves) {
    TZYNWaveHolder H(nullptr);
    // Outside design mode, Add returns nullptr and the collection stays empty.
    EXPECT_EQ(H.GetInternals()->Add(), nullptr);
    EXPECT_EQ(H.GetInternals()->GetCount(), 0);
    TZYNExternalWave* E = H.GetExternals()->Add();
    EXPECT_EQ(E->GetDisplayName(), "No Wave specified");

    TZYNWaveHolder D(nullptr);
    D.SetDesigning(true);
    TZYNInternalWave* A = D.GetInternals()->Add();
    TZYNInternalWave* B = D.GetInternals()->Add();
    EXPECT_EQ(A->GetDisplayName(), "No Wave Stored");
    EXPECT_FALSE(A->Play());
    A->LoadFromFile(Chime);
    A->SetLooped(true);
    // Assign copies the wave data and its name, but not the flags.
    B->Assign(A);
    EXPECT_EQ(B->GetWave(), "chime.wav");
    EXPECT_FALSE(B->GetLooped());  // the flags are not copied
    B->SetWave("other.wav");       // only the form file sets it
    EXPECT_EQ(B->GetWave(), "chime.wav");
    B->SaveToFile(Home() + "copy.wav");
    EXPECT_EQ(FileText(Home() + "copy.wav"), ZynWaveFile(Sound));
    // Assigning an external wave raises EConvertError and leaves B as it was.
    EXPECT_THROW(B->Assign(E), EConvertError);
    EXPECT_EQ(B->GetWave(), "chime.wav");
    B->Clear();
    // Clear empties both the data and the stored name.
    EXPECT_TRUE(B->Empty());
    EXPECT_EQ(B->GetWave(), "");
}

}  // namespace
