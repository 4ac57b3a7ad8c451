// Drawing: each gradient shape of the form background on a 1920 × 1080 bitmap against filling
// the same bitmap with one colour, and BitBlt / StretchBlt of a whole screen against memcpy of
// its pixels.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/win32/gdi.h"
#include "system/zyntformbackground.h"

namespace {

// The bitmap size for the fill and every gradient, so each iteration covers W × H = 2,073,600
// pixels, the figure passed to SetItemsProcessed.
constexpr int W = 1920, H = 1080;

// A memory DC over a 32-bit bitmap, alive for the whole run.
struct TBuffer {
    // DC is declared before Bitmap, so it is created first, and the constructor body can then
    // select the new bitmap into it.
    HDC DC = CreateCompatibleDC(nullptr);
    HBITMAP Bitmap;
    TBuffer(int AW, int AH) : Bitmap(CreateBitmap(AW, AH, 1, 32, nullptr)) {
        SelectObject(DC, Bitmap);
    }
};

// Built on the first call and then shared, so the fill and every gradient style draw on the same
// 1920 × 1080 bitmap.
TBuffer& Target() {
    static TBuffer B(W, H);
    return B;
}

void BM_FillOneColour(benchmark::State& State) {
    HBRUSH Brush = CreateSolidBrush(0x336699);
    const RECT All{0, 0, W, H};
    for (auto _ : State) FillRect(Target().DC, &All, Brush);
    DeleteObject(Brush);
    // Counting pixels as items gives pixels per second, directly comparable with BM_Gradient.
    State.SetItemsProcessed(State.iterations() * W * H);
}
BENCHMARK(BM_FillOneColour)->Unit(benchmark::kMillisecond);

void BM_Gradient(benchmark::State& State) {
    TZYNFormGradient G;
    // range(0) is cast straight to a fill style; the DenseRange below runs every enum value from
    // Circle to HorizontalDoppelBar, so those styles must be contiguous.
    G.SetFillStyle(static_cast<TZYNFormFillStyle>(State.range(0)));
    G.SetBeginColor(clNavy);
    G.SetEndColor(clAqua);
    // The style's name as label tells the runs of the range apart in the output.
    State.SetLabel(EnumName(G.GetFillStyle()));
    for (auto _ : State) G.MultiDraw(Target().DC, W, true, clBtnFace, nullptr, H);
    State.SetItemsProcessed(State.iterations() * W * H);
}
BENCHMARK(BM_Gradient)->DenseRange(Circle, HorizontalDoppelBar)->Unit(benchmark::kMillisecond);

constexpr int SW = 1024, SH = 768;

void BM_MemcpyScreen(benchmark::State& State) {
    // 1024 × 768 pixels of 4 bytes each, so 3,145,728 bytes are copied per iteration, the same
    // count the two blits report.
    std::vector<uint32_t> From(SW * SH, 0x123456), To(SW * SH);
    for (auto _ : State) {
        std::memcpy(To.data(), From.data(), From.size() * 4);
        benchmark::DoNotOptimize(To.data());
    }
    State.SetBytesProcessed(State.iterations() * SW * SH * 4);
}
BENCHMARK(BM_MemcpyScreen)->Unit(benchmark::kMicrosecond);

void BM_BitBltScreen(benchmark::State& State) {
    static TBuffer Src(SW, SH), Dst(SW, SH);
    for (auto _ : State) BitBlt(Dst.DC, 0, 0, SW, SH, Src.DC, 0, 0, SRCCOPY);
    State.SetBytesProcessed(State.iterations() * SW * SH * 4);
}
BENCHMARK(BM_BitBltScreen)->Unit(benchmark::kMicrosecond);

void BM_StretchBltScreen(benchmark::State& State) {
    // The source is half the size each way, so StretchBlt scales 512 × 384 up to 1024 × 768; bytes
    // are counted at the destination's size.
    static TBuffer Src(SW / 2, SH / 2), Dst(SW, SH);
    for (auto _ : State) StretchBlt(Dst.DC, 0, 0, SW, SH, Src.DC, 0, 0, SW / 2, SH / 2, SRCCOPY);
    State.SetBytesProcessed(State.iterations() * SW * SH * 4);
}
BENCHMARK(BM_StretchBltScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
