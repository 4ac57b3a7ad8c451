/*
 * Exercises TMemoryStream, TStringStream and TFileStream: reads, writes, seeks and resizing in
 * memory, copies between streams, and files opened in each access and share mode. File errors are
 * checked by exception type and exact message. Share modes are checked between two openers in one
 * process and between a parent and a forked child. Files live in the directory named by HOME; the
 * helpers rewind a stream before reading it whole and write a file through fmCreate.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/classes/streams.h"
#include "platform/rtl/exceptions.h"

namespace {

// Joins HOME and Name with a slash; the file-error cases also build their expected messages from
// it.
String TempPath(const String& Name) {
    return String(std::getenv("HOME")) + "/" + Name;
}

// Rewinds first since callers read after writing, and uses ReadBuffer so a short read raises
// instead of returning part of the data.
String ReadAll(TStream& S) {
    S.SetPosition(0);
    String Result(static_cast<size_t>(S.GetSize()), '\0');
    S.ReadBuffer(Result.data(), static_cast<Integer>(Result.size()));
    return Result;
}

// fmCreate truncates an existing file, and the stream closes when F leaves scope.
void WriteFile(const String& Path, const String& Data) {
    TFileStream F(Path, fmCreate);
    F.WriteBuffer(Data.data(), static_cast<Integer>(Data.size()));
}

}  // namespace

TEST(TMemoryStreamTest, ReadWriteSeekAndSize) {
    TMemoryStream M;
    M.WriteBuffer("hello", 5);
    EXPECT_EQ(M.GetPosition(), 5);
    EXPECT_EQ(M.GetSize(), 5);
    // Seek returns the new position: size 5 minus 2 gives 3.
    EXPECT_EQ(M.Seek(-2, soFromEnd), 3);
    char Buf[8] = {};
    EXPECT_EQ(M.Read(Buf, 8), 2);  // only what is there
    EXPECT_STREQ(Buf, "lo");
    // At the end Read returns 0, whereas ReadBuffer treats any shortfall as an error.
    EXPECT_EQ(M.Read(Buf, 8), 0);
    EXPECT_THROW(M.ReadBuffer(Buf, 1), EReadError);

    // Writing past the end leaves zeros in the gap; growing reads as zeros too.
    M.SetPosition(8);
    // Position 8 lies past size 5, so bytes 5 to 7 become zero and the size grows to 9;
    // SetSize(12) then adds three more zeros.
    M.WriteBuffer("!", 1);
    M.SetSize(12);
    EXPECT_EQ(ReadAll(M), String("hello\0\0\0!\0\0\0", 12));
    // Shrinking pulls the position back inside.
    M.SetPosition(10);
    M.SetSize(4);
    EXPECT_EQ(M.GetPosition(), 4);
    EXPECT_EQ(ReadAll(M), "hell");
    // GetMemory exposes the buffer itself, whose first 4 bytes hold the kept data.
    EXPECT_EQ(std::memcmp(M.GetMemory(), "hell", 4), 0);
    M.SetSize(7);
    EXPECT_EQ(ReadAll(M), String("hell\0\0\0", 7));  // old bytes beyond the cut are gone

    // Clear releases the buffer as well as resetting size and position, so GetMemory becomes null.
    M.Clear();
    EXPECT_EQ(M.GetSize(), 0);
    EXPECT_EQ(M.GetPosition(), 0);
    EXPECT_EQ(M.GetMemory(), nullptr);
}

TEST(TMemoryStreamTest, FilesAndCopies) {
    TMemoryStream M;
    String Big(100000, 'x');
    // Every seventh byte is set from its index, so a lost or shifted chunk would not compare
    // equal.
    for (size_t I = 0; I < Big.size(); I += 7) Big[I] = static_cast<char>(I);
    M.WriteBuffer(Big.data(), static_cast<Integer>(Big.size()));
    // The whole stream is written even though the position sits at its end after WriteBuffer.
    M.SaveToFile(TempPath("big.bin"));
    TMemoryStream Back;
    Back.LoadFromFile(TempPath("big.bin"));
    EXPECT_EQ(ReadAll(Back), Big);

    // CopyFrom with 0 copies the whole source from its start; otherwise Count bytes from
    // its position.
    TStringStream Source("0123456789");
    Source.SetPosition(7);
    TMemoryStream Copy;
    // With Count 0 position 7 is ignored: all 10 bytes are copied and that count returned.
    EXPECT_EQ(Copy.CopyFrom(&Source, 0), 10);
    EXPECT_EQ(ReadAll(Copy), "0123456789");
    Source.SetPosition(2);
    Copy.Clear();
    // Count 3 from position 2 copies the digits 2, 3 and 4.
    EXPECT_EQ(Copy.CopyFrom(&Source, 3), 3);
    EXPECT_EQ(ReadAll(Copy), "234");
    // Fewer than 50 bytes remain, so the copy raises instead of copying a part.
    EXPECT_THROW(Copy.CopyFrom(&Source, 50), EReadError);

    Source.SetPosition(5);
    // Like CopyFrom with 0, LoadFromStream takes the whole source from its start despite position
    // 5, and replaces Back's earlier contents.
    Back.LoadFromStream(&Source);
    EXPECT_EQ(ReadAll(Back), "0123456789");
}

TEST(TStringStreamTest, WritesOverwriteAndPositionsStayInside) {
    TStringStream S("abcdef");
    // ReadString returns at most the bytes left and advances past them.
    EXPECT_EQ(S.ReadString(2), "ab");
    // Writing at position 2 overwrites two bytes in place.
    S.WriteString("XY");
    EXPECT_EQ(S.GetDataString(), "abXYef");  // the tail is kept
    EXPECT_EQ(S.ReadString(10), "ef");
    // At the end a write appends, growing the data to 8.
    S.WriteString("gh");
    EXPECT_EQ(S.GetDataString(), "abXYefgh");
    // 8 minus 3 is 5; seeks beyond either end are clamped to 8 and 0 rather than raising.
    EXPECT_EQ(S.Seek(-3, soFromEnd), 5);
    EXPECT_EQ(S.Seek(100, soFromCurrent), 8);
    EXPECT_EQ(S.Seek(-100, soFromBeginning), 0);
    // A negative count reads nothing.
    EXPECT_EQ(S.ReadString(-1), "");
    S.SetPosition(6);
    // Cutting to 3 from position 6 pulls the position to 3, where nothing is left to read.
    S.SetSize(3);
    EXPECT_EQ(S.GetPosition(), 3);
    EXPECT_EQ(S.GetDataString(), "abX");
    EXPECT_EQ(S.ReadString(5), "");
}

TEST(TFileStreamTest, CreateOpenAndErrors) {
    const String Path = TempPath("data.bin");
    // Longer content goes first so the second fmCreate has something to truncate.
    WriteFile(Path, "old contents");
    WriteFile(Path, "new");  // fmCreate empties an existing file
    {
        TFileStream F(Path, fmOpenReadWrite);
        EXPECT_EQ(ReadAll(F), "new");
        // Appends at the end, then SetSize(4) cuts "new" plus "er" back to "newe".
        F.Seek(0, soFromEnd);
        F.WriteBuffer("er", 2);
        F.SetSize(4);
        EXPECT_EQ(F.GetFileName(), Path);
    }
    {
        TFileStream F(Path, fmOpenRead | fmShareDenyNone);
        EXPECT_EQ(ReadAll(F), "newe");
        // A read-only open raises EWriteError on write; fmShareDenyNone does not widen the access.
        EXPECT_THROW(F.WriteBuffer("x", 1), EWriteError);
    }

    // Each case gives a file under HOME, an open mode and the expected message with %s for the
    // path; Create says whether EFCreateError or EFOpenError must be raised.
    struct {
        String Name;
        Word Mode;
        String Message;
        bool Create;
    } Cases[] = {
        {"missing.txt", fmOpenRead, "Cannot open file \"%s\". No such file or directory", false},
        {"no/folder/x.txt", fmCreate, "Cannot create file \"%s\". No such file or directory", true},
        {".", fmOpenRead, "Cannot open file \"%s\". Is a directory", false},
        {"data.bin", 3, "Cannot open file \"%s\". Invalid argument", false},
    };
    for (auto& Case : Cases) {
        const String Full = TempPath(Case.Name);
        String Expected = Case.Message;
        // For "." the message shows HOME with a trailing slash instead of the joined path, so the
        // stream reports the path in resolved form.
        Expected.replace(Expected.find("%s"), 2,
                         Case.Name == "." ? String(std::getenv("HOME")) + "/" : Full);
        try {
            TFileStream F(Full, Case.Mode);
            // Reaching this line means the open succeeded when it should not have.
            ADD_FAILURE() << Case.Name;
        } catch (const EFCreateError& E) {
            EXPECT_TRUE(Case.Create);
            EXPECT_EQ(E.GetMessage(), Expected);
        } catch (const EFOpenError& E) {
            EXPECT_FALSE(Case.Create);
            EXPECT_EQ(E.GetMessage(), Expected);
        }
    }
}

TEST(TFileStreamTest, ShareModesBetweenOpeners) {
    const String Path = TempPath("shared.txt");
    const Word R = fmOpenRead, W = fmOpenWrite, RW = fmOpenReadWrite;
    struct {
        Word First;
        Word Second;
        // Says whether the second open, made while the first is still held, succeeds.
        bool Allowed;
    } Cases[] = {
        {R | fmShareExclusive, R | fmShareDenyNone, false},
        {R | fmShareCompat, R | fmShareCompat, false},  // compatibility mode shares nothing
        {R | fmShareDenyWrite, R | fmShareDenyWrite, true},
        {R | fmShareDenyWrite, W | fmShareDenyNone, false},
        {R | fmShareDenyWrite, RW | fmShareDenyNone, false},
        {R | fmShareDenyRead, R | fmShareDenyNone, false},
        {R | fmShareDenyRead, W | fmShareDenyNone, true},
        {R | fmShareDenyNone, RW | fmShareDenyNone, true},
        {RW | fmShareDenyNone, R | fmShareDenyWrite, false},  // would deny what the first does
        {W | fmShareDenyNone, R | fmShareDenyRead, true},
        {W | fmShareDenyNone, R | fmShareDenyWrite, false},
        {fmCreate, R | fmShareDenyNone, false},
        {R | fmShareDenyNone, fmCreate, false},
    };
    for (auto& Case : Cases) {
        // Both modes are printed in hex to identify a failing case.
        SCOPED_TRACE(testing::Message() << std::hex << Case.First << " then " << Case.Second);
        // Rewritten each round so the fmCreate case can check that a refused create left the data.
        WriteFile(Path, "keep me");
        auto First = std::make_unique<TFileStream>(Path, Case.First);
        std::unique_ptr<TFileStream> Second;
        try {
            // A refusal raises an EStreamError carrying the system text for a busy resource, and
            // Second stays null.
            Second = std::make_unique<TFileStream>(Path, Case.Second);
        } catch (const EStreamError& E) {
            EXPECT_NE(E.GetMessage().find("Device or resource busy"), String::npos);
        }
        EXPECT_EQ(Second != nullptr, Case.Allowed);
        // Second is released before First so the reopen below meets no remaining opener.
        Second.reset();
        First.reset();
        // Closing the first opener lifts its restrictions; a refused fmCreate kept the data.
        TFileStream Again(Path, Case.Second == fmCreate ? R | fmShareDenyNone : Case.Second);
        if (Case.Second == fmCreate) {
            EXPECT_EQ(ReadAll(Again), "keep me");
        }
    }
}

TEST(TFileStreamTest, ShareModesHoldAcrossProcesses) {
    const String Path = TempPath("exclusive.txt");
    WriteFile(Path, "x");
    auto ChildCanOpen = [&](Word Mode) {
        // The child reports by exit status alone; _exit ends it at once without running the exit
        // handlers copied from the parent.
        const pid_t Child = fork();
        if (Child == 0) {
            try {
                TFileStream F(Path, Mode);
                _exit(0);
            } catch (...) {
                _exit(1);
            }
        }
        int Status = 0;
        waitpid(Child, &Status, 0);
        // Only a normal exit with status 0 counts as opened; a crash counts as refused.
        return WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
    };
    {
        TFileStream Held(Path, fmOpenRead | fmShareDenyWrite);
        EXPECT_TRUE(ChildCanOpen(fmOpenRead | fmShareDenyWrite));
        // Write access is refused while the parent holds fmShareDenyWrite, even though the child
        // itself shares everything.
        EXPECT_FALSE(ChildCanOpen(fmOpenReadWrite | fmShareDenyNone));
    }
    // Once Held is closed, even an exclusive open succeeds.
    EXPECT_TRUE(ChildCanOpen(fmOpenReadWrite | fmShareExclusive));
}
