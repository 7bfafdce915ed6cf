#include "pixels/BitmapHandle.h"
#include "pixels/MonochromeBits.h"
#include "resize/BitmapLines.h"
#include "resize/CanvasTarget.h"
#include "resize/EqualWeights.h"
#include "resize/InstructionSet.h"
#include "resize/Resize.h"
#include "resize/SampleValue.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

std::uint32_t BytesPerPixel(FIBITMAP* bitmap) {
    return FreeImage_GetLine(bitmap) / FreeImage_GetWidth(bitmap);
}

bool MinIsWhite(FIBITMAP* bitmap) {
    return WhiteIsZero(bitmap);
}

// The bytes of one filtered pixel of the source, or 0 when the target cannot store them. A
// 1-bit source filters into bytes of grey.
std::uint32_t StoredBytes(FIBITMAP* source, const CanvasTarget& target) {
    switch (FreeImage_GetBPP(source)) {
        case 1:
            return target.pixelBytes == 1 ? 1 : 0;
        case 8:
        case 24:
        case 32:
            return target.Takes(BytesPerPixel(source)) ? BytesPerPixel(source) : 0;
        default:
            return 0;
    }
}

// Where a pass's pixels go: the bitmap passes fill the window's width and height of their
// destination bitmap, the canvas passes the canvas window, both through the same store.
CanvasTarget BitmapTarget(FIBITMAP* destination, const PassWindow& window) {
    CanvasTarget target;
    target.origin = FreeImage_GetBits(destination);
    target.stride = FreeImage_GetPitch(destination);
    target.pixelBytes = FreeImage_GetBPP(destination) / 8;
    target.width = window.width;
    target.height = window.height;
    return target;
}

// The row pass reads every span through the same number of taps, those of the widest span:
// the others are padded with zero weights, before a span that ends near the line's end and
// after it elsewhere. A zero weight adds +0 to a sum, which leaves it as it is, so the bytes
// stay; the one count lets every pixel run the same loop, free of mispredicted branches.

// Output pixels that the row pass computes from one conversion of their source bytes: the
// doubles of a shrinking line's block (about 5 KB at a third of the width) stay in the
// first-level cache between the conversion and the sums that read them.
constexpr std::uint32_t kAcrossBlock = 64;

// Source pixels [first, end), counted from the line's start.
struct SourceReach {
    int first;
    int end;
};

struct EvenTaps {
    int taps = 0;
    std::vector<int> starts;      // an output pixel's first tap, counted from the line's start
    std::vector<double> weights;  // `taps` weights an output pixel
    // What each block of kAcrossBlock output pixels reads. A span starts at its first weight
    // that is not zero, and a kernel that is zero at some distance (Catmull-Rom at whole
    // pixels, Mitchell's at 8/7) gives spans whose first weights are exact zeros: such a span
    // can start after the one that follows it. The starts do not always grow with the pixels,
    // so neither end of a block bounds what the block reads.
    std::vector<SourceReach> blocks;
};

// For output pixels [left, left + width) of a line of sourceWidth pixels that starts at pixel
// sourceLeft of the whole line.
EvenTaps MakeEvenTaps(const CContributionTable& table, std::uint32_t sourceLeft,
                      std::uint32_t sourceWidth, std::uint32_t left, std::uint32_t width) {
    EvenTaps even;
    for (std::uint32_t x = 0; x < width; ++x) {
        const CContributionTable::SampleSpan& span = table.Span(left + x);
        even.taps = std::max(even.taps, span.lastTap - span.firstTap + 1);
    }
    const auto taps = static_cast<std::size_t>(even.taps);
    even.starts.resize(width);
    even.weights.assign(width * taps, 0.0);
    for (std::uint32_t x = 0; x < width; ++x) {
        const CContributionTable::SampleSpan& span = table.Span(left + x);
        const int first = span.firstTap - static_cast<int>(sourceLeft);
        const int start = std::min(first, static_cast<int>(sourceWidth) - even.taps);
        even.starts[x] = start;
        for (int i = span.firstTap; i <= span.lastTap; ++i) {
            even.weights[x * taps + static_cast<std::size_t>(first - start + i - span.firstTap)] =
                span.weights[i - span.first];
        }
    }
    for (std::uint32_t block = 0; block < width; block += kAcrossBlock) {
        const auto [lowest, highest] =
            std::minmax_element(even.starts.begin() + block,
                                even.starts.begin() + std::min(block + kAcrossBlock, width));
        even.blocks.push_back({*lowest, *highest + even.taps});
    }
    return even;
}

