#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/zynlinecoding.h"
#include "mail/zynmailuue.h"
#include "tests/mail/mailtest.h"

using zyncoding::TFamily;
using zyncoding::TVectorLevel;

namespace {

constexpr TFamily Families[] = {TFamily::UU, TFamily::XX, TFamily::Base64};
constexpr TVectorLevel Levels[] = {TVectorLevel::Scalar, TVectorLevel::SSSE3, TVectorLevel::AVX2,
                                   TVectorLevel::AVX512};

// Runs the coders at no wider level than the one given while it lives.
class TLevelCap {
public:
    explicit TLevelCap(TVectorLevel Level) : FBefore(zyncoding::CapVectorLevel(Level)) {}
    ~TLevelCap() { zyncoding::CapVectorLevel(FBefore); }

private:
    TVectorLevel FBefore;
};

const unsigned char* Bytes(const std::string& S) {
    return reinterpret_cast<const unsigned char*>(S.data());
}

// Full lines of the family for Data (a multiple of the line's bytes), each ended by Break.
std::string FullLines(TFamily Family, const std::string& Data, std::string_view Break = "\n") {
    const size_t N = zyncoding::LineBytes(Family), Lines = Data.size() / N;
    std::string Out(Lines * (zyncoding::MaxEncodedLine + Break.size()), '\0');
    char* End = zyncoding::EncodeLines(Family, Bytes(Data), Lines, Data.size(), Break, Out.data());
    Out.resize(static_cast<size_t>(End - Out.data()));
    return Out;
}

// One line (no break) for Count bytes of Data from From; the coders may read on to Data's end.
std::string LineOf(TFamily Family, const std::string& Data, size_t From = 0,
                   size_t Count = std::string::npos) {
    Count = std::min(Count, Data.size() - From);
    char Out[zyncoding::MaxEncodedLine];
    return std::string(
        Out, zyncoding::EncodeLine(Family, Bytes(Data) + From, Count, Data.size() - From, Out));
}

// Everything the coders give for a set of inputs, as one text to compare between levels:
// lines of every length, and characters decoded in every family's ways, with and without a
// character outside the alphabet at the start, the middle or the end.
std::string Outcomes() {
    std::string All;
    const std::string Data = mailtest::Pattern(400, 11);
    for (TFamily Family : Families) {
        const size_t Full = zyncoding::LineBytes(Family);
        for (size_t Count = 0; Count <= Full; ++Count)
            All += LineOf(Family, Data, Count, Count) + "|";
        for (std::string_view Break : {"\n", "\r\n"})
            All += FullLines(Family, Data.substr(0, 7 * Full), Break);
        std::string Chars;  // characters of the family's alphabet
        for (size_t K = 0; K < 4; ++K) {
            const std::string Line = LineOf(Family, Data, K * Full, Full);
            Chars += Family == TFamily::Base64 ? Line : Line.substr(1);
        }
        for (size_t Count : {4, 8, 12, 16, 20, 28, 32, 36, 48, 60, 64, 68, 76, 128}) {
            for (size_t Bad : {size_t{0}, Count / 2, Count - 1, Count}) {
                std::string In = Chars.substr(0, Count);
                if (Bad < Count) In[Bad] = static_cast<char>(Bad % 2 ? 0x9d : '=');
                unsigned char Out[256] = {};
                size_t N;
                bool Invalid = false;
                if (Family == TFamily::Base64) {
                    zyncoding::TBase64Decoder Decoder;
                    N = static_cast<size_t>(Decoder.Finish(Decoder.Decode(In, Out)) - Out);
                } else {
                    N = zyncoding::DecodeLengthLine(Family, "M" + In, Out, Invalid);
                }
                All += std::string(reinterpret_cast<char*>(Out), N) + (Invalid ? "!" : "|");
                unsigned char* W = Out;
                const size_t Used = zyncoding::DecodeLines(Family, In + "\n" + In + "\n", W);
                All += std::to_string(Used) +
                       std::string(reinterpret_cast<char*>(Out), static_cast<size_t>(W - Out)) +
                       "|";
            }
        }
    }
    return All;
}

}  // namespace

TEST(LineCodingTest, EveryVectorLevelGivesTheScalarBytes) {
    const std::string Scalar = [] {
        TLevelCap Cap(TVectorLevel::Scalar);
        return Outcomes();
    }();
    for (TVectorLevel Level : Levels) {
        TLevelCap Cap(Level);
        EXPECT_EQ(Outcomes(), Scalar) << "level " << static_cast<int>(Level);
    }
}

