/*
 * Filters rows and columns with integer sums where every tap of a span weighs the same, giving the
 * bytes that the double passes would give. Both passes first ask FindEqualSpans for their spans
 * and return false before writing anything if one span does not qualify, so the caller can run its
 * general pass instead. The row pass then turns the spans into integer weights for the shared
 * horizontal kernels, while the column pass adds whole source lines and looks up each rounded
 * average in a table.
 */
#include "resize/EqualWeights.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

#include "kernels/AreaKernels.h"
#include "kernels/InstructionSet.h"

namespace {

// Also keeps the column pass's 16-bit sums from overflowing: 256 * 255 = 65280.
constexpr int kMostTaps = 256;
constexpr double kNearOne = 0x1p-30;
// The row pass weighs every tap of an n-tap span 2L / n, L the tap counts' least common
// multiple, so that one rounding L and one divisor 2L serve every span:
// (2L / n * s + L) / 2L = (2s + n) / 2n. Its sums are the line's bytes.
constexpr std::uint32_t kLargestMultiple = 16383;
static_assert(2 * kLargestMultiple <= kLargestWeight, "a tap's weight fits the kernels' lanes");
// The largest sum has every byte at 255 under weights that add up to 2L, plus the rounding L.
static_assert(FitsVectorDivision(255 * 2 * kLargestMultiple + kLargestMultiple,
                                 2 * kLargestMultiple),
              "every span's sum fits the vector kernel");

// Weights are compared exactly, so one differing bit refuses the span. Three taps near 1/3 pass
// and four of exactly 0.25 pass, but six are refused: a byte sum of 3 would give 3 / 6, right on a
// half.
bool Equal(int taps, const double* weights) {
    const double weight = weights[0];
    for (int t = 0; t < taps; ++t) {
        if (weights[t] != weight) {
            return false;
        }
    }
    if (taps > kMostTaps) {
        return false;
    }
    if (taps % 2 != 0) {
        return std::fabs(weight * taps - 1.0) <= kNearOne;
    }
    return std::has_single_bit(static_cast<unsigned>(taps)) && weight == 1.0 / taps;
}

}  // namespace

std::vector<EqualSpan> FindEqualSpans(const CContributionTable& table, std::uint32_t from,
                                      std::uint32_t count) {
    std::vector<EqualSpan> spans;
    spans.reserve(count);
    for (std::uint32_t u = from; u < from + count; ++u) {
        const CContributionTable::SampleSpan& span = table.Span(u);
        // One unfit span rejects the whole range, as a pass runs either entirely on integers or
        // not at all. A count of 0 also returns an empty vector, which callers treat as a refusal.
        if (!Equal(span.taps, table.TapWeights(u))) {
            return {};
        }
        spans.push_back({span.firstTap, span.taps});
    }
    return spans;
}

