// Exact area coverage at every zoom. Shrinking is the area-average shrink itself; enlarging
// weights the one or two source pixels under each destination pixel, in each direction, by
// the part of it they cover, so edges stay sharp: a source pixel is repeated, and only a
// destination pixel that straddles a source edge mixes the two sides.
#include "scalers/AreaCoverage.h"
#include "scalers/AreaFilter.h"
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

// From a position on the picture, a footprint of at most one pixel ends inside it: the one or
// two source pixels it covers in each direction, by the part of it each covers.
void AddCovered(AreaTaps& taps, std::uint32_t position, std::uint32_t size) {
    const AreaSpan span(position, size);
    taps.Add(span.first);
    taps.Push(span.firstWeight);
    taps.Push(span.lastWeight);
}

void Cover(const AreaGrid& grid, AreaSource& source) {
    const std::uint32_t width = EnlargedFootprint(grid.FootprintWidth());
    const std::uint32_t height = EnlargedFootprint(grid.FootprintHeight());
    AreaFilter filter;
    for (std::uint32_t j = 0; j < grid.Columns(); ++j) {
        AddCovered(filter.columns, grid.ColumnPosition(j), width);
    }
    for (std::uint32_t i = 0; i < grid.Rows(); ++i) {
        AddCovered(filter.rows, grid.RowPosition(i), height);
    }
    filter.rows.Pack();
    filter.columns.Pack();
    filter.divisor = width * height;
    filter.rounding = filter.divisor / 2;
    RenderFilter(grid, source, filter);
}

}  // namespace

int ScaleAreaMap(const ScaleRequest& request) {
    if (request.scaledWidth <= FreeImage_GetWidth(request.source) &&
        request.scaledHeight <= FreeImage_GetHeight(request.source)) {
        return ScaleAreaShrink(request);
    }
    return RenderArea(request, BitLevels::kPalette, Cover);
}
