// Stepping through a long animated GIF, frame by frame, against the frame's delay. The player's
// way (GifFrames: each block decoded by a decoder of its own, drawn onto a kept screen) runs
// beside FreeImage's playback in this process, which rebuilds frame k from the first block on:
// the old way's cost without its decoder process, so the ratio between them is a floor.
#include "BenchFigures.h"
#include "loading/GifFrames.h"
#include "loading/LoadPicture.h"
#include "pixels/BitmapHandle.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

constexpr unsigned kFrames = 300;
constexpr unsigned kSide = 500;
constexpr LONG kDelayMilliseconds = 40;

void SetTag(FIBITMAP* block, const char* key, FREE_IMAGE_MDTYPE type, const void* value,
            DWORD bytes) {
    FITAG* tag = FreeImage_CreateTag();
    FreeImage_SetTagKey(tag, key);
    FreeImage_SetTagType(tag, type);
    FreeImage_SetTagCount(tag, 1);
    FreeImage_SetTagLength(tag, bytes);
    FreeImage_SetTagValue(tag, value);
    FreeImage_SetMetadata(FIMD_ANIMATION, block, key, tag);
    FreeImage_DeleteTag(tag);
}

// Every frame a whole screen of bands that move with the frame's number, so no two blocks
// are alike and LZW meets no degenerate case.
class LongGif {
  public:
    LongGif() : m_path(m_folder.PathOf("long.gif")) {
        FIMULTIBITMAP* gif = FreeImage_OpenMultiBitmap(FIF_GIF, m_path.c_str(), TRUE, FALSE);
        for (unsigned k = 0; k < kFrames; ++k) {
            const BitmapHandle block(FreeImage_Allocate(kSide, kSide, 8));
            RGBQUAD* palette = FreeImage_GetPalette(block.get());
            for (unsigned i = 0; i < 256; ++i) {
                palette[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i),
                              static_cast<BYTE>(i * 7), 0};
            }
            for (unsigned y = 0; y < kSide; ++y) {
                BYTE* row = FreeImage_GetScanLine(block.get(), static_cast<int>(y));
                for (unsigned x = 0; x < kSide; ++x) {
                    row[x] = static_cast<BYTE>((x / 3 + y / 5 + 2 * k + (x * y) % 7) & 0xFF);
                }
            }
            SetTag(block.get(), "FrameTime", FIDT_LONG, &kDelayMilliseconds, 4);
            FreeImage_AppendPage(gif, block.get());
        }
        FreeImage_CloseMultiBitmap(gif, 0);
    }
    const std::string& Path() const { return m_path; }

  private:
    BenchFolder m_folder;
    std::string m_path;
};

const LongGif& Gif() {
    static const LongGif gif;
    return gif;
}

void ReportAgainstDelay(benchmark::State& state, std::chrono::duration<double> total) {
    const double perFrame = 1000 * total.count() / static_cast<double>(state.iterations());
    state.counters["frame_ms"] = perFrame;
    state.counters["of_delay"] = perFrame / kDelayMilliseconds;
}

// One frame an iteration, going round the whole animation as the player does.
void GifFramesStepping(benchmark::State& state) {
    GifFrames frames(Gif().Path(), 0);
    std::chrono::duration<double> total{0};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const LoadResult frame = frames.Next();
        const auto end = std::chrono::steady_clock::now();
        if (!frame.picture) {
            state.SkipWithError("a frame failed");
        }
        total += end - start;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    ReportAgainstDelay(state, total);
}
BENCHMARK(GifFramesStepping)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2 * kFrames);

// Frame k through FreeImage's playback, as each step decoded it before.
void PlaybackFrameAt(benchmark::State& state) {
    const int page = static_cast<int>(state.range(0));
    std::chrono::duration<double> total{0};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        FIMULTIBITMAP* file = FreeImage_OpenMultiBitmap(FIF_GIF, Gif().Path().c_str(), FALSE, TRUE,
                                                        TRUE, GIF_PLAYBACK);
        FIBITMAP* frame = file ? FreeImage_LockPage(file, page) : nullptr;
        const bool loaded = frame != nullptr;
        BitmapHandle copy(loaded ? FreeImage_Clone(frame) : nullptr);
        if (frame) {
            FreeImage_UnlockPage(file, frame, FALSE);
        }
        if (file) {
            FreeImage_CloseMultiBitmap(file, 0);
        }
        const auto end = std::chrono::steady_clock::now();
        if (!loaded) {
            state.SkipWithError("a frame failed");
        }
        total += end - start;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    ReportAgainstDelay(state, total);
}
BENCHMARK(PlaybackFrameAt)
    ->Arg(1)
    ->Arg(kFrames / 2)
    ->Arg(kFrames - 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
