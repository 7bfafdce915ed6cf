// The fit frame of a 24-bit 12000 × 8000 picture in the 1920 × 990 view that a maximised window
// leaves on a 1920 × 1080 screen (a fit divisor above 8), drawn band by band on
// the band threads, over one plain single-thread read of the picture: with the machine's
// default thread count and with the threads limited to 1, 2 and 4.
#include "BenchFigures.h"

#include "display/FrameBands.h"
#include "display/FrameGeometry.h"
#include "display/Zoom.h"
#include "pixels/PixelLayout.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr unsigned kWidth = 12000;
constexpr unsigned kHeight = 8000;
constexpr int kViewWidth = 1920;
constexpr int kViewHeight = 990;
constexpr int kScrollBar = 17;

// unique_ptr would call delete by default, but FreeImage's bitmaps must go back through
// FreeImage_Unload.
struct PictureDeleter {
    void operator()(FIBITMAP* picture) const { FreeImage_Unload(picture); }
};

// Made on the first call and shared by every case; the static pointer owns it, so callers must not
// unload it. 12000 x 3 bytes x 8000 rows come to 288 MB, filled once and not per case.
FIBITMAP* BigPicture() {
    static std::unique_ptr<FIBITMAP, PictureDeleter> picture([] {
        FIBITMAP* made = FreeImage_Allocate(kWidth, kHeight, 24);
        for (unsigned y = 0; y < kHeight; ++y) {
            BYTE* row = FreeImage_GetScanLine(made, static_cast<int>(y));
            for (unsigned x = 0; x < kWidth; ++x) {
                row[3 * x] = static_cast<BYTE>(x * 255 / kWidth);
                row[3 * x + 1] = static_cast<BYTE>(y * 255 / kHeight);
                row[3 * x + 2] = static_cast<BYTE>((x * 7 + y * 13) & 0xFF);
            }
        }
        return made;
    }());
    return picture.get();
}

// Measures one mode under one thread limit. The limit goes in before the bands are counted and
// stays until the counters are read, so the band count, the renders and the reported threads
// belong to the same setting.
void FitInBands(benchmark::State& state, RescaleMode mode) {
    const auto threads = static_cast<unsigned>(state.range(0));
    FIBITMAP* picture = BigPicture();
    // The height decides the fit: 8000 / 990 is about 8.08, while 12000 / 1920 is only 6.25.
    const float divisor = ComputeFitDivisor(kWidth, kHeight, kViewWidth, kViewHeight).divisor;
    const FrameLayout layout = ComputeFrameLayout(kWidth, kHeight, divisor, kViewWidth, kViewHeight,
                                                  kScrollBar, kScrollBar);
    // Filled here, so the canvas's pages are touched before the timed loop; each iteration then
    // draws over the same buffer.
    std::vector<BYTE> canvas(std::size_t{RowStride(layout.canvasWidth, 24)} * layout.canvasHeight,
                             0xA0);
    const ScaleRequest request =
        FrameRequest(picture, layout.scaledWidth, layout.scaledHeight, layout.canvasWidth,
                     layout.canvasHeight, canvas.data(), nullptr);
    SetBandThreads(threads);
    const unsigned bands = FrameBandCount(mode, request);
    const double mine = TimedLoop(
        state, [&] { benchmark::DoNotOptimize(ScaleInBands(mode, divisor, request, bands)); });
    state.counters["threads"] = FrameThreads(mode);
    state.counters["bands"] = bands;
    // The reference is read after the loop, on the calling thread alone, so its time stays out of
    // the case's own.
    SetRatio(state, "x_read", mine, PlainReadMs(picture));
    // Takes the limit off again so that it does not outlast this case.
    SetBandThreads(0);
}

// 0: the machine's default.
BENCHMARK_CAPTURE(FitInBands, areaLinear, RescaleMode::kAreaLinear)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FitInBands, nearest, RescaleMode::kNearest)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FitInBands, box, RescaleMode::kBox)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond);

}  // namespace
