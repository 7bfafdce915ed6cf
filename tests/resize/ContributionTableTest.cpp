#include "AllocationFailure.h"
#include "resize/Resize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <set>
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
    // Centres -1/6, 1/2, 7/6. The middle span's samples lie half a sample away, where the
    // window is a rounding error of 0: its total is not above 0, and its weights stay.
    {"Blackman2To3BetweenTwoSamplesStaysUnnormalised",
     KERNEL_BLACKMAN,
     2,
     3,
     3,
     {{0, 0, 0, {1}}, {1, 0, 1, {0, 0}}, {2, 0, 1, {0, 1}}}},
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

// Lengths of every kind: shrinking by large and small factors, enlarging, kept; lines of one
// sample and lines much longer than a span.
struct Lengths {
    std::uint32_t source;
    std::uint32_t destination;
};

std::vector<Lengths> SomeLengths() {
    std::vector<Lengths> lengths = {{1, 1}, {1, 9}, {9, 1}, {2, 3}, {3, 2}, {40, 40}, {600, 7}};
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        lengths.push_back({1 + static_cast<std::uint32_t>(random() % 60),
                           1 + static_cast<std::uint32_t>(random() % 140)});
    }
    return lengths;
}

// Every kernel's table for each of SomeLengths(), and each of its samples: check(kernel, lengths,
// table, u) runs under a trace that names them; a fatal failure ends the visit.
template <class Check>
void ForEverySpan(Check&& check) {
    for (const KernelEntry& entry : ResampleKernels()) {
        const auto kernel = Make(entry.type);
        for (const Lengths& lengths : SomeLengths()) {
            const CContributionTable table(*kernel, lengths.destination, lengths.source);
            ASSERT_TRUE(table.Built());
            for (std::uint32_t u = 0; u < lengths.destination; ++u) {
                SCOPED_TRACE(std::string(entry.name) + ", " + std::to_string(lengths.source) +
                             " to " + std::to_string(lengths.destination) +
                             ", u = " + std::to_string(u));
                check(entry, lengths, table, u);
                if (testing::Test::HasFatalFailure()) {
                    return;
                }
            }
        }
    }
}

// Every span lies inside the source line and its window, and its taps inside the span; the
// weights outside the taps are zeros.
TEST(ContributionTable, EverySpanLiesInsideTheSourceAndItsWindow) {
    ForEverySpan([](const KernelEntry&, const Lengths& lengths, const CContributionTable& table,
                    std::uint32_t u) {
        const CContributionTable::SampleSpan& span = table.Span(u);
        ASSERT_GE(span.first, 0);
        ASSERT_LE(span.first, span.last);
        ASSERT_LE(span.last, static_cast<int>(lengths.source) - 1);
        ASSERT_LE(span.last - span.first + 1, table.Window());
        ASSERT_GE(span.firstTap, span.first);
        ASSERT_GE(span.taps, 1);
        ASSERT_LE(span.firstTap + span.taps - 1, span.last);
        ASSERT_LE(span.taps, table.MostTaps());
        for (int i = span.first; i <= span.last; ++i) {
            const bool tap = i >= span.firstTap && i < span.firstTap + span.taps;
            ASSERT_EQ(table.Weight(u, i), tap ? table.TapWeights(u)[i - span.firstTap] : 0.0)
                << "i = " << i;
        }
        for (int t = span.taps; t < table.MostTaps(); ++t) {
            ASSERT_EQ(table.TapWeights(u)[t], 0.0) << "t = " << t;
        }
    });
}

