/*
 * Lays out filter weights and draws destination rows from them. Taps are collected entry by entry
 * and must be packed before RenderFilter, which picks 16-bit or 32-bit column sums and runs one
 * row loop for either. That loop copies the previous row, copies source pixels for an edge row, or
 * runs the vertical pass into a shared sum buffer that the horizontal pass then reads.
 * RenderSamples needs no weights and only gathers pixels.
 */
#include "scalers/AreaFilter.h"

#include "kernels/AreaKernels.h"
#include "kernels/AreaPixel.h"
#include "kernels/InstructionSet.h"
#include "pixels/PixelLayout.h"
#include "scalers/PixelGather.h"

#include <algorithm>
#include <cstring>
#include <limits>

// The entry's weights start where the list now ends, so its Push calls must come before the next
// Add.
void AreaTaps::Add(std::uint32_t first) {
    m_first.push_back(first);
    m_start.push_back(static_cast<std::uint32_t>(m_weights.size()));
}

// Stored in 16 signed bits, so a weight must not exceed 32767.
void AreaTaps::Push(std::uint32_t weight) {
    m_weights.push_back(static_cast<std::int16_t>(weight));
}

void AreaTaps::Pack() {
    // A closing start gives the last entry a length too: entries of 2, 2 and 1 weights have starts
    // 0, 2, 4 and 5, and Count() becomes 2.
    m_start.push_back(static_cast<std::uint32_t>(m_weights.size()));
    m_count = 1;
    for (std::size_t i = 0; i + 1 < m_start.size(); ++i) {
        m_count = std::max(m_count, m_start[i + 1] - m_start[i]);
    }
    m_stride = WeightStride(m_count);
    std::vector<std::int16_t> packed(m_first.size() * m_stride, 0);
    for (std::size_t i = 0; i < m_first.size(); ++i) {
        std::uint32_t total = 0;
        for (std::uint32_t t = 0; t < m_start[i + 1] - m_start[i]; ++t) {
            const std::int16_t weight = m_weights[m_start[i] + t];
            packed[i * m_stride + t] = weight;
            total += static_cast<std::uint32_t>(weight);
            // Trailing zeros do not extend the reach: weights 16 and 0 from pixel 7 end at 8, so
            // pixel 8 is not asked for.
            if (weight != 0) {
                m_end = std::max(m_end, m_first[i] + t + 1);
            }
        }
        m_total = std::max(m_total, total);
    }
    m_weights = std::move(packed);
    m_start.clear();
}

// Valid only after Pack, since it compares Count() weights at the packed stride.
bool AreaTaps::SameAs(std::uint32_t i, std::uint32_t k) const {
    return m_first[i] == m_first[k] && std::equal(Weights(i), Weights(i) + m_count, Weights(k));
}

