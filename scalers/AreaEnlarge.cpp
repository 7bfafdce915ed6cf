// Area-linear enlarge: each destination pixel interpolates bilinearly between the four source
// pixels around its position, or takes the pixel at its position when not interpolating.
#include "pixels/PixelLayout.h"
#include "scalers/AreaFilter.h"
#include "scalers/Scalers.h"

namespace {

// The four weights add up to 256, so half of that rounds to nearest.
constexpr std::uint32_t kWeightTotal = kAreaOne * kAreaOne;

// Weights 16 - f and f on the pixel at a position and the next one. The picture's last row
// and column have no neighbour beyond them: they copy the pixel, which their one weight marks.
void AddNeighbours(AreaTaps& taps, std::uint32_t position, bool edge) {
    const std::uint32_t fraction = position & kAreaFractionMask;
    taps.Add(position >> kAreaFractionBits);
    if (edge) {
        taps.Push(kAreaOne);
        return;
    }
    taps.Push(kAreaOne - fraction);
    taps.Push(fraction);
}

void Interpolate(const AreaGrid& grid, AreaSource& source) {
    const std::uint32_t lastColumn = grid.SourceWidth() - 1;
    const std::uint32_t lastRow = grid.SourceHeight() - 1;
    AreaFilter filter;
    filter.edgeColumnsFrom = 0;
    for (std::uint32_t j = 0; j < grid.Columns(); ++j) {
        const std::uint32_t x = grid.ColumnPosition(j);
        const bool edge = (x >> kAreaFractionBits) >= lastColumn;
        AddNeighbours(filter.columns, x, edge);
        if (!edge) {
            filter.edgeColumnsFrom = j + 1;
        }
    }
    // On the last row every pixel copies, whatever its column.
    for (std::uint32_t i = 0; i < grid.Rows(); ++i) {
        const std::uint32_t y = grid.RowPosition(i);
        const bool edge = (y >> kAreaFractionBits) >= lastRow;
        AddNeighbours(filter.rows, y, edge);
        filter.edgeRows.push_back(edge);
    }
    filter.rows.Pack();
    filter.columns.Pack();
    filter.rounding = kWeightTotal / 2;
    filter.divisor = kWeightTotal;
    RenderFilter(grid, source, filter);
}

}  // namespace

int ScaleAreaEnlarge(const ScaleRequest& request, int interpolate) {
    if (interpolate == 0) {
        return RenderArea(request, BitLevels::kPalette, RenderSamples);
    }
    return RenderArea(request, BitLevels::kPalette, Interpolate);
}
