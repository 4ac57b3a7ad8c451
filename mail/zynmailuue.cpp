#include "mail/zynmailuue.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "mail/zynlinecoding.h"
#include "mail/zynmailconst.h"
#include "platform/classes/streams.h"
#include "platform/rtl/files.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strings.h"

using zyncoding::TFamily;

namespace {

// The input of a conversion: bytes in memory, or a file read in blocks so that no buffer of the
// file's size is needed. Pieces and lines handed out stay valid until the next call.
class TInput {
public:
    explicit TInput(std::string_view Bytes)
        : FData(Bytes.data()), FEnd(Bytes.size()), FLimit(Bytes.size()), FTotal(Bytes.size()) {}

    // At most Size bytes of the stream, the size it had when opened: a file that grows
    // meanwhile is read as it was, one that shrinks as far as it goes.
    TInput(THandleStream& Stream, size_t Size)
        : FStream(&Stream), FCapacity(BlockBytes), FTotal(Size) {
        Allocate(FCapacity);
    }

    // A multiple of both line sizes (45 and 57 bytes): pieces of whole lines this size are read
    // straight into the buffer.
    static constexpr size_t BlockBytes = 45 * 57 * 100;

    size_t Total() const { return FTotal; }
    // Bytes handed out so far.
    size_t Position() const { return FPassed + FBegin; }

    // The next Count bytes, fewer only at the end of the input. Readable is how many bytes
    // from the piece's start may be read (at least its size).
    std::string_view Take(size_t Count, size_t& Readable) {
        while (FEnd - FBegin < Count && Refill()) {
        }
        const size_t N = std::min(Count, FEnd - FBegin);
        const std::string_view Piece(FData + FBegin, N);
        Readable = FLimit - FBegin;
        FBegin += N;
        return Piece;
    }

    // Up to Count bytes copied to Out, fewer only at the end of the input: those read already,
    // then the rest straight from the stream, with no buffer between.
    size_t TakeInto(char* Out, size_t Count) {
        size_t Done = std::min(Count, FEnd - FBegin);
        std::memcpy(Out, FData + FBegin, Done);
        FBegin += Done;
        while (Done < Count && FStream && FRead < FTotal) {
            const size_t Want = std::min({Count - Done, FTotal - FRead, size_t{1} << 30});
            const Integer Got = FStream->Read(Out + Done, static_cast<Integer>(Want));
            if (Got <= 0) {
                FTotal = FRead;
                break;
            }
            FRead += static_cast<size_t>(Got);
            FPassed += static_cast<size_t>(Got);
            Done += static_cast<size_t>(Got);
        }
        return Done;
    }

    // The bytes read but not yet handed out, for a caller that takes a part of them with Skip.
    std::string_view Buffered() const { return std::string_view(FData + FBegin, FEnd - FBegin); }
    void Skip(size_t Count) { FBegin += Count; }

    // The next line without its line break: CR and LF each end a line, so CR LF gives an empty
    // line besides. False at the end of the input.
    bool NextLine(std::string_view& Line) {
        for (;;) {
            const char* P = FData + FBegin;
            const size_t Available = FEnd - FBegin;
            const void* Break = std::memchr(P, '\n', Available);
            const size_t Span = Break ? static_cast<const char*>(Break) - P : Available;
            const void* Return = std::memchr(P, '\r', Span);
            if (Return) Break = Return;
            if (Break || !Refill()) {
                if (!Break && Available == 0) return false;
                const size_t Length = Break ? static_cast<const char*>(Break) - P : Available;
                Line = std::string_view(P, Length);
                FBegin += Break ? Length + 1 : Length;
                return true;
            }
        }
    }

private:
    // Readable bytes after a block: the vector coders load 16 bytes at a time.
    static constexpr size_t Slack = 16;

    void Allocate(size_t Capacity) {
        auto Buffer = std::make_unique<char[]>(Capacity + Slack);
        if (FEnd > FBegin) std::memcpy(Buffer.get(), FData + FBegin, FEnd - FBegin);
        FBuffer = std::move(Buffer);
        FData = FBuffer.get();
        FCapacity = Capacity;
        FLimit = Capacity + Slack;
    }

