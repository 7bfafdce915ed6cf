// The direct scalers on the fit-to-view case (a 6000 x 4000 picture into a 1920 x 1280
// canvas) and at 4x, 16x and the deepest magnification (the scaled width at its limit of
// 2^24) into a 1920 x 1080 canvas, where only the window may be computed. Each case prints
// its ratios to the figures measured in the same run:
//   x_fit     its time over its own fit time (at most 1.3 at every zoom)
//   x_write   Nearest and No filter over a plain write of the canvas (at most 3 magnified)
//   x_rows    Nearest and No filter at the fit over one plain read of the source rows shown:
//             each of them comes from memory, while the canvas written stays in the cache
//   x_pillow  Nearest and No filter over Pillow's nearest on the same window (below 1;
//             needs python3-pil)
// FreeImage's box rescale to the same output stands beside them: the whole picture for the
// fit, the source rectangle under the window for the magnifications.

#include <FreeImage.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "BenchFigures.h"
#include "pixels/BitmapHandle.h"
#include "pixels/PixelLayout.h"
#include "scalers/Scalers.h"

namespace {

constexpr std::uint32_t kSourceWidth = 6000;
constexpr std::uint32_t kSourceHeight = 4000;
constexpr std::uint32_t kViewWidth = 1920;
constexpr std::uint32_t kFitHeight = 1280;
constexpr std::uint32_t kWindowHeight = 1080;
// The zoom stops the scaled picture at 2^24 pixels a side.
constexpr std::uint32_t kDeepestWidth = 1u << 24;

enum Scaler { kNearest, kNoFilter, kLowpass, kPnm, kFreeImageBox };

FIBITMAP* Picture(unsigned bpp) {
    static std::map<unsigned, FIBITMAP*> pictures;
    FIBITMAP*& picture = pictures[bpp];
    if (!picture) {
        picture = FreeImage_Allocate(kSourceWidth, kSourceHeight, static_cast<int>(bpp));
        std::mt19937 random(bpp);
        BYTE* bits = FreeImage_GetBits(picture);
        const std::size_t bytes = std::size_t{FreeImage_GetPitch(picture)} * kSourceHeight;
        for (std::size_t i = 0; i < bytes; ++i) {
            bits[i] = static_cast<BYTE>(random());
        }
    }
    return picture;
}

std::array<RGBQUAD, 256> GreyPalette() {
    std::array<RGBQUAD, 256> palette{};
    for (int i = 0; i < 256; ++i) {
        palette[i].rgbRed = palette[i].rgbGreen = palette[i].rgbBlue = static_cast<BYTE>(i);
    }
    return palette;
}

// One render: the scaled size and the canvas. A magnification of 0 fits the picture to the
// view; a negative one is the deepest zoom.
struct Render {
    std::uint32_t scaledWidth, scaledHeight, canvasHeight;

