// The AVX2 reconstruction, compiled for it function by function so that the rest of the program
// keeps the baseline instruction set. Each lane does what the plain code does for one sample:
// the transform runs in 32-bit lanes that wrap as the plain sums do, eight columns of a block at
// once and then, transposed, its eight rows; the filters and the colours run in 16-bit lanes,
// where their sums fit. Rows too short for one vector take the plain code. Elsewhere than on
// x86 the plain steps stand in.
#include "kernels/InstructionSet.h"
#include "loading/decoder/JpegSamples.h"

#if KORVEL_X86

#include <immintrin.h>

namespace {

constexpr int kFractionBits = 13;
constexpr int kPassBits = 2;

KORVEL_AVX2 __m256i Times(__m256i value, std::int32_t factor) {
    return _mm256_mullo_epi32(value, _mm256_set1_epi32(factor));
}

KORVEL_AVX2 __m256i Descale(__m256i value, int bits) {
    const __m256i rounded = _mm256_add_epi32(value, _mm256_set1_epi32(1 << (bits - 1)));
    return _mm256_srai_epi32(rounded, bits);
}

// The plain Transform8 in eight lanes at once: v[k] holds the k-th value of each lane's eight.
// Inlined, so that the values stay in registers.
[[gnu::always_inline]] KORVEL_AVX2 inline void Transform8(__m256i v[8], int bits) {
    __m256i z2 = v[2];
    __m256i z3 = v[6];
    __m256i z1 = Times(_mm256_add_epi32(z2, z3), 4433);
    const __m256i even2 = _mm256_sub_epi32(z1, Times(z3, 15137));
    const __m256i even3 = _mm256_add_epi32(z1, Times(z2, 6270));
    const __m256i even0 = _mm256_slli_epi32(_mm256_add_epi32(v[0], v[4]), kFractionBits);
    const __m256i even1 = _mm256_slli_epi32(_mm256_sub_epi32(v[0], v[4]), kFractionBits);
    const __m256i sum10 = _mm256_add_epi32(even0, even3);
    const __m256i sum13 = _mm256_sub_epi32(even0, even3);
    const __m256i sum11 = _mm256_add_epi32(even1, even2);
    const __m256i sum12 = _mm256_sub_epi32(even1, even2);

    __m256i odd0 = v[7];
    __m256i odd1 = v[5];
    __m256i odd2 = v[3];
    __m256i odd3 = v[1];
    z1 = _mm256_add_epi32(odd0, odd3);
    z2 = _mm256_add_epi32(odd1, odd2);
    z3 = _mm256_add_epi32(odd0, odd2);
    __m256i z4 = _mm256_add_epi32(odd1, odd3);
    const __m256i z5 = Times(_mm256_add_epi32(z3, z4), 9633);
    odd0 = Times(odd0, 2446);
    odd1 = Times(odd1, 16819);
    odd2 = Times(odd2, 25172);
    odd3 = Times(odd3, 12299);
    z1 = Times(z1, -7373);
    z2 = Times(z2, -20995);
    z3 = _mm256_add_epi32(Times(z3, -16069), z5);
    z4 = _mm256_add_epi32(Times(z4, -3196), z5);
    odd0 = _mm256_add_epi32(odd0, _mm256_add_epi32(z1, z3));
    odd1 = _mm256_add_epi32(odd1, _mm256_add_epi32(z2, z4));
    odd2 = _mm256_add_epi32(odd2, _mm256_add_epi32(z2, z3));
    odd3 = _mm256_add_epi32(odd3, _mm256_add_epi32(z1, z4));

    v[0] = Descale(_mm256_add_epi32(sum10, odd3), bits);
    v[7] = Descale(_mm256_sub_epi32(sum10, odd3), bits);
    v[1] = Descale(_mm256_add_epi32(sum11, odd2), bits);
    v[6] = Descale(_mm256_sub_epi32(sum11, odd2), bits);
    v[2] = Descale(_mm256_add_epi32(sum12, odd1), bits);
    v[5] = Descale(_mm256_sub_epi32(sum12, odd1), bits);
    v[3] = Descale(_mm256_add_epi32(sum13, odd0), bits);
    v[4] = Descale(_mm256_sub_epi32(sum13, odd0), bits);
}

KORVEL_AVX2 void Transpose8(__m256i v[8]) {
    const __m256i a0 = _mm256_unpacklo_epi32(v[0], v[1]);
    const __m256i a1 = _mm256_unpackhi_epi32(v[0], v[1]);
    const __m256i a2 = _mm256_unpacklo_epi32(v[2], v[3]);
    const __m256i a3 = _mm256_unpackhi_epi32(v[2], v[3]);
    const __m256i a4 = _mm256_unpacklo_epi32(v[4], v[5]);
    const __m256i a5 = _mm256_unpackhi_epi32(v[4], v[5]);
    const __m256i a6 = _mm256_unpacklo_epi32(v[6], v[7]);
    const __m256i a7 = _mm256_unpackhi_epi32(v[6], v[7]);
    const __m256i b0 = _mm256_unpacklo_epi64(a0, a2);
    const __m256i b1 = _mm256_unpackhi_epi64(a0, a2);
    const __m256i b2 = _mm256_unpacklo_epi64(a1, a3);
    const __m256i b3 = _mm256_unpackhi_epi64(a1, a3);
    const __m256i b4 = _mm256_unpacklo_epi64(a4, a6);
    const __m256i b5 = _mm256_unpackhi_epi64(a4, a6);
    const __m256i b6 = _mm256_unpacklo_epi64(a5, a7);
    const __m256i b7 = _mm256_unpackhi_epi64(a5, a7);
    v[0] = _mm256_permute2x128_si256(b0, b4, 0x20);
    v[1] = _mm256_permute2x128_si256(b1, b5, 0x20);
    v[2] = _mm256_permute2x128_si256(b2, b6, 0x20);
    v[3] = _mm256_permute2x128_si256(b3, b7, 0x20);
    v[4] = _mm256_permute2x128_si256(b0, b4, 0x31);
    v[5] = _mm256_permute2x128_si256(b1, b5, 0x31);
    v[6] = _mm256_permute2x128_si256(b2, b6, 0x31);
    v[7] = _mm256_permute2x128_si256(b3, b7, 0x31);
}

KORVEL_AVX2 void StoreLow(std::uint8_t* at, __m128i bytes) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(at), bytes);
}

