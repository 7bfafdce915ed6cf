// The vector kernels, on AVX2, compiled for it function by function so that the rest of the
// program keeps the baseline instruction set. Column sums are signed 16-bit lanes and a
// destination pixel's sum fits 31 bits: the filters check both against the limits of
// AreaKernels.h. Elsewhere than on x86 only the portable kernels exist.
#include "kernels/AreaKernels.h"
#include "kernels/InstructionSet.h"

#if KORVEL_X86

#include "kernels/AreaPixel.h"
#include "kernels/ExactDivider.h"

#include <immintrin.h>

#include <bit>
#include <cstring>

namespace {

// Lane bytes that pair column c's and column c + 1's sum of each pixel byte, as one 32-bit lane
// per pixel byte, from eight 16-bit sums starting at column c. A fourth lane of a 3-byte pixel
// is zero, so it adds nothing.
KORVEL_AVX2 __m256i PairShuffle(unsigned pixelBytes) {
    switch (pixelBytes) {
        case 1:
            return _mm256_broadcastsi128_si256(
                _mm_setr_epi8(0, 1, 2, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
        case 3:
            return _mm256_broadcastsi128_si256(
                _mm_setr_epi8(0, 1, 6, 7, 2, 3, 8, 9, 4, 5, 10, 11, -1, -1, -1, -1));
        default:
            return _mm256_broadcastsi128_si256(
                _mm_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15));
    }
}

KORVEL_AVX2 __m128i LoadPair(const std::int16_t* weights) {
    std::int32_t pair;
    std::memcpy(&pair, weights, sizeof pair);
    return _mm_set1_epi32(pair);
}

// Weight pair q of an entry in each half, from the halves' eight weights each.
KORVEL_AVX2 __m256i BroadcastPair(__m256i weights, unsigned q) {
    switch (q) {
        case 0:
            return _mm256_shuffle_epi32(weights, 0x00);
        case 1:
            return _mm256_shuffle_epi32(weights, 0x55);
        case 2:
            return _mm256_shuffle_epi32(weights, 0xAA);
        default:
            return _mm256_shuffle_epi32(weights, 0xFF);
    }
}

// Exact per lane, see ExactDivider: the even lanes' products, then the odd lanes'. A power of
// two (the interpolation's 256, most coverages when magnifying) is a shift.
class VectorDivider {
  public:
    KORVEL_AVX2 explicit VectorDivider(std::uint32_t divisor) {
        const ExactDivider exact(divisor);
        m_powerOfTwo = (divisor & (divisor - 1)) == 0;
        m_multiplier = _mm256_set1_epi64x(exact.Multiplier());
        m_shift = _mm_cvtsi32_si128(
            static_cast<int>(m_powerOfTwo ? std::countr_zero(divisor) : exact.Shift()));
    }

    KORVEL_AVX2 __m256i operator()(__m256i n) const {
        if (m_powerOfTwo) {
            return _mm256_srl_epi32(n, m_shift);
        }
        const __m256i even = _mm256_srl_epi64(_mm256_mul_epu32(n, m_multiplier), m_shift);
        const __m256i odd =
            _mm256_srl_epi64(_mm256_mul_epu32(_mm256_srli_epi64(n, 32), m_multiplier), m_shift);
        return _mm256_blend_epi32(even, _mm256_slli_epi64(odd, 32), 0xAA);
    }

  private:
    bool m_powerOfTwo;
    __m256i m_multiplier;
    __m128i m_shift;
};

// Two destination pixels at a time, one in each 128-bit half. `Pairs` fixes the number of
// weight pairs when it is not 0: interpolation's single pair then costs no loop.
template <unsigned PixelBytes, unsigned Pairs>
KORVEL_AVX2 void FilterVector(const HorizontalJob& job, const std::uint16_t* sums,
                              AheadRows ahead) {
    const __m256i shuffle = PairShuffle(PixelBytes);
    const VectorDivider divide(job.divisor);
    const __m256i rounding = _mm256_set1_epi32(static_cast<int>(job.rounding));
    const unsigned pairs = Pairs != 0 ? Pairs : (job.count + 1) / 2;
    // In locals: the target's bytes may alias anything, so the compiler would reload the job's
    // fields after every store.
    const std::uint32_t* const first = job.first;
    const std::int16_t* const weightRows = job.weights;
    const std::size_t stride = job.stride;
    const std::uint32_t firstColumn = job.firstColumn;
    const std::uint32_t columns = job.columns;
    BYTE* const target = job.target;
    std::uint32_t j = 0;
    for (; j + 1 < columns; j += 2) {
        ahead.Step();
        const std::uint16_t* low = sums + std::size_t{first[j] - firstColumn} * PixelBytes;
        const std::uint16_t* high = sums + std::size_t{first[j + 1] - firstColumn} * PixelBytes;
        const std::int16_t* lowWeights = weightRows + j * stride;
        const std::int16_t* highWeights = lowWeights + stride;
        // Entries of up to eight weights lie side by side: both pixels' weights in one load.
        const __m256i both = stride == kWeightRow
                                 ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lowWeights))
                                 : _mm256_setzero_si256();
        __m256i sum = rounding;
        for (unsigned q = 0; q < pairs; ++q) {
            const std::size_t at = std::size_t{2 * q} * PixelBytes;
            const __m256i values =
                _mm256_shuffle_epi8(_mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(high + at),
                                                        reinterpret_cast<const __m128i*>(low + at)),
                                    shuffle);
            const __m256i weights = stride == kWeightRow
                                        ? BroadcastPair(both, q)
                                        : _mm256_setr_m128i(LoadPair(lowWeights + 2 * q),
                                                            LoadPair(highWeights + 2 * q));
            sum = _mm256_add_epi32(sum, _mm256_madd_epi16(values, weights));
        }
        __m256i bytes = divide(sum);
        bytes = _mm256_packus_epi32(bytes, bytes);
        bytes = _mm256_packus_epi16(bytes, bytes);
        std::uint32_t lowPixel = static_cast<std::uint32_t>(_mm256_cvtsi256_si32(bytes));
        std::uint32_t highPixel = static_cast<std::uint32_t>(_mm256_extract_epi32(bytes, 4));
        if constexpr (PixelBytes == 4) {
            lowPixel |= std::uint32_t{kOpaque} << 24;
            highPixel |= std::uint32_t{kOpaque} << 24;
        }
        BYTE* pixel = target + std::size_t{j} * PixelBytes;
        // A 3-byte pixel's fourth byte lands on the next pixel, which is written after it.
        std::memcpy(pixel, &lowPixel, PixelBytes == 3 ? 4 : PixelBytes);
        if (PixelBytes == 3 && j + 2 < columns) {
            std::memcpy(pixel + PixelBytes, &highPixel, 4);
        } else {
            std::memcpy(pixel + PixelBytes, &highPixel, PixelBytes);
        }
    }
    FilterPixels<PixelBytes>(job, sums, j);
}

