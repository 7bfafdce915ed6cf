// The area family's scalers on the cases a viewer meets most: a large picture fitted to the
// view, and a view's worth of it magnified 4 and 16 times and as far as the zoom goes. Each
// goal's case runs in turns with its limit or peer, so both see the same machine at the same
// moment; the counters give the goal's ratio beside its bound:
//   ratio = case time / reference time, bound = the most the goal allows.
// Goal 1: the AreaLinear fit render within 3 plain reads of the source.
// Goal 2: the AreaLinear window within 1.3 fit renders and a third of FreeImage's rectangle
//         rescale of the same window.
// Goal 3: Areamap, Linear and No filter windows within 1.3 of their own fit; No filter within
//         3 plain writes of the canvas.
// FreeImage's whole-picture rescales run beside the fit for the record. One thread throughout.
#include "display/RescaleModes.h"
#include "pixels/BitmapHandle.h"
#include "pixels/PixelLayout.h"
#include "scalers/Scalers.h"

#include <FreeImage.h>
#include <benchmark/benchmark.h>

#include "BenchFigures.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr unsigned kPictureWidth = 6000;
constexpr unsigned kPictureHeight = 4000;
constexpr unsigned kFitWidth = 1920;  // 6000 x 4000 at divisor 3.125
constexpr unsigned kFitHeight = 1280;
constexpr unsigned kWindowWidth = 1920;
constexpr unsigned kWindowHeight = 1080;
// The zoom stops before a scaled side passes 2^24 pixels.
constexpr std::uint32_t kDeepestWidth = 1u << 24;
constexpr std::uint32_t kDeepestHeight =
    static_cast<std::uint32_t>(std::uint64_t{kDeepestWidth} * kPictureHeight / kPictureWidth);

// The core count goes with every figure (BenchFigures notes it); these renders use one thread.
[[maybe_unused]] const bool kThreadsNoted = [] {
    benchmark::AddCustomContext("threads per render", "1");
    return true;
}();

// A smooth diagonal gradient with a little deterministic noise, as a photograph might be.
FIBITMAP* MakeGradient(unsigned bpp) {
    FIBITMAP* picture = FreeImage_Allocate(kPictureWidth, kPictureHeight, static_cast<int>(bpp));
    if (bpp == 8) {
        RGBQUAD* palette = FreeImage_GetPalette(picture);
        for (unsigned i = 0; i < 256; ++i) {
            palette[i].rgbRed = palette[i].rgbGreen = palette[i].rgbBlue = static_cast<BYTE>(i);
        }
    }
    std::uint32_t noise = 12345;
    const unsigned channels = bpp / 8;
    for (unsigned y = 0; y < kPictureHeight; ++y) {
        BYTE* row = FreeImage_GetScanLine(picture, static_cast<int>(y));
        for (unsigned x = 0; x < kPictureWidth; ++x) {
            for (unsigned c = 0; c < channels; ++c) {
                noise = noise * 1664525u + 1013904223u;
                const unsigned base = (x * 255 / kPictureWidth + y * 255 / kPictureHeight) / 2;
                row[x * channels + c] = static_cast<BYTE>(base + c * 40 + (noise >> 28));
            }
        }
    }
    return picture;
}

FIBITMAP* Picture(unsigned bpp) {
    static FIBITMAP* const grey = MakeGradient(8);
    static FIBITMAP* const colour = MakeGradient(24);
    return bpp == 8 ? grey : colour;
}

// The canvas palette of an 8-bit picture: the grey ramp.
RGBQUAD* GreyPalette() {
    static std::array<RGBQUAD, 256> palette = [] {
        std::array<RGBQUAD, 256> ramp{};
        for (unsigned i = 0; i < 256; ++i) {
            ramp[i].rgbRed = ramp[i].rgbGreen = ramp[i].rgbBlue = static_cast<BYTE>(i);
        }
        return ramp;
    }();
    return palette.data();
}

std::uint64_t SumWords(const BYTE* bytes, std::size_t size) {
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        sum += word;
    }
    return sum;
}

using Work = std::function<void()>;