KORVEL_AVX2 void StoreHigh(std::uint8_t* at, __m128i bytes) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(at), _mm_unpackhi_epi64(bytes, bytes));
}

KORVEL_AVX2 void InverseTransformBlock(const std::int16_t* coefficients, const __m256i steps[8],
                                       std::uint8_t* samples, std::ptrdiff_t stride) {
    // Lanes are columns: v[y] is coefficient row y.
    __m256i v[8];
    for (int y = 0; y < 8; ++y) {
        const __m256i row = _mm256_cvtepi16_epi32(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(coefficients + 8 * y)));
        v[y] = _mm256_mullo_epi32(row, steps[y]);
    }
    Transform8(v, kFractionBits - kPassBits);
    // Lanes are rows: v[x] is column x.
    Transpose8(v);
    Transform8(v, kFractionBits + kPassBits + 3);
    const __m256i centre = _mm256_set1_epi32(128);
    for (__m256i& column : v) {
        column = _mm256_add_epi32(column, centre);
    }
    // Saturating to 16 and then to 8 bits limits each sample to 0..255. Each half of `left`
    // holds columns 0..3 of four rows (rows 0..3 low, 4..7 high), column after column; `right`
    // holds columns 4..7.
    const __m256i left =
        _mm256_packus_epi16(_mm256_packs_epi32(v[0], v[1]), _mm256_packs_epi32(v[2], v[3]));
    const __m256i right =
        _mm256_packus_epi16(_mm256_packs_epi32(v[4], v[5]), _mm256_packs_epi32(v[6], v[7]));
    // Row after row: each 32-bit lane holds four columns of one row.
    const __m256i byRow = _mm256_broadcastsi128_si256(
        _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15));
    const __m256i leftRows = _mm256_shuffle_epi8(left, byRow);
    const __m256i rightRows = _mm256_shuffle_epi8(right, byRow);
    // Whole rows of eight bytes: rows 0, 1 and 4, 5 in `upper`, rows 2, 3 and 6, 7 in `lower`.
    const __m256i upper = _mm256_unpacklo_epi32(leftRows, rightRows);
    const __m256i lower = _mm256_unpackhi_epi32(leftRows, rightRows);
    const __m128i rows01 = _mm256_castsi256_si128(upper);
    const __m128i rows23 = _mm256_castsi256_si128(lower);
    const __m128i rows45 = _mm256_extracti128_si256(upper, 1);
    const __m128i rows67 = _mm256_extracti128_si256(lower, 1);
    // In the plain order, so that rows which overlap end as the plain ones do.
    StoreLow(samples, rows01);
    StoreHigh(samples + stride, rows01);
    StoreLow(samples + 2 * stride, rows23);
    StoreHigh(samples + 3 * stride, rows23);
    StoreLow(samples + 4 * stride, rows45);
    StoreHigh(samples + 5 * stride, rows45);
    StoreLow(samples + 6 * stride, rows67);
    StoreHigh(samples + 7 * stride, rows67);
}

KORVEL_AVX2 __m256i Load16(const std::uint8_t* at) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
}