// One-byte pixels with at most eight weights: each 128-bit half holds one destination pixel's
// eight column sums, and eight pixels' lane sums are added across lanes together.

// Entries of at most eight weights lie eight apart, so two pixels' weights are one load.
KORVEL_AVX2 __m256i GreyProducts(const std::uint32_t* first, const std::int16_t* weights,
                                 const std::uint16_t* sums, std::uint32_t j) {
    const __m256i values =
        _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(sums + first[j + 1]),
                            reinterpret_cast<const __m128i*>(sums + first[j]));
    return _mm256_madd_epi16(
        values, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + j * kWeightRow)));
}

KORVEL_AVX2 void FilterGreyVector(const HorizontalJob& job, const std::uint16_t* sums,
                                  AheadRows ahead) {
    const VectorDivider divide(job.divisor);
    const __m256i rounding = _mm256_set1_epi32(static_cast<int>(job.rounding));
    // In locals, as in FilterVector; the sums from the first column on.
    const std::uint32_t* const first = job.first;
    const std::int16_t* const weights = job.weights;
    const std::uint16_t* const columnSums = sums - job.firstColumn;
    const std::uint32_t columns = job.columns;
    BYTE* const target = job.target;
    std::uint32_t j = 0;
    for (; j + 8 <= columns; j += 8) {
        ahead.Step();
        // Halves: pixels j, j + 2, j + 4, j + 6 low and j + 1, j + 3, j + 5, j + 7 high.
        const __m256i sum =
            _mm256_hadd_epi32(_mm256_hadd_epi32(GreyProducts(first, weights, columnSums, j),
                                                GreyProducts(first, weights, columnSums, j + 2)),
                              _mm256_hadd_epi32(GreyProducts(first, weights, columnSums, j + 4),
                                                GreyProducts(first, weights, columnSums, j + 6)));
        __m256i bytes = divide(_mm256_add_epi32(sum, rounding));
        bytes = _mm256_packus_epi32(bytes, bytes);
        bytes = _mm256_packus_epi16(bytes, bytes);
        const __m128i pixels =
            _mm_unpacklo_epi8(_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(target + j), pixels);
    }
    FilterPixels<1>(job, sums, j);
}

}  // namespace

