// The file coders on 64 MiB against a memcpy of the same bytes and against the coding programs
// of Debian, the session coders on 10 MiB against a memcpy, and the retrieval through
// TZYNPOPMail of a 20 MiB message (and of one with a 15 MiB base64 attachment) against a plain
// socket read of it, and against curl, all from the same POP3 server.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mail/zynmailuue.h"
#include "mail/zyntiemails.h"
#include "platform/vcl/scktcomp.h"
#include "tests/mail/mailtest.h"
#include "tests/mail/servers.h"

namespace {

constexpr size_t CoderBytes = 10 << 20;

const String& Input() {
    static const String Bytes = mailtest::Pattern(CoderBytes, 3);
    return Bytes;
}

String TempFile(const char* Name, const String& Bytes) {
    return mailtest::WriteFile("/tmp/zynbench-" + std::string(Name), Bytes);
}

void BM_Memcpy(benchmark::State& State) {
    String Target(CoderBytes, '\0');
    for (auto _ : State) {
        std::memcpy(Target.data(), Input().data(), CoderBytes);
        benchmark::DoNotOptimize(Target.data());
    }
    State.SetBytesProcessed(State.iterations() * CoderBytes);
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

// --- File coding: a 64 MiB file through ZYNTransformCode, against memcpy of the same bytes and
// the coding programs of Debian run as whole processes on the same file ---

constexpr size_t FileBytes = 64 << 20;

const String& FileInput() {
    static const String Bytes = mailtest::Pattern(FileBytes, 5);
    return Bytes;
}

// CPU time per iteration of each coding benchmark, for the ratios printed at the end: this
// process's and that of the programs it waited for, user and system (page faults, reads), which
// other work on a shared machine does not stretch the way it stretches wall time.
std::map<std::string, double>& Seconds() {
    static std::map<std::string, double> Times;
    return Times;
}

double CPUSeconds() {
    timespec Own;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Own);
    rusage Children;
    getrusage(RUSAGE_CHILDREN, &Children);
    auto Of = [](const timeval& T) { return T.tv_sec + T.tv_usec * 1e-6; };
    return Own.tv_sec + Own.tv_nsec * 1e-9 + Of(Children.ru_utime) + Of(Children.ru_stime);
}

template <typename Work>
void Timed(benchmark::State& State, const std::string& Name, Work&& Run) {
    double Total = 0;
    for (auto _ : State) {
        const double Start = CPUSeconds();
        Run();
        const double Took = CPUSeconds() - Start;
        State.SetIterationTime(Took);
        Total += Took;
    }
    Seconds()[Name] = Total / static_cast<double>(State.iterations());
    State.SetBytesProcessed(State.iterations() * FileBytes);
}

void BM_Memcpy64(benchmark::State& State) {
    String Target(FileBytes, '\0');
    Timed(State, "memcpy", [&] {
        std::memcpy(Target.data(), FileInput().data(), FileBytes);
        benchmark::DoNotOptimize(Target.data());
    });
}
BENCHMARK(BM_Memcpy64)->UseManualTime()->Unit(benchmark::kMillisecond);

struct TCoding {
    const char* Name;
    TAlgorithm Algorithm, Encoder;  // Encoder prepares a decoder's input
};
const TCoding Codings[] = {
    {"uuencode", uuencode, filecopy},         {"uudecode", uudecode, uuencode},
    {"xxencode", xxencode, filecopy},         {"xxdecode", xxdecode, xxencode},
    {"base64encode", base64encode, filecopy}, {"base64decode", base64decode, base64encode},
};

// The file a coding reads: the plain bytes, or their framed encoding (LF, as the programs
// write it).
String CodingFile(const TCoding& C, bool Framing = true) {
    const String Plain = TempFile("file-plain.bin", FileInput());
    if (C.Encoder == filecopy) return Plain;
    return TempFile((std::string("file-") + C.Name + (Framing ? "" : "-bare")).c_str(),
                    ZYNTransformBytes(FileInput(), Plain, C.Encoder, Framing, LF, nullptr));
}

void BM_FileCoding(benchmark::State& State) {
    const TCoding& C = Codings[State.range(0)];
    const String File = CodingFile(C);
    State.SetLabel(C.Name);
    auto Run = [&] {
        TStringList Output;
        ZYNTransformCode(File, C.Algorithm, true, LF, nullptr, &Output);
        benchmark::DoNotOptimize(Output.GetCount());
    };
    Run();  // the file into the page cache
    Timed(State, C.Name, Run);
}
BENCHMARK(BM_FileCoding)->DenseRange(0, 5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The programs, each run as a process on the same file as the coding it is compared with (for
// coreutils' decoder, the lines without the framing). Like ours, each keeps its result: it
// writes it to a file next to its input (uudecode with -o, the others on standard output).
struct TProgram {
    const char* Coding;
    bool Bare;
    std::vector<std::string> Arguments;
};
const TProgram Programs[] = {
    {"uuencode", false, {"uuencode", "%in", "data.bin"}},
    {"uudecode", false, {"uudecode", "-o", "%out", "%in"}},
    {"base64encode", false, {"base64", "%in"}},
    {"base64decode", true, {"base64", "-d", "%in"}},
    {"base64encode", false, {"uuencode", "-m", "%in", "data.bin"}},
    {"base64decode", false, {"uudecode", "-o", "%out", "%in"}},
};

bool RunProgram(std::vector<std::string> Arguments, const String& In) {
    const std::string Out = In + ".out";
    std::vector<char*> Argv;
    for (std::string& A : Arguments) {
        if (A == "%in") A = In;
        if (A == "%out") A = Out;
        Argv.push_back(A.data());
    }
    Argv.push_back(nullptr);
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, 1, Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t Pid;
    const int Failed = posix_spawnp(&Pid, Argv[0], &Actions, nullptr, Argv.data(), environ);
    posix_spawn_file_actions_destroy(&Actions);
    int Status = 0;
    return !Failed && waitpid(Pid, &Status, 0) == Pid && WIFEXITED(Status) &&
           WEXITSTATUS(Status) == 0;
}

std::string ProgramName(const TProgram& P) {
    std::string Name;
    for (const std::string& A : P.Arguments) Name += (Name.empty() ? "" : " ") + A;
    return Name;
}

// uudecode decodes UU and base64: the coding tells the two timings apart.
std::string Key(const TProgram& P) {
    return std::string(P.Coding) + ": " + ProgramName(P);
}

void BM_Program(benchmark::State& State) {
    const TProgram& P = Programs[State.range(0)];
    const auto* C = std::find_if(std::begin(Codings), std::end(Codings),
                                 [&](const TCoding& K) { return P.Coding == std::string(K.Name); });
    const String File = CodingFile(*C, !P.Bare);
    State.SetLabel(ProgramName(P));
    if (!RunProgram(P.Arguments, File)) {
        State.SkipWithError("the program failed or is not installed");
        return;
    }
    Timed(State, Key(P), [&] { RunProgram(P.Arguments, File); });
}
BENCHMARK(BM_Program)->DenseRange(0, 5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The figures of the README: each coding against memcpy and against the programs.
void PrintRatios() {
    const auto& T = Seconds();
    if (!T.count("memcpy")) return;
    std::printf("\nFile coding of %zu MiB (CPU time; memcpy %.1f ms)\n", FileBytes >> 20,
                T.at("memcpy") * 1e3);
    std::printf("%-14s %7s %7s %9s   %s\n", "coding", "ms", "GiB/s", "x memcpy",
                "program: ms, program / ours");
    for (const TCoding& C : Codings) {
        if (!T.count(C.Name)) continue;
        const double Ours = T.at(C.Name);
        std::printf("%-14s %7.1f %7.2f %9.2f  ", C.Name, Ours * 1e3, FileBytes / Ours / (1 << 30),
                    Ours / T.at("memcpy"));
        for (const TProgram& P : Programs)
            if (P.Coding == std::string(C.Name) && T.count(Key(P)))
                std::printf(" %s: %.1f, %.1f;", ProgramName(P).c_str(), T.at(Key(P)) * 1e3,
                            T.at(Key(P)) / Ours);
        std::printf("\n");
    }
}

void BM_AttachmentBase64Encode(benchmark::State& State) {
    const String File = TempFile("attachment.bin", Input());
    TZYNSMTPMail Smtp(nullptr);
    TZYNAttachment* A = Smtp.GetMessages()->Add()->GetAttachments()->Add(File);
    for (auto _ : State) {
        Smtp.base64encode(A);
        benchmark::DoNotOptimize(A->GetEncoded()->GetCount());
    }
    State.SetBytesProcessed(State.iterations() * CoderBytes);
}
BENCHMARK(BM_AttachmentBase64Encode)->Unit(benchmark::kMillisecond);

void BM_AttachmentBase64Decode(benchmark::State& State) {
    TZYNPOPMail Pop(nullptr);
    TZYNAttachment* A = Pop.GetMessages()->Add()->GetAttachments()->Add("x.bin");
    A->GetEncoded()->SetText(ZYNTransformBytes(Input(), "x", base64encode, false, LF, nullptr));
    for (auto _ : State) {
        Pop.Base64Decode(A);
        benchmark::DoNotOptimize(A->GetData()->GetSize());
    }
    State.SetBytesProcessed(State.iterations() * CoderBytes);
}
BENCHMARK(BM_AttachmentBase64Decode)->Unit(benchmark::kMillisecond);

// --- Retrieval over loopback ---

constexpr size_t MessageBytes = 20 << 20;

mailtest::TPop3Server& Server() {
    static std::unique_ptr<mailtest::TPop3Server> S = [] {
        String Body;
        Body.reserve(MessageBytes);
        const String Line = String(70, 'x') + "\n";
        while (Body.size() < MessageBytes) Body += Line;
        return std::make_unique<mailtest::TPop3Server>(std::vector<std::string>{
            "From: a@example.org\nTo: b@example.org\nSubject: big\nMessage-ID: <big@x>\n\n" +
            Body});
    }();
    return *S;
}

// A message whose 15 MiB attachment is base64 coded (about 20 MiB on the wire).
mailtest::TPop3Server& AttachmentServer() {
    static std::unique_ptr<mailtest::TPop3Server> S = [] {
        const String Coded = ZYNTransformBytes(mailtest::Pattern(15 << 20, 5), "x", base64encode,
                                               false, LF, nullptr);
        return std::make_unique<mailtest::TPop3Server>(std::vector<std::string>{
            "From: a@example.org\nTo: b@example.org\nSubject: file\nMessage-ID: <file@x>\n"
            "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"B\"\n\n"
            "--B\nContent-Type: text/plain\n\nThe file.\n\n--B\n"
            "Content-Type: application/octet-stream; name=\"f.bin\"\n"
            "Content-Transfer-Encoding: base64\n\n" +
            Coded + "\n--B--\n"});
    }();
    return *S;
}

// Retrieving through the component, the message parsed (and its attachment decoded when
// range(0) is 1) as the component does.
void BM_RetrieveThroughPOPMail(benchmark::State& State) {
    if (!mailtest::Pop3ServerMissing().empty()) {
        State.SkipWithError("the POP3 server is not installed");
        return;
    }
    TZYNAccountHolder Holder(nullptr);
    TZYNMailAccount* Account = Holder.GetAccounts()->Add();
    Account->SetPop3Server("127.0.0.1");
    Account->SetPop3Port(State.range(0) ? AttachmentServer().Port() : Server().Port());
    Account->SetUsername(mailtest::TPop3Server::User);
    Account->SetPassword(mailtest::TPop3Server::Password);
    TZYNPOPMail Pop(nullptr);
    Pop.SetAccountInfo(&Holder);
    for (auto _ : State) {
        Pop.Execute();
        if (Pop.GetMessages()->GetCount() != 1) State.SkipWithError("not retrieved");
        // Freeing the message (291,000 lines) is not part of retrieving it.
        State.PauseTiming();
        Pop.GetMessages()->Delete(0);
        State.ResumeTiming();
    }
    State.SetBytesProcessed(State.iterations() * MessageBytes);
}
BENCHMARK(BM_RetrieveThroughPOPMail)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RetrievePlainSocket(benchmark::State& State) {
    if (!mailtest::Pop3ServerMissing().empty()) {
        State.SkipWithError("the POP3 server is not installed");
        return;
    }
    for (auto _ : State) {
        TClientSocket Client(nullptr);
        Client.SetClientType(ctBlocking);
        Client.SetAddress("127.0.0.1");
        Client.SetPort(State.range(0) ? AttachmentServer().Port() : Server().Port());
        Client.Open();
        TWinSocketStream Stream(Client.GetSocket(), 5000);
        std::vector<char> Buffer(1 << 16);
        String Got;
        // Looks for the end only in what came last (and the few bytes before it).
        auto ReadUntil = [&](const String& End) {
            size_t From = 0;
            while (Got.find(End, From) == String::npos) {
                From = Got.size() >= End.size() ? Got.size() - End.size() : 0;
                const Integer N = Stream.Read(Buffer.data(), static_cast<Integer>(Buffer.size()));
                if (N <= 0) return;
                Got.append(Buffer.data(), static_cast<size_t>(N));
            }
        };
        ReadUntil("\r\n");
        Got.clear();
        const String Login = String("USER ") + mailtest::TPop3Server::User + "\r\n";
        Stream.Write(Login.data(), Length(Login));
        ReadUntil("\r\n");
        Got.clear();
        const String Pass = String("PASS ") + mailtest::TPop3Server::Password + "\r\n";
        Stream.Write(Pass.data(), Length(Pass));
        ReadUntil("\r\n");
        Got.clear();
        Stream.Write("RETR 1\r\n", 8);
        ReadUntil("\r\n.\r\n");
        benchmark::DoNotOptimize(Got.size());
        Stream.Write("QUIT\r\n", 6);
    }
    State.SetBytesProcessed(State.iterations() * MessageBytes);
}
BENCHMARK(BM_RetrievePlainSocket)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// curl fetching the same message from the same server, the whole process timed (started,
// logged in, retrieved, written to /dev/null).
void BM_RetrieveWithCurl(benchmark::State& State) {
    if (!mailtest::Pop3ServerMissing().empty()) {
        State.SkipWithError("the POP3 server is not installed");
        return;
    }
    const std::string Url = "pop3://" + std::string(mailtest::TPop3Server::User) + ":" +
                            mailtest::TPop3Server::Password +
                            "@127.0.0.1:" + std::to_string(Server().Port()) + "/1";
    const char* Argv[] = {"curl", "-s", "-o", "/dev/null", Url.c_str(), nullptr};
    for (auto _ : State) {
        pid_t Pid;
        if (posix_spawnp(&Pid, "curl", nullptr, nullptr, const_cast<char**>(Argv), environ) != 0) {
            State.SkipWithError("curl is not installed");
            return;
        }
        int Status = 0;
        waitpid(Pid, &Status, 0);
        if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0) {
            State.SkipWithError("curl failed");
            return;
        }
    }
    State.SetBytesProcessed(State.iterations() * MessageBytes);
}
BENCHMARK(BM_RetrieveWithCurl)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintRatios();
    return 0;
}
