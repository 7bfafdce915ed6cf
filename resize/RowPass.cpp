// The row pass: every line of the source filtered across into rows of the target.
#include "kernels/InstructionSet.h"
#include "resize/EqualWeights.h"
#include "resize/Passes.h"
#include "resize/SampleValue.h"
#include "resize/SumStore.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// The row pass reads every span through the same number of taps, the table's MostTaps(),
// straight from the table: a span's row of weights has zeros after its own taps, and past the
// line's end the pass reads zeros for bytes. A zero weight adds +0 to a sum, which leaves it
// as it is or turns -0 into +0, and both round to the same byte; the one count lets every
// pixel run the same loop, free of mispredicted branches.

// Output pixels that the row pass computes from one conversion of their source bytes: the
// doubles of a shrinking line's block (about 5 KB at a third of the width) stay in the
// first-level cache between the conversion and the sums that read them.
constexpr std::uint32_t kAcrossBlock = 64;

// Source pixels [first, end), counted from the line's start.
struct SourceReach {
    int first;
    int end;
};

// The table's taps of output pixels [left, left + width), for a line that starts at pixel
// sourceLeft of the whole line.
struct EvenTaps {
    const CContributionTable::SampleSpan* spans;  // of output pixel 0 onwards
    const double* weights;                        // `taps` weights an output pixel
    int taps;
    int sourceLeft;
    // What each block of kAcrossBlock output pixels reads, past the line's end too. A span
    // starts at its first weight that is not zero, and a kernel that is zero at some distance
    // (Catmull-Rom at whole pixels, Mitchell's at 8/7) gives spans whose first weights are
    // exact zeros: such a span can start after the one that follows it. The starts do not
    // always grow with the pixels, so neither end of a block bounds what the block reads.
    std::vector<SourceReach> blocks;

    // Output pixel x's first tap, counted from the line's start.
    int Start(std::uint32_t x) const { return spans[x].firstTap - sourceLeft; }
};

EvenTaps MakeEvenTaps(const CContributionTable& table, std::uint32_t sourceLeft, std::uint32_t left,
                      std::uint32_t width) {
    EvenTaps even{&table.Span(left),
                  table.TapWeights(left),
                  table.MostTaps(),
                  static_cast<int>(sourceLeft),
                  {}};
    for (std::uint32_t block = 0; block < width; block += kAcrossBlock) {
        int lowest = even.Start(block);
        int highest = lowest;
        for (std::uint32_t x = block; x < std::min(block + kAcrossBlock, width); ++x) {
            lowest = std::min(lowest, even.Start(x));
            highest = std::max(highest, even.Start(x));
        }
        even.blocks.push_back({lowest, highest + even.taps});
    }
    return even;
}

// Source bytes as doubles, converted once ahead of the sums: a pixel's bytes then load
// straight into the lanes, and no conversion is repeated for each span that reads a byte.
// Each line's values reach a span's taps past the line's end, and each line's buffers hold one
// element more: the fourth lane of a 3-byte line's last pixel reads and writes it, and nothing
// stores it.
struct LineBuffers {
    std::size_t lineBytes = 0;
    std::size_t valueStride = 0;  // from one line's values to the next's
    std::size_t sumStride = 0;
    std::vector<double> values;
    std::vector<double> sums;
    std::vector<std::int32_t> levels;
};

// A pixel's sums as they wait for the row's store: as doubles for a packed canvas, otherwise
// already rounded.
[[gnu::always_inline]] inline void StoreLanes(bool packed, PixelSums lanes, double* sums,
                                              std::int32_t* levels, std::size_t at) {
    if (packed) {
        std::memcpy(sums + at, &lanes, sizeof lanes);
    } else {
        const PixelLevels rounded = LevelsFromSums(lanes);
        std::memcpy(levels + at, &rounded, sizeof rounded);
    }
}

constexpr std::uint32_t kAcrossLines = 4;

// A span's sums for kAcrossLines lines, its taps in increasing source order. The sums start
// at the first product rather than at 0 + it: the two differ only when the product is -0,
// and a sum of 0 or -0 rounds to the same byte. Taps is the tap count when it is known at
// compile time, so that the loop unrolls, and 0 when it is `taps`.
template <std::uint32_t Bytes, std::size_t Taps>
[[gnu::always_inline]] inline void SumSpan(const double* weights, std::size_t taps,
                                           double* const* values, std::size_t at,
                                           PixelSums* lanes) {
    const std::size_t count = Taps != 0 ? Taps : taps;
    for (std::uint32_t k = 0; k < kAcrossLines; ++k) {
        lanes[k] = weights[0] * Lanes(values[k] + at);
    }
    for (std::size_t t = 1; t < count; ++t) {
        for (std::uint32_t k = 0; k < kAcrossLines; ++k) {
            lanes[k] = lanes[k] + weights[t] * Lanes(values[k] + at + t * Bytes);
        }
    }
}

