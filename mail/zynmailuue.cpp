#include "mail/zynmailuue.h"

#include <array>
#include <cstring>

#include "mail/zynmailconst.h"
#include "platform/classes/streams.h"
#include "platform/rtl/files.h"
#include "platform/rtl/format.h"

namespace {

enum TFamily { fUU, fXX, fBase64 };

constexpr char UUTable[] = "`!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_";
constexpr char XXTable[] = "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr char Base64Table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

const char* TableOf(TFamily Family) {
    switch (Family) {
        case fUU:
            return UUTable;
        case fXX:
            return XXTable;
        default:
            return Base64Table;
    }
}

// A character's 6-bit value when decoding. A UU character is worth its code less 32 (mod 64),
// so a blank counts as 0 like the backquote; an XX or base64 character is worth its place in
// the table, and a character outside the table counts as 0. The base64 pad "=" carries no
// data and is skipped, so padded base64 from elsewhere decodes to its exact bytes.
constexpr int SkipChar = -1;

std::array<int, 256> DecodeTable(TFamily Family) {
    std::array<int, 256> Values{};
    for (int C = 0; C < 256; ++C) Values[C] = (C - 32) & 63;
    if (Family == fUU) return Values;
    Values.fill(0);
    const char* Table = TableOf(Family);
    for (int V = 0; V < 64; ++V) Values[static_cast<unsigned char>(Table[V])] = V;
    if (Family == fBase64) Values['='] = SkipChar;
    return Values;
}

bool IsLineBreak(char C) {
    return C == '\r' || C == '\n';
}

void Report(const TProgressEvent& Progress, size_t Done, size_t Total) {
    if (Progress) Progress(static_cast<Word>(Total == 0 ? 0 : Done * 100 / Total));
}

String Encode(const String& In, const String& FileName, TFamily Family, bool Framing,
              const char* LineBreak, const TProgressEvent& Progress) {
    const char* Table = TableOf(Family);
    const bool HasLength = Family != fBase64;
    const size_t LineBytes = HasLength ? 45 : 57;
    const size_t N = In.size();
    const size_t BreakLength = std::strlen(LineBreak);
    const auto* Bytes = reinterpret_cast<const unsigned char*>(In.data());

    String Head;
    if (Framing)
        Head = Format(HasLength ? "begin %.4d %s" : "begin-base64 %.4d %s",
                      {ZYNUUFileMode, ExtractFileName(FileName)}) +
               LineBreak;
    // The whole text is written into one buffer sized for the longest result.
    String Out(Head.size() + (N / 3 + 1) * 4 + (N / LineBytes + 2) * (1 + BreakLength) + 8, '\0');
    char* P = Out.data();
    auto Put = [&](const char* S, size_t Length) {
        std::memcpy(P, S, Length);
        P += Length;
    };
    auto Group = [&](size_t I, size_t Count) {
        const unsigned B1 = Bytes[I], B2 = Count > 1 ? Bytes[I + 1] : 0,
                       B3 = Count > 2 ? Bytes[I + 2] : 0;
        *P++ = Table[B1 >> 2];
        *P++ = Table[((B1 & 3) << 4) | (B2 >> 4)];
        if (Count > 1) *P++ = Table[((B2 & 15) << 2) | (B3 >> 6)];
        if (Count > 2) *P++ = Table[B3 & 63];
    };

    Report(Progress, 0, N);
    Put(Head.data(), Head.size());
    size_t I = 0;
    for (; N - I >= LineBytes; I += LineBytes) {
        if (HasLength) *P++ = Table[LineBytes];
        for (size_t G = I; G < I + LineBytes; G += 3) {
            const unsigned B1 = Bytes[G], B2 = Bytes[G + 1], B3 = Bytes[G + 2];
            P[0] = Table[B1 >> 2];
            P[1] = Table[((B1 & 3) << 4) | (B2 >> 4)];
            P[2] = Table[((B2 & 15) << 2) | (B3 >> 6)];
            P[3] = Table[B3 & 63];
            P += 4;
        }
        Report(Progress, I + LineBytes, N);
        Put(LineBreak, BreakLength);
    }
    if (HasLength) *P++ = Table[N - I];
    for (; I < N; I += 3) Group(I, std::min<size_t>(3, N - I));
    Put(LineBreak, BreakLength);
    if (Framing) Put("end", 3);
    Put(LineBreak, BreakLength);
    Out.resize(static_cast<size_t>(P - Out.data()));
    return Out;
}

// The output file name a framed input names: the input's folder and the name on the "begin"
// line. Empty when the framing line is missing; P is left at the first data line.
String ReadFraming(const String& In, const String& FileName, TFamily Family, size_t& P) {
    const String Prefix = Family == fBase64 ? "begin-base64 " : "begin ";
    size_t Found = In.find(Prefix);
    if (Found == String::npos) {
        P = In.size();
        return String();
    }
    P = Found + Prefix.size();
    while (P < In.size() && In[P] != ' ' && !IsLineBreak(In[P])) ++P;  // the mode digits
    if (P < In.size() && In[P] == ' ') ++P;
    String Name;
    for (; P < In.size() && !IsLineBreak(In[P]); ++P)
        if (In[P] != '"') Name += In[P];
    if (P < In.size() && In[P] == '\r') ++P;
    if (P < In.size() && In[P] == '\n') ++P;
    return ExtractFilePath(FileName) + Name;
}

String Decode(const String& In, const String& FileName, TFamily Family, bool Framing,
              const TProgressEvent& Progress) {
    size_t P = 0;
    const String OutputName = Framing ? ReadFraming(In, FileName, Family, P) : String();
    if (OutputName.empty()) throw EUUCode(sZYNOutputFileNameEmpty);

    static const std::array<int, 256> Tables[] = {DecodeTable(fUU), DecodeTable(fXX),
                                                  DecodeTable(fBase64)};
    const std::array<int, 256>& Values = Tables[Family];
    const size_t N = In.size();
    // Every group of up to four characters gives at most three bytes, so the result never
    // outgrows three quarters of the input: it is written in place and cut to size at the end.
    String Out(N / 4 * 3 + 3, '\0');
    char* W = Out.data();
    while (P < N) {
        if (In.compare(P, 3, "end") == 0) break;
        Report(Progress, P, N);
        // The length character is not needed: the characters present give the byte count. An
        // empty line has none, and the next line must not lose its first character to it.
        if (Family != fBase64 && !IsLineBreak(In[P])) ++P;
        while (P < N && !IsLineBreak(In[P])) {
            unsigned Group[4] = {0, 0, 0, 0};
            int Count = 0;
            for (; Count < 4 && P < N && !IsLineBreak(In[P]); ++P) {
                const int V = Values[static_cast<unsigned char>(In[P])];
                if (V != SkipChar) Group[Count++] = static_cast<unsigned>(V);
            }
            if (Count > 1) {
                W[0] = static_cast<char>((Group[0] << 2) | (Group[1] >> 4));
                W[1] = static_cast<char>((Group[1] << 4) | (Group[2] >> 2));
                W[2] = static_cast<char>((Group[2] << 6) | Group[3]);
                W += Count - 1;
            }
        }
        while (P < N && IsLineBreak(In[P])) ++P;
    }
    Out.resize(static_cast<size_t>(W - Out.data()));
    return Out;
}

String ReadWholeFile(const String& FileName) {
    TFileStream Stream(FileName, fmOpenRead | fmShareDenyNone);
    // The buffer is sized from the opened file, so a file that changes size after it was
    // looked up can never overrun it.
    String Data(static_cast<size_t>(Stream.GetSize()), '\0');
    if (!Data.empty()) Data.resize(static_cast<size_t>(Stream.Read(Data.data(), Length(Data))));
    return Data;
}

}  // namespace