// One sum a byte of a pixel, in the lanes of one vector. Each lane adds its products in the
// order that a plain sum would, so it holds exactly the plain sum of its byte.
using PixelSums = double __attribute__((vector_size(32)));

[[gnu::always_inline]] inline PixelSums Lanes(const double* values) {
    PixelSums lanes;
    std::memcpy(&lanes, values, sizeof lanes);
    return lanes;
}

// Source bytes as doubles, converted once ahead of the sums: a pixel's bytes then load
// straight into the lanes, and no conversion is repeated for each span that reads a byte.
// Each line's buffers hold one element more than the line: the fourth lane of a 3-byte line's
// last pixel reads and writes it, and nothing stores it.
struct LineBuffers {
    std::size_t lineBytes = 0;
    std::size_t valueStride = 0;  // from one line's values to the next's
    std::size_t sumStride = 0;
    std::vector<double> values;
    std::vector<double> sums;
    std::vector<std::int32_t> levels;
};

using PixelLevels = std::int32_t __attribute__((vector_size(16)));

// ByteFromSum in every lane: the same limits in the same order, then the same truncation.
[[gnu::always_inline]] inline PixelLevels LevelsFromSums(PixelSums sums) {
    PixelSums rounded = sums + 0.5;
    rounded = rounded < 0.0 ? 0.0 : rounded;
    rounded = 255.0 < rounded ? 255.0 : rounded;
    return __builtin_convertvector(rounded, PixelLevels);
}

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

// Rounded levels as the bytes they are.
[[gnu::always_inline]] inline void StoreLevels(BYTE* out, const std::int32_t* levels,
                                               std::size_t count) {
    for (std::size_t j = 0; j < count; ++j) {
        out[j] = static_cast<BYTE>(levels[j]);
    }
}