    // Keeps the bytes not handed out and reads more after them; False when nothing more came.
    bool Refill() {
        if (!FStream || FRead >= FTotal) return false;
        const size_t Kept = FEnd - FBegin;
        if (Kept == FCapacity) {
            Allocate(FCapacity * 2);  // a line longer than a block
        } else {
            std::memmove(FBuffer.get(), FData + FBegin, Kept);
        }
        FPassed += FBegin;
        FBegin = 0;
        FEnd = Kept;
        const size_t Want = std::min(FCapacity - Kept, FTotal - FRead);
        const Integer Got = FStream->Read(FBuffer.get() + FEnd, static_cast<Integer>(Want));
        if (Got <= 0) {
            FTotal = FRead;
            return false;
        }
        FRead += static_cast<size_t>(Got);
        FEnd += static_cast<size_t>(Got);
        return true;
    }

    THandleStream* FStream = nullptr;
    std::unique_ptr<char[]> FBuffer;
    size_t FCapacity = 0;
    const char* FData = nullptr;
    size_t FBegin = 0, FEnd = 0;  // the bytes not yet handed out
    size_t FLimit = 0;            // end of the readable bytes
    size_t FPassed = 0;           // bytes dropped from the buffer's front
    size_t FRead = 0;             // bytes read from the stream
    size_t FTotal = 0;
};

void Report(const TProgressEvent& Progress, size_t Done, size_t Total) {
    if (Progress) Progress(static_cast<Word>(Total == 0 ? 0 : Done * 100 / Total));
}

char* Put(char* W, std::string_view S) {
    std::memcpy(W, S.data(), S.size());
    return W + S.size();
}

String Encode(TInput& In, const String& FileName, TFamily Family, bool Framing,
              std::string_view Break, const TProgressEvent& Progress) {
    const bool HasLength = Family != TFamily::Base64;
    const size_t LineBytes = zyncoding::LineBytes(Family), N = In.Total();
    const String Head = Framing ? Format(HasLength ? "begin %.4d %s" : "begin-base64 %.4d %s",
                                         {ZYNUUFileMode, ExtractFileName(FileName)}) +
                                      String(Break)
                                : String();
    // Room for every full line, the last one, the line of length 0 and the closing line.
    const size_t LineChars = (HasLength ? 1 : 0) + LineBytes / 3 * 4 + Break.size();
    String Out = LargeString(Head.size() + (N / LineBytes + 3) * LineChars + 8);
    char* W = Put(Out.data(), Head);

    Report(Progress, 0, N);
    constexpr size_t PieceBytes = TInput::BlockBytes;
    std::string_view Piece;
    size_t Readable = 0, I = 0;
    do {
        Piece = In.Take(PieceBytes, Readable);
        const auto* P = reinterpret_cast<const unsigned char*>(Piece.data());
        const size_t Before = In.Position() - Piece.size();
        const size_t Lines = Piece.size() / LineBytes;
        I = Lines * LineBytes;
        if (!Progress) {
            W = zyncoding::EncodeLines(Family, P, Lines, Readable, Break, W);
            continue;
        }
        for (size_t K = 0; K < Lines; ++K) {  // a report per line
            W = zyncoding::EncodeLines(Family, P + K * LineBytes, 1, Readable - K * LineBytes,
                                       Break, W);
            Report(Progress, Before + (K + 1) * LineBytes, N);
        }
    } while (Piece.size() == PieceBytes);
    // The last, partial line; UU and XX end with a line of length 0 (a full last line is
    // followed by it too), the "begin-base64" format with its "====" line.
    const auto* Rest = reinterpret_cast<const unsigned char*>(Piece.data()) + I;
    if (I < Piece.size())
        W = Put(zyncoding::EncodeLine(Family, Rest, Piece.size() - I, 0, W), Break);
    if (HasLength) W = Put(zyncoding::EncodeLine(Family, Rest, 0, 0, W), Break);
    if (Framing) W = Put(W, HasLength ? "end" : "====");
    W = Put(W, Break);
    Out.resize(static_cast<size_t>(W - Out.data()));
    return Out;
}

// The output file name a "begin" line names: the input's folder and the name after the mode.
// Empty when no line holds the prefix; In is then used up, else left at the next line.
String ReadFraming(TInput& In, const String& FileName, TFamily Family) {
    const std::string_view Prefix = Family == TFamily::Base64 ? "begin-base64 " : "begin ";
    std::string_view Line;
    while (In.NextLine(Line)) {
        const size_t Found = Line.find(Prefix);
        if (Found == std::string_view::npos) continue;
        Line.remove_prefix(Found + Prefix.size());
        const size_t Blank = Line.find(' ');  // after the mode digits
        Line.remove_prefix(Blank == std::string_view::npos ? Line.size() : Blank + 1);
        String Name;
        for (char C : Line)
            if (C != '"') Name += C;
        return ExtractFilePath(FileName) + Name;
    }
    return String();
}

String Decode(TInput& In, const String& FileName, TFamily Family, bool Framing,
              const TProgressEvent& Progress) {
    const String OutputName = Framing ? ReadFraming(In, FileName, Family) : String();
    if (OutputName.empty()) throw EUUCode(sZYNOutputFileNameEmpty);

    // Four characters give at most three bytes, so the result never outgrows three quarters of
    // the input: it is written in place and cut to size at the end.
    const size_t N = In.Total();
    String Out = LargeString(N / 4 * 3 + 3 + zyncoding::DecodeSlack);
    auto* W = reinterpret_cast<unsigned char*>(Out.data());
    zyncoding::TBase64Decoder Base64;
    bool Invalid = false;  // characters outside the alphabet count as the coder says
    std::string_view Line;
    for (;;) {
        // Runs of full lines go at once (a line at a time for a report per line); the line
        // path takes whatever else comes.
        if (Base64.Idle()) {
            const size_t Lines = Progress ? 1 : SIZE_MAX;
            if (const size_t Used = zyncoding::DecodeLines(Family, In.Buffered(), W, Lines)) {
                Report(Progress, In.Position(), N);
                In.Skip(Used);
            }
        }
        if (!In.NextLine(Line)) break;
        if (Line.empty()) continue;
        if (zyncoding::IsEndLine(Family, Line)) break;
        Report(Progress, In.Position() - Line.size(), N);
        if (Family == TFamily::Base64)
            W = Base64.Decode(Line, W);
        else
            W += zyncoding::DecodeLengthLine(Family, Line, W, Invalid);
    }
    W = Base64.Finish(W);
    Out.resize(static_cast<size_t>(W - reinterpret_cast<unsigned char*>(Out.data())));
    return Out;
}

String Copy(TInput& In) {
    String Out = LargeString(In.Total());
    Out.resize(In.TakeInto(Out.data(), In.Total()));
    return Out;
}

String Transform(TInput& In, const String& FileName, TAlgorithm Algorithm, bool Framing,
                 TUnixCRLF LineBreak, const TProgressEvent& Progress) {
    const std::string_view Break = LineBreak == CRLF ? "\r\n" : "\n";
    switch (Algorithm) {
        case uuencode:
            return Encode(In, FileName, TFamily::UU, Framing, Break, Progress);
        case xxencode:
            return Encode(In, FileName, TFamily::XX, Framing, Break, Progress);
        case base64encode:
            return Encode(In, FileName, TFamily::Base64, Framing, Break, Progress);
        case uudecode:
            return Decode(In, FileName, TFamily::UU, Framing, Progress);
        case xxdecode:
            return Decode(In, FileName, TFamily::XX, Framing, Progress);
        case base64decode:
            return Decode(In, FileName, TFamily::Base64, Framing, Progress);
        case filecopy:
            break;
    }
    return Copy(In);
}

}  // namespace

String ZYNTransformBytes(const String& Input, const String& FileName, TAlgorithm Algorithm,
                         bool Framing, TUnixCRLF LineBreak, const TProgressEvent& Progress) {
    TInput In(Input);
    return Transform(In, FileName, Algorithm, Framing, LineBreak, Progress);
}

void ZYNTransformCode(const String& InputFileName, TAlgorithm Algorithm, bool Framing,
                      TUnixCRLF LineBreak, const TProgressEvent& Progress, TStringList* Output) {
    if (InputFileName.empty()) throw EUUCode(sZYNInputFileNameEmpty);
    TFileStream Stream(InputFileName, fmOpenRead | fmShareDenyNone);
    TInput In(Stream, static_cast<size_t>(Stream.GetSize()));
    String Result = Transform(In, InputFileName, Algorithm, Framing, LineBreak, Progress);
    if (Output) Output->Add(std::move(Result));
    if (Progress) Progress(100);
}