// Sixteen even outputs and sixteen odd ones, each at most 255 in a 16-bit lane, as 32 bytes
// in turn.
KORVEL_AVX2 void StoreInTurn(std::uint8_t* at, __m256i even, __m256i odd) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at),
                        _mm256_or_si256(even, _mm256_slli_epi16(odd, 8)));
}

KORVEL_AVX2 __m256i Rounded(__m256i sum, std::int16_t half, int bits) {
    return _mm256_srl_epi16(_mm256_add_epi16(sum, _mm256_set1_epi16(half)),
                            _mm_cvtsi32_si128(bits));
}

// The outputs of samples x .. x + 15 of WidenRow, none of them an end; reads row[x - 1 ..
// x + 16].
KORVEL_AVX2 void WidenSixteen(const std::uint8_t* row, std::uint32_t x, std::uint8_t* wide) {
    const __m256i here = Load16(row + x);
    const __m256i nearer = _mm256_add_epi16(here, _mm256_add_epi16(here, here));
    const __m256i even = Rounded(_mm256_add_epi16(nearer, Load16(row + x - 1)), 1, 2);
    const __m256i odd = Rounded(_mm256_add_epi16(nearer, Load16(row + x + 1)), 2, 2);
    StoreInTurn(wide + 2 * x, even, odd);
}

// Three times the near row's samples and once the far row's, from sample `at` on.
KORVEL_AVX2 __m256i Columns(const std::uint8_t* near, const std::uint8_t* far, std::uint32_t at) {
    const __m256i nearSamples = Load16(near + at);
    return _mm256_add_epi16(_mm256_add_epi16(nearSamples, nearSamples),
                            _mm256_add_epi16(nearSamples, Load16(far + at)));
}

// The outputs of samples x .. x + 15 of WidenRowPair, none of them an end; reads both rows at
// x - 1 .. x + 16.
KORVEL_AVX2 void WidenPairSixteen(const std::uint8_t* near, const std::uint8_t* far,
                                  std::uint32_t x, std::uint8_t* wide) {
    const __m256i here = Columns(near, far, x);
    const __m256i nearer = _mm256_add_epi16(here, _mm256_add_epi16(here, here));
    const __m256i even = Rounded(_mm256_add_epi16(nearer, Columns(near, far, x - 1)), 8, 4);
    const __m256i odd = Rounded(_mm256_add_epi16(nearer, Columns(near, far, x + 1)), 7, 4);
    StoreInTurn(wide + 2 * x, even, odd);
}

// Sixteen pixels' offset from luma, a * factorA + b * factorB rounded off 16 fraction bits,
// with (a, b) of each pixel paired in 16-bit lanes; the low and the high four of each half in
// turn, as unpacking and packing order them.
KORVEL_AVX2 __m256i Offsets(__m256i a, __m256i b, std::int16_t factorA, std::int16_t factorB) {
    const std::uint32_t pair = std::uint32_t{static_cast<std::uint16_t>(factorA)} |
                               std::uint32_t{static_cast<std::uint16_t>(factorB)} << 16;
    const __m256i factors = _mm256_set1_epi32(static_cast<std::int32_t>(pair));
    const __m256i half = _mm256_set1_epi32(1 << 15);
    const __m256i low = _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), factors), half), 16);
    const __m256i high = _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), factors), half), 16);
    return _mm256_packs_epi32(low, high);
}

// Sixteen 16-bit lanes, limited to 0..255, as bytes.
KORVEL_AVX2 __m128i Bytes(__m256i channel) {
    const __m256i packed = _mm256_packus_epi16(channel, channel);
    return _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, 0x08));
}

// Byte i of the k-th 16 bytes of 16 pixels' blue, green and red comes from byte
// map[c][k][i] of channel c, or from none at -1.
struct Places {
    std::int8_t map[3][3][16];
};

constexpr Places MakePlaces() {
    Places places{};
    for (int channel = 0; channel < 3; ++channel) {
        for (int part = 0; part < 3; ++part) {
            for (int i = 0; i < 16; ++i) {
                const int at = 16 * part + i;
                places.map[channel][part][i] =
                    static_cast<std::int8_t>(at % 3 == channel ? at / 3 : -1);
            }
        }
    }
    return places;
}

alignas(16) constexpr Places kPlaces = MakePlaces();

KORVEL_AVX2 __m128i Place(__m128i channel, int which, int part) {
    return _mm_shuffle_epi8(
        channel, _mm_load_si128(reinterpret_cast<const __m128i*>(kPlaces.map[which][part])));
}

