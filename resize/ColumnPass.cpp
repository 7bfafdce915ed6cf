// The column pass: every row of the target filtered down the lines of the source.
#include "kernels/InstructionSet.h"
#include "resize/EqualWeights.h"
#include "resize/Passes.h"
#include "resize/SampleValue.h"
#include "resize/SumStore.h"

#include <algorithm>
#include <memory>
#include <new>

namespace {

// Adds one weighted source line to a row of sums; kept apart so that it compiles to a plain
// loop over bytes. The first line starts the sums: 0 + x is x for every product here.
[[gnu::always_inline]] inline void Accumulate(double* sums, const BYTE* pixels, std::size_t count,
                                              double weight, bool first) {
    if (first) {
        for (std::size_t j = 0; j < count; ++j) {
            sums[j] = weight * pixels[j];
        }
        return;
    }
    for (std::size_t j = 0; j < count; ++j) {
        sums[j] = sums[j] + weight * pixels[j];
    }
}

// A row of sums takes the source lines of a span one after another, which keeps every pixel's
// sum in increasing source order while the reads run along the lines.
[[gnu::always_inline]] inline int RunDown(const DownPass& pass) {
    const CanvasTarget& target = pass.target;
    const bool bits = FreeImage_GetBPP(pass.source) == 1;
    const std::uint32_t bytes = StoredBytes(pass.source, target);
    if (bytes == 0) {
        return 1;
    }
    const bool minIsWhite = bits && MinIsWhite(pass.source);
    const bool packed = target.pixelBytes != bytes;
    const std::size_t count = static_cast<std::size_t>(target.width) * bytes;
    std::unique_ptr<double[]> sums(new (std::nothrow) double[count]);
    std::unique_ptr<std::int32_t[]> levels(new (std::nothrow) std::int32_t[count]);
    if (!sums || !levels) {
        return 0;
    }
    for (std::uint32_t y = 0; y < target.height; ++y) {
        const CContributionTable::SampleSpan& span = pass.table.Span(pass.bottom + y);
        const double* weights = pass.table.TapWeights(pass.bottom + y);
        if (bits) {
            std::fill_n(sums.get(), count, 0.0);
        }
        for (int t = 0; t < span.taps; ++t) {
            const double w = weights[t];
            const BYTE* in =
                pass.lines[static_cast<std::uint32_t>(span.firstTap + t) - pass.sourceBottom];
            if (bits) {
                for (std::uint32_t x = 0; x < target.width; ++x) {
                    sums[x] = sums[x] + w * BitCount(in, pass.sourceColumn + x, minIsWhite);
                }
            } else {
                Accumulate(sums.get(), in + static_cast<std::size_t>(pass.sourceColumn) * bytes,
                           count, w, t == 0);
            }
        }
        BYTE* out = target.origin + static_cast<std::size_t>(y) * target.stride;
        if (bits) {
            for (std::uint32_t x = 0; x < target.width; ++x) {
                out[x] = ByteFromBitSum(sums[x]);
            }
        } else {
            StoreSums(target, packed, out, sums.get(), levels.get(), count);
        }
    }
    return 1;
}

// The pass compiled once for every instruction set; the body above is inlined into each.
int FilterDownPlain(const DownPass& pass) {
    return RunDown(pass);
}
KORVEL_AVX2 int FilterDownAvx2(const DownPass& pass) {
    return RunDown(pass);
}

}  // namespace

int FilterDown(const DownPass& pass) {
    // A 1-bit source counts bits, which the equal-weight pass does not read.
    if (FreeImage_GetBPP(pass.source) != 1) {
        const EqualSource equal{pass.lines, pass.sourceColumn, FreeImage_GetWidth(pass.source),
                                StoredBytes(pass.source, pass.target)};
        try {
            if (FilterEqualDown(equal, pass.table, pass.bottom, pass.sourceBottom, pass.target)) {
                return 1;
            }
        } catch (const std::bad_alloc&) {
            return 0;
        }
    }
    return RunsAvx2() ? FilterDownAvx2(pass) : FilterDownPlain(pass);
}
