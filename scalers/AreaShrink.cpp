// Area-average shrink: each destination pixel is the mean of the source rectangle under its
// footprint, partly covered source pixels counting in proportion.
#include "scalers/AreaCoverage.h"
#include "scalers/AreaFilter.h"
#include "scalers/Scalers.h"

namespace {

// Added before dividing by the footprint's area: a fixed constant, not half the area, so once
// a footprint covers more than one source pixel's 256 parts its mean rounds down a little.
constexpr std::uint32_t kShrinkRounding = 128;

// A footprint's weights along one direction: its first and last pixels in part, those between
// wholly. One that reaches the picture's last pixel copies its first pixel instead, so every
// read stays inside the picture, even one pixel wide or high; its one weight only marks that
// pixel, since the filter copies edge pixels.
void AddFootprint(AreaTaps& taps, const AreaSpan& span, bool edge) {
    taps.Add(span.first);
    if (edge) {
        taps.Push(1);
        return;
    }
    taps.Push(span.firstWeight);
    for (std::uint32_t k = span.first + 1; k < span.last; ++k) {
        taps.Push(kAreaOne);
    }
    taps.Push(span.lastWeight);
}

void Shrink(const AreaGrid& grid, AreaSource& source) {
    const std::uint32_t width = grid.FootprintWidth();
    const std::uint32_t height = grid.FootprintHeight();
    const std::uint32_t lastColumn = grid.SourceWidth() - 1;
    const std::uint32_t lastRow = grid.SourceHeight() - 1;
    AreaFilter filter;
    filter.edgeColumnsFrom = 0;
    for (std::uint32_t j = 0; j < grid.Columns(); ++j) {
        const AreaSpan span(grid.ColumnPosition(j), width);
        const bool edge = span.last >= lastColumn;
        AddFootprint(filter.columns, span, edge);
        if (!edge) {
            filter.edgeColumnsFrom = j + 1;
        }
    }
    // A footprint that reaches the last row copies its first pixel, whatever its column.
    for (std::uint32_t i = 0; i < grid.Rows(); ++i) {
        const AreaSpan span(grid.RowPosition(i), height);
        const bool edge = span.last >= lastRow;
        AddFootprint(filter.rows, span, edge);
        filter.edgeRows.push_back(edge);
    }
    filter.rows.Pack();
    filter.columns.Pack();
    filter.rounding = kShrinkRounding;
    filter.divisor = width * height;
    RenderFilter(grid, source, filter);
}

}  // namespace

int ScaleAreaShrink(const ScaleRequest& request) {
    return RenderArea(request, BitLevels::kFull, Shrink);
}
