// Exact area coverage: a destination pixel's footprint weights each source pixel under it by
// the part that it covers, in 1/256 of a source pixel.
#pragma once

#include "pixels/PixelLayout.h"

#include <cstdint>

// The source pixels that a footprint covers along one direction, from `start` over `size`
// sixteenths: the first and the last partly, those between wholly. A footprint within one
// pixel gives that pixel the whole size. A last pixel of weight 0 need not be read, so a
// footprint that ends exactly on the picture's edge reads nothing beyond it.
struct AreaSpan {
    AreaSpan(std::uint32_t start, std::uint32_t size)
        : first(start >> kAreaFractionBits),
          last((start + size) >> kAreaFractionBits),
          firstWeight(first == last ? size : kAreaOne - (start & kAreaFractionMask)),
          lastWeight(first == last ? 0 : (start + size) & kAreaFractionMask) {}

    std::uint32_t first;
    std::uint32_t last;
    std::uint32_t firstWeight;
    std::uint32_t lastWeight;
};