// Runs the case and the reference in turns; the case's time is the benchmark's.
void Compare(benchmark::State& state, const Work& subject, const Work& reference, double bound) {
    using Clock = std::chrono::steady_clock;
    std::chrono::duration<double> subjectTime{0}, referenceTime{0};
    // One turn untimed: the first touches a fresh canvas's pages.
    subject();
    reference();
    for (auto _ : state) {
        const auto start = Clock::now();
        subject();
        const auto middle = Clock::now();
        reference();
        const auto end = Clock::now();
        subjectTime += middle - start;
        referenceTime += end - middle;
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    }
    state.counters["ratio"] = subjectTime / referenceTime;
    state.counters["bound"] = bound;
    state.counters["reference_ms"] =
        1000 * referenceTime.count() / static_cast<double>(state.iterations());
}

// A scaler with the area family's signature, in a full render.
using AreaScaler = int (*)(int, FIBITMAP*, std::uint32_t, std::uint32_t, std::uint32_t,
                           std::uint32_t, BYTE*, RGBQUAD*, std::uint32_t, std::uint32_t,
                           std::uint32_t, std::uint32_t);

// AreaLinear as the viewer chooses its scaler, at the divisor that gives the scaled width.
int AreaLinear(int region, FIBITMAP* source, std::uint32_t scaledWidth, std::uint32_t scaledHeight,
               std::uint32_t canvasWidth, std::uint32_t canvasHeight, BYTE* targetBits,
               RGBQUAD* targetPalette, std::uint32_t regionWidth, std::uint32_t regionHeight,
               std::uint32_t regionLeft, std::uint32_t regionTop) {
    // No frame window start: a frame larger than its canvas shows the middle of it.
    ScaleRequest request = FrameRequest(source, scaledWidth, scaledHeight, canvasWidth,
                                        canvasHeight, targetBits, targetPalette);
    request.region = region;
    request.regionWidth = regionWidth;
    request.regionHeight = regionHeight;
    request.regionLeft = regionLeft;
    request.regionTop = regionTop;
    const float divisor =
        static_cast<float>(FreeImage_GetWidth(source)) / static_cast<float>(scaledWidth);
    return ScaleAreaLinear(request, divisor);
}

struct Zoom {
    std::uint32_t scaledWidth, scaledHeight, canvasWidth, canvasHeight;
};
constexpr Zoom kFit{kFitWidth, kFitHeight, kFitWidth, kFitHeight};
constexpr Zoom kTimes4{kPictureWidth * 4, kPictureHeight * 4, kWindowWidth, kWindowHeight};
constexpr Zoom kTimes16{kPictureWidth * 16, kPictureHeight * 16, kWindowWidth, kWindowHeight};
constexpr Zoom kDeepest{kDeepestWidth, kDeepestHeight, kWindowWidth, kWindowHeight};
// By the benchmarks' argument.
constexpr std::array<Zoom, 4> kZooms{kFit, kTimes4, kTimes16, kDeepest};

// A full render of the zoom into a canvas of its own.
Work Render(AreaScaler scaler, unsigned bpp, const Zoom& zoom) {
    auto canvas = std::make_shared<std::vector<BYTE>>(
        std::size_t{RowStride(zoom.canvasWidth, bpp)} * zoom.canvasHeight);
    FIBITMAP* picture = Picture(bpp);
    return [=] {
        scaler(0, picture, zoom.scaledWidth, zoom.scaledHeight, zoom.canvasWidth, zoom.canvasHeight,
               canvas->data(), GreyPalette(), 0, 0, 0, 0);
        benchmark::DoNotOptimize(canvas->data());
    };
}

Work ReadSource(unsigned bpp) {
    FIBITMAP* picture = Picture(bpp);
    const std::size_t size = std::size_t{FreeImage_GetPitch(picture)} * kPictureHeight;
    return [=] { benchmark::DoNotOptimize(SumWords(FreeImage_GetBits(picture), size)); };
}

Work WriteCanvas(const Zoom& zoom) {
    auto canvas = std::make_shared<std::vector<BYTE>>(std::size_t{RowStride(zoom.canvasWidth, 24)} *
                                                      zoom.canvasHeight);
    return [=] {
        std::memset(canvas->data(), 0xA0, canvas->size());
        benchmark::DoNotOptimize(canvas->data());
    };
}