KORVEL_AVX2 void VerticalVector(const VerticalJob& job, std::uint16_t* sums) {
    __m256i weights[kMostVectorRows];
    for (unsigned t = 0; t < job.count; ++t) {
        weights[t] = _mm256_set1_epi16(static_cast<short>(job.weights[t]));
    }
    std::size_t x = 0;
    for (; x + 16 <= job.bytes; x += 16) {
        __m256i sum = _mm256_setzero_si256();
        for (unsigned t = 0; t < job.count; ++t) {
            const __m256i values = _mm256_cvtepu8_epi16(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(job.rows[t] + x)));
            sum = _mm256_add_epi16(sum, _mm256_mullo_epi16(values, weights[t]));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + x), sum);
    }
    for (; x < job.bytes; ++x) {
        unsigned sum = 0;
        for (unsigned t = 0; t < job.count; ++t) {
            sum += job.weights[t] * job.rows[t][x];
        }
        sums[x] = static_cast<std::uint16_t>(sum);
    }
}

KORVEL_AVX2 void HorizontalVector(const HorizontalJob& job, const std::uint16_t* sums,
                                  AheadRows ahead) {
    // Footprints of up to two, four and six columns, as interpolation and the usual fits make
    // them, get loops of a known length.
    const unsigned pairs = job.count <= 6 ? (job.count + 1) / 2 : 0;
    switch (job.pixelBytes) {
        case 1:
            if (job.stride == kWeightRow) {
                FilterGreyVector(job, sums, ahead);
            } else {
                FilterVector<1, 0>(job, sums, ahead);
            }
            break;
        case 3:
            pairs == 1   ? FilterVector<3, 1>(job, sums, ahead)
            : pairs == 2 ? FilterVector<3, 2>(job, sums, ahead)
            : pairs == 3 ? FilterVector<3, 3>(job, sums, ahead)
                         : FilterVector<3, 0>(job, sums, ahead);
            break;
        default:
            pairs == 1   ? FilterVector<4, 1>(job, sums, ahead)
            : pairs == 2 ? FilterVector<4, 2>(job, sums, ahead)
            : pairs == 3 ? FilterVector<4, 3>(job, sums, ahead)
                         : FilterVector<4, 0>(job, sums, ahead);
            break;
    }
}

#else

void VerticalVector(const VerticalJob&, std::uint16_t*) {}

void HorizontalVector(const HorizontalJob&, const std::uint16_t*, AheadRows) {}

#endif
