// Coefficients as the JPEG tests compare them: a component's rows of blocks, each row its
// blocks' coefficients in natural order; from libjpeg's arrays or from a ring.
#pragma once

#include "loading/decoder/JpegCoefficientRows.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

// jpeglib.h needs the types of stdio.h before it.
#include <jpeglib.h>

using DecodedCoefficients = std::vector<std::vector<std::vector<JCOEF>>>;  // component, row

// The row's blocks are one run of coefficients.
inline std::vector<JCOEF> RowOf(const JBLOCK* blocks, JDIMENSION count) {
    const auto* first = reinterpret_cast<const JCOEF*>(blocks);
    return {first, first + std::size_t{count} * DCTSIZE2};
}

// Every row of the arrays jpeg_read_coefficients returned.
inline DecodedCoefficients RowsOfArrays(jpeg_decompress_struct& info, jvirt_barray_ptr* arrays) {
    DecodedCoefficients rows(static_cast<std::size_t>(info.num_components));
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        for (JDIMENSION row = 0; row < component.height_in_blocks; ++row) {
            JBLOCKARRAY access = info.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&info),
                                                              arrays[c], row, 1, FALSE);
            rows[static_cast<std::size_t>(c)].push_back(
                RowOf(access[0], component.width_in_blocks));
        }
    }
    return rows;
}

// Every row of `ring` into `rows`, read in the order the file's rows of blocks come, each
// component's rows of one in turn, and released; with `pause` after each row of blocks. Ends
// early when the ring hands over null.
inline void ReadRing(const jpeg_decompress_struct& info, CoefficientRing& ring,
                     DecodedCoefficients& rows,
                     std::chrono::microseconds pause = std::chrono::microseconds(0)) {
    rows.assign(static_cast<std::size_t>(info.num_components), {});
    for (JDIMENSION r = 0; r < info.total_iMCU_rows; ++r) {
        for (int c = 0; c < info.num_components; ++c) {
            const jpeg_component_info& component = info.comp_info[c];
            const auto perRow = static_cast<std::uint32_t>(component.v_samp_factor);
            for (std::uint32_t k = 0; k < perRow; ++k) {
                const std::uint32_t row = r * perRow + k;
                if (row >= component.height_in_blocks) {
                    continue;
                }
                const JBLOCK* blocks = ring.Row(c, row);
                if (!blocks) {
                    return;
                }
                rows[static_cast<std::size_t>(c)].push_back(
                    RowOf(blocks, component.width_in_blocks));
                ring.Release(c, row + 1);
            }
        }
        if (pause.count() > 0) {
            std::this_thread::sleep_for(pause);
        }
    }
}
