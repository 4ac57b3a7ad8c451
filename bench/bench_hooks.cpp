// Dispatching a message to a form through 0, 1 and 8 hooks of the hook list, against the
// baseline of calling the form's window procedure directly, measured in the same run. The
// ratios to the baseline are printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "platform/vcl/application.h"
#include "platform/vcl/forms.h"
#include "system/zynthookclass.h"

namespace {

constexpr UINT Probe = WM_USER + 1;

// A form with Hooks watchers, each hooking it once with a handler that looks at the message.
struct THookedForm {
    explicit THookedForm(int Hooks) {
        Form = std::make_unique<TForm>(nullptr);
        Handle = Form->GetHandle();
        Own = reinterpret_cast<WNDPROC>(GetWindowLong(Handle, GWL_WNDPROC));
        for (int I = 0; I < Hooks; ++I) {
            auto* Watcher = new TComponent(Form.get());
            HookList->Add(Watcher, Form.get(), false)->SetBeforeMessage([this](TMessage& M, bool&) {
                Seen += M.Msg == Probe;
            });
            Watchers.push_back(Watcher);
        }
    }
    ~THookedForm() {
        for (TComponent* W : Watchers) HookList->Remove(W);
    }
    std::unique_ptr<TForm> Form;
    std::vector<TComponent*> Watchers;
    HWND Handle = nullptr;
    WNDPROC Own = nullptr;
    long Seen = 0;
};

void BM_Baseline_DirectCall(benchmark::State& State) {
    THookedForm F(0);
    for (auto _ : State) benchmark::DoNotOptimize(F.Own->Call(F.Handle, Probe, 0, 0));
}

void BM_SendThroughHooks(benchmark::State& State) {
    THookedForm F(static_cast<int>(State.range(0)));
    for (auto _ : State) benchmark::DoNotOptimize(SendMessage(F.Handle, Probe, 0, 0));
    State.counters["hooks"] = static_cast<double>(State.range(0));
}

// Prints the usual table, then each result as a multiple of the baseline.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& Runs) override {
        ConsoleReporter::ReportRuns(Runs);
        for (const Run& R : Runs) Times[R.benchmark_name()] = R.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto Base = Times.find("BM_Baseline_DirectCall");
        if (Base == Times.end() || Base->second <= 0) return;
        std::printf("\nratio to a direct call of the window procedure:\n");
        for (const auto& [Name, Time] : Times)
            std::printf("  %-32s %6.2f\n", Name.c_str(), Time / Base->second);
    }

private:
    std::map<std::string, double> Times;
};

}  // namespace

BENCHMARK(BM_Baseline_DirectCall);
BENCHMARK(BM_SendThroughHooks)->Arg(0)->Arg(1)->Arg(8);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    benchmark::Shutdown();
    return 0;
}
