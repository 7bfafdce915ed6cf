// Area-average shrink: each destination pixel is the mean of the source rectangle under its
// footprint, partly covered source pixels counting in proportion. The weights of a footprint
// are a row weight times a column weight, so each destination row first sums its source rows
// per column, and each pixel then sums the columns of its footprint.
#include "scalers/AreaCoverage.h"
#include "scalers/AreaPixels.h"
#include "scalers/Scalers.h"

#include <algorithm>
#include <vector>

namespace {

// Added before dividing by the footprint's area: a fixed constant, not half the area, so once
// a footprint covers more than one source pixel's 256 parts its mean rounds down a little.
constexpr AreaSum kShrinkRounding = 128;

// A column's rows weighted: at most 255 times the footprint's height, so 32 bits hold it up to
// zoom divisors near a million.
using ColumnSum = std::uint32_t;

template <class Pixels>
void AddRow(const Pixels& pixels, const BYTE* row, std::uint32_t weight, std::uint32_t firstColumn,
            std::vector<ColumnSum>& sums) {
    constexpr unsigned kChannels = Pixels::kChannels;
    if constexpr (Pixels::kValuesAreBytes) {
        const BYTE* values = row + std::size_t{firstColumn} * kChannels;
        for (std::size_t k = 0; k < sums.size(); ++k) {
            sums[k] += weight * values[k];
        }
    } else {
        const std::size_t columns = sums.size() / kChannels;
        for (std::size_t k = 0; k < columns; ++k) {
            const auto c = static_cast<std::uint32_t>(firstColumn + k);
            for (unsigned channel = 0; channel < kChannels; ++channel) {
                sums[k * kChannels + channel] += weight * pixels.Value(row, c, channel);
            }
        }
    }
}

template <class Pixels>
void Shrink(const AreaGrid& grid, const Pixels& pixels) {
    constexpr unsigned kChannels = Pixels::kChannels;
    const std::uint32_t footprintHeight = grid.FootprintHeight();
    const AreaSum area = AreaSum{grid.FootprintWidth()} * footprintHeight;
    const std::uint32_t lastColumn = grid.SourceWidth() - 1;
    const std::uint32_t lastRow = grid.SourceHeight() - 1;

    std::vector<AreaSpan> columns;
    columns.reserve(grid.Columns());
    for (std::uint32_t j = 0; j < grid.Columns(); ++j) {
        columns.emplace_back(grid.ColumnPosition(j), grid.FootprintWidth());
    }
    // Footprints that reach the last column are edge pixels: the sums stop before it.
    const std::uint32_t firstColumn = columns.front().first;
    const std::uint32_t endColumn =
        std::max(std::min(columns.back().last + 1, lastColumn), firstColumn);
    std::vector<ColumnSum> sums(std::size_t{endColumn - firstColumn} * kChannels);

    for (std::uint32_t i = 0; i < grid.Rows(); ++i) {
        const AreaSpan rows(grid.RowPosition(i), footprintHeight);
        const BYTE* firstRow = grid.SourceRow(rows.first);
        // A footprint that reaches the picture's last row or column copies its first pixel:
        // every read stays inside the picture, even one pixel wide or high.
        const bool edgeRow = rows.last >= lastRow;
        if (!edgeRow) {
            std::fill(sums.begin(), sums.end(), 0);
            AddRow(pixels, firstRow, rows.firstWeight, firstColumn, sums);
            for (std::uint32_t r = rows.first + 1; r < rows.last; ++r) {
                AddRow(pixels, grid.SourceRow(r), kAreaOne, firstColumn, sums);
            }
            if (rows.lastWeight != 0) {
                AddRow(pixels, grid.SourceRow(rows.last), rows.lastWeight, firstColumn, sums);
            }
        }
        BYTE* target = grid.TargetRow(i);
        for (std::uint32_t j = 0; j < grid.Columns(); ++j) {
            const AreaSpan& span = columns[j];
            BYTE* pixel = target + j * Pixels::kTargetBytes;
            if (edgeRow || span.last >= lastColumn) {
                for (unsigned channel = 0; channel < kChannels; ++channel) {
                    pixel[channel] = static_cast<BYTE>(pixels.Value(firstRow, span.first, channel));
                }
            } else {
                const ColumnSum* first = &sums[std::size_t{span.first - firstColumn} * kChannels];
                const ColumnSum* last = &sums[std::size_t{span.last - firstColumn} * kChannels];
                for (unsigned channel = 0; channel < kChannels; ++channel) {
                    AreaSum inner = 0;
                    for (const ColumnSum* p = first + kChannels; p < last; p += kChannels) {
                        inner += p[channel];
                    }
                    const AreaSum sum = AreaSum{span.firstWeight} * first[channel] +
                                        kAreaOne * inner + AreaSum{span.lastWeight} * last[channel];
                    pixel[channel] = static_cast<BYTE>((sum + kShrinkRounding) / area);
                }
            }
            FinishPixel<Pixels>(pixel);
        }
    }
}

}  // namespace

int ScaleAreaShrink(int region, FIBITMAP* source, std::uint32_t scaledWidth,
                    std::uint32_t scaledHeight, std::uint32_t canvasWidth,
                    std::uint32_t canvasHeight, BYTE* targetBits, RGBQUAD* targetPalette,
                    std::uint32_t regionWidth, std::uint32_t regionHeight, std::uint32_t regionLeft,
                    std::uint32_t regionTop) {
    const AreaRequest request{region,      source,       scaledWidth, scaledHeight,
                              canvasWidth, canvasHeight, targetBits,  targetPalette,
                              regionWidth, regionHeight, regionLeft,  regionTop};
    return RenderArea(request, BitLevels::kFull,
                      [](const AreaGrid& grid, const auto& pixels) { Shrink(grid, pixels); });
}
