// Area-linear enlarge: each destination pixel interpolates bilinearly between the four source
// pixels around its position, or takes the pixel at its position when not interpolating.
#include "scalers/AreaPixels.h"
#include "scalers/PixelLayout.h"
#include "scalers/Scalers.h"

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

template <class Pixels>
void Enlarge(const AreaGrid& grid, const Pixels& pixels, bool interpolate) {
    const std::uint32_t lastColumn = grid.SourceWidth() - 1;
    const std::uint32_t lastRow = grid.SourceHeight() - 1;
    // The last row and column have no neighbour beyond them: they copy the pixel.
    std::vector<ColumnSample> samples(grid.Columns());
    for (std::uint32_t j = 0; j < grid.Columns(); ++j) {
        const std::uint32_t x = grid.ColumnPosition(j);
        const std::uint32_t c0 = x >> kAreaFractionBits;
        samples[j] = {c0, x & kAreaFractionMask, !interpolate || c0 >= lastColumn};
    }
    for (std::uint32_t i = 0; i < grid.Rows(); ++i) {
        const std::uint32_t y = grid.RowPosition(i);
        const std::uint32_t r0 = y >> kAreaFractionBits;
        const unsigned fy = y & kAreaFractionMask;
        const BYTE* row0 = grid.SourceRow(r0);
        const bool edgeRow = !interpolate || r0 >= lastRow;
        const BYTE* row1 = edgeRow ? row0 : grid.SourceRow(r0 + 1);
        BYTE* target = grid.TargetRow(i);
        for (std::uint32_t j = 0; j < grid.Columns(); ++j) {
            const ColumnSample& sample = samples[j];
            const std::uint32_t c0 = sample.column;
            BYTE* pixel = target + j * Pixels::kTargetBytes;
            if (edgeRow || sample.edge) {
                for (unsigned channel = 0; channel < Pixels::kChannels; ++channel) {
                    pixel[channel] = static_cast<BYTE>(pixels.Value(row0, c0, channel));
                }
            } else {
                const unsigned fx = sample.fraction;
                const unsigned w00 = (kAreaOne - fx) * (kAreaOne - fy);
                const unsigned w01 = fx * (kAreaOne - fy);
                const unsigned w10 = (kAreaOne - fx) * fy;
                const unsigned w11 = fx * fy;
                for (unsigned channel = 0; channel < Pixels::kChannels; ++channel) {
                    const unsigned sum = w00 * pixels.Value(row0, c0, channel) +
                                         w01 * pixels.Value(row0, c0 + 1, channel) +
                                         w10 * pixels.Value(row1, c0, channel) +
                                         w11 * pixels.Value(row1, c0 + 1, channel);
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
