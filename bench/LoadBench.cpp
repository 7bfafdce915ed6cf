// Opening a large picture through the decoder process against FreeImage_Load in this process.
// Both loads run in every iteration, one after the other, so they meet the same caches and
// clock; the counters give each one's mean and the overhead of the child and its copy. A second
// pair times the decoder's accurate JPEG decode against FreeImage's default one.
#include "BenchFigures.h"
#include "loading/LoadPicture.h"
#include "loading/decoder/LoadFlags.h"
#include "pixels/BitmapHandle.h"
#include "platform/thread/MessageBox.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>

namespace {

// At 24 bits this makes 72 MB of pixels. The registered case names spell out the size, so change
// them along with it.
constexpr unsigned kWidth = 6000;
constexpr unsigned kHeight = 4000;

class BenchPictures {
  public:
    BenchPictures() {
        // One scene is saved in both formats, so the JPEG and PNG cases load the same picture.
        // Save results are not examined here; a file that was not written shows up as a failed
        // load in the loops below.
        const BitmapHandle scene(MakeScene(kWidth, kHeight, 6000));
        for (const auto& [format, name] :
             {std::pair{FIF_JPEG, "scene.jpg"}, {FIF_PNG, "scene.png"}}) {
            const std::string path = m_folder.PathOf(name);
            FreeImage_Save(format, scene.get(), path.c_str(), 0);
            m_paths[format] = path;
        }
    }
    // Only for the two formats saved above: `operator[]` would add an empty path for another one.
    const std::string& Path(FREE_IMAGE_FORMAT format) { return m_paths[format]; }

  private:
    BenchFolder m_folder;
    std::map<FREE_IMAGE_FORMAT, std::string> m_paths;
};

// Drawing and encoding happen on the first call. The cases fetch their path before their loops,
// which keeps that work out of the timings.
BenchPictures& Pictures() {
    static BenchPictures pictures;
    return pictures;
}

FIBITMAP* LoadInProcess(const std::string& path) {
    FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
    // The file's signature decides the format, and the name's extension is consulted only when the
    // signature is not recognised.
    if (format == FIF_UNKNOWN) {
        format = FreeImage_GetFIFFromFilename(path.c_str());
    }
    return FreeImage_Load(format, path.c_str(), DecodeFlags(format, 0));
}

void LoadOverhead(benchmark::State& state, FREE_IMAGE_FORMAT format) {
    const std::string& path = Pictures().Path(format);
    using Clock = std::chrono::steady_clock;
    std::chrono::duration<double> inProcess{0};
    std::chrono::duration<double> throughChild{0};
    for (auto _ : state) {
        const auto start = Clock::now();
        BitmapHandle direct(LoadInProcess(path));
        const auto middle = Clock::now();
        const bool loadedDirectly = direct != nullptr;
        // Freed between the two clock spans, so that the release is charged to neither load and
        // the second one does not run with the first bitmap still held.
        direct.reset();
        const auto resumed = Clock::now();
        FIBITMAP* loaded = LoadPicture(path, 0);
        const auto end = Clock::now();
        if (!loadedDirectly || !loaded) {
            state.SkipWithError("a load failed");
        }
        ReleaseLoadedPicture(loaded);
        inProcess += middle - start;
        throughChild += end - resumed;
        // Only the load through the child is reported as the iteration's time; the in-process load
        // appears in the counters alone.
        state.SetIterationTime(std::chrono::duration<double>(end - resumed).count());
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["FreeImage_Load_ms"] = 1000 * inProcess.count() / iterations;
    state.counters["LoadPicture_ms"] = 1000 * throughChild.count() / iterations;
    // Computed from the totals: 500 ms in process against 550 ms through the child gives 10, and a
    // negative figure means the child was faster.
    state.counters["overhead_pct"] = 100 * (throughChild.count() / inProcess.count() - 1);
}

// The three seconds count manual time, that is `LoadPicture` alone, so the case takes longer than
// that on the wall clock.
BENCHMARK_CAPTURE(LoadOverhead, Jpeg24Bit6000x4000, FIF_JPEG)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);
BENCHMARK_CAPTURE(LoadOverhead, Png24Bit6000x4000, FIF_PNG)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);

// The accurate transform and smooth upsampling against libjpeg's fast path, in this process.
void JpegAccurateOverDefault(benchmark::State& state) {
    const std::string& path = Pictures().Path(FIF_JPEG);
    using Clock = std::chrono::steady_clock;
    std::chrono::duration<double> fast{0};
    std::chrono::duration<double> accurate{0};
    for (auto _ : state) {
        const auto start = Clock::now();
        // Both loads name the format outright, so no type detection is timed and the calls differ
        // only in their flags.
        BitmapHandle byDefault(FreeImage_Load(FIF_JPEG, path.c_str(), JPEG_DEFAULT));
        const auto middle = Clock::now();
        const bool loadedByDefault = byDefault != nullptr;
        // Released before the clock resumes, for the same reasons as in `LoadOverhead`.
        byDefault.reset();
        const auto resumed = Clock::now();
        BitmapHandle best(FreeImage_Load(FIF_JPEG, path.c_str(), DecodeFlags(FIF_JPEG, 0)));
        const auto end = Clock::now();
        if (!loadedByDefault || !best) {
            state.SkipWithError("a load failed");
        }
        best.reset();
        fast += middle - start;
        accurate += end - resumed;
        state.SetIterationTime(std::chrono::duration<double>(end - resumed).count());
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["default_ms"] = 1000 * fast.count() / iterations;
    state.counters["accurate_ms"] = 1000 * accurate.count() / iterations;
    // Above 1 the accurate decode is the slower: 300 ms against 200 ms gives 1.5.
    state.counters["ratio"] = accurate.count() / fast.count();
}

BENCHMARK(JpegAccurateOverDefault)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
