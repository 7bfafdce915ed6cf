// The vector kernels, on AVX2, compiled for it function by function so that the rest of the
// program keeps the baseline instruction set. Column sums are 16 bits (at most 255 * 128, so
// signed lanes hold them) and a destination pixel's sum fits 31 bits: the filter checks both.
#include "scalers/AreaKernels.h"
#include "scalers/AreaPixel.h"
#include "scalers/ExactDivider.h"

#include <immintrin.h>

#include <atomic>
#include <cstring>

namespace {

std::atomic<bool> g_forcePortable{false};

#define KORVEL_AVX2 __attribute__((target("avx2")))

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

// Exact per lane, see ExactDivider: the even lanes' products, then the odd lanes'.
KORVEL_AVX2 __m256i Divide(__m256i n, __m256i multiplier, __m128i shift) {
    const __m256i even = _mm256_srl_epi64(_mm256_mul_epu32(n, multiplier), shift);
    const __m256i odd =
        _mm256_srl_epi64(_mm256_mul_epu32(_mm256_srli_epi64(n, 32), multiplier), shift);
    return _mm256_blend_epi32(even, _mm256_slli_epi64(odd, 32), 0xAA);
}

// Two destination pixels at a time, one in each 128-bit half.
template <unsigned PixelBytes>
KORVEL_AVX2 void FilterVector(const HorizontalJob& job, const std::uint16_t* sums,
                              AheadRows& ahead) {
    const __m256i shuffle = PairShuffle(PixelBytes);
    const ExactDivider divider(job.divisor);
    const __m256i multiplier = _mm256_set1_epi64x(divider.Multiplier());
    const __m128i shift = _mm_cvtsi32_si128(static_cast<int>(divider.Shift()));
    const __m256i rounding = _mm256_set1_epi32(static_cast<int>(job.rounding));
    const unsigned pairs = (job.count + 1) / 2;
    std::uint32_t j = 0;
    for (; j + 1 < job.columns; j += 2) {
        ahead.Step();
        const std::uint16_t* low = sums + std::size_t{job.first[j] - job.firstColumn} * PixelBytes;
        const std::uint16_t* high =
            sums + std::size_t{job.first[j + 1] - job.firstColumn} * PixelBytes;
        const std::int16_t* lowWeights = job.weights + std::size_t{j} * job.stride;
        const std::int16_t* highWeights = lowWeights + job.stride;
        __m256i sum = rounding;
        for (unsigned q = 0; q < pairs; ++q) {
            const std::size_t at = std::size_t{2 * q} * PixelBytes;
            const __m256i values =
                _mm256_shuffle_epi8(_mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(high + at),
                                                        reinterpret_cast<const __m128i*>(low + at)),
                                    shuffle);
            const __m256i weights =
                _mm256_setr_m128i(LoadPair(lowWeights + 2 * q), LoadPair(highWeights + 2 * q));
            sum = _mm256_add_epi32(sum, _mm256_madd_epi16(values, weights));
        }
        __m256i bytes = Divide(sum, multiplier, shift);
        bytes = _mm256_packus_epi32(bytes, bytes);
        bytes = _mm256_packus_epi16(bytes, bytes);
        std::uint32_t lowPixel = static_cast<std::uint32_t>(_mm256_cvtsi256_si32(bytes));
        std::uint32_t highPixel = static_cast<std::uint32_t>(_mm256_extract_epi32(bytes, 4));
        if constexpr (PixelBytes == 4) {
            lowPixel |= std::uint32_t{kOpaque} << 24;
            highPixel |= std::uint32_t{kOpaque} << 24;
        }
        BYTE* pixel = job.target + std::size_t{j} * PixelBytes;
        // A 3-byte pixel's fourth byte lands on the next pixel, which is written after it.
        std::memcpy(pixel, &lowPixel, PixelBytes == 3 ? 4 : PixelBytes);
        std::memcpy(pixel + PixelBytes, &highPixel, PixelBytes);
    }
    FilterPixels<PixelBytes>(job, sums, j);
}

// One-byte pixels with at most eight weights: each 128-bit half holds one destination pixel's
// eight column sums, and eight pixels' lane sums are added across lanes together.
constexpr unsigned kGreyTaps = 8;

// Entries of at most eight weights lie eight apart, so two pixels' weights are one load.
KORVEL_AVX2 __m256i GreyProducts(const HorizontalJob& job, const std::uint16_t* sums,
                                 std::uint32_t j) {
    const std::uint16_t* low = sums + (job.first[j] - job.firstColumn);
    const std::uint16_t* high = sums + (job.first[j + 1] - job.firstColumn);
    const __m256i values = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(high),
                                               reinterpret_cast<const __m128i*>(low));
    const __m256i weights = _mm256_loadu_si256(
        reinterpret_cast<const __m256i*>(job.weights + std::size_t{j} * kGreyTaps));
    return _mm256_madd_epi16(values, weights);
}

KORVEL_AVX2 void FilterGreyVector(const HorizontalJob& job, const std::uint16_t* sums,
                                  AheadRows& ahead) {
    const ExactDivider divider(job.divisor);
    const __m256i multiplier = _mm256_set1_epi64x(divider.Multiplier());
    const __m128i shift = _mm_cvtsi32_si128(static_cast<int>(divider.Shift()));
    const __m256i rounding = _mm256_set1_epi32(static_cast<int>(job.rounding));
    std::uint32_t j = 0;
    for (; j + 8 <= job.columns; j += 8) {
        ahead.Step();
        // Halves: pixels j, j + 2, j + 4, j + 6 low and j + 1, j + 3, j + 5, j + 7 high.
        const __m256i sum = _mm256_hadd_epi32(
            _mm256_hadd_epi32(GreyProducts(job, sums, j), GreyProducts(job, sums, j + 2)),
            _mm256_hadd_epi32(GreyProducts(job, sums, j + 4), GreyProducts(job, sums, j + 6)));
        __m256i bytes = Divide(_mm256_add_epi32(sum, rounding), multiplier, shift);
        bytes = _mm256_packus_epi32(bytes, bytes);
        bytes = _mm256_packus_epi16(bytes, bytes);
        const __m128i pixels =
            _mm_unpacklo_epi8(_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(job.target + j), pixels);
    }
    FilterPixels<1>(job, sums, j);
}

}  // namespace

bool HasVectorAreaKernels() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available && !g_forcePortable.load(std::memory_order_relaxed);
}

void ForcePortableAreaKernels(bool portable) {
    g_forcePortable.store(portable, std::memory_order_relaxed);
}

KORVEL_AVX2 void VerticalVector(const VerticalJob& job, std::uint16_t* sums) {
    constexpr unsigned kMostRows = 16;
    __m256i weights[kMostRows];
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
                                  AheadRows& ahead) {
    switch (job.pixelBytes) {
        case 1:
            if (job.stride == kGreyTaps) {
                FilterGreyVector(job, sums, ahead);
            } else {
                FilterVector<1>(job, sums, ahead);
            }
            break;
        case 3:
            FilterVector<3>(job, sums, ahead);
            break;
        default:
            FilterVector<4>(job, sums, ahead);
            break;
    }
}