String ZYNTransformBytes(const String& Input, const String& FileName, TAlgorithm Algorithm,
                         bool Framing, TUnixCRLF LineBreak, const TProgressEvent& Progress) {
    const char* Break = LineBreak == CRLF ? "\r\n" : "\n";
    switch (Algorithm) {
        case uuencode:
            return Encode(Input, FileName, fUU, Framing, Break, Progress);
        case xxencode:
            return Encode(Input, FileName, fXX, Framing, Break, Progress);
        case base64encode:
            return Encode(Input, FileName, fBase64, Framing, Break, Progress);
        case uudecode:
            return Decode(Input, FileName, fUU, Framing, Progress);
        case xxdecode:
            return Decode(Input, FileName, fXX, Framing, Progress);
        case base64decode:
            return Decode(Input, FileName, fBase64, Framing, Progress);
        case filecopy:
            break;
    }
    return Input;
}

void ZYNTransformCode(const String& InputFileName, TAlgorithm Algorithm, bool Framing,
                      TUnixCRLF LineBreak, const TProgressEvent& Progress, TStringList* Output) {
    if (InputFileName.empty()) throw EUUCode(sZYNInputFileNameEmpty);
    const String Result = ZYNTransformBytes(ReadWholeFile(InputFileName), InputFileName, Algorithm,
                                            Framing, LineBreak, Progress);
    if (Output) Output->Add(Result);
    if (Progress) Progress(100);
}
