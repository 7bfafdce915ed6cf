// Area-linear enlarge: each destination pixel interpolates bilinearly between the four source
// pixels around its position, or takes the pixel at its position when not interpolating.
#include "scalers/AreaPixels.h"
#include "scalers/PixelLayout.h"
#include "scalers/Scalers.h"

#include <algorithm>
#include <vector>

namespace {

// The four weights add up to 256, so half of that rounds to nearest.
constexpr unsigned kWeightTotal = kAreaOne * kAreaOne;
constexpr unsigned kWeightBits = 2 * kAreaFractionBits;

// Where a destination column samples: the same for every row.
struct ColumnSample {
    std::uint32_t column;
    unsigned fraction;
    bool edge;
};

// Weights `low` by 16 - fy and `high` by fy, per value of the columns from `firstColumn` on.
template <class Pixels>
void MixRows(const Pixels& pixels, const BYTE* low, const BYTE* high, unsigned fy,
             std::uint32_t firstColumn, std::vector<unsigned>& mixed) {
    constexpr unsigned kChannels = Pixels::kChannels;
    if constexpr (Pixels::kValuesAreBytes) {
        const std::size_t start = std::size_t{firstColumn} * kChannels;
        for (std::size_t k = 0; k < mixed.size(); ++k) {
            mixed[k] = (kAreaOne - fy) * low[start + k] + fy * high[start + k];
        }
    } else {
        for (std::size_t k = 0; k < mixed.size() / kChannels; ++k) {
            const auto c = static_cast<std::uint32_t>(firstColumn + k);
            for (unsigned channel = 0; channel < kChannels; ++channel) {
                mixed[k * kChannels + channel] = (kAreaOne - fy) * pixels.Value(low, c, channel) +
                                                 fy * pixels.Value(high, c, channel);
            }
        }
    }
}

// Each destination row first mixes its two source rows, once per source column of the window;
// each pixel then mixes two of those columns. The sum is the same as weighting the four
// neighbours by the products of their row and column weights.
template <class Pixels>
void Enlarge(const AreaGrid& grid, const Pixels& pixels, bool interpolate) {
    constexpr unsigned kChannels = Pixels::kChannels;
    const std::uint32_t lastColumn = grid.SourceWidth() - 1;
    const std::uint32_t lastRow = grid.SourceHeight() - 1;
    // The last row and column have no neighbour beyond them: they copy the pixel.
    std::vector<ColumnSample> samples(grid.Columns());
    for (std::uint32_t j = 0; j < grid.Columns(); ++j) {
        const std::uint32_t x = grid.ColumnPosition(j);
        const std::uint32_t c0 = x >> kAreaFractionBits;
        samples[j] = {c0, x & kAreaFractionMask, !interpolate || c0 >= lastColumn};
    }
    const std::uint32_t firstColumn = samples.front().column;
    const std::uint32_t endColumn = std::min(samples.back().column + 2, lastColumn + 1);
    std::vector<unsigned> mixed(std::size_t{endColumn - firstColumn} * kChannels);

    for (std::uint32_t i = 0; i < grid.Rows(); ++i) {
        const std::uint32_t y = grid.RowPosition(i);
        const std::uint32_t r0 = y >> kAreaFractionBits;
        const unsigned fy = y & kAreaFractionMask;
        const BYTE* row0 = grid.SourceRow(r0);
        const bool edgeRow = !interpolate || r0 >= lastRow;
        if (!edgeRow) {
            MixRows(pixels, row0, grid.SourceRow(r0 + 1), fy, firstColumn, mixed);
        }
        BYTE* target = grid.TargetRow(i);
        for (std::uint32_t j = 0; j < grid.Columns(); ++j) {
            const ColumnSample& sample = samples[j];
            BYTE* pixel = target + j * Pixels::kTargetBytes;
            if (edgeRow || sample.edge) {
                for (unsigned channel = 0; channel < kChannels; ++channel) {
                    pixel[channel] = static_cast<BYTE>(pixels.Value(row0, sample.column, channel));
                }
            } else {
                const unsigned fx = sample.fraction;
                const unsigned* left = &mixed[std::size_t{sample.column - firstColumn} * kChannels];
                for (unsigned channel = 0; channel < kChannels; ++channel) {
                    const unsigned sum =
                        (kAreaOne - fx) * left[channel] + fx * left[kChannels + channel];
                    pixel[channel] = static_cast<BYTE>((sum + kWeightTotal / 2) >> kWeightBits);
                }
            }
            FinishPixel<Pixels>(pixel);
        }
    }
}

}  // namespace

int ScaleAreaEnlarge(int region, FIBITMAP* source, std::uint32_t scaledWidth,
                     std::uint32_t scaledHeight, std::uint32_t canvasWidth,
                     std::uint32_t canvasHeight, BYTE* targetBits, RGBQUAD* targetPalette,
                     int interpolate, std::uint32_t regionWidth, std::uint32_t regionHeight,
                     std::uint32_t regionLeft, std::uint32_t regionTop) {
    const AreaRequest request{region,      source,       scaledWidth, scaledHeight,
                              canvasWidth, canvasHeight, targetBits,  targetPalette,
                              regionWidth, regionHeight, regionLeft,  regionTop};
    return RenderArea(request, BitLevels::kPalette,
                      [interpolate](const AreaGrid& grid, const auto& pixels) {
                          Enlarge(grid, pixels, interpolate != 0);
                      });
}
