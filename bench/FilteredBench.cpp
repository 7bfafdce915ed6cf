// The filtered engine beside FreeImage's own resampler with the same filter, on one thread.
// The engine computes only the canvas window, so the magnified cases also time FreeImage on
// the whole enlarged picture (what the engine would have to make without its window) and on
// just the source rectangle that the window shows. The engine's cases print their ratios to
// figures measured in the same run:
//   x_freeimage  at fit, its time over FreeImage_Rescale's to the same size (at most 1/3)
//   x_fit        magnified, its time over its own fit time (at most 1.3)
//   x_window     magnified, its time over FreeImage_RescaleRect's on the window
#include "BenchFigures.h"
#include "pixels/BitmapHandle.h"
#include "pixels/PixelLayout.h"
#include "resize/Resize.h"

#include <FreeImage.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int kPictureWidth = 6000;
constexpr int kPictureHeight = 4000;
// The zoom stops the scaled picture at 2^24 pixels a side.
constexpr int kDeepestWidth = 1 << 24;

FIBITMAP* Picture() {
    static FIBITMAP* const picture = [] {
        FIBITMAP* bitmap = FreeImage_Allocate(kPictureWidth, kPictureHeight, 24);
        std::mt19937 random(1);
        BYTE* bits = FreeImage_GetBits(bitmap);
        const std::size_t size =
            static_cast<std::size_t>(FreeImage_GetPitch(bitmap)) * kPictureHeight;
        for (std::size_t i = 0; i < size; ++i) {
            bits[i] = static_cast<BYTE>(random());
        }
        return bitmap;
    }();
    return picture;
}

struct Case {
    int magnification;  // 0: fit to view; -1: the deepest zoom, the width at 2^24
    int canvasWidth, canvasHeight;
    int ScaledWidth() const {
        return magnification > 0   ? kPictureWidth * magnification
               : magnification < 0 ? kDeepestWidth
                                   : 1920;
    }
    int ScaledHeight() const {
        return magnification > 0 ? kPictureHeight * magnification
               : magnification < 0
                   ? static_cast<int>(std::int64_t{kDeepestWidth} * kPictureHeight / kPictureWidth)
                   : 1280;
    }
};

const Case kFit{0, 1920, 1280};
const Case kTwice{2, 1920, 1080};
const Case kFourTimes{4, 1920, 1080};
const Case kSixteenTimes{16, 1920, 1080};
const Case kDeepest{-1, 1920, 1080};

FREE_IMAGE_FILTER PeerFilter(KernelType kernel) {
    return kernel == KERNEL_BOX ? FILTER_BOX : FILTER_BILINEAR;
}

int RunEngine(KernelType kernel, const Case& c, std::vector<BYTE>& canvas) {
    canvas.resize(RowStride(static_cast<std::uint32_t>(c.canvasWidth), 24) *
                  static_cast<std::size_t>(c.canvasHeight));
    return ScaleFiltered(Picture(), c.ScaledWidth(), c.ScaledHeight(), kernel, 24, c.canvasWidth,
                         c.canvasHeight, canvas.data());
}

void RescaleWhole(KernelType kernel, const Case& c) {
    const BitmapHandle scaled(
        FreeImage_Rescale(Picture(), c.ScaledWidth(), c.ScaledHeight(), PeerFilter(kernel)));
    benchmark::DoNotOptimize(scaled.get());
}

// The source rectangle under the canvas window of a magnified picture, rescaled to the window.
void RescaleWindow(KernelType kernel, const Case& c) {
    const double zoom = static_cast<double>(c.ScaledWidth()) / kPictureWidth;
    const int width = std::max(static_cast<int>(c.canvasWidth / zoom), 1);
    const int height = std::max(static_cast<int>(c.canvasHeight / zoom), 1);
    const int left = (kPictureWidth - width) / 2;
    const int top = (kPictureHeight - height) / 2;
    const BitmapHandle scaled(FreeImage_RescaleRect(Picture(), c.canvasWidth, c.canvasHeight, left,
                                                    top, left + width, top + height,
                                                    PeerFilter(kernel)));
    benchmark::DoNotOptimize(scaled.get());
}

void Engine(benchmark::State& state, KernelType kernel, Case c) {
    benchmark::DoNotOptimize(Picture());
    std::vector<BYTE> canvas;
    const double mine =
        TimedLoop(state, [&] { benchmark::DoNotOptimize(RunEngine(kernel, c, canvas)); });
    if (c.magnification == 0) {
        SetRatio(state, "x_freeimage", mine, MedianMs(3, [&] { RescaleWhole(kernel, c); }));
        return;
    }
    std::vector<BYTE> fitCanvas;
    SetRatio(state, "x_fit", mine, MedianMs(5, [&] { RunEngine(kernel, kFit, fitCanvas); }));
    SetRatio(state, "x_window", mine, MedianMs(5, [&] { RescaleWindow(kernel, c); }));
}

void PeerWhole(benchmark::State& state, KernelType kernel, Case c) {
    for (auto _ : state) {
        RescaleWhole(kernel, c);
    }
}

void PeerWindow(benchmark::State& state, KernelType kernel, Case c) {
    for (auto _ : state) {
        RescaleWindow(kernel, c);
    }
}

BENCHMARK_CAPTURE(Engine, FitBox, KERNEL_BOX, kFit)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PeerWhole, FitBox, KERNEL_BOX, kFit)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Engine, FitBilinear, KERNEL_BILINEAR, kFit)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PeerWhole, FitBilinear, KERNEL_BILINEAR, kFit)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(Engine, TwiceBox, KERNEL_BOX, kTwice)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PeerWhole, TwiceBox, KERNEL_BOX, kTwice)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(PeerWindow, TwiceBox, KERNEL_BOX, kTwice)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Engine, TwiceBilinear, KERNEL_BILINEAR, kTwice)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PeerWhole, TwiceBilinear, KERNEL_BILINEAR, kTwice)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(PeerWindow, TwiceBilinear, KERNEL_BILINEAR, kTwice)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(Engine, FourTimesBox, KERNEL_BOX, kFourTimes)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PeerWhole, FourTimesBox, KERNEL_BOX, kFourTimes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(PeerWindow, FourTimesBox, KERNEL_BOX, kFourTimes)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Engine, FourTimesBilinear, KERNEL_BILINEAR, kFourTimes)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PeerWhole, FourTimesBilinear, KERNEL_BILINEAR, kFourTimes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(PeerWindow, FourTimesBilinear, KERNEL_BILINEAR, kFourTimes)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(Engine, SixteenTimesBox, KERNEL_BOX, kSixteenTimes)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Engine, SixteenTimesBilinear, KERNEL_BILINEAR, kSixteenTimes)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Engine, DeepestBox, KERNEL_BOX, kDeepest)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Engine, DeepestBilinear, KERNEL_BILINEAR, kDeepest)
    ->Unit(benchmark::kMillisecond);

}  // namespace
