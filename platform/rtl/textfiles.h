// Text files with the class library's routines: AssignFile names the file, Reset opens it
// for reading, Rewrite creates or truncates it, Append opens it for writing at its end, and
// Readln / Writeln / Eof / Flush / CloseFile work on it line by line.
//
// Failures raise EInOutError with the usual I/O error numbers: 2 file not found, 3 path not
// found, 5 access denied, 100 read beyond the end, 101 disk write error, 103 file not open,
// 104 not open for input, 105 not open for output. Lines end at LF, CR LF or a lone CR when
// read and with sLineBreak when written.
//
// A TextFile closes itself when it goes out of scope, so a file is never left open by an
// exception that passes through the code that opened it.
#pragma once

#include <cstdio>
#include <memory>

#include "platform/rtl/types.h"

inline constexpr Integer ioFileNotFound = 2;
inline constexpr Integer ioPathNotFound = 3;
inline constexpr Integer ioAccessDenied = 5;
inline constexpr Integer ioReadBeyondEnd = 100;
inline constexpr Integer ioDiskWrite = 101;
inline constexpr Integer ioFileNotOpen = 103;
inline constexpr Integer ioNotOpenForInput = 104;
inline constexpr Integer ioNotOpenForOutput = 105;

class TextFile {
public:
    TextFile() = default;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    enum class TMode { fmClosed, fmInput, fmOutput };
    const String& GetName() const { return FName; }
    TMode GetMode() const { return FMode; }

private:
    friend void AssignFile(TextFile&, const String&);
    friend void Reset(TextFile&);
    friend void Rewrite(TextFile&);
    friend void Append(TextFile&);
    friend void Readln(TextFile&, String&);
    friend void Readln(TextFile&);
    friend void Writeln(TextFile&, const String&);
    friend bool Eof(TextFile&);
    friend void Flush(TextFile&);
    friend void CloseFile(TextFile&);
    friend void OpenText(TextFile&, const char*, TMode);

    struct TCloser {
        void operator()(std::FILE* F) const { std::fclose(F); }
    };
    String FName;
    std::unique_ptr<std::FILE, TCloser> FFile;
    TMode FMode = TMode::fmClosed;
};

void AssignFile(TextFile& F, const String& FileName);
void Reset(TextFile& F);
void Rewrite(TextFile& F);
void Append(TextFile& F);
void Readln(TextFile& F, String& S);
void Readln(TextFile& F);  // skips a line
void Writeln(TextFile& F, const String& S);
bool Eof(TextFile& F);
void Flush(TextFile& F);
// Closing a file that is not open raises error 103, as the class library does.
void CloseFile(TextFile& F);
