// The area scalers on the cases a viewer meets most: a large picture fitted to the view, and a
// view's worth of a 4x magnification. Each beside FreeImage's box filter to the same output
// and beside one plain read of the source (the memory limit).
#include "scalers/PixelLayout.h"
#include "scalers/Scalers.h"

#include <FreeImage.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr unsigned kPictureWidth = 6000;
constexpr unsigned kPictureHeight = 4000;
constexpr unsigned kFitWidth = 1920;  // 6000 x 4000 at divisor 3.125
constexpr unsigned kFitHeight = 1280;
constexpr unsigned kWindowWidth = 1920;
constexpr unsigned kWindowHeight = 1080;
constexpr unsigned kMagnification = 4;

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

std::array<RGBQUAD, 256> GreyPalette() {
    std::array<RGBQUAD, 256> palette{};
    for (unsigned i = 0; i < 256; ++i) {
        palette[i].rgbRed = palette[i].rgbGreen = palette[i].rgbBlue = static_cast<BYTE>(i);
    }
    return palette;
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

void FitShrink(benchmark::State& state) {
    const auto bpp = static_cast<unsigned>(state.range(0));
    FIBITMAP* picture = Picture(bpp);
    std::vector<BYTE> canvas(std::size_t{RowStride(kFitWidth, bpp)} * kFitHeight);
    auto palette = GreyPalette();
    for (auto _ : state) {
        ScaleAreaShrink(0, picture, kFitWidth, kFitHeight, kFitWidth, kFitHeight, canvas.data(),
                        palette.data(), 0, 0, 0, 0);
        benchmark::DoNotOptimize(canvas.data());
    }
}

void FitFreeImageBox(benchmark::State& state) {
    FIBITMAP* picture = Picture(static_cast<unsigned>(state.range(0)));
    for (auto _ : state) {
        FIBITMAP* scaled = FreeImage_Rescale(picture, kFitWidth, kFitHeight, FILTER_BOX);
        benchmark::DoNotOptimize(scaled);
        FreeImage_Unload(scaled);
    }
}

void FitSourceRead(benchmark::State& state) {
    FIBITMAP* picture = Picture(static_cast<unsigned>(state.range(0)));
    const std::size_t size = std::size_t{FreeImage_GetPitch(picture)} * kPictureHeight;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SumWords(FreeImage_GetBits(picture), size));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// The middle 1920 x 1080 of the 24-bit picture at 4x: a 480 x 270 source rectangle.
constexpr unsigned kSourceLeft = (kPictureWidth - kWindowWidth / kMagnification) / 2;
constexpr unsigned kSourceTop = (kPictureHeight - kWindowHeight / kMagnification) / 2;

void WindowEnlarge(benchmark::State& state) {
    FIBITMAP* picture = Picture(24);
    std::vector<BYTE> canvas(std::size_t{RowStride(kWindowWidth, 24)} * kWindowHeight);
    auto palette = GreyPalette();
    for (auto _ : state) {
        ScaleAreaEnlarge(0, picture, kPictureWidth * kMagnification,
                         kPictureHeight * kMagnification, kWindowWidth, kWindowHeight,
                         canvas.data(), palette.data(), 1, 0, 0, 0, 0);
        benchmark::DoNotOptimize(canvas.data());
    }
}

void WindowFreeImageBox(benchmark::State& state) {
    FIBITMAP* picture = Picture(24);
    for (auto _ : state) {
        FIBITMAP* scaled =
            FreeImage_RescaleRect(picture, kWindowWidth, kWindowHeight, kSourceLeft, kSourceTop,
                                  kSourceLeft + kWindowWidth / kMagnification,
                                  kSourceTop + kWindowHeight / kMagnification, FILTER_BOX);
        benchmark::DoNotOptimize(scaled);
        FreeImage_Unload(scaled);
    }
}

// The source rows of the window, each read over the window's width.
void WindowSourceRead(benchmark::State& state) {
    FIBITMAP* picture = Picture(24);
    const std::size_t span = std::size_t{kWindowWidth / kMagnification} * 3;
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (unsigned r = 0; r < kWindowHeight / kMagnification; ++r) {
            const BYTE* row = FreeImage_GetScanLine(picture, static_cast<int>(kSourceTop + r));
            sum += SumWords(row + kSourceLeft * 3, span);
        }
        benchmark::DoNotOptimize(sum);
    }
}

}  // namespace

BENCHMARK(FitShrink)->Arg(24)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(FitFreeImageBox)->Arg(24)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(FitSourceRead)->Arg(24)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(WindowEnlarge)->Unit(benchmark::kMillisecond);
BENCHMARK(WindowFreeImageBox)->Unit(benchmark::kMillisecond);
BENCHMARK(WindowSourceRead)->Unit(benchmark::kMicrosecond);
