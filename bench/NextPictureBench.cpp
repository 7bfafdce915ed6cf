// Stepping to the next picture of a folder against a cold open of the same picture: both end
// with the first frame on a 1920 x 1080 view. The step takes the picture that was decoded while
// the open one was looked at; the cold open decodes it then.
#include "BenchFigures.h"
#include "loading/LoadPicture.h"
#include "loading/PictureAhead.h"
#include "platform/thread/MessageBox.h"
#include "tools/RenderSession.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

// A photograph-like 6000 x 4000 JPEG: gradients with a little noise.
class NextPicture {
  public:
    NextPicture() : m_path(m_folder.PathOf("next.jpg")) {
        FIBITMAP* scene = MakeScene(6000, 4000, 4000);
        FreeImage_Save(FIF_JPEG, scene, m_path.c_str(), 0);
        FreeImage_Unload(scene);
    }
    const std::string& Path() const { return m_path; }

  private:
    BenchFolder m_folder;
    std::string m_path;
};

// The first frame of the picture, as the viewer shows it after an open.
bool ShowFirstFrame(FIBITMAP* picture) {
    RenderOptions options;
    options.viewWidth = 1920;
    options.viewHeight = 1080;
    CRenderSession session(picture, options);
    return session.Start() && session.RenderFrames();
}

void NextPictureOverColdOpen(benchmark::State& state) {
    static const NextPicture folder;
    SetGuiThread(GetCurrentThreadId());
    using Clock = std::chrono::steady_clock;
    std::chrono::duration<double> cold{0};
    std::chrono::duration<double> step{0};
    for (auto _ : state) {
        const auto coldStart = Clock::now();
        LoadedPictureHandle opened(LoadPicture(folder.Path(), 0));
        const bool coldShown = opened && ShowFirstFrame(opened.get());
        const auto coldEnd = Clock::now();
        opened.reset();

        // The user looks at the open picture while the next one decodes.
        CPictureAhead ahead;
        ahead.Start(folder.Path());
        while (!ahead.Finished()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const auto stepStart = Clock::now();
        LoadedPictureHandle taken(ahead.Take(folder.Path()));
        const bool stepShown = taken && ShowFirstFrame(taken.get());
        const auto stepEnd = Clock::now();
        if (!coldShown || !stepShown) {
            state.SkipWithError("the picture was not shown");
        }
        cold += coldEnd - coldStart;
        step += stepEnd - stepStart;
        state.SetIterationTime(std::chrono::duration<double>(stepEnd - stepStart).count());
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["cold_open_ms"] = 1000 * cold.count() / iterations;
    state.counters["next_picture_ms"] = 1000 * step.count() / iterations;
    state.counters["ratio"] = step.count() / cold.count();
}

BENCHMARK(NextPictureOverColdOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
