// Division by a constant of one render as a multiply and a shift, which vector units have and
// a divide lacks.
//
// For a divisor d with 1 <= d <= 2^24, let l = ceil(log2 d), k = 31 + l and M = ceil(2^k / d).
// Then (n * M) >> k == n / d for every n < 2^31:
//   M * d = 2^k + e with 0 <= e < d, so n * M / 2^k = n / d + n * e / (d * 2^k). Writing
//   n = q * d + r with r <= d - 1, the floor stays q while n * e / 2^k < d - r, which holds
//   for r = d - 1 too because n * e < 2^31 * d <= 2^31 * 2^l = 2^k.
// M < 2^32: 2^(l-1) < d gives 2^k / d < 2^32, and for l <= 24 it lies at least 2^8 below.
// So the product fits 64 bits and the multiplier a 32-bit lane.
#pragma once

#include <bit>
#include <cstdint>

class ExactDivider {
  public:
    static constexpr std::uint64_t kLargestDivisor = std::uint64_t{1} << 24;
    static constexpr std::uint64_t kNumeratorLimit = std::uint64_t{1} << 31;

    explicit ExactDivider(std::uint32_t divisor)
        : m_shift(31 + static_cast<unsigned>(std::bit_width(divisor - 1))),
          m_multiplier(((std::uint64_t{1} << m_shift) + divisor - 1) / divisor) {}

    std::uint32_t operator()(std::uint32_t n) const {
        return static_cast<std::uint32_t>((n * m_multiplier) >> m_shift);
    }

    unsigned Shift() const { return m_shift; }
    std::uint32_t Multiplier() const { return static_cast<std::uint32_t>(m_multiplier); }

  private:
    unsigned m_shift;
    std::uint64_t m_multiplier;
};
