/*
 * Tests process creation, command-line splitting, pipes and handle lifetimes through the Win32
 * layer, with shell programs such as sh, sleep and true as children. TChild starts one child with
 * its standard input, output and error on three anonymous pipes; Start keeps only the parent's
 * ends, and ReadAll drains an output pipe until the child's end is closed. The tests feed input,
 * read output, wait on process and thread handles and check exit codes and the last error after
 * each failure. The destructor closes every handle still set, so a test that closes one itself
 * must clear the field.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/rtl/files.h"
#include "platform/win32/process.h"

namespace {

// A child process with its three standard streams on pipes.
struct TChild {
    // Created in Start; the parent keeps InWrite, OutRead and ErrRead, and the other three go to
    // the child.
    HANDLE InRead{}, InWrite{}, OutRead{}, OutWrite{}, ErrRead{}, ErrWrite{};
    PROCESS_INFORMATION Info{};

    BOOL Start(const String& CommandLine, const char* Directory = nullptr) {
        CreatePipe(&InRead, &InWrite, nullptr, 0);
        CreatePipe(&OutRead, &OutWrite, nullptr, 0);
        CreatePipe(&ErrRead, &ErrWrite, nullptr, 0);
        STARTUPINFOA Si{};
        // The size must be exactly this; FailuresSayWhy shows that 60 is refused.
        Si.cb = STARTUPINFOA_SIZE;
        Si.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
        Si.wShowWindow = SW_HIDE;
        Si.hStdInput = InRead;
        Si.hStdOutput = OutWrite;
        Si.hStdError = ErrWrite;
        // CreateProcessA takes a non-const command line, so a copy is passed.
        String Line = CommandLine;
        // TRUE passes the pipe ends to the child; DETACHED_PROCESS gives it no console.
        BOOL Ok = CreateProcessA(nullptr, Line.data(), nullptr, nullptr, TRUE,
                                 NORMAL_PRIORITY_CLASS | DETACHED_PROCESS, nullptr, Directory, &Si,
                                 &Info);
        // The child has its own copies; ours must go so that the reader sees the end.
        CloseHandle(InRead);
        CloseHandle(OutWrite);
        CloseHandle(ErrWrite);
        // On failure the parent's pipe ends stay open until the destructor closes them.
        return Ok;
    }
    static String ReadAll(HANDLE Pipe) {
        String Text;
        char Buffer[256];
        DWORD Read = 0;
        while (ReadFile(Pipe, Buffer, sizeof Buffer, &Read, nullptr)) Text.append(Buffer, Read);
        EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
        return Text;
    }
    ~TChild() {
        // Null handles are skipped, so fields a test cleared or never set are left alone.
        for (HANDLE H : {InWrite, OutRead, ErrRead, Info.hProcess, Info.hThread})
            if (H) CloseHandle(H);
    }
};

}  // namespace

TEST(CommandLineTest, SplitsLikeThePlatformsPrograms) {
    struct Case {
        const char* Line;
        std::vector<String> Args;
    };
    // Backslashes are literal except before a quote: an odd run of 2n+1 gives n and a literal
    // quote (a, three backslashes, quote, b gives a\"b), an even run of 2n gives n and the quote
    // opens or closes quoting (a, two backslashes, quote gives a\). Inside quotes, two quotes give
    // one literal quote, and a quoted nothing gives an empty argument.
    const Case Cases[] = {
        {"prog a b", {"prog", "a", "b"}},
        {"  prog   \"two words\"  x", {"prog", "two words", "x"}},
        {"\"C:\\My Tools\\prog\" arg", {"C:\\My Tools\\prog", "arg"}},
        {"prog a\\\\\\\"b", {"prog", "a\\\"b"}},
        {"prog \"a\\\\\" b", {"prog", "a\\", "b"}},
        {"prog a\\b\\c", {"prog", "a\\b\\c"}},
        {"prog \"say \"\"hi\"\"\"", {"prog", "say \"hi\""}},
        {"prog \"\"", {"prog", ""}},
        {"", {}},
    };
    for (const Case& C : Cases) EXPECT_EQ(ZynSplitCommandLine(C.Line), C.Args) << C.Line;
}

TEST(ProcessTest, StandardStreamsExitCodeAndDirectory) {
    // Created under HOME first, so pwd in the child prints exactly this path.
    const String Folder = IncludeTrailingPathDelimiter(std::getenv("HOME")) + "work";
    ASSERT_TRUE(ForceDirectories(Folder));
    TChild Child;
    // The shell reads one line, echoes it, prints its directory, writes to stderr and exits with
    // 3.
    ASSERT_TRUE(Child.Start("sh -c \"read L; echo got $L; pwd; echo oops >&2; exit 3\"",
                            Folder.c_str()));
    DWORD Code = 0;
    // Called while the child waits for input; only success is checked.
    ASSERT_TRUE(GetExitCodeProcess(Child.Info.hProcess, &Code));
    DWORD Written = 0;
    // The child's read gets the line hello, and it then prints "got hello".
    ASSERT_TRUE(WriteFile(Child.InWrite, "hello\n", 6, &Written, nullptr));
    EXPECT_EQ(Written, 6u);
    // Returns only once the child has closed its output by ending.
    EXPECT_EQ(TChild::ReadAll(Child.OutRead), "got hello\n" + Folder + "\n");
    EXPECT_EQ(TChild::ReadAll(Child.ErrRead), "oops\n");
    EXPECT_EQ(WaitForSingleObject(Child.Info.hProcess, 5000), WAIT_OBJECT_0);
    // The thread handle is signalled too once the process has ended.
    EXPECT_EQ(WaitForSingleObject(Child.Info.hThread, 0), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeProcess(Child.Info.hProcess, &Code));
    EXPECT_EQ(Code, 3u);
}

TEST(ProcessTest, FailuresSayWhy) {
    TChild Missing;
    EXPECT_FALSE(Missing.Start("no-such-program-here --help"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    TChild BadFolder;
    // An existing program in a missing directory fails with ERROR_DIRECTORY, not a file error.
    EXPECT_FALSE(BadFolder.Start("true", "/no/such/folder"));
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);

    STARTUPINFOA Wrong{};
    Wrong.cb = 60;
    PROCESS_INFORMATION Info{};
    char Line[] = "true";
    EXPECT_FALSE(CreateProcessA(nullptr, Line, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                &Wrong, &Info));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(ProcessTest, TerminateWaitAndStaleHandles) {
    TChild Child;
    ASSERT_TRUE(Child.Start("sleep 30"));
    // sleep 30 is still running after 50 ms, so the wait times out and the exit code reads
    // STILL_ACTIVE.
    EXPECT_EQ(WaitForSingleObject(Child.Info.hProcess, 50), WAIT_TIMEOUT);
    DWORD Code = 0;
    GetExitCodeProcess(Child.Info.hProcess, &Code);
    EXPECT_EQ(Code, STILL_ACTIVE);
    // The code given to TerminateProcess becomes the exit code.
    ASSERT_TRUE(TerminateProcess(Child.Info.hProcess, 7));
    EXPECT_EQ(WaitForSingleObject(Child.Info.hProcess, 5000), WAIT_OBJECT_0);
    GetExitCodeProcess(Child.Info.hProcess, &Code);
    EXPECT_EQ(Code, 7u);

    HANDLE Stale = Child.Info.hThread;
    ASSERT_TRUE(CloseHandle(Stale));
    // Cleared so the destructor does not close it again.
    Child.Info.hThread = nullptr;
    // Once closed, the handle is refused by every later call.
    EXPECT_FALSE(CloseHandle(Stale));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(WaitForSingleObject(Stale, 0), WAIT_FAILED);
}

TEST(PipeTest, PeekKeepsTheBytesAndTheEndIsReported) {
    HANDLE R, W;
    ASSERT_TRUE(CreatePipe(&R, &W, nullptr, 0));
    // Avail starts at 99 to show that the call writes it.
    DWORD Avail = 99, Read = 0;
    ASSERT_TRUE(PeekNamedPipe(R, nullptr, 0, nullptr, &Avail, nullptr));
    EXPECT_EQ(Avail, 0u);
    // The read end is signalled only while bytes are waiting.
    EXPECT_EQ(WaitForSingleObject(R, 0), WAIT_TIMEOUT);
    WriteFile(W, "abcdef", 6, nullptr, nullptr);
    EXPECT_EQ(WaitForSingleObject(R, 1000), WAIT_OBJECT_0);
    char Buffer[8] = {};
    // Peeks 4 of the 6 bytes, while Avail counts all 6.
    ASSERT_TRUE(PeekNamedPipe(R, Buffer, 4, &Read, &Avail, nullptr));
    EXPECT_EQ(String(Buffer, Read), "abcd");
    EXPECT_EQ(Avail, 6u);
    ASSERT_TRUE(ReadFile(R, Buffer, 8, &Read, nullptr));
    EXPECT_EQ(String(Buffer, Read), "abcd");  // the peeked bytes come first
    ASSERT_TRUE(ReadFile(R, Buffer, 8, &Read, nullptr));
    // The first read stopped after the four peeked bytes; the second gets the other two.
    EXPECT_EQ(String(Buffer, Read), "ef");
    CloseHandle(W);
    // With the write end closed and the pipe empty, peeking reports the broken pipe.
    EXPECT_FALSE(PeekNamedPipe(R, nullptr, 0, nullptr, &Avail, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
    // The read end takes no writes.
    EXPECT_FALSE(WriteFile(R, "x", 1, nullptr, nullptr));
    CloseHandle(R);
}
