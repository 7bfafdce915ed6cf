// How the filtered passes' double sums become the target's bytes, in the lanes of vectors that
// the compiler packs: each lane does the plain code's arithmetic for one byte, in its order.
#pragma once

#include "resize/CanvasTarget.h"
#include "resize/SampleValue.h"

#include <FreeImage.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

// One sum a byte of a pixel, in the lanes of one vector. Each lane adds its products in the
// order that a plain sum would, so it holds exactly the plain sum of its byte.
using PixelSums = double __attribute__((vector_size(32)));

[[gnu::always_inline]] inline PixelSums Lanes(const double* values) {
    PixelSums lanes;
    std::memcpy(&lanes, values, sizeof lanes);
    return lanes;
}

using PixelLevels = std::int32_t __attribute__((vector_size(16)));

// ByteFromSum in every lane: the same limits in the same order, then the same truncation.
[[gnu::always_inline]] inline PixelLevels LevelsFromSums(PixelSums sums) {
    PixelSums rounded = sums + 0.5;
    rounded = rounded < 0.0 ? 0.0 : rounded;
    rounded = 255.0 < rounded ? 255.0 : rounded;
    return __builtin_convertvector(rounded, PixelLevels);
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
