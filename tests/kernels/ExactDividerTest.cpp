#include "kernels/ExactDivider.h"

#include <gtest/gtest.h>

#include <random>

// The quotient of (n * M) >> k never falls below n / d, and its excess grows with n, so within
// each quotient q it is largest at n = q * d + d - 1. Checking that n and the first of the next
// quotient, for every quotient that a pixel can reach (a sum is at most 255 times the divisor,
// plus a rounding below the divisor), checks every numerator the filter can hand it. Every
// divisor up to 128 * 128 is covered so, which holds the footprints of zoom divisors up to 8,
// the coverages and the interpolation; larger ones rest on the bound, sampled below.
TEST(ExactDivider, EqualsDivisionForEveryReachableNumerator) {
    constexpr std::uint32_t kMostDivisor = 128 * 128;
    for (std::uint32_t d = 1; d <= kMostDivisor; ++d) {
        const ExactDivider divide(d);
        for (std::uint32_t q = 0; q <= 256; ++q) {
            const std::uint32_t n = q * d + d - 1;
            ASSERT_EQ(divide(n), q) << n << " / " << d;
            ASSERT_EQ(divide(n + 1), q + 1) << n + 1 << " / " << d;
        }
    }
}

// The bound holds for every divisor up to 2^24 and numerator below 2^31; sampled here at the
// extremes and at random.
TEST(ExactDivider, EqualsDivisionUpToItsLimits) {
    std::mt19937 random(5);
    std::uniform_int_distribution<std::uint32_t> divisors(1, ExactDivider::kLargestDivisor);
    std::uniform_int_distribution<std::uint32_t> numerators(0, ExactDivider::kNumeratorLimit - 1);
    for (int n = 0; n < 20000; ++n) {
        const std::uint32_t d =
            n < 2 ? std::uint32_t{ExactDivider::kLargestDivisor} - n : divisors(random);
        const ExactDivider divide(d);
        const std::uint32_t top = ExactDivider::kNumeratorLimit - 1;
        for (const std::uint32_t x : {top, top - top % d - 1, top - top % d, numerators(random)}) {
            ASSERT_EQ(divide(x), x / d) << x << " / " << d;
        }
    }
}
