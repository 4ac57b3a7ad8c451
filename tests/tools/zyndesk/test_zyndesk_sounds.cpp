// zyndesk sounds lists what a program of the session played.
#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/files.h"
#include "platform/win32/sound.h"
#include "tests/helpers/childprocess.h"
#include "tests/helpers/wavesound.h"

// Plays one generated wave from memory before the child process starts, so that the listing of the
// session's played sounds has a row to show.
TEST(ZynDeskSoundsTest, ListsTheSoundsThatReachedTheSink) {
    const std::string Image = ZynWaveFile(PatternWave(11025, 2, 100));
    ASSERT_TRUE(sndPlaySound(Image.data(), SND_MEMORY));
    TChildProcess P(ZYNDESK_EXE, {"sounds"});
    std::string Line, Out;
    while (P.ReadLine(Line)) Out += Line + "\n";
    EXPECT_EQ(P.Wait(), 0);
    const std::string Name = ExtractFileName(ZynPlayedSounds().at(0).SinkFile);
    // The row is tab separated: the sink file's bare name, then 11025 and 2 as passed to
    // PatternWave, 16, 1102 (11025 × 0.100 with the half dropped) and 0.100.
    EXPECT_EQ(Out, Name + "\t11025\t2\t16\t1102\t0.100\n");
}