// A row of sums as bytes, or packed three by three into the 16-bit pixels of a canvas. The
// bytes are rounded four lanes at a time through `levels`, which holds count elements.
[[gnu::always_inline]] inline void StoreSums(const CanvasTarget& target, bool packed, BYTE* out,
                                             const double* sums, std::int32_t* levels,
                                             std::size_t count) {
    if (packed) {
        for (std::size_t j = 0; j < count; j += 3, out += 2) {
            target.StorePacked(out, ByteFromSum(sums[j]), ByteFromSum(sums[j + 1]),
                               ByteFromSum(sums[j + 2]));
        }
        return;
    }
    std::size_t j = 0;
    for (; j + 4 <= count; j += 4) {
        const PixelLevels rounded = LevelsFromSums(Lanes(sums + j));
        std::memcpy(levels + j, &rounded, sizeof rounded);
    }
    for (; j < count; ++j) {
        levels[j] = ByteFromSum(sums[j]);
    }
    StoreLevels(out, levels, count);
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
[[gnu::always_inline]] inline void FilterAcross(const EvenTaps& even, const Lines& source,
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
            // The block's source bytes, from its lowest tap, as doubles at values[0]. The
            // fourth lane of a 3-byte pixel reads one double past them, zero or an earlier
            // byte; that lane is never stored.
            const SourceReach& reach = even.blocks[block / kAcrossBlock];
            const std::size_t first = static_cast<std::size_t>(reach.first) * Bytes;
            const std::size_t last = static_cast<std::size_t>(reach.end) * Bytes;
            for (std::uint32_t k = 0; k < kAcrossLines; ++k) {
                for (std::size_t j = first; j < last; ++j) {
                    values[k][j - first] = in[k][j];
                }
            }
            const double* weights = even.weights.data() + block * taps;
            for (std::uint32_t x = block; x < end; ++x, weights += taps) {
                const std::size_t at = static_cast<std::size_t>(even.starts[x]) * Bytes - first;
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
[[gnu::always_inline]] inline void FilterAcross(const EvenTaps& even, const Lines& source,
                                                const CanvasTarget& target, LineBuffers& buffers) {
    switch (even.taps) {
        case 2:
            return FilterAcross<Bytes, 2>(even, source, target, buffers);
        case 3:
            return FilterAcross<Bytes, 3>(even, source, target, buffers);
        case 4:
            return FilterAcross<Bytes, 4>(even, source, target, buffers);
        case 5:
            return FilterAcross<Bytes, 5>(even, source, target, buffers);
        case 6:
            return FilterAcross<Bytes, 6>(even, source, target, buffers);
        case 7:
            return FilterAcross<Bytes, 7>(even, source, target, buffers);
        case 8:
            return FilterAcross<Bytes, 8>(even, source, target, buffers);
        default:
            return FilterAcross<Bytes, 0>(even, source, target, buffers);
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
            double sum = 0.0;
            for (int i = span.firstTap; i <= span.lastTap; ++i) {
                sum = sum + span.weights[i - span.first] * BitCount(in, i - sourceLeft, minIsWhite);
            }
            out[x] = ByteFromBitSum(sum);
        }
    }
}

// The row pass: the lines of `source`, which starts at pixel sourceLeft of the whole line,
// into the target.
struct AcrossPass {
    const CContributionTable& table;
    FIBITMAP* source;
    Lines lines;
    std::uint32_t sourceLeft;
    std::uint32_t left;
    const CanvasTarget& target;
};

[[gnu::always_inline]] inline void RunAcross(const AcrossPass& pass, std::uint32_t bytes,
                                             const EvenTaps& even, LineBuffers& buffers) {
    switch (bytes) {
        case 1:
            FilterAcross<1>(even, pass.lines, pass.target, buffers);
            break;
        case 3:
            FilterAcross<3>(even, pass.lines, pass.target, buffers);
            break;
        case 4:
            FilterAcross<4>(even, pass.lines, pass.target, buffers);
            break;
    }
}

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

// The column pass of one instruction set: output row y is destination sample bottom + y, from
// the source lines counted from sourceBottom and the columns from sourceColumn.
struct DownPass {
    const CContributionTable& table;
    FIBITMAP* source;
    Lines lines;
    std::uint32_t sourceColumn;
    std::uint32_t sourceBottom;
    std::uint32_t bottom;
    const CanvasTarget& target;
};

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
        if (bits) {
            std::fill_n(sums.get(), count, 0.0);
        }
        for (int i = span.firstTap; i <= span.lastTap; ++i) {
            const double w = span.weights[i - span.first];
            const BYTE* in = pass.lines[static_cast<std::uint32_t>(i) - pass.sourceBottom];
            if (bits) {
                for (std::uint32_t x = 0; x < target.width; ++x) {
                    sums[x] = sums[x] + w * BitCount(in, pass.sourceColumn + x, minIsWhite);
                }
            } else {
                Accumulate(sums.get(), in + static_cast<std::size_t>(pass.sourceColumn) * bytes,
                           count, w, i == span.firstTap);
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

// Each pass compiled once for every instruction set; the bodies above are inlined into each.
void FilterAcrossPlain(const AcrossPass& pass, std::uint32_t bytes, const EvenTaps& even,
                       LineBuffers& buffers) {
    RunAcross(pass, bytes, even, buffers);
}
[[gnu::target("avx2")]] void FilterAcrossAvx2(const AcrossPass& pass, std::uint32_t bytes,
                                              const EvenTaps& even, LineBuffers& buffers) {
    RunAcross(pass, bytes, even, buffers);
}
int FilterDownPlain(const DownPass& pass) {
    return RunDown(pass);
}
[[gnu::target("avx2")]] int FilterDownAvx2(const DownPass& pass) {
    return RunDown(pass);
}

// 0 when there is no memory for the taps or the line buffers.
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
    EvenTaps even;
    LineBuffers buffers;
    try {
        const EqualSource equal{pass.lines, pass.sourceLeft, sourceWidth, bytes};
        if (FilterEqualAcross(equal, pass.table, pass.left,
                              ActiveInstructionSet() == InstructionSet::kAvx2, pass.target)) {
            return 1;
        }
        even = MakeEvenTaps(pass.table, pass.sourceLeft, sourceWidth, pass.left, pass.target.width);
        buffers.lineBytes = std::size_t{sourceWidth} * bytes;
        buffers.valueStride = buffers.lineBytes + 1;
        buffers.sumStride = std::size_t{pass.target.width} * bytes + 1;
        buffers.values.assign(buffers.valueStride * kAcrossLines, 0.0);
        buffers.sums.assign(buffers.sumStride * kAcrossLines, 0.0);
        buffers.levels.assign(buffers.sums.size(), 0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (ActiveInstructionSet() == InstructionSet::kAvx2) {
        FilterAcrossAvx2(pass, bytes, even, buffers);
    } else {
        FilterAcrossPlain(pass, bytes, even, buffers);
    }
    return 1;
}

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
    return ActiveInstructionSet() == InstructionSet::kAvx2 ? FilterDownAvx2(pass)
                                                           : FilterDownPlain(pass);
}

// An unchanged direction is copied, a 1-bit source turned into 0 and 255. `column` and
// `line` are the source pixel and line where the window starts.
void CopyWindow(FIBITMAP* source, const PassWindow& window, std::uint32_t column,
                std::uint32_t line, FIBITMAP* destination) {
    const unsigned bpp = FreeImage_GetBPP(source);
    if (FreeImage_GetBPP(destination) != (bpp == 1 ? 8 : bpp)) {
        return;
    }
    const Lines in(source, line);
    const Lines out(destination);
    if (bpp == 1) {
        const bool minIsWhite = MinIsWhite(source);
        for (std::uint32_t y = 0; y < window.height; ++y) {
            for (std::uint32_t x = 0; x < window.width; ++x) {
                out[y][x] = BitCount(in[y], column + x, minIsWhite) ? 255 : 0;
            }
        }
        return;
    }
    const bool wholeLines = column == 0 && window.width == FreeImage_GetWidth(source) &&
                            window.width == FreeImage_GetWidth(destination);
    if (wholeLines) {
        std::memcpy(out.bits, in.bits, static_cast<std::size_t>(out.pitch) * window.height);
        return;
    }
    const std::uint32_t bytes = BytesPerPixel(source);
    for (std::uint32_t y = 0; y < window.height; ++y) {
        std::memcpy(out[y], in[y] + static_cast<std::size_t>(column) * bytes,
                    static_cast<std::size_t>(window.width) * bytes);
    }
}

}  // namespace

namespace {

// Canvas rows that one band makes: the width-first intermediate holds a tenth of the lines of
// the window at fit, and the second pass finds the intermediate in the last-level cache.
constexpr std::uint32_t kBandRows = 128;

struct SourceLines {
    std::uint32_t first;
    std::uint32_t count;
};

thread_local IntermediateSize lastIntermediate;

// The first pass's output for a band of canvas rows, in the source's format (a 1-bit source
// filters into grey bytes).
BitmapHandle MakeIntermediate(FIBITMAP* source, std::uint32_t width, std::uint32_t height) {
    lastIntermediate = {width, height};
    const int depth =
        FreeImage_GetBPP(source) == 1 ? 8 : static_cast<int>(FreeImage_GetBPP(source));
    return BitmapHandle(
        FreeImage_AllocateT(FreeImage_GetImageType(source), static_cast<int>(width),
                            static_cast<int>(height), depth, FreeImage_GetRedMask(source),
                            FreeImage_GetGreenMask(source), FreeImage_GetBlueMask(source)));
}

// Canvas rows [band, band + kBandRows) of the target, or those of them that it has.
CanvasTarget Band(const CanvasTarget& target, std::uint32_t band) {
    CanvasTarget rows = target;
    rows.origin += static_cast<std::size_t>(band) * target.stride;
    rows.height = std::min(kBandRows, target.height - band);
    return rows;
}

// The source lines that destination rows [bottom, bottom + rows) of the table read.
SourceLines LinesOfBand(const CContributionTable& table, std::uint32_t bottom, std::uint32_t rows) {
    int first = table.First(bottom);
    int last = table.Last(bottom);
    for (std::uint32_t u = bottom; u < bottom + rows; ++u) {
        first = std::min(first, table.First(u));
        last = std::max(last, table.Last(u));
    }
    return {static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last - first + 1)};
}

}  // namespace

IntermediateSize LastIntermediateSize() {
    return lastIntermediate;
}

bool ChangesHeightFirst(std::uint32_t width, std::uint32_t height, std::uint32_t scaledWidth,
                        std::uint32_t scaledHeight) {
    return scaledWidth * height > width * scaledHeight;
}

int CFilteredScaler::ScaleRows(FIBITMAP* source, std::uint32_t sourceWidth,
                               std::uint32_t sourceHeight, FIBITMAP* destination,
                               std::uint32_t destinationWidth,
                               std::uint32_t destinationHeight) const {
    (void)sourceHeight;
    return ScaleRows(source, sourceWidth, destination, destinationWidth,
                     PassWindow{0, 0, destinationWidth, destinationHeight});
}

int CFilteredScaler::ScaleRows(FIBITMAP* source, std::uint32_t sourceWidth, FIBITMAP* destination,
                               std::uint32_t destinationWidth, const PassWindow& window) const {
    const std::uint32_t line = window.bottom - window.sourceBottom;
    if (destinationWidth == sourceWidth) {
        CopyWindow(source, window, window.left - window.sourceLeft, line, destination);
        return 1;
    }
    const CanvasTarget target = BitmapTarget(destination, window);
    if (StoredBytes(source, target) == 0) {
        return 1;
    }
    const CContributionTable table(*m_kernel, destinationWidth, sourceWidth, window.left,
                                   window.width);
    if (!table.Built()) {
        return 0;
    }
    return FilterAcross(
        {table, source, Lines(source, line), window.sourceLeft, window.left, target});
}

int CFilteredScaler::ScaleColumns(FIBITMAP* source, std::uint32_t sourceWidth,
                                  std::uint32_t sourceHeight, FIBITMAP* destination,
                                  std::uint32_t destinationWidth,
                                  std::uint32_t destinationHeight) const {
    (void)sourceWidth;
    return ScaleColumns(source, sourceHeight, destination, destinationHeight,
                        PassWindow{0, 0, destinationWidth, destinationHeight});
}

int CFilteredScaler::ScaleColumns(FIBITMAP* source, std::uint32_t sourceHeight,
                                  FIBITMAP* destination, std::uint32_t destinationHeight,
                                  const PassWindow& window) const {
    const std::uint32_t column = window.left - window.sourceLeft;
    if (destinationHeight == sourceHeight) {
        CopyWindow(source, window, column, window.bottom - window.sourceBottom, destination);
        return 1;
    }
    const CanvasTarget target = BitmapTarget(destination, window);
    if (StoredBytes(source, target) == 0) {
        return 1;
    }
    const CContributionTable table(*m_kernel, destinationHeight, sourceHeight, window.bottom,
                                   window.height);
    if (!table.Built()) {
        return 0;
    }
    return FilterDown(
        {table, source, Lines(source), column, window.sourceBottom, window.bottom, target});
}

int CFilteredScaler::ScaleRowsIntoCanvas(FIBITMAP* source, std::uint32_t sourceWidth,
                                         std::uint32_t sourceHeight, std::uint32_t scaledWidth,
                                         std::uint32_t scaledHeight, int canvasDepth,
                                         int canvasWidth, int canvasHeight, BYTE* canvasBits,
                                         const CanvasMasks& masks) const {
    (void)sourceHeight;
    const CanvasTarget target = PlaceInCanvas(scaledWidth, scaledHeight, canvasDepth, canvasWidth,
                                              canvasHeight, canvasBits, masks);
    if (target.Empty()) {
        return 1;
    }
    const CContributionTable table(*m_kernel, scaledWidth, sourceWidth, target.left, target.width);
    if (!table.Built()) {
        return 0;
    }
    return FilterAcross({table, source, Lines(source, target.bottom), 0, target.left, target});
}

int CFilteredScaler::ScaleColumnsIntoCanvas(FIBITMAP* source, std::uint32_t sourceWidth,
                                            std::uint32_t sourceHeight, std::uint32_t scaledWidth,
                                            std::uint32_t scaledHeight, int canvasDepth,
                                            int canvasWidth, int canvasHeight, BYTE* canvasBits,
                                            const CanvasMasks& masks) const {
    (void)sourceWidth;
    const CanvasTarget target = PlaceInCanvas(scaledWidth, scaledHeight, canvasDepth, canvasWidth,
                                              canvasHeight, canvasBits, masks);
    if (target.Empty()) {
        return 1;
    }
    const CContributionTable table(*m_kernel, scaledHeight, sourceHeight, target.bottom,
                                   target.height);
    if (!table.Built()) {
        return 0;
    }
    return FilterDown({table, source, Lines(source), target.left, 0, target.bottom, target});
}

// Only the window of the scaled picture that the canvas shows is computed: the second pass's
// table covers the window, and the first pass makes just the source lines (or columns) that
// this table reads, one band of canvas rows at a time, so the intermediate is at most about
// the size of the window.
int CFilteredScaler::Scale(FIBITMAP* source, int scaledWidth, int scaledHeight, int canvasDepth,
                           int canvasWidth, int canvasHeight, BYTE* canvasBits,
                           const CanvasMasks& masks) const {
    if (scaledWidth <= 0 || scaledHeight <= 0) {
        return 0;
    }
    const auto scaledW = static_cast<std::uint32_t>(scaledWidth);
    const auto scaledH = static_cast<std::uint32_t>(scaledHeight);
    return ScaleInto(
        source, scaledW, scaledH,
        PlaceInCanvas(scaledW, scaledH, canvasDepth, canvasWidth, canvasHeight, canvasBits, masks));
}

int CFilteredScaler::ScaleInto(FIBITMAP* source, std::uint32_t scaledW, std::uint32_t scaledH,
                               const CanvasTarget& target) const {
    if (scaledW == 0 || scaledH == 0) {
        return 0;
    }
    if (target.Empty()) {
        return 1;
    }
    const std::uint32_t width = FreeImage_GetWidth(source);
    const std::uint32_t height = FreeImage_GetHeight(source);
    if (ChangesHeightFirst(width, height, scaledW, scaledH)) {
        const CContributionTable across(*m_kernel, scaledW, width, target.left, target.width);
        if (!across.Built()) {
            return 0;
        }
        const auto firstColumn = static_cast<std::uint32_t>(across.LowestSource());
        const auto columns = static_cast<std::uint32_t>(across.HighestSource()) - firstColumn + 1;
        const BitmapHandle intermediate =
            MakeIntermediate(source, columns, std::min(kBandRows, target.height));
        if (!intermediate) {
            return 0;
        }
        // Band by band too: a shrinking window's intermediate has the source's columns, so
        // the whole window of rows would be several canvases.
        for (std::uint32_t band = 0; band < target.height; band += kBandRows) {
            const CanvasTarget bandTarget = Band(target, band);
            const PassWindow window{firstColumn, target.bottom + band, columns, bandTarget.height};
            if (!ScaleColumns(source, height, intermediate.get(), scaledH, window) ||
                !FilterAcross({across, intermediate.get(), Lines(intermediate.get()), firstColumn,
                               target.left, bandTarget})) {
                return 0;
            }
        }
        return 1;
    }
    const CContributionTable down(*m_kernel, scaledH, height, target.bottom, target.height);
    if (!down.Built()) {
        return 0;
    }
    // Band by band of canvas rows: the intermediate holds only the lines that one band reads,
    // so it stays in the caches between the passes; the few lines two bands share are made
    // for each of them, the same each time.
    std::uint32_t bandLines = 0;
    for (std::uint32_t band = 0; band < target.height; band += kBandRows) {
        const SourceLines lines =
            LinesOfBand(down, target.bottom + band, std::min(kBandRows, target.height - band));
        bandLines = std::max(bandLines, lines.count);
    }
    const BitmapHandle intermediate = MakeIntermediate(source, target.width, bandLines);
    if (!intermediate) {
        return 0;
    }
    for (std::uint32_t band = 0; band < target.height; band += kBandRows) {
        const CanvasTarget bandTarget = Band(target, band);
        const SourceLines lines = LinesOfBand(down, target.bottom + band, bandTarget.height);
        const PassWindow window{target.left, lines.first, target.width, lines.count};
        if (!ScaleRows(source, width, intermediate.get(), scaledW, window) ||
            !FilterDown({down, intermediate.get(), Lines(intermediate.get()), 0, lines.first,
                         target.bottom + band, bandTarget})) {
            return 0;
        }
    }
    return 1;
}