namespace {

// Footprints up to 8 source rows high have row weight totals up to 128.
bool FitsVectorKernels(const AreaFilter& filter) {
    // Every source byte at 255, computed in 64 bits so that the bound itself cannot wrap. For the
    // interpolating enlarge it is 255 * 16 * 16 + 128 = 65408.
    const std::uint64_t largestSum =
        std::uint64_t{255} * filter.rows.Total() * filter.columns.Total() + filter.rounding;
    return RunsAvx2() && filter.rows.Total() <= kMostVectorRowTotal &&
           filter.rows.Count() <= kMostVectorRows && FitsVectorDivision(largestSum, filter.divisor);
}

template <class Sum>
void Run(const AreaGrid& grid, AreaSource& source, const AreaFilter& filter,
         void (*vertical)(const VerticalJob&, Sum*),
         void (*horizontal)(const HorizontalJob&, const Sum*, AheadRows)) {
    const unsigned pixelBytes = source.PixelBytes();
    const AreaTaps& columns = filter.columns;
    // Column sums are counted from here, so entry 0 must have the lowest first column.
    const std::uint32_t firstColumn = columns.First(0);
    const std::size_t bytes = std::size_t{columns.End() - firstColumn} * pixelBytes;
    std::vector<Sum> sums(SumsLength(bytes, columns.Stride(), pixelBytes), 0);
    source.Prepare(firstColumn, columns.End(), filter.rows.Count() + 1);

    const PixelGather edges(columns.Firsts(), grid.Columns(), firstColumn, pixelBytes, bytes, true);
    std::vector<const BYTE*> rows(filter.rows.Count());
    std::vector<std::uint16_t> weights(filter.rows.Count());
    std::vector<const BYTE*> ahead(filter.rows.Count());
    // Without edge columns the limit is the largest integer, and this brings it down to the
    // window's width.
    const std::uint32_t filtered = std::min(filter.edgeColumnsFrom, grid.Columns());
    const std::size_t rowBytes = std::size_t{grid.Columns()} * pixelBytes;
    for (std::uint32_t i = 0; i < grid.Rows(); ++i) {
        const bool edgeRow = !filter.edgeRows.empty() && filter.edgeRows[i];
        BYTE* target = grid.TargetRow(i);
        // The edge flags must match as well: an edge row copies pixels where a filtered row with
        // equal taps would blend columns.
        if (i > 0 && filter.rows.SameAs(i, i - 1) &&
            (filter.edgeRows.empty() || filter.edgeRows[i - 1] == edgeRow)) {
            std::memcpy(target, grid.TargetRow(i - 1), rowBytes);
            continue;
        }
        // Still needed after the other rows are fetched, for the edge columns at the end of the
        // loop.
        const BYTE* firstRow = source.Row(grid, filter.rows.First(i));
        if (edgeRow) {
            edges.Draw(firstRow, target);
            continue;
        }
        // Rows of weight 0 are dropped here, so they are never fetched: an enlarged row exactly on
        // a source row has weights 16 and 0 and sums one row.
        unsigned count = 0;
        const std::int16_t* rowWeights = filter.rows.Weights(i);
        for (unsigned t = 0; t < filter.rows.Count(); ++t) {
            if (rowWeights[t] != 0) {
                rows[count] = source.Row(grid, filter.rows.First(i) + t);
                weights[count++] = static_cast<std::uint16_t>(rowWeights[t]);
            }
        }
        // Collects the source rows that only the next destination row needs. If this one covers
        // rows 10 to 12 and the next starts at 12 with three taps, rows 13 and 14 are collected.
        unsigned aheadCount = 0;
        if (source.ReadsInPlace() && i + 1 < grid.Rows()) {
            const std::uint32_t last = filter.rows.First(i) + filter.rows.Count() - 1;
            const std::uint32_t next = filter.rows.First(i + 1);
            for (unsigned t = 0; t < filter.rows.Count(); ++t) {
                if (next + t > last && filter.rows.Weights(i + 1)[t] != 0) {
                    ahead[aheadCount++] = source.Row(grid, next + t);
                }
            }
        }
        vertical({rows.data(), weights.data(), count, bytes}, sums.data());
        // A vector step draws two pixels, or eight of one byte.
        AheadRows fetch(ahead.data(), aheadCount, bytes, filtered / (pixelBytes == 1 ? 8 : 2));
        horizontal({columns.Firsts(), columns.Weights(0), columns.Stride(), columns.Count(),
                    firstColumn, filtered, pixelBytes, target, filter.rounding, filter.divisor},
                   sums.data(), fetch);
        // Empty when every column was filtered.
        edges.Draw(firstRow, filtered, grid.Columns(), target);
    }
}

}  // namespace

void RenderFilter(const AreaGrid& grid, AreaSource& source, const AreaFilter& filter) {
    // The sum type and the two kernels go together: a bound too large for the vector division
    // takes 32-bit sums instead.
    if (FitsVectorKernels(filter)) {
        Run<std::uint16_t>(grid, source, filter, VerticalVector, HorizontalVector);
    } else {
        Run<std::uint32_t>(grid, source, filter, VerticalPortable, HorizontalPortable);
    }
}

void RenderSamples(const AreaGrid& grid, AreaSource& source) {
    std::vector<std::uint32_t> columns(grid.Columns());
    for (std::uint32_t j = 0; j < grid.Columns(); ++j) {
        columns[j] = grid.ColumnPosition(j) >> kAreaFractionBits;
    }
    // First and last entries serve as the bounds, which relies on positions that never decrease
    // and on a window of at least one column.
    const std::uint32_t firstColumn = columns.front();
    source.Prepare(firstColumn, columns.back() + 1, 1);
    const unsigned pixelBytes = source.PixelBytes();
    const PixelGather pixels(columns.data(), grid.Columns(), firstColumn, pixelBytes,
                             std::size_t{columns.back() + 1 - firstColumn} * pixelBytes, true);
    const std::size_t rowBytes = std::size_t{grid.Columns()} * pixelBytes;
    // No shifted position can equal this, so the first row is always drawn and never looks for a
    // row before it.
    std::uint32_t previousRow = std::numeric_limits<std::uint32_t>::max();
    for (std::uint32_t i = 0; i < grid.Rows(); ++i) {
        const std::uint32_t r = grid.RowPosition(i) >> kAreaFractionBits;
        BYTE* target = grid.TargetRow(i);
        // Row positions 0, 8, 16 and 24 fall on source rows 0, 0, 1 and 1, so the second and
        // fourth are plain copies.
        if (r == previousRow) {
            std::memcpy(target, grid.TargetRow(i - 1), rowBytes);
            continue;
        }
        previousRow = r;
        pixels.Draw(source.Row(grid, r), target);
    }
}
