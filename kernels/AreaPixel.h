// One destination pixel of the separable area filter, written plainly: the portable kernel's
// loop and the vector kernel's last pixels.
#pragma once

#include "kernels/AreaKernels.h"

#include <cstdint>

// The display ignores a 32-bit pixel's fourth byte; opaque keeps the target a valid xRGB image
// for whatever reads it as one.
constexpr BYTE kOpaque = 0xFF;

template <unsigned PixelBytes, class Sum>
void FilterPixels(const HorizontalJob& job, const Sum* sums, std::uint32_t from) {
    for (std::uint32_t j = from; j < job.columns; ++j) {
        const Sum* column = sums + std::size_t{job.first[j] - job.firstColumn} * PixelBytes;
        const std::int16_t* weights = job.weights + std::size_t{j} * job.stride;
        BYTE* pixel = job.target + std::size_t{j} * PixelBytes;
        for (unsigned channel = 0; channel < PixelBytes; ++channel) {
            // 64 bits: beyond zoom divisors of about 256 a footprint's sum leaves 32.
            std::uint64_t sum = job.rounding;
            for (unsigned t = 0; t < job.count; ++t) {
                sum += static_cast<std::uint64_t>(weights[t]) * column[t * PixelBytes + channel];
            }
            pixel[channel] = static_cast<BYTE>(sum / job.divisor);
        }
        if constexpr (PixelBytes == 4) {
            pixel[3] = kOpaque;
        }
    }
}
