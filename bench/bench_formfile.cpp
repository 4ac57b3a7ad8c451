// Reading and writing a form file of many components, against the baseline of scanning the
// same text byte by byte (the least any reader must do).
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/classes/formfile.h"
#include "platform/classes/published.h"

namespace {

// Carries one string, one double and one bool, so each component in the form text holds a value of
// each type.
class TBenchComponent : public TComponent {
    ZYN_PUBLISHED
public:
    using TComponent::TComponent;
    String Caption = "caption text";
    double Ratio = 0.25;
    bool Flag = true;
};

// Getter and setter pairs by name, through which the form text is written and read back.
ZYN_PROPERTIES(TBenchComponent, TComponent) {
    using C = TBenchComponent;
    P.Add("Caption", [](C* S) { return S->Caption; }, [](C* S, const String& V) { S->Caption = V; });
    P.Add("Ratio", [](C* S) { return S->Ratio; }, [](C* S, double V) { S->Ratio = V; });
    P.Add("Flag", [](C* S) { return S->Flag; }, [](C* S, bool V) { S->Flag = V; });
}

// Builds Components children owned by Root, named and tagged by their index, and returns the text.
// The class is registered on each call, before any of this text is read back.
String MakeForm(int Components) {
    RegisterClass<TBenchComponent>();
    TBenchComponent Root(nullptr);
    Root.SetName("Root");
    for (int I = 0; I < Components; ++I) {
        auto* C = new TBenchComponent(&Root);
        C->SetName("Component" + std::to_string(I));
        C->SetTag(I);
    }
    return ComponentToText(&Root);
}

// Counting newlines touches each byte once: the least any reader of the text must do.
void BM_Baseline_ScanText(benchmark::State& State) {
    const String Text = MakeForm(static_cast<int>(State.range(0)));
    for (auto _ : State) {
        size_t Lines = 0;
        for (char C : Text) Lines += C == '\n';
        benchmark::DoNotOptimize(Lines);
    }
    // All three benchmarks count the same text length as bytes, so their throughputs compare
    // directly.
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Text.size()));
}

void BM_ReadForm(benchmark::State& State) {
    const String Text = MakeForm(static_cast<int>(State.range(0)));
    for (auto _ : State) {
        // The tree is freed inside the timed loop, so its destruction counts as part of reading.
        std::unique_ptr<TComponent> Root(TextToComponent(Text));
        benchmark::DoNotOptimize(Root.get());
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Text.size()));
}

void BM_WriteForm(benchmark::State& State) {
    const String Text = MakeForm(static_cast<int>(State.range(0)));
    // Parsed once outside the loop, so only writing is timed, measured against the original text's
    // length.
    std::unique_ptr<TComponent> Root(TextToComponent(Text));
    for (auto _ : State) benchmark::DoNotOptimize(ComponentToText(Root.get()));
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Text.size()));
}

}  // namespace

// The same 500 components for all three benchmarks, so they share one form size.
BENCHMARK(BM_Baseline_ScanText)->Arg(500);
BENCHMARK(BM_ReadForm)->Arg(500);
BENCHMARK(BM_WriteForm)->Arg(500);
BENCHMARK_MAIN();