template <std::size_t Taps>
[[gnu::always_inline]] inline double SumSpan(const double* weights, std::size_t taps,
                                             const double* values) {
    const std::size_t count = Taps != 0 ? Taps : taps;
    double sum = weights[0] * values[0];
    for (std::size_t t = 1; t < count; ++t) {
        sum = sum + weights[t] * values[t];
    }
    return sum;
}

// Filters every line across; output pixel x lands at pixel x of the target's rows. Lines go
// kAcrossLines at a time: they share the taps and the weights, and their sums are independent,
// so each line's additions wait less on the latency of the others'. Past the target's last
// line, the last line is computed again.
template <std::uint32_t Bytes, std::size_t Taps>
[[gnu::always_inline]] inline void FilterLines(const EvenTaps& even, const Lines& source,
                                               const CanvasTarget& target, LineBuffers& buffers) {
    const std::size_t sumCount = buffers.sumStride - 1;
    const bool packed = target.pixelBytes != Bytes;
    const auto taps = static_cast<std::size_t>(even.taps);
    for (std::uint32_t y = 0; y < target.height; y += kAcrossLines) {
        const BYTE* in[kAcrossLines];
        double* values[kAcrossLines];
        double* sums[kAcrossLines];
        std::int32_t* levels[kAcrossLines];
        for (std::uint32_t k = 0; k < kAcrossLines; ++k) {
            in[k] = source[std::min(y + k, target.height - 1)];
            values[k] = buffers.values.data() + k * buffers.valueStride;
            sums[k] = buffers.sums.data() + k * buffers.sumStride;
            levels[k] = buffers.levels.data() + k * buffers.sumStride;
        }
        for (std::uint32_t block = 0; block < target.width; block += kAcrossBlock) {
            const std::uint32_t end = std::min(block + kAcrossBlock, target.width);
            // The block's source bytes, from its lowest tap, as doubles at values[0], and
            // zeros past the line's end. The fourth lane of a 3-byte pixel reads one double
            // past them, zero or an earlier byte; that lane is never stored.
            const SourceReach& reach = even.blocks[block / kAcrossBlock];
            const std::size_t first = static_cast<std::size_t>(reach.first) * Bytes;
            const std::size_t last = static_cast<std::size_t>(reach.end) * Bytes;
            const std::size_t stored = std::min(last, buffers.lineBytes);
            for (std::uint32_t k = 0; k < kAcrossLines; ++k) {
                for (std::size_t j = first; j < stored; ++j) {
                    values[k][j - first] = in[k][j];
                }
                std::fill(values[k] + (stored - first), values[k] + (last - first), 0.0);
            }
            const double* weights = even.weights + block * taps;
            for (std::uint32_t x = block; x < end; ++x, weights += taps) {
                const std::size_t at = static_cast<std::size_t>(even.Start(x)) * Bytes - first;
                if constexpr (Bytes == 1) {
                    for (std::uint32_t k = 0; k < kAcrossLines; ++k) {
                        sums[k][x] = SumSpan<Taps>(weights, taps, values[k] + at);
                    }
                } else {
                    PixelSums lanes[kAcrossLines];
                    SumSpan<Bytes, Taps>(weights, taps, values, at, lanes);
                    for (std::uint32_t k = 0; k < kAcrossLines; ++k) {
                        StoreLanes(packed, lanes[k], sums[k], levels[k], std::size_t{x} * Bytes);
                    }
                }
            }
        }
        for (std::uint32_t k = 0; k < kAcrossLines; ++k) {
            BYTE* out =
                target.origin +
                static_cast<std::size_t>(std::min(y + k, target.height - 1)) * target.stride;
            if (Bytes == 1 || packed) {
                StoreSums(target, packed, out, sums[k], levels[k], sumCount);
            } else {
                StoreLevels(out, levels[k], sumCount);
            }
        }
    }
}

