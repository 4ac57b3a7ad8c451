// The presenter: frames per second of a screen-sized gradient form dragged with the mouse and
// shown on the display through the presenter, against a plain SDL streaming-texture upload of a
// frame of the same size in the same run. Runs on $DISPLAY when set, else on a private Xvfb.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/vcl/application.h"
#include "platform/vcl/forms.h"
#include "platform/win32/present.h"
#include "system/zyntformbackground.h"
#include "tests/helpers/xdisplay.h"

namespace {

constexpr int SW = 1024, SH = 768;

// The baseline: a full frame uploaded to a streaming texture and presented, each frame a
// little different so that nothing can be skipped; with SDL's default renderer (range 0) and
// with its software renderer (range 1).
void BM_SdlTextureUpload(benchmark::State& State) {
    SDL_Window* Window = SDL_CreateWindow("baseline", 0, 0, SW, SH, 0);
    const Uint32 Flags = State.range(0) ? SDL_RENDERER_SOFTWARE : 0;
    SDL_Renderer* Renderer = Window ? SDL_CreateRenderer(Window, -1, Flags) : nullptr;
    SDL_Texture* Texture = Renderer ? SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_RGB888,
                                                        SDL_TEXTUREACCESS_STREAMING, SW, SH)
                                    : nullptr;
    if (!Texture) {
        State.SkipWithError(SDL_GetError());
        return;
    }
    SDL_RendererInfo Info{};
    SDL_GetRendererInfo(Renderer, &Info);
    State.SetLabel(Info.name ? Info.name : "");
    std::vector<uint32_t> Frame(SW * SH);
    for (int Y = 0; Y < SH; ++Y)
        for (int X = 0; X < SW; ++X) Frame[Y * SW + X] = (X * 255 / SW) << 16 | (Y * 255 / SH);
    SDL_Event E;
    for (auto _ : State) {
        Frame[State.iterations() % Frame.size()] ^= 0xFFFFFF;
        SDL_UpdateTexture(Texture, nullptr, Frame.data(), SW * 4);
        SDL_RenderCopy(Renderer, Texture, nullptr, nullptr);
        SDL_RenderPresent(Renderer);
        while (SDL_PollEvent(&E)) {
        }
    }
    State.counters["fps"] = benchmark::Counter(static_cast<double>(State.iterations()),
                                               benchmark::Counter::kIsRate);
    SDL_DestroyTexture(Texture);
    SDL_DestroyRenderer(Renderer);
    SDL_DestroyWindow(Window);
}
BENCHMARK(BM_SdlTextureUpload)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The presenter's own share: the whole screen damaged (nothing drawn) and put on the display.
void BM_PresentWholeScreen(benchmark::State& State) {
    String Error;
    if (!ZynPresent(&Error)) {
        State.SkipWithError(Error.c_str());
        return;
    }
    for (auto _ : State) {
        ReleaseDC(nullptr, GetDC(nullptr));
        ZynPresentNow();
    }
    State.counters["fps"] = benchmark::Counter(static_cast<double>(State.iterations()),
                                               benchmark::Counter::kIsRate);
    ZynStopPresenting();
}
BENCHMARK(BM_PresentWholeScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

// A form as large as the screen with a gradient background, which follows the mouse while
// the left button is down on it (the caption drag of the OS model runs a nested loop of its
// own, which a benchmark loop cannot step through frame by frame).
class TDragForm : public TForm {
public:
    explicit TDragForm(TComponent* Owner) : TForm(Owner), FBack(this) {
        SetBorderStyle(bsNone);
        SetBounds(0, 0, SW, SH);
        FBack.SetBackgroundStyle(bGradient);
        FBack.GetGradient()->SetFillStyle(RoundMiddle);
        FBack.GetGradient()->SetBeginColor(clNavy);
        FBack.GetGradient()->SetEndColor(clSkyBlue);
        SetOnPaint([this](TObject*) {
            RECT CR;
            GetClientRect(GetHandle(), &CR);
            FBack.Draw(GetCanvas()->GetHandle(), CR.right, true, CR.bottom);
            ++Paints;
        });
        SetOnMouseDown([this](TObject*, TMouseButton, TShiftState, int, int) {
            GetCursorPos(&FGrab);
            FStart = POINT{GetLeft(), GetTop()};
        });
        SetOnMouseMove([this](TObject*, TShiftState Shift, int, int) {
            if (!Shift.Contains(ssLeft)) return;
            POINT P;
            GetCursorPos(&P);
            SetBounds(FStart.x + P.x - FGrab.x, FStart.y + P.y - FGrab.y, SW, SH);
            Update();
            ++Moves;
        });
    }

    int Moves = 0;
    int Paints = 0;

private:
    TZYNFormBackground FBack;
    POINT FGrab{}, FStart{};
};

// The drag with or without the presenter (range 1 or 0): the difference is what showing
// each frame costs.
void BM_Drag(benchmark::State& State) {
    const bool Presented = State.range(0) != 0;
    State.SetLabel(Presented ? "presented" : "headless");
    auto Form = std::make_unique<TDragForm>(nullptr);
    Form->Show();
    ZynPumpMessages();
    String Error;
    if (Presented && !ZynPresent(&Error)) {
        State.SkipWithError(Error.c_str());
        return;
    }
    ZynMouseMoveTo(POINT{SW / 2, SH / 2});
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    ZynPumpMessages();
    ZynPresentNow();
    int Step = 0;
    for (auto _ : State) {
        // Back and forth by 8 pixels: every frame moves the whole form.
        ZynMouseMoveTo(POINT{SW / 2 + ((Step++ & 1) ? 8 : 0), SH / 2});
        ZynPumpMessages();
        ZynPresentNow();
    }
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    ZynPumpMessages();
    State.counters["fps"] = benchmark::Counter(static_cast<double>(State.iterations()),
                                               benchmark::Counter::kIsRate);
    // Every frame really moved and painted the whole form.
    State.counters["moves"] = benchmark::Counter(Form->Moves, benchmark::Counter::kAvgIterations);
    State.counters["paints"] = benchmark::Counter(Form->Paints, benchmark::Counter::kAvgIterations);
    Form.reset();
    ZynStopPresenting();
}
BENCHMARK(BM_Drag)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    std::unique_ptr<ZynX::TXServer> X;
    if (!std::getenv("DISPLAY")) X = std::make_unique<ZynX::TXServer>();
    benchmark::Initialize(&argc, argv);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // SDL picks a window's framebuffer once per process: the X11 one, as the presenter asks
    // for, also for the software renderer's baseline that runs before it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "no display: %s\n", SDL_GetError());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    benchmark::Shutdown();
}
