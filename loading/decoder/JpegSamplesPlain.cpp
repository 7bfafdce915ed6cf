// The plain reconstruction, written as libjpeg defines its accurate decode: the integer
// transform with 13 fraction bits and 2 more kept between its passes, the triangle filters of
// its smooth upsampling with their alternating rounding, and its colour tables' 16 fraction bits.
#include "loading/decoder/JpegSamples.h"

#include <algorithm>

namespace {

constexpr int kFractionBits = 13;
constexpr int kPassBits = 2;
constexpr int kColourBits = 16;

// The transform's rotations, as libjpeg rounds them to 13 fraction bits.
constexpr std::int32_t k0_298631336 = 2446;
constexpr std::int32_t k0_390180644 = 3196;
constexpr std::int32_t k0_541196100 = 4433;
constexpr std::int32_t k0_765366865 = 6270;
constexpr std::int32_t k0_899976223 = 7373;
constexpr std::int32_t k1_175875602 = 9633;
constexpr std::int32_t k1_501321110 = 12299;
constexpr std::int32_t k1_847759065 = 15137;
constexpr std::int32_t k1_961570560 = 16069;
constexpr std::int32_t k2_053119869 = 16819;
constexpr std::int32_t k2_562915447 = 20995;
constexpr std::int32_t k3_072711026 = 25172;

// The transform's sums and products wrap at 32 bits, as a vector lane's do. The coefficients
// and steps that a file may hold can overflow them, and every instruction set must still give
// the same bytes; the coefficients that an encoder makes of a picture stay far from the limit.
using Wrapping = std::uint32_t;

// A negative value becomes its residue modulo 2^32, so sums and products keep the low 32 bits that
// signed ones would have, without the undefined behaviour of signed overflow.
constexpr Wrapping Wrapped(std::int32_t value) {
    return static_cast<Wrapping>(value);
}

// Divides by 2^bits, rounding to nearest with halves upward: with 2 bits, 6 gives 2 and -6 gives
// -1. The cast to signed must come before the shift, because shifting the unsigned value would
// bring in zeros and make a negative result a large positive one.
constexpr std::int32_t Descale(Wrapping value, int bits) {
    return static_cast<std::int32_t>(value + (Wrapping{1} << (bits - 1))) >> bits;
}

// One 1-D inverse transform of eight values `step` apart, descaled by `bits`.
void Transform8(const std::int32_t* in, std::ptrdiff_t step, std::int32_t* out,
                std::ptrdiff_t outStep, int bits) {
    const auto at = [&](int k) { return Wrapped(in[k * step]); };
    Wrapping z2 = at(2);
    Wrapping z3 = at(6);
    // Inputs 2 and 6 are rotated with three products instead of four, as both results share z1.
    Wrapping z1 = (z2 + z3) * Wrapped(k0_541196100);
    const Wrapping even2 = z1 - z3 * Wrapped(k1_847759065);
    const Wrapping even3 = z1 + z2 * Wrapped(k0_765366865);
    // Inputs 0 and 4 have a factor of one, so a shift is enough to bring them to the 13 fraction
    // bits of the products they are added to.
    const Wrapping even0 = (at(0) + at(4)) << kFractionBits;
    const Wrapping even1 = (at(0) - at(4)) << kFractionBits;
    const Wrapping sum10 = even0 + even3;
    const Wrapping sum13 = even0 - even3;
    const Wrapping sum11 = even1 + even2;
    const Wrapping sum12 = even1 - even2;

    Wrapping odd0 = at(7);
    Wrapping odd1 = at(5);
    Wrapping odd2 = at(3);
    Wrapping odd3 = at(1);
    // These sums need the raw inputs, so they must be taken before odd0 to odd3 are scaled in
    // place.
    z1 = odd0 + odd3;
    z2 = odd1 + odd2;
    z3 = odd0 + odd2;
    Wrapping z4 = odd1 + odd3;
    const Wrapping z5 = (z3 + z4) * Wrapped(k1_175875602);
    odd0 *= Wrapped(k0_298631336);
    odd1 *= Wrapped(k2_053119869);
    odd2 *= Wrapped(k3_072711026);
    odd3 *= Wrapped(k1_501321110);
    z1 *= Wrapped(-k0_899976223);
    z2 *= Wrapped(-k2_562915447);
    z3 = z3 * Wrapped(-k1_961570560) + z5;
    z4 = z4 * Wrapped(-k0_390180644) + z5;
    odd0 += z1 + z3;
    odd1 += z2 + z4;
    odd2 += z2 + z3;
    odd3 += z1 + z4;

    // Outputs k and 7 - k share an even part and take the same odd part with opposite signs.
    out[0 * outStep] = Descale(sum10 + odd3, bits);
    out[7 * outStep] = Descale(sum10 - odd3, bits);
    out[1 * outStep] = Descale(sum11 + odd2, bits);
    out[6 * outStep] = Descale(sum11 - odd2, bits);
    out[2 * outStep] = Descale(sum12 + odd1, bits);
    out[5 * outStep] = Descale(sum12 - odd1, bits);
    out[3 * outStep] = Descale(sum13 + odd0, bits);
    out[4 * outStep] = Descale(sum13 - odd0, bits);
}

std::uint8_t Limited(std::int32_t value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

// libjpeg's table entries for a chroma sample c, centred at 128.
std::int32_t RedFromCr(std::int32_t c) {
    // 91881 is 1.402 in 16 fraction bits: for c = 228, 9188100 + 32768 shifted right by 16 gives
    // 140.
    return (91881 * (c - 128) + (1 << (kColourBits - 1))) >> kColourBits;
}
std::int32_t BlueFromCb(std::int32_t c) {
    return (116130 * (c - 128) + (1 << (kColourBits - 1))) >> kColourBits;
}
std::int32_t GreenFrom(std::int32_t cb, std::int32_t cr) {
    // Both products are summed before the one rounding shift. For cb = 129 and cr = 127 this gives
    // 0, where rounding each product by itself would give 0 + 1.
    return (-22554 * (cb - 128) + (1 << (kColourBits - 1)) + -46802 * (cr - 128)) >> kColourBits;
}

}  // namespace

namespace plain {

namespace {

void InverseTransformBlock(const std::int16_t* coefficients, const std::uint16_t* steps,
                           std::uint8_t* samples, std::ptrdiff_t stride) {
    std::int32_t values[64];
    for (int k = 0; k < 64; ++k) {
        // The largest magnitude, 32768 × 65535, still fits 32 signed bits, so only the transform
        // itself needs wrapping arithmetic.
        values[k] = std::int32_t{coefficients[k]} * std::int32_t{steps[k]};
    }
    std::int32_t columns[64];
    for (int x = 0; x < 8; ++x) {
        // Columns go first, and their results keep 2 fraction bits for the row pass. Swapping the
        // passes would round different intermediate values and could change the output bytes.
        Transform8(values + x, 8, columns + x, 8, kFractionBits - kPassBits);
    }
    std::int32_t rows[8];
    for (int y = 0; y < 8; ++y) {
        // Besides the fraction bits, the last 3 remove the factor of 8 that the two unscaled
        // passes build up. A lone first value of 80 becomes 320 down its column, then 2621440
        // before this shift and 10 after it, so all 64 samples are 138.
        Transform8(columns + 8 * y, 1, rows, 1, kFractionBits + kPassBits + 3);
        for (int x = 0; x < 8; ++x) {
            samples[y * stride + x] = Limited(rows[x] + 128);
        }
    }
}

}  // namespace

void InverseTransformBlocks(const std::int16_t* coefficients, std::uint32_t count,
                            const std::uint16_t* steps, std::uint8_t* samples,
                            std::ptrdiff_t stride) {
    for (std::uint32_t block = 0; block < count; ++block) {
        // Blocks lie side by side, so a block's next row starts a whole stride further on, past
        // the rows of its neighbours.
        InverseTransformBlock(coefficients + 64 * block, steps, samples + 8 * block, stride);
    }
}

// Even outputs add 1 and odd ones 2 before the shift, so exact halves go down and up in turn
// instead of brightening the row. With WidenRow's inner loop, samples 10, 20, 30 become 10, 13,
// 17, 23, 27, 30.
void WidenEnds(const std::uint8_t* row, std::uint32_t width, std::uint8_t* wide) {
    wide[0] = row[0];
    wide[1] = static_cast<std::uint8_t>((row[0] * 3 + row[1] + 2) >> 2);
    const std::uint32_t last = width - 1;
    wide[2 * last] = static_cast<std::uint8_t>((row[last] * 3 + row[last - 1] + 1) >> 2);
    wide[2 * last + 1] = row[last];
}

void WidenPairEnds(const std::uint8_t* near, const std::uint8_t* far, std::uint32_t width,
                   std::uint8_t* wide) {
    // Left unrounded, at four times the sample scale, so that the weights across bring the total
    // to 16 and each output is rounded only once.
    const auto column = [&](std::uint32_t x) { return near[x] * 3 + far[x]; };
    // An end has no further neighbour and its own column takes that quarter too, hence the factor
    // 4. The added 8 and 7 alternate as in WidenEnds: columns 60 and 100 make 280 / 16 = 17.5 at
    // output 1, which goes down to 17.
    wide[0] = static_cast<std::uint8_t>((column(0) * 4 + 8) >> 4);
    wide[1] = static_cast<std::uint8_t>((column(0) * 3 + column(1) + 7) >> 4);
    const std::uint32_t last = width - 1;
    wide[2 * last] = static_cast<std::uint8_t>((column(last) * 3 + column(last - 1) + 8) >> 4);
    wide[2 * last + 1] = static_cast<std::uint8_t>((column(last) * 4 + 7) >> 4);
}

void WidenRow(const std::uint8_t* row, std::uint32_t width, std::uint8_t* wide) {
    WidenEnds(row, width, wide);
    // Stops before the last sample, so row[x - 1] and row[x + 1] both exist; WidenEnds has written
    // the outputs of the two end samples.
    for (std::uint32_t x = 1; x + 1 < width; ++x) {
        const int nearer = row[x] * 3;
        wide[2 * x] = static_cast<std::uint8_t>((nearer + row[x - 1] + 1) >> 2);
        wide[2 * x + 1] = static_cast<std::uint8_t>((nearer + row[x + 1] + 2) >> 2);
    }
}

void WidenRowPair(const std::uint8_t* near, const std::uint8_t* far, std::uint32_t width,
                  std::uint8_t* wide) {
    WidenPairEnds(near, far, width, wide);
    const auto column = [&](std::uint32_t x) { return near[x] * 3 + far[x]; };
    for (std::uint32_t x = 1; x + 1 < width; ++x) {
        const int nearer = column(x) * 3;
        wide[2 * x] = static_cast<std::uint8_t>((nearer + column(x - 1) + 8) >> 4);
        wide[2 * x + 1] = static_cast<std::uint8_t>((nearer + column(x + 1) + 7) >> 4);
    }
}

void ColoursOfRow(const std::uint8_t* luma, const std::uint8_t* blueDifference,
                  const std::uint8_t* redDifference, std::uint32_t width, std::uint8_t* bgr) {
    for (std::uint32_t x = 0; x < width; ++x) {
        const std::int32_t y = luma[x];
        const std::int32_t cb = blueDifference[x];
        const std::int32_t cr = redDifference[x];
        // Limiting comes after luma is added, since an offset alone may be negative or pass 255.
        // Luma 100 with cb 128 and cr 228 has offsets 0, -71 and 140, stored as 100, 29, 240.
        bgr[3 * x + 0] = Limited(y + BlueFromCb(cb));
        bgr[3 * x + 1] = Limited(y + GreenFrom(cb, cr));
        bgr[3 * x + 2] = Limited(y + RedFromCr(cr));
    }
}

}  // namespace plain
