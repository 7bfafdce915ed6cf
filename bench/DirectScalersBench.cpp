// The direct scalers on the fit-to-view case (a 6000 x 4000 picture into a 1920 x 1280
// canvas) and at 4x and 16x magnification into a 1920 x 1080 canvas, where only the window
// may be computed: the 16x time should stay that of the fit. Each beside FreeImage's box
// rescale to the same output: the whole picture for the fit, the source rectangle under the
// window for the magnifications.

#include <FreeImage.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "scalers/PixelLayout.h"
#include "scalers/Scalers.h"

namespace {

constexpr std::uint32_t kSourceWidth = 6000;
constexpr std::uint32_t kSourceHeight = 4000;
constexpr std::uint32_t kViewWidth = 1920;
constexpr std::uint32_t kFitHeight = 1280;
constexpr std::uint32_t kWindowHeight = 1080;

enum Scaler { kNearest, kLowpass, kPnm, kFreeImageBox };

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

// The source rectangle that a window of the magnified picture shows, as the direct scalers
// place it: (scaled - canvas) / 2 columns to its left and rows above it.
FIBITMAP* FreeImageWindow(FIBITMAP* source, std::uint32_t zoom, std::uint32_t canvasWidth,
                          std::uint32_t canvasHeight) {
    const int width = static_cast<int>(canvasWidth / zoom);
    const int height = static_cast<int>((canvasHeight + zoom - 1) / zoom);
    const int left = (static_cast<int>(kSourceWidth) - width) / 2;
    const int top = (static_cast<int>(kSourceHeight) - height) / 2;
    return FreeImage_RescaleRect(source, static_cast<int>(canvasWidth),
                                 static_cast<int>(canvasHeight), left, top, left + width,
                                 top + height, FILTER_BOX);
}

// A magnification of 0 fits the picture to the view.
void DirectScaler(benchmark::State& state, Scaler scaler, unsigned bpp, std::uint32_t zoom) {
    FIBITMAP* source = Picture(bpp);
    const std::uint32_t canvasHeight = zoom == 0 ? kFitHeight : kWindowHeight;
    const std::uint32_t scaledWidth = zoom == 0 ? kViewWidth : kSourceWidth * zoom;
    const std::uint32_t scaledHeight = zoom == 0 ? kFitHeight : kSourceHeight * zoom;
    std::vector<BYTE> canvas(std::size_t{RowStride(kViewWidth, bpp)} * canvasHeight,
                             static_cast<BYTE>(kBackgroundColour & 0xFF));
    auto palette = GreyPalette();
    for (auto _ : state) {
        int result = 1;
        switch (scaler) {
            case kNearest:
                result = ScaleNearest(source, scaledWidth, scaledHeight, kViewWidth, canvasHeight,
                                      canvas.data(), palette.data());
                break;
            case kLowpass:
                result = ScaleLowpass(source, scaledWidth, scaledHeight, kViewWidth, canvasHeight,
                                      3, canvas.data(), palette.data());
                break;
            case kPnm:
                result = bpp == 8 ? ScalePnm8(source, scaledWidth, scaledHeight, kViewWidth,
                                              canvasHeight, canvas.data(), palette.data())
                                  : ScalePnmRgb(source, scaledWidth, scaledHeight, kViewWidth,
                                                canvasHeight, canvas.data());
                break;
            case kFreeImageBox: {
                FIBITMAP* scaled = zoom == 0
                                       ? FreeImage_Rescale(source, static_cast<int>(kViewWidth),
                                                           static_cast<int>(kFitHeight), FILTER_BOX)
                                       : FreeImageWindow(source, zoom, kViewWidth, canvasHeight);
                result = scaled != nullptr;
                FreeImage_Unload(scaled);
                break;
            }
        }
        if (!result) {
            state.SkipWithError("the scaler failed");
            break;
        }
        benchmark::DoNotOptimize(canvas.data());
        benchmark::ClobberMemory();
    }
}

const bool kRegistered = [] {
    const std::pair<Scaler, const char*> scalers[] = {{kNearest, "Nearest"},
                                                      {kLowpass, "Lowpass"},
                                                      {kPnm, "Pnm"},
                                                      {kFreeImageBox, "FreeImageBox"}};
    const std::pair<std::uint32_t, const char*> zooms[] = {{0, "fit"}, {4, "4x"}, {16, "16x"}};
    for (const auto& [scaler, name] : scalers) {
        for (unsigned bpp : {24u, 8u}) {
            for (const auto& [zoom, zoomName] : zooms) {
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
