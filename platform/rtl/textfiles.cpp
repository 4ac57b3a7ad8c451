/*
 * Provides class-library-style text files on top of C stdio. AssignFile only records a name, and
 * Reset, Rewrite and Append then open that name through OpenText. Readln, Writeln, Eof, Flush and
 * CloseFile check FMode before they touch FFile. Failures become EInOutError, carrying a code
 * mapped from errno. FMode and FFile change together, so fmClosed always goes with an empty FFile,
 * and the expected order is AssignFile, an open, reads or writes, then CloseFile.
 */
#include "platform/rtl/textfiles.h"

#include <cerrno>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/files.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strings.h"

namespace {

// Codes without a message of their own fall back to the number; for example, 103 gives "I/O error
// 103".
String IOMessage(Integer Code) {
    switch (Code) {
        case ioFileNotFound: return "File not found";
        case ioPathNotFound: return "Path not found";
        case ioAccessDenied: return "File access denied";
        case ioReadBeyondEnd: return "Read beyond end of file";
        case ioDiskWrite: return "Disk full";
        default: return Format("I/O error %d", {Code});
    }
}

[[noreturn]] void IOError(Integer Code) {
    throw EInOutError(IOMessage(Code), Code);
}

// Any errno not listed, including ENOSPC, maps to ioDiskWrite, whose message is "Disk full".
Integer CodeOfErrno(int E) {
    switch (E) {
        case ENOENT: return ioFileNotFound;
        case ENOTDIR: return ioPathNotFound;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS: return ioAccessDenied;
        default: return ioDiskWrite;
    }
}

// A missing file in an existing folder is "file not found"; a missing folder is "path not
// found", as the platform tells them apart.
Integer OpenFailure(const String& Name, int E) {
    // For example, if "/no/such/a.txt" is missing and "/no/such" does not exist either, the result
    // is ioPathNotFound. A name with no folder part counts as file not found.
    if (E != ENOENT) return CodeOfErrno(E);
    const String Dir = ExtractFileDir(Name);
    return Dir.empty() || DirectoryExists(Dir) ? ioFileNotFound : ioPathNotFound;
}

}  // namespace

void OpenText(TextFile& F, const char* Mode, TextFile::TMode As) {
    // F is marked closed before the attempt, so a failed open leaves it closed rather than still
    // pointing at an earlier file.
    F.FFile.reset();
    F.FMode = TextFile::TMode::fmClosed;
    // On POSIX, fopen can succeed on a folder opened for reading, so folders are refused first.
    if (DirectoryExists(F.FName)) IOError(ioAccessDenied);
    // Binary modes prevent any newline translation; Readln recognises CR itself.
    std::FILE* File = std::fopen(F.FName.c_str(), Mode);
    if (!File) IOError(OpenFailure(F.FName, errno));
    F.FFile.reset(File);
    F.FMode = As;
}

void AssignFile(TextFile& F, const String& FileName) {
    F.FFile.reset();
    F.FMode = TextFile::TMode::fmClosed;
    F.FName = FileName;
}

void Reset(TextFile& F) {
    OpenText(F, "rb", TextFile::TMode::fmInput);
}

void Rewrite(TextFile& F) {
    OpenText(F, "wb", TextFile::TMode::fmOutput);
}

void Append(TextFile& F) {
    OpenText(F, "ab", TextFile::TMode::fmOutput);
}

void Readln(TextFile& F, String& S) {
    if (F.FMode == TextFile::TMode::fmClosed) IOError(ioFileNotOpen);
    if (F.FMode != TextFile::TMode::fmInput) IOError(ioNotOpenForInput);
    S.clear();
    std::FILE* File = F.FFile.get();
    // A line ends at LF, CR or CR LF, so "a\r\nb" reads as "a" and then "b". A last line without a
    // break is still returned.
    for (int C = std::fgetc(File); C != EOF; C = std::fgetc(File)) {
        if (C == '\n') return;
        if (C == '\r') {
            const int Next = std::fgetc(File);
            // The character after a CR is pushed back unless it completes a CR LF pair.
            if (Next != '\n' && Next != EOF) std::ungetc(Next, File);
            return;
        }
        S.push_back(static_cast<char>(C));
    }
    // Only a read error raises here; reading at end of file simply yields an empty S.
    if (std::ferror(File)) IOError(ioReadBeyondEnd);
}

void Readln(TextFile& F) {
    String Skipped;
    Readln(F, Skipped);
}

void Writeln(TextFile& F, const String& S) {
    if (F.FMode == TextFile::TMode::fmClosed) IOError(ioFileNotOpen);
    if (F.FMode != TextFile::TMode::fmOutput) IOError(ioNotOpenForOutput);
    const String Line = S + sLineBreak;
    // A short write takes its error code from errno.
    if (std::fwrite(Line.data(), 1, Line.size(), F.FFile.get()) != Line.size())
        IOError(CodeOfErrno(errno));
}

bool Eof(TextFile& F) {
    if (F.FMode == TextFile::TMode::fmClosed) IOError(ioFileNotOpen);
    if (F.FMode != TextFile::TMode::fmInput) IOError(ioNotOpenForInput);
    std::FILE* File = F.FFile.get();
    // Peeks at one byte and puts it back, so the next Readln still sees it.
    const int C = std::fgetc(File);
    if (C == EOF) return true;
    std::ungetc(C, File);
    return false;
}

void Flush(TextFile& F) {
    if (F.FMode == TextFile::TMode::fmClosed) IOError(ioFileNotOpen);
    // Flushing an input file does nothing.
    if (F.FMode == TextFile::TMode::fmOutput && std::fflush(F.FFile.get()) != 0)
        IOError(CodeOfErrno(errno));
}

void CloseFile(TextFile& F) {
    if (F.FMode == TextFile::TMode::fmClosed) IOError(ioFileNotOpen);
    const bool Output = F.FMode == TextFile::TMode::fmOutput;
    // FFile is released and the mode cleared before fclose runs, so F is closed even when fclose
    // fails and an error is raised.
    std::FILE* File = F.FFile.release();
    F.FMode = TextFile::TMode::fmClosed;
    // A write that the buffer still held fails only now, on a full disk.
    if (std::fclose(File) != 0 && Output) IOError(CodeOfErrno(errno));
}