// Pixels x .. x + 15.
KORVEL_AVX2 void ColoursSixteen(const std::uint8_t* luma, const std::uint8_t* blueDifference,
                                const std::uint8_t* redDifference, std::uint32_t x,
                                std::uint8_t* bgr) {
    const __m256i centre = _mm256_set1_epi16(128);
    const __m256i y = Load16(luma + x);
    const __m256i cb = _mm256_sub_epi16(Load16(blueDifference + x), centre);
    const __m256i cr = _mm256_sub_epi16(Load16(redDifference + x), centre);
    const __m256i cb2 = _mm256_add_epi16(cb, cb);
    const __m256i cr2 = _mm256_add_epi16(cr, cr);
    // The tables' factors pass 16 bits, so each is split over a pair: 116130 = 2 × 29032 +
    // 2 × 29033, 46802 = 2 × 23401 and 91881 = 30627 + 2 × 30627.
    const __m128i blue = Bytes(_mm256_add_epi16(y, Offsets(cb2, cb2, 29032, 29033)));
    const __m128i green = Bytes(_mm256_add_epi16(y, Offsets(cb, cr2, -22554, -23401)));
    const __m128i red = Bytes(_mm256_add_epi16(y, Offsets(cr, cr2, 30627, 30627)));
    for (int part = 0; part < 3; ++part) {
        const __m128i out = _mm_or_si128(_mm_or_si128(Place(blue, 0, part), Place(green, 1, part)),
                                         Place(red, 2, part));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bgr + 3 * x + 16 * part), out);
    }
}

}  // namespace

namespace avx2 {

KORVEL_AVX2 void InverseTransformBlocks(const std::int16_t* coefficients, std::uint32_t count,
                                        const std::uint16_t* steps, std::uint8_t* samples,
                                        std::ptrdiff_t stride) {
    __m256i stepRows[8];
    for (int y = 0; y < 8; ++y) {
        stepRows[y] =
            _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(steps + 8 * y)));
    }
    for (std::uint32_t block = 0; block < count; ++block) {
        InverseTransformBlock(coefficients + 64 * std::size_t{block}, stepRows,
                              samples + 8 * std::size_t{block}, stride);
    }
}

// The inner outputs, of samples 1 .. width - 2, sixteen samples at a time; the last sixteen end
// at width - 2, over some already written, with the same bytes.
KORVEL_AVX2 void WidenRow(const std::uint8_t* row, std::uint32_t width, std::uint8_t* wide) {
    if (width < 18) {
        plain::WidenRow(row, width, wide);
        return;
    }
    plain::WidenEnds(row, width, wide);
    const std::uint32_t end = width - 1;
    std::uint32_t x = 1;
    for (; x + 16 <= end; x += 16) {
        WidenSixteen(row, x, wide);
    }
    if (x < end) {
        WidenSixteen(row, end - 16, wide);
    }
}

// As WidenRow.
KORVEL_AVX2 void WidenRowPair(const std::uint8_t* near, const std::uint8_t* far,
                              std::uint32_t width, std::uint8_t* wide) {
    if (width < 18) {
        plain::WidenRowPair(near, far, width, wide);
        return;
    }
    plain::WidenPairEnds(near, far, width, wide);
    const std::uint32_t end = width - 1;
    std::uint32_t x = 1;
    for (; x + 16 <= end; x += 16) {
        WidenPairSixteen(near, far, x, wide);
    }
    if (x < end) {
        WidenPairSixteen(near, far, end - 16, wide);
    }
}

KORVEL_AVX2 void ColoursOfRow(const std::uint8_t* luma, const std::uint8_t* blueDifference,
                              const std::uint8_t* redDifference, std::uint32_t width,
                              std::uint8_t* bgr) {
    if (width < 16) {
        plain::ColoursOfRow(luma, blueDifference, redDifference, width, bgr);
        return;
    }
    std::uint32_t x = 0;
    for (; x + 16 <= width; x += 16) {
        ColoursSixteen(luma, blueDifference, redDifference, x, bgr);
    }
    // The last sixteen pixels, over some already written, with the same bytes.
    if (x < width) {
        ColoursSixteen(luma, blueDifference, redDifference, width - 16, bgr);
    }
}

}  // namespace avx2

#else

namespace avx2 {

void InverseTransformBlocks(const std::int16_t* coefficients, std::uint32_t count,
                            const std::uint16_t* steps, std::uint8_t* samples,
                            std::ptrdiff_t stride) {
    plain::InverseTransformBlocks(coefficients, count, steps, samples, stride);
}

void WidenRow(const std::uint8_t* row, std::uint32_t width, std::uint8_t* wide) {
    plain::WidenRow(row, width, wide);
}

void WidenRowPair(const std::uint8_t* near, const std::uint8_t* far, std::uint32_t width,
                  std::uint8_t* wide) {
    plain::WidenRowPair(near, far, width, wide);
}

void ColoursOfRow(const std::uint8_t* luma, const std::uint8_t* blueDifference,
                  const std::uint8_t* redDifference, std::uint32_t width, std::uint8_t* bgr) {
    plain::ColoursOfRow(luma, blueDifference, redDifference, width, bgr);
}

}  // namespace avx2

#endif
