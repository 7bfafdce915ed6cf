// Exact area coverage at every zoom. Shrinking is the area-average shrink itself; enlarging
// weights the one or two source pixels under each destination pixel, in each direction, by
// the part of it they cover, so edges stay sharp: a source pixel is repeated, and only a
// destination pixel that straddles a source edge mixes the two sides.
#include "scalers/AreaCoverage.h"
#include "scalers/AreaPixels.h"
#include "scalers/Scalers.h"

#include <algorithm>

namespace {

// A destination pixel smaller than a sixteenth (magnifications above 16) still covers one
// sixteenth, so it takes the pixel under it. A pixel never covers more than one source pixel
// while enlarging; the frame render's scaled sizes come from one divisor, so no direction
// shrinks while the other enlarges.
std::uint32_t EnlargedFootprint(std::uint32_t footprint) {
    return std::clamp(footprint, std::uint32_t{1}, kAreaOne);
}

// A footprint of at most one pixel covers one or two source pixels in each direction.
template <class Pixels>
unsigned Covered(const Pixels& pixels, const BYTE* row, const AreaSpan& columns, unsigned channel) {
    unsigned sum = columns.firstWeight * pixels.Value(row, columns.first, channel);
    if (columns.lastWeight != 0) {
        sum += columns.lastWeight * pixels.Value(row, columns.last, channel);
    }
    return sum;
}

template <class Pixels>
void Cover(const AreaGrid& grid, const Pixels& pixels) {
    const std::uint32_t footprintWidth = EnlargedFootprint(grid.FootprintWidth());
    const std::uint32_t footprintHeight = EnlargedFootprint(grid.FootprintHeight());
    const unsigned area = footprintWidth * footprintHeight;
    for (std::uint32_t i = 0; i < grid.Rows(); ++i) {
        // From a position on the picture, a footprint of at most one pixel ends inside it.
        const AreaSpan rows(grid.RowPosition(i), footprintHeight);
        const BYTE* firstRow = grid.SourceRow(rows.first);
        const BYTE* lastRow = rows.lastWeight != 0 ? grid.SourceRow(rows.last) : firstRow;
        BYTE* target = grid.TargetRow(i);
        for (std::uint32_t j = 0; j < grid.Columns(); ++j) {
            const AreaSpan columns(grid.ColumnPosition(j), footprintWidth);
            BYTE* pixel = target + j * Pixels::kTargetBytes;
            for (unsigned channel = 0; channel < Pixels::kChannels; ++channel) {
                const unsigned sum =
                    rows.firstWeight * Covered(pixels, firstRow, columns, channel) +
                    rows.lastWeight * Covered(pixels, lastRow, columns, channel);
                pixel[channel] = static_cast<BYTE>((sum + area / 2) / area);
            }
            FinishPixel<Pixels>(pixel);
        }
    }
}

}  // namespace

int ScaleAreaMap(int region, FIBITMAP* source, std::uint32_t scaledWidth,
                 std::uint32_t scaledHeight, std::uint32_t canvasWidth, std::uint32_t canvasHeight,
                 BYTE* targetBits, RGBQUAD* targetPalette, std::uint32_t regionWidth,
                 std::uint32_t regionHeight, std::uint32_t regionLeft, std::uint32_t regionTop) {
    if (scaledWidth <= FreeImage_GetWidth(source) && scaledHeight <= FreeImage_GetHeight(source)) {
        return ScaleAreaShrink(region, source, scaledWidth, scaledHeight, canvasWidth, canvasHeight,
                               targetBits, targetPalette, regionWidth, regionHeight, regionLeft,
                               regionTop);
    }
    const AreaRequest request{region,      source,       scaledWidth, scaledHeight,
                              canvasWidth, canvasHeight, targetBits,  targetPalette,
                              regionWidth, regionHeight, regionLeft,  regionTop};
    return RenderArea(request, BitLevels::kPalette,
                      [](const AreaGrid& grid, const auto& pixels) { Cover(grid, pixels); });
}
