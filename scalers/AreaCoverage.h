// Exact area coverage: the sum of the source values under a destination pixel's footprint,
// each weighted by the part of it that the footprint covers, in 1/256 of a source pixel.
#pragma once

#include "scalers/AreaGrid.h"
#include "scalers/PixelLayout.h"

#include <cstdint>

// Sums of a footprint's weighted values. 64 bits keep them exact at every zoom: 255 times the
// footprint's area leaves 32 bits once the area passes 16843008 (zoom divisors near 256).
using AreaSum = std::uint64_t;

// The source pixels that a footprint covers along one direction, from `start` over `size`
// sixteenths: the first and the last partly, those between wholly. A footprint within one
// pixel gives that pixel the whole size.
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

// A pixel of weight 0 is never read, so a footprint that ends exactly on the picture's edge
// reads nothing beyond it.
template <class Pixels>
void AddSpan(const Pixels& pixels, const BYTE* row, const AreaSpan& columns, std::uint32_t weight,
             AreaSum (&sums)[Pixels::kChannels]) {
    for (unsigned channel = 0; channel < Pixels::kChannels; ++channel) {
        AreaSum sum = AreaSum{columns.firstWeight} * pixels.Value(row, columns.first, channel);
        for (std::uint32_t c = columns.first + 1; c < columns.last; ++c) {
            sum += AreaSum{kAreaOne} * pixels.Value(row, c, channel);
        }
        if (columns.lastWeight != 0) {
            sum += AreaSum{columns.lastWeight} * pixels.Value(row, columns.last, channel);
        }
        sums[channel] += weight * sum;
    }
}

template <class Pixels>
void SumCoverage(const Pixels& pixels, const AreaGrid& grid, const AreaSpan& rows,
                 const AreaSpan& columns, AreaSum (&sums)[Pixels::kChannels]) {
    for (unsigned channel = 0; channel < Pixels::kChannels; ++channel) {
        sums[channel] = 0;
    }
    AddSpan(pixels, grid.SourceRow(rows.first), columns, rows.firstWeight, sums);
    for (std::uint32_t r = rows.first + 1; r < rows.last; ++r) {
        AddSpan(pixels, grid.SourceRow(r), columns, kAreaOne, sums);
    }
    if (rows.lastWeight != 0) {
        AddSpan(pixels, grid.SourceRow(rows.last), columns, rows.lastWeight, sums);
    }
}
