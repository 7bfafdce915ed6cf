// The filtered engine beside FreeImage's own resampler with the same filter. The engine
// computes only the canvas window, so the magnified cases also time FreeImage on the whole
// enlarged picture (what the engine would have to make without its window) and on just the
// source rectangle that the window shows.
#include "resize/Resize.h"
#include "scalers/PixelLayout.h"

#include <FreeImage.h>
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr int kPictureWidth = 6000;
constexpr int kPictureHeight = 4000;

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
    int magnification;  // 0: fit to view
    int canvasWidth, canvasHeight;
    int ScaledWidth() const { return magnification ? kPictureWidth * magnification : 1920; }
    int ScaledHeight() const { return magnification ? kPictureHeight * magnification : 1280; }
};

const Case kFit{0, 1920, 1280};
const Case kTwice{2, 1920, 1080};
const Case kFourTimes{4, 1920, 1080};

FREE_IMAGE_FILTER PeerFilter(KernelType kernel) {
    return kernel == KERNEL_BOX ? FILTER_BOX : FILTER_BILINEAR;
}

void Engine(benchmark::State& state, KernelType kernel, Case c) {
    std::vector<BYTE> canvas(RowStride(static_cast<std::uint32_t>(c.canvasWidth), 24) *
                             static_cast<std::size_t>(c.canvasHeight));
    FIBITMAP* const picture = Picture();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ScaleFiltered(picture, c.ScaledWidth(), c.ScaledHeight(), kernel,
                                               24, c.canvasWidth, c.canvasHeight, canvas.data()));
        benchmark::ClobberMemory();
    }
}

void PeerWhole(benchmark::State& state, KernelType kernel, Case c) {
    FIBITMAP* const picture = Picture();
    for (auto _ : state) {
        FIBITMAP* scaled =
            FreeImage_Rescale(picture, c.ScaledWidth(), c.ScaledHeight(), PeerFilter(kernel));
        benchmark::DoNotOptimize(scaled);
        FreeImage_Unload(scaled);
    }
}

// The source rectangle under the canvas window of a magnified picture, rescaled to the window.
void PeerWindow(benchmark::State& state, KernelType kernel, Case c) {
    const int width = c.canvasWidth / c.magnification;
    const int height = c.canvasHeight / c.magnification;
    const int left = (kPictureWidth - width) / 2;
    const int top = (kPictureHeight - height) / 2;
    FIBITMAP* const picture = Picture();
    for (auto _ : state) {
        FIBITMAP* scaled = FreeImage_RescaleRect(picture, c.canvasWidth, c.canvasHeight, left, top,
                                                 left + width, top + height, PeerFilter(kernel));
        benchmark::DoNotOptimize(scaled);
        FreeImage_Unload(scaled);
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

}  // namespace
