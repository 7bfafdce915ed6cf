// Which tables the integer passes take, and the rounding they rely on: for every span they
// take, the double sum of its weights times any bytes rounds to floor(s / n + 1/2).

#include "resize/EqualWeights.h"
#include "resize/Resize.h"
#include "resize/SampleValue.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>

namespace {

struct TableCase {
    const char* name;
    int kernel;
    std::uint32_t source;
    std::uint32_t destination;
    bool equal;
    std::set<int> taps;  // of the spans, when equal
};

class EqualSpans : public testing::TestWithParam<TableCase> {};

TEST_P(EqualSpans, AreFoundOnlyWhereEveryRoundingIsTheIntegers) {
    const TableCase& c = GetParam();
    const std::unique_ptr<CResampleKernel> kernel(CreateResampleKernel(c.kernel));
    // The table takes the destination length first, the reverse of the row's order.
    const CContributionTable table(*kernel, c.destination, c.source);
    ASSERT_TRUE(table.Built());
    const std::vector<EqualSpan> spans = FindEqualSpans(table, 0, c.destination);
    // An empty result means that the table is refused; the set of taps then stays empty too, as in
    // the refused rows.
    ASSERT_EQ(!spans.empty(), c.equal);
    std::set<int> taps;
    for (const EqualSpan& span : spans) {
        taps.insert(span.taps);
    }
    EXPECT_EQ(taps, c.taps);
}

// 6000 / 1920 is 3.125 source samples to each destination sample, so both 3 and 4 taps must occur.
// Five taps are taken but six are refused, so being a box reduction is not enough. Enlarging or
// keeping the length leaves one tap.
INSTANTIATE_TEST_SUITE_P(
    Tables, EqualSpans,
    testing::Values(TableCase{"BoxFit6000To1920", KERNEL_BOX, 6000, 1920, true, {3, 4}},
                    TableCase{"BoxThirds", KERNEL_BOX, 900, 300, true, {3}},
                    TableCase{"BoxHalves", KERNEL_BOX, 600, 300, true, {2}},
                    TableCase{"BoxFifths", KERNEL_BOX, 1000, 200, true, {5}},
                    TableCase{"BoxSixths", KERNEL_BOX, 1200, 200, false, {}},
                    TableCase{"BoxWide", KERNEL_BOX, 5000, 20, false, {}},
                    TableCase{"BoxUnscaled", KERNEL_BOX, 300, 300, true, {1}},
                    TableCase{"BilinearFit", KERNEL_BILINEAR, 6000, 1920, false, {}},
                    TableCase{"BoxEnlarged", KERNEL_BOX, 300, 700, true, {1}}),
    [](const testing::TestParamInfo<TableCase>& info) { return info.param.name; });

// The claim itself, on the weights of real box tables: random bytes, bytes all 0 or all 255,
// and runs that put s / n next to a half.
TEST(EqualSpansRounding, DoubleSumRoundsLikeTheIntegerSum) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    const std::unique_ptr<CResampleKernel> box(CreateResampleKernel(KERNEL_BOX));
    std::mt19937 random(7);
    const std::uint32_t destinations[] = {1920, 1999, 1500, 1234, 811, 700, 333, 97, 47, 25};
    for (const std::uint32_t destination : destinations) {
        const CContributionTable table(*box, destination, 6000);
        const std::vector<EqualSpan> spans = FindEqualSpans(table, 0, destination);
        // The spans were asked for from sample 0, so u names the same sample in the spans and in
        // the table. A refused table has no spans and adds no checks.
        for (std::uint32_t u = 0; u < spans.size(); ++u) {
            const double* weights = table.TapWeights(u);
            const int n = spans[u].taps;
            for (int round = 0; round < 40; ++round) {
                std::vector<unsigned> values(static_cast<std::size_t>(n));
                for (int t = 0; t < n; ++t) {
                    // Rounds 2 to 7 fill the first half with 255 and the rest with the round's
                    // number. With 4 taps, round 2 gives 255 + 255 + 2 + 2 = 514, and 514 / 4 is
                    // exactly 128.5.
                    values[t] = round == 0   ? 0
                                : round == 1 ? 255
                                : round < 8  ? (t < n / 2 ? 255 : static_cast<unsigned>(round))
                                             : random() % 256;
                }
                double sum = 0.0;
                unsigned s = 0;
                for (int t = 0; t < n; ++t) {
                    // Added one tap at a time in order, because the rounding error of a double sum
                    // depends on the order.
                    sum = sum + weights[t] * values[t];
                    s += values[t];
                }
                // The integer form of floor(s / n + 1/2), with both parts doubled to avoid the
                // fraction: for s = 514 and n = 4 it is 1032 / 8 = 129, so a half goes up.
                ASSERT_EQ(ByteFromSum(sum), (2 * s + n) / (2 * n))
                    << "destination " << destination << ", span " << u << ", " << n << " taps";
            }
        }
    }
}

}  // namespace
