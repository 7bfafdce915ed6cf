// Area-average shrink: each destination pixel is the mean of the source rectangle under its
// footprint, partly covered source pixels counting in proportion.
#include "scalers/AreaCoverage.h"
#include "scalers/AreaPixels.h"
#include "scalers/Scalers.h"

namespace {

// Added before dividing by the footprint's area: a fixed constant, not half the area, so
// means round down a little at larger footprints. These are the bytes the viewer shows.
constexpr AreaSum kShrinkRounding = 128;

template <class Pixels>
void Shrink(const AreaGrid& grid, const Pixels& pixels) {
    const std::uint32_t footprintWidth = grid.FootprintWidth();
    const std::uint32_t footprintHeight = grid.FootprintHeight();
    const AreaSum area = AreaSum{footprintWidth} * footprintHeight;
    const std::uint32_t lastColumn = grid.SourceWidth() - 1;
    const std::uint32_t lastRow = grid.SourceHeight() - 1;
    for (std::uint32_t i = 0; i < grid.Rows(); ++i) {
        const AreaSpan rows(grid.RowPosition(i), footprintHeight);
        const BYTE* firstRow = grid.SourceRow(rows.first);
        BYTE* target = grid.TargetRow(i);
        for (std::uint32_t j = 0; j < grid.Columns(); ++j) {
            const AreaSpan columns(grid.ColumnPosition(j), footprintWidth);
            unsigned values[Pixels::kChannels];
            // A footprint that reaches the picture's last row or column copies its first
            // pixel: every read stays inside the picture, even one pixel wide or high.
            if (columns.last >= lastColumn || rows.last >= lastRow) {
                for (unsigned channel = 0; channel < Pixels::kChannels; ++channel) {
                    values[channel] = pixels.Value(firstRow, columns.first, channel);
                }
            } else {
                AreaSum sums[Pixels::kChannels];
                SumCoverage(pixels, grid, rows, columns, sums);
                for (unsigned channel = 0; channel < Pixels::kChannels; ++channel) {
                    values[channel] =
                        static_cast<unsigned>((sums[channel] + kShrinkRounding) / area);
                }
            }
            StorePixel<Pixels>(target + j * Pixels::kTargetBytes, values);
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
