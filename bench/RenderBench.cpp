// Frame and region renders through the headless renderer's session, as korvel-render's
// --repeat times them: a 6000 × 4000 24-bit picture in a 1920 × 1080 view, AreaLinear.
// Compare each frame time with the fit's, and the strip with the full frame at its zoom.
#include "display/Zoom.h"
#include "pixels/BitmapHandle.h"
#include "tools/RenderSession.h"

#include <benchmark/benchmark.h>

#include <FreeImage.h>

#include <cstdint>

namespace {

constexpr unsigned kPictureWidth = 6000;
constexpr unsigned kPictureHeight = 4000;
constexpr int kViewWidth = 1920;
constexpr int kViewHeight = 1080;

// Gradients with a little texture: every pixel differs from its neighbours.
FIBITMAP* ThePicture() {
    static const BitmapHandle picture([] {
        FIBITMAP* made = FreeImage_Allocate(kPictureWidth, kPictureHeight, 24);
        for (unsigned y = 0; y < kPictureHeight; ++y) {
            BYTE* row = FreeImage_GetScanLine(made, static_cast<int>(y));
            for (unsigned x = 0; x < kPictureWidth; ++x) {
                row[3 * x] = static_cast<BYTE>(x * 255 / kPictureWidth);
                row[3 * x + 1] = static_cast<BYTE>(y * 255 / kPictureHeight);
                row[3 * x + 2] = static_cast<BYTE>((x * 7 + y * 13) & 0xFF);
            }
        }
        return made;
    }());
    return picture.get();
}

RenderOptions BenchOptions(int zoomSteps) {
    RenderOptions options;
    options.viewWidth = kViewWidth;
    options.viewHeight = kViewHeight;
    options.zoomSteps = zoomSteps;
    return options;
}

// Wheel steps in from the fit until the divisor is at most `divisor` (0: as far as the
// lower limit lets the wheel go).
int StepsIn(float divisor) {
    const FitDivisor fit =
        ComputeFitDivisor(kPictureWidth, kPictureHeight, kViewWidth, kViewHeight);
    float zoom = fit.divisor;
    int steps = 0;
    while (zoom > divisor) {
        const auto next = ZoomStep(zoom, false, fit.divisor, kPictureWidth, kPictureHeight);
        if (!next) {
            break;
        }
        zoom = *next;
        ++steps;
    }
    return -steps;
}

void FrameRender(benchmark::State& state, float divisor) {
    CRenderSession session(ThePicture(), BenchOptions(StepsIn(divisor)));
    if (!session.Start() || !session.RenderFrames()) {
        state.SkipWithError("the frame render failed");
        return;
    }
    for (auto _ : state) {
        state.SetIterationTime(session.RepeatFrame() / 1000.0);
    }
    state.counters["divisor"] = session.Worker().State().zoomDivisor;
}

// The strip that scrolling 30 rows down exposes, and a full frame at the same zoom.
void RegionStrip(benchmark::State& state, bool fullFrame) {
    CRenderSession session(ThePicture(), BenchOptions(StepsIn(0.25f)));
    if (!session.Start() || !session.RenderFrames()) {
        state.SkipWithError("the frame render failed");
        return;
    }
    const CPoint position = session.View().ScrollPosition();
    const CRect strip = session.Scroll(position.x, position.y + 30);
    for (auto _ : state) {
        const double ms = fullFrame ? session.RepeatFrame() : session.RepeatRegion(strip);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["width"] = strip.Width();
    state.counters["height"] = strip.Height();
}

BENCHMARK_CAPTURE(FrameRender, fit, 1e9f)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FrameRender, x4, 0.25f)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FrameRender, x16, 0.0625f)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FrameRender, lowerLimit, 0.0f)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RegionStrip, strip1920x30, false)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RegionStrip, fullFrame, true)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
