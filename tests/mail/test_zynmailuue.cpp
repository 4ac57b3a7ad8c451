#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "mail/zynmailuue.h"
#include "tests/mail/mailtest.h"

namespace {

String Transform(const String& File, TAlgorithm Algorithm, bool Framing = true,
                 TUnixCRLF Break = CRLF, const TProgressEvent& Progress = nullptr) {
    TStringList Output;
    Output.Add("earlier line");
    ZYNTransformCode(File, Algorithm, Framing, Break, Progress, &Output);
    EXPECT_EQ(Output.GetCount(), 2);  // the result is appended as one string
    return Output.Get(Output.GetCount() - 1);
}

}  // namespace

TEST(UUCodeTest, FullUULineIsFollowedByAnEmptyLengthLine) {
    const String Dir = mailtest::ScratchDir("uu");
    const String File = mailtest::WriteFile(Dir + "/data.bin", String(45, 'x'));
    const String Text = Transform(File, uuencode);
    // 'x' (0x78) three times: values 30, 7, 33, 56.
    String Line = "M";
    for (int I = 0; I < 15; ++I) Line += ">'AX";
    EXPECT_EQ(Text, "begin 0644 data.bin\r\n" + Line + "\r\n`\r\nend\r\n");
}

TEST(UUCodeTest, KnownTextsOfTheThreeFamilies) {
    const String Dir = mailtest::ScratchDir("uu");
    const String Cat = mailtest::WriteFile(Dir + "/cat.txt", "Cat");
    // A partial last line is followed by the line of length 0, framed or not.
    EXPECT_EQ(Transform(Cat, uuencode, false, LF), "#0V%T\n`\n\n");
    EXPECT_EQ(Transform(Cat, xxencode, false, LF), "1Eq3o\n+\n\n");
    EXPECT_EQ(Transform(Cat, uuencode, true, LF), "begin 0644 cat.txt\n#0V%T\n`\nend\n");
    EXPECT_EQ(Transform(Cat, base64encode, false, LF), "Q2F0\n\n");
    // Framed base64 is the "begin-base64" format: it ends with "====".
    EXPECT_EQ(Transform(Cat, base64encode, true, LF), "begin-base64 0644 cat.txt\nQ2F0\n====\n");
    EXPECT_EQ(Transform(Cat, filecopy), "Cat");
    // A last group of one or two bytes is filled up to four characters.
    const String Ca = mailtest::WriteFile(Dir + "/ca", "Ca");
    EXPECT_EQ(Transform(Ca, uuencode, false, LF), "\"0V$`\n`\n\n");
    EXPECT_EQ(Transform(Ca, xxencode, false, LF), "0Eq2+\n+\n\n");
    const String One = mailtest::WriteFile(Dir + "/one", "\x01");
    EXPECT_EQ(Transform(One, base64encode, false), "AQ==\r\n\r\n");
    // An empty file: the line of length 0 alone; no data line at all in base64.
    const String Empty = mailtest::WriteFile(Dir + "/empty", "");
    EXPECT_EQ(Transform(Empty, xxencode, true, LF), "begin 0644 empty\n+\nend\n");
    EXPECT_EQ(Transform(Empty, base64encode, true, LF), "begin-base64 0644 empty\n====\n");
}

TEST(UUCodeTest, DecodersHonourLengthsAndTheEndLine) {
    const String Dir = mailtest::ScratchDir("uu");
    struct Case {
        const char* Name;
        TAlgorithm Decoder;
        String Text;
        String Bytes;
    } Cases[] = {
        // The last group padded as other encoders write it: the length says 2 and 1 bytes.
        {"padded UU group", uudecode, "begin 644 x\n\"0V$`\n`\nend\n", "Ca"},
        {"padded XX group", xxdecode, "begin 644 x\n-Eq++\n+\nend\n", "C"},
        // A length that claims more than the characters carry gives what they carry.
        {"short UU line", uudecode, "begin 644 x\nM0V%T\nend\n", "Cat"},
        // Data lines that begin with "end" are data; "end" with trailing blanks ends.
        {"base64 line starting with end", base64decode,
         "begin-base64 644 x\nendx\nQQ==\nend  \nQUJD\n", "zwqA"},
        {"XX line starting with end", xxdecode, "begin 644 x\nendx\nend\t\n-Eq++\n", "\xce\x9f"},
        // "====" closes base64 only; a pad closes its group, so joined groups decode apart.
        {"base64 pads", base64decode, "begin-base64 644 x\nQQ==QUI=\n====\nQUJD\n", "AAB"},
        // The old form: "end" right after a partial last line.
        {"old UU form", uudecode, "begin 644 x\n#0V%T\nend\n", "Cat"},
    };
    for (const Case& C : Cases) {
        const String File = mailtest::WriteFile(Dir + "/in.txt", C.Text);
        EXPECT_EQ(Transform(File, C.Decoder), C.Bytes) << C.Name;
    }
}