// The tap counts of the usual shrinking fits get loops of a known length.
template <std::uint32_t Bytes>
[[gnu::always_inline]] inline void FilterLines(const EvenTaps& even, const Lines& source,
                                               const CanvasTarget& target, LineBuffers& buffers) {
    switch (even.taps) {
        case 2:
            return FilterLines<Bytes, 2>(even, source, target, buffers);
        case 3:
            return FilterLines<Bytes, 3>(even, source, target, buffers);
        case 4:
            return FilterLines<Bytes, 4>(even, source, target, buffers);
        case 5:
            return FilterLines<Bytes, 5>(even, source, target, buffers);
        case 6:
            return FilterLines<Bytes, 6>(even, source, target, buffers);
        case 7:
            return FilterLines<Bytes, 7>(even, source, target, buffers);
        case 8:
            return FilterLines<Bytes, 8>(even, source, target, buffers);
        default:
            return FilterLines<Bytes, 0>(even, source, target, buffers);
    }
}

[[gnu::always_inline]] inline void FilterBitsAcross(const CContributionTable& table,
                                                    const Lines& source, std::uint32_t sourceLeft,
                                                    std::uint32_t left, bool minIsWhite,
                                                    const CanvasTarget& target) {
    for (std::uint32_t y = 0; y < target.height; ++y) {
        const BYTE* in = source[y];
        BYTE* out = target.origin + static_cast<std::size_t>(y) * target.stride;
        for (std::uint32_t x = 0; x < target.width; ++x) {
            const CContributionTable::SampleSpan& span = table.Span(left + x);
            const double* weights = table.TapWeights(left + x);
            const int first = span.firstTap - static_cast<int>(sourceLeft);
            double sum = 0.0;
            for (int t = 0; t < span.taps; ++t) {
                sum = sum +
                      weights[t] * BitCount(in, static_cast<std::uint32_t>(first + t), minIsWhite);
            }
            out[x] = ByteFromBitSum(sum);
        }
    }
}

[[gnu::always_inline]] inline void RunAcross(const AcrossPass& pass, std::uint32_t bytes,
                                             const EvenTaps& even, LineBuffers& buffers) {
    switch (bytes) {
        case 1:
            FilterLines<1>(even, pass.lines, pass.target, buffers);
            break;
        case 3:
            FilterLines<3>(even, pass.lines, pass.target, buffers);
            break;
        case 4:
            FilterLines<4>(even, pass.lines, pass.target, buffers);
            break;
    }
}

// The pass compiled once for every instruction set; the bodies above are inlined into each.
void FilterAcrossPlain(const AcrossPass& pass, std::uint32_t bytes, const EvenTaps& even,
                       LineBuffers& buffers) {
    RunAcross(pass, bytes, even, buffers);
}
KORVEL_AVX2 void FilterAcrossAvx2(const AcrossPass& pass, std::uint32_t bytes, const EvenTaps& even,
                                  LineBuffers& buffers) {
    RunAcross(pass, bytes, even, buffers);
}

}  // namespace

int FilterAcross(const AcrossPass& pass) {
    const std::uint32_t bytes = StoredBytes(pass.source, pass.target);
    if (bytes == 0) {
        return 1;
    }
    if (FreeImage_GetBPP(pass.source) == 1) {
        FilterBitsAcross(pass.table, pass.lines, pass.sourceLeft, pass.left,
                         MinIsWhite(pass.source), pass.target);
        return 1;
    }
    const std::uint32_t sourceWidth = FreeImage_GetWidth(pass.source);
    EvenTaps even{};
    LineBuffers buffers;
    try {
        const EqualSource equal{pass.lines, pass.sourceLeft, sourceWidth, bytes};
        if (FilterEqualAcross(equal, pass.table, pass.left, pass.target)) {
            return 1;
        }
        even = MakeEvenTaps(pass.table, pass.sourceLeft, pass.left, pass.target.width);
        buffers.lineBytes = std::size_t{sourceWidth} * bytes;
        buffers.valueStride = buffers.lineBytes + static_cast<std::size_t>(even.taps) * bytes + 1;
        buffers.sumStride = std::size_t{pass.target.width} * bytes + 1;
        buffers.values.assign(buffers.valueStride * kAcrossLines, 0.0);
        buffers.sums.assign(buffers.sumStride * kAcrossLines, 0.0);
        buffers.levels.assign(buffers.sums.size(), 0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (RunsAvx2()) {
        FilterAcrossAvx2(pass, bytes, even, buffers);
    } else {
        FilterAcrossPlain(pass, bytes, even, buffers);
    }
    return 1;
}