    static Render Of(int zoom) {
        if (zoom == 0) {
            return {kViewWidth, kFitHeight, kFitHeight};
        }
        if (zoom < 0) {
            const auto height = static_cast<std::uint32_t>(std::uint64_t{kDeepestWidth} *
                                                           kSourceHeight / kSourceWidth);
            return {kDeepestWidth, height, kWindowHeight};
        }
        const auto z = static_cast<std::uint32_t>(zoom);
        return {kSourceWidth * z, kSourceHeight * z, kWindowHeight};
    }
    std::size_t CanvasBytes(unsigned bpp) const {
        return std::size_t{RowStride(kViewWidth, CanvasDepth(bpp))} * canvasHeight;
    }
    // The source rectangle that the canvas shows, counted from the picture's top as Pillow
    // counts it: the window lies (scaled - canvas) / 2 pixels in from the left and the bottom.
    PillowTask Window(const char* filter, unsigned bpp) const {
        const double zoomX = static_cast<double>(scaledWidth) / kSourceWidth;
        const double zoomY = static_cast<double>(scaledHeight) / kSourceHeight;
        const std::uint32_t columns = std::min(scaledWidth, kViewWidth);
        const std::uint32_t rows = std::min(scaledHeight, canvasHeight);
        const double left = (scaledWidth - columns) / 2 / zoomX;
        const double below = (scaledHeight - rows) / 2 / zoomY;
        const double top = kSourceHeight - below - rows / zoomY;
        return {filter, bpp,  kSourceWidth, kSourceHeight,          columns,
                rows,   left, top,          left + columns / zoomX, top + rows / zoomY};
    }
};

int RunScaler(Scaler scaler, FIBITMAP* source, unsigned bpp, const Render& render, BYTE* canvas,
              RGBQUAD* palette) {
    const std::uint32_t w = render.scaledWidth, h = render.scaledHeight, ch = render.canvasHeight;
    switch (scaler) {
        case kNearest:
            return ScaleNearest(source, w, h, kViewWidth, ch, canvas, palette);
        case kNoFilter:
            return ScaleNoFilter(0, source, w, h, kViewWidth, ch, canvas, palette, 0, 0, 0, 0);
        case kLowpass:
            return ScaleLowpass(source, w, h, kViewWidth, ch, 3, canvas, palette);
        case kPnm:
            return bpp == 8 ? ScalePnm8(source, w, h, kViewWidth, ch, canvas, palette)
                            : ScalePnmRgb(source, w, h, kViewWidth, ch, canvas);
        case kFreeImageBox:
            break;
    }
    return 0;
}

// The source rectangle that a window of the magnified picture shows, rescaled to the window.
FIBITMAP* FreeImageWindow(FIBITMAP* source, const Render& render) {
    const PillowTask window = render.Window("BOX", 0);
    return FreeImage_RescaleRect(
        source, static_cast<int>(window.width), static_cast<int>(window.height),
        static_cast<int>(window.left), static_cast<int>(window.top),
        std::max(static_cast<int>(window.right), static_cast<int>(window.left) + 1),
        std::max(static_cast<int>(window.bottom), static_cast<int>(window.top) + 1), FILTER_BOX);
}

// One plain read of the source rows that the fit shows, one in every 4000 / 1280.
double ShownRowsReadMs(FIBITMAP* source) {
    const BYTE* bits = FreeImage_GetBits(source);
    const std::size_t pitch = FreeImage_GetPitch(source);
    const std::size_t words = std::size_t{FreeImage_GetLine(source)} / 8;
    return MedianMs(11, [&] {
        std::uint64_t sum = 0;
        for (std::uint32_t i = 0; i < kFitHeight; ++i) {
            const BYTE* row = bits + std::size_t{i} * kSourceHeight / kFitHeight * pitch;
            for (std::size_t w = 0; w < words; ++w) {
                std::uint64_t word;
                std::memcpy(&word, row + 8 * w, 8);
                sum += word;
            }
        }
        benchmark::DoNotOptimize(sum);
    });
}

void DirectScaler(benchmark::State& state, Scaler scaler, unsigned bpp, int zoom) {
    FIBITMAP* source = Picture(bpp);
    const Render render = Render::Of(zoom);
    std::vector<BYTE> canvas(render.CanvasBytes(bpp), static_cast<BYTE>(kBackgroundColour & 0xFF));
    auto palette = GreyPalette();
    if (scaler == kFreeImageBox) {
        TimedLoop(state, [&] {
            const BitmapHandle scaled(
                zoom == 0 ? FreeImage_Rescale(source, static_cast<int>(kViewWidth),
                                              static_cast<int>(kFitHeight), FILTER_BOX)
                          : FreeImageWindow(source, render));
            benchmark::DoNotOptimize(scaled.get());
        });
        return;
    }
    bool failed = false;
    const double mine = TimedLoop(state, [&] {
        failed |= RunScaler(scaler, source, bpp, render, canvas.data(), palette.data()) == 0;
        benchmark::DoNotOptimize(canvas.data());
    });
    if (failed) {
        state.SkipWithError("the scaler failed");
        return;
    }
    if (zoom != 0) {
        const Render fit = Render::Of(0);
        std::vector<BYTE> fitCanvas(fit.CanvasBytes(bpp));
        SetRatio(state, "x_fit", mine, MedianMs(5, [&] {
                     RunScaler(scaler, source, bpp, fit, fitCanvas.data(), palette.data());
                 }));
    }
    if (scaler == kNearest || scaler == kNoFilter) {
        SetRatio(state, "x_write", mine, PlainWriteMs(canvas.size()));
        if (zoom == 0) {
            SetRatio(state, "x_rows", mine, ShownRowsReadMs(source));
        }
        SetRatio(state, "x_pillow", mine, PillowMs(render.Window("NEAREST", bpp)));
    }
}

// The limits: a plain write of each canvas and a plain read of each picture.
void PlainWrite(benchmark::State& state, unsigned bpp, int zoom) {
    std::vector<BYTE> canvas(Render::Of(zoom).CanvasBytes(bpp), 1);
    TimedLoop(state, [&] {
        std::memset(canvas.data(), 0xA0, canvas.size());
        benchmark::DoNotOptimize(canvas.data());
    });
}

void PlainRead(benchmark::State& state, unsigned bpp) {
    FIBITMAP* source = Picture(bpp);
    for (auto _ : state) {
        state.SetIterationTime(PlainReadMs(source) / 1000.0);
    }
}

const bool kRegistered = [] {
    const std::pair<Scaler, const char*> scalers[] = {{kNearest, "Nearest"},
                                                      {kNoFilter, "NoFilter"},
                                                      {kLowpass, "Lowpass"},
                                                      {kPnm, "Pnm"},
                                                      {kFreeImageBox, "FreeImageBox"}};
    const std::pair<int, const char*> zooms[] = {
        {0, "fit"}, {4, "4x"}, {16, "16x"}, {-1, "deepest"}};
    for (unsigned bpp : {24u, 8u}) {
        const std::string depth = std::to_string(bpp) + "bit";
        benchmark::RegisterBenchmark(("Limit/PlainRead/" + depth).c_str(), PlainRead, bpp)
            ->UseManualTime()
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
        for (int zoom : {0, 4}) {
            benchmark::RegisterBenchmark(
                ("Limit/PlainWrite/" + depth + (zoom == 0 ? "/fit" : "/window")).c_str(),
                PlainWrite, bpp, zoom)
                ->Unit(benchmark::kMillisecond);
        }
    }
    for (const auto& [scaler, name] : scalers) {
        for (unsigned bpp : {24u, 8u}) {
            for (const auto& [zoom, zoomName] : zooms) {
                if (scaler == kFreeImageBox && zoom < 0) {
                    continue;
                }
                const std::string title =
                    std::string(name) + "/" + std::to_string(bpp) + "bit/" + zoomName;
                benchmark::RegisterBenchmark(title.c_str(), DirectScaler, scaler, bpp, zoom)
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
    return true;
}();

}  // namespace