// The weights of every span of every kernel's tables sum to 1, shrinking and enlarging. The one
// exception is the Blackman window, one source sample wide, halfway between two samples: its
// value there is a rounding error of 0 (0.42 - 0.5 + 0.08), the total is not above 0, and the
// table leaves such weights as they are.
TEST(ContributionTable, TheWeightsOfEveryKernelsSpansSumToOne) {
    ForEverySpan([](const KernelEntry& kernel, const Lengths&, const CContributionTable& table,
                    std::uint32_t u) {
        double sum = 0.0;
        double largest = 0.0;
        for (int i = table.First(u); i <= table.Last(u); ++i) {
            sum += table.Weight(u, i);
            largest = std::max(largest, std::fabs(table.Weight(u, i)));
        }
        if (kernel.type == KERNEL_BLACKMAN && largest < 1e-15) {
            EXPECT_LE(sum, 0.0);
        } else {
            EXPECT_NEAR(sum, 1.0, 1e-12);
        }
    });
}

// Enlarging with a kernel that keeps straight lines straight (bilinear, the cubics, the
// quadratic) centres each span's weights on its sample's centre in the source,
// (u + 1/2) / scale - 1/2, wherever the line's ends do not cut the span.
TEST(ContributionTable, EnlargingSpansAreCentredOnTheirSamples) {
    const std::set<KernelType> straight = {KERNEL_BILINEAR, KERNEL_BICUBIC, KERNEL_BSPLINE,
                                           KERNEL_CATMULLROM, KERNEL_QUADRATIC};
    ForEverySpan([&straight](const KernelEntry& kernel, const Lengths& lengths,
                             const CContributionTable& table, std::uint32_t u) {
        const double scale = static_cast<double>(lengths.destination) / lengths.source;
        const double centre = (u + 0.5) / scale - 0.5;
        if (!straight.contains(kernel.type) || scale < 1 || centre - kernel.support < 0 ||
            centre + kernel.support > lengths.source - 1.0) {
            return;
        }
        double moment = 0.0;
        for (int i = table.First(u); i <= table.Last(u); ++i) {
            moment += table.Weight(u, i) * i;
        }
        EXPECT_NEAR(moment, centre, 1e-9);
    });
}

// Keeping the length, a kernel that is 1 at 0 and 0 at every other whole sample copies each
// sample.
TEST(ContributionTable, AnInterpolatingKernelAtScaleOneCopiesEverySample) {
    for (const KernelType type : {KERNEL_BOX, KERNEL_BILINEAR, KERNEL_CATMULLROM, KERNEL_LANCZOS3,
                                  KERNEL_BLACKMAN, KERNEL_HERMITE}) {
        const auto kernel = Make(type);
        for (const std::uint32_t length : {1u, 2u, 7u, 40u}) {
            const CContributionTable table(*kernel, length, length);
            for (std::uint32_t u = 0; u < length; ++u) {
                for (int i = table.First(u); i <= table.Last(u); ++i) {
                    EXPECT_NEAR(table.Weight(u, i), i == static_cast<int>(u) ? 1.0 : 0.0, 1e-12)
                        << ResampleKernels()[type].name << ", length " << length << ", u = " << u
                        << ", i = " << i;
                }
            }
        }
    }
}

// A table of a part of a line holds the same spans and weights as the whole line's table.
TEST(ContributionTable, APartOfALineHoldsTheWholeLinesSpans) {
    std::mt19937 random(11);
    ForEverySpan([&random](const KernelEntry& kernel, const Lengths& lengths,
                           const CContributionTable& whole, std::uint32_t u) {
        const std::uint32_t count = 1 + random() % (lengths.destination - u);
        const CContributionTable part(*Make(kernel.type), lengths.destination, lengths.source, u,
                                      count);
        ASSERT_TRUE(part.Built());
        for (std::uint32_t v = u; v < u + count; ++v) {
            ASSERT_EQ(part.First(v), whole.First(v)) << "v = " << v;
            ASSERT_EQ(part.Last(v), whole.Last(v)) << "v = " << v;
            for (int i = whole.First(v); i <= whole.Last(v); ++i) {
                ASSERT_EQ(part.Weight(v, i), whole.Weight(v, i)) << "v = " << v << ", i = " << i;
            }
        }
    });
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