bool FilterEqualAcross(const EqualSource& source, const CContributionTable& table,
                       std::uint32_t left, const CanvasTarget& target) {
    const std::uint32_t bytes = source.pixelBytes;
    if ((bytes != 1 && bytes != 3) || target.pixelBytes != bytes) {
        return false;
    }
    const std::vector<EqualSpan> spans = FindEqualSpans(table, left, target.width);
    if (spans.empty()) {
        return false;
    }
    std::uint32_t multiple = 1;
    std::uint32_t most = 1;
    for (const EqualSpan& span : spans) {
        const auto taps = static_cast<std::uint32_t>(span.taps);
        // Spans of 3 and 4 taps give L = 12, weights 8 and 6, and divisor 24. A 3-tap byte sum of
        // 32 becomes (32 * 8 + 12) / 24 = 11, the rounding of 10.67.
        multiple = std::lcm(multiple, taps);
        most = std::max(most, taps);
        // Checked after every step, so the next lcm starts from a small number and cannot
        // overflow.
        if (multiple > kLargestMultiple) {
            return false;
        }
    }
    const std::uint32_t stride = WeightStride(most);
    std::vector<std::uint32_t> firsts(spans.size());
    std::vector<std::int16_t> weights(spans.size() * stride, 0);
    for (std::size_t x = 0; x < spans.size(); ++x) {
        firsts[x] = static_cast<std::uint32_t>(spans[x].first);
        // The division is exact because the tap count divides L, and the weight is at most 32766,
        // which fits 16 bits. The rest of the row stays zero.
        std::fill_n(
            weights.begin() + static_cast<std::ptrdiff_t>(x * stride), spans[x].taps,
            static_cast<std::int16_t>(2 * multiple / static_cast<std::uint32_t>(spans[x].taps)));
    }
    // The line's bytes as the kernels' sums, then their zeros.
    const bool vector = RunsAvx2();
    const std::size_t lineBytes = std::size_t{source.width} * bytes;
    const std::size_t sumCount = SumsLength(lineBytes, stride, bytes);
    // Only the buffer of the kernel that will run gets any length.
    std::vector<std::uint16_t> vectorSums(vector ? sumCount : 0, 0);
    std::vector<std::uint32_t> plainSums(vector ? 0 : sumCount, 0);
    for (std::uint32_t y = 0; y < target.height; ++y) {
        // Lines are taken from 0 without an offset, so the caller's Lines must already start at
        // the source line of target row 0.
        const BYTE* line = source.lines[y];
        const HorizontalJob job{firsts.data(),
                                weights.data(),
                                stride,
                                most,
                                source.firstColumn,
                                target.width,
                                bytes,
                                target.origin + std::size_t{y} * target.stride,
                                multiple,
                                2 * multiple};
        if (vector) {
            std::copy_n(line, lineBytes, vectorSums.begin());
            HorizontalVector(job, vectorSums.data(), AheadRows(nullptr, 0, 0, 1));
        } else {
            std::copy_n(line, lineBytes, plainSums.begin());
            HorizontalPortable(job, plainSums.data(), AheadRows(nullptr, 0, 0, 1));
        }
    }
    return true;
}

bool FilterEqualDown(const EqualSource& source, const CContributionTable& table,
                     std::uint32_t bottom, std::uint32_t sourceBottom, const CanvasTarget& target) {
    if (source.pixelBytes == 0 || target.pixelBytes != source.pixelBytes) {
        return false;
    }
    const std::vector<EqualSpan> spans = FindEqualSpans(table, bottom, target.height);
    if (spans.empty()) {
        return false;
    }
    const std::size_t count = std::size_t{target.width} * source.pixelBytes;
    const std::size_t column = std::size_t{source.firstColumn} * source.pixelBytes;
    // The byte of each sum of n bytes, for each n: floor((2s + n) / 2n).
    std::vector<std::vector<BYTE>> levels(kMostTaps + 1);
    std::vector<std::uint16_t> sums(count);
    for (std::uint32_t y = 0; y < target.height; ++y) {
        const EqualSpan& span = spans[y];
        const auto n = static_cast<std::size_t>(span.taps);
        std::vector<BYTE>& byteOf = levels[n];
        if (byteOf.empty()) {
            // A sum of n bytes runs from 0 to 255n, hence the extra entry. For n = 2, a sum of 5
            // gives (10 + 2) / 4 = 3, so halves round up. Each table is built when its tap count
            // first occurs and reused by later rows.
            byteOf.resize(255 * n + 1);
            for (std::size_t s = 0; s < byteOf.size(); ++s) {
                byteOf[s] = static_cast<BYTE>((2 * s + n) / (2 * n));
            }
        }
        // Span indices count from the picture's first line but the lines from sourceBottom, which
        // must not exceed any span's first tap or the unsigned difference wraps.
        const auto line = [&](int t) {
            return source.lines[static_cast<std::uint32_t>(span.first + t) - sourceBottom] + column;
        };
        const BYTE* in = line(0);
        // Assigning the first line, rather than adding it, clears the previous row's sums.
        for (std::size_t j = 0; j < count; ++j) {
            sums[j] = in[j];
        }
        for (int t = 1; t < span.taps; ++t) {
            in = line(t);
            for (std::size_t j = 0; j < count; ++j) {
                sums[j] = static_cast<std::uint16_t>(sums[j] + in[j]);
            }
        }
        BYTE* out = target.origin + std::size_t{y} * target.stride;
        for (std::size_t j = 0; j < count; ++j) {
            out[j] = byteOf[sums[j]];
        }
    }
    return true;
}
