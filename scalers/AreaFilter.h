// The separable filter that every scaler of the area family is (the shrink, the enlarge,
// Areamap, Linear, No filter): a destination pixel is (S + rounding) / divisor, where S sums
// the source values under it weighted by a row weight times a column weight. So each
// destination row first sums its source rows per source column (the vertical pass), and each
// pixel then sums the column sums it covers (the horizontal pass); the integer sum is the same
// in either order. Only the window's rows and columns are computed, and a destination row
// whose weights equal the previous one's is a copy of it.
#pragma once

#include "scalers/AreaGrid.h"
#include "scalers/AreaSource.h"

#include <cstdint>
#include <limits>
#include <vector>

// One direction of the filter: entry i (a destination row or column) weights consecutive
// source rows or columns from its first one. Every entry has Count() weights, the trailing
// ones possibly 0; a source pixel of weight 0 is never read.
class AreaTaps {
  public:
    // Appends an entry; then its weights, in order.
    void Add(std::uint32_t first);
    void Push(std::uint32_t weight);
    // Lays the entries out to Count() weights each; after the last Add and Push.
    void Pack();

    unsigned Count() const { return m_count; }
    unsigned Stride() const { return m_stride; }
    std::uint32_t First(std::uint32_t i) const { return m_first[i]; }
    const std::int16_t* Weights(std::uint32_t i) const {
        return m_weights.data() + std::size_t{i} * m_stride;
    }
    const std::uint32_t* Firsts() const { return m_first.data(); }
    // Past the last source pixel of non-zero weight, over all entries.
    std::uint32_t End() const { return m_end; }
    // The largest sum of one entry's weights.
    std::uint32_t Total() const { return m_total; }
    bool SameAs(std::uint32_t i, std::uint32_t k) const;

  private:
    std::vector<std::uint32_t> m_first;
    std::vector<std::uint32_t> m_start;  // of each entry's weights in m_weights, until packed
    std::vector<std::int16_t> m_weights;
    unsigned m_count = 0;
    unsigned m_stride = 0;
    std::uint32_t m_end = 0;
    std::uint32_t m_total = 0;
};

// Edge pixels (the shrink's and the interpolation's, which have no neighbours beyond the
// picture) copy the source pixel at their first row and column instead: every pixel of a row
// flagged in `edgeRows`, and in every row the columns from `edgeColumnsFrom` on.
struct AreaFilter {
    AreaTaps rows;
    AreaTaps columns;
    std::vector<bool> edgeRows;
    std::uint32_t edgeColumnsFrom = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t rounding = 0;
    std::uint32_t divisor = 1;
};

void RenderFilter(const AreaGrid& grid, AreaSource& source, const AreaFilter& filter);

// Each destination pixel takes the source pixel at its position, without blending.
void RenderSamples(const AreaGrid& grid, AreaSource& source);
