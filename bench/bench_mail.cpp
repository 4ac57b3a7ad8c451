// The mail coders on 10 MiB against a memcpy of the same bytes, and the retrieval through
// TZYNPOPMail of a 20 MiB message (and of one with a 15 MiB base64 attachment) against a plain
// socket read of it, and against curl, all from the same POP3 server.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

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

void BM_TransformCode(benchmark::State& State) {
    const auto Encoder = static_cast<TAlgorithm>(State.range(0));
    const bool Decode = Encoder == uudecode || Encoder == base64decode;
    String File = TempFile("plain.bin", Input());
    if (Decode) {
        const TAlgorithm Enc = Encoder == uudecode ? uuencode : base64encode;
        File = TempFile("coded.txt", ZYNTransformBytes(Input(), File, Enc, true, CRLF, nullptr));
    }
    for (auto _ : State) {
        TStringList Output;
        ZYNTransformCode(File, Encoder, true, CRLF, nullptr, &Output);
        benchmark::DoNotOptimize(Output.GetCount());
    }
    State.SetBytesProcessed(State.iterations() * CoderBytes);
}
BENCHMARK(BM_TransformCode)
    ->Arg(uuencode)
    ->Arg(uudecode)
    ->Arg(base64encode)
    ->Arg(base64decode)
    ->Unit(benchmark::kMillisecond);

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

BENCHMARK_MAIN();