// The run decoder takes the lines of the common shape and stops where the line path must go on.
TEST(LineCodingTest, RunsStopAtTheFirstUnusualLine) {
    const std::string Data = mailtest::Pattern(57 * 4, 3);
    const std::string UU = FullLines(TFamily::UU, Data.substr(0, 45)), U2 = UU + UU;
    const std::string B76 = FullLines(TFamily::Base64, Data.substr(0, 57));
    std::string Bad = UU;
    Bad[7] = '\x90';
    std::string CR = UU;
    CR.back() = '\r';
    // Base64 data whose line starts with "end" is data: bytes 7A 77 40 encode as "endA".
    const std::string EndData = "\x7a\x77\x40" + Data.substr(3, 54);
    const std::string EndLine = FullLines(TFamily::Base64, EndData);
    ASSERT_EQ(EndLine.substr(0, 4), "endA");
    struct Case {
        const char* Name;
        TFamily Family;
        std::string Text;
        size_t Lines;  // decoded by the run, each of the first line's size
    } Cases[] = {
        {"LF lines", TFamily::UU, U2 + UU, 3},
        {"CR LF lines", TFamily::UU, FullLines(TFamily::UU, Data.substr(0, 90), "\r\n"), 2},
        {"text ending mid-line", TFamily::UU, U2 + UU.substr(0, 30), 2},
        {"last line without its break", TFamily::UU, UU + UU.substr(0, 61), 1},
        {"short line", TFamily::UU, UU + LineOf(TFamily::UU, "abc") + "\n" + UU, 1},
        {"character outside the alphabet", TFamily::UU, UU + Bad + UU, 1},
        {"lone CR", TFamily::UU, CR + UU, 0},
        {"a character too many", TFamily::UU, "M" + UU, 0},
        {"end line", TFamily::UU, "end\n" + UU, 0},
        {"XX lines", TFamily::XX, FullLines(TFamily::XX, Data.substr(0, 135)), 3},
        {"UU lines read as XX", TFamily::XX, U2, 0},
        {"base64 lines, then shorter", TFamily::Base64, B76 + B76 + B76.substr(0, 60) + "\n", 2},
        {"base64 pad", TFamily::Base64, B76 + "QQ==\n", 1},
        {"base64 line starting with end", TFamily::Base64, EndLine + B76, 2},
        {"base64 end line", TFamily::Base64, "====\n" + B76, 0},
        {"base64 lines of 60", TFamily::Base64,
         B76.substr(0, 60) + "\n" + B76.substr(0, 60) + "\n" + B76, 2},
        {"base64 line with trailing blank", TFamily::Base64, B76.substr(0, 76) + " \n", 0},
    };
    for (const Case& C : Cases) {
        std::vector<unsigned char> Out(C.Text.size() + zyncoding::DecodeSlack);
        unsigned char* W = Out.data();
        const size_t Used = zyncoding::DecodeLines(C.Family, C.Text, W);
        const size_t Line = C.Text.find('\n') + 1;
        EXPECT_EQ(Used, C.Lines * Line) << C.Name;
        const size_t Written = static_cast<size_t>(W - Out.data());
        EXPECT_EQ(Written, C.Lines * ((Line - 1) / 4 * 3)) << C.Name;
        // What the run wrote is what its lines carry, one by one.
        for (size_t K = 0; K < C.Lines && Written == C.Lines * ((Line - 1) / 4 * 3); ++K) {
            std::string_view L(C.Text.data() + K * Line, Line - 1);
            if (!L.empty() && L.back() == '\r') L.remove_suffix(1);
            unsigned char Expected[128];
            bool Invalid = false;
            zyncoding::TBase64Decoder Decoder;
            const size_t N = C.Family == TFamily::Base64
                                 ? static_cast<size_t>(Decoder.Decode(L, Expected) - Expected)
                                 : zyncoding::DecodeLengthLine(C.Family, L, Expected, Invalid);
            const size_t Each = Written / C.Lines;
            EXPECT_EQ(std::string(reinterpret_cast<char*>(Expected), N),
                      std::string(reinterpret_cast<char*>(Out.data()) + K * Each, Each))
                << C.Name << ", line " << K;
        }
    }
}

// A file of several read blocks whose full lines are broken up now and then by short lines,
// CR LF line ends, empty lines and, in base64, data lines that start with "end": the run decoder
// and the line path take turns, and blocks end in the middle of lines.
TEST(LineCodingTest, MixedFilesDecodeAtEveryLevel) {
    const std::string Dir = mailtest::ScratchDir("linecoding");
    for (TFamily Family : Families) {
        const bool Base64 = Family == TFamily::Base64;
        std::string Data = mailtest::Pattern(700 * 1000, 7), Text, Expected;
        Text = Base64 ? "begin-base64 644 f\n" : "begin 644 f\n";
        const size_t Full = zyncoding::LineBytes(Family);
        for (size_t I = 0, At = 0; At < Data.size(); ++I) {
            const size_t N = std::min(I % 97 == 50 ? 20 : Full, Data.size() - At);
            if (Base64 && I % 89 == 7) Data.replace(At, 3, "\x7a\x77\x40");
            Expected += Data.substr(At, N);
            Text += LineOf(Family, Data, At, N) + (I % 50 < 3 ? "\r\n" : "\n");
            if (I % 123 == 9) Text += "\n";
            At += N;
        }
        Text += Base64 ? "====\n" : LineOf(Family, "") + "\nend\n";
        const std::string File = mailtest::WriteFile(Dir + "/mixed.txt", Text);
        TStringList Copied;  // and copied as it is, read past the blocks' buffer
        ZYNTransformCode(File, filecopy, true, LF, nullptr, &Copied);
        EXPECT_TRUE(Copied.Get(0) == Text);
        const TAlgorithm Decoder = Base64                  ? base64decode
                                   : Family == TFamily::UU ? uudecode
                                                           : xxdecode;
        for (TVectorLevel Level : Levels) {
            TLevelCap Cap(Level);
            TStringList Output;
            ZYNTransformCode(File, Decoder, true, LF, nullptr, &Output);
            ASSERT_EQ(Output.GetCount(), 1);
            EXPECT_TRUE(Output.Get(0) == Expected)
                << "family " << static_cast<int>(Family) << ", level " << static_cast<int>(Level);
        }
    }
}
