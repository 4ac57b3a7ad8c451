/*
 * Checks the Pascal-style text file routines on files under HOME. Rewrite, Append and Writeln
 * write lines ending in LF, and Readln accepts CR LF, a lone CR, LF or the end of the file as a
 * line end. Failures raise EInOutError carrying an io error code, and a TextFile that goes out of
 * scope during an exception still writes its buffered text. A file must be bound with AssignFile
 * before Reset, Rewrite or Append, and stays bound after CloseFile.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/files.h"
#include "platform/rtl/textfiles.h"
#include "tests/helpers/filetext.h"

namespace {

String Home() {
    return String(std::getenv("HOME")) + "/";
}

// Returns the ErrorCode of an EInOutError thrown by Action, or 0 when nothing is thrown; other
// exceptions pass through.
Integer IOCode(const std::function<void()>& Action) {
    try {
        Action();
    } catch (const EInOutError& E) {
        return E.ErrorCode;
    }
    return 0;
}

TEST(TextFiles, WriteAppendAndReadLinesWithEveryLineEnd) {
    const String Name = Home() + "lines.txt";
    TextFile F;
    AssignFile(F, Name);
    Rewrite(F);
    Writeln(F, "one");
    Writeln(F, "");
    CloseFile(F);
    // Append reopens the same file without truncating, so "three" follows the empty line.
    Append(F);
    Writeln(F, "three");
    CloseFile(F);
    EXPECT_EQ(FileText(Name), "one\n\nthree\n");

    // Lines written elsewhere end in CR LF, a lone CR, or nothing at the end of the file.
    TextFile W;
    AssignFile(W, Name);
    Rewrite(W);
    // The embedded CR LF and CR are written as they are, followed by Writeln's own LF, and the raw
    // "d" is added after that.
    Writeln(W, "a\r\nb\rc");
    CloseFile(W);
    {  // and "d" without a line end
        std::FILE* Raw = std::fopen(Name.c_str(), "ab");
        std::fputs("d", Raw);
        std::fclose(Raw);
    }
    Reset(F);
    std::string Got;
    // Eof is checked before each Readln, and the final "d" without a line end still reads as a
    // line.
    while (!Eof(F)) {
        String S;
        Readln(F, S);
        Got += "[" + S + "]";
    }
    CloseFile(F);
    EXPECT_EQ(Got, "[a][b][c][d]");
}

TEST(TextFiles, FailuresRaiseTheIOErrorNumbers) {
    TextFile F;
    AssignFile(F, Home() + "missing.txt");
    EXPECT_EQ(IOCode([&] { Reset(F); }), ioFileNotFound);
    AssignFile(F, Home() + "no/such/folder.txt");
    EXPECT_EQ(IOCode([&] { Rewrite(F); }), ioPathNotFound);
    // Home() ends in "/", so this names the folder itself and Rewrite gets ioAccessDenied.
    AssignFile(F, Home());
    EXPECT_EQ(IOCode([&] { Rewrite(F); }), ioAccessDenied);

    AssignFile(F, Home() + "x.txt");
    // Writing before any open gives ioFileNotOpen, and Eof on a file opened by Rewrite gives
    // ioNotOpenForInput. A second CloseFile gives ioFileNotOpen, and Reset reopens the
    // still-assigned x.txt for reading only.
    EXPECT_EQ(IOCode([&] { Writeln(F, "x"); }), ioFileNotOpen);
    Rewrite(F);
    EXPECT_EQ(IOCode([&] { Eof(F); }), ioNotOpenForInput);
    CloseFile(F);
    EXPECT_EQ(IOCode([&] { CloseFile(F); }), ioFileNotOpen);
    Reset(F);
    EXPECT_EQ(IOCode([&] { Writeln(F, "x"); }), ioNotOpenForOutput);
}

TEST(TextFiles, AFileLeftByAnExceptionIsClosed) {
    const String Name = Home() + "flushed.txt";
    try {
        TextFile F;
        AssignFile(F, Name);
        Rewrite(F);
        Writeln(F, "kept");
        throw std::runtime_error("handler failed");
    } catch (const std::runtime_error&) {
    }
    // The buffered line reached the file when the file object went.
    EXPECT_EQ(FileText(Name), "kept\n");
}

}  // namespace
