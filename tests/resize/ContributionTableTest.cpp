#include "AllocationFailure.h"
#include "FilteredOracle.h"
#include "resize/Resize.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

struct ExpectedSpan {
    std::uint32_t u;
    int first;
    int last;
    std::vector<double> weights;
};

struct TableCase {
    std::string name;
    KernelType type;
    std::uint32_t sourceLength;
    std::uint32_t destinationLength;
    int window;
    std::vector<ExpectedSpan> spans;
};

std::unique_ptr<CResampleKernel> Make(int type) {
    return std::unique_ptr<CResampleKernel>(CreateResampleKernel(type));
}

const double kThird = 1.0 / 3.0;

const std::vector<TableCase> kCases = {
    {"Box4To8ZerosRemain",
     KERNEL_BOX,
     4,
     8,
     3,
     {{0, 0, 1, {1, 0}},
      {1, 0, 1, {1, 0}},
      {2, 0, 2, {0, 1, 0}},
      {3, 0, 2, {0, 1, 0}},
      {4, 1, 3, {0, 1, 0}},
      {5, 1, 3, {0, 1, 0}},
      {6, 2, 3, {0, 1}},
      {7, 2, 3, {0, 1}}}},
    {"Box8To4Trimmed",
     KERNEL_BOX,
     8,
     4,
     3,
     {{0, 0, 2, {0.5, 0.5, 0}},
      {1, 2, 4, {0.5, 0.5, 0}},
      {2, 4, 6, {0.5, 0.5, 0}},
      {3, 5, 7, {0, 0.5, 0.5}}}},
    {"Box7To3NormalisedTrailingZeroDropped",
     KERNEL_BOX,
     7,
     3,
     5,
     {{0, 0, 1, {0.5, 0.5}}, {1, 1, 4, {0, kThird, kThird, kThird}}, {2, 4, 6, {0, 0.5, 0.5}}}},
    {"Bilinear2To5LeadingZeroKept",
     KERNEL_BILINEAR,
     2,
     5,
     3,
     {{0, 0, 0, {1}},
      {1, 0, 1, {0.9, 0.1}},
      {2, 0, 1, {0.5, 0.5}},
      {3, 0, 1, {0.1, 0.9}},
      {4, 0, 1, {0, 1}}}},
    {"BilinearScaleOneIsTheIdentity",
     KERNEL_BILINEAR,
     4,
     4,
     3,
     {{0, 0, 1, {1, 0}}, {1, 0, 2, {0, 1, 0}}, {2, 1, 3, {0, 1, 0}}, {3, 2, 3, {0, 1}}}},
};

class ContributionTableSpans : public testing::TestWithParam<TableCase> {};

TEST_P(ContributionTableSpans, MatchTheWorkedExample) {
    const TableCase& c = GetParam();
    const auto kernel = Make(c.type);
    const CContributionTable table(*kernel, c.destinationLength, c.sourceLength);
    ASSERT_TRUE(table.Built());
    EXPECT_EQ(table.Window(), c.window);
    for (const ExpectedSpan& span : c.spans) {
        ASSERT_EQ(table.First(span.u), span.first) << "u = " << span.u;
        ASSERT_EQ(table.Last(span.u), span.last) << "u = " << span.u;
        for (int i = span.first; i <= span.last; ++i) {
            EXPECT_NEAR(table.Weight(span.u, i), span.weights[i - span.first], 1e-12)
                << "u = " << span.u << ", i = " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(WorkedExamples, ContributionTableSpans, testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

TEST(ContributionTable, TheTrimDropsTheLeftmostSampleWhenTheBoundsOverflowTheWindow) {
    const auto kernel = Make(KERNEL_BILINEAR);
    const CContributionTable table(*kernel, 6, 4);
    ASSERT_EQ(table.Window(), 3);
    EXPECT_EQ(table.First(2), 1);  // centre 7/6: the bounds 0..3 hold four samples
    EXPECT_NEAR(table.Weight(2, 1), 5.0 / 6.0, 1e-12);
    EXPECT_NEAR(table.Weight(2, 2), 1.0 / 6.0, 1e-12);
    EXPECT_GE(table.Last(2), 2);
}

// Spans and weights exactly as written out plainly, for every kernel, shrinking and enlarging,
// and a table of a part of a line holds the same spans as the whole line's table.
TEST(ContributionTable, EqualsThePlainTableForEveryKernelAndEveryPart) {
    std::mt19937 random(7);
    for (const KernelEntry& entry : ResampleKernels()) {
        const auto kernel = Make(entry.type);
        for (int round = 0; round < 12; ++round) {
            const std::uint32_t source = 1 + random() % 40;
            const std::uint32_t destination = 1 + random() % 90;
            const auto plain = oracle::ContributionTable(*kernel, destination, source);
            const std::uint32_t first = random() % destination;
            const std::uint32_t count = 1 + random() % (destination - first);
            const CContributionTable whole(*kernel, destination, source);
            const CContributionTable part(*kernel, destination, source, first, count);
            ASSERT_TRUE(whole.Built() && part.Built());
            for (std::uint32_t u = 0; u < destination; ++u) {
                SCOPED_TRACE(std::string(entry.name) + " " + std::to_string(source) + " to " +
                             std::to_string(destination) + ", u = " + std::to_string(u));
                ASSERT_EQ(whole.First(u), plain[u].first);
                ASSERT_EQ(whole.Last(u), plain[u].last);
                ASSERT_LE(whole.Last(u) - whole.First(u) + 1, whole.Window());
                for (int i = plain[u].first; i <= plain[u].last; ++i) {
                    ASSERT_EQ(whole.Weight(u, i), plain[u].weights[i - plain[u].first]);
                }
                if (u >= first && u < first + count) {
                    ASSERT_EQ(part.First(u), whole.First(u));
                    ASSERT_EQ(part.Last(u), whole.Last(u));
                    for (int i = whole.First(u); i <= whole.Last(u); ++i) {
                        ASSERT_EQ(part.Weight(u, i), whole.Weight(u, i));
                    }
                }
            }
        }
    }
}

TEST(ContributionTable, AWindowBeyondAnIntIsNotBuilt) {
    const auto kernel = Make(KERNEL_BOX);
    const CContributionTable table(*kernel, 1, 0xFFFFFFFFu);
    EXPECT_FALSE(table.Built());
}

TEST(ContributionTable, EveryFailedAllocationLeavesATableThatIsNotBuilt) {
    const auto kernel = Make(KERNEL_BILINEAR);
    for (int skip = 0;; ++skip) {
        FailNothrowArrayAllocationAfter(skip);
        const CContributionTable table(*kernel, 5, 3);
        const bool failed = AllocationFailed();
        StopFailingAllocations();
        if (!failed) {
            EXPECT_TRUE(table.Built());
            EXPECT_EQ(skip, 2);  // the bounds and the weights
            break;
        }
        EXPECT_FALSE(table.Built()) << "allocation " << skip;
    }
}

}  // namespace