// FreeImage's box filter on the source rectangle that the 4x window shows.
Work FreeImageWindow() {
    constexpr unsigned kLeft = (kPictureWidth - kWindowWidth / 4) / 2;
    constexpr unsigned kTop = (kPictureHeight - kWindowHeight / 4) / 2;
    FIBITMAP* picture = Picture(24);
    return [=] {
        const BitmapHandle scaled(FreeImage_RescaleRect(picture, kWindowWidth, kWindowHeight, kLeft,
                                                        kTop, kLeft + kWindowWidth / 4,
                                                        kTop + kWindowHeight / 4, FILTER_BOX));
        benchmark::DoNotOptimize(scaled.get());
    };
}

const Zoom& ZoomOf(const benchmark::State& state) {
    return kZooms[static_cast<std::size_t>(state.range(0))];
}

// Goal 1, by source depth.
void Goal1_FitVsSourceRead(benchmark::State& state) {
    const auto bpp = static_cast<unsigned>(state.range(0));
    Compare(state, Render(AreaLinear, bpp, kFit), ReadSource(bpp), 3);
}

// Goal 2, by zoom (1 = 4x, 2 = 16x, 3 = deepest).
void Goal2_WindowVsFit(benchmark::State& state) {
    Compare(state, Render(AreaLinear, 24, ZoomOf(state)), Render(AreaLinear, 24, kFit), 1.3);
}

void Goal2_WindowVsFreeImageRescaleRect(benchmark::State& state) {
    Compare(state, Render(AreaLinear, 24, kTimes4), FreeImageWindow(), 1.0 / 3);
}

// Pillow's bilinear on the same source rectangle (needs python3-pil; left out without it).
void Goal2_WindowVsPillowBilinear(benchmark::State& state) {
    constexpr double kLeft = (kPictureWidth - kWindowWidth / 4) / 2;
    constexpr double kTop = (kPictureHeight - kWindowHeight / 4) / 2;
    const double mine = TimedLoop(state, Render(AreaLinear, 24, kTimes4));
    SetRatio(state, "ratio", mine,
             PillowMs({"BILINEAR", 24, kPictureWidth, kPictureHeight, kWindowWidth, kWindowHeight,
                       kLeft, kTop, kLeft + kWindowWidth / 4.0, kTop + kWindowHeight / 4.0}));
    state.counters["bound"] = 1.0 / 3;
}

// Goal 3, by zoom, for each mode.
template <AreaScaler Scaler>
void Goal3_WindowVsOwnFit(benchmark::State& state) {
    Compare(state, Render(Scaler, 24, ZoomOf(state)), Render(Scaler, 24, kFit), 1.3);
}

void Goal3_NoFilterVsCanvasWrite(benchmark::State& state) {
    const Zoom& zoom = ZoomOf(state);
    Compare(state, Render(ScaleNoFilter, 24, zoom), WriteCanvas(zoom), 3);
}

// The whole-picture peer a FreeImage user would call, for the record.
void Record_FreeImageRescaleBoxVsFit(benchmark::State& state) {
    const auto bpp = static_cast<unsigned>(state.range(0));
    FIBITMAP* picture = Picture(bpp);
    const Work peer = [=] {
        const BitmapHandle scaled(FreeImage_Rescale(picture, kFitWidth, kFitHeight, FILTER_BOX));
        benchmark::DoNotOptimize(scaled.get());
    };
    Compare(state, Render(AreaLinear, bpp, kFit), peer, 1);
}

}  // namespace

BENCHMARK(Goal1_FitVsSourceRead)->Arg(24)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Goal2_WindowVsFit)->DenseRange(1, 3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Goal2_WindowVsFreeImageRescaleRect)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Goal2_WindowVsPillowBilinear)->Unit(benchmark::kMillisecond);
BENCHMARK(Goal3_WindowVsOwnFit<ScaleAreaMap>)
    ->Name("Goal3_AreaMapWindowVsOwnFit")
    ->DenseRange(1, 3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Goal3_WindowVsOwnFit<ScaleLinear>)
    ->Name("Goal3_LinearWindowVsOwnFit")
    ->DenseRange(1, 3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Goal3_WindowVsOwnFit<ScaleNoFilter>)
    ->Name("Goal3_NoFilterWindowVsOwnFit")
    ->DenseRange(1, 3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Goal3_NoFilterVsCanvasWrite)
    ->DenseRange(0, 3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Record_FreeImageRescaleBoxVsFit)
    ->Arg(24)
    ->Arg(8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
