// The inner loops of the separable area filter, in a portable version and a vector version
// chosen at run time. Both give the same bytes; the vector version takes the filters whose
// column sums fit 15 bits (see AreaFilter.cpp) and needs AVX2.
#pragma once

#include <FreeImage.h>

#include <cstddef>
#include <cstdint>

// One destination row's vertical pass: sums[x] = sum over t of weights[t] * rows[t][x], for x
// below `bytes`. Every weight is non-zero.
struct VerticalJob {
    const BYTE* const* rows;
    const std::uint16_t* weights;
    unsigned count;
    std::size_t bytes;
};

// One destination row's horizontal pass: pixel j of the target is, per byte of a pixel,
// (sum over t of weights[j * stride + t] * column sum (first[j] + t) + rounding) / divisor,
// the column sums starting at `firstColumn`.
struct HorizontalJob {
    const std::uint32_t* first;
    const std::int16_t* weights;
    unsigned stride;
    unsigned count;
    std::uint32_t firstColumn;
    std::uint32_t columns;
    unsigned pixelBytes;
    BYTE* target;
    std::uint32_t rounding;
    std::uint32_t divisor;
};

void VerticalPortable(const VerticalJob& job, std::uint32_t* sums);
void HorizontalPortable(const HorizontalJob& job, const std::uint32_t* sums);

bool HasVectorAreaKernels();
void VerticalVector(const VerticalJob& job, std::uint16_t* sums);
void HorizontalVector(const HorizontalJob& job, const std::uint16_t* sums);

// Tests run every comparison with the vector kernels and again without them.
void ForcePortableAreaKernels(bool portable);
