// The integer inner loops of a separable filter whose weights are small integers: the area
// scalers' filter and the filtered engine's equal-weight passes. A portable version and a
// vector version give the same bytes; the vector version takes the filters whose column sums
// fit 15 bits and runs when the instruction set is AVX2 (InstructionSet.h).
#pragma once

#include "kernels/ExactDivider.h"

#include <FreeImage.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

// The layout that the kernels read, for every filter that hands them a job.
//
// Weights are signed 16-bit lanes, as the multiply-add of pairs takes them. An entry's weights
// lie in whole rows of kWeightRow, zero after its last one: a 128-bit load holds a row, and
// entries of one row lie side by side, two in one 256-bit load.
constexpr std::uint32_t kLargestWeight = 0x7FFF;
constexpr unsigned kWeightRow = 8;
constexpr unsigned WeightStride(unsigned count) {
    return (count + kWeightRow - 1) / kWeightRow * kWeightRow;
}

// The vector horizontal pass loads an entry's sums eight at a time from its first column, so a
// load may reach past the columns that the entry weighs. The sums that the kernels read are
// therefore those of `bytes` bytes from the first column, then zeros for a whole stride and
// kSumsPastStride pixels more.
constexpr unsigned kSumsPastStride = 8;
constexpr std::size_t SumsLength(std::size_t bytes, unsigned stride, unsigned pixelBytes) {
    return bytes + std::size_t{stride + kSumsPastStride} * pixelBytes;
}

// The vector vertical pass adds at most kMostVectorRows rows, whose weights total at most
// kMostVectorRowTotal, in 16-bit lanes; the horizontal pass reads those column sums as signed
// lanes.
constexpr unsigned kMostVectorRows = 16;
constexpr std::uint32_t kMostVectorRowTotal = 128;
static_assert(255 * kMostVectorRowTotal <= kLargestWeight,
              "a vector column sum fits a signed 16-bit lane");

// Whether a horizontal pass whose largest pixel sum (its rounding included) is `largestSum`
// and whose divisor is `divisor` fits the vector kernel's 32-bit lanes and exact division.
constexpr bool FitsVectorDivision(std::uint64_t largestSum, std::uint32_t divisor) {
    return divisor <= ExactDivider::kLargestDivisor && largestSum < ExactDivider::kNumeratorLimit;
}

// One destination row's vertical pass: sums[x] = sum over t of weights[t] * rows[t][x], for x
// below `bytes`. Every weight is non-zero.
struct VerticalJob {
    const BYTE* const* rows;
    const std::uint16_t* weights;
    unsigned count;
    std::size_t bytes;
};

// The source rows that the next destination row reads first, fetched into the cache line by
// line while the horizontal pass computes: each destination row starts new streams through
// memory, which the processor would otherwise only learn as it reads them.
class AheadRows {
  public:
    AheadRows(const BYTE* const* rows, unsigned count, std::size_t bytes, std::uint32_t steps)
        : m_rows(rows),
          m_count(count),
          m_bytes(bytes),
          m_linesPerStep(static_cast<unsigned>((count * ((bytes + kLine - 1) / kLine) + steps - 1) /
                                               std::max(steps, 1u))) {}

    void Step() {
        for (unsigned n = 0; n < m_linesPerStep && m_row < m_count; ++n) {
            __builtin_prefetch(m_rows[m_row] + m_offset);
            m_offset += kLine;
            if (m_offset >= m_bytes) {
                m_offset = 0;
                ++m_row;
            }
        }
    }

  private:
    static constexpr std::size_t kLine = 64;
    const BYTE* const* m_rows;
    unsigned m_count;
    std::size_t m_bytes;
    unsigned m_linesPerStep;
    unsigned m_row = 0;
    std::size_t m_offset = 0;
};

// One destination row's horizontal pass: pixel j of the target is, per byte of a pixel,
// (sum over t of weights[j * stride + t] * column sum (first[j] + t) + rounding) / divisor,
// the column sums starting at `firstColumn`.
struct HorizontalJob {
    const std::uint32_t* first;
    const std::int16_t* weights;
    unsigned stride;
    unsigned count;
    std::uint32_t firstColumn;
    std::uint32_t columns;
    unsigned pixelBytes;
    BYTE* target;
    std::uint32_t rounding;
    std::uint32_t divisor;
};

void VerticalPortable(const VerticalJob& job, std::uint32_t* sums);
void HorizontalPortable(const HorizontalJob& job, const std::uint32_t* sums, AheadRows ahead);

void VerticalVector(const VerticalJob& job, std::uint16_t* sums);
void HorizontalVector(const HorizontalJob& job, const std::uint16_t* sums, AheadRows ahead);
