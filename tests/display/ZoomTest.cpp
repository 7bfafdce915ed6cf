/*
 * Checks the arithmetic that turns a picture's size and a view's size into a zoom. A zoom is held
 * as a divisor of the source size, so a larger one shows a smaller picture. The tests take the fit
 * divisor first, then the steps that change a divisor and the limits that refuse a step, and last
 * the pixel length that a divisor gives a side. Floats are compared exactly, so a change of
 * rounding or of the order of operations can fail a test.
 */
#include "display/Zoom.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace {

struct FitCase {
    const char* name;
    std::uint32_t sourceWidth, sourceHeight;
    int viewWidth, viewHeight;
    float divisor;
    // 1 when the height ratio sets the divisor; 0 when the width ratio does, on a tie, and when
    // the picture is smaller than the view.
    int byHeight;
};

class FitDivisorTest : public testing::TestWithParam<FitCase> {};

TEST_P(FitDivisorTest, MatchesTheWorkedExample) {
    const FitCase& c = GetParam();
    const FitDivisor fit =
        ComputeFitDivisor(c.sourceWidth, c.sourceHeight, c.viewWidth, c.viewHeight);
    EXPECT_EQ(fit.divisor, c.divisor);
    EXPECT_EQ(fit.byHeight, c.byHeight);
}

// The larger of the two ratios wins, so that both sides fit: 3000 / 1280 = 2.34375 beats 2000 /
// 900, about 2.22. A picture smaller than the view stays at 1 and is not enlarged.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitDivisorTest,
    testing::Values(FitCase{"WiderThanTheView", 2000, 1000, 1000, 800, 2.0f, 0},
                    FitCase{"TallerThanTheView", 1000, 1600, 1000, 800, 2.0f, 1},
                    FitCase{"BothRatiosEqualTakesTheWidth", 2000, 1600, 1000, 800, 2.0f, 0},
                    FitCase{"SmallerThanTheViewIsShownAtItsOwnSize", 500, 400, 1000, 800, 1.0f, 0},
                    FitCase{"WidthRatioRoundedToFloat", 3000, 2000, 1280, 900, 2.34375f, 0},
                    FitCase{"HeightRatioKeptInExtendedPrecision", 1000, 1000, 1000, 3, 333.333333f,
                            1}),
    [](const auto& info) { return std::string(info.param.name); });

// A float widens to double without loss, so each literal pins one float. The exact product of the
// two is slightly below 1, so a step out and a step in need not cancel.
TEST(ZoomFactors, AreTheExactFloats) {
    EXPECT_EQ(static_cast<double>(kZoomOutFactor), 1.10000002384185791015625);
    EXPECT_EQ(static_cast<double>(kZoomInFactor), 0.90909087657928466796875);
}

struct StepCase {
    const char* name;
    float from;
    bool out;
    float expected;
};

class ZoomStepTest : public testing::TestWithParam<StepCase> {};

TEST_P(ZoomStepTest, GivesTheFloatProduct) {
    const StepCase& c = GetParam();
    // A refused step returns an empty optional, which never equals the expected value, so this
    // also checks that the step is accepted.
    EXPECT_EQ(ZoomStep(c.from, c.out, 1.0f, 1000, 1000), std::optional<float>(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, ZoomStepTest,
                         testing::Values(StepCase{"OutFromTwo", 2.0f, true, 2.2f},
                                         StepCase{"InFromOneIsTheFactor", 1.0f, false,
                                                  std::bit_cast<float>(0x3F68BA2Eu)},
                                         // 0.82644623518, the float product rounded
                                         StepCase{"TwiceInRoundsTheProductToAFloat",
                                                  std::bit_cast<float>(0x3F68BA2Eu), false,
                                                  std::bit_cast<float>(0x3F5391FBu)}),
                         [](const auto& info) { return std::string(info.param.name); });

// Forty-one steps out from 1 reach 49.785217; the forty-second would give 54.76, past 50 times
// the fit, and is refused; one step in from there gives 45.259285.
TEST(ZoomStep, FortyOneStepsOutAreAcceptedTheFortySecondRefusedThenOneInAccepted) {
    float zoom = 1.0f;
    for (int step = 1; step <= 41; ++step) {
        const auto next = ZoomStep(zoom, true, 1.0f, 500, 400);
        // Ends the test on a refusal, before the empty optional is dereferenced below.
        ASSERT_TRUE(next) << "step " << step;
        zoom = *next;
    }
    // The bits are compared because each of the 41 products is rounded, and the next step starts
    // from that rounded value.
    EXPECT_EQ(zoom, std::bit_cast<float>(0x42472410u));
    EXPECT_FALSE(ZoomStep(zoom, true, 1.0f, 500, 400));
    EXPECT_EQ(ZoomStep(zoom, false, 1.0f, 500, 400),
              std::optional<float>(std::bit_cast<float>(0x42350982u)));
}

// A 3000-pixel side: ninety steps in from 1 reach 0.00018821617, where it is 15939119 pixels;
// the ninety-first would make it 17533031, past 2^24, and is refused. A step out is not.
TEST(ZoomStep, StopsZoomingInBeforeAScaledSidePassesTheLimit) {
    float zoom = 1.0f;
    for (int step = 1; step <= 90; ++step) {
        // The 3000 side is the longer one, so it meets the limit first.
        const auto next = ZoomStep(zoom, false, 1.0f, 3000, 2000);
        ASSERT_TRUE(next) << "step " << step;
        zoom = *next;
    }
    EXPECT_EQ(zoom, std::bit_cast<float>(0x39455BE5u));
    EXPECT_EQ(ScaledSide(3000, zoom), 15939119u);
    EXPECT_FALSE(ZoomStep(zoom, false, 1.0f, 3000, 2000));
    EXPECT_TRUE(ZoomStep(zoom, true, 1.0f, 3000, 2000));
}

struct SideCase {
    const char* name;
    std::uint32_t source;
    float divisor;
    std::uint32_t scaled;
};

class ScaledSideTest : public testing::TestWithParam<SideCase> {};

TEST_P(ScaledSideTest, RoundsHalfUpAndKeepsOnePixel) {
    const SideCase& c = GetParam();
    EXPECT_EQ(ScaledSide(c.source, c.divisor), c.scaled);
}

// 2000 / 2.34375 is 853.33 and goes down to 853, while 3 / 2 is 1.5 and goes up to 2. 2 / 40 is
// 0.05, which would round to 0, so the minimum of one pixel applies.
INSTANTIATE_TEST_SUITE_P(Cases, ScaledSideTest,
                         testing::Values(SideCase{"FitWidth", 3000, 2.34375f, 1280},
                                         SideCase{"FitHeightTruncates", 2000, 2.34375f, 853},
                                         SideCase{"ExactHalfRoundsUp", 3, 2.0f, 2},
                                         SideCase{"TwoPixelsFarOutStayOne", 2, 40.0f, 1},
                                         SideCase{"OnePixelAtTheOutLimitStaysOne", 1, 50.0f, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