TEST(UUCodeTest, EveryFamilyRoundTripsAtLineBoundaries) {
    const String Dir = mailtest::ScratchDir("uu");
    const std::pair<TAlgorithm, TAlgorithm> Pairs[] = {
        {uuencode, uudecode}, {xxencode, xxdecode}, {base64encode, base64decode}};
    for (size_t Size : {0, 1, 2, 3, 44, 45, 46, 56, 57, 58, 90, 114, 1000, 4099}) {
        const String Bytes = mailtest::Pattern(Size);
        const String Plain = mailtest::WriteFile(Dir + "/plain.bin", Bytes);
        for (auto [Encoder, Decoder] : Pairs) {
            for (TUnixCRLF Break : {CRLF, LF}) {
                const String Coded =
                    mailtest::WriteFile(Dir + "/coded.txt", Transform(Plain, Encoder, true, Break));
                EXPECT_EQ(Transform(Coded, Decoder), Bytes)
                    << "size " << Size << ", algorithm " << Encoder;
            }
        }
    }
}

TEST(UUCodeTest, DecodersReadTheFramingOfOtherPrograms) {
    const String Dir = mailtest::ScratchDir("uu");
    // Text before the framing, a quoted name, an empty line and padded base64 with the
    // "====" end line some programs write.
    const String B64 = mailtest::WriteFile(
        Dir + "/in.b64", "Hello\nbegin-base64 644 \"hi.txt\"\nSGVsbG8s\n\nIHdvcmxkIQ==\n====\n");
    EXPECT_EQ(Transform(B64, base64decode), "Hello, world!");
    const String UU =
        mailtest::WriteFile(Dir + "/in.uue", "begin 644 cat.txt\r\n#0V%T\r\n`\r\nend\r\n");
    EXPECT_EQ(Transform(UU, uudecode), "Cat");
    // Blanks count as the backquote: old encoders wrote them for zero bits.
    const String Blanks = mailtest::WriteFile(Dir + "/blanks.uue", "begin 644 z\n#    \nend\n");
    EXPECT_EQ(Transform(Blanks, uudecode), String(3, '\0'));
}

TEST(UUCodeTest, ErrorsOfTheRoutine) {
    const String Dir = mailtest::ScratchDir("uu");
    const String Coded = mailtest::WriteFile(Dir + "/coded.txt", "#0V%T\n");
    struct Case {
        String File;
        TAlgorithm Algorithm;
        bool Framing;
        const char* Message;
    } Cases[] = {
        {"", uuencode, true, "InputFileName is empty"},
        {Coded, uudecode, false, "OutputFileName is empty"},     // decoders need the framing
        {Coded, base64decode, true, "OutputFileName is empty"},  // no "begin-base64 " line
    };
    for (const Case& C : Cases) {
        try {
            Transform(C.File, C.Algorithm, C.Framing);
            ADD_FAILURE() << "no error for " << C.Message;
        } catch (const EUUCode& E) {
            EXPECT_STREQ(E.what(), C.Message);
        }
    }
    TStringList Output;
    EXPECT_THROW(ZYNTransformCode(Dir + "/missing", uuencode, true, CRLF, nullptr, &Output),
                 EFOpenError);
    EXPECT_EQ(Output.GetCount(), 0);
}

TEST(UUCodeTest, ProgressRisesPerLineAndEndsAt100) {
    const String Dir = mailtest::ScratchDir("uu");
    const String File = mailtest::WriteFile(Dir + "/data.bin", mailtest::Pattern(45 * 10));
    std::vector<Word> Seen;
    Transform(File, uuencode, true, CRLF, [&](Word P) { Seen.push_back(P); });
    const std::vector<Word> Expected = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 100};
    EXPECT_EQ(Seen, Expected);
    // Decoding reports at each data line too: the ten full lines and the line of length 0.
    const String Coded = mailtest::WriteFile(Dir + "/coded.txt", Transform(File, uuencode));
    Seen.clear();
    Transform(Coded, uudecode, true, CRLF, [&](Word P) { Seen.push_back(P); });
    ASSERT_EQ(Seen.size(), 12u);
    EXPECT_TRUE(std::is_sorted(Seen.begin(), Seen.end()));
    EXPECT_LT(Seen[9], Seen[10]);
    EXPECT_EQ(Seen.back(), 100);
}
