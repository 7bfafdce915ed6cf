#include "display/FrameBands.h"

#include "display/BandPool.h"
#include "display/Checkerboard.h"
#include "display/RescaleModes.h"
#include "platform/thread/Processors.h"

#include <algorithm>
#include <atomic>
#include <new>

namespace {

// Below this a band's own set-up (the column maps and taps) outweighs what it shares out.
constexpr std::uint32_t kLeastBandRows = 48;
// Bands a thread: a thread that the machine's other work delays leaves its bands to the others.
constexpr unsigned kBandsPerThread = 2;

std::atomic<unsigned> bandThreads{0};

// The cores this process may run on.
unsigned DefaultThreads() {
    return std::clamp(AllowedProcessors(), 1u, kMostBandThreads);
}

// Made on first use and never destroyed: a worker may still draw while the program ends.
BandPool& Pool() {
    static BandPool* pool = new BandPool(kMostBandThreads - 1);
    return *pool;
}

// The filtered engine converts a 16-bit picture whole and reports a picture it refuses, each
// time it is asked: such a frame is drawn once.
bool DrawnWhole(RescaleMode mode, FIBITMAP* source) {
    if (mode != RescaleMode::kBilinear && mode != RescaleMode::kBox) {
        return false;
    }
    const unsigned bpp = FreeImage_GetBPP(source);
    return bpp == 16 || bpp == 4 || FreeImage_GetColorType(source) == FIC_PALETTE;
}

}  // namespace

void SetBandThreads(unsigned threads) {
    bandThreads.store(std::min(threads, kMostBandThreads));
}

unsigned BandThreads() {
    const unsigned threads = bandThreads.load();
    return threads == 0 ? DefaultThreads() : threads;
}

unsigned FrameThreads(RescaleMode mode) {
    const RescaleModeEntry* entry = FindRescaleMode(mode);
    return std::clamp(BandThreads(), 1u, entry ? entry->mostBandThreads : 1u);
}

unsigned FrameBandCount(RescaleMode mode, const ScaleRequest& request, FIBITMAP* alpha) {
    if (!request.source || DrawnWhole(mode, request.source) || (alpha && DrawnWhole(mode, alpha))) {
        return 1;
    }
    const unsigned threads = FrameThreads(mode);
    if (threads == 1) {
        return 1;
    }
    const std::uint32_t rows = request.TargetHeight();
    return std::max(1u, std::min<unsigned>(threads * kBandsPerThread, rows / kLeastBandRows));
}

int ScaleInBands(RescaleMode mode, float divisor, const ScaleRequest& request, unsigned bands,
                 const FrameAlpha& alpha) {
    const auto draw = [&](const ScaleRequest& part) {
        return ScaleInMode(mode, divisor, part) &&
               (!alpha.plane ||
                CompositeOverCheckerboard(mode, divisor, part, alpha.plane, alpha.left, alpha.top));
    };
    const std::uint32_t rows = request.TargetHeight();
    if (bands <= 1 || rows <= 1) {
        return draw(request) ? 1 : 0;
    }
    bands = std::min<unsigned>(bands, rows);
    std::atomic<bool> failed{false};
    const auto drawBand = [&](unsigned band) {
        ScaleRequest part = request;
        part.bandBottom = static_cast<std::uint32_t>(std::uint64_t{rows} * band / bands);
        part.bandRows =
            static_cast<std::uint32_t>(std::uint64_t{rows} * (band + 1) / bands) - part.bandBottom;
        try {
            if (!draw(part)) {
                failed.store(true);
            }
        } catch (const std::bad_alloc&) {
            failed.store(true);
        }
    };
    Pool().Run(bands, FrameThreads(mode) - 1, drawBand);
    return failed.load() ? 0 : 1;
}
