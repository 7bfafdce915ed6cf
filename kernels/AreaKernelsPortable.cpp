/*
 * Filters in two passes: the first sums weighted source rows into 32-bit column sums, the second
 * turns those into destination pixels through FilterPixels, from column 0 on.
 */
#include "kernels/AreaKernels.h"
#include "kernels/AreaPixel.h"

void VerticalPortable(const VerticalJob& job, std::uint32_t* sums) {
    // Row 0 assigns rather than adds, so `sums` needs no clearing first; job.count must be at
    // least 1.
    for (std::size_t x = 0; x < job.bytes; ++x) {
        sums[x] = std::uint32_t{job.weights[0]} * job.rows[0][x];
    }
    for (unsigned t = 1; t < job.count; ++t) {
        const BYTE* row = job.rows[t];
        const std::uint32_t weight = job.weights[t];
        for (std::size_t x = 0; x < job.bytes; ++x) {
            sums[x] += weight * row[x];
        }
    }
}

void HorizontalPortable(const HorizontalJob& job, const std::uint32_t* sums, AheadRows) {
    switch (job.pixelBytes) {
        case 1:
            FilterPixels<1>(job, sums, 0);
            break;
        case 3:
            FilterPixels<3>(job, sums, 0);
            break;
        default:
            FilterPixels<4>(job, sums, 0);
            break;
    }
}
