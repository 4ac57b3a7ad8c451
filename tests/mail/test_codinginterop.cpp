// The file coder against the coding programs of Debian, both ways: sharutils uuencode and
// uudecode (UU and "begin-base64"), coreutils base64 and uudeview/uuenview (UU, XX, base64),
// for sizes around the line lengths and a large random file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "mail/zynmailuue.h"
#include "mail/zyntiemails.h"
#include "tests/mail/mailtest.h"

namespace {

int Shell(const std::string& Command) {
    const int Status = std::system(Command.c_str());
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

std::string MissingProgram() {
    const char* Programs[][2] = {{"uuencode", "sharutils"},
                                 {"uudecode", "sharutils"},
                                 {"base64", "coreutils"},
                                 {"uudeview", "uudeview"},
                                 {"uuenview", "uudeview"}};
    for (auto [Program, Package] : Programs)
        if (Shell(std::string("command -v ") + Program + " >/dev/null") != 0)
            return std::string(Program) + " is missing (package " + Package + ")";
    return "";
}

#define SKIP_WITHOUT_PROGRAMS() \
    if (auto Why = MissingProgram(); !Why.empty()) GTEST_SKIP() << Why

// Sizes on both sides of the line lengths (45 and 57 bytes) and of the groups of three, for
// short files and for files of twenty lines.
const size_t Sizes[] = {0,  1,  2,   3,   44,  45,  46,  56,  57,  58,  89,
                        90, 91, 114, 899, 900, 901, 911, 912, 913, 1000};

// uudeview looks for coded data by its looks and passes over a file of a few lines, whoever
// wrote it.
constexpr size_t UudeviewFinds = 450;

// Equal bytes; else the sizes and where they first differ (the bytes themselves are too many to
// print).
testing::AssertionResult Same(const String& Got, const String& Want) {
    if (Got == Want) return testing::AssertionSuccess();
    const size_t Common = std::min(Got.size(), Want.size());
    size_t At = 0;
    while (At < Common && Got[At] == Want[At]) ++At;
    return testing::AssertionFailure()
           << Got.size() << " bytes instead of " << Want.size() << ", first difference at " << At;
}

String RandomBytes(size_t Size) {
    std::mt19937 Generator(20260112);
    String S(Size, '\0');
    for (char& C : S) C = static_cast<char>(Generator());
    return S;
}

class CodingInteropTest : public testing::Test {
protected:
    void SetUp() override {
        Dir = mailtest::ScratchDir("interop");
        std::filesystem::create_directories(Dir + "/out");
    }

    String Ours(const String& File, TAlgorithm Algorithm, bool Framing = true) {
        TStringList Output;
        ZYNTransformCode(File, Algorithm, Framing, LF, nullptr, &Output);
        return Output.Get(0);
    }
    // The plain bytes written as data.bin; returns its path.
    String Plain(const String& Bytes) { return mailtest::WriteFile(Dir + "/data.bin", Bytes); }
    String Coded(const String& Text, const String& Name = "coded.txt") {
        return mailtest::WriteFile(Dir + "/" + Name, Text);
    }
    // What uudeview decodes from File (into out/, emptied first), under the name it found.
    String Decoded(const String& File, const String& Name) {
        std::filesystem::remove_all(Dir + "/out");
        std::filesystem::create_directories(Dir + "/out");
        EXPECT_EQ(Shell("uudeview -i -o -q -p " + Dir + "/out/ " + File + " >/dev/null 2>&1"), 0);
        return mailtest::ReadFile(Dir + "/out/" + Name);
    }
    // Runs Command (with %in and %out replaced) and returns the bytes it wrote to %out.
    String Run(std::string Command, const String& In) {
        const String Out = Dir + "/program.out";
        std::filesystem::remove(Out);
        Command.replace(Command.find("%in"), 3, In);
        Command.replace(Command.find("%out"), 4, Out);
        EXPECT_EQ(Shell(Command + " 2>/dev/null"), 0) << Command;
        return mailtest::ReadFile(Out);
    }

    // Our encodings of Bytes, decoded by every program that reads them.
    void TheyDecodeOurs(const String& Bytes, const String& Label) {
        const String File = Plain(Bytes);
        const String UU = Coded(Ours(File, uuencode), "data.uue");
        EXPECT_TRUE(Same(Run("uudecode -o %out %in", UU), Bytes)) << Label << ": UU, uudecode";
        const String XX = Coded(Ours(File, xxencode), "data.xxe");
        const String B64 = Coded(Ours(File, base64encode), "data.b64");
        EXPECT_TRUE(Same(Run("uudecode -o %out %in", B64), Bytes)) << Label << ": base64, uudecode";
        if (Bytes.size() >= UudeviewFinds) {
            EXPECT_TRUE(Same(Decoded(UU, "data.bin"), Bytes)) << Label << ": UU, uudeview";
            EXPECT_TRUE(Same(Decoded(XX, "data.bin"), Bytes)) << Label << ": XX, uudeview";
            // uudeview names base64 data itself.
            EXPECT_TRUE(Same(Decoded(B64, "UNKNOWN.001"), Bytes)) << Label << ": base64, uudeview";
        }
        const String Bare = Coded(Ours(File, base64encode, false));
        EXPECT_TRUE(Same(Run("base64 -d %in > %out", Bare), Bytes))
            << Label << ": base64, coreutils";
    }

    // The encodings of Bytes by every program, decoded by ours.
    void WeDecodeTheirs(const String& Bytes, const String& Label) {
        const String File = Plain(Bytes);
        struct Case {
            const char* Command;
            TAlgorithm Decoder;
            const char* Framing;  // written around output that has none
        } Cases[] = {
            {"uuencode %in data.bin > %out", uudecode, nullptr},
            {"uuencode -m %in data.bin > %out", base64decode, nullptr},
            {"uuenview -u %in > %out", uudecode, nullptr},
            {"uuenview -x %in > %out", xxdecode, nullptr},
            {"base64 %in > %out", base64decode, "begin-base64 644 data.bin\n"},
        };
        for (const Case& C : Cases) {
            String Text = Run(C.Command, File);
            if (C.Framing) Text = C.Framing + Text + "====\n";
            EXPECT_TRUE(Same(Ours(Coded(Text), C.Decoder), Bytes)) << Label << ": " << C.Command;
        }
    }

    String Dir;
};

}  // namespace

TEST_F(CodingInteropTest, ProgramsDecodeOurFilesAtLineBoundaries) {
    SKIP_WITHOUT_PROGRAMS();
    for (size_t Size : Sizes) TheyDecodeOurs(mailtest::Pattern(Size, 5), std::to_string(Size));
}

TEST_F(CodingInteropTest, WeDecodeTheProgramsFilesAtLineBoundaries) {
    SKIP_WITHOUT_PROGRAMS();
    for (size_t Size : Sizes) WeDecodeTheirs(mailtest::Pattern(Size, 5), std::to_string(Size));
}

TEST_F(CodingInteropTest, LargeRandomFileBothWays) {
    SKIP_WITHOUT_PROGRAMS();
    // Random data holds lines of every start, "end" among them.
    const String Bytes = RandomBytes(3 << 20);
    TheyDecodeOurs(Bytes, "3 MiB");
    WeDecodeTheirs(Bytes, "3 MiB");
}

TEST_F(CodingInteropTest, MessageDecodersReadTheProgramsLines) {
    SKIP_WITHOUT_PROGRAMS();
    TZYNPOPMail Pop(nullptr);
    TZYNMessage* Message = Pop.GetMessages()->Add();
    for (size_t Size : {1, 2, 45, 46, 57, 58, 1000}) {
        const String Bytes = mailtest::Pattern(Size, 11), File = Plain(Bytes);
        TZYNAttachment* A = Message->GetAttachments()->Add("x");
        A->GetEncoded()->SetText(Run("base64 %in > %out", File));
        Pop.Base64Decode(A);
        TZYNAttachment* U = Message->GetAttachments()->Add("y");
        U->GetEncoded()->SetText(Run("uuencode %in data.bin > %out", File));
        Pop.UUDecode(U);
        for (TZYNAttachment* Decoded : {A, U})
            EXPECT_TRUE(Same(String(static_cast<const char*>(Decoded->GetData()->GetMemory()),
                                    static_cast<size_t>(Decoded->GetData()->GetSize())),
                             Bytes))
                << "size " << Size << ", " << Decoded->GetFileName();
    }
}
