/*
 * Tests TZYNCmdPipe, which starts a child program with Execute, feeds its standard input through
 * SendData and reports its output. Standard output arrives in OnReceiveData with a TZYNCmdThread
 * as sender, standard error arrives in OnErrorData, and OnFinished fires with the pipe itself as
 * sender. The handlers run only while the tests pump messages with PumpUntil or PumpFor, so each
 * test pumps until the counters it needs have moved.
 */
#include <gtest/gtest.h>

#include "system/zyntcmdpipe.h"
#include "tests/system/pump.h"

namespace {

// The fixture's handlers accumulate output in Out and error text in Err. OutAtFinish snapshots Out
// inside OnFinished, which shows whether all output arrived before the finish was reported.
class CmdPipeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Pipe.SetOnReceiveData([this](TObject* Sender, const String& Data) {
            Out += Data;
            EXPECT_NE(dynamic_cast<TZYNCmdThread*>(Sender), nullptr);
        });
        Pipe.SetOnErrorData([this](TObject*, const String& Data) { Err += Data; });
        Pipe.SetOnFinished([this](TObject* Sender) {
            ++Finished;
            EXPECT_EQ(Sender, &Pipe);
            OutAtFinish = Out;
        });
    }
    TZYNCmdPipe Pipe{nullptr};
    String Out, Err, OutAtFinish;
    int Finished = 0;
};

}  // namespace

TEST_F(CmdPipeTest, ProgramPrintingThreeLinesThenEnding) {
    EXPECT_FALSE(Pipe.GetIsActive());
    // The shell exits with 4, and GetExitCode must return that value after OnFinished.
    Pipe.Execute("sh -c \"echo one; echo two; echo three; exit 4\"", "");
    EXPECT_TRUE(Pipe.GetIsActive());
    ASSERT_TRUE(PumpUntil([&] { return Finished > 0; }));
    EXPECT_EQ(OutAtFinish, "one\ntwo\nthree\n");
    EXPECT_EQ(Err, "");
    EXPECT_EQ(Pipe.GetExitCode(), 4u);
    // Extra pumping after the finish checks that OnFinished fires once and that the pipe is then
    // inactive.
    PumpFor(100);
    EXPECT_EQ(Finished, 1);
    EXPECT_FALSE(Pipe.GetIsActive());
}

TEST_F(CmdPipeTest, StandardErrorArrivesOnlyThroughOnErrorData) {
    // Text written to standard error reaches only Err, and Out stays empty.
    Pipe.Execute("sh -c \"echo problem >&2\"", "/");
    ASSERT_TRUE(PumpUntil([&] { return Finished > 0; }));
    EXPECT_EQ(Err, "problem\n");
    EXPECT_EQ(Out, "");
}

TEST_F(CmdPipeTest, MissingProgramRaises) {
    try {
        // When a process cannot be started, Execute throws an Exception with this exact message
        // and leaves the pipe inactive.
        Pipe.Execute("no-such-program-anywhere", "");
        FAIL() << "no error";
    } catch (const Exception& E) {
        EXPECT_STREQ(E.what(), "Could not created new process");
    }
    EXPECT_FALSE(Pipe.GetIsActive());
    // With no reader running, SendData does nothing and does not throw.
    Pipe.SendData("ignored\n");  // no running reader: nothing happens
}

TEST_F(CmdPipeTest, InterpreterAnswersSendData) {
    Pipe.Execute("sh", "");
    Pipe.SendData("echo hello\n");
    ASSERT_TRUE(PumpUntil([&] { return Out == "hello\n"; }));
    // The 22 characters are "exit 0\n" (7), a null (1) and "echo not sent\n" (14). Only the part
    // before the null is written, so the shell exits and Out keeps just "hello\n".
    Pipe.SendData(String("exit 0\n\0echo not sent\n", 22));  // nothing after #0 is sent
    ASSERT_TRUE(PumpUntil([&] { return Finished == 1; }));
    EXPECT_EQ(Out, "hello\n");
}

TEST_F(CmdPipeTest, LongInputIsWrittenWholeWhileTheAnswerFlowsBack) {
    // Far more than a pipe holds, echoed back while it is still being written.
    String Long;
    // 20000 numbered lines, far beyond what a pipe buffers. cat echoes them while SendData is
    // still writing, so writing and reading must proceed together for all of it to arrive. The
    // wait limit is raised for this.
    for (int I = 0; I < 20000; ++I) Long += "line " + std::to_string(I) + " of the long input\n";
    Pipe.Execute("cat", "");
    Pipe.SendData(Long);
    ASSERT_TRUE(PumpUntil([&] { return Out.size() >= Long.size(); }, 20000));
    EXPECT_EQ(Out, Long);
}

TEST_F(CmdPipeTest, LargeOutputArrivesWholeInOrderInSmallChunks) {
    size_t Largest = 0;
    // Replaces the fixture's output handler to record the largest chunk. OnFinished still fills
    // OutAtFinish.
    Pipe.SetOnReceiveData([&](TObject*, const String& Data) {
        Out += Data;
        Largest = std::max(Largest, Data.size());
    });
    Pipe.Execute("seq 1 400000", "");
    ASSERT_TRUE(PumpUntil([&] { return Finished > 0; }, 20000));
    String Expected;
    for (int I = 1; I <= 400000; ++I) Expected += std::to_string(I) + "\n";
    EXPECT_EQ(OutAtFinish.size(), Expected.size());
    EXPECT_TRUE(OutAtFinish == Expected);
    // A largest chunk of exactly 1023 shows that output is handed over in pieces of at most 1023
    // bytes, and that at least one piece was full.
    EXPECT_EQ(Largest, 1023u);
}

TEST_F(CmdPipeTest, ExecuteAgainReleasesThePreviousProgram) {
    Pipe.Execute("sleep 30", "");
    // A second Execute while "sleep 30" is still running takes over the pipe. Only the new
    // program's output is seen.
    Pipe.Execute("sh -c \"echo second\"", "");
    ASSERT_TRUE(PumpUntil([&] { return Finished > 0; }));
    EXPECT_EQ(Out, "second\n");
}

TEST_F(CmdPipeTest, DestroyingWhileOutputWaitsEndsCleanly) {
    // The pipe is created by hand so it can be destroyed while its program is still producing
    // 100000 bytes.
    auto* Local = new TZYNCmdPipe(nullptr);
    int Calls = 0;
    Local->SetOnReceiveData([&](TObject*, const String&) { ++Calls; });
    Local->Execute("sh -c \"yes | head -c 100000\"", "");
    PumpFor(20);
    delete Local;  // the reader may be waiting to hand over a chunk
    const int Seen = Calls;
    PumpFor(50);
    // Calls is sampled right after delete, and further pumping must not raise it.
    EXPECT_EQ(Calls, Seen);  // nothing arrives after destruction
}
